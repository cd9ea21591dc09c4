/*
 * Builds small shapes from points with known coordinates, runs an editing operation on them, and
 * compares the resulting points, selection and undo bytes with values worked out by hand.
 * Sub-objects are addressed by ids that pack shape, curve and point index, so for curve 0 of shape
 * 0 a point's id is simply its index. The undo tests follow one path: copy the curves, let the
 * operation fill a record, hand that record back to the shape and compare with the copy. The
 * fixture installs a flag object that the shape consults for point-edit mode, and tests flip that
 * flag to switch between editing the selection and editing the whole shape.
 */
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/arccurves.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"

namespace {

// Point i lies at x = i * step on the x axis, so with the default step Row(3) gives x = 0, 10 and
// 20. Many expected values below rest on this spacing. A count of 0 gives an empty vector.
std::vector<Point3> Row(int count, float step = 10.0f) {
  std::vector<Point3> points;
  for (int i = 0; i < count; ++i) points.push_back({i * step, 0, 0});
  return points;
}

// The points are given in the frame of the matrix, not in world coordinates. The kinds vector is
// sized from the points so that the two stay parallel, and straight segments keep the expected
// positions easy to work out.
void SetLines(Shape& shape, const std::vector<Point3>& points, bool closed,
              const Matrix4& matrix = Matrix4()) {
  shape.SetFromPoints(matrix, points, std::vector<int32_t>(points.size(), kPointLine), closed);
}

// Appends straight to the shape's curve list, so the new curve's index, as used in
// MakeSubObjectId, is the number of curves there were before. The handles are updated after the
// kinds are overwritten because they depend on the kind.
void AddCurve(Shape& shape, const std::vector<Point3>& points, bool closed) {
  auto curve = std::make_unique<Curve>();
  curve->SetFromPositions(points, nullptr, closed, kFacingLeave);
  for (CurvePoint& p : curve->points) p.kind = kPointLine;
  curve->UpdateHandles();
  shape.curves.push_back(std::move(curve));
}

// The tolerance applies to each axis separately, not to the distance, so a failure names the axis
// that is off.
void ExpectPointNear(const Point3& actual, const Point3& expected, float tolerance = 0.001f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares within a small tolerance, since restored points may have been through float arithmetic.
// It does not look at the curve's id counter; a test that cares about nextId has to check it
// separately.
bool SamePoints(const Curve& a, const Curve& b) {
  // The counts must match before the loop, which indexes both point lists with the same i.
  if (a.Count() != b.Count() || a.closed != b.closed) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!a.points[i].IsNear(b.points[i], 0.0001f, 0.0001f)) return false;
  return true;
}

// The scene's point-edit flag as the shape reads it.
class EditFlags : public ShapeSceneFlags {
 public:
  bool IsPointEditMode() const override { return pointEdit; }
  // Starts false, and googletest builds a new fixture for each test, so no test inherits
  // point-edit mode from another. Within one test the value persists until it is changed.
  bool pointEdit = false;
};

class ShapeEditTest : public ::testing::Test {
 protected:
  // The shape code is left holding a pointer to a member of this fixture. TearDown puts the
  // earlier pointer back before the fixture is destroyed; otherwise the pointer would outlive the
  // flags it refers to.
  void SetUp() override { previous_ = SetShapeSceneFlags(&flags_); }
  void TearDown() override { SetShapeSceneFlags(previous_); }

  EditFlags flags_;
  const ShapeSceneFlags* previous_ = nullptr;
};

// An L of two legs of 20 meeting at a right corner at (0, 0, 20).
std::vector<Point3> RightCorner() { return {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}}; }

}  // namespace

// ---- Point kinds.

TEST_F(ShapeEditTest, BezierKindMakesTheHandlesCollinearWithTheirMeanLength) {
  Shape shape(0);
  // The point sits at the origin, so the handle positions are also their offsets. The in handle
  // has length sqrt(8) = 2.828 and the out handle 4, which gives a mean of 3.414 for both.
  CurvePoint p({0, 0, 0}, {-2, 0, 2}, {4, 0, 0}, kPointBezierCorner);
  shape.ApplyPointKind(kPointBezier, p);
  EXPECT_EQ(p.kind, kPointBezier);
  const float mean = (std::sqrt(8.0f) + 4.0f) / 2.0f;
  EXPECT_NEAR(p.inHandle.Length(), mean, 0.0001f);
  EXPECT_NEAR(p.outHandle.Length(), mean, 0.0001f);
  ExpectPointNear(p.inHandle, p.outHandle * -1.0f);

  // With a height index the handle heights go into the parameters, measured
  // through the transform.
  shape.SetHeightOptions(0, 1, 2, -100, 100, false);
  shape.xform = Matrix4::Scaling(1, 2, 1);
  // Offsets are taken from the point's own height and then scaled by 2 in y: the in handle gives
  // (3 - 1) * 2 = 4 and the out handle (0 - 1) * 2 = -2.
  CurvePoint q({0, 1, 0}, {-1, 3, 0}, {1, 0, 0}, kPointBezierCorner);
  shape.ApplyPointKind(kPointBezierCorner, q);
  EXPECT_FLOAT_EQ(q.params[1], 4.0f);
  EXPECT_FLOAT_EQ(q.params[2], -2.0f);
}

