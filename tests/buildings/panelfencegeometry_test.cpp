// The panel fence's layout: how a line is cut into panel spans (straight
// runs, corners, short leftovers, closed lines), how gate openings are cut
// into it, which posts each joint shows, how panels step on slopes and
// posts reach the ground, how a panel model is fitted, the pick shape and
// where a gate sits on its segment.

#include "objects/buildings/panelfencegeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "geometry/curve.h"
#include "geometry/meshstorage.h"
#include "objects/buildings/fencegeometry.h"

namespace {

// Ground heights given by a function of the plan position (paving mode).
class FakeGround : public SurfaceHeightSource {
 public:
  explicit FakeGround(std::function<float(float, float)> height)
      : height_(std::move(height)), previous_(GetSurfaceHeightSource()) {
    SetSurfaceHeightSource(this);
  }
  ~FakeGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int mode) const override {
    return mode == 2 ? height_(p.x, p.z) : 0.0f;
  }

 private:
  std::function<float(float, float)> height_;
  const SurfaceHeightSource* previous_;
};

float PlanLength(const PanelSpan& span) {
  return std::hypot(span.end.x - span.start.x, span.end.z - span.start.z);
}

std::vector<int32_t> Ids(size_t count) {
  std::vector<int32_t> ids;
  for (size_t i = 0; i < count; ++i) ids.push_back(500 + static_cast<int32_t>(i));
  return ids;
}

