// The drawable working outline: measures and caches, nearest points and
// picks, splitting at gaps, resampling, clipping and the drawing paths.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/shape.h"
#include "render/drawpolyline.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

// Four sides of 10, so the perimeter is 40 closed and 30 open. A segment takes the number of the
// point it starts from, which makes the closing segment, (0, 0, 10) back to the origin, number 3.
// Many expected values below rest on these numbers.
const std::vector<Point3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

// Passes no records, so the outline has no gaps; tests that need gaps call SetPoints themselves
// with a tag list.
DrawPolyline Make(const std::vector<Point3>& points, bool closed) {
  DrawPolyline line;
  line.SetPoints(points, closed);
  return line;
}

// Records every line and plan curve drawn.
class LineRecorder : public DrawTarget {
 public:
  // The order of the first four fields matters: both recording methods fill them by position. Line
  // calls leave closed and lit false, and plan curves get kind 0.
  struct Call {
    bool planCurve = false;
    std::vector<Point3> points;
    uint32_t colour = 0;
    int kind = 0;
    bool closed = false;
    bool lit = false;
  };
  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePerspective; }
  Point2 Project(const Point3& world) const override { return {world.x, world.z}; }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Project(world);
    return 0;
  }
  // Reports the same small rectangle for each non-empty list, whatever the matrix, and false only
  // when there are no points.
  bool ProjectPointsRect(const Matrix4&, const Point3*, int count, int,
                         ScreenRect& out) const override {
    out = ScreenRect(0, 0, 10, 10);
    return count > 0;
  }
  void DrawLines(const Point3* points, int count, uint32_t colour, int kind) override {
    // The points are copied, so a record stays valid after the caller reuses or frees its buffer
    // for the next batch.
    calls.push_back({false, std::vector<Point3>(points, points + count), colour, kind});
  }
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool lit,
                     uint32_t colour) override {
    Call call{true, std::vector<Point3>(points, points + count), colour, 0};
    call.closed = closed;
    call.lit = lit;
    calls.push_back(call);
  }
  // This and the other empty overrides leave no record, so the call counts in the tests cover
  // lines and plan curves only.
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  std::vector<Call> calls;
};

// The resolver is a free function that is given just the context, so it finds the current test's
// recorder through this pointer. It is null outside the drawing fixture.
LineRecorder* g_recorder = nullptr;
DrawTarget* ResolveRecorder(RenderContext&) { return g_recorder; }

// A main view looking down +z with an orthographic projection of one pixel
// per unit: world (x, y) lands on pixel (400 + x, 300 - y).
class FlatView : public MainViewSource {
 public:
  FlatView() {
    projection_.viewport = ScreenRect(0, 0, 800, 600);
    OrthoMatrixLH(projection_.projection, 800.0f, 600.0f, 0.1f, 1000.0f);
    // The product is stored, not worked out on demand, so it has to be formed after the projection
    // is set. The view matrix keeps the value it was constructed with.
    projection_.viewProjection = projection_.view * projection_.projection;
  }
  int ActiveCameraSlot() const override { return 2; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
};

// Routes drawing to a fresh recorder for each test. The resolver is global state, so the previous
// one is put back in TearDown, and only then is the pointer cleared: the recorder's resolver is
// not left installed with a null target.
class DrawPolylineDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder = &recorder;
    previous_ = SetDrawTargetResolver(&ResolveRecorder);
  }
  void TearDown() override {
    SetDrawTargetResolver(previous_);
    g_recorder = nullptr;
  }
  LineRecorder recorder;
  RenderContext context;

 private:
  DrawTargetResolver previous_ = nullptr;
};

// Builds one record per tag, with the other two fields zero. In these tests a tag of -1 makes the
// segment that starts at its point a gap.
std::vector<CurveSampleInfo> Tags(const std::vector<int32_t>& tags) {
  std::vector<CurveSampleInfo> out;
  for (int32_t tag : tags) out.push_back({tag, 0.0f, 0});
  return out;
}

