// Clip codes, homogeneous segment and triangle clipping, clipping against
// plane lists, plan polygon clipping and splitting, polyline trimming, and
// the ray-box and line-line queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/box.h"
#include "geometry/clip.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/vertex.h"

namespace {

// Runs the clipping routines on tables of hand-worked cases and compares what is left with the
// expected geometry. The clip-space tests get their codes from Codes and pass them to the segment
// and triangle clippers along with the points. One table of open chains feeds both the fixed-array
// and the vector form of plane-list clipping, which keeps the two in agreement. Plan polygons are
// compared as closed cycles, because the corner at which the output starts is not part of the
// result. This tolerance serves the float comparisons, while the double-precision queries near the
// end use 1e-9.
constexpr float kEps = 1e-4f;

void ExpectNear(const Point3& actual, const Point3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

void ExpectNear(const Point4& actual, const Point4& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
  EXPECT_NEAR(actual.z, expected.z, kEps) << what;
  EXPECT_NEAR(actual.w, expected.w, kEps) << what;
}

void ExpectPoints(const std::vector<Point3>& actual, const std::vector<Point3>& expected,
                  const char* what) {
  // Stops before the loop could index past the shorter list. A fatal assertion leaves only this
  // helper, so the calling test goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) ExpectNear(actual[i], expected[i], what);
}

// True when b is a rotation of a (the same closed polygon, another start).
bool SameCycle(const std::vector<Point2>& a, const std::vector<Point2>& b) {
  if (a.size() != b.size()) return false;
  // Two empty polygons match; without this line the loop below would not run at all and the answer
  // would be false.
  if (a.empty()) return true;
  auto near = [](const Point2& p, const Point2& q) {
    return std::fabs(p.x - q.x) < kEps && std::fabs(p.y - q.y) < kEps;
  };
  for (size_t shift = 0; shift < a.size(); ++shift) {
    bool all = true;
    // Only the start may differ, not the direction. With a = (0,0), (0,4), (-2,2) and b = (0,4),
    // (-2,2), (0,0), shift 2 pairs a[0] with b[2] and a[1] with b[0]. A reversed polygon of three
    // or more distinct corners does not match.
    for (size_t i = 0; i < a.size() && all; ++i) all = near(a[i], b[(i + shift) % b.size()]);
    if (all) return true;
  }
  return false;
}

// Puts the actual polygon into the failure message, since SameCycle only answers yes or no.
std::string Describe(const std::vector<Point2>& points) {
  std::string s;
  for (const Point2& p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// ---- Clip codes and homogeneous segments.

TEST(ClipCodesTest, CodesAndMask) {
  struct Case {
    Point4 point;
    int mask;
    int codes;
    int maskAfter;
  };
  // Inside means -w <= x <= w, -w <= y <= w and 0 <= z <= w. The mask goes in as the planes to
  // test and comes out without those the point is outside of. For (-2, 2) with top and near asked
  // for, the left plane is not reported, top is, and only near stays in the mask.
  const std::vector<Case> cases = {
      {{0, 0, 0.5f, 1}, kAllClipPlanes, 0, kAllClipPlanes},
      {{-2, 0, 0.5f, 1}, kAllClipPlanes, kClipLeft, kAllClipPlanes & ~kClipLeft},
      {{2, 0, 0.5f, 1}, kAllClipPlanes, kClipRight, kAllClipPlanes & ~kClipRight},
      {{0, 2, 0.5f, 1}, kAllClipPlanes, kClipTop, kAllClipPlanes & ~kClipTop},
      {{0, -2, 0.5f, 1}, kAllClipPlanes, kClipBottom, kAllClipPlanes & ~kClipBottom},
      {{0, 0, -0.1f, 1}, kAllClipPlanes, kClipNear, kAllClipPlanes & ~kClipNear},
      {{0, 0, 2, 1}, kAllClipPlanes, kClipFar, kAllClipPlanes & ~kClipFar},
      // On the planes is inside.
      {{1, -1, 0, 1}, kAllClipPlanes, 0, kAllClipPlanes},
      {{-1, 1, 1, 1}, kAllClipPlanes, 0, kAllClipPlanes},
      // A corner outside two planes; the mask limits what is reported.
      {{-2, 2, 0.5f, 1}, kAllClipPlanes, kClipLeft | kClipTop,
       kAllClipPlanes & ~(kClipLeft | kClipTop)},
      {{-2, 2, 0.5f, 1}, kClipTop | kClipNear, kClipTop, kClipNear},
      {{-2, 2, 0.5f, 1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The call changes its mask argument, so the constant table entry is copied first.
    int mask = c.mask;
    EXPECT_EQ(ClipFlagsMasked(c.point, mask), c.codes)
        << c.point.x << "," << c.point.y << "," << c.point.z << " mask " << c.mask;
    EXPECT_EQ(mask, c.maskAfter);
  }
}

// Gives the codes against all six planes and throws the reduced mask away, for callers that need
// only the codes.
int Codes(const Point4& p) {
  int mask = kAllClipPlanes;
  return ClipFlagsMasked(p, mask);
}

// The case that passes outside a corner has ends with different codes, left and top, so no single
// plane rejects it. Its line y = x + 3 is already at y = 2 when it reaches x = -1, and only the
// actual cutting shows that nothing is visible.
TEST(ClipSegmentHomogeneousTest, Cases) {
  struct Case {
    const char* name;
    Point4 a, b;
    bool visible;
    Point4 clippedA, clippedB;
  };
  // Cuts interpolate all four coordinates, w included. From (0, 0, -1, 1) to (0, 0, 1, 2), z
  // reaches 0 halfway, where w is 1.5. For the right plane, w - x goes from 1.5 to -2, so the cut
  // is at 1.5 / 3.5 = 3/7, where x = 0.5 + 2.5 * 3/7 = 11/7 and w = 2 - 3/7 = 11/7.
  const std::vector<Case> cases = {
      {"inside", {0, 0, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, true, {0, 0, 0.5f, 1},
       {0.5f, 0.5f, 0.5f, 1}},
      {"both beyond the right plane", {2, 0, 0.5f, 1}, {3, 0.5f, 0.2f, 1}, false, {}, {}},
      {"both behind the near plane", {0, 0, -1, 1}, {0.5f, 0, -0.2f, 1}, false, {}, {}},
      {"crossing the near plane", {0, 0, -1, 1}, {0, 0, 1, 2}, true, {0, 0, 0, 1.5f},
       {0, 0, 1, 2}},
      {"crossing the near plane, outside end second", {0, 0, 1, 2}, {0, 0, -1, 1}, true,
       {0, 0, 1, 2}, {0, 0, 0, 1.5f}},
      {"diagonal through two corners", {-2, -2, 0.5f, 1}, {2, 2, 0.5f, 1}, true,
       {-1, -1, 0.5f, 1}, {1, 1, 0.5f, 1}},
      {"passing outside a corner", {-3, 0, 0.5f, 1}, {0, 3, 0.5f, 1}, false, {}, {}},
      {"through the far plane", {0, 0, 0.5f, 1}, {0, 0, 3, 1}, true, {0, 0, 0.5f, 1},
       {0, 0, 1, 1}},
      {"through the left plane", {0, 0, 0.5f, 1}, {-3, 0, 0.5f, 1}, true, {0, 0, 0.5f, 1},
       {-1, 0, 0.5f, 1}},
      {"through the right plane", {0.5f, 0, 0.5f, 2}, {3, 0, 0.5f, 1}, true, {0.5f, 0, 0.5f, 2},
       {11.0f / 7, 0, 0.5f, 11.0f / 7}},
      {"through the top plane", {0, 0, 0.5f, 1}, {0, 3, 0.5f, 1}, true, {0, 0, 0.5f, 1},
       {0, 1, 0.5f, 1}},
      {"through the bottom plane", {0, -3, 0.5f, 1}, {0, 0, 0.5f, 1}, true, {0, -1, 0.5f, 1},
       {0, 0, 0.5f, 1}},
      {"ending exactly on a plane", {0, 0, 0.5f, 1}, {1, 0, 0.5f, 1}, true, {0, 0, 0.5f, 1},
       {1, 0, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    Point4 a = c.a;
    Point4 b = c.b;
    // Both codes are worked out from the unclipped ends before the call starts to move a and b.
    bool visible = ClipSegmentHomogeneous(a, b, Codes(a), Codes(b));
    EXPECT_EQ(visible, c.visible) << c.name;
    // The ends of a rejected segment carry no promise, so they are not compared.
    if (!c.visible || !visible) continue;
    ExpectNear(a, c.clippedA, c.name);
    ExpectNear(b, c.clippedB, c.name);
    // A cut end lies on a plane, and on a plane counts as inside, so coding it anew must give 0.
    EXPECT_EQ(Codes(a), 0) << c.name;
    EXPECT_EQ(Codes(b), 0) << c.name;
  }
}

TEST(CompareWithinTest, Sides) {
  struct Case {
    float value, tolerance;
    int side;
  };
  // The tolerance itself still counts as zero: 0.001 against 0.001 gives 0. Beyond it the result
  // is the sign of the value, and with a tolerance of 0 a value of 5 gives 1.
  const std::vector<Case> cases = {{0.0f, 0.00001f, 0},     {0.000009f, 0.00001f, 0},
                                   {-0.000009f, 0.00001f, 0}, {0.00002f, 0.00001f, 1},
                                   {-0.00002f, 0.00001f, -1}, {5.0f, 0.0f, 1},
                                   {0.001f, 0.001f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompareWithin(c.value, c.tolerance), c.side) << c.value << " " << c.tolerance;
  }
}

// ---- The triangle clipper.

class ClipTriangleTest : public testing::Test {
 protected:
  // Clips a triangle whose attributes copy the position (x, y, z), so that
  // interpolation can be checked on every result vertex.
  int Clip(const Point4& p0, const Point4& p1, const Point4& p2, int codes = -1) {
    const Point4 p[3] = {p0, p1, p2};
    // A plane needs cutting as soon as one corner is outside it, hence the OR of the three codes.
    int all = 0;
    for (int i = 0; i < 3; ++i) {
      corners_[i] = ClipSpaceVertex{p[i].x, p[i].y, p[i].z, p[i].w, {p[i].x, p[i].y, p[i].z}};
      // The clipper takes an array of vertex pointers. Three entries are filled here, and the
      // array has the full clip capacity rather than just three slots.
      pointers_[i] = &corners_[i];
      all |= Codes(p[i]);
    }
    // Cleared before each clip, so that a null afterwards means this call left nothing, rather
    // than showing the result of an earlier one.
    result_ = nullptr;
    // A negative value asks for the corners' own codes. An explicit one may name planes that no
    // corner is outside of, or leave out planes that some corner is beyond.
    return ClipTriangleToFrustum(pointers_, result_, codes < 0 ? all : codes);
  }

  void ExpectInsideAndInterpolated(int count) {
    // A null result would crash the loop below, so the helper stops here.
    ASSERT_NE(result_, nullptr);
    for (int i = 0; i < count; ++i) {
      const ClipSpaceVertex& v = *result_[i];
      EXPECT_GE(v.x, -v.w - kEps);
      EXPECT_LE(v.x, v.w + kEps);
      EXPECT_GE(v.y, -v.w - kEps);
      EXPECT_LE(v.y, v.w + kEps);
      EXPECT_GE(v.z, -kEps);
      EXPECT_LE(v.z, v.w + kEps);
      // Position and attributes must be cut at the same parameter. As the attributes began as
      // copies of x, y and z, they still have to match them on vertices made by the clipper.
      EXPECT_NEAR(v.attr[0], v.x, kEps);
      EXPECT_NEAR(v.attr[1], v.y, kEps);
      EXPECT_NEAR(v.attr[2], v.z, kEps);
    }
  }

  // Results can point straight at these corners, so they are members that outlive the call instead
  // of locals of Clip.
  ClipSpaceVertex corners_[3];
  ClipSpaceVertex* pointers_[kClipVertexCapacity] = {};
  // Points to an array of vertex pointers, which may be pointers_ itself when nothing had to be
  // cut.
  ClipSpaceVertex** result_ = nullptr;
};

TEST_F(ClipTriangleTest, NoCodesLeavesTheTriangle) {
  ASSERT_EQ(Clip({0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, {0, 0.5f, 0.5f, 1}), 3);
  // With no plane to cut, the input array itself comes back, holding the same vertices and no
  // copies.
  EXPECT_EQ(result_, pointers_);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result_[i], &corners_[i]);
}

TEST_F(ClipTriangleTest, Cases) {
  struct Case {
    const char* name;
    Point4 p0, p1, p2;
    int codes;  // -1: the OR of the corners' codes
    int count;
  };
  // Cutting off one corner turns a triangle into four points, cutting off two leaves three. Across
  // the top right corner the long side is x + y = 1.5, which leaves (0,0), (1,0), (1,0.5), (0.5,1)
  // and (0,1), five points. With (1,0) on the right plane and (2,1) outside, the cut adds (1,1),
  // leaving (1,0), (1,1) and (0,1).
  const std::vector<Case> cases = {
      {"behind the near plane", {0, 0, -1, 1}, {0.5f, 0, -1, 1}, {0, 0.5f, -0.5f, 1}, -1, 0},
      {"beyond the left plane", {-2, 0, 0.5f, 1}, {-3, 0, 0.5f, 1}, {-2, 1, 0.5f, 1}, -1, 0},
      {"one corner behind the near plane", {0, 0, -1, 1}, {0.5f, 0, 0.5f, 1},
       {0, 0.5f, 0.5f, 1}, -1, 4},
      {"two corners behind the near plane", {0, 0, 0.5f, 1}, {0.5f, 0, -0.5f, 1},
       {0, 0.5f, -0.5f, 1}, -1, 3},
      // A triangle much larger than the view: what is left is the square.
      {"covering the view", {-10, -10, 0.5f, 1}, {30, -10, 0.5f, 1}, {-10, 30, 0.5f, 1}, -1, 4},
      // Its long side cuts off the corner x = w, y = w.
      {"across the top right corner", {0, 0, 0.5f, 1}, {1.5f, 0, 0.5f, 1}, {0, 1.5f, 0.5f, 1}, -1,
       5},
      // A corner exactly on the right plane with the others inside: the
      // plane adds nothing.
      {"corner on a plane", {1, 0, 0.5f, 1}, {0, 0.5f, 0.5f, 1}, {0, -0.5f, 0.5f, 1}, kClipRight,
       3},
      // A corner on the plane, one outside, one inside: a triangle again,
      // the corner on the plane not doubled.
      {"corner on a plane, one outside", {1, 0, 0.5f, 1}, {2, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, -1, 3},
      {"touching the view at a corner only", {1, 1, 0.5f, 1}, {2, 1, 0.5f, 1}, {1, 2, 0.5f, 1},
       -1, 0},
      {"a point", {0.2f, 0.2f, 0.5f, 1}, {0.2f, 0.2f, 0.5f, 1}, {0.2f, 0.2f, 0.5f, 1}, -1, 3},
      {"a point outside", {2, 2, 0.5f, 1}, {2, 2, 0.5f, 1}, {2, 2, 0.5f, 1}, -1, 0},
      {"every plane named, inside", {0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, {0, 0.5f, 0.5f, 1},
       kAllClipPlanes, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int count = Clip(c.p0, c.p1, c.p2, c.codes);
    EXPECT_EQ(count, c.count);
    if (count > 0) ExpectInsideAndInterpolated(count);
    // An empty result has two signs that must agree: a count of 0 and a null array.
    if (c.count == 0) {
      EXPECT_EQ(result_, nullptr);
    }
  }
}

TEST_F(ClipTriangleTest, CoveringTheViewGivesItsCorners) {
  ASSERT_EQ(Clip({-10, -10, 0.5f, 1}, {30, -10, 0.5f, 1}, {-10, 30, 0.5f, 1}), 4);
  for (int i = 0; i < 4; ++i) {
    // Only magnitudes are compared, so neither the starting corner nor the winding is fixed by
    // this test.
    EXPECT_NEAR(std::fabs(result_[i]->x), 1.0f, kEps);
    EXPECT_NEAR(std::fabs(result_[i]->y), 1.0f, kEps);
  }
}

TEST_F(ClipTriangleTest, OnlyTheNamedPlanesAreClipped) {
  // Outside the right plane, but only the near plane is asked for.
  ASSERT_EQ(Clip({0, 0, 0.5f, 1}, {3, 0, 0.5f, 1}, {0, 1, 0.5f, 1}, kClipNear), 3);
  // The corner stays at x = 3 with w = 1, well past the right plane, because that plane's code was
  // not passed.
  EXPECT_EQ(result_[1]->x, 3.0f);
}

TEST_F(ClipTriangleTest, EachCallStartsAFreshPool) {
  // Many clips in a row reuse the fixed pool: every result stays correct.
  for (int round = 0; round < 100; ++round) {
    // The half size grows from 1.5 to 11.4. At 1.5 the sloping sides cut the view and six points
    // remain; from 3 on the triangle covers the view and the four corners remain.
    float s = 1.5f + static_cast<float>(round) * 0.1f;
    int count = Clip({-s, -s, 0.5f, 1}, {s, -s, 0.5f, 1}, {0, s, 0.5f, 1});
    ASSERT_GT(count, 3);
    // Each of the six planes can add at most one vertex to a convex polygon, so a triangle ends
    // with at most 3 + 6 = 9.
    ASSERT_LE(count, 9);
    ExpectInsideAndInterpolated(count);
  }
}

// ---- Chains against plane lists.

// x <= 1 and x >= -1.
const Plane kRight(-1, 0, 0, 1);
// A point is kept where a*x + b*y + c*z + d is not negative. Here that is x + 1, which is 0 at x =
// -1 and -2 at x = -3.
const Plane kLeft(1, 0, 0, 1);

// One case for both chain clippers. The points form an open line, not a closed polygon.
struct ChainCase {
  const char* name;
  std::vector<Point3> chain;
  std::vector<Plane> planes;
  std::vector<Point3> expected;  // empty: fewer than two points remain
};

// The table is built on the first call and then shared, so both tests see the same cases and a new
// one added here is run through both clippers.
const std::vector<ChainCase>& ChainCases() {
  // In the slab case x runs from -3 to 3 while z runs from 0 to 6, so x = -1 falls at z = 2 and x
  // = 1 at z = 4. In the out and back case the way out meets x = 1 a third along, at z = 1, and
  // the way back two thirds along, at z = 5.
  static const std::vector<ChainCase> cases = {
      {"no plane copies", {{5, 0, 0}, {6, 0, 0}}, {}, {{5, 0, 0}, {6, 0, 0}}},
      {"everything inside", {{0, 0, 0}, {0.5f, 0, 1}, {-0.5f, 0, 2}}, {kRight, kLeft},
       {{0, 0, 0}, {0.5f, 0, 1}, {-0.5f, 0, 2}}},
      {"everything outside", {{2, 0, 0}, {3, 0, 1}, {4, 0, 2}}, {kRight}, {}},
      {"one point left", {{0, 0, 0}}, {kRight}, {}},
      {"only touching the plane", {{2, 0, 0}, {1, 0, 0}}, {kRight}, {}},
      {"crossing out", {{0, 0, 0}, {2, 0, 0}}, {kRight}, {{0, 0, 0}, {1, 0, 0}}},
      {"crossing in", {{2, 0, 2}, {0, 0, 0}}, {kRight}, {{1, 0, 1}, {0, 0, 0}}},
      // The last point is outside and the first inside: the chain is open,
      // so nothing is made on the way back to the first point.
      {"open chain ends outside", {{0, 0, 0}, {0, 0, 5}, {5, 0, 5}}, {kRight},
       {{0, 0, 0}, {0, 0, 5}, {1, 0, 5}}},
      // A point exactly on the plane is kept once.
      {"point on the plane", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {kRight},
       {{0, 0, 0}, {1, 0, 0}}},
      {"through a slab", {{-3, 0, 0}, {3, 0, 6}}, {kRight, kLeft}, {{-1, 0, 2}, {1, 0, 4}}},
      // Out and back in: the outside part becomes a run along the plane.
      {"out and back", {{0, 0, 0}, {3, 0, 3}, {0, 0, 6}}, {kRight},
       {{0, 0, 0}, {1, 0, 1}, {1, 0, 5}, {0, 0, 6}}},
  };
  return cases;
}

TEST(ClipPolygonByPlaneListTest, Cases) {
  for (const ChainCase& c : ChainCases()) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> out(16);
    int n = ClipPolygonByPlaneList(c.chain.data(), static_cast<int>(c.chain.size()), out.data(),
                                   16, c.planes.data(), static_cast<int>(c.planes.size()));
    // Cuts the buffer down to the reported count, so that ExpectPoints compares sizes as well as
    // points.
    out.resize(static_cast<size_t>(n));
    // A lone remaining point counts as nothing: the chain that only touches the plane would leave
    // (1, 0, 0), yet the count has to be 0.
    if (c.expected.empty()) {
      EXPECT_TRUE(n == 0 || (c.planes.empty() && n == static_cast<int>(c.chain.size())));
    } else {
      ExpectPoints(out, c.expected, c.name);
    }
  }
}

TEST(ClipPolygonToPlanesTest, Cases) {
  for (const ChainCase& c : ChainCases()) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> points = c.chain;
    // This form works in place, so the case's chain is copied first.
    bool kept = ClipPolygonToPlanes(points, c.planes.data(), static_cast<int>(c.planes.size()));
    EXPECT_EQ(kept, !c.expected.empty());
    if (c.expected.empty()) {
      // A rejected chain also has its points removed, so the vector agrees with the false return
      // value.
      EXPECT_TRUE(points.empty());
    } else {
      ExpectPoints(points, c.expected, c.name);
    }
  }
}

TEST(ClipPolygonByPlaneListTest, ResultThatDoesNotFitGivesNothing) {
  const std::vector<Point3> chain = {{0, 0, 0}, {3, 0, 3}, {0, 0, 6}};
  Point3 out[3];
  // The chain goes out and back in, which turns three points into four. With room for three the
  // answer is 0 and not a shortened chain; the next call shows that exactly four slots are enough.
  EXPECT_EQ(ClipPolygonByPlaneList(chain.data(), 3, out, 3, &kRight, 1), 0);
  Point3 room[4];
  EXPECT_EQ(ClipPolygonByPlaneList(chain.data(), 3, room, 4, &kRight, 1), 4);
  // The capacity counts even when there is no plane and the chain would merely be copied.
  EXPECT_EQ(ClipPolygonByPlaneList(chain.data(), 3, out, 2, nullptr, 0), 0);
}

TEST(ClipPolygonByPlaneListTest, OutputMayBeTheInput) {
  Point3 points[8] = {{-3, 0, 0}, {3, 0, 6}};
  // The third plane, y >= 0, passes through both points and removes nothing, so the outcome is
  // that of the slab alone.
  const Plane planes[3] = {kRight, kLeft, Plane(0, 1, 0, 0)};
  ASSERT_EQ(ClipPolygonByPlaneList(points, 2, points, 8, planes, 3), 2);
  ExpectNear(points[0], {-1, 0, 2}, "first");
  ExpectNear(points[1], {1, 0, 4}, "second");
}

TEST(ClipSegmentByPlanesTest, Cases) {
  struct Case {
    const char* name;
    Point3 a, b;
    bool kept;
    bool cut;
    Point3 clippedA, clippedB;
  };
  // A segment that comes from outside and ends on a plane would leave a single point, so it is
  // rejected. The end at x = 1.000005 is 0.000005 past the plane and is treated as lying on it. A
  // segment lying wholly in the plane has no end beyond it and is kept uncut.
  const std::vector<Case> cases = {
      {"inside", {0, 0, 0}, {0.5f, 1, 0}, true, false, {0, 0, 0}, {0.5f, 1, 0}},
      {"outside", {2, 0, 0}, {3, 0, 0}, false, false, {}, {}},
      {"crossing one plane", {0, 0, 0}, {3, 0, 3}, true, true, {0, 0, 0}, {1, 0, 1}},
      {"through both planes", {-3, 0, 0}, {3, 0, 6}, true, true, {-1, 0, 2}, {1, 0, 4}},
      {"ending on a plane from inside", {0, 0, 0}, {1, 0, 0}, true, false, {0, 0, 0},
       {1, 0, 0}},
      {"ending on a plane from outside", {3, 0, 0}, {1, 0, 0}, false, false, {}, {}},
      {"within the tolerance from outside", {3, 0, 0}, {1.000005f, 0, 0}, false, false, {}, {}},
      {"lying in a plane", {1, 0, 0}, {1, 0, 5}, true, false, {1, 0, 0}, {1, 0, 5}},
  };
  const Plane planes[2] = {kRight, kLeft};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 a = c.a;
    Point3 b = c.b;
    // Starts as the opposite of the expected value, so a call that never writes the flag fails.
    bool cut = !c.cut;
    EXPECT_EQ(ClipSegmentByPlanes(a, b, planes, 2, &cut), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(cut, c.cut);
    ExpectNear(a, c.clippedA, "a");
    ExpectNear(b, c.clippedB, "b");
  }
}

TEST(ClipPlanesTest, RectanglePlanes) {
  Plane planes[4];
  // The planes are relative to the rectangle's own corner, so only its size of 100 by 50 matters,
  // not its position at (10, 20). An inset of 2 gives x from 2 to 98 and z from 2 to 48.
  MakeRectClipPlanes(ScreenRect(10, 20, 110, 70), 2, planes);
  // The order is upper z, lower z, lower x, upper x. This first one is 48 - z >= 0.
  EXPECT_EQ(planes[0], Plane(0, 0, -1, 48));
  EXPECT_EQ(planes[1], Plane(0, 0, 1, -2));
  EXPECT_EQ(planes[2], Plane(1, 0, 0, -2));
  EXPECT_EQ(planes[3], Plane(-1, 0, 0, 98));
  // The region 2 <= x <= 98, 2 <= z <= 48, whatever the height.
  struct Case {
    Point3 p;
    bool inside;
  };
  const std::vector<Case> cases = {{{2, 100, 2}, true},   {{98, -5, 48}, true},
                                   {{50, 0, 25}, true},   {{1.9f, 0, 25}, false},
                                   {{98.1f, 0, 25}, false}, {{50, 0, 48.1f}, false},
                                   {{50, 0, 1.9f}, false}};
  for (const Case& c : cases) {
    bool inside = true;
    // A point is inside only if no plane gives a negative distance; zero, on the border, still
    // counts.
    for (const Plane& plane : planes) inside = inside && plane.SignedDistance(c.p) >= 0;
    EXPECT_EQ(inside, c.inside) << c.p.x << "," << c.p.z;
  }
  // A negative inset widens the region.
  MakeRectClipPlanes(ScreenRect(0, 0, 10, 10), -1.5f, planes);
  // Widened by 1.5, the 10 by 10 region reaches from -1.5 to 11.5, and both borders still belong
  // to it.
  EXPECT_GE(planes[2].SignedDistance({-1.5f, 0, 5}), 0);
  EXPECT_GE(planes[3].SignedDistance({11.5f, 0, 5}), 0);
}

TEST(ClipPlanesTest, BoxPlanes) {
  Plane planes[4];
  // Unlike the rectangle planes, these keep the coordinates as given. The second component of each
  // corner is used as z, and the planes come in the same order.
  MakeBoxClipPlanes({-5, 10}, {5, 20}, planes);
  EXPECT_EQ(planes[0], Plane(0, 0, -1, 20));
  EXPECT_EQ(planes[1], Plane(0, 0, 1, -10));
  EXPECT_EQ(planes[2], Plane(1, 0, 0, 5));
  EXPECT_EQ(planes[3], Plane(-1, 0, 0, 5));
  std::vector<Point3> line = {{-10, 0, 15}, {10, 0, 15}};
  ASSERT_TRUE(ClipPolygonToPlanes(line, planes, 4));
  ExpectPoints(line, {{-5, 0, 15}, {5, 0, 15}}, "line across the box");
}

// ---- Plan polygons.

TEST(ClipPolygon2DTest, ByAxis) {
  struct Case {
    const char* name;
    std::vector<Point2> polygon;
    int axis;
    float value;
    // 1 keeps the part at or above the value, -1 the part at or below it.
    int keepSide;
    std::vector<Point2> expected;
  };
  const std::vector<Point2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // An edge on the line stays when the rest of the polygon is on the kept side. If that edge is
  // all that would remain, as for the square kept at x >= 4, the result is empty, because it
  // encloses no area.
  const std::vector<Case> cases = {
      {"keep all", square, 0, -1, 1, square},
      {"keep none", square, 0, 5, 1, {}},
      {"cut in half", square, 0, 2, 1, {{2, 0}, {4, 0}, {4, 4}, {2, 4}}},
      {"cut in half, lesser side", square, 1, 1, -1, {{0, 0}, {4, 0}, {4, 1}, {0, 1}}},
      // An edge on the line stays, once.
      {"edge on the line", square, 0, 0, 1, square},
      {"only the edge on the line", square, 0, 4, 1, {}},
      // Corners on the line between the two sides: each kept once.
      {"diagonal through corners", {{0, 0}, {2, 2}, {0, 4}, {-2, 2}}, 0, 0, 1,
       {{0, 0}, {2, 2}, {0, 4}}},
      {"diagonal through corners, other side", {{0, 0}, {2, 2}, {0, 4}, {-2, 2}}, 0, 0, -1,
       {{0, 4}, {-2, 2}, {0, 0}}},
      {"empty", {}, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    // The leftover point must be gone afterwards, which shows that the output is replaced and not
    // added to.
    std::vector<Point2> out = {{99, 99}};
    ClipPolygon2DByAxis(c.polygon, out, c.axis, c.value, c.keepSide);
    EXPECT_TRUE(SameCycle(out, c.expected)) << c.name << ": " << Describe(out);
  }
}

TEST(ClipPolygon2DTest, ToRect) {
  struct Case {
    const char* name;
    std::vector<Point2> polygon;
    std::vector<Point2> expected;
  };
  const Rect2 rect({0, 0}, {10, 10});
  // Contact at a corner or along an edge leaves nothing, since no area is shared. Two points are
  // not a polygon and give an empty result even though both lie inside.
  const std::vector<Case> cases = {
      {"inside", {{1, 1}, {9, 1}, {5, 9}}, {{1, 1}, {9, 1}, {5, 9}}},
      {"outside", {{11, 1}, {19, 1}, {15, 9}}, {}},
      {"covering", {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}},
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"overlapping a side", {{5, 2}, {15, 2}, {15, 8}, {5, 8}}, {{5, 2}, {10, 2}, {10, 8}, {5, 8}}},
      // Touching the rectangle at its corner only.
      {"touching a corner", {{10, 10}, {12, 10}, {10, 12}}, {}},
      {"touching along an edge", {{10, 2}, {12, 2}, {12, 8}, {10, 8}}, {}},
      // Across a corner of the rectangle.
      {"across a corner", {{8, 8}, {12, 8}, {12, 12}, {8, 12}}, {{8, 8}, {10, 8}, {10, 10}, {8, 10}}},
      {"two points", {{1, 1}, {5, 5}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Point2> polygon = c.polygon;
    // The polygon is both input and output here, so the case's points are copied first.
    ClipPolygon2DToRect(polygon, rect);
    EXPECT_TRUE(SameCycle(polygon, c.expected)) << c.name << ": " << Describe(polygon);
  }
}

// Makes a vertex with the normal fixed at (0, 1, 0) and v at 0, leaving the position and u as what
// the split tests vary.
Vertex V(float x, float y, float z, float u = 0) { return Vertex{x, y, z, 0, 1, 0, u, 0}; }

TEST(SplitPolygonByAxisTest, Cases) {
  struct Case {
    const char* name;
    std::vector<Vertex> polygon;
    int axis;
    float value;
    // Only the number of vertices in each half is given; the loops at the end of the test check
    // that they lie on the right side.
    size_t above, below;
  };
  // A square in plan with u = x.
  const std::vector<Vertex> square = {V(0, 0, 0, 0), V(4, 0, 0, 4), V(4, 0, 4, 4),
                                      V(0, 0, 4, 0)};
  // A split at x = 1 gives two rectangles of four corners, both holding the two new points. A
  // polygon lying wholly in the plane goes to neither side. With just an edge in the plane, the
  // other side gets nothing instead of a sliver of two points.
  const std::vector<Case> cases = {
      {"across", square, 0, 1, 4, 4},
      {"all above", square, 0, -1, 4, 0},
      {"all below", square, 2, 10, 0, 4},
      {"on the plane", square, 1, 0, 0, 0},
      {"an edge on the plane", square, 0, 0, 4, 0},
      // Split along a diagonal: the two corners on it go to both halves.
      {"through two corners", {V(0, 0, 0), V(2, 0, 2), V(0, 0, 4), V(-2, 0, 2)}, 0, 0, 3, 3},
      // A corner on the plane between two corners above goes above only.
      {"corner touching", {V(0, 0, 0), V(2, 0, -2), V(4, 0, 0), V(2, 0, 2)}, 2, -2, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both outputs begin with a stray vertex, so a half that should be empty must actually be
    // cleared.
    std::vector<Vertex> above = {V(9, 9, 9)};
    std::vector<Vertex> below = {V(9, 9, 9)};
    SplitPolygonByAxis(c.polygon, above, below, c.axis, c.value);
    EXPECT_EQ(above.size(), c.above);
    EXPECT_EQ(below.size(), c.below);
    auto coordinate = [&](const Vertex& v) { return c.axis == 0 ? v.x : c.axis == 1 ? v.y : v.z; };
    for (const Vertex& v : above) EXPECT_GE(coordinate(v), c.value - kEps);
    for (const Vertex& v : below) EXPECT_LE(coordinate(v), c.value + kEps);
  }
}

TEST(SplitPolygonByAxisTest, CrossingsInterpolateEveryFloat) {
  const std::vector<Vertex> square = {V(0, 0, 0, 0), V(4, 0, 0, 4), V(4, 0, 4, 4),
                                      V(0, 0, 4, 0)};
  std::vector<Vertex> above, below;
  // The upper half is the rectangle from x = 1 to x = 4: two corners of the square and two new
  // vertices, whose u must come out as 1.
  SplitPolygonByAxis(square, above, below, 0, 1);
  ASSERT_EQ(above.size(), 4u);
  int crossings = 0;
  for (const Vertex& v : above) {
    EXPECT_FLOAT_EQ(v.u, v.x);  // u follows x
    // Both ends of each cut edge have the same normal, so interpolation must leave it as it was.
    EXPECT_FLOAT_EQ(v.ny, 1.0f);
    if (std::fabs(v.x - 1) < kEps) ++crossings;
  }
  EXPECT_EQ(crossings, 2);
}

// ---- Trimming a polyline at an outline.

TEST(TrimPolylineAtPolylineTest, Cases) {
  // The outline is closed: the side at x = 0 runs from the last point back to the first, and the
  // first case below meets exactly that side.
  const std::vector<Point3> box = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  struct Case {
    const char* name;
    std::vector<Point3> polyline;
    std::vector<Point3> outline;
    std::vector<Point3> expected;
  };
  // The line is cut at the first meeting and the rest dropped; with no meeting it is copied whole.
  // For the case in plan, the cut at x = 0 is two thirds along, where interpolation would give a
  // height of about 5.67, but the expected height is the end's 7. A one-point outline has no side
  // to meet.
  const std::vector<Case> cases = {
      {"meets the outline", {{-10, 0, 5}, {-5, 0, 5}, {5, 0, 5}}, box,
       {{-10, 0, 5}, {-5, 0, 5}, {0, 0, 5}}},
      // Heights do not matter: the test is in plan; the meeting takes the
      // height of the segment's end.
      {"meets in plan", {{-10, 3, 5}, {5, 7, 5}}, box, {{-10, 3, 5}, {0, 7, 5}}},
      {"never comes near", {{-10, 0, 5}, {-5, 0, 5}, {-5, 0, 20}}, box,
       {{-10, 0, 5}, {-5, 0, 5}, {-5, 0, 20}}},
      // Passing 0.05 outside a corner counts as a meeting.
      {"passes close", {{-5, 0, -0.05f}, {5, 0, -0.05f}}, box, {{-5, 0, -0.05f}, {0, 0, -0.05f}}},
      {"passes just outside 0.1", {{-5, 0, -0.2f}, {5, 0, -0.2f}}, box,
       {{-5, 0, -0.2f}, {5, 0, -0.2f}}},
      // Of two meetings on one segment the first along it wins.
      {"crossing the whole box", {{-5, 0, 5}, {15, 0, 5}}, box, {{-5, 0, 5}, {0, 0, 5}}},
      {"from inside", {{5, 0, 5}, {15, 0, 5}}, box, {{5, 0, 5}, {10, 0, 5}}},
      {"one-point outline", {{-5, 0, 5}, {15, 0, 5}}, {{0, 0, 5}}, {{-5, 0, 5}, {15, 0, 5}}},
      {"one-point polyline", {{5, 0, 5}}, box, {{5, 0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> out = {{99, 99, 99}};
    TrimPolylineAtPolyline(c.polyline, c.outline, out);
    ExpectPoints(out, c.expected, c.name);
  }
  std::vector<Point3> same = {{-10, 0, 5}, {5, 0, 5}};
  // Passing one vector as both input and output must work, so the polyline has to be read before
  // it is overwritten.
  TrimPolylineAtPolyline(same, box, same);
  ExpectPoints(same, {{-10, 0, 5}, {0, 0, 5}}, "output is the input");
}

TEST(AppendVertexTest, CopiesAnElementOfTheListItself) {
  std::vector<Vertex> list = {V(1, 2, 3, 4)};
  // Asks for the spare capacity to be dropped, so that the next append is likely to move the
  // storage while its argument still refers to an element inside it.
  list.shrink_to_fit();
  for (int i = 0; i < 20; ++i) {
    // The return value is the index of the new element. The list holds i + 1 vertices before the
    // call, so the copy lands at i + 1.
    EXPECT_EQ(AppendVertex(list, list[0]), i + 1);  // may move the list while copying
  }
  for (const Vertex& v : list) {
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.u, 4);
  }
}

// ---- Double-precision queries.

TEST(RayHitsBoxTest, Cases) {
  const Point3d lo(0, 0, 0);
  const Point3d hi(1, 1, 1);
  struct Case {
    const char* name;
    Point3d origin, direction;
    double maxLength;
    bool hit;
    Point3d point;
  };
  // The limit is compared with t, the multiple of the direction, not with a distance: a direction
  // of length 2 reaches the box at t = 0.5, within 0.6, although the distance is 1. A hit at
  // exactly the limit does not count. For the slanted ray, y falls from 3 to 1 at t = 2, where x =
  // 0.5 + 0.2 = 0.7. An origin inside the box is itself the hit point.
  const std::vector<Case> cases = {
      {"from the front", {-1, 0.5, 0.5}, {1, 0, 0}, 10, true, {0, 0.5, 0.5}},
      {"from above at a slant", {0.5, 3, 0.5}, {0.1, -1, 0}, 10, true, {0.7, 1, 0.5}},
      {"from inside", {0.5, 0.5, 0.5}, {1, 0, 0}, 10, true, {0.5, 0.5, 0.5}},
      {"origin on a face", {0, 0.5, 0.5}, {-1, 0, 0}, 10, true, {0, 0.5, 0.5}},
      {"pointing away", {-1, 0.5, 0.5}, {-1, 0, 0}, 10, false, {}},
      {"missing beside", {-1, 2, 0.5}, {1, 0, 0}, 10, false, {}},
      {"too short", {-1, 0.5, 0.5}, {1, 0, 0}, 1, false, {}},
      {"just long enough", {-1, 0.5, 0.5}, {1, 0, 0}, 1.0001, true, {0, 0.5, 0.5}},
      // Direction in multiples: t = 0.5 of a vector of length 2.
      {"long direction", {-1, 0.5, 0.5}, {2, 0, 0}, 0.6, true, {0, 0.5, 0.5}},
      // Along the top face (y on the face, no y motion): y is never the hit
      // plane.
      {"along a face", {-1, 1, 0.5}, {1, 0, 0}, 10, true, {0, 1, 0.5}},
      // Outside in z with no z motion: the x plane is chosen and z misses.
      {"beside a face", {-1, 0.5, 1.5}, {1, 0, 0}, 10, false, {}},
      {"across an edge", {-1, -1, 0.5}, {1, 1, 0}, 10, true, {0, 0, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3d hit(-7, -7, -7);
    EXPECT_EQ(RayHitsBox(lo, hi, c.origin, c.direction, c.maxLength, &hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.x, c.point.x, 1e-9);
    EXPECT_NEAR(hit.y, c.point.y, 1e-9);
    EXPECT_NEAR(hit.z, c.point.z, 1e-9);
  }
  // The hit point is optional; a caller that only needs the answer may pass null.
  EXPECT_TRUE(RayHitsBox(lo, hi, {-1, 0.5, 0.5}, {1, 0, 0}, 10, nullptr));
}

TEST(ClosestPointsOfLinesTest, Cases) {
  struct Case {
    const char* name;
    Point3d p1, p2, p3, p4;
    bool clamp;
    bool found;
    Point3d pa, pb;
    // Positions along the two lines, where 0 is the first point and 1 the second. Without clamping
    // they may lie outside that range.
    double mua, mub;
  };
  // Beyond the ends, the second line crosses at x = 3, three times the length of the first, so mua
  // is 3. Clamping brings it back to 1 and moves pa to (1, 0, 0). Parallel lines have no single
  // closest pair, and a line only 0.000001 long counts as having no direction; both are reported
  // as not found.
  const std::vector<Case> cases = {
      {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, false, true, {0, 0, 0},
       {0, 0, 0}, 0.5, 0.5},
      {"skew", {0, 0, 0}, {2, 0, 0}, {1, 1, -1}, {1, 1, 1}, false, true, {1, 0, 0}, {1, 1, 0},
       0.5, 0.5},
      {"beyond the ends", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, false, true, {3, 0, 0},
       {3, 0, 0}, 3, 0.5},
      // Clamped each on its own: pb is not recomputed from the clamped pa.
      {"beyond the ends, clamped", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, true, true,
       {1, 0, 0}, {3, 0, 0}, 1, 0.5},
      {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, false, {}, {}, 0, 0},
      {"degenerate", {0, 0, 0}, {0.000001, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, false, {}, {}, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Marker values that no case expects, used to see whether a failed query writes to its
    // outputs.
    Point3d pa(-7, -7, -7);
    Point3d pb(-7, -7, -7);
    double mua = -7;
    double mub = -7;
    EXPECT_EQ(ClosestPointsOfLines(c.p1, c.p2, c.p3, c.p4, pa, pb, &mua, &mub, c.clamp), c.found);
    if (!c.found) {
      // When no pair is found, the caller's values must stay as they were.
      EXPECT_EQ(pa, Point3d(-7, -7, -7));
      EXPECT_EQ(mua, -7);
      continue;
    }
    EXPECT_NEAR(pa.x, c.pa.x, 1e-9);
    EXPECT_NEAR(pa.y, c.pa.y, 1e-9);
    EXPECT_NEAR(pa.z, c.pa.z, 1e-9);
    EXPECT_NEAR(pb.x, c.pb.x, 1e-9);
    EXPECT_NEAR(pb.y, c.pb.y, 1e-9);
    EXPECT_NEAR(pb.z, c.pb.z, 1e-9);
    EXPECT_NEAR(mua, c.mua, 1e-9);
    EXPECT_NEAR(mub, c.mub, 1e-9);
  }
}

TEST(ClipHelpersTest, PlanDistanceAndVertexArithmetic) {
  // The height difference of 150 is ignored, and 3 and 4 in plan give 5.
  EXPECT_FLOAT_EQ(PlanDistance({0, 100, 0}, {3, -50, 4}), 5.0f);
  const Vertex a{0, 0, 0, 0, 1, 0, 0, 0};
  const Vertex b{2, 4, 6, 1, 0, 0, 1, 2};
  const Vertex mid = InterpolateVertex(a, b, 0.5f);
  const float expected[8] = {1, 2, 3, 0.5f, 0.5f, 0, 0.5f, 1};  // normals not renormalised
  const float* got = &mid.x;
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
  const Vertex sum = AddVertices(a, b);
  EXPECT_FLOAT_EQ(sum.ny, 1);
  // The order of the operands matters: b's 0 minus a's 1 gives -1.
  EXPECT_FLOAT_EQ(SubtractVertices(b, a).ny, -1);
  EXPECT_FLOAT_EQ(ScaleVertex(b, 2).v, 4);
  const ClipSpaceVertex c{1, 2, 3, 4, {5, 6, 7}};
  // Works out to c + 2c - c = 2c, so w goes from 4 to 8 and the last attribute from 7 to 14. The
  // attributes must follow the same arithmetic as the position, or interpolation along a cut edge
  // would go wrong.
  const ClipSpaceVertex d = c.Add(c.Scaled(2)).Subtract(c);
  EXPECT_FLOAT_EQ(d.w, 8);
  EXPECT_FLOAT_EQ(d.attr[2], 14);
}

}  // namespace
