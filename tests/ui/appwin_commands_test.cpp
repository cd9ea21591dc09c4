// The main frame's command routing over a real scene: the file commands
// with their prompts, the walkthrough guard, select by type, undo and redo
// through the Edit commands, the tools as the edit mode allows, and the
// commands that are not part of this build.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "app/appwin.h"
#include "app/commandtable.h"
#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

// The suffix goes before the last dot of the file name, so "garden.v2.HZP" becomes
// "garden.v2_archive.HZP". A dot in a folder name does not count: "/d/old.plans/garden" gets the
// suffix at its end. A name that already contains "_archive" in any letter case is returned as it
// is, even with more text behind it, as in "GARDEN_ARCHIVE2". An empty path stays empty.
TEST(ArchiveName, AppendsArchiveBeforeTheExtensionOnce) {
  struct Case {
    QString path;
    QString expected;
  };
  const Case cases[] = {
      {"/home/ann/Landscapes/garden.hzp", "/home/ann/Landscapes/garden_archive.hzp"},
      {"/home/ann/Landscapes/garden_Archive.hzp", "/home/ann/Landscapes/garden_Archive.hzp"},
      {"/d/GARDEN_ARCHIVE2.hzp", "/d/GARDEN_ARCHIVE2.hzp"},
      {"/d/old.plans/garden.v2.HZP", "/d/old.plans/garden.v2_archive.HZP"},
      {"/d/old.plans/garden", "/d/old.plans/garden_archive"},
      {"C:\\Landscapes\\garden.hzp", "C:\\Landscapes\\garden_archive.hzp"},
      {"garden.hzp", "garden_archive.hzp"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(AppWin::MakeArchiveName(c.path), c.expected);
  }
}

// A scene object of any class id with a small box.
template <int Id>
class Item : public Object {
 public:
  // Lets the fixture's Add<T>() find the class id to create from the type alone.
  static constexpr int kClassId = Id;
  Item(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
};
using Deck = Item<kClassDeck>;
using Plant = Item<kClassPlant>;

// An outline object: an open outline of the given number of points along x,
// rebuilt on the outline it is given.
class PathItem : public Item<kClassPath> {
 public:
  // Starts with three points, so a test that gives its source five can tell a copied outline from
  // an untouched one.
  PathItem(int id, uint32_t serial) : Item(id, serial) { SetPoints(3); }
  void SetPoints(int count) {
    std::vector<Point3> points;
    // Points lie 10 apart from the origin: a count of 3 gives x = 0, 10 and 20.
    for (int i = 0; i < count; ++i) points.push_back(Point3(10.0f * i, 0, 0));
    shape.SetFromPoints(kIdentityMatrix, points, {}, false);
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
  }
  Shape* GetShape() const override { return &shape; }
  // Keeps the class id it is given, so that the paste test can check which class the outline was
  // said to come from.
  void InitFromShape(const Shape& from, int classId, PropRecordList*) override {
    shape.CopyFrom(from, 0);
    sourceClassId = classId;
  }
  // Mutable because the const GetShape() hands out a non-const pointer to it.
  mutable Shape shape;
  int sourceClassId = 0;
};

// The frame's questions answered by the test.
class AnsweringFrame : public SceneFrame {
 public:
  // Returns the preset answer at once and records the string id, so a test can check both that a
  // question was asked and which one. The list grows until a test clears it.
  int MessageBox(int stringId, const QString&, int) override {
    asked.push_back(stringId);
    return answer;
  }
  int answer = kMessageIdCancel;
  std::vector<int> asked;
};

class ChosenFile : public DesignFileHooks {
 public:
  // Counts the prompt before looking at the choice, so a cancelled prompt counts too. On a cancel,
  // path is left as it was.
  bool PromptForFile(QString& path) override {
    ++prompts;
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
  }
  QString chosen;  // empty: cancelled
  int prompts = 0;
};

class MemoryClipboard : public ClipboardService {
 public:
  bool HasFormat(const QString& format) const override { return data.contains(format); }
  bool SetData(const QString& format, const QByteArray& bytes) override {
    // Holds one format at a time: new data replaces whatever was there, under any format.
    data.clear();
    data[format] = bytes;
    return true;
  }
  bool GetData(const QString& format, QByteArray& out) const override {
    if (!data.contains(format)) return false;
    out = data[format];
    return true;
  }
  QMap<QString, QByteArray> data;
};

// The classes whose code the tests treat as built.
std::set<int> gBuilt;
// Looks the class up in gBuilt on each call, so a test can take a class out while the frame exists
// and the next query sees it.
bool TestClassBuilt(int classId) { return gBuilt.contains(classId); }

class CommandRoutingTest : public testing::Test {
 public:
  CommandRoutingTest()
      : addDeckTool_(kClassAddDeckTool),
        moveTool_(kClassMoveTool),
        subMoveTool_(kClassSubMoveTool),
        offsetTool_(kClassOffsetTool),
        filletTool_(kClassFilletTool) {
    std::vector<ControlCreator*> creators = SystemStandInCreators();
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             &deckCreator_, &plantCreator_, &pathCreator_, &addDeckTool_, &moveTool_, &subMoveTool_,
             &offsetTool_, &filletTool_}) {
      creators.push_back(creator);
    }
    // The order matters from here on: the creators are registered before the table uses the
    // registry, and the table is made current before the scene is created from it.
    RegisterAllCreators(registry_, creators);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    history_.SetHost(&host_);
    previousHistory_ = SetCommandHistory(&history_);
    scene = static_cast<Scene*>(table_->CreateControl(kClassScene));
    scene->Init(false);

    // Assigned afresh for each test, because gBuilt is global and a test may have removed a class
    // from it.
    gBuilt = {kClassAddDeckTool, kClassMoveTool, kClassSubMoveTool, kClassOffsetTool,
              kClassFilletTool};
    previousQuery_ = AppWin::SetClassBuiltQuery(&TestClassBuilt);
    frame = std::make_unique<AppWin>();
    // The test answers the frame's questions in place of the frame.
    frameHooks_ = SetSceneFrame(&answers);
    fileHooks_ = SetDesignFileHooks(&files);
    previousClipboard_ = SetClipboardService(&clipboard);
  }
  // Undoes the constructor from the end. The hooks are put back while the frame still exists, and
  // the history is cleared before the table destroys the objects its commands may refer to.
  ~CommandRoutingTest() override {
    SetClipboardService(previousClipboard_);
    SetDesignFileHooks(fileHooks_);
    SetSceneFrame(frameHooks_);
    frame.reset();
    AppWin::SetClassBuiltQuery(previousQuery_);
    history_.Clear();
    SetCommandHistory(previousHistory_);
    table_->DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  template <class T>
  T* Add() {
    // The cast holds because the creator registered for T::kClassId makes a T. A type without a
    // creator in this fixture cannot be added this way.
    auto* object = static_cast<T*>(table_->CreateControl(T::kClassId));
    scene->AddObject(*object, true);
    return object;
  }
  int HistoryCount() const { return history_.Count(); }
  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, false);
    return out;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  FakeApp app;
  AnsweringFrame answers;
  ChosenFile files;
  MemoryClipboard clipboard;
  // Created through table_, so it must not be deleted here; the destructor's DestroyAll() ends it.
  Scene* scene = nullptr;
  std::unique_ptr<AppWin> frame;

 private:
  ClassCreator<Deck> deckCreator_;
  ClassCreator<Plant> plantCreator_;
  ClassCreator<PathItem> pathCreator_;
  TestToolCreator addDeckTool_;
  TestToolCreator moveTool_;
  TestToolCreator subMoveTool_;
  TestToolCreator offsetTool_;
  TestToolCreator filletTool_;
  // Declared after the creators and before table_. Members are destroyed in reverse order, so the
  // table goes before the registry it was built on, and the registry before the creators.
  CreatorRegistry registry_;
  std::unique_ptr<ControlTable> table_;
  ControlTable* previousTable_ = nullptr;
  CommandHistory history_;
  SceneHost host_;
  CommandHistory* previousHistory_ = nullptr;
  AppWin::ClassBuiltQuery previousQuery_ = nullptr;
  SceneFrame* frameHooks_ = nullptr;
  DesignFileHooks* fileHooks_ = nullptr;
  ClipboardService* previousClipboard_ = nullptr;
};

