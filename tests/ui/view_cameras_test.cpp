// The view's cameras: client pixels to rays and back, picking on the
// ground, fitting boxes and extents, the limits of the cameras, the view
// history with its limit and hidden entries, the slot rules, and the
// design file's view block written and read back, old and damaged blocks
// included.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "sceneviewfixture.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// 180 divided by pi.
constexpr float kRadiansToDegrees = 57.29578f;

// The lines of a stream's text.
QStringList Lines(const DynMemStream& memory) {
  // The stream holds UTF-16 text, two bytes to a character, so the byte count is halved. Empty
  // lines are dropped, which makes the line indexes used below count only lines with text.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(memory.Data()),
                                          static_cast<qsizetype>(memory.Content().size() / 2));
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void Fill(DynMemStream& memory, const QStringList& lines) {
  for (const QString& line : lines) memory.WriteLine(line);
  // Writing leaves the position at the end; without the rewind a reader would find nothing.
  memory.Rewind();
}

// How far below the horizon a camera looks, in degrees.
float PitchDegrees(const Point3& eye, const Point3& target) {
  // Positive means downwards. From (0, 100, 0) to (0, 0, 173.2) the height falls by 100 over a
  // length of 200, and asin(0.5) gives 30 degrees. Eye and target must differ, or the length is 0.
  const Point3 d = target - eye;
  return std::asin(-d.y / d.Length()) * kRadiansToDegrees;
}

// Counts title refreshes, which lets a test tell a user's change of slot from a temporary one.
class TitleFrame : public SceneFrame {
 public:
  void UpdateTitleAndMenus() override { ++titleUpdates; }
  int titleUpdates = 0;
};

class ViewCamerasTest : public SceneViewFixture<> {
 protected:
  ViewCamerasTest() {
    // Installed before the scene and the view are made, so that whatever they report goes to this
    // frame. The earlier one is put back in the destructor because this frame goes away with the
    // test.
    previousFrame_ = SetSceneFrame(&frame);
    // Lets table.CreateControl(kClassBoxObj) produce a plain object, which the fitting tests add
    // to the scene.
    registry.Register(&plainObject);
    MakeScene(true);
    MakeView();
  }
  ~ViewCamerasTest() override { SetSceneFrame(previousFrame_); }

  // Round trips through the design file's view block.
  QStringList Written() {
    DynMemStream memory;
    {
      // The writer lives in a scope of its own, so it is finished with the memory before the text
      // is taken out.
      PersistStream writer(&memory, false, false);
      writer.WriteFileVersion(Scene::kCurrentFileVersion);
      view->WriteViews(writer);
    }
    return Lines(memory);
  }
  void Read(const QStringList& lines) {
    DynMemStream memory;
    Fill(memory, lines);
    PersistStream reader(&memory, true, false);
    // The version must be read before the views, since it decides how the slot numbers in the
    // block are understood.
    reader.ReadFileVersion();
    view->ReadViews(reader);
  }

  // Every corner of the box lies in front of the camera and inside the
  // client rectangle.
  void ExpectBoxInView(const BoundingBox& box) {
    Point3 corners[8];
    box.GetCorners(corners);
    const ScreenRect client = view->GetViewState().viewport;
    for (const Point3& corner : corners) {
      const ScreenPoint s = view->ProjectToScreen(corner);
      // One pixel of slack on each side allows for rounding when a corner lies exactly on the
      // edge.
      EXPECT_GE(s.x, client.left - 1);
      EXPECT_LE(s.x, client.right + 1);
      EXPECT_GE(s.y, client.top - 1);
      EXPECT_LE(s.y, client.bottom + 1);
      // A point behind the camera can still project to a pixel inside the client rectangle, so the
      // depth is checked separately.
      const Point3 inView = TransformCoord(corner, view->GetCamera().View());
      EXPECT_GT(inView.z, 0.0f);
    }
  }

