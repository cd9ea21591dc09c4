// The door in Hortane Pro, run whole: a house is drawn; the menu's "Door"
// starts the door tool with the door's options; a click sets the default
// door into the wall under the cursor; the door's panel changes its width
// and flips its model, each one undo step that Undo and Redo take back and
// forth; the design saved and opened again holds the same door in its
// wall; the Test menu's door command starts a new design with a library
// door in a test house.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/testcommands.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/buildings/building.h"
#include "objects/general/door.h"
#include "ui/propdlg.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdHouse = 1502;
constexpr int kCmdDoor = 1508;
constexpr int kCmdTestDoors = 1206;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A house of four walls to set the door into.
  ASSERT_TRUE(Trigger(frame, kCmdHouse)) << "no live \"House\" menu item";
  const ViewSquare square = MiddleOfView();
  const int left = square.left, right = square.right, top = square.top;
  ClickSquareOutline(square);
  ASSERT_TRUE(Frames(2));
  std::vector<Building*> houses = SceneObjectsOf<Building>();
  ASSERT_EQ(houses.size(), 1u) << "the clicks made no house";
  Building* house = houses[0];

  // The menu item starts the door tool with the door's options.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdDoor)) << "the Door button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdDoor)) << "no live \"Door\" menu item";
  auto* options = dynamic_cast<DoorPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no door options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), 581);

  ClickInView(QPoint((left + right) / 2, top), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Door*> doors = SceneObjectsOf<Door>();
  ASSERT_EQ(doors.size(), 1u) << "the click set no door";
  Door* door = doors[0];
  EXPECT_EQ(door->GetHost(), house);
  EXPECT_EQ(door->GetPath(), Door::DefaultModel());
  EXPECT_NE(door->GetModel(), nullptr) << "the door has no model";
  EXPECT_EQ(house->GetWallObjects().size(), 1u);
  const float width = door->GetSize().x;

  // The panel of the selected door: a new width, then the model flipped,
  // each one undo step.
  ASSERT_NE(GetScene(), nullptr);
  GetScene()->SelectObjects({door});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<DoorPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected door shows no door panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), 582);
  ASSERT_NE(panel->FindControl(WallObject::kPropWidth), nullptr);
  panel->OnControl(WallObject::kPropWidth, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(door->GetSize().x, 60.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(door->GetSize().x, width);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(door->GetSize().x, 60.0f);

  panel = dynamic_cast<DoorPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindControl(Door::kPropFlipModel), nullptr);
  panel->OnControl(Door::kPropFlipModel, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(door->IsMirrored());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(door->IsMirrored());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_TRUE(door->IsMirrored());
  EXPECT_FLOAT_EQ(door->GetSize().x, 60.0f);

  // Saved and opened again: the same keys, the door in the wall.
  const QStringList doorKeys = SavedLines(*door);
  ASSERT_TRUE(SaveAndReopen(app, path));
  houses = SceneObjectsOf<Building>();
  doors = SceneObjectsOf<Door>();
  ASSERT_EQ(houses.size(), 1u);
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*doors[0])), WithoutControlRefs(doorKeys));
  EXPECT_EQ(doors[0]->GetHost(), houses[0]);
  EXPECT_TRUE(doors[0]->IsMirrored());
  EXPECT_FLOAT_EQ(doors[0]->GetSize().x, 60.0f);

  // The Test menu's door command: a new design with the library's first
  // door in a test house.
  const TestCommands::RangeQuestion previous = TestCommands::SetRangeQuestion(
      [](QWidget*, const QString&, int, int& first, int& last) {
        first = last = 0;
        return true;
      });
  ASSERT_TRUE(TestCommands::IsAvailable(kCmdTestDoors));
  TestCommands::Run(kCmdTestDoors, frame);
  TestCommands::SetRangeQuestion(previous);
  ASSERT_TRUE(Frames(2));
  houses = SceneObjectsOf<Building>();
  doors = SceneObjectsOf<Door>();
  ASSERT_EQ(houses.size(), 1u);
  ASSERT_EQ(doors.size(), 1u) << "the Test menu set no door";
  EXPECT_EQ(doors[0]->GetHost(), houses[0]);
  EXPECT_NE(doors[0]->GetModel(), nullptr);
  done = true;
}

}  // namespace

TEST(DoorInTheProgram, SetIntoAWallEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/door.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
