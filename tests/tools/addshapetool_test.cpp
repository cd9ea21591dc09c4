// The outline add tools' common protocol, through a small member that adds
// a plain outline object: the pixel rules of each click (ignored, added,
// closing), the right click, Backspace, typed points, the Shift hold, the
// snap references, the ruler marks, the options following the last point,
// and an object made from a loaded outline.

#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/shape.h"
#include "render/rendercontext.h"
#include "render/snapquery.h"
#include "tools/addshapetool.h"
#include "tools/tooldialogs.h"
#include "tools/toolhooks.h"
#include "scriptedentry.h"
#include "transformtest.h"
#include "ui/rulerbar.h"

namespace {

using transformtest::ExpectNear;

constexpr int kOutlineClass = kClassCadShape;
constexpr int kToolClass = kClassAddCadShapeTool;
constexpr int kCommandId = 1505;

// The object the test tool adds: its outline points in its own frame,
// placed by its matrix.
class OutlineObj : public Object {
 public:
  static constexpr int kClassId = kOutlineClass;
  OutlineObj(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kOutlineClass; }
  BoundingBox GetBounds() const override {
    BoundingBox box;
    for (const Point3& p : points) box.Extend(TransformCoord(p, matrix));
    return box;
  }
  Matrix4 GetMatrix() const override { return matrix; }
  void SetMatrix(const Matrix4& value) override { matrix = value; }
  void InitFromShape(const Shape& shape, int classId, PropRecordList*) override {
    shape.GetFirstCurvePoints(points);
    initValue = classId;
  }

  std::vector<Point3> points;
  bool closed = false;
  Matrix4 matrix = kIdentityMatrix;
  int initValue = -1;
};

// A member that needs three points; it records every creation asked for
// and the preview it was asked to build.
class TestShapeTool : public AddShapeTool {
 public:
  static constexpr int kClassId = kToolClass;
  TestShapeTool(int id, uint32_t serial) : AddShapeTool(id, serial) {}
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  void ShowOptions() override {}
  int GetObjectClassId() const override { return kOutlineClass; }
  PropRecordList* GetDefaultProps() override { return nullptr; }
  void SetCursor() override { SetAppCursor(kCursorAddObject); }
  uint32_t GetShapeFlags() override { return 0; }
  int GetNewPointCurveType() override { return newType; }
  bool UsesAngleConstraint() override { return angleConstraint; }
  void OnPointAdded() override { ++pointsAdded; }
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& types) override {
    previewPoints = points;
    previewTypes = types;
    std::vector<int32_t> kinds(types.begin(), types.end());
    shape.SetFromPoints(kIdentityMatrix, points, kinds, false);
  }
  void CreateObject(bool closed) override {
    asked.push_back({closed, points_.size()});
    if (points_.size() < 3) return;
    auto* object =
        static_cast<OutlineObj*>(ControlTable::Current()->CreateControl(kOutlineClass));
    object->points = points_;
    object->closed = closed;
    made = object;
    AddObject(object, kCommandId);
    ClearPoints();
  }

  struct Creation {
    bool closed;
    size_t points;
  };
  int newType = 0;
  bool angleConstraint = true;
  int pointsAdded = 0;
  std::vector<Creation> asked;
  OutlineObj* made = nullptr;
  std::vector<Point3> previewPoints;
  std::vector<int> previewTypes;
};

using tooltest::ScriptedAngleDistance;

class AddShapeToolTest : public transformtest::TransformToolTest {
 public:
  AddShapeToolTest() {
    registry.Register(&toolCreator_);
    registry.Register(&objectCreator_);
    std::vector<ControlCreator*> creators;
    AppendAddShapeToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddShapeToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  TestShapeTool* Start() { return Use<TestShapeTool>(kToolClass); }
  void MoveTo(const QPoint& p) { scene->OnMouseMove(p); }
  void LeftClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void RightClick(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnRButtonDown(p);
    scene->OnRButtonUp(p);
  }
  void Key(int key) {
    EXPECT_TRUE(scene->OnKeyDown(key));
    scene->OnKeyUp(key);
  }
  void NextFrame() { table.DeliverPostedEvents(); }
  // The ground point under the pixel (picked points lie at height 0).
  Point3 Ground(const QPoint& p) const {
    Point3 ground = TransformToolTest::Ground(p);
    ground.y = 0.0f;
    return ground;
  }
  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }
  bool RulersMeasuring() const { return view->GetHorizontalRuler()->IsMeasuring(); }

