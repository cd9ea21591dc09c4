// Shape drawing and picking: what a shape draws (outline, point markers,
// tangent handles, automatic dimensions, height labels) in the states the
// scene can be in, and which outline segments, points and handles a pick
// reports.
#include "geometry/shapedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/clipflags.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"

namespace {

// ---- A render context that records what would be drawn.

enum class Op { kLines, kPlanCurve, kBand, kTickMarks, kSprite, kBillboard, kText };

// One record serves all drawing calls, and the fields a call does not use keep their defaults.
// Check op before reading the rest: size, for instance, is a width, a half width or a scale
// depending on it.
struct DrawCall {
  Op op = Op::kLines;
  std::vector<Point3> points;  // lines, outline, band ends, billboard point, tick positions
  std::vector<Point3> directions;
  std::vector<float> lengths;
  std::vector<QString> texts;
  bool hasTexts = false;
  Point2 screen;  // sprites and text
  UiMarker marker = UiMarker::kCtrlPoint;
  QString text;
  uint32_t colour = 0;
  int kind = 0;
  bool closed = false;
  bool lit = false;
  float size = 0.0f;  // half width of sprites, band width, text size, tick scale
};

DrawCall Record(Op op) {
  DrawCall call;
  call.op = op;
  return call;
}

// A plan view 200 x 200 pixels, one pixel per inch: world (x, z) lies at
// screen (100 + x, 100 - z).
Point2 PlanScreen(const Point3& p) { return Point2(100.0f + p.x, 100.0f - p.z); }

// Stands in for the renderer and appends a DrawCall for each drawing call in the order received,
// so tests can check both what is drawn and what is drawn first. Point arrays are copied, because
// a caller's pointer need not stay valid after the call returns.
class RecordingTarget : public DrawTarget {
 public:
  bool IsOffscreen() const override { return offscreen; }
  int ViewMode() const override { return viewMode; }
  Point2 Project(const Point3& world) const override { return PlanScreen(world); }
  // A result of 0 means the point is inside the view. The screen position is written in either
  // case. Left and top edges belong to the view, right and bottom do not: x = 0 is inside and x =
  // 200 is outside. World (500, 0, 0) lands at x = 600 and gets kClipRight.
  uint32_t ProjectPointToScreen(const Point3& world, Point2& screen) const override {
    screen = PlanScreen(world);
    uint32_t flags = 0;
    if (screen.x < 0) flags |= kClipLeft;
    if (screen.x >= 200) flags |= kClipRight;
    if (screen.y < 0) flags |= kClipTop;
    if (screen.y >= 200) flags |= kClipBottom;
    return flags;
  }
  // The answer is coarse: one visible point yields the whole 200 x 200 view, and none yields the
  // empty rectangle. Only points are tested, so a line that crosses the view with both ends
  // outside counts as not visible.
  bool ProjectPointsRect(const Matrix4& world, const Point3* points, int count, int,
                         ScreenRect& out) const override {
    bool any = false;
    for (int i = 0; i < count; ++i) {
      Point2 screen;
      any = any || ProjectPointToScreen(Point3::Transform(points[i], world), screen) == 0;
    }
    out = any ? ScreenRect(0, 0, 200, 200) : kEmptyGrowRect;
    return any;
  }
  void DrawLines(const Point3* points, int count, uint32_t colour, int kind) override {
    DrawCall call = Record(Op::kLines);
    call.points.assign(points, points + count);
    call.colour = colour;
    call.kind = kind;
    calls.push_back(call);
  }
  void DrawPlanCurve(const Point3* points, int count, bool closed, bool lit,
                     uint32_t colour) override {
    DrawCall call = Record(Op::kPlanCurve);
    call.points.assign(points, points + count);
    call.closed = closed;
    call.lit = lit;
    call.colour = colour;
    calls.push_back(call);
  }
  void DrawBand(const Point3& from, const Point3& to, float width, uint32_t colour) override {
    DrawCall call = Record(Op::kBand);
    call.points = {from, to};
    call.size = width;
    call.colour = colour;
    calls.push_back(call);
  }
  // The text list may be null. hasTexts records that separately, so a call without bearings can be
  // told from one that passes an empty list.
  void DrawTickMarks(const std::vector<Point3>& positions, const std::vector<Point3>& directions,
                     const std::vector<float>& lengths, uint32_t colour, float scale,
                     const std::vector<QString>* texts) override {
    DrawCall call = Record(Op::kTickMarks);
    call.points = positions;
    call.directions = directions;
    call.lengths = lengths;
    call.hasTexts = texts != nullptr;
    if (texts) call.texts = *texts;
    call.colour = colour;
    call.size = scale;
    calls.push_back(call);
  }
  // A sprite is placed in screen pixels and a billboard at a world point, so they are recorded in
  // different fields. The parameters left unnamed are not recorded, and no test can check them.
  void DrawSprite(float x, float y, UiMarker texture, float halfWidth, float, int kind,
                  uint32_t colour, float, bool) override {
    DrawCall call = Record(Op::kSprite);
    call.screen = Point2(x, y);
    call.marker = texture;
    call.size = halfWidth;
    call.kind = kind;
    call.colour = colour;
    calls.push_back(call);
  }
  void DrawBillboard(const Point3& world, UiMarker texture, float halfWidth, float, int kind,
                     uint32_t colour, float, bool) override {
    DrawCall call = Record(Op::kBillboard);
    call.points = {world};
    call.marker = texture;
    call.size = halfWidth;
    call.kind = kind;
    call.colour = colour;
    calls.push_back(call);
  }
  void DrawText3D(float x, float y, const QString& text, int, float size, int, int, uint32_t colour,
                  float) override {
    DrawCall call = Record(Op::kText);
    call.screen = Point2(x, y);
    call.text = text;
    call.size = size;
    call.colour = colour;
    calls.push_back(call);
  }
  // Six pixels per character.
  float TextWidth(const QString& text, int, float, int) const override {
    // A fixed width per character makes centred text predictable without a font: the five
    // characters of 2'-6" are 30 pixels wide.
    return 6.0f * static_cast<float>(text.size());
  }

  // Returns copies in drawing order, so a result stays usable after calls is cleared for the next
  // case.
  std::vector<DrawCall> Of(Op op) const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : calls)
      if (call.op == op) out.push_back(call);
    return out;
  }
  std::vector<Op> Ops() const {
    std::vector<Op> out;
    for (const DrawCall& call : calls) out.push_back(call.op);
    return out;
  }

  bool offscreen = false;
  int viewMode = kViewModePlan;
  std::vector<DrawCall> calls;
};

// The render context is opaque to geometry; the recorder stands behind it.
RenderContext& AsContext(RecordingTarget& target) {
  // The pointer is first converted to DrawTarget*, because ResolveRecorder casts the context
  // straight back to that type. Both casts must name the same class, or the address could be
  // wrong. The reference is only a handle to pass on; there is no RenderContext behind it.
  return *reinterpret_cast<RenderContext*>(static_cast<DrawTarget*>(&target));
}
DrawTarget* ResolveRecorder(RenderContext& context) {
  return reinterpret_cast<DrawTarget*>(&context);
}

