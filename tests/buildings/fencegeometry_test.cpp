// The board fence's layout: where the posts stand along straight and
// turning lines, how many boards a bay holds and where, the rails' heights,
// the openings left for gates, stepping against sloping bays, and the
// fence's pick shape.

#include "objects/buildings/fencegeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/meshstorage.h"

namespace {

std::vector<float> SpanEndsX(const FenceLayout& layout) {
  std::vector<float> ends;
  for (const FenceSpan& span : layout.spans) ends.push_back(span.end.x);
  return ends;
}

FenceModelInput Line(std::vector<Point3> points) {
  FenceModelInput input;
  input.points = std::move(points);
  return input;
}

FenceModelInput Straight(float length) { return Line({{0, 0, 0}, {length, 0, 0}}); }

FenceLayout Build(const FenceModelInput& input) {
  FenceLayout layout;
  BuildFenceModel(input, layout);
  return layout;
}

// The foot of a post: the translation of its matrix.
Point3 Foot(const Matrix4& m) { return m.GetTranslation(); }
// The height a post model of 72 is scaled to.
float PostHeightOf(const Matrix4& m) { return TransformCoord(Point3(0, 72, 0), m).y - m(3, 1); }
// A board of a fence along +x: its left edge in x, its base in y and its
// middle in z (the board model runs from -3 to 3 in x, every other board
// turned round).
Point3 BoardCorner(const Matrix4& m) {
  const Point3 a = TransformCoord(Point3(-3, 0, 0), m);
  const Point3 b = TransformCoord(Point3(3, 0, 0), m);
  const Point3 middle = TransformCoord(Point3(0, 0, 0), m);
  return Point3(std::min(a.x, b.x), middle.y, middle.z);
}

std::vector<Point3> AllPostFeet(const FenceLayout& layout) {
  std::vector<Point3> feet;
  for (const FenceSpanParts& parts : layout.parts)
    for (const Matrix4& m : parts.posts) feet.push_back(Foot(m));
  return feet;
}

}  // namespace

TEST(FenceGeometryTest, StraightLinesAreCutIntoSpansOfThePostSpacing) {
  struct Case {
    float length;
    float spacing;
    std::vector<float> ends;
  };
  const Case cases[] = {
      // The last 4 inches (8 or less) get no post.
      {100, 96, {96}},
      {105, 96, {96, 105}},
      {192, 96, {96, 192}},
      {50, 96, {50}},
      {300, 96, {96, 192, 288, 300}},
      // A spacing below 12 is built as 12.
      {30, 5, {12, 24}},
  };
  for (const Case& c : cases) {
    FenceModelInput input = Straight(c.length);
    input.postSpacing = c.spacing;
    const FenceLayout layout = Build(input);
    const std::vector<float> ends = SpanEndsX(layout);
    ASSERT_EQ(ends.size(), c.ends.size()) << "length " << c.length;
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], c.ends[i], 0.001f);
    // A post at every span start and one at the end of an open fence.
    EXPECT_EQ(layout.PostCount(), static_cast<int>(c.ends.size()) + 1) << "length " << c.length;
    EXPECT_NEAR(layout.builtLength, c.ends.back(), 0.001f);
  }
}

TEST(FenceGeometryTest, ACornerJustAfterASpanEndGetsNoPostAndTheNextSpanCutsIt) {
  const FenceLayout layout = Build(Line({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}));
  // 96, then 96 from there towards the far point; the 4 inches left
  // there are dropped too.
  ASSERT_EQ(layout.spans.size(), 2u);
  EXPECT_NEAR(layout.spans[1].start.x, 96.0f, 0.001f);
  EXPECT_NEAR(layout.spans[1].start.z, 0.0f, 0.001f);
  EXPECT_NEAR(layout.spans[1].start.Distance(layout.spans[1].end), 96.0f, 0.001f);
  EXPECT_NEAR(layout.spans[1].end.Distance(Point3(100, 0, 100)), 4.08f, 0.01f);
  for (const Point3& foot : AllPostFeet(layout))
    EXPECT_FALSE(std::fabs(foot.x - 100) < 0.01f && std::fabs(foot.z) < 0.01f)
        << "a post on the corner";
}

