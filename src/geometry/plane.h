#pragma once
// A plane of scene space: the points p with a*p.x + b*p.y + c*p.z + d = 0.
// (a, b, c) is the normal; it is of unit length when the plane was built
// from a non-degenerate polygon.

#include "geometry/point.h"

struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;

  constexpr Plane() = default;
  constexpr Plane(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}
  constexpr bool operator==(const Plane& q) const = default;

  // a*p.x + b*p.y + c*p.z + d: the distance from the plane for a unit
  // normal, positive on the side the normal points to.
  float SignedDistance(const Point3& p) const;

  constexpr Point3 Normal() const { return {a, b, c}; }
};
