// The command history: the cursor, dropping the redo list, the ends of the
// list, clearing, and the reset that follows a cleared design.

#include "core/commandhistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/resource.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"

namespace {

// What the commands did, in order: "+A" for a Do of A, "-A" for an Undo,
// "~A" for its deletion.
std::string gLog;

// String ids 93000 + letter hold the letter as the command's name.
constexpr int kNameBase = 93000;

class TagCmd : public Cmd {
 public:
  explicit TagCmd(char tag) : Cmd(kNameBase + tag), tag_(tag) {}
  ~TagCmd() override {
    gLog += '~';
    gLog += tag_;
    if (onDelete) onDelete();
  }
  void Do() override {
    gLog += '+';
    gLog += tag_;
  }
  void Undo() override {
    gLog += '-';
    gLog += tag_;
  }
  char Tag() const { return tag_; }

  std::function<void()> onDelete;

 private:
  char tag_;
};

class CommandHistoryTest : public testing::Test {
 protected:
  CommandHistoryTest() {
    QString strings;
    for (char c = 'A'; c <= 'Z'; ++c) {
      strings += QString::number(kNameBase + c) + '\t' + QChar(c) + QStringLiteral(" (x)\n");
    }
    platform::AddStrings(strings);
    gLog.clear();
  }

  // Letters execute a command of that tag, 'u' undoes, 'r' redoes.
  void Run(const std::string& script) {
    for (char op : script) {
      if (op == 'u') {
        history.Undo();
      } else if (op == 'r') {
        history.Redo();
      } else {
        history.Execute(std::make_unique<TagCmd>(op));
      }
    }
  }

  std::string Tags() const {
    std::string tags;
    for (int i = 0; i < history.Count(); ++i) {
      tags += static_cast<const TagCmd*>(history.At(i))->Tag();
    }
    return tags;
  }

  FakeApp app;
  CommandHistory history;
};

TEST_F(CommandHistoryTest, CursorMovesAndNewCommandsDropWhatFollowsTheCursor) {
  const struct {
    const char* script;
    const char* tags;   // the history afterwards, oldest first
    int cursor;
    const char* log;    // Do, Undo and deletions in order
    const char* undoName;
    const char* redoName;
  } cases[] = {
      {"", "", -1, "", "", ""},
      {"u", "", -1, "", "", ""},
      {"r", "", -1, "", "", ""},
      {"ABC", "ABC", 2, "+A+B+C", "C", ""},
      // The redo list goes oldest first before the new command runs.
      {"ABCuuD", "AD", 1, "+A+B+C-C-B~B~C+D", "D", ""},
      {"ABCuuuD", "D", 0, "+A+B+C-C-B-A~A~B~C+D", "D", ""},
      {"ABCuuDuE", "AE", 1, "+A+B+C-C-B~B~C+D-D~D+E", "E", ""},
      // Undo at the start and redo at the end do nothing.
      {"ABuuu", "AB", -1, "+A+B-B-A", "", "A"},
      {"Arr", "A", 0, "+A", "A", ""},
      {"ABuur", "AB", 0, "+A+B-B-A+A", "A", "B"},
      {"ABuurr", "AB", 1, "+A+B-B-A+A+B", "B", ""},
      // Redo does not drop anything; only a new command does.
      {"ABurC", "ABC", 2, "+A+B-B+B+C", "C", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    history.Clear();
    gLog.clear();
    Run(c.script);
    EXPECT_EQ(Tags(), c.tags);
    EXPECT_EQ(history.Cursor(), c.cursor);
    EXPECT_EQ(gLog, c.log);
    EXPECT_EQ(history.CanUndo(), c.cursor >= 0);
    EXPECT_EQ(history.CanRedo(), c.cursor + 1 < history.Count());
    EXPECT_EQ(history.GetUndoName(), QString::fromLatin1(c.undoName));
    EXPECT_EQ(history.GetRedoName(), QString::fromLatin1(c.redoName));
  }
}

TEST_F(CommandHistoryTest, TheHistoryHasNoSizeLimit) {
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i) history.Execute(std::make_unique<TagCmd>('A' + i % 26));
  EXPECT_EQ(history.Count(), kCount);
  EXPECT_EQ(history.Cursor(), kCount - 1);
  EXPECT_EQ(gLog.find('~'), std::string::npos);

  int undone = 0;
  while (history.Undo()) ++undone;
  EXPECT_EQ(undone, kCount);
  EXPECT_EQ(history.Cursor(), -1);
  EXPECT_EQ(history.GetRedoName(), QStringLiteral("A"));
  int redone = 0;
  while (history.Redo()) ++redone;
  EXPECT_EQ(redone, kCount);
  EXPECT_EQ(history.Cursor(), kCount - 1);
}

TEST_F(CommandHistoryTest, ClearDeletesEveryCommandInListOrderWhereverTheCursorIs) {
  Run("ABCDuuF");  // drops C and D
  gLog.clear();
  // A command's destructor sees a history that is already empty.
  int countSeenByDestructor = -1;
  static_cast<TagCmd*>(const_cast<Cmd*>(history.At(0)))->onDelete = [&] {
    countSeenByDestructor = history.Count();
  };
  history.Clear();
  EXPECT_EQ(gLog, "~A~B~F");
  EXPECT_EQ(countSeenByDestructor, 0);
  EXPECT_EQ(history.Cursor(), -1);
  EXPECT_FALSE(history.Undo());
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(gLog, "~A~B~F");
}

TEST_F(CommandHistoryTest, NullCommandsAreIgnored) {
  Run("AB");
  history.Execute(nullptr);
  EXPECT_EQ(Tags(), "AB");
  EXPECT_EQ(history.Cursor(), 1);
}

// ---- The reset after a cleared design.

// What the fake resources saw deleted, in order.
std::vector<QString> gDropped;

class ChainResource : public Resource {
 public:
  ChainResource(const QString& name, Resource* held) : Resource(name) {
    if (held) held_.Set(held);
  }
  ~ChainResource() override { gDropped.push_back(GetName()); }
  void Load() override {}
  bool Unload() override {
    MarkUsed(false);
    return false;
  }

