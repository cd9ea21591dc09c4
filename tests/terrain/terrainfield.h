#pragma once
// Small terrains for the tile and lightmap tests: sized to whole tiles with
// 6-unit cells (stretched where the lot asks), shaped by a height function.

#include <cmath>
#include <functional>
#include <memory>

#include "objects/terrain/terrain.h"

inline std::unique_ptr<Terrain> MakeTestTerrain(float lotX, float lotZ) {
  auto terrain = std::make_unique<Terrain>(1, 1);
  TerrainSizing sizing;
  sizing.lotX = lotX;
  sizing.lotZ = lotZ;
  sizing.cellSize = 6.0f;
  terrain->SetLotSize(sizing);
  return terrain;
}

// Heights in world units at each vertex's world x and z, stored in 1/16
// units.
inline void SetTestHeights(Terrain& terrain, const std::function<float(float x, float z)>& height) {
  for (int row = 0; row < terrain.VerticesPerColumn(); ++row)
    for (int column = 0; column < terrain.VerticesPerRow(); ++column)
      terrain.Heights()[terrain.VertexIndex(column, row)] = static_cast<int16_t>(std::lround(
          16.0f * height(column * terrain.CellSizeX(), row * terrain.CellSizeZ())));
}
