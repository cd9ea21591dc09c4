#pragma once
// The light bake's manager as the geometry it lights sees it: meshes, and
// scene objects that pose or set lighting modes around their own geometry.

#include <cstddef>

#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/point.h"

// The light-map manager as participants see it.
class LMapMgr {
 public:
  virtual ~LMapMgr();
  // The pass of the build: 0 counting the expected lit triangles and
  // vertices (participants pose themselves), 1 lighting, 2 finishing.
  virtual int Phase() const = 0;
  virtual bool StopRequested() const = 0;
  // The top of the lighting-mode stack (3 plant models, 4 picture plants,
  // 5 pictures).
  virtual int CurrentMode() const = 0;
  virtual void AddExpectedCounts(int triangles, int vertices) = 0;
  virtual void AddBounds(const BoundingBox& box) = 0;
  // The red, green and blue light reaching the point for the normal.
  virtual Point3 LightAt(const Point3& point, const Point3& normal) = 0;
  // The lighting mode stack: a mode pushed rules the lights asked until it
  // is popped; the bottom entry always stays. A manager without modes
  // ignores both.
  virtual void PushMode(int /*mode*/) {}
  virtual void PopMode() {}
  // The light reaching the point for the normal: red, green and blue, and a
  // fourth sun or overhead term. shadowTest: whether objects may shade the
  // point; flags: the mode's own options. By default LightAt's colour with
  // a full fourth term.
  virtual Color4 LightPoint(const Point3& point, const Point3& normal, bool /*shadowTest*/,
                            int /*flags*/ = 0) {
    const Point3 light = LightAt(point, normal);
    return Color4(light.x, light.y, light.z, 1.0f);
  }
  // LightAt and LightPoint for every point of a batch, in order, counted
  // and checked as point by point: out[i] is the light at points[i] for
  // normals[i]. A manager may light a batch over several threads with the
  // results of one; by default point by point.
  virtual void LightAtBatch(const Point3* points, const Point3* normals, size_t count,
                            Point3* out);
  virtual void LightPointBatch(const Point3* points, const Point3* normals, size_t count,
                               bool shadowTest, int flags, Color4* out);
};