// GetLength counts gap segments as well, while GetPlanLength leaves them out. With the third point
// tagged -1, the side from (10, 0, 10) to (0, 0, 10) drops out: 40 in full, 30 in plan.
TEST(DrawPolylineMeasures, LengthsOfOpenClosedAndGappedOutlines) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<int32_t> tags;  // empty: no records
    float length;
    float planLength;
  };
  const std::vector<Case> cases = {
      {"closed", true, {}, 40.0f, 40.0f},
      {"open", false, {}, 30.0f, 30.0f},
      {"closed, third point a gap", true, {0, 1, -1, 3}, 40.0f, 30.0f},
      {"closed, last point a gap skips the closing segment", true, {0, 1, 2, -1}, 40.0f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawPolyline line;
    const std::vector<CurveSampleInfo> tags = Tags(c.tags);
    // An empty tag list is passed as null, so those cases run with no records at all instead of an
    // empty list of them.
    line.SetPoints(kSquare, c.closed, c.tags.empty() ? nullptr : &tags);
    EXPECT_FLOAT_EQ(line.GetLength(), c.length);
    EXPECT_FLOAT_EQ(line.GetPlanLength(), c.planLength);
  }
}

TEST(DrawPolylineMeasures, HeightChangesTheLengthButNotThePlanLength) {
  DrawPolyline line = Make({{0, 0, 0}, {3, 0, 0}}, false);
  EXPECT_FLOAT_EQ(line.GetPlanLength(), 3.0f);
  // Both points move to y 7, so the segment stays level and its length in space is still 3.
  line.SetHeight(7.0f);
  EXPECT_EQ(line.Points()[1].y, 7.0f);
  EXPECT_FLOAT_EQ(line.GetLength(), 3.0f);
  // The bounds are asked for after the move and must follow it: a y range of 7 to 7 has no
  // thickness and is widened by half a unit each way, to 6.5 and 7.5.
  EXPECT_FLOAT_EQ(line.GetBounds().min.y, 6.5f);
  EXPECT_FLOAT_EQ(line.GetBounds().max.y, 7.5f);
}

TEST(DrawPolylineMeasures, BoundsWidenNarrowAxes) {
  DrawPolyline flat = Make(kSquare, true);
  // Only the y axis is widened, from 0..0 to -0.5..0.5; x and z already span 10 and keep their
  // exact limits.
  const BoundingBox& box = flat.GetBounds();
  EXPECT_FLOAT_EQ(box.min.y, -0.5f);
  EXPECT_FLOAT_EQ(box.max.y, 0.5f);
  EXPECT_FLOAT_EQ(box.min.x, 0.0f);
  EXPECT_FLOAT_EQ(box.max.z, 10.0f);

  DrawPolyline empty;
  // With no points the box is inverted, its minimum above its maximum, so a caller can't take it
  // for a real box at the origin.
  EXPECT_GT(empty.GetBounds().min.x, empty.GetBounds().max.x);
}

TEST(DrawPolylineMeasures, PointsAlongTheLine) {
  DrawPolyline closed = Make(kSquare, true);
  DrawPolyline open = Make(kSquare, false);
  struct Case {
    const DrawPolyline* line;
    float distance;
    Point3 expected;
  };
  // A distance of 15 uses up the first side and goes 5 along the second, giving (10, 0, 5). On the
  // closed square, 35 lies 5 into the closing side, giving (0, 0, 5). Negative distances are held
  // at the first point.
  const std::vector<Case> cases = {
      {&open, 0.0f, {0, 0, 0}},    {&open, 15.0f, {10, 0, 5}},   {&open, 31.0f, {0, 0, 10}},
      {&closed, 35.0f, {0, 0, 5}}, {&closed, 50.0f, {0, 0, 10}},  // beyond the end: the last point
                                                                  // of the list
      {&open, -3.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const Point3 p = c.line->PointAtDistance(c.distance);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f);
  }
  // With no points there is nothing to hold to, and the result is a default point.
  EXPECT_EQ(DrawPolyline().PointAtDistance(3.0f), Point3());
}

TEST(DrawPolylineMeasures, ContainsPointOnlyInsideClosedOutlines) {
  const std::vector<Point3> ell = {{0, 0, 0}, {10, 0, 0}, {10, 0, 4},
                                   {4, 0, 4}, {4, 0, 10}, {0, 0, 10}};
  DrawPolyline closedEll = Make(ell, true);
  // The height of 5 plays no part: the test is made in plan, on x and z.
  EXPECT_TRUE(closedEll.ContainsPoint({2, 5, 8}));
  EXPECT_TRUE(closedEll.ContainsPoint({8, 0, 2}));
  EXPECT_FALSE(closedEll.ContainsPoint({8, 0, 8}));  // in the notch
  EXPECT_FALSE(Make(ell, false).ContainsPoint({2, 0, 2}));
  // Two points enclose no area, so even a point lying on the line between them is not inside.
  EXPECT_FALSE(Make({{0, 0, 0}, {1, 0, 1}}, true).ContainsPoint({0.5f, 0, 0.5f}));
}

