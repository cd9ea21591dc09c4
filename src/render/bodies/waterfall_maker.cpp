/*
 * Turns the named corner parts of a waterfall's model into rippling water sheets and draws them
 * after the opaque objects. BuildSheets makes one mesh and one droplet stream for each sheet, kept
 * at the same index in a WaterfallSheets that the other methods share. Animate moves the meshes
 * through their streams and updates their alpha, QueueSheets defers the drawing, and
 * CollectAllResources hands the streams to the walkthrough snapshot. BuildSheets appends to what
 * is there, so ClearSheets has to come before a rebuild.
 */
#include "render/bodies/waterfall_maker.h"

#include "geometry/color.h"
#include "objects/water/waterfall.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/snapshotwater.h"
#include "render/texture.h"
#include "render/water.h"
#include "render/waterfallsheet.h"

namespace {

// The sheets' material: the settings' water picture, the water shader, render
// class 5 (water).
constexpr int kSheetShaderKind = 54;
constexpr int kWaterRenderClass = 5;
// The kind of the sheets' flowing-water copies in the walkthrough snapshot.
constexpr int kWaterfallFlowKind = 0;
// The software device's first pass draws no sheet.
constexpr int kSoftwareFirstPass = 1;

RenderMaterial SheetMaterial(float alpha) {
  return RenderMaterial(Color4(1.0f, 1.0f, 1.0f, alpha), WaterPictureName(), kSheetShaderKind,
                        kWaterRenderClass, false);
}

// The centre of the part's first mesh (with its descendants') box, under
// the part's world matrix; false without a mesh.
bool CornerPosition(Part& part, const Matrix4& parentWorld, Point3& out) {
  // The centre is used so that the size of the marker does not matter: a box from (0, 10, 0) to
  // (2, 12, 2) gives (1, 11, 1). On false the output is left untouched.
  std::vector<Mesh*> meshes;
  part.CollectMeshes(meshes, true);
  if (meshes.empty() || !meshes.front()) return false;
  BoundingBox box;
  meshes.front()->AddTransformedBounds(part.GetMatrix() * parentWorld, box, false);
  if (!box.IsValid()) return false;
  out = box.Center();
  return true;
}

WaterfallBodyBuilder& TheWaterfallBodyMaker() {
  static WaterfallBodyBuilder builder;
  return builder;
}

}  // namespace

// Defined here and not in the header, where Mesh and Texture are only declared: the unique
// pointers need the complete Mesh to destroy it.
WaterfallSheets::WaterfallSheets() = default;

WaterfallSheets::~WaterfallSheets() {
  // The streams let go of their meshes before the meshes go.
  streams.clear();
  sheets.clear();
}

// The flow is taken as a value when the entry is queued, but the sheets are held by reference, so
// they must neither be deleted nor go away with their waterfall before the entry is drawn.
DeferredRenderWaterfall::DeferredRenderWaterfall(const Waterfall& waterfall,
                                                 WaterfallSheets& sheets, float key)
    : flow_(waterfall.GetFlow()), sheets_(sheets) {
  depthKey = key;
}

void DeferredRenderWaterfall::Draw(RenderContext& context) {
  DrawWaterfallSheets(sheets_, flow_, context);
}

void DrawWaterfallSheets(WaterfallSheets& sheets, float flow, RenderContext& context) {
  Device* device = GetDevice();
  if (!device || sheets.sheets.empty()) return;
  // The device gets the flow as a percentage, 50 for half flow, unlike the waves, which work with
  // 0.5.
  device->SetFlowRate(flow);
  device->SetWaterGlow(1.0f);
  const uint32_t cull = device->GetCullMode();
  auto drawAll = [&]() {
    for (const std::unique_ptr<Mesh>& mesh : sheets.sheets) mesh->Draw(context, Matrix4());
  };
  // The far sides are drawn before the near ones so that the transparent near side blends over
  // them.
  if (device->IsLowEnd()) {
    device->SetCullMode(kCullCounterClockwise);
    drawAll();
    device->SetCullMode(kCullClockwise);
    drawAll();
  } else {
    device->SetCullMode(kCullNone);
    drawAll();
  }
  // The cull mode and world matrix are shared state, so what is drawn next must not inherit the
  // sheets' settings.
  device->SetCullMode(cull);
  context.SetWorldMatrix(Matrix4());
}

