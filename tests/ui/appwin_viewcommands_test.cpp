// The main frame's view commands: Top-Down and Perspective with the tools
// that lose their meaning there, Zoom to Selection, and the picture
// commands (print the view, print a picture, export the view), which ask
// for their file and stop at a cancel, and which the walkthrough holds back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <memory>
#include <vector>

#include "sceneviewfixture.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/terrain/renderterrain2.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/scenerenderers.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

constexpr int kTopDown = 5101;
constexpr int kPerspective = 5102;
constexpr int kZoomToSelection = 1904;
constexpr int kPrintViewport = 1046;
constexpr int kPrintScreenShot = 1047;
constexpr int kExportViewport = 1050;
constexpr int kShowGrid = 1042;

// Cancels every modal dialog that opens while it lives and notes what each
// file dialog asked for.
class DialogCanceller {
 public:
  DialogCanceller() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog) return;
      ++dialogs;
      if (auto* files = qobject_cast<QFileDialog*>(dialog)) fileModes.push_back(files->acceptMode());
      dialog->reject();
    });
    timer_.start(10);
  }

  int dialogs = 0;
  std::vector<QFileDialog::AcceptMode> fileModes;

 private:
  QTimer timer_;
};

class ViewCommandTest : public SceneViewFixture<> {
 protected:
  ViewCommandTest() {
    for (TestToolCreator* tool : {&orbitTool_, &zoomRectTool_}) registry.Register(tool);
    registry.Register(&box_);
    MakeScene(false);
    frame = std::make_unique<AppWin>();
    MakeView();
  }
  ~ViewCommandTest() override { frame.reset(); }

  // Runs a command as the menu does; true when the frame took it.
  bool Run(int command) { return frame->OnCommand(command); }
  Object* AddBox() {
    auto* box = static_cast<Object*>(table.CreateControl(kClassBoxObj));
    scene->AddObject(*box, true);
    return box;
  }
  // Whether a screen shot was rendered or written (or failed to be).
  bool ShotLogged() const {
    for (const QString& line : app.logLines) {
      if (line.contains(QStringLiteral("creen shot"))) return true;
    }
    return false;
  }

  std::unique_ptr<AppWin> frame;

 private:
  TestToolCreator orbitTool_{kClassOrbitTool};
  TestToolCreator zoomRectTool_{kClassZoomRectTool};
  ClassIdCreator<AnyObj> box_{kClassBoxObj};
};

TEST_F(ViewCommandTest, TheViewsSwitchAndDropTheToolThatHasNoMeaningThere) {
  struct Case {
    int command;
    int toolBefore;
    int slot;
    int toolAfter;
  };
  const std::vector<Case> cases = {
      // Orbiting has no meaning over the plan; a zoom rectangle has none in
      // perspective. Every other tool stays.
      {kTopDown, kClassOrbitTool, View::kSlotTopDown, kClassMoveTool},
      {kTopDown, kClassZoomRectTool, View::kSlotTopDown, kClassZoomRectTool},
      {kPerspective, kClassZoomRectTool, View::kSlotPerspective, kClassMoveTool},
      {kPerspective, kClassOrbitTool, View::kSlotPerspective, kClassOrbitTool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " with tool " << c.toolBefore);
    // Start from the other view.
    if (c.slot == View::kSlotTopDown) {
      view->SelectPerspective();
    } else {
      view->SelectTopDown();
    }
    scene->SetTool(c.toolBefore);
    ASSERT_EQ(scene->Tools().GetCurrentToolClass(), c.toolBefore);
    EXPECT_TRUE(Run(c.command));
    EXPECT_EQ(view->GetActiveSlot(), c.slot);
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.toolAfter);
  }
}

TEST_F(ViewCommandTest, ZoomToSelectionFramesTheDesignInTheOtherViewsToo) {
  AddBox();
  // The plan looks somewhere far from the box; the perspective is shown.
  view->SetSlotCamera(View::kSlotTopDown, Point3(2000.0f, 500.0f, 2000.0f),
                      Point3(2000.0f, 0.0f, 2000.0f), true);
  view->SelectPerspective();
  EXPECT_TRUE(Run(kZoomToSelection));
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  const CameraSlot& plan = view->GetSlot(View::kSlotTopDown);
  EXPECT_NEAR(plan.target.x, 0.5f, 1.0f);
  EXPECT_NEAR(plan.target.z, 0.5f, 1.0f);
}

