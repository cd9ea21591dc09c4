// Clipping closed polygons by sets of planes (ClipPolygonByPlanes).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/clip.h"
#include "geometry/plane.h"

namespace {

using Points = std::vector<Point3>;

// Vertical planes keeping x >= v, x <= v, z >= v and z <= v.
Plane XAtLeast(float v) { return Plane(1, 0, 0, -v); }
Plane XAtMost(float v) { return Plane(-1, 0, 0, v); }
Plane ZAtLeast(float v) { return Plane(0, 0, 1, -v); }
Plane ZAtMost(float v) { return Plane(0, 0, -1, v); }

const Points kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

double PlanArea(const Points& polygon) {
  double sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point3& p = polygon[i];
    const Point3& q = polygon[(i + 1) % polygon.size()];
    sum += static_cast<double>(p.x) * q.z - static_cast<double>(q.x) * p.z;
  }
  return std::fabs(sum) / 2;
}

TEST(ClipPolygonByPlanesTest, SquaresAndConcaveOutlines) {
  struct Case {
    const char* name;
    Points polygon;
    std::vector<Plane> planes;
    bool kept;
    size_t points;
    double area;
  };
  // A U: two prongs 3 wide rising from a base 3 high, the notch between.
  const Points u = {{0, 0, 0},  {10, 0, 0},  {10, 0, 10}, {7, 0, 10},
                    {7, 0, 3},  {3, 0, 3},   {3, 0, 10},  {0, 0, 10}};
  const std::vector<Case> cases = {
      {"one plane", kSquare, {XAtLeast(5)}, true, 4, 50},
      {"two planes", kSquare, {XAtLeast(5), ZAtLeast(5)}, true, 4, 25},
      {"four planes", kSquare, {XAtLeast(2), XAtMost(8), ZAtLeast(2), ZAtMost(8)}, true, 4, 36},
      {"a corner cut off", kSquare, {Plane(-1, 0, -1, 15)}, true, 5, 87.5},
      {"entirely inside", kSquare, {XAtLeast(-1), ZAtMost(11)}, true, 4, 100},
      {"entirely outside one plane", kSquare, {XAtLeast(-1), XAtLeast(20)}, false, 0, 0},
      {"only an edge left", kSquare, {XAtLeast(10)}, false, 0, 0},
      {"only a corner left", kSquare, {Plane(1, 0, 1, -20)}, false, 0, 0},
      // Both prongs are kept, joined by a seam along the plane that adds no
      // area.
      {"concave, two parts", u, {ZAtLeast(5)}, true, 8, 30},
      {"concave, the base only", u, {ZAtMost(2)}, true, 4, 20},
      // A plane not vertical: keeps y >= 1 of a wall face.
      {"a wall cut by height",
       {{0, 0, 0}, {0, 4, 0}, {10, 4, 0}, {10, 0, 0}},
       {Plane(0, 1, 0, -1)},
       true,
       4,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points polygon = c.polygon;
    EXPECT_EQ(ClipPolygonByPlanes(polygon, c.planes.data(), static_cast<int>(c.planes.size())),
              c.kept);
    ASSERT_EQ(polygon.size(), c.points);
    EXPECT_NEAR(PlanArea(polygon), c.area, 1e-4);
    for (const Point3& p : polygon) {
      for (const Plane& plane : c.planes) EXPECT_GE(plane.SignedDistance(p), -1e-4f);
    }
  }
}

TEST(ClipPolygonByPlanesTest, InsidePolygonComesBackUnchanged) {
  // Same points in the same order; a side lying exactly on a plane (value
  // 0) is inside and adds no points.
  const Plane planes[] = {XAtLeast(0), ZAtMost(10), Plane(1, 1, 1, 5)};
  Points polygon = kSquare;
  ASSERT_TRUE(ClipPolygonByPlanes(polygon, planes, 3));
  EXPECT_EQ(polygon, kSquare);
  // Without planes, too.
  EXPECT_TRUE(ClipPolygonByPlanes(polygon, nullptr, 0));
  EXPECT_EQ(polygon, kSquare);
}

TEST(ClipPolygonByPlanesTest, CrossingsAreTheExactInterpolation) {
  const Points triangle = {{0, 0, 0}, {10, 0, 0}, {0, 6, 10}};
  // Keeping x <= 4: a quadrilateral.
  Points left = triangle;
  const Plane keepLeft = XAtMost(4);
  ASSERT_TRUE(ClipPolygonByPlanes(left, &keepLeft, 1));
  const Points expectedLeft = {
      {0, 0, 0}, {4, 0, 0}, {4, 6 * 0.6f, 10 * 0.6f}, {0, 6, 10}};
  ASSERT_EQ(left.size(), expectedLeft.size());
  for (size_t i = 0; i < left.size(); ++i) {
    EXPECT_FLOAT_EQ(left[i].x, expectedLeft[i].x) << i;
    EXPECT_FLOAT_EQ(left[i].y, expectedLeft[i].y) << i;
    EXPECT_FLOAT_EQ(left[i].z, expectedLeft[i].z) << i;
  }
  // Keeping x >= 4: a triangle, the crossing on the way out first.
  Points right = triangle;
  const Plane keepRight = XAtLeast(4);
  ASSERT_TRUE(ClipPolygonByPlanes(right, &keepRight, 1));
  const Points expectedRight = {{4, 0, 0}, {10, 0, 0}, {4, 6 * 0.6f, 10 * 0.6f}};
  ASSERT_EQ(right.size(), expectedRight.size());
  for (size_t i = 0; i < right.size(); ++i) {
    EXPECT_FLOAT_EQ(right[i].x, expectedRight[i].x) << i;
    EXPECT_FLOAT_EQ(right[i].y, expectedRight[i].y) << i;
    EXPECT_FLOAT_EQ(right[i].z, expectedRight[i].z) << i;
  }
}

TEST(ClipPolygonByPlanesTest, DegenerateInputGivesFalseAndAnEmptyList) {
  const Plane keep = XAtLeast(0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Points> inputs = {
      {},
      {{1, 0, 1}},
      {{1, 0, 1}, {2, 0, 2}},
  };
  for (const Points& input : inputs) {
    Points polygon = input;
    EXPECT_FALSE(ClipPolygonByPlanes(polygon, &keep, 1)) << input.size();
    EXPECT_TRUE(polygon.empty());
    polygon = input;
    EXPECT_FALSE(ClipPolygonByPlanes(polygon, nullptr, 0)) << input.size();
    EXPECT_TRUE(polygon.empty());
  }
  // A plane of NaNs keeps nothing rather than passing NaN points on.
  Points polygon = kSquare;
  const Plane broken(nan, 0, 0, 0);
  EXPECT_FALSE(ClipPolygonByPlanes(polygon, &broken, 1));
  EXPECT_TRUE(polygon.empty());
}

// Many planes around a many-pointed concave outline: no fixed buffer limits
// the result.
TEST(ClipPolygonByPlanesTest, ManyPlanesOnAComb) {
  Points comb;
  const int teeth = 50;
  for (int i = 0; i < teeth; ++i) {
    const float x = static_cast<float>(2 * i);
    comb.emplace_back(x, 0, 0);
    comb.emplace_back(x, 0, 10);
    comb.emplace_back(x + 1, 0, 10);
    comb.emplace_back(x + 1, 0, 0);
  }
  comb.emplace_back(2 * teeth - 1, 0, -2);
  comb.emplace_back(0, 0, -2);
  // A band 4 < z < 6 across all teeth, plus planes that cut nothing.
  std::vector<Plane> planes = {ZAtLeast(4), ZAtMost(6)};
  for (int i = 0; i < 20; ++i) planes.push_back(XAtLeast(-1.0f - static_cast<float>(i)));
  ASSERT_TRUE(ClipPolygonByPlanes(comb, planes.data(), static_cast<int>(planes.size())));
  EXPECT_NEAR(PlanArea(comb), teeth * 1 * 2, 1e-3);
}

}  // namespace