void ExpectNear(const Point3& a, const Point3& b, float tolerance = 0.001f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(PanelSpans, StraightRunsAndLeftovers) {
  FakeGround flat([](float, float) { return 0.0f; });
  struct Case {
    const char* name;
    std::vector<Point3> line;
    float width;
    std::vector<float> lengths;
  };
  const Case cases[] = {
      {"full panels then the rest", {{0, 0, 0}, {100, 0, 0}}, 48, {48, 48, 4}},
      {"exactly two panels", {{0, 0, 0}, {96, 0, 0}}, 48, {48, 48}},
      {"shorter than one panel", {{0, 0, 0}, {30, 0, 0}}, 48, {30}},
      {"a leftover of 2 gets nothing", {{0, 0, 0}, {50, 0, 0}}, 48, {48}},
      {"each corner ends its run", {{0, 0, 0}, {60, 0, 0}, {60, 0, 60}}, 48, {48, 12, 48, 12}},
      {"a damaged width still walks", {{0, 0, 0}, {3, 0, 0}}, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PanelSpan> spans =
        SplitIntoPanelSpans(c.line, false, c.width, std::vector<uint8_t>(c.line.size(), 0));
    ASSERT_EQ(spans.size(), c.lengths.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_NEAR(PlanLength(spans[i]), c.lengths[i], 0.001f) << "span " << i;
      EXPECT_FALSE(spans[i].gap);
    }
  }
}

TEST(PanelSpans, ShortLeftoverBeforeACornerCutsTheCorner) {
  FakeGround flat([](float, float) { return 0.0f; });
  // 97.5 to the corner: two panels, then 1.5 inches that get no panel; the
  // next panel starts where the walk stands and heads for the next point.
  const std::vector<Point3> line = {{0, 0, 0}, {97.5f, 0, 0}, {97.5f, 0, 100}};
  const std::vector<PanelSpan> spans =
      SplitIntoPanelSpans(line, false, 48, std::vector<uint8_t>(3, 0));
  ASSERT_GE(spans.size(), 3u);
  ExpectNear(spans[2].start, Point3(96, 0, 0));
  Point3 d = spans[2].end - spans[2].start;
  Point3 towards = Point3(97.5f, 0, 100) - spans[2].start;
  d.Normalize();
  towards.Normalize();
  ExpectNear(d, towards);
  ExpectNear(spans.back().end, Point3(97.5f, 0, 100));
}

TEST(PanelSpans, StandOnTheHighestGroundAlongTheirStretch) {
  // Ground rising 1 inch every 10 along x, with a bump at x = 20 to 21.
  FakeGround ground([](float x, float) { return (x >= 20 && x < 21) ? 30.0f : x * 0.1f; });
  const std::vector<Point3> line = {{0, 0, 0}, {96, 0, 0}};
  const std::vector<PanelSpan> spans =
      SplitIntoPanelSpans(line, false, 48, std::vector<uint8_t>(2, 0));
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_FLOAT_EQ(spans[0].base, 30.0f);  // the bump, sampled every inch
  EXPECT_NEAR(spans[1].base, 9.6f, 0.001f);
  EXPECT_NEAR(spans[1].start.y, 4.8f, 0.001f);
  EXPECT_NEAR(spans[1].end.y, 9.6f, 0.001f);
}

TEST(PanelLayout, JointsShowTheHigherPanelsPostAndPostsReachTheGround) {
  FakeGround slope([](float x, float) { return x * 0.1f; });
  const std::vector<Point3> line = {{0, 0, 0}, {192, 0, 0}};
  const PanelFenceLayout layout = LayoutPanelFence(line, Ids(2), 96, 48, 4, {});
  ASSERT_EQ(layout.panels.size(), 2u);
  const PanelPlacement& low = layout.panels[0];
  const PanelPlacement& high = layout.panels[1];
  EXPECT_TRUE(low.startPost);
  EXPECT_FALSE(low.endPost) << "the lower panel gives its post up at the joint";
  EXPECT_TRUE(high.startPost);
  EXPECT_TRUE(high.endPost);
  EXPECT_NEAR(high.start.y, 19.2f, 0.001f);
  EXPECT_NEAR(high.lowGround, 9.6f, 0.001f);
  EXPECT_NEAR(layout.planLength, 192.0f, 0.01f);

  // The higher panel's start post: its foot goes down to the low ground.
  PanelPiecePlacement post;
  ASSERT_TRUE(PlanPanelPiece(PanelPieceRole::kStartPost, high, 96, 48, post));
  EXPECT_TRUE(post.stretch);
  EXPECT_NEAR(post.drop, 9.6f, 0.001f);
  std::vector<Vertex> vertices = {{0, 19.2f, 0, 0, 1, 0, 0, 0}, {0, 19.2f + 48, 0, 0, 1, 0, 0, 0}};
  ApplyPieceHeights(post, vertices);
  EXPECT_NEAR(vertices[0].y, 9.6f, 0.001f);
  EXPECT_NEAR(vertices[1].y, 67.2f, 0.001f);
  // The lower panel's hidden end post is not placed at all.
  EXPECT_FALSE(PlanPanelPiece(PanelPieceRole::kEndPost, low, 96, 48, post));
}

TEST(PanelLayout, EndlessLinesOfDamagedDesignsGetWiderPanels) {
  FakeGround flat([](float, float) { return 0.0f; });
  const std::vector<Point3> lines[] = {
      {{0, 0, 0}, {1e9f, 0, 0}},
      {{1e10f, 0, 0}, {1e10f + 5000, 0, 0}},
  };
  for (const std::vector<Point3>& line : lines) {
    const PanelFenceLayout layout = LayoutPanelFence(line, Ids(line.size()), 72, 72, 4, {});
    ASSERT_FALSE(layout.spans.empty());
    // Rounding at these sizes may add a few leftover panels.
    EXPECT_LE(layout.spans.size(), static_cast<size_t>(kFenceMostSpans) + 10);
    EXPECT_EQ(layout.spans.back().end.x, line.back().x);
  }
}

TEST(PanelLayout, EqualPanelsGiveTheJointToTheLaterOne) {
  FakeGround flat([](float, float) { return 0.0f; });
  const PanelFenceLayout layout = LayoutPanelFence({{0, 0, 0}, {200, 0, 0}}, Ids(2), 96, 48, 4, {});
  ASSERT_EQ(layout.panels.size(), 3u);
  EXPECT_FALSE(layout.panels[0].endPost);
  EXPECT_TRUE(layout.panels[1].startPost);
  EXPECT_FALSE(layout.panels[1].endPost);
  EXPECT_TRUE(layout.panels[2].startPost);
  EXPECT_TRUE(layout.panels[2].endPost);
}

TEST(PanelLayout, LastPanelIsCutAndItsEndPostMovesBack) {
  FakeGround flat([](float, float) { return 0.0f; });
  const PanelFenceLayout layout = LayoutPanelFence({{0, 0, 0}, {100, 0, 0}}, Ids(2), 48, 40, 4, {});
  ASSERT_EQ(layout.panels.size(), 3u);
  const PanelPlacement& last = layout.panels[2];
  EXPECT_NEAR(last.length, 4.0f, 0.001f);

  PanelPiecePlacement infill;
  ASSERT_TRUE(PlanPanelPiece(PanelPieceRole::kInfill, last, 48, 40, infill));
  EXPECT_TRUE(infill.clip);
  EXPECT_FLOAT_EQ(infill.clipX, 4.0f);
  PanelPiecePlacement end;
  ASSERT_TRUE(PlanPanelPiece(PanelPieceRole::kEndPost, last, 48, 40, end));
  EXPECT_FALSE(end.clip);
  // The end post of the panel model stands at x = 48: it lands on the
  // line's end at x = 100.
  Point3 post(48, 0, 0);
  end.matrix.TransformPoints(&post, 1);
  ExpectNear(post, Point3(100, 0, 0));
  // A full panel is neither cut nor moved.
  PanelPiecePlacement full;
  ASSERT_TRUE(PlanPanelPiece(PanelPieceRole::kInfill, layout.panels[0], 48, 40, full));
  EXPECT_FALSE(full.clip);
}

TEST(PanelLayout, PanelsFollowTheHeadingOfTheLine) {
  FakeGround flat([](float, float) { return 0.0f; });
  const PanelFenceLayout layout =
      LayoutPanelFence({{10, 0, 10}, {10, 0, 58}}, Ids(2), 48, 40, 4, {});
  ASSERT_EQ(layout.panels.size(), 1u);
  PanelPiecePlacement piece;
  ASSERT_TRUE(PlanPanelPiece(PanelPieceRole::kEndPost, layout.panels[0], 48, 40, piece));
  Point3 end(48, 0, 0);
  piece.matrix.TransformPoints(&end, 1);
  ExpectNear(end, Point3(10, 0, 58));
}

TEST(PanelLayout, ClosedFenceHasPostsAtBothEndsOfTheClosingJoint) {
  FakeGround flat([](float, float) { return 0.0f; });
  const std::vector<Point3> square = {{0, 0, 0}, {96, 0, 0}, {96, 0, 96}, {0, 0, 96}, {0, 0, 0}};
  const PanelFenceLayout layout = LayoutPanelFence(square, Ids(5), 96, 48, 4, {});
  EXPECT_TRUE(layout.closed);
  ASSERT_EQ(layout.panels.size(), 4u);
  EXPECT_TRUE(layout.panels.front().startPost);
  EXPECT_TRUE(layout.panels.back().endPost);
  EXPECT_NEAR(layout.planLength, 384.0f, 0.01f);
  // The pick shape runs along every span and back to the start.
  ASSERT_EQ(layout.pickPoints.size(), 5u);
  ExpectNear(layout.pickPoints.back(), Point3(0, 0, 0));
}

TEST(GateGaps, OpeningsAreCutIntoTheLine) {
  struct Case {
    const char* name;
    std::vector<PanelGateOpening> gates;
    std::vector<float> xs;      // the cut line's x positions
    std::vector<uint8_t> gaps;  // its flags
  };
  const Case cases[] = {
      {"no gate", {}, {0, 200, 200}, {0, 0, 0}},
      {"a gate on the first segment", {{500, 0.5f, 36}}, {0, 80, 120, 200, 200}, {0, 1, 0, 0, 0}},
      {"a gate naming no point cuts nothing", {{777, 0.5f, 36}}, {0, 200, 200}, {0, 0, 0}},
      {"an opening is held to its segment", {{500, 0.02f, 36}}, {0, 0, 24, 200, 200},
       {0, 1, 0, 0, 0}},
      {"overlapping openings alternate", {{500, 0.4f, 36}, {500, 0.5f, 36}},
       {0, 60, 80, 100, 120, 200, 200}, {0, 1, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> line = {{0, 0, 0}, {200, 0, 0}, {200, 0, 100}};
    std::vector<uint8_t> gaps;
    InsertGateGaps(c.gates, line, Ids(3), gaps, 4);
    ASSERT_EQ(line.size(), c.xs.size());
    ASSERT_EQ(gaps, c.gaps);
    for (size_t i = 0; i < line.size(); ++i) EXPECT_NEAR(line[i].x, c.xs[i], 0.001f) << i;
  }
}

TEST(GateGaps, AGateOnASegmentWithoutLengthCutsNothing) {
  std::vector<Point3> line = {{0, 0, 0}, {0, 0, 0}, {100, 0, 0}};
  std::vector<uint8_t> gaps;
  InsertGateGaps({{500, 0.5f, 36}}, line, Ids(3), gaps, 4);
  EXPECT_EQ(line.size(), 3u);
  EXPECT_EQ(gaps, (std::vector<uint8_t>{0, 0, 0}));
  for (const Point3& p : line) EXPECT_TRUE(std::isfinite(p.x));
}

TEST(GateGaps, AnOpeningIsOneSpanWithTallPostsBesideIt) {
  // The ground under the opening is 10 inches higher than elsewhere.
  FakeGround ground([](float x, float) { return (x > 80 && x < 120) ? 10.0f : 0.0f; });
  const PanelFenceLayout layout =
      LayoutPanelFence({{0, 0, 0}, {200, 0, 0}}, Ids(2), 48, 40, 4, {{500, 0.5f, 36}});
  int gaps = 0;
  for (const PanelSpan& span : layout.spans) {
    if (!span.gap) continue;
    ++gaps;
    EXPECT_NEAR(PlanLength(span), 40.0f, 0.001f);
    EXPECT_FLOAT_EQ(span.base, 10.0f);
  }
  EXPECT_EQ(gaps, 1);
  ASSERT_EQ(layout.panels.size(), 4u);
  const PanelPlacement& before = layout.panels[1];
  const PanelPlacement& after = layout.panels[2];
  EXPECT_TRUE(before.endPost);
  EXPECT_TRUE(after.startPost);
  EXPECT_FLOAT_EQ(before.endPostHeight, 50.0f);
  EXPECT_FLOAT_EQ(after.startPostHeight, 50.0f);
  // The raised post still reaches the ground at its foot.
  PanelPiecePlacement post;
  ASSERT_TRUE(PlanPanelPiece(PanelPieceRole::kEndPost, before, 48, 40, post));
  EXPECT_FLOAT_EQ(post.raise, 10.0f);
  EXPECT_TRUE(post.stretch);
  EXPECT_FLOAT_EQ(post.drop, 10.0f);
  EXPECT_NEAR(layout.planLength, 160.0f, 0.01f);
}

TEST(PanelFit, NativeSizesAndTheFitMatrix) {
  PanelMeasure measure;
  // Posts 4 wide centred at 0 and 96, the panel 52 tall.
  measure.bounds = BoundingBox(Point3(-2, 0, -2), Point3(98, 52, 2));
  measure.hasStartPost = true;
  measure.startPost = BoundingBox(Point3(-2, 0, -2), Point3(2, 52, 2));
  measure.postSlice = BoundingBox(Point3(-2, 25.5f, -2), Point3(2, 26.5f, 2));

  PanelFit native = FitPanelModel(measure, 0, 0);
  EXPECT_FLOAT_EQ(native.nativeWidth, 96.0f);
  EXPECT_FLOAT_EQ(native.nativeHeight, 52.0f);
  EXPECT_FLOAT_EQ(native.width, 96.0f);
  EXPECT_FLOAT_EQ(native.height, 52.0f);
  EXPECT_FLOAT_EQ(native.postWidth, 4.0f);
  Point3 corners[2] = {{0, 0, 0}, {96, 52, 0}};
  native.root.TransformPoints(corners, 2);
  ExpectNear(corners[0], Point3(0, 0, 0));
  ExpectNear(corners[1], Point3(96, 52, 0));

  // Half as wide and twice as tall: the posts stay centred on the ends.
  PanelFit fitted = FitPanelModel(measure, 48, 104);
  EXPECT_FLOAT_EQ(fitted.postWidth, 2.0f);
  Point3 ends[2] = {{0, 52, 0}, {96, 0, 0}};
  fitted.root.TransformPoints(ends, 2);
  ExpectNear(ends[0], Point3(0, 104, 0));
  ExpectNear(ends[1], Point3(48, 0, 0));

  // Without a start post the whole width is the panel's and posts have no
  // width; a model with no geometry counts as one inch.
  PanelMeasure bare;
  bare.bounds = BoundingBox(Point3(0, 0, 0), Point3(60, 0.5f, 1));
  PanelFit plain = FitPanelModel(bare, 0, 0);
  EXPECT_FLOAT_EQ(plain.nativeWidth, 60.0f);
  EXPECT_FLOAT_EQ(plain.nativeHeight, 1.0f);
  EXPECT_FLOAT_EQ(plain.postWidth, 0.0f);
  PanelMeasure flat;
  flat.bounds = BoundingBox(Point3(5, 0, 0), Point3(5, 40, 2));
  EXPECT_FLOAT_EQ(FitPanelModel(flat, 0, 0).nativeWidth, 1.0f);
  PanelFit empty = FitPanelModel(PanelMeasure(), 0, 0);
  EXPECT_FLOAT_EQ(empty.nativeWidth, 1.0f);
  EXPECT_TRUE(std::isfinite(empty.root.m[0]));
}

TEST(PanelFit, PostSliceIsHalfAnInchAtMidHeight) {
  float planes[2][4];
  PostSlicePlanes(BoundingBox(Point3(-2, 0, -2), Point3(2, 50, 2)), planes);
  auto keeps = [&](float y) {
    for (const auto& p : planes)
      if (p[1] * y + p[3] < 0) return false;
    return true;
  };
  EXPECT_TRUE(keeps(25.0f));
  EXPECT_TRUE(keeps(25.4f));
  EXPECT_FALSE(keeps(24.9f));
  EXPECT_FALSE(keeps(25.6f));
}

TEST(PanelPieces, RolesComeFromThePartNames) {
  EXPECT_EQ(PanelPieceRoleOf(QStringLiteral("post_a")), PanelPieceRole::kStartPost);
  EXPECT_EQ(PanelPieceRoleOf(QStringLiteral("POST_B")), PanelPieceRole::kEndPost);
  EXPECT_EQ(PanelPieceRoleOf(QStringLiteral("panel")), PanelPieceRole::kInfill);
  EXPECT_EQ(PanelPieceRoleOf(QStringLiteral("post_ab")), PanelPieceRole::kInfill);
}

TEST(PanelPick, QuadsBothWaysAndATopStrip) {
  MeshBuilder builder(false);
  BuildPanelFencePickMesh(builder, {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}}, {50, 50, 50});
  // Two windings of the side and the strip; the repeated point adds no
  // side (its faces have no area) and no strip.
  EXPECT_EQ(builder.TriangleCount(), 6u);
  BoundingBox box;
  box.Clear();
  for (const Vertex& v : builder.Vertices()) box.Extend(Point3(v.x, v.y, v.z));
  EXPECT_FLOAT_EQ(box.min.z, -12.0f);
  EXPECT_FLOAT_EQ(box.max.z, 12.0f);
  EXPECT_FLOAT_EQ(box.max.y, 50.0f);
}

TEST(PanelGate, KeptAwayFromTheSegmentEndsAndOnTheGround) {
  FakeGround ground([](float x, float) { return x < 30 ? 6.0f : 2.0f; });
  struct Case {
    const char* name;
    float position;
    float expected;  // corrected fraction
  };
  const Case cases[] = {
      {"1 inch from the corner", 1.0f / 200.0f, 20.0f / 200.0f},
      {"in the middle", 0.5f, 0.5f},
      {"past the far end", 1.2f, 180.0f / 200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float position = c.position;
    const Matrix4 m = PanelGateMatrix({0, 0, 0}, {200, 0, 0}, position, 36, 36, 1, 3);
    EXPECT_NEAR(position, c.expected, 0.0001f);
    const Point3 centre = m.GetTranslation();
    EXPECT_NEAR(centre.x, c.expected * 200, 0.01f);
    EXPECT_NEAR(centre.z, 0.0f, 0.01f);
  }
  // Near the start the highest ground under the gate is 6, plus the
  // elevation 3.
  float position = 0.0f;
  EXPECT_NEAR(PanelGateMatrix({0, 0, 0}, {200, 0, 0}, position, 36, 36, 1, 3).GetTranslation().y,
              9.0f, 0.001f);
  // A gate narrower than its model stands on the ground under its own
  // edges (18 inches either side of its centre at x = 20), not under
  // points scaled in a second time.
  FakeGround ridge([](float x, float) { return (x > 30 && x < 40) ? 6.0f : 2.0f; });
  position = 0.1f;
  EXPECT_NEAR(PanelGateMatrix({0, 0, 0}, {200, 0, 0}, position, 36, 72, 1, 0).GetTranslation().y,
              6.0f, 0.001f);
  // A segment without length places the gate at its start.
  position = 0.5f;
  const Matrix4 none = PanelGateMatrix({5, 0, 5}, {5, 0, 5}, position, 36, 36, 1, 0);
  EXPECT_FLOAT_EQ(position, 0.0f);
  EXPECT_TRUE(std::isfinite(none.GetTranslation().x));
}

}  // namespace
