#include "geometry/triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "geometry/box.h"

namespace {

double Area2(const Point3& p, const Point3& q, const Point3& r) {
  return (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.z) - p.z) -
         (static_cast<double>(q.z) - p.z) * (static_cast<double>(r.x) - p.x);
}

BoundingBox BoxOf(const std::vector<Point3>& points) {
  BoundingBox box;
  for (const Point3& p : points) box.Extend(p);
  return box;
}

struct Result {
  std::vector<int> triangles;
  std::vector<int> hull;
  std::vector<SkippedPoint> skipped;
};

Result Triangulate(std::vector<Point3> points, const BoundingBox* bounds = nullptr) {
  Result result;
  PointTriangulatorOptions options;
  options.hullEdges = &result.hull;
  PointTriangulator triangulator(bounds ? *bounds : BoxOf(points), points, result.triangles,
                                 options);
  result.skipped = triangulator.Skipped();
  return result;
}

// Checks that hold for every triangulation: indices in range and not skipped,
// counter-clockwise triangles starting at their largest index, each triangle
// once, and no point strictly inside any triangle's circumcircle (the
// Delaunay property; points on the circle are allowed). Returns the summed
// triangle area.
double CheckTriangulation(const std::vector<Point3>& points, const Result& result) {
  std::set<int> skipped;
  for (const SkippedPoint& s : result.skipped) skipped.insert(s.index);
  std::set<std::array<int, 3>> seen;
  double area = 0.0;
  EXPECT_EQ(result.triangles.size() % 3, 0u);
  for (size_t t = 0; t + 2 < result.triangles.size(); t += 3) {
    const int a = result.triangles[t], b = result.triangles[t + 1], c = result.triangles[t + 2];
    for (int i : {a, b, c}) {
      EXPECT_GE(i, 0);
      EXPECT_LT(i, static_cast<int>(points.size()));
      EXPECT_FALSE(skipped.count(i)) << i;
    }
    EXPECT_GT(a, b);
    EXPECT_GT(a, c);
    std::array<int, 3> key{a, b, c};
    std::sort(key.begin(), key.end());
    EXPECT_TRUE(seen.insert(key).second) << "triangle given twice";
    const Point3 &pa = points[a], &pb = points[b], &pc = points[c];
    const double twice = Area2(pa, pb, pc);
    EXPECT_GT(twice, 0.0) << a << " " << b << " " << c;
    area += twice / 2;

    // Circumcircle in double precision.
    const double bx = pb.x - pa.x, bz = pb.z - pa.z, cx = pc.x - pa.x, cz = pc.z - pa.z;
    const double d = 2 * (bx * cz - bz * cx);
    const double ux = (cz * (bx * bx + bz * bz) - bz * (cx * cx + cz * cz)) / d;
    const double uz = (bx * (cx * cx + cz * cz) - cx * (bx * bx + bz * bz)) / d;
    const double r2 = ux * ux + uz * uz;
    for (size_t k = 0; k < points.size(); ++k) {
      if (skipped.count(static_cast<int>(k))) continue;
      const double dx = points[k].x - pa.x - ux, dz = points[k].z - pa.z - uz;
      if (dx * dx + dz * dz < r2 * (1 - 1e-9))
        ADD_FAILURE() << "point " << k << " inside the circle of " << a << " " << b << " " << c;
    }
  }
  return area;
}

std::vector<Point3> Grid(int n, int m, float spacing, Point3 origin) {
  std::vector<Point3> points;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      points.push_back(origin + Point3{i * spacing, static_cast<float>(i + j), j * spacing});
  return points;
}

