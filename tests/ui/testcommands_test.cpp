// The test commands: the forced crash with its questions, the rows of the
// Create Objects commands, creating objects from a content folder, the
// range dialog with its remembered range, the material tiles with their
// progress dialog, the wall objects along rows of test buildings, and the
// accessory category dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

#include "app/progressdlg.h"
#include "app/testcommands.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "support/scenetools.h"

namespace {

using namespace TestCommands;

// Where the n-th object of a family stands (the first is number 0).
Point3 PositionOf(int index, int spacing, int rowLimit) {
  // Replays the steps from the origin, one for each object before this one: index 2 at spacing 48
  // goes 0, 48, 96. Index 0 takes no step and so checks the starting place.
  Point3 position;
  for (int i = 0; i < index; ++i) StepTestObjectPosition(position, spacing, rowLimit);
  return position;
}

TEST(TestObjectRows, RowsWrapOnceXIsBeyondTheLimit) {
  struct Case {
    int index;
    int spacing;
    int rowLimit;
    Point3 expected;
  };
  // A row holds the multiples of the spacing up to and including the limit. With 48 and 3000, 62 *
  // 48 = 2976 fits but 63 * 48 = 3024 does not, so object 63 goes back to x 0 and z grows by one
  // spacing. Object 126 is 2 * 63 and opens the third row.
  const std::vector<Case> cases = {
      {0, 48, 3000, {0, 0, 0}},
      {1, 48, 3000, {48, 0, 0}},
      {62, 48, 3000, {2976, 0, 0}},   // the last of a row of 63
      {63, 48, 3000, {0, 0, 48}},     // the 64th starts the next row
      {126, 48, 3000, {0, 0, 96}},
      {50, 60, 3000, {3000, 0, 0}},   // exactly on the limit stays in the row
      {51, 60, 3000, {0, 0, 60}},
      {25, 96, 2400, {2400, 0, 0}},
      {26, 96, 2400, {0, 0, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " at " << c.spacing << "/" << c.rowLimit);
    const Point3 p = PositionOf(c.index, c.spacing, c.rowLimit);
    EXPECT_EQ(p, c.expected) << p.x << ", " << p.z;
  }
}

TEST(TestObjectRows, FamiliesCreateTheClassesTheyName) {
  std::set<int> commands;
  for (const TestObjectFamily& family : TestObjectFamilies()) {
    SCOPED_TRACE(family.command);
    EXPECT_EQ(ClassNameOf(family.classId), QString::fromLatin1(family.className));
    // insert reports false for a number already in the set, so two families sharing a command fail
    // here.
    EXPECT_TRUE(commands.insert(family.command).second);
    EXPECT_FALSE(family.folders.empty());
    EXPECT_GT(family.spacing, 0);
    // Only these two families are marked as taking every file; the rest are expected to ask for a
    // range.
    const bool all = family.command == 1205 || family.command == 1250;
    EXPECT_EQ(family.allFiles, all);
  }
  EXPECT_EQ(commands.size(), 16u);
  const TestObjectFamily* symbols = FindTestObjectFamily(1247);
  ASSERT_NE(symbols, nullptr);
  EXPECT_EQ(symbols->rowLimit, 2400);
  EXPECT_EQ(symbols->objectSize, 80);
  EXPECT_STREQ(symbols->label, "Symbol");
  EXPECT_EQ(FindTestObjectFamily(1211)->folders.size(), 7u);
  EXPECT_EQ(FindTestObjectFamily(1211)->classId, kClassPlant);
}

// Runs the commands without real dialogs or models. Each question and object set-up is replaced by
// a function that records what it was given in a member and answers from another member, so a test
// sets the answers, runs a command and then reads the records. The hooks are global: the
// constructor keeps the previous ones and the destructor puts them back.
class TestCommandsTest : public testing::Test {
 protected:
  TestCommandsTest() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    registry.Register(GetCreatorScene());
    registry.Register(&moveTool);
    registry.Register(&columnCreator);
    registry.Register(&fountainCreator);
    registry.Register(&accessoryCreator);
    // The table has to be current, and the scene's class registered, before the scene is created
    // from it below.
    previousTable_ = ControlTable::SetCurrent(&table);
    previousFrame_ = SetSceneFrame(&frame);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Document().NewDocument();
    // The trigger only counts, so a forced crash leaves the test process running.
    previousTrigger_ = SetCrashTrigger([this] { ++crashes; });
    // Records the label and the number of files as one string, such as "Fountain 4". The range is
    // filled in even when the answer is a refusal, so the command has to go by the returned value.
    previousQuestion_ = SetRangeQuestion(
        [this](QWidget*, const QString& label, int count, int& first, int& last) {
          questions.append(QStringLiteral("%1 %2").arg(label).arg(count));
          first = rangeFirst;
          last = rangeLast;
          return rangeAnswer;
        });
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.caption + QStringLiteral(": ") + r.text);
      return boxAnswer;
    });
    // The call is recorded before its outcome is decided, so made also lists objects whose set-up
    // failed. A file name ending in broken.qvm plays the model that cannot be set up.
    auto setup = [this](Object& object, const QString& file, const Point3& position,
                        const TestObjectFamily& family) {
      made.push_back({&object, QFileInfo(file).fileName(), position, family.command});
      return !file.endsWith(QStringLiteral("broken.qvm"));
    };
    RegisterTestObjectSetup(kClassColumn, setup);
    RegisterTestObjectSetup(kClassFountain, setup);
    RegisterTestObjectSetup(kClassAccessory, setup);
    previousCategory_ = SetCategoryQuestion(
        [this](QWidget*, QStringList& accessories, const QStringList&) {
          // The offered files are kept before the list is overwritten with the test's choice,
          // since the question uses one list for both directions.
          offered.append(accessories);
          accessories = chosen;
          return categoryAnswer;
        });
  }
  // Undoes the constructor in reverse. The hooks capture this and must not outlive the fixture,
  // and the controls are destroyed while the table and the frame are still the current ones.
  ~TestCommandsTest() override {
    SetCategoryQuestion(previousCategory_);
    UnregisterTestObjectSetup(kClassColumn);
    UnregisterTestObjectSetup(kClassFountain);
    UnregisterTestObjectSetup(kClassAccessory);
    platform::SetMessageBoxHandler(previousBoxes_);
    SetRangeQuestion(previousQuestion_);
    SetCrashTrigger(previousTrigger_);
    table.DestroyAll();
    SetSceneFrame(previousFrame_);
    ControlTable::SetCurrent(previousTable_);
  }

  // The folder has to end with a slash, because the names are appended to it directly. The files
  // are created empty, so only their names matter to the commands. A failed ASSERT here leaves
  // this helper, not the test that called it.
  void AddFiles(const QString& folder, const QStringList& names) {
    const QString path = app.programFolder + folder;
    QDir().mkpath(path);
    for (const QString& name : names) {
      QFile file(path + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  // Counts objects still waiting to be added as well as those already in the scene. The class is
  // checked only for the latter; pending objects count whatever they are.
  int UserObjects() const {
    int count = 0;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      count += object->GetClassId() == kClassColumn || object->GetClassId() == kClassFountain;
    return count + static_cast<int>(scene->PendingAdditions().size());
  }

  // One call of the set-up function, with the place it was given.
  struct Made {
    Object* object;
    QString file;
    Point3 position;
    int command;
  };

  FakeApp app;
  CreatorRegistry registry;
  TestToolCreator moveTool{kClassMoveTool};
  ClassIdCreator<AnyObj> columnCreator{kClassColumn};
  ClassIdCreator<AnyObj> fountainCreator{kClassFountain};
  ClassIdCreator<AnyObj> accessoryCreator{kClassAccessory};
  // Declared after the registry and the creators, so it is built from a finished registry and
  // destroyed before any of them.
  ControlTable table;
  PromptFrame frame;
  Scene* scene = nullptr;
  int crashes = 0;
  QStringList questions;
  int rangeFirst = 0;
  int rangeLast = 0;
  bool rangeAnswer = true;
  QStringList boxes;
  int boxAnswer = platform::kIdYes;
  std::vector<Made> made;
  // The category question: the accessories it was offered, what it keeps.
  QStringList offered;
  QStringList chosen;
  bool categoryAnswer = true;

 private:
  ControlTable* previousTable_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  CrashTrigger previousTrigger_;
  RangeQuestion previousQuestion_;
  CategoryQuestion previousCategory_;
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(TestCommandsTest, ForcedCrashNeedsYesAndTheSavePrompt) {
  struct Case {
    const char* name;
    bool walkthrough;
    int boxAnswer;
    bool modified;
    int saveAnswer;
    bool crashes;
  };
  // The crash needs three things: no walkthrough, a Yes, and a save prompt that is not cancelled.
  // Answering No to saving still goes on. The last row sets the prompt to Cancel and crashes all
  // the same, which shows that an unmodified design is not asked about.
  const std::vector<Case> cases = {
      {"walkthrough: nothing", true, platform::kIdYes, false, kMessageIdNo, false},
      {"answered No", false, platform::kIdNo, false, kMessageIdNo, false},
      {"save prompt cancelled", false, platform::kIdYes, true, kMessageIdCancel, false},
      {"modified, not saved", false, platform::kIdYes, true, kMessageIdNo, true},
      {"unmodified", false, platform::kIdYes, false, kMessageIdCancel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.walkthrough = c.walkthrough;
    boxAnswer = c.boxAnswer;
    frame.answer = c.saveAnswer;
    // Set for each case, because the scene is shared by all of them.
    if (c.modified) {
      scene->SetModified();
    } else {
      scene->ClearModified();
    }
    boxes.clear();
    app.logLines.clear();
    crashes = 0;
    ForceCrash();
    EXPECT_EQ(crashes, c.crashes ? 1 : 0);
    EXPECT_EQ(app.logLines.contains(QStringLiteral("CrashTest: Forcing a crash")), c.crashes);
    // A walkthrough ends the command before the first question. In the other cases exactly one box
    // is recorded, also when the design is modified, because the save prompt's answer comes from
    // the frame and not from this handler.
    if (c.walkthrough) {
      EXPECT_TRUE(boxes.isEmpty());
    } else {
      EXPECT_EQ(boxes, QStringList{"Warning!: Are you sure you want to force a crash dump?"});
    }
  }
}

TEST_F(TestCommandsTest, ColumnsTakeEveryFileInRows) {
  // The folder's library information file is not an item.
  AddFiles(QStringLiteral("data/column/"), {QStringLiteral("b.qvm"), QStringLiteral("a.qvm"),
                                            QStringLiteral("c.qvm"), QStringLiteral("column.inf")});
  // Three of the four files count, and no range is asked for because this family takes them all.
  // They were written as b, a, c but are set up in name order.
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1205), nullptr), 3);
  EXPECT_TRUE(questions.isEmpty());
  ASSERT_EQ(made.size(), 3u);
  const QStringList files = {"a.qvm", "b.qvm", "c.qvm"};
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(made[i].file, files[static_cast<int>(i)]);
    EXPECT_EQ(made[i].position, Point3(48.0f * static_cast<float>(i), 0, 0));
    EXPECT_EQ(made[i].command, 1205);
  }
  EXPECT_EQ(UserObjects(), 3);
}

