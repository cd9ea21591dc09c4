#include "render/terrainrender.h"

#include <algorithm>
#include <cmath>

#include "geometry/drawsink.h"
#include "objects/terrain/terrain.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/renderstates.h"

namespace {

// The ground texture repeats every this many world units.
constexpr float kGroundTextureRepeat = 240.0f;

void SetDiffuse(Device& device, uint32_t argb) {
  device.SetDiffuseColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                         (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
}

}  // namespace

TerrainBorderRing BuildTerrainBorderRing(float lotX, float lotZ) {
  const float r = kTerrainBorderReach;
  const uint32_t up = PackTerrainNormal(Point3(0, 1, 0));
  TerrainBorderRing ring;
  const float corners[8][2] = {{-r, lotZ + r}, {lotX + r, lotZ + r}, {lotX + r, -r}, {-r, -r},
                               {0, lotZ},      {lotX, lotZ},         {lotX, 0},      {0, 0}};
  for (const auto& c : corners) ring.vertices.push_back(TerrainVertex{c[0], 0.0f, c[1], up});
  ring.indices = {0, 1, 4, 1, 5, 4, 1, 2, 5, 5, 2, 6, 6, 2, 7, 2, 3, 7, 3, 0, 4, 3, 4, 7};
  return ring;
}

float TerrainHorizonGrey(const Point3& ambient, const Point3& sun, const Point3& sunDirection,
                         bool overhead) {
  const auto luminance = [](const Point3& c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; };
  const float f = overhead ? 1.0f : -sunDirection.y;
  return std::clamp(luminance(ambient) + luminance(sun) * f, 0.0f, 1.0f);
}

bool BuildTerrainHorizonBand(const Matrix4& view, const Matrix4& projection, int width, int height,
                             uint32_t colour, LineVertex out[4]) {
  if (width <= 0 || height <= 0) return false;
  Matrix4 inverseView;
  if (!InvertMatrix(view, &inverseView)) return false;
  const Point3 eye(inverseView(3, 0), inverseView(3, 1), inverseView(3, 2));
  const Point3 forward(inverseView(2, 0), inverseView(2, 1), inverseView(2, 2));
  // The far distance of a perspective projection (depth 0 to w).
  if (projection(2, 2) == 1.0f || projection(2, 3) == 0.0f) return false;
  const float far = projection(3, 2) / (1.0f - projection(2, 2));
  const float level = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  if (!(far > 0.0f) || level < 1e-5f) return false;
  // The point of the horizon straight ahead: on y = 0 and on the far plane.
  const float t = (far + eye.y * forward.y) / level;
  const Point3 horizon(eye.x + t * forward.x / level, 0.0f, eye.z + t * forward.z / level);
  const Matrix4 viewProjection = view * projection;
  const Point4 clip = TransformHomogeneous(horizon, viewProjection);
  if (clip.w <= 0.0f) return false;
  const float h = (1.0f - clip.y / clip.w) * 0.5f * static_cast<float>(height);

  Matrix4 inverse;
  if (!InvertMatrix(viewProjection, &inverse)) return false;
  const auto unproject = [&](float x, float y) {
    const Point3 ndc(2.0f * x / static_cast<float>(width) - 1.0f,
                     1.0f - 2.0f * y / static_cast<float>(height), 1.0f);
    Point3 p = TransformCoord(ndc, inverse);
    const Point3 toEye = eye - p;
    const float length = toEye.Length();
    if (length > 0.0f) p = p + toEye * (0.01f * far / length);
    return p;
  };
  const float lower = h + 6.0f;
  const float upper = h + 2.0f - 0.025f * static_cast<float>(height);
  const float w = static_cast<float>(width);
  const Point3 corners[4] = {unproject(0, lower), unproject(0, upper), unproject(w, upper),
                             unproject(w, lower)};
  const uint32_t clear = colour & 0x00FFFFFFu;
  for (int i = 0; i < 4; ++i) {
    const bool top = i == 1 || i == 2;
    out[i] = LineVertex{corners[i].x, corners[i].y, corners[i].z, top ? clear : colour};
  }
  return true;
}

TerrainRender::TerrainRender() = default;
TerrainRender::~TerrainRender() = default;

TerrainRender::Buffers& TerrainRender::BuffersFor(Terrain& terrain) { return buffers_[&terrain]; }

void TerrainRender::Upload(Buffers& buffers, const TerrainTileVertexLists& lists) {
  buffers.lists.clear();
  for (const std::vector<TerrainVertex>& list : lists.lists)
    buffers.lists.push_back(std::make_unique<DeviceArray<TerrainVertex>>(list.data(), list.size()));
  buffers.uploaded = true;
}

void TerrainRender::TilesChanged(Terrain& terrain, const TerrainTileVertexLists& lists) {
  Buffers& buffers = BuffersFor(terrain);
  Upload(buffers, lists);
  buffers.version = terrain.TileVertexVersion();
}

void TerrainRender::Release(Terrain& terrain) { buffers_.erase(&terrain); }

void TerrainRender::DrawBorderRing(Terrain& terrain, Buffers& buffers, Device& device, int kind) {
  const Point3& lot = terrain.LotSize();
  if (!buffers.ringVertices || buffers.ringX != lot.x || buffers.ringZ != lot.z) {
    const TerrainBorderRing ring = BuildTerrainBorderRing(lot.x, lot.z);
    buffers.ringVertices =
        std::make_unique<DeviceArray<TerrainVertex>>(ring.vertices.data(), ring.vertices.size());
    buffers.ringIndices = std::make_unique<IndexBuffer>(ring.indices.data(), ring.indices.size());
    buffers.ringX = lot.x;
    buffers.ringZ = lot.z;
  }
  device.SetRenderKind(kind);
  device.BeginPass(0);
  device.SetStream16(buffers.ringVertices.get(), 0);
  device.SetIndices(buffers.ringIndices.get());
  device.DrawIndexedList(0, 0, static_cast<int>(buffers.ringVertices->Count()),
                         static_cast<int>(buffers.ringIndices->Count() / 3));
  device.EndPass();
}

void TerrainRender::DrawTiles(Terrain& terrain, Buffers& buffers, RenderContext& context,
                              Device& device) {
  if (indexLists_.empty()) {
    for (const std::vector<uint16_t>& list : BuildTerrainLodIndexLists())
      indexLists_.push_back(std::make_unique<IndexBuffer>(list.data(), list.size()));
  }
  TerrainFrameKind frame;
  frame.perspective = context.ViewMode() == kViewModePerspective;
  frame.keepFinest = device.IsOffscreen() || context.PassKind() == RenderContext::kPassShadow;
  frame.coarseOnly = context.PassKind() == RenderContext::kPassReflection;
  ChooseTerrainDrawLevels(terrain, context.EyePosition(), frame,
                          [&context](const BoundingBox& box) {
                            return context.IsBoxVisible(box, false);
                          });

  // The drawn tiles, nearest first: the depth test then spares the pixels
  // of farther tiles behind nearer hills.
  struct Drawn {
    float distance;
    TerrainTileDraw draw;
  };
  std::vector<Drawn> drawn;
  const Point3& eye = context.EyePosition();
  const Point2& tileSize = terrain.TileSize();
  for (int row = 0; row < terrain.TilesPerColumn(); ++row) {
    for (int column = 0; column < terrain.TilesPerRow(); ++column) {
      if (terrain.TileAt(column, row).skip != 0) continue;
      TerrainTileDraw draw;
      if (!TerrainTileDrawRange(terrain, column, row, draw)) continue;
      if (draw.list < 0 || draw.list >= static_cast<int>(buffers.lists.size())) continue;
      if (draw.indexList < 0 || draw.indexList >= static_cast<int>(indexLists_.size())) continue;
      if (draw.firstVertex + static_cast<uint32_t>(draw.vertexCount) >
          buffers.lists[draw.list]->Count())
        continue;
      const float dx = (column + 0.5f) * tileSize.x - eye.x;
      const float dz = (row + 0.5f) * tileSize.y - eye.z;
      drawn.push_back(Drawn{dx * dx + dz * dz, draw});
    }
  }
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const Drawn& a, const Drawn& b) { return a.distance < b.distance; });

  // Every terrain pixel that passes the depth test holds the mark.
  device.SetStencil(1, kCmpAlways, kStencilReplace, kTerrainStencilMark);
  device.SetRenderKind(kTerrainKindGround);
  device.BeginPass(0);
  for (const Drawn& tile : drawn) {
    const TerrainTileDraw& draw = tile.draw;
    const IndexBuffer& indices = *indexLists_[draw.indexList];
    device.SetStream16(buffers.lists[draw.list].get(), draw.firstVertex * sizeof(TerrainVertex));
    device.SetIndices(&indices);
    device.DrawIndexedList(0, 0, draw.vertexCount, static_cast<int>(indices.Count() / 3));
    ++drawnTiles_;
  }
  device.EndPass();
  device.SetStencil(0, -1, -1, -1);
}