// The area of the points' convex hull (monotone chain).
double HullArea(std::vector<Point3> p) {
  std::sort(p.begin(), p.end(),
            [](const Point3& a, const Point3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  std::vector<Point3> hull(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Area2(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  for (size_t i = p.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && Area2(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
    hull[k++] = p[i - 1];
  }
  hull.resize(k - 1);
  double area = 0.0;
  for (size_t i = 0; i < hull.size(); ++i) {
    const Point3& u = hull[i];
    const Point3& v = hull[(i + 1) % hull.size()];
    area += static_cast<double>(u.x) * v.z - static_cast<double>(v.x) * u.z;
  }
  return area / 2;
}

TEST(PointTriangulator, GridsGiveTwoTrianglesPerCell) {
  struct Case {
    int n, m;
    float spacing;
    Point3 origin;
  };
  const Case cases[] = {
      {2, 2, 1.0f, {0, 0, 0}},    {3, 5, 1.0f, {0, 0, 0}},       {10, 10, 12.0f, {-60, 0, 40}},
      {7, 4, 0.5f, {1000.5f, 0, -300.25f}}, {25, 30, 36.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<Point3> points = Grid(c.n, c.m, c.spacing, c.origin);
    const Result result = Triangulate(points);
    SCOPED_TRACE(std::to_string(c.n) + "x" + std::to_string(c.m));
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(result.triangles.size(), 3u * 2 * (c.n - 1) * (c.m - 1));
    const double area = CheckTriangulation(points, result);
    EXPECT_NEAR(area, (c.n - 1) * (c.m - 1) * c.spacing * c.spacing, 1e-6 * area);
    // The hull is the grid's border, one edge per neighbouring pair.
    EXPECT_EQ(result.hull.size(), 2u * (2 * (c.n - 1) + 2 * (c.m - 1)));
  }
}

TEST(PointTriangulator, RandomPointsAreDelaunayAndCoverTheirHull) {
  std::mt19937 rng(2129);
  for (int n : {3, 10, 100, 1500}) {
    std::uniform_real_distribution<float> uniform(-500.0f, 500.0f);
    std::vector<Point3> points;
    for (int k = 0; k < n; ++k) points.push_back({uniform(rng), uniform(rng), uniform(rng)});
    const Result result = Triangulate(points);
    SCOPED_TRACE(n);
    EXPECT_TRUE(result.skipped.empty());
    const double area = CheckTriangulation(points, result);
    EXPECT_NEAR(area, HullArea(points), 1e-9 * area);
    // A triangulation of n points with h on the hull has 2n - 2 - h
    // triangles (the hull edges, one per hull point).
    const size_t h = result.hull.size() / 2;
    EXPECT_EQ(result.triangles.size() / 3, 2 * static_cast<size_t>(n) - 2 - h);
  }
}

// Flat triangles along the hull have huge circumcircles; an enclosing
// triangle close to the points falls inside them and the border loses its
// slivers.
TEST(PointTriangulator, TrianglesCoverTheConvexHull) {
  struct Case {
    std::string name;
    std::vector<Point3> points;
  };
  std::vector<Case> cases;
  std::vector<Point3> arc, halfEllipse, strip, cloud;
  for (int i = 0; i < 200; ++i) {
    const double x = -1000 + 10 * i;
    arc.push_back({static_cast<float>(x), 0, static_cast<float>(x * x * 1e-5)});
    const double a = 3.141592653589793 * i / 199;
    halfEllipse.push_back({static_cast<float>(1000 * std::cos(a)), 0,
                           static_cast<float>(30 * std::sin(a))});
  }
  arc.push_back({0, 0, 50});
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> uniform(0.0f, 1000.0f);
  std::normal_distribution<float> normal(0.0f, 300.0f);
  for (int i = 0; i < 1500; ++i) {
    strip.push_back({uniform(rng), 0, uniform(rng) * 0.01f});
    cloud.push_back({normal(rng), 0, normal(rng)});
  }
  cases.push_back({"flat arc", arc});
  cases.push_back({"half ellipse", halfEllipse});
  cases.push_back({"thin strip", strip});
  cases.push_back({"gaussian cloud", cloud});
  for (const Case& c : cases) {
    const Result result = Triangulate(c.points);
    const double hull = HullArea(c.points);
    const double area = CheckTriangulation(c.points, result);
    EXPECT_NEAR(area, hull, 1e-9 * hull) << c.name;
  }
}

TEST(PointTriangulator, DuplicatesAreReportedAndKeepTheEarlierIndex) {
  // A 5 x 5 grid of unit spacing: the middle point (2, 2) sits on a border of
  // the insertion order's cells, so a copy a float step away may be inserted
  // before or after it. Either way the earlier index stands for both.
  struct Case {
    bool copyFirst;
    float towards;  // the copy is the float next to 2 in this direction
  };
  const Case cases[] = {{true, 0.0f}, {false, 0.0f}, {true, 4.0f}, {false, 4.0f}};
  for (const Case& c : cases) {
    std::vector<Point3> points = Grid(5, 5, 1.0f, {0, 0, 0});
    const float near = std::nextafter(2.0f, c.towards);
    const Point3 copy{near, 7.0f, near};
    int original = 12;
    int copied = static_cast<int>(points.size());
    if (c.copyFirst) {
      points.insert(points.begin(), copy);
      copied = 0;
      original = 13;
    } else {
      points.push_back(copy);
    }
    // And an exact copy (other height) of a corner, at the end.
    points.push_back(points[c.copyFirst ? 1 : 0] + Point3{0, 3, 0});
    const Result result = Triangulate(points);
    SCOPED_TRACE(std::to_string(c.copyFirst) + " " + std::to_string(c.towards));
    EXPECT_EQ(result.triangles.size(), 3u * 2 * 4 * 4);
    CheckTriangulation(points, result);
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].reason, SkippedPointReason::Duplicate);
    EXPECT_EQ(result.skipped[0].index, std::max(original, copied));
    EXPECT_EQ(result.skipped[0].sameAs, std::min(original, copied));
    EXPECT_EQ(result.skipped[1].index, static_cast<int>(points.size()) - 1);
    EXPECT_EQ(result.skipped[1].sameAs, c.copyFirst ? 1 : 0);
  }
}

TEST(PointTriangulator, CollinearPointsGiveNoTrianglesAndTheirSegmentsAsHull) {
  // Along a slanted line, in shuffled order.
  std::vector<Point3> points;
  const int order[] = {3, 0, 5, 1, 4, 2};
  for (int k : order) points.push_back({k * 3.0f + 1, 0, k * -2.0f});
  const Result result = Triangulate(points);
  EXPECT_TRUE(result.triangles.empty());
  EXPECT_TRUE(result.skipped.empty());
  std::set<std::pair<int, int>> hull;
  for (size_t e = 0; e + 1 < result.hull.size(); e += 2)
    hull.insert({result.hull[e], result.hull[e + 1]});
  // Neighbours on the line: positions 0-1, 1-2, ... map to indices via order.
  std::set<std::pair<int, int>> expected;
  auto indexOf = [&](int k) { return static_cast<int>(std::find(order, order + 6, k) - order); };
  for (int k = 0; k < 5; ++k) {
    const int a = indexOf(k), b = indexOf(k + 1);
    expected.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(hull, expected);
  EXPECT_EQ(result.hull.size(), 10u);
}

TEST(PointTriangulator, SmallAndDegenerateInputs) {
  EXPECT_TRUE(Triangulate({}).triangles.empty());
  EXPECT_TRUE(Triangulate({}).hull.empty());
  EXPECT_TRUE(Triangulate({{1, 2, 3}}).triangles.empty());

  // A point on the diagonal of a square splits its two triangles into four.
  const Result split = Triangulate({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {1, 0, 1}});
  EXPECT_EQ(split.triangles.size(), 12u);

  // A point that is not finite is reported; the rest are triangulated.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Point3> points = {{0, 0, 0}, {nan, 0, 1}, {4, 0, 0}, {0, 0, 4}, {1, 0, inf}};
  const Result result = Triangulate(points);
  EXPECT_EQ(result.triangles, (std::vector<int>{3, 0, 2}));
  ASSERT_EQ(result.skipped.size(), 2u);
  EXPECT_EQ(result.skipped[0].index, 1);
  EXPECT_EQ(result.skipped[0].reason, SkippedPointReason::NotFinite);
  EXPECT_EQ(result.skipped[1].index, 4);

  // Bounds that miss the points (or the empty box) do not lose them.
  const BoundingBox wrong({100, 0, 100}, {101, 0, 101});
  const std::vector<Point3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  EXPECT_EQ(Triangulate(square, &wrong).triangles.size(), 6u);
  const BoundingBox empty;
  EXPECT_EQ(Triangulate(square, &empty).triangles.size(), 6u);
}

// More than 2^20 points: packing three indices into 20 bits each would make
// different triangles share a key. The grid sits above index 2^20, behind a
// long run of copies of its first point.
TEST(PointTriangulator, IndicesAboveAMillionStayDistinct) {
  const int offset = (1 << 20) + 3;
  const std::vector<Point3> grid = Grid(12, 9, 5.0f, {0, 0, 0});
  std::vector<Point3> points(offset, grid[0]);
  points.insert(points.end(), grid.begin(), grid.end());
  Result result;
  PointTriangulatorOptions options;
  options.hullEdges = &result.hull;
  PointTriangulator triangulator(BoxOf(grid), points, result.triangles, options);
  EXPECT_EQ(result.triangles.size(), 3u * 2 * 11 * 8);
  EXPECT_EQ(result.hull.size(), 2u * (2 * 11 + 2 * 8));
  EXPECT_EQ(triangulator.Skipped().size(), static_cast<size_t>(offset));
  std::set<std::array<int, 3>> seen;
  for (size_t t = 0; t < result.triangles.size(); t += 3) {
    std::array<int, 3> key{result.triangles[t], result.triangles[t + 1], result.triangles[t + 2]};
    for (int& i : key) {
      ASSERT_TRUE(i == 0 || i > offset) << i;
      if (i == 0) i = offset;  // grid point 0 is stood for by index 0
    }
    std::sort(key.begin(), key.end());
    EXPECT_TRUE(seen.insert(key).second);
  }
}

// ---- Contour refinement.

// A triangle (0, 2, 4) with two corners on contour 1 (height 10) that are not
// neighbours along it, and one corner on contour 0 (height 0). Points 1 and
// 3 keep the corners apart in numbering and lie far away.
struct RefineFixture {
  std::vector<Point3> points = {{0, 10, 0},   {500, 10, 500}, {100, 10, 0},
                                {500, 0, 600}, {50, 0, 80}};
  std::vector<int> contours = {1, 1, 1, 0, 0};
  std::vector<int> triangle = {0, 2, 4};
};

bool InsideTriangle(const Point3& p, const Point3& a, const Point3& b, const Point3& c) {
  const double s = Area2(a, b, c) > 0 ? 1 : -1;
  const double tolerance = 1e-3;
  return s * Area2(a, b, p) >= -tolerance && s * Area2(b, c, p) >= -tolerance &&
         s * Area2(c, a, p) >= -tolerance;
}

TEST(RefineContourTriangles, FillsATriangleThatBridgesAContour) {
  RefineFixture f;
  const int added = RefineContourTriangles(f.points, f.contours, f.triangle, 10.0f);
  ASSERT_GT(added, 0);
  ASSERT_EQ(f.points.size(), 5u + added);
  bool nearHigh = false, nearLow = false;
  for (size_t k = 5; k < f.points.size(); ++k) {
    const Point3& p = f.points[k];
    EXPECT_TRUE(InsideTriangle(p, f.points[0], f.points[2], f.points[4])) << p.x << "," << p.z;
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 10.0f);
    // At the corners the nearest sample of its own line dominates.
    if (std::abs(p.x - 0) < 1e-3 && std::abs(p.z - 0) < 1e-3) nearHigh = p.y > 9.0f;
    if (std::abs(p.x - 50) < 1e-3 && std::abs(p.z - 80) < 1e-3) nearLow = p.y < 1.0f;
  }
  EXPECT_TRUE(nearHigh);
  EXPECT_TRUE(nearLow);
}

TEST(RefineContourTriangles, LeavesOtherTrianglesAlone) {
  struct Case {
    std::string name;
    std::vector<int> triangle;
    std::vector<int> contours;
    float spacing;
    float height0;  // height of point 4, to make all heights equal
  };
  const Case cases[] = {
      {"neighbours along a line", {0, 1, 4}, {1, 1, 1, 0, 0}, 10.0f, 0.0f},
      {"three different lines", {0, 2, 4}, {1, 1, 2, 0, 3}, 10.0f, 0.0f},
      {"all three heights equal", {0, 2, 4}, {1, 1, 1, 0, 0}, 10.0f, 10.0f},
      {"lower side not longer than the spacing", {0, 2, 4}, {1, 1, 1, 0, 0}, 95.0f, 0.0f},
      {"no spacing", {0, 2, 4}, {1, 1, 1, 0, 0}, 0.0f, 0.0f},
      {"negative spacing", {0, 2, 4}, {1, 1, 1, 0, 0}, -5.0f, 0.0f},
      {"not a number", {0, 2, 4}, {1, 1, 1, 0, 0}, std::nanf(""), 0.0f},
      // Filling would take ~10^16 points (or more): the triangle stays as it is.
      {"spacing far below the triangle's size", {0, 2, 4}, {1, 1, 1, 0, 0}, 1e-6f, 0.0f},
      {"smallest positive spacing", {0, 2, 4}, {1, 1, 1, 0, 0},
       std::numeric_limits<float>::denorm_min(), 0.0f},
      {"contour numbers missing", {0, 2, 4}, {1, 1, 1}, 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    RefineFixture f;
    f.points[4].y = c.height0;
    EXPECT_EQ(RefineContourTriangles(f.points, c.contours, c.triangle, c.spacing), 0) << c.name;
    EXPECT_EQ(f.points.size(), 5u) << c.name;
  }
}

TEST(PointTriangulator, RefinesThroughItsOptionsAndTheResultTriangulates) {
  // A valley: contour 1 (height 10) runs up one side and down the other, the
  // valley floor (contour 0, height 0) lies between the arms.
  std::vector<Point3> points;
  std::vector<int> contours;
  for (int k = 0; k <= 10; ++k) points.push_back({0, 10, k * 30.0f}), contours.push_back(1);
  for (int k = 1; k <= 4; ++k) points.push_back({k * 24.0f, 10, 300}), contours.push_back(1);
  for (int k = 10; k >= 0; --k) points.push_back({120, 10, k * 30.0f}), contours.push_back(1);
  for (int k = 0; k <= 6; ++k) points.push_back({60, 0, 120 - k * 20.0f}), contours.push_back(0);
  const size_t before = points.size();
  std::vector<int> triangles;
  PointTriangulatorOptions options;
  options.contourNumbers = &contours;
  options.refineSpacing = 8.0f;
  PointTriangulator triangulator(BoxOf(points), points, triangles, options);
  EXPECT_GT(triangulator.RefinedPoints(), 0);
  EXPECT_EQ(points.size(), before + triangulator.RefinedPoints());
  for (size_t k = before; k < points.size(); ++k) {
    EXPECT_GE(points[k].y, 0.0f);
    EXPECT_LE(points[k].y, 10.0f);
  }
  // The enlarged list triangulates; the copies of corners are duplicates.
  Result second = Triangulate(points);
  EXPECT_FALSE(second.triangles.empty());
  CheckTriangulation(points, second);
  for (const SkippedPoint& s : second.skipped)
    EXPECT_EQ(s.reason, SkippedPointReason::Duplicate);
}

}  // namespace