TEST_F(TestCommandsTest, OtherFamiliesAskForTheRange) {
  AddFiles(QStringLiteral("data/fountain/"), {QStringLiteral("f0.qvm"), QStringLiteral("f1.qvm"),
                                              QStringLiteral("f2.qvm"), QStringLiteral("f3.qvm")});
  rangeFirst = 1;
  rangeLast = 2;
  // The range is zero-based and includes both ends: 1 to 2 of four files gives f1 and f2. Places
  // are counted from the first object made, not from the file's number, so f1 stands at 0 and f2
  // one spacing of 96 further.
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1207), nullptr), 2);
  EXPECT_EQ(questions, QStringList{"Fountain 4"});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].file, QStringLiteral("f1.qvm"));
  EXPECT_EQ(made[0].position, Point3(0, 0, 0));
  EXPECT_EQ(made[1].file, QStringLiteral("f2.qvm"));
  EXPECT_EQ(made[1].position, Point3(96, 0, 0));

  // Cancelling the range creates nothing.
  made.clear();
  // The range 1 to 2 is still filled in, so it is the refusal alone that stops the command.
  rangeAnswer = false;
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1207), nullptr), 0);
  EXPECT_TRUE(made.empty());
}

TEST_F(TestCommandsTest, AccessoriesOfTheChosenCategoryStandInRows) {
  AddFiles(QStringLiteral("data/accessory/"),
           {QStringLiteral("bench.qvm"), QStringLiteral("lamp.qvm"), QStringLiteral("pot.qvm"),
            QStringLiteral("accessory.inf"), QStringLiteral("bark.jpg")});
  const QString folder = app.programFolder + QStringLiteral("data/accessory/");
  chosen = {folder + QStringLiteral("lamp.qvm"), folder + QStringLiteral("pot.qvm")};
  EXPECT_EQ(CreateTestAccessories(nullptr), 2);
  // Only the models are offered, never asked for a range.
  QStringList offeredNames;
  for (const QString& file : offered) offeredNames.append(QFileInfo(file).fileName());
  // The order in which the files are offered is not part of this check.
  offeredNames.sort();
  EXPECT_EQ(offeredNames, (QStringList{"bench.qvm", "lamp.qvm", "pot.qvm"}));
  EXPECT_TRUE(questions.isEmpty());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].file, QStringLiteral("lamp.qvm"));
  // Places follow the kept list: lamp.qvm comes first and stands at the origin, although bench.qvm
  // was offered too.
  EXPECT_EQ(made[0].position, Point3(0, 0, 0));
  EXPECT_EQ(made[1].file, QStringLiteral("pot.qvm"));
  EXPECT_EQ(made[1].position, Point3(96, 0, 0));
  EXPECT_EQ(made[1].command, kCreateAccessories);

  // A category without accessories, and Cancel, make nothing.
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    made.clear();
    chosen.clear();
    categoryAnswer = answer;
    EXPECT_EQ(CreateTestAccessories(nullptr), 0);
    EXPECT_TRUE(made.empty());
  }
}