  // Must outlive its use through the registry, so it is a member and not a local of the
  // constructor.
  ClassIdCreator<AnyObj> plainObject{kClassBoxObj};
  TitleFrame frame;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

// ---------------------------------------------------------------------------
// Pixels and rays

TEST_F(ViewCamerasTest, RayThroughAPixelProjectsBackOntoThatPixel) {
  struct Case {
    const char* name;
    int slot;
    Point3 eye;
    Point3 target;
  };
  const Case cases[] = {
      {"top-down", View::kSlotTopDown, {600, 500, 600}, {600, 0, 600}},
      {"perspective", View::kSlotPerspective, {600, 300, -400}, {650, 0, 600}},
      {"perspective far out", View::kSlotPerspective, {-2000, 40, 3000}, {0, 0, 0}},
  };
  // Corners and points near the edges are included because an error in scale or offset shows most
  // there.
  const ScreenPoint pixels[] = {{0, 0}, {300, 200}, {599, 439}, {17, 400}, {580, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetSlotCamera(c.slot, c.eye, c.target, false);
    ASSERT_EQ(view->GetActiveSlot(), c.slot);
    for (const ScreenPoint& pixel : pixels) {
      Point3 start;
      Point3 end;
      view->ClientToRay(pixel, start, end);
      // The two ends and the middle of the ray must all fall on the same pixel; checking one point
      // alone would not show a ray with a wrong direction.
      for (const Point3& p : {start, end, (start + end) * 0.5f}) {
        const ScreenPoint back = view->ProjectToScreen(p);
        EXPECT_NEAR(back.x, pixel.x, 1) << pixel.x << "," << pixel.y;
        EXPECT_NEAR(back.y, pixel.y, 1) << pixel.x << "," << pixel.y;
      }
    }
  }
}

TEST_F(ViewCamerasTest, PickPointFindsTheGroundPointUnderItsPixel) {
  view->SetSlotCamera(View::kSlotTopDown, {600, 500, 600}, {600, 0, 600}, false);
  // One pixel covers twice the eye's height over the client's height; the
  // pick lands on the pixel's corner, so within a pixel of the point.
  const float pixel = 1.001f * 1000.0f / static_cast<float>(view->GetViewState().viewport.Height());
  for (const Point3& ground : {Point3(600, 0, 600), Point3(700, 0, 650), Point3(300, 0, 900)}) {
    // Goes from the ground to a pixel and back. Rounding to whole pixels costs up to one pixel's
    // width in x and z, while y must be exactly 0.
    const Point3 picked = view->PickPoint(view->ProjectToScreen(ground), 0, 0, 2);
    EXPECT_NEAR(picked.x, ground.x, pixel);
    EXPECT_EQ(picked.y, 0.0f);
    EXPECT_NEAR(picked.z, ground.z, pixel);
  }
  // Up the screen is +z in the plan.
  EXPECT_GT(view->PickPoint({320, 10}, 0, 0, 2).z, view->PickPoint({320, 470}, 0, 0, 2).z);
}

// A level camera far outside the world: the ray through the middle of the
// view runs parallel to the ground and never meets it.
TEST_F(ViewCamerasTest, RayParallelToTheGroundGivesItsStartAndClampsOnlyWithAMask) {
  const Point3 eye(-6000, 60, 100);
  // Eye and target are both at height 60, so the view direction is level and points along +z.
  view->SetSlotCamera(View::kSlotPerspective, eye, {-6000, 60, 500}, false);
  struct Case {
    uint32_t mask;
    float x;
  };
  // Without a mask the far-out x of -6000 is returned unchanged; with 0x10000 it is brought in to
  // -4500.
  for (const Case& c : {Case{0, -6000.0f}, Case{0x10000, -4500.0f}}) {
    SCOPED_TRACE(c.mask);
    const ScreenRect client = view->GetViewState().viewport;
    // Only an even size has its exact middle on a whole pixel. With an odd one the ray would tilt
    // slightly and might meet the ground after all.
    ASSERT_EQ(client.Width() % 2, 0);
    ASSERT_EQ(client.Height() % 2, 0);
    const Point3 picked = view->PickPoint({client.Width() / 2, client.Height() / 2}, c.mask, 0, 2);
    EXPECT_NEAR(picked.x, c.x, 0.01f);
    // The start of the ray is at height 60, but the picked point is still put on the ground.
    EXPECT_EQ(picked.y, 0.0f);
    // The start of the ray is on the near plane, 6 in front of the eye.
    EXPECT_NEAR(picked.z, eye.z + View::kPerspNear, 0.01f);
  }
}

// A point already in view stays; another is placed where the middle of the
// view meets the ground, kept inside the drawing by the margin.
TEST_F(ViewCamerasTest, PlaceInViewBringsOutsidePointsToTheMiddleOfTheView) {
  struct Case {
    const char* name;
    Point3 centre;  // the top-down camera looks down here
    Point3 point;
    Point2 drawingSize;  // paper inches at 120: the drawing extent / 120
    Point3 placed;
  };
  // A drawing size of 25 gives an extent of 3000, so the margin of 144 leaves 144 to 2856, and a
  // middle at (-1000, 2990) moves to (144, 2856). With an extent of 120 the two margins overlap,
  // and the middle of the drawing, 60, is used.
  const Case cases[] = {
      {"in view", {600, 0, 600}, {650, 30, 620}, {25, 25}, {650, 30, 620}},
      {"outside", {600, 0, 600}, {5000, 30, 5000}, {25, 25}, {600, 0, 600}},
      {"middle beyond the margin", {-1000, 0, 2990}, {5000, 0, 5000}, {25, 25}, {144, 0, 2856}},
      {"drawing narrower than the margins", {900, 0, 900}, {5000, 0, 5000}, {1, 1}, {60, 0, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.drawingSize = c.drawingSize;
    view->SetSlotCamera(View::kSlotTopDown, c.centre + Point3(0, 300, 0), c.centre, false);
    const Point3 placed = view->PlaceInView(c.point, 144.0f);
    // Within a pixel of the middle of the view.
    EXPECT_NEAR(placed.x, c.placed.x, 2.0f);
    // Checked exactly: a point already in view keeps its height of 30, while one that is moved
    // ends on the ground at 0.
    EXPECT_EQ(placed.y, c.placed.y);
    EXPECT_NEAR(placed.z, c.placed.z, 2.0f);
  }
}

// ---------------------------------------------------------------------------
// Fitting

TEST_F(ViewCamerasTest, ZoomToBoxFitsTheBoxIntoTheView) {
  struct Case {
    const char* name;
    int slot;
    Point3 eye;
    Point3 target;
    BoundingBox box;
  };
  // The wide and the deep box make different sides of the view decide the height. The tall box
  // tests that the fit counts the upper corners too, not only the ground plan.
  const Case cases[] = {
      {"top-down, wide", View::kSlotTopDown, {0, 100, 0}, {0, 0, 0}, {{0, 0, 0}, {1200, 0, 300}}},
      {"top-down, deep", View::kSlotTopDown, {0, 100, 0}, {0, 0, 0}, {{100, 0, 0}, {200, 80, 900}}},
      {"perspective, from the south", View::kSlotPerspective, {600, 400, -800}, {600, 0, 600},
       {{0, 0, 0}, {1200, 0, 1200}}},
      {"perspective, a tall box", View::kSlotPerspective, {0, 300, 0}, {300, 0, 300},
       {{400, 0, 400}, {500, 400, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetSlotCamera(c.slot, c.eye, c.target, false);
    // Taken before the fit, because only the distance and the place of a perspective camera may
    // change, not the way it looks.
    Point3 before = c.target - c.eye;
    before.Normalize();
    view->ZoomToBox(c.box, true);
    ExpectBoxInView(c.box);
    const CameraSlot& slot = view->GetSlot(c.slot);
    const Point3 centre = c.box.Center();
    // The fit aims at the centre of the box: for the wide box that is x 600 and z 150.
    EXPECT_NEAR(slot.target.x, centre.x, 0.01f);
    EXPECT_NEAR(slot.target.z, centre.z, 0.01f);
    if (c.slot == View::kSlotPerspective) {
      Point3 after = slot.target - slot.eye;
      after.Normalize();
      EXPECT_TRUE(after.IsNear(before, 0.001f)) << "the view direction is kept";
    } else {
      // The deep box has its centre at height 40, yet the target of a top-down camera stays on the
      // ground.
      EXPECT_EQ(slot.target.y, 0.0f);
    }
  }
}

// The top-down eye stays between 12 and 14400 whatever the box; a wide
// drawing lets the fitted height reach the cap.
TEST_F(ViewCamerasTest, TopDownZoomStaysBetweenTheHeightLimits) {
  settings.drawingSize = Point2(150.0f, 150.0f);
  // 150 paper inches at 120 each. If this changed, the largest box might no longer reach the
  // height cap, hence the check up front.
  ASSERT_EQ(settings.GetDrawingExtent(), Point2(18000.0f, 18000.0f));
  struct Case {
    float side;
    float height;  // 0: between the limits
  };
  // Half a unit would need an eye below 12 and is held there; 100000 would need far more than
  // 14400 and is held at that. The middle box shows that ordinary sizes are not touched by either
  // limit.
  for (const Case& c : {Case{0.5f, 12.0f}, Case{1200.0f, 0.0f}, Case{100000.0f, 14400.0f}}) {
    SCOPED_TRACE(c.side);
    view->SelectTopDown();
    view->ZoomToBox(BoundingBox({0, 0, 0}, {c.side, 0, c.side}), true);
    const float y = view->GetSlot(View::kSlotTopDown).eye.y;
    if (c.height > 0.0f) {
      EXPECT_FLOAT_EQ(y, c.height);
    } else {
      EXPECT_GT(y, 12.0f);
      EXPECT_LT(y, 14400.0f);
    }
  }
}

TEST_F(ViewCamerasTest, DegeneratePerspectiveCameraIsRepairedByTheFit) {
  // Eye and target coincide, so the camera has no view direction that the fit could keep.
  view->SetSlotCamera(View::kSlotPerspective, {300, 200, 300}, {300, 200, 300}, false);
  view->ZoomToBox(BoundingBox({0, 0, 0}, {600, 0, 600}), true);
  const CameraSlot& slot = view->GetSlot(View::kSlotPerspective);
  // With no direction to go by, the camera ends at the steepest pitch allowed, 89 degrees, instead
  // of dividing by a zero length.
  EXPECT_NEAR(PitchDegrees(slot.eye, slot.target), 89.0f, 0.01f);
  EXPECT_GE(slot.eye.y, View::kMinDistance);
}

TEST_F(ViewCamerasTest, ZoomToExtentsFitsEverySlotAndKeepsTheActiveOne) {
  struct Case {
    const char* name;
    bool withObject;
    bool useTerrain;
    // 600 is the middle of the 1200 lot; 0.5 is the middle of the added object's box.
    float centre;  // of the fitted box, in x and z
  };
  const Case cases[] = {
      {"terrain", true, true, 600.0f},
      {"objects", true, false, 0.5f},
      {"no objects: the terrain", false, false, 600.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withObject) {
      scene->AddObject(*static_cast<Object*>(table.CreateControl(kClassBoxObj)), true);
    }
    view->SelectPerspective();
    const int countBefore = view->GetTransformCount();
    view->ZoomToExtents(c.useTerrain);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
    EXPECT_GT(view->GetTransformCount(), countBefore);
    // All three slots are fitted, including the plan slot, which is never the active one.
    for (int slot = View::kSlotPlan; slot <= View::kSlotPerspective; ++slot) {
      EXPECT_NEAR(view->GetSlot(slot).target.x, c.centre, 0.01f) << slot;
      EXPECT_NEAR(view->GetSlot(slot).target.z, c.centre, 0.01f) << slot;
    }
    // Walks a copy of the list, because DeleteObject takes objects out of the scene meanwhile. The
    // terrain is left alone, and the last case needs a scene without added objects.
    for (Object* object : std::vector<Object*>(scene->GetObjectList().UpdateOrder())) {
      if (object->IsKindOf(kClassBoxObj)) scene->DeleteObject(*object, true);
    }
  }
}

TEST_F(ViewCamerasTest, ResetCamerasFramesTheLotInTheTopDownView) {
  view->SelectPerspective();
  // Something for the reset to clear: views saved in the previous design must not survive into the
  // new one.
  view->SetSavedViews({SavedView{2, {1, 2, 3}, {4, 5, 6}, QStringLiteral("Porch")}});
  view->ResetCameras(Point3(1200.0f, 0.0f, 1200.0f), true);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_TRUE(view->GetSavedViews().empty());
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).up, Point3(0, 1, 0));
  // A camera looking straight down cannot use +y as its up direction, since that is parallel to
  // its view, so the plan has +z up the screen.
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).up, Point3(0, 0, 1));
  ExpectBoxInView(BoundingBox({0, 0, 0}, {1200, 0, 1200}));
}

// ---------------------------------------------------------------------------
// Limits

TEST_F(ViewCamerasTest, ClampToDrawingExtentMovesEyeAndTargetTogether) {
  // The drawing extent is 3000 x 3000: targets stay within -3000..6000.
  ASSERT_EQ(settings.GetDrawingExtent(), Point2(3000.0f, 3000.0f));
  struct Case {
    const char* name;
    int slot;
    Point3 eye, target;
    Point3 clampedEye, clampedTarget;
  };
  // The target is clamped and the eye moves by the same amount: a target x of -3200 becomes -3000,
  // so the eye goes from -3500 to -3300. Past +z the shift is -500, which takes the eye from 6400
  // to 5900. Only the top-down slot limits the height of the eye.
  const Case cases[] = {
      {"inside", 2, {0, 100, 0}, {10, 0, 10}, {0, 100, 0}, {10, 0, 10}},
      {"past -x", 2, {-3500, 100, 0}, {-3200, 0, 0}, {-3300, 100, 0}, {-3000, 0, 0}},
      {"past +z", 2, {0, 100, 6400}, {0, 0, 6500}, {0, 100, 5900}, {0, 0, 6000}},
      {"perspective keeps a high eye", 2, {0, 20000, 0}, {0, 0, 10}, {0, 20000, 0}, {0, 0, 10}},
      {"top-down eye at most 14400", 1, {0, 20000, 0}, {0, 0, 0}, {0, 14400, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clamp goes by the active slot, so the slot has to be chosen before the call.
    view->SetActiveSlot(c.slot, true);
    Point3 eye = c.eye;
    Point3 target = c.target;
    view->ClampToDrawingExtent(eye, target);
    EXPECT_EQ(eye, c.clampedEye);
    EXPECT_EQ(target, c.clampedTarget);
  }
}

TEST_F(ViewCamerasTest, PerspectiveCameraNeverLooksUpNorStraightDown) {
  view->SelectPerspective();
  const Point3 eye(0, 100, 0);
  struct Case {
    const char* name;
    Point3 eye, target;
    float eyeY, pitch, distance;
  };
  // Sine and cosine of 30 degrees, which place a target 200 away at that pitch.
  const float s30 = 0.5f, c30 = 0.8660254f;
  // Turning the camera keeps its distance: the target 300 up and 400 ahead is 500 away and still
  // is once level. A distance of 5 grows to 12. In the last case the eye rises from -50 to 12, and
  // a distance of 0 means that pitch and distance are not compared.
  const Case cases[] = {
      {"level", eye, {0, 100, 500}, 100, 0, 500},
      {"looking up turns level", eye, {0, 400, 400}, 100, 0, 500},
      {"thirty degrees down is kept", eye, {0, 100 - 200 * s30, 200 * c30}, 100, 30, 200},
      {"straight down turns to 89", eye, {0, 0, 0}, 100, 89, 100},
      {"too close moves out", eye, {0, 100, 5}, 100, 0, 12},
      {"eye below the ground rises", {0, -50, 0}, {0, -50, 300}, 12, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point3 e = c.eye;
    Point3 t = c.target;
    view->ConstrainCamera(e, t);
    EXPECT_FLOAT_EQ(e.y, c.eyeY);
    if (c.distance > 0.0f) {
      EXPECT_NEAR(PitchDegrees(e, t), c.pitch, 0.01f);
      EXPECT_NEAR(e.Distance(t), c.distance, 0.01f);
    }
    // The small allowance is for rounding; a pitch below it would mean looking up.
    EXPECT_GE(PitchDegrees(e, t), -0.001f);
  }
  // The heading is kept when the pitch is clamped.
  Point3 e = eye;
  Point3 t(300, 500, 300);
  view->ConstrainCamera(e, t);
  // The target lies on the diagonal, so equal x and z afterwards show that only the pitch has
  // changed. The check for a positive x rules out a camera turned the other way round.
  EXPECT_NEAR(t.x, t.z, 0.01f);
  EXPECT_GT(t.x, 0.0f);
}

TEST_F(ViewCamerasTest, OrthographicCameraLooksAtTheGroundFromAtLeast12) {
  view->SelectTopDown();
  Point3 eye(40, 5, 50);
  Point3 target(40, 30, 50);
  view->ConstrainCamera(eye, target);
  // The eye rises from 5 to 12 and the target drops from 30 to 0; x and z stay as they were.
  EXPECT_EQ(eye, Point3(40, 12, 50));
  EXPECT_EQ(target, Point3(40, 0, 50));
}

// ---------------------------------------------------------------------------
// Slots

TEST_F(ViewCamerasTest, PlanSlotIsNeverMadeActive) {
  // The substitution must hold both for an immediate switch and for one that is not.
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate);
    // Starts from another slot, so that ending in the top-down slot is a real change in each
    // round.
    view->SelectPerspective();
    view->SetActiveSlot(View::kSlotPlan, immediate);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
    EXPECT_EQ(scene->GetActiveViewKind(), View::kSlotTopDown);
  }
  // A camera stored for the plan slot shows in the top-down slot.
  view->SelectPerspective();
  view->SetSlotCamera(View::kSlotPlan, {5, 50, 5}, {5, 0, 5}, false);
  // The camera is kept under the slot it was stored for, even though the top-down slot is the one
  // that becomes active.
  EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, Point3(5, 50, 5));
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
}

TEST_F(ViewCamerasTest, SlotChangesRebuildWhatTheySay) {
  view->SelectTopDown();
  // A copy, not a reference, since the slot is overwritten further down.
  const CameraSlot topDown = view->GetSlot(View::kSlotTopDown);
  int count = view->GetTransformCount();
  int titles = frame.titleUpdates;

  // The same camera again: nothing at all.
  view->SetSlotCamera(View::kSlotTopDown, topDown.eye, topDown.target, false);
  view->SelectTopDown();
  // Neither a repeated camera nor a repeated slot may cause a rebuild.
  EXPECT_EQ(view->GetTransformCount(), count);
  EXPECT_EQ(frame.titleUpdates, titles);

  // A temporary switch rebuilds camera and projection without counting.
  view->SetSlotCamera(View::kSlotPerspective, {100, 80, 0}, {100, 0, 400}, true);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_EQ(view->GetTransformCount(), count);
  EXPECT_EQ(frame.titleUpdates, titles);
  // Although the switch is temporary, the scene must know the kind of view, because it is the one
  // being shown.
  EXPECT_EQ(scene->GetActiveViewKind(), View::kSlotPerspective);
  EXPECT_TRUE(view->GetCamera().EyePosition().IsNear(Point3(100, 80, 0), 0.01f));
  // The projection used for drawing and the state used for picking must hold the same matrix and
  // rectangle, or a click would miss what is drawn under it.
  EXPECT_EQ(view->Projection().viewProjection, view->GetViewState().viewProjection);
  EXPECT_EQ(view->Projection().viewport, view->GetViewState().viewport);
  EXPECT_EQ(view->GetViewState().viewport, view->GetViewport()->GetClientRect());

  // A user's switch counts, refreshes the title and puts the top-down eye
  // straight above its target.
  view->SetSlotCamera(View::kSlotTopDown, {0, 300, 0}, {50, 0, 70}, false);
  EXPECT_GT(view->GetTransformCount(), count);
  EXPECT_EQ(frame.titleUpdates, titles + 1);
  // Height 300 is kept and x and z come from the target, so the eye given at (0, 300, 0) moves to
  // (50, 300, 70).
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).eye, Point3(50, 300, 70));
  EXPECT_EQ(view->Projection().view, view->GetCamera().View());
}

// A viewport whose size changed (the rulers come back with the top-down
// view, the window is resized) gets a projection of its new size before the
// next frame, so that what is drawn and what is picked agree.
TEST_F(ViewCamerasTest, ProjectionFollowsTheViewportsNewSize) {
  view->SelectTopDown();
  const ScreenRect before = view->GetViewState().viewport;
  const int count = view->GetTransformCount();
  // The size has not changed, so nothing is rebuilt and the count below stays.
  EXPECT_FALSE(view->FollowClientSize());
  EXPECT_EQ(view->GetTransformCount(), count);

  view->GetViewport()->resize(before.Width() - 40, before.Height() - 30);
  const ScreenRect client = view->GetViewport()->GetClientRect();
  // Makes sure that the resize took effect; otherwise the checks below would prove nothing.
  ASSERT_NE(client, before);
  EXPECT_TRUE(view->FollowClientSize());
  EXPECT_EQ(view->GetViewState().viewport, client);
  EXPECT_EQ(view->Projection().viewport, client);
  EXPECT_EQ(view->Projection().viewProjection, view->GetViewState().viewProjection);
  // The camera's target is at the middle of the new rectangle.
  const ScreenPoint middle = view->ProjectToScreen(view->GetSlot(View::kSlotTopDown).target);
  // A pixel of tolerance covers rounding and rectangles with an odd width or height.
  EXPECT_NEAR(middle.x, (client.left + client.right) / 2, 1);
  EXPECT_NEAR(middle.y, (client.top + client.bottom) / 2, 1);
  // The new size has been taken over, so a second call finds nothing to do.
  EXPECT_FALSE(view->FollowClientSize());
}

TEST_F(ViewCamerasTest, TransformsWithoutADeviceTakeTheFatalPath) {
  // Made without the fixture's MakeView, so it has no device.
  View bare;
  const int count = bare.GetTransformCount();
  bare.UpdateTransforms();
  // The fake application records the fatal error instead of ending the program, so the test can go
  // on and look at it.
  ASSERT_EQ(app.fatalErrors.size(), 1);
  EXPECT_EQ(app.fatalErrors[0],
            "Attempt to call View::UpdateTransforms() before device has been initialized");
  // The call must leave before it counts, as no transforms were built.
  EXPECT_EQ(bare.GetTransformCount(), count);
}

// While the ground is edited each frame keeps the camera above it.
TEST_F(ViewCamerasTest, UpdateConstrainsTheCameraOnlyWhileTheGroundChanges) {
  Object* terrain = scene->GetTerrain();
  ASSERT_NE(terrain, nullptr);
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing);
    // A level camera at height 4, below the minimum of 12 for a constrained eye.
    view->SetSlotCamera(View::kSlotPerspective, {100, 4, 100}, {100, 4, 600}, false);
    terrain->SetFlags(kObjectTerrainChanged, editing);
    const int count = view->GetTransformCount();
    view->Update();
    // Outside of editing the low eye is left where it is; during editing Update raises it from 4
    // to 12 at the cost of exactly one rebuild.
    EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye.y, editing ? 12.0f : 4.0f);
    EXPECT_EQ(view->GetTransformCount(), editing ? count + 1 : count);
  }
  // The flag belongs to the scene's terrain and would otherwise stay set after the loop.
  terrain->SetFlags(kObjectTerrainChanged, false);
}

