// The outline add tools: each member's answers (command, cursor, options
// panel, pick mask, angle hold, help text, the menu command that starts
// it), the set-up patterns, and the drawing of plan shapes and boxes with
// synthetic clicks: rectangles and their squares, rounded corners, boxes,
// lines, curves and free shapes, the right click, Ctrl and the undo steps.

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/commandtable.h"
#include "core/boxobj.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/shape.h"
#include "objects/plan/cadshape.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/retwall.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "tools/addshapetools.h"
#include "tools/toolhooks.h"
#include "ui/rulerbar.h"
#include "support/scopedoption.h"
#include "outlinetooltest.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"
#include "ui/retwallpropdlg.h"
#include "ui/smallpanels.h"

namespace {

using transformtest::ExpectNear;

// Record ids in the property lists of the plan shapes. Tests pass them to ScopedOption together
// with a list, and it matters which list: the curve type is set on the CadShape list, the
// transparency on the rectangle's and the radius on the rounded rectangle's.
constexpr int kCurveTypeProp = 17;
constexpr int kTransparencyProp = 11;
constexpr int kRadiusProp = 23;

// Records the dimension tick marks drawn through any render context.
class DimensionRecorder : public DrawTarget {
 public:
  // Puts this object in place as the draw target of every render context. active_ is set before
  // the resolver is swapped, so Resolve never hands out null while it is installed. The pointer is
  // static, so only one recorder may live at a time.
  DimensionRecorder() {
    active_ = this;
    previous_ = SetDrawTargetResolver(&Resolve);
  }
  // Undoes the constructor in reverse: the earlier resolver is back before active_ becomes null,
  // so no draw call can reach Resolve and get a null target.
  ~DimensionRecorder() override {
    SetDrawTargetResolver(previous_);
    active_ = nullptr;
  }
  bool IsOffscreen() const override { return false; }
  // The recorder poses as an on-screen plan view. Drawing code that asks for the view mode takes
  // its plan branch, and the projections below simply drop the height: (3, 9, 5) becomes (3, 5).
  int ViewMode() const override { return kViewModePlan; }
  Point2 Project(const Point3& p) const override { return Point2(p.x, p.z); }
  uint32_t ProjectPointToScreen(const Point3& p, Point2& screen) const override {
    screen = Point2(p.x, p.z);
    return 0;
  }
  // Reports failure and leaves the rectangle unwritten, so a caller must not read it after this.
  bool ProjectPointsRect(const Matrix4&, const Point3*, int, int, ScreenRect&) const override {
    return false;
  }
  void DrawLines(const Point3*, int, uint32_t, int) override {}
  void DrawPlanCurve(const Point3*, int, bool, bool, uint32_t) override {}
  void DrawBand(const Point3&, const Point3&, float, uint32_t) override {}
  // Appends and never replaces, so the marks of several calls in one Draw stay in call order. A
  // test that draws more than once must clear what it wants to count afresh.
  void DrawTickMarks(const std::vector<Point3>& positions, const std::vector<Point3>&,
                     const std::vector<float>& lengths, uint32_t, float,
                     const std::vector<QString>*) override {
    tickPositions.insert(tickPositions.end(), positions.begin(), positions.end());
    tickLengths.insert(tickLengths.end(), lengths.begin(), lengths.end());
  }
  void DrawSprite(float, float, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawBillboard(const Point3&, UiMarker, float, float, int, uint32_t, float, bool) override {}
  void DrawText3D(float, float, const QString&, int, float, int, int, uint32_t, float) override {}
  float TextWidth(const QString&, int, float, int) const override { return 0.0f; }

  std::vector<Point3> tickPositions;
  std::vector<float> tickLengths;

 private:
  // Ignores the context it is given, which is why a default-constructed RenderContext is enough
  // for the tests that draw.
  static DrawTarget* Resolve(RenderContext&) { return active_; }
  static inline DrawTarget* active_ = nullptr;
  DrawTargetResolver previous_ = nullptr;
};

// Fixture for the members with their real object classes: boxes, retaining walls and area graders
// are added to what the base fixture registers. Tests that loop over rows or tools call
// ClearObjects at the end of each pass, because the object counts and the undo count assume an
// empty scene and history.
class OutlineToolsTest : public outlinetooltest::OutlineToolTest {
 public:
  // The real box class answers the box id ahead of the movable blocks.
  OutlineToolsTest()
      : OutlineToolTest({GetCreatorBoxObj(), GetCreatorRetWall(), GetCreatorAreaGrader()},
                        ToolCreators()) {}

  // Deletes every object the tools made (after the history let go of them).
  void ClearObjects() {
    history.Clear();
    for (Object* object : Objects<Object>()) scene->DeleteObject(object, true);
  }
  // The only plan shape of the scene.
  CadShape* OnlyShape() {
    // The count is checked with EXPECT because a function that returns a value cannot use ASSERT.
    // It therefore carries on after a failure: an empty scene gives null, which callers must test,
    // and several shapes give the last one.
    const std::vector<CadShape*> shapes = Objects<CadShape>();
    EXPECT_EQ(shapes.size(), 1u);
    return shapes.empty() ? nullptr : shapes.back();
  }