TEST_F(TestCommandsTest, ObjectThatCannotBeSetUpIsDroppedAndItsPlaceStaysEmpty) {
  AddFiles(QStringLiteral("data/column/"), {QStringLiteral("a.qvm"), QStringLiteral("broken.qvm"),
                                            QStringLiteral("c.qvm")});
  // The result counts only the objects that were set up, while all three files reach the set-up.
  // The failed one still uses up its step, so c.qvm stands at 2 * 48 = 96 and not at 48.
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1205), nullptr), 2);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[2].position, Point3(96, 0, 0));
  EXPECT_EQ(UserObjects(), 2);
}

TEST_F(TestCommandsTest, CancellingTheSavePromptLeavesTheDesignAlone) {
  AddFiles(QStringLiteral("data/column/"), {QStringLiteral("a.qvm")});
  auto* existing = static_cast<Object*>(table.CreateControl(kClassFountain));
  scene->AddObject(*existing, true);
  scene->SetModified();
  frame.answer = kMessageIdCancel;
  // The cancelled prompt has to stop the command before it clears the scene, so the fountain and
  // the modified mark both survive.
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1205), nullptr), 0);
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(scene->IsModified());
  EXPECT_TRUE(scene->GetObjectList().Contains(existing));

  // With the mark cleared there is nothing to save, so this time it is the walkthrough that
  // refuses.
  app.walkthrough = true;
  scene->ClearModified();
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1205), nullptr), 0);
  EXPECT_TRUE(scene->GetObjectList().Contains(existing));
}

