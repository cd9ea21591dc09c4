// The resize overlay tool and its command: the two measuring points, the
// typed distance scaling every selected overlay within its size range, the
// dialog's answers, the point entry rules and the perpendicular snap from
// the first point's edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cformat.h"
#include "render/snapquery.h"
#include "tools/resizeoverlaytool.h"
#include "tools/tooldialogs.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

using transformtest::ExpectNear;

// An overlay keeping its plan width and length in its properties; counts
// its rebuilds (an update bracket closing, or a property set outside one).
class FakeOverlay : public Object {
 public:
  FakeOverlay(int id, uint32_t serial, int classId) : Object(id, serial), classId_(classId) {
    SetFlags(kObjectUser, true);
  }
  int GetClassId() const override { return classId_; }
  BoundingBox GetBounds() const override {
    return {Point3(0, 0, 0), Point3(width, 0, length)};
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void GetProp(int id, QString& out, BlobList*) const override {
    if (id == kOverlayWidthProp) out = platform::CFormat("%f", width);
    if (id == kOverlayLengthProp) out = platform::CFormat("%f", length);
  }
  void SetProp(int id, const QString& text, const BlobList*) override {
    const float value = static_cast<float>(platform::ParseCDouble(text));
    if (id == kOverlayWidthProp) width = value;
    if (id == kOverlayLengthProp) length = value;
    if (!IsUpdating()) ++rebuilds;
  }
  int EndUpdate() override {
    const int count = Object::EndUpdate();
    if (count == 0) ++rebuilds;
    return count;
  }

  float width = 0.0f;
  float length = 0.0f;
  int rebuilds = 0;

 private:
  int classId_;
};

class ScriptedDialogs : public ToolEntryDialogs {
 public:
  ScriptedDialogs() { previous_ = SetToolEntryDialogs(this); }
  ~ScriptedDialogs() override { SetToolEntryDialogs(previous_); }
  bool AskAngleDistance(float& inches, float& degrees) override {
    ++anglesAsked;
    inches = distance;
    degrees = angle;
    return ok;
  }
  bool AskFilletDistance(bool, float&) override { return false; }
  bool AskOverlayDistance(float shown, float& inches) override {
    measured.push_back(shown);
    inches = typed;
    return overlayOk;
  }
  bool EditViewpoints() override { return false; }

  bool ok = true;         // the angle and distance entry
  bool overlayOk = true;  // the overlay distance
  float distance = 0.0f;
  float angle = 0.0f;
  float typed = 0.0f;
  int anglesAsked = 0;
  std::vector<float> measured;

 private:
  ToolEntryDialogs* previous_ = nullptr;
};

class ResizeOverlayToolTest : public transformtest::TransformToolTest {
 public:
  ResizeOverlayToolTest() {
    registry.Register(&overlayCreator_);
    registry.Register(&regionCreator_);
    std::vector<ControlCreator*> tools;
    AppendResizeOverlayToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    InstallToolHooks();
  }
  ~ResizeOverlayToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  FakeOverlay* AddOverlay(float width, float length, int classId = kClassOverlay) {
    auto* overlay = static_cast<FakeOverlay*>(table.CreateControl(classId));
    overlay->width = width;
    overlay->length = length;
    scene->AddObject(overlay, true);
    overlay->Select(true);
    return overlay;
  }
  ResizeOverlayTool* Start() { return Use<ResizeOverlayTool>(kClassResizeOverlayTool); }
  void ClickAt(const QPoint& p) {
    scene->OnMouseMove(p);
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  void ClickAt(const Point3& ground) { ClickAt(Screen(ground)); }
  void Key(int key) {
    EXPECT_TRUE(scene->OnKeyDown(key));
    scene->OnKeyUp(key);
  }
  // The first point by a click, the second exactly `distance` further
  // along +x through Enter.
  void MeasureAlongX(float distance) {
    ClickAt(Point3(500, 0, 600));
    dialogs.distance = distance;
    dialogs.angle = 90.0f;
    Key(kKeyReturn);
  }
  void NextFrame() { table.DeliverPostedEvents(); }

  ScriptedDialogs dialogs;

 private:
  ClassIdCreator<FakeOverlay> overlayCreator_{kClassOverlay};
  ClassIdCreator<FakeOverlay> regionCreator_{kClassRegion};
};

TEST_F(ResizeOverlayToolTest, TheTypedDistanceScalesEverySelectedOverlayAsOneStep) {
  FakeOverlay* a = AddOverlay(400, 300);
  FakeOverlay* b = AddOverlay(1200, 24);
  FakeOverlay* region = AddOverlay(500, 500, kClassRegion);  // not an overlay
  ResizeOverlayTool* tool = Start();
  std::vector<Object*> targets = tool->GetTargets();
  std::sort(targets.begin(), targets.end());
  std::vector<Object*> expected{a, b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);
  dialogs.typed = 200.0f;
  MeasureAlongX(100.0f);

  ASSERT_EQ(dialogs.measured.size(), 1u);
  EXPECT_NEAR(dialogs.measured[0], 100.0f, 1e-3f);
  EXPECT_NEAR(a->width, 800.0f, 1e-2f);
  EXPECT_NEAR(a->length, 600.0f, 1e-2f);
  EXPECT_NEAR(b->width, 2400.0f, 1e-2f);
  EXPECT_NEAR(b->length, 48.0f, 1e-2f);
  EXPECT_EQ(region->width, 500.0f);
  // Both dimensions in one rebuild.
  EXPECT_EQ(a->rebuilds, 1);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(ResizeOverlayCmd::kNameId));

