// Triangulation and outline tracing through the polygon tessellator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "geometry/point.h"
#include "geometry/tessellator.h"
#include "support/fakeapp.h"

namespace {

// Contours in the ground plane. "Positive" contours turn from +z towards +x
// (seen from +y), the sense in which the tracer counts winding +1.
std::vector<Point3> Square(float x0, float z0, float size, bool positive = true) {
  std::vector<Point3> square = {{x0, 0, z0}, {x0, 0, z0 + size}, {x0 + size, 0, z0 + size},
                                {x0 + size, 0, z0}};
  if (!positive) std::reverse(square.begin(), square.end());
  return square;
}

std::vector<Point3d> ToDouble(const std::vector<Point3>& points) {
  std::vector<Point3d> out;
  for (const Point3& p : points) out.emplace_back(p);
  return out;
}

// Signed plan area, positive in the tracer's positive sense.
template <typename Point>
double SignedPlanArea(const std::vector<Point>& points) {
  double sum = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    sum += static_cast<double>(a.z) * b.x - static_cast<double>(b.z) * a.x;
  }
  return 0.5 * sum;
}

struct TriangleStats {
  double area = 0.0;         // sum of the triangles' absolute plan areas
  int positive = 0;          // triangles of each sense
  int negative = 0;
  bool indicesValid = true;  // every index inside the vertex list
};

TriangleStats PlanTriangleStats(const Triangulator& t) {
  TriangleStats stats;
  const auto& indices = t.GetIndices();
  const auto& vertices = t.GetVertices();
  for (size_t k = 0; k + 2 < indices.size(); k += 3) {
    if (indices[k] >= vertices.size() || indices[k + 1] >= vertices.size() ||
        indices[k + 2] >= vertices.size()) {
      stats.indicesValid = false;
      continue;
    }
    const double a = SignedPlanArea(std::vector<Point3>{
        vertices[indices[k]], vertices[indices[k + 1]], vertices[indices[k + 2]]});
    stats.area += std::fabs(a);
    if (a > 0) ++stats.positive;
    if (a < 0) ++stats.negative;
  }
  return stats;
}

bool LogHas(const FakeApp& app, const QString& text) {
  for (const QString& line : app.logLines) {
    if (line.contains(text)) return true;
  }
  return false;
}

// ---- Triangulator.

TEST(TriangulatorTest, SquareWithSquareHoleGivesEightTrianglesOverTheInputPoints) {
  FakeApp app;
  const std::vector<std::vector<Point3>> contours = {Square(0, 0, 10), Square(2, 2, 6, false)};
  Triangulator t;
  ASSERT_TRUE(t.Triangulate(contours.data(), 2));
  EXPECT_EQ(t.GetVertices().size(), 8u);
  EXPECT_EQ(t.GetIndices().size(), 24u);
  const TriangleStats stats = PlanTriangleStats(t);
  EXPECT_TRUE(stats.indicesValid);
  EXPECT_NEAR(stats.area, 64.0, 1e-4);
  // All triangles keep the outer contour's sense.
  EXPECT_EQ(stats.positive, 8);
  // No triangle covers the hole.
  const auto& v = t.GetVertices();
  const auto& idx = t.GetIndices();
  for (size_t k = 0; k < idx.size(); k += 3) {
    const float cx = (v[idx[k]].x + v[idx[k + 1]].x + v[idx[k + 2]].x) / 3;
    const float cz = (v[idx[k]].z + v[idx[k + 1]].z + v[idx[k + 2]].z) / 3;
    EXPECT_FALSE(cx > 2 && cx < 8 && cz > 2 && cz < 8) << cx << ", " << cz;
  }
  EXPECT_TRUE(app.logLines.isEmpty());
}

