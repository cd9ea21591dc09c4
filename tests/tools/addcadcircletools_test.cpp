// The plan circle, ellipse, arc and pie tools: their answers and options
// panels, the curves computed from the clicks in each creation mode,
// Shift on the ellipse, the arc's turning direction, what three points in
// a line do, the labels while drawing, and each creation as one undo step.

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/commandtable.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/shape.h"
#include "objects/plan/cadshape.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "support/scopedoption.h"
#include "tools/addcadcircletools.h"
#include "tools/addshapetool.h"
#include "tools/toolhooks.h"
#include "ui/rulerbar.h"
#include "outlinetooltest.h"
#include "transformtest.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"
#include "ui/smallpanels.h"
#include "util/units.h"

namespace {

using transformtest::ExpectNear;

constexpr int kTransparencyProp = 11;
constexpr int kFirstOption = 23;
constexpr int kSecondOption = 24;
constexpr int kThirdOption = 25;
constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;

// The creation options of a kind's list set for the length of a test:
// `chosen` is the option id that is on (0: none).
class ScopedMode {
 public:
  ScopedMode(int kindClassId, int chosen)
      : first_(List(kindClassId), kFirstOption, On(chosen == kFirstOption)),
        second_(List(kindClassId), kSecondOption, On(chosen == kSecondOption)),
        third_(List(kindClassId), kThirdOption, On(chosen == kThirdOption)) {}

 private:
  static PropRecordList& List(int kindClassId) { return CadShape::KindPropList(kindClassId); }
  static QString On(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
  ScopedOption first_, second_, third_;
};

// A point of the ground plane at the angle about the centre (0 on +z,
// 90 degrees on +x).
Point3 OnCircle(const Point3& centre, float radius, float degrees) {
  return centre + Point3(radius * std::sin(degrees * kDegree), 0.0f,
                         radius * std::cos(degrees * kDegree));
}

// The distance from the point to the nearest segment of the polyline.
float DistanceToPolyline(const std::vector<Point3>& line, const Point3& p) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Point3 a = line[i], d = line[i + 1] - line[i];
    const float length2 = d.Dot(d);
    float t = length2 > 0.0f ? (p - a).Dot(d) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    best = std::min(best, Point3::Distance(a + d * t, p));
  }
  return best;
}

// The outline of the curve as the shape draws it.
std::vector<Point3> Flattened(const Curve& curve) {
  std::vector<Point3> out;
  curve.Flatten(out, false, nullptr);
  if (curve.closed && !out.empty()) out.push_back(out.front());
  return out;
}

class CadCircleToolsTest : public outlinetooltest::OutlineToolTest {
 public:
  CadCircleToolsTest() : OutlineToolTest({}, ToolCreators()) { settings.autoDim = true; }

  void ClearObjects() {
    history.Clear();
    for (Object* object : Objects<Object>()) scene->DeleteObject(object, true);
  }
  // The only plan shape of the scene.
  CadShape* OnlyShape() {
    const std::vector<CadShape*> shapes = Objects<CadShape>();
    EXPECT_EQ(shapes.size(), 1u);
    return shapes.empty() ? nullptr : shapes.back();
  }
  static const Curve& FirstCurve(const CadShape& shape) { return *shape.GetShape()->curves[0]; }
  // A frame of the tool: its update, then its drawing (the previews).
  void Frame(Tool* tool) {
    tool->Update();
    RenderContext context;
    tool->Draw(&context);
  }
  // The undo step of the last creation takes the shape away and gives it
  // back.
  void ExpectOneUndoStep() {
    EXPECT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(Objects<CadShape>().empty());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Objects<CadShape>().size(), 1u);
  }

 private:
  static std::vector<ControlCreator*> ToolCreators() {
    std::vector<ControlCreator*> creators = CadShapeCreators();
    AppendAddShapeToolCreators(creators);
    AppendCadCircleToolCreators(creators);
    return creators;
  }
};

// ---- The members' answers.