  ASSERT_TRUE(history.Undo());
  EXPECT_NEAR(a->width, 400.0f, 1e-2f);
  EXPECT_NEAR(b->length, 24.0f, 1e-2f);
  ASSERT_TRUE(history.Redo());
  EXPECT_NEAR(a->length, 600.0f, 1e-2f);

  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

TEST_F(ResizeOverlayToolTest, CommandScalesWithinTheOverlaySizeRange) {
  struct Case {
    std::pair<float, float> before;
    float typed, measured;
    std::pair<float, float> after;
  };
  const std::vector<Case> cases = {
      {{100, 50}, 300, 100, {300, 150}},
      // Held to the range 12..18000.
      {{100, 50}, 10, 100, {12, 12}},
      {{9000, 600}, 300, 100, {18000, 1800}},
      // A measured distance of (almost) nothing counts as 1.
      {{100, 50}, 2, 0.000001f, {200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " / " << c.measured);
    FakeOverlay* overlay = AddOverlay(c.before.first, c.before.second);
    history.Execute(std::make_unique<ResizeOverlayCmd>(std::vector<Object*>{overlay}, c.typed,
                                                       c.measured));
    EXPECT_NEAR(overlay->width, c.after.first, 1e-2f);
    EXPECT_NEAR(overlay->length, c.after.second, 1e-2f);
    ASSERT_TRUE(history.Undo());
    EXPECT_NEAR(overlay->width, c.before.first, 1e-2f);
    EXPECT_NEAR(overlay->length, c.before.second, 1e-2f);
    ASSERT_TRUE(history.Redo());
    EXPECT_NEAR(overlay->width, c.after.first, 1e-2f);
    overlay->Select(false);
  }
}

TEST_F(ResizeOverlayToolTest, TheToolEndsAfterTheDialogWhateverItsAnswer) {
  struct Case {
    const char* name;
    bool withOverlay;
    bool ok;
    float typed;
    int commands;
  };
  const std::vector<Case> cases = {
      {"cancelled", true, false, 200, 0},
      {"nothing typed", true, true, 0, 0},
      // The dialog still opens; the step changes nothing.
      {"no overlay", false, true, 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    FakeOverlay* overlay = c.withOverlay ? AddOverlay(400, 300) : nullptr;
    dialogs.overlayOk = c.ok;
    dialogs.typed = c.typed;
    dialogs.measured.clear();
    Start();
    MeasureAlongX(100.0f);
    EXPECT_EQ(dialogs.measured.size(), 1u);
    EXPECT_EQ(history.Count(), c.commands);
    if (overlay) {
      EXPECT_EQ(overlay->width, 400.0f);
      overlay->Select(false);
    }
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  }
}

TEST_F(ResizeOverlayToolTest, WithoutADialogNothingIsRecordedAndTheToolEnds) {
  ToolEntryDialogs* previous = SetToolEntryDialogs(nullptr);
  FakeOverlay* overlay = AddOverlay(400, 300);
  ResizeOverlayTool* tool = Start();
  ClickAt(Point3(500, 0, 600));
  // Enter asks nothing and adds nothing.
  Key(kKeyReturn);
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  ClickAt(Point3(700, 0, 600));
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(overlay->width, 400.0f);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  SetToolEntryDialogs(previous);
}

TEST_F(ResizeOverlayToolTest, PointEntryRules) {
  AddOverlay(400, 300);
  ResizeOverlayTool* tool = Start();
  // Enter without a point does nothing.
  Key(kKeyReturn);
  EXPECT_EQ(dialogs.anglesAsked, 0);
  ClickAt(Point3(600, 0, 600));
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  // A second point within 8 pixels is ignored.
  ClickAt(Screen(Point3(600, 0, 600)) + QPoint(5, 4));
  EXPECT_EQ(tool->GetPoints().size(), 1u);
  // Backspace takes the point back; a second Backspace is harmless.
  Key(kKeyBack);
  Key(kKeyBack);
  EXPECT_TRUE(tool->GetPoints().empty());
  // A right click without dragging adds a point.
  const QPoint p = Screen(Point3(650, 0, 620));
  scene->OnMouseMove(p);
  scene->OnRButtonDown(p);
  scene->OnRButtonUp(p);
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  ExpectNear(tool->GetPoints()[0], Ground(p), 1e-2f);
  // Shift holds the cursor to 45 degrees from the point.
  SetKeyDown(kKeyShift, true);
  scene->OnMouseMove(Screen(Point3(750, 0, 630)));
  SetKeyDown(kKeyShift, false);
  EXPECT_NEAR(tool->GetCurrentPoint().z, tool->GetPoints()[0].z, 1e-3f);
  EXPECT_EQ(LastToolCursorIndex(), ResizeOverlayTool::kCursor);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(dialogs.measured.empty());
}

TEST_F(ResizeOverlayToolTest, ASecondPointTypedFarAwayIsNeverTakenForTheFirst) {
  // The typed point projects a billion pixels off the view; its squared
  // pixel distance from the first point must not wrap round to "near".
  struct Case {
    int x;  // the first point's pixel column
    float distance;
  };
  const std::vector<Case> cases = {
      {100, 1e10f}, {173, 1e10f}, {250, 1e10f}, {331, 1e10f},
      {402, 1e10f}, {517, 1e10f}, {300, 4e9f},  {300, 3e10f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.distance);
    dialogs.measured.clear();
    dialogs.overlayOk = false;
    ResizeOverlayTool* tool = Start();
    ClickAt(QPoint(c.x, 240));
    ASSERT_EQ(tool->GetPoints().size(), 1u);
    dialogs.distance = c.distance;
    dialogs.angle = 90.0f;
    Key(kKeyReturn);
    EXPECT_EQ(dialogs.measured.size(), 1u) << "the second point was ignored";
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  }
}

TEST_F(ResizeOverlayToolTest, TheSecondPointSnapsPerpendicularToTheFirstPointsEdge) {
  transformtest::SegmentSnapper snapper(*view);
  snapper.segment = std::make_pair(Point3(400, 0, 500), Point3(800, 0, 500));
  AddOverlay(400, 300);
  ResizeOverlayTool* tool = Start();
  // The first point snaps onto the edge.
  ClickAt(Point3(600, 0, 505));
  ASSERT_EQ(tool->GetPoints().size(), 1u);
  EXPECT_EQ(tool->GetSnapRecord().kind, SnapKind::Edge);
  EXPECT_NEAR(tool->GetPoints()[0].z, 500.0f, 1e-3f);
  const float firstX = tool->GetPoints()[0].x;

  // Away from the edge, beside the perpendicular through the first point:
  // the foot of the perpendicular.
  const QPoint beside = Screen(Point3(firstX + 10, 0, 700));
  scene->OnMouseMove(beside);
  EXPECT_NEAR(tool->GetCurrentPoint().x, firstX, 1e-3f);
  EXPECT_NEAR(tool->GetCurrentPoint().z, Ground(beside).z, 1e-2f);

  // Once the point is taken back there is nothing to be perpendicular to.
  Key(kKeyBack);
  scene->OnMouseMove(beside);
  EXPECT_NEAR(tool->GetCurrentPoint().x, Ground(beside).x, 1e-2f);
}

}  // namespace