// A cancelled New still returns true, since the command was handled; what shows the cancel is that
// the deck and the modified flag remain. Answering No goes on without saving, which is why no file
// prompt is counted.
TEST_F(CommandRoutingTest, NewAsksAboutChangesAndACancelKeepsTheDesign) {
  Deck* deck = Add<Deck>();
  scene->SetModified();

  answers.answer = kMessageIdCancel;
  EXPECT_TRUE(frame->OnCommand(57600));
  EXPECT_EQ(answers.asked, (std::vector<int>{6205}));
  EXPECT_TRUE(InScene(deck));
  EXPECT_TRUE(scene->IsModified());

  // The new design no longer holds the deck (which may be gone already).
  const ControlRef ref(deck);
  answers.answer = kMessageIdNo;
  EXPECT_TRUE(frame->OnCommand(57600));
  // Goes through the reference because deck itself may dangle by now. A null result and an object
  // outside the scene both mean that the design was replaced.
  const Control* live = ref.Get();
  EXPECT_TRUE(live == nullptr || !InScene(static_cast<const Object*>(live)));
  EXPECT_FALSE(scene->IsModified());
  EXPECT_EQ(files.prompts, 0);
}

TEST_F(CommandRoutingTest, SaveOfAnUntitledDesignAsksForTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("garden.hzp");
  Add<Deck>();

  files.chosen.clear();  // cancelled
  EXPECT_TRUE(frame->OnCommand(57603));
  EXPECT_EQ(files.prompts, 1);
  EXPECT_FALSE(QFileInfo::exists(path));

  files.chosen = path;
  EXPECT_TRUE(frame->OnCommand(57603));
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(scene->Document().GetDesignPath(), path);
  EXPECT_FALSE(scene->IsModified());

  // Now titled: Save writes to the design's path without asking.
  EXPECT_TRUE(QFile::remove(path));
  EXPECT_TRUE(frame->OnCommand(57603));
  EXPECT_EQ(files.prompts, 2);
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(CommandRoutingTest, TheWalkthroughStopsAllButItsOwnCommands) {
  QTemporaryDir dir;
  const QString path = dir.filePath("garden.hzp");
  Deck* deck = Add<Deck>();
  scene->SelectObjects({deck});
  // A file is ready to be chosen and an object is selected, so Save, Cut or Delete would leave a
  // trace if the guard let them through.
  files.chosen = path;
  scene->Flags().SetWalkthroughRunning(true);

  struct Case {
    int command;
    const char* what;
  };
  const Case stopped[] = {{57603, "Save"}, {57604, "Save As"}, {57635, "Cut"},
                          {1004, "Delete"}, {57600, "New"},    {7507, "Select Decks"}};
  for (const Case& c : stopped) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(frame->OnCommand(c.command)) << "handled, though it did nothing";
  }
  EXPECT_EQ(files.prompts, 0);
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_TRUE(InScene(deck));
  EXPECT_TRUE(clipboard.data.isEmpty());
  EXPECT_EQ(HistoryCount(), 0);

  // Once the walkthrough is over, Cut works.
  scene->Flags().SetWalkthroughRunning(false);
  // The same command with the same selection now takes effect, which shows that the walkthrough
  // flag was what stopped it before.
  EXPECT_TRUE(frame->OnCommand(57635));
  EXPECT_FALSE(InScene(deck));
  EXPECT_FALSE(clipboard.data.isEmpty());
}

