#pragma once
// The commands that combine objects into one unit and break such units up:
// GroupCmd makes a new group of objects, UngroupCmd dissolves groups, and
// BreakCadSymbolCmd replaces plan symbols by copies of the objects they are
// made of. Also here: TransformObjCmd, the command of a move, turn or resize
// made of transform records, which the alignment commands execute.
//
// Members stay in the scene's object list while they are grouped; a group
// keeps references to them and each member links back to its group.
// Ownership follows CmdObjects: a new group (new symbol parts) belongs to
// the command while it is not applied, dissolved groups (broken symbols)
// while it is applied.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"

class Group;
class Object;
class TransformObj;

// Name ids of the commands.
inline constexpr int kGroupCmdName = 6049;
inline constexpr int kUngroupCmdName = 6055;
inline constexpr int kBreakSymbolCmdName = 6595;

// A new group of the objects given (at least two, as the scene's Group
// command hands them). The group is made, given the objects as members and
// selected at construction; it enters the scene on Do.
//
// When the objects that take part in layers lie on different layers, Do
// moves every one of them to the current layer and Undo gives each its
// layer back; otherwise the group takes their common layer (-1 when none
// takes part in layers).
class GroupCmd : public Cmd {
 public:
  explicit GroupCmd(const std::vector<Object*>& objects);
  ~GroupCmd() override;

  void Do() override;
  void Undo() override;

  // The new group; null when no group could be made or it is gone.
  Group* GetGroup() const { return LiveGroup(); }
  bool IsApplied() const { return objects_.IsApplied(); }

  struct MemberLayer {
    ControlRef member;
    int32_t layer = 0;
  };
  // Filled only when the members lie on different layers.
  const std::vector<MemberLayer>& MemberLayers() const { return memberLayers_; }

 private:
  // The group while it exists (it is never touched through a stale
  // pointer).
  Group* LiveGroup() const;

  CmdObjects objects_;
  Group* group_ = nullptr;
  ControlRef groupRef_;
  std::vector<MemberLayer> memberLayers_;
};

// Dissolves the groups given: Do unlinks each group's members and takes the
// group out of the scene; Undo puts it back and links them again. Entries
// that are not groups are ignored.
class UngroupCmd : public Cmd {
 public:
  explicit UngroupCmd(const std::vector<Object*>& groups);
  ~UngroupCmd() override;

  void Do() override;
  void Undo() override;

  bool IsInScene() const { return !objects_.IsApplied(); }
  const std::vector<Object*>& Groups() const { return objects_.Removed(); }

 private:
  CmdObjects objects_;
};

// What breaking a plan symbol needs of the symbol class, which the plan
// annotation layer registers. Without a registration no symbol is broken.
class CadSymbolHooks {
 public:
  virtual ~CadSymbolHooks();
  // The symbol holds its own drawing content (it breaks into one copy of
  // itself instead of copies of its members).
  virtual bool HoldsOwnContent(const Object& symbol) = 0;
  // CadSymbol::ListMembers: appends the symbol's member objects.
  virtual void ListMembers(const Object& symbol, std::vector<Object*>& out) = 0;
};

CadSymbolHooks* GetCadSymbolHooks();
// Returns the previous registration.
CadSymbolHooks* SetCadSymbolHooks(CadSymbolHooks* hooks);

// Replaces the selected plan symbols by copies of what they are made of,
// each copy on its symbol's layer. Do takes the symbols out, puts the parts
// in front of the other plan objects and selects them; Undo brings the
// symbols back and the selection from before. A symbol that gives no part
// is left as it is.
class BreakCadSymbolCmd : public Cmd {
 public:
  explicit BreakCadSymbolCmd(const std::vector<Object*>& selection);
  ~BreakCadSymbolCmd() override;

  void Do() override;
  void Undo() override;

  bool IsApplied() const { return objects_.IsApplied(); }
  const std::vector<Object*>& Symbols() const { return objects_.Removed(); }
  const std::vector<Object*>& Parts() const { return objects_.Added(); }

 private:
  CmdObjects objects_;
  std::vector<ControlRef> selection_;
};

// A move, turn or resize of several objects: Do (and redo) applies every
// record in list order, Undo reverts every record in reverse order. The
// command owns the records.
class TransformObjCmd : public Cmd {
 public:
  TransformObjCmd(std::vector<std::unique_ptr<TransformObj>> records, int nameId);
  ~TransformObjCmd() override;

  void Do() override;
  void Undo() override;

  const std::vector<std::unique_ptr<TransformObj>>& Records() const { return records_; }

 private:
  std::vector<std::unique_ptr<TransformObj>> records_;
};
