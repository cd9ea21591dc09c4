/*
 * Gives sprinkler heads and lines the work that needs the renderer. A head's fx_ marker parts are
 * turned into names and directions and removed, and its model can get a transparent square that
 * widens its bounds. The model is drawn at once, while coverage and pipes are queued as deferred
 * entries that later call back into the head or line. Bird places are read from the same markers,
 * so AddPerches has to run before TakeEffectParts. One maker without fields is shared through the
 * RenderBodyMaker specialization.
 */
#include "render/bodies/sprinkler_maker.h"

#include <algorithm>
#include <utility>

#include "geometry/color.h"
#include "geometry/meshstorage.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "objects/water/sprinklerbody.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/sprinklerline.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/texture.h"

namespace {

// The flat-colour drawing of the coverage, depth-tested.
constexpr int kKindCoverageFill = 89;

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }

// The first triangle of the part's first mesh (its own, else the first
// below it in pre-order), in world space.
bool FirstTriangle(const Part& part, const Matrix4& world, Point3 corners[3]) {
  for (const Mesh* mesh : part.Meshes()) {
    // Meshes without vertex or index storage are passed over, but the first one that has both
    // settles the answer: fewer than three indices, or an index past the last vertex, gives false
    // without trying the next mesh.
    if (!mesh || !mesh->Vertices() || !mesh->Indices()) continue;
    const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
    const auto& indices = mesh->Indices()->Items();
    if (indices.size() < 3) return false;
    for (int i = 0; i < 3; ++i) {
      const size_t index = indices[static_cast<size_t>(i)];
      if (index >= vertices.size()) return false;
      corners[i] = TransformCoord(PositionOf(vertices[index]), world);
    }
    return true;
  }
  for (const Part* child : part.Children()) {
    // The first child with meshes is the only one tried. Its own matrix stands on the left of the
    // product, so a vertex passes through the child first and then through its parents.
    if (child->MeshCount() == 0) continue;
    return FirstTriangle(*child, child->GetMatrix() * world, corners);
  }
  return false;
}

LineStyle StyleOf(int32_t type, float width, int32_t corner, uint32_t colour) {
  LineStyle style;
  style.type = type;
  style.width = width;
  style.join = corner;
  style.colour = colour;
  return style;
}

// Holds a reference, so the head must live until the queued entry has been drawn.
class DeferredRenderSprinklerHead final : public DeferredRender {
 public:
  explicit DeferredRenderSprinklerHead(SprinklerHead& head) : head_(head) {}
  void Draw(RenderContext& context) override { head_.DrawCoverage(context); }

 private:
  SprinklerHead& head_;
};

class DeferredRenderSprinklerLine final : public DeferredRender {
 public:
  explicit DeferredRenderSprinklerLine(SprinklerLine& line) : line_(line) {}
  void Draw(RenderContext& context) override { line_.DrawPipe(context); }

 private:
  SprinklerLine& line_;
};

// The grey flag is read here, when the entry is queued, and not when it is drawn; without a device
// it is false.
void Queue(RenderContext& context, DeferredRender* entry, float depthKey) {
  entry->depthKey = depthKey;
  const Device* device = GetDevice();
  entry->greyFlag = device != nullptr && device->GetGreyFlag();
  context.AddDeferred(entry);
}

