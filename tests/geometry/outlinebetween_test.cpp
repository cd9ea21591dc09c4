// The footprint between two lines: one loop round an open strip, the ring
// between two closed lines.
#include "geometry/outlinebetween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/polyline.h"
#include "support/fakeapp.h"

namespace {

using Loops = std::vector<std::vector<Point3>>;

std::vector<Point3> Reversed(std::vector<Point3> points) {
  std::reverse(points.begin(), points.end());
  return points;
}

std::vector<Point3> Square(float lo, float hi) {
  return {{lo, 0, lo}, {hi, 0, lo}, {hi, 0, hi}, {lo, 0, hi}};
}

// Every point of the loop is one of the given points.
bool MadeOf(const std::vector<Point3>& loop, const std::vector<Point3>& points) {
  return std::all_of(loop.begin(), loop.end(), [&](const Point3& p) {
    return std::any_of(points.begin(), points.end(),
                       [&](const Point3& q) { return p.IsNear(q, 0.001f); });
  });
}

TEST(OutlineBetweenLinesTest, OpenStripIsOneLoopRoundBothLines) {
  // An L-shaped strip 10 wide.
  const std::vector<Point3> first = {{0, 0, 0}, {100, 0, 0}, {100, 0, 50}};
  const std::vector<Point3> second = {{0, 0, 10}, {90, 0, 10}, {90, 0, 50}};
  Loops out = {{{1, 2, 3}}};
  OutlineBetweenLines(Reversed(first), second, out, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), first.size() + second.size());
  EXPECT_NEAR(PolylineArea(out[0]), 100.0f * 10.0f + 40.0f * 10.0f, 0.01f);
  std::vector<Point3> walk = Reversed(first);
  walk.insert(walk.end(), second.begin(), second.end());
  EXPECT_EQ(out[0], walk);
}

TEST(OutlineBetweenLinesTest, ClosedLinesGiveTheRingWhicheverWayTheyRun) {
  // The inner square is passed reversed, as a wall passes its first line;
  // the ring must come out the same whichever line is the outer one and
  // whichever way round they run.
  struct Case {
    bool innerFirst;
    bool turned;
  };
  for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false},
                        Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << "innerFirst " << c.innerFirst << " turned " << c.turned);
    std::vector<Point3> inner = Square(10, 90);
    std::vector<Point3> outer = Reversed(Square(0, 100));
    if (c.turned) {
      inner = Reversed(inner);
      outer = Reversed(outer);
    }
    Loops out;
    if (c.innerFirst) {
      OutlineBetweenLines(inner, outer, out, true);
    } else {
      OutlineBetweenLines(outer, inner, out, true);
    }
    ASSERT_EQ(out.size(), 2u);
    // The outer square and the hole, each traced round its own points.
    if (PolylineArea(out[0]) < PolylineArea(out[1])) std::swap(out[0], out[1]);
    EXPECT_NEAR(PolylineArea(out[0]), 100.0f * 100.0f, 0.5f);
    EXPECT_NEAR(PolylineArea(out[1]), 80.0f * 80.0f, 0.5f);
    EXPECT_TRUE(MadeOf(out[0], outer));
    EXPECT_TRUE(MadeOf(out[1], inner));
  }
}

TEST(OutlineBetweenLinesTest, TooFewPointsLeaveNothing) {
  FakeApp app;
  const std::vector<Point3> one = {{0, 0, 0}};
  const std::vector<Point3> two = {{0, 0, 0}, {10, 0, 0}};
  struct Case {
    std::vector<Point3> first;
    std::vector<Point3> second;
    bool closed;
  };
  for (const Case& c : {Case{one, two, false}, Case{two, {}, false}, Case{two, Square(0, 10), true},
                        Case{Square(0, 10), two, true}}) {
    Loops out = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    OutlineBetweenLines(c.first, c.second, out, c.closed);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
