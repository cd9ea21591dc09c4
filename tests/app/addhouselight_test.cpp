// The house light in Hortane Pro, run whole: a house drawn with its tool,
// then the menu's "House Light" starts the light tool with the light's
// options; a click on a wall sets the default fixture into it 70 inches up;
// the light's panel changes its range, which Undo and Redo in the Edit menu
// take back and forth; the design saved and opened again holds the same
// light in the same wall.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/buildings/building.h"
#include "objects/buildings/buildinglight.h"
#include "ui/propdlg.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdHouse = 1502;
constexpr int kCmdHouseLight = 1503;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A house of four walls to hang the light on.
  ASSERT_TRUE(Trigger(frame, kCmdHouse)) << "no live \"House\" menu item";
  const ViewSquare square = MiddleOfView();
  const int left = square.left, right = square.right, top = square.top;
  ClickSquareOutline(square);
  ASSERT_TRUE(Frames(2));
  std::vector<Building*> houses = SceneObjectsOf<Building>();
  ASSERT_EQ(houses.size(), 1u) << "the clicks made no house";
  Building* house = houses[0];

  // The menu item starts the light tool with the light's options.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdHouseLight)) << "the House Light button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdHouseLight)) << "no live \"House Light\" menu item";
  auto* options = dynamic_cast<BuildingLightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no house light options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), 585);

  ClickInView(QPoint((left + right) / 2, top), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<BuildingLight*> lights = SceneObjectsOf<BuildingLight>();
  ASSERT_EQ(lights.size(), 1u) << "the click set no light";
  BuildingLight* light = lights[0];
  EXPECT_EQ(light->GetHost(), house);
  EXPECT_EQ(light->GetPath(), QString::fromLatin1(BuildingLight::kDefaultModel));
  EXPECT_FLOAT_EQ(light->GetElevation(), BuildingLight::kDefaultElevation);
  EXPECT_NE(light->GetModel(), nullptr) << "the light has no fixture";

  // The panel of the selected light takes a new range as one undo step.
  ASSERT_NE(GetScene(), nullptr);
  GetScene()->SelectObjects({light});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<BuildingLightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected light shows no light panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), 586);
  ASSERT_NE(panel->FindControl(BuildingLight::kPropRange), nullptr);
  panel->OnControl(BuildingLight::kPropRange, QStringLiteral("120"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(light->GetRange(), BuildingLight::kDefaultRange);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);

  // Saved and opened again: the same keys, the light in the wall.
  const QStringList lightKeys = SavedLines(*light);
  ASSERT_TRUE(SaveAndReopen(app, path));
  houses = SceneObjectsOf<Building>();
  lights = SceneObjectsOf<BuildingLight>();
  ASSERT_EQ(houses.size(), 1u);
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*lights[0])), WithoutControlRefs(lightKeys));
  EXPECT_EQ(lights[0]->GetHost(), houses[0]);
  EXPECT_FLOAT_EQ(lights[0]->GetRange(), 120.0f);
  done = true;
}

}  // namespace

TEST(HouseLightInTheProgram, SetIntoAWallEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/houselight.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
