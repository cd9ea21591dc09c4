// The corner tools: rounding and bevelling a square outline by drag and by
// Enter, the radius handles of rounded corners, Escape, corners that cannot
// take the distance, objects that refuse the change, and the command's undo
// and redo (attached objects included).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/filletcmd.h"
#include "geometry/shape.h"
#include "tools/fillettool.h"
#include "tools/toolhooks.h"
#include "tools/tooldialogs.h"
#include "transformtest.h"

namespace {

using transformtest::TransformToolTest;

// Something standing on an outline object (stairs on a deck): its place is
// its matrix.
class Stairs : public Object {
 public:
  static constexpr int kClassId = kClassDeckStairs;
  Stairs(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(1, 1, 1)}; }
  Matrix4 GetMatrix() const override { return matrix; }
  void SetMatrix(const Matrix4& value) override { matrix = value; }
  Matrix4 matrix = kIdentityMatrix;
};

// A closed outline object. When its update ends it rebuilds its outline and
// places its stairs at its first point, as a host does on every rebuild.
class Outline : public transformtest::OutlineObject<kClassDeck> {
 public:
  using OutlineObject::OutlineObject;
  bool CanFillet() const override { return canFillet; }
  bool CanChamfer() const override { return canChamfer; }
  void TransferAttached(std::vector<Object*>& targets, int index) override {
    if (index == -1 && stairs) targets.push_back(stairs);
  }
  void BeginUpdate(int kind) override {
    Object::BeginUpdate(kind);
    kinds.push_back(kind);
  }
  int EndUpdate() override {
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    const int count = Object::EndUpdate();
    if (count == 0 && stairs) {
      const Point3 p = shape.curves[0]->points.front().position;
      stairs->matrix = Matrix4::Translation(p.x, p.y, p.z);
    }
    return count;
  }
  std::vector<Point3> Points() const {
    std::vector<Point3> out;
    for (const CurvePoint& p : shape.curves[0]->points) out.push_back(p.position);
    return out;
  }

  bool canFillet = true;
  bool canChamfer = true;
  Stairs* stairs = nullptr;
  std::vector<int> kinds;
};

class EntryAnswers : public ToolEntryDialogs {
 public:
  EntryAnswers() { previous_ = SetToolEntryDialogs(this); }
  ~EntryAnswers() override { SetToolEntryDialogs(previous_); }
  bool AskAngleDistance(float&, float&) override { return false; }
  bool AskFilletDistance(bool bevel, float& inches) override {
    ++asked;
    askedBevel = bevel;
    inches = distance;
    return ok;
  }
  bool AskOverlayDistance(float, float&) override { return false; }
  bool EditViewpoints() override { return false; }

  bool ok = true;
  float distance = 12.0f;
  int asked = 0;
  bool askedBevel = false;

 private:
  ToolEntryDialogs* previous_ = nullptr;
};

// The corners of the square, in outline order.
constexpr float kLow = 440.0f;
constexpr float kHigh = 760.0f;
const std::vector<Point3> kSquare = {
    {kLow, 0, kLow}, {kLow, 0, kHigh}, {kHigh, 0, kHigh}, {kHigh, 0, kLow}};

// The closed outline runs through the expected points in order, starting
// anywhere and in either direction.
void ExpectSameLoop(std::vector<Point3> actual, const std::vector<Point3>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t shift = 0; shift < actual.size(); ++shift) {
      bool same = true;
      for (size_t i = 0; i < actual.size() && same; ++i) {
        same = actual[(i + shift) % actual.size()].Distance(expected[i]) < 0.001f;
      }
      if (same) return;
    }
    std::reverse(actual.begin(), actual.end());
  }
  ADD_FAILURE() << "the outline does not run through the expected points";
}

void ExpectSamePoints(const std::vector<Point3>& actual, const std::vector<Point3>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    transformtest::ExpectNear(actual[i], expected[i], 0.001f);
  }
}