// A record list is taken only when it has one entry per point. Three records for four points are
// dropped whole, not padded, and each lookup then gives -1.
TEST(DrawPolylineMeasures, RecordsKeptOnlyOnePerPoint) {
  DrawPolyline line;
  const std::vector<CurveSampleInfo> shortList = Tags({1, 2, 3});
  line.SetPoints(kSquare, true, &shortList);
  EXPECT_TRUE(line.Attributes().empty());
  EXPECT_EQ(line.GetAttribute(0), -1);

  std::vector<CurveSampleInfo> full = Tags({5, 6, 7, 8});
  full[2].t = 0.25f;
  line.SetPoints(kSquare, true, &full);
  float t = -1.0f;
  EXPECT_EQ(line.GetAttribute(2, &t), 7);
  EXPECT_EQ(t, 0.25f);
  // An index past either end gives -1, the same value that marks a gap here, so the return value
  // alone does not tell the two apart.
  EXPECT_EQ(line.GetAttribute(4), -1);
  EXPECT_EQ(line.GetAttribute(-1), -1);
}

TEST(DrawPolylineMeasures, OutlineConversionKeepsPointsAndRecords) {
  Polyline outline;
  const std::vector<CurveSampleInfo> tags = Tags({0, 1, -1, 3});
  outline.SetPoints(kSquare, true, &tags);
  DrawPolyline line;
  line.FromOutline(outline);
  EXPECT_EQ(line.Points(), kSquare);
  // The plan length below is 30, not 40, which shows that the gap at the third point came across
  // with the points.
  EXPECT_TRUE(line.IsClosed());
  EXPECT_FLOAT_EQ(line.GetPlanLength(), 30.0f);
  Polyline back;
  line.ToOutline(back);
  EXPECT_EQ(back.points, kSquare);
  ASSERT_EQ(back.attributes.size(), 4u);
  EXPECT_EQ(back.attributes[2].tag, -1);
}

TEST(DrawPolylineNearest, NearestPointOverSegments) {
  Point3 nearest;
  // Starts at a value no result would have, so the -1 below shows that the call resets the segment
  // even when it finds none.
  int segment = 7;
  // An open single point has no segment.
  EXPECT_EQ(Make({{1, 0, 1}}, false).NearestPoint({4, 0, 5}, nearest, segment), kFarValue);
  EXPECT_EQ(segment, -1);
  // Closed, it is one segment of length 0.
  EXPECT_FLOAT_EQ(Make({{1, 0, 1}}, true).NearestPoint({4, 0, 5}, nearest, segment), 5.0f);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(DrawPolyline().NearestPoint({0, 0, 0}, nearest, segment), kFarValue);

  DrawPolyline square = Make(kSquare, true);
  // The point lies 2 to the left of the side at x = 0, which exists only because the outline is
  // closed.
  EXPECT_FLOAT_EQ(square.NearestPoint({-2, 0, 5}, nearest, segment), 2.0f);
  EXPECT_EQ(segment, 3);  // the closing segment
  EXPECT_EQ(nearest, Point3(0, 0, 5));
  // Equally near to segments 0 and 3 at the corner: the first wins.
  EXPECT_FLOAT_EQ(square.NearestPoint({-1, 0, -1}, nearest, segment), std::sqrt(2.0f));
  EXPECT_EQ(segment, 0);
}