TEST_F(CadCircleToolsTest, EachCommandStartsItsToolWithItsKindsOptionsPanel) {
  struct Case {
    int command;
    int toolClass;
    const char* name;
    int cursor;
    int kind;
    bool angleHold;
    const char* helpBar;
  };
  const std::vector<Case> cases = {
      {1597, kClassAddCadCircleTool, "AddCadCircleTool", 53, kClassCadCircle, false,
       "Add Circle $BAR $LCLICK to draw a circle $BAR $F1"},
      {1582, kClassAddCadEllipseTool, "AddCadEllipseTool", 52, kClassCadEllipse, false,
       "Add Ellipse $BAR $LCLICK to draw an ellipse $BAR hold $SHIFT to draw a circle $BAR $F1"},
      {1581, kClassAddCadArcTool, "AddCadArcTool", 50, kClassCadArc, true,
       "Add Arc $BAR $LCLICK to draw an arc $BAR $BACK to undo last point $BAR $F1"},
      {1585, kClassAddCadPieTool, "AddCadPieTool", 51, kClassCadPie, true,
       "Add Pie Shape $BAR $LCLICK to draw a pie shape $BAR $BACK to undo last point $BAR $F1"},
  };
  InstallSmallPanelMakers();
  const CommandTable commands;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(commands.GetToolClass(k.command), k.toolClass);
    auto* tool = Start<OutlineTool>(k.toolClass);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetClassName(), QString::fromLatin1(k.name));
    for (int base : {k.toolClass, int{kClassAddShapeTool}, int{kClassCreateTool}, int{kClassTool}}) {
      EXPECT_TRUE(tool->IsKindOf(base)) << base;
    }
    EXPECT_EQ(tool->GetCommandId(), k.command);
    EXPECT_EQ(LastToolCursorIndex(), k.cursor);
    // Every one makes a plan shape with the CadShape defaults at hand.
    EXPECT_EQ(tool->GetObjectClassId(), kClassCadShape);
    EXPECT_EQ(tool->GetDefaultProps(), &CadShape::KindPropList(kClassCadShape));
    EXPECT_EQ(tool->GetShapeFlags(), 0u);
    EXPECT_EQ(tool->UsesAngleConstraint(), k.angleHold);
    // The options: the kind's own panel, with its exclusive creation rows,
    // over the kind's list.
    EXPECT_EQ(panels.kind, k.kind);
    ASSERT_NE(dynamic_cast<CadShapeKindPropDlg*>(panels.shown.get()), nullptr);
    EXPECT_TRUE(panels.shown->IsListForm());
    EXPECT_EQ(panels.shown->GetRecordList(), &CadShape::KindPropList(k.kind));
    EXPECT_EQ(panels.shown->GetClassId(), k.kind);
    EXPECT_EQ(panels.shown->GetHelpId(), 0);
    const QStringList fields = platform::LoadString(k.command).split(QLatin1Char('\n'));
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[2], QString::fromUtf8(k.helpBar));
    scene->SetTool(kClassMoveTool);
  }
  RemoveSmallPanelMakers();
}

// ---- Circles.

TEST_F(CadCircleToolsTest, TheCircleFollowsTheFirstOptionThatIsOn) {
  struct Case {
    const char* name;
    int option;  // the option that is on; 0: none
    std::vector<Point3> points;
    bool made;
    int mode;
    Point3 centre;
    float radius;
  };
  const std::vector<Case> cases = {
      {"centre and radius", kFirstOption, {Point3(10, 0, 20), Point3(40, 0, 60)}, true, 0,
       Point3(10, 0, 20), 50.0f},
      {"the radius is measured flat", kFirstOption, {Point3(10, 30, 20), Point3(40, 0, 60)},
       true, 0, Point3(10, 0, 20), 50.0f},
      {"centre and radius, one point", kFirstOption, {Point3(10, 0, 20)}, false, 0, {}, 0},
      {"two points across", kSecondOption, {Point3(0, 0, 0), Point3(60, 5, 80)}, true, 1,
       Point3(30, 0, 40), 50.0f},
      {"three points", kThirdOption, {Point3(-50, 0, 0), Point3(50, 0, 0), Point3(0, 9, 50)},
       true, 2, Point3(0, 0, 0), 50.0f},
      {"none on: three points", 0, {Point3(0, 0, -30), Point3(30, 0, 0), Point3(0, 0, 30)}, true,
       2, Point3(0, 0, 0), 30.0f},
      {"three points, two given", kThirdOption, {Point3(-50, 0, 0), Point3(50, 0, 0)}, false, 2,
       {}, 0},
      {"three points in a line", kThirdOption, {Point3(0, 0, 0), Point3(10, 0, 10),
       Point3(25, 4, 25)}, false, 2, {}, 0},
  };
  auto* tool = Start<AddCadCircleTool>(kClassAddCadCircleTool);
  ASSERT_NE(tool, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScopedMode mode(kClassCadCircle, k.option);
    Point3 centre;
    float radius = 0.0f;
    EXPECT_EQ(tool->ComputeCircle(k.points, centre, radius), k.made);
    EXPECT_EQ(tool->GetMode(), k.mode);
    if (!k.made) continue;
    ExpectNear(centre, k.centre, 1e-3f);
    EXPECT_NEAR(radius, k.radius, 1e-3f);
  }
}