class RenderSprinklerBody final : public SprinklerBodyMaker {
 public:
  // Reads names and directions while the tree is whole, then detaches and deletes in a second
  // pass. Deleting during the first pass would leave later entries of the found list pointing at
  // freed parts when they lay inside a deleted marker. Markers without meshes stay in the model.
  std::vector<SprinklerEffectPart> TakeEffectParts(Model& model) override {
    std::vector<SprinklerEffectPart> taken;
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QStringLiteral("fx_"), found);
    // A marker inside a marker goes with the outer one.
    std::vector<Part*> removed;
    for (const Part::FoundPart& entry : found) {
      Part* part = entry.part;
      const bool inside = std::any_of(removed.begin(), removed.end(),
                                      [part](Part* outer) { return outer->Contains(part); });
      if (inside || part->MeshCount() == 0) continue;
      Point3 direction;
      SprinklerMarkerDirection(*part, entry.parentWorld, direction);
      taken.push_back({part->Name(), direction});
      removed.push_back(part);
    }
    // A part is deleted only once the model reports that it has let go of it.
    for (Part* part : removed) {
      if (model.RemovePart(part)) delete part;
    }
    return taken;
  }

  // Leaves the markers in the model. Without the effects service the head gets no bird places.
  void AddPerches(SprinklerHead& head, Model& model) override {
    AccessoryPartEffects* effects = GetAccessoryPartEffects();
    if (!effects) return;
    std::vector<Part::FoundPart> found;
    model.FindPartsByPrefix(QStringLiteral("fx_"), found);
    for (const Part::FoundPart& entry : found) {
      Part& part = *entry.part;
      if (part.MeshCount() == 0 || ClassifyEffectPart(part.Name()) != EffectPartKind::kBird)
        continue;
      effects->AddBirdPlaces(head, part, entry.parentWorld);
    }
  }

  void AddBoundsPart(Model& model, const Point3& centre, float radius) override {
    Part* root = model.RootPart();
    if (!root) return;
    MeshBuilder builder(false);
    // A flat square with sides of twice the radius: centre (10, 0, 20) and radius 5 give x from 5
    // to 15 and z from 15 to 25, with normals pointing up.
    const Vertex a{centre.x - radius, centre.y, centre.z - radius, 0, 1, 0, 0, 0};
    const Vertex b{centre.x - radius, centre.y, centre.z + radius, 0, 1, 0, 0, 1};
    const Vertex c{centre.x + radius, centre.y, centre.z + radius, 0, 1, 0, 1, 1};
    const Vertex d{centre.x + radius, centre.y, centre.z - radius, 0, 1, 0, 1, 0};
    builder.AddQuadVertices(a, b, c, d);
    auto* part = new Part(QString::fromLatin1(SprinklerHead::kBoundsPartName), &model);
    part->AddBuiltMesh(builder,
                       RenderMaterial(Color4(0.0f, 0.0f, 0.0f, 0.0f),
                                      QString::fromLatin1(kPlainWhiteTexture), 0, 0, false),
                       true);
    for (Mesh* mesh : part->Meshes()) mesh->ComputeBounds();
    // The corners stay where they are in the world.
    Matrix4 inverse = root->GetMatrix();
    // The root's matrix is applied after the part's, so the root's inverse here cancels it. This
    // holds for the root's matrix at this moment; if the root moves later, the square moves with
    // it.
    inverse.Invert();
    part->SetMatrix(inverse);
    part->SetLightmapped(false, true);
    part->SetCastsShadows(false, true);
    part->SetFlag(Part::kUnpickable, true);
    part->SetFlag(Part::kInMaterialsList, false);
    root->AddChild(part);
  }

  void DrawModel(Model& model, RenderContext& context) override {
    Part* bounds = model.FindPart(QString::fromLatin1(SprinklerHead::kBoundsPartName));
    // Hidden for the draw only: the model's bounds keep it.
    if (bounds) bounds->SetFlag(Part::kVisible, false);
    model.Draw(context);
    if (bounds) bounds->SetFlag(Part::kVisible, true);
  }

  void QueueCoverage(RenderContext& context, SprinklerHead& head) override {
    Queue(context, new DeferredRenderSprinklerHead(head), SprinklerHead::kCoverageDepthKey);
  }

  void QueueLine(RenderContext& context, SprinklerLine& line) override {
    Queue(context, new DeferredRenderSprinklerLine(line), SprinklerLine::kDepthKey);
  }

  void DrawCoverageFill(RenderContext& context, const std::vector<Point3>& points,
                        uint32_t colour) override {
    // A colour whose top byte is zero is fully transparent: 0x00FF0000 draws nothing, 0x80FF0000 a
    // half-transparent red.
    if (points.size() < 3 || (colour >> 24) == 0) return;
    std::vector<RenderContext::ColouredVertex> vertices;
    vertices.reserve(points.size());
    for (const Point3& p : points) vertices.push_back({p.x, p.y, p.z, colour, 0.0f, 0.0f});
    // The points are already in world space, hence the identity matrix. Six points make a fan of
    // four triangles around the first one.
    context.PushMatrix(Matrix4(), true);
    context.DrawPlainFan24(vertices, kKindCoverageFill);
    context.PopMatrix();
  }

  void DrawStyledLine(RenderContext& context, const std::vector<Point3>& points, bool closed,
                      int32_t type, float width, int32_t corner, uint32_t colour,
                      float height) override {
    if (points.size() < 2 || type == 0) return;
    // kNoHeight is a marker value, so it is compared exactly; passing it turns the fixed height
    // off.
    const bool fixed = height != RenderContext::kNoHeight;
    context.DrawPolyline(StyleOf(type, width, corner, colour), points, closed, fixed, height);
  }

  void DrawMeasureLine(RenderContext& context, const Point3& from, const Point3& to, int32_t type,
                       float width, int32_t corner, uint32_t colour) override {
    if (type == 0) return;
    context.DrawPolyline(StyleOf(type, width, corner, colour), {from, to}, false, false);
  }
};

RenderSprinklerBody& TheSprinklerBodyMaker() {
  static RenderSprinklerBody maker;
  return maker;
}

}  // namespace

// Mirroring x turns the edges (1,0,0) and (0,1,0) into (-1,0,0) and (0,1,0), whose cross product
// points to -z instead of +z; swapping the first and last corners turns it back. On false the
// direction is left untouched.
bool SprinklerMarkerDirection(const Part& part, const Matrix4& parentWorld, Point3& direction) {
  const Matrix4 world = part.GetMatrix() * parentWorld;
  Point3 corners[3];
  if (!FirstTriangle(part, world, corners)) return false;
  // A mirroring matrix turns the winding round.
  if (world.IsMirrored()) std::swap(corners[0], corners[2]);
  TriangleNormal(direction, corners[0], corners[1], corners[2]);
  return true;
}

template <>
SprinklerBodyMaker& RenderBodyMaker<SprinklerBodyMaker>() {
  return TheSprinklerBodyMaker();
}