TEST(TriangulatorTest, AreasAndVertexCountsOfOutlines) {
  struct Case {
    const char* name;
    std::vector<std::vector<Point3>> contours;
    bool ok;
    double area;
    size_t minVertices;  // input points plus any intersection points
  };
  const std::vector<Case> cases = {
      {"triangle", {{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}}}, true, 8, 3},
      {"square with a hole", {Square(0, 0, 10), Square(2, 2, 6, false)}, true, 64, 8},
      {"nested: island inside the hole",
       {Square(0, 0, 10), Square(2, 2, 6, false), Square(4, 4, 2)},
       true,
       68,
       12},
      // Non-zero winding: a hole in the same sense adds instead of cutting.
      {"unreversed hole", {Square(0, 0, 10), Square(2, 2, 6)}, true, 100, 8},
      {"outer in the other sense", {Square(0, 0, 10, false)}, true, 100, 4},
      // A bow tie crosses itself at (1, 0, 1).
      {"bow tie", {{{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}}}, true, 2, 5},
      // Two squares sharing an edge, and two touching at a corner.
      {"shared edge", {Square(0, 0, 1), Square(1, 0, 1)}, true, 2, 8},
      {"shared corner", {Square(0, 0, 1), Square(1, 1, 1)}, true, 2, 8},
      {"overlapping squares", {Square(0, 0, 2), Square(1, 1, 2)}, true, 7, 10},
      {"two points", {{{0, 0, 0}, {1, 0, 0}}}, false, 0, 0},
      {"collinear", {{{0, 0, 0}, {1, 0, 1}, {3, 0, 3}}}, false, 0, 0},
      {"one point", {{{1, 0, 1}}}, false, 0, 0},
      {"empty contour", {{}}, false, 0, 0},
      {"no contours", {}, false, 0, 0},
  };
  FakeApp app;
  Triangulator t;  // reused: every call starts afresh
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ok = t.Triangulate(c.contours.data(), static_cast<int>(c.contours.size()));
    EXPECT_EQ(ok, c.ok);
    if (!c.ok) {
      EXPECT_LT(t.GetIndices().size(), 3u);
      continue;
    }
    EXPECT_EQ(t.GetIndices().size() % 3, 0u);
    EXPECT_GE(t.GetVertices().size(), c.minVertices);
    const TriangleStats stats = PlanTriangleStats(t);
    EXPECT_TRUE(stats.indicesValid);
    EXPECT_NEAR(stats.area, c.area, 1e-4);
  }
  // Degenerate input fails quietly.
  EXPECT_TRUE(app.logLines.isEmpty()) << app.logLines.join('\n').toStdString();
}

TEST(TriangulatorTest, IntersectionPointsFollowTheInputPoints) {
  const std::vector<Point3> bowTie = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}};
  Triangulator t;
  ASSERT_TRUE(t.TriangulateContour(bowTie));
  ASSERT_GE(t.GetVertices().size(), 5u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t.GetVertices()[k], bowTie[k]);
  const Point3& crossing = t.GetVertices()[4];
  EXPECT_NEAR(crossing.x, 1, 1e-6);
  EXPECT_NEAR(crossing.z, 1, 1e-6);
  const std::set<uint32_t> used(t.GetIndices().begin(), t.GetIndices().end());
  EXPECT_TRUE(used.count(4));
  EXPECT_EQ(t.GetIndices().size(), 6u);
}

TEST(TriangulatorTest, FindsThePlaneOfTiltedAndUprightOutlines) {
  // An outline in the x-y plane and one on a slope triangulate alike.
  const std::vector<Point3> upright = {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}, {0, 3, 5}};
  const std::vector<Point3> sloped = {{0, 0, 0}, {4, 0, 0}, {4, 3, 3}, {0, 3, 3}};
  Triangulator t;
  ASSERT_TRUE(t.TriangulateContour(upright));
  EXPECT_EQ(t.GetIndices().size(), 6u);
  ASSERT_TRUE(t.TriangulateContour(sloped));
  EXPECT_EQ(t.GetIndices().size(), 6u);
  EXPECT_EQ(t.GetVertices().size(), 4u);
}