class FilletToolTest : public TransformToolTest {
 public:
  FilletToolTest() {
    registry.Register(&outlineCreator);
    registry.Register(&stairsCreator);
    std::vector<ControlCreator*> tools;
    AppendFilletToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    InstallToolHooks();
    outline = static_cast<Outline*>(table.CreateControl(Outline::kClassId));
    outline->shape.SetFromPoints(kIdentityMatrix, kSquare, {}, true);
    outline->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    scene->AddObject(outline, true);
    outline->Select(true);
    scene->Flags().SetSubObjectMode(true);
  }
  ~FilletToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  // A fresh tool of the class over an empty history.
  FilletTool* Start(int classId) {
    history.Clear();
    scene->Tools().DestroyTool();
    tool = Use<FilletTool>(classId);
    return tool;
  }
  void Reset(const std::vector<Point3>& points) {
    outline->shape.SetFromPoints(kIdentityMatrix, points, {}, true);
    outline->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
  }
  // The index of the outline point nearest to the position.
  int IndexNear(const Point3& position) const {
    const std::vector<Point3> points = outline->Points();
    int best = 0;
    for (int i = 1; i < static_cast<int>(points.size()); ++i) {
      if (points[static_cast<size_t>(i)].Distance(position) <
          points[static_cast<size_t>(best)].Distance(position)) {
        best = i;
      }
    }
    return best;
  }
  void SelectAt(const std::vector<Point3>& positions) {
    std::vector<int> indices;
    for (const Point3& p : positions) indices.push_back(IndexNear(p));
    SelectOnly(indices);
  }
  int32_t Id(int index) const { return MakeSubObjectId(0, 0, index); }
  void SelectOnly(const std::vector<int>& indices) {
    scene->Selection().DeselectSubObjects(nullptr);
    for (int i : indices) outline->SelectSubObject(Id(i), true);
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(outline->Points().size()); ++i) {
      if (outline->IsSubObjectSelected(Id(i))) out.push_back(i);
    }
    return out;
  }
  std::vector<ArcRecord> Arcs() const {
    std::vector<ArcRecord> arcs;
    CollectObjectArcs(*outline, arcs);
    return arcs;
  }
  // Enter through the scene; whether the tool took it.
  bool PressEnter() {
    const bool taken = scene->OnKeyDown(kKeyReturn);
    scene->OnKeyUp(kKeyReturn);
    return taken;
  }
  // A press, moves through the listed x offsets (pixels) and the release.
  void DragRight(const QPoint& from, const std::vector<int>& offsets) {
    EXPECT_TRUE(scene->OnLButtonDown(from));
    for (int dx : offsets) scene->OnMouseMove(from + QPoint(dx, 0));
    EXPECT_TRUE(scene->OnLButtonUp(from + QPoint(offsets.back(), 0)));
  }
  // The outline is back as built, and comes again on redo.
  void ExpectUndoRedo(const std::vector<Point3>& before, const std::vector<Point3>& after) {
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    ExpectSamePoints(outline->Points(), before);
    history.Redo();
    ExpectSamePoints(outline->Points(), after);
  }

  ClassCreator<Outline> outlineCreator;
  ClassCreator<Stairs> stairsCreator;
  EntryAnswers answers;
  Outline* outline = nullptr;
  FilletTool* tool = nullptr;
};