 private:
  // Static because it runs while the base class is being constructed, before this object's own
  // members exist. The plan shape creators come first, then those of the shared add-shape base,
  // then the members' own.
  static std::vector<ControlCreator*> ToolCreators() {
    std::vector<ControlCreator*> creators = CadShapeCreators();
    AppendAddShapeToolCreators(creators);
    AppendOutlineToolCreators(creators);
    return creators;
  }
};

// ---- The members' answers.

TEST_F(OutlineToolsTest, EachMenuCommandStartsItsMemberWithItsAnswers) {
  // One row per menu command. Two lists are kept apart: defaults is what the tool names for new
  // objects, panelList is what the options panel edits. For the line, curve and both rectangles
  // they differ, the first being the CadShape list and the second the kind's own.
  struct Case {
    int command;
    int toolClass;
    const char* name;
    int cursor;
    int objectClass;
    PropRecordList* defaults;
    PropRecordList* panelList;
    int panelClass;
    int helpTopic;
    uint32_t mask;
    bool angleHold;
    const char* helpBar;
  };
  // Lists are compared by address, so a row passes only if the tool hands out this very list; a
  // copy with equal contents would fail.
  PropRecordList* shapeList = &CadShape::KindPropList(kClassCadShape);
  const std::vector<Case> cases = {
      {1558, kClassAddBoxTool, "AddBoxTool", 73, kClassBoxObj, &BoxObj::ClassPropList(),
       &BoxObj::ClassPropList(), kClassBoxObj, 699, 0x40000, false,
       "Add a Box $BAR $LCLICK to set box corners $BAR hold $CTRL $PLUS $LCLICK to add more than "
       "one $BAR $F1"},
      {1579, kClassAddCadLineTool, "AddCadLineTool", 48, kClassCadShape, shapeList,
       &CadShape::KindPropList(kClassCadLine), kClassCadLine, 0, 0, true,
       "Add Line $BAR $LCLICK to draw a line $BAR hold $SHIFT for 45° constraint $BAR $F1"},
      {1580, kClassAddCadCurveTool, "AddCadCurveTool", 49, kClassCadShape, shapeList,
       &CadShape::KindPropList(kClassCadCurve), kClassCadCurve, 0, 0, true,
       "Add Curve $BAR $LCLICK to draw a curve $BAR $RCLICK when done $BAR $F1"},
      {1583, kClassAddCadRectTool, "AddCadRectTool", 54, kClassCadShape, shapeList,
       &CadShape::KindPropList(kClassCadRect), kClassCadRect, 0, 0, false,
       "Add Rectangle $BAR $LCLICK to draw a rectangle $BAR hold $SHIFT to draw a square $BAR $F1"},
      {1584, kClassAddCadRoundRectTool, "AddCadRoundRectTool", 55, kClassCadShape, shapeList,
       &CadShape::KindPropList(kClassCadRoundRect), kClassCadRoundRect, 0, 0, false,
       "Add Rounded Rectangle $BAR $LCLICK to draw a rounded rectangle $BAR $F1"},
      {1586, kClassAddCadShapeTool, "AddCadShapeTool", 56, kClassCadShape, shapeList, shapeList,
       kClassCadShape, 0, 0, true,
       "Add Shape $BAR $LCLICK to draw a shape $BAR $RCLICK when done $BAR $BACK to undo last "
       "point $BAR hold $SHIFT for 45° constraint $BAR $F1"},
      // The wall's own panel names its help topic.
      {1529, kClassAddRetWallTool, "AddRetWallTool", 27, kClassRetWall,
       &RetWall::ClassPropList(), &RetWall::ClassPropList(), kClassRetWall,
       RetWallPropDlg::kListHelpId, 0x10000, true,
       "Add Retaining Wall $BAR $LCLICK to draw retaining wall $BAR $RCLICK when done $BAR $BACK "
       "to undo last point $BAR hold $SHIFT for 45° constraint $BAR $F1"},
      {1501, kClassAddAreaGraderTool, "AddAreaGraderTool", 45, kClassAreaGrader,
       &AreaGrader::ClassPropList(), &AreaGrader::ClassPropList(), kClassAreaGrader,
       AreaGraderPropDlg::kListHelpId, 0x10000, true,
       "Add Area Grader $BAR $LCLICK to draw area grader $BAR $RCLICK when done $BAR $BACK to "
       "undo last point $BAR hold $SHIFT for 45° constraint $BAR $F1"},
  };
  // The panels of the types as the program makes them.
  InstallSmallPanelMakers();
  // The tool class is looked up from the command id, so a wrong entry in the table stops the test
  // before any tool is started.
  const CommandTable commands;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int toolClass = commands.GetToolClass(k.command);
    ASSERT_EQ(toolClass, k.toolClass);
    // Started through the common OutlineTool type, since the rows differ only in their class id
    // and everything asked below is virtual or shared.
    auto* tool = Start<OutlineTool>(toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassId(), k.toolClass);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(k.name));
    // A braced list in a range-for needs one element type. The int{} wrappers make the class
    // constants match k.toolClass, which is an int.
    for (int base : {k.toolClass, int{kClassAddShapeTool}, int{kClassCreateTool}, int{kClassTool}}) {
      EXPECT_TRUE(tool->IsKindOf(base)) << base;
    }
    // IsKindOf must also say no. Each tool is asked about the box tool, and the box tool about the
    // rectangle tool: it draws a rectangle as well, but must not pass for that class.
    EXPECT_FALSE(tool->IsKindOf(k.toolClass == kClassAddBoxTool ? kClassAddCadRectTool
                                                                  : kClassAddBoxTool));
    EXPECT_EQ(tool->GetCommandId(), k.command);
    EXPECT_EQ(LastToolCursorIndex(), k.cursor);
    EXPECT_EQ(tool->GetObjectClassId(), k.objectClass);
    EXPECT_EQ(tool->GetDefaultProps(), k.defaults);
    EXPECT_EQ(tool->GetShapeFlags(), k.mask);
    EXPECT_EQ(tool->UsesAngleConstraint(), k.angleHold);
    // The options panel: the object type's panel in the list form over the
    // kind's own list, naming the help topic that context help opens while
    // the tool is current.
    EXPECT_EQ(panels.kind, k.objectClass);
    // ASSERT, because the next checks go through this pointer.
    ASSERT_NE(panels.shown, nullptr);
    EXPECT_TRUE(panels.shown->IsListForm());
    EXPECT_EQ(panels.shown->GetRecordList(), k.panelList);
    EXPECT_EQ(panels.shown->GetClassId(), k.panelClass);
    EXPECT_EQ(panels.shown->GetHelpId(), k.helpTopic);
    // The tool itself answers 0 in every row, even where the panel names a topic, such as 699 for
    // the box. The topic must come from the panel alone.
    EXPECT_EQ(tool->GetHelpTopic(), 0);
    // Caption, tooltip and help-bar text.
    const QStringList fields = platform::LoadString(k.command).split(QLatin1Char('\n'));
    // The command's string holds three parts separated by newlines. The number is asserted because
    // the help-bar text is then read by index; it is decoded as UTF-8 since some texts contain a
    // degree sign.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2], QString::fromUtf8(k.helpBar));
    scene->SetTool(kClassMoveTool);
  }
  RemoveSmallPanelMakers();
}

