/*
 * Builds a fountain's water from the effect parts of its model and animates it. PrepareModel
 * strips earlier water, CollectEffectParts measures where the effect parts sit, and
 * BuildWaterStream puts a water mesh for one of them under the model's root. In the walkthrough
 * that mesh also becomes the nozzle of a stream kept in the FountainBody; AnimateStreams ripples
 * these streams and CollectAllResources records them for the snapshot, both taking their waves
 * from FountainStreamParams. The streams refer to meshes built into the model's water parts, and
 * PrepareModel does not touch the streams, so ClearStreams has to accompany a rebuild.
 */
#include "render/bodies/fountain_maker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/clipflags.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/queries.h"
#include "objects/water/fountain.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/fountaincurtain.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/snapshotwater.h"
#include "render/texture.h"
#include "render/water.h"

// The bell and trumpet rows hold equal numbers, so kinds 0 and 1 ripple alike; they stay separate
// because the kind is the row index.
const std::array<FountainStreamPreset, 3> kFountainStreamPresets = {{
    // bell
    {1, 0.5f, 0.1f, 0.5f, 2.5f, 1, 0.75f, 1.25f, 2.5f, 1, 1, 0.5f, 2.5f, 1, 2, 1.25f},
    // trumpet
    {1, 0.5f, 0.1f, 0.5f, 2.5f, 1, 0.75f, 1.25f, 2.5f, 1, 1, 0.5f, 2.5f, 1, 2, 1.25f},
    // curtain
    {1, 0.5f, 0.5f, 0.25f, 1, 0.5f, 0.85f, 2, 1.5f, 1, 0.5f, 0.35f, 2.5f, 1, 1.2f, 2.25f},
}};

// For the curtain (kind 2) at fraction 0.5, a[2] is 0.5 + (0.85 - 0.5) * 0.5 = 0.675 and b[0] is
// 1.5 + (2.5 - 1.5) * 0.5 = 2.
void FountainStreamParams(int kind, float fraction, DropletStream::Params& a,
                          DropletStream::Params& b) {
  // The clamp comes before the cast, since a negative kind would turn into a huge index. Kinds
  // below 0 use the bell row, kinds above 2 the curtain row.
  const FountainStreamPreset& row =
      kFountainStreamPresets[static_cast<size_t>(std::clamp(kind, 0, 2))];
  const float c = std::clamp(fraction, 0.0f, 1.0f);
  for (size_t k = 0; k < 4; ++k) {
    a[k] = row[k] + (row[k + 4] - row[k]) * c;
    b[k] = row[k + 8] + (row[k + 12] - row[k + 8]) * c;
  }
}

namespace {

constexpr float kNozzleOffset = -0.25f;
// The snapshot's copies of fountain streams draw as fountain water.
constexpr int kFountainFlowKind = 1;
// A tall bell or trumpet box is cut to its width and depth plus this.
constexpr float kTallBoxMargin = 4.0f;
// Largest difference per channel, on the 0..1 scale, that still counts as the same colour in
// BindWaterMaterial.
constexpr float kColourTolerance = 0.00001f;

bool StartsWith(const QString& name, const char* prefix) {
  return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

Texture* CachedTexture(const char* name, bool hasAlpha) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(QString::fromLatin1(name), hasAlpha) : nullptr;
}

// The centroid of the first mesh of the part (or of its descendants) under
// the part's world matrix, and the normal of that mesh's first triangle.
bool EffectPlacement(Part& part, const Matrix4& world, Point3& centre, Point3& direction) {
  std::vector<Mesh*> meshes;
  part.CollectMeshes(meshes, true);
  const Mesh* mesh = meshes.empty() ? nullptr : meshes.front();
  if (!mesh || !mesh->Vertices() || mesh->VertexCount() <= 0) return false;
  const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
  // The smaller of the two counts bounds both the sum and the index checks below, so neither can
  // read past the vertex array.
  const size_t count = std::min(vertices.size(), static_cast<size_t>(mesh->VertexCount()));
  if (count == 0) return false;
  Point3 sum(0, 0, 0);
  for (size_t i = 0; i < count; ++i)
    sum = sum + TransformCoord(Point3(vertices[i].x, vertices[i].y, vertices[i].z), world);
  centre = sum * (1.0f / static_cast<float>(count));
  // Straight up stands in when the mesh has no complete triangle or its first triangle names a
  // vertex out of range.
  direction = Point3(0, 1, 0);
  const IndexBuffer* indices = mesh->Indices();
  if (indices && indices->Count() >= 3) {
    const uint16_t* idx = indices->Data();
    if (idx[0] < count && idx[1] < count && idx[2] < count) {
      auto at = [&](uint16_t i) {
        return TransformCoord(Point3(vertices[i].x, vertices[i].y, vertices[i].z), world);
      };
      Point3 a = at(idx[0]);
      const Point3 b = at(idx[1]);
      Point3 c = at(idx[2]);
      // A mirroring matrix reverses the winding of the transformed corners; swapping two of them
      // keeps the normal on its original side.
      if (world.IsMirrored()) std::swap(a, c);
      TriangleNormal(direction, a, b, c);
    }
  }
  return true;
}

void DeleteFoundParts(Model& model, const char* prefix) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QString::fromLatin1(prefix), found);
  // From the back: a part found inside an earlier one goes first.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    // The part is freed only once the model has let go of it, so the tree keeps no pointer to a
    // deleted part.
    if (model.RemovePart(it->part)) delete it->part;
  }
}

}  // namespace

