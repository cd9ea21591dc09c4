/*
 * Checks how a Shape numbers, selects, builds and flattens its curves. SetLines usually fills
 * curve 0, AddCurve appends further curves, and UpdateOutline, UpdateSteppedOutline or BuildBand
 * then turns the curves into the outline that is examined. One 32-bit id layout of shape, curve
 * and point ties the parts together: the selection, the neighbour queries and the tags on outline
 * samples use it. Changes to point parameters or multiCurve come before the rebuilding call,
 * because the outline is computed there.
 */
#include "geometry/shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/polyline.h"

namespace {

// A straight open or closed curve through the points (Line points).
std::vector<Point3> Square(float size, float y = 0.0f) {
  // The walk goes along +z first: size 10 gives (0,0), (0,10), (10,10), (10,0) in x and z. The
  // first corner is not repeated at the end; closing the loop is left to the closed flag.
  return {{0, y, 0}, {0, y, size}, {size, y, size}, {size, y, 0}};
}

// The points run along x from the origin, so the last one lies at (count - 1) * step: Row(3) gives
// x = 0, 10, 20. A count of zero gives an empty list.
std::vector<Point3> Row(int count, float step = 10.0f) {
  std::vector<Point3> points;
  for (int i = 0; i < count; ++i) points.push_back({i * step, 0, 0});
  return points;
}

// The list of kinds is made as long as the points, so each point is a Line point and the outline
// has straight sides that can be checked by plain arithmetic.
void SetLines(Shape& shape, const std::vector<Point3>& points, bool closed,
              const Matrix4& matrix = Matrix4()) {
  shape.SetFromPoints(matrix, points, std::vector<int32_t>(points.size(), kPointLine), closed);
}

// Adds a further curve (a hole) to a multi-curve shape.
void AddCurve(Shape& shape, const std::vector<Point3>& points, bool closed) {
  // The kinds are set before UpdateHandles so that the handles are worked out for Line points. The
  // curve goes to the back of the list, which makes its index, and so the curve field of its ids,
  // the number of curves held before the call. The caller sets multiCurve itself.
  auto curve = std::make_unique<Curve>();
  curve->SetFromPositions(points, nullptr, closed, kFacingLeave);
  for (CurvePoint& p : curve->points) p.kind = kPointLine;
  curve->UpdateHandles();
  shape.curves.push_back(std::move(curve));
}

}  // namespace

// ---- Sub-object ids.

TEST(ShapeIdTest, IdsAreDecodedByTheirBits) {
  // The point takes bits 0 to 15, the curve bits 16 to 26, the shape bits 27 and 28, and the top
  // three bits tell a handle from a point. In 0x17FFFFFF bit 28 alone is set in the shape field,
  // hence shape 2, with curve 2047 and point 0xFFFF.
  struct Case {
    uint32_t id;
    bool inHandle;
    bool outHandle;
    int32_t shape;
    int32_t curve;
    int32_t point;
  };
  const std::vector<Case> cases = {
      {0x00000000u, false, false, 0, 0, 0},
      {0x0003000Au, false, false, 0, 3, 10},
      {0x17FFFFFFu, false, false, 2, 2047, 0xFFFF},
      {0xC0010002u, true, false, 0, 1, 2},
      {0x80010002u, false, true, 0, 1, 2},
      // Bit 29 set, or other top patterns, name the point.
      {0xE0010002u, false, false, 0, 1, 2},
      {0xA0010002u, false, false, 0, 1, 2},
      {0x20010002u, false, false, 0, 1, 2},
      {0x40010002u, false, false, 0, 1, 2},
  };
  for (const Case& c : cases) {
    const int32_t id = static_cast<int32_t>(c.id);
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IsInHandleId(id), c.inHandle);
    EXPECT_EQ(IsOutHandleId(id), c.outHandle);
    EXPECT_EQ(SubObjectShapeId(id), c.shape);
    // Starting from -1, which no case expects, makes an output that was left unwritten show up as
    // a failure.
    int32_t curve = -1;
    int32_t point = -1;
    SplitSubObjectId(id, curve, point);
    EXPECT_EQ(curve, c.curve);
    EXPECT_EQ(point, c.point);
  }
  // 2 << 27 is 0x10000000, 3 << 16 is 0x00030000, and the point adds 4. The second line fills all
  // three fields to their largest values and still leaves the handle bits clear.
  EXPECT_EQ(MakeSubObjectId(2, 3, 4), 0x10030004);
  EXPECT_EQ(MakeSubObjectId(3, 2047, 65535), 0x1FFFFFFF);
}