// Calls PrepareOutlineSetup directly, without a tool or a scene. Each row gives points and a
// closed flag and states what must come back; the patterns differ in whether they obey the flag,
// override it or turn it into a repeated point.
TEST_F(OutlineToolsTest, TheSetupPatternsPrepareThePoints) {
  // The heights 5, 5 and 7 are neither zero nor all equal, so flattening shows as a change and the
  // other patterns can be seen to leave heights alone.
  const Point3 p0(0, 5, 0), p1(10, 5, 0), p2(10, 7, 10);
  const std::vector<Point3> three = {p0, p1, p2};
  // Three different types, so a lost or shifted entry is noticed. In the closed loop the repeated
  // first point must bring its own type along: {1, 0, 2} becomes {1, 0, 2, 1}.
  const std::vector<int> types = {1, 0, 2};
  struct Case {
    const char* name;
    OutlineSetup setup;
    std::vector<Point3> points;
    bool closed;
    std::vector<Point3> expected;
    std::vector<int> expectedTypes;
    bool expectedClosed;
  };
  const std::vector<Case> cases = {
      {"closed outline", OutlineSetup::kClosedOutline, three, false, three, types, true},
      {"open or closed, open", OutlineSetup::kOpenOrClosed, three, false, three, types, false},
      {"open or closed, closed", OutlineSetup::kOpenOrClosed, three, true, three, types, true},
      {"open only", OutlineSetup::kOpenOnly, three, true, three, types, false},
      {"loop, closed", OutlineSetup::kLoopByRepetition, three, true, {p0, p1, p2, p0},
       {1, 0, 2, 1}, false},
      {"loop, open", OutlineSetup::kLoopByRepetition, three, false, three, types, false},
      // Ending on the first point already: nothing to repeat.
      {"loop, ends on the first", OutlineSetup::kLoopByRepetition,
       {p0, p1, p2, p0 + Point3(0.000001f, 0, 0)}, true,
       {p0, p1, p2, p0 + Point3(0.000001f, 0, 0)}, {1, 0, 2, 0}, false},
      {"flattened", OutlineSetup::kFlattened, three, true,
       {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 0, 10)}, types, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> inTypes = types;
    // Keeps one type per point for the row with four points: {1, 0, 2} is filled up to {1, 0, 2,
    // 0}, which is also what that row expects back.
    inTypes.resize(k.points.size(), 0);
    const OutlineSetupPoints out = PrepareOutlineSetup(k.setup, k.points, inTypes, k.closed);
    // The sizes must agree before the loop, which indexes the expected points by the position in
    // the result.
    ASSERT_EQ(out.points.size(), k.expected.size());
    for (size_t i = 0; i < out.points.size(); ++i) ExpectNear(out.points[i], k.expected[i], 1e-6f);
    EXPECT_EQ(out.curveTypes, k.expectedTypes);
    EXPECT_EQ(out.closed, k.expectedClosed);
  }
}

// ---- Rectangles.

TEST_F(OutlineToolsTest, TwoClicksMakeAClosedRectangleWithTheRectangleOptions) {
  // The rectangle's own list gives the new shape its options, not the
  // CadShape list.
  ScopedOption transparency(CadShape::KindPropList(kClassCadRect), kTransparencyProp,
                            QStringLiteral("40"));
  auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
  ASSERT_NE(tool, nullptr);
  // The drag runs from c to a. The corners checked below are built from the smaller and larger
  // coordinates, so the outline must start at min x, min z and go round the same way whichever
  // corner was clicked first.
  LeftClick(c);
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_TRUE(Objects<CadShape>().empty());
  LeftClick(a);

  CadShape* shape = OnlyShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(tool->GetPoints().empty());
  const Point3 p = Ground(a), q = Ground(c);
  const float x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
  const float z0 = std::min(p.z, q.z), z1 = std::max(p.z, q.z);
  const std::vector<Point3> corners = PointsOf(shape);
  ASSERT_EQ(corners.size(), 4u);
  ExpectNear(corners[0], Point3(x0, 0, z0), 1e-3f);
  ExpectNear(corners[1], Point3(x0, 0, z1), 1e-3f);
  ExpectNear(corners[2], Point3(x1, 0, z1), 1e-3f);
  ExpectNear(corners[3], Point3(x1, 0, z0), 1e-3f);
  EXPECT_TRUE(IsClosed(shape));
  EXPECT_EQ(KindsOf(shape), std::vector<int>(4, kPointLine));
  EXPECT_FLOAT_EQ(shape->GetTransparency(), 40.0f);

  // One undo step; without Ctrl the move tool follows.
  EXPECT_EQ(history.Count(), 1);
  // The return to the move tool is checked only after a frame has passed, because a finished
  // object does not end its tool inside the click itself.
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Objects<CadShape>().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Objects<CadShape>().size(), 1u);
}

