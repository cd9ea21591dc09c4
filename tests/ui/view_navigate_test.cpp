// The view's navigation: pan, dolly, raise and orbit drags, zoom steps,
// auto-scroll, fitting a rectangle and the two drag planes, driven with
// synthetic mouse points on a view of fixed size.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QResizeEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "util/framevalues.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;
const ScreenPoint kCentre(kWidth / 2, kHeight / 2);
constexpr float kDegree = 0.017453292f;

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

ScreenPoint Offset(const ScreenPoint& p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

class ViewNavigateTest : public testing::Test {
 protected:
  ViewNavigateTest() {
    previousView_ = SetView(nullptr);
    FrameValuesWriter::Reset();
    view_ = std::make_unique<View>();
    view_->AdoptDevice(std::make_unique<NullDevice>());
    view_->resize(kWidth, kHeight);
    settings_ = std::make_unique<Settings>();
    // The default drawing extent (3000 x 3000) holds every camera below.
    view_->ResetCameras(Point3(3000.0f, 0.0f, 3000.0f), true);
  }
  ~ViewNavigateTest() override {
    settings_.reset();
    view_.reset();
    SetView(previousView_);
    FrameValuesWriter::Reset();
  }

  // A Top-Down camera at the given height over the ground point (x, z).
  void TopDown(float x, float z, float height) {
    view_->SetSlotCamera(View::kSlotTopDown, Point3(x, height, z), Point3(x, 0.0f, z), false);
    FitClient();
  }
  void Perspective(const Point3& eye, const Point3& target) {
    view_->SetSlotCamera(View::kSlotPerspective, eye, target, false);
    FitClient();
  }
  // The view is sized so that the viewport's client area, inside whatever
  // bars the slot shows, is kWidth x kHeight, and the projection is rebuilt.
  void FitClient() {
    Resize(QSize(kWidth, kHeight));
    const ScreenRect client = view_->GetViewport()->GetClientRect();
    Resize(QSize(2 * kWidth - client.Width(), 2 * kHeight - client.Height()));
    view_->UpdateTransforms();
    EXPECT_EQ(view_->GetViewport()->GetClientRect(), ScreenRect(0, 0, kWidth, kHeight));
  }
  // Resizes the view (never shown) and lays out its children at once.
  void Resize(const QSize& size) {
    const QSize old = view_->size();
    view_->resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(view_.get(), &event);
  }
  const CameraSlot& Active() const { return view_->GetSlot(view_->GetActiveSlot()); }

  FakeApp app_;
  View* previousView_ = nullptr;
  std::unique_ptr<View> view_;
  std::unique_ptr<Settings> settings_;
};

// ---------------------------------------------------------------------------
// Pan

TEST_F(ViewNavigateTest, PanMovesTheCameraSoThatTheGroundFollowsTheMouse) {
  struct Case {
    const char* name;
    bool perspective;
    Point3 eye, target;
    int dx, dy;    // mouse travel in pixels
    Point3 shift;  // expected change of eye and target
  };
  // Top-Down: 1000 high over 500 pixels is 4 units a pixel. Perspective:
  // eye height 600 x tan 30 degrees / 250 pixels = 1.3856 units a pixel.
  const float p = 600.0f * std::tan(30.0f * kDegree) / 250.0f;
  const std::vector<Case> cases = {
      {"top-down right", false, {1500, 1000, 1500}, {1500, 0, 1500}, 100, 0, {-400, 0, 0}},
      {"top-down up", false, {1500, 1000, 1500}, {1500, 0, 1500}, 0, -100, {0, 0, -400}},
      {"top-down diagonal", false, {1500, 1000, 1500}, {1500, 0, 1500}, -25, 50, {100, 0, 200}},
      // Looking along +z: screen right is +x.
      {"perspective north", true, {1500, 600, 0}, {1500, 0, 800}, 100, 0, {-100 * p, 0, 0}},
      // Looking along +x: screen right is -z, screen up is +x.
      {"perspective east", true, {0, 600, 1500}, {800, 0, 1500}, 100, 0, {0, 0, 100 * p}},
      {"perspective east up", true, {0, 600, 1500}, {800, 0, 1500}, 0, -100, {-100 * p, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.perspective) {
      Perspective(c.eye, c.target);
    } else {
      TopDown(c.target.x, c.target.z, c.eye.y);
    }
    // The drag starts from the press camera whatever the slot holds now.
    const Point3 eye0 = Active().eye;
    const Point3 target0 = Active().target;
    view_->SetCameraEye(eye0 + Point3(333, 0, 333), false);
    ScreenPoint press = kCentre;
    view_->PanDrag(Offset(kCentre, c.dx, c.dy), press, eye0, target0);
    EXPECT_EQ(press, kCentre);
    ExpectNear(Active().eye, eye0 + c.shift, 0.05f);
    ExpectNear(Active().target, target0 + c.shift, 0.05f);
  }
}

TEST_F(ViewNavigateTest, PanKeepsTheTargetInsideTheDrawing) {
  TopDown(5900, 1500, 1000);
  const Point3 eye0 = Active().eye;
  const Point3 target0 = Active().target;
  ScreenPoint press = kCentre;
  // 100 pixels to the left carries the camera 400 to the right, past 6000.
  view_->PanDrag(Offset(kCentre, -100, 0), press, eye0, target0);
  EXPECT_NEAR(Active().target.x, 6000.0f, 0.01f);
  EXPECT_NEAR(Active().eye.x, 6000.0f, 0.01f);
}

// ---------------------------------------------------------------------------
// Dolly

TEST_F(ViewNavigateTest, DollyChangesTheDistanceAlongTheView) {
  struct Case {
    const char* name;
    bool perspective;
    bool reverse;
    int dy;
    float distance;  // expected eye-target distance after the drag
  };
  // Distance 1000: perspective rate 1000 / 48000 x 90 = 1.875 a pixel,
  // orthographic 1000 / 14400 x 25 = 1.7361 a pixel.
  const std::vector<Case> cases = {
      {"perspective down comes closer", true, false, 100, 812.5f},
      {"perspective up goes away", true, false, -100, 1187.5f},
      {"perspective reversed", true, true, 100, 1187.5f},
      {"perspective nearest", true, false, 10000, 12.0f},
      {"perspective farthest", true, false, -100000, 9600.0f},
      {"top-down down comes closer", false, false, 100, 1000.0f - 173.61f},
      {"top-down reversed", false, true, 100, 1000.0f + 173.61f},
      {"top-down nearest", false, false, 10000, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_->reverseZoom = c.reverse;
    // 1000 apart; the perspective target is high enough that the nearest
    // eye stays above the ground.
    const Point3 target = c.perspective ? Point3(1500, 100, 1500) : Point3(1500, 0, 1500);
    const Point3 eye = c.perspective ? Point3(1500, 700, 700) : Point3(1500, 1000, 1500);
    if (c.perspective) {
      Perspective(eye, target);
    } else {
      TopDown(target.x, target.z, eye.y);
    }
    ScreenPoint press = kCentre;
    view_->DollyDrag(Offset(kCentre, 0, c.dy), press, eye);
    EXPECT_NEAR(Active().eye.Distance(Active().target), c.distance, 0.05f);
    // The target stays; the eye stays on the line of sight.
    ExpectNear(Active().target, target, 0.01f);
    Point3 before = target - eye;
    Point3 after = Active().target - Active().eye;
    before.Normalize();
    after.Normalize();
    ExpectNear(after, before, 1e-4f);
  }
}

TEST_F(ViewNavigateTest, DollyPushesATargetOnTheEyeAway) {
  const Point3 eye(1500, 100, 1000);
  Perspective(eye, Point3(1500, 100, 1010));
  ScreenPoint press = kCentre;
  view_->DollyDrag(kCentre, press, eye);
  ExpectNear(Active().eye, eye, 0.01f);
  ExpectNear(Active().target, Point3(1500, 100, 1024), 0.01f);
}

// ---------------------------------------------------------------------------
// Raise

TEST_F(ViewNavigateTest, RaiseMovesEyeAndTargetByTheSameHeight) {
  struct Case {
    const char* name;
    bool perspective;
    int dy;
    float change;  // expected change of both heights
  };
  const std::vector<Case> cases = {
      {"mouse up raises", true, -100, 75.0f},
      {"mouse down lowers", true, 40, -30.0f},
      // The eye may not go below 12: both stop where the eye stops.
      {"stops above the ground", true, 200, -88.0f},
      // A plan target stays on the ground, so neither moves.
      {"top-down stays", false, -100, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.perspective) {
      Perspective(Point3(1500, 100, 500), Point3(1500, 0, 1500));
    } else {
      TopDown(1500, 1500, 1000);
    }
    const Point3 eye = Active().eye;
    const Point3 target = Active().target;
    ScreenPoint press = kCentre;
    view_->RaiseDrag(Offset(kCentre, 0, c.dy), press, eye, target);
    ExpectNear(Active().eye, eye + Point3(0, c.change, 0), 0.01f);
    ExpectNear(Active().target, target + Point3(0, c.change, 0), 0.01f);
  }
}

// ---------------------------------------------------------------------------
// Orbit

TEST_F(ViewNavigateTest, OrbitTurnsTheEyeAboutTheTarget) {
  struct Case {
    const char* name;
    int dx, dy;
    float heading, pitch;  // expected, radians
  };
  const float maxPitch = 89.0f * kDegree;
  const std::vector<Case> cases = {
      {"right turns the heading", 100, 0, 0.5f, 0.0f},
      {"down looks further down", 0, 100, 0.0f, 0.5f},
      {"both", -60, 40, -0.3f, 0.2f},
      {"far down stops at 89 degrees", 0, 10000, 0.0f, maxPitch},
      {"far up stops level, never looking up", 0, -10000, 0.0f, 0.0f},
  };
  const Point3 eye(1500, 100, 500);
  const Point3 target(1500, 100, 1500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Perspective(eye, target);
    ScreenPoint press = kCentre;
    view_->OrbitDrag(Offset(kCentre, c.dx, c.dy), press, eye);
    ExpectNear(Active().target, target, 0.01f);
    const Point3 view = Active().target - Active().eye;
    EXPECT_NEAR(view.Length(), 1000.0f, 0.05f);
    EXPECT_NEAR(ElevationAngle(view), c.pitch, 1e-4f);
    if (c.pitch < maxPitch) {
      EXPECT_NEAR(AngleInGroundPlanePlus90(view), c.heading, 1e-4f);
    }
  }
}

TEST_F(ViewNavigateTest, OrbitDoesNothingInTopDown) {
  TopDown(1500, 1500, 1000);
  const CameraSlot before = Active();
  const int transforms = view_->GetTransformCount();
  ScreenPoint press = kCentre;
  view_->OrbitDrag(Offset(kCentre, 100, 100), press, before.eye);
  EXPECT_EQ(view_->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_EQ(Active().eye, before.eye);
  EXPECT_EQ(Active().target, before.target);
  EXPECT_EQ(view_->GetTransformCount(), transforms);
}

// ---------------------------------------------------------------------------
// Zoom steps

TEST_F(ViewNavigateTest, ZoomStepInPerspectiveMovesTheHeightWithinItsLimits) {
  struct Case {
    const char* name;
    float eyeHeight;
    bool raise;
    float frameStep;  // seconds; 240 units a second
    float expected;   // eye height after the step
  };
  const std::vector<Case> cases = {
      {"raise", 500, true, 0.5f, 620},
      {"lower", 500, false, 0.5f, 380},
      {"never above 1800", 1790, true, 0.1f, 1800},
      {"never below the ground + 12", 20, false, 0.1f, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameValuesWriter::Reset();
    FrameValuesWriter::AdvanceFrame(c.frameStep);
    // Looking down at 45 degrees from far enough that no limit bends it.
    const Point3 eye(1500, c.eyeHeight, 0);
    const Point3 target(1500, c.eyeHeight - 1000, 1000);
    Perspective(eye, target);
    view_->ZoomStep(c.raise);
    const float change = c.expected - c.eyeHeight;
    ExpectNear(Active().eye, eye + Point3(0, change, 0), 0.01f);
    ExpectNear(Active().target, target + Point3(0, change, 0), 0.05f);
  }
}

TEST_F(ViewNavigateTest, ZoomStepLevelsACameraLookingUpKeepingTheTargetsPlanPosition) {
  FrameValuesWriter::AdvanceFrame(0.1f);
  Perspective(Point3(1500, 500, 1000), Point3(1500, 700, 2000));
  view_->ZoomStep(true);
  ExpectNear(Active().eye, Point3(1500, 524, 1000), 0.01f);
  ExpectNear(Active().target, Point3(1500, 524, 2000), 0.05f);
}

TEST_F(ViewNavigateTest, ZoomStepInTopDownScalesTheHeightWithinItsLimits) {
  struct Case {
    const char* name;
    float height;
    bool raise;
    float frameStep;
    float expected;
  };
  const std::vector<Case> cases = {
      // Half a second is 120 units: the height changes by half of itself.
      {"raise", 1000, true, 0.5f, 1500},
      {"lower", 1000, false, 0.5f, 500},
      {"never below 12", 20, false, 1.0f, 12},
      // 20000 is allowed as a distance; the plan views stop at 14400.
      {"never above the plan ceiling", 10000, true, 1.0f, 14400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameValuesWriter::Reset();
    FrameValuesWriter::AdvanceFrame(c.frameStep);
    TopDown(1500, 1500, c.height);
    view_->ZoomStep(c.raise);
    ExpectNear(Active().eye, Point3(1500, c.expected, 1500), 0.05f);
    ExpectNear(Active().target, Point3(1500, 0, 1500), 0.01f);
  }
}

// ---------------------------------------------------------------------------
// Auto-scroll

TEST_F(ViewNavigateTest, AutoScrollMovesTowardsTheEdgesThePointIsBeyond) {
  struct Case {
    const char* name;
    ScreenPoint point;
    float speed;
    bool moves;
    Point3 shift;
  };
  // Top-Down at 1000 over 500 pixels: 4 units a pixel; an overshoot of n
  // pixels (at most 80) scrolls n / 4 pixels.
  const std::vector<Case> cases = {
      {"inside", {400, 250}, 1.0f, false, {0, 0, 0}},
      {"on the corner pixel", {0, 0}, 1.0f, false, {0, 0, 0}},
      {"40 beyond the right", {kWidth + 40, 250}, 1.0f, true, {40, 0, 0}},
      {"80 beyond the right", {kWidth + 80, 250}, 1.0f, true, {80, 0, 0}},
      {"200 beyond the right scrolls as for 80", {kWidth + 200, 250}, 1.0f, true, {80, 0, 0}},
      {"beyond the top", {400, -40}, 1.0f, true, {0, 0, 40}},
      {"beyond the left and the bottom", {-20, kHeight + 40}, 1.0f, true, {-20, 0, -40}},
      {"the speed multiplies", {kWidth + 40, 250}, 2.5f, true, {100, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopDown(1500, 1500, 1000);
    const int transforms = view_->GetTransformCount();
    EXPECT_EQ(view_->AutoScroll(c.point, c.speed), c.moves);
    ExpectNear(Active().eye, Point3(1500, 1000, 1500) + c.shift, 0.01f);
    ExpectNear(Active().target, Point3(1500, 0, 1500) + c.shift, 0.01f);
    if (!c.moves) {
      EXPECT_EQ(view_->GetTransformCount(), transforms);
    }
  }
}

TEST_F(ViewNavigateTest, AutoScrollInPerspectiveFollowsTheHeading) {
  // Looking along +x, the right edge is -z.
  Perspective(Point3(0, 600, 1500), Point3(800, 0, 1500));
  const float step = 20.0f * 600.0f * std::tan(30.0f * kDegree) / 250.0f;
  EXPECT_TRUE(view_->AutoScroll(ScreenPoint(kWidth + 100, 250), 1.0f));
  ExpectNear(Active().eye, Point3(0, 600, 1500 - step), 0.05f);
  ExpectNear(Active().target, Point3(800, 0, 1500 - step), 0.05f);
}

// ---------------------------------------------------------------------------
// Fitting a rectangle

TEST_F(ViewNavigateTest, ZoomToRectFitsTheGroundUnderTheRectangle) {
  TopDown(1500, 1500, 1000);
  // Pixels 400..800 x 0..250: the ground x 1500..3100, z 1500..2500.
  view_->ZoomToRect(ScreenRect(400, 0, 800, 250));
  EXPECT_NEAR(Active().target.x, 2300.0f, 5.0f);
  EXPECT_NEAR(Active().target.z, 2000.0f, 5.0f);
  // The box is 1000 deep and 1600 / 1.6 wide: half of that, plus the
  // margin for the scroll bars, is the new height.
  EXPECT_GE(Active().eye.y, 499.9f);
  EXPECT_LT(Active().eye.y, 700.0f);
}

// ---------------------------------------------------------------------------
// Drag planes

TEST_F(ViewNavigateTest, DragOnGroundInTopDownFollowsTheMouse) {
  TopDown(1500, 1500, 1000);
  const Point3 start(1500, 0, 1500);
  Point3 offset;
  Plane plane;
  ExpectNear(view_->DragOnGround(kCentre, start, offset, plane, true), Point3(), 0.0f);
  EXPECT_EQ(plane, Plane(0, 1, 0, 0));
  ExpectNear(offset, start, 4.0f);

  struct Step {
    int dx, dy;
    Point3 expected;
  };
  const std::vector<Step> steps = {{100, 0, {400, 0, 0}}, {100, -50, {400, 0, 200}},
                                   {-30, 20, {-120, 0, -80}}, {0, 0, {0, 0, 0}}};
  for (const Step& s : steps) {
    ExpectNear(view_->DragOnGround(Offset(kCentre, s.dx, s.dy), start, offset, plane, false),
               s.expected, 0.01f);
  }
}

TEST_F(ViewNavigateTest, DragOnGroundInPerspectiveKeepsThePointUnderTheMouse) {
  struct Case {
    const char* name;
    Point3 from, to;  // two points of the drag plane
  };
  const std::vector<Case> cases = {
      {"on the ground", {1500, 0, 800}, {1700, 0, 1000}},
      {"raised start", {1500, 50, 800}, {1300, 50, 700}},
  };
  Perspective(Point3(1500, 600, 0), Point3(1500, 0, 800));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 offset;
    Plane plane;
    const ScreenPoint press = view_->ProjectToScreen(c.from);
    ExpectNear(view_->DragOnGround(press, c.from, offset, plane, true), Point3(), 0.0f);
    EXPECT_EQ(plane, Plane(0, 1, 0, -c.from.y));
    const Point3 moved =
        view_->DragOnGround(view_->ProjectToScreen(c.to), c.from, offset, plane, false);
    // Within the ground size of a pixel at either end.
    ExpectNear(moved, c.to - c.from, 12.0f);
  }
}

TEST_F(ViewNavigateTest, DragOnGroundSetsAnUnsetOffsetOnItsFirstHit) {
  TopDown(1500, 1500, 1000);
  Point3 offset(kFarValue, kFarValue, kFarValue);
  Plane plane(0, 1, 0, 0);
  ExpectNear(view_->DragOnGround(Offset(kCentre, 50, 0), Point3(1500, 0, 1500), offset, plane,
                                 false),
             Point3(), 0.0f);
  ExpectNear(view_->DragOnGround(Offset(kCentre, 60, 0), Point3(1500, 0, 1500), offset, plane,
                                 false),
             Point3(40, 0, 0), 0.01f);
}

TEST_F(ViewNavigateTest, DragOnGroundNearTheHorizonStaysNearTheStart) {
  // Eye 20 above the ground, looking level; the start 3000 away is seen
  // almost edge-on. A few pixels above it, the mouse ray itself meets the
  // ground beyond the far plane, if at all.
  Perspective(Point3(1500, 20, 0), Point3(1500, 20, 1000));
  const Point3 start(1500, 0, 3000);
  Point3 offset;
  Plane plane;
  const ScreenPoint press = view_->ProjectToScreen(start);
  ExpectNear(view_->DragOnGround(press, start, offset, plane, true), Point3(), 0.0f);
  const Point3 moved = view_->DragOnGround(Offset(press, 0, -3), start, offset, plane, false);
  EXPECT_GT(moved.z, 0.0f);
  EXPECT_LT(moved.z, 200.0f);
  EXPECT_NEAR(moved.x, 0.0f, 1.0f);
}

TEST_F(ViewNavigateTest, DragHeightInBothKindsOfSlot) {
  struct Case {
    const char* name;
    bool perspective;
    Point3 eye, pivot;
    int dy;
    float expected;
  };
  // Perspective, 1000 from the pivot: 1000 x tan 30 degrees / 250 units a
  // pixel on the upright plane.
  const float p = 1000.0f * std::tan(30.0f * kDegree) / 250.0f;
  const std::vector<Case> cases = {
      // Top-Down: the ground plane's z, 4 units a pixel.
      {"top-down up", false, {1500, 1000, 1500}, {1500, 0, 1500}, -50, 200.0f},
      {"top-down down", false, {1500, 1000, 1500}, {1500, 0, 1500}, 25, -100.0f},
      // Perspective: a height on the upright plane facing the camera,
      // whichever way it looks.
      {"perspective north", true, {1500, 100, 500}, {1500, 100, 1500}, -50, 50 * p},
      {"perspective east", true, {500, 100, 1500}, {1500, 100, 1500}, -50, 50 * p},
      {"perspective south-west", true, {1500 + 707.10678f, 100, 1500 + 707.10678f},
       {1500, 100, 1500}, 30, -30 * p},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.perspective) {
      Perspective(c.eye, c.pivot);
    } else {
      TopDown(c.pivot.x, c.pivot.z, c.eye.y);
    }
    Point3 offset;
    Plane plane;
    EXPECT_EQ(view_->DragHeight(kCentre, c.pivot, offset, plane, true), 0.0f);
    if (c.perspective) {
      // Upright, through the pivot, facing the eye.
      EXPECT_NEAR(plane.b, 0.0f, 1e-6f);
      EXPECT_NEAR(plane.SignedDistance(c.pivot), 0.0f, 0.01f);
      EXPECT_GT(plane.SignedDistance(c.eye), 0.0f);
    } else {
      EXPECT_EQ(plane, Plane(0, 1, 0, 0));
    }
    EXPECT_NEAR(view_->DragHeight(Offset(kCentre, 0, c.dy), c.pivot, offset, plane, false),
                c.expected, 0.05f);
  }
}

TEST_F(ViewNavigateTest, DragHeightLookingSteeplyDownStaysNearThePivot) {
  // Almost straight above the pivot, the upright plane is met far down the
  // ray; the ray is turned to 75 degrees about the pivot instead.
  const Point3 pivot(1500, 0, 1500);
  Perspective(Point3(1500, 1000, 1490), pivot);
  Point3 offset;
  Plane plane;
  EXPECT_EQ(view_->DragHeight(kCentre, pivot, offset, plane, true), 0.0f);
  const float height = view_->DragHeight(Offset(kCentre, 0, -10), pivot, offset, plane, false);
  EXPECT_GT(height, 0.0f);
  EXPECT_LT(height, 200.0f);
}

}  // namespace