// Point 1 exists in this shape, so the foreign id 0x08000001 can be refused only for its shape
// bits. Queries answer -1, false or null, and the edits leave both the points and the undo data
// untouched.
TEST(ShapeIdTest, ShapeIdIsStampedIntoEveryIdAndOtherShapesAreIgnored) {
  Shape shape(2);
  SetLines(shape, Square(10), true);
  std::vector<int32_t> ids;
  shape.ListSubObjects(ids);
  ASSERT_EQ(ids.size(), 4u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 0x10000000 | static_cast<int32_t>(i));

  // The same point named with shape bits 1.
  const int32_t foreign = MakeSubObjectId(1, 0, 1);
  shape.SelectSubObject(foreign, true);
  EXPECT_TRUE(shape.selection.empty());
  EXPECT_FALSE(shape.IsPointSelected(foreign));
  EXPECT_EQ(shape.PrevPointId(foreign), -1);
  EXPECT_EQ(shape.NextPointId(foreign), -1);
  EXPECT_EQ(shape.FindPointById(foreign), -1);
  EXPECT_EQ(shape.GetSubObjectInfo(foreign), nullptr);
  EXPECT_EQ(shape.CurveOfId(foreign), nullptr);
  ShapeUndoData undo;
  EXPECT_EQ(shape.InsertPointNear({5, 0, 0}, foreign, &undo), -1);
  shape.DeletePoint(foreign, &undo);
  EXPECT_TRUE(undo.empty());
  EXPECT_EQ(shape.CountPoints(), 4);
}

// The ids sort as plain numbers: c is 0x08000002, b is 0x08000004 and a is 0x08010000, so curve 0
// comes before curve 1 whatever the order of selecting. Selecting c twice stores it once.
TEST(ShapeIdTest, SelectionKeepsAscendingPointIdsOnly) {
  Shape shape(1);
  SetLines(shape, Row(5), false);
  shape.multiCurve = true;
  AddCurve(shape, Row(3), false);
  const int32_t a = MakeSubObjectId(1, 1, 0);
  const int32_t b = MakeSubObjectId(1, 0, 4);
  const int32_t c = MakeSubObjectId(1, 0, 2);
  shape.SelectSubObject(a, true);
  shape.SelectSubObject(b, true);
  shape.SelectSubObject(c, true);
  shape.SelectSubObject(c, true);
  EXPECT_EQ(shape.selection, (std::vector<int32_t>{c, b, a}));
  // Handle ids change nothing, in either direction.
  shape.SelectSubObject(static_cast<int32_t>(kSubObjectInHandleBits) | MakeSubObjectId(1, 0, 3),
                        true);
  // Point c is selected at this moment, so a handle id that was taken for its point would remove
  // it here. The call above tries the other direction with point 3, which is not selected.
  shape.SelectSubObject(static_cast<int32_t>(kSubObjectOutHandleBits) | c, false);
  EXPECT_EQ(shape.selection, (std::vector<int32_t>{c, b, a}));
  // A handle id asks about its point.
  EXPECT_TRUE(shape.IsPointSelected(static_cast<int32_t>(kSubObjectInHandleBits) | c));
  shape.SelectSubObject(b, false);
  EXPECT_EQ(shape.selection, (std::vector<int32_t>{c, a}));
}

