#pragma once
// A ground region for the texturing tests and benchmarks: an axis-aligned
// square (or rectangle) in plan that can be moved, opaque unless asked.

#include <vector>

#include "core/object.h"
#include "objects/terrain/regionmask.h"

class SquareRegion : public Object, public TerrainRegion {
 public:
  SquareRegion(int id, float x0, float z0, float x1, float z1, bool transparent = false)
      : Object(id, 7), transparent_(transparent) {
    Place(x0, z0, x1, z1);
  }
  void Place(float x0, float z0, float x1, float z1) {
    outline_ = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  }
  BoundingBox GetBounds() const override {
    BoundingBox box;
    for (const Point3& p : outline_) box.Extend(p);
    return box;
  }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  std::vector<Point3> GetRegionOutline() const override { return outline_; }
  bool IsRegionTransparent() const override { return transparent_; }
  // The outline itself, for tests that bend it out of shape.
  std::vector<Point3>& Outline() { return outline_; }

 private:
  std::vector<Point3> outline_;
  bool transparent_;
};
