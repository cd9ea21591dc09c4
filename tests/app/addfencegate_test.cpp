// The fence gate in Hortane Pro, run whole: a board fence is drawn; the
// "Fence Gate" command starts the gate tool with the gate's options; a
// click beside the fence sets the default gate into it, which cuts its
// opening; the gate's panel widens it and swings it open, and the fence's
// panel gives the fence another style and a new height, each one undo step
// that Undo and Redo take back and forth while the gate keeps its opening
// and the posts' height; the design saved and opened again holds the same
// fence with the same gate in it.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencegate.h"
#include "programfixture.h"
#include "ui/deckpanels.h"

namespace {

constexpr int kCmdFence = 1510;
constexpr int kCmdFenceGate = 1511;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A straight fence across the view.
  ASSERT_TRUE(frame.OnCommand(kCmdFence)) << "\"Fence\" starts nothing";
  ASSERT_TRUE(Frames(2));
  const QSize size = GetView()->ClientSize();
  const int row = size.height() * 4 / 10;
  ClickInView(QPoint(size.width() * 2 / 10, row), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 8 / 10, row), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Fence*> fences = SceneObjectsOf<Fence>();
  ASSERT_EQ(fences.size(), 1u) << "the clicks made no fence";
  Fence* fence = fences[0];
  ASSERT_TRUE(Frames(2));
  const float whole = fence->GetBuiltLength();
  ASSERT_GT(whole, 100.0f);

  // The command starts the gate tool with the gate's options.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdFenceGate)) << "the Fence Gate button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdFenceGate)) << "no live \"Fence Gate\" menu item";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<FenceGatePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no gate options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), 591);

  // A click just beside the middle of the fence sets the gate into it.
  ClickInView(QPoint(size.width() / 2, row + 12), Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  std::vector<FenceGate*> gates = SceneObjectsOf<FenceGate>();
  ASSERT_EQ(gates.size(), 1u) << "the click set no gate";
  FenceGate* gate = gates[0];
  EXPECT_EQ(gate->GetHost(), fence);
  EXPECT_EQ(gate->GetPath(), QString::fromLatin1(FenceGate::kDefaultModel));
  EXPECT_NE(gate->GetModel(), nullptr) << "the gate has no model";
  EXPECT_FLOAT_EQ(gate->GetWidth(), 36.0f);
  ASSERT_EQ(fence->GetGates().size(), 1u);
  // The opening: the gate and half a post on each side.
  EXPECT_NEAR(fence->GetBuiltLength(), whole - 39.5f, 0.5f);

  // The panel of the selected gate: a new width, then swung open, each one
  // undo step.
  ASSERT_NE(GetScene(), nullptr);
  GetScene()->SelectObjects({gate});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<FenceGatePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected gate shows no gate panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), 592);
  ASSERT_NE(panel->FindControl(FenceGate::kPropWidth), nullptr);
  panel->OnControl(FenceGate::kPropWidth, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetWidth(), 48.0f);
  EXPECT_NEAR(fence->GetBuiltLength(), whole - 51.5f, 0.5f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetWidth(), 36.0f);
  EXPECT_NEAR(fence->GetBuiltLength(), whole - 39.5f, 0.5f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetWidth(), 48.0f);

  panel = dynamic_cast<FenceGatePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindControl(FenceGate::kPropOpenAngle), nullptr);
  panel->OnControl(FenceGate::kPropOpenAngle, QStringLiteral("45"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), 45.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(gate->GetOpenAngle(), 45.0f);
  EXPECT_FLOAT_EQ(gate->GetWidth(), 48.0f);

  // The fence's panel: another style, then a new post height, each one
  // undo step; the gate keeps its opening and stands as high as the posts.
  GetScene()->SelectObjects({fence});
  ASSERT_TRUE(Frames(2));
  auto* fencePanel = dynamic_cast<FencePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(fencePanel, nullptr) << "the selected fence shows no fence panel";
  ASSERT_NE(fencePanel->FindControl(Fence::kPropStyle), nullptr);
  ASSERT_NE(fencePanel->FindControl(Fence::kPropPostHeight), nullptr);
  const QString firstStyle = fence->GetStyle();
  const float firstHeight = fence->GetPostHeight();
  const QString picket = QString::fromLatin1(Fence::kStyleFolder) + QStringLiteral("Picket.sty");
  struct Look {
    QString style;
    float height;
  };
  const auto expectLook = [&](const Look& look) {
    EXPECT_EQ(fence->GetStyle(), look.style);
    EXPECT_FLOAT_EQ(fence->GetPostHeight(), look.height);
    EXPECT_FALSE(fence->NeedsRebuild());
    EXPECT_EQ(gate->GetHost(), fence);
    EXPECT_NEAR(fence->GetBuiltLength(), whole - 51.5f, 0.5f);
    const BoundingBox box = gate->GetBounds();
    EXPECT_NEAR(box.max.y - box.min.y, look.height, 1.0f);
  };
  const Look first{firstStyle, firstHeight};
  const Look picketLook{picket, 42.0f};
  const Look raised{picket, 54.0f};
  expectLook(first);
  fencePanel->OnControl(Fence::kPropStyle, picket, true);
  ASSERT_TRUE(Frames(2));
  {
    SCOPED_TRACE("the picket style");
    expectLook(picketLook);
  }
  EXPECT_EQ(fence->GetTexture(), QStringLiteral("data\\deck_fence\\white_paint.jpg"));
  fencePanel = dynamic_cast<FencePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(fencePanel, nullptr);
  fencePanel->OnControl(Fence::kPropPostHeight, QStringLiteral("54"), true);
  ASSERT_TRUE(Frames(2));
  {
    SCOPED_TRACE("a new height");
    expectLook(raised);
  }
  const struct {
    int command;
    const char* what;
    const Look* look;
  } steps[] = {
      {kCmdUndo, "undo the height", &picketLook},
      {kCmdUndo, "undo the style", &first},
      {kCmdRedo, "redo the style", &picketLook},
      {kCmdRedo, "redo the height", &raised},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(Trigger(frame, step.command));
    ASSERT_TRUE(Frames(2));
    expectLook(*step.look);
  }

  // Saved and opened again: the same keys, the gate in the fence.
  ASSERT_TRUE(Frames(2));
  const QStringList gateKeys = SavedLines(*gate);
  const QStringList fenceKeys = SavedLines(*fence);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(2));
  fences = SceneObjectsOf<Fence>();
  gates = SceneObjectsOf<FenceGate>();
  ASSERT_EQ(fences.size(), 1u);
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*fences[0])), WithoutControlRefs(fenceKeys));
  EXPECT_EQ(WithoutControlRefs(SavedLines(*gates[0])), WithoutControlRefs(gateKeys));
  EXPECT_EQ(fences[0]->GetStyle(), picket);
  EXPECT_FLOAT_EQ(fences[0]->GetPostHeight(), 54.0f);
  EXPECT_EQ(gates[0]->GetHost(), fences[0]);
  EXPECT_EQ(fences[0]->GetGates().size(), 1u);
  EXPECT_FLOAT_EQ(gates[0]->GetOpenAngle(), 45.0f);
  EXPECT_NE(gates[0]->GetModel(), nullptr);
  EXPECT_NEAR(fences[0]->GetBuiltLength(), whole - 51.5f, 0.5f);
  done = true;
}

}  // namespace

TEST(FenceGateInTheProgram, SetIntoAFenceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/gate.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