TEST_F(CadCircleToolsTest, ClicksMakeAClosedCircleInEachMode) {
  const Point3 pa = Ground(a), pb = Ground(b), pc = Ground(c);
  struct Case {
    const char* name;
    int option;
    std::vector<QPoint> clicks;
    Point3 centre;
    float radius;
  };
  const std::vector<Case> cases = {
      {"centre and radius", kFirstOption, {a, b}, pa, Point3::Distance(pa, pb)},
      {"two points", kSecondOption, {a, c}, (pa + pc) * 0.5f, Point3::Distance(pa, pc) * 0.5f},
      // a, b and c make a right angle at b: the hypotenuse is a diameter.
      {"three points", kThirdOption, {a, b, c}, (pa + pc) * 0.5f,
       Point3::Distance(pa, pc) * 0.5f},
  };
  // The circle's own options give the new shape its transparency.
  ScopedOption transparency(CadShape::KindPropList(kClassCadCircle), kTransparencyProp,
                            QStringLiteral("25"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScopedMode mode(kClassCadCircle, k.option);
    auto* tool = Start<AddCadCircleTool>(kClassAddCadCircleTool);
    ASSERT_NE(tool, nullptr);
    for (size_t i = 0; i < k.clicks.size(); ++i) {
      EXPECT_TRUE(Objects<CadShape>().empty()) << "made before click " << i + 1;
      MoveTo(k.clicks[i]);
      Frame(tool);
      LeftClick(k.clicks[i]);
    }
    CadShape* shape = OnlyShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(tool->GetPoints().empty());
    EXPECT_TRUE(IsClosed(shape));
    EXPECT_FLOAT_EQ(shape->GetTransparency(), 25.0f);
    const Curve& curve = FirstCurve(*shape);
    EXPECT_EQ(curve.Count(), 4);
    const BoundingBox box = curve.GetBounds();
    ExpectNear(box.Center(), k.centre, 0.05f);
    EXPECT_NEAR(box.max.x - box.min.x, 2.0f * k.radius, 0.05f);
    EXPECT_NEAR(box.max.z - box.min.z, 2.0f * k.radius, 0.05f);
    // Round all the way.
    for (const Point3& p : shape->GetShape()->outline.points) {
      EXPECT_NEAR(Point3::Distance(p, k.centre), k.radius, k.radius * 0.005f);
    }
    ExpectOneUndoStep();
    NextFrame();
    ClearObjects();
  }
}

TEST_F(CadCircleToolsTest, ThreePointsInALineMakeNothingUntilOneIsTakenBack) {
  ScopedMode mode(kClassCadCircle, kThirdOption);
  auto* tool = Start<AddCadCircleTool>(kClassAddCadCircleTool);
  ASSERT_NE(tool, nullptr);
  LeftClick(a);
  LeftClick(QPoint(300, 150));
  LeftClick(b);
  EXPECT_TRUE(Objects<CadShape>().empty());
  EXPECT_EQ(tool->GetPoints().size(), 3u);
  // The first three still lie in a line.
  LeftClick(QPoint(300, 300));
  EXPECT_TRUE(Objects<CadShape>().empty());
  EXPECT_EQ(tool->GetPoints().size(), 4u);
  EXPECT_EQ(history.Count(), 0);

  scene->OnKeyDown(kKeyBack);
  scene->OnKeyDown(kKeyBack);
  ASSERT_EQ(tool->GetPoints().size(), 2u);
  LeftClick(c);
  EXPECT_EQ(Objects<CadShape>().size(), 1u);
}

TEST_F(CadCircleToolsTest, TheTwoPointModesKeepOnlyTheFirstStoredPoint) {
  auto* tool = Start<AddCadCircleTool>(kClassAddCadCircleTool);
  ASSERT_NE(tool, nullptr);
  {
    ScopedMode three(kClassCadCircle, kThirdOption);
    LeftClick(a);
    LeftClick(b);
    ASSERT_EQ(tool->GetPoints().size(), 2u);
  }
  for (int option : {kFirstOption, kSecondOption}) {
    SCOPED_TRACE(option);
    ScopedMode two(kClassCadCircle, option);
    tool->Update();
    ASSERT_EQ(tool->GetPoints().size(), 1u);
    EXPECT_EQ(tool->GetCurveTypes().size(), 1u);
    ExpectNear(tool->GetPoints()[0], Ground(a), 1e-3f);
    EXPECT_TRUE(view->GetHorizontalRuler()->IsMeasuring());
  }
  // Drawing goes on in the new mode.
  ScopedMode two(kClassCadCircle, kFirstOption);
  LeftClick(c);
  EXPECT_EQ(Objects<CadShape>().size(), 1u);
  tool->Update();
  EXPECT_FALSE(view->GetHorizontalRuler()->IsMeasuring());
}

// ---- Ellipses.

TEST_F(CadCircleToolsTest, TheEllipseRectangleFollowsItsModeAndShift) {
  struct Case {
    const char* name;
    bool twoCorners;
    bool shift;
    Point3 second;
    Point3 min, max;
  };
  const Point3 first(10, 0, 20);
  const std::vector<Case> cases = {
      {"centre and corner", false, false, Point3(40, 0, 30), Point3(-20, 0, 10),
       Point3(40, 0, 30)},
      {"centre, shift: a circle through the farther extent", false, true, Point3(40, 0, 30),
       Point3(-20, 0, -10), Point3(40, 0, 50)},
      {"centre, shift, the z extent farther", false, true, Point3(5, 0, -20), Point3(-30, 0, -20),
       Point3(50, 0, 60)},
      {"two corners", true, false, Point3(40, 0, 30), Point3(10, 0, 20), Point3(40, 0, 30)},
      {"two corners, shift: the x extent is the side", true, true, Point3(40, 0, 30),
       Point3(10, 0, 20), Point3(40, 0, 50)},
      {"two corners, shift, downwards", true, true, Point3(-20, 0, 5), Point3(-20, 0, -10),
       Point3(10, 0, 20)},
      {"two corners, shift, level: no depth", true, true, Point3(40, 0, 20), Point3(10, 0, 20),
       Point3(40, 0, 20)},
      {"heights are dropped", true, false, Point3(40, 55, 30), Point3(10, 0, 20),
       Point3(40, 0, 30)},
  };
  auto* tool = Start<AddCadEllipseTool>(kClassAddCadEllipseTool);
  ASSERT_NE(tool, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScopedMode mode(kClassCadEllipse, k.twoCorners ? kSecondOption : kFirstOption);
    SetKeyDown(kKeyShift, k.shift);
    BoundingBox rect;
    ASSERT_TRUE(tool->ComputeEllipse({first, k.second}, rect));
    SetKeyDown(kKeyShift, false);
    EXPECT_EQ(tool->IsCentreMode(), !k.twoCorners);
    ExpectNear(rect.min, k.min, 1e-4f);
    ExpectNear(rect.max, k.max, 1e-4f);
    ExpectNear(tool->GetSize(), k.max - k.min, 1e-4f);
  }
  BoundingBox rect;
  EXPECT_FALSE(tool->ComputeEllipse({first}, rect));
}

TEST_F(CadCircleToolsTest, TwoClicksMakeTheEllipseAroundTheFirst) {
  ScopedOption transparency(CadShape::KindPropList(kClassCadEllipse), kTransparencyProp,
                            QStringLiteral("60"));
  auto* tool = Start<AddCadEllipseTool>(kClassAddCadEllipseTool);
  ASSERT_NE(tool, nullptr);
  tool->Update();
  EXPECT_FALSE(view->GetHorizontalRuler()->IsMeasuring());
  LeftClick(a);
  MoveTo(c);
  Frame(tool);
  EXPECT_TRUE(view->GetHorizontalRuler()->IsMeasuring());
  LeftClick(c);

  CadShape* shape = OnlyShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(IsClosed(shape));
  EXPECT_FLOAT_EQ(shape->GetTransparency(), 60.0f);
  const Point3 centre = Ground(a), corner = Ground(c);
  const BoundingBox box = FirstCurve(*shape).GetBounds();
  ExpectNear(box.Center(), centre, 0.05f);
  EXPECT_NEAR(box.max.x - box.min.x, 2.0f * std::fabs(corner.x - centre.x), 0.05f);
  EXPECT_NEAR(box.max.z - box.min.z, 2.0f * std::fabs(corner.z - centre.z), 0.05f);
  // The tool forgets the ellipse it made.
  EXPECT_TRUE(tool->GetPoints().empty());
  ExpectNear(tool->GetSize(), Point3(0, 0, 0), 0.0f);
  tool->Update();
  EXPECT_FALSE(view->GetHorizontalRuler()->IsMeasuring());
  ExpectOneUndoStep();
}

// ---- Arcs.

TEST_F(CadCircleToolsTest, TheEdgeWayArcRunsThroughItsEdgePoint) {
  struct Case {
    const char* name;
    Point3 p0, p1, p2;
    Point3 centre;
    float radius;
    float sweepDegrees;
  };
  const Point3 origin(0, 0, 0);
  const std::vector<Case> cases = {
      {"a half round +z", OnCircle(origin, 50, -90), OnCircle(origin, 50, 90),
       OnCircle(origin, 50, 0), origin, 50, 180},
      {"a half round -z", OnCircle(origin, 50, -90), OnCircle(origin, 50, 90),
       OnCircle(origin, 50, 180), origin, 50, 180},
      {"a quarter", OnCircle(origin, 50, 0), OnCircle(origin, 50, 90), OnCircle(origin, 50, 45),
       origin, 50, 90},
      {"three quarters", OnCircle(origin, 50, 0), OnCircle(origin, 50, 90),
       OnCircle(origin, 50, 225), origin, 50, 270},
      {"off the origin", OnCircle(Point3(100, 0, -40), 20, 30), OnCircle(Point3(100, 0, -40), 20, 200),
       OnCircle(Point3(100, 0, -40), 20, 300), Point3(100, 0, -40), 20, 190},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ArcDragTool::Arc arc;
    ASSERT_TRUE(ArcDragTool::EdgeArc(k.p0, k.p1, k.p2, arc));
    ExpectNear(arc.centre, k.centre, 1e-2f);
    EXPECT_NEAR(arc.radius, k.radius, 1e-2f);
    EXPECT_NEAR(arc.a2 - arc.a1, k.sweepDegrees * kDegree, 1e-3f);
    Curve curve;
    CadCurveDragTool::ArcCurveOf(arc.centre, arc.radius, arc.a1, arc.a2, curve);
    ASSERT_GE(curve.Count(), 2);
    // It ends at the start and end clicks, one way or the other, and
    // passes the edge point.
    const Point3 front = curve.points.front().position, back = curve.points.back().position;
    const bool forwards = front.IsNear(k.p0, 1e-2f) && back.IsNear(k.p1, 1e-2f);
    const bool backwards = front.IsNear(k.p1, 1e-2f) && back.IsNear(k.p0, 1e-2f);
    EXPECT_TRUE(forwards || backwards);
    EXPECT_LT(DistanceToPolyline(Flattened(curve), k.p2), k.radius * 0.005f);
  }
  ArcDragTool::Arc arc;
  EXPECT_FALSE(ArcDragTool::EdgeArc(Point3(0, 0, 0), Point3(10, 0, 10), Point3(30, 0, 30), arc));
}

TEST_F(CadCircleToolsTest, TheCentreWayArcTurnsAsTheCursorCrossesTheStart) {
  auto* tool = Start<AddCadArcTool>(kClassAddCadArcTool);
  ASSERT_NE(tool, nullptr);
  const Point3 centre(0, 0, 0);
  const Point3 start = OnCircle(centre, 100, 0);
  // The cursor's angle round the centre, frame by frame.
  struct Step {
    float cursor;
    bool reversed;
    float sweep;  // degrees; 0: no arc
  };
  const std::vector<Step> steps = {
      {0, false, 0},        // on the start direction
      {10, false, 10},      // turning one way
      {90, false, 90},
      {-10, true, 10},      // back across the start, near it: the arc flips
      {-90, true, 90},
      {180, true, 180},     // on the line through the centre: as it was
      {100, true, 260},     // across the far side: no flip
      {10, true, 350},      // still on the same side as the last frame
      {-5, true, 5},        // crossing the start again, from the side it was on
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cursor);
    Shape preview(0);
    tool->BuildPreviewShape(preview, {centre, start, OnCircle(centre, 60, s.cursor)}, {0, 0, 0});
    EXPECT_EQ(tool->IsReversed(), s.reversed);
    EXPECT_NEAR(tool->GetSweep() * 180.0f / kPi, s.sweep, 1e-2f);
    if (s.sweep == 0.0f) continue;
    ExpectNear(tool->GetCentre(), centre, 1e-4f);
    EXPECT_NEAR(tool->GetRadius(), 100.0f, 1e-3f);
    // The arc, at the start's radius, in the cursor's direction.
    EXPECT_FALSE(preview.outline.closed);
    EXPECT_LT(DistanceToPolyline(preview.outline.points, OnCircle(centre, 100, s.cursor)), 0.1f);
    EXPECT_LT(DistanceToPolyline(preview.outline.points, start), 0.1f);
  }
  // A start on the centre makes no arc.
  ArcDragTool::Arc arc;
  EXPECT_FALSE(tool->CentreArc(centre, centre + Point3(0.000001f, 0, 0), start, false, arc));
}

