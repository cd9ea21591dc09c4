/*
 * Connects the terrain and the ground drawing to the program's settings through registered
 * callbacks: one supplies the sizing, one reacts to a sized lot, one supplies the draw settings.
 * Each callback looks the settings up afresh on every call, and without settings it changes
 * nothing.
 */
#include "app/appterrain.h"

#include <cmath>

#include "app/settings.h"
#include "objects/terrain/terrainrebuild.h"
#include "render/terrainground.h"

namespace {

constexpr float kOriginTolerance = 0.00001f;

bool ProgramSizing(TerrainSizing& sizing) {
  const Settings* settings = GetSettings();
  if (!settings) return false;
  return TerrainSizingFromSettings(
      settings, ReadOptionInt(QStringLiteral("MaxRegionMaskSize"), 256), sizing);
}

void OnLotSized(Terrain& terrain) {
  if (Settings* settings = GetSettings()) PlaceRulerOriginForLot(*settings, terrain.LotSize());
}

// How the ground is drawn: the design's material size and angle, detail and
// print choices, and the plan's background colour.
void ProgramDrawSettings(TerrainDrawSettings& out) {
  // Without settings, the caller's values in out stay as they were.
  const Settings* settings = GetSettings();
  if (!settings) return;
  out.materialSize = settings->terrainMaterialSize;
  out.materialAngle = settings->terrainMaterialAngle;
  out.renderDetail = settings->renderTerrainDetail;
  out.printTerrain = settings->printTerrain;
  out.planBackColor = settings->planBackColor;
  out.regionEdgeEffects = settings->UseRegionEdgeEffects();
}

}  // namespace

bool TerrainSizingFromSettings(const Settings* settings, int maxRegionMaskSize,
                               TerrainSizing& sizing) {
  if (!settings) return false;
  const Point2 extent = settings->GetDrawingExtent();
  // The extent is a plan point, so its y becomes the lot's z: (40, 30) gives lotX 40 and lotZ 30.
  sizing.lotX = extent.x;
  sizing.lotZ = extent.y;
  sizing.cellSize = settings->terrainRes;
  sizing.softenRegionEdges = settings->softenRegionEdges;
  sizing.maxRegionMaskSize = maxRegionMaskSize;
  return true;
}

void PlaceRulerOriginForLot(Settings& settings, const Point3& lotSize) {
  const Point3& origin = settings.rulerOrigin;
  // Only an unmoved origin follows the lot: with lot z 30 it becomes (0, 0, 30), and a later
  // sizing to 50 leaves it there.
  if (std::fabs(origin.x) < kOriginTolerance && std::fabs(origin.y) < kOriginTolerance &&
      std::fabs(origin.z) < kOriginTolerance) {
    settings.rulerOrigin = Point3(0.0f, 0.0f, lotSize.z);
  }
}

void InstallProgramTerrain() {
  Terrain::SetSizingSource(&ProgramSizing);
  Terrain::SetLotSizedHook(&OnLotSized);
  SetTerrainDrawSettingsSource(&ProgramDrawSettings);
  InstallTerrainRebuild();
}

// Clears the hooks to null; sources registered before the install are not restored.
void RemoveProgramTerrain() {
  Terrain::SetSizingSource(nullptr);
  Terrain::SetLotSizedHook(nullptr);
  SetTerrainDrawSettingsSource(nullptr);
  Terrain::SetRebuildHook(nullptr);
}
