// The view's window: the plan scroll bars and what their messages do to the
// Top-Down camera, when the rulers show, and files dropped on the view.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/scene.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "ui/rulerbar.h"

namespace {

// The Windows scroll codes.
constexpr int kLineUp = 0;
constexpr int kLineDown = 1;
constexpr int kPageUp = 2;
constexpr int kPageDown = 3;
constexpr int kThumbPosition = 4;
constexpr int kThumbTrack = 5;
constexpr int kEndScroll = 8;

class ViewWindowTest : public testing::Test {
 protected:
  ViewWindowTest() {
    previousView_ = SetView(nullptr);
    view = std::make_unique<View>();
    view->resize(640, 480);
    view->AdoptDevice(std::make_unique<NullDevice>());
    settings = std::make_unique<Settings>();
    extent = settings->GetDrawingExtent();
    view->ResetCameras(Point3(extent.x, 0.0f, extent.y), true);
  }
  ~ViewWindowTest() override {
    settings.reset();
    view.reset();
    SetView(previousView_);
  }

  // A Top-Down camera at a height over the ground point (x, z).
  void TopDown(float x, float z, float height) {
    view->SetSlotCamera(View::kSlotTopDown, Point3(x, height, z), Point3(x, 0.0f, z), false);
    ASSERT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  }
  const CameraSlot& Active() const { return view->GetSlot(view->GetActiveSlot()); }
  QScrollBar* H() const { return view->GetHorizontalScrollBar(); }
  QScrollBar* V() const { return view->GetVerticalScrollBar(); }