// The caller owns the result and gives it back through DeleteSheets. Without render services the
// bump texture stays empty.
WaterfallSheets* WaterfallBodyBuilder::CreateSheets() {
  auto* sheets = new WaterfallSheets();
  if (RenderServices* services = GetRenderServices())
    sheets->bump = services->GetTexture(QString::fromLatin1(Waterfall::kBumpTexture));
  return sheets;
}

void WaterfallBodyBuilder::DeleteSheets(WaterfallSheets* sheets) { delete sheets; }

// Streams go first because each holds a plain pointer to its mesh. The bump texture is kept for
// the next build.
void WaterfallBodyBuilder::ClearSheets(WaterfallSheets& sheets) {
  sheets.streams.clear();
  sheets.sheets.clear();
  sheets.bounds = BoundingBox();
}

int WaterfallBodyBuilder::SheetCount(const WaterfallSheets& sheets) const {
  return static_cast<int>(sheets.sheets.size());
}

BoundingBox WaterfallBodyBuilder::BuildSheets(Waterfall& waterfall, Model& model,
                                              WaterfallSheets& sheets, bool effectsOn) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("fx_"), found);
  std::vector<WaterfallCornerPart> corners;
  std::vector<Part*> parsed;
  for (const Part::FoundPart& entry : found) {
    int n = 0, k = 0;
    // Parts with the prefix whose names do not parse as sheet corners are left in the model.
    if (!ParseWaterfallPartName(entry.part->Name(), n, k)) continue;
    WaterfallCornerPart corner;
    corner.name = entry.part->Name();
    // A corner without a usable box is still passed on, marked by hasMeshes, and
    // CollectWaterfallSheets is left to deal with it.
    corner.hasMeshes = CornerPosition(*entry.part, entry.parentWorld, corner.position);
    corners.push_back(corner);
    parsed.push_back(entry.part);
  }
  const std::vector<WaterfallSheetCorners> sets =
      CollectWaterfallSheets(corners, waterfall.IsMirrored());
  for (const WaterfallSheetCorners& set : sets) {
    const std::vector<Point3> top = set.TopEdge();
    const std::vector<Point3> bottom = set.BottomEdge();
    WaterfallSheetBuilder builder;
    // Each edge's width is the distance between its first two points, so both edges need at least
    // two. Spray size and density go in as fractions, 40 as 0.4, and the flow goes in both as a
    // percentage and as a fraction.
    std::unique_ptr<Mesh> mesh = builder.Build(
        &waterfall, SheetMaterial(1.0f), top, top[0].Distance(top[1]), bottom,
        bottom[0].Distance(bottom[1]), waterfall.GetFlow(), waterfall.GetSpraySize() / 100.0f,
        waterfall.GetSprayDensity() / 100.0f, waterfall.GetFlow() / 100.0f, effectsOn);
    // A sheet that could not be built adds neither mesh nor stream, which keeps the two lists in
    // step.
    if (!mesh) continue;
    mesh->SetTransparencyMode(Mesh::kAlwaysTransparent);
    mesh->SetLightingMode(Mesh::kNoLighting);
    auto stream = std::make_unique<DropletStream>();
    // The stream takes the plain pointer before the unique pointer is moved into the list; the
    // move does not change the mesh's address.
    stream->SetNozzleMesh(mesh.get(), 0.0f);
    sheets.sheets.push_back(std::move(mesh));
    sheets.streams.push_back(std::move(stream));
  }
  // The corner parts have done their work.
  Part* root = model.RootPart();
  // The Contains test skips a part that has already left the tree along with an outer one, and the
  // root itself is never removed.
  for (Part* part : parsed) {
    if (!root || !root->Contains(part) || part == root) continue;
    if (model.RemovePart(part)) delete part;
  }
  if (!sheets.sheets.empty()) {
    if (AccessoryPartEffects* effects = GetAccessoryPartEffects()) {
      // Measured after the corner parts are gone, so they do not shift the place of the sound.
      const BoundingBox modelBox = model.GetBounds(false);
      effects->AddEffect(QStringLiteral("sound_waterfall_slow"), modelBox.Center(), Point3(),
                         waterfall);
    }
  }
  BoundingBox box;
  for (const std::unique_ptr<Mesh>& mesh : sheets.sheets)
    mesh->AddTransformedBounds(Matrix4(), box, true);
  sheets.bounds = box;
  return box;
}

