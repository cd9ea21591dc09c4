// Two shapes of one object edited as one set of sub-objects: every id goes
// to the shape it belongs to, selections and undo records of both are kept
// apart, and the default line across a box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "geometry/shapepair.h"

namespace {

// A closed square as the first shape and an open line of three points as
// the second, as an area with the line along it keeps them.
class ShapePairTest : public ::testing::Test {
 protected:
  ShapePairTest() {
    area.SetFromPoints(kIdentityMatrix, {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}},
                       std::vector<int32_t>(4, kPointLine), true);
    line.SetFromPoints(kIdentityMatrix, {{0, 0, 50}, {50, 0, 50}, {100, 0, 50}},
                       std::vector<int32_t>(3, kPointLine), false);
  }

  std::vector<Point3> Points(const Shape& shape) const {
    std::vector<Point3> points;
    for (const auto& curve : shape.curves)
      for (const CurvePoint& p : curve->points) points.push_back(p.position);
    return points;
  }

  Shape area{0};
  Shape line{1};
  ShapePair pair{area, line};
};

TEST_F(ShapePairTest, EachIdReachesTheShapeItBelongsTo) {
  struct Case {
    const char* name;
    int32_t id;
    bool found;
  };
  const std::vector<Case> cases = {
      {"a corner of the area", MakeSubObjectId(0, 0, 2), true},
      {"a point of the line", MakeSubObjectId(1, 0, 1), true},
      {"a point the line lacks", MakeSubObjectId(1, 0, 3), false},
      {"a curve the area lacks", MakeSubObjectId(0, 2, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape& owner = SubObjectShapeId(c.id) == 0 ? area : line;
    Shape& other = SubObjectShapeId(c.id) == 0 ? line : area;
    EXPECT_EQ(&pair.ShapeOfId(c.id), &owner);

    Point3 expected;
    owner.GetSubObjectPosition(expected, c.id);
    Point3 position(7, 7, 7);
    pair.GetSubObjectPosition(position, c.id);
    EXPECT_EQ(position, expected);
    const auto info = pair.GetSubObjectInfo(c.id);
    ASSERT_EQ(info != nullptr, c.found);
    if (info) EXPECT_EQ(info->id, c.id);

    pair.SelectSubObject(c.id, true);
    EXPECT_TRUE(owner.IsPointSelected(c.id));
    EXPECT_TRUE(pair.IsSubObjectSelected(c.id));
    // The other shape never takes the id.
    EXPECT_TRUE(other.selection.empty());
    pair.ClearSubSelection();
    EXPECT_TRUE(area.selection.empty());
    EXPECT_TRUE(line.selection.empty());
  }
}

TEST_F(ShapePairTest, MovesAndInsertsGoToTheShapeOfTheId) {
  const std::vector<Point3> areaBefore = Points(area);
  const int32_t id = MakeSubObjectId(1, 0, 1);
  const auto start = pair.GetSubObjectInfo(id);
  ASSERT_NE(start, nullptr);
  ShapeSubObjectInfo moved = *static_cast<const ShapeSubObjectInfo*>(start.get());
  pair.TransformSubObject(*start, Matrix4::Translation(0, 0, 10), moved, false);
  EXPECT_EQ(moved.id, id);
  EXPECT_EQ(moved.point.position, Point3(50, 0, 60));
  EXPECT_EQ(Points(line)[1], Point3(50, 0, 60));
  EXPECT_EQ(Points(area), areaBefore);
  // The start record puts the line's point back, as an undo does.
  EXPECT_TRUE(pair.SetSubObjectInfo(*start));
  EXPECT_EQ(Points(line)[1], Point3(50, 0, 50));
  EXPECT_EQ(Points(area), areaBefore);

  // A record that is no shape's is refused and moves nothing.
  SubObjectInfo plain(id);
  EXPECT_FALSE(pair.SetSubObjectInfo(plain));
  ShapeSubObjectInfo untouched = moved;
  pair.TransformSubObject(plain, Matrix4::Translation(0, 0, 10), untouched, false);
  EXPECT_EQ(untouched.point.position, moved.point.position);

  // An insertion on a segment of the area adds to the area; its undo record
  // is taken back by the area.
  area.UpdateOutline(0, 0.0f, 24.0f, false, kFarValue);
  const Point3 middle = (areaBefore[0] + areaBefore[1]) * 0.5f;
  std::vector<uint8_t> saved;
  const int32_t inserted = pair.InsertSubObject(middle, MakeSubObjectId(0, 0, 0), &saved);
  EXPECT_EQ(SubObjectShapeId(inserted), 0);
  EXPECT_EQ(area.CountPoints(), 5);
  EXPECT_EQ(line.CountPoints(), 3);
  pair.RestoreSubObject(saved);
  EXPECT_EQ(Points(area), areaBefore);
  EXPECT_EQ(line.CountPoints(), 3);
}

TEST_F(ShapePairTest, DeletesFromBothShapesAndRestoresEach) {
  const std::vector<Point3> areaBefore = Points(area);
  const std::vector<Point3> lineBefore = Points(line);
  const std::vector<int32_t> ids = {MakeSubObjectId(1, 0, 1), MakeSubObjectId(0, 0, 3)};
  std::vector<std::vector<uint8_t>> saved;
  pair.DeleteSubObjects(ids, &saved);
  EXPECT_EQ(Points(area).size(), areaBefore.size() - 1);
  EXPECT_EQ(Points(line).size(), lineBefore.size() - 1);
  // The first shape's records come first, whatever the order of the ids;
  // a record opens with the id it deleted.
  ASSERT_EQ(saved.size(), ids.size());
  std::vector<int32_t> recordIds;
  for (const std::vector<uint8_t>& record : saved) {
    ASSERT_GE(record.size(), sizeof(int32_t));
    int32_t id = 0;
    std::memcpy(&id, record.data(), sizeof id);
    recordIds.push_back(id);
  }
  EXPECT_EQ(recordIds, (std::vector<int32_t>{ids[1], ids[0]}));

  std::reverse(saved.begin(), saved.end());
  pair.RestoreCurves(saved);
  EXPECT_EQ(Points(area), areaBefore);
  EXPECT_EQ(Points(line), lineBefore);

  // Without records the deletes still happen.
  pair.DeleteSubObjects(ids, nullptr);
  EXPECT_EQ(Points(area).size(), areaBefore.size() - 1);
  EXPECT_EQ(Points(line).size(), lineBefore.size() - 1);
}

TEST(SetLineAcrossBoxTest, LaysTwoSplinePointsAcrossTheMiddleOrNone) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    BoundingBox box;
    std::vector<Point3> expected;
  };
  const std::vector<Case> cases = {
      {"a box", BoundingBox({-10, 5, 20}, {30, 8, 60}), {{-10, 0, 40}, {30, 0, 40}}},
      {"a box of one point", BoundingBox({4, 4, 4}, {4, 4, 4}), {{4, 0, 4}, {4, 0, 4}}},
      {"the empty box", BoundingBox(), {}},
      {"a box with a NaN", BoundingBox({kNaN, 0, 0}, {1, 1, 1}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape(1);
    shape.SetFromPoints(kIdentityMatrix, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
                        std::vector<int32_t>(3, kPointLine), true);
    SetLineAcrossBox(shape, c.box);
    std::vector<Point3> points;
    for (const auto& curve : shape.curves) {
      EXPECT_FALSE(curve->closed);
      for (const CurvePoint& p : curve->points) {
        points.push_back(p.position);
        EXPECT_EQ(p.kind, kPointSpline);
      }
    }
    EXPECT_EQ(points, c.expected);
  }
}

}  // namespace