  FakeApp app;
  View* previousView_ = nullptr;
  std::unique_ptr<View> view;
  std::unique_ptr<Settings> settings;
  Point2 extent;
};

TEST_F(ViewWindowTest, ThePerspectiveHasNoScrollBarsAndIgnoresScrollMessages) {
  view->SelectPerspective();
  ASSERT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  EXPECT_TRUE(H()->isHidden());
  EXPECT_TRUE(V()->isHidden());
  const CameraSlot before = Active();
  const int transforms = view->GetTransformCount();
  for (int code : {kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack}) {
    view->OnHScroll(code, 700);
    view->OnVScroll(code, 700);
  }
  EXPECT_EQ(Active().eye, before.eye);
  EXPECT_EQ(Active().target, before.target);
  EXPECT_EQ(view->GetTransformCount(), transforms);

  view->SelectTopDown();
  EXPECT_FALSE(H()->isHidden());
  EXPECT_FALSE(V()->isHidden());
}

TEST_F(ViewWindowTest, ThePageAndPositionFollowTheCamera) {
  struct Case {
    const char* name;
    float x, z, heightShare;  // x and z as shares of the extent; height of the width
    int page, horizontal, vertical;
  };
  const Case cases[] = {
      // Ratio 0.5 counts as 1: half the range is the page.
      {"height = width, centred", 0.5f, 0.5f, 1.0f, 500, 250, 250},
      {"a tenth of the width", 0.5f, 0.5f, 0.1f, 100, 450, 450},
      {"near corner", 0.0f, 0.0f, 0.1f, 100, 0, 900},
      {"far corner", 1.0f, 1.0f, 0.1f, 100, 900, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopDown(extent.x * c.x, extent.y * c.z, extent.x * c.heightShare);
    EXPECT_EQ(H()->pageStep(), c.page);
    EXPECT_EQ(V()->pageStep(), c.page);
    // Positions run over the range less the page.
    EXPECT_EQ(H()->maximum(), 1000 - c.page);
    EXPECT_EQ(H()->value(), c.horizontal);
    EXPECT_EQ(V()->value(), c.vertical);
  }
}

TEST_F(ViewWindowTest, ScrollMessagesMoveTheTopDownCamera) {
  // Page 500: position p puts the camera at p / 500 of the extent.
  struct Case {
    const char* name;
    bool horizontal;
    int code;
    int position;
    float expected;  // share of the extent along x, or along z from the far side
  };
  const Case cases[] = {
      {"line right", true, kLineDown, 0, 260.0f / 500.0f},
      {"line left", true, kLineUp, 0, 240.0f / 500.0f},
      {"page right", true, kPageDown, 0, 350.0f / 500.0f},
      {"page left", true, kPageUp, 0, 150.0f / 500.0f},
      {"tracking", true, kThumbTrack, 100, 100.0f / 500.0f},
      {"tracking past the end", true, kThumbTrack, 990, 1.0f},
      {"line down", false, kLineDown, 0, 1.0f - 260.0f / 500.0f},
      {"page up", false, kPageUp, 0, 1.0f - 150.0f / 500.0f},
      {"tracking to the top is the far side", false, kThumbTrack, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopDown(extent.x * 0.5f, extent.y * 0.5f, extent.x);
    ASSERT_EQ(H()->value(), 250);
    const int transforms = view->GetTransformCount();
    if (c.horizontal) {
      view->OnHScroll(c.code, c.position);
      EXPECT_NEAR(Active().eye.x, extent.x * c.expected, 0.01f);
      EXPECT_NEAR(Active().target.x, extent.x * c.expected, 0.01f);
      EXPECT_NEAR(Active().eye.z, extent.y * 0.5f, 0.01f);
    } else {
      view->OnVScroll(c.code, c.position);
      EXPECT_NEAR(Active().eye.z, extent.y * c.expected, 0.01f);
      EXPECT_NEAR(Active().target.z, extent.y * c.expected, 0.01f);
      EXPECT_NEAR(Active().eye.x, extent.x * 0.5f, 0.01f);
    }
    EXPECT_GT(view->GetTransformCount(), transforms);
    EXPECT_TRUE(view->IsRedrawPending());
  }
}

TEST_F(ViewWindowTest, TheEndOfADragChangesNothing) {
  TopDown(extent.x * 0.5f, extent.y * 0.5f, extent.x);
  view->OnHScroll(kThumbTrack, 400);
  const CameraSlot dragged = Active();
  const int transforms = view->GetTransformCount();
  // The thumb-position message carries the position the drag ended on; the
  // camera is already there, and a stale position must not move it.
  for (int code : {kThumbPosition, kEndScroll}) {
    view->OnHScroll(code, 0);
    view->OnVScroll(code, 0);
  }
  EXPECT_EQ(Active().eye, dragged.eye);
  EXPECT_EQ(view->GetTransformCount(), transforms);
  EXPECT_EQ(H()->value(), 400);
}

TEST_F(ViewWindowTest, RulersShowOnlyInTopDownWithTheOptionOn) {
  struct Case {
    bool showRulers;
    int slot;
    bool visible;
  };
  // The layout follows on a view that is shown.
  view->show();
  const Case cases[] = {
      {true, View::kSlotTopDown, true},
      {true, View::kSlotPerspective, false},
      {false, View::kSlotTopDown, false},
      {false, View::kSlotPerspective, false},
      {true, View::kSlotTopDown, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showRulers << " slot " << c.slot);
    settings->showRulers = c.showRulers;
    if (c.slot == View::kSlotTopDown) {
      view->SelectTopDown();
    } else {
      view->SelectPerspective();
    }
    view->UpdateRulerVisibility();
    EXPECT_EQ(!view->GetHorizontalRuler()->isHidden(), c.visible);
    EXPECT_EQ(!view->GetVerticalRuler()->isHidden(), c.visible);
    EXPECT_EQ(!view->GetRulerOrigin()->isHidden(), c.visible);
    // The viewport lies beside the rulers, never under them.
    const int inset = c.visible ? GetRulerSize() : 0;
    EXPECT_EQ(view->GetViewport()->pos(), QPoint(inset, inset));
  }
}

// Records the files the scene is asked to open (they do not exist, so
// each attempt ends in the error message naming the file).
class OpenRecorder : public DesignFileHooks {
 public:
  void ErrorMessage(int, const QString& argument) override { opened.append(argument); }
  QStringList opened;
};

class DropTest : public testing::Test {
 protected:
  DropTest() : table(registry) {
    registry.Register(GetCreatorScene());
    previousTable_ = ControlTable::SetCurrent(&table);
    previousHooks_ = SetDesignFileHooks(&recorder);
    previousView_ = SetView(nullptr);
    view = std::make_unique<View>();
  }
  ~DropTest() override {
    view.reset();
    SetView(previousView_);
    table.DestroyAll();
    SetDesignFileHooks(previousHooks_);
    ControlTable::SetCurrent(previousTable_);
  }

  FakeApp app;
  CreatorRegistry registry;
  ControlTable table;
  OpenRecorder recorder;
  std::unique_ptr<View> view;
  ControlTable* previousTable_ = nullptr;
  DesignFileHooks* previousHooks_ = nullptr;
  View* previousView_ = nullptr;
};

TEST_F(DropTest, OnlyTheFirstDroppedFileIsOpened) {
  const QString dir = app.documentsFolder;
  const QStringList three = {dir + "first.hor", dir + "second.hor", dir + "third.hor"};
  struct Case {
    const char* name;
    bool scene;
    bool walkthrough;
    QStringList dropped;
    QStringList opened;
  };
  const std::vector<Case> cases = {
      {"no scene", false, false, three, {}},
      {"three files", true, false, three, {three.first()}},
      {"during a walkthrough", true, true, three, {}},
      {"nothing dropped", true, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = GetScene();
    if (c.scene && scene == nullptr) {
      scene = static_cast<Scene*>(table.CreateControl(kClassScene));
      ASSERT_NE(scene, nullptr);
      scene->Document().NewDocument();
    }
    if (scene) scene->Flags().SetWalkthroughRunning(c.walkthrough);
    recorder.opened.clear();
    view->OnDropFiles(c.dropped);
    EXPECT_EQ(recorder.opened, c.opened);
  }
}

}  // namespace
