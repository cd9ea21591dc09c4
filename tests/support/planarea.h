#pragma once
// Plan areas (x and z) of vertex polygons, as the clipping and draping tests
// measure their pieces.

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/vertex.h"

// The polygon's area in plan, either winding.
inline double PlanArea(const std::vector<Vertex>& polygon) {
  double twice = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vertex& a = polygon[i];
    const Vertex& b = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
  }
  return std::fabs(twice) / 2.0;
}

// The sum of the polygons' plan areas.
inline double TotalArea(const std::vector<std::vector<Vertex>>& polygons) {
  double area = 0.0;
  for (const std::vector<Vertex>& polygon : polygons) area += PlanArea(polygon);
  return area;
}
