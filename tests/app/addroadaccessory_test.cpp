// Road accessories in Hortane Pro, run whole: the "Road Accessory" command
// (on the Road bar) starts its add tool
// with the road accessory's options, whose model picker lists the road
// accessory folder on the street sign; a click in the view places the
// sign; its panel changes the elevation and the model, Undo and Redo in
// the Edit menu take the changes back and forth, and the design saved and
// opened again holds the same road accessory.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/roadaccessory.h"
#include "ui/roadaccessorypropdlg.h"

namespace {

constexpr int kCmdRoadAccessory = 1572;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kStreetSign = QStringLiteral("data\\road\\accessory\\Street Sign4.qvm");
const QString kHydrant = QStringLiteral("data\\road\\accessory\\Fire Hydrant1.qvm");

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRoadAccessory))
      << "the Road Accessory command is not built";

  ASSERT_TRUE(frame.OnCommand(kCmdRoadAccessory)) << "\"Road Accessory\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<RoadAccessoryPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no road accessory options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kStreetSign);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<RoadAccessory*> signs = SceneObjectsOf<RoadAccessory>();
  ASSERT_EQ(signs.size(), 1u) << "the click placed no road accessory";
  RoadAccessory* sign = signs[0];
  EXPECT_FALSE(sign->IsUpdating());
  EXPECT_EQ(sign->GetModelName(), kStreetSign);
  EXPECT_NE(sign->GetModel(), nullptr) << "the generated street sign was not found";
  EXPECT_FLOAT_EQ(sign->GetElevation(), 0.0f);
  EXPECT_TRUE(sign->IsSelected());

  // The panel of the selected road accessory takes each change as one undo
  // step.
  auto* panel = dynamic_cast<RoadAccessoryPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected road accessory shows no road accessory panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Accessory::kPropElevation), nullptr);
  panel->OnControl(Accessory::kPropElevation, QStringLiteral("12"), true);
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(panel->FindControl(Accessory::kPropModel), nullptr);
  panel->OnControl(Accessory::kPropModel, kHydrant, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(sign->GetElevation(), 12.0f);
  EXPECT_EQ(sign->GetModelName(), kHydrant);
  EXPECT_NE(sign->GetModel(), nullptr) << "the generated hydrant was not found";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(sign->GetModelName(), kStreetSign);
  EXPECT_FLOAT_EQ(sign->GetElevation(), 12.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(sign->GetElevation(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(sign->GetElevation(), 12.0f);
  EXPECT_EQ(sign->GetModelName(), kHydrant);

  // Saved and opened again: the same class and keys.
  const QStringList before = SavedLines(*sign);
  ASSERT_TRUE(SaveAndReopen(app, path));
  signs = SceneObjectsOf<RoadAccessory>();
  ASSERT_EQ(signs.size(), 1u);
  EXPECT_EQ(signs[0]->GetClassName(), "RoadAccessory");
  EXPECT_EQ(SavedLines(*signs[0]), before);
  EXPECT_EQ(signs[0]->GetModelName(), kHydrant);
  done = true;
}

}  // namespace

TEST(RoadAccessoryInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/roadaccessory.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
