// The rotate and scale tools: the angle of a drag about the pivot with the
// design's angle snapping, a turn of one and of two objects about their
// common pivot, the scale factor of a vertical drag with its lower limit;
// each drag undone and redone.

#include "tools/rotatetool.h"

#include <gtest/gtest.h>

#include "core/transformobj.h"
#include "tools/transformtest.h"

namespace transformtest {
namespace {

constexpr float kDegree = 0.017453292f;

TEST(RotationAngleTest, SnapsWithinFiveDegreesOfAStep) {
  struct Case {
    float degrees;
    float step;  // degrees, 0: no snapping
    float expected;
  };
  const std::vector<Case> cases = {
      {87, 90, 90},  {80, 90, 80},   {-86, 90, -90}, {-95.5f, 90, -95.5f},
      {44, 45, 45},  {3, 90, 0},     {136, 90, 136}, {176, 90, 180},
      {87, 0, 87},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.degrees);
    EXPECT_NEAR(SnapAngle(k.degrees * kDegree, k.step * kDegree) / kDegree, k.expected, 0.001f);
  }
}

class RotateToolTest : public TransformToolTest {
 public:
  RotateToolTest() {
    a = Add({300, 0, 500}, {400, 40, 600});
    b = Add({700, 0, 500}, {800, 40, 600});
  }
  Block* a = nullptr;
  Block* b = nullptr;
};

TEST_F(RotateToolTest, TheAngleIsTheTurnAboutThePivotSnappedWhenAsked) {
  const Point3 pivot(600, 20, 600);
  const QPoint centre = Screen(pivot);
  struct Case {
    float degrees;  // of the drag, seen from above
    bool snap;
    float expected;
  };
  const std::vector<Case> cases = {
      {87, true, 90}, {80, true, 80}, {87, false, 87}, {-30, true, -30}, {179, true, 180},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.degrees);
    settings.angleSnap = k.snap;
    // The press 100 pixels east of the pivot, the cursor turned by the
    // angle on the screen.
    const float radians = k.degrees * kDegree;
    const QPoint press = centre + QPoint(100, 0);
    const QPoint cursor =
        centre + QPoint(static_cast<int>(std::lround(100 * std::cos(radians))),
                        static_cast<int>(std::lround(-100 * std::sin(radians))));
    Point3 start, current;
    const float angle = RotationAngle(view.get(), cursor, press, pivot, start, current);
    EXPECT_NEAR(std::fabs(angle) / kDegree, std::fabs(k.expected), 0.5f);
    EXPECT_NEAR(start.y, 20.0f, 0.001f);
    EXPECT_NEAR(current.y, 20.0f, 0.001f);
  }
  // Without a view there is nothing to turn.
  Point3 start, current;
  EXPECT_EQ(RotationAngle(nullptr, centre, centre + QPoint(50, 0), pivot, start, current), 0.0f);
  ExpectNear(start, pivot, 0.0f);
  ExpectNear(current, pivot, 0.0f);
}

// Two selected objects turn by one angle about the centre of their common
// box: a quarter turn swaps their places across the pivot.
TEST_F(RotateToolTest, ADragTurnsTheSelectionAboutItsPivot) {
  struct Case {
    const char* name;
    bool both;
    Point3 pivot;
  };
  const std::vector<Case> cases = {
      {"one object", false, {350, 20, 550}},
      {"two objects", true, {550, 20, 550}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    history.Clear();
    a->matrix = b->matrix = kIdentityMatrix;
    scene->SelectObjects(k.both ? std::vector<Object*>{a, b} : std::vector<Object*>{a});
    auto* tool = Use<RotateTool>(kClassRotateTool);
    const QPoint centre = Screen(k.pivot);
    // Pressed on a, 10 pixels beside the pivot's screen line, turned a
    // quarter round.
    const QPoint press = Over(a) + QPoint(0, -10);
    const QPoint offset = press - centre;
    const QPoint turned = centre + QPoint(offset.y(), -offset.x());
    Drag(press, turned);
    EXPECT_NEAR(std::fabs(tool->GetAngle()), 90 * kDegree, 0.0001f);
    EXPECT_TRUE(tool->GetReadout().contains(QStringLiteral("90")));
    EXPECT_NEAR(a->matrix.m[0], 0.0f, 0.0001f);

    Point3 centreA;
    a->GetCenter(centreA);
    const Point3 before(350, 20, 550);
    // The centre kept its distance from the pivot and turned by a quarter.
    const Point3 from = before - k.pivot;
    const Point3 to = centreA - k.pivot;
    EXPECT_NEAR(from.x * from.x + from.z * from.z, to.x * to.x + to.z * to.z, 0.5f);
    EXPECT_NEAR(from.x * to.x + from.z * to.z, 0.0f, 0.5f);
    if (k.both) {
      Point3 centreB;
      b->GetCenter(centreB);
      ExpectNear(centreB - k.pivot, Point3(-to.x, 0, -to.z), 0.01f);
    }
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0001f);
    ExpectMatrixEq(b->matrix, kIdentityMatrix, 0.0001f);
    ASSERT_TRUE(history.Redo());
    Point3 again;
    a->GetCenter(again);
    ExpectNear(again, centreA, 0.001f);
  }
}

TEST_F(RotateToolTest, AVerticalDragScalesAboutTheAnchorNeverBelowOnePercent) {
  struct Case {
    int up;  // pixels
    float factor;
  };
  const std::vector<Case> cases = {{75, 2.0f}, {15, 1.2f}, {-30, 0.6f}, {-150, 0.01f}};
  scene->SelectObjects({a});
  auto* tool = Use<ScaleTool>(kClassScaleTool);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.up);
    history.Clear();
    a->matrix = kIdentityMatrix;
    // Pressed near the top of the view so that a long drag downwards stays
    // inside it.
    const QPoint press = Over(a);
    Drag(press, press + QPoint(0, -k.up));
    EXPECT_NEAR(tool->GetFactor(), k.factor, 0.0001f);
    EXPECT_EQ(tool->GetReadout(), ScaleReadout(k.factor));
    const BoundingBox box = a->GetBounds();
    ExpectNear(box.max - box.min, Point3(100, 40, 100) * k.factor, 0.01f);
    ExpectNear(box.Center(), Point3(350, 20, 550), 0.01f);
    ASSERT_TRUE(history.Undo());
    ExpectMatrixEq(a->matrix, kIdentityMatrix, 0.0001f);
    ASSERT_TRUE(history.Redo());
    const BoundingBox redone = a->GetBounds();
    ExpectNear(redone.max - redone.min, Point3(100, 40, 100) * k.factor, 0.01f);
  }
}

}  // namespace
}  // namespace transformtest
