#pragma once
// The commands that reorder objects within their priority group: the four
// render-order commands (Bring to Front, Send to Back, Bring Forward, Send
// Backward) change render priorities, which order drawing and the painting
// of ground regions; the update-order commands change update priorities,
// which order the scene object list (and the design file) and the changes
// that terrain-shaping objects apply.
//
// The top byte of a priority is its group, given by the object's type;
// objects are only reordered among objects of the same group. A command is
// built over every scene object of one group: it works out the new order at
// once, numbers it group + 1, group + 2, ... (setting the keys on the
// objects right away), and keeps the old and new key of each object so that
// Do and Undo can set either. A command whose order and keys equal the old
// ones keeps no record at all: it has nothing to do (IsEmpty).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"

class Object;

// Command ids of the render-order commands; each is also the name id.
inline constexpr int kCmdBringToFront = 1003;
inline constexpr int kCmdSendToBack = 1008;
inline constexpr int kCmdBringForward = 1060;
inline constexpr int kCmdSendBackward = 1061;
// Command ids of the terrain-sculpting order commands.
inline constexpr int kCmdTopologyToFront = 1010;
inline constexpr int kCmdTopologyToBack = 1011;

// Priority groups the commands work in.
inline constexpr uint32_t kPriorityGroupTerrainSculpt = 0x04000000;
inline constexpr uint32_t kPriorityGroupPlan = 0x14000000;

// One object's key before and after the command.
struct PriorityRecord {
  ControlRef object;
  uint32_t oldPriority = 0;
  uint32_t newPriority = 0;
  // The object's place in the list order when the command was built:
  // objects whose old keys are equal go back into this order on undo.
  int rank = 0;
};

// What the two commands share: the records and their application.
class PriorityCmd : public Cmd {
 public:
  bool IsEmpty() const { return records_.empty(); }
  const std::vector<PriorityRecord>& Records() const { return records_; }

 protected:
  PriorityCmd(int nameId, bool render) : Cmd(nameId), render_(render) {}

  // How the new order comes from the order sorted by key.
  enum class Reorder { kSelectedLast, kSelectedFirst, kForward, kBackward, kNone };

  // Gathers the group's objects in list order, sorts them by key and, when
  // some but not all are selected, reorders them and numbers the result.
  void Build(uint32_t group, Reorder reorder);
  // Sets the new (old) keys of the records whose objects still exist and
  // re-sorts the scene's object list.
  void Apply(bool newKeys);

 private:
  uint32_t GetKey(const Object& object) const;
  void SetKey(Object& object, uint32_t key) const;

  std::vector<PriorityRecord> records_;
  bool render_;
};

class ChangeRenderPriorityCmd : public PriorityCmd {
 public:
  // commandId is one of kCmdBringToFront, kCmdSendToBack, kCmdBringForward,
  // kCmdSendBackward; another id changes nothing.
  ChangeRenderPriorityCmd(uint32_t group, int commandId);

  // Sets the keys, re-sorts the render order and has the terrain repaint its
  // regions.
  void Do() override;
  void Undo() override;
};

class ChangeUpdatePriorityCmd : public PriorityCmd {
 public:
  // selectedFirst: the selected objects go first (to the back of the
  // update order), else last.
  ChangeUpdatePriorityCmd(uint32_t group, int nameId, bool selectedFirst);

  // Sets the keys and re-sorts the update order.
  void Do() override;
  void Undo() override;
};

// The terrain-sculpting order commands: kCmdTopologyToFront or
// kCmdTopologyToBack over the terrain-sculpting group.
// Doing or undoing a reorder marks every terrain height dirty, as the
// terrain applies its sculpting objects in that order.
class ChangeTopologyPriorityCmd : public ChangeUpdatePriorityCmd {
 public:
  explicit ChangeTopologyPriorityCmd(int commandId);

  void Do() override;
  void Undo() override;
};

// The render-order menu command: the first command over the groups
// 0x3000000, 0x14000000, 0x13000000 and 0x4000000, in that order, that has
// something to do; null when none has.
std::unique_ptr<ChangeRenderPriorityCmd> MakeRenderOrderCmd(int commandId);

// Bring Forward on a list sorted by key: each selected object, from the
// last down to the first, moves just above the first object above it that
// overlaps it in plan, unless that object is selected. Send Backward is
// the same on the reversed list. Exposed for the tests.
void BringForward(std::vector<Object*>& sorted);
void SendBackward(std::vector<Object*>& sorted);

// The terrain's repaint of its ground regions over the whole grid, which a
// render-order change calls; the terrain registers it. Returns the previous
// registration.
using InvalidateRegionsHook = void (*)();
InvalidateRegionsHook SetInvalidateRegionsHook(InvalidateRegionsHook hook);
// The terrain's rebuild of all its heights, which a change of the
// terrain-sculpting order calls; the terrain registers it. Returns the
// previous registration.
InvalidateRegionsHook SetInvalidateHeightsHook(InvalidateRegionsHook hook);
