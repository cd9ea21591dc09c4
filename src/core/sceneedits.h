#pragma once
// The scene's edits of the selection as a whole: group and ungroup, break
// symbols, align and distribute, the shape booleans, mirroring the whole
// design, and the priority commands. Each flushes, works on the current
// selection and executes one command; a selection that does not qualify
// does nothing. The scene owns one (Scene::Edits).

#include <memory>

class Cmd;
class Object;
class Scene;

class SceneEdits {
 public:
  explicit SceneEdits(Scene& scene) : scene_(scene) {}
  SceneEdits(const SceneEdits&) = delete;
  SceneEdits& operator=(const SceneEdits&) = delete;

  // Groups the selected top-level objects (system objects included) when
  // at least two are.
  void GroupSelection();
  // Dissolves the selected groups that are in no group themselves.
  void UngroupSelection();
  // Breaks the selected plan symbols (system objects left out).
  void BreakSymbols();
  // Align and distribute kinds 0 to 7 (left sides, horizontal centres,
  // right sides, top sides, vertical centres, bottom sides, distribute
  // horizontally, distribute vertically); the command id names the
  // command. Nothing in sub-object mode.
  void AlignSelection(int kind, int commandId);
  // The shape booleans (operation 0 add, 1 subtract, 2 intersect) of
  // exactly two selected objects with closed outlines. Nothing in sub-object
  // mode or without a registered boolean maker.
  void CombineShapes(int operation, int commandId);
  // The maker of the shape-boolean command (BooleanCmd of the geometry
  // layer), which registers it: the command over the two objects, or null
  // when the operation gives no valid result. Returns the previous one.
  using BooleanCmdMaker = std::unique_ptr<Cmd> (*)(Object& first, Object& second, int operation,
                                                   int commandId);
  static BooleanCmdMaker SetBooleanCmdMaker(BooleanCmdMaker maker);
  // Mirrors the whole design about the middle of the plan drawing, whose x
  // extent the caller passes (Settings::GetDrawingExtent): x becomes
  // extent - x. Not undoable: the command history is cleared first. The
  // main window asks about unsaved changes before calling it.
  void MirrorDesign(float drawingExtentX);
  // The priority commands (ignored during the walkthrough): 1003, 1008,
  // 1060, 1061 reorder the render priority in the first of the groups
  // 0x3000000, 0x14000000, 0x13000000, 0x4000000 where the command affects
  // an object; 1010 and 1011 reorder the topology order. True when a
  // command ran.
  bool OnPriorityCommand(int commandId);

 private:
  Scene& scene_;
};
