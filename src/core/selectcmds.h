#pragma once
// The selection commands. Changes of the selection are undoable like edits
// but do not mark the design modified (ChangesDocument answers false).
//
// The selection lives in the objects (their selected flag) and in their
// sub-objects (each with its own selected flag); these commands only set
// and clear those flags. They are built by the scene's commit operations
// after the selecting tool or command has changed the selection directly:
// the commit puts the earlier selection back first, so Do itself performs
// the change and redo reproduces it.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"

class Object;

// A change of the object selection: the selected objects before it (in
// scene order) and after it.
class SelectCmd : public Cmd {
 public:
  SelectCmd(const std::vector<Object*>& before, const std::vector<Object*>& after);

  // Selects exactly the objects after / before the change that are in the
  // scene; Undo then makes the move tool current.
  void Do() override;
  void Undo() override;
  bool ChangesDocument() const override { return false; }

  const std::vector<Object*>& Before() const { return before_; }
  const std::vector<Object*>& After() const { return after_; }

 private:
  std::vector<Object*> before_;
  std::vector<Object*> after_;
};

// A change of the sub-object selection (outline points and handles, model
// vertices and faces, grid points): the selected sub-objects before it and
// after it, each an object and a sub-object id. The objects are resolved
// through their references at each step: an object that is gone is
// skipped.
class SubSelectCmd : public Cmd {
 public:
  using SubObject = std::pair<Object*, int32_t>;

  SubSelectCmd(const std::vector<SubObject>& before, const std::vector<SubObject>& after);

  // Deselects the sub-objects of one side, then selects those of the other.
  // The current tool is left as it is.
  void Do() override;
  void Undo() override;
  bool ChangesDocument() const override { return false; }

  const std::vector<SubObject>& Before() const { return before_; }
  const std::vector<SubObject>& After() const { return after_; }

 private:
  static void SetSelected(const std::vector<SubObject>& items, const std::vector<ControlRef>& refs,
                          bool on);

  std::vector<SubObject> before_;
  std::vector<SubObject> after_;
  std::vector<ControlRef> beforeRefs_;
  std::vector<ControlRef> afterRefs_;
};
