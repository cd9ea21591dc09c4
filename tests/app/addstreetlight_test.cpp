// Street lights in Hortane Pro, run whole: the Road tab's bar has the
// "Street Light" button live; pressing it starts the add tool with the
// street light's options, whose model picker lists the street light folder
// on the cobra-head post; a click in the view places the post with its
// lamp read from the generated model; its panel changes the range and the
// model, Undo and Redo in the Edit menu take the changes back and forth,
// and the design saved and opened again holds the same street light.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/streetlight.h"
#include "ui/lightpropdlg.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"

namespace {

constexpr int kCmdStreetLight = 1571;
constexpr int kRoadTab = 7240;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kCobraHead = QStringLiteral("data\\road\\light\\Street Light7.qvm");
const QString kLantern = QStringLiteral("data\\road\\light\\Street Light3.qvm");

// Shows the Road tab's bar and presses its street light button.
void PressStreetLightButton(AppWin& frame) {
  MainTabs* tabs = frame.GetMainTabs();
  ASSERT_NE(tabs, nullptr);
  int road = -1;
  for (size_t i = 0; i < tabs->GetTabs().size(); ++i) {
    if (tabs->GetTabs()[i].id == kRoadTab) road = static_cast<int>(i);
  }
  ASSERT_GE(road, 0) << "no Road tab";
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->GetTabs()[road].rect.center());
  ASSERT_TRUE(Frames(2));
  ToolBar* bar = frame.GetCategoryToolbar(AppWin::CategoryTabIndex(kRoadTab));
  ASSERT_NE(bar, nullptr) << "no Road bar";
  ASSERT_TRUE(bar->isVisible());
  const int index = bar->FindButton(kCmdStreetLight);
  ASSERT_GE(index, 0) << "the Road bar has no street light button";
  EXPECT_NE(bar->GetButtonState(kCmdStreetLight), ToolBar::kStateDisabled);
  const QRect rect = bar->GetButtons()[static_cast<size_t>(index)].rect;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(Frames(2));
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdStreetLight)) << "the Street Light command is not built";

  PressStreetLightButton(frame);
  if (::testing::Test::HasFatalFailure()) return;
  auto* options = dynamic_cast<StreetLightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the button shows no street light options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kCobraHead);
  EXPECT_NE(options->FindControl(Light::kPropRange), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<StreetLight*> lights = SceneObjectsOf<StreetLight>();
  ASSERT_EQ(lights.size(), 1u) << "the click placed no street light";
  StreetLight* light = lights[0];
  EXPECT_FALSE(light->IsUpdating());
  EXPECT_EQ(light->GetModelName(), kCobraHead);
  EXPECT_NE(light->GetModel(), nullptr) << "the generated street light was not found";
  EXPECT_FLOAT_EQ(light->GetRange(), Light::kDefaultRange);
  EXPECT_TRUE(light->IsSelected());

  // The panel of the selected street light takes each change as one undo
  // step.
  auto* panel = dynamic_cast<StreetLightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected street light shows no street light panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Light::kPropRange), nullptr);
  panel->OnControl(Light::kPropRange, QStringLiteral("240"), true);
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(panel->FindControl(Accessory::kPropModel), nullptr);
  panel->OnControl(Accessory::kPropModel, kLantern, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(light->GetRange(), 240.0f);
  EXPECT_EQ(light->GetModelName(), kLantern);
  EXPECT_NE(light->GetModel(), nullptr) << "the generated lantern post was not found";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(light->GetModelName(), kCobraHead);
  EXPECT_FLOAT_EQ(light->GetRange(), 240.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(light->GetRange(), Light::kDefaultRange);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(light->GetRange(), 240.0f);
  EXPECT_EQ(light->GetModelName(), kLantern);

  // Saved and opened again: the same class and keys.
  const QStringList before = SavedLines(*light);
  ASSERT_TRUE(SaveAndReopen(app, path));
  lights = SceneObjectsOf<StreetLight>();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0]->GetClassName(), "StreetLight");
  EXPECT_EQ(SavedLines(*lights[0]), before);
  EXPECT_FLOAT_EQ(lights[0]->GetRange(), 240.0f);
  EXPECT_EQ(lights[0]->GetModelName(), kLantern);
  done = true;
}

}  // namespace

TEST(StreetLightInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/streetlight.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
