#pragma once
// The terrain's lightmap: the light and shadow falling on the ground, baked
// into one square ARGB map stretched over the whole lot, and the colour of
// the flat ring around it. The lighting itself (suns, lamps, shadows) is the
// lighting build's: the terrain asks it for the light at each texel through
// TerrainLightBuild. The drawing layer turns the result into textures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/point.h"

class Terrain;

// The lighting build as the terrain sees it.
class TerrainLightBuild {
 public:
  virtual ~TerrainLightBuild();
  // 0 while the build counts what it will light, 1 while it lights.
  virtual int Pass() const = 0;
  // Set from outside to call the build off.
  virtual bool StopRequested() const = 0;
  // The lighting mode for the lights asked until the matching PopMode.
  virtual void PushMode(int mode) = 0;
  virtual void PopMode() = 0;
  virtual void AddExpectedCounts(int triangles, int points) = 0;
  // The world box the next points lie in, so shadow tests can be narrowed.
  virtual void AddBounds(const BoundingBox& box) = 0;
  // The light reaching the point with the normal (channels 0..1 and
  // beyond); shadowTest: whether objects may shade it.
  virtual Color4 LightPoint(const Point3& point, const Point3& normal, bool shadowTest) = 0;
  // LightPoint for every point of a batch, in order: out[i] is the light at
  // points[i] for normals[i]. A build may light a batch over several
  // threads with the results of one; by default point by point, stopping
  // at a call-off (the points left are not lit).
  virtual void LightPoints(const Point3* points, const Point3* normals, size_t count,
                           bool shadowTest, Color4* out);
};

// The lightmap's side in texels for the "ShadowQuality" setting: 1 -> 256,
// 2 -> 512, 3 -> 2048 when the device takes large textures (capability
// class 2), else 1024; anything else 256.
int TerrainLightmapSize(int shadowQuality, int capabilityClass);

struct TerrainLightmap {
  int size = 0;
  // size x size texels (0xAARRGGBB), row j at world z = j x lot z / size,
  // column i at x = i x lot x / size. No texel is 0.
  std::vector<uint32_t> texels;
  // The lit colour of the flat ground at the origin: every texel of the
  // small map laid on the ring around the lot.
  uint32_t borderTexel = 0;
  // That colour with every channel kept within 0..1, for the horizon band.
  uint32_t borderColour = 0;
};

enum class TerrainLightmapResult {
  kCounted,    // the counting pass: the expected points were added
  kBuilt,      // the lighting pass finished: the lightmap was replaced
  kCancelled,  // the build was called off: the lightmap is unchanged
};

// One pass of the lighting build over the terrain (its heights and stored
// normals): the counting pass adds size x size + 1 points; the lighting pass
// lights every texel in 64 blocks of (size / 8)^2 texels (block rows first,
// each block's box handed to the build first), blurs the map three times
// with the keyed 3 x 3 average and lights the border colour. Texels over
// the grid's border ring are lit at height 0 with an upright normal.
// overheadLighting: the "TerrainOverheadLighting" setting (mode 1 for the
// map and 2 for the border instead of 0). A call-off during the lighting
// pass leaves `lightmap` as it was: a half-lit map is never handed out.
TerrainLightmapResult BuildTerrainLightmap(const Terrain& terrain, TerrainLightBuild& build, int size,
                                           bool overheadLighting, TerrainLightmap& lightmap);