// The scene states that decide about markers, handles and dimensions, as plain variables a test
// can set between two draws. By default nothing is being edited and tangent handles are allowed.
class FakeSceneFlags : public ShapeSceneFlags {
 public:
  bool IsPointEditMode() const override { return pointEdit; }
  bool IsWalkthroughRunning() const override { return walkthrough; }
  bool IsInsertPointsMode() const override { return insertPoints; }
  bool ShowTangentHandles() const override { return showHandles; }
  bool pointEdit = false;
  bool walkthrough = false;
  bool insertPoints = false;
  bool showHandles = true;
};

// The default colour is white, for which height labels are drawn twice; a test that wants single
// labels sets another colour.
class FakeDrawSettings : public DrawSettings {
 public:
  bool AutoDim() const override { return autoDim; }
  uint32_t AutoDimColor() const override { return colour; }
  float NorthAngle() const override { return north; }
  bool autoDim = true;
  uint32_t colour = 0xFFFFFFFF;
  float north = 0.0f;
};

// The main view as a plan camera over the origin with the same mapping as
// the recorder: one pixel per inch, world (x, z) at (100 + x, 100 - z).
class PlanMainView : public MainViewSource {
 public:
  PlanMainView() {
    // The camera looks straight down from y = 1000, so the up vector has to be +z; +y would be
    // parallel to the line of sight. It also puts larger z higher on the screen, as PlanScreen
    // does.
    MakeLookAtMatrix(projection_.view, Point3(0, 1000, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    // A half extent of 100 spreads 200 inches over the 200-pixel viewport. The ground at y = 0 is
    // 1000 from the camera and so lies between the depth limits 1 and 2000. Changing one of these
    // numbers alone breaks the match with PlanScreen.
    MakeOrthoMatrix(projection_.projection, 100, 1, 1, 2000);
    projection_.viewport = ScreenRect(0, 0, 200, 200);
    projection_.viewProjection = projection_.view * projection_.projection;
  }
  int ActiveCameraSlot() const override { return 0; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
};

// Scene objects belong to a later layer; picks only carry their pointer.
struct FakeObject {
  int unused = 0;
};
// The result serves as an address to compare with hitObject. It must not be dereferenced, since no
// Object lives there.
Object* AsObject(FakeObject& fake) { return reinterpret_cast<Object*>(&fake); }

// Both handles start on their point, and the point ids are drawn from the curve's own counter. The
// order of the positions is kept, as nothing here turns the curve to face up; tests rely on this
// when they name points and sides by index.
std::unique_ptr<Curve> MakeCurve(const std::vector<Point3>& positions, bool closed,
                                 int32_t kind = kPointLine) {
  auto curve = std::make_unique<Curve>();
  for (const Point3& p : positions) {
    CurvePoint point(p, p, p, kind);
    point.id = curve->nextId++;
    curve->points.push_back(point);
  }
  curve->closed = closed;
  return curve;
}

// Side 0 runs along z = 0, side 1 along x = 60, side 2 along z = 60, and the closing side 3 back
// along x = 0. The expected ids and pick positions below follow from this order.
const std::vector<Point3> kSquare = {Point3(0, 0, 0), Point3(60, 0, 0), Point3(60, 0, 60),
                                     Point3(0, 0, 60)};

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = 0.001f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Puts the fakes in place of the program's global draw target resolver, scene flags, settings and
// main view. Each setter returns what was installed before, which is kept for TearDown.
class ShapeDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousResolver_ = SetDrawTargetResolver(&ResolveRecorder);
    previousFlags_ = SetShapeSceneFlags(&scene);
    previousSettings_ = SetDrawSettings(&settings);
    previousView_ = SetMainView(&view);
  }
  // The globals point into this fixture, which is destroyed after the test, so they have to be put
  // back. This also covers tests that set the resolver or the main view to null themselves.
  void TearDown() override {
    SetMainView(previousView_);
    SetDrawSettings(previousSettings_);
    SetShapeSceneFlags(previousFlags_);
    SetDrawTargetResolver(previousResolver_);
  }

  RenderContext& Context() { return AsContext(target); }

  // The square as the shape's only curve, moved by the translation, with
  // its outline rebuilt.
  void UseSquare(const Point3& translation = Point3()) {
    // The curve is appended, so calling this twice in one test would give the shape two curves.
    // The transform is set before UpdateOutline because the outline is stored in world coordinates
    // and would otherwise miss the move.
    shape.curves.push_back(MakeCurve(kSquare, true));
    shape.xform = Matrix4::Translation(translation.x, translation.y, translation.z);
    shape.UpdateOutline(0, 0, 24, false, kFarValue);
  }

  // A vertical pick through the plan point (x, z), recording every hit the
  // context accepts.
  void PickAt(float x, float z) {
    // The line runs from y = 1000 down to -1000, so something at y = 0 is 1000 from its start. A
    // test that wants to plant an earlier hit has to change the context after this call, because
    // Init starts the pick afresh.
    reported.clear();
    context.Init(
        Point3(x, 1000, z), Point3(x, -1000, z), 0, nullptr,
        [this](PickContext& c) { reported.push_back(c.hitSubObject); }, nullptr, 2);
  }

  FakeApp app;
  RecordingTarget target;
  FakeSceneFlags scene;
  FakeDrawSettings settings;
  PlanMainView view;
  Shape shape{0};
  PickContext context;
  FakeObject object;
  std::vector<int32_t> reported;

 private:
  DrawTargetResolver previousResolver_ = nullptr;
  const ShapeSceneFlags* previousFlags_ = nullptr;
  const DrawSettings* previousSettings_ = nullptr;
  MainViewSource* previousView_ = nullptr;
};

TEST(UiMarkerTest, NamesTheInterfaceTextures) {
  struct Case {
    UiMarker marker;
    const char* path;
  };
  const std::vector<Case> cases = {
      {UiMarker::kCtrlPoint, "data\\ui\\CtrlPoint.tga"},
      {UiMarker::kGrayCtrlPoint, "data\\ui\\grayctrlpoint.tga"},
      {UiMarker::kSelCtrlPoint, "data\\ui\\SelCtrlPoint.tga"},
      {UiMarker::kLockedCtrlPoint, "data\\ui\\lockedctrlpoint.tga"},
      {UiMarker::kSelLockedCtrlPoint, "data\\ui\\sellockedctrlpoint.tga"},
      {UiMarker::kTanPoint, "data\\ui\\tanpoint.tga"},
  };
  // The comparison is exact, so the differing use of capitals in the names is part of what is
  // expected.
  for (const Case& c : cases) EXPECT_STREQ(UiMarkerTexturePath(c.marker), c.path);
}

// ---- Point markers and handles.

TEST_F(ShapeDrawTest, MarkerFollowsSelectionAndLock) {
  struct Case {
    const char* name;
    bool selected;
    float lockValue;
    UiMarker marker;
  };
  // The lock is a float parameter, not a flag: 1 shows the locked marker, while 0.00001 still
  // counts as unlocked. Selection and lock combine freely, which gives four different markers.
  const std::vector<Case> cases = {
      {"plain", false, 0.0f, UiMarker::kCtrlPoint},
      {"selected", true, 0.0f, UiMarker::kSelCtrlPoint},
      {"locked", false, 1.0f, UiMarker::kLockedCtrlPoint},
      {"selected and locked", true, 1.0f, UiMarker::kSelLockedCtrlPoint},
      {"lock value at the tolerance", false, 0.00001f, UiMarker::kCtrlPoint},
  };
  shape.curves.push_back(MakeCurve({Point3(10, 0, 20)}, false));
  shape.xform = Matrix4::Translation(5, 1, -5);
  // The lock is read from the parameter with this index, which is why the loop writes params[3].
  // Nothing has to be rebuilt between the cases, as the markers are drawn from the curve points
  // and not from the outline.
  shape.lockedParamIndex = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.calls.clear();
    shape.selection.clear();
    if (c.selected) shape.SelectSubObject(MakeSubObjectId(0, 0, 0), true);
    shape.curves[0]->points[0].params[3] = c.lockValue;
    shape.DrawPointMarkers(Context());
    ASSERT_EQ(target.calls.size(), 1u);
    const DrawCall& call = target.calls[0];
    EXPECT_EQ(call.op, Op::kBillboard);
    EXPECT_EQ(call.marker, c.marker);
    EXPECT_EQ(call.size, kShapeMarkerHalfSize);
    // The marker stands at the point moved by the shape's transform: (10, 0, 20) plus (5, 1, -5)
    // is (15, 1, 15).
    ExpectNear(call.points[0], Point3(15, 1, 15));
  }
}

