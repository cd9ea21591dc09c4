// The slope's plan overlay: what it shows for each state of the slope and
// the view, and the deferred entry the registered drawer queues, flushed
// through a recording draw target.
#include "render/slopeoverlay.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/terrain/slope.h"
#include "objects/terrain/terrain.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/scenerenderers.h"
#include "plan/fakeplanrenderer.h"
#include "support/scopededition.h"

namespace {

// Records the plan outlines and the point markers drawn.
class OverlayRecorder : public DrawTarget {
 public:
  struct Curve {
    int count = 0;
    bool closed = false;
    bool lit = false;
  };
  bool IsOffscreen() const override { return false; }
  int ViewMode() const override { return kViewModePlan; }
  // Drops the height and uses x and z directly as screen coordinates. One scene unit is one pixel,
  // so sizes the overlay works out in pixels can be compared with widths given in scene units.
  Point2 Project(const Point3& world) const override { return {world.x, world.z}; }
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = Project(world);
    return 0;
  }
  // Reports a fixed rectangle for any points at all, so nothing is left out for being off screen.
  // Only an empty list fails.
  bool ProjectPointsRect(const Matrix4&, const Point3*, int count, int,
                         ScreenRect& out) const override {
    out = ScreenRect(0, 0, 10, 10);
    return count > 0;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  void DrawPlanCurve(const Point3*, int count, bool closed, bool lit, uint32_t) override {
    curves.push_back({count, closed, lit});
  }
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  void DrawTickMarks(const std::vector<Point3>&, const std::vector<Point3>&,
                     const std::vector<float>&, uint32_t, float,
                     const std::vector<QString>*) override {}
  // Tangent handles arrive as sprites and point markers as billboards, so the two can be counted
  // apart. Sprites of other kinds are ignored.
  void DrawSprite(float, float, UiMarker marker, float, float, int, uint32_t, float,
                  bool) override {
    if (marker == UiMarker::kTanPoint) ++handles;
  }
  void DrawBillboard(const Point3& world, UiMarker, float half, float, int, uint32_t, float,
                     bool) override {
    // Position and half size are stored together, so the two lists stay the same length and entry
    // i of one belongs to entry i of the other.
    markers.push_back(world);
    markerHalves.push_back(half);
  }
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  std::vector<Curve> curves;
  std::vector<Point3> markers;
  std::vector<float> markerHalves;
  int handles = 0;
};

// The design's "AutoDim" setting as a test sets it.
class AutoDimSetting : public DrawSettings {
 public:
  // Takes effect on construction and puts the previous settings back on destruction, so its scope
  // is the span in which the setting holds. Where two overlap, the later one has to end first.
  explicit AutoDimSetting(bool on) : on_(on) { previous_ = SetDrawSettings(this); }
  ~AutoDimSetting() override { SetDrawSettings(previous_); }
  bool AutoDim() const override { return on_; }

 private:
  bool on_;
  const DrawSettings* previous_ = nullptr;
};

// The resolver is a plain function without any state of its own, so it reaches the current
// fixture's recorder through this pointer. It is null outside a fixture's lifetime.
OverlayRecorder* gRecorder = nullptr;
DrawTarget* ResolveRecorder(RenderContext&) { return gRecorder; }

class PointEditFlags : public ShapeSceneFlags {
 public:
  bool IsPointEditMode() const override { return true; }
};
// Point editing with the tangent handles shown.
class HandleEditFlags : public PointEditFlags {
 public:
  bool ShowTangentHandles() const override { return true; }
};

constexpr float kLot = 576.0f;

// Builds a one-lot scene and installs the overlay drawer and the recording target. The scene
// array, the resolver and the drawer are process-wide, so the destructor takes each of them back
// before the members they refer to are destroyed.
class SlopeOverlayTest : public testing::Test {
 protected:
  SlopeOverlayTest() : terrain(1, 1) {
    TerrainSizing sizing;
    sizing.lotX = kLot;
    sizing.lotZ = kLot;
    sizing.cellSize = 6.0f;
    terrain.SetLotSize(sizing);
    objects = {&terrain};
    // The scene is given the address of the vector, not its contents. A slope that NewSlope
    // appends later therefore belongs to the scene without another call.
    previousObjects = SetSceneObjectArray(&objects);
    previousResolver = SetDrawTargetResolver(&ResolveRecorder);
    gRecorder = &recorder;
    InstallSlopeOverlay();
  }
  ~SlopeOverlayTest() override {
    // Two of the tests remove the drawer themselves, so this call also has to work when none is
    // installed.
    UninstallSlopeOverlay();
    gRecorder = nullptr;
    SetDrawTargetResolver(previousResolver);
    SetSceneObjectArray(previousObjects);
  }