TEST_F(CadCircleToolsTest, ThreeClicksMakeAnOpenArcThatKeepsItsDirection) {
  auto* tool = Start<AddCadArcTool>(kClassAddCadArcTool);
  ASSERT_NE(tool, nullptr);
  // The centre in the middle of the view, the start to its right; the
  // cursor turns one way round the centre, then crosses back.
  const QPoint centre(320, 240), start(420, 240);
  LeftClick(centre);
  LeftClick(start);
  Frame(tool);
  for (QPoint cursor : {QPoint(418, 260), QPoint(320, 340), QPoint(418, 222), QPoint(320, 140)}) {
    MoveTo(cursor);
    Frame(tool);
  }
  const bool reversed = tool->IsReversed();
  LeftClick(QPoint(320, 140));

  CadShape* shape = OnlyShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_FALSE(IsClosed(shape));
  const Curve& curve = FirstCurve(*shape);
  const Point3 c = Ground(centre), s = Ground(start), e = Ground(QPoint(320, 140));
  const float radius = Point3::Distance(c, s);
  // A quarter round from the start to the end direction, the short way:
  // the way the cursor went last.
  const std::vector<Point3> line = Flattened(curve);
  EXPECT_LT(DistanceToPolyline(line, s), 0.1f);
  EXPECT_LT(DistanceToPolyline(line, c + (e - c) * (radius / Point3::Distance(c, e))), 0.1f);
  float length = 0.0f;
  for (size_t i = 0; i + 1 < line.size(); ++i) length += Point3::Distance(line[i], line[i + 1]);
  EXPECT_NEAR(length, radius * kPi * 0.5f, radius * 0.01f);
  EXPECT_TRUE(tool->GetPoints().empty());
  // The direction lives as long as the tool.
  EXPECT_EQ(tool->IsReversed(), reversed);
  ExpectOneUndoStep();
}

