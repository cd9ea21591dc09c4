#include "render/terrainrender.h"

#include <algorithm>
#include <cmath>

#include "core/walkthroughstate.h"
#include "geometry/drawsink.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terraintexture.h"
#include "render/bodies/regionborder_maker.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/texture.h"
#include "util/edition.h"

namespace {

// The passes of the edge effect that draw a region's layer through its
// mask, and a picture laid on the ground in its own alpha.
constexpr int kTerrainEdgeRegionPass = 1;
constexpr int kTerrainEdgePicturePass = 2;

// The triangles the tiles are handed to the device in: a renderer that
// rasterises on threads of its own (llvmpipe) starts on the nearest tiles
// while the farther ones are still being set up, instead of waiting for the
// whole frame with its threads idle.
constexpr int kTerrainFlushTriangles = 12000;

Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// Whether the walkthrough runs: the device's frame settings, the scene's
// flag or the application's.
bool WalkthroughShown(const Device& device) {
  return device.Settings().walkthroughRunning || WalkthroughRunningInSceneOrApp();
}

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

void TerrainRender::Refresh(Terrain& terrain, Buffers& buffers) {
  // The terrain's latest lists, uploaded again whenever the terrain remade
  // them without telling us (no drawer registered at the time).
  const TerrainTileVertexLists* lists = terrain.TileVertexLists();
  if (lists != nullptr && (!buffers.uploaded || buffers.version != terrain.TileVertexVersion())) {
    Upload(buffers, *lists);
    buffers.version = terrain.TileVertexVersion();
  }
}

void TerrainRender::TilesChanged(Terrain& terrain, const TerrainTileVertexLists& lists) {
  Buffers& buffers = BuffersFor(terrain);
  Upload(buffers, lists);
  buffers.version = terrain.TileVertexVersion();
}

void TerrainRender::Release(Terrain& terrain) { buffers_.erase(&terrain); }

void TerrainRender::DrawRing(Terrain& terrain, Buffers& buffers, Device& device) {
  const Point3& lot = terrain.LotSize();
  if (!buffers.ringVertices || buffers.ringX != lot.x || buffers.ringZ != lot.z) {
    const TerrainBorderRing ring = BuildTerrainBorderRing(lot.x, lot.z);
    buffers.ringVertices =
        std::make_unique<DeviceArray<TerrainVertex>>(ring.vertices.data(), ring.vertices.size());
    buffers.ringIndices = std::make_unique<IndexBuffer>(ring.indices.data(), ring.indices.size());
    buffers.ringX = lot.x;
    buffers.ringZ = lot.z;
  }
  device.BeginPass(0);
  device.SetStream16(buffers.ringVertices.get(), 0);
  device.SetIndices(buffers.ringIndices.get());
  device.DrawIndexedList(0, 0, static_cast<int>(buffers.ringVertices->Count()),
                         static_cast<int>(buffers.ringIndices->Count() / 3));
  device.EndPass();
}

void TerrainRender::DrawPlanFill(Terrain& terrain, Buffers& buffers, RenderContext& context,
                                 Device& device, const TerrainDrawSettings& settings,
                                 bool printing) {
  // The flat sheet around the lot: grey on screen, the plan's background
  // colour in pictures and prints (which have no shadow).
  device.SetTexture0(TerrainPlainTexture());
  SetDiffuse(device, printing ? settings.planBackColor : kTerrainPlanFillColour);
  device.SetRenderKind(kTerrainPlanBorderEffect);
  DrawRing(terrain, buffers, device);
  if (!printing) DrawPlanShadow(terrain, context);
  device.SetDiffuseColor(1, 1, 1, 1);
}

void TerrainRender::DrawBorderRing(Terrain& terrain, Buffers& buffers, RenderContext& context,
                                   Device& device, const TerrainDrawSettings& settings,
                                   const GroundTextureTransforms& transforms) {
  // The ground's textures as the ground pass binds them (the ground itself
  // even in prints); with the ring's own lightmap every vertex reads its
  // first texel: the transform maps the whole ring onto (0, 0).
  Texture* borderLightmap = terrain.GetBorderLightmap();
  GroundPassInputs inputs;
  inputs.renderDetail = settings.renderDetail;
  inputs.hasLightmap = borderLightmap != nullptr;
  const GroundPassState state = ChooseGroundPassState(inputs);
  Matrix4 zero;
  for (int axis = 0; axis < 3; ++axis) zero(axis, axis) = 0.0f;
  ApplyGroundPassState(device, state, *buffers.ground, transforms, borderLightmap, zero);
  DrawRing(terrain, buffers, device);
  if (context.ViewMode() != kViewModePerspective || device.IsLowEnd()) return;
  // The band at the horizon: in the ring's lit colour when the ring has a
  // lightmap, else in the grey of the time of day.
  uint32_t colour = terrain.GetBorderColour() | 0xFF000000u;
  if (borderLightmap == nullptr) {
    const RenderContextSettings& light = GetRenderContextSettings();
    const float g = TerrainHorizonGrey(light.ambientColour, light.sunColour, light.sunDirection,
                                       light.overheadTerrainLighting);
    const uint32_t grey = static_cast<uint32_t>(std::lround(g * 255.0f));
    colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
  }
  DrawHorizon(context, device, colour);
}

void TerrainRender::ChooseTiles(Terrain& terrain, Buffers& buffers, RenderContext& context,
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
  drawn_.clear();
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
      drawn_.push_back(DrawnTile{dx * dx + dz * dz, draw, column, row});
    }
  }
  std::stable_sort(drawn_.begin(), drawn_.end(), [](const DrawnTile& a, const DrawnTile& b) {
    return a.distance < b.distance;
  });
}