  // Three corners of a triangle well inside the view, in client pixels.
  const QPoint a{200, 150};
  const QPoint b{400, 150};
  const QPoint c{400, 350};

 private:
  ClassCreator<TestShapeTool> toolCreator_;
  ClassCreator<OutlineObj> objectCreator_;
};

TEST_F(AddShapeToolTest, IsTheSceneAddShapeToolAndStartsEmpty) {
  TestShapeTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(AsAddShapeTool(scene->Tools().GetTool()), tool);
  EXPECT_TRUE(tool->IsKindOf(kClassCreateTool));
  EXPECT_TRUE(tool->GetPoints().empty());
  // The move tool is no add-shape tool.
  scene->SetTool(kClassMoveTool);
  EXPECT_EQ(AsAddShapeTool(scene->Tools().GetTool()), nullptr);
}

TEST_F(AddShapeToolTest, EachClickIsIgnoredAddedOrClosesByItsPixelDistance) {
  // Screen pixels come back from the ground exactly, so the offsets below
  // are the pixel distances the tool measures.
  for (const QPoint& p : {a, b, c}) ASSERT_EQ(Screen(Ground(p)), p);

  struct Case {
    const char* name;
    std::vector<QPoint> before;  // points entered first
    QPoint click;
    bool right;
    size_t pointsAfter;
    std::vector<TestShapeTool::Creation> asked;
  };
  const std::vector<Case> cases = {
      // 15 pixels (9, 12) from the first of three points closes it there.
      {"close at 15", {a, b, c}, a + QPoint(9, 12), false, 0, {{true, 3}}},
      // 17 pixels (8, 15) away is a fourth point.
      {"add at 17", {a, b, c}, a + QPoint(8, 15), false, 4, {}},
      // Exactly 16 pixels is outside the closing distance.
      {"add at 16", {a, b, c}, a + QPoint(0, 16), false, 4, {}},
      // With two points the first cannot close: within 8 pixels ignored,
      // beyond that (but within 16) a third point.
      {"two points, 7 from first", {a, b}, a + QPoint(7, 0), false, 2, {}},
      {"two points, 12 from first", {a, b}, a + QPoint(12, 0), false, 3, {}},
      // Within 8 pixels of the last point: ignored; at 8 added.
      {"7 from last", {a, b}, b + QPoint(0, 7), false, 2, {}},
      {"8 from last", {a, b}, b + QPoint(0, 8), false, 3, {}},
      {"one point, 7 from it", {a}, a + QPoint(7, 0), false, 1, {}},
      // A right click adds its point and finishes open ...
      {"right click adds and ends", {a, b}, c, true, 0, {{false, 3}}},
      // ... also when its point is ignored on the last point.
      {"right click on the last", {a, b, c}, c, true, 0, {{false, 3}}},
      // Too few points: the member declines and drawing goes on.
      {"right click too few", {a}, b, true, 2, {{false, 2}}},
      // A right click near the first of three points closes it.
      {"right click on the first", {a, b, c}, a + QPoint(3, 0), true, 0, {{true, 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestShapeTool* tool = Start();
    for (const QPoint& p : k.before) LeftClick(p);
    ASSERT_EQ(tool->GetPoints().size(), k.before.size());
    ASSERT_TRUE(tool->asked.empty());
    if (k.right) {
      RightClick(k.click);
    } else {
      LeftClick(k.click);
    }
    EXPECT_EQ(tool->GetPoints().size(), k.pointsAfter);
    EXPECT_EQ(tool->GetCurveTypes().size(), tool->GetPoints().size());
    ASSERT_EQ(tool->asked.size(), k.asked.size());
    for (size_t i = 0; i < k.asked.size(); ++i) {
      EXPECT_EQ(tool->asked[i].closed, k.asked[i].closed);
      EXPECT_EQ(tool->asked[i].points, k.asked[i].points);
    }
    if (tool->made) {
      // The click that closed or ended the outline is not a point of it
      // unless it was added.
      EXPECT_EQ(tool->made->points.size(), k.asked.back().points);
      ExpectNear(tool->made->points.front(), Ground(a), 1e-3f);
    }
    scene->SetTool(kClassMoveTool);
    history.Clear();
  }
}

TEST_F(AddShapeToolTest, AFinishedOutlineIsOneUndoableAddition) {
  TestShapeTool* tool = Start();
  LeftClick(a);
  LeftClick(b);
  LeftClick(c);
  LeftClick(a + QPoint(2, 2));
  OutlineObj* object = tool->made;
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->closed);
  EXPECT_TRUE(InScene(object));
  EXPECT_TRUE(tool->GetPoints().empty());
  ASSERT_EQ(history.Count(), 1);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);

  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(InScene(object));
  ASSERT_TRUE(history.Redo());
  EXPECT_TRUE(InScene(object));
  ExpectNear(object->points[2], Ground(c), 1e-3f);
}

TEST_F(AddShapeToolTest, BackspaceDropsTheLastPoint) {
  TestShapeTool* tool = Start();
  // Without points only a redraw.
  view->UpdateTransforms();
  Key(kKeyBack);
  EXPECT_TRUE(tool->GetPoints().empty());
  EXPECT_TRUE(view->IsRedrawPending());

  tool->newType = 2;
  LeftClick(a);
  tool->newType = 1;
  LeftClick(b);
  Key(kKeyBack);
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_EQ(tool->GetCurveTypes(), std::vector<int>{2});
  Key(kKeyBack);
  EXPECT_TRUE(tool->GetPoints().empty());
  EXPECT_TRUE(tool->GetCurveTypes().empty());
  EXPECT_TRUE(tool->asked.empty());
  // The tool goes on: the next click is a new first point.
  LeftClick(c);
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  ExpectNear(tool->GetPoints()[0], Ground(c), 1e-3f);
  EXPECT_EQ(tool->pointsAdded, 3);
}

TEST_F(AddShapeToolTest, EnterAddsAPointByAngleAndDistance) {
  ScriptedAngleDistance entry;
  TestShapeTool* tool = Start();
  // Without a point there is nothing to measure from.
  Key(kKeyReturn);
  EXPECT_EQ(entry.asked, 0);

  LeftClick(a);
  const Point3 first = tool->GetPoints()[0];
  struct Case {
    float distance, degrees;
    Point3 offset;  // from the point before
  };
  const std::vector<Case> steps = {
      {120, 0, {0, 0, 120}},     // angle 0 runs along +z
      {120, 90, {120, 0, 0}},    // a quarter turn along +x
      {120, 180, {0, 0, -120}},
  };
  for (const Case& s : steps) {
    SCOPED_TRACE(s.degrees);
    const Point3 before = tool->GetPoints().back();
    entry.distance = s.distance;
    entry.angle = s.degrees;
    Key(kKeyReturn);
    ExpectNear(tool->GetPoints().back(), before + s.offset, 1e-3f);
    ExpectNear(tool->GetCurrentPoint(), before + s.offset, 1e-3f);
  }
  ASSERT_EQ(tool->GetPoints().size(), 4u);

  // Cancelled: nothing changes.
  entry.ok = false;
  Key(kKeyReturn);
  EXPECT_EQ(tool->GetPoints().size(), 4u);

  // An entry that ends on the first point closes the outline there.
  entry.ok = true;
  entry.angle = 270;
  Key(kKeyReturn);
  ASSERT_EQ(tool->asked.size(), 1u);
  EXPECT_TRUE(tool->asked[0].closed);
  ASSERT_NE(tool->made, nullptr);
  ASSERT_EQ(tool->made->points.size(), 4u);
  ExpectNear(tool->made->points[0], first, 1e-3f);
  ExpectNear(tool->made->points[1], first + Point3(0, 0, 120), 1e-3f);
  EXPECT_EQ(history.Count(), 1);
}

TEST_F(AddShapeToolTest, ShiftHoldsTheCursorToAxesAndDiagonalsFromTheLastPoint) {
  // Offsets in pixels: the top-down view keeps their ratios on the ground.
  struct Case {
    QPoint offset;
    bool diagonal;  // else onto the dominant axis
  };
  const std::vector<Case> cases = {
      {{20, 38}, true},    // (10, 19): diagonal
      {{20, 42}, false},   // (10, 21): axis
      {{-20, 38}, true},   // (-10, 19): diagonal to the other side
      {{38, -20}, true},   // x dominant, diagonal
      {{42, 20}, false},   // x dominant, axis
      {{0, 30}, false},    // straight stays straight
  };
  for (bool constrained : {true, false}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.offset.x() << "," << k.offset.y() << " constraint "
                                      << constrained);
      TestShapeTool* tool = Start();
      tool->angleConstraint = constrained;
      LeftClick(a);
      const Point3 last = tool->GetPoints()[0];
      SetKeyDown(kKeyShift, true);
      MoveTo(a + k.offset);
      const Point3 raw = Ground(a + k.offset);
      const Point3 d = tool->GetCurrentPoint() - last;
      const Point3 r = raw - last;
      if (!constrained) {
        ExpectNear(tool->GetCurrentPoint(), raw, 1e-3f);
      } else if (k.diagonal) {
        // The longer offset is kept, the shorter one becomes as long with
        // its own sign.
        const bool zLonger = std::fabs(r.z) >= std::fabs(r.x);
        const float length = zLonger ? std::fabs(r.z) : std::fabs(r.x);
        EXPECT_NEAR(std::fabs(d.x), length, 1e-3f);
        EXPECT_NEAR(std::fabs(d.z), length, 1e-3f);
        EXPECT_EQ(d.x > 0, r.x > 0);
        EXPECT_EQ(d.z > 0, r.z > 0);
      } else {
        const bool zLonger = std::fabs(r.z) >= std::fabs(r.x);
        EXPECT_NEAR(zLonger ? d.x : d.z, 0.0f, 1e-4f);
        EXPECT_NEAR(zLonger ? d.z : d.x, zLonger ? r.z : r.x, 1e-3f);
      }
      EXPECT_NEAR(d.y, 0.0f, 1e-4f);
      // The click lands where the preview showed.
      const Point3 shown = tool->GetCurrentPoint();
      scene->OnLButtonDown(a + k.offset);
      scene->OnLButtonUp(a + k.offset);
      ASSERT_EQ(tool->GetPoints().size(), 2u);
      ExpectNear(tool->GetPoints()[1], shown, 1e-3f);
      SetKeyDown(kKeyShift, false);
      scene->SetTool(kClassMoveTool);
    }
  }
}