TEST_F(ShapeDrawTest, MarkersOfEveryCurveUseThisShapesIds) {
  // Shape id 2: the selected point of curve 1 is the one with 0x10000000.
  Shape second(2);
  second.multiCurve = true;
  second.curves.push_back(MakeCurve({Point3(0, 0, 0), Point3(10, 0, 0)}, false));
  second.curves.push_back(MakeCurve({Point3(0, 0, 5), Point3(10, 0, 5)}, false));
  // 0x10000000 is shape 2, 0x00010000 is curve 1 and the last digit is point 1. Markers go through
  // the curves in order, so this is the fourth one drawn. Ids built without the shape bits would
  // match nothing in the selection.
  second.SelectSubObject(0x10010001, true);
  second.DrawPointMarkers(Context());
  std::vector<UiMarker> markers;
  for (const DrawCall& call : target.Of(Op::kBillboard)) markers.push_back(call.marker);
  EXPECT_EQ(markers, (std::vector<UiMarker>{UiMarker::kCtrlPoint, UiMarker::kCtrlPoint,
                                            UiMarker::kCtrlPoint, UiMarker::kSelCtrlPoint}));
}

TEST_F(ShapeDrawTest, TangentHandlesOfSelectedBezierPoints) {
  struct Case {
    const char* name;
    int32_t kind;
    bool selected;
    bool showHandles;
    bool insertPoints;
    bool handles;
  };
  // Handles need four things at once: a Bezier or Bezier Corner point, a selected point, a tool
  // that shows handles, and no insertion of points going on. Each of the later cases takes away
  // just one of them.
  const std::vector<Case> cases = {
      {"selected Bezier", kPointBezier, true, true, false, true},
      {"selected Bezier Corner", kPointBezierCorner, true, true, false, true},
      {"selected Spline", kPointSpline, true, true, false, false},
      {"selected Line", kPointLine, true, true, false, false},
      {"not selected", kPointBezier, false, true, false, false},
      {"handles hidden by the tool", kPointBezier, true, false, false, false},
      {"inserting points", kPointBezier, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s(0);
    s.curves.push_back(MakeCurve({Point3(20, 0, 10)}, false, c.kind));
    s.curves[0]->points[0].inHandle = Point3(10, 0, 10);
    s.curves[0]->points[0].outHandle = Point3(30, 0, 10);
    if (c.selected) s.SelectSubObject(0, true);
    scene.showHandles = c.showHandles;
    scene.insertPoints = c.insertPoints;
    target.calls.clear();
    s.DrawPointMarkers(Context());
    // Without handles the point keeps its own marker, so exactly one billboard is left.
    if (!c.handles) {
      EXPECT_EQ(target.Ops(), std::vector<Op>{Op::kBillboard});
      continue;
    }
    // Handles first: the strip in-handle -> point -> out-handle, a sprite
    // at each handle; then the point's marker.
    ASSERT_EQ(target.Ops(),
              (std::vector<Op>{Op::kLines, Op::kSprite, Op::kSprite, Op::kBillboard}));
    const DrawCall& strip = target.calls[0];
    ASSERT_EQ(strip.points.size(), 3u);
    ExpectNear(strip.points[0], Point3(10, 0, 10));
    ExpectNear(strip.points[1], Point3(20, 0, 10));
    ExpectNear(strip.points[2], Point3(30, 0, 10));
    EXPECT_EQ(strip.colour, 0xFFA7FBFFu);
    EXPECT_EQ(strip.kind, 64);
    for (int k : {1, 2}) {
      EXPECT_EQ(target.calls[k].marker, UiMarker::kTanPoint);
      EXPECT_EQ(target.calls[k].size, 4.0f);
    }
    // The in-handle at x = 10 lands at screen x = 110 and the out-handle at x = 30 at 130. Both
    // have z = 10, which is screen y = 90.
    EXPECT_FLOAT_EQ(target.calls[1].screen.x, 110.0f);
    EXPECT_FLOAT_EQ(target.calls[2].screen.x, 130.0f);
    EXPECT_FLOAT_EQ(target.calls[2].screen.y, 90.0f);
    EXPECT_EQ(target.calls[3].marker, UiMarker::kSelCtrlPoint);
  }
}

TEST_F(ShapeDrawTest, HandleOnItsPointIsDrawnBesideIt) {
  struct Case {
    const char* name;
    Point3 in;
    Point3 out;
    float inX;
    float outX;
  };
  // A handle closer than 0.1 to its point is moved 8 pixels aside, the out-handle to the right and
  // the in-handle to the left: 120.05 becomes 128.05 and 119.95 becomes 111.95. At a distance of
  // 0.1 the handle stays where it is, at 120.1.
  const std::vector<Case> cases = {
      {"out-handle on the point", Point3(10, 0, 10), Point3(20.05f, 0, 10), 110.0f, 128.05f},
      {"in-handle on the point", Point3(19.95f, 0, 10.05f), Point3(30, 0, 10), 111.95f, 130.0f},
      {"handle 0.1 away is apart", Point3(10, 0, 10), Point3(20.1f, 0, 10), 110.0f, 120.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s(0);
    s.curves.push_back(MakeCurve({Point3(20, 0, 10)}, false, kPointBezierCorner));
    s.curves[0]->points[0].inHandle = c.in;
    s.curves[0]->points[0].outHandle = c.out;
    s.SelectSubObject(0, true);
    target.calls.clear();
    s.DrawPointMarkers(Context());
    const std::vector<DrawCall> sprites = target.Of(Op::kSprite);
    // The in-handle comes first. Both sprites are present in each case, since a handle that lies
    // on its point is shifted and not left out.
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_NEAR(sprites[0].screen.x, c.inX, 0.001f);
    EXPECT_NEAR(sprites[1].screen.x, c.outX, 0.001f);
  }
}

TEST_F(ShapeDrawTest, NoMarkersHandlesOrLabelsInWalkthroughOrPictures) {
  struct Case {
    const char* name;
    bool walkthrough;
    bool offscreen;
  };
  const std::vector<Case> cases = {
      {"walkthrough", true, false},
      {"off-screen picture", false, true},
  };
  shape.curves.push_back(MakeCurve(kSquare, true, kPointBezier));
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  // With a height parameter and a selected Bezier point the shape has labels, markers and handles
  // to show, so an empty list of calls can only come from the scene state.
  shape.heightIndex = 0;
  shape.SelectSubObject(0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.walkthrough = c.walkthrough;
    target.offscreen = c.offscreen;
    target.calls.clear();
    // These three calls draw nothing at all in either state, not even the outline that
    // DrawSelected normally adds. Draw, called below with markers requested, still gives the
    // outline but leaves the markers out.
    shape.DrawPointMarkers(Context());
    shape.DrawSelected(Context());
    shape.DrawHeightLabels(Context());
    EXPECT_TRUE(target.calls.empty());
    // The outline itself is still drawn.
    shape.Draw(Context(), true, false, 1.0f, 0, -1);
    EXPECT_EQ(target.Ops(), std::vector<Op>{Op::kPlanCurve});
  }
}

// ---- Outline, selected shape and automatic dimensions.

TEST_F(ShapeDrawTest, SelectedShapeShowsItsOutlineAndGreyMarkers) {
  UseSquare(Point3(1, 0, 2));
  shape.DrawSelected(Context());
  // The outline comes first, so the markers lie on top of it. There is one grey marker per curve
  // point, in the order of the points.
  ASSERT_EQ(target.Ops(), (std::vector<Op>{Op::kPlanCurve, Op::kBillboard, Op::kBillboard,
                                           Op::kBillboard, Op::kBillboard}));
  EXPECT_TRUE(target.calls[0].closed);
  EXPECT_FALSE(target.calls[0].lit);
  EXPECT_EQ(target.calls[0].colour, 0xFFFFFFFFu);
  for (size_t i = 0; i < kSquare.size(); ++i) {
    EXPECT_EQ(target.calls[i + 1].marker, UiMarker::kGrayCtrlPoint);
    ExpectNear(target.calls[i + 1].points[0], kSquare[i] + Point3(1, 0, 2));
  }
}

TEST_F(ShapeDrawTest, DrawShowsMarkersAndDimensionsWhenAsked) {
  struct Case {
    const char* name;
    bool markers;
    bool dims;
    bool autoDimSetting;
    bool showAutoDims;
    bool pointEdit;
    bool expectMarkers;
    bool expectDims;
  };
  // Dimensions need the caller's request and the setting, and in addition either the shape's own
  // showAutoDims or point editing. Markers depend here on the caller's request alone.
  const std::vector<Case> cases = {
      {"outline only", false, false, true, true, true, false, false},
      {"markers", true, false, true, false, false, true, false},
      {"dimensions in point editing", false, true, true, false, true, false, true},
      {"dimensions shown by the shape", false, true, true, true, false, false, true},
      {"dimensions neither shown nor editing", false, true, true, false, false, false, false},
      {"dimensions switched off in the settings", false, true, false, true, true, false, false},
  };
  UseSquare();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.autoDim = c.autoDimSetting;
    shape.showAutoDims = c.showAutoDims;
    scene.pointEdit = c.pointEdit;
    target.calls.clear();
    // The highlight argument 1 arrives as lit. The colour is passed as a signed number and
    // recorded as unsigned with the same bits, hence the cast.
    shape.Draw(Context(), c.markers, c.dims, 2.5f, 1, static_cast<int32_t>(0xFFFF0000u));
    ASSERT_FALSE(target.calls.empty());
    // The outline first, with the caller's highlight and colour.
    EXPECT_EQ(target.calls[0].op, Op::kPlanCurve);
    EXPECT_TRUE(target.calls[0].lit);
    EXPECT_EQ(target.calls[0].colour, 0xFFFF0000u);
    EXPECT_EQ(target.Of(Op::kBillboard).size(), c.expectMarkers ? 4u : 0u);
    const std::vector<DrawCall> ticks = target.Of(Op::kTickMarks);
    ASSERT_EQ(ticks.size(), c.expectDims ? 1u : 0u);
    if (c.expectDims) {
      // The tick scale is handed through unchanged.
      EXPECT_EQ(ticks[0].size, 2.5f);
      EXPECT_FALSE(ticks[0].hasTexts);  // no bearings from Draw
    }
  }
}

TEST_F(ShapeDrawTest, AutomaticDimensionsMarkEverySegment) {
  UseSquare(Point3(100, 0, 0));
  shape.DrawAutoDims(Context(), 1.0f, false);
  const std::vector<DrawCall> ticks = target.Of(Op::kTickMarks);
  ASSERT_EQ(ticks.size(), 1u);
  const DrawCall& call = ticks[0];
  ASSERT_EQ(call.points.size(), 4u);
  // The closing segment is measured too.
  const std::vector<Point3> middles = {Point3(130, 0, 0), Point3(160, 0, 30), Point3(130, 0, 60),
                                       Point3(100, 0, 30)};
  // Each direction is a unit vector from the start of a side to its end, so opposite sides of the
  // square have opposite signs. The middles above include the move: the first side runs from x =
  // 100 to 160 and is marked at 130.
  const std::vector<Point3> directions = {Point3(1, 0, 0), Point3(0, 0, 1), Point3(-1, 0, 0),
                                          Point3(0, 0, -1)};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(call.points[i], middles[i]);
    ExpectNear(call.directions[i], directions[i]);
    EXPECT_NEAR(call.lengths[i], 60.0f, 0.001f);
  }
  EXPECT_EQ(call.colour, 0u);
}