TEST_F(CommandRoutingTest, SelectAllByTypeSelectsTheClassOfTheCommand) {
  Deck* a = Add<Deck>();
  Deck* b = Add<Deck>();
  Plant* plant = Add<Plant>();

  EXPECT_TRUE(frame->OnCommand(7507));  // Deck
  std::vector<Object*> selected = Selected();
  // Both lists are sorted by pointer, so the test does not depend on the order in which the
  // selection is collected.
  std::sort(selected.begin(), selected.end());
  std::vector<Object*> decks{a, b};
  std::sort(decks.begin(), decks.end());
  EXPECT_EQ(selected, decks);

  EXPECT_TRUE(frame->OnCommand(7554));  // Plant
  // Selecting by type replaces the selection: the two decks chosen before are no longer in it.
  EXPECT_EQ(Selected(), (std::vector<Object*>{plant}));

  // An id of the range that names no class does nothing.
  EXPECT_FALSE(frame->IsCommandAvailable(7573));
  EXPECT_FALSE(frame->OnCommand(7573));
  EXPECT_EQ(Selected(), (std::vector<Object*>{plant}));
}

TEST_F(CommandRoutingTest, UndoAndRedoStepTheHistory) {
  Deck* deck = Add<Deck>();
  scene->SelectObjects({deck});
  EXPECT_TRUE(frame->OnCommand(1004));  // Delete
  ASSERT_FALSE(InScene(deck));

  EXPECT_TRUE(frame->OnCommand(57643));
  // Object changes can stay pending after a history step, so they are carried out before the
  // object list is read.
  scene->FlushPendingObjects();
  EXPECT_TRUE(InScene(deck));

  EXPECT_TRUE(frame->OnCommand(57644));
  scene->FlushPendingObjects();
  EXPECT_FALSE(InScene(deck));

  // Redo at the end of the history does nothing.
  EXPECT_TRUE(frame->OnCommand(57644));
  // A single Undo brings the deck back, so the surplus Redo did not move the position in the
  // history.
  EXPECT_TRUE(frame->OnCommand(57643));
  scene->FlushPendingObjects();
  EXPECT_TRUE(InScene(deck));
}