// An open curve answers -1 beyond either end, while a closed one goes from point 3 to 0 and back.
// The last case names curve 1 of a shape that has only curve 0 and gets -1 on both sides.
TEST(ShapeIdTest, NeighbourIdsWrapOnlyOnClosedCurves) {
  Shape open(0);
  SetLines(open, Row(4), false);
  Shape closed(0);
  SetLines(closed, Square(10), true);
  struct Case {
    const Shape* shape;
    int32_t id;
    int32_t prev;
    int32_t next;
  };
  const std::vector<Case> cases = {
      {&open, 0, -1, 1},  {&open, 2, 1, 3},   {&open, 3, 2, -1},
      {&closed, 0, 3, 1}, {&closed, 3, 2, 0}, {&open, MakeSubObjectId(0, 1, 0), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.shape->PrevPointId(c.id), c.prev);
    EXPECT_EQ(c.shape->NextPointId(c.id), c.next);
  }
  // The results carry no shape bits; adjacency adds them.
  Shape third(3);
  SetLines(third, Square(10), true);
  // Shape 3 gives 0x18000000. NextPointId answers with a bare 0 for the point after 3, so a caller
  // that compares the result with full ids has to add these bits first, as IsAdjacentPoint does.
  const int32_t bits = MakeSubObjectId(3, 0, 0);
  EXPECT_EQ(third.NextPointId(bits | 3), 0);
  EXPECT_TRUE(third.IsAdjacentPoint(bits | 3, bits | 0));
  EXPECT_TRUE(third.IsAdjacentPoint(bits | 0, bits | 3));
  EXPECT_FALSE(third.IsAdjacentPoint(bits | 0, bits | 2));
  EXPECT_FALSE(open.IsAdjacentPoint(0, 3));
}

// For FindPointById the point field holds the stored id, not an index: 502 is looked up among 500
// to 503 and comes back as index 2. An id that no point holds gives -1.
TEST(ShapeIdTest, FindPointByIdAndNumberPointIds) {
  Shape shape(1);
  SetLines(shape, Row(4), false);
  // Stored ids are 500 + i.
  EXPECT_EQ(shape.FindPointById(MakeSubObjectId(1, 0, 502)), MakeSubObjectId(1, 0, 2));
  EXPECT_EQ(shape.FindPointById(MakeSubObjectId(1, 0, 900)), -1);
  // Numbering works on a copy because it overwrites the stored ids. The curve number is the
  // argument 5, not the place in the list, and the shape bits come from the shape, so point 2
  // becomes 0x08050002.
  Curve copy = *shape.curves[0];
  shape.NumberPointIds(copy, 5);
  for (int i = 0; i < copy.Count(); ++i) EXPECT_EQ(copy.points[i].id, MakeSubObjectId(1, 5, i));
}

// Removing point 2 of curve 0 drops its own id, turns 4 into 3 and 5 into 4, and leaves 1 alone
// because it lies before the gap. Point 4 of curve 1 keeps its index, since indices count within
// one curve.
TEST(ShapeIdTest, RemoveFromSelectionAndShiftMovesLaterPointsOfThatCurveDown) {
  Shape shape(0);
  SetLines(shape, Row(6), false);
  shape.multiCurve = true;
  AddCurve(shape, Row(6), false);
  for (int32_t id : {1, 2, 4, 5, MakeSubObjectId(0, 1, 4)}) shape.SelectSubObject(id, true);
  shape.RemoveFromSelectionAndShift(0, 2);
  EXPECT_EQ(shape.selection, (std::vector<int32_t>{1, 3, 4, MakeSubObjectId(0, 1, 4)}));
}

TEST(ShapeIdTest, SubObjectInfoCopiesThePointAndKeepsHandleBits) {
  Shape shape(0);
  SetLines(shape, Row(3), false);
  shape.curves[0]->points[1].params[3] = 7.0f;
  // The id is out-handle bits plus point 1. The lookup ignores the handle bits to find the point,
  // yet the info returns the id unchanged, so the caller can still tell which part was asked for.
  const int32_t handle = static_cast<int32_t>(kSubObjectOutHandleBits | 1u);
  auto info = shape.GetSubObjectInfo(handle);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->id, handle);
  EXPECT_EQ(info->point.params[3], 7.0f);
  EXPECT_EQ(info->point.position.x, 10.0f);
  // A stale point index is refused.
  EXPECT_EQ(shape.GetSubObjectInfo(7), nullptr);
}

