// The view navigation tools driven by synthetic mouse and key input through
// the scene, on a view of fixed size: left drags move only the camera, the
// wheel and keys wait for a drag to end, the zoom rectangle, and what
// Escape leaves current.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPoint>
#include <QResizeEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "tools/navtools.h"
#include "tools/selecttool.h"
#include "tools/tool.h"
#include "util/framevalues.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;
const QPoint kCentre(kWidth / 2, kHeight / 2);

// What the scene asks of its tool, answered by the tool itself; stand-in
// tools (plain controls) answer nothing.
class ToolHooks : public SceneToolHooks {
 public:
  void Activate(Control& control) override {
    if (Tool* tool = dynamic_cast<Tool*>(&control)) tool->Activate();
  }
  bool UsesSelection(Control& control) override {
    Tool* tool = dynamic_cast<Tool*>(&control);
    return tool && tool->UsesSelection();
  }
  void SetCursor(Control& control) override {
    if (Tool* tool = dynamic_cast<Tool*>(&control)) tool->SetCursor();
  }
  void OnSelectionChanged(Control&) override {}
  void AddSnapReferences(Control&, SnapQuery&) override {}
  bool IsDragging(Control&) override { return false; }
};

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class NavToolsTest : public testing::Test {
 protected:
  NavToolsTest() : table_(registry_) {
    registry_.Register(GetCreatorScene());
    std::vector<ControlCreator*> creators;
    AppendNavigationToolCreators(creators);
    for (ControlCreator* creator : creators) registry_.Register(creator);
    registry_.Register(&moveTool_);
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousHooks_ = SetSceneToolHooks(&hooks_);
    previousHistory_ = SetCommandHistory(&history_);
    history_.SetHost(&host_);
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));

    previousView_ = SetView(nullptr);
    FrameValuesWriter::Reset();
    view_ = std::make_unique<View>();
    view_->AdoptDevice(std::make_unique<NullDevice>());
    settings_ = std::make_unique<Settings>();
    view_->ResetCameras(Point3(3000.0f, 0.0f, 3000.0f), true);
    ClearHeldKeys();
  }
  ~NavToolsTest() override {
    ClearHeldKeys();
    history_.Clear();
    table_.DestroyAll();
    settings_.reset();
    view_.reset();
    SetView(previousView_);
    FrameValuesWriter::Reset();
    SetCommandHistory(previousHistory_);
    SetSceneToolHooks(previousHooks_);
    ControlTable::SetCurrent(previousTable_);
  }

  // A Top-Down camera at the given height over (x, z), or a perspective
  // camera; the client area is kWidth x kHeight.
  void TopDown(float x, float z, float height) {
    view_->SetSlotCamera(View::kSlotTopDown, Point3(x, height, z), Point3(x, 0.0f, z), false);
    FitClient();
  }
  void Perspective(const Point3& eye, const Point3& target) {
    view_->SetSlotCamera(View::kSlotPerspective, eye, target, false);
    FitClient();
  }
  void FitClient() {
    Resize(QSize(kWidth, kHeight));
    const ScreenRect client = view_->GetViewport()->GetClientRect();
    Resize(QSize(2 * kWidth - client.Width(), 2 * kHeight - client.Height()));
    view_->UpdateTransforms();
    ASSERT_EQ(view_->GetViewport()->GetClientRect(), ScreenRect(0, 0, kWidth, kHeight));
  }
  void Resize(const QSize& size) {
    const QSize old = view_->size();
    view_->resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(view_.get(), &event);
  }
  const CameraSlot& Camera() const { return view_->GetSlot(view_->GetActiveSlot()); }

  Tool* Start(int classId) { return dynamic_cast<Tool*>(scene_->SetTool(classId)); }
  // The next frame: posted tool switches take effect.
  void NextFrame() { table_.DeliverPostedEvents(); }
  // A left drag through the points; the release at the last.
  void LeftDrag(const std::vector<QPoint>& points) {
    scene_->OnLButtonDown(points.front());
    for (size_t i = 1; i < points.size(); ++i) scene_->OnMouseMove(points[i]);
    scene_->OnLButtonUp(points.back());
  }

  FakeApp app_;
  CreatorRegistry registry_;
  ControlTable table_;
  TestToolCreator moveTool_{kClassMoveTool};
  ToolHooks hooks_;
  CommandHistory history_;
  SceneHost host_;
  Scene* scene_ = nullptr;
  std::unique_ptr<View> view_;
  std::unique_ptr<Settings> settings_;
  ControlTable* previousTable_ = nullptr;
  SceneToolHooks* previousHooks_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  View* previousView_ = nullptr;
};