TEST_F(CadCircleToolsTest, ArcsAndPiesOfPointsInALineMakeNothing) {
  for (int toolClass : {kClassAddCadArcTool, kClassAddCadPieTool}) {
    SCOPED_TRACE(toolClass);
    const int kind = toolClass == kClassAddCadArcTool ? kClassCadArc : kClassCadPie;
    {
      // Start, end and edge points in a line: the points stay.
      ScopedMode mode(kind, kSecondOption);
      auto* tool = Start<ArcDragTool>(toolClass);
      ASSERT_NE(tool, nullptr);
      LeftClick(a);
      LeftClick(QPoint(300, 150));
      LeftClick(b);
      EXPECT_TRUE(Objects<CadShape>().empty());
      EXPECT_EQ(tool->GetPoints().size(), 3u);
      EXPECT_EQ(history.Count(), 0);
      scene->OnKeyDown(kKeyBack);
      LeftClick(c);
      EXPECT_EQ(Objects<CadShape>().size(), 1u);
      NextFrame();
      ClearObjects();
    }
    // A start on the centre (the click rules keep clicks off it; a snap
    // straight above it does not).
    auto* tool = Start<ArcDragTool>(toolClass);
    ASSERT_NE(tool, nullptr);
    OutlineSetupPoints setup;
    setup.points = {Point3(0, 0, 0), Point3(0, 0.000001f, 0), Point3(30, 0, 0)};
    setup.curveTypes = {0, 0, 0};
    EXPECT_EQ(tool->BuildObject(setup), nullptr);
    scene->SetTool(kClassMoveTool);
  }
}

