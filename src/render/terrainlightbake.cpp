/*
 * Bakes a terrain's light into two textures and hands them to the terrain. AddToLightmap wraps the
 * lightmap manager in a ManagerBuild, through which the terrain's build asks for the pass, reports
 * counts and bounds, and lights its points. Only a finished build goes on to the textures, which
 * are filled, converted and then set on the terrain as the last step. One static lighter serves
 * the process, and the register functions install it and take it back.
 */
#include "render/terrainlightbake.h"

#include <algorithm>
#include <cstring>

#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainlightmap.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// Texels per side of the border map, so its ring array holds 16.
constexpr int kBorderSide = 4;

// The manager as the terrain's build sees it.
class ManagerBuild final : public TerrainLightBuild {
 public:
  // Keeps a reference, so the manager must outlive the adapter; AddToLightmap makes one on the
  // stack for each build.
  explicit ManagerBuild(LMapMgr& manager) : manager_(manager) {}
  int Pass() const override { return manager_.Phase(); }
  bool StopRequested() const override { return manager_.StopRequested(); }
  void PushMode(int mode) override { manager_.PushMode(mode); }
  void PopMode() override { manager_.PopMode(); }
  void AddExpectedCounts(int triangles, int points) override {
    manager_.AddExpectedCounts(triangles, points);
  }
  void AddBounds(const BoundingBox& box) override { manager_.AddBounds(box); }
  Color4 LightPoint(const Point3& point, const Point3& normal, bool shadowTest) override {
    return manager_.LightPoint(point, normal, shadowTest, 0);
  }
  void LightPoints(const Point3* points, const Point3* normals, size_t count, bool shadowTest,
                   Color4* out) override {
    manager_.LightPointBatch(points, normals, count, shadowTest, 0, out);
  }

 private:
  LMapMgr& manager_;
};

int CapabilityClass(const TerrainLightingSettings& settings) {
  // A class of 0 or more overrides the device; a negative one asks it.
  if (settings.capabilityClass >= 0) return settings.capabilityClass;
  const Device* device = GetDevice();
  return device ? device->VideoMemoryClass() : 0;
}

QString NextName(const char* prefix) {
  // The running number keeps names apart: with 7 the prefix "$Terrain2_" gives "$Terrain2_7".
  return QString::fromLatin1(prefix) + QString::number(GetAppServices()->NextRunningNumber());
}

// Copies width x height texels, row by row, into level 0 of the texture;
// false when the level cannot be written.
bool Fill(Texture& texture, int width, int height, const uint32_t* texels, int stride) {
  int pitch = 0;
  uint8_t* bits = texture.LockLevel(0, &pitch, 0);
  // A texel takes 4 bytes, so a 4-texel row needs a pitch of at least 16. A level that was locked
  // but is too narrow is unlocked before giving up.
  if (bits == nullptr || pitch < width * 4) {
    if (bits != nullptr) texture.UnlockLevel(0);
    return false;
  }
  for (int y = 0; y < height; ++y) {
    // The two steps use different units: pitch counts bytes and may exceed the row, while stride
    // counts texels.
    std::memcpy(bits + static_cast<ptrdiff_t>(y) * pitch,
                texels + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(width) * 4);
  }
  texture.UnlockLevel(0);
  return true;
}

RenderTerrainLighter& TheLighter() {
  static RenderTerrainLighter lighter;
  return lighter;
}

}  // namespace

TerrainLightingSettings& GetTerrainLightingSettings() {
  static TerrainLightingSettings settings;
  return settings;
}

void RenderTerrainLighter::AddToLightmap(Terrain& terrain, LMapMgr& manager) {
  const int pass = manager.Phase();
  if (pass != 0 && pass != 1) return;
  const TerrainLightingSettings& settings = GetTerrainLightingSettings();
  const int size = TerrainLightmapSize(settings.shadowQuality, CapabilityClass(settings));
  ManagerBuild build(manager);
  TerrainLightmap map;
  const TerrainLightmapResult result = BuildTerrainLightmap(
      terrain, build, size, GetRenderContextSettings().overheadTerrainLighting, map);
  // Any other result ends here, before a texture is made or the terrain is changed.
  if (result != TerrainLightmapResult::kBuilt || map.size <= 0) return;

  RenderServices* services = GetRenderServices();
  Texture* lightmap =
      services->GetBlankTexture(NextName("$Terrain2_"), map.size, map.size, 1, kFormatA8R8G8B8);
  Texture* border = services->GetBlankTexture(NextName("$TerrainBorderLMap_"), kBorderSide,
                                              kBorderSide, 0, kFormatA8R8G8B8);
  if (lightmap == nullptr || border == nullptr) return;
  // Both fills must succeed before the terrain is touched, so a failure in either keeps the old
  // pair together.
  if (!Fill(*lightmap, map.size, map.size, map.texels.data(), map.size)) return;
  uint32_t ring[kBorderSide * kBorderSide];
  std::fill(std::begin(ring), std::end(ring), map.borderTexel);
  if (!Fill(*border, kBorderSide, kBorderSide, ring, kBorderSide)) return;
  // The map is drawn compressed; the ring's small map samples alike at
  // every distance.
  lightmap->ResizeTo(map.size, map.size, kFormatDxt5, 1, false, 0);
  border->RebuildMipmaps();

  terrain.SetLightmap(lightmap);
  terrain.SetBorderLightmap(border);
  terrain.SetBorderColour(map.borderColour);
}

void RenderTerrainLighter::ClearLightmaps(Terrain& terrain) { terrain.DropLightmaps(); }

RenderTerrainLighter& RegisterTerrainLighting() {
  SetTerrainLighter(&TheLighter());
  return TheLighter();
}

void UnregisterTerrainLighting() {
  // The comparison keeps a lighter that someone else installed later from being removed.
  if (GetTerrainLighter() == &TheLighter()) SetTerrainLighter(nullptr);
}