// ---------------------------------------------------------------------------
// Left drags

TEST_F(NavToolsTest, LeftDragsMoveOnlyTheCameraFromWhereItWasAtThePress) {
  struct Case {
    const char* name;
    int toolClass;
    bool perspective;
    Point3 eye, target;
    int dx, dy;
    // Expected camera after the drag (orbit: checked by its turn instead).
    Point3 eyeAfter, targetAfter;
    float turn;  // orbit: the eye's turn about the target in the plan (radians)
  };
  // Top-Down 1000 high over 500 pixels: 4 units a pixel. The dolly changes
  // the distance by distance x 10 x 2.5 / 14,400 per pixel; dragging down
  // shrinks it.
  const float dolly = 1000.0f - 100.0f * 1000.0f * 25.0f / 14400.0f;
  const std::vector<Case> cases = {
      {"pan", kClassPanTool, false, {1500, 1000, 1500}, {1500, 0, 1500}, 100, 0,
       {1100, 1000, 1500}, {1100, 0, 1500}, 0.0f},
      {"pan diagonal", kClassPanTool, false, {1500, 1000, 1500}, {1500, 0, 1500}, -25, 50,
       {1600, 1000, 1700}, {1600, 0, 1700}, 0.0f},
      {"zoom", kClassZoomTool, false, {1500, 1000, 1500}, {1500, 0, 1500}, 0, 100,
       {1500, dolly, 1500}, {1500, 0, 1500}, 0.0f},
      // 0.005 radians a pixel about the target, which stays.
      {"orbit", kClassOrbitTool, true, {1500, 600, 700}, {1500, 0, 1500}, 100, 0,
       {}, {1500, 0, 1500}, 0.5f},
      // The plan views do not orbit: the drag changes nothing.
      {"orbit in the top-down view", kClassOrbitTool, false, {1500, 1000, 1500},
       {1500, 0, 1500}, 100, 40, {1500, 1000, 1500}, {1500, 0, 1500}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.perspective) {
      Perspective(c.eye, c.target);
    } else {
      TopDown(c.target.x, c.target.z, c.eye.y);
    }
    const Point3 eye0 = Camera().eye;
    Tool* tool = Start(c.toolClass);
    ASSERT_NE(tool, nullptr);

    // Two steps reach the same camera as one: each works from the press.
    const QPoint half(kCentre.x() + c.dx / 2, kCentre.y() + c.dy / 2);
    const QPoint end(kCentre.x() + c.dx, kCentre.y() + c.dy);
    LeftDrag({kCentre, half, end});

    EXPECT_FALSE(tool->IsCaptured());
    ExpectNear(Camera().target, c.targetAfter, 0.05f);
    if (c.turn != 0.0f) {
      const Point3 before = eye0 - c.targetAfter;
      const Point3 after = Camera().eye - Camera().target;
      EXPECT_NEAR(after.Length(), before.Length(), 0.05f);
      const float turned = std::atan2(after.x, after.z) - std::atan2(before.x, before.z);
      EXPECT_NEAR(std::fabs(std::remainder(turned, 6.2831853f)), c.turn, 0.01f);
    } else {
      ExpectNear(Camera().eye, c.eyeAfter, 0.05f);
    }
    // Navigation is no edit of the design.
    EXPECT_EQ(history_.Count(), 0);
    EXPECT_FALSE(scene_->IsModified());
  }
}

TEST_F(NavToolsTest, TheWheelAndTheKeysWaitForTheDragToEnd) {
  enum Input { kWheel, kArrowKey };
  for (Input input : {kWheel, kArrowKey}) {
    SCOPED_TRACE(input == kWheel ? "wheel" : "arrow key");
    TopDown(1500, 1500, 1000);
    Tool* tool = Start(kClassPanTool);
    ASSERT_NE(tool, nullptr);
    // Any navigation step that the tool lets through moves the camera.
    auto step = [&] {
      if (input == kWheel) return scene_->OnMouseWheel(3);
      scene_->OnKeyDown(kKeyLeft);
      const bool moved = tool->NavigateStep();
      scene_->OnKeyUp(kKeyLeft);
      return moved;
    };

    scene_->OnLButtonDown(kCentre);
    const CameraSlot pressed = Camera();
    EXPECT_FALSE(step());
    ExpectNear(Camera().eye, pressed.eye, 0.001f);
    ExpectNear(Camera().target, pressed.target, 0.001f);
    scene_->OnLButtonUp(kCentre);

    EXPECT_TRUE(step());
    EXPECT_GT(Camera().eye.Distance(pressed.eye), 1.0f);
    EXPECT_EQ(history_.Count(), 0);
    // The next case starts from a new tool.
    scene_->SetTool(kClassMoveTool);
  }
}