// ---- Construction.

TEST(ShapeTest, SetFromPointsMakesOneCurveWithDrawnIds) {
  Shape shape(0);
  // Two kinds are given for three points; the point without one becomes a Line point. Ids are
  // drawn from 500 upwards, which leaves nextId at 503.
  shape.SetFromPoints(Matrix4::Translation(1, 2, 3), Row(3), {kPointLine, kPointBezier}, false);
  ASSERT_EQ(shape.curves.size(), 1u);
  const Curve& curve = *shape.curves[0];
  ASSERT_EQ(curve.Count(), 3);
  EXPECT_EQ(curve.nextId, 503);
  EXPECT_FALSE(curve.closed);
  const int32_t kinds[] = {kPointLine, kPointBezier, kPointLine};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(curve.points[i].id, 500 + i);
    EXPECT_EQ(curve.points[i].kind, kinds[i]);
    EXPECT_EQ(curve.points[i].inHandle, curve.points[i].position);
  }
  std::vector<Point3> world;
  shape.GetFirstCurvePoints(world);
  // The last point is stored at (20, 0, 0), and the matrix moves it by (1, 2, 3) when world points
  // are asked for.
  EXPECT_EQ(world[2], Point3(21, 2, 3));
}

TEST(ShapeTest, ClosedCurvesFaceUpWhicheverWayTheyWereDrawn) {
  std::vector<Point3> square = Square(10);
  for (bool reversed : {false, true}) {
    // The first pass uses the square as drawn and the second the opposite winding. Both must end
    // up facing up, and turning a curve round uses up no extra ids.
    if (reversed) std::reverse(square.begin(), square.end());
    Shape shape(0);
    SetLines(shape, square, true);
    std::vector<Point3> points;
    shape.curves[0]->GetPositions(points);
    EXPECT_TRUE(IsPolygonFacingUp(points));
    EXPECT_EQ(shape.curves[0]->nextId, 504);
  }
}

TEST(ShapeTest, SetFromCurveRenumbersFrom500) {
  Curve source;
  source.SetFromPositions(Row(3), nullptr, false, kFacingLeave);
  Shape shape(0);
  shape.SetFromCurve(Matrix4(), source, false, kFacingLeave);
  ASSERT_EQ(shape.curves[0]->Count(), 3);
  EXPECT_EQ(shape.curves[0]->points[0].id, 500);
  EXPECT_EQ(shape.curves[0]->points[2].id, 502);
  EXPECT_EQ(shape.curves[0]->nextId, 503);
}