TEST_F(TestCommandsTest, OnlyTheCrashIsAvailableWhileNoTestedClassIsBuilt) {
  EXPECT_TRUE(Handles(kForceCrash));
  EXPECT_TRUE(IsAvailable(kForceCrash));
  // The logo dialog needs no tested class either.
  EXPECT_TRUE(Handles(kLogoDialog));
  EXPECT_TRUE(IsAvailable(kLogoDialog));
  // Handles tells whether a number belongs to the test commands, IsAvailable whether it can run
  // now. These are known but switched off.
  for (int command : std::initializer_list<int>{kCreateAccessories, kDeckStylePreviews, kFenceStylePreviews,
                      1206, 1208, 1212, 1213, 1214, 1216, 1219, 1221}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(Handles(command));
    EXPECT_FALSE(IsAvailable(command));
  }
  // Without the application nothing counts as built.
  for (const TestObjectFamily& family : TestObjectFamilies()) {
    SCOPED_TRACE(family.command);
    EXPECT_TRUE(Handles(family.command));
    EXPECT_FALSE(IsAvailable(family.command));
  }
  EXPECT_FALSE(Handles(1017));
}

// ---- The range dialog.

int StoredInt(const QString& key, int fallback) {
  // A distinctive fallback shows that a key was not written. The tests pass -99, which is neither
  // a corrected file number nor one of the 0 and 1 kept under All.
  return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"), key, fallback);
}

void Store(const QString& key, int value) {
  platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"), key, value);
}