// ---------------------------------------------------------------------------
// Zoom to rectangle

TEST_F(NavToolsTest, ZoomRectangleZoomsToTheSameRectangleFromEitherCorner) {
  const ScreenRect rect(200, 100, 600, 400);
  // Where the view goes for that rectangle.
  TopDown(1500, 1500, 2000);
  view_->ZoomToRect(rect);
  const CameraSlot expected = Camera();
  ASSERT_GT(expected.eye.Distance(Point3(1500, 2000, 1500)), 1.0f);

  struct Case {
    const char* name;
    QPoint from, to;
  };
  const std::vector<Case> cases = {
      {"top-left to bottom-right", {200, 100}, {600, 400}},
      {"bottom-right to top-left", {600, 400}, {200, 100}},
      {"bottom-left to top-right", {200, 400}, {600, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopDown(1500, 1500, 2000);
    auto* tool = dynamic_cast<ZoomRectTool*>(Start(kClassZoomRectTool));
    ASSERT_NE(tool, nullptr);

    scene_->OnLButtonDown(c.from);
    EXPECT_FALSE(tool->IsIdle());
    scene_->OnMouseMove(c.to);
    // The band shows the rectangle while the button is down.
    EXPECT_EQ(tool->GetBand().Rect(), rect);
    scene_->OnLButtonUp(c.to);

    ExpectNear(Camera().eye, expected.eye, 0.05f);
    ExpectNear(Camera().target, expected.target, 0.05f);
    EXPECT_TRUE(tool->GetBand().IsEmpty());
    EXPECT_TRUE(tool->IsIdle());
    EXPECT_EQ(history_.Count(), 0);
    EXPECT_FALSE(scene_->IsModified());
    // The tool stays for the next rectangle.
    NextFrame();
    EXPECT_EQ(scene_->Tools().GetTool(), tool);
    scene_->SetTool(kClassMoveTool);
  }
}

// ---------------------------------------------------------------------------
// Escape

TEST_F(NavToolsTest, EscapeAbandonsTheDragAndOnlyTheRectangleToolGivesWay) {
  struct Case {
    const char* name;
    int toolClass;
    int currentAfter;  // the tool current on the next frame
  };
  const std::vector<Case> cases = {
      {"orbit", kClassOrbitTool, kClassOrbitTool},
      {"pan", kClassPanTool, kClassPanTool},
      {"zoom", kClassZoomTool, kClassZoomTool},
      {"zoom rectangle", kClassZoomRectTool, kClassMoveTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Perspective(Point3(1500, 600, 700), Point3(1500, 0, 1500));
    Tool* tool = Start(c.toolClass);
    ASSERT_NE(tool, nullptr);

    scene_->OnLButtonDown(kCentre);
    scene_->OnMouseMove(QPoint(kCentre.x() + 60, kCentre.y() + 40));
    const CameraSlot dragged = Camera();
    EXPECT_TRUE(scene_->OnKeyDown(kKeyEscape));
    scene_->OnKeyUp(kKeyEscape);
    EXPECT_FALSE(tool->IsCaptured());
    if (auto* rect = dynamic_cast<ZoomRectTool*>(tool)) {
      EXPECT_TRUE(rect->GetBand().IsEmpty());
    }

    // The drag is over: later moves and the release do nothing more.
    scene_->OnMouseMove(QPoint(kCentre.x() + 200, kCentre.y() + 100));
    scene_->OnLButtonUp(QPoint(kCentre.x() + 200, kCentre.y() + 100));
    ExpectNear(Camera().eye, dragged.eye, 0.001f);
    ExpectNear(Camera().target, dragged.target, 0.001f);

    // A switch happens only on the next frame, never inside the handler.
    EXPECT_EQ(scene_->Tools().GetTool(), tool);
    NextFrame();
    EXPECT_EQ(scene_->Tools().GetCurrentToolClass(), c.currentAfter);
    scene_->SetTool(kClassMoveTool);
  }
}

}  // namespace