void TerrainRender::DrawTiles(Buffers& buffers, Device& device, bool mark) {
  // Every terrain pixel that passes the depth test holds the mark.
  if (mark) device.SetStencil(1, kCmpAlways, kStencilReplace, kTerrainStencilMark);
  DrawTileList(buffers, device, drawn_);
  drawnTiles_ += static_cast<int>(drawn_.size());
  if (mark) device.SetStencil(0, -1, -1, -1);
}

void TerrainRender::DrawTileList(Buffers& buffers, Device& device,
                                 const std::vector<DrawnTile>& tiles) {
  // The tile's block is reached through the base vertex, not through the
  // stream's offset: the vertex layout stays put from tile to tile and the
  // driver has no vertex state to take in between draws.
  const DeviceArray<TerrainVertex>* stream = nullptr;
  int unflushed = 0;
  for (const DrawnTile& tile : tiles) {
    const TerrainTileDraw& draw = tile.draw;
    const IndexBuffer& indices = *indexLists_[draw.indexList];
    const DeviceArray<TerrainVertex>* list = buffers.lists[draw.list].get();
    if (list != stream) {
      device.SetStream16(list, 0);
      stream = list;
    }
    device.SetIndices(&indices);
    const int triangles = static_cast<int>(indices.Count() / 3);
    device.DrawIndexedList(static_cast<int>(draw.firstVertex), 0, draw.vertexCount, triangles);
    unflushed += triangles;
    if (unflushed >= kTerrainFlushTriangles) {
      device.FlushDraws();
      unflushed = 0;
    }
  }
}

void TerrainRender::DrawSurface(Terrain& terrain, Buffers& buffers, Device& device,
                                const TerrainDrawSettings& settings,
                                const GroundTextureTransforms& transforms, bool printing) {
  GroundPassInputs inputs;
  inputs.printing = printing;
  inputs.printTerrain = settings.printTerrain;
  inputs.renderDetail = settings.renderDetail;
  inputs.hasLightmap = terrain.GetLightmap() != nullptr;
  inputs.planBackColor = settings.planBackColor;
  ApplyGroundPassState(device, ChooseGroundPassState(inputs), *buffers.ground, transforms,
                       terrain.GetLightmap(), terrain.LightmapTransform());
  device.BeginPass(0);
  DrawTiles(buffers, device, true);
  device.EndPass();
}

void TerrainRender::DrawTile(Buffers& buffers, Device& device, const TerrainTileDraw& draw) {
  const IndexBuffer& indices = *indexLists_[draw.indexList];
  device.SetStream16(buffers.lists[draw.list].get(), 0);
  device.SetIndices(&indices);
  device.DrawIndexedList(static_cast<int>(draw.firstVertex), 0, draw.vertexCount,
                         static_cast<int>(indices.Count() / 3));
}

