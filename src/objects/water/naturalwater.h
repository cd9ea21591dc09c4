#pragma once
// The water surface of a pond or a stream: a grid of vertices whose alpha
// decides where the water shows (no mask polygons, unlike a pool's).
//
// The owner works the grid out itself (positions, shore alpha, level), in
// the model layer, and hands it over as a NaturalWaterGrid. The surface
// belongs to the rendering layer (Water); the owner holds it as an opaque
// pointer and reaches it only through NaturalWaterMaker, which the
// rendering layer registers at start-up (SetMaker<NaturalWaterMaker>); tests
// register a fake. Without a registration a pond or stream has no water
// surface: it keeps its level, outline and keys and draws no water.

#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class RenderContext;
class Water;

// One water surface as its owner worked it out.
struct NaturalWaterGrid {
  int columns = 16;
  int rows = 16;
  // columns × rows positions and alphas, row by row (z), column by column
  // (x); texture coordinates are (x − min x) / 48 and (z − min z) / 48 of
  // the grid's own minimum; the normals point up.
  std::vector<Point3> positions;
  std::vector<uint8_t> alpha;
  float minX = 0.0f;
  float minZ = 0.0f;
  float level = 0.0f;
  bool improved = false;
  // The outline points kept with the surface (the pond's; none for a
  // stream).
  std::vector<Point3> outline;
  float rippleStrength = 0.0f;
  float nightGlow = 1.0f;
  float deferredKey = 9999999.0f;
  // How fast the water flows, in units a second along x and z: a stream's
  // water runs down its slope and carries its ripples; 0 for still water.
  float flowX = 0.0f;
  float flowZ = 0.0f;
  static constexpr float kTextureRepeat = 48.0f;
};

class NaturalWaterMaker {
 public:
  virtual ~NaturalWaterMaker();

  // A new surface set up from the grid (vertex-alpha kind), its level set
  // and its bounds worked out; owned by the caller until DeleteWater.
  virtual Water* CreateWater(const NaturalWaterGrid& grid) = 0;
  virtual void DeleteWater(Water* water) = 0;

  virtual BoundingBox Bounds(const Water& water) = 0;
  virtual int Columns(const Water& water) = 0;
  virtual int Rows(const Water& water) = 0;
  // The wave step (only while the walkthrough runs).
  virtual void Update(Water& water) = 0;
  // Draws with the opacity (queued on the render context's deferred list).
  virtual void Draw(Water& water, RenderContext& context, float opacity) = 0;
  virtual void ResetWaves(Water& water, bool clearSources) = 0;
  // The grid cell under the point in the grid laid over the bounds, or -1.
  virtual int CellAt(const Water& water, const BoundingBox& bounds, const Point3& point) = 0;
  virtual float WaveHeight(const Water& water, int cell) = 0;
  virtual float CellHeightAt(const Water& water, int cell) = 0;
  virtual void Disturb(Water& water, int cell, float amount) = 0;
  // `water` records that `source` disturbs it: {source, key, value}.
  virtual void AddRippleSource(Water& water, Water* source, int key, float value) = 0;
};