// ---- Pies.

TEST_F(CadCircleToolsTest, ThePieIsTheArcClosedThroughItsCentre) {
  auto* tool = Start<AddCadPieTool>(kClassAddCadPieTool);
  ASSERT_NE(tool, nullptr);
  const Point3 centre(0, 0, 0), start = OnCircle(centre, 40, 0);

  // Two points: one open segment.
  Shape preview(0);
  tool->BuildPreviewShape(preview, {centre, start}, {0, 0});
  EXPECT_FALSE(preview.outline.closed);
  ASSERT_EQ(preview.curves.size(), 1u);
  EXPECT_EQ(preview.curves[0]->Count(), 2);
  Shape none(0);
  tool->BuildPreviewShape(none, {centre}, {0});
  EXPECT_TRUE(none.curves.empty());

  // Three: the arc and the centre, closed.
  tool->BuildPreviewShape(preview, {centre, start, OnCircle(centre, 40, 0)}, {0, 0, 0});
  tool->BuildPreviewShape(preview, {centre, start, OnCircle(centre, 70, 60)}, {0, 0, 0});
  EXPECT_TRUE(preview.outline.closed);
  EXPECT_NEAR(tool->GetSweep(), 60.0f * kDegree, 1e-3f);
  Curve curve;
  ASSERT_TRUE(tool->ComputePie({centre, start, OnCircle(centre, 70, 60)}, false, curve));
  ASSERT_GE(curve.Count(), 4);
  const CurvePoint& last = curve.points.back();
  ExpectNear(last.position, centre, 1e-4f);
  EXPECT_EQ(last.kind, kPointLine);
  // Straight joins at both ends of the arc.
  ExpectNear(curve.points.front().inHandle, curve.points.front().position, 0.0f);
  const CurvePoint& arcEnd = curve.points[curve.points.size() - 2];
  ExpectNear(arcEnd.outHandle, arcEnd.position, 0.0f);
  ExpectNear(curve.points.front().position, start, 1e-3f);
  ExpectNear(arcEnd.position, OnCircle(centre, 40, 60), 1e-2f);

  // Made from three clicks, closed, with the pie's options.
  ScopedOption transparency(CadShape::KindPropList(kClassCadPie), kTransparencyProp,
                            QStringLiteral("35"));
  LeftClick(QPoint(320, 240));
  LeftClick(QPoint(420, 240));
  Frame(tool);
  MoveTo(QPoint(418, 260));
  Frame(tool);
  LeftClick(QPoint(320, 340));
  CadShape* shape = OnlyShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(IsClosed(shape));
  EXPECT_FLOAT_EQ(shape->GetTransparency(), 35.0f);
  const std::vector<Point3> outline = shape->GetShape()->outline.points;
  EXPECT_LT(DistanceToPolyline(outline, Ground(QPoint(320, 240))), 0.1f);
  // A quarter of the disc.
  const float radius = Point3::Distance(Ground(QPoint(320, 240)), Ground(QPoint(420, 240)));
  EXPECT_NEAR(shape->GetShape()->outline.Area(), kPi * radius * radius / 4.0f,
              radius * radius * 0.01f);
  ExpectOneUndoStep();
}

