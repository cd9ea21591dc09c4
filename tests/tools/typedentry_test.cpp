// The next point typed as an angle and a distance, as every point-entry
// tool reads it: the angle-and-distance dialog's angle turns the plan's +z
// axis towards +x, the height stays, and an entry that does not come to a
// finite point gives none.

#include "tools/typedentry.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/point.h"

namespace {

void ExpectNear(const Point3& actual, const Point3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST(TypedEntry, TheAngleTurnsTheZAxisTowardsTheXAxis) {
  struct Case {
    float distance, degrees;
    Point3 offset;
  };
  const std::vector<Case> cases = {
      {120, 0, {0, 0, 120}},   {120, 90, {120, 0, 0}},       {120, 180, {0, 0, -120}},
      {120, 270, {-120, 0, 0}}, {100, 45, {70.7107f, 0, 70.7107f}}, {0, 33, {0, 0, 0}},
      {50, -90, {-50, 0, 0}},  {50, 450, {50, 0, 0}},
  };
  const Point3 from(10, 5, -20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at " << c.degrees);
    Point3 out;
    ASSERT_TRUE(PointAtAngleDistance(from, c.distance, c.degrees, out));
    ExpectNear(out, from + c.offset);
  }
}

TEST(TypedEntry, AnEntryThatIsNotAFiniteNumberGivesNoPoint) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Point3 from;
    float distance, degrees;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, nan, 90},  {{0, 0, 0}, 100, nan}, {{0, 0, 0}, inf, 90},
      {{0, 0, 0}, -inf, 0}, {{0, 0, 0}, 100, inf},
      // Finite values whose point lies beyond the float range.
      {{3e38f, 0, 0}, 3e38f, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at " << c.degrees);
    Point3 out(1, 2, 3);
    EXPECT_FALSE(PointAtAngleDistance(c.from, c.distance, c.degrees, out));
    ExpectNear(out, Point3(1, 2, 3));
  }
}

}  // namespace
