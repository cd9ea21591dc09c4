// The axis-aligned box and the plan rectangle.
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"

namespace {

// Builds boxes and rectangles with hand-picked coordinates and checks how they grow, measure,
// transform and report validity. An empty box is an inverted one, with min at 9999999 and max at
// -9999999 on each axis, so the first point added replaces both ends. IsEmptyBox recognises
// exactly that state. Several tests then extend a box after clearing or transforming it, because a
// damaged empty state shows up only in the next Extend.
bool IsEmptyBox(const BoundingBox& b) {
  return b.min == Point3(9999999, 9999999, 9999999) &&
         b.max == Point3(-9999999, -9999999, -9999999);
}

TEST(BoxTest, StartsEmptyAndClearEmpties) {
  BoundingBox box;
  EXPECT_TRUE(IsEmptyBox(box));
  // Without a point in the box first, a Clear that did nothing would pass too.
  box.Extend(Point3(1, 2, 3));
  box.Clear();
  EXPECT_TRUE(IsEmptyBox(box));
}

TEST(BoxTest, OnePointMakesAPointBox) {
  BoundingBox box;
  // The first point has to lower min and raise max in the same call; updating just one would leave
  // the other at its starting value.
  box.Extend(Point3(1, 2, 3));
  EXPECT_EQ(box.min, Point3(1, 2, 3));
  EXPECT_EQ(box.max, Point3(1, 2, 3));
  EXPECT_EQ(box.DistanceSquaredTo(Point3(1, 2, 3)), 0.0f);

  // Points that only raise the maximum, or only lower the minimum.
  box.Extend(Point3(4, 0, 3));
  EXPECT_EQ(box.min, Point3(1, 0, 3));
  EXPECT_EQ(box.max, Point3(4, 2, 3));

  BoundingBox many;
  const Point3 points[] = {{0, 5, -1}, {2, -3, 4}, {-6, 1, 0}};
  many.ExtendByPoints(points, 3);
  EXPECT_EQ(many.min, Point3(-6, -3, -1));
  EXPECT_EQ(many.max, Point3(2, 5, 4));
  // A count of 0 must leave the box alone, and the null pointer must not be read.
  many.ExtendByPoints(nullptr, 0);
  EXPECT_EQ(many.min, Point3(-6, -3, -1));
}

TEST(BoxTest, DistanceSquaredTo) {
  const BoundingBox box(Point3(0, 0, 0), Point3(2, 4, 6));
  struct Case {
    Point3 p;
    float d2;
  };
  // The squares of the overshoot on each axis add up. For (5, 2, 9), x is 3 past 2, y is within
  // range and z is 3 past 6, giving 9 + 0 + 9 = 18.
  const Case cases[] = {
      {{1, 1, 1}, 0.0f},      // inside
      {{2, 4, 6}, 0.0f},      // on a corner
      {{0, 2, 3}, 0.0f},      // on a face
      {{-3, 2, 3}, 9.0f},     // beside a face
      {{5, 2, 9}, 18.0f},     // beside an edge
      {{-1, -2, 8}, 9.0f},    // beside a corner: 1 + 4 + 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.DistanceSquaredTo(c.p), c.d2) << c.p.x << ", " << c.p.y << ", " << c.p.z;
  }
}

TEST(BoxTest, CornersLowerFaceFirst) {
  const BoundingBox box(Point3(1, 2, 3), Point3(4, 5, 6));
  Point3 corners[8];
  box.GetCorners(corners);
  // Each face starts at min x, min z and goes to max z first, so corner i + 4 lies directly above
  // corner i.
  const Point3 expected[8] = {{1, 2, 3}, {1, 2, 6}, {4, 2, 6}, {4, 2, 3},
                              {1, 5, 3}, {1, 5, 6}, {4, 5, 6}, {4, 5, 3}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(BoxTest, CenterSizeAndSnapTolerance) {
  const BoundingBox box(Point3(-2, 0, 4), Point3(6, 10, 5));
  EXPECT_EQ(box.Center(), Point3(2, 5, 4.5f));
  EXPECT_EQ(box.Size(), Point3(8, 10, 1));

  struct Case {
    Point3 size;
    float tolerance;
  };
  // The tolerance is a tenth of the largest side, held between 2 and 6: a side of 40 gives 4, and
  // 500 would give 50 but stops at 6.
  const Case cases[] = {
      {{10, 5, 1}, 2.0f},    // 1, raised to 2
      {{1, 40, 3}, 4.0f},    // the largest side counts
      {{0, 0, 60}, 6.0f},    // exactly the top
      {{500, 1, 1}, 6.0f},   // capped
      {{0, 0, 0}, 2.0f},
  };
  for (const Case& c : cases) {
    BoundingBox b(Point3(0, 0, 0), c.size);
    EXPECT_FLOAT_EQ(b.SnapTolerance(), c.tolerance) << c.size.x << ", " << c.size.y << ", " << c.size.z;
  }
  EXPECT_EQ(BoundingBox().SnapTolerance(), 2.0f);
}

TEST(BoxTest, TransformByAnEighthTurn) {
  BoundingBox box(Point3(-1, -1, -1), Point3(1, 1, 1));
  // In plan the corners are the square root of 2 from the axis, and an eighth turn brings them
  // onto the x and z axes, hence 1.4142.
  Matrix4 turn = Matrix4::RotationY(kPi / 4);
  Point3 corners[8];
  box.Transform(turn, corners);
  EXPECT_NEAR(box.min.x, -1.4142f, 1e-4f);
  EXPECT_NEAR(box.max.x, 1.4142f, 1e-4f);
  EXPECT_NEAR(box.min.z, -1.4142f, 1e-4f);
  EXPECT_NEAR(box.max.z, 1.4142f, 1e-4f);
  EXPECT_EQ(box.min.y, -1.0f);
  EXPECT_EQ(box.max.y, 1.0f);
  // The corners handed back are the transformed corners in GetCorners order.
  Point3 first = Point3::Transform(Point3(-1, -1, -1), turn);
  EXPECT_EQ(corners[0], first);

  // A translation moves the box; no output array is needed.
  BoundingBox moved(Point3(0, 0, 0), Point3(1, 2, 3));
  moved.Transform(Matrix4::Translation(10, 20, 30));
  EXPECT_EQ(moved.min, Point3(10, 20, 30));
  EXPECT_EQ(moved.max, Point3(11, 22, 33));
}

TEST(BoxTest, TransformedEmptyBoxStaysEmpty) {
  BoundingBox box;
  Matrix4 m = Matrix4::RotationY(0.7f);
  m.SetTranslationXYZ(5, 6, 7);
  // Transforming the eight inverted corners and taking their extent would give a huge box that is
  // no longer empty.
  box.Transform(m);
  EXPECT_TRUE(IsEmptyBox(box));
  box.Extend(Point3(1, 1, 1));
  EXPECT_EQ(box.min, Point3(1, 1, 1));
}

TEST(BoxTest, Rect2) {
  Rect2 rect;
  const std::vector<Point2> points = {{3, -1}, {-2, 4}};
  rect.ExtendByPoints(points);
  EXPECT_EQ(rect.min, Point2(-2, -1));
  EXPECT_EQ(rect.max, Point2(3, 4));
  EXPECT_EQ(rect.Size(), Point2(5, 5));
  const Point2 more[] = {{10, 0}};
  rect.ExtendByPoints(more, 1);
  EXPECT_EQ(rect.max, Point2(10, 4));

  // A single point away from the origin shows that the rectangle does not start at zero, which
  // would leave min at (0, 0).
  Rect2 single;
  single.ExtendByPoints(std::vector<Point2>{{7, 8}});
  EXPECT_EQ(single.min, Point2(7, 8));
  EXPECT_EQ(single.max, Point2(7, 8));
}

}  // namespace

TEST(BoundingBoxValidity, OnlyABoxWithMinNotAboveMaxOnEveryAxisHoldsAnything) {
  // Comparisons with NaN are false, so validity has to be proved by min <= max; asking whether min
  // > max would let a NaN corner through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    BoundingBox box;
    bool valid;
  };
  const Case cases[] = {
      {"empty", BoundingBox(), false},
      {"a point", BoundingBox(Point3(1, 2, 3), Point3(1, 2, 3)), true},
      {"a box", BoundingBox(Point3(-1, 0, -1), Point3(1, 2, 1)), true},
      {"inverted in z", BoundingBox(Point3(0, 0, 5), Point3(1, 1, 4)), false},
      {"a NaN corner", BoundingBox(Point3(nan, 0, 0), Point3(1, 1, 1)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box.IsValid(), c.valid);
  }
}
