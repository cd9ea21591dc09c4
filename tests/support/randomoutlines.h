#pragma once
// Random roof outlines for the straight skeleton's tests and its bench:
// stars, staircases and combs, clockwise (interior on the right with x
// right and z up), each corner with the slope of the edge leaving it.
// Drawn from the given generator in a fixed order, so a seed gives the
// same outlines everywhere.

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "geometry/straightskeleton.h"

namespace randomoutlines {

constexpr double kPi = 3.141592653589793;

inline double Degrees(double d) { return d * kPi / 180.0; }

// Corners in (x, z) with the slopes of the edges leaving them (repeated
// when there are fewer slopes than corners).
inline std::vector<SkeletonPoint> FromPlan(const std::vector<std::pair<double, double>>& xz,
                                           const std::vector<double>& slopes) {
  std::vector<SkeletonPoint> points;
  for (size_t i = 0; i < xz.size(); ++i) {
    points.push_back({xz[i].first, 0.0, xz[i].second, slopes[i % slopes.size()]});
  }
  return points;
}

// A random simple polygon: corners at decreasing angles around the origin
// with random radii (star-shaped, many reflex corners). Slopes of 45
// degrees, or random ones between 20 and 70.
inline std::vector<SkeletonPoint> Star(std::mt19937& rng, int n, bool mixedSlopes) {
  std::uniform_real_distribution<double> angleJitter(0.1, 0.9);
  std::uniform_real_distribution<double> radius(20.0, 100.0);
  std::uniform_real_distribution<double> slope(Degrees(20), Degrees(70));
  std::vector<SkeletonPoint> points;
  for (int i = 0; i < n; ++i) {
    double a = -2.0 * kPi * (i + angleJitter(rng)) / n;
    double r = radius(rng);
    points.push_back({r * std::cos(a), 0.0, r * std::sin(a), mixedSlopes ? slope(rng) : Degrees(45)});
  }
  return points;
}

// A random orthogonal outline: a staircase of random steps at 40 degrees,
// with gables on the first and the last edges if asked.
inline std::vector<SkeletonPoint> Staircase(std::mt19937& rng, int steps, bool gables = false) {
  std::uniform_int_distribution<int> step(5, 40);
  std::vector<std::pair<double, double>> xz{{0, 0}};
  double x = 0, z = 0;
  for (int i = 0; i < steps; ++i) {
    z += step(rng);
    xz.push_back({x, z});
    x += step(rng);
    xz.push_back({x, z});
  }
  xz.push_back({x, 0});
  std::vector<double> slopes(xz.size(), Degrees(40));
  if (gables) slopes.front() = slopes.back() = kPi / 2.0;
  return FromPlan(xz, slopes);
}

// A comb of random teeth on a back of random depth. With whole sizes many
// events share one height: a back as deep as a gap is wide closes just as
// the valleys of the gap reach it.
inline std::vector<SkeletonPoint> Comb(std::mt19937& rng, int teeth, bool mixedSlopes, bool whole) {
  std::uniform_real_distribution<double> width(1.0, 4.0);
  std::uniform_real_distribution<double> length(3.0, 20.0);
  std::uniform_real_distribution<double> back(2.0, 8.0);
  std::uniform_real_distribution<double> slope(Degrees(25), Degrees(65));
  auto size = [&](std::uniform_real_distribution<double>& d) {
    double v = d(rng);
    return whole ? std::round(v) : v;
  };
  double depth = size(back);
  std::vector<std::pair<double, double>> xz{{0, 0}};
  double x = 0;
  for (int t = 0; t < teeth; ++t) {
    double top = depth + size(length);
    if (t > 0) xz.push_back({x, depth});
    xz.push_back({x, top});
    x += size(width);
    xz.push_back({x, top});
    if (t + 1 < teeth) {
      xz.push_back({x, depth});
      x += size(width);
    }
  }
  xz.push_back({x, 0});
  std::vector<double> slopes;
  for (size_t i = 0; i < xz.size(); ++i) slopes.push_back(mixedSlopes ? slope(rng) : Degrees(45));
  return FromPlan(xz, slopes);
}

}  // namespace randomoutlines