TEST(TriangulatorTest, ScreenVerticesInterpolateAtCrossings) {
  // A bow tie on screen; reciprocal w and texture coordinates are linear in
  // the position, so the crossing vertex must get their values there.
  const auto make = [](float x, float y, uint32_t colour) {
    ScreenVertex v;
    v.x = x;
    v.y = y;
    v.z = 0.5f;
    v.rhw = 1.0f + x;
    v.colour = colour;
    v.u = x / 10;
    v.v = y / 20;
    return v;
  };
  const std::vector<ScreenVertex> bowTie = {make(0, 0, 0xFF000001u), make(20, 0, 0xFF000002u),
                                            make(0, 20, 0xFF000003u), make(20, 20, 0xFF000004u)};
  Triangulator t;
  ASSERT_TRUE(t.TriangulateVertices(bowTie));
  EXPECT_TRUE(t.GetVertices().empty());
  const auto& out = t.GetScreenVertices();
  ASSERT_EQ(out.size(), 5u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(out[k].colour, bowTie[k].colour);
  const ScreenVertex& c = out[4];
  EXPECT_NEAR(c.x, 10, 1e-5);
  EXPECT_NEAR(c.y, 10, 1e-5);
  EXPECT_NEAR(c.z, 0.5, 1e-6);
  EXPECT_NEAR(c.rhw, 11, 1e-4);
  EXPECT_NEAR(c.u, 1.0, 1e-5);
  EXPECT_NEAR(c.v, 0.5, 1e-5);
  EXPECT_TRUE(c.colour >= 0xFF000001u && c.colour <= 0xFF000004u);
  EXPECT_EQ(t.GetIndices().size(), 6u);
  for (uint32_t index : t.GetIndices()) EXPECT_LT(index, out.size());

  // Too few vertices.
  EXPECT_FALSE(t.TriangulateVertices({make(0, 0, 1)}));
  EXPECT_FALSE(t.TriangulateVertices({make(0, 0, 1), make(1, 1, 1)}));
  EXPECT_TRUE(t.GetIndices().empty());

  // A later point triangulation leaves no screen vertices behind.
  ASSERT_TRUE(t.TriangulateContour(Square(0, 0, 1)));
  EXPECT_TRUE(t.GetScreenVertices().empty());
}

TEST(TriangulatorTest, NonFiniteCoordinatesAreRefusedAndLogged) {
  FakeApp app;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Triangulator t;
  for (const Point3& bad : {Point3(nan, 0, 1), Point3(1, 0, inf)}) {
    std::vector<Point3> contour = Square(0, 0, 4);
    contour.push_back(bad);
    EXPECT_FALSE(t.TriangulateContour(contour));
    EXPECT_TRUE(t.GetIndices().empty());
    EXPECT_TRUE(t.GetVertices().empty());
  }
  // GLU_TESS_COORD_TOO_LARGE is 100155 = 0x1873B.
  EXPECT_TRUE(LogHas(app, "Triangulation error (1873BH): ")) << app.logLines.join('\n').toStdString();
}

// ---- OutlineTracer.

struct TracedOutline {
  bool ok = false;
  std::vector<std::vector<Point3>> contours;
};

TracedOutline Trace(OutlineTracer& tracer, const std::vector<std::vector<Point3>>& contours) {
  std::vector<std::vector<Point3d>> input;
  for (const auto& c : contours) input.push_back(ToDouble(c));
  TracedOutline out;
  out.ok = tracer.Run(input.data(), static_cast<int>(input.size()));
  tracer.GetContours(out.contours);
  return out;
}

TEST(OutlineTracerTest, OverlappingSquaresMergeIntoOneBoundary) {
  OutlineTracer tracer;
  const TracedOutline traced = Trace(tracer, {Square(0, 0, 2), Square(1, 1, 2)});
  ASSERT_TRUE(traced.ok);
  ASSERT_EQ(traced.contours.size(), 1u);
  EXPECT_NEAR(SignedPlanArea(traced.contours[0]), 7.0, 1e-9);
  EXPECT_EQ(traced.contours[0].size(), 8u);

  // The two crossings are added after the eight input points and used.
  const auto& vertices = tracer.GetVertices();
  ASSERT_EQ(vertices.size(), 10u);
  const std::set<std::pair<double, double>> crossings = {{vertices[8].x, vertices[8].z},
                                                         {vertices[9].x, vertices[9].z}};
  EXPECT_EQ(crossings, (std::set<std::pair<double, double>>{{1.0, 2.0}, {2.0, 1.0}}));
  ASSERT_EQ(tracer.GetIndexContours().size(), 1u);
  const std::set<uint32_t> used(tracer.GetIndexContours()[0].begin(),
                                tracer.GetIndexContours()[0].end());
  EXPECT_TRUE(used.count(8) && used.count(9));
}

TEST(OutlineTracerTest, BoundariesOfUnionsDifferencesAndHoles) {
  struct Case {
    const char* name;
    std::vector<std::vector<Point3>> contours;
    bool ok;
    std::vector<double> areas;  // signed areas of the traced contours, in any order
  };
  const std::vector<Case> cases = {
      {"positive square", {Square(0, 0, 4)}, true, {16}},
      {"negative square alone encloses nothing", {Square(0, 0, 4, false)}, false, {}},
      {"union", {Square(0, 0, 2), Square(1, 1, 2)}, true, {7}},
      {"difference", {Square(0, 0, 2), Square(1, 1, 2, false)}, true, {3}},
      {"hole", {Square(0, 0, 10), Square(2, 2, 6, false)}, true, {100, -36}},
      {"island in a hole",
       {Square(0, 0, 10), Square(2, 2, 6, false), Square(4, 4, 2)},
       true,
       {100, -36, 4}},
      {"disjoint", {Square(0, 0, 1), Square(5, 5, 2)}, true, {1, 4}},
      {"shared edge merges", {Square(0, 0, 1), Square(1, 0, 1)}, true, {2}},
      {"hole removed whole", {Square(0, 0, 2), Square(-1, -1, 4, false)}, false, {}},
      {"collinear", {{{0, 0, 0}, {1, 0, 1}, {3, 0, 3}}}, false, {}},
      {"two points", {{{0, 0, 0}, {1, 0, 1}}}, false, {}},
      {"nothing", {}, false, {}},
  };
  FakeApp app;
  OutlineTracer tracer;  // reused: every call starts afresh
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TracedOutline traced = Trace(tracer, c.contours);
    EXPECT_EQ(traced.ok, c.ok);
    std::multiset<long> expected;
    for (double a : c.areas) expected.insert(std::lround(a * 1000));
    std::multiset<long> actual;
    for (const auto& contour : traced.contours) {
      EXPECT_GE(contour.size(), 3u);
      actual.insert(std::lround(SignedPlanArea(contour) * 1000));
    }
    EXPECT_EQ(actual, expected);
  }
  EXPECT_TRUE(app.logLines.isEmpty()) << app.logLines.join('\n').toStdString();
}

