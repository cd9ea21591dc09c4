#pragma once
// The commands that replace outline objects by new objects built from a
// changed outline: SplitCmd cuts one object's open outline at a selected
// point into two objects, JoinCmd joins two open outlines at their selected
// end points into one object, and LoadShapeCmd rebuilds every selected
// outline object on an outline loaded from a shape file or pasted.
//
// The new objects are copies of the old ones (every property kept) that
// take the new outline. Objects attached to a split or joined object
// (doors and windows in walls, stairs, gates) are copied and attached to
// the nearest new object; a copy that finds no host is dropped at once,
// and its original leaves the scene with its old host (and comes back on
// undo).
//
// Ownership follows CmdObjects: the new objects belong to the command
// while it is undone, the replaced ones while it is applied.
//
// Also here: what Save Shape and Load Shape need of the window system.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/sceneobjectlist.h"

class Control;
class Object;
class Shape;

// Command names.
inline constexpr int kSplitObjectNameId = 1083;  // "Split Object"
inline constexpr int kJoinObjectsNameId = 1085;  // "Join Objects"
inline constexpr int kLoadShapeNameId = 1040;    // "Load Shape"
inline constexpr int kPasteShapeNameId = 1088;   // "Paste Shape"

// The farthest a copied attached object looks for its new host.
inline constexpr float kReattachDistance = 9999999.0f;

// One open outline cut at the first selected point into two objects.
class SplitCmd : public Cmd {
 public:
  // The first entry names the object and the point; the object must allow
  // the split there (Object::CanSplitAt), otherwise the command is invalid
  // and its Do and Undo do nothing.
  SplitCmd(const std::vector<SubObjectRef>& subSelection, int nameId = kSplitObjectNameId);
  ~SplitCmd() override;

  // The source and its attached objects leave the scene, the halves and
  // the re-attached copies enter it; the sub-selection is deselected.
  // Nothing when already applied.
  void Do() override;
  // The reverse; the sub-selection is selected again. Nothing when not
  // applied.
  void Undo() override;

  bool IsValid() const { return valid_; }
  bool IsApplied() const { return objects_.IsApplied(); }
  Object* GetSource() const { return source_; }
  Object* GetHalfA() const { return halfA_; }
  Object* GetHalfB() const { return halfB_; }
  const std::vector<Object*>& AttachedObjects() const { return attached_; }
  const std::vector<Object*>& AttachedClones() const { return clones_; }

 private:
  CmdObjects objects_;
  bool valid_ = false;
  Object* source_ = nullptr;
  Object* halfA_ = nullptr;
  Object* halfB_ = nullptr;
  std::vector<Object*> attached_;
  std::vector<Object*> clones_;
  std::vector<SubObjectRef> subSelection_;
};

// Two open outlines joined at their selected end points into one object.
class JoinCmd : public Cmd {
 public:
  // Entry 0 is (object A, end point of A), entry 1 (object B, end point of
  // B). The joined object is a copy of A with the joined outline, selected,
  // without selected points. Invalid (Do and Undo do nothing) unless A can
  // join B there (Object::CanJoin).
  JoinCmd(const std::vector<SubObjectRef>& subSelection, int nameId = kJoinObjectsNameId);
  ~JoinCmd() override;

  void Do() override;
  void Undo() override;

  bool IsValid() const { return valid_; }
  bool IsApplied() const { return objects_.IsApplied(); }
  const std::vector<Object*>& Sources() const { return sources_; }
  Object* GetJoined() const { return joined_; }
  const std::vector<Object*>& AttachedObjects() const { return attached_; }
  const std::vector<Object*>& AttachedClones() const { return clones_; }

 private:
  CmdObjects objects_;
  bool valid_ = false;
  std::vector<Object*> sources_;
  Object* joined_ = nullptr;
  std::vector<Object*> attached_;
  std::vector<Object*> clones_;
  std::vector<SubObjectRef> subSelection_;
};

// Every selected outline object rebuilt on one outline ("Load Shape",
// "Paste Shape"). Objects without an outline stay as they are.
class LoadShapeCmd : public Cmd {
 public:
  // The outline, the class id of the object it was taken from, and whether
  // each rebuilt object keeps the centre of the one it replaces. The caller
  // drops the command without executing it when NothingToDo.
  LoadShapeCmd(const Shape& shape, uint32_t classId, bool keepCentre,
               int nameId = kLoadShapeNameId);
  ~LoadShapeCmd() override;

  // Leaves sub-object mode and makes the move tool current; the old
  // objects (with their attached objects) leave the scene, the new ones
  // enter it and become the selection.
  void Do() override;
  // The reverse; the selection at construction comes back.
  void Undo() override;

  bool NothingToDo() const { return nothingToDo_; }
  bool OldObjectsInScene() const { return !objects_.IsApplied(); }
  const std::vector<Object*>& OldObjects() const { return objects_.Removed(); }
  const std::vector<Object*>& NewObjects() const { return objects_.Added(); }

 private:
  CmdObjects objects_;
  std::vector<Object*> selection_;
  bool nothingToDo_ = true;
};

// ---- What Save Shape and Load Shape need of the window system.

// The interface layer registers one at start-up. Without one, Save Shape
// and Load Shape do nothing.
class ShapeFilePrompts {
 public:
  virtual ~ShapeFilePrompts();
  // The shape-file save dialog ("Shape files", ".shp") starting in the
  // folder given in path; true with the chosen path (absolute) in path.
  virtual bool PromptSaveShape(QString& path) = 0;
  // The library browser over "data\shape\" of the program's data and of
  // the custom data, restricted to shape files; true with the chosen path.
  virtual bool BrowseShape(QString& path) = 0;
  // AddShapeTool::Finish: the tool builds its new object from the outline.
  virtual void FinishAddShape(Control& tool, const Shape& shape, uint32_t classId) = 0;
};

ShapeFilePrompts* GetShapeFilePrompts();
// Returns the previous registration; null: none.
ShapeFilePrompts* SetShapeFilePrompts(ShapeFilePrompts* prompts);

// Save Shape's messages.
inline constexpr int kShapeFolderMessageId = 6556;  // "For proper operation, ... %s."
