// The panel fence in Hortane Pro, run whole: the menu's "Panel Fence"
// starts its add tool with the panel fence's options; two clicks in the
// view and a right click draw a line of panels from the generated library
// panel at its own size; the fence's panel changes the panel width and the
// elevation, Undo and Redo in the Edit menu take the changes back and
// forth, and the design saved and opened again holds the same fence.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/buildings/panelfence.h"
#include "ui/deckpanels.h"

namespace {

constexpr int kCmdPanelFence = 1598;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPanelFence)) << "the Panel Fence button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdPanelFence)) << "no live \"Panel Fence\" menu item";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<PanelFencePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no panel fence options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PanelFence*> fences = SceneObjectsOf<PanelFence>();
  ASSERT_EQ(fences.size(), 1u) << "the clicks made no panel fence";
  PanelFence* fence = fences[0];
  EXPECT_EQ(fence->GetShape()->CountPoints(), 3);
  EXPECT_EQ(fence->GetModelPath(), QString::fromLatin1(PanelFence::kDefaultModel));
  // The generated library panel was found and fitted at its own size: 96
  // between its post centres.
  EXPECT_NE(fence->GetModel(), nullptr);
  EXPECT_NEAR(fence->GetNativeWidth(), 96.0f, 0.01f);
  EXPECT_FLOAT_EQ(fence->GetWidth(), fence->GetNativeWidth());
  EXPECT_GT(fence->GetPostWidth(), 0.0f);
  EXPECT_FALSE(fence->GetLayout().panels.empty());
  EXPECT_TRUE(fence->IsSelected());
  const float nativeWidth = fence->GetWidth();
  const size_t panels = fence->GetLayout().panels.size();

  // The panel of the selected fence takes each value as one undo step.
  auto* panel = dynamic_cast<PanelFencePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected fence shows no panel fence panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(PanelFence::kPropWidth), nullptr);
  ASSERT_NE(panel->FindControl(PanelFence::kPropElevation), nullptr);
  panel->OnControl(PanelFence::kPropWidth, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(PanelFence::kPropElevation, QStringLiteral("12"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(fence->GetWidth(), 48.0f);
  EXPECT_GT(fence->GetLayout().panels.size(), panels);
  EXPECT_FLOAT_EQ(fence->GetElevation(), 12.0f);
  EXPECT_FLOAT_EQ(fence->GetBuiltElevation(), 12.0f) << "the next update rebuilds";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(fence->GetElevation(), 0.0f);
  EXPECT_FLOAT_EQ(fence->GetWidth(), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(fence->GetWidth(), nativeWidth);
  EXPECT_EQ(fence->GetLayout().panels.size(), panels);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(fence->GetWidth(), 48.0f);
  EXPECT_FLOAT_EQ(fence->GetElevation(), 12.0f);

  // Saved and opened again: the same keys and the same panels.
  const QStringList before = SavedLines(*fence);
  const size_t built = fence->GetLayout().panels.size();
  ASSERT_TRUE(SaveAndReopen(app, path));
  fences = SceneObjectsOf<PanelFence>();
  ASSERT_EQ(fences.size(), 1u);
  EXPECT_EQ(SavedLines(*fences[0]), before);
  EXPECT_EQ(fences[0]->GetLayout().panels.size(), built);
  EXPECT_NE(fences[0]->GetModel(), nullptr);
  done = true;
}

}  // namespace

TEST(PanelFenceInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/panelfence.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
