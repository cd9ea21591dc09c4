// Landscape lights in Hortane Pro, run whole: the Landscape tab's bar has
// the "Landscape Light" button live; pressing it starts the add tool with
// the landscape light's options, whose model picker lists the light folder
// on the path light; a click in the view places the light with its lamp
// read from the generated model; its panel
// changes the range, the model and the area of influence, Undo and Redo in
// the Edit menu take the changes back and forth, and the design saved and
// opened again holds the same landscape light.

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
#include "objects/general/light.h"
#include "ui/lightpropdlg.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"

namespace {

constexpr int kCmdLight = 1517;
constexpr int kLandscapeTab = 5005;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kPathLight = QStringLiteral("data\\light\\Light174.qvm");
const QString kGlobePost = QStringLiteral("data\\light\\Light140.qvm");

// Shows the Landscape tab's bar and presses its landscape light button.
void PressLightButton(AppWin& frame) {
  MainTabs* tabs = frame.GetMainTabs();
  ASSERT_NE(tabs, nullptr);
  int landscape = -1;
  for (size_t i = 0; i < tabs->GetTabs().size(); ++i) {
    if (tabs->GetTabs()[i].id == kLandscapeTab) landscape = static_cast<int>(i);
  }
  ASSERT_GE(landscape, 0) << "no Landscape tab";
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                    tabs->GetTabs()[landscape].rect.center());
  ASSERT_TRUE(Frames(2));
  ToolBar* bar = frame.GetCategoryToolbar(AppWin::CategoryTabIndex(kLandscapeTab));
  ASSERT_NE(bar, nullptr) << "no Landscape bar";
  ASSERT_TRUE(bar->isVisible());
  const int index = bar->FindButton(kCmdLight);
  ASSERT_GE(index, 0) << "the Landscape bar has no landscape light button";
  EXPECT_NE(bar->GetButtonState(kCmdLight), ToolBar::kStateDisabled);
  const QRect rect = bar->GetButtons()[static_cast<size_t>(index)].rect;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(Frames(2));
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdLight)) << "the Landscape Light command is not built";

  PressLightButton(frame);
  if (::testing::Test::HasFatalFailure()) return;
  auto* options = dynamic_cast<LightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the button shows no landscape light options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kPathLight);
  EXPECT_NE(options->FindControl(Light::kPropRange), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Light*> lights = SceneObjectsOf<Light>();
  ASSERT_EQ(lights.size(), 1u) << "the click placed no landscape light";
  Light* light = lights[0];
  EXPECT_EQ(light->GetClassId(), kClassLight);
  EXPECT_FALSE(light->IsUpdating());
  EXPECT_EQ(light->GetModelName(), kPathLight);
  EXPECT_NE(light->GetModel(), nullptr) << "the generated path light was not found";
  EXPECT_FLOAT_EQ(light->GetRange(), Light::kDefaultRange);
  EXPECT_TRUE(light->ShowsCone());
  EXPECT_TRUE(light->IsSelected());
  // Its one lamp, read from the light definition its model names: the
  // lamp whose area of influence the selected light shows.
  ASSERT_EQ(light->GetLightRecords().size(), 1u) << "the path light's lamp was not read";
  EXPECT_EQ(light->GetLightRecords()[0].kind, LightRecord::kPoint);

  // The panel of the selected light takes each change as one undo step.
  auto* panel = dynamic_cast<LightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected light shows no landscape light panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Light::kPropRange), nullptr);
  panel->OnControl(Light::kPropRange, QStringLiteral("120"), true);
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(panel->FindControl(Accessory::kPropModel), nullptr);
  panel->OnControl(Accessory::kPropModel, kGlobePost, true);
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(panel->FindControl(Light::kPropShowCone), nullptr);
  panel->OnControl(Light::kPropShowCone, QStringLiteral("0"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);
  EXPECT_EQ(light->GetModelName(), kGlobePost);
  EXPECT_NE(light->GetModel(), nullptr) << "the generated globe post light was not found";
  EXPECT_FALSE(light->ShowsCone());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_TRUE(light->ShowsCone());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(light->GetModelName(), kPathLight);
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(light->GetRange(), Light::kDefaultRange);
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);
  EXPECT_EQ(light->GetModelName(), kGlobePost);
  EXPECT_FALSE(light->ShowsCone());

  // Saved and opened again: the same class and keys.
  const QStringList before = SavedLines(*light);
  ASSERT_TRUE(SaveAndReopen(app, path));
  lights = SceneObjectsOf<Light>();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0]->GetClassName(), "Light");
  EXPECT_EQ(SavedLines(*lights[0]), before);
  EXPECT_FLOAT_EQ(lights[0]->GetRange(), 120.0f);
  EXPECT_EQ(lights[0]->GetModelName(), kGlobePost);
  EXPECT_FALSE(lights[0]->ShowsCone());
  done = true;
}

}  // namespace

TEST(LandscapeLightInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/landscapelight.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