 private:
  ResRef<> held_;
};

class TrackedControl : public Control {
 public:
  static constexpr int kClassId = kClassScene;
  using Control::Control;
  int GetClassId() const override { return kClassId; }
};

class ResetHistoryTest : public CommandHistoryTest {
 protected:
  ResetHistoryTest() : table(registry) {
    registry.Register(&creator);
    previous_ = ControlTable::SetCurrent(&table);
    gDropped.clear();
  }
  ~ResetHistoryTest() override {
    history.Clear();
    ControlTable::SetCurrent(previous_);
  }

  // A chain of resources in one manager: each holds the one registered
  // before it, so every sweep can drop only the newest that is left.
  void MakeChain(ResMgr& manager, const QString& prefix, int length) {
    Resource* previous = nullptr;
    for (int i = 0; i < length; ++i) {
      auto* resource = new ChainResource(prefix + QString::number(i), previous);
      manager.Add(resource);
      previous = resource;
    }
  }

  // Drops what a test left, newest first: a manager deletes its resources
  // in slot order, which a chain must not see.
  static void Drain(ResMgr& manager) {
    for (int i = 0; i < 100 && manager.Count() > 0; ++i) manager.PurgeUnused(0xFFFFFFFFu, true);
  }

  CreatorRegistry registry;
  ClassCreator<TrackedControl> creator;
  ControlTable table;

 private:
  ControlTable* previous_ = nullptr;
};

TEST_F(ResetHistoryTest, ControlsHeldOnlyByDroppedCommandsAreDeletedAtOnce) {
  Control* held = table.CreateControl(TrackedControl::kClassId);
  Control* kept = table.CreateControl(TrackedControl::kClassId);
  const ControlRef heldRef = held->GetRef();
  Run("AB");
  static_cast<TagCmd*>(const_cast<Cmd*>(history.At(1)))->onDelete = [&] {
    table.QueueControlDeletion(table.ResolveControl(heldRef));
  };
  ResetHistoryAndCaches(&history, &table, CacheSweep{});
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(history.Cursor(), -1);
  EXPECT_EQ(table.QueuedDeletionCount(), 0);
  EXPECT_EQ(table.ControlAt(heldRef.GetIndex()), nullptr);
  EXPECT_EQ(table.ResolveControl(kept->GetRef()), kept);
  EXPECT_EQ(table.CreateControl(TrackedControl::kClassId)->GetId(), heldRef.GetIndex());
}

TEST_F(ResetHistoryTest, SweepsDropResourcesHeldOnlyByDroppedResourcesUpToEightDeep) {
  const struct {
    const char* name;
    uint32_t frameTime;
    int chainLength;
    bool texturesEvict;
    int modelsLeft;    // registered in the models manager afterwards
    int sweeps;        // font purges and last-purge stamps
  } cases[] = {
      {"eight links go in eight sweeps", 5000, 8, true, 0, 8},
      {"a ninth link stays", 5000, 9, true, 1, 8},
      {"nothing within the first second", 1000, 3, true, 3, 0},
      {"just past the first second", 1001, 3, true, 0, 8},
      {"a manager with eviction off keeps all", 5000, 3, false, 0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ResMgr modelsHere;
      ResMgr texturesHere;
      texturesHere.SetEvictionEnabled(c.texturesEvict);
      MakeChain(modelsHere, QStringLiteral("m"), c.chainLength);
      MakeChain(texturesHere, QStringLiteral("t"), 2);
      int fontPurges = 0;
      uint32_t lastPurge = 7;
      CacheSweep caches;
      caches.managers = {&texturesHere, nullptr, &modelsHere};
      caches.purgeFonts = [&] { ++fontPurges; };
      caches.frameTime = c.frameTime;
      caches.lastPurgeTime = &lastPurge;
      ResetHistoryAndCaches(nullptr, nullptr, caches);

      EXPECT_EQ(modelsHere.Count(), c.modelsLeft);
      const bool swept = c.sweeps > 0;
      EXPECT_EQ(texturesHere.Count(), swept && c.texturesEvict ? 0 : 2);
      EXPECT_EQ(fontPurges, c.sweeps);
      EXPECT_EQ(lastPurge, swept ? c.frameTime : 7u);
      Drain(modelsHere);
      Drain(texturesHere);
    }
    gDropped.clear();
  }
}

TEST_F(ResetHistoryTest, ALongChainGoesNewestFirst) {
  ResMgr models;
  MakeChain(models, QStringLiteral("m"), 3);
  CacheSweep caches;
  caches.managers = {&models};
  caches.frameTime = 2000;
  ResetHistoryAndCaches(&history, &table, caches);
  EXPECT_EQ(gDropped, (std::vector<QString>{"m2", "m1", "m0"}));
  Drain(models);
}

}  // namespace