void TerrainRender::RefreshRegionMasks(Terrain& terrain, Buffers& buffers) {
  if (!buffers.masks) {
    buffers.masks = std::make_unique<RegionMaskSet>();
    buffers.maskTextures = std::make_unique<TerrainMaskTextures>();
  }
  // Walking the scene is left to the frames after an edit: an unchanged
  // terrain keeps its painted masks and their textures.
  const RegionMaskLayout layout = GetRegionMaskLayout(terrain);
  const RegionMaskLayout& held = buffers.masks->Layout();
  const bool sameLayout = held.tilesPerRow == layout.tilesPerRow &&
                          held.tilesPerColumn == layout.tilesPerColumn &&
                          held.cellX == layout.cellX && held.cellZ == layout.cellZ &&
                          held.maskSize == layout.maskSize;
  const ScreenRect& dirty = terrain.DirtyRegions();
  if (sameLayout && (dirty.right <= dirty.left || dirty.bottom <= dirty.top)) return;
  if (!sameLayout) terrain.InvalidateRegions(terrain.GridBounds());
  RepaintTerrainRegions(terrain, *buffers.masks, &PaintRegionMaskOutline);
  buffers.maskTextures->Refresh(*buffers.masks);
}

void TerrainRender::ForEachTileRegion(TerrainMaskTextures& masks, const TileRegionVisitor& visit) {
  for (const DrawnTile& tile : drawn_) {
    const std::vector<TerrainMaskTexture>& entries = masks.TileTextures(tile.column, tile.row);
    // The tile lists the latest region first: the earliest paints first
    // and the later ones over it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      Region* region = it->placement.region.GetObject<Region>();
      if (region == nullptr || region->IsHidden()) continue;
      Texture* mask = it->placement.fullTile ? masks.FullTileTexture() : it->texture;
      if (mask != nullptr) visit(tile, *region, it->placement, mask);
    }
  }
}

void TerrainRender::DrawRegions(Terrain& terrain, Buffers& buffers, RenderContext& context,
                                Device& device) {
  edgeRegions_[0] = edgeRegions_[1] = 0;
  regionTiles_.clear();
  if (!buffers.maskTextures) return;
  TerrainMaskTextures& masks = *buffers.maskTextures;
  const bool lightmap = terrain.GetLightmap() != nullptr;
  const bool software = device.IsLowEnd();
  const bool walkthrough = WalkthroughShown(device);
  const bool perspective = context.ViewMode() == kViewModePerspective;
  // Each region painted on a tile marks its pixels with a value of its own
  // (counting down from below the terrain's mark), so that its band can be
  // kept to the ground it painted, not to the ground of the regions
  // painted there before it.
  const DrawnTile* current = nullptr;
  int painted = 0;
  ForEachTileRegion(masks, [&](const DrawnTile& tile, Region& region, const RegionMaskRecord& placement,
                               Texture* mask) {
    const Region::GroundPaint paint = region.GetGroundPaint(walkthrough);
    if (paint.pass < 0) return;
    ObjectMaterial& material = region.GetMaterial().GetMainMaterial();
    Texture* texture = AsTexture(material.GetTexture());
    // A picture is clamped at its edge and cut by its transparent rim, not
    // by the mask: without its own picture it would smear the default
    // ground over the whole tile.
    if (paint.clearRim) {
      if (texture == nullptr) return;
      texture->MakeTransparentBorder();
    }
    if (&tile != current) {
      // The visitor walks the tiles one after another: each tile is listed
      // once, when its first region paints.
      current = &tile;
      painted = 0;
      regionTiles_.push_back(tile);
    }
    const int mark = kFirstRegionStencilMark - painted++ % kRegionStencilMarks;
    device.SetTexture0(texture != nullptr ? texture : TerrainDefaultTexture());
    device.SetTexture2(mask);
    device.SetWorldToUV(paint.worldToUV);
    device.SetWorldToMaskUV(RegionMaskTransform(placement));
    // The material's detail picture in the plan grid, turned with the
    // material (the neutral grey, which adds nothing, where it has none).
    Texture* detail = AsTexture(material.GetDetailTexture());
    device.SetTexture3(detail != nullptr ? detail : TerrainDefaultTexture());
    device.SetWorldToDetailUV(region.GetPlanTextureMatrix() * material.GetSecondMatrix());
    // The material's relief and highlight on the ground it paints through
    // its mask; a picture laid in its own alpha shows neither.
    RegionMaterialLook look;
    if (!paint.clearRim) look = RegionGroundLook(material, perspective);
    device.SetTexture4(look.normalMap != nullptr ? look.normalMap : TerrainDefaultTexture());
    device.SetPhongSpecular(look.specular);
    device.SetDiffuseColor(1, 1, 1, paint.opacity);
    const int edge = region.GetEdgeEffect();
    if (edge == Region::kEdgeSunken || edge == Region::kEdgeRaised) ++edgeRegions_[edge - 1];
    device.SetRenderKind(
        RegionEffectId(paint.pass, look.shading.bump, look.shading.phong, lightmap, software));
    device.SetStencil(1, kCmpAlways, kStencilReplace, mark);
    device.BeginPass(paint.pass);
    DrawTile(buffers, device, tile.draw);
    device.EndPass();
    // The region's bands, on the ground it has just painted only; a
    // picture painted in its own alpha has none.
    if (paint.pass == 1 || paint.pass == 3) {
      device.SetStencil(1, kCmpEqual, kStencilKeep, mark);
      region.DrawBorderInTile(context, tile.column, tile.row);
    }
  });
  device.SetDiffuseColor(1, 1, 1, 1);
  device.SetPhongSpecular(0.0f);
  device.SetStencil(0, -1, -1, -1);
  // Every ground pixel holds the terrain's mark again for what draws on
  // the ground later; tiles no region painted still hold it.
  if (!regionTiles_.empty()) RestoreGroundMark(buffers, device);
}

