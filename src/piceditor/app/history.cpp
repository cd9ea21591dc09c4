/*
 * Keeps undo and redo as positions in one owned list: the cursor splits it into done commands, up
 * to and including the cursor, and undone ones after it. Execute cuts off the undone part,
 * appends, runs and trims, while Undo and Redo only move the cursor and call the command. The
 * cursor stays between -1 and the last index, and every change to the list adjusts the running
 * byte total with it.
 */
#include "piceditor/app/history.h"

#include <unistd.h>

#include <algorithm>

#include "piceditor/app/cmd.h"

namespace dantrel {

namespace {
constexpr size_t kHistoryMaxBudget = size_t(1) << 30;  // 1 GiB
}  // namespace

// Where sysconf reports no usable value the ceiling itself is the budget. A machine with 2 GiB
// gets 512 MiB; from 4 GiB up the result is 1 GiB.
size_t CommandHistory::DefaultByteBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kHistoryMaxBudget;
  const unsigned long long quarter =
      static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) / 4;
  return static_cast<size_t>(std::min<unsigned long long>(quarter, kHistoryMaxBudget));
}

CommandHistory::CommandHistory() : budget_(DefaultByteBudget()) {}

CommandHistory::~CommandHistory() { Clear(); }

void CommandHistory::DropAfterCursor() {
  // One by one, the newest first.
  while (static_cast<int>(commands_.size()) > cursor_ + 1) {
    // The size must be read before pop_back destroys the command.
    bytes_ -= commands_.back()->ByteSize();
    commands_.pop_back();
  }
}

void CommandHistory::TrimToBudget() {
  // The oldest go first, and only commands that are done (a redo step
  // needs the steps before it); the newest command always stays.
  const size_t maxDrop = std::min(static_cast<size_t>(cursor_ + 1),
                                  commands_.empty() ? size_t(0) : commands_.size() - 1);
  // Counts first and erases once. With a budget of 100, sizes 60, 50 and 40 and the cursor at 2,
  // the total of 150 falls to 90 after one drop, and the cursor becomes 1.
  size_t drop = 0;
  size_t bytes = bytes_;
  while (bytes > budget_ && drop < maxDrop) {
    bytes -= commands_[drop]->ByteSize();
    ++drop;
  }
  if (drop == 0) return;
  commands_.erase(commands_.begin(), commands_.begin() + static_cast<std::ptrdiff_t>(drop));
  bytes_ = bytes;
  cursor_ = std::max(-1, cursor_ - static_cast<int>(drop));
}

Cmd* CommandHistory::Execute(std::unique_ptr<Cmd> command) {
  if (!command) return nullptr;
  DropAfterCursor();
  Cmd* raw = command.get();
  // The size is added before Do runs and subtracted when the command is dropped, so the total
  // holds only if ByteSize answers the same both times.
  bytes_ += raw->ByteSize();
  commands_.push_back(std::move(command));
  cursor_ = static_cast<int>(commands_.size()) - 1;
  raw->Do();
  TrimToBudget();
  return raw;
}

Cmd* CommandHistory::Undo() {
  if (cursor_ < 0) return nullptr;
  Cmd* command = commands_[cursor_].get();
  // The cursor moves before the command runs, so code called from it already sees the new undo and
  // redo state.
  --cursor_;
  command->Undo();
  return command;
}

Cmd* CommandHistory::Redo() {
  if (cursor_ + 1 >= static_cast<int>(commands_.size())) return nullptr;
  ++cursor_;
  Cmd* command = commands_[cursor_].get();
  command->Do();
  return command;
}

void CommandHistory::Clear() {
  // With the cursor at -1 every command lies after it, so DropAfterCursor empties the list.
  cursor_ = -1;
  DropAfterCursor();
  bytes_ = 0;
}

const Cmd* CommandHistory::UndoCommand() const {
  return cursor_ >= 0 ? commands_[cursor_].get() : nullptr;
}

const Cmd* CommandHistory::RedoCommand() const {
  return cursor_ + 1 < static_cast<int>(commands_.size()) ? commands_[cursor_ + 1].get() : nullptr;
}

QString CommandHistory::UndoName() const {
  const Cmd* command = UndoCommand();
  return command ? command->Name() : QString();
}

QString CommandHistory::RedoName() const {
  const Cmd* command = RedoCommand();
  return command ? command->Name() : QString();
}

const Cmd* CommandHistory::At(int index) const {
  return index >= 0 && index < Count() ? commands_[index].get() : nullptr;
}

void CommandHistory::SetByteBudget(size_t bytes) {
  budget_ = bytes;
  TrimToBudget();
}

}  // namespace dantrel