TEST(DrawPolylineNearest, NearestToLineAndPicksInTheMainView) {
  FakeApp app;
  FlatView view;
  // The main view is global and this one is a local, so the previous view must be set again before
  // the test returns; a fatal assertion added in between would skip that.
  MainViewSource* previous = SetMainView(&view);
  // A line at z = 10 along x; the pick ray runs down z.
  DrawPolyline line = Make({{0, 0, 10}, {20, 0, 10}}, false);
  Point3 onRay;
  Point3 onLine;
  int segment = -1;
  // The ray passes over the line at x 5, z 10 with y 3, while the line is at y 0, so they are 3
  // apart.
  EXPECT_FLOAT_EQ(line.NearestToLine({5, 3, 0}, {5, 3, 100}, onRay, onLine, segment), 3.0f);
  EXPECT_EQ(segment, 0);
  EXPECT_NEAR(onLine.x, 5.0f, 1e-4f);

  PickContext pick;
  struct Case {
    float rayY;
    float tolerance;
    bool hit;
  };
  // One pixel per unit: 3 units off is 9 squared pixels.
  for (const Case& c : std::vector<Case>{{3, 64, true}, {3, 9, false}, {9, 64, false}}) {
    SCOPED_TRACE(c.rayY);
    pick.Init({5, c.rayY, 0}, {5, c.rayY, 100}, 0, nullptr, nullptr, nullptr, 1);
    Point3 point;
    int hitSegment = -1;
    // The tolerance is in squared pixels and excludes its own value: 3 off gives 9, which is
    // within 64 but not within 9, and 9 off gives 81, beyond 64. A hit returns the plain distance,
    // not the squared one.
    const float d = line.PickDistance(pick, {5, c.rayY, 100}, point, hitSegment, c.tolerance);
    if (c.hit) {
      EXPECT_FLOAT_EQ(d, c.rayY);
      EXPECT_EQ(hitSegment, 0);
      EXPECT_NEAR(point.x, 5.0f, 1e-4f);
    } else {
      EXPECT_EQ(d, kFarValue);
    }
  }
  Point3 nearest;
  // The last argument is a squared limit too, and is also exclusive: 2 off gives 4, under 16, but
  // 4 off gives exactly 16 and is refused with kFarValue. A limit of 0 switches the check off.
  EXPECT_FLOAT_EQ(line.NearestPointOut({5, 2, 10}, nearest, segment, 16.0f), 2.0f);
  EXPECT_EQ(line.NearestPointOut({5, 4, 10}, nearest, segment, 16.0f), kFarValue);
  EXPECT_FLOAT_EQ(line.NearestPointOut({5, 4, 10}, nearest, segment, 0.0f), 4.0f);
  SetMainView(previous);
}

TEST(DrawPolylineSplit, SplitAtGapsByCurve) {
  // Two curves bridged by gap points, as a shape's outline with a hole.
  const std::vector<Point3> points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10},
                                      {2, 0, 2}, {4, 0, 2},  {4, 0, 4},   {2, 0, 4}};
  // The second curve's tags start at 65536, so the upper 16 bits of a tag tell the curves apart
  // and the lower bits count the points within one.
  const int32_t c1 = 1 << 16;
  const std::vector<CurveSampleInfo> tags = Tags({0, 1, 2, -1, c1 + 0, c1 + 1, c1 + 2, -1});
  DrawPolyline line;
  line.SetPoints(points, true, &tags);
  std::vector<std::vector<Point3>> loops;
  line.SplitAtGaps(loops);
  // The points tagged -1, at indices 3 and 7, each end a loop and are left out of it, so eight
  // points become two loops of three.
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].size(), 3u);
  EXPECT_EQ(loops[1], (std::vector<Point3>{{2, 0, 2}, {4, 0, 2}, {4, 0, 4}}));

  // The same tags on an open outline split nothing: all eight points come back as one loop, the
  // gap points included.
  line.SetPoints(points, false, &tags);
  line.SplitAtGaps(loops);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), points.size());

  // The list still holds a loop from the call before, so this also shows that the output is
  // cleared when there is nothing to split.
  DrawPolyline().SplitAtGaps(loops);
  EXPECT_TRUE(loops.empty());
}

