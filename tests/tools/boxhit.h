#pragma once
// Picking for the block objects of the tool tests: the pick segment against
// the object's box (slabs); the entry point is the hit.

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/box.h"
#include "geometry/pickcontext.h"

class Object;

inline void ReportBoxHit(PickContext& context, Object* object, const BoundingBox& box) {
  float t0 = 0.0f;
  float t1 = 1.0f;
  const float o[3] = {context.origin.x, context.origin.y, context.origin.z};
  const float d[3] = {context.end.x - o[0], context.end.y - o[1], context.end.z - o[2]};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(d[axis]) < 1e-9f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return;
      continue;
    }
    float a = (lo[axis] - o[axis]) / d[axis];
    float b = (hi[axis] - o[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return;
  }
  const Point3 point(o[0] + d[0] * t0, o[1] + d[1] * t0, o[2] + d[2] * t0);
  context.ReportHit(object, point, Point3(0, 1, 0), t0 * context.range, -1, 0);
}
