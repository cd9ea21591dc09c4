#pragma once
// Dantrel's undo history: one linear list of commands, which it owns, and a
// cursor on the last command done (-1 when none). Executing a command drops
// every command after the cursor.
//
// The history is bounded by memory, not by a number of steps: when the
// commands together keep more bytes than the budget, the oldest are dropped
// (never the newest, which stays however large it is).

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dantrel {

class Cmd;

class CommandHistory {
 public:
  CommandHistory();
  ~CommandHistory();
  CommandHistory(const CommandHistory&) = delete;
  CommandHistory& operator=(const CommandHistory&) = delete;

  // Drops the commands after the cursor, appends the command, puts the
  // cursor on it and runs its Do; then drops the oldest commands while the
  // budget is exceeded. Returns the command (still owned here); null for
  // null.
  Cmd* Execute(std::unique_ptr<Cmd> command);
  // Moves the cursor back and runs that command's Undo; the command undone,
  // or null when there was nothing to undo.
  Cmd* Undo();
  // Moves the cursor forward and runs that command's Do; the command
  // redone, or null when there was nothing to redo.
  Cmd* Redo();
  // Deletes every command; cursor -1.
  void Clear();

  // The command under the cursor and the one after it; null when none.
  const Cmd* UndoCommand() const;
  const Cmd* RedoCommand() const;
  // Their display names; empty when none.
  QString UndoName() const;
  QString RedoName() const;

  int Count() const { return static_cast<int>(commands_.size()); }
  int Cursor() const { return cursor_; }
  const Cmd* At(int index) const;

  // Bytes the commands keep together.
  size_t ByteSize() const { return bytes_; }
  // The most bytes the commands may keep; by default a quarter of the
  // machine's memory, at most 1 GiB.
  size_t ByteBudget() const { return budget_; }
  // Sets the budget and drops the oldest commands beyond it at once.
  void SetByteBudget(size_t bytes);
  static size_t DefaultByteBudget();

 private:
  void DropAfterCursor();
  void TrimToBudget();

  std::vector<std::unique_ptr<Cmd>> commands_;
  int cursor_ = -1;
  size_t bytes_ = 0;
  size_t budget_;
};

}  // namespace dantrel
