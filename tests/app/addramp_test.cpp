// The ramp in Hortane Pro, run whole: the menu's "Ramp" starts its add
// tool with the ramp's options; two clicks in the view are opposite corners
// of a new ramp whose heights come from the options; the ramp's panel
// changes its back height; Undo and Redo in the Edit menu take the change
// back and forth, and the design saved and opened again holds the same
// ramp.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/ramp.h"
#include "core/scene.h"
#include "ui/ramppanel.h"

namespace {

constexpr int kCmdRamp = 1559;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRamp)) << "the Ramp button is not live";

  // The menu item starts the tool with the ramp's options.
  ASSERT_TRUE(Trigger(frame, kCmdRamp)) << "no live \"Ramp\" menu item";
  auto* options = dynamic_cast<RampPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no ramp options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), RampPropDlg::kListHelpId);
  const PropRecordList& defaults = Ramp::ClassPropList();
  const float height1 = defaults.GetFloat(Ramp::kPropHeight1, 0.0f);
  const float height2 = defaults.GetFloat(Ramp::kPropHeight2, 0.0f);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Ramp*> ramps = SceneObjectsOf<Ramp>();
  ASSERT_EQ(ramps.size(), 1u) << "the clicks made no ramp";
  Ramp* ramp = ramps[0];
  EXPECT_GT(ramp->GetSize().x, 1.0f);
  EXPECT_GT(ramp->GetSize().z, 1.0f);
  EXPECT_FLOAT_EQ(ramp->GetSize().y, height1);
  EXPECT_FLOAT_EQ(ramp->GetHeight2(), height2);
  EXPECT_TRUE(ramp->IsSelected());

  // The panel of the selected ramp takes a new back height as one step.
  auto* panel = dynamic_cast<RampPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected ramp shows no ramp panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), RampPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(Ramp::kPropHeight2), nullptr);
  panel->OnControl(Ramp::kPropHeight2, QStringLiteral("30"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(ramp->GetHeight2(), 30.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(ramp->GetHeight2(), height2);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(ramp->GetHeight2(), 30.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*ramp);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ramps = SceneObjectsOf<Ramp>();
  ASSERT_EQ(ramps.size(), 1u);
  EXPECT_EQ(SavedLines(*ramps[0]), before);
  EXPECT_FLOAT_EQ(ramps[0]->GetHeight2(), 30.0f);
  done = true;
}

}  // namespace

TEST(RampInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/ramp.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