// Only the state of Shift at the button press decides between rectangle and square. What was held
// during the last move, and so what the preview showed, must not carry over into the object.
TEST_F(OutlineToolsTest, ShiftSquaresTheRectangleAsItIsAtTheClick) {
  struct Case {
    const char* name;
    QPoint second;
    bool shiftWhileMoving;
    bool shiftAtClick;
  };
  const std::vector<Case> cases = {
      {"no shift", c, false, false},
      {"shift pressed after the last move", c, false, true},
      {"shift released before the click", c, true, false},
      {"shift, upwards", QPoint(350, 60), false, true},
      {"shift, level: zero depth", b, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
    ASSERT_NE(tool, nullptr);
    // The move and the button press are sent separately from here on, so that Shift can change
    // between the two.
    LeftClick(a);
    SetKeyDown(kKeyShift, k.shiftWhileMoving);
    MoveTo(k.second);
    SetKeyDown(kKeyShift, k.shiftAtClick);
    scene->OnLButtonDown(k.second);
    scene->OnLButtonUp(k.second);
    SetKeyDown(kKeyShift, false);

    const std::vector<CadShape*> shapes = Objects<CadShape>();
    ASSERT_EQ(shapes.size(), 1u);
    // The extents (a square of zero depth is the shape's own business to
    // orient).
    BoundingBox box;
    // Comparing extents instead of corners keeps the check independent of the corner order.
    for (const Point3& corner : PointsOf(shapes[0])) box.Extend(corner);
    const Point3 p = Ground(a), q = Ground(k.second);
    const float width = box.max.x - box.min.x;
    const float depth = box.max.z - box.min.z;
    // Shift never touches the x extent. It is the side of the square, and only the depth is
    // adjusted to it.
    EXPECT_NEAR(width, std::fabs(q.x - p.x), 1e-2f);
    if (k.shiftAtClick) {
      // The x extent is the side; the square lies on the cursor's side.
      const float side = std::fabs(q.z - p.z) < 0.00001f ? 0.0f : width;
      EXPECT_NEAR(depth, side, 1e-2f);
      // Finds the edge opposite the first click. With p.z = 100, q.z = 70 and a width of 50, the
      // square runs towards smaller z and its far edge is at 50, not at the cursor's 70.
      const float farZ = (q.z < p.z) ? box.min.z : box.max.z;
      EXPECT_NEAR(farZ, p.z + (q.z < p.z ? -side : side), 1e-2f);
    } else {
      EXPECT_NEAR(depth, std::fabs(q.z - p.z), 1e-2f);
    }
    // Ends the tool at once, so the next row starts a fresh one without waiting for a frame.
    scene->SetTool(kClassMoveTool);
    history.Clear();
    ClearObjects();
  }
}

// A second corner too close to the first must neither be stored nor make an object, so that a
// double click cannot leave a tiny rectangle behind.
TEST_F(OutlineToolsTest, ASecondClickWithinEightPixelsIsIgnored) {
  auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
  ASSERT_NE(tool, nullptr);
  LeftClick(a);
  LeftClick(a + QPoint(4, 6));  // 7.2 pixels away
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_TRUE(Objects<CadShape>().empty());
  // The tool keeps waiting for a real second corner.
  LeftClick(a + QPoint(0, 8));
  // Eight pixels is the first distance that counts as far enough. The offset is straight down, so
  // this rectangle has no width, and it is created all the same.
  EXPECT_EQ(Objects<CadShape>().size(), 1u);
}

TEST_F(OutlineToolsTest, TheRectangleDimensionsFollowTheCursorWhenAutoDimIsOn) {
  // Must exist before the first Draw, since marks are caught only while its resolver is installed.
  DimensionRecorder recorder;
  auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
  ASSERT_NE(tool, nullptr);
  LeftClick(a);
  MoveTo(c);
  const Point3 p = Ground(a), q = Ground(c);
  for (bool autoDim : {true, false}) {
    SCOPED_TRACE(autoDim);
    settings.autoDim = autoDim;
    // The recorder appends, so lengths from the pass before would hide that nothing was drawn with
    // the option off. The positions can stay, as only the first pass reads them.
    recorder.tickLengths.clear();
    RenderContext context;
    tool->Draw(&context);
    if (!autoDim) {
      EXPECT_TRUE(recorder.tickLengths.empty());
      continue;
    }
    // The depth along the side at max x, then the width along max z.
    ASSERT_EQ(recorder.tickLengths.size(), 2u);
    EXPECT_NEAR(recorder.tickLengths[0], std::fabs(q.z - p.z), 1e-2f);
    EXPECT_NEAR(recorder.tickLengths[1], std::fabs(q.x - p.x), 1e-2f);
    EXPECT_NEAR(recorder.tickPositions[0].x, std::max(p.x, q.x), 1e-2f);
  }
  settings.autoDim = true;
}

TEST_F(OutlineToolsTest, TheRectanglePreviewIsTheClosedOutlineAtHeightZero) {
  auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
  ASSERT_NE(tool, nullptr);
  // The preview builder is called directly with chosen points, so the result does not depend on
  // the view or on any click.
  Shape preview(0);
  // Only with the first point and the cursor.
  tool->BuildPreviewShape(preview, {Point3(0, 0, 0)}, {0});
  EXPECT_TRUE(preview.outline.points.empty());
  // The second corner lies at smaller z and both points are 12 high. The outline must still span x
  // from 0 to 30 and z from -20 to 0, with the height dropped to 0.
  tool->BuildPreviewShape(preview, {Point3(0, 12, 0), Point3(30, 12, -20)}, {1, 1});
  EXPECT_TRUE(preview.outline.closed);
  // Only a lower bound on the number of points; the extents below pin down the rectangle.
  ASSERT_GE(preview.outline.points.size(), 4u);
  for (const Point3& point : preview.outline.points) EXPECT_NEAR(point.y, 0.0f, 1e-5f);
  BoundingBox box;
  for (const Point3& point : preview.outline.points) box.Extend(point);
  ExpectNear(box.min, Point3(0, 0, -20), 1e-4f);
  ExpectNear(box.max, Point3(30, 0, 0), 1e-4f);
}

TEST_F(OutlineToolsTest, TheRoundedRectangleRadiusIsCappedAtHalfTheShorterSide) {
  struct Case {
    const char* radius;
    QPoint second;
  };
  const std::vector<Case> cases = {
      {"36", c},        // the default fits
      {"18000", c},     // capped by the shorter side
      {"18000", QPoint(400, 200)},  // a flat rectangle: half its depth
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.radius << " to " << k.second.x() << "," << k.second.y());
    ScopedOption radius(CadShape::KindPropList(kClassCadRoundRect), kRadiusProp,
                        QString::fromLatin1(k.radius));
    auto* tool = Start<AddCadRoundRectTool>(kClassAddCadRoundRectTool);
    ASSERT_NE(tool, nullptr);
    // Until a preview has been built there is no radius to report, so a new tool answers 0
    // whatever the option says.
    EXPECT_EQ(tool->GetCornerRadius(), 0.0f);
    const Point3 p = Ground(a), q = Ground(k.second);
    // The limit comes from the smaller of the two sides, as two corners share each side. With
    // sides of 300 and 200 a radius of 36 is kept, while 18000 is cut to 100.
    const float shorter = std::min(std::fabs(q.x - p.x), std::fabs(q.z - p.z));
    // Comparing with a QString compares the text; two plain char pointers would compare addresses.
    const float expected = std::min(k.radius == QStringLiteral("36") ? 36.0f : 18000.0f,
                                    shorter * 0.5f);
    LeftClick(a);
    MoveTo(k.second);
    RenderContext context;
    tool->Draw(&context);  // the preview remembers the radius it used
    EXPECT_NEAR(tool->GetCornerRadius(), expected, 1e-2f);

    LeftClick(k.second);
    const std::vector<CadShape*> shapes = Objects<CadShape>();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(IsClosed(shapes[0]));
    // The outline stays inside the rectangle and touches its sides; a
    // corner is cut by the radius.
    const std::vector<Point3> points = PointsOf(shapes[0]);
    BoundingBox box;
    for (const Point3& point : points) box.Extend(point);
    EXPECT_NEAR(box.max.x - box.min.x, std::fabs(q.x - p.x), 1e-2f);
    EXPECT_NEAR(box.max.z - box.min.z, std::fabs(q.z - p.z), 1e-2f);
    // No point may sit on the min x, min z corner of the extents. A plain rectangle would have one
    // there, so this fails if the rounding is lost.
    for (const Point3& point : points) {
      const bool nearCorner = std::fabs(point.x - box.min.x) < 1e-3f &&
                              std::fabs(point.z - box.min.z) < 1e-3f;
      EXPECT_FALSE(nearCorner);
    }
    // Looks for a point on the min x side exactly one radius along from the corner, where the arc
    // should meet the straight part.
    const bool radiusOnSide = std::any_of(points.begin(), points.end(), [&](const Point3& pt) {
      return std::fabs(pt.x - box.min.x) < 1e-2f && std::fabs(pt.z - (box.min.z + expected)) < 1e-2f;
    });
    // Where the radius is not capped, the side's straight part starts one
    // radius from the corner.
    if (expected < shorter * 0.5f - 1e-3f) {
      EXPECT_TRUE(radiusOnSide);
    }
    // The object is finished and the points are gone, so an Update must put the remembered radius
    // back to 0 and not leave the old value for the next drawing.
    tool->Update();
    EXPECT_EQ(tool->GetCornerRadius(), 0.0f);
    NextFrame();
    history.Clear();
    ClearObjects();
  }
}

