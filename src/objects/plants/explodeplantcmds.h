#pragma once
// "Explode" of plant fills and plant rows: each selected fill (row) is
// replaced by free-standing copies of the plants it holds, each copy on its
// source's layer. Do takes the sources out of the scene, puts the copies
// in, makes the move tool current and selects the copies; Undo brings the
// sources back with the selection from before. Redo and undo alternate the
// same objects without making new copies.
//
// A selection that holds no fill (row) gives a command with nothing to do:
// callers ask HasSources first and run no command then, so that "Explode"
// over other objects leaves no step in the history and the design
// unchanged.

#include <vector>

#include "core/cmd.h"
#include "core/control.h"

class Object;

class ExplodePlantsCmd : public Cmd {
 public:
  ~ExplodePlantsCmd() override;

  void Do() override;
  void Undo() override;

  // There is at least one fill (row) to explode.
  bool HasSources() const { return !objects_.Removed().empty(); }
  bool IsApplied() const { return objects_.IsApplied(); }
  const std::vector<Object*>& Sources() const { return objects_.Removed(); }
  const std::vector<Object*>& NewPlants() const { return objects_.Added(); }

  // Whether the selection holds an object of the class.
  static bool SelectionHolds(const std::vector<Object*>& selection, int classId);

 protected:
  // Copies, under the wait cursor, the plants of every selected object of
  // the class.
  ExplodePlantsCmd(const std::vector<Object*>& selection, int classId);

 private:
  CmdObjects objects_;
  std::vector<ControlRef> selection_;
};

class ExplodePlantFillCmd : public ExplodePlantsCmd {
 public:
  explicit ExplodePlantFillCmd(const std::vector<Object*>& selection);
};

class ExplodePlantRowCmd : public ExplodePlantsCmd {
 public:
  explicit ExplodePlantRowCmd(const std::vector<Object*>& selection);
};
