/*
 * Gathers the creator pointers of the terrain classes into one list by calling each class's
 * getter.
 */
#include "objects/terrain/terrainobjects.h"

#include "objects/terrain/areagrader.h"
#include "objects/terrain/contour.h"
#include "objects/terrain/contourmap.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/legacypathgrader.h"
#include "objects/terrain/lotboundary.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/pathgrader.h"
#include "objects/terrain/region.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/slope.h"
#include "objects/terrain/terrain.h"

// Each call builds a new vector, so a caller may change its copy freely. The pointers go in as the
// getters return them, without a null check; a further class needs its getter added here.
std::vector<ControlCreator*> TerrainObjectCreators() {
  return {
      GetCreatorSizedTerrain(), GetCreatorSlope(), GetCreatorHeightGrid(), GetCreatorHeightMap(),
      GetCreatorRenderTerrain2(), GetCreatorRetWall(), GetCreatorAreaGrader(), GetCreatorRegion(),
      GetCreatorOverlay(), GetCreatorPathGrader(), GetCreatorLegacyPathGrader(),
      GetCreatorContour(), GetCreatorContourMap(), GetCreatorLotBoundary(),
  };
}