// ---- Boxes.

TEST_F(OutlineToolsTest, TheBoxTakesTheRectanglesCentreAndSizes) {
  struct Case {
    const char* name;
    bool shift;
  };
  for (const Case& k : {Case{"rectangle", false}, Case{"square", true}}) {
    SCOPED_TRACE(k.name);
    auto* tool = Start<AddBoxTool>(kClassAddBoxTool);
    ASSERT_NE(tool, nullptr);
    LeftClick(a);
    SetKeyDown(kKeyShift, k.shift);
    // Shift is held for the whole click here, move and press alike.
    LeftClick(c);
    SetKeyDown(kKeyShift, false);
    const std::vector<BoxObj*> boxes = Objects<BoxObj>();
    ASSERT_EQ(boxes.size(), 1u);
    const Point3 p = Ground(a), q = Ground(c);
    const float width = std::fabs(q.x - p.x);
    // As with the rectangle, the square takes its side from the x extent, so the z distance
    // between the clicks no longer counts.
    const float length = k.shift ? width : std::fabs(q.z - p.z);
    // The height is the larger plan size.
    ExpectNear(boxes[0]->GetSize(), Point3(width, std::max(width, length), length), 1e-2f);
    // With Shift the centre in z is not the midpoint of the clicks but half the side from the
    // first one, towards the cursor. For p.z = 100, q.z = 40 and a width of 50 it is 75, where the
    // midpoint would be 70.
    const float zSign = q.z < p.z ? -1.0f : 1.0f;
    ExpectNear(boxes[0]->GetPos(),
               Point3((p.x + q.x) * 0.5f, 0.0f, p.z + zSign * length * 0.5f), 1e-2f);
    EXPECT_EQ(history.Count(), 1);
    NextFrame();
    history.Clear();
    ClearObjects();
  }
}