// The arc of a corner rounded with radius r: tangent points on both legs at
// r from the corner, the middle point on the bisector, the centre inside.
TEST_F(FilletToolTest, EnterRoundsOrBevelsTheSelectedCornerOfTheSquare) {
  const float r = 12.0f;
  const float m = r - r / std::sqrt(2.0f);  // the arc's middle, off the corner
  struct Case {
    const char* name;
    int toolClass;
    std::vector<Point3> expected;
    QString undoName;
  };
  const std::vector<Case> cases = {
      {"fillet",
       kClassFilletTool,
       {{kLow + r, 0, kLow}, {kLow + m, 0, kLow + m}, {kLow, 0, kLow + r}, kSquare[1], kSquare[2],
        kSquare[3]},
       QStringLiteral("Round Corners")},
      {"chamfer",
       kClassChamferTool,
       {{kLow + r, 0, kLow}, {kLow, 0, kLow + r}, kSquare[1], kSquare[2], kSquare[3]},
       QStringLiteral("Bevel Corners")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kSquare);
    const std::vector<Point3> before = outline->Points();
    Start(c.toolClass);
    SelectAt({kSquare[0]});
    answers.distance = r;
    PressEnter();
    EXPECT_EQ(answers.askedBevel, c.toolClass == kClassChamferTool);
    ExpectSameLoop(outline->Points(), c.expected);
    EXPECT_EQ(history.GetUndoName(), c.undoName);
    EXPECT_EQ(outline->kinds.back(), FilletCmd::kUpdateKind);
    EXPECT_EQ(outline->GetUpdateCount(), 0);

    const std::vector<ArcRecord> arcs = Arcs();
    if (c.toolClass == kClassFilletTool) {
      ASSERT_EQ(arcs.size(), 1u);
      EXPECT_NEAR(arcs[0].radius, r, 0.01f);
      transformtest::ExpectNear(arcs[0].centre, Point3(kLow + r, 0, kLow + r), 0.01f);
      EXPECT_EQ(arcs[0].ids.size(), 3u);
      // The tool shows it too.
      EXPECT_EQ(tool->Arcs().size(), 1u);
    } else {
      EXPECT_TRUE(arcs.empty());
      EXPECT_TRUE(tool->Arcs().empty()) << "the chamfer tool shows no radii";
    }
    ExpectUndoRedo(before, outline->Points());
  }
}

TEST_F(FilletToolTest, DragRadiusIsHalfThePixelsRoundedAwayFromZero) {
  struct Case {
    const char* name;
    std::vector<int> offsets;  // the moves, pixels right of the press
    float radius;              // 0: the outline as it was
  };
  const std::vector<Case> cases = {
      {"20 pixels", {5, 10, 15, 20}, 10.0f},
      {"21 pixels", {7, 14, 21}, 11.0f},
      {"out and back to 1 pixel", {15, 30, 1}, 1.0f},
      {"out and back to the press", {15, 30, 0}, 0.0f},
      {"left of the press on a plain corner", {-10, -20}, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kSquare);
    Start(kClassFilletTool);
    SelectAt({kSquare[0], kSquare[2]});
    const std::vector<Point3> before = outline->Points();
    DragRight(Screen(kSquare[0]), c.offsets);
    EXPECT_EQ(outline->GetUpdateCount(), 0);
    EXPECT_FALSE(tool->IsRadiusDragging());
    EXPECT_EQ(outline->kinds.front(), FilletTool::kDragUpdateKind);
    if (c.radius == 0.0f) {
      ExpectSamePoints(outline->Points(), before);
      continue;
    }
    // Both selected corners, each with its arc's ends r from the corner on
    // both legs (a right angle sets back by the radius).
    EXPECT_EQ(outline->Points().size(), 8u);
    const float r = c.radius;
    for (const Point3& end : {Point3(kLow + r, 0, kLow), Point3(kLow, 0, kLow + r),
                              Point3(kHigh - r, 0, kHigh), Point3(kHigh, 0, kHigh - r)}) {
      EXPECT_LT(outline->Points()[static_cast<size_t>(IndexNear(end))].Distance(end), 0.001f)
          << end.x << ", " << end.z;
    }
    // One drag, one command: undo gives back the square exactly.
    ExpectUndoRedo(before, outline->Points());
    history.Undo();
    EXPECT_FALSE(history.CanUndo());
  }
}