  // A straight slope whose toe runs along x = 288 with three points.
  Slope& NewSlope() {
    // Meant to be called once in a test: a second call would destroy the first slope while the
    // object list still held its address.
    slope = std::make_unique<Slope>(2, 2);
    objects.push_back(slope.get());
    const std::vector<Point3> toe = {Point3(288, 0, 100), Point3(288, 0, 288),
                                     Point3(288, 0, 476)};
    slope->GetShape()->SetFromPoints(kIdentityMatrix, toe, std::vector<int32_t>(3, 1), false);
    // Curve parameters are stored as 32-bit integers, so the float's bits are placed in the
    // integer unchanged. A numeric conversion would store the integer 60, whose bits read back as
    // a float are a tiny number and not 60.
    SetCurvePointInts(*slope->GetShape(), Slope::kRiseParam,
                      std::vector<int32_t>(3, std::bit_cast<int32_t>(60.0f)));
    SetCurvePointInts(*slope->GetShape(), Slope::kRunParam,
                      std::vector<int32_t>(3, std::bit_cast<int32_t>(120.0f)));
    // Comes after the shape and its parameters are set, because the labels and the outline the
    // tests read are derived from them.
    slope->Rebuild(Slope::kRebuildAll);
    return *slope;
  }

  std::unique_ptr<RenderContext> PlanContext() {
    Camera camera;
    // The camera looks straight down on the middle of the lot. The usual y-up vector would be
    // parallel to the view direction and give no orientation, so z serves as up.
    camera.LookAt(Point3(288, 400, 288), Point3(288, 0, 288), Point3(0, 0, 1));
    Matrix4 projection;
    MakeOrthoMatrix(projection, 320.0f, 1.0f, 1.0f, 800.0f);
    return std::make_unique<RenderContext>(camera, projection, ScreenRect(0, 0, 64, 64), 1.0f,
                                           RenderContext::kPassView, nullptr);
  }