TEST(CreateTestObjDlg, TheRememberedRangeIsCorrectedToTheFiles) {
  struct Case {
    const char* type;
    int count;
    int storedAll;    // -1: nothing stored
    int storedStart;
    int storedEnd;
    int start;
    int end;
    bool range;
  };
  // Limits are 0 and count - 1. A stored start of 20 with ten files becomes 9, and -4 becomes 0.
  // An end below the start is raised to it, so 5 to 2 becomes 5 to 5, and an end of 8 with only
  // three files becomes 2. When All is stored as 1 the stored range is ignored and the full 0 to 9
  // is shown.
  const Case cases[] = {
      {"Fresh", 10, -1, 0, 0, 0, 9, false},
      {"StartBeyond", 10, 0, 20, -1, 9, 9, true},  // end defaults to the last file
      {"EndBeforeStart", 10, 0, 5, 2, 5, 5, true},
      {"Negative", 10, 0, -4, 3, 0, 3, true},
      {"EndBeyond", 10, 0, 2, 40, 2, 9, true},
      {"AllIgnoresTheRange", 10, 1, 4, 6, 0, 9, false},
      {"FewerFilesNow", 3, 0, 1, 8, 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The object type is part of the key, so each type remembers its own range and the cases do
    // not see each other's values.
    const QString prefix = QStringLiteral("TESTDLG_%1_").arg(c.type);
    if (c.storedAll >= 0) {
      Store(prefix + "All", c.storedAll);
      Store(prefix + "Start", c.storedStart);
      // With -1 the End key is left unwritten, which is different from storing a bad end.
      if (c.storedEnd >= 0) Store(prefix + "End", c.storedEnd);
    }
    CreateTestObjDlg dialog(nullptr, QString::fromLatin1(c.type), c.count);
    EXPECT_EQ(dialog.GetStart(), c.start);
    EXPECT_EQ(dialog.GetEnd(), c.end);
    EXPECT_EQ(dialog.GetStartEdit()->text(), QString::number(c.start));
    EXPECT_EQ(dialog.GetEndEdit()->text(), QString::number(c.end));
    EXPECT_EQ(dialog.GetRangeButton()->isChecked(), c.range);
    EXPECT_EQ(dialog.GetAllButton()->isChecked(), !c.range);
    EXPECT_EQ(dialog.GetStartEdit()->isEnabled(), c.range);
  }
}

TEST(CreateTestObjDlg, OkCorrectsTheTypedRangeAndRemembersIt) {
  struct Case {
    const char* name;
    bool range;
    const char* start;
    const char* end;
    int storedStart;
    int storedEnd;
    int storedAll;
  };
  // Typed text goes through the same limits at OK: -3 becomes 0 and 40 becomes 9. Text without a
  // leading number counts as 0, while "7 files" gives 7. With All chosen the typed 3 and 4 are
  // ignored and 0 to 9 is stored.
  const Case cases[] = {
      {"end before start", true, "5", "2", 5, 5, 0},
      {"beyond the files", true, "-3", "40", 0, 9, 0},
      {"not numbers", true, "x", "7 files", 0, 7, 0},
      {"all", false, "3", "4", 0, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name without its spaces makes a type of its own, so nothing is remembered yet and
    // the dialog opens on All. That is why the range cases click the other button first.
    const QString type = QStringLiteral("Typed%1").arg(c.name).remove(u' ');
    CreateTestObjDlg dialog(nullptr, type, 10);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create %1 Objects").arg(type));
    EXPECT_EQ(dialog.GetAllButton()->text(), QStringLiteral("Create all 10 %1 objects").arg(type));
    if (c.range) dialog.GetRangeButton()->click();
    EXPECT_EQ(dialog.GetStartEdit()->isEnabled(), c.range);
    // setText also works on a disabled field, so the "all" case can put in numbers that OK then
    // has to ignore.
    dialog.GetStartEdit()->setText(QString::fromLatin1(c.start));
    dialog.GetEndEdit()->setText(QString::fromLatin1(c.end));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetStart(), c.storedStart);
    EXPECT_EQ(dialog.GetEnd(), c.storedEnd);
    const QString prefix = QStringLiteral("TESTDLG_") + type + u'_';
    EXPECT_EQ(StoredInt(prefix + "Start", -99), c.storedStart);
    EXPECT_EQ(StoredInt(prefix + "End", -99), c.storedEnd);
    EXPECT_EQ(StoredInt(prefix + "All", -99), c.storedAll);
    // The next opening starts where this one ended.
    CreateTestObjDlg again(nullptr, type, 10);
    // A second dialog of the same type reads the stored values while the first still exists, so
    // they were written at OK and not when the dialog goes away.
    EXPECT_EQ(again.GetStart(), c.storedStart);
    EXPECT_EQ(again.GetEnd(), c.storedEnd);
  }
  // Cancel remembers nothing.
  CreateTestObjDlg cancelled(nullptr, QStringLiteral("Cancelled"), 10);
  cancelled.GetRangeButton()->click();
  cancelled.GetStartEdit()->setText(QStringLiteral("4"));
  cancelled.reject();
  // Getting the fallback back means that the key was not written at all.
  EXPECT_EQ(StoredInt(QStringLiteral("TESTDLG_Cancelled_Start"), -99), -99);
}

// ---- The material tiles and the wall objects.

// An object whose width the set-up chooses and which records where it was
// attached.
class WallThing : public AnyObj {
 public:
  using AnyObj::AnyObj;
  // The extent along x is the width, and it changes as soon as the set-up has run. The commands
  // place the next object by it.
  BoundingBox GetBounds() const override { return {Point3(0, 0, 0), Point3(width, 80, 4)}; }
  void AttachTo(const Point3& point, int, float, const std::vector<Object*>*) override {
    attachedAt = point;
  }
  float width = 1.0f;
  // The places the tests expect all have y 0, so an object that was not attached cannot match one
  // by chance.
  Point3 attachedAt{-1, -1, -1};
};

// Adds regions, windows, lights and buildings to the command fixture, again with set-ups that
// record their calls. Tiles can also cancel the running command from within, by pressing Cancel on
// the progress dialog while a chosen tile is being set up.
class TestRoutinesTest : public TestCommandsTest {
 protected:
  TestRoutinesTest() {
    registry.Register(&regionCreator);
    registry.Register(&windowCreator);
    registry.Register(&lightCreator);
    registry.Register(&buildingCreator);
    previousTiles_ = SetTestTileSetup([this](Object& region, const std::array<Point3, 4>& outline,
                                             const QString& file, bool shrink) {
      tiles.push_back({&region, outline, QFileInfo(file).fileName(), shrink});
      // Zero means no cancelling. Otherwise Cancel comes during the set-up of that tile, which
      // itself still succeeds, so the command has to notice the cancel afterwards.
      if (cancelAfter > 0 && static_cast<int>(tiles.size()) == cancelAfter) CancelProgress();
      return true;
    });
    auto wallSetup = [this](Object& object, const QString& file, const Point3& position,
                            const TestWallObjectKind& kind) {
      // Holds because the creators registered for both wall classes make WallThing objects.
      auto& thing = static_cast<WallThing&>(object);
      // The width is the part of the file name after the underscore: a_100.qvm gives 100. A test
      // can so choose its widths by naming files.
      thing.width = QFileInfo(file).baseName().section(u'_', 1).toFloat();
      wallSetups.push_back({&thing, position, kind.command});
      return true;
    };
    RegisterTestWallObjectSetup(kClassWindow, wallSetup);
    RegisterTestWallObjectSetup(kClassBuildingLight, wallSetup);
    previousBuildings_ = SetTestBuildingSetup(
        [this](Object&, const std::array<Point3, 4>& outline) {
          buildings.push_back(outline);
          return true;
        });
  }
  // The set-ups capture this and write to members of this class, so they have to go before those
  // members do. The base destructor then removes the objects.
  ~TestRoutinesTest() override {
    SetTestBuildingSetup(previousBuildings_);
    RegisterTestWallObjectSetup(kClassWindow, nullptr);
    RegisterTestWallObjectSetup(kClassBuildingLight, nullptr);
    SetTestTileSetup(previousTiles_);
  }

  // What the progress dialog's Cancel button does.
  static void CancelProgress() {
    // The command owns its progress dialog and does not hand it out, so it is looked up among the
    // application's windows. Hidden ones are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* progress = dynamic_cast<ProgressDlg*>(widget); progress && progress->isVisible())
        progress->Cancel();
    }
  }

  // Unlike UserObjects, this checks the class of pending objects too.
  int ObjectsOf(int classId) const {
    int count = 0;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      count += object->GetClassId() == classId;
    for (Object* object : scene->PendingAdditions()) count += object->GetClassId() == classId;
    return count;
  }

  struct Tile {
    Object* region;
    std::array<Point3, 4> outline;
    QString file;
    bool shrink;
  };
  struct WallSetup {
    WallThing* object;
    Point3 position;
    int command;
  };

  ClassIdCreator<AnyObj> regionCreator{kClassRegion};
  ClassIdCreator<WallThing> windowCreator{kClassWindow};
  ClassIdCreator<WallThing> lightCreator{kClassBuildingLight};
  ClassIdCreator<AnyObj> buildingCreator{kClassBuilding};
  std::vector<Tile> tiles;
  int cancelAfter = 0;
  std::vector<WallSetup> wallSetups;
  std::vector<std::array<Point3, 4>> buildings;

 private:
  TestTileSetup previousTiles_;
  TestBuildingSetup previousBuildings_;
};