TEST(FenceGeometryTest, TooFewPointsGiveNothing) {
  for (const FenceModelInput& input : {Line({}), Line({{5, 0, 5}}), Straight(8)}) {
    const FenceLayout layout = Build(input);
    EXPECT_TRUE(layout.spans.empty());
    EXPECT_EQ(layout.PostCount(), 0);
    EXPECT_FALSE(FenceLayoutBounds(layout, 0).IsValid());
  }
}

TEST(FenceGeometryTest, BoardsAreSpreadEvenlyBetweenThePosts) {
  FenceModelInput input = Straight(96);
  input.boardSpacing = 1;
  input.boardWidth = 6;
  const FenceLayout layout = Build(input);
  ASSERT_EQ(layout.parts.size(), 1u);
  const std::vector<Matrix4>& boards = layout.parts[0].boards;
  // floor((96 - 1 - 3.5) / 7) boards with equal gaps.
  ASSERT_EQ(boards.size(), 13u);
  const float gap = (92.5f - 78.0f) / 14.0f;
  // The first board's left edge sits at L x (1.75 / L + gap / (L - 3.5)).
  EXPECT_NEAR(BoardCorner(boards[0]).x, 1.75f + 96.0f * gap / 92.5f, 0.001f);
  for (size_t i = 1; i < boards.size(); ++i)
    EXPECT_NEAR(BoardCorner(boards[i]).x - BoardCorner(boards[i - 1]).x, gap + 6.0f, 0.001f);
  // Each board reaches from its base to the board height.
  const Point3 top = TransformCoord(Point3(0, 72, 0), boards[0]);
  EXPECT_NEAR(top.y, 72.0f, 0.001f);
}

TEST(FenceGeometryTest, ShortSpansGetPostsAndRailsButNoBoards) {
  // Spans of 96 and 9: the second is shorter than 3.5 + spacing + width.
  const FenceLayout layout = Build(Straight(105));
  ASSERT_EQ(layout.parts.size(), 2u);
  EXPECT_FALSE(layout.parts[1].posts.empty());
  EXPECT_FALSE(layout.parts[1].rails.empty());
  EXPECT_TRUE(layout.parts[1].boards.empty());
}

TEST(FenceGeometryTest, RailsStandAtTheirOffsetsOrAtHalfHeight) {
  struct Case {
    int rails;
    int style;
    float offset;
    std::vector<float> heights;
    bool boards;
  };
  const Case cases[] = {
      // The inset is the offset plus half a post.
      {2, 0, 8, {9.75f, 62.25f}, true},
      {3, 0, 8, {9.75f, 36.0f, 62.25f}, true},
      // One rail sits at half the post height whatever the offset.
      {1, 0, 20, {36.0f}, true},
      {0, 0, 8, {}, true},
      // Ranch rails carry no boards.
      {2, 1, 8, {9.75f, 62.25f}, false},
      // An offset beyond half the height puts both at the foot plus inset.
      {2, 0, 50, {51.75f, 51.75f}, true},
  };
  for (const Case& c : cases) {
    FenceModelInput input = Straight(96);
    input.numRails = c.rails;
    input.railStyle = c.style;
    input.railOffset = c.offset;
    const FenceLayout layout = Build(input);
    const std::vector<Matrix4>& rails = layout.parts[0].rails;
    ASSERT_EQ(rails.size(), c.heights.size()) << "rails " << c.rails;
    for (size_t i = 0; i < rails.size(); ++i) {
      EXPECT_NEAR(rails[i].GetTranslation().y, c.heights[i], 0.001f);
      // The rail model's 72 along x runs from post centre to post centre.
      const Point3 end = TransformCoord(Point3(72, 0, 0), rails[i]);
      EXPECT_NEAR(end.x, 96.0f, 0.01f);
      EXPECT_NEAR(end.z, 0.0f, 0.01f);
    }
    EXPECT_EQ(layout.parts[0].boards.empty(), !c.boards) << "rails " << c.rails;
  }
}