// ---- Lines, curves and free shapes.

TEST_F(OutlineToolsTest, TheLineHoldsFortyFiveDegreesAndCreatesWithLineTypes) {
  // New points carry the CadShape curve type (Spline) while drawing.
  ScopedOption spline(CadShape::KindPropList(kClassCadShape), kCurveTypeProp, QStringLiteral("1"));
  auto* tool = Start<AddCadLineTool>(kClassAddCadLineTool);
  ASSERT_NE(tool, nullptr);
  LeftClick(a);
  EXPECT_EQ(tool->GetCurveTypes(), std::vector<int>{1});
  SetKeyDown(kKeyShift, true);
  // The shorter offset is just over half the longer one (40 to 76), which holds the line to the
  // diagonal; below half it would go to the axis.
  LeftClick(a + QPoint(40, 76));  // near the diagonal
  SetKeyDown(kKeyShift, false);

  // The second left click alone finishes a line; no right click is needed.
  CadShape* shape = OnlyShape();
  ASSERT_NE(shape, nullptr);
  const std::vector<Point3> points = PointsOf(shape);
  ASSERT_EQ(points.size(), 2u);
  const Point3 d = points[1] - points[0];
  EXPECT_NEAR(std::fabs(d.x), std::fabs(d.z), 1e-2f);
  // Guards the check above, which a line of zero length would pass as well.
  EXPECT_GT(std::fabs(d.x), 1.0f);
  EXPECT_FALSE(IsClosed(shape));
  // The type 1 carried by the points while drawing must not reach the object: a line is made of
  // line points whatever the CadShape option says.
  EXPECT_EQ(KindsOf(shape), (std::vector<int>{kPointLine, kPointLine}));
  EXPECT_TRUE(tool->GetPoints().empty());
}

// Unlike the line, the curve hands the drawn types on to its object. The option is set on the
// CadShape list, not on the curve's own, and both types are tried so that a fixed value could not
// pass.
TEST_F(OutlineToolsTest, TheCurveTakesTheCadShapeCurveType) {
  for (int type : {kPointSpline, kPointLine}) {
    SCOPED_TRACE(type);
    ScopedOption option(CadShape::KindPropList(kClassCadShape), kCurveTypeProp,
                        QString::number(type));
    auto* tool = Start<AddCadCurveTool>(kClassAddCadCurveTool);
    ASSERT_NE(tool, nullptr);
    LeftClick(a);
    LeftClick(b);
    // The right click adds c before it ends the curve, which makes three points from two left
    // clicks.
    RightClick(c);
    CadShape* shape = OnlyShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(PointsOf(shape).size(), 3u);
    EXPECT_FALSE(IsClosed(shape));
    EXPECT_EQ(KindsOf(shape), std::vector<int>(3, type));
    NextFrame();
    history.Clear();
    ClearObjects();
  }
}

// Feeds points straight into AddPoint, because clicks on the ground would not give them a height.
// Closing is decided inside AddPoint, so the fourth call, on the first point, finishes the outline
// and is not stored.
TEST_F(OutlineToolsTest, TheShapeToolMakesAFlatOutlineOfRaisedPoints) {
  auto* tool = Start<AddCadShapeTool>(kClassAddCadShapeTool);
  ASSERT_NE(tool, nullptr);
  // Points as snapping would leave them on a raised edge.
  for (const QPoint& p : {a, b, c}) tool->AddPoint(Ground(p) + Point3(0, 30, 0), false);
  ASSERT_EQ(tool->GetPoints().size(), 3u);
  // Closing on the first point.
  tool->AddPoint(Ground(a) + Point3(0, 30, 0), false);
  CadShape* shape = OnlyShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(IsClosed(shape));
  const std::vector<Point3> points = PointsOf(shape);
  ASSERT_EQ(points.size(), 3u);
  for (size_t i = 0; i < points.size(); ++i) {
    // The points were entered 30 above Ground, so matching Ground itself shows that the object has
    // dropped the height.
    ExpectNear(points[i], Ground(std::vector<QPoint>{a, b, c}[i]), 1e-2f);
  }
}

TEST_F(OutlineToolsTest, TheFlatPreviewLiesAtHeightZero) {
  auto* tool = Start<AddCadCurveTool>(kClassAddCadCurveTool);
  ASSERT_NE(tool, nullptr);
  Shape preview(0);
  // Heights of 30 go in to show that the preview is flattened just as the finished shape is. A
  // curve is previewed open.
  tool->BuildPreviewShape(preview, {Point3(0, 30, 0), Point3(40, 30, 0), Point3(40, 30, 40)},
                          {0, 0, 0});
  EXPECT_FALSE(preview.outline.closed);
  ASSERT_GE(preview.outline.points.size(), 3u);
  for (const Point3& point : preview.outline.points) EXPECT_NEAR(point.y, 0.0f, 1e-5f);
}

// ---- Retaining walls.