void TerrainRender::DrawPlanShadow(Terrain& terrain, RenderContext& context) {
  // A 4-pixel shadow along the lot's two edges that fall to the right and
  // below on screen.
  const Point3& lot = terrain.LotSize();
  const Point2 far = context.Project(Point3(lot.x, 0, lot.z));
  const Point2 corner = context.Project(Point3(lot.x, 0, 0));
  const Point2 origin = context.Project(Point3(0, 0, 0));
  const float d = kTerrainPlanShadowPixels;
  const Point2 shadowCorner(corner.x + d, corner.y + d);
  const Point2 firstStart(far.x, far.y + d);
  const Point2 secondStart(origin.x + d, origin.y);
  for (const Point2& start : {firstStart, secondStart}) {
    context.FillScreenRect(std::min(start.x, shadowCorner.x), std::min(start.y, shadowCorner.y),
                           std::max(start.x, shadowCorner.x), std::max(start.y, shadowCorner.y),
                           kTerrainPlanShadowColour);
  }
}

void TerrainRender::DrawHorizon(RenderContext& context, Device& device) {
  const RenderContextSettings& settings = GetRenderContextSettings();
  const float g = TerrainHorizonGrey(settings.ambientColour, settings.sunColour,
                                     settings.sunDirection, settings.overheadTerrainLighting);
  const uint32_t grey = static_cast<uint32_t>(std::lround(g * 255.0f));
  const uint32_t colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
  const PixelViewport& viewport = context.DeviceViewport();
  LineVertex band[4];
  if (!BuildTerrainHorizonBand(context.ViewMatrix(), context.ProjectionMatrix(), viewport.width,
                               viewport.height, colour, band))
    return;
  device.SetRenderKind(kTerrainKindGround);
  device.BeginPass(kTerrainHorizonPass);
  device.DrawFan16(band, 4);
  device.EndPass();
}

