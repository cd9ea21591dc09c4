// A long random run of editing commands on real boxes and groups (add,
// move, delete, group, ungroup, layer changes), then everything undone and
// everything redone: the saved design must read the same as before the run
// after the undos, and the same as at its end after the redos.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/boxobj.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/groupcmds.h"
#include "core/groupobj.h"
#include "core/layers.h"
#include "core/objectcmds.h"
#include "core/scene.h"
#include "core/transformobj.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "support/scenetools.h"

namespace {

// Empty when the designs read the same; otherwise the first line that
// differs, with the object block it belongs to.
std::string FirstDifference(const QStringList& got, const QStringList& want) {
  // Runs to the longer length, so a design with extra or missing lines at its end differs too: the
  // shorter side reads as "(end)" there.
  for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
    const QString a = i < got.size() ? got[i] : QStringLiteral("(end)");
    const QString b = i < want.size() ? want[i] : QStringLiteral("(end)");
    if (a == b) continue;
    // Steps back from the differing line to the nearest wanted line that starts with "[", and the
    // message joins the lines from there to i. When i is past the end of the wanted lines the walk
    // does not start and the block is left empty.
    qsizetype block = i;
    while (block > 0 && i < want.size() && !want[block].startsWith(u'[')) --block;
    return QStringLiteral("line %1: %2, expected %3 (in %4)")
        .arg(i)
        .arg(a, b, block < want.size() ? want.mid(block, i - block + 1).join(u' ') : QString())
        .toStdString();
  }
  return {};
}

// Each test gets its own registry, table, scene and history. The helpers below change the design
// through commands run by the history, so that Undo and Redo can replay the whole run. The test
// parameter is the random seed.
class RandomEditTest : public testing::TestWithParam<unsigned> {
 protected:
  RandomEditTest() : table(registry) {
    // The creators must be registered before the table is asked for the scene or a box.
    for (ControlCreator* creator : {GetCreatorScene(), GetCreatorGroup(), GetCreatorBoxObj(),
                                    static_cast<ControlCreator*>(&moveToolCreator)}) {
      registry.Register(creator);
    }
    // The table and history in force before are kept, because both are process-wide and the
    // destructor has to put them back.
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    for (const char* name : {"Beds", "Paths", "Lights"}) scene->GetLayers().AddLayer(name);
  }
  // The order matters: the commands go first, while the objects they refer to still exist, then
  // the controls, while this table is still the current one.
  ~RandomEditTest() override {
    history.Clear();
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // The saved design's lines.
  QStringList SavedDesign() {
    const QString path = dir.filePath(QStringLiteral("design.hzp"));
    EXPECT_TRUE(scene->Document().Save(path, false, false, true, false, false));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds two bytes for each UTF-16 unit, hence half the byte count as the length.
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2)
        .split(QStringLiteral("\r\n"));
  }