TEST_F(OutlineToolsTest, TheRetainingWallIsDrawnOpenOrClosedWithTheOptions) {
  // Options the user set before drawing.
  PropRecordList& options = RetWall::ClassPropList();
  // The three options end up in different places: the height in each curve point's parameters, the
  // width on the wall and the curve type in the kind of every point. All are read back below.
  ScopedOption height(options, RetWall::kPropHeight, QStringLiteral("48"));
  ScopedOption width(options, RetWall::kPropWidth, QStringLiteral("18"));
  ScopedOption lines(options, RetWall::kPropCurveType, QString::number(kPointLine));
  struct Case {
    const char* name;
    std::vector<QPoint> clicks;  // left clicks
    QPoint end;                  // the finishing click
    bool rightClick;             // else a left click near the first point
    std::vector<QPoint> expected;
    bool closed;
  };
  // The two ways to finish. The right click adds its own point, so two left clicks give three
  // points. The closing click is about 7 pixels from the first point and only closes, so the three
  // points stay three.
  const std::vector<Case> cases = {
      {"right click", {a, b}, c, true, {a, b, c}, false},
      {"closing click", {a, b, c}, a + QPoint(5, 5), false, {a, b, c}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto* tool = Start<AddRetWallTool>(kClassAddRetWallTool);
    ASSERT_NE(tool, nullptr);
    for (const QPoint& p : k.clicks) LeftClick(p);
    if (k.rightClick) {
      RightClick(k.end);
    } else {
      LeftClick(k.end);
    }
    const std::vector<RetWall*> made = Objects<RetWall>();
    ASSERT_EQ(made.size(), 1u);
    RetWall* wall = made[0];
    EXPECT_EQ(IsClosed(wall), k.closed);
    const std::vector<Point3> points = PointsOf(wall);
    ASSERT_EQ(points.size(), k.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const Point3 ground = Ground(k.expected[i]);
      // Only the plan position is compared; the height of the points is left open.
      EXPECT_NEAR(points[i].x, ground.x, 1e-2f);
      EXPECT_NEAR(points[i].z, ground.z, 1e-2f);
    }
    EXPECT_EQ(KindsOf(wall), std::vector<int>(points.size(), kPointLine));
    // The height belongs to the points, not to the wall as a whole, so every point must have
    // received the option.
    for (const CurvePoint& point : wall->GetShape()->curves[0]->points)
      EXPECT_FLOAT_EQ(point.params[RetWall::kParamHeight], 48.0f);
    EXPECT_FLOAT_EQ(wall->GetWidth(), 18.0f);
    // No option above sets the coping, so this is the value a new wall gets from the untouched
    // list.
    EXPECT_EQ(wall->GetCopingType(), RetWall::kCopingRoughCut);
    EXPECT_TRUE(tool->GetPoints().empty());

    // One undo step.
    EXPECT_EQ(history.Count(), 1);
    NextFrame();
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<RetWall>().empty());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Objects<RetWall>().size(), 1u);
    history.Clear();
    ClearObjects();
  }
}

// A wall can do with two points, where an area needs three. The refused attempt must keep its
// point, because the next right click builds on it.
TEST_F(OutlineToolsTest, ARetainingWallNeedsTwoPoints) {
  auto* tool = Start<AddRetWallTool>(kClassAddRetWallTool);
  ASSERT_NE(tool, nullptr);
  // A right click alone is one point: too few, and it stays.
  RightClick(a);
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_TRUE(Objects<RetWall>().empty());
  // A refused creation must not leave an empty undo step.
  EXPECT_EQ(history.Count(), 0);
  // Adds the second point and asks again, and now there are enough.
  RightClick(c);
  EXPECT_EQ(Objects<RetWall>().size(), 1u);
  EXPECT_TRUE(tool->GetPoints().empty());
}

// ---- Area graders.

TEST_F(OutlineToolsTest, TheAreaGraderIsDrawnClosedWithTheOptions) {
  PropRecordList& options = AreaGrader::ClassPropList();
  ScopedOption height(options, AreaGrader::kPropHeight, QStringLiteral("30"));
  // Switches are stored as text like any other option: "1" must come back as true from IsRelative
  // and "0" as false from IsLevel.
  ScopedOption relative(options, AreaGrader::kPropRelative, QStringLiteral("1"));
  ScopedOption level(options, AreaGrader::kPropLevel, QStringLiteral("0"));
  ScopedOption lines(options, AreaGrader::kPropCurveType, QString::number(kPointLine));
  auto* tool = Start<AddAreaGraderTool>(kClassAddAreaGraderTool);
  ASSERT_NE(tool, nullptr);
  // Two points are too few for an area: they stay.
  LeftClick(a);
  // This right click adds b and asks for the object, which the tool declines while keeping both
  // points.
  RightClick(b);
  EXPECT_TRUE(Objects<AreaGrader>().empty());
  EXPECT_EQ(tool->GetPoints().size(), 2u);
  // A third makes a closed outline, even without the closing click.
  RightClick(c);
  const std::vector<AreaGrader*> made = Objects<AreaGrader>();
  ASSERT_EQ(made.size(), 1u);
  AreaGrader* grader = made[0];
  // The last click was far from the first point, so the closing comes from the grader's own set-up
  // and not from the click.
  EXPECT_TRUE(grader->GetShape()->curves[0]->closed);
  const std::vector<Point3> points = PointsOf(grader);
  const std::vector<QPoint> expected = {a, b, c};
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const Point3 ground = Ground(expected[i]);
    EXPECT_NEAR(points[i].x, ground.x, 1e-2f);
    EXPECT_NEAR(points[i].z, ground.z, 1e-2f);
  }
  EXPECT_EQ(KindsOf(grader), std::vector<int>(points.size(), kPointLine));
  EXPECT_FLOAT_EQ(grader->GetHeight(), 30.0f);
  EXPECT_TRUE(grader->IsRelative());
  EXPECT_FALSE(grader->IsLevel());
  EXPECT_TRUE(tool->GetPoints().empty());
  // One undo step.
  EXPECT_EQ(history.Count(), 1);
  NextFrame();
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Objects<AreaGrader>().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Objects<AreaGrader>().size(), 1u);
}

// ---- How the members end.