// Pads the number with zeros to three digits, so that name order is also number order: a count of
// 61 with wall%1.jpg gives wall000.jpg to wall060.jpg.
QStringList Numbered(const QString& pattern, int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names.append(pattern.arg(i, 3, 10, QLatin1Char('0')));
  return names;
}

TEST_F(TestRoutinesTest, MaterialTilesFillRowsAndShrinkOnlyAboveAHundred) {
  // 61 pictures here and 40 in the next folder make 101, one more than the hundred up to which
  // tiles are not shrunk. The text file and the model must not count.
  AddFiles(QStringLiteral("data/building/wall/"), Numbered(QStringLiteral("wall%1.jpg"), 61));
  AddFiles(QStringLiteral("data/retwall/"),
           Numbered(QStringLiteral("ret%1.bmp"), 40) + QStringList{"notes.txt", "block.qvm"});
  const TestMaterialCommand* walls = nullptr;
  for (const TestMaterialCommand& command : TestMaterialCommands())
    if (command.command == 1219) walls = &command;
  // A null here means that no material command has that number, and the next line would read
  // through it.
  ASSERT_NE(walls, nullptr);
  const QString folders = QString::fromUtf16(walls->folders);

  struct Case {
    int first;
    int last;
    bool note;
  };
  // The note and the shrinking depend on the number of tiles chosen, not on the files found: 0 to
  // 99 is exactly a hundred and stays plain, 0 to 100 is one more, and 5 to 7 is plain again
  // although 101 files are there.
  for (const Case& c : {Case{0, 99, false}, Case{0, 100, true}, Case{5, 7, false}}) {
    SCOPED_TRACE(c.last - c.first + 1);
    tiles.clear();
    boxes.clear();
    questions.clear();
    rangeFirst = c.first;
    rangeLast = c.last;
    EXPECT_EQ(CreateTestMaterials(folders, nullptr), c.last - c.first + 1);
    // Both folders' pictures, and nothing else.
    EXPECT_EQ(questions, QStringList{"Material 101"});
    ASSERT_EQ(static_cast<int>(tiles.size()), c.last - c.first + 1);
    EXPECT_EQ(boxes.size(), c.note ? 1 : 0);
    // The first "Note: " is the caption that the recording handler puts in front; the second
    // belongs to the text.
    if (c.note) EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Note: Note: There are over 100")));
    for (const Tile& tile : tiles) EXPECT_EQ(tile.shrink, c.note);
    // Equal to this run's tiles alone, so the regions of the run before are gone: each run starts
    // with a new design.
    EXPECT_EQ(ObjectsOf(kClassRegion), c.last - c.first + 1);
  }
  // The last run made tiles of the files 5 to 7, from the first place on.
  EXPECT_EQ(tiles[0].file, QStringLiteral("wall005.jpg"));
  const std::array<Point3, 4> first = {Point3(48, 0, 0), Point3(96, 0, 0), Point3(96, 0, 48),
                                       Point3(48, 0, 48)};
  // A tile is 48 wide and the next one starts 60 further on, at 108, which leaves a gap of 12.
  EXPECT_EQ(tiles[0].outline, first);
  EXPECT_EQ(tiles[1].outline[0], Point3(108, 0, 0));
}