TEST_F(ViewCommandTest, ThePictureCommandsAskForTheirFileAndStopAtACancel) {
  struct Case {
    int command;
    QFileDialog::AcceptMode mode;
  };
  const std::vector<Case> cases = {
      {kExportViewport, QFileDialog::AcceptSave},  // where to write the view
      {kPrintScreenShot, QFileDialog::AcceptOpen},  // which picture to print
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    DialogCanceller canceller;
    EXPECT_TRUE(Run(c.command));
    EXPECT_EQ(canceller.fileModes, std::vector<QFileDialog::AcceptMode>{c.mode});
    EXPECT_EQ(canceller.dialogs, 1);
    EXPECT_FALSE(ShotLogged());
  }
}

TEST_F(ViewCommandTest, TheWalkthroughKeepsTheViewsButHoldsBackThePictures) {
  scene->Flags().SetWalkthroughRunning(true);
  view->SelectPerspective();
  {
    DialogCanceller canceller;
    for (int command : {kPrintViewport, kPrintScreenShot, kExportViewport}) {
      EXPECT_TRUE(Run(command)) << command;
    }
    EXPECT_EQ(canceller.dialogs, 0);
  }
  EXPECT_FALSE(ShotLogged());
  EXPECT_TRUE(Run(kTopDown));
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);
  EXPECT_TRUE(Run(kPerspective));
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  scene->Flags().SetWalkthroughRunning(false);
}

TEST_F(ViewCommandTest, WithoutAViewNoneOfThemIsTaken) {
  view.reset();
  SetView(nullptr);
  DialogCanceller canceller;
  for (int command : {kTopDown, kPerspective, kZoomToSelection, kPrintViewport, kPrintScreenShot,
                      kExportViewport}) {
    EXPECT_FALSE(frame->IsCommandAvailable(command)) << command;
    EXPECT_FALSE(Run(command)) << command;
  }
  EXPECT_EQ(canceller.dialogs, 0);
}

// Show Grid: the menu item's mark and the grid the view draws follow the
// setting, each time the item is chosen; the walkthrough shows no grid.
TEST_F(ViewCommandTest, ShowGridShowsAndHidesTheGridInTheViewAndInTheMenu) {
  RegisterSceneRenderers();
  // The grid is drawn by the terrain's drawing object, which the real
  // terrain brings with it.
  registry.Register(GetCreatorRenderTerrain2());
  scene->AddObject(static_cast<Object*>(table.CreateControl(kClassRenderTerrain2)), true);
  View* shown = view.get();
  auto* device = static_cast<NullDevice*>(shown->GetDevice());
  Device* previousDevice = SetDevice(device);
  frame->SetView(view.release());  // the frame owns it from here on
  auto gridDrawn = [this, shown, device] {
    device->ClearCalls();
    {
      RenderContext context(shown->GetCamera(), shown->GetProjection(),
                            shown->GetViewState().viewport, 0.0f, RenderContext::kPassView,
                            nullptr);
      scene->Render(context);
    }
    return !device->CallsNamed("DrawLineList").empty();
  };
  QAction* item = frame->FindAction(kShowGrid);
  ASSERT_NE(item, nullptr);
  settings.showGrid = true;
  frame->UpdateTitleAndMenus();
  ASSERT_TRUE(item->isChecked());
  EXPECT_TRUE(gridDrawn()) << "the grid is checked but not drawn";
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    item->trigger();
    EXPECT_EQ(settings.showGrid, on);
    EXPECT_EQ(item->isChecked(), on);
    EXPECT_EQ(gridDrawn(), on);
  }
  settings.showGrid = true;
  scene->Flags().SetWalkthroughRunning(true);
  EXPECT_FALSE(gridDrawn());
  scene->Flags().SetWalkthroughRunning(false);
  UnregisterSceneRenderers();
  SetDevice(previousDevice);
}

}  // namespace