TEST(OutlineTracerTest, SelfCrossingContourKeepsItsPositiveLobe) {
  // A figure eight: one lobe positive, the other negative; only the positive
  // one is inside, and it is closed at the crossing point.
  const std::vector<Point3> figure = {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}};
  OutlineTracer tracer;
  const TracedOutline traced = Trace(tracer, {figure});
  ASSERT_TRUE(traced.ok);
  ASSERT_EQ(traced.contours.size(), 1u);
  EXPECT_NEAR(SignedPlanArea(traced.contours[0]), 1.0, 1e-9);
  ASSERT_EQ(tracer.GetVertices().size(), 5u);
  EXPECT_NEAR(tracer.GetVertices()[4].x, 1, 1e-12);
  EXPECT_NEAR(tracer.GetVertices()[4].z, 1, 1e-12);
}

TEST(OutlineTracerTest, HeightsAreCarriedAndInterpolated) {
  // The second square is 2 higher; the crossings lie on edges of both, and
  // take heights from the edges they cut.
  std::vector<Point3> high = Square(1, 1, 2);
  for (Point3& p : high) p.y = 2;
  OutlineTracer tracer;
  const TracedOutline traced = Trace(tracer, {Square(0, 0, 2), high});
  ASSERT_TRUE(traced.ok);
  ASSERT_EQ(traced.contours.size(), 1u);
  for (const Point3& p : traced.contours[0]) {
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 2.0f);
  }
  EXPECT_NEAR(tracer.GetVertices()[8].y, 1.0, 1e-9);
}