TEST_F(TestRoutinesTest, MaterialTileRowsEndBeforeThreeThousandInches) {
  AddFiles(QStringLiteral("data/region/"), Numbered(QStringLiteral("r%1.png"), 51));
  rangeFirst = 0;
  rangeLast = 50;
  EXPECT_EQ(CreateTestMaterials(QStringLiteral("data\\region\\"), nullptr), 51);
  ASSERT_EQ(tiles.size(), 51u);
  // Tile i starts at 48 + 60 * i: 48 + 48 * 60 = 2928 ends at 2976 and stays. The next would start
  // at 2988 and end at 3036, so it goes back to 48 with z one step of 60 further. A full row
  // therefore has 49 tiles.
  EXPECT_EQ(tiles[48].outline[0], Point3(2928, 0, 0));  // 2928 + 48 is within the row
  EXPECT_EQ(tiles[49].outline[0], Point3(48, 0, 60));   // 2988 + 48 is not
  EXPECT_EQ(tiles[50].outline[0], Point3(108, 0, 60));
}

TEST_F(TestRoutinesTest, CancellingTheMaterialTestLeavesAnEmptyNewDesign) {
  AddFiles(QStringLiteral("data/rock/"), Numbered(QStringLiteral("rock%1.jpg"), 8));
  rangeFirst = 0;
  rangeLast = 7;
  cancelAfter = 3;
  // Cancelled during the third of eight tiles: no fourth is set up, the result is 0, and the
  // finished tiles are taken out as well.
  EXPECT_EQ(CreateTestMaterials(QStringLiteral("data\\rock\\"), nullptr), 0);
  EXPECT_EQ(tiles.size(), 3u);
  EXPECT_EQ(ObjectsOf(kClassRegion), 0);
  EXPECT_FALSE(scene->IsModified());
  // The dialog has gone.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* progress = dynamic_cast<ProgressDlg*>(widget)) EXPECT_FALSE(progress->isVisible());
  }
}

TEST_F(TestRoutinesTest, WallObjectsFillRowsOfTestBuildings) {
  AddFiles(QStringLiteral("data/building/window/"),
           {"a_100.qvm", "b_2000.qvm", "c_100.qvm", "d_900.qvm", "e_50.jpg"});
  const TestWallObjectKind* windows = nullptr;
  for (const TestWallObjectKind& kind : TestWallObjectKinds())
    if (kind.command == 1221) windows = &kind;
  ASSERT_NE(windows, nullptr);
  rangeFirst = 0;
  rangeLast = 3;
  EXPECT_EQ(CreateTestWallObjects(*windows, nullptr), 4);
  // Four of the five files count, since the picture is no model.
  EXPECT_EQ(questions, QStringList{"Window 4"});
  ASSERT_EQ(wallSetups.size(), 4u);
  struct Expected {
    Point3 setupAt;
    Point3 attachedAt;
  };
  // The set-up gets a place before the width is known, so a change of row comes after it, and the
  // two columns can differ. The object is attached at its middle: the third is 100 wide, starts at
  // 2024 and is attached at 2024 + 50 = 2074. The fourth is set up at 2024 + 100 + 12 = 2136, but
  // with a width of 900 it opens a new row at 12 + 450 = 462. The first is set up one row before z
  // 0, because opening its row adds 960.
  const Expected expected[] = {
      {{12, 0, -960}, {62, 0, 0}},        // the first starts a row
      {{124, 0, 0}, {1012, 0, 960}},      // too wide for the rest of the row
      {{2024, 0, 960}, {2074, 0, 960}},
      {{2136, 0, 960}, {462, 0, 1920}},
  };
  for (size_t i = 0; i < wallSetups.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(wallSetups[i].position, expected[i].setupAt);
    EXPECT_EQ(wallSetups[i].object->attachedAt, expected[i].attachedAt);
  }
  // One building for each row that was opened, 960 apart in z, each 3000 long and 240 deep. The
  // objects stand on the side with the smaller z.
  ASSERT_EQ(buildings.size(), 3u);
  for (size_t row = 0; row < buildings.size(); ++row) {
    SCOPED_TRACE(row);
    const float z = 960.0f * static_cast<float>(row);
    const std::array<Point3, 4> outline = {Point3(0, 0, z), Point3(3000, 0, z),
                                           Point3(3000, 0, z + 240), Point3(0, 0, z + 240)};
    EXPECT_EQ(buildings[row], outline);
  }
  EXPECT_EQ(ObjectsOf(kClassWindow), 4);
  EXPECT_EQ(ObjectsOf(kClassBuilding), 3);
}

