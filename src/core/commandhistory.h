#pragma once
// The command history: a linear list of commands with a cursor. Executing a
// new command drops every command after the cursor, undo steps the cursor
// back, redo steps it forward. The history owns its commands and deletes
// them when it drops them; a dropped command's destructor frees the objects
// it holds out of the scene for the state it is in.
//
// The application owns one history and registers it (SetCommandHistory), so
// that model code can execute the commands it builds; what the application
// adds around each step (the wait cursor, the scene's modified mark, the
// view's redraw) goes through CommandHistoryHost.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Cmd;
class ControlTable;
class ResMgr;

// What a step of the history was.
enum class CommandStep { kExecute, kUndo, kRedo };

// The owner of a history: called around every execution, undo and redo
// that runs a command.
class CommandHistoryHost {
 public:
  virtual ~CommandHistoryHost();
  // Before the step (the application shows the wait cursor).
  virtual void BeginCommandStep() {}
  // After the command ran, with its ChangesDocument answer: the scene marks
  // itself for redraw, and only when changesDocument is set marks the
  // design modified and notifies its listeners.
  virtual void EndCommandStep(CommandStep step, bool changesDocument) = 0;
};

class CommandHistory {
 public:
  CommandHistory() = default;
  // Deletes every command.
  ~CommandHistory();
  CommandHistory(const CommandHistory&) = delete;
  CommandHistory& operator=(const CommandHistory&) = delete;

  void SetHost(CommandHistoryHost* host) { host_ = host; }

  // Deletes every command after the cursor (the one just after the cursor
  // first), appends the command, puts the cursor on it and runs its Do.
  // The command stays in the history whatever Do does. Null is ignored.
  void Execute(std::unique_ptr<Cmd> cmd);
  // Steps back over the command at the cursor and runs its Undo; false
  // (nothing done) when the cursor is -1.
  bool Undo();
  // Steps onto the command after the cursor and runs its Do; false
  // (nothing done) when there is none.
  bool Redo();
  // Deletes every command in list order; the cursor becomes -1.
  void Clear();

  bool CanUndo() const { return cursor_ >= 0; }
  bool CanRedo() const { return cursor_ + 1 < Count(); }
  // The display name of the command at the cursor / after it; the empty
  // text when there is none (CanUndo / CanRedo tell the two apart from a
  // command with an empty name).
  QString GetUndoName() const;
  QString GetRedoName() const;

  // Index of the last executed (not undone) command; -1 for none.
  int Cursor() const { return cursor_; }
  int Count() const { return static_cast<int>(commands_.size()); }
  const Cmd* At(int index) const { return commands_[index].get(); }

 private:
  std::vector<std::unique_ptr<Cmd>> commands_;
  int cursor_ = -1;
  CommandHistoryHost* host_ = nullptr;
};

// The application's history, or null; SetCommandHistory returns the
// previous registration.
CommandHistory* GetCommandHistory();
CommandHistory* SetCommandHistory(CommandHistory* history);

// The caches that ResetHistoryAndCaches sweeps.
struct CacheSweep {
  // The application's manager list; managers whose eviction is off are
  // left alone. Null entries are skipped.
  std::vector<ResMgr*> managers;
  // Drops every font of the text manager (may be empty).
  std::function<void()> purgeFonts;
  // The time of the current frame pass in milliseconds.
  uint32_t frameTime = 0;
  // The application's time of the last purge; set to frameTime by a sweep
  // that purged. May be null.
  uint32_t* lastPurgeTime = nullptr;
};

// The number of sweeps after a reset: a resource held only by another
// resource that goes in one sweep (the textures of a dropped model, the
// source model of a dropped instance) goes in a later one.
constexpr int kResetPurgePasses = 8;

// What the application does when a design is cleared for a new or opened
// one: deletes every command of the history (when there is one), deletes
// the controls queued for deletion (those that only the dropped commands
// held) and then sweeps the caches kResetPurgePasses times. Each sweep,
// once the frame time is above one second, drops every resource that only
// its manager holds, used recently or not, and every unused font.
void ResetHistoryAndCaches(CommandHistory* history, ControlTable* table,
                           const CacheSweep& caches);

// Executes the command through the registered history. Without one the
// command is run (Do) and dropped at once as an applied command.
void ExecuteCmd(std::unique_ptr<Cmd> cmd);