TEST_F(ShapeDrawTest, DimensionValueIsThePlanLengthOfSlopedSegments) {
  // One segment rising 80 over 60 in plan: the direction is level, the
  // value the plan length.
  const std::vector<CurveSampleInfo> records(3, CurveSampleInfo{0, 0.0f, 0});
  // All three samples carry tag 0, so the two pieces belong to one curve segment and share a
  // single dimension, placed half way at (30, 40, 0). Measured in space the segment is 100 long,
  // from 60 across and 80 up, but 60 is shown.
  shape.outline.SetPoints({Point3(0, 0, 0), Point3(30, 40, 0), Point3(60, 80, 0)}, false, &records);
  shape.DrawAutoDims(Context(), 1.0f, false);
  const std::vector<DrawCall> ticks = target.Of(Op::kTickMarks);
  ASSERT_EQ(ticks.size(), 1u);
  ASSERT_EQ(ticks[0].points.size(), 1u);
  ExpectNear(ticks[0].points[0], Point3(30, 40, 0));
  ExpectNear(ticks[0].directions[0], Point3(1, 0, 0));
  EXPECT_NEAR(ticks[0].lengths[0], 60.0f, 0.001f);
}

TEST_F(ShapeDrawTest, ShortSegmentsAndBridgesGetNoDimension) {
  // An open curve with a 0.05 segment in the middle: two dimensions.
  shape.curves.push_back(MakeCurve(
      {Point3(0, 0, 0), Point3(40, 0, 0), Point3(40.05f, 0, 0), Point3(40.05f, 0, 30)}, false));
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  shape.DrawAutoDims(Context(), 1.0f, false);
  ASSERT_EQ(target.Of(Op::kTickMarks).size(), 1u);
  // The sides of 40 and 30 remain. The piece of 0.05 between them gets neither a mark nor an empty
  // entry.
  EXPECT_EQ(target.Of(Op::kTickMarks)[0].lengths.size(), 2u);

  // A square with a square hole, bridged into one outline: the eight sides
  // are measured, the two bridges are not.
  Shape holed(0);
  holed.multiCurve = true;
  holed.curves.push_back(MakeCurve(kSquare, true));
  holed.curves.push_back(MakeCurve(
      {Point3(20, 0, 20), Point3(20, 0, 40), Point3(40, 0, 40), Point3(40, 0, 20)}, true));
  holed.UpdateOutline(0, 0, 24, false, kFarValue);
  bool hasBridge = false;
  for (const CurveSampleInfo& info : holed.outline.attributes) hasBridge |= info.tag == -1;
  // Makes sure the outline really contains a bridge; otherwise the count of eight below would
  // prove nothing about bridges.
  ASSERT_TRUE(hasBridge);
  target.calls.clear();
  holed.DrawAutoDims(Context(), 1.0f, false);
  ASSERT_EQ(target.Of(Op::kTickMarks).size(), 1u);
  std::vector<float> lengths = target.Of(Op::kTickMarks)[0].lengths;
  // Sorting removes the dependence on where the joined outline starts and in which direction the
  // hole is walked. The four sides of 20 then come before the four of 60.
  std::sort(lengths.begin(), lengths.end());
  ASSERT_EQ(lengths.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(lengths[i], i < 4 ? 20.0f : 60.0f, 0.01f);
}

TEST_F(ShapeDrawTest, BearingsOfStraightSides) {
  struct Case {
    const char* name;
    bool curvedFirstSide;
    float north;
    std::vector<QString> texts;
  };
  // A side that goes 30 across for 40 along north makes an angle of atan(3/4), 36.87 degrees or
  // 36°52'12". With north at +x the same side is measured from the other axis, which gives
  // 53°7'48", and it now leans to the west because +z lies to the left of +x.
  const std::vector<Case> cases = {
      {"four straight sides",
       false,
       0.0f,
       {QStringLiteral("N 36°52'12\" E"), QStringLiteral("N 36°52'12\" W"),
        QStringLiteral("S 36°52'12\" W"), QStringLiteral("S 36°52'12\" E")}},
      {"a curved side has none",
       true,
       0.0f,
       {QString(), QStringLiteral("N 36°52'12\" W"), QStringLiteral("S 36°52'12\" W"),
        QStringLiteral("S 36°52'12\" E")}},
      {"north turned to +x",
       false,
       90.0f,
       {QStringLiteral("N 53°7'48\" W"), QStringLiteral("S 53°7'48\" W"),
        QStringLiteral("S 53°7'48\" E"), QStringLiteral("N 53°7'48\" E")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A diamond whose sides run 3 across for 4 along north.
    Shape s(0);
    s.curves.push_back(MakeCurve(
        {Point3(0, 0, 0), Point3(30, 0, 40), Point3(0, 0, 80), Point3(-30, 0, 40)}, true));
    // Moving the out-handle off the straight line bends the first side only. Its text becomes
    // empty but keeps its place in the list, so the texts still match the four lengths by index.
    if (c.curvedFirstSide) {
      CurvePoint& first = s.curves[0]->points[0];
      first.kind = kPointBezierCorner;
      first.outHandle = Point3(30, 0, 0);
    }
    s.UpdateOutline(0, 0, 24, false, kFarValue);
    settings.north = c.north;
    target.calls.clear();
    s.DrawAutoDims(Context(), 1.0f, true);
    const std::vector<DrawCall> ticks = target.Of(Op::kTickMarks);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(ticks[0].hasTexts);
    EXPECT_EQ(ticks[0].texts, c.texts);
    EXPECT_EQ(ticks[0].lengths.size(), 4u);
  }
}

// ---- Height labels.

TEST_F(ShapeDrawTest, HeightLabelsInBothUnitSystems) {
  struct Case {
    const char* name;
    bool metric;
    float height;
    QString text;
  };
  // Heights are stored in inches: 30 is 2 feet 6, or 76.2 cm, shown as 0.76 m. The small height of
  // 2 is shown in centimetres as 5.08, and whole feet drop the inches part.
  const std::vector<Case> cases = {
      {"feet and inches", false, 30.0f, QStringLiteral("2'-6\"")},
      {"whole feet", false, 48.0f, QStringLiteral("4'")},
      {"metres", true, 30.0f, QStringLiteral("0.76 m")},
      {"centimetres", true, 2.0f, QStringLiteral("5.08 cm")},
  };
  shape.curves.push_back(MakeCurve({Point3(10, 0, 20), Point3(-30, 0, 0)}, false));
  shape.heightIndex = 0;
  shape.SelectSubObject(0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMetric units(app, c.metric);
    // The label shows the parameter chosen by heightIndex, not the point's y, which stays at 0
    // here.
    shape.curves[0]->points[0].params[0] = c.height;
    target.calls.clear();
    shape.DrawHeightLabels(Context());
    // White labels get a dark copy first, then the white text one pixel up
    // and to the left; centred on the point, 1.5 x the size above it.
    const std::vector<DrawCall> texts = target.Of(Op::kText);
    ASSERT_EQ(texts.size(), 2u);
    const float width = 6.0f * static_cast<float>(c.text.size());
    EXPECT_EQ(texts[0].text, c.text);
    EXPECT_EQ(texts[0].colour, 0xFF202020u);
    // The point projects to (110, 80). A label of five characters is 30 wide and so starts at 95.
    // Its y is 1.5 x 18 = 27 above the point, at 53.
    EXPECT_FLOAT_EQ(texts[0].screen.x, 110.0f - width / 2);
    EXPECT_FLOAT_EQ(texts[0].screen.y, 80.0f - 27.0f);
    EXPECT_EQ(texts[1].text, c.text);
    EXPECT_EQ(texts[1].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(texts[1].screen.x, texts[0].screen.x - 1);
    EXPECT_FLOAT_EQ(texts[1].screen.y, texts[0].screen.y - 1);
    EXPECT_EQ(texts[1].size, 18.0f);
    // No height line in the plan view.
    EXPECT_TRUE(target.Of(Op::kLines).empty());
  }
}

TEST_F(ShapeDrawTest, HeightLabelsOnlyForSelectedVisiblePoints) {
  struct Case {
    const char* name;
    std::vector<int32_t> selected;
    int heightIndex;
    uint32_t colour;
    size_t texts;
  };
  // White labels count double because of their dark copy: two selected points give four texts,
  // while a green label is drawn once. Point 2 at x = 500 projects to 600, outside the 200-pixel
  // view, and gets no label even though it is selected.
  const std::vector<Case> cases = {
      {"nothing selected", {}, 0, 0xFFFFFFFF, 0},
      {"one of two selected, coloured", {1}, 0, 0xFF00FF00, 1},
      {"both selected, white", {0, 1}, 0, 0xFFFFFFFF, 4},
      {"a point outside the view", {2}, 0, 0xFF00FF00, 0},
      {"no height parameter", {0, 1}, -1, 0xFFFFFFFF, 0},
  };
  shape.curves.push_back(
      MakeCurve({Point3(10, 0, 20), Point3(-30, 0, 0), Point3(500, 0, 0)}, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shape.selection.clear();
    for (int32_t id : c.selected) shape.SelectSubObject(id, true);
    shape.heightIndex = c.heightIndex;
    settings.colour = c.colour;
    target.calls.clear();
    shape.DrawHeightLabels(Context());
    const std::vector<DrawCall> texts = target.Of(Op::kText);
    EXPECT_EQ(texts.size(), c.texts);
    // White is left out of this check, since there the dark copy has a colour of its own.
    if (c.colour != 0xFFFFFFFF) {
      for (const DrawCall& text : texts) EXPECT_EQ(text.colour, c.colour);
    }
  }
}

TEST_F(ShapeDrawTest, HeightLineInThePerspectiveView) {
  struct Case {
    const char* name;
    float y;
    size_t bands;
  };
  // The line runs from the ground up to the point, with a band 3 long at each end. At a height of
  // 6 the two bands would already meet in the middle, and there only the line is drawn.
  const std::vector<Case> cases = {
      {"tall", 24.0f, 2},
      {"six high: no bands", 6.0f, 0},
  };
  // The recorder keeps its flat projection and only reports another view mode, so the height line
  // depends on the mode alone.
  target.viewMode = kViewModePerspective;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s(0);
    s.curves.push_back(MakeCurve({Point3(10, c.y, 20)}, false));
    s.heightIndex = 0;
    s.SelectSubObject(0, true);
    target.calls.clear();
    s.DrawHeightLabels(Context());
    const std::vector<DrawCall> lines = target.Of(Op::kLines);
    ASSERT_EQ(lines.size(), 1u);
    ExpectNear(lines[0].points[0], Point3(10, 0, 20));
    ExpectNear(lines[0].points[1], Point3(10, c.y, 20));
    EXPECT_EQ(lines[0].colour, 0xFFFFFF00u);
    EXPECT_EQ(lines[0].kind, 64);
    const std::vector<DrawCall> bands = target.Of(Op::kBand);
    ASSERT_EQ(bands.size(), c.bands);
    if (c.bands == 2) {
      ExpectNear(bands[0].points[0], Point3(10, 0, 20));
      ExpectNear(bands[0].points[1], Point3(10, 3, 20));
      ExpectNear(bands[1].points[0], Point3(10, c.y, 20));
      ExpectNear(bands[1].points[1], Point3(10, c.y - 3, 20));
      EXPECT_EQ(bands[0].size, 0.5f);
    }
  }
}

// ---- Plan outlines.

TEST_F(ShapeDrawTest, PlanOutlineSplitsAtGaps) {
  // Builds one record per sample with the given tag. The tag of a sample describes the piece that
  // starts at it, and -1 marks a piece that is not part of a curve.
  auto records = [](const std::vector<int32_t>& tags) {
    std::vector<CurveSampleInfo> out;
    for (int32_t tag : tags) out.push_back(CurveSampleInfo{tag, 0.0f, 0});
    return out;
  };
  std::vector<Point3> six;
  for (int i = 0; i < 6; ++i) six.push_back(Point3(static_cast<float>(i), 0, 0));
  struct Case {
    const char* name;
    bool closed;
    std::vector<int32_t> tags;  // empty: no records
    std::vector<size_t> drawn;  // points of each drawn loop or run
  };
  // In a closed outline each curve becomes a loop of its own and the bridge samples are dropped:
  // tags 0, 1, -1 and three of curve 1 give loops of 2 and 3. In an open one the sample tagged -1
  // still ends the run before it, so 0, 1, -1 draws three points and the next run starts after the
  // gap.
  const std::vector<Case> cases = {
      {"closed without records", true, {}, {6}},
      {"closed, two curves and a bridge", true, {0, 1, -1, 0x10000, 0x10001, 0x10002}, {2, 3}},
      {"closed, curve 1 only", true, {0x10000, 0x10001, -1, -1, -1, -1}, {2}},
      {"open without records", false, {}, {6}},
      {"open with a gap", false, {0, 1, -1, 3, 4, 5}, {3, 3}},
      {"open, gap at the start", false, {-1, 1, 2, 3, 4, 5}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polyline line;
    const std::vector<CurveSampleInfo> infos = records(c.tags);
    // An empty tag list stands for an outline without records, which is passed as null and drawn
    // as one piece.
    line.SetPoints(six, c.closed, c.tags.empty() ? nullptr : &infos);
    target.calls.clear();
    line.DrawPlanOutline(Context(), 0, -1);
    std::vector<size_t> drawn;
    for (const DrawCall& call : target.Of(Op::kPlanCurve)) {
      drawn.push_back(call.points.size());
      EXPECT_EQ(call.closed, c.closed);
    }
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST_F(ShapeDrawTest, LongOpenOutlineIsDrawnInJoinedPieces) {
  std::vector<Point3> points;
  std::vector<CurveSampleInfo> infos;
  for (int i = 0; i < 250; ++i) {
    points.push_back(Point3(static_cast<float>(i), 0, 0));
    infos.push_back(CurveSampleInfo{0, 0.0f, 0});
  }
  Polyline line;
  line.SetPoints(points, false, &infos);
  line.DrawPlanOutline(Context(), 0, -1);
  const std::vector<DrawCall> pieces = target.Of(Op::kPlanCurve);
  // Pieces hold at most 100 points, and each starts at the last point of the one before, so no gap
  // shows. 250 points give 0 to 99, 99 to 198 and 198 to 249: 100 + 100 + 52, with two points
  // counted twice.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].points.size(), 100u);
  EXPECT_EQ(pieces[1].points.size(), 100u);
  EXPECT_EQ(pieces[2].points.size(), 52u);
  EXPECT_EQ(pieces[1].points.front().x, 99.0f);
  EXPECT_EQ(pieces[2].points.front().x, 198.0f);
  EXPECT_EQ(pieces[2].points.back().x, 249.0f);
}

TEST_F(ShapeDrawTest, NothingIsDrawnWithoutARenderer) {
  UseSquare();
  // Without a resolver no draw target can be found for the context. The draw calls then return
  // quietly and the visibility test answers false, although the square itself lies in view.
  SetDrawTargetResolver(nullptr);
  shape.Draw(Context(), true, true, 1.0f, 0, -1);
  shape.DrawSelected(Context());
  EXPECT_FALSE(shape.IsVisible(Context(), 0));
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(ShapeDrawTest, VisibilityAndScreenRectangleOfTheOutline) {
  // An empty outline is neither visible nor has a rectangle, so callers must look at the return
  // value before they use rect.
  EXPECT_FALSE(shape.IsVisible(Context(), 0));
  ScreenRect rect;
  EXPECT_FALSE(shape.GetScreenRect(rect, nullptr));
  UseSquare(Point3(-30, 0, -30));
  EXPECT_TRUE(shape.IsVisible(Context(), 0));
  ASSERT_TRUE(shape.GetScreenRect(rect, nullptr));
  // The square now spans -30 to 30 on both axes, which is 70 to 130 on the screen. The right and
  // bottom edges are expected one pixel further, with a pixel of tolerance for rounding.
  EXPECT_NEAR(rect.left, 70, 1);
  EXPECT_NEAR(rect.right, 131, 1);
  EXPECT_NEAR(rect.top, 70, 1);
  EXPECT_NEAR(rect.bottom, 131, 1);
  shape.xform = Matrix4::Translation(1000, 0, 0);
  // The outline keeps the old world positions until it is rebuilt; after changing xform alone the
  // shape would still count as visible.
  shape.UpdateOutline(0, 0, 24, false, kFarValue);
  EXPECT_FALSE(shape.IsVisible(Context(), 0));
}

// ---- Sub-object positions and rectangles.

TEST_F(ShapeDrawTest, SubObjectPositionsAndScreenRectangles) {
  struct Case {
    const char* name;
    int32_t id;
    Point3 position;
    bool rect;
  };
  // 0xC8000001 is the in-handle pattern 0xC0000000 with shape 1 (0x08000000) and point 1;
  // 0x88000001 is its out-handle. The transform adds (5, 0, 10), so the point at x = 20 is
  // reported at 25 and its handles at 20 and 30.
  const std::vector<Case> cases = {
      {"point", MakeSubObjectId(1, 0, 1), Point3(25, 0, 10), true},
      {"in-handle", static_cast<int32_t>(0xC8000001u), Point3(20, 0, 10), true},
      {"out-handle", static_cast<int32_t>(0x88000001u), Point3(30, 0, 10), true},
      {"bit 29 names the point", static_cast<int32_t>(0x28000001u), Point3(25, 0, 10), true},
      {"another shape", MakeSubObjectId(0, 0, 1), Point3(), false},
      {"missing curve", MakeSubObjectId(1, 3, 0), Point3(), false},
      {"missing point", MakeSubObjectId(1, 0, 9), Point3(), false},
  };
  Shape s(1);
  s.curves.push_back(MakeCurve({Point3(0, 0, 0), Point3(20, 0, 0)}, false, kPointBezier));
  s.curves[0]->points[1].inHandle = Point3(15, 0, 0);
  s.curves[0]->points[1].outHandle = Point3(25, 0, 0);
  s.xform = Matrix4::Translation(5, 0, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start value differs from all expected results, which shows that an id that cannot be
    // resolved still overwrites the output.
    Point3 position(7, 7, 7);
    s.GetSubObjectPosition(position, c.id);
    ExpectNear(position, c.position);
    ScreenRect rect;
    EXPECT_EQ(s.GetSubObjectScreenRect(c.id, rect, nullptr), c.rect);
    if (c.rect) {
      // The point's pixel, whichever part the id names.
      EXPECT_NEAR(rect.left, 125, 1);
      // The rectangle is a single pixel wide. It is placed at x = 125 for the handle ids too,
      // although their positions are 5 pixels to either side.
      EXPECT_EQ(rect.right, rect.left + 1);
      EXPECT_NEAR(rect.top, 90, 1);
    }
  }
  ScreenRect rect;
  s.xform = Matrix4::Translation(5000, 0, 0);
  EXPECT_FALSE(s.GetSubObjectScreenRect(MakeSubObjectId(1, 0, 0), rect, nullptr));
}

// ---- Picking points and handles.

TEST_F(ShapeDrawTest, PointPickWithinTwentyPixels) {
  struct Case {
    const char* name;
    float x;
    float z;
    int32_t id;
  };
  // The square lies half a pixel off the grid, so that no position falls
  // on a pixel's edge.
  const std::vector<Case> cases = {
      {"on the point", 60.5f, -0.5f, MakeSubObjectId(0, 0, 1)},
      {"19 pixels away", 60.5f, 18.5f, MakeSubObjectId(0, 0, 1)},
      {"20 pixels away", 60.5f, -20.5f, -1},
      {"25 pixels away", 85.5f, -0.5f, -1},
      {"nearest of four", 50.5f, 49.5f, MakeSubObjectId(0, 0, 2)},
  };
  UseSquare(Point3(0.5f, 0, -0.5f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickAt(c.x, c.z);
    shape.PickSubObjectInView(context, AsObject(object));
    EXPECT_EQ(context.hasHit, c.id != -1);
    EXPECT_EQ(context.hitSubObject, c.id);
    if (c.id == -1) continue;
    EXPECT_EQ(context.hitObject, AsObject(object));
    // The hit is the point on the pick line nearest the point.
    ExpectNear(context.hitPoint, Point3(c.x, 0, c.z));
    // For points the distance is measured along the pick line, from its start at y = 1000 to the
    // ground. It does not tell how far the cursor was from the point.
    EXPECT_NEAR(context.bestDistance, 1000.0f, 0.01f);
    ExpectNear(context.hitNormal, Point3(0, 1, 0));
  }
}

TEST_F(ShapeDrawTest, PointPickKeepsANearerHit) {
  UseSquare(Point3(0.5f, 0, -0.5f));
  PickAt(60.5f, -0.5f);
  // This has to follow PickAt, which starts a new pick. The point under the cursor is 1000 away
  // and so loses to the 500 already recorded.
  context.bestDistance = 500.0f;
  shape.PickSubObjectInView(context, AsObject(object));
  EXPECT_FALSE(context.hasHit);
  // Without a main view nothing can be measured on screen.
  SetMainView(nullptr);
  PickAt(60.5f, -0.5f);
  shape.PickSubObjectInView(context, AsObject(object));
  EXPECT_FALSE(context.hasHit);
}

TEST_F(ShapeDrawTest, LaterOfTwoClosePointsWins) {
  shape.curves.push_back(MakeCurve({Point3(0, 0, 0), Point3(0.05f, 0, 0)}, false));
  // Even from a cursor a little nearer the first point.
  for (float x : {0.0f, 0.02f, 0.05f}) {
    SCOPED_TRACE(x);
    PickAt(x, 0);
    shape.PickSubObjectInView(context, AsObject(object));
    EXPECT_EQ(context.hitSubObject, MakeSubObjectId(0, 0, 1));
  }
}

TEST_F(ShapeDrawTest, NearestSubObjectReportsItsMeasures) {
  Point3 onSegment;
  Point3 position;
  float distanceSquared = 0.0f;
  EXPECT_EQ(shape.PickNearestSubObject(Point3(0, 10, 0), Point3(0, -10, 0), onSegment, position,
                                       distanceSquared),
            -1);
  // With no curves the answer is -1 and the distance is a huge number, not zero, so a comparison
  // with a pixel limit also fails as it should.
  EXPECT_FLOAT_EQ(distanceSquared, 9.999998e13f);

  UseSquare(Point3(0, 0, 100));
  const int32_t id = shape.PickNearestSubObject(Point3(63, 10, 104), Point3(63, -10, 104),
                                                onSegment, position, distanceSquared);
  EXPECT_EQ(id, MakeSubObjectId(0, 0, 1));
  ExpectNear(onSegment, Point3(63, 0, 104));
  // Point 1 lies at (60, 0, 100) and the cursor at (63, 104). That is 3 and 4 apart, so 9 + 16 +
  // 0.1 = 25.1.
  ExpectNear(position, Point3(60, 0, 100));
  // A point's squared distance carries the 0.1 that lets a later point win.
  EXPECT_NEAR(distanceSquared, 25.1f, 0.001f);
}

TEST_F(ShapeDrawTest, HandlesArePickableOnlyWhenShown) {
  struct Case {
    const char* name;
    int32_t kind;
    bool selected;
    bool showHandles;
    bool insertPoints;
    float x;
    uint32_t id;
  };
  // The point at (20, 10), its in-handle at (10, 10), its out-handle on the
  // point (picked 0.2 to its +x side).
  const std::vector<Case> cases = {
      {"in-handle", kPointBezier, true, true, false, 10.0f, 0xC0000000u},
      {"out-handle beside the point", kPointBezier, true, true, false, 20.2f, 0x80000000u},
      {"the point itself", kPointBezier, true, true, false, 19.8f, 0x00000000u},
      {"Bezier Corner", kPointBezierCorner, true, true, false, 10.0f, 0xC0000000u},
      {"Spline: no handles", kPointSpline, true, true, false, 10.0f, 0x00000000u},
      {"not selected", kPointBezier, false, true, false, 10.0f, 0x00000000u},
      {"handles hidden", kPointBezier, true, false, false, 10.0f, 0x00000000u},
      {"inserting points", kPointBezier, true, true, true, 10.0f, 0x00000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape s(0);
    s.curves.push_back(MakeCurve({Point3(20, 0, 10)}, false, c.kind));
    s.curves[0]->points[0].inHandle = Point3(10, 0, 10);
    s.curves[0]->points[0].outHandle = Point3(20, 0, 10);
    if (c.selected) s.SelectSubObject(0, true);
    scene.showHandles = c.showHandles;
    scene.insertPoints = c.insertPoints;
    PickAt(c.x, 10);
    s.PickSubObjectInView(context, AsObject(object));
    ASSERT_TRUE(context.hasHit);
    EXPECT_EQ(static_cast<uint32_t>(context.hitSubObject), c.id);
  }
}

// ---- Picking the outline and its segments.

TEST_F(ShapeDrawTest, OutlinePickWithinEightPixels) {
  struct Case {
    const char* name;
    float x;
    float z;
    bool hit;
    Point3 point;
  };
  // The limit for the outline is smaller than for points: 7 pixels outside still hits and 9 does
  // not. The inside is not pickable, as (30, 30) is 30 away from each side.
  const std::vector<Case> cases = {
      {"on the first side", 30.0f, 0.0f, true, Point3(30, 0, 0)},
      {"7 pixels outside", 30.0f, -7.0f, true, Point3(30, 0, 0)},
      {"on the closing side", 0.0f, 40.0f, true, Point3(0, 0, 40)},
      {"9 pixels outside", 30.0f, -9.0f, false, Point3()},
      {"inside, far from the outline", 30.0f, 30.0f, false, Point3()},
  };
  Shape s(2);
  s.curves.push_back(MakeCurve(kSquare, true));
  s.UpdateOutline(0, 0, 24, false, kFarValue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickAt(c.x, c.z);
    s.Pick(context, AsObject(object));
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) continue;
    ExpectNear(context.hitPoint, c.point);
    // The hit's distance is the gap between the pick line and the outline;
    // the id carries the shape bits and the outline segment.
    EXPECT_NEAR(context.bestDistance, std::fabs(c.z - c.point.z), 0.01f);
    EXPECT_EQ(context.hitSubObject & ~0xFFFF, 0x10000000);
    // The low 16 bits count outline samples, not curve points. The sample's tag has to be looked
    // up to learn which point starts the side: 0 for the side on z = 0 and 3 for the closing side.
    const int segment = context.hitSubObject & 0xFFFF;
    ASSERT_LT(segment, s.outline.Count());
    EXPECT_EQ(s.outline.GetAttribute(segment) & 0xFFFF,
              c.point.z == 0.0f ? 0 : 3);  // the side's start point
  }
  // A nearer hit already found is kept.
  PickAt(30, -4);
  // The cursor is 4 away from the side, more than the 2 already recorded, so the pick must leave
  // the context as it was.
  context.bestDistance = 2.0f;
  s.Pick(context, AsObject(object));
  EXPECT_FALSE(context.hasHit);
}

TEST_F(ShapeDrawTest, SegmentPickReportsBothEndsStartLast) {
  struct Case {
    const char* name;
    float x;
    float z;
    std::vector<int32_t> reported;
  };
  // The end point is reported first and the start last, so the start is what remains in
  // hitSubObject. The closing side runs from point 3 to point 0, which is why 0 comes first there.
  // Shape 1 adds 0x08000000.
  const std::vector<Case> cases = {
      {"first side", 30.0f, 0.0f, {0x08000001, 0x08000000}},
      {"third side", 30.0f, 60.0f, {0x08000003, 0x08000002}},
      {"closing side", 0.0f, 30.0f, {0x08000000, 0x08000003}},
      {"missed", 30.0f, 30.0f, {}},
  };
  Shape s(1);
  s.curves.push_back(MakeCurve(kSquare, true));
  s.UpdateOutline(0, 0, 24, false, kFarValue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickAt(c.x, c.z);
    s.PickSegment(context, AsObject(object));
    EXPECT_EQ(reported, c.reported);
    if (c.reported.empty()) continue;
    // The start point stays the hit.
    EXPECT_EQ(context.hitSubObject, c.reported.back());
  }
}

TEST_F(ShapeDrawTest, SegmentPickOfAnOpenEndBridgeOrStaleOutline) {
  // Open: the last point starts no segment, every picked side has an end.
  Shape open(0);
  open.curves.push_back(MakeCurve({Point3(0, 0, 0), Point3(40, 0, 0), Point3(40, 0, 40)}, false));
  open.UpdateOutline(0, 0, 24, false, kFarValue);
  // The cursor lies in the middle of the last side, from point 1 to point 2, so the end 2 is
  // reported and then the start 1.
  PickAt(40, 20);
  open.PickSegment(context, AsObject(object));
  EXPECT_EQ(reported, (std::vector<int32_t>{2, 1}));

  // A bridge between an outer curve and its hole names no segment.
  Shape holed(0);
  holed.multiCurve = true;
  holed.curves.push_back(MakeCurve(kSquare, true));
  holed.curves.push_back(MakeCurve(
      {Point3(20, 0, 20), Point3(20, 0, 40), Point3(40, 0, 40), Point3(40, 0, 20)}, true));
  holed.UpdateOutline(0, 0, 24, false, kFarValue);
  const Polyline& outline = holed.outline;
  int bridge = -1;
  // A sample tagged -1 starts a bridge piece that ends at the next sample. The loop stops one
  // before the last sample so that this next one exists.
  for (int i = 0; i + 1 < outline.Count() && bridge < 0; ++i)
    if (outline.GetAttribute(i) == -1) bridge = i;
  ASSERT_GE(bridge, 0);
  const Point3 middle = (outline.points[static_cast<size_t>(bridge)] +
                         outline.points[static_cast<size_t>(bridge) + 1]) *
                        0.5f;
  // Both picks aim at the middle of the bridge, so the difference comes from the method:
  // PickSegment needs two curve points to name, while Pick only needs a piece of the outline.
  PickAt(middle.x, middle.z);
  holed.PickSegment(context, AsObject(object));
  EXPECT_TRUE(reported.empty());
  // The outline pick still finds the outline there.
  PickAt(middle.x, middle.z);
  holed.Pick(context, AsObject(object));
  EXPECT_TRUE(context.hasHit);

  // Points removed without rebuilding the outline: the stale samples of the
  // lost points name nothing.
  Shape stale(0);
  stale.curves.push_back(MakeCurve(kSquare, true));
  stale.UpdateOutline(0, 0, 24, false, kFarValue);
  // The outline still has the side at z = 60, tagged with points 2 and 3, while the curve now ends
  // at point 1. The tags must be checked against the curve before they are used as indices.
  stale.curves[0]->points.resize(2);
  PickAt(30, 60);
  stale.PickSegment(context, AsObject(object));
  EXPECT_TRUE(reported.empty());
  // Now even curve 0 is gone while the outline remains, so the curve index in a tag must be
  // checked as well as the point index.
  stale.curves.clear();
  PickAt(30, 0);
  stale.PickSegment(context, AsObject(object));
  EXPECT_TRUE(reported.empty());
}

}  // namespace