// The same command can lead to different tools: 1701 starts the move tool on whole objects and the
// sub-move tool in point-edit mode. Commands 1710 and 1714 each work in just one of the two modes.
TEST_F(CommandRoutingTest, ToolCommandsFollowTheEditMode) {
  struct Case {
    bool pointEdit;
    int command;
    int expectedTool;  // 0: the tool stays as it was
  };
  const Case cases[] = {
      {false, 1505, kClassAddDeckTool},  // an add command
      {false, 1701, kClassMoveTool},
      {false, 1714, kClassOffsetTool},
      {false, 1710, 0},                  // round corners: point-edit only
      {true, 1701, kClassSubMoveTool},
      {true, 1714, 0},                   // offset: not in point-edit mode
      {true, 1710, kClassFilletTool},
  };
  Deck* deck = Add<Deck>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    scene->SelectObjects({deck});
    scene->Flags().SetSubObjectMode(c.pointEdit);
    ASSERT_EQ(scene->Flags().IsPointEditMode(), c.pointEdit);
    // Drops the tool of the previous case, so that an expected 0 means no tool was started and not
    // that an old one was left over.
    scene->Tools().DestroyTool();
    // The return value is not checked; what counts is the tool that is current afterwards.
    frame->OnCommand(c.command);
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), c.expectedTool);
  }
}

// Copy Shape puts the source's outline on the clipboard, and Paste Shape replaces the selected
// target with a new object built on that outline. The target therefore leaves the scene, the new
// object is selected, and the replacement is one history entry. Five points in the result, against
// the target's three, show that the outline came from the source.
TEST_F(CommandRoutingTest, CopyShapeAndPasteShapeCarryAnOutline) {
  PathItem* source = Add<PathItem>();
  source->SetPoints(5);
  PathItem* target = Add<PathItem>();
  const QString format = ClipboardFormatName(ClipFormat::kShape);

  // Copy Shape needs exactly one selected object.
  scene->SelectObjects({source, target});
  EXPECT_TRUE(frame->OnCommand(1087));
  EXPECT_FALSE(clipboard.HasFormat(format));

  scene->SelectObjects({source});
  EXPECT_TRUE(frame->OnCommand(1087));
  ASSERT_TRUE(clipboard.HasFormat(format));

  scene->SelectObjects({target});
  const int before = HistoryCount();
  EXPECT_TRUE(frame->OnCommand(1088));
  EXPECT_EQ(HistoryCount(), before + 1);
  EXPECT_FALSE(InScene(target));
  const std::vector<Object*> pasted = Selected();
  ASSERT_EQ(pasted.size(), 1u);
  // The pointer is to the new object, not to target. The cast holds because the path class is
  // registered with a creator for PathItem.
  auto* rebuilt = static_cast<PathItem*>(pasted.front());
  EXPECT_EQ(rebuilt->shape.CountPoints(), 5);
  EXPECT_EQ(rebuilt->sourceClassId, kClassPath);

  // What another program left under the format is checked as a shape file
  // is: a damaged outline changes nothing.
  const QByteArray damaged[] = {
      QByteArray(),
      QByteArray("not a shape at all"),
      QByteArray::fromRawData(reinterpret_cast<const char*>(u"ShapeVersion=100\r\n"), 36),
  };
  // The three inputs are empty data, plain text, and a UTF-16 version line with nothing after it:
  // 18 characters at 2 bytes each make 36. The paste still counts as handled, but adds no history
  // entry and leaves the earlier pasted object selected.
  for (const QByteArray& bytes : damaged) {
    clipboard.SetData(format, bytes);
    EXPECT_TRUE(frame->OnCommand(1088));
    EXPECT_EQ(HistoryCount(), before + 1);
    EXPECT_EQ(Selected(), pasted);
  }
}