TEST_F(FilletToolTest, DraggingAnExistingRoundingChangesItsRadiusByTheAmount) {
  Start(kClassFilletTool);
  SelectAt({kSquare[0]});
  answers.distance = 12.0f;
  PressEnter();
  const std::vector<ArcRecord> arcs = Arcs();
  ASSERT_EQ(arcs.size(), 1u);
  // The arc's points stay selected after the rounding; grab its middle.
  EXPECT_EQ(Selected().size(), 3u);
  Point3 middle;
  outline->GetSubObjectPosition(middle, arcs[0].id);
  const std::vector<Point3> rounded = outline->Points();

  struct Case {
    std::vector<int> offsets;
    float radius;
  };
  for (const Case& c : std::vector<Case>{{{10, 20}, 22.0f}, {{-6, -12}, 6.0f}}) {
    SCOPED_TRACE(c.radius);
    DragRight(Screen(middle), c.offsets);
    const std::vector<ArcRecord> after = Arcs();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0].radius, c.radius, 0.01f);
    ExpectUndoRedo(rounded, outline->Points());
    history.Undo();
  }
}

TEST_F(FilletToolTest, EnterSetsTheRadiusOfRoundedAndPlainCornersAlike) {
  Start(kClassFilletTool);
  SelectAt({kSquare[0]});
  answers.distance = 30.0f;
  PressEnter();
  // The rounded corner's points stay selected; the far corner joins them.
  outline->SelectSubObject(Id(IndexNear(kSquare[2])), true);
  answers.distance = 12.0f;
  PressEnter();
  const std::vector<ArcRecord> arcs = Arcs();
  ASSERT_EQ(arcs.size(), 2u);
  for (const ArcRecord& arc : arcs) EXPECT_NEAR(arc.radius, 12.0f, 0.01f);
}

TEST_F(FilletToolTest, CornersThatCannotTakeTheDistanceTakeWhatFits) {
  // A 100-inch square, every corner asked for 80: neighbouring corners
  // share their side, so each gets half of it.
  const std::vector<Point3> small = {
      {500, 0, 500}, {500, 0, 600}, {600, 0, 600}, {600, 0, 500}};
  const std::vector<Point3> middles = {
      {500, 0, 550}, {550, 0, 600}, {600, 0, 550}, {550, 0, 500}};
  for (int toolClass : {kClassFilletTool, kClassChamferTool}) {
    SCOPED_TRACE(toolClass);
    Reset(small);
    const std::vector<Point3> before = outline->Points();
    Start(toolClass);
    SelectAt(small);
    answers.distance = 80.0f;
    PressEnter();
    // The fillet makes the inscribed circle, the bevels meet in the middle
    // of each side: either way the points are the middles of the sides.
    ExpectSameLoop(outline->Points(), middles);
    const std::vector<ArcRecord> arcs = Arcs();
    if (toolClass == kClassFilletTool) {
      ASSERT_EQ(arcs.size(), 1u);
      EXPECT_NEAR(arcs[0].radius, 50.0f, 0.5f);
    } else {
      EXPECT_TRUE(arcs.empty());
    }
    ExpectUndoRedo(before, outline->Points());
  }
}

TEST_F(FilletToolTest, EscapeDuringADragPutsTheOutlineBackAndRecordsNothing) {
  Start(kClassFilletTool);
  SelectAt({kSquare[1]});
  scene->ClearModified();
  const std::vector<Point3> before = outline->Points();
  const QPoint press = Screen(kSquare[1]);
  EXPECT_TRUE(scene->OnLButtonDown(press));
  scene->OnMouseMove(press + QPoint(20, 0));
  ASSERT_TRUE(tool->IsRadiusDragging());
  EXPECT_EQ(outline->Points().size(), 6u) << "the drag shows live";
  EXPECT_GT(outline->GetUpdateCount(), 0);
  scene->Update();
  EXPECT_EQ(tool->Arcs().size(), 1u) << "the radius display follows the drag";
  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  scene->OnKeyUp(kKeyEscape);
  scene->OnLButtonUp(press + QPoint(20, 0));
  ExpectSamePoints(outline->Points(), before);
  EXPECT_EQ(outline->GetUpdateCount(), 0);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(scene->IsModified());
  EXPECT_TRUE(tool->Arcs().empty());
  table.DeliverPostedEvents();
  EXPECT_EQ(scene->Tools().GetTool(), tool) << "an abandoned drag keeps the tool";
}

