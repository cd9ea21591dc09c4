/*
 * Repeats the rocks of a strip model along a path, bakes them into meshes under a target model's
 * root part, and puts that work and the drawing, picking and lightmap calls on rock models behind
 * one maker object. BuildRockBorder fetches the strip from the model source and hands it to
 * LayRocksFromStrip, which measures the strip, collects its rocks sorted by x, and walks the path
 * placing one rock per step. A target without a root part gets no rocks. The returned volume is 0
 * when nothing was laid.
 */
#include "render/bodies/rocklaying_maker.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/object.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/water/rockborderbody.h"
#include "platform/cformat.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "util/appservices.h"

namespace {

// One usable rock of a strip.
struct RockStripEntry {
  Part* part = nullptr;
  // Part space to strip space: the part's own matrix followed by its parents'.
  Matrix4 world;
  // Middle of the rock's box along x in strip units. The rock is centred on it before being scaled
  // and turned.
  float centreX = 0.0f;
  // centreX as a share of the strip's width: a centre at 30 in a strip 120 wide gives 0.25.
  float fraction = 0.0f;
  size_t vertices = 0;  // of the part's meshes
  size_t triangles = 0;
};

// The strip's box over all its parts, hidden ones too.
void AddPartBounds(const Part& part, const Matrix4& parentWorld, BoundingBox& box) {
  // The part's own matrix comes first, then the parent's, and the product is handed down so that
  // nested parts are measured in strip space.
  const Matrix4 world = part.GetMatrix() * parentWorld;
  for (const Part* child : part.Children()) AddPartBounds(*child, world, box);
  for (const Mesh* mesh : part.Meshes()) mesh->AddTransformedBounds(world, box, false);
}

// Width along x of everything in the strip, including parts that are not rocks, so such a part can
// widen the gap where the strip repeats. 0 means no root or no valid box, which the caller takes
// as nothing to lay.
float StripWidth(Model& strip) {
  Part* root = strip.RootPart();
  if (!root) return 0.0f;
  BoundingBox box;
  box.Clear();
  AddPartBounds(*root, Matrix4(), box);
  if (!box.IsValid()) return 0.0f;
  return box.max.x - box.min.x;
}

// Empties the root part but keeps the part itself, because the laying adds its meshes to it.
void ClearRoot(Model& model) {
  if (Part* root = model.RootPart()) {
    root->DeleteChildren();
    root->DeleteMeshes();
  }
}

// The strip's rocks sorted by their place along x; `material` receives the
// first mesh's material of the last rock part that has meshes.
std::vector<RockStripEntry> CollectStrip(Model& strip, float width, RenderMaterial& material) {
  std::vector<Part::FoundPart> found;
  strip.FindPartsByPrefix(QStringLiteral("rock"), found);
  std::vector<RockStripEntry> entries;
  for (const Part::FoundPart& item : found) {
    Part* part = item.part;
    if (!part || part->Meshes().empty()) continue;
    RockStripEntry entry;
    entry.part = part;
    entry.world = part->GetMatrix() * item.parentWorld;
    // Overwritten in search order, before the sort, so the material kept need not belong to the
    // rightmost rock.
    material = part->Meshes().front()->Material();
    BoundingBox box;
    box.Clear();
    for (const Mesh* mesh : part->Meshes()) {
      mesh->AddTransformedBounds(entry.world, box, false);
      entry.vertices += static_cast<size_t>(mesh->VertexCount());
      entry.triangles += static_cast<size_t>(mesh->TriangleCount());
    }
    // A rock without a valid box has no place along x and is left out, though its material has
    // already been taken.
    if (!box.IsValid()) continue;
    entry.centreX = box.Center().x;
    entry.fraction = entry.centreX / width;
    entries.push_back(entry);
  }
  // Steps between neighbours must not be negative, hence the sort. Stable sorting keeps rocks with
  // equal centres in search order, so the same strip gives the same layout.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RockStripEntry& a, const RockStripEntry& b) {
                     return a.centreX < b.centreX;
                   });
  return entries;
}

}  // namespace