// ---------------------------------------------------------------------------
// History

TEST_F(ViewCamerasTest, HistoryPutsBackSlotAndCamerasInOrder) {
  view->SelectTopDown();
  // Copies of both cameras as they were before the first push, to compare with after the last pop.
  const CameraSlot topDown = view->GetSlot(View::kSlotTopDown);
  const CameraSlot perspective = view->GetSlot(View::kSlotPerspective);

  // The true marks the entry as hidden, which is what the hidden change count adds up.
  view->PushViewHistory(View::kSlotPerspective, {1, 50, 2}, {3, 0, 400}, true, 7);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, Point3(1, 50, 2));
  // Pushes a slot with the camera it already has, so only the active slot changes. It is not
  // hidden, and the hidden count stays at 1.
  view->PushSlotToHistory(View::kSlotTopDown, false, 8);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).eye, topDown.eye);
  EXPECT_EQ(view->GetHiddenChangeCount(), 1);

  // Entries come off in reverse order. This one was not hidden, so the count stays at 1 and the
  // first pushed camera shows again.
  view->PopViewHistory(0);
  EXPECT_EQ(view->GetHiddenChangeCount(), 1);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, Point3(1, 50, 2));

  view->PopViewHistory(0);
  // The hidden entry is gone now, and its count with it.
  EXPECT_EQ(view->GetHiddenChangeCount(), 0);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).eye, topDown.eye);
  // The first push had overwritten this camera, so the pop must restore the camera itself and not
  // only the choice of slot.
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, perspective.eye);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).target, perspective.target);
  EXPECT_EQ(view->GetHistoryDepth(), 0);

  // An empty history pops nothing.
  view->PopViewHistory(0);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
}

