#pragma once
// Undoable commands.
//
// Every change that a user makes to a design is a Cmd: built by the code
// that prepares the change, handed to the command history (which runs Do at
// once) and alive in the history until the history drops it. Do and Undo
// are exact inverses and work any number of times in alternation.
//
// A command refers to objects it only modifies by ControlRef, resolved at
// each Do and Undo and skipped when the reference no longer names a scene
// object; it holds by pointer the objects whose life it guarantees (those it
// created or took out of the scene). An object that a command has taken out
// of the scene belongs to that command: when the command is dropped after
// its Undo it deletes the objects its change had added, when it is dropped
// while applied it deletes the objects its change had removed.
// CmdObjects carries that rule for the commands.
//
// The scene operations the commands use go through CmdScene, which the
// scene registers, so that commands build and run without a window.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"

class LayerList;
class Object;

class Cmd {
 public:
  // The display name comes from the string table: the first line of the
  // text of nameId, cut before the first " (" (compared without regard to
  // case). Id 0 or a missing string give the empty name.
  explicit Cmd(int nameId);
  virtual ~Cmd();
  Cmd(const Cmd&) = delete;
  Cmd& operator=(const Cmd&) = delete;

  // Applies the command: once when it is executed, again for every redo.
  virtual void Do() = 0;
  // Reverts what Do applied.
  virtual void Undo() = 0;
  // True when applying or reverting the command changes the design; only
  // the selection commands answer false.
  virtual bool ChangesDocument() const { return true; }

  // The text shown after "Undo" and "Redo" in the Edit menu.
  const QString& GetName() const { return name_; }

 private:
  QString name_;
};

// The display name of a string id, as Cmd computes it.
QString MakeCmdName(int nameId);

// The objects a command holds out of the scene, with the side of the change
// the scene is on. Objects are kept by pointer and by reference: the
// destructor queues for deletion (ControlTable::QueueControlDeletion of the
// current table) the objects that are out of the scene in the current
// state - the removed ones while applied, the added ones while reverted -
// and only those whose reference still names them, so an object that was
// deleted or queued by other means is never touched or freed twice.
class CmdObjects {
 public:
  CmdObjects() = default;
  ~CmdObjects();
  CmdObjects(const CmdObjects&) = delete;
  CmdObjects& operator=(const CmdObjects&) = delete;

  // Objects the change puts into the scene (new objects, clones, groups).
  void AddAdded(Object* object);
  // Objects the change takes out of the scene.
  void AddRemoved(Object* object);

  const std::vector<Object*>& Added() const { return added_; }
  const std::vector<Object*>& Removed() const { return removed_; }

  // True after Do (and redo), false before the first Do and after Undo.
  bool IsApplied() const { return applied_; }
  void SetApplied(bool applied) { applied_ = applied; }

 private:
  // Queues each object whose reference (same index) still resolves to it.
  static void QueueForDeletion(const std::vector<Object*>& objects,
                               const std::vector<ControlRef>& refs);

  std::vector<Object*> added_;
  std::vector<ControlRef> addedRefs_;
  std::vector<Object*> removed_;
  std::vector<ControlRef> removedRefs_;
  bool applied_ = false;
};

// The scene as the commands see it. The scene registers one at start-up
// (SetCmdScene); tests register a fake. Without one the commands change
// only the objects themselves.
class CmdScene {
 public:
  virtual ~CmdScene();

  // Takes the object out of the scene's object list without deleting it /
  // puts it (new or previously detached) in at the place its priorities
  // give it. Both are queued; flush applies the queues at once.
  virtual void DetachObject(Object& object, bool flush) = 0;
  virtual void AddObject(Object& object, bool flush) = 0;
  virtual void FlushPendingObjects() = 0;

  // The selected objects in list order; objects flagged 0x08 only when
  // includeSystem is set.
  virtual void CollectSelected(std::vector<Object*>& out, bool includeSystem) = 0;
  // Selects the objects of the list that are still in the scene.
  virtual void SelectObjects(const std::vector<Object*>& objects) = 0;
  virtual void DeselectAll() = 0;
  // Records a selection change against the selection before it (a
  // selection command).
  virtual void CommitSelection(const std::vector<Object*>& before) = 0;

  // Marks the scene changed; sets the main view's redraw flag.
  virtual void MarkChanged() = 0;
  virtual void SetRedraw() = 0;

  // The design's layer list.
  virtual LayerList& GetLayers() = 0;

  // The type filter of the scene's object list: one entry per filtered
  // class, the class id in the low 16 bits, 0x10000 when its objects are
  // hidden, 0x20000 when they are frozen. SetTypeFilters replaces it with a
  // copy of the list given.
  virtual std::vector<uint32_t> GetTypeFilters() const = 0;
  virtual void SetTypeFilters(const std::vector<uint32_t>& filters) = 0;

  // Makes the tool of the class current (0: the move tool); returns the
  // current tool, null when none could be made.
  virtual Control* SetTool(int classId) = 0;
};

CmdScene* GetCmdScene();
// Returns the previous registration.
CmdScene* SetCmdScene(CmdScene* scene);
