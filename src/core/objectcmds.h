#pragma once
// The commands that bring whole objects into the scene and take them out:
// one new object (AddObjectCmd), several new objects (PasteCmd), objects
// replaced by one new object (ReplaceObjectsCmd) and objects deleted
// (DeleteObjectsCmd).
//
// The commands that add objects make sure that the user can see and edit
// what was added: when the current layer is hidden or locked, or objects of
// an added class are hidden or frozen by the scene's type filter, the
// command lifts that restriction as part of its change (the layer is
// unhidden and unlocked, the class's filter entry is removed), says so once
// when it is built, and puts the restriction back exactly on undo. New
// objects that take part in layers go onto the current layer. Undo makes
// the move tool current, so that no tool stays on the undone objects.
//
// Ownership follows CmdObjects: new objects belong to the command while it
// is not applied, removed objects while it is applied.

#include <cstdint>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "geometry/matrix4.h"

class Object;

// The layer restriction an adding command lifts: the current layer at the
// time the command was built, when it was hidden and/or locked.
class LayerLift {
 public:
  // Notes the current layer of the scene's layer list when it is hidden
  // (to unhide) or disabled (to unlock); nothing without a scene.
  void Capture();
  // True when the layer was hidden or disabled.
  bool Lifts() const { return layerToUnhide_ >= 0 || layerToUnlock_ >= 0; }
  // Clears (Apply) or sets again (Revert) the noted flags.
  void Apply() const;
  void Revert() const;

  int LayerToUnhide() const { return layerToUnhide_; }
  int LayerToUnlock() const { return layerToUnlock_; }

 private:
  int layerToUnhide_ = -1;
  int layerToUnlock_ = -1;
};

// The type-filter restriction an adding command lifts: the scene's type
// filter when the command was built (before) and the same list without the
// entries of the added classes (after).
class TypeFilterLift {
 public:
  // Copies the scene's type filter into both lists; empty without a scene.
  void Capture();
  // Removes the class's entry from the after list; true when that entry
  // hid or froze the class.
  bool Release(int classId);
  // Replaces the scene's type filter by the after (Apply) or the before
  // (Revert) list; nothing without a scene.
  void Apply() const;
  void Revert() const;

  const std::vector<uint32_t>& Before() const { return before_; }
  const std::vector<uint32_t>& After() const { return after_; }

 private:
  std::vector<uint32_t> before_;
  std::vector<uint32_t> after_;
};

// One new object, made by an add tool. The object is not in the scene
// until Do; it is selected and put on the current layer at construction.
class AddObjectCmd : public Cmd {
 public:
  AddObjectCmd(const std::vector<Object*>& selectionBefore, Object* object, int nameId);
  // Queues the object for deletion when not applied (through CmdObjects).
  ~AddObjectCmd() override;

  void Do() override;
  void Undo() override;

  bool IsApplied() const { return objects_.IsApplied(); }
  const LayerLift& GetLayerLift() const { return lift_; }
  const TypeFilterLift& GetTypeFilterLift() const { return filters_; }

 protected:
  CmdObjects objects_;

 private:
  ControlRef object_;
  std::vector<Object*> selectionBefore_;
  LayerLift lift_;
  TypeFilterLift filters_;
};

// Objects replaced by one new object ("Convert to Custom Model"). The
// removed objects are those given followed by the objects attached to
// them; each appears once.
class ReplaceObjectsCmd : public AddObjectCmd {
 public:
  ReplaceObjectsCmd(const std::vector<Object*>& objectsToRemove,
                    const std::vector<Object*>& selectionBefore, Object* newObject, int nameId);

  void Do() override;
  void Undo() override;

  const std::vector<Object*>& RemovedObjects() const { return objects_.Removed(); }
};

// A set of new objects: pasted from the clipboard, a pasted selection or a
// wizard's result. An optional placement transform is applied once, on the
// first Do; an attached object pasted with its host moves with the host.
class PasteCmd : public Cmd {
 public:
  // transform may be null (no placement transform).
  PasteCmd(const std::vector<Object*>& selectionBefore, const std::vector<Object*>& pasted,
           const Matrix4* transform, int nameId);
  // Queues the pasted objects for deletion when not applied.
  ~PasteCmd() override;

  void Do() override;
  void Undo() override;

  bool IsApplied() const { return objects_.IsApplied(); }
  bool IsTransformPending() const { return transformPending_; }
  const std::vector<Object*>& PastedObjects() const { return objects_.Added(); }
  const LayerLift& GetLayerLift() const { return lift_; }
  const TypeFilterLift& GetTypeFilterLift() const { return filters_; }

 private:
  CmdObjects objects_;
  std::vector<Object*> selectionBefore_;
  LayerLift lift_;
  TypeFilterLift filters_;
  bool transformPending_ = false;
  Matrix4 transform_;
};

// Objects deleted, with the objects attached to them (one level: objects
// attached to attached objects are not collected); each appears once.
// Neither Do nor Undo changes selection flags, so undo brings the objects
// back as selected as they were.
class DeleteObjectsCmd : public Cmd {
 public:
  DeleteObjectsCmd(const std::vector<Object*>& objects, int nameId);
  // Queues the objects for deletion when they are out of the scene.
  ~DeleteObjectsCmd() override;

  void Do() override;
  void Undo() override;

  bool IsInScene() const { return !objects_.IsApplied(); }
  const std::vector<Object*>& Objects() const { return objects_.Removed(); }

 protected:
  CmdObjects objects_;
};
