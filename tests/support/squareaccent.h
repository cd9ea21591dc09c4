#pragma once
// Square outlines and accent shapes laid on them, for the tests of
// supports that take accents.

#include <cstdint>
#include <vector>

#include "core/controltable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/point.h"
#include "objects/paving/accent.h"

// The corners of a square in plan, from (x0, z0), at height 0.
inline std::vector<Point3> SquareCorners(float x0, float z0, float side) {
  return {Point3(x0, 0, z0), Point3(x0 + side, 0, z0), Point3(x0 + side, 0, z0 + side),
          Point3(x0, 0, z0 + side)};
}

// A point kind per point: straight lines.
inline std::vector<int32_t> LineKinds(size_t count) {
  return std::vector<int32_t>(count, kPointLine);
}

// A square accent shape made through the table's creator and added to the
// scene.
inline AccentShape* AddSquareAccent(ControlTable& table, Scene& scene, float x0, float z0,
                                    float side) {
  auto* accent = static_cast<AccentShape*>(table.CreateControl(kClassAccentShape));
  const std::vector<Point3> points = SquareCorners(x0, z0, side);
  accent->InitFromPoints(points, LineKinds(points.size()));
  scene.AddObject(*accent, true);
  return accent;
}
