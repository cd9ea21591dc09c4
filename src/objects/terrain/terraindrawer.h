#pragma once
// The terrain's way to the device. The terrain lives in the model layer and
// has no device; the rendering layer registers a TerrainDrawer at start-up
// (SetTerrainDrawer) and Terrain::Draw hands the frame to it. Without a
// registration the terrain draws nothing. The drawer keeps its device
// buffers per terrain and gives them up in Release.

#include "objects/terrain/terraintiles.h"

class RenderContext;
class Terrain;

class TerrainDrawer {
 public:
  virtual ~TerrainDrawer();

  // Draws the terrain into the context's view: the plan sheet in the plan,
  // the border ring and the lit tiles in the 3-D views. Draw levels are
  // chosen here for the frame.
  virtual void Draw(Terrain& terrain, RenderContext& context) = 0;

  // The second model pass: the ground's depth and stencil mark once more,
  // with the draw levels chosen again. Nothing by default.
  virtual void DrawExtra(Terrain& /*terrain*/, RenderContext& /*context*/) {}

  // The terrain's tile vertex lists were remade: the drawer replaces its
  // vertex buffers with these before the next draw. A drawer that was not
  // told (none registered at the time) takes the terrain's lists
  // (Terrain::TileVertexLists) when it sees their version move on.
  virtual void TilesChanged(Terrain& terrain, const TerrainTileVertexLists& lists) = 0;

  // Gives up every device resource held for the terrain (the terrain is
  // being deleted, or the device was lost). The next draw builds afresh.
  virtual void Release(Terrain& terrain) = 0;
};

// The registered drawer, or null. SetTerrainDrawer returns the previous one.
TerrainDrawer* GetTerrainDrawer();
TerrainDrawer* SetTerrainDrawer(TerrainDrawer* drawer);