void TerrainRender::Draw(Terrain& terrain, RenderContext& context) {
  drawnTiles_ = 0;
  Device* device = GetDevice();
  if (device == nullptr || terrain.TilesPerRow() <= 0) return;
  Buffers& buffers = BuffersFor(terrain);
  RenderServices* services = GetRenderServices();

  const bool printing = device->IsOffscreen() || device->GetPictureOutput();
  if (context.ViewMode() == kViewModePlan) {
    // The flat sheet around the lot.
    device->SetTexture0(services->GetDefaultTexture());
    SetDiffuse(*device, kTerrainPlanFillColour);
    DrawBorderRing(terrain, buffers, *device, kTerrainKindPlanBorder);
    device->SetDiffuseColor(1, 1, 1, 1);
    if (!printing) DrawPlanShadow(terrain, context);
    return;
  }

  // Vertex lists: the terrain's latest, uploaded again whenever the terrain
  // remade them without telling us (no drawer registered at the time).
  const TerrainTileVertexLists* lists = terrain.TileVertexLists();
  if (lists != nullptr && (!buffers.uploaded || buffers.version != terrain.TileVertexVersion())) {
    Upload(buffers, *lists);
    buffers.version = terrain.TileVertexVersion();
  }

  Texture* ground = terrain.GetGroundTexture().isEmpty()
                        ? services->GetDefaultTexture()
                        : services->GetTexture(terrain.GetGroundTexture());
  device->SetTexture0(ground);
  // u along x, v along z.
  Matrix4 detail;
  detail(0, 0) = 1.0f / kGroundTextureRepeat;
  detail(1, 1) = 0.0f;
  detail(2, 1) = 1.0f / kGroundTextureRepeat;
  device->SetWorldToDetailUV(detail);
  device->SetDiffuseColor(1, 1, 1, 1);
  // A mirrored camera (reflections) turns every triangle round: cull the
  // other side while the ground draws, and give the caller's mode back.
  const uint32_t cullMode = device->GetCullMode();
  const bool mirrored = context.ViewMatrix().IsMirrored() && cullMode != kCullClockwise;
  if (mirrored) device->SetCullMode(kCullClockwise);
  // The tiles before the ring, so that the depth test spares the ring's
  // pixels behind hills (the ring leaves the lot open: the order changes no
  // picture).
  DrawTiles(terrain, buffers, context, *device);
  DrawBorderRing(terrain, buffers, *device, kTerrainKindGround);
  if (mirrored) device->SetCullMode(cullMode);
  if (context.ViewMode() == kViewModePerspective && !device->IsLowEnd())
    DrawHorizon(context, *device);

  // The lot's outline, just above the ground.
  const Point3& lot = terrain.LotSize();
  const Point3 outline[5] = {Point3(0, 1, 0), Point3(0, 1, lot.z), Point3(lot.x, 1, lot.z),
                             Point3(lot.x, 1, 0), Point3(0, 1, 0)};
  if (!printing) context.DrawLines(outline, 5, kTerrainLotOutlineColour, 64);
}

namespace {
TerrainRender& TheTerrainRender() {
  static TerrainRender render;
  return render;
}
}  // namespace

TerrainRender& RegisterTerrainRender() {
  SetTerrainDrawer(&TheTerrainRender());
  return TheTerrainRender();
}

void UnregisterTerrainRender() {
  if (GetTerrainDrawer() == &TheTerrainRender()) SetTerrainDrawer(nullptr);
}
