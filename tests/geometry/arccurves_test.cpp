#include "geometry/arccurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/curve.h"

namespace {

constexpr float kDegree = kPi / 180.0f;

void ExpectNear(const Point3& got, const Point3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

float PlanDistance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The point at the angle on the circle: angle 0 on +z, a quarter turn on +x.
Point3 OnCircle(const Point3& c, float r, float a) {
  return {c.x + r * std::sin(a), c.y, c.z + r * std::cos(a)};
}

Point3 BezierAt(const Point3& a, const Point3& b, const Point3& c, const Point3& d, float t) {
  const float s = 1 - t;
  return a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t);
}

// The largest distance from the circle of the flattened arc.
float LargestRadiusError(const std::vector<CurvePoint>& points, const Point3& centre, float r) {
  float worst = 0.0f;
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const CurvePoint& a = points[k];
    const CurvePoint& b = points[k + 1];
    for (int s = 0; s <= 16; ++s) {
      const Point3 p = BezierAt(a.position, a.outHandle, b.inHandle, b.position, s / 16.0f);
      worst = std::max(worst, std::fabs(PlanDistance(p, centre) - r));
    }
  }
  return worst;
}

TEST(ArcCurveTest, PointCounts) {
  struct Case {
    float degrees;
    int count;
    size_t want;
  };
  const std::vector<Case> cases = {
      {90, kArcAutomaticCount, 3},
      {100, kArcAutomaticCount, 3},
      {45, kArcAutomaticCount, 3},
      {140, kArcAutomaticCount, 4},
      {180, kArcAutomaticCount, 5},
      {360, kArcAutomaticCount, 9},
      {10, kArcAutomaticCount, 3},
      {-90, kArcAutomaticCount, 3},
      {90, 2, 3},
      {90, 0, 3},
      {90, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees, count " + std::to_string(c.count));
    std::vector<CurvePoint> points(7);
    MakeArcCurve({0, 0, 0}, 10.0f, 0.0f, c.degrees * kDegree, points, c.count);
    EXPECT_EQ(points.size(), c.want);
  }
}

TEST(ArcCurveTest, QuarterArcThroughItsPoints) {
  const Point3 centre(5, 2, -3);
  std::vector<CurvePoint> points;
  MakeArcCurve(centre, 10.0f, 0.0f, kHalfPi, points);
  ASSERT_EQ(points.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ExpectNear(points[static_cast<size_t>(k)].position, OnCircle(centre, 10, k * 45 * kDegree));
    EXPECT_EQ(points[static_cast<size_t>(k)].id, 0);
  }
  // The tangents at 0 and 45 degrees meet at the point at 22.5 degrees on
  // the circle of radius r / cos(22.5 degrees); the handles are 0.6351275
  // of the way there.
  const Point3 x01 = OnCircle(centre, 10.0f / std::cos(22.5f * kDegree), 22.5f * kDegree);
  const Point3 x12 = OnCircle(centre, 10.0f / std::cos(22.5f * kDegree), 67.5f * kDegree);
  ExpectNear(points[0].outHandle, points[0].position + (x01 - points[0].position) * 0.6351275f);
  ExpectNear(points[1].inHandle, points[1].position + (x01 - points[1].position) * 0.6351275f);
  ExpectNear(points[1].outHandle, points[1].position + (x12 - points[1].position) * 0.6351275f);
  ExpectNear(points[2].inHandle, points[2].position + (x12 - points[2].position) * 0.6351275f);
  // The ends keep one handle on the point; the smooth middle is a Bezier
  // point after re-classification.
  EXPECT_EQ(points[0].inHandle, points[0].position);
  EXPECT_EQ(points[2].outHandle, points[2].position);
  EXPECT_EQ(points[0].kind, kPointBezierCorner);
  EXPECT_EQ(points[1].kind, kPointBezier);
  EXPECT_EQ(points[2].kind, kPointBezierCorner);
  EXPECT_LT(LargestRadiusError(points, centre, 10.0f), 0.01f);
  for (const CurvePoint& p : points) EXPECT_FLOAT_EQ(p.position.y, 2.0f);
}

TEST(ArcCurveTest, HandleFactorByStep) {
  struct Case {
    float degrees;
    int count;
    float factor;
  };
  // Steps of 90 degrees use the quarter-circle factor, shorter steps the
  // other; an arc run clockwise is shaped like the same arc run the other
  // way.
  const std::vector<Case> cases = {{180, 3, 0.5522848f},  {360, 5, 0.5522848f},
                                   {90, 3, 0.6351275f},   {120, 3, 0.6351275f},
                                   {-180, 3, 0.5522848f}, {-90, 3, 0.6351275f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    std::vector<CurvePoint> points;
    MakeArcCurve({0, 0, 0}, 10.0f, 0.0f, c.degrees * kDegree, points, c.count);
    ASSERT_EQ(points.size(), static_cast<size_t>(c.count));
    const float half = std::fabs(c.degrees) / static_cast<float>(c.count - 1) / 2.0f * kDegree;
    const float toCrossing = 10.0f * std::tan(half);
    EXPECT_NEAR(points[0].outHandle.Distance(points[0].position), c.factor * toCrossing, 1e-3f);
  }
}

TEST(ArcCurveTest, DegenerateArcs) {
  // No span: the tangents are parallel, so the arc ends at its second
  // point without re-classification.
  std::vector<CurvePoint> points;
  MakeArcCurve({1, 0, 1}, 10.0f, 0.3f, 0.3f, points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].kind, kPointBezierCorner);
  ExpectNear(points[1].position, points[0].position);
  // A half turn in two steps: the first step's tangents are parallel.
  MakeArcCurve({0, 0, 0}, 10.0f, 0.0f, kTwoPi, points, 3);
  ASSERT_EQ(points.size(), 2u);
  // Zero radius: every point on the centre.
  MakeArcCurve({4, 5, 6}, 0.0f, 0.0f, kHalfPi, points);
  ASSERT_FALSE(points.empty());
  for (const CurvePoint& p : points) ExpectNear(p.position, {4, 5, 6});
  // Absurd angles do not run away.
  MakeArcCurve({0, 0, 0}, 1.0f, 0.0f, 1e30f, points);
  EXPECT_LE(points.size(), 10002u);
}

TEST(EllipseCurveTest, FourBezierPointsOnTheSides) {
  const BoundingBox box({-10, 3, -5}, {10, 8, 5});
  std::vector<CurvePoint> points;
  MakeEllipseCurve(box, points);
  ASSERT_EQ(points.size(), 4u);
  const Point3 want[4] = {{-10, 3, 0}, {0, 3, 5}, {10, 3, 0}, {0, 3, -5}};
  const float k = 0.5522848f;
  const Point3 wantIn[4] = {{-10, 3, -5 * k}, {-10 * k, 3, 5}, {10, 3, 5 * k}, {10 * k, 3, -5}};
  const Point3 wantOut[4] = {{-10, 3, 5 * k}, {10 * k, 3, 5}, {10, 3, -5 * k}, {-10 * k, 3, -5}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(points[static_cast<size_t>(i)].position, want[i]);
    ExpectNear(points[static_cast<size_t>(i)].inHandle, wantIn[i]);
    ExpectNear(points[static_cast<size_t>(i)].outHandle, wantOut[i]);
    EXPECT_EQ(points[static_cast<size_t>(i)].kind, kPointBezier);
  }
  // Closed, it traces the ellipse x^2/100 + z^2/25 = 1 closely.
  Curve c;
  c.points = points;
  c.closed = true;
  std::vector<Point3> out;
  c.Flatten(out, false, nullptr, kFarValue, 0, 16);
  for (const Point3& p : out) EXPECT_NEAR(p.x * p.x / 100 + p.z * p.z / 25, 1.0f, 0.01f);
}

// ---- Fillets.

struct FilletCase {
  const char* name;
  Point3 previous;
  Point3 corner;
  Point3 next;
  float radius;
};

// Checks a fillet arc: it starts on the previous leg and ends on the next,
// touching both, with every point at the radius from a centre on the
// bisector.
void CheckFillet(const FilletCase& c, const std::vector<CurvePoint>& points) {
  ASSERT_GE(points.size(), 2u);
  Point3 u = c.previous - c.corner;
  Point3 v = c.next - c.corner;
  u.y = v.y = 0;
  u.Normalize();
  v.Normalize();
  const float half = std::acos(std::clamp(u.Dot(v), -1.0f, 1.0f)) / 2.0f;
  const float d = c.radius / std::max(std::tan(half), 0.01f);
  const Point3 corner(c.corner.x, 0, c.corner.z);
  ExpectNear(points.front().position, corner + u * d, 2e-3f);
  ExpectNear(points.back().position, corner + v * d, 2e-3f);
  Point3 bisector = u + v;
  bisector.Normalize();
  const Point3 centre = corner + bisector * std::sqrt(d * d + c.radius * c.radius);
  for (const CurvePoint& p : points) EXPECT_NEAR(PlanDistance(p.position, centre), c.radius, 2e-3f);
  // Three points cannot hold a long arc exactly; within 2 % of the radius.
  EXPECT_LT(LargestRadiusError(points, centre, c.radius), 0.02f * c.radius);
  // The end handles run along the legs, towards the corner.
  const Point3 out0 = points.front().outHandle - points.front().position;
  const Point3 inN = points.back().inHandle - points.back().position;
  EXPECT_NEAR(std::fabs(out0.x * u.z - out0.z * u.x), 0.0f, 1e-3f);
  EXPECT_LE(out0.Dot(u), 0.0f);
  EXPECT_NEAR(std::fabs(inN.x * v.z - inN.z * v.x), 0.0f, 1e-3f);
  EXPECT_LE(inN.Dot(v), 0.0f);
}

TEST(CornerFilletTest, CornersOfEveryAngle) {
  const float a60 = 60 * kDegree;
  const std::vector<FilletCase> cases = {
      {"right angle, turning one way", {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 5},
      {"right angle, turning the other way", {0, 0, 10}, {0, 0, 0}, {10, 0, 0}, 5},
      {"right angle away from the origin, raised", {30, 7, 20}, {20, 7, 20}, {20, 7, 40}, 2},
      {"acute 60 degrees",
       {100, 0, 0},
       {0, 0, 0},
       {100 * std::cos(a60), 0, 100 * std::sin(a60)},
       5},
      {"acute 20 degrees",
       {100, 0, 0},
       {0, 0, 0},
       {100 * std::cos(0.349f), 0, 100 * std::sin(0.349f)},
       3},
      {"obtuse 150 degrees", {-100, 0, 0}, {0, 0, 0}, {100, 0, 50}, 5},
      {"near-straight 179 degrees",
       {-100, 0, 0},
       {0, 0, 0},
       {100 * std::cos(kDegree), 0, 100 * std::sin(kDegree)},
       5},
      {"near-straight the other way",
       {-100, 0, 0},
       {0, 0, 0},
       {100 * std::cos(kDegree), 0, -100 * std::sin(kDegree)},
       5},
  };
  for (const FilletCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CurvePoint> points(5);
    ASSERT_TRUE(MakeCornerFillet(c.previous, c.corner, c.next, c.radius, points, false));
    EXPECT_EQ(points.size(), 3u);
    CheckFillet(c, points);
    for (const CurvePoint& p : points) EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_EQ(points[1].kind, kPointBezier);
  }
}

TEST(CornerFilletTest, RightAngleNumbers) {
  std::vector<CurvePoint> points;
  ASSERT_TRUE(MakeCornerFillet({10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 5.0f, points, false));
  ASSERT_EQ(points.size(), 3u);
  ExpectNear(points[0].position, {5, 0, 0});
  ExpectNear(points[2].position, {0, 0, 5});
  // Centre 5 sqrt 2 from the corner along the bisector: (5, 0, 5).
  const float h = 5.0f - 5.0f / std::sqrt(2.0f);
  ExpectNear(points[1].position, {h, 0, h});

  ASSERT_TRUE(MakeCornerFillet({10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 5.0f, points, true));
  ASSERT_EQ(points.size(), 2u);
  ExpectNear(points[0].position, {5, 0, 0});
  ExpectNear(points[1].position, {0, 0, 5});
  for (const CurvePoint& p : points) {
    EXPECT_EQ(p.inHandle, p.position);
    EXPECT_EQ(p.outHandle, p.position);
    EXPECT_EQ(p.kind, kPointLine);  // re-classified: handles on the point
  }
  // The other turn gives the same points, still from previous to next.
  ASSERT_TRUE(MakeCornerFillet({0, 0, 10}, {0, 0, 0}, {10, 0, 0}, 5.0f, points, true));
  ExpectNear(points[0].position, {0, 0, 5});
  ExpectNear(points[1].position, {5, 0, 0});
}

TEST(CornerFilletTest, VerySharpCornerIsCapped) {
  // Half an angle below 0.01 in tangent: the tangent points stop at 100 x
  // the radius from the corner.
  const float a = 0.5f * kDegree;
  std::vector<CurvePoint> points;
  ASSERT_TRUE(MakeCornerFillet({1000, 0, 0}, {0, 0, 0}, {1000 * std::cos(a), 0, 1000 * std::sin(a)},
                               1.0f, points, true));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(PlanDistance(points[0].position, {0, 0, 0}), 100.0f, 1e-2f);
  EXPECT_NEAR(PlanDistance(points[1].position, {0, 0, 0}), 100.0f, 1e-2f);
}

TEST(CornerFilletTest, DegenerateInput) {
  struct Case {
    const char* name;
    Point3 previous;
    Point3 corner;
    Point3 next;
    float radius;
    bool made;
  };
  const std::vector<Case> cases = {
      {"zero radius", {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0.0f, false},
      {"radius below 0.01", {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0.0099f, false},
      {"negative radius", {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, -5.0f, false},
      {"radius 0.01", {10, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0.01f, true},
      {"previous on the corner", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 5.0f, false},
      {"next on the corner", {10, 0, 0}, {0, 0, 0}, {0, 0, 0}, 5.0f, false},
      {"previous above the corner", {0, 30, 0}, {0, 0, 0}, {0, 0, 10}, 5.0f, false},
      {"all coincident", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CurvePoint> points(3);
    EXPECT_EQ(MakeCornerFillet(c.previous, c.corner, c.next, c.radius, points, false), c.made);
    if (!c.made) {
      EXPECT_TRUE(points.empty());
    }
  }
}

TEST(CornerFilletTest, StraightCornerStaysOnTheCorner) {
  // The legs run straight on: nothing to round, the arc shrinks to the
  // corner (and never becomes a full circle).
  for (bool chamfer : {false, true}) {
    SCOPED_TRACE(chamfer);
    std::vector<CurvePoint> points;
    ASSERT_TRUE(MakeCornerFillet({-10, 0, 5}, {0, 0, 5}, {10, 0, 5}, 3.0f, points, chamfer));
    ASSERT_EQ(points.size(), 2u);
    for (const CurvePoint& p : points) ExpectNear(p.position, {0, 0, 5}, 1e-3f);
  }
  // Turns too small to see, either way: the points stay by the corner.
  for (float degrees : {0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f, -0.00001f, -0.001f, -0.1f}) {
    SCOPED_TRACE(degrees);
    const float a = degrees * kDegree;
    const Point3 corner(37.5f, 0, -12.25f);
    std::vector<CurvePoint> points;
    ASSERT_TRUE(MakeCornerFillet(corner + Point3(-50, 0, 0), corner,
                                 corner + Point3(50 * std::cos(a), 0, 50 * std::sin(a)), 4.0f,
                                 points, false));
    ASSERT_GE(points.size(), 2u);
    EXPECT_LE(points.size(), 3u);
    for (const CurvePoint& p : points) EXPECT_LT(PlanDistance(p.position, corner), 0.05f);
  }
}

}  // namespace