TEST_F(FilletToolTest, LeavingTheToolDuringADragPutsTheOutlineBack) {
  Start(kClassFilletTool);
  SelectAt({kSquare[1]});
  const std::vector<Point3> before = outline->Points();
  const QPoint press = Screen(kSquare[1]);
  EXPECT_TRUE(scene->OnLButtonDown(press));
  scene->OnMouseMove(press + QPoint(20, 0));
  ASSERT_TRUE(tool->IsRadiusDragging());
  EXPECT_FALSE(scene->Flags().ShowTangentHandles());
  scene->SetTool(kClassMoveTool);
  ExpectSamePoints(outline->Points(), before);
  EXPECT_EQ(outline->GetUpdateCount(), 0);
  EXPECT_TRUE(scene->Flags().ShowTangentHandles());
}

// Corner 0 rounded with 60: its radius handle lies 60 to the right of the
// arc's centre, inside the square and well away from every point.
class FilletHandleTest : public FilletToolTest {
 public:
  FilletHandleTest() {
    SelectAt({kSquare[0]});
    SetShapeFilleted(*outline, outline->shape, kRadius, false, false);
    outline->EndUpdate();
    const std::vector<ArcRecord> arcs = Arcs();
    EXPECT_EQ(arcs.size(), 1u);
    if (arcs.empty()) return;
    arc = arcs[0];
    handle = Screen(arc.centre + Point3(kRadius, 0.0f, 0.0f));
  }
  static constexpr float kRadius = 60.0f;
  ArcRecord arc;
  QPoint handle;
};

