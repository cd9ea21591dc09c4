// Pool decking in Hortane Pro, run whole: the menu item starts the add tool
// with the decking's options; four clicks in the view draw its closed
// outline; the decking's panel changes its height and its coping type;
// Undo and Redo in the Edit menu take each change back and forth, and the
// design saved and opened again holds the same decking.

#include <gtest/gtest.h>

#include <QPoint>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/water/pooldecking.h"
#include "ui/propdlg.h"
#include "ui/uicontrol.h"

namespace {

constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
constexpr int kCmdPoolDecking = 1543;

void DriveDecking(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPoolDecking)) << "the button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdPoolDecking)) << "no live menu item";
  ASSERT_NE(frame.GetPropDlg(), nullptr) << "the tool shows no options";

  ClickSquareOutline(MiddleOfView());
  ASSERT_TRUE(Frames(2));
  std::vector<PoolDecking*> deckings = SceneObjectsOf<PoolDecking>();
  ASSERT_EQ(deckings.size(), 1u) << "the clicks made nothing";
  PoolDecking* decking = deckings[0];
  EXPECT_TRUE(decking->IsSelected());
  EXPECT_TRUE(decking->GetShape()->curves.at(0)->closed);
  EXPECT_EQ(decking->GetOutline().GetCommonPointParam(PoolDecking::kParamCoping), 1.0f);
  EXPECT_GT(decking->GetBounds().max.x, decking->GetBounds().min.x);
  EXPECT_NE(decking->GetModel(), nullptr);

  // Each panel change is one undo step.
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr) << "the selected decking shows no panel";
  struct Change {
    int propId;
    QString value;
  };
  const Change changes[] = {{PoolDecking::kPropHeight, QStringLiteral("6.000000")},
                            {PoolDecking::kPropCopingType, QStringLiteral("3")}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.propId);
    ASSERT_NE(panel->FindControl(change.propId), nullptr);
    auto value = [&] {
      QString out;
      decking->GetProp(change.propId, out);
      return out;
    };
    const QString before = value();
    ASSERT_NE(before, change.value);
    panel->OnControl(change.propId, change.value, true);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(value(), change.value);
    ASSERT_TRUE(Trigger(frame, kCmdUndo));
    EXPECT_EQ(value(), before);
    ASSERT_TRUE(Trigger(frame, kCmdRedo));
    EXPECT_EQ(value(), change.value);
  }
  EXPECT_FLOAT_EQ(decking->GetBounds().max.y - decking->GetBounds().min.y, 6.0f);

  // "Calculate" measures the decking and shows its area and perimeter; the
  // decking is left uncut.
  UIControl* area = panel->FindControl(PoolDecking::kPropArea);
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->GetValueText().isEmpty());
  panel->OnButton(PoolDecking::kPropCalculate);
  ASSERT_TRUE(Frames(2));
  EXPECT_GT(decking->GetArea(), 0.0f);
  EXPECT_GT(decking->GetPerimeter(), 0.0f);
  EXPECT_FALSE(area->GetValueText().isEmpty());
  EXPECT_FALSE(decking->IsTrimmed());

  // Coping editing puts the decking into its coping display with the
  // coping tool current, and back.
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  const int tool = scene->Tools().GetCurrentToolClass();
  panel->OnButton(PoolDecking::kPropEditCoping);
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(decking->GetEditDisplay(), PoolDecking::kDisplayCoping);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassCopingTool);
  panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  panel->OnButton(PoolDecking::kPropEditCoping);
  ASSERT_TRUE(Frames(1));
  EXPECT_EQ(decking->GetEditDisplay(), PoolDecking::kDisplayNormal);
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), tool);

  // Saved and opened again: the same keys.
  const QStringList lines = SavedLines(*decking);
  ASSERT_TRUE(SaveAndReopen(app, path));
  deckings = SceneObjectsOf<PoolDecking>();
  ASSERT_EQ(deckings.size(), 1u);
  EXPECT_EQ(SavedLines(*deckings[0]), lines);
  done = true;
}

}  // namespace

TEST(PoolDeckingInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/decking.hzp"),
                         [&](App& app, const QString& path, bool& finished) {
                           DriveDecking(app, path, finished);
                         },
                         done),
            0);
  EXPECT_TRUE(done);
}