// ---- What is drawn while drawing.

TEST_F(CadCircleToolsTest, TheArcsLabelShowsTheDiameterOrTheSweep) {
  struct Case {
    const char* name;
    int toolClass;
    bool edgeWay;
    float radius;
    const char* label;  // null: none
  };
  const std::vector<Case> cases = {
      {"edge way: the diameter", kClassAddCadArcTool, true, 30.0f, "Diameter"},
      {"edge way, a pie", kClassAddCadPieTool, true, 30.0f, "Diameter"},
      {"no diameter from 18000 on", kClassAddCadArcTool, true, 18000.0f, nullptr},
      {"centre way: the sweep", kClassAddCadArcTool, false, 30.0f, "Angle"},
      {"centre way, a pie", kClassAddCadPieTool, false, 30.0f, "Angle"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int kind = k.toolClass == kClassAddCadArcTool ? kClassCadArc : kClassCadPie;
    ScopedMode mode(kind, k.edgeWay ? kSecondOption : kFirstOption);
    auto* tool = Start<ArcDragTool>(k.toolClass);
    ASSERT_NE(tool, nullptr);
    // Where the bare drawing context sees it: half way into its depth.
    const Point3 centre(0, 0, 0.5f);
    const std::vector<Point3> points =
        k.edgeWay ? std::vector<Point3>{OnCircle(centre, k.radius, -90),
                                        OnCircle(centre, k.radius, 90),
                                        OnCircle(centre, k.radius, 0)}
                  : std::vector<Point3>{centre, OnCircle(centre, k.radius, 0),
                                        OnCircle(centre, k.radius, 0)};
    Shape preview(0);
    RenderContext context;
    std::vector<QString> labels;
    context.labelObserver = [&labels](const QString& text, const Point2&, uint32_t, float) {
      labels.push_back(text);
    };
    if (!k.edgeWay) {
      // The cursor turns a quarter round from the start.
      tool->BuildPreviewShape(preview, points, {0, 0, 0});
      tool->BuildPreviewShape(preview, {centre, points[1], OnCircle(centre, k.radius, 5)},
                              {0, 0, 0});
      tool->BuildPreviewShape(preview, {centre, points[1], OnCircle(centre, k.radius, 90)},
                              {0, 0, 0});
      tool->DrawPoints(&context, preview, {centre, points[1], OnCircle(centre, k.radius, 90)});
    } else {
      tool->BuildPreviewShape(preview, points, {0, 0, 0});
      tool->DrawPoints(&context, preview, points);
    }
    if (k.label == nullptr) {
      EXPECT_TRUE(labels.empty());
    } else {
      // One text (a white one comes with its dark shadow).
      ASSERT_FALSE(labels.empty());
      for (const QString& label : labels) {
        EXPECT_EQ(label, labels[0]);
        EXPECT_TRUE(label.startsWith(QString::fromLatin1(k.label) + QStringLiteral(": ")))
            << label.toStdString();
      }
      // The whole width across, or the quarter turned.
      const QString value = k.edgeWay ? FormatValue(ValueKind::Length, 2.0f * k.radius, 2)
                                      : FormatValue(ValueKind::Angle, 90.0f, 0);
      EXPECT_TRUE(labels[0].endsWith(QStringLiteral(": ") + value)) << labels[0].toStdString();
    }
    // Without automatic dimensions: no label.
    settings.autoDim = false;
    labels.clear();
    tool->DrawPoints(&context, preview, points);
    EXPECT_TRUE(labels.empty());
    settings.autoDim = true;
    scene->SetTool(kClassMoveTool);
  }
}

}  // namespace