TEST_F(CommandRoutingTest, MirrorDesignAsksFirstAndIsNotUndoable) {
  ASSERT_NE(scene->GetTerrain(), nullptr);
  Deck* deck = Add<Deck>();
  scene->SelectObjects({deck});
  ASSERT_TRUE(frame->OnCommand(1004));  // a modified design with a history
  ASSERT_EQ(HistoryCount(), 1);

  struct Case {
    bool modified;
    int answer;
    bool mirrored;
  };
  // The same question id, 7150, is asked whether or not the design is modified; the modified state
  // decides what the answers mean. Each case starts with one history entry.
  const Case cases[] = {
      {true, kMessageIdCancel, false},
      {false, kMessageIdCancel, false},
      {false, kMessageIdYes, true},  // nothing to save: Yes and No go on
      {true, kMessageIdNo, true},    // the save prompt: No goes on unsaved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modified << " " << c.answer);
    if (c.modified) scene->SetModified();
    else scene->ClearModified();
    answers.asked.clear();
    answers.answer = c.answer;
    const int before = HistoryCount();
    EXPECT_TRUE(frame->OnCommand(1073));
    EXPECT_EQ(answers.asked, (std::vector<int>{7150}));
    // Mirroring empties the history, so the count drops from 1 to 0, while a cancel leaves it at
    // 1.
    EXPECT_EQ(HistoryCount(), c.mirrored ? 0 : before);
    // A mirrored design is modified even if it was clean before. After a cancel the flag is as the
    // case set it: the second case stays unmodified.
    EXPECT_EQ(scene->IsModified(), c.mirrored || c.modified);
    if (c.mirrored) {  // something to lose again
      // The mirror emptied the history, so another deck is added and deleted to give the next case
      // an entry that could be lost.
      Deck* another = Add<Deck>();
      scene->SelectObjects({another});
      ASSERT_TRUE(frame->OnCommand(1004));
      ASSERT_EQ(HistoryCount(), 1);
    }
  }
  // The one case answered with Yes has nothing to save, so no case gets as far as choosing a file.
  EXPECT_EQ(files.prompts, 0);
}

TEST_F(CommandRoutingTest, CommandsOutsideThisBuildDoNothing) {
  Deck* deck = Add<Deck>();
  scene->SelectObjects({deck});
  scene->SetModified();
  // Taking the service away is what makes Copy, Cut and Copy Shape unavailable, although a deck is
  // selected.
  SetClipboardService(nullptr);
  // Command 1505 starts this tool in the edit mode test; without the class in gBuilt it must be
  // refused.
  gBuilt.erase(kClassAddDeckTool);
  const int tool = scene->Tools().GetCurrentToolClass();

  const int commands[] = {
      1505,   // its tool is not built
      1509,   // nor is this one
      57634,  // Copy without a clipboard
      57635,  // Cut without a clipboard
      1042,   // a setting
      57605,  // a dialog
      5101,   // a view operation
      1045,   // printing
      1087,   // Copy Shape without a clipboard
      1907,   // a command with an empty handler
      3407,   // the layer menu's title line
      4242,   // no such command
  };
  for (int command : commands) {
    SCOPED_TRACE(command);
    // An unavailable command reports false from both calls, unlike one stopped by the walkthrough
    // or cancelled by the user, for which OnCommand() returns true.
    EXPECT_FALSE(frame->IsCommandAvailable(command));
    EXPECT_FALSE(frame->OnCommand(command));
  }
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), tool);
  EXPECT_TRUE(InScene(deck));
  EXPECT_EQ(Selected(), (std::vector<Object*>{deck}));
  EXPECT_TRUE(answers.asked.empty());
  SetClipboardService(&clipboard);
}

}  // namespace
