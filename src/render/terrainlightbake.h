#pragma once
// The terrain's lightmap build on the rendering side: the lightmap manager
// is handed to the terrain's build (BuildTerrainLightmap) and the result is
// laid into the terrain's textures, "$Terrain2_<n>" (size x size, kept
// block-compressed) and "$TerrainBorderLMap_<n>" (4 x 4 with its mip
// chain), both made through the render services and numbered by the
// application's running number.

#include "objects/terrain/terrainlighting.h"

class Texture;

// What the build reads of the program besides the render context settings
// (overhead lighting): the "ShadowQuality" setting, which sizes the map, and
// the device's capability class (-1: the device's own; 0 without a device).
// The application keeps it up to date.
struct TerrainLightingSettings {
  int shadowQuality = 2;
  int capabilityClass = -1;
};
TerrainLightingSettings& GetTerrainLightingSettings();

class RenderTerrainLighter final : public TerrainLighter {
 public:
  // Passes 0 (counting) and 1 (lighting) of the manager's build; other
  // passes have nothing of the terrain's. A lighting pass that the manager
  // calls off, or whose textures cannot be made, leaves the terrain's
  // previous lightmap, border lightmap and border colour in place.
  void AddToLightmap(Terrain& terrain, LMapMgr& manager) override;
  void ClearLightmaps(Terrain& terrain) override;
};

// Registers the process's lighter with the terrain (a second call changes
// nothing); Unregister takes it back while it is still ours.
RenderTerrainLighter& RegisterTerrainLighting();
void UnregisterTerrainLighting();