// The plan slot is never shown: a camera pushed for it is shown in the
// top-down slot, and the pop gives that slot its own camera back.
TEST_F(ViewCamerasTest, CameraPushedForThePlanSlotShowsAndReturnsInTheTopDownSlot) {
  view->SelectPerspective();
  const CameraSlot plan = view->GetSlot(View::kSlotPlan);
  const CameraSlot topDown = view->GetSlot(View::kSlotTopDown);
  view->PushViewHistory(View::kSlotPlan, {70, 800, 90}, {70, 0, 90}, false, 0);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_TRUE(view->GetCamera().EyePosition().IsNear(Point3(70, 800, 90), 0.01f));
  view->PopViewHistory(0);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  // Showing the pushed camera changed the top-down slot, not just the plan slot named in the push.
  // Both have to come back.
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).eye, topDown.eye);
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).target, topDown.target);
  EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, plan.eye);
}

TEST_F(ViewCamerasTest, FullHistoryTakesNothingAndItsGuardPopsNothing) {
  view->SelectPerspective();
  const CameraSlot original = view->GetSlot(View::kSlotPerspective);
  // Fills the history to its limit with a different camera each time. Only the first three entries
  // are hidden, hence the count of 3 below.
  for (int i = 0; i < View::kMaxHistory; ++i) {
    view->PushViewHistory(View::kSlotPerspective, {float(i), 100, 0}, {float(i), 0, 500}, i < 3,
                          i);
  }
  ASSERT_EQ(view->GetHistoryDepth(), View::kMaxHistory);
  // The camera of the last push that still fitted; it must stay in view whatever is pushed after
  // it.
  const Point3 last(View::kMaxHistory - 1, 100, 0);

  // Refused as a whole: neither the slot, the camera nor the hidden count changes.
  view->PushViewHistory(View::kSlotTopDown, {9, 9, 9}, {9, 0, 9}, true, 0);
  {
    // The guard's push is refused too, so its destructor must not pop. If it did, it would remove
    // an entry that somebody else pushed, and the depth below would be one short.
    ViewHistoryGuard guard(view.get(), View::kSlotTopDown, {8, 8, 8}, {8, 0, 8}, true, 0);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  }
  EXPECT_EQ(view->GetHistoryDepth(), View::kMaxHistory);
  EXPECT_EQ(view->GetHiddenChangeCount(), 3);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, last);

  // The refused pushes left no entry behind, so as many pops as the limit lead back to the very
  // first camera.
  for (int i = 0; i < View::kMaxHistory; ++i) view->PopViewHistory(0);
  EXPECT_EQ(view->GetHiddenChangeCount(), 0);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, original.eye);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).target, original.target);
}

