#pragma once
// The water surface a pond or a stream holds: an opaque pointer of the
// rendering layer together with the NaturalWaterMaker that made it. Every
// call goes through that maker only while it is still the registered one;
// a surface from a maker that is gone is neither used nor given back.

#include <QString>

#include "objects/water/naturalwater.h"

class Scene;

class NaturalWaterHandle {
 public:
  NaturalWaterHandle() = default;
  // Gives the surface back.
  ~NaturalWaterHandle();
  NaturalWaterHandle(const NaturalWaterHandle&) = delete;
  NaturalWaterHandle& operator=(const NaturalWaterHandle&) = delete;

  Water* Get() const { return water_; }
  // The maker of the surface while it is still the registered one, else
  // null (also without a surface).
  NaturalWaterMaker* LiveMaker() const;

  // A new surface from the registered maker (none without one); false when
  // none was made. The old surface must have been deleted.
  bool Create(const NaturalWaterGrid& grid);
  // Gives the surface back to its maker and forgets it.
  void Delete();

  // The wave step; the waves at rest with their sources cleared.
  void Update();
  void ResetWaves();
  // The grid cell under the point in the grid laid over the bounds, -1
  // without a live surface or off the grid.
  int CellAt(const BoundingBox& bounds, const Point3& point) const;
  void Draw(RenderContext& context, float opacity);

 private:
  Water* water_ = nullptr;
  NaturalWaterMaker* maker_ = nullptr;
};

// The water transparency option ponds and streams share, percent: the
// whole number of "PondWaterTransparency" within 0 to 90, 40 when it is
// missing or not a number.
float ReadNaturalWaterTransparency();

// A pond's or a stream's lines under "Water Features": its area, perimeter
// and volume, each an item of its own with the fill texture.
void AddWaterFeatureToMaterialsList(Scene& scene, const QString& item, const QString& fill,
                                    float area, float perimeter, float volume);
