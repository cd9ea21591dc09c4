// The house in Hortane Pro, run whole: the menu's "House" starts its add
// tool with the house's options; three clicks and a right click in the
// view draw a closed outline of four walls; the house's panel changes the
// roof pitch, which Undo and Redo in the Edit menu take back and forth;
// the window tool sets a window into the wall under the cursor; the design
// saved and opened again holds the same house with its window in its wall.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "app/testcommands.h"
#include "objects/buildings/building.h"
#include "objects/buildings/buildinglight.h"
#include "objects/general/window.h"
#include "ui/propdlg.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdHouse = 1502;
constexpr int kCmdWindow = 1540;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The walls that end in a gable.
int GableEnds(const Building& house) {
  int gables = 0;
  for (const CurvePoint& point : house.GetShape()->curves[0]->points)
    if (point.params[Building::kParamRoofType] > 0.0f) ++gables;
  return gables;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdHouse)) << "the House button is not live";

  // The menu item starts the tool with the house's options.
  ASSERT_TRUE(Trigger(frame, kCmdHouse)) << "no live \"House\" menu item";
  auto* options = dynamic_cast<BuildingPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no house options";
  EXPECT_TRUE(options->IsListForm());

  const ViewSquare square = MiddleOfView();
  const int left = square.left, right = square.right, top = square.top;
  ClickSquareOutline(square);
  ASSERT_TRUE(Frames(2));
  std::vector<Building*> houses = SceneObjectsOf<Building>();
  ASSERT_EQ(houses.size(), 1u) << "the clicks made no house";
  Building* house = houses[0];
  ASSERT_FALSE(house->GetShape()->curves.empty());
  EXPECT_TRUE(house->GetShape()->curves[0]->closed);
  EXPECT_EQ(house->GetShape()->curves[0]->points.size(), 4u);
  EXPECT_FLOAT_EQ(house->GetRoofPitch(), Building::kNewRoofPitch);
  EXPECT_TRUE(house->IsSelected());
  EXPECT_NE(house->GetModel(), nullptr) << "the house has no model";

  // The panel of the selected house takes a new pitch as one undo step.
  auto* panel = dynamic_cast<BuildingPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected house shows no house panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Building::kPropRoofPitch), nullptr);
  panel->OnControl(Building::kPropRoofPitch, QStringLiteral("20"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(house->GetRoofPitch(), 20.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(house->GetRoofPitch(), Building::kNewRoofPitch);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(house->GetRoofPitch(), 20.0f);

  // "Edit Roof Type" makes the roof-type tool current; a click on the first
  // wall drawn turns it into a gable end, one undo step.
  panel->OnButton(Building::kPropEditRoofType);
  ASSERT_TRUE(Frames(2));
  ClickInView(QPoint((left + right) / 2, top), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(GableEnds(*house), 1);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(GableEnds(*house), 0);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(GableEnds(*house), 1);

  // The window tool sets a window into the first wall drawn.
  ASSERT_TRUE(Trigger(frame, kCmdWindow)) << "no live \"Window\" menu item";
  ClickInView(QPoint((left + right) / 2, top), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Window*> windows = SceneObjectsOf<Window>();
  ASSERT_EQ(windows.size(), 1u) << "the click set no window";
  EXPECT_EQ(windows[0]->GetHost(), house);
  EXPECT_EQ(house->GetWallObjects().size(), 1u);

  // Saved and opened again: the same keys, the window in the wall.
  const QStringList houseKeys = SavedLines(*house);
  const QStringList windowKeys = SavedLines(*windows[0]);
  ASSERT_TRUE(SaveAndReopen(app, path));
  houses = SceneObjectsOf<Building>();
  windows = SceneObjectsOf<Window>();
  ASSERT_EQ(houses.size(), 1u);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*houses[0])), WithoutControlRefs(houseKeys));
  EXPECT_EQ(WithoutControlRefs(SavedLines(*windows[0])), WithoutControlRefs(windowKeys));
  EXPECT_FLOAT_EQ(houses[0]->GetRoofPitch(), 20.0f);
  EXPECT_EQ(GableEnds(*houses[0]), 1);
  EXPECT_EQ(windows[0]->GetHost(), houses[0]);
  EXPECT_EQ(houses[0]->GetWallObjects().size(), 1u);
  done = true;
}

// The Test menu's window and house-light commands: the first file of the
// library's folder, set into the wall of a new test house.
void DriveTestMenu(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  const TestCommands::RangeQuestion previous = TestCommands::SetRangeQuestion(
      [](QWidget*, const QString&, int, int& first, int& last) {
        first = last = 0;
        return true;
      });
  for (int command : {1221, 1208}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(TestCommands::IsAvailable(command));
    TestCommands::Run(command, frame);
    ASSERT_TRUE(Frames(2));
    const std::vector<Building*> houses = SceneObjectsOf<Building>();
    ASSERT_EQ(houses.size(), 1u);
    std::vector<Object*> made;
    for (Window* window : SceneObjectsOf<Window>()) made.push_back(window);
    for (BuildingLight* light : SceneObjectsOf<BuildingLight>()) made.push_back(light);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(static_cast<WallObject*>(made[0])->GetHost(), houses[0]);
    EXPECT_EQ(houses[0]->GetWallObjects().size(), 1u);
  }
  TestCommands::SetRangeQuestion(previous);
  done = true;
}

}  // namespace

TEST(HouseInTheProgram, TestMenuSetsWindowsAndLightsIntoTestHouses) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/test.hzp"), &DriveTestMenu, done), 0);
  EXPECT_TRUE(done);
}

TEST(HouseInTheProgram, DrawEditSetAWindowUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/house.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