  // The user objects of the scene that stand on their own (not members of
  // a group).
  std::vector<Object*> TopLevel() {
    // Objects still waiting to enter the scene are brought in first, or the list read below could
    // lack them.
    scene->FlushPendingObjects();
    std::vector<Object*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object && object->HasFlags(kObjectUser) && !object->GetLinkedObject())
        out.push_back(object);
    }
    return out;
  }
  std::vector<Object*> Groups() {
    std::vector<Object*> out;
    for (Object* object : TopLevel()) {
      if (object->GetClassId() == kClassGroup) out.push_back(object);
    }
    return out;
  }
  // Works on its own copy of the list, so the caller's order stays. Asking for 3 out of 2 gives
  // both.
  std::vector<Object*> Pick(std::vector<Object*> from, size_t count) {
    std::shuffle(from.begin(), from.end(), random);
    from.resize(std::min(count, from.size()));
    return from;
  }
  // Both bounds of the distribution are inclusive: Below(8) gives 0 to 7. The count must be at
  // least 1, as a range of 0 to -1 is not allowed.
  int Below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
  float Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  }

  // The selection is collected before the box exists and handed to the command along with it.
  void AddBox() {
    std::vector<Object*> before;
    scene->CollectSelected(before, false);
    auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
    ASSERT_NE(box, nullptr);
    box->InitAt(Point3(Uniform(-500, 500), 0, Uniform(-500, 500)), Uniform(10, 80),
                Uniform(10, 80));
    history.Execute(std::make_unique<AddObjectCmd>(before, box, 0));
  }
  // One to three objects move, each by its own offset, but all in one command, so a single undo
  // takes them all back.
  void MoveSome() {
    std::vector<std::unique_ptr<TransformObj>> records;
    for (Object* object : Pick(TopLevel(), 1 + Below(3))) {
      auto record = std::make_unique<TranslateObj>(*object);
      record->SetOffset(Point3(Uniform(-50, 50), 0, Uniform(-50, 50)));
      records.push_back(std::move(record));
    }
    if (records.empty()) return;
    history.Execute(std::make_unique<TransformObjCmd>(std::move(records), 0));
  }
  void DeleteSome() {
    const std::vector<Object*> doomed = Pick(TopLevel(), 1 + Below(2));
    if (doomed.empty()) return;
    history.Execute(std::make_unique<DeleteObjectsCmd>(doomed, 0));
  }
  // Asks for two or three members and does nothing when fewer than two are there. TopLevel also
  // returns groups, so groups can end up inside groups.
  void GroupSome() {
    const std::vector<Object*> members = Pick(TopLevel(), 2 + Below(2));
    if (members.size() < 2) return;
    history.Execute(std::make_unique<GroupCmd>(members));
  }
  void UngroupOne() {
    const std::vector<Object*> groups = Pick(Groups(), 1);
    if (groups.empty()) return;
    history.Execute(std::make_unique<UngroupCmd>(groups));
  }
  void ChangeLayer() {
    const std::vector<Object*> chosen = Pick(TopLevel(), 1 + Below(3));
    if (chosen.empty()) return;
    // The layer command is given just the layer number, so the objects have to be selected before
    // it is made.
    scene->SelectObjects(chosen);
    auto cmd = std::make_unique<SetObjectsToLayerCmd>(
        Below(scene->GetLayers().Count()));
    if (!cmd->NothingToDo()) history.Execute(std::move(cmd));
  }

  FakeApp app;
  QTemporaryDir dir;
  // Declared ahead of the table, which is constructed from it and so is destroyed before it.
  CreatorRegistry registry;
  TestToolCreator moveToolCreator{kClassMoveTool};
  ControlTable table;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  std::mt19937 random{GetParam()};

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

TEST_P(RandomEditTest, UndoingAllAndRedoingAllGivesBackBothEnds) {
  for (int i = 0; i < 8; ++i) AddBox();
  // Forgets the first eight boxes' commands, so undoing everything stops at the design saved next
  // and not at an empty scene.
  history.Clear();
  const QStringList start = SavedDesign();

  for (int step = 0; step < 300; ++step) {
    switch (Below(8)) {
      case 0: case 1: AddBox(); break;
      case 2: case 3: MoveSome(); break;
      case 4: DeleteSome(); break;
      case 5: GroupSome(); break;
      case 6: UngroupOne(); break;
      case 7: ChangeLayer(); break;
    }
    // Queued deletions are carried out between steps, and likewise after each undo and redo below,
    // so the next command does not run with them still waiting.
    table.ProcessControlDeletions();
  }
  const QStringList end = SavedDesign();
  // Some steps add no command, for example an ungroup without groups, so fewer than 300 are
  // accepted. This and the next check make sure that the run did enough for the comparisons to
  // mean something.
  ASSERT_GT(history.Count(), 100);
  ASSERT_NE(start, end);

  while (history.Undo()) table.ProcessControlDeletions();
  EXPECT_EQ(FirstDifference(SavedDesign(), start), "");

  while (history.Redo()) table.ProcessControlDeletions();
  EXPECT_EQ(FirstDifference(SavedDesign(), end), "");

  // And back once more: the commands survive a second round.
  while (history.Undo()) table.ProcessControlDeletions();
  EXPECT_EQ(FirstDifference(SavedDesign(), start), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditTest, testing::Values(1u, 7u, 2024u));

}  // namespace