TEST(ShapeTest, SetCurvesKeepsCurveZeroUnlessMultiCurve) {
  for (bool multi : {false, true}) {
    Shape shape(0);
    shape.multiCurve = multi;
    shape.SelectSubObject(0, true);
    CurveList list;
    list.push_back(std::make_unique<Curve>());
    list.push_back(std::make_unique<Curve>());
    // The list is emptied even when only its first curve is kept, so the caller cannot go on using
    // the second. The selection goes too, as its ids are indices into the replaced curves.
    shape.SetCurves(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(shape.curves.size(), multi ? 2u : 1u);
    EXPECT_TRUE(shape.selection.empty());
  }
}

TEST(ShapeTest, CopyFromIsDeepAndTakesTheNewShapeId) {
  Shape source(1);
  SetLines(source, Square(10), true, Matrix4::Translation(5, 0, 0));
  source.heightIndex = 0;
  source.minPoints = 3;
  source.paramModes[4] = kParamAngle;
  source.SelectSubObject(MakeSubObjectId(1, 0, 2), true);
  // The outline is built before copying, so that the comparison below has samples and a length to
  // compare.
  source.UpdateOutline(0, 0, 24, false, kFarValue);
  Shape copy(0);
  copy.CopyFrom(source, 3);
  EXPECT_EQ(copy.shapeId, 3);
  EXPECT_EQ(copy.minPoints, 3);
  EXPECT_EQ(copy.paramModes[4], kParamAngle);
  EXPECT_EQ(copy.selection, source.selection);
  EXPECT_EQ(copy.outline.points, source.outline.points);
  EXPECT_FLOAT_EQ(copy.outline.length, source.outline.length);
  ASSERT_EQ(copy.curves.size(), 1u);
  EXPECT_NE(copy.curves[0].get(), source.curves[0].get());
  copy.curves[0]->points[0].position.x = 99;
  EXPECT_NE(source.curves[0]->points[0].position.x, 99);
}

TEST(ShapeTest, LentCurvesAreNotFreed) {
  Curve lent;
  lent.SetFromPositions(Row(2), nullptr, false, kFacingLeave);
  {
    Shape shape(0);
    shape.curves.emplace_back(&lent);
    // The curve list holds owning pointers, and this one points at a local variable. With the flag
    // cleared the destructor must let go of it without deleting; the inner block ends the shape's
    // life while the curve can still be examined.
    shape.ownsCurves = false;
  }
  EXPECT_EQ(lent.Count(), 2);
}

TEST(ShapeTest, SetCurvePointIntsCopiesBitsOnlyWhenTheCountsAgree) {
  Shape shape(0);
  SetLines(shape, Row(3), false);
  shape.SetMultiCurve(false);
  SetCurvePointInts(shape, 2, {1, 2});
  EXPECT_EQ(shape.curves[0]->points[0].params[2], 0.0f);
  // 0x3F800000 is the bit pattern of 1.0f. The pattern of -1 is a NaN, which compares unequal even
  // to itself, so that value is checked through its bits. The earlier call passed two values for
  // three points and changed nothing.
  SetCurvePointInts(shape, 2, {-1, 7, 0x3F800000});
  int32_t bits = 0;
  std::memcpy(&bits, &shape.curves[0]->points[0].params[2], 4);
  EXPECT_EQ(bits, -1);
  EXPECT_EQ(shape.curves[0]->points[2].params[2], 1.0f);
}

TEST(ShapeTest, HeightOptionsKeepTheHandleParametersInRange) {
  Shape shape(0);
  shape.SetHeightOptions(0, 1, 2, 1, 120, true);
  EXPECT_EQ(shape.heightIndex, 0);
  EXPECT_EQ(shape.maxHeight, 120.0f);
  EXPECT_TRUE(shape.invertHeight);
  // An index beyond the point parameters is turned into -1, the value that stands for no height
  // parameter, so later reads by heightIndex stay inside the array.
  shape.SetHeightOptions(8, 9, 10, 0, 1, false);
  EXPECT_EQ(shape.heightIndex, -1);
}

// ---- Outline rebuilding.

TEST(ShapeOutlineTest, OutlineIsInWorldCoordinatesTaggedWithSubObjectIds) {
  Shape shape(2);
  SetLines(shape, Square(10), true, Matrix4::Translation(100, 0, 0));
  shape.UpdateOutline(0, 5, 24, false, kFarValue);
  const Polyline& outline = shape.outline;
  EXPECT_TRUE(outline.closed);
  ASSERT_EQ(outline.points.size(), outline.attributes.size());
  ASSERT_GE(outline.Count(), 4);
  for (size_t k = 0; k < outline.points.size(); ++k) {
    EXPECT_GE(outline.points[k].x, 100.0f - 0.001f);
    EXPECT_FLOAT_EQ(outline.points[k].y, 5.0f);
    const int32_t tag = outline.attributes[k].tag;
    EXPECT_EQ(SubObjectShapeId(tag), 2);
    EXPECT_LT(tag & kSubObjectPointMask, 4);
  }
  EXPECT_NEAR(outline.GetLength(), 40.0f, 0.01f);
  // The sign of the area depends on the direction of the outline, so only its size is compared.
  // The point tests that follow use y = 0 against an outline at y = 5: containment is decided in
  // plan.
  EXPECT_NEAR(std::fabs(outline.Area()), 100.0f, 0.01f);
  EXPECT_TRUE(outline.ContainsPoint({105, 0, 5}));
  EXPECT_FALSE(outline.ContainsPoint({95, 0, 5}));
  // The stored heights follow the offset too.
  EXPECT_FLOAT_EQ(shape.curves[0]->points[0].position.y, 5.0f);
}

TEST(ShapeOutlineTest, MultiCurveOutlineBridgesHolesAndTagsEachCurve) {
  Shape shape(1);
  shape.multiCurve = true;
  SetLines(shape, Square(30), true);
  std::vector<Point3> hole = {{10, 0, 10}, {20, 0, 10}, {20, 0, 20}, {10, 0, 20}};
  AddCurve(shape, hole, true);
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  bool sawCurve0 = false;
  bool sawCurve1 = false;
  bool sawBridge = false;
  for (const CurveSampleInfo& info : shape.outline.attributes) {
    // Samples tagged -1 belong to the bridge between two curves. They have to be skipped before
    // decoding, because with all bits set they would read as shape 3, curve 2047.
    if (info.tag == -1) {
      sawBridge = true;
      continue;
    }
    EXPECT_EQ(SubObjectShapeId(info.tag), 1);
    const int32_t curve = (info.tag >> 16) & 0x7FF;
    sawCurve0 = sawCurve0 || curve == 0;
    sawCurve1 = sawCurve1 || curve == 1;
  }
  EXPECT_TRUE(sawCurve0);
  EXPECT_TRUE(sawCurve1);
  EXPECT_TRUE(sawBridge);
  // Without multiCurve only curve 0 is flattened.
  shape.multiCurve = false;
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  for (const CurveSampleInfo& info : shape.outline.attributes)
    EXPECT_EQ((info.tag >> 16) & 0x7FF, 0);
}

TEST(ShapeOutlineTest, NoCurvesClearsTheOutline) {
  Shape shape(0);
  // A closed outline is planted first, so that both the points and the closed flag have something
  // to lose.
  shape.outline.SetPoints(Row(3), true, nullptr);
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  EXPECT_TRUE(shape.outline.points.empty());
  EXPECT_FALSE(shape.outline.closed);
}

TEST(ShapeOutlineTest, SteppedOutlineHoldsEachHeightToTheNextStep) {
  // Heights 0, 0, 10, 10 along an open row: one step at point 2.
  for (bool insertSteps : {false, true}) {
    SCOPED_TRACE(insertSteps);
    Shape shape(0);
    SetLines(shape, Row(4), false);
    shape.SetHeightOptions(0, 1, 2, -100, 100, false);
    // heightIndex is 0, so params[0] holds the heights. The points lie at x = 0, 10, 20 and 30,
    // which puts the change from 0 to 10 at x = 20.
    shape.curves[0]->points[2].params[0] = 10;
    shape.curves[0]->points[3].params[0] = 10;
    shape.UpdateSteppedOutline(0, 0, insertSteps, 9999999, false, kFarValue);
    const Polyline& outline = shape.outline;
    ASSERT_FALSE(outline.points.empty());
    // Every sample before the step is at 0, after it at 10; with steps a
    // vertical step sits at x = 20.
    bool sawStepBottom = false;
    for (const Point3& p : outline.points) {
      if (p.x < 19.99f) {
        EXPECT_FLOAT_EQ(p.y, 0.0f);
      }
      if (p.x > 20.01f) {
        EXPECT_FLOAT_EQ(p.y, 10.0f);
      }
      // Both heights may occur at x = 20 itself, so the checks above leave out a narrow strip
      // around it. A sample there that is still at 0 is the foot of the vertical step and may
      // appear only when steps are inserted.
      if (std::fabs(p.x - 20) < 0.01f && p.y == 0.0f) sawStepBottom = true;
    }
    EXPECT_EQ(sawStepBottom, insertSteps);
    EXPECT_EQ(outline.points.back().y, 10.0f);
  }
}

TEST(ShapeOutlineTest, BandOfAStraightCurveHasTwoEdgesAtHalfTheWidth) {
  Shape shape(0);
  SetLines(shape, Row(3), false);
  std::vector<Point3> left;
  std::vector<Point3> right;
  std::vector<std::vector<Point3>> polygons;
  shape.BuildBand(left, right, polygons, 0, 0, 4, 9999999);
  ASSERT_FALSE(left.empty());
  ASSERT_EQ(left.size(), right.size());
  for (size_t k = 0; k < left.size(); ++k) {
    // A band 4 wide has its edges 2 to each side of the row at z = 0. The absolute values leave
    // open which edge is on the positive side; the third check demands that a pair lies on
    // opposite sides.
    EXPECT_NEAR(std::fabs(left[k].z), 2.0f, 0.001f);
    EXPECT_NEAR(std::fabs(right[k].z), 2.0f, 0.001f);
    EXPECT_NEAR(left[k].z, -right[k].z, 0.001f);
  }
  EXPECT_FALSE(polygons.empty());
  EXPECT_FALSE(shape.outline.points.empty());
  EXPECT_EQ(shape.outline.attributes.size(), shape.outline.points.size());
}

// ---- Selected segments.

TEST(ShapeSegmentsTest, SelectedRunsBecomeOpenCurves) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<int> selected;
    int curves;               // collected curves
    std::vector<int> points;  // source indices of the first collected curve
    bool hasSegments;
  };
  // A run needs at least two neighbouring points. On a closed curve it may pass the start, so 0,
  // 1, 5 is collected as 5, 0, 1. The last case gives nothing although 5 and 0 are neighbours,
  // because point 2 stands apart.
  const std::vector<Case> cases = {
      {"one point", false, {2}, 0, {}, false},
      {"neighbours", false, {1, 2}, 1, {1, 2}, true},
      {"not neighbours", false, {1, 3}, 0, {}, false},
      {"run over the start", true, {0, 1, 5}, 1, {5, 0, 1}, true},
      {"whole curve", true, {0, 1, 2, 3, 4, 5}, 1, {0, 1, 2, 3, 4, 5}, true},
      {"gap on a closed curve", true, {0, 2, 5}, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape(0);
    std::vector<Point3> points = {{0, 0, 0},   {0, 0, 10}, {10, 0, 20},
                                  {20, 0, 10}, {20, 0, 0}, {10, 0, -10}};
    SetLines(shape, points, c.closed);
    for (CurvePoint& p : shape.curves[0]->points) p.kind = kPointBezierCorner;
    for (int index : c.selected) shape.SelectSubObject(index, true);
    CurveList out;
    shape.CollectSelectedSegments(out);
    ASSERT_EQ(static_cast<int>(out.size()), c.curves);
    EXPECT_EQ(shape.HasSelectedSegments(), c.hasSegments);
    if (out.empty()) continue;
    const Curve& run = *out[0];
    ASSERT_EQ(run.Count(), static_cast<int>(c.points.size()));
    for (int k = 0; k < run.Count(); ++k)
      EXPECT_EQ(run.points[k].position, shape.curves[0]->points[c.points[k]].position);
    const bool whole = static_cast<int>(c.points.size()) == shape.curves[0]->Count();
    EXPECT_EQ(run.closed, whole && c.closed);
    // A part cut out of a curve is open, so the handles that pointed to the neighbours left behind
    // are drawn in onto the end points. A whole curve keeps its closed state instead.
    if (!whole) {
      EXPECT_EQ(run.points.front().inHandle, run.points.front().position);
      EXPECT_EQ(run.points.back().outHandle, run.points.back().position);
    }
  }
}

TEST(ShapeSegmentsTest, SeveralRunsCountAsSegmentsOnlyWhenAllAreWholeClosedCurves) {
  Shape shape(0);
  shape.multiCurve = true;
  SetLines(shape, Square(30), true);
  AddCurve(shape, {{10, 0, 10}, {20, 0, 10}, {20, 0, 20}}, true);
  for (int i = 0; i < 4; ++i) shape.SelectSubObject(i, true);
  for (int i = 0; i < 3; ++i) shape.SelectSubObject(MakeSubObjectId(0, 1, i), true);
  EXPECT_TRUE(shape.HasSelectedSegments());
  // This leaves points 0 and 1 of the second curve, still neighbours but no longer a whole curve.
  // Together with the complete first curve that is no longer accepted.
  shape.SelectSubObject(MakeSubObjectId(0, 1, 2), false);
  EXPECT_FALSE(shape.HasSelectedSegments());
}