  Terrain terrain;
  std::unique_ptr<Slope> slope;
  // Holds plain addresses of the terrain and the slope. Being declared after both, it is destroyed
  // before either of them.
  std::vector<Object*> objects;
  const std::vector<Object*>* previousObjects = nullptr;
  DrawTargetResolver previousResolver = nullptr;
  OverlayRecorder recorder;
};

TEST_F(SlopeOverlayTest, WhatIsShownFollowsSelectionHighlightEditingAndPointEditing) {
  Slope& s = NewSlope();
  ASSERT_EQ(s.Labels().size(), 3u);
  const struct Case {
    const char* what;
    // In the rows below the values stand for selected, highlighted, editing, point editing and
    // automatic dimensions, in that order. Rows with four values leave the last at its default,
    // which has to be on for the point editing row to expect markers.
    SlopeOverlayState state;
    bool face, lit, area, handles, arrows;
    bool points = false;
  } cases[] = {
      {"plain", {false, false, false, false}, false, false, false, false, false},
      {"highlighted only", {false, true, false, false}, true, true, false, false, false},
      // Editing or point editing shows nothing extra on an unselected slope.
      {"unselected in edit", {false, false, true, true}, false, false, false, false, false},
      {"selected", {true, false, false, false}, true, false, false, false, true},
      {"selected and lit", {true, true, false, false}, true, true, false, false, true},
      {"selected in edit", {true, false, true, false}, true, false, true, false, true},
      {"selected, point edit", {true, false, false, true}, true, false, false, true, true, true},
      // Without automatic dimensions the handles stay, the markers go.
      {"selected, point edit, no AutoDim", {true, false, false, true, false}, true, false, false,
       true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is passed in, not read from the scene, so each combination can be tried without
    // touching the slope's flags or any scene-wide setting.
    const SlopeOverlayItems items = BuildSlopeOverlay(s, c.state);
    EXPECT_EQ(items.faceOutline, c.face);
    // Whether the face outline is lit means something only when it is drawn, so it is not compared
    // otherwise.
    if (c.face) EXPECT_EQ(items.faceLit, c.lit);
    EXPECT_EQ(items.areaOutline, c.area);
    EXPECT_EQ(items.handles, c.handles);
    EXPECT_EQ(items.points, c.points);
    if (!c.arrows) {
      EXPECT_TRUE(items.arrows.empty());
      continue;
    }
    // One arrow per toe point, from the toe up the ramp, labelled with the
    // point's rise and run.
    ASSERT_EQ(items.arrows.size(), s.Labels().size());
    for (size_t i = 0; i < items.arrows.size(); ++i) {
      EXPECT_EQ(items.arrows[i].tail.x, s.Labels()[i].toe.x);
      EXPECT_EQ(items.arrows[i].tip.x, s.Labels()[i].top.x);
      EXPECT_EQ(items.arrows[i].text, SlopeLabelText(60.0f, 120.0f));
    }
  }
}

TEST_F(SlopeOverlayTest, TheStateIsReadFromTheSlopeAndTheScene) {
  Slope& s = NewSlope();
  EXPECT_FALSE(CurrentSlopeOverlayState(s).selected);
  s.SetFlags(kObjectSelected | kObjectHighlighted, true);
  SlopeOverlayState state = CurrentSlopeOverlayState(s);
  EXPECT_TRUE(state.selected);
  EXPECT_TRUE(state.highlighted);
  EXPECT_FALSE(state.pointEdit);
  PointEditFlags pointEdit;
  // The flags are in force only around the one reading. The state is a snapshot, so it can still
  // be checked after the earlier flags are back.
  const ShapeSceneFlags* before = SetShapeSceneFlags(&pointEdit);
  state = CurrentSlopeOverlayState(s);
  SetShapeSceneFlags(before);
  EXPECT_TRUE(state.pointEdit);
  // No AutoDimSetting exists yet at this point, so this checks the default. The one created next
  // lasts to the end of the test and turns the value off.
  EXPECT_TRUE(state.autoDim);
  AutoDimSetting off(false);
  EXPECT_FALSE(CurrentSlopeOverlayState(s).autoDim);
}

TEST_F(SlopeOverlayTest, PointMarkersFollowAutoDimAndTheLineWidthHandlesDoNot) {
  Slope& s = NewSlope();
  s.SetFlags(kObjectSelected, true);
  // Bezier points show their handles while selected: select the middle one.
  Shape& path = *s.GetShape();
  for (CurvePoint& point : path.curves[0]->points) point.kind = kPointBezier;
  // The id names point 1 of curve 0. Only that point is selected, although all three are now
  // Bezier points, so two handles are expected and not six.
  path.selection = {MakeSubObjectId(path.shapeId, 0, 1)};
  HandleEditFlags pointEdit;
  const ShapeSceneFlags* before = SetShapeSceneFlags(&pointEdit);
  std::unique_ptr<RenderContext> context = PlanContext();
  struct Case {
    const char* what;
    bool autoDim;
    float lineWidth;   // scene units; the recorder's screen is the plan in units
    float markerHalf;  // -1: no markers
  };
  // Half of 0.1 is 0.05, far too small to see, and the marker keeps its half size of 4. Half of 20
  // is 10, which exceeds 4, so the marker grows to cover the line.
  const Case cases[] = {
      {"a thin line", true, 0.1f, 4.0f},
      {"a line wider than the marker", true, 20.0f, 10.0f},
      {"no automatic dimensions", false, 20.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, so the earlier setting is back before the next case installs
    // its own.
    AutoDimSetting autoDim(c.autoDim);
    s.SetProp(Slope::kPropLineStyle, QStringLiteral("1,%1,1,4284756530").arg(c.lineWidth));
    // Assigning a fresh value empties the lists and the handle count but leaves the object where
    // it is, so the global pointer to it stays valid.
    recorder = OverlayRecorder();
    s.Draw(context.get());
    context->FlushDeferred();
    // Checked before the case without markers leaves the pass, because the handles must appear
    // with automatic dimensions both on and off.
    EXPECT_EQ(recorder.handles, 2) << "the selected point's two handles";
    if (c.markerHalf < 0.0f) {
      EXPECT_TRUE(recorder.markers.empty());
      continue;
    }
    ASSERT_EQ(recorder.markerHalves.size(), 3u);
    for (float half : recorder.markerHalves) EXPECT_NEAR(half, c.markerHalf, 1e-3f);
  }
  SetShapeSceneFlags(before);
}

TEST_F(SlopeOverlayTest, ASelectedSlopeQueuesOneEntryThatDrawsItsOutlinesAfterTheScene) {
  Slope& s = NewSlope();
  std::unique_ptr<RenderContext> context = PlanContext();

  // Unselected and not highlighted: queued, but nothing drawn.
  s.Draw(context.get());
  // An entry is queued even for a slope that will show nothing. The flush then runs it and empties
  // the list, which is why the count can be compared with zero at the end.
  ASSERT_EQ(context->DeferredCount(), 1u);
  context->FlushDeferred();
  EXPECT_TRUE(recorder.curves.empty());

  // Selected in point editing: the closed face outline, then one marker per
  // toe point.
  s.SetFlags(kObjectSelected, true);
  PointEditFlags pointEdit;
  const ShapeSceneFlags* before = SetShapeSceneFlags(&pointEdit);
  s.Draw(context.get());
  EXPECT_EQ(recorder.curves.size(), 0u) << "drawn only when the deferred list is flushed";
  // Point editing is still switched on during the flush and is turned off only afterwards, so the
  // entry runs under the same flags as the call that queued it.
  context->FlushDeferred();
  SetShapeSceneFlags(before);
  ASSERT_EQ(recorder.curves.size(), 1u);
  EXPECT_TRUE(recorder.curves[0].closed);
  EXPECT_FALSE(recorder.curves[0].lit);
  // The outline is passed on whole: the curve drawn has as many points as the slope's own face
  // outline.
  EXPECT_EQ(recorder.curves[0].count, s.FaceOutline().Count());
  EXPECT_EQ(recorder.markers.size(), 3u);

  // While the drawer is not ours the slope queues nothing.
  UninstallSlopeOverlay();
  s.Draw(context.get());
  EXPECT_EQ(context->DeferredCount(), 0u);
}

// Over a photograph the toe line is drawn in the slope's own style with
// every entry, selected or not; a style without a line draws nothing, and
// the full edition draws no such line.
TEST_F(SlopeOverlayTest, ThePhotoEditionDrawsTheToeLineInItsStyle) {
  // It is not passed to anything below; creating it is enough for the toe lines to arrive in its
  // list.
  FakePlanRenderer plan;
  Slope& s = NewSlope();
  s.SetProp(Slope::kPropLineStyle, QStringLiteral("3,2.0000,1,4278190335"));
  std::unique_ptr<RenderContext> context = PlanContext();
  const struct {
    Edition edition;
    const char* style;
    size_t lines;
  } cases[] = {
      {Edition::Photo, "3,2.0000,1,4278190335", 1},
      {Edition::Photo, "0,2.0000,1,4278190335", 0},
      {Edition::Pro, "3,2.0000,1,4278190335", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // The edition applies for one pass only and is put back at its end, so the cases do not affect
    // each other.
    ScopedEdition edition(c.edition);
    s.SetProp(Slope::kPropLineStyle, QString::fromLatin1(c.style));
    plan.polylines.clear();
    s.Draw(context.get());
    context->FlushDeferred();
    ASSERT_EQ(plan.polylines.size(), c.lines);
    if (c.lines == 0) continue;
    EXPECT_EQ(plan.polylines[0].style.type, 3);
    EXPECT_FLOAT_EQ(plan.polylines[0].style.width, 2.0f);
    // The style text gives the type first, the width second and the colour last, as a decimal
    // number: 4278190335 is 0xFF0000FF.
    EXPECT_EQ(plan.polylines[0].style.colour, 0xFF0000FFu);
    // The line follows the whole outline of the slope's shape, not only the three points it was
    // made from.
    EXPECT_EQ(plan.polylines[0].points.size(), s.GetShape()->outline.points.size());
  }
}

TEST_F(SlopeOverlayTest, TheSceneRenderersRegisterTheDrawerAndTakeItBack) {
  // The fixture has already installed the drawer. It has to go first, or finding one after the
  // registration would prove nothing.
  UninstallSlopeOverlay();
  ASSERT_EQ(GetSlopeOverlayDrawer(), nullptr);
  RegisterSceneRenderers();
  EXPECT_NE(GetSlopeOverlayDrawer(), nullptr);
  UnregisterSceneRenderers();
  EXPECT_EQ(GetSlopeOverlayDrawer(), nullptr);
}

}  // namespace