// Example: a strip 120 wide with rocks at fractions 0.25 and 0.75, size 6, path length 100. The
// scale is 0.5, the first rock lies at 0.25 * 120 * 0.5 = 15, and both the step to the next rock
// and the one over the strip's end are 0.5 * 120 * 0.5 = 30. Rocks land at 15, 45 and 75; 105 is
// past the end, so the result is 3 * 216 = 648.
float LayRocksFromStrip(Model& target, Model& strip, Object* owner, const QString& rockTexture,
                        const std::vector<Point3>& path, float size, bool clear) {
  if (clear) ClearRoot(target);
  Part* root = target.RootPart();
  if (!root) return 0.0f;
  // The distance along the path grows by the strip's spacing times
  // size / 12: without a size and a width above 0 it would never reach the
  // end of the path.
  if (!(size > 0.0f) || !std::isfinite(size) || path.size() < 2) return 0.0f;
  const float width = StripWidth(strip);
  if (!(width > 0.0f) || !std::isfinite(width)) return 0.0f;

  RenderMaterial material;
  const std::vector<RockStripEntry> entries = CollectStrip(strip, width, material);
  if (entries.empty()) return 0.0f;

  if (RenderServices* services = GetRenderServices(); services && !rockTexture.isEmpty()) {
    // When the texture cannot be had, the material keeps the one it brought from the strip.
    if (Texture* texture = services->GetTexture(rockTexture))
      material.SetTexture(texture, material.DetailFlag());
  }
  material.SetRenderClass(RockLayingMaker::kRockMaterialId);
  if (owner) material.SetOwner(ControlRef(owner));

  const float length = PolylineLengthOf(path, false);
  const float scale = size / 12.0f;
  // The first rock has no previous place to take a heading from, so it uses the direction of the
  // path's first segment.
  Point3 heading = path[1] - path[0];
  bool havePrevious = false;
  Point3 previous;

  MeshBuilder builder(false);
  float volume = 0.0f;
  const float rockVolume = size * size * size;
  const size_t count = entries.size();
  size_t k = 0;
  float distance = entries[0].fraction * width * scale;
  int segment = 0;
  float walked = 0.0f;
  int laid = 0;
  // The test comes at the end, so one rock is laid even on a path shorter than the first rock's
  // distance.
  do {
    Point3 position;
    AdvanceAlongPolyline(path, distance, position, segment, walked, false);
    if (havePrevious) heading = position - previous;
    const float angle = AngleInGroundPlane(heading);
    previous = position;
    havePrevious = true;

    const RockStripEntry& entry = entries[k];
    Matrix4 matrix = entry.world;
    // The order matters: the rock is centred on x = 0 first so that scaling and turning happen
    // about its own middle, and the path position is added last so that it is neither scaled nor
    // turned. Height and sideways offset stay in, and are scaled with the rock.
    matrix.AddTranslationXYZ(-entry.centreX, 0.0f, 0.0f);
    matrix.Scale(scale, scale, scale);
    matrix.RotateY(angle);
    matrix.AddTranslation(position);
    // The rocks go into meshes of at most the builder's limits as they
    // fill up: a long border is never copied again to be split.
    if (builder.VertexCount() + entry.vertices > MeshBuilder::kMaxMeshVertices ||
        builder.TriangleCount() + entry.triangles > MeshBuilder::kMaxMeshTriangles) {
      // A rock that exceeds a limit by itself can meet an empty builder, and then there is nothing
      // to hand over first.
      if (builder.VertexCount() > 0) root->AddBuiltMesh(builder, material, true);
    }
    builder.AddMeshes(entry.part->Meshes(), &matrix, 0.0f);
    // The volume counts a cube of the rock size per rock, whatever the shape of its mesh.
    volume += rockVolume;
    ++laid;

    const size_t next = (k + 1) % count;
    // From the last rock the step runs to the strip's end and on to the first rock of the next
    // repeat. With a single rock this is a step of one whole strip width. A full round adds up to
    // 1, so the distance keeps growing.
    const float step = next != 0 ? entries[next].fraction - entries[k].fraction
                                 : (1.0f - entries[k].fraction) + entries[0].fraction;
    distance += step * width * scale;
    k = next;
  } while (distance <= length && laid < kMaxRocksPerLaying);

  // The rocks gathered since the last full mesh are still in the builder.
  if (builder.VertexCount() > 0) root->AddBuiltMesh(builder, material, true);
  return volume;
}

