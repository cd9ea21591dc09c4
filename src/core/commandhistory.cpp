#include "core/commandhistory.h"

#include "core/cmd.h"
#include "core/controltable.h"
#include "core/resource.h"

namespace {

CommandHistory* gCommandHistory = nullptr;

}  // namespace

CommandHistoryHost::~CommandHistoryHost() = default;

CommandHistory::~CommandHistory() { Clear(); }

void CommandHistory::Execute(std::unique_ptr<Cmd> cmd) {
  if (!cmd) return;
  if (host_) host_->BeginCommandStep();
  // Drop the redo list, oldest first; each command leaves the list before
  // it is deleted.
  while (cursor_ + 1 < Count()) {
    std::unique_ptr<Cmd> dropped = std::move(commands_[cursor_ + 1]);
    commands_.erase(commands_.begin() + cursor_ + 1);
    dropped.reset();
  }
  commands_.push_back(std::move(cmd));
  cursor_ = Count() - 1;
  Cmd& current = *commands_[cursor_];
  current.Do();
  if (host_) host_->EndCommandStep(CommandStep::kExecute, current.ChangesDocument());
}

bool CommandHistory::Undo() {
  if (cursor_ < 0) return false;
  if (host_) host_->BeginCommandStep();
  Cmd& cmd = *commands_[cursor_];
  --cursor_;
  cmd.Undo();
  if (host_) host_->EndCommandStep(CommandStep::kUndo, cmd.ChangesDocument());
  return true;
}

bool CommandHistory::Redo() {
  if (!CanRedo()) return false;
  if (host_) host_->BeginCommandStep();
  ++cursor_;
  Cmd& cmd = *commands_[cursor_];
  cmd.Do();
  if (host_) host_->EndCommandStep(CommandStep::kRedo, cmd.ChangesDocument());
  return true;
}

void CommandHistory::Clear() {
  // Take the commands off the history first, so that the history is empty
  // while their destructors run; then delete them in list order.
  std::vector<std::unique_ptr<Cmd>> dropped = std::move(commands_);
  commands_.clear();
  cursor_ = -1;
  for (std::unique_ptr<Cmd>& cmd : dropped) cmd.reset();
}

QString CommandHistory::GetUndoName() const {
  return CanUndo() ? commands_[cursor_]->GetName() : QString();
}

QString CommandHistory::GetRedoName() const {
  return CanRedo() ? commands_[cursor_ + 1]->GetName() : QString();
}

CommandHistory* GetCommandHistory() { return gCommandHistory; }

CommandHistory* SetCommandHistory(CommandHistory* history) {
  CommandHistory* previous = gCommandHistory;
  gCommandHistory = history;
  return previous;
}

void ExecuteCmd(std::unique_ptr<Cmd> cmd) {
  if (!cmd) return;
  if (CommandHistory* history = GetCommandHistory()) {
    history->Execute(std::move(cmd));
    return;
  }
  cmd->Do();
}

void ResetHistoryAndCaches(CommandHistory* history, ControlTable* table,
                           const CacheSweep& caches) {
  if (history) history->Clear();
  if (table) table->ProcessControlDeletions();
  for (int pass = 0; pass < kResetPurgePasses; ++pass) {
    // Within the first second of the program nothing has aged; the sweep
    // waits for the regular purge.
    if (caches.frameTime <= 1000) continue;
    for (ResMgr* manager : caches.managers) {
      if (manager && manager->IsEvictionEnabled()) manager->PurgeUnused(0xFFFFFFFFu, true);
    }
    if (caches.purgeFonts) caches.purgeFonts();
    if (caches.lastPurgeTime) *caches.lastPurgeTime = caches.frameTime;
  }
}