TEST_F(TestRoutinesTest, HouseLightsKeepAWiderGap) {
  AddFiles(QStringLiteral("data/building/light/"), {"a_10.qvm", "b_10.qvm"});
  const TestWallObjectKind* lights = nullptr;
  for (const TestWallObjectKind& kind : TestWallObjectKinds())
    if (kind.command == 1208) lights = &kind;
  ASSERT_NE(lights, nullptr);
  rangeFirst = 0;
  rangeLast = 1;
  EXPECT_EQ(CreateTestWallObjects(*lights, nullptr), 2);
  ASSERT_EQ(wallSetups.size(), 2u);
  // The gap is 120 here instead of the windows' 12. The first light is 10 wide and is attached at
  // 120 + 5 = 125; the second starts at 120 + 10 + 120 = 250 and is attached at 255.
  EXPECT_EQ(wallSetups[0].position, Point3(120, 0, -960));
  EXPECT_EQ(wallSetups[0].object->attachedAt, Point3(125, 0, 0));
  EXPECT_EQ(wallSetups[1].object->attachedAt, Point3(255, 0, 0));
}

// ---- The accessory categories.

TEST(CreateTestAccessoryDlg, OnlyTheChosenCategorysAccessoriesStay) {
  FakeApp app;
  QDir().mkpath(app.programFolder + QStringLiteral("data/accessory"));
  QFile inf(app.programFolder + QStringLiteral("data/accessory/accessory.inf"));
  ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
  // Columns are separated by tabs, and one file may have several categories separated by commas.
  // "seating" is in lower case on purpose: the Seating category has to find it too.
  inf.write("File\tCategory\r\n"
            "bench.qvm\tSeating, Wood\r\n"
            "lamp.qvm\tLighting\r\n"
            "swing.qvm\tPlay, seating\r\n");
  // Closing writes out the buffered text, which has to be on disk before LoadFile reads it.
  inf.close();
  ResourceInfo info;
  ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\accessory\\accessory.inf")));
  // In an order other than the information file's, because the kept files have to stay in this
  // list's order. One of them has no line in that file and so belongs to no category.
  const QStringList accessories = {"data\\accessory\\swing.qvm", "data\\accessory\\lamp.qvm",
                                   "data\\accessory\\unlisted.qvm",
                                   "data\\accessory\\bench.qvm"};
  const QStringList categories = {"Lighting", "Seating", "Play", "Water"};

  struct Case {
    int stored;  // the remembered category
    int chosen;  // -1: left as it opened
    QStringList kept;
  };
  // Category 1 is Seating, which keeps swing.qvm and bench.qvm. Water has no accessories and
  // empties the list. So does 9, which is beyond the four categories.
  const Case cases[] = {
      {1, -1, {"data\\accessory\\swing.qvm", "data\\accessory\\bench.qvm"}},
      {1, 0, {"data\\accessory\\lamp.qvm"}},
      {0, 3, {}},
      {9, -1, {}},  // a category that is no longer there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Store(QStringLiteral("TESTACC_CATEGORY"), c.stored);
    // A fresh copy for each case, since the dialog changes the caller's list when OK is pressed.
    QStringList list = accessories;
    CreateTestAccessoryDlg dialog(nullptr, list, categories, &info);
    EXPECT_EQ(dialog.GetCategory(), c.stored);
    // A category that is gone has no entry in the box to compare with.
    if (c.stored < categories.size()) {
      EXPECT_EQ(dialog.GetCategoryBox()->currentIndex(), c.stored);
    }
    if (c.chosen >= 0) dialog.GetCategoryBox()->setCurrentIndex(c.chosen);
    dialog.accept();
    EXPECT_EQ(list, c.kept);
    // OK stores the category in use, even the 9 that no longer exists when nothing else was
    // picked.
    EXPECT_EQ(StoredInt(QStringLiteral("TESTACC_CATEGORY"), -99),
              c.chosen >= 0 ? c.chosen : c.stored);
  }
  // Cancel leaves the list as it was.
  QStringList list = accessories;
  CreateTestAccessoryDlg cancelled(nullptr, list, categories, &info);
  cancelled.reject();
  EXPECT_EQ(list, accessories);
}

}  // namespace
