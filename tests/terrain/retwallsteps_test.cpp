// The level pieces of stepped retaining walls.

#include "objects/terrain/retwallsteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kWidth = 12.0f;

float PlanDistance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Control points everywhere (corner kind 1).
std::vector<uint8_t> Corners(size_t count) { return std::vector<uint8_t>(count, 1); }

TEST(RetWallStepsTest, ClosedWallsOfOneLevelAreOneClosedPiece) {
  const std::vector<Point3> square = {Point3(0, 40, 0), Point3(100, 40, 0), Point3(100, 40, 100),
                                      Point3(0, 40, 100)};
  const auto pieces = SplitSteppedWall(square, Corners(4), true, false, kWidth);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].closed);
  EXPECT_EQ(pieces[0].points.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(pieces[0].points[i].y, 40.0f);
}

TEST(RetWallStepsTest, ClosedWallsOfTwoLevelsAreOpenPiecesWithTheWrapRaised) {
  // Vertices 2 and 3 stand higher: one piece up to vertex 2, one from it
  // round to vertex 0, which is back at vertex 0's level.
  const std::vector<Point3> square = {Point3(0, 40, 0), Point3(100, 40, 0), Point3(100, 60, 100),
                                      Point3(0, 40, 100)};
  const auto pieces = SplitSteppedWall(square, Corners(4), true, false, kWidth);
  ASSERT_EQ(pieces.size(), 3u);
  for (const RetWallPiece& piece : pieces) EXPECT_FALSE(piece.closed);
  EXPECT_EQ(pieces[0].first, 0);
  EXPECT_EQ(pieces[0].last, 2);
  EXPECT_FLOAT_EQ(pieces[0].points.back().y, 40.0f);  // levelled at its start
  EXPECT_EQ(pieces[1].first, 2);
  EXPECT_FLOAT_EQ(pieces[1].points.front().y, 60.0f);
  EXPECT_EQ(pieces[2].first, 3);
  EXPECT_EQ(pieces[2].last, 0);
  ASSERT_EQ(pieces[2].points.size(), 2u);
  EXPECT_FLOAT_EQ(pieces[2].points.front().y, 40.1f);
  EXPECT_FLOAT_EQ(pieces[2].points.back().y, 40.1f);
}

TEST(RetWallStepsTest, AStepInAStraightRunMeetsWithoutOverlap) {
  const std::vector<Point3> line = {Point3(0, 30, 0), Point3(100, 50, 0), Point3(200, 50, 0)};
  const auto pieces = SplitSteppedWall(line, Corners(3), false, false, kWidth);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FLOAT_EQ(pieces[0].points.back().x, 100.0f);
  EXPECT_FLOAT_EQ(pieces[1].points.front().x, 100.0f);
  EXPECT_FLOAT_EQ(pieces[0].points.front().x, 0.0f);  // open ends stay
  EXPECT_FLOAT_EQ(pieces[1].points.back().x, 200.0f);
  EXPECT_FLOAT_EQ(pieces[0].points.back().y, 30.0f);
  EXPECT_FLOAT_EQ(pieces[1].points.back().y, 50.0f);
}

TEST(RetWallStepsTest, StepsOnlyHappenAtControlPointsAndBeyondTheTolerance) {
  struct Case {
    float middleHeight;
    uint8_t middleKind;
    size_t pieces;
  };
  const Case cases[] = {
      {50.0f, 1, 2},
      {50.0f, 0, 1},   // an in-between vertex never starts a step
      {30.04f, 1, 1},  // below the tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.middleHeight << " kind " << int(c.middleKind));
    const std::vector<Point3> line = {Point3(0, 30, 0), Point3(100, c.middleHeight, 0),
                                      Point3(200, c.middleHeight, 0)};
    const auto pieces = SplitSteppedWall(line, {1, c.middleKind, 1}, false, false, kWidth);
    EXPECT_EQ(pieces.size(), c.pieces);
  }
}

TEST(RetWallStepsTest, SwitchedSidesTakeTheLevelFromTheLastVertex) {
  // Reversed lines hold each height at the end of its segment.
  const std::vector<Point3> line = {Point3(0, 30, 0), Point3(100, 30, 0), Point3(200, 50, 0)};
  const auto pieces = SplitSteppedWall(line, Corners(3), false, true, kWidth);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_FLOAT_EQ(pieces[0].points.front().y, 30.0f);
  EXPECT_FLOAT_EQ(pieces[1].points.front().y, 50.0f);
}

TEST(RetWallStepsTest, PiecesMeetingAtACornerReachAcrossIt) {
  // A right-angle corner where the height steps: the piece that ends there
  // runs on past the corner by the width, along its own segment; the next
  // one starts at the corner.
  const std::vector<Point3> line = {Point3(0, 30, 0), Point3(100, 50, 0), Point3(100, 50, 100)};
  const auto pieces = SplitSteppedWall(line, Corners(3), false, false, kWidth);
  ASSERT_EQ(pieces.size(), 2u);
  const Point3 corner = line[1];
  const Point3 end = pieces[0].points.back();
  const Point3 start = pieces[1].points.front();
  EXPECT_NEAR(PlanDistance(end, corner), kWidth, 0.01f);
  EXPECT_NEAR(end.z, 0.0f, 0.01f);  // still on the first segment's line
  EXPECT_NEAR(PlanDistance(start, corner), 0.0f, 0.01f);
}

TEST(RetWallStepsTest, TooShortLinesGiveNoPieces) {
  EXPECT_TRUE(SplitSteppedWall({}, {}, false, false, kWidth).empty());
  EXPECT_TRUE(SplitSteppedWall({Point3(1, 2, 3)}, {1}, true, false, kWidth).empty());
}

}  // namespace
