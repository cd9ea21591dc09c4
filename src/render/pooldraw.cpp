// The render side of the pool's water surface and drawing: the water grid
// the pool asks for, the stencil passes of the terrain opening, the plan's
// water area and lines, and the pick ids of the opening.
#include <vector>

#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "objects/water/pool.h"
#include "render/bodies/pool_maker.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/snapshotwater.h"
#include "render/water.h"
#include "render/waterfallsheet.h"

namespace {

// The render kinds of the opening's passes: marking, the opening after
// marking, the opening before the model is drawn.
constexpr int kMarkKind = 133;
constexpr int kOpeningKind = 134;
constexpr int kClearKind = 135;
// The water plane among the user clip planes of a refraction render (left
// out while the opening is drawn) and the colour-write masks.
constexpr uint32_t kWaterPlaneBit = 1;
constexpr uint32_t kColourWritesOff = 0;
constexpr uint32_t kColourWritesOn = 15;
// The software device's second still-frame pass draws no opening.
constexpr int kStillFrameSecondPass = 2;

void DrawWithKind(std::vector<Mesh*>& meshes, int kind, RenderContext& context) {
  const Matrix4 identity;
  for (Mesh* mesh : meshes) {
    if (!mesh) continue;
    mesh->Material().SetShaderKind(kind, false);
    mesh->Draw(context, identity);
  }
}

}  // namespace

// ---- The water surface.

PoolWaterEffectMaker::~PoolWaterEffectMaker() = default;

void PoolBody::ReleaseWater() {
  // The effect goes back to the maker that made it (makers outlive what
  // they make, registered or not).
  if (waterEffect && waterEffectMaker) waterEffectMaker->Release(waterEffect);
  waterEffect = nullptr;
  waterEffectMaker = nullptr;
  water.reset();
}

void RenderPoolBody::BuildWater(Pool&, PoolBody& body, const PoolWaterSetup& setup) {
  body.ReleaseWater();
  auto water = std::make_unique<Water>();
  water->Setup(setup.columns, setup.rows, 0, setup.improved, &setup.polygons, &setup.outline);
  water->SetRippleStrength(setup.rippleStrength);
  water->SetNightGlow(setup.nightGlow);
  water->SetStencilId(setup.stencilId);
  water->SetDeferredKey(setup.deferredKey);
  // Row by row along z, each row along x; the texture repeats every 48.
  std::vector<Vertex>& vertices = water->Vertices()->Edit();
  const int columns = water->Columns();
  const int rows = water->Rows();
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const float u = i * setup.cellWidth;
      const float v = j * setup.cellDepth;
      vertices[static_cast<size_t>(j) * columns + i] = {
          setup.minX + u, 0.0f, setup.minZ + v, 0.0f, 1.0f, 0.0f,
          u / PoolWaterSetup::kTextureRepeat, v / PoolWaterSetup::kTextureRepeat};
    }
  }
  body.water = std::move(water);
}

void RenderPoolBody::SetWaterLevel(PoolBody& body, float level) {
  Water* water = body.water.get();
  if (!water) return;
  water->SetLevel(level);
  if (VertexBuffer* vertices = water->Vertices()) {
    for (Vertex& vertex : vertices->Edit()) vertex.y = level;
  }
  water->UpdateBounds();
}

void RenderPoolBody::DeleteWater(PoolBody& body) { body.ReleaseWater(); }

bool RenderPoolBody::HasWater(const PoolBody& body) const { return body.water != nullptr; }

void RenderPoolBody::UpdateWater(PoolBody& body) {
  if (body.water) body.water->Update();
}

Effect* RenderPoolBody::WaterEffect(const PoolBody& constBody) const {
  // Made on first request: the body is the pool's own, handed in const
  // only because the question changes nothing the pool sees.
  auto& body = const_cast<PoolBody&>(constBody);
  if (!body.water) return nullptr;
  if (body.waterEffect) return body.waterEffect;
  if (!GetMaker<PoolWaterEffectMaker>()) return nullptr;
  body.waterEffect = GetMaker<PoolWaterEffectMaker>()->Make(*body.water);
  if (body.waterEffect) body.waterEffectMaker = GetMaker<PoolWaterEffectMaker>();
  return body.waterEffect;
}

void RenderPoolBody::DisturbWater(PoolBody& body, const BoundingBox& bounds, const Point3& point,
                                  float amount) {
  if (!body.water) return;
  const int cell = body.water->CellAt(bounds, point);
  if (cell >= 0) body.water->Disturb(cell, amount);
}

// ---- The falling sheets over infinity edges.

int RenderPoolBody::BuildEdgeSheets(Pool& pool, PoolBody& body, const PoolSheetRequest& request) {
  body.sheets.clear();
  const float flow = WaterSheetFlow(request.flowLevel, request.flowRateScale);
  if (!(flow > 0.0f)) return 0;
  // One set of placements for the whole pool: neighbouring edges share a
  // waterfall sound and do not pile spray on spray.
  WaterSheetPlacements placements;
  for (const PoolSheetRequest::Edge& edge : request.edges) {
    auto sheet = std::make_unique<WaterSheet>(&pool);
    sheet->Build(edge.profile, edge.line, edge.directions, request.colour, flow, &placements);
    if (sheet->GetMesh()) body.sheets.push_back(std::move(sheet));
  }
  return static_cast<int>(body.sheets.size());
}