TEST_F(AddShapeToolTest, TheFirstPointsEdgeOffersThePerpendicularAndEnteredPointsSnap) {
  transformtest::SegmentSnapper snapper(*view);
  settings.snapEnabled = true;
  // A segment along x through the lower part of the view.
  const Point3 left = Ground(QPoint(100, 400));
  const Point3 right = Ground(QPoint(540, 400));
  snapper.segment = std::make_pair(left, right);

  TestShapeTool* tool = Start();
  LeftClick(QPoint(320, 404));
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  // On the edge, square below the cursor (the top-down view keeps right
  // angles).
  ExpectNear(tool->GetPoints()[0], Ground(QPoint(320, 400)), 0.05f);
  EXPECT_EQ(tool->GetFirstPointSnap().kind, SnapKind::Edge);

  // Near the line through the first point square to the edge: the cursor
  // snaps onto it.
  MoveTo(QPoint(326, 250));
  EXPECT_EQ(snapper.last.kind, SnapKind::Perpendicular);
  ExpectNear(tool->GetCurrentPoint(), Ground(QPoint(320, 250)), 0.05f);

  // Backspace keeps the record, but without a point nothing is offered.
  Key(kKeyBack);
  EXPECT_EQ(tool->GetFirstPointSnap().kind, SnapKind::Edge);
  MoveTo(QPoint(326, 250));
  EXPECT_EQ(snapper.last.kind, 0);

  // A first point off the edge replaces the record.
  LeftClick(a);
  EXPECT_EQ(tool->GetFirstPointSnap().kind, 0);

  // The entered points are snap candidates from three on.
  LeftClick(b);
  MoveTo(b + QPoint(0, 30));  // not near the edge or the points
  MoveTo(a + QPoint(5, 5));
  EXPECT_EQ(snapper.last.kind, 0) << "two points offer nothing";
  LeftClick(c);
  MoveTo(b + QPoint(5, 5));
  EXPECT_EQ(snapper.last.kind, SnapKind::Point);
  ExpectNear(tool->GetCurrentPoint(), tool->GetPoints()[1], 1e-3f);
}

