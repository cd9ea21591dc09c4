// The test commands: the forced crash with its questions, the rows of the
// Create Objects commands, and creating objects from a content folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

#include "app/testcommands.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

using namespace TestCommands;

// Where the n-th object of a family stands (the first is number 0).
Point3 PositionOf(int index, int spacing, int rowLimit) {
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
    EXPECT_TRUE(commands.insert(family.command).second);
    EXPECT_FALSE(family.folders.empty());
    EXPECT_GT(family.spacing, 0);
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

class TestCommandsTest : public testing::Test {
 protected:
  TestCommandsTest() : table(registry) {
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    registry.Register(GetCreatorScene());
    registry.Register(&moveTool);
    registry.Register(&columnCreator);
    registry.Register(&fountainCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    previousFrame_ = SetSceneFrame(&frame);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->NewDocument();
    previousTrigger_ = SetCrashTrigger([this] { ++crashes; });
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
    auto setup = [this](Object& object, const QString& file, const Point3& position,
                        const TestObjectFamily& family) {
      made.push_back({&object, QFileInfo(file).fileName(), position, family.command});
      return !file.endsWith(QStringLiteral("broken.qvm"));
    };
    RegisterTestObjectSetup(kClassColumn, setup);
    RegisterTestObjectSetup(kClassFountain, setup);
  }
  ~TestCommandsTest() override {
    UnregisterTestObjectSetup(kClassColumn);
    UnregisterTestObjectSetup(kClassFountain);
    platform::SetMessageBoxHandler(previousBoxes_);
    SetRangeQuestion(previousQuestion_);
    SetCrashTrigger(previousTrigger_);
    table.DestroyAll();
    SetSceneFrame(previousFrame_);
    ControlTable::SetCurrent(previousTable_);
  }

  void AddFiles(const QString& folder, const QStringList& names) {
    const QString path = app.programFolder + folder;
    QDir().mkpath(path);
    for (const QString& name : names) {
      QFile file(path + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  int UserObjects() const {
    int count = 0;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      count += object->GetClassId() == kClassColumn || object->GetClassId() == kClassFountain;
    return count + static_cast<int>(scene->PendingAdditions().size());
  }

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

 private:
  ControlTable* previousTable_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  CrashTrigger previousTrigger_;
  RangeQuestion previousQuestion_;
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
    if (c.walkthrough) {
      EXPECT_TRUE(boxes.isEmpty());
    } else {
      EXPECT_EQ(boxes, QStringList{"Warning!: Are you sure you want to force a crash dump?"});
    }
  }
}

TEST_F(TestCommandsTest, ColumnsTakeEveryFileInRows) {
  AddFiles(QStringLiteral("data/column/"),
           {QStringLiteral("b.qvm"), QStringLiteral("a.qvm"), QStringLiteral("c.qvm")});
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
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1207), nullptr), 2);
  EXPECT_EQ(questions, QStringList{"Fountain 4"});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].file, QStringLiteral("f1.qvm"));
  EXPECT_EQ(made[0].position, Point3(0, 0, 0));
  EXPECT_EQ(made[1].file, QStringLiteral("f2.qvm"));
  EXPECT_EQ(made[1].position, Point3(96, 0, 0));

  // Cancelling the range creates nothing.
  made.clear();
  rangeAnswer = false;
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1207), nullptr), 0);
  EXPECT_TRUE(made.empty());
}

TEST_F(TestCommandsTest, ObjectThatCannotBeSetUpIsDroppedAndItsPlaceStaysEmpty) {
  AddFiles(QStringLiteral("data/column/"), {QStringLiteral("a.qvm"), QStringLiteral("broken.qvm"),
                                            QStringLiteral("c.qvm")});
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
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1205), nullptr), 0);
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(scene->IsModified());
  EXPECT_TRUE(scene->GetObjectList().Contains(existing));

  app.walkthrough = true;
  scene->ClearModified();
  EXPECT_EQ(CreateTestObjects(*FindTestObjectFamily(1205), nullptr), 0);
  EXPECT_TRUE(scene->GetObjectList().Contains(existing));
}

TEST_F(TestCommandsTest, OnlyTheCrashIsAvailableWhileNoTestedClassIsBuilt) {
  EXPECT_TRUE(Handles(kForceCrash));
  EXPECT_TRUE(IsAvailable(kForceCrash));
  for (int command : std::initializer_list<int>{kCreateAccessories, kDeckStylePreviews, kFenceStylePreviews, kLogoDialog,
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

}  // namespace