// The caller gets a bare pointer and gives it back through DestroyBody. Without render services
// the three textures stay null and the body is still usable.
FountainBody* RenderFountainBodies::CreateBody(Fountain&) {
  auto* body = new FountainBody();
  // The bump picture's texels are read by the droplet streams.
  body->bump = CachedTexture(kFountainBumpTexture, false);
  body->breakUpMask = CachedTexture(kFountainBreakUpMask, true);
  body->breakUpScroll = CachedTexture(kFountainBreakUpScroll, true);
  return body;
}

void RenderFountainBodies::DestroyBody(FountainBody* body) {
  if (!body) return;
  ClearStreams(*body);
  delete body;
}

BoundingBox RenderFountainBodies::PrepareModel(Model& model) {
  DeleteFoundParts(model, kFountainWaterPart);
  // Measured between the two deletions: old water must not enlarge the box, while the preview
  // parts still count towards it.
  const BoundingBox box = model.GetBounds(false);
  DeleteFoundParts(model, "preview");
  std::vector<Part::FoundPart> nozzles;
  model.FindPartsByPrefix(QStringLiteral("nozzle"), nozzles);
  for (const Part::FoundPart& nozzle : nozzles) nozzle.part->SetFlag(Part::kUnpickable, true);
  return box;
}

void RenderFountainBodies::CollectEffectParts(Model& model, std::vector<FountainEffectPart>& out) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_"), found);
  for (const Part::FoundPart& entry : found) {
    FountainEffectPart effect;
    // The part's own matrix is applied first, then its parent's world matrix, so centre and
    // direction come out in the space the model stands in.
    const Matrix4 world = entry.part->GetMatrix() * entry.parentWorld;
    // An effect part with no mesh or no vertices has no measurable place and is left out of the
    // list.
    if (!EffectPlacement(*entry.part, world, effect.centre, effect.direction)) continue;
    effect.name = entry.part->Name();
    effect.part = entry.part;
    out.push_back(effect);
  }
}

void RenderFountainBodies::DeletePart(Model& model, Part* part) {
  if (part && model.RemovePart(part)) delete part;
}

// Sizes a box for the water, builds the mesh for it in a new part and, in the walkthrough,
// registers the mesh as a droplet nozzle. Without a part or a root it changes nothing.
void RenderFountainBodies::BuildWaterStream(Fountain& fountain, FountainBody& body, Model& model,
                                            int kind, Part* part, const Point3& centre,
                                            bool walkthrough) {
  Part* root = model.RootPart();
  if (!part || !root) return;
  // Effect parts are hidden: shown for the measure, hidden again after it.
  part->SetVisible(true);
  model.MarkChanged();
  BoundingBox box = model.GetBounds(false);
  const QString& name = part->Name();
  Part* parent = model.FindParent(part);
  // These parts take the box of their own geometry instead of the whole model's. If the parent's
  // matrix or a valid box can't be had, the model's box stays in use.
  if (parent && (name.contains(QLatin1String("[SCALED]"), Qt::CaseInsensitive) ||
                 StartsWith(name, "fx_bell") || StartsWith(name, "fx_trump"))) {
    Matrix4 parentWorld;
    if (model.GetPartWorldMatrix(parent, parentWorld)) {
      BoundingBox own;
      part->AccumulateBounds(own, false, &parentWorld);
      if (own.IsValid()) {
        // The bottom still comes from the whole model, so the water reaches down to the model's
        // lowest point and not just to the part's.
        own.min.y = box.min.y;
        box = own;
      }
    }
  }
  // For a box 2 wide, 3 deep and 10 high, w is 3 + 4 = 7, so the bottom is raised to 7 below the
  // top. A curtain keeps its full height.
  if (kind != Fountain::kCurtain) {
    const Point3 size = box.max - box.min;
    const float w = std::max(size.x, size.z) + kTallBoxMargin;
    if (w < size.y) box.min.y = box.max.y - w;
  }
  part->SetVisible(false);

  // The name matters: PrepareModel finds the generated water by this prefix and removes it.
  auto* water = new Part(QString::fromLatin1(kFountainWaterPart), &model);
  RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), WaterPictureName(), kFountainWaterKind,
                          0, false);
  material.SetOwner(ControlRef(&fountain));
  FountainCurtainBuilder builder;
  // Spray size, density and flow rate are percentages on the fountain and fractions for the
  // builder, so 50 becomes 0.5.
  Mesh* mesh = builder.Build(kind, &fountain, *water, material, centre, box,
                             fountain.GetSpraySize() / 100.0f, fountain.GetSprayDensity() / 100.0f,
                             fountain.GetFlowRate() / 100.0f, walkthrough);
  // The mesh was built where the model stands: the part undoes the root's
  // placement.
  Matrix4 inverse;
  // With a root matrix that can't be inverted, the part keeps the matrix it was made with.
  if (InvertMatrix(root->GetMatrix(), &inverse)) water->SetMatrix(inverse);
  root->AddChild(water);

  // Outside the walkthrough no stream is kept, so StreamCount does not count this water and
  // AnimateStreams leaves it still.
  if (walkthrough && mesh) {
    auto stream = std::make_unique<FountainStream>();
    stream->kind = kind;
    stream->stream.SetNozzleMesh(mesh, kNozzleOffset);
    body.streams.push_back(std::move(stream));
  }
  model.SetSecondPass(true);
}