void TerrainRender::RestoreGroundMark(Buffers& buffers, Device& device) {
  device.SetRenderKind(kTerrainWriteDepthEffect);
  device.SetStencil(1, kCmpGreater, kStencilReplace, kTerrainStencilMark);
  device.BeginPass(0);
  DrawTileList(buffers, device, regionTiles_);
  device.EndPass();
  device.SetStencil(0, -1, -1, -1);
}

void TerrainRender::DrawDepthOnly(Buffers& buffers, Device& device) {
  device.SetRenderKind(kTerrainWriteDepthEffect);
  device.BeginPass(0);
  DrawTiles(buffers, device, true);
  device.EndPass();
}

void TerrainRender::DrawAccentObjects(Terrain& terrain, RenderContext& context, Device& device) {
  const std::vector<Object*> accents = terrain.AccentObjects().CollectForDrawing();
  if (accents.empty()) return;
  const bool grey = device.GetGreyFlag();
  device.SetStencil(1, kCmpEqual, kStencilKeep, kTerrainStencilMark);
  for (Object* accent : accents) {
    device.SetGreyFlag(accent->IsOnDisabledLayer());
    accent->DrawOnTerrain(context, false);
  }
  device.SetGreyFlag(grey);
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

void TerrainRender::DrawHorizon(RenderContext& context, Device& device, uint32_t colour) {
  const PixelViewport& viewport = context.DeviceViewport();
  LineVertex band[4];
  if (!BuildTerrainHorizonBand(context.ViewMatrix(), context.ProjectionMatrix(), viewport.width,
                               viewport.height, colour, band))
    return;
  // The pass of the ring's effect that draws position-and-colour vertices.
  device.BeginPass(kTerrainHorizonPass);
  device.DrawFan16(band, 4);
  device.EndPass();
}

void TerrainRender::Draw(Terrain& terrain, RenderContext& context) {
  drawnTiles_ = 0;
  edgeRegions_[0] = edgeRegions_[1] = 0;
  Device* device = GetDevice();
  if (device == nullptr || terrain.TilesPerRow() <= 0) return;
  // The software renderer's still frame adds nothing to the ground in its
  // second phase; a pool drawing its water's refraction keeps the ground
  // out of it.
  if (device->IsLowEnd() && device->GetStillFramePass() == 2) return;
  if (context.PassKind() == RenderContext::kPassRefraction && terrain.GetRefractionDraw() == 0)
    return;
  Buffers& buffers = BuffersFor(terrain);
  const TerrainDrawSettings settings = CurrentTerrainDrawSettings();
  const bool printing = device->IsOffscreen() || device->GetPictureOutput();
  // Hortane Photo's designs lie over the photograph: its terrain draws no
  // ground of its own in the plan, no flat ground before the tiles and no
  // edge bands.
  const bool photo = IsPhotoEdition();
  if (context.ViewMode() == kViewModePlan) {
    if (!photo) DrawPlanFill(terrain, buffers, context, *device, settings, printing);
    return;
  }

  Refresh(terrain, buffers);
  if (!buffers.ground) buffers.ground = std::make_unique<TerrainGroundTextures>();
  buffers.ground->Refresh(terrain.GetGroundTexture());
  const GroundTextureTransforms transforms =
      MakeGroundTextureTransforms(settings.materialSize, settings.materialAngle);
  {
    // A mirrored camera (reflections) turns every triangle round: cull the
    // other side while the ground draws, and give the caller's mode back.
    const uint32_t cullMode = device->GetCullMode();
    const bool mirrored = context.ViewMatrix().IsMirrored() && cullMode != kCullClockwise;
    if (mirrored) device->SetCullMode(kCullClockwise);
    if (!settings.maskingPass && !photo)
      DrawBorderRing(terrain, buffers, context, *device, settings, transforms);
    ChooseTiles(terrain, buffers, context, *device);
    if (settings.maskingPass)
      DrawDepthOnly(buffers, *device);
    else {
      DrawSurface(terrain, buffers, *device, settings, transforms, printing);
      RefreshRegionMasks(terrain, buffers);
      DrawRegions(terrain, buffers, context, *device);
    }
    DrawAccentObjects(terrain, context, *device);
    if (mirrored) device->SetCullMode(cullMode);
  }
  if (settings.maskingPass) return;
  if (!photo && (edgeRegions_[0] > 0 || edgeRegions_[1] > 0)) {
    edgeEffect_.Draw(context, *device, settings.regionEdgeEffects, edgeRegions_[0],
                     edgeRegions_[1], [this, &terrain](int layer, bool tiles) {
                       DrawForEdgeEffect(terrain, layer, tiles);
                     });
  }

  // The lot's outline, just above the ground, on screen outside the
  // walkthrough.
  if (printing || device->Settings().walkthroughRunning) return;
  const Point3& lot = terrain.LotSize();
  const Point3 outline[5] = {Point3(0, 1, 0), Point3(0, 1, lot.z), Point3(lot.x, 1, lot.z),
                             Point3(lot.x, 1, 0), Point3(0, 1, 0)};
  context.DrawLines(outline, 5, kTerrainLotOutlineColour, 64);
}

void TerrainRender::DrawForEdgeEffect(Terrain& terrain, int layer, bool tiles) {
  Device* device = GetDevice();
  const auto found = buffers_.find(&terrain);
  if (device == nullptr || found == buffers_.end()) return;
  device->SetDiffuseColor(1, 1, 1, 1);
  device->SetRenderKind(kTerrainEdgeEffect);
  device->BeginPass(0);
  // The frame's count of drawn tiles stays as the frame's Draw left it.
  if (tiles) DrawTileList(found->second, *device, drawn_);
  device->EndPass();
  if (!found->second.maskTextures) return;
  TerrainMaskTextures& masks = *found->second.maskTextures;
  const bool walkthrough = WalkthroughShown(*device);
  device->BeginPass(kTerrainEdgeRegionPass);
  ForEachTileRegion(masks, [&](const DrawnTile& tile, Region& region, const RegionMaskRecord& placement,
                               Texture* mask) {
    // What the ground pass does not paint hides no edge either.
    const Region::GroundPaint paint = region.GetGroundPaint(walkthrough);
    if (paint.pass < 0) return;
    if (paint.clearRim) {
      // A picture laid in its own alpha (an overlay) covers the layer
      // where its picture covers the ground, at its opacity, as the ground
      // pass paints it; where the picture is clear the regions' layer under
      // it stays.
      auto* picture = AsTexture(region.GetMaterial().GetMainMaterial().GetTexture());
      if (picture == nullptr) return;
      picture->MakeTransparentBorder();
      device->SetTexture0(picture);
      device->SetWorldToUV(paint.worldToUV);
      device->SetDiffuseColor(1, 1, 1, paint.opacity);
      device->SetPass(kTerrainEdgePicturePass);
    } else {
      SetDiffuse(*device, region.EdgePassColour(layer));
      device->SetTexture2(mask);
      device->SetWorldToMaskUV(RegionMaskTransform(placement));
      device->SetPass(kTerrainEdgeRegionPass);
    }
    DrawTile(found->second, *device, tile.draw);
  });
  device->EndPass();
  device->SetDiffuseColor(1, 1, 1, 1);
}

void TerrainRender::DrawExtra(Terrain& terrain, RenderContext& context) {
  drawnTiles_ = 0;
  Device* device = GetDevice();
  if (device == nullptr || device->IsLowEnd() || terrain.TilesPerRow() <= 0) return;
  Buffers& buffers = BuffersFor(terrain);
  Refresh(terrain, buffers);
  const TerrainDrawSettings settings = CurrentTerrainDrawSettings();
  const GroundTextureTransforms transforms =
      MakeGroundTextureTransforms(settings.materialSize, settings.materialAngle);
  ChooseTiles(terrain, buffers, context, *device);
  device->SetWorldToUV(transforms.coarse);
  device->SetWorldToDetailUV(transforms.fine);
  device->SetRenderKind(kTerrainDepthStencilEffect);
  device->BeginPass(0);
  DrawTiles(buffers, *device, true);
  device->EndPass();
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