TEST_F(AddShapeToolTest, TheRulersMeasureFromTheLastPointToTheCursor) {
  TestShapeTool* tool = Start();
  tool->Update();
  EXPECT_FALSE(RulersMeasuring());
  LeftClick(a);
  MoveTo(b);
  tool->Update();
  EXPECT_TRUE(RulersMeasuring());
  Key(kKeyBack);
  tool->Update();
  EXPECT_FALSE(RulersMeasuring());

  // The tool's end removes the marks.
  LeftClick(a);
  tool->Update();
  ASSERT_TRUE(RulersMeasuring());
  Key(kKeyEscape);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  EXPECT_FALSE(RulersMeasuring());

  // The 3-D view has no rulers to mark.
  view->SetActiveSlot(View::kSlotPerspective, true);
  tool = Start();
  LeftClick(a);
  tool->Update();
  EXPECT_FALSE(RulersMeasuring());
}

TEST_F(AddShapeToolTest, TheLastPointFollowsTheOptionsAndThePreviewEndsAtTheCursor) {
  TestShapeTool* tool = Start();
  tool->newType = 0;
  LeftClick(a);
  LeftClick(b);
  tool->newType = 2;
  tool->Update();
  EXPECT_EQ(tool->GetCurveTypes(), (std::vector<int>{0, 2}));

  MoveTo(c);
  RenderContext context;
  tool->Draw(&context);
  ASSERT_EQ(tool->previewPoints.size(), 3u);
  ExpectNear(tool->previewPoints[2], Ground(c), 1e-3f);
  EXPECT_EQ(tool->previewTypes, (std::vector<int>{0, 2, 2}));
  // The help bar shows the tool's help text.
  QString expected;
  tool->ShowHelpText(expected);
  EXPECT_EQ(help.text, expected);
}