int RenderFountainBodies::StreamCount(const FountainBody& body) const {
  return static_cast<int>(body.streams.size());
}

// Each stream is detached from its mesh before it is destroyed, so the meshes themselves are left
// to the model.
void RenderFountainBodies::ClearStreams(FountainBody& body) {
  for (auto& stream : body.streams) stream->stream.SetNozzleMesh(nullptr, 0.0f);
  body.streams.clear();
}

void RenderFountainBodies::AnimateStreams(Fountain& fountain, FountainBody& body, float time) {
  // The displacement reads the bump picture, so without it the water keeps the shape it was built
  // with.
  if (!body.bump) return;
  for (auto& stream : body.streams) {
    DropletStream::Params a;
    DropletStream::Params b;
    FountainStreamParams(stream->kind, fountain.FlowFraction(), a, b);
    // The negated time makes the scroll offset fall as time goes on.
    stream->stream.Displace(body.bump.Get(), a, b, -time, 0);
  }
}

void RenderFountainBodies::BindWaterMaterial(Fountain& fountain, FountainBody& body,
                                             ShaderState& state, const RenderMaterial& material) {
  // The sky of the current time of day, whatever it was when the water was
  // built.
  Texture* picture = WaterPicture();
  // The texture stored in the material serves only as a fallback when no current water picture
  // exists.
  state.SetTexture(0, picture ? picture : material.GetTexture());
  state.SetTexture(1, material.SecondTexture());
  state.SetTexture(2, body.breakUpMask.Get());
  state.SetTexture(3, body.breakUpScroll.Get());
  state.SetSpecular(material.Specular());

  int kind = material.RenderKind();
  Color4 colour = material.Colour();
  // A transparency outside 0..100 from a damaged design still gives an
  // opacity the device can use.
  colour.a = std::clamp(1.0f - fountain.GetTransparency() * 0.01f, 0.0f, 1.0f);
  const MainViewSource* view = GetMainView();
  // In camera slot 0 fountain water switches to the plan kind at half opacity, so 0.7 becomes
  // 0.35. Other render kinds pass through unchanged.
  if (view && view->ActiveCameraSlot() == 0 && kind == kFountainWaterKind) {
    kind = kFountainPlanWaterKind;
    colour.a *= 0.5f;
  }
  state.SetRenderKind(kind);
  const Color4& held = state.Colour();
  // The colour is set only if some channel really differs from the one held. The test follows the
  // halving above, so a change of camera is noticed too.
  if (std::fabs(held.r - colour.r) >= kColourTolerance ||
      std::fabs(held.g - colour.g) >= kColourTolerance ||
      std::fabs(held.b - colour.b) >= kColourTolerance ||
      std::fabs(held.a - colour.a) >= kColourTolerance) {
    state.SetColour(colour);
  }
}

// Adds one flow per kept stream to the record, with the same wave parameters AnimateStreams uses.
// Without a snapshot sink, or for a fountain built outside the walkthrough, nothing is added.
void RenderFountainBodies::CollectAllResources(Fountain& fountain, FountainBody& body,
                                               LWScene& record) {
  SnapshotWaterSink* sink = GetSnapshotWaterSink();
  if (!sink) return;
  const float fraction = fountain.FlowFraction();
  for (const auto& stream : body.streams) {
    DropletStream::Params a;
    DropletStream::Params b;
    FountainStreamParams(stream->kind, fraction, a, b);
    sink->AddFlow(record, kFountainFlowKind, stream->stream, a, b, fraction,
                  fountain.GetTransparency());
  }
}

void RenderFountainBodies::SetWaterGlow(float glow) {
  if (Device* device = GetDevice()) device->SetWaterGlow(glow);
}

namespace {

// The single maker is constructed on first use and shared by all callers; the state of each
// fountain lives in its FountainBody.
RenderFountainBodies& TheFountainBodyMaker() {
  static RenderFountainBodies maker;
  return maker;
}

}  // namespace

template <>
FountainBodyMaker& RenderBodyMaker<FountainBodyMaker>() {
  return TheFountainBodyMaker();
}