TEST(FenceGeometryTest, BoardsStandOnTheChosenSide) {
  // Along +x the first side is +z.
  struct Case {
    bool switchSides;
    bool shadowBox;
    std::vector<float> sides;
  };
  const Case cases[] = {
      {false, false, {1.25f, 1.25f, 1.25f}},
      {true, false, {-1.25f, -1.25f, -1.25f}},
      // Shadow box boards alternate, whatever the switch says.
      {false, true, {-1.25f, 1.25f, -1.25f}},
      {true, true, {-1.25f, 1.25f, -1.25f}},
  };
  for (const Case& c : cases) {
    FenceModelInput input = Straight(96);
    input.switchSides = c.switchSides;
    input.shadowBox = c.shadowBox;
    const FenceLayout layout = Build(input);
    const std::vector<Matrix4>& boards = layout.parts[0].boards;
    ASSERT_GE(boards.size(), c.sides.size());
    for (size_t i = 0; i < c.sides.size(); ++i)
      EXPECT_NEAR(BoardCorner(boards[i]).z, c.sides[i], 0.001f) << "board " << i;
  }
}

TEST(FenceGeometryTest, GatesLeaveOpeningsOfTheirWidthAndHalfAPostEachSide) {
  FenceModelInput input = Straight(300);
  input.openings.push_back({0, 0.5f, 36.0f});
  const FenceLayout layout = Build(input);
  const std::vector<float> ends = SpanEndsX(layout);
  const std::vector<float> expected = {96, 130.25f, 169.75f, 265.75f, 300};
  ASSERT_EQ(ends.size(), expected.size());
  for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], expected[i], 0.01f);
  ASSERT_TRUE(layout.spans[2].opening);
  EXPECT_TRUE(layout.parts[2].boards.empty());
  EXPECT_TRUE(layout.parts[2].rails.empty());
  // Posts stand against both edges of the gate.
  EXPECT_NEAR(Foot(layout.parts[2].posts[0]).x, 130.25f, 0.01f);
  EXPECT_NEAR(Foot(layout.parts[3].posts[0]).x, 169.75f, 0.01f);
  EXPECT_NEAR(layout.builtLength, 300 - 39.5f, 0.01f);
}

TEST(FenceGeometryTest, OpeningsStopAtTheirSegmentEnds) {
  struct Case {
    FenceOpening opening;
    std::vector<Point3> points;
    std::vector<uint8_t> flags;
  };
  const float half = (36 + 3.5f) / 100 * 0.5f;
  const Case cases[] = {
      // Near the segment's end the opening is cut at the next point.
      {{0, 0.95f, 36},
       {{0, 0, 0}, {(0.95f - half) * 100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 100}},
       {0, 1, 0, 0, 0}},
      // A segment that is not in the line, or one without length, is left
      // alone.
      {{7, 0.5f, 36}, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, {0, 0, 0}},
      {{-1, 0.5f, 36}, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<Point3> points = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}};
    std::vector<uint8_t> flags;
    InsertGateOpenings({c.opening}, points, flags);
    ASSERT_EQ(points.size(), c.points.size()) << "segment " << c.opening.segment;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.points[i].x, 0.01f);
      EXPECT_NEAR(points[i].z, c.points[i].z, 0.01f);
    }
    EXPECT_EQ(flags, c.flags);
  }
  std::vector<Point3> doubled = {{0, 0, 0}, {0, 0, 0}, {0, 0, 100}};
  std::vector<uint8_t> flags;
  InsertGateOpenings({{0, 0.5f, 36}}, doubled, flags);
  EXPECT_EQ(doubled.size(), 3u);
  EXPECT_EQ(flags, std::vector<uint8_t>(3, 0));
}