TEST_F(ViewCamerasTest, GuardPopsWhatItPushed) {
  view->SelectTopDown();
  const CameraSlot topDown = view->GetSlot(View::kSlotTopDown);
  {
    // The guard pushes when it is made and pops when the scope ends, so the hidden count rises and
    // falls with it.
    ViewHistoryGuard guard(view.get(), View::kSlotPerspective, {0, 60, 0}, {0, 0, 300}, true, 3);
    EXPECT_EQ(view->GetHistoryDepth(), 1);
    EXPECT_EQ(view->GetHiddenChangeCount(), 1);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  }
  EXPECT_EQ(view->GetHistoryDepth(), 0);
  EXPECT_EQ(view->GetHiddenChangeCount(), 0);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_EQ(view->GetSlot(View::kSlotTopDown).eye, topDown.eye);
}

// ---------------------------------------------------------------------------
// Saved views

TEST_F(ViewCamerasTest, SavedViewsMarkTheDesignModifiedOnlyWhenTheyDiffer) {
  const SavedView porch{2, {1, 2, 3}, {4, 5, 6}, QStringLiteral("Porch")};
  struct Case {
    const char* name;
    std::vector<SavedView> views;
    bool modified;
  };
  SavedView otherCase = porch;
  otherCase.name = QStringLiteral("PORCH");
  SavedView tinyMove = porch;
  // Below the tolerance of 0.00001 and yet a different float value, so the case tests the
  // tolerance and not mere equality.
  tinyMove.eye.x += 0.000001f;
  SavedView moved = porch;
  moved.at.z += 0.01f;
  SavedView renamed = porch;
  renamed.name = QStringLiteral("Patio");
  SavedView otherSlot = porch;
  otherSlot.view = 1;
  const Case cases[] = {
      {"same", {porch}, false},
      {"name in another case", {otherCase}, false},
      {"eye within 0.00001", {tinyMove}, false},
      {"moved", {moved}, true},
      {"renamed", {renamed}, true},
      {"another slot", {otherSlot}, true},
      {"one more", {porch, porch}, true},
      {"none", {}, true},
  };
  // Each case starts from the same single saved view. ClearModified comes after that, so only the
  // second SetSavedViews can set the mark.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetSavedViews({porch});
    scene->ClearModified();
    view->SetSavedViews(c.views);
    EXPECT_EQ(scene->IsModified(), c.modified);
    EXPECT_EQ(view->GetSavedViews().size(), c.views.size());
  }
}

