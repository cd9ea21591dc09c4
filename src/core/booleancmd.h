#pragma once
// BooleanCmd: replaces two outline objects by the plan boolean of their
// outlines ("Add shapes", "Subtract shapes", "Intersect shapes"). Each
// result outline (an outline with its holes) becomes a copy of the first
// operand carrying that outline, so the results keep every other property
// of the first operand whatever the second one was.
//
// Objects attached to an operand (doors in a wall, stairs on a deck) look
// for a host among the results within 120 on Do, and go back to their own
// operand at any distance on Undo; one that finds no host leaves the scene
// and comes back with its host.
//
// Ownership follows CmdObjects: the results belong to the command while it
// is undone, the operands while it is done, and attached objects while
// they are out of the scene. Dropping the command frees what it owns.

#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "geometry/point.h"

class Object;

// Command names, one per operation (add, subtract, intersect).
inline constexpr int kBooleanAddNameId = 1239;        // "Add shapes"
inline constexpr int kBooleanSubtractNameId = 1240;   // "Subtract shapes"
inline constexpr int kBooleanIntersectNameId = 1241;  // "Intersect shapes"
// "Unable to perform boolean. Please check the validity of your shapes..."
inline constexpr int kBooleanFailedMessageId = 6499;
// How far an attached object looks for a result to host it.
inline constexpr float kBooleanReattachDistance = 120.0f;

class BooleanCmd : public Cmd {
 public:
  // Runs the boolean (the first operand minus the second for subtract) at
  // once; a failure is logged and shown, and leaves the command invalid.
  BooleanCmd(Object& first, Object& second, int operation, int nameId);
  ~BooleanCmd() override;

  // Operands (and attached objects left without a host) out, results in
  // and selected.
  void Do() override;
  // Results out, operands back with their attached objects; the move tool
  // becomes current and the operands are selected.
  void Undo() override;

  bool IsValid() const { return valid_; }
  bool IsDone() const { return objects_.IsApplied(); }
  const std::vector<Object*>& Results() const { return objects_.Added(); }

 private:
  struct Attachment {
    ControlRef object;
    // The attachment value as the object reported it at construction.
    Point3 value;
    bool inScene = true;
  };

  bool Compute(int operation);
  // Attaches each record's object to one of the hosts; objects that find
  // none leave the scene, objects that find one come back.
  void Reattach(std::vector<Attachment>& list, const std::vector<Object*>& hosts,
                float distance);

  CmdObjects objects_;
  Object* first_ = nullptr;
  Object* second_ = nullptr;
  std::vector<Attachment> firstAttached_;
  std::vector<Attachment> secondAttached_;
  bool valid_ = false;
};

// The scene's maker of the command (SceneEdits::SetBooleanCmdMaker): the command
// over the two objects, or null when the boolean failed (the failure was
// already reported).
std::unique_ptr<Cmd> MakeBooleanCmd(Object& first, Object& second, int operation, int nameId);