// The step count is length over spacing, held to the maximum but never below 4. For a length of
// 10, spacing 5 would give 2 steps and is raised to 4, so 5 points; a maximum of 3 is overruled in
// the same way. The closed square takes 40 / 5 = 8 steps and gives 8 points, as the ninth would
// repeat the first.
TEST(DrawPolylineResample, StepsFollowSpacingAndLimits) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    bool closed;
    float spacing;
    int maximum;
    size_t count;
  };
  const std::vector<Case> cases = {
      {"spacing 1", {{0, 0, 0}, {10, 0, 0}}, false, 1.0f, 100, 11},
      {"spacing 5 takes 4 steps", {{0, 0, 0}, {10, 0, 0}}, false, 5.0f, 100, 5},
      {"maximum 3 takes 4 steps", {{0, 0, 0}, {10, 0, 0}}, false, 1.0f, 3, 5},
      {"maximum 8", {{0, 0, 0}, {10, 0, 0}}, false, 1.0f, 8, 9},
      {"closed square, closing point not repeated", kSquare, true, 5.0f, 100, 8},
      {"one point", {{0, 0, 0}}, false, 1.0f, 100, 0},
      {"empty", {}, true, 1.0f, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a stray point, so the cases that expect 0 also prove that the output is emptied.
    std::vector<Point3> out{{99, 99, 99}};
    Make(c.points, c.closed).Resample(out, c.spacing, c.maximum);
    EXPECT_EQ(out.size(), c.count);
    if (c.name == std::string("spacing 1")) {
      for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i].x, float(i), 1e-4f);
    }
  }
}

TEST(DrawPolylineResample, GapSegmentsAreLeftOut) {
  // The segment from the second point is a gap: nothing strictly inside it
  // is emitted.
  const std::vector<Point3> points = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
  const std::vector<CurveSampleInfo> tags = Tags({0, -1, 2, 3});
  DrawPolyline line;
  line.SetPoints(points, false, &tags);
  std::vector<Point3> out;
  // The gap runs from x 10 to 20. The check below stays half a unit inside it, so points at its
  // two ends are allowed, and the last check shows that sampling goes on beyond the gap to the
  // end.
  line.Resample(out, 1.0f, 100);
  ASSERT_FALSE(out.empty());
  for (const Point3& p : out) EXPECT_FALSE(p.x > 10.5f && p.x < 19.5f) << p.x;
  EXPECT_NEAR(out.back().x, 30.0f, 1e-3f);
}

TEST(DrawPolylineClip, ClipsClosedAndOpenLines) {
  // The kept side is where x - 5 is not negative.
  const Plane keepRight(1, 0, 0, -5);  // x >= 5
  DrawPolyline square;
  const std::vector<CurveSampleInfo> tags = Tags({0, 1, 2, 3});
  square.SetPoints(kSquare, true, &tags);
  // Copied before the clip, so the later comparison is with the old values and not with the
  // outline's current box.
  const BoundingBox before = square.GetBounds();
  square.ClipToPlanes(&keepRight, 1);
  // The two corners at x 0 give way to cuts at (5, 0, 0) and (5, 0, 10). That leaves a 5 by 10
  // rectangle, hence the length of 30. The records are dropped with the clip, so gap information
  // does not survive it.
  EXPECT_EQ(square.Count(), 4);
  EXPECT_TRUE(square.Attributes().empty());
  EXPECT_FLOAT_EQ(square.GetLength(), 30.0f);
  // The bounds keep what they held.
  EXPECT_EQ(square.GetBounds().min.x, before.min.x);

  DrawPolyline open = Make({{0, 0, 0}, {10, 0, 0}}, false);
  open.ClipToPlanes(&keepRight, 1);
  EXPECT_EQ(open.Points(), (std::vector<Point3>{{5, 0, 0}, {10, 0, 0}}));

  const Plane keepFarAway(1, 0, 0, -100);
  // When no point is on the kept side the outline ends up empty, and its length must drop to 0 as
  // well.
  DrawPolyline gone = Make(kSquare, true);
  gone.ClipToPlanes(&keepFarAway, 1);
  EXPECT_EQ(gone.Count(), 0);
  EXPECT_EQ(gone.GetLength(), 0.0f);
  // No planes: the points stay.
  DrawPolyline kept = Make(kSquare, true);
  kept.ClipToPlanes(nullptr, 0);
  EXPECT_EQ(kept.Count(), 4);
}

TEST(DrawPolylineCurves, LineCurvesFlattenToTheirCorners) {
  DrawPolyline line;
  line.SetFromCurve(kSquare, nullptr, true, 0);
  EXPECT_TRUE(line.IsClosed());
  // Without point kinds only a lower bound is checked, as flattening may add samples between the
  // corners. There must still be one record per point.
  EXPECT_GE(line.Count(), 4);
  EXPECT_EQ(line.Attributes().size(), line.Points().size());

  const std::vector<int32_t> lineKinds(4, kPointLine);
  line.SetFromCurve(kSquare, &lineKinds, false, 0);
  EXPECT_FALSE(line.IsClosed());
  EXPECT_NEAR(line.GetLength(), 30.0f, 1e-3f);
}