void WaterfallBodyBuilder::RemovePreviewParts(Model& model) {
  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("preview"), found);
  Part* root = model.RootPart();
  for (const Part::FoundPart& entry : found) {
    if (!root || entry.part == root || !root->Contains(entry.part)) continue;
    if (model.RemovePart(entry.part)) delete entry.part;
  }
}

void WaterfallBodyBuilder::Animate(const Waterfall& waterfall, WaterfallSheets& sheets,
                                   float seconds) {
  // The flow scales the time: at flow 50, 4 seconds become -2, and at flow 0 the waves stand
  // still.
  const float f = waterfall.GetFlow() / 100.0f;
  DropletStream::Params a;
  DropletStream::Params b;
  WaterfallSheetWaves(waterfall, a, b);
  for (const std::unique_ptr<DropletStream>& stream : sheets.streams)
    stream->Displace(sheets.bump.Get(), a, b, -seconds * f, 0);
  const float alpha = 1.0f - waterfall.GetTransparency() * 0.01f;
  for (const std::unique_ptr<Mesh>& mesh : sheets.sheets) {
    // Transparency 30 gives alpha 0.7. A new material is made only when the alpha has changed, and
    // it keeps the texture and level of the old one.
    const RenderMaterial& material = mesh->Material();
    if (material.Colour().a == alpha) continue;
    mesh->SetMaterial(RenderMaterial(Color4(1.0f, 1.0f, 1.0f, alpha), material.GetTexture(),
                                     kSheetShaderKind, kWaterRenderClass, material.Level(),
                                     false));
  }
}

void WaterfallBodyBuilder::QueueSheets(Waterfall& waterfall, WaterfallSheets& sheets,
                                       RenderContext& context) {
  if (sheets.sheets.empty()) return;
  const BoundingBox bounds = waterfall.GetBounds();
  if (!context.IsBoxVisible(bounds, false)) return;
  const Device* device = GetDevice();
  // Without a device the pass is not tested and the sheets are queued.
  if (device && device->GetStillFramePass() == kSoftwareFirstPass) return;
  const float key = context.EyePosition().Distance(bounds.Center());
  context.AddDeferred(new DeferredRenderWaterfall(waterfall, sheets, key));
}

void WaterfallSheetWaves(const Waterfall& waterfall, DropletStream::Params& a,
                         DropletStream::Params& b) {
  // At flow 50 the factor is 0.6; at flow 0 it is still 0.1, so the waves keep a little height.
  const float amplitude = waterfall.GetFlow() / 100.0f + 0.1f;
  a = waterfall.GetDisplacementA();
  b = waterfall.GetDisplacementB();
  a[3] *= amplitude;
  b[3] *= amplitude;
}

// Each sheet goes to the snapshot as flowing water at rest; the sheets are
// not part of the waterfall's model, so the merged model has only the
// model itself.
void WaterfallBodyBuilder::CollectAllResources(Waterfall& waterfall, WaterfallSheets& sheets,
                                               LWScene& record) {
  SnapshotWaterSink* sink = GetSnapshotWaterSink();
  if (!sink) return;
  DropletStream::Params a;
  DropletStream::Params b;
  WaterfallSheetWaves(waterfall, a, b);
  const float speed = waterfall.GetFlow() / 100.0f;
  for (const std::unique_ptr<DropletStream>& stream : sheets.streams) {
    // A stream without a mesh has no surface to copy and is passed over.
    if (stream && stream->GetNozzleMesh())
      sink->AddFlow(record, kWaterfallFlowKind, *stream, a, b, speed,
                    waterfall.GetTransparency());
  }
}

template <>
WaterfallBodyMaker& RenderBodyMaker<WaterfallBodyMaker>() {
  return TheWaterfallBodyMaker();
}