TEST_F(ViewCamerasTest, CurrentViewIsTheActiveSlotWithoutAName) {
  // Eye and target have different heights and places, so a mix-up of the two or of their
  // coordinates would show.
  view->SetSlotCamera(View::kSlotPerspective, {1, 20, 3}, {4, 5, 60}, false);
  const SavedView current = view->GetCurrentView();
  EXPECT_EQ(current.view, View::kSlotPerspective);
  EXPECT_EQ(current.eye, Point3(1, 20, 3));
  EXPECT_EQ(current.at, Point3(4, 5, 60));
  EXPECT_TRUE(current.name.isEmpty());
}

// ---------------------------------------------------------------------------
// The design file

TEST_F(ViewCamerasTest, ViewBlockComesBackAsWritten) {
  // The order matters: each call makes its slot active, and the last one leaves the perspective
  // slot active, which the file records as ViewSetting=2.
  view->SetSlotCamera(View::kSlotPlan, {10, 200, 30}, {10, 0, 30}, false);
  view->SetSlotCamera(View::kSlotTopDown, {100, 400, 300}, {100, 0, 300}, false);
  view->SetSlotCamera(View::kSlotPerspective, {-20.5f, 65.25f, 12}, {300, 10, 900}, false);
  const std::vector<SavedView> saved{
      {2, {1.5f, 60, 2}, {3, 0, 4}, QStringLiteral("From the porch")},
      {1, {500, 900, 500}, {500, 0, 500}, QStringLiteral("Über alles, plan")}};
  view->SetSavedViews(saved);
  const QStringList lines = Written();
  ASSERT_GE(lines.size(), 15);
  EXPECT_EQ(lines.mid(1, 4), (QStringList{"[ViewSettings 0]=", "Eye=10.000000,200.000000,30.000000",
                                          "At=10.000000,0.000000,30.000000", "[ViewSettings 1]="}));
  EXPECT_EQ(lines.mid(10, 2), (QStringList{"ViewSetting=2", "SavedViews=2"}));

  // Copied before the reset below overwrites the cameras.
  const CameraSlot written[3] = {view->GetSlot(0), view->GetSlot(1), view->GetSlot(2)};
  // Without the reset, a reader that did nothing would pass, as the cameras would still be in
  // place.
  view->ResetCameras(Point3(1200.0f, 0.0f, 1200.0f), true);
  Read(lines);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  for (int slot = 0; slot < 3; ++slot) {
    // The text holds six decimals, so the values come back close but not always bit for bit.
    EXPECT_TRUE(view->GetSlot(slot).eye.IsNear(written[slot].eye, 0.0001f)) << slot;
    EXPECT_TRUE(view->GetSlot(slot).target.IsNear(written[slot].target, 0.0001f)) << slot;
  }
  ASSERT_EQ(view->GetSavedViews().size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(view->GetSavedViews()[i].view, saved[i].view);
    EXPECT_TRUE(view->GetSavedViews()[i].eye.IsNear(saved[i].eye, 0.0001f));
    EXPECT_TRUE(view->GetSavedViews()[i].at.IsNear(saved[i].at, 0.0001f));
    // Names are compared exactly; one has a letter outside ASCII and a comma, neither of which may
    // break the line.
    EXPECT_EQ(view->GetSavedViews()[i].name, saved[i].name);
  }
}