TEST_F(AddShapeToolTest, ALoadedOutlineLandsOnTheGroundInView) {
  struct Case {
    const char* name;
    Point3 offset;     // where the outline lies
    bool keepsPlace;   // it is in view: only its height goes
  };
  const std::vector<Case> cases = {
      {"in view", {590, 30, 610}, true},
      {"far away", {5000, 30, 5000}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestShapeTool* tool = Start();
    LeftClick(a);  // drawing had begun
    Shape shape;
    shape.SetFromPoints(kIdentityMatrix,
                        {k.offset, k.offset + Point3(20, 0, 0), k.offset + Point3(20, 0, 20)},
                        {0, 0, 0}, true);
    tool->CreateFromShape(shape, kOutlineClass);
    EXPECT_TRUE(tool->GetPoints().empty());
    std::vector<Object*> selected;
    scene->CollectSelected(selected, false);
    ASSERT_EQ(selected.size(), 1u);
    auto* object = static_cast<OutlineObj*>(selected[0]);
    EXPECT_EQ(object->initValue, kOutlineClass);
    Point3 centre;
    object->GetCenter(centre);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    if (k.keepsPlace) {
      EXPECT_NEAR(centre.x, k.offset.x + 10, 1e-3f);
      EXPECT_NEAR(centre.z, k.offset.z + 10, 1e-3f);
    } else {
      const Point3 middle = Ground(QPoint(transformtest::kWidth / 2, transformtest::kHeight / 2));
      EXPECT_NEAR(centre.x, middle.x, 1.0f);
      EXPECT_NEAR(centre.z, middle.z, 1.0f);
    }
    ASSERT_GE(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(InScene(object));
    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(InScene(object));
    NextFrame();
    history.Clear();
  }
}

}  // namespace
