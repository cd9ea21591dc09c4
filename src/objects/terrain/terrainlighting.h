#pragma once
// The terrain's way to the lightmap build. The lightmap manager and the
// textures belong to the rendering layer, which registers a TerrainLighter
// at start-up (SetTerrainLighter); Terrain::AddToLightmap and
// Terrain::ClearLightmaps hand the work to it. Without a registration the
// terrain adds nothing to a build and ClearLightmaps only lets go of the
// textures it holds.

class LMapMgr;
class Terrain;

class TerrainLighter {
 public:
  virtual ~TerrainLighter();

  // One pass of the manager's build: the counting pass adds the texels the
  // terrain will light; the lighting pass lights them and gives the terrain
  // its lightmap, border lightmap and border colour. A build called off
  // keeps the terrain's previous lightmap.
  virtual void AddToLightmap(Terrain& terrain, LMapMgr& manager) = 0;

  // Lets go of the terrain's lightmap and border lightmap.
  virtual void ClearLightmaps(Terrain& terrain) = 0;
};

// The registered lighter, or null. SetTerrainLighter returns the previous one.
TerrainLighter* GetTerrainLighter();
TerrainLighter* SetTerrainLighter(TerrainLighter* lighter);