// The first revisions numbered the slots one lower; a third header has no
// slot and is passed over.
TEST_F(ViewCamerasTest, OldDesignsShiftTheirSlotsUp) {
  struct Case {
    const char* version;
    bool shifted;
  };
  // Versions 102 and 200 number the slots from the old base; 203 already uses the present one.
  for (const Case& c : {Case{"FileVersion=102", true}, Case{"FileVersion=200", true},
                        Case{"FileVersion=203", false}}) {
    SCOPED_TRACE(c.version);
    view->ResetCameras(Point3(1200.0f, 0.0f, 1200.0f), true);
    Read({c.version, "[ViewSettings 0]=", "Eye=100,200,300", "At=1,2,3", "[ViewSettings 1]=",
          "Eye=10,20,30", "At=40,5,60", "[ViewSettings 2]=", "Eye=7,70,7", "At=8,0,800",
          "ViewSetting=1", "SavedViews=1", "View=2", "Eye=1,2,3", "At=4,5,6", "Name=Gate"});
    // Plan-type slots look straight down at the ground under their eye.
    const int first = c.shifted ? 1 : 0;
    EXPECT_EQ(view->GetSlot(first).eye, Point3(100, 200, 300));
    // The file's At=1,2,3 is not used for this kind of slot: the target becomes the ground below
    // the eye at (100, 200, 300).
    EXPECT_EQ(view->GetSlot(first).target, Point3(100, 0, 300));
    if (c.shifted) {
      // Header 1 lands in slot 2 here. Header 2 would land in slot 3, which does not exist, so its
      // eye at (7, 70, 7) must not appear.
      EXPECT_EQ(view->GetSlot(2).eye, Point3(10, 20, 30));
      EXPECT_EQ(view->GetSlot(2).target, Point3(40, 5, 60));
      // The active slot is shifted like the cameras: ViewSetting=1 means slot 2 in these versions.
      EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
    } else {
      EXPECT_EQ(view->GetSlot(2).eye, Point3(7, 70, 7));
      EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
    }
    ASSERT_EQ(view->GetSavedViews().size(), 1u);
    EXPECT_EQ(view->GetSavedViews()[0].name, "Gate");
  }
}