TEST_F(OutlineToolsTest, ARightClickAfterOnePointAddsItAndCreates) {
  // The area grader is left out because two points are too few for it. For the line, the
  // rectangles and the box the second point already completes the object, so the right click must
  // not create it a second time.
  for (int toolClass : {kClassAddCadShapeTool, kClassAddCadCurveTool, kClassAddCadLineTool,
                        kClassAddCadRectTool, kClassAddCadRoundRectTool, kClassAddBoxTool,
                        kClassAddRetWallTool}) {
    SCOPED_TRACE(toolClass);
    auto* tool = Start<OutlineTool>(toolClass);
    ASSERT_NE(tool, nullptr);
    LeftClick(a);
    RightClick(c);
    EXPECT_TRUE(tool->GetPoints().empty());
    // Each tool makes an object of one of these three types, so the sum must be one: 0 means
    // nothing was created, 2 that the click did it twice.
    EXPECT_EQ(Objects<CadShape>().size() + Objects<BoxObj>().size() + Objects<RetWall>().size(),
              1u);
    EXPECT_EQ(history.Count(), 1);
    NextFrame();
    history.Clear();
    ClearObjects();
  }
}

// Covers the two free-form members of the plan shapes. A right click asks for the object each
// time, whether or not its point was added, so asking too early must be harmless however often it
// happens.
TEST_F(OutlineToolsTest, TooFewPointsKeepThePointsAndDrawingGoesOn) {
  for (int toolClass : {kClassAddCadShapeTool, kClassAddCadCurveTool}) {
    SCOPED_TRACE(toolClass);
    auto* tool = Start<OutlineTool>(toolClass);
    ASSERT_NE(tool, nullptr);
    // A right click as the first point: one point is too few.
    RightClick(a);
    EXPECT_EQ(tool->GetPoints().size(), 1u);
    // On the same spot: ignored, still too few.
    RightClick(a + QPoint(3, 0));
    EXPECT_EQ(tool->GetPoints().size(), 1u);
    // Points and curve types are parallel lists, so the ignored click may not add to either.
    EXPECT_EQ(tool->GetCurveTypes().size(), 1u);
    EXPECT_TRUE(Objects<CadShape>().empty());
    EXPECT_EQ(history.Count(), 0);
    // Drawing goes on.
    RightClick(c);
    // Two points are enough for both tools.
    EXPECT_EQ(Objects<CadShape>().size(), 1u);
    NextFrame();
    history.Clear();
    ClearObjects();
  }
}

// Ctrl stays down until both rectangles are drawn. Without it the tool would change at the first
// NextFrame and the later clicks would go to the move tool.
TEST_F(OutlineToolsTest, CtrlKeepsTheToolAndEachObjectIsOneUndoStep) {
  SetKeyDown(kKeyControl, true);
  auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
  ASSERT_NE(tool, nullptr);
  LeftClick(a);
  LeftClick(QPoint(300, 250));
  NextFrame();
  // Compares the pointer, so a new tool of the same class would not pass.
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  // The first rectangle emptied the points, so this click is a first corner again and not a third
  // point.
  LeftClick(QPoint(350, 300));
  LeftClick(c);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  SetKeyDown(kKeyControl, false);
  EXPECT_EQ(Objects<CadShape>().size(), 2u);
  EXPECT_EQ(history.Count(), 2);
  // The steps come back one at a time: two shapes, then one, then none.
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Objects<CadShape>().size(), 1u);
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Objects<CadShape>().empty());
}

// Whatever ends the tool, a half-drawn outline must leave no object, no undo step and no ruler
// marks.
TEST_F(OutlineToolsTest, AToolEndedWhileDrawingLeavesNothing) {
  struct Ending {
    const char* name;
    // Held as a function so that each way of ending runs only once the drawing is under way.
    std::function<void()> end;
  };
  const std::vector<Ending> endings = {
      {"another tool", [this] { scene->SetTool(kClassMoveTool); }},
      {"escape",
       [this] {
         EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
         scene->OnKeyUp(kKeyEscape);
         NextFrame();
       }},
      {"a new design", [this] { scene->Document().Clear(); }},
  };
  for (int toolClass : {kClassAddCadShapeTool, kClassAddCadRectTool, kClassAddBoxTool}) {
    for (const Ending& e : endings) {
      SCOPED_TRACE(testing::Message() << toolClass << ", " << e.name);
      auto* tool = Start<OutlineTool>(toolClass);
      ASSERT_NE(tool, nullptr);
      LeftClick(a);
      MoveTo(c);
      // The rulers are brought up to date in Update, not by the mouse move. Without this call
      // nothing would be marked, and the check that the marks are gone would prove nothing.
      tool->Update();
      ASSERT_EQ(tool->GetPoints().size(), 1u);
      ASSERT_TRUE(view->GetHorizontalRuler()->IsMeasuring());
      e.end();
      // Setting another tool and clearing the document take effect at once; only Escape needs the
      // frame that its row delivers. All three leave the move tool current.
      EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
      EXPECT_FALSE(view->GetHorizontalRuler()->IsMeasuring()) << "the marks go with the tool";
      EXPECT_TRUE(Objects<CadShape>().empty());
      EXPECT_TRUE(Objects<BoxObj>().empty());
      EXPECT_EQ(history.Count(), 0);
    }
  }
}

TEST_F(OutlineToolsTest, TheRulersMeasureTheSquaredRectangleAndClearWithoutPoints) {
  auto* tool = Start<AddCadRectTool>(kClassAddCadRectTool);
  ASSERT_NE(tool, nullptr);
  // With no point entered there is nothing to measure from, so an Update must leave the rulers
  // idle.
  tool->Update();
  EXPECT_FALSE(view->GetHorizontalRuler()->IsMeasuring());
  LeftClick(a);
  MoveTo(c);
  tool->Update();
  EXPECT_TRUE(view->GetHorizontalRuler()->IsMeasuring());
  LeftClick(c);
  // The second corner created the rectangle and emptied the points while the tool is still
  // current, so this Update, and not the tool's end, takes the marks away.
  tool->Update();
  EXPECT_FALSE(view->GetHorizontalRuler()->IsMeasuring());
}

}  // namespace