TEST(OutlineTracerTest, ErrorsAreLoggedAndLeaveNoResult) {
  FakeApp app;
  OutlineTracer tracer;
  ASSERT_TRUE(Trace(tracer, {Square(0, 0, 1)}).ok);
  // Beyond the tessellator's coordinate range: it reports the error itself.
  std::vector<Point3d> huge = ToDouble(Square(0, 0, 1));
  huge[2].x = 1e200;
  EXPECT_FALSE(tracer.Run(&huge, 1));
  std::vector<std::vector<Point3>> out = {{Point3()}};
  tracer.GetContours(out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(tracer.GetVertices().empty());
  EXPECT_TRUE(LogHas(app, "Triangulation error (1873BH): "));

  // Not a number: refused before the tessellator sees it.
  app.logLines.clear();
  std::vector<Point3d> nan = ToDouble(Square(0, 0, 1));
  nan[1].z = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(tracer.Run(&nan, 1));
  EXPECT_TRUE(LogHas(app, "Triangulation error (1873BH): "));
}

// A star polygon {n/m}, n odd: it crosses itself n(m - 1) times.
std::vector<Point3> Star(int n, int m) {
  std::vector<Point3> star;
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * 3.14159265358979323846 * ((static_cast<long>(k) * m) % n) / n;
    star.emplace_back(static_cast<float>(100.0 * std::sin(a)), 0.0f,
                      static_cast<float>(100.0 * std::cos(a)));
  }
  return star;
}

TEST(OutlineTracerTest, TooManyCrossingsFailAsOutOfMemory) {
  FakeApp app;
  // Within the bound: 51 * 24 crossings.
  Triangulator t;
  EXPECT_TRUE(t.TriangulateContour(Star(51, 25)));
  EXPECT_GT(t.GetVertices().size(), 51u + 1000u);
  EXPECT_TRUE(app.logLines.isEmpty());

  // Beyond it.
  const int n = 201;
  const int m = 100;
  const size_t limit = kTessCombinedBase + kTessCombinedPerPoint * n;
  ASSERT_GT(static_cast<size_t>(n) * (m - 1), limit);
  const std::vector<Point3d> star = ToDouble(Star(n, m));
  OutlineTracer tracer;
  EXPECT_FALSE(tracer.Run(&star, 1));
  EXPECT_TRUE(tracer.GetVertices().empty());
  // GLU_OUT_OF_MEMORY is 100902 = 0x18A26.
  EXPECT_TRUE(LogHas(app, "Triangulation error (18A26H): ")) << app.logLines.join('\n').toStdString();
  app.logLines.clear();
  EXPECT_FALSE(t.TriangulateContour(Star(n, m)));
  EXPECT_TRUE(LogHas(app, "Triangulation error (18A26H): "));
}

// ---- The plan boundary entry points of the Triangulator.

TEST(TriangulatorTest, RunTracesPlanBoundaries) {
  Triangulator t;
  std::vector<std::vector<Point3>> result = {{Point3()}};
  t.GetResult(result);
  EXPECT_TRUE(result.empty());  // nothing run yet

  std::vector<std::vector<Point3d>> contours = {ToDouble(Square(0, 0, 10)),
                                                ToDouble(Square(2, 2, 6, false))};
  ASSERT_TRUE(t.Run(contours.data(), 2));
  t.GetResult(result);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_NEAR(SignedPlanArea(result[0]) + SignedPlanArea(result[1]), 64.0, 1e-4);

  // Contours that enclose nothing are no failure; the result is empty.
  std::vector<Point3d> negative = ToDouble(Square(0, 0, 1, false));
  EXPECT_TRUE(t.Run(&negative, 1));
  t.GetResult(result);
  EXPECT_TRUE(result.empty());

  // An error is.
  FakeApp app;
  std::vector<Point3d> huge = ToDouble(Square(0, 0, 1));
  huge[0].z = -1e200;
  EXPECT_FALSE(t.Run(&huge, 1));

  ASSERT_TRUE(t.Run(contours.data(), 2));
  ASSERT_TRUE(t.TriangulateContour(Square(0, 0, 1)));
  t.ReleaseContours();
  t.GetResult(result);
  EXPECT_TRUE(result.empty());
  EXPECT_TRUE(t.GetIndices().empty());
  EXPECT_TRUE(t.GetVertices().empty());
}

}  // namespace