TEST(FenceGeometryTest, AClosedFenceGetsNoEndPostUnlessItEndsInAnOpening) {
  const std::vector<Point3> square = {{0, 0, 0}, {96, 0, 0}, {96, 0, 96}, {0, 0, 96}, {0, 0, 0}};
  const FenceLayout closed = Build(Line(square));
  EXPECT_TRUE(closed.closed);
  ASSERT_EQ(closed.spans.size(), 4u);
  EXPECT_EQ(closed.PostCount(), 4);

  FenceModelInput gated = Line(square);
  gated.openings.push_back({3, 0.9f, 36});
  const FenceLayout withGate = Build(gated);
  ASSERT_TRUE(withGate.spans.back().opening);
  EXPECT_EQ(withGate.PostCount(), static_cast<int>(withGate.spans.size()) + 1);
}

TEST(FenceGeometryTest, SteppedBaysAreLevelAtTheirHighestGround) {
  FenceModelInput input = Straight(192);
  input.ground = [](const Point3& p) { return p.x * 0.1f; };
  input.stepped = true;
  const FenceLayout layout = Build(input);
  ASSERT_EQ(layout.spans.size(), 2u);
  EXPECT_NEAR(layout.spans[0].top, 9.6f, 0.001f);
  EXPECT_NEAR(layout.spans[1].top, 19.2f, 0.001f);
  // A post stands on the ground and reaches the post height above the
  // higher bay beside it; the open end's post stands at the last level.
  ASSERT_EQ(layout.parts[0].posts.size(), 1u);
  EXPECT_NEAR(Foot(layout.parts[0].posts[0]).y, 0.0f, 0.001f);
  EXPECT_NEAR(PostHeightOf(layout.parts[0].posts[0]), 81.6f, 0.01f);
  EXPECT_NEAR(Foot(layout.parts[1].posts[0]).y, 9.6f, 0.001f);
  EXPECT_NEAR(PostHeightOf(layout.parts[1].posts[0]), 72 + 19.2f - 9.6f, 0.01f);
  ASSERT_EQ(layout.parts[1].posts.size(), 2u);
  EXPECT_NEAR(Foot(layout.parts[1].posts[1]).y, 19.2f, 0.001f);
  EXPECT_NEAR(PostHeightOf(layout.parts[1].posts[1]), 72.0f, 0.01f);
  // Boards stand level on the bay.
  for (const Matrix4& board : layout.parts[1].boards)
    EXPECT_NEAR(BoardCorner(board).y, 19.2f, 0.001f);

  input.stepped = false;
  const FenceLayout sloping = Build(input);
  const std::vector<Matrix4>& boards = sloping.parts[0].boards;
  ASSERT_GE(boards.size(), 2u);
  // Sloping boards follow the ground from post to post.
  for (const Matrix4& board : boards)
    EXPECT_NEAR(BoardCorner(board).y, BoardCorner(board).x * 0.1f, 0.01f);
}

TEST(FenceGeometryTest, TheHighestGroundAlongIsSampledEveryInch) {
  const FenceGround bump = [](const Point3& p) { return std::fabs(p.x - 50) < 1 ? 10.0f : 0.0f; };
  EXPECT_FLOAT_EQ(MaxGroundAlong({0, 0, 0}, {100, 0, 0}, bump), 10.0f);
  // The end counts with its own height.
  EXPECT_FLOAT_EQ(MaxGroundAlong({0, 0, 0}, {20, 4, 0}, bump), 4.0f);
  EXPECT_FLOAT_EQ(MaxGroundAlong({3, 0, 3}, {3, 7, 3}, bump), 7.0f);
  // Over a very long bay the samples are spread evenly: a bump near its
  // end is still found, and the walk stays short.
  int asked = 0;
  const FenceGround far = [&asked](const Point3& p) {
    ++asked;
    return p.x > 9e8f ? 10.0f : 0.0f;
  };
  EXPECT_FLOAT_EQ(MaxGroundAlong({0, 0, 0}, {1e9f, 0, 0}, far), 10.0f);
  EXPECT_LE(asked, kFenceMostGroundSamples);
}