void RenderPoolBody::DeleteEdgeSheets(PoolBody& body) { body.sheets.clear(); }

int RenderPoolBody::EdgeSheetCount(const PoolBody& body) const {
  return static_cast<int>(body.sheets.size());
}

void RenderPoolBody::DrawEdgeSheets(PoolBody& body, RenderContext& context) {
  for (const std::unique_ptr<WaterSheet>& sheet : body.sheets) sheet->Draw(context);
}

// ---- Drawing.

void RenderPoolBody::DrawHoleMask(Pool& pool, PoolBody& body, RenderContext& context, bool mark) {
  Device* device = GetDevice();
  if (!device || device->GetStillFramePass() == kStillFrameSecondPass) return;
  const bool refraction = context.PassKind() == RenderContext::kPassRefraction;
  // The opening lies above the water plane: the pass's other planes stay,
  // and come back whole afterwards.
  const uint32_t planes = device->GetClipPlaneMask();
  device->SetRenderState(kRsColorWriteEnable, kColourWritesOff);
  if (refraction) device->SetRenderState(kRsClipPlaneEnable, planes & ~kWaterPlaneBit);
  const int id = pool.StencilId();
  if (mark) {
    // The visible part of the pool's lid takes the pool's id ...
    device->SetStencil(1, kCmpAlways, kStencilReplace, id);
    DrawWithKind(body.holeMarkMeshes, kMarkKind, context);
    // ... and the depth there becomes the opening's, above the ground.
    device->SetRenderState(kRsZFunc, kCmpAlways);
    device->SetStencil(-1, kCmpEqual, -1, -1);
    DrawWithKind(body.holeMeshes, kOpeningKind, context);
  } else {
    // Where the id survived, the depth goes back to the far plane.
    device->SetStencil(1, kCmpEqual, kStencilKeep, id);
    device->SetRenderState(kRsZFunc, kCmpAlways);
    DrawWithKind(body.holeMeshes, kClearKind, context);
  }
  device->SetRenderState(kRsZFunc, kCmpLessEqual);
  device->SetStencil(0, -1, -1, -1);
  device->SetRenderState(kRsColorWriteEnable, kColourWritesOn);
  if (refraction) device->SetRenderState(kRsClipPlaneEnable, planes);
}

void RenderPoolBody::DrawWater(Pool& pool, PoolBody& body, RenderContext& context) {
  if (!body.water) return;
  Color4 colour = ArgbToColor(pool.WaterColor());
  colour.a = 1.0f - pool.WaterTransp() * 0.01f;
  body.water->SetColour(colour);
  body.water->Draw(context);
}

void RenderPoolBody::DrawWaterArea(PoolBody& body, RenderContext& context) {
  const Matrix4 identity;
  for (Mesh* mesh : body.waterAreaMeshes)
    if (mesh) mesh->Draw(context, identity);
  context.SetWorldMatrix(identity);
}

void RenderPoolBody::DrawHoleIds(PoolBody& body, IdBuffer& buffer) {
  const Matrix4 identity;
  for (Mesh* mesh : body.holeMeshes)
    if (mesh) mesh->DrawIds(buffer, identity, 0);
}

// The spill sheets go to the snapshot's sheets and the cut solid of a pool
// sunk below the ground to its solids; the water surface reaches the
// snapshot through the effect that stands for it.
void RenderPoolBody::CollectAllResources(Pool& pool, PoolBody& body, LWScene& record) {
  SnapshotWaterSink* sink = GetSnapshotWaterSink();
  if (!sink) return;
  for (const std::unique_ptr<WaterSheet>& sheet : body.sheets) {
    if (sheet && sheet->GetMesh()) sink->AddSheet(record, *sheet);
  }
  if (pool.GetBounds().min.y < 0.0f) {
    if (const PlanOutline* solid = pool.GetCutSolid()) sink->AddCutSolid(record, *solid);
  }
}

PoolPassInfo RenderPoolBody::DescribePass(RenderContext& context) {
  PoolPassInfo pass;
  pass.kind = context.PassKind();
  pass.viewMode = context.ViewMode();
  const Device* device = GetDevice();
  pass.offscreen = device && device->IsOffscreen();
  pass.eyeHeight = context.EyePosition().y;
  return pass;
}

bool RenderPoolBody::SetDimmed(bool dimmed) {
  Device* device = GetDevice();
  if (!device) return false;
  const bool previous = device->GetGreyFlag();
  device->SetGreyFlag(dimmed);
  return previous;
}

void RenderPoolBody::DrawPlanLine(RenderContext& context, const std::vector<Point3>& points,
                                  bool closed, int32_t type, float width, int32_t corner,
                                  uint32_t colour, float height) {
  if (points.size() < 2) return;
  LineStyle style;
  style.type = type;
  style.width = width;
  style.join = corner;
  style.colour = colour;
  context.DrawPolyline(style, points, closed, true, height);
}

void RenderPoolBody::NextPickId(IdBuffer& buffer) { buffer.NextId(); }