TEST(DrawPolylineCurves, KeepHeightsHoldsEachRunAtItsCurvePoint) {
  Curve curve;
  const std::vector<int32_t> kinds(3, kPointLine);
  // Heights run 0, 5, 0 along x. The two outlines below come from the same curve with the same
  // arguments except the last flag, so a difference in height is due to that flag.
  curve.SetFromPositions({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}}, &kinds, false, kFacingLeave);
  DrawPolyline held;
  held.TessellateCurve(curve, 0, false, kFarValue, 4, kFarValue, true);
  DrawPolyline free;
  free.TessellateCurve(curve, 0, false, kFarValue, 4, kFarValue, false);
  ASSERT_GT(held.Count(), 3);
  // Holding the heights must not change the sampling, only the y values, and the loop below relies
  // on this to compare the two by index.
  ASSERT_EQ(held.Count(), free.Count());
  EXPECT_FALSE(held.IsClosed());
  EXPECT_EQ(held.Attributes().size(), held.Points().size());
  bool between = false;
  for (int i = 0; i < held.Count(); ++i) {
    const float y = held.Points()[i].y;
    EXPECT_TRUE(y == 0.0f || y == 5.0f) << y;
    // Each sample keeps the height of the last curve point before it.
    EXPECT_EQ(y, held.Points()[i].x < 10.0f ? 0.0f : (held.Points()[i].x < 20.0f ? 5.0f : y));
    const float freeY = free.Points()[i].y;
    // Notes whether the free outline has a sample part way up a slope. Without one, the held
    // heights would prove nothing.
    between = between || (freeY > 0.0f && freeY < 5.0f);
  }
  EXPECT_TRUE(between);
}

TEST_F(DrawPolylineDrawing, ColouredLinesBatchAtAHundredPoints) {
  std::vector<Point3> points;
  for (int i = 0; i < 250; ++i) points.push_back({float(i), 1.0f, 0.0f});
  // Each batch starts by repeating the last point of the one before, so the line has no break
  // between them: 100 points, then 1 repeated and 99 new, then 1 repeated and the 51 left, which
  // makes 52.
  Make(points, false).DrawColoured(context, 0xFF00FF00u, nullptr, kFarValue);
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[0].points.size(), 100u);
  EXPECT_EQ(recorder.calls[1].points.size(), 100u);
  EXPECT_EQ(recorder.calls[2].points.size(), 52u);
  EXPECT_EQ(recorder.calls[1].points.front(), recorder.calls[0].points.back());
  EXPECT_EQ(recorder.calls[2].points.back().x, 249.0f);
  EXPECT_EQ(recorder.calls[0].kind, 64);
  EXPECT_EQ(recorder.calls[0].colour, 0xFF00FF00u);

  // Closed, lifted and moved: the closing segment on its own, kind 66.
  recorder.calls.clear();
  const Matrix4 shift = Matrix4::Translation(100, 0, 0);
  // The height of 5 replaces the points' own y and the matrix adds 100 to x, so the closing
  // segment runs from (100, 5, 10) to (100, 5, 0). Passing kFarValue instead leaves the heights
  // alone.
  Make(kSquare, true).DrawColoured(context, 1, &shift, 5.0f);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].points.size(), 4u);
  EXPECT_EQ(recorder.calls[1].points, (std::vector<Point3>{{100, 5, 10}, {100, 5, 0}}));
  EXPECT_EQ(recorder.calls[0].kind, 66);

  recorder.calls.clear();
  // A single closed point draws nothing, although NearestPoint treats it as a segment of length 0.
  Make({{0, 0, 0}}, true).DrawColoured(context, 1, nullptr, kFarValue);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(DrawPolylineDrawing, ColouredRunsBreakAtGaps) {
  DrawPolyline line;
  const std::vector<CurveSampleInfo> tags = Tags({0, -1, 2, 3});
  line.SetPoints(kSquare, true, &tags);
  line.DrawColoured(context, 1, nullptr, kFarValue);
  ASSERT_EQ(recorder.calls.size(), 2u);
  // The gap point ends the first run; the rest closes back to the start.
  EXPECT_EQ(recorder.calls[0].points, (std::vector<Point3>{{0, 0, 0}, {10, 0, 0}}));
  EXPECT_EQ(recorder.calls[1].points, (std::vector<Point3>{{10, 0, 10}, {0, 0, 10}, {0, 0, 0}}));

  // A last point that is a gap gets no closing segment.
  recorder.calls.clear();
  const std::vector<CurveSampleInfo> lastGap = Tags({0, 1, 2, -1});
  // Here the gap falls on the closing segment itself, so the run through all four points is
  // unbroken and is the only call.
  line.SetPoints(kSquare, true, &lastGap);
  line.DrawColoured(context, 1, nullptr, kFarValue);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].points.size(), 4u);
}