TEST(FenceGeometryTest, EndlessLinesOfDamagedDesignsAreBuiltWithinBounds) {
  struct Case {
    const char* name;
    std::vector<Point3> line;
    bool stepped;
  };
  const Case cases[] = {
      {"a line of a thousand million inches", {{0, 0, 0}, {1e9f, 0, 0}}, false},
      {"the same, stepping with the ground", {{0, 0, 0}, {1e9f, 0, 0}}, true},
      {"a short line far from the origin", {{1e10f, 0, 0}, {1e10f + 5000, 0, 0}}, false},
  };
  const FenceGround slope = [](const Point3& p) { return p.x * 1e-9f; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FenceModelInput input = Line(c.line);
    input.stepped = c.stepped;
    input.ground = slope;
    input.boardWidth = 6;
    input.boardSpacing = 1;
    const FenceLayout layout = Build(input);
    ASSERT_FALSE(layout.spans.empty());
    // Rounding at these sizes may add a few leftover bays.
    EXPECT_LE(layout.spans.size(), static_cast<size_t>(kFenceMostSpans) + 10);
    EXPECT_LE(layout.BoardCount(), kFenceMostBoards);
    // The posts still run the whole line.
    EXPECT_EQ(layout.spans.back().end.x, c.line.back().x);
  }
  // An ordinary fence keeps its spacing.
  EXPECT_EQ(Build(Straight(960)).spans.size(), 10u);
  EXPECT_FLOAT_EQ(BoundedSpanLength({{0, 0, 0}, {960, 0, 0}}, false, 96), 96.0f);
  EXPECT_FLOAT_EQ(BoundedSpanLength({{0, 0, 0}, {2e6f, 0, 0}}, false, 96), 100.0f);
}

TEST(FenceGeometryTest, CapsSitOnEveryPostTop) {
  FenceModelInput input = Straight(192);
  input.caps = true;
  input.postHeight = 60;
  const FenceLayout layout = Build(input);
  ASSERT_EQ(layout.caps.size(), 3u);
  for (const Matrix4& cap : layout.caps) EXPECT_NEAR(cap.GetTranslation().y, 60.0f, 0.001f);
  EXPECT_NEAR(layout.caps[2].GetTranslation().x, 192.0f, 0.001f);
}

TEST(FenceGeometryTest, ThePickShapeFollowsThePostTopsRaisedByTheElevation) {
  const FenceLayout layout = Build(Straight(192));
  ASSERT_EQ(layout.pickFeet.size(), 3u);
  MeshBuilder pick(true);
  BuildFencePickMesh(layout, 10.0f, pick);
  // Both faces of the wall and the top strip for each of the two bays.
  EXPECT_EQ(pick.TriangleCount(), 12u);
  float top = -1000, bottom = 1000, width = 0;
  for (const Vertex& v : pick.Vertices()) {
    top = std::max(top, v.y);
    bottom = std::min(bottom, v.y);
    width = std::max(width, std::fabs(v.z));
  }
  EXPECT_FLOAT_EQ(top, 82.0f);
  EXPECT_FLOAT_EQ(bottom, 10.0f);
  EXPECT_FLOAT_EQ(width, 12.0f);

  const BoundingBox box = FenceLayoutBounds(layout, 10.0f);
  EXPECT_NEAR(box.max.y, 82.0f, 0.01f);
  EXPECT_NEAR(box.min.x, -1.75f, 0.01f);
  EXPECT_NEAR(box.max.x, 193.75f, 0.01f);
}
