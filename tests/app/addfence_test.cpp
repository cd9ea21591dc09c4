// The board fence in Hortane Pro, run whole: the "Fence" command starts its
// add tool with the fence's options; two clicks in the view and a right
// click draw an open line of three points carrying a fence built from the
// default style; the fence's panel changes its post height and steps it,
// Undo and Redo in the Edit menu take the changes back and forth, a click
// on its line picks it, and the design saved and opened again holds the
// same fence.

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/buildings/fence.h"
#include "programfixture.h"
#include "ui/deckpanels.h"

namespace {

constexpr int kCmdFence = 1510;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
constexpr int kCmdMove = 1701;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdFence)) << "the Fence command is not built";

  ASSERT_TRUE(frame.OnCommand(kCmdFence)) << "\"Fence\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<FencePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no fence options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Fence*> fences = SceneObjectsOf<Fence>();
  ASSERT_EQ(fences.size(), 1u) << "the clicks made no fence";
  Fence* fence = fences[0];
  std::vector<Point3> points;
  fence->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(fence->GetShape()->curves.at(0)->closed);
  // The default style was found and read: a dog-ear fence with three rails
  // and pyramid caps, in its wood.
  EXPECT_EQ(fence->GetStyle(), QString::fromLatin1(Fence::kDefaultStyle));
  EXPECT_EQ(fence->GetBoardStyle(), 2);
  EXPECT_EQ(fence->GetNumRails(), 3);
  EXPECT_GT(fence->GetCapStyle(), 0);
  EXPECT_EQ(fence->GetTexture(), QStringLiteral("data\\deck_fence\\wood11.jpg"));
  EXPECT_NE(fence->GetModel(), nullptr);
  EXPECT_GE(fence->GetLayout().PostCount(), 3);
  EXPECT_GT(fence->GetLayout().BoardCount(), 0);
  EXPECT_GT(fence->GetBuiltLength(), 0.0f);
  EXPECT_TRUE(fence->IsSelected());

  // The panel of the selected fence takes each value as one undo step.
  auto* panel = dynamic_cast<FencePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected fence shows no fence panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Fence::kPropPostHeight), nullptr);
  ASSERT_NE(panel->FindControl(Fence::kPropStepped), nullptr);
  const float height = fence->GetPostHeight();
  panel->OnControl(Fence::kPropPostHeight, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(Fence::kPropStepped, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);
  EXPECT_TRUE(fence->IsStepped());
  EXPECT_FALSE(fence->NeedsRebuild());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(fence->IsStepped());
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), height);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);
  EXPECT_TRUE(fence->IsStepped());

  // "Save Style..." writes the fence's values into the custom folder, and
  // the panel's style box shows the new style.
  const QString custom = Fence::CustomStyleFolder() + QStringLiteral("mine.sty");
  const FenceStyleSaveDialog previousDialog =
      SetFenceStyleSaveDialog([custom](const QString&) { return custom; });
  panel->OnButton(Fence::kPropSaveStyle);
  SetFenceStyleSaveDialog(previousDialog);
  EXPECT_EQ(fence->GetStyle(), custom);
  EXPECT_TRUE(QFile::exists(custom)) << custom.toStdString();
  UIControl* styleBox = panel->FindControl(Fence::kPropStyle);
  ASSERT_NE(styleBox, nullptr);
  EXPECT_EQ(styleBox->GetValueText(), custom);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);

  // A click beside the fence selects nothing; one on its line selects it.
  ASSERT_TRUE(Trigger(frame, kCmdMove)) << "no live \"Move\" menu item";
  ASSERT_TRUE(Frames(2));
  ClickInView(QPoint(size.width() / 2, size.height() * 8 / 10), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(fence->IsSelected());
  ClickInView(QPoint(size.width() / 2, size.height() * 4 / 10), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(fence->IsSelected()) << "a click on the fence does not pick it";

  // Saved and opened again: the same keys and the same posts.
  ASSERT_TRUE(Frames(2));
  const QStringList before = SavedLines(*fence);
  const int posts = fence->GetLayout().PostCount();
  ASSERT_TRUE(SaveAndReopen(app, path));
  fences = SceneObjectsOf<Fence>();
  ASSERT_EQ(fences.size(), 1u);
  EXPECT_EQ(SavedLines(*fences[0]), before);
  EXPECT_EQ(fences[0]->GetLayout().PostCount(), posts);
  EXPECT_NE(fences[0]->GetModel(), nullptr);
  done = true;
}

}  // namespace

TEST(FenceInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/fence.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