TEST_F(DrawPolylineDrawing, PlanOutlinesSplitAtGaps) {
  const int32_t c1 = 1 << 16;
  const std::vector<Point3> points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {5, 0, 5}, {6, 0, 5}};
  // No tag here is -1: the split comes from the change of curve between 2 and c1, giving outlines
  // of three and two points.
  const std::vector<CurveSampleInfo> tags = Tags({0, 1, 2, c1, c1 + 1});
  DrawPolyline line;
  line.SetPoints(points, true, &tags);
  line.DrawPlanOutline(context, true, 0xFFFFFFFFu);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_TRUE(recorder.calls[0].planCurve);
  EXPECT_TRUE(recorder.calls[0].closed);
  EXPECT_TRUE(recorder.calls[0].lit);
  EXPECT_EQ(recorder.calls[1].points.size(), 2u);

  recorder.calls.clear();
  // An open outline goes out as a single plan curve, with closed passed on as false.
  Make(kSquare, false).DrawPlanOutline(context, false, 2);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_FALSE(recorder.calls[0].closed);
  EXPECT_EQ(recorder.calls[0].points.size(), 4u);
}

TEST(DrawPolylineGdi, PointsRoundHalfAwayFromZero) {
  struct Case {
    float x;
    float z;
    ScreenPoint expected;
  };
  // Halves go outwards on both signs: -0.5 becomes -1, -1.5 becomes -2, and 2.5 becomes 3, not the
  // even 2. The point's z becomes the screen's y, and its height of 7 is ignored.
  for (const Case& c :
       std::vector<Case>{{-0.5f, 0.5f, {-1, 1}}, {1.49f, -1.5f, {1, -2}}, {2.5f, 0.0f, {3, 0}}}) {
    EXPECT_EQ(DrawPolyline::GdiPoint({c.x, 7.0f, c.z}, kIdentityMatrix), c.expected);
  }
  // The matrix is applied before rounding: (1, 1) in plan scaled by 10 and 20 gives (10, 20).
  EXPECT_EQ(DrawPolyline::GdiPoint({1, 0, 1}, Matrix4::Scaling(10, 1, 20)), ScreenPoint(10, 20));
}

TEST(DrawPolylineGdi, ClosedOutlinesAreFilledAndOutlined) {
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read or the image is filled again.
    QPainter painter(&image);
    Make({{10, 0, 10}, {50, 0, 10}, {50, 0, 50}, {10, 0, 50}}, true)
        .DrawGdi(painter, kIdentityMatrix);
  }
  EXPECT_EQ(image.pixelColor(30, 30), QColor(0xA0, 0xB6, 0xD1));
  // This pixel lies on the outline's top side, so the black line has to show over the fill.
  EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(10, 30), QColor(Qt::black));  // the closing side
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));

  image.fill(Qt::white);
  {
    QPainter painter(&image);
    Make({{10, 0, 10}, {50, 0, 10}, {50, 0, 50}}, false).DrawGdi(painter, kIdentityMatrix);
    Make({{10, 0, 10}}, true).DrawGdi(painter, kIdentityMatrix);  // too short: nothing
  }
  // The pixel (45, 20) is inside the triangle the three points would make, so a fill would colour
  // it; (30, 30), checked last, is on the diagonal where a closing line would run.
  EXPECT_EQ(image.pixelColor(45, 20), QColor(Qt::white));  // not filled
  EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white));  // no closing line
}

}  // namespace