float BuildRockBorder(Model& target, Object* owner, const QString& rockTexture,
                      const std::vector<Point3>& path, float size, bool smooth, bool clear) {
  // Clearing comes before the strip is looked up, so a failed lookup still leaves the target
  // empty; the laying below is therefore told not to clear again.
  if (clear) ClearRoot(target);
  ModelSource* source = GetModelSource();
  if (!source) return 0.0f;
  const QString stripPath = QString::fromLatin1(smooth ? RockLayingMaker::kSmoothStrip
                                                       : RockLayingMaker::kNormalStrip);
  // One shared instance of each strip serves every laying.
  ResRef<Model> strip(source->GetModel(stripPath, QStringLiteral("rocklaying"), false));
  if (!strip) return 0.0f;
  return LayRocksFromStrip(target, *strip, owner, rockTexture, path, size, false);
}

namespace {

class RenderRockLaying final : public RockLayingMaker {
 public:
  Model* TakeRockModel() override {
    AppServices* services = GetAppServices();
    // The running number keeps model names apart, as in RockBorder7. Without application services
    // the maker counts for itself, starting at 1.
    const uint32_t number = services ? services->NextRunningNumber() : ++ownCounter_;
    return named_.Take(platform::CFormat("RockBorder%u", number));
  }
  void ReleaseModel(Model* model) override { named_.Release(model); }
  void ClearModel(Model& model) override { ClearRoot(model); }

  float BuildRockBorder(Model& target, Object* owner, const QString& rockTexture,
                        const std::vector<Point3>& path, float size, bool smooth,
                        bool clear) override {
    // The leading :: selects the free function; without it this method would call itself without
    // end.
    return ::BuildRockBorder(target, owner, rockTexture, path, size, smooth, clear);
  }

  bool GetBounds(Model& model, BoundingBox& out) override {
    // A model without meshes is reported as having no bounds, and `out` is left untouched.
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    if (meshes.empty()) return false;
    out = model.GetBounds(false);
    return out.IsValid();
  }
  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }
  void Draw(Model& model, RenderContext& context) override { model.Draw(context); }
  // A render context carries no pick-id target: the pick-id pass draws
  // the rock model into its own buffer (ObjectRenderer::DrawModelIds, as
  // Object::DrawIds does with the owner's model).
  void DrawIds(Model&, RenderContext&) override {}
  void DrawShadow(Model& model, RenderContext& context) override { model.DrawShadow(context); }
  bool Pick(Model& model, PickContext& context, Object& owner) override {
    // A hit counts only when it is nearer than what the context had found before, so a rock behind
    // another picked object returns false.
    const float before = context.bestDistance;
    model.Pick(context, nullptr, &owner);
    return context.bestDistance < before;
  }
  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }
  void CollectResource(Model& model, std::vector<Resource*>& list) override {
    // Several callers may collect into the same list; the model is entered once.
    if (std::find(list.begin(), list.end(), &model) == list.end()) list.push_back(&model);
  }

 private:
  NamedModels named_;
  uint32_t ownCounter_ = 0;
};

// Created on the first call and shared from then on, so the model names and the fallback counter
// are common to its callers.
RenderRockLaying& TheRockLayingMaker() {
  static RenderRockLaying maker;
  return maker;
}

}  // namespace

template <>
RockLayingMaker& RenderBodyMaker<RockLayingMaker>() {
  return TheRockLayingMaker();
}
