#pragma once
// The program's terrain: sized from the settings, rebuilt every frame from
// the objects that shape the ground, and the plan rulers' origin kept at the
// lot's corner.

#include "objects/terrain/terrain.h"

class Settings;

// Fills the sizing from the settings: the drawing extent as the lot,
// "TerrainRes", "SoftenRegionEdges" and the "MaxRegionMaskSize" option.
// False, leaving the sizing alone, without settings.
bool TerrainSizingFromSettings(const Settings* settings, int maxRegionMaskSize,
                               TerrainSizing& sizing);

// After a sizing: a ruler origin still at (0, 0, 0) (within 0.00001 on every
// axis) moves to the lot's far corner (0, 0, lot z); any other stays.
void PlaceRulerOriginForLot(Settings& settings, const Point3& lotSize);

// Sizing source, ruler-origin hook and the per-frame rebuild, once at
// start-up; RemoveProgramTerrain undoes the hooks.
void InstallProgramTerrain();
void RemoveProgramTerrain();