// -1 stands for no point to ask and -2 for points that disagree; only the disagreement yields an
// empty text. In point-edit mode the unselected points do not count, which is why 2, 3, 2 is
// uniform when points 0 and 2 are selected.
TEST_F(ShapeEditTest, CommonKindAndItsText) {
  struct Case {
    const char* name;
    int points;
    std::vector<int32_t> kinds;
    bool pointEdit;
    std::vector<int> selected;
    int32_t common;
    QString text;
  };
  const std::vector<Case> cases = {
      {"no points", 0, {}, false, {}, -1, QStringLiteral("-1")},
      {"all alike", 3, {2, 2, 2}, false, {}, 2, QStringLiteral("2")},
      {"mixed", 3, {2, 3, 2}, false, {}, -2, QString()},
      {"selected alike", 3, {2, 3, 2}, true, {0, 2}, 2, QStringLiteral("2")},
      {"nothing selected", 3, {2, 3, 2}, true, {}, -1, QStringLiteral("-1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape(1);
    if (c.points > 0) shape.SetFromPoints(Matrix4(), Row(c.points), c.kinds, false);
    // The shape has id 1, so the ids must carry the shape number; a bare index would refer to
    // shape 0.
    for (int i : c.selected) shape.SelectSubObject(MakeSubObjectId(1, 0, i), true);
    flags_.pointEdit = c.pointEdit;
    EXPECT_EQ(shape.GetCommonPointKind(), c.common);
    QString text;
    ShapeUndoData undo;
    shape.GetPointKindText(text, undo);
    EXPECT_EQ(text, c.text);
    // The record covers every point of the shape, whatever is selected and whether or not the
    // kinds agree.
    EXPECT_EQ(undo.size(), c.points * kPointKindRecordSize);
  }
}

// Point 0 is unselected and point 2 already has the requested kind, so point 1 is the one that
// makes the first call report a change.
TEST_F(ShapeEditTest, SettingKindsInPointEditModeChangesSelectedPointsOnly) {
  Shape shape(0);
  shape.SetFromPoints(Matrix4(), Row(3), {kPointLine, kPointLine, kPointSpline}, false);
  flags_.pointEdit = true;
  shape.SelectSubObject(1, true);
  shape.SelectSubObject(2, true);
  EXPECT_TRUE(shape.SetPointKindText(QStringLiteral("1"), nullptr));
  EXPECT_EQ(shape.curves[0]->points[0].kind, kPointLine);
  EXPECT_EQ(shape.curves[0]->points[1].kind, kPointSpline);
  // Nothing left to change, and kinds that do not exist are refused.
  EXPECT_FALSE(shape.SetPointKind(kPointSpline, false));
  EXPECT_FALSE(shape.SetPointKindText(QStringLiteral("7"), nullptr));
  // Outside point-edit mode every point changes.
  flags_.pointEdit = false;
  // Points 1 and 2 are still selected here, yet point 0 changes too: outside point-edit mode the
  // selection is ignored.
  EXPECT_TRUE(shape.SetPointKind(kPointBezierCorner, false));
  for (const CurvePoint& p : shape.curves[0]->points) EXPECT_EQ(p.kind, kPointBezierCorner);
}

TEST_F(ShapeEditTest, KindUndoRecordPutsEveryPointBack) {
  Shape shape(2);
  SetLines(shape, Row(4), false);
  shape.multiCurve = true;
  AddCurve(shape, Row(2), false);
  QString text;
  ShapeUndoData undo;
  shape.GetPointKindText(text, undo);
  // Four points in the first curve and two in the second make six records of fixed size, stored
  // back to back. The first four bytes hold the id of the shape they came from, which lets another
  // shape refuse them.
  ASSERT_EQ(undo.size(), 6 * kPointKindRecordSize);
  int32_t storedShape = -1;
  std::memcpy(&storedShape, undo.data(), 4);
  EXPECT_EQ(storedShape, 2);
  // These are copies by value, because the edits that follow change the curves in place.
  std::vector<Curve> before = {*shape.curves[0], *shape.curves[1]};

  shape.SetPointKind(kPointBezier, true);
  // Moves a point as well as changing kinds, to show that the record restores positions too. An
  // empty text together with a record is what asks for the restore.
  shape.curves[0]->points[1].position.x = 55;
  EXPECT_TRUE(shape.SetPointKindText(QString(), &undo));
  EXPECT_TRUE(SamePoints(*shape.curves[0], before[0]));
  EXPECT_TRUE(SamePoints(*shape.curves[1], before[1]));

  // A record of another shape, or of a broken size, is refused.
  Shape other(1);
  SetLines(other, Row(4), false);
  EXPECT_FALSE(other.SetPointKindText(QString(), &undo));
  // One byte short, so the size is no longer a whole number of records.
  ShapeUndoData broken(undo.begin(), undo.end() - 1);
  EXPECT_FALSE(shape.SetPointKindText(QString(), &broken));
}

// ---- Point parameters.

TEST_F(ShapeEditTest, CommonParameterAndItsText) {
  Shape empty(0);
  EXPECT_EQ(empty.GetCommonPointParam(0), -9999999.0f);
  QString text;
  ShapeUndoData undo;
  empty.GetPointParamText(0, text, undo);
  EXPECT_EQ(text, QStringLiteral("-9999999.000000"));
  EXPECT_TRUE(undo.empty());

  Shape shape(0);
  SetLines(shape, Row(3), false);
  shape.SetPointParam(4, 2.5f, true);
  // Differs from 2.5 by about 0.000005, which still counts as equal, so the text shows the common
  // value and no undo copy is needed.
  shape.curves[0]->points[1].params[4] = 2.500005f;  // within the tolerance
  shape.GetPointParamText(4, text, undo);
  EXPECT_EQ(text, QStringLiteral("2.500000"));
  EXPECT_TRUE(undo.empty());

  // Mixed values: no text, and an undo copy of every value.
  shape.curves[0]->points[2].params[4] = 7.0f;
  EXPECT_EQ(shape.GetCommonPointParam(4), 9999999.0f);
  shape.GetPointParamText(4, text, undo);
  EXPECT_TRUE(text.isEmpty());
  // One float per point, without a header. The copy keeps the separate values, so the shared 1.25
  // written next can be undone to 2.5 and 7.
  ASSERT_EQ(undo.size(), 3 * sizeof(float));
  EXPECT_TRUE(shape.SetPointParamText(4, QStringLiteral("1.25"), nullptr));
  for (const CurvePoint& p : shape.curves[0]->points) EXPECT_EQ(p.params[4], 1.25f);
  EXPECT_TRUE(shape.SetPointParamText(4, QString(), &undo));
  EXPECT_FLOAT_EQ(shape.curves[0]->points[0].params[4], 2.5f);
  EXPECT_FLOAT_EQ(shape.curves[0]->points[2].params[4], 7.0f);
}

// With segmentData set, parameter 0 describes the segment that starts at a point and is stored on
// that point. Selecting 1 and 2 covers the segment between them and writes to point 1; adding 3
// also covers the next segment and writes to point 2. Point 3 ends the open curve and starts no
// segment, so it keeps 0.
TEST_F(ShapeEditTest, PerSegmentValueNeedsBothEndsSelected) {
  struct Case {
    std::vector<int> selected;
    bool changed;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {{1}, false, {0, 0, 0, 0}},
      {{1, 2}, true, {0, 1, 0, 0}},
      {{1, 2, 3}, true, {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    Shape shape(0);
    shape.segmentData = true;
    SetLines(shape, Row(4), false);
    // Stays true after the loop, so the check on parameter 1 further down runs in point-edit mode
    // as well.
    flags_.pointEdit = true;
    for (int i : c.selected) shape.SelectSubObject(i, true);
    EXPECT_EQ(shape.SetPointParam(0, 1.0f, false), c.changed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shape.curves[0]->points[i].params[0], c.values[i]);
  }
  // Other parameters need no neighbour.
  Shape shape(0);
  shape.segmentData = true;
  SetLines(shape, Row(4), false);
  shape.SelectSubObject(1, true);
  EXPECT_TRUE(shape.SetPointParam(1, 3.0f, false));
  // Writing the value that is already there reports no change.
  EXPECT_FALSE(shape.SetPointParam(1, 3.0f, false));
}

TEST_F(ShapeEditTest, ParameterAlongASegmentAndCycling) {
  Shape shape(1);
  SetLines(shape, Row(2), false);
  const int32_t first = MakeSubObjectId(1, 0, 0);
  const int32_t last = MakeSubObjectId(1, 0, 1);
  shape.curves[0]->points[0].params[3] = 10;
  shape.curves[0]->points[1].params[3] = 20;
  // The second field is the fraction along the segment that starts at the given point: 10 + 0.25 *
  // (20 - 10) = 12.5. With the last argument false the value of the start point comes back
  // unblended.
  EXPECT_FLOAT_EQ(shape.GetPointParam(3, {first, 0.25f, 0}, true), 12.5f);
  EXPECT_FLOAT_EQ(shape.GetPointParam(3, {first, 0.25f, 0}, false), 10.0f);
  // The last point of an open curve has no next point.
  EXPECT_FLOAT_EQ(shape.GetPointParam(3, {last, 0.5f, 0}, true), 20.0f);
  // There is no curve 4, and the lookup answers 0 rather than failing.
  EXPECT_FLOAT_EQ(shape.GetPointParam(3, {MakeSubObjectId(1, 4, 0), 0, 0}, true), 0.0f);

  struct Case {
    float start;
    float returned;
    float stored;
  };
  // Cycling between 0 and 1 steps to the next whole number, so 0.4 gives 1 and -0.5 gives 0. A
  // step past the maximum is stored as the minimum, but the return value is the number before
  // wrapping: from 1 the call returns 2 and stores 0.
  for (const Case& c : std::vector<Case>{{0, 1, 1}, {1, 2, 0}, {0.4f, 1, 1}, {-0.5f, 0, 0}}) {
    shape.curves[0]->points[0].params[5] = c.start;
    EXPECT_EQ(shape.CyclePointParam(5, first, 0, 1), c.returned);
    EXPECT_EQ(shape.curves[0]->points[0].params[5], c.stored);
  }
}

// ---- Moving one sub-object.

TEST_F(ShapeEditTest, VerticalDragsChangeHeightParametersWithinTheirRange) {
  const int32_t point = 1;
  // A handle's id is its point's id with extra bits set, so the same index 1 leads to the point or
  // to either of its handles.
  const int32_t in = static_cast<int32_t>(kSubObjectInHandleBits) | 1;
  const int32_t out = static_cast<int32_t>(kSubObjectOutHandleBits) | 1;
  struct Case {
    int32_t id;
    float dy;
    bool invert;
    int param;
    float expected;
  };
  const std::vector<Case> cases = {
      {point, 500, false, 0, 120}, {point, 50, false, 0, 60},  {point, -500, false, 0, 1},
      {point, 5, true, 0, 5},      {in, -500, false, 1, -120}, {out, 30, false, 2, 30},
      {out, 500, false, 2, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Shape shape(0);
    shape.SetFromPoints(Matrix4(), Row(3),
                        {kPointBezierCorner, kPointBezierCorner, kPointBezierCorner}, false);
    shape.SetHeightOptions(0, 1, 2, 1, 120, c.invert);
    shape.curves[0]->points[1].params[0] = 10;
    // The drag is measured from this record of the state before the move, not from the shape's
    // current state.
    auto start = shape.GetSubObjectInfo(c.id);
    ASSERT_NE(start, nullptr);
    // The record is both input and output: its id says which shape is meant, and the call fills in
    // the moved point.
    ShapeSubObjectInfo result = *start;
    shape.TransformSubObject(Matrix4::Translation(0, c.dy, 0), *start, result, false);
    EXPECT_FLOAT_EQ(shape.curves[0]->points[1].params[c.param], c.expected);
    EXPECT_EQ(result.id, c.id);
    EXPECT_EQ(result.point.params[c.param], c.expected);
    // The position does not move.
    EXPECT_EQ(shape.curves[0]->points[1].position, Point3(10, 0, 0));
  }
}

TEST_F(ShapeEditTest, PointMovesAreWorldMovesKeptInTheShapesFrame) {
  Shape shape(0);
  // The shape is turned by a quarter, so a world move along x is a move along z in its own frame.
  // Adding the translation to the stored points directly would push them the wrong way.
  shape.SetFromPoints(Matrix4::RotationY(1.5707964f) * Matrix4::Translation(100, 0, 0), Row(3),
                      {kPointBezierCorner, kPointBezierCorner, kPointBezierCorner}, false);
  CurvePoint& p = shape.curves[0]->points[1];
  p.inHandle = p.position + Point3(-2, 0, 0);
  p.outHandle = p.position + Point3(3, 0, 0);
  // Must come after the handles are set, since the record carries the starting point and handles
  // that the move is applied to.
  auto start = shape.GetSubObjectInfo(1);
  ShapeSubObjectInfo result;
  shape.TransformSubObject(Matrix4::Translation(5, 0, 0), *start, result, false);
  // The point and both handles move 5 along world x.
  auto world = [&](const Point3& q) { return Point3::Transform(q, shape.xform); };
  const CurvePoint& moved = shape.curves[0]->points[1];
  ExpectPointNear(world(moved.position), world(start->point.position) + Point3(5, 0, 0));
  ExpectPointNear(world(moved.inHandle), world(start->point.inHandle) + Point3(5, 0, 0));
  ExpectPointNear(world(moved.outHandle), world(start->point.outHandle) + Point3(5, 0, 0));
}

// The in handle moves from (7, 0, 0) to (12, 0, 2), an offset of (2, 0, 2) from the point. For the
// Bezier kind the out handle takes the negated offset, giving (8, 0, -2), so it also takes on the
// new length and not just the direction. For the corner kind it stays at 13.
TEST_F(ShapeEditTest, HandleMovesKeepBezierHandlesOpposite) {
  struct Case {
    int32_t kind;
    Point3 otherHandle;
  };
  for (const Case& c :
       std::vector<Case>{{kPointBezier, {8, 0, -2}}, {kPointBezierCorner, {13, 0, 0}}}) {
    SCOPED_TRACE(c.kind);
    Shape shape(0);
    shape.SetFromPoints(Matrix4(), Row(3), {c.kind, c.kind, c.kind}, false);
    CurvePoint& p = shape.curves[0]->points[1];
    p.inHandle = {7, 0, 0};
    p.outHandle = {13, 0, 0};
    const int32_t in = static_cast<int32_t>(kSubObjectInHandleBits) | 1;
    auto start = shape.GetSubObjectInfo(in);
    ShapeSubObjectInfo result;
    shape.TransformSubObject(Matrix4::Translation(5, 0, 2), *start, result, false);
    ExpectPointNear(shape.curves[0]->points[1].inHandle, {12, 0, 2});
    ExpectPointNear(shape.curves[0]->points[1].outHandle, c.otherHandle);
    ExpectPointNear(shape.curves[0]->points[1].position, {10, 0, 0});
  }
}

TEST_F(ShapeEditTest, HandlesOnlyTurnsTheHandlesAboutThePoint) {
  Shape shape(0);
  shape.SetFromPoints(Matrix4(), Row(3), {3, 3, 3}, false);
  CurvePoint& p = shape.curves[0]->points[1];
  p.inHandle = {8, 0, 0};
  p.outHandle = {13, 0, 0};
  auto start = shape.GetSubObjectInfo(1);
  ShapeSubObjectInfo result;
  // A quarter turn (with a translation that must not matter).
  Matrix4 turn = Matrix4::RotationY(1.5707964f) * Matrix4::Translation(50, 0, 0);
  // The last argument asks for the handles alone. They lie 2 and 3 from the point, and a turn
  // about the point must preserve those lengths.
  shape.TransformSubObject(turn, *start, result, true);
  const CurvePoint& q = shape.curves[0]->points[1];
  EXPECT_EQ(q.position, Point3(10, 0, 0));
  EXPECT_NEAR(q.inHandle.Distance(q.position), 2.0f, 0.0001f);
  EXPECT_NEAR(q.outHandle.Distance(q.position), 3.0f, 0.0001f);
  // The quarter turn takes the out handle from the x axis to the z axis. The absolute value leaves
  // the sense of rotation open.
  EXPECT_NEAR(std::fabs(q.outHandle.z), 3.0f, 0.0001f);
}

// The starting record belongs to this shape, but the result record names shape 0, and that
// mismatch alone is enough for the call to leave both the shape and the record untouched.
TEST_F(ShapeEditTest, RecordsOfAnotherShapeMoveNothing) {
  Shape shape(1);
  SetLines(shape, Row(3), false);
  auto start = shape.GetSubObjectInfo(MakeSubObjectId(1, 0, 1));
  ShapeSubObjectInfo result;  // id 0: shape 0
  shape.TransformSubObject(Matrix4::Translation(5, 0, 0), *start, result, false);
  EXPECT_EQ(shape.curves[0]->points[1].position, Point3(10, 0, 0));
  EXPECT_EQ(result.id, 0);
}

TEST_F(ShapeEditTest, SetSubObjectInfoReportsAChange) {
  Shape shape(0);
  SetLines(shape, Row(3), false);
  auto info = shape.GetSubObjectInfo(2);
  // Writing back an unmodified record counts as no change.
  EXPECT_FALSE(shape.SetSubObjectInfo(*info));
  info->point.params[6] = 1.0f;
  EXPECT_TRUE(shape.SetSubObjectInfo(*info));
  EXPECT_EQ(shape.curves[0]->points[2].params[6], 1.0f);
  // Curve 3 does not exist, so the record has nowhere to go and is refused.
  info->id = MakeSubObjectId(0, 3, 0);
  EXPECT_FALSE(shape.SetSubObjectInfo(*info));
}

// ---- Transforming curves.

TEST_F(ShapeEditTest, TransformCurvesKeepsPointDataOnItsPoints) {
  // Per-point data (no per-segment flag) must stay on its point through an
  // ordinary move.
  Shape shape(0);
  SetLines(shape, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true);
  // Encodes each corner's own position in its parameter, so (10, 0, 10) gets 1010. The values are
  // all different and are read from the stored points, so the check does not depend on the order
  // in which the curve keeps them.
  for (CurvePoint& p : shape.curves[0]->points) p.params[1] = p.position.x * 100 + p.position.z;
  shape.TransformCurves(Matrix4::Translation(5, 0, 0));
  for (const CurvePoint& p : shape.curves[0]->points)
    EXPECT_FLOAT_EQ(p.params[1], (p.position.x - 5) * 100 + p.position.z);
}

// Mirroring turns the winding round, so keeping the curve facing up means reversing the points. A
// segment's value is stored on its start point, and after a reversal the other end is the start,
// so the values have to shift by one point to stay with their segments.
TEST_F(ShapeEditTest, MirroringKeepsFacingAndSegmentData) {
  Shape shape(0);
  shape.segmentData = true;
  SetLines(shape, {{0, 0, 0}, {0, 0, 10}, {20, 0, 10}, {20, 0, 0}}, true);
  const Curve before = *shape.curves[0];
  for (int i = 0; i < 4; ++i) shape.curves[0]->points[i].params[0] = static_cast<float>(i);
  const Matrix4 mirror = Matrix4::Scaling(-1, 1, 1);
  shape.TransformCurves(mirror);
  const Curve& after = *shape.curves[0];
  std::vector<Point3> positions;
  after.GetPositions(positions);
  EXPECT_TRUE(IsPolygonFacingUp(positions));
  // Each segment keeps the value of the segment it was before the mirror.
  for (int k = 0; k < 4; ++k) {
    const Point3 a = after.points[k].position;
    const Point3 b = after.points[(k + 1) % 4].position;
    bool found = false;
    for (int j = 0; j < 4; ++j) {
      const Point3 ma = Point3::Transform(before.points[j].position, mirror);
      const Point3 mb = Point3::Transform(before.points[(j + 1) % 4].position, mirror);
      // The ends are compared both ways round because the reversed curve runs along the same
      // segment in the opposite direction.
      if ((a.IsNear(ma, 0.001f) && b.IsNear(mb, 0.001f)) ||
          (a.IsNear(mb, 0.001f) && b.IsNear(ma, 0.001f))) {
        EXPECT_EQ(after.points[k].params[0], static_cast<float>(j));
        found = true;
      }
    }
    // Without this, a segment that matched none of the old ones would skip the value check and
    // pass unnoticed.
    EXPECT_TRUE(found);
  }
}

TEST_F(ShapeEditTest, BakeAndShiftOutline) {
  Shape shape(0);
  SetLines(shape, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true,
           Matrix4::Translation(100, 0, 0));
  shape.SelectSubObject(0, true);
  // Bakes the transform into the points before shifting: the matrix becomes the identity and the
  // centre, 5 in the shape's frame, is found at x = 105.
  shape.ShiftOutline(1.0f);
  EXPECT_EQ(shape.xform, Matrix4());
  EXPECT_TRUE(shape.selection.empty());
  const BoundingBox box = shape.curves[0]->GetBounds();
  // One unit out or in on every side of the baked square.
  EXPECT_NEAR(std::fabs(box.Size().x - 10), 2.0f, 0.01f);
  EXPECT_NEAR(box.Center().x, 105.0f, 0.01f);
}

// ---- Inserting and deleting points.

TEST_F(ShapeEditTest, InsertedPointIsSelectedAndItsUndoRestoresTheNeighbours) {
  Shape shape(1);
  shape.SetFromPoints(Matrix4::Translation(0, 0, 50), Row(3),
                      {kPointBezierCorner, kPointBezierCorner, kPointBezierCorner}, false);
  // With handles at 13 and 17 the middle of the segment is (10 + 3 * 13 + 3 * 17 + 20) / 8 = 15,
  // so the inserted point can be checked at x = 15.
  shape.curves[0]->points[1].outHandle = {13, 0, 0};
  shape.curves[0]->points[2].inHandle = {17, 0, 0};
  shape.SelectSubObject(MakeSubObjectId(1, 0, 2), true);
  // Insertion searches the outline, so it has to be built first; without it InsertPointNear
  // returns -1.
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  const Curve before = *shape.curves[0];

  ShapeUndoData undo;
  // The target is in world coordinates. With the shape moved 50 along z it is (15, 0, 1) locally,
  // and the point lands on the curve at z = 0 rather than at the target. The return value is the
  // start of the split segment, one index before the new point.
  const int32_t tag = shape.InsertPointNear({15, 0, 51}, MakeSubObjectId(1, 0, 0), &undo);
  EXPECT_EQ(tag, MakeSubObjectId(1, 0, 1));
  ASSERT_EQ(undo.size(), kInsertedPointRecordSize);
  int32_t recorded = 0;
  std::memcpy(&recorded, undo.data(), 4);
  EXPECT_EQ(recorded, MakeSubObjectId(1, 0, 2));
  ASSERT_EQ(shape.curves[0]->Count(), 4);
  ExpectPointNear(shape.curves[0]->points[2].position, {15, 0, 0}, 0.05f);
  // The new point is selected; the old selection moved with its point.
  EXPECT_EQ(shape.selection,
            (std::vector<int32_t>{MakeSubObjectId(1, 0, 2), MakeSubObjectId(1, 0, 3)}));

  // Splitting the segment also alters the handles of the points on either side, so the restore has
  // to put those back besides removing the inserted point.
  EXPECT_TRUE(shape.RestoreSubObject(undo));
  EXPECT_TRUE(SamePoints(*shape.curves[0], before));
  EXPECT_TRUE(shape.selection.empty());
  // A record of the wrong size is refused.
  undo.pop_back();
  EXPECT_FALSE(shape.RestoreSubObject(undo));
}

TEST_F(ShapeEditTest, InsertingOnTheClosingSegmentAppendsThePoint) {
  Shape shape(0);
  SetLines(shape, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true);
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  const Curve before = *shape.curves[0];
  // The closing segment runs from the last point back to point 0.
  const Point3 last = before.points[3].position;
  const Point3 first = before.points[0].position;
  const Point3 middle = (last + first) * 0.5f;
  ShapeUndoData undo;
  // The segment starts at point 3, so the new point gets index 4 at the end of the list and no
  // existing index shifts.
  EXPECT_EQ(shape.InsertPointNear(middle, 0, &undo), 3);
  ASSERT_EQ(shape.curves[0]->Count(), 5);
  ExpectPointNear(shape.curves[0]->points[4].position, middle, 0.05f);
  EXPECT_TRUE(shape.RestoreSubObject(undo));
  EXPECT_TRUE(SamePoints(*shape.curves[0], before));
}

TEST_F(ShapeEditTest, InsertingNeedsAnOutline) {
  Shape shape(0);
  SetLines(shape, Row(3), false);
  // Filled to the full record size on purpose: a failed insertion has to empty it, or a caller
  // could undo something that did not happen.
  ShapeUndoData undo(kInsertedPointRecordSize, 0);
  EXPECT_EQ(shape.InsertPointNear({5, 0, 0}, 0, &undo), -1);
  EXPECT_EQ(shape.CountPoints(), 3);
  // No record of an insertion that did not happen.
  EXPECT_TRUE(undo.empty());
}

TEST_F(ShapeEditTest, DeletingAPointAndRestoringIt) {
  Shape shape(0);
  SetLines(shape, Row(4), false);
  shape.curves[0]->points[2].params[0] = 4;
  const Curve before = *shape.curves[0];
  shape.SelectSubObject(2, true);
  ShapeUndoData undo;
  shape.DeletePoint(2, &undo);
  EXPECT_EQ(shape.curves[0]->Count(), 3);
  EXPECT_TRUE(shape.selection.empty());
  ASSERT_EQ(undo.size(), kDeletedPointRecordSize);
  int32_t mode = 0;
  // The second four bytes tell the restore what to do: 1 puts a single point back into its curve,
  // 2 rebuilds a whole curve.
  std::memcpy(&mode, undo.data() + 4, 4);
  EXPECT_EQ(mode, 1);
  shape.RestoreCurves({undo});
  EXPECT_TRUE(SamePoints(*shape.curves[0], before));
}

TEST_F(ShapeEditTest, DeletingFromACurveAtItsMinimumRemovesTheCurve) {
  Shape shape(0);
  shape.multiCurve = true;
  SetLines(shape, {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}, {30, 0, 0}}, true);
  AddCurve(shape, {{10, 0, 10}, {20, 0, 10}}, false);
  // An arbitrary number that a freshly built curve would not have, so finding it again shows that
  // the id counter travels in the record.
  shape.curves[1]->nextId = 1234;
  const Curve before = *shape.curves[1];
  ShapeUndoData undo;
  // The second curve has two points, and one point is too few for a curve, so the deletion takes
  // the curve with it.
  shape.DeletePoint(MakeSubObjectId(0, 1, 1), &undo);
  ASSERT_EQ(shape.curves.size(), 1u);
  ASSERT_EQ(undo.size(), kDeletedPointRecordSize);
  int32_t mode = 0;
  std::memcpy(&mode, undo.data() + 4, 4);
  EXPECT_EQ(mode, 2);

  shape.RestoreCurves({undo});
  ASSERT_EQ(shape.curves.size(), 2u);
  EXPECT_TRUE(SamePoints(*shape.curves[1], before));
  EXPECT_EQ(shape.curves[1]->nextId, 1234);
}

// The first case drops a curve from exactly its minimum of 3 points, the second removes one that
// was already below the minimum of 2. In both the record has to grow or shrink with the number of
// points lost.
TEST_F(ShapeEditTest, UndoOfARemovedCurveGivesBackEveryPoint) {
  struct Case {
    int minPoints;
    int points;
  };
  for (const Case& c : std::vector<Case>{{3, 3}, {2, 1}}) {
    SCOPED_TRACE(c.points);
    Shape shape(0);
    shape.multiCurve = true;
    shape.minPoints = c.minPoints;
    SetLines(shape, {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}, {30, 0, 0}}, true);
    std::vector<Point3> hole = {{10, 0, 10}, {20, 0, 10}, {20, 0, 20}};
    hole.resize(static_cast<size_t>(c.points));
    AddCurve(shape, hole, true);
    const Curve before = *shape.curves[1];
    ShapeUndoData undo;
    shape.DeletePoint(MakeSubObjectId(0, 1, 0), &undo);
    ASSERT_EQ(shape.curves.size(), 1u);
    // A 16-byte head and 84 bytes per point: 268 bytes for three points, 100 for one.
    EXPECT_EQ(undo.size(), 16 + 84 * static_cast<size_t>(c.points));
    shape.RestoreCurves({undo});
    ASSERT_EQ(shape.curves.size(), 2u);
    EXPECT_TRUE(SamePoints(*shape.curves[1], before));
  }
}

TEST_F(ShapeEditTest, DeletingSeveralPointsHighestFirstAndUndoingInOrder) {
  Shape shape(0);
  shape.multiCurve = true;
  SetLines(shape, Row(5), false);
  AddCurve(shape, {{0, 0, 20}, {10, 0, 20}}, false);
  AddCurve(shape, {{0, 0, 40}, {10, 0, 40}, {20, 0, 40}}, false);
  std::vector<Curve> before;
  for (const auto& c : shape.curves) before.push_back(*c);
  // As the delete command passes them: highest id first.
  std::vector<int32_t> ids = {
      MakeSubObjectId(0, 2, 1), MakeSubObjectId(0, 1, 1), MakeSubObjectId(0, 1, 0), 3, 1,
      MakeSubObjectId(1, 0, 0)};
  std::vector<ShapeUndoData> undo;
  // Going from the highest id down means a removal does not shift the points still to be deleted.
  // Once the second curve is gone the third moves down to index 1, so the next id, for curve 1
  // point 0, would now hit the wrong curve; it has to be skipped. Records stay parallel to the
  // ids, with an empty one for each id that did nothing.
  shape.DeletePoints(ids, &undo);
  ASSERT_EQ(undo.size(), ids.size());
  EXPECT_FALSE(undo[1].empty());
  EXPECT_TRUE(undo[2].empty());  // its curve went with the id before
  EXPECT_TRUE(undo[5].empty());  // another shape's id
  ASSERT_EQ(shape.curves.size(), 2u);
  EXPECT_EQ(shape.curves[0]->Count(), 3);
  EXPECT_EQ(shape.curves[1]->Count(), 2);

  // The last deletion is undone first, because a record's index is valid for the state just before
  // its own deletion. Of points 0, 2 and 4, point 1 must return before 3; inserted at index 3
  // straight away, point 3 would land after 4.
  std::reverse(undo.begin(), undo.end());
  shape.RestoreCurves(undo);
  ASSERT_EQ(shape.curves.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(SamePoints(*shape.curves[k], before[k]));
}

TEST_F(ShapeEditTest, CanDeleteSubObjectsKeepsTheMinimumAndLockedPoints) {
  Shape shape(0);
  SetLines(shape, Row(4), false);
  using Items = std::vector<std::pair<Object*, int32_t>>;
  // Deleting two of four points leaves two, which an open curve can live with; deleting three
  // would leave one.
  EXPECT_TRUE(shape.CanDeleteSubObjects(Items{{nullptr, 0}, {nullptr, 1}}));
  EXPECT_FALSE(shape.CanDeleteSubObjects(Items{{nullptr, 0}, {nullptr, 1}, {nullptr, 2}}));
  // Names the parameter that acts as a lock: point 1, where it is set to 1, cannot be deleted,
  // while point 2 can.
  shape.lockedParamIndex = 7;
  shape.curves[0]->points[1].params[7] = 1;
  EXPECT_FALSE(shape.CanDeleteSubObjects(Items{{nullptr, 1}}));
  EXPECT_TRUE(shape.CanDeleteSubObjects(Items{{nullptr, 2}}));
}

TEST_F(ShapeEditTest, OpeningKeepsTheFirstCurveAndItsSelection) {
  Shape shape(0);
  shape.SetMultiCurve(true);
  SetLines(shape, {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}, {30, 0, 0}}, true);
  AddCurve(shape, {{10, 0, 10}, {20, 0, 10}, {20, 0, 20}}, true);
  shape.SelectSubObject(1, true);
  shape.SelectSubObject(MakeSubObjectId(0, 1, 1), true);
  // Opening goes with a single curve, so the inner curve disappears together with its selected
  // point. Four corners closed in a ring have four segments, and an open curve needs five points
  // to keep them.
  shape.SetClosed(false, true);
  ASSERT_EQ(shape.curves.size(), 1u);
  EXPECT_FALSE(shape.curves[0]->closed);
  EXPECT_EQ(shape.curves[0]->Count(), 5);  // the closing segment kept
  EXPECT_EQ(shape.selection, std::vector<int32_t>{1});
}

// ---- Splitting and joining.

TEST_F(ShapeEditTest, SplitIdsListBothSidesOfAnInteriorPoint) {
  Shape shape(2);
  SetLines(shape, Row(5), false);
  std::vector<int32_t> after;
  std::vector<int32_t> before;
  const int32_t bits = MakeSubObjectId(2, 0, 0);
  shape.SplitIds(bits | 2, after, before);
  EXPECT_EQ(after, (std::vector<int32_t>{bits | 3, bits | 4}));
  EXPECT_EQ(before, (std::vector<int32_t>{bits | 0, bits | 1}));
  shape.SplitIds(bits | 4, after, before);
  EXPECT_TRUE(after.empty() && before.empty());
  shape.curves[0]->closed = true;
  shape.SplitIds(bits | 2, after, before);
  EXPECT_TRUE(after.empty() && before.empty());
}

// The own points keep their direction; the other curve is reversed when needed so that the chosen
// ends become neighbours. Joining own end 2 to other end 2, for example, puts x = 50 right after x
// = 20. Joining at own end 0 places the other points in front.
TEST_F(ShapeEditTest, JoiningEndsInEveryCombination) {
  // Own curve: x 0..20 at z = 0 (points a0 a1 a2); other: x 30..50 at
  // z = 0, given in the other's frame shifted by 100 in x.
  struct Case {
    int ownEnd;
    int otherEnd;
    std::vector<float> xs;  // the joined curve's x values
  };
  const std::vector<Case> cases = {
      {2, 0, {0, 10, 20, 30, 40, 50}},
      {2, 2, {0, 10, 20, 50, 40, 30}},
      {0, 2, {30, 40, 50, 0, 10, 20}},
      {0, 0, {50, 40, 30, 0, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownEnd * 10 + c.otherEnd);
    Shape own(0);
    SetLines(own, Row(3), false);
    Shape other(1);
    SetLines(other, {{-70, 0, 0}, {-60, 0, 0}, {-50, 0, 0}}, false,
             Matrix4::Translation(100, 0, 0));
    const int32_t otherEnd = MakeSubObjectId(1, 0, c.otherEnd);
    ASSERT_TRUE(own.CanJoin(c.ownEnd, other, otherEnd));
    own.JoinWith(c.ownEnd, other, otherEnd);
    ASSERT_EQ(own.curves[0]->Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(own.curves[0]->points[i].position.x, c.xs[i], 0.001f);
    // Sub-object ids are positions in the joined curve; the stored ids stay
    // unique, the own points keeping theirs.
    std::vector<int32_t> ids;
    own.ListSubObjects(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    std::vector<int32_t> stored;
    for (const CurvePoint& p : own.curves[0]->points) stored.push_back(p.id);
    std::sort(stored.begin(), stored.end());
    // A curve built here numbers its points from 500, so both curves start with 500 to 502. The
    // incoming points are renumbered 503 to 505 from the own curve's counter, which then stands at
    // 506.
    EXPECT_EQ(stored, (std::vector<int32_t>{500, 501, 502, 503, 504, 505}));
    const int32_t ownIndex = c.ownEnd == 0 ? 3 : 0;  // where own point 0 went
    EXPECT_EQ(own.FindPointById(500), ownIndex);
    EXPECT_EQ(own.curves[0]->nextId, 506);
  }
}

// With a gap of 2 the ends at 20 and 22 become one point at their mean, 21, leaving 3 + 3 - 1 = 5
// points. A gap of 4 keeps both ends and gains a connecting segment.
TEST_F(ShapeEditTest, TouchingEndsCloserThanThreeMerge) {
  struct Case {
    float gap;
    int points;
  };
  for (const Case& c : std::vector<Case>{{2, 5}, {4, 6}}) {
    SCOPED_TRACE(c.gap);
    Shape own(0);
    SetLines(own, Row(3), false);
    Shape other(0);
    SetLines(other, {{20 + c.gap, 0, 0}, {30, 0, 0}, {40, 0, 0}}, false);
    own.JoinWith(2, other, 0);
    ASSERT_EQ(own.curves[0]->Count(), c.points);
    if (c.points == 5) ExpectPointNear(own.curves[0]->points[2].position, {21, 0, 0});
  }
}

TEST_F(ShapeEditTest, JoiningNeedsOpenEndsOfCurveZero) {
  Shape own(0);
  SetLines(own, Row(3), false);
  Shape other(0);
  SetLines(other, Row(3), false);
  EXPECT_FALSE(own.CanJoin(1, other, 0));
  EXPECT_FALSE(own.CanJoin(2, other, MakeSubObjectId(0, 1, 0)));
  other.curves[0]->closed = true;
  EXPECT_FALSE(own.CanJoin(2, other, 0));
  // Called although CanJoin has said no: the join makes its own check and leaves the curve as it
  // was.
  own.JoinWith(2, other, 0);
  EXPECT_EQ(own.curves[0]->Count(), 3);
}

TEST_F(ShapeEditTest, SegmentMidpointInWorldCoordinates) {
  Shape shape(1);
  SetLines(shape, Row(3), false, Matrix4::Translation(0, 5, 0));
  const int32_t a = MakeSubObjectId(1, 0, 1);
  const int32_t b = MakeSubObjectId(1, 0, 2);
  Point3 middle;
  // The two ids may come in either order but must be neighbours, so points 0 and 2 are refused
  // below. The midpoint is (10 + 20) / 2 = 15 in x, and the 5 in y comes from the shape's
  // transform.
  ASSERT_TRUE(shape.GetSegmentMidpoint(b, a, middle));
  ExpectPointNear(middle, {15, 5, 0});
  EXPECT_FALSE(shape.GetSegmentMidpoint(MakeSubObjectId(1, 0, 0), b, middle));
}

// ---- Corners.

TEST_F(ShapeEditTest, FilletsOnAcuteRightAndNearStraightCorners) {
  struct Case {
    float degrees;  // the angle between the two legs at the corner
    bool rounded;
  };
  // The limit lies between 169 and 171 degrees; straighter corners are left alone. The longest
  // set-back is at 45 degrees, 5 / tan(22.5) = 12.07, which fits easily on legs of 40.
  const std::vector<Case> cases = {{45, true}, {90, true}, {169, true}, {171, false}, {179, false}};
  const float radius = 5.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    // Legs of 40 from the corner at the origin: one along -z, the other
    // turned by the angle.
    const float a = c.degrees * 3.1415927f / 180.0f;
    const Point3 corner(0, 0, 0);
    const Point3 start(0, 0, -40);
    const Point3 end(40 * -std::sin(a), 0, 40 * -std::cos(a));
    Shape shape(0);
    SetLines(shape, {start, corner, end}, false);
    shape.SelectSubObject(1, true);
    // The arguments are the radius, whether it is relative to the present one, whether to bevel
    // instead of round, and the parameter holding per-point radii, with -1 for none.
    shape.RoundCorners(radius, false, false, -1);
    const Curve& curve = *shape.curves[0];
    if (!c.rounded) {
      EXPECT_EQ(curve.Count(), 3);
      continue;
    }
    // The corner gives way to three arc points, its two ends and a middle, so 3 - 1 + 3 = 5.
    ASSERT_EQ(curve.Count(), 5);
    // The arc's ends lie on the legs at the set-back r / tan(angle / 2).
    const float setBack = radius / std::tan(a / 2);
    ExpectPointNear(curve.points[1].position, {0, 0, -setBack}, 0.01f);
    ExpectPointNear(curve.points[3].position, end * (setBack / 40.0f), 0.01f);
    // The arc points are selected; an arc of some sweep is recognised as
    // one (a near-straight corner's arc has handles too short to tell).
    EXPECT_EQ(shape.selection, (std::vector<int32_t>{1, 2, 3}));
    if (c.degrees > 90) continue;
    std::vector<ArcRecord> arcs;
    shape.CollectArcs(nullptr, arcs);
    ASSERT_EQ(arcs.size(), 1u);
    // An arc goes by the id of its middle point.
    EXPECT_EQ(arcs[0].id, 2);
    EXPECT_NEAR(arcs[0].radius, radius, 0.01f);
    EXPECT_NEAR(arcs[0].centre.Distance(curve.points[2].position), radius, 0.01f);
  }
}

TEST_F(ShapeEditTest, RoundingAnOpenEndDeselectsIt) {
  Shape shape(0);
  SetLines(shape, RightCorner(), false);
  shape.SelectSubObject(0, true);
  // The end of an open curve has one leg and so no corner to round. Deselecting it leaves nothing
  // selected that the operation did not act on.
  shape.RoundCorners(5, false, false, -1);
  EXPECT_EQ(shape.curves[0]->Count(), 3);
  EXPECT_TRUE(shape.selection.empty());
}

TEST_F(ShapeEditTest, NeighbouringCornersShareTheirSegment) {
  // Two right corners 10 apart, each asked for a fillet needing 8.
  Shape shape(0);
  SetLines(shape, {{0, 0, 0}, {0, 0, 30}, {10, 0, 30}, {10, 0, 0}}, false);
  shape.SelectSubObject(1, true);
  shape.SelectSubObject(2, true);
  // At a right corner the set-back equals the radius, so the two would need 16 of the 10
  // available. They share the segment equally, and the point where the arcs meet is stored once: 2
  // ends + 3 + 3 - 1 = 7 points.
  shape.RoundCorners(8, false, false, -1);
  const Curve& curve = *shape.curves[0];
  // Set-backs of 5 each: the two arcs meet in the middle of the top.
  ASSERT_EQ(curve.Count(), 7);
  ExpectPointNear(curve.points[1].position, {0, 0, 25}, 0.01f);
  ExpectPointNear(curve.points[3].position, {5, 0, 30}, 0.01f);
  ExpectPointNear(curve.points[5].position, {10, 0, 25}, 0.01f);
}

TEST_F(ShapeEditTest, BevelCutsTheCornerStraight) {
  Shape shape(0);
  SetLines(shape, RightCorner(), false);
  shape.SelectSubObject(1, true);
  // A bevel puts two points in place of the corner, with no middle one, at the same set-back a
  // fillet of 5 would have here.
  shape.RoundCorners(5, false, true, -1);
  const Curve& curve = *shape.curves[0];
  ASSERT_EQ(curve.Count(), 4);
  ExpectPointNear(curve.points[1].position, {0, 0, 15}, 0.01f);
  ExpectPointNear(curve.points[2].position, {5, 0, 20}, 0.01f);
  EXPECT_EQ(curve.points[1].kind, kPointLine);
  EXPECT_EQ(curve.points[2].kind, kPointLine);
}

TEST_F(ShapeEditTest, ChangingAnExistingFilletReplacesIt) {
  struct Case {
    float value;
    bool relative;
    int points;
    float setBack;  // 0: the plain corner is back
  };
  // A relative 2 on the existing radius of 5 gives the same 7 as asking for 7 outright, and a
  // radius of 0 takes the arc away and brings the corner back.
  const std::vector<Case> cases = {{7, false, 5, 7}, {2, true, 5, 7}, {0, false, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Shape shape(0);
    SetLines(shape, RightCorner(), false);
    shape.SelectSubObject(1, true);
    shape.RoundCorners(5, false, false, -1);
    ASSERT_EQ(shape.curves[0]->Count(), 5);
    // The arc stays selected: round it again.
    shape.RoundCorners(c.value, c.relative, false, -1);
    const Curve& curve = *shape.curves[0];
    ASSERT_EQ(curve.Count(), c.points);
    if (c.setBack == 0) {
      ExpectPointNear(curve.points[1].position, {0, 0, 20}, 0.01f);
    } else {
      ExpectPointNear(curve.points[1].position, {0, 0, 20 - c.setBack}, 0.01f);
      ExpectPointNear(curve.points[3].position, {c.setBack, 0, 20}, 0.01f);
    }
  }
}

TEST_F(ShapeEditTest, RadiusParameterChoosesEachCornersRadius) {
  Shape shape(0);
  SetLines(shape, {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}, {30, 0, 0}}, false);
  shape.curves[0]->points[1].params[6] = 3;
  shape.curves[0]->points[2].params[6] = 6;
  shape.SelectSubObject(1, true);
  shape.SelectSubObject(2, true);
  // Parameter 6 overrides the radius of 1 passed here. The first corner uses 3, so its arc starts
  // at z = 30 - 3 = 27; the second uses 6, so its arc starts at x = 30 - 6 = 24, at index 4 after
  // the first arc's three points.
  shape.RoundCorners(1, false, false, 6);
  const Curve& curve = *shape.curves[0];
  ASSERT_EQ(curve.Count(), 8);
  ExpectPointNear(curve.points[1].position, {0, 0, 27}, 0.01f);
  ExpectPointNear(curve.points[4].position, {24, 0, 30}, 0.01f);
}

TEST_F(ShapeEditTest, RoundingASquareFullyGivesAnExactCircle) {
  Shape shape(0);
  SetLines(shape, {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, true);
  for (int i = 0; i < 4; ++i) shape.SelectSubObject(i, true);
  // A radius of half the side makes the set-backs meet in the middle of the edges, leaving no
  // straight part. The result is a four-point circle instead of four separate arcs.
  shape.RoundCorners(10, false, false, -1);
  const Curve& curve = *shape.curves[0];
  ASSERT_EQ(curve.Count(), 4);
  Point3 centre;
  float radius = 0;
  ASSERT_TRUE(Shape::IsCircle(curve, true, centre, radius));
  EXPECT_NEAR(radius, 10.0f, 0.05f);
  ExpectPointNear(centre, {10, 0, 10}, 0.05f);
  EXPECT_EQ(shape.selection.size(), 4u);
  // Rounding the circle again sets its radius.
  shape.RoundCorners(6, false, false, -1);
  ASSERT_TRUE(Shape::IsCircle(*shape.curves[0], true, centre, radius));
  EXPECT_NEAR(radius, 6.0f, 0.05f);
  std::vector<ArcRecord> arcs;
  shape.CollectArcs(nullptr, arcs);
  ASSERT_EQ(arcs.size(), 1u);
  // A full circle is reported as a single arc that lists its four points and ends at a full turn
  // of 2 pi.
  EXPECT_EQ(arcs[0].ids.size(), 4u);
  EXPECT_FLOAT_EQ(arcs[0].endAngle, 6.2831855f);
}

TEST_F(ShapeEditTest, CirclesAreRecognisedOnlyWhenRound) {
  BoundingBox box({0, 0, 0}, {20, 0, 20});
  Curve circle;
  MakeEllipseCurve(box, circle.points);
  Point3 centre;
  float radius = 0;
  EXPECT_TRUE(Shape::IsCircle(circle, true, centre, radius));
  EXPECT_NEAR(radius, 10.0f, 0.05f);
  // The points are the same as in the accepted case; the second argument alone makes the
  // difference.
  EXPECT_FALSE(Shape::IsCircle(circle, false, centre, radius));
  Curve ellipse;
  MakeEllipseCurve(BoundingBox({0, 0, 0}, {20, 0, 30}), ellipse.points);
  EXPECT_FALSE(Shape::IsCircle(ellipse, true, centre, radius));
  Curve square;
  square.SetFromPositions({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, nullptr, true,
                          kFacingLeave);
  for (CurvePoint& p : square.points) p.kind = kPointLine;
  // The corners of a square are all equally far from its centre, so equal distances do not make a
  // circle; the straight sides have to rule it out.
  EXPECT_FALSE(Shape::IsCircle(square, true, centre, radius));
}

TEST_F(ShapeEditTest, RoundedRectangleLimitsItsRadius) {
  struct Case {
    float width;
    float depth;
    float radius;
    float used;
  };
  // The radius may be at most half the shorter side: a depth of 10 cuts 8 down to 5, while 30
  // would allow 15 and leaves 8 as asked.
  for (const Case& c : std::vector<Case>{{40, 10, 8, 5}, {40, 30, 8, 8}}) {
    SCOPED_TRACE(c.used);
    Curve out;
    const float used =
        MakeRoundedRectShape(BoundingBox({0, 0, 0}, {c.width, 0, c.depth}), c.radius, out);
    EXPECT_FLOAT_EQ(used, c.used);
    EXPECT_TRUE(out.closed);
    // Rounding must cut into the corners without shrinking the rectangle, so the bounds still
    // match the box.
    const BoundingBox bounds = out.GetBounds();
    EXPECT_NEAR(bounds.Size().x, c.width, 0.01f);
    EXPECT_NEAR(bounds.Size().z, c.depth, 0.01f);
    // No corner point is left: every point lies on an edge, none at a
    // corner of the box.
    for (const CurvePoint& p : out.points) {
      const bool atCornerX =
          std::fabs(p.position.x) < 0.01f || std::fabs(p.position.x - c.width) < 0.01f;
      const bool atCornerZ =
          std::fabs(p.position.z) < 0.01f || std::fabs(p.position.z - c.depth) < 0.01f;
      EXPECT_FALSE(atCornerX && atCornerZ);
    }
  }
}