TEST_F(FilletHandleTest, PressOnARadiusHandleTakesTheArcsPoints) {
  ASSERT_EQ(arc.ids.size(), 3u);
  std::vector<int> arcPoints;
  for (int32_t id : arc.ids) arcPoints.push_back(id & 0xFFFF);
  std::sort(arcPoints.begin(), arcPoints.end());
  const int far = IndexNear(kSquare[2]);
  const int middle = arc.id & 0xFFFF;
  struct Case {
    const char* name;
    std::vector<int> before;
    int key;
    std::vector<int> after;
    bool selectionStep;
  };
  std::vector<int> withFar = arcPoints;
  withFar.push_back(far);
  std::sort(withFar.begin(), withFar.end());
  const std::vector<Case> cases = {
      {"replaces the selection", {far}, 0, arcPoints, true},
      {"adds with shift", {far}, kKeyShift, withFar, true},
      {"one of them selected: no change", {middle}, 0, {middle}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(kClassFilletTool);
    ASSERT_EQ(tool->Arcs().size(), 1u);
    EXPECT_EQ(tool->PickArcHandle(handle), 0);
    EXPECT_EQ(tool->PickArcHandle(handle + QPoint(12, 0)), -1);
    SelectOnly(c.before);
    if (c.key) SetKeyDown(c.key, true);
    EXPECT_TRUE(scene->OnLButtonDown(handle));
    if (c.key) SetKeyDown(c.key, false);
    EXPECT_EQ(Selected(), c.after);
    // The drag changes that corner's radius.
    scene->OnMouseMove(handle + QPoint(10, 0));
    scene->OnMouseMove(handle + QPoint(20, 0));
    EXPECT_TRUE(scene->OnLButtonUp(handle + QPoint(20, 0)));
    // With Shift the far corner was selected too, and is rounded as well.
    const std::vector<ArcRecord> after = Arcs();
    ASSERT_EQ(after.size(), c.after.size() > 3 ? 2u : 1u);
    const ArcRecord& grown = *std::min_element(
        after.begin(), after.end(), [](const ArcRecord& a, const ArcRecord& b) {
          return a.centre.Distance(kSquare[0]) < b.centre.Distance(kSquare[0]);
        });
    EXPECT_NEAR(grown.radius, kRadius + 10.0f, 0.01f);
    // Undo the radius, then the selection step when there was one.
    history.Undo();
    ASSERT_EQ(Arcs().size(), 1u);
    EXPECT_NEAR(Arcs()[0].radius, kRadius, 0.01f);
    EXPECT_EQ(history.CanUndo(), c.selectionStep);
    if (c.selectionStep) history.Undo();
    EXPECT_EQ(Selected(), c.before);
  }
}

TEST_F(FilletHandleTest, TheChamferToolShowsNoRadiiAndIgnoresTheirHandles) {
  Start(kClassChamferTool);
  EXPECT_TRUE(tool->Arcs().empty());
  EXPECT_EQ(tool->PickArcHandle(handle), -1);
}

TEST_F(FilletToolTest, ObjectsThatRefuseTheChangeOnlyGetTheirPointsSelected) {
  struct Case {
    const char* name;
    int toolClass;
    bool canFillet, canChamfer;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"fillet refused", kClassFilletTool, false, true, false},
      {"chamfer refused", kClassChamferTool, true, false, false},
      {"bevelled though it cannot be rounded", kClassChamferTool, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(kSquare);
    outline->canFillet = c.canFillet;
    outline->canChamfer = c.canChamfer;
    Start(c.toolClass);
    EXPECT_EQ(tool->IsAllowed(), c.allowed);
    SelectAt({kSquare[0]});
    DragRight(Screen(kSquare[0]), {10, 20});
    EXPECT_EQ(outline->Points().size(), c.allowed ? 5u : 4u);
    answers.asked = 0;
    EXPECT_EQ(PressEnter(), c.allowed);
    EXPECT_EQ(answers.asked, c.allowed ? 1 : 0);
  }
}

TEST_F(FilletToolTest, EnterChangesNothingWhenTheEntryIsCancelledOrNothingIsSelected) {
  struct Case {
    const char* name;
    bool ok;
    bool select;
    int asked;
  };
  const std::vector<Case> cases = {
      {"cancelled", false, true, 1},
      {"no point selected", true, false, 0},
  };
  const std::vector<Point3> before = outline->Points();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(kClassFilletTool);
    SelectOnly(c.select ? std::vector<int>{0} : std::vector<int>{});
    answers.ok = c.ok;
    answers.asked = 0;
    PressEnter();
    EXPECT_EQ(answers.asked, c.asked);
    ExpectSamePoints(outline->Points(), before);
    EXPECT_FALSE(history.CanUndo());
  }
  // Without entry dialogs Enter does nothing either.
  answers.ok = true;
  SetToolEntryDialogs(nullptr);
  SelectOnly({0});
  PressEnter();
  SetToolEntryDialogs(&answers);
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(FilletToolTest, UndoPutsAttachedObjectsBackAndSkipsDeletedObjects) {
  auto* stairs = static_cast<Stairs*>(table.CreateControl(Stairs::kClassId));
  scene->AddObject(stairs, true);
  const Matrix4 placed = Matrix4::Translation(kLow, 0.0f, 600.0f);
  stairs->matrix = placed;
  outline->stairs = stairs;
  Start(kClassFilletTool);
  SelectAt({kSquare[0]});
  DragRight(Screen(kSquare[0]), {10, 20, 40});
  ASSERT_TRUE(history.CanUndo());
  ASSERT_EQ(tool->Backups().size(), 0u) << "the command took them";
  history.Undo();
  transformtest::ExpectMatrixEq(stairs->matrix, placed, 0.0001f);
  history.Redo();
  transformtest::ExpectMatrixEq(stairs->matrix, placed, 0.0001f);

  // Objects gone since the command was recorded are left alone.
  outline->stairs = nullptr;
  scene->DeleteObject(outline, true);
  scene->DeleteObject(stairs, true);
  table.ProcessControlDeletions();
  outline = nullptr;
  history.Undo();
  history.Redo();
}

}  // namespace