// Values that would index or allocate beyond reason fall back to the
// defaults; the rest of the block is still read.
TEST_F(ViewCamerasTest, DamagedViewBlockFallsBackToDefaults) {
  // This part is sound in every case; only the lines after it vary, so the perspective eye must
  // always come out as (3, 30, 3).
  const QStringList cameras{"FileVersion=209",   "[ViewSettings 0]=", "Eye=1,100,1",
                            "At=1,0,1",          "[ViewSettings 1]=", "Eye=2,200,2",
                            "At=2,0,2",          "[ViewSettings 2]=", "Eye=3,30,3",
                            "At=30,0,300"};
  const QStringList oneView{"View=1", "Eye=5,6,7", "At=8,9,10", "Name=Deck"};
  struct Case {
    const char* name;
    QStringList tail;
    int active;
    int savedViews;
    int firstViewSlot;
    Point3 perspectiveEye;
  };
  const Point3 written(3, 30, 3);
  // A slot of 7 or -3 ends in the perspective slot. A negative count, or one larger than the file
  // can hold, gives no saved views at all, even if one follows. A saved view with slot 9 is kept,
  // but as slot 0.
  const Case cases[] = {
      {"good", QStringList{"ViewSetting=2", "SavedViews=1"} + oneView, 2, 1, 1, written},
      {"slot 0 is shown as 1", QStringList{"ViewSetting=0", "SavedViews=1"} + oneView, 1, 1, 1,
       written},
      {"slot past the last", QStringList{"ViewSetting=7", "SavedViews=0"}, 2, 0, 0, written},
      {"negative slot", QStringList{"ViewSetting=-3", "SavedViews=0"}, 2, 0, 0, written},
      {"negative count", QStringList{"ViewSetting=1", "SavedViews=-1"} + oneView, 1, 0, 0,
       written},
      {"count beyond the file", QStringList{"ViewSetting=1", "SavedViews=1000000"} + oneView, 1,
       0, 0, written},
      {"count of the largest int", QStringList{"ViewSetting=1", "SavedViews=2147483647"}, 1, 0, 0,
       written},
      {"saved view of no slot",
       QStringList{"ViewSetting=2", "SavedViews=1", "View=9", "Eye=5,6,7", "At=8,9,10"}, 2, 1, 0,
       written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->ResetCameras(Point3(1200.0f, 0.0f, 1200.0f), true);
    // Puts the camera in the same slot before each read, so the case before has no influence on
    // the result.
    view->SelectPerspective();
    Read(cameras + c.tail);
    EXPECT_EQ(view->GetActiveSlot(), c.active);
    ASSERT_EQ(static_cast<int>(view->GetSavedViews().size()), c.savedViews);
    if (c.savedViews > 0) {
      // Only looked at if a view was read; the list may be empty.
      EXPECT_EQ(view->GetSavedViews()[0].view, c.firstViewSlot);
    }
    EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, c.perspectiveEye);
  }

  // A point that is not a number keeps the camera it would replace.
  view->SelectPerspective();
  const Point3 before = view->GetSlot(View::kSlotPerspective).eye;
  Read({"FileVersion=209", "[ViewSettings 2]=", "Eye=nan,5,inf", "At=30,0,300", "ViewSetting=2"});
  // Only the damaged eye is skipped: the At line of the same slot is still taken over, as the next
  // check shows.
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).eye, before);
  EXPECT_EQ(view->GetSlot(View::kSlotPerspective).target, Point3(30, 0, 300));
}

TEST_F(ViewCamerasTest, MissingViewBlockLeavesTheStreamForTheNextBlock) {
  DynMemStream memory;
  Fill(memory, {"FileVersion=209", "[PriceList]=", "[End]="});
  PersistStream reader(&memory, true, false);
  reader.ReadFileVersion();
  // A saved view that must go, although the stream has no view block to replace it.
  view->SetSavedViews({SavedView{2, {1, 2, 3}, {4, 5, 6}, QStringLiteral("Porch")}});
  view->ReadViews(reader);
  QString value;
  // ReadViews must not use up the line of the next block, or whoever reads that block would not
  // find its header.
  EXPECT_TRUE(reader.ReadString("[PriceList]", value, QString()));
  EXPECT_TRUE(view->GetSavedViews().empty());
}

}  // namespace
