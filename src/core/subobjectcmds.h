#pragma once
// The commands that edit the sub-objects of outline objects without
// replacing the object: one outline point inserted (InsertSubObjectCmd),
// the selected points deleted (DeleteSubObjectsCmd, which deletes whole
// objects that would keep too few points), one edge value toggled
// (ToggleSubObjectDataCmd), an edge value set on every edge of an
// outline (SetShapeDataCmd) and the selected points moved, turned or resized
// by the sub-object transform tools (TransformSubObjCmd).
//
// Edge values are two numbers that every outline point carries for the
// edge that starts at it: value 0 is switched by the coping, roof type,
// deck railing, rock border, sidewalk and region border tools, value 1 by
// the two pool edge tools.
//
// After writing sub-object data into an object every command opens and
// closes one update bracket (flags 5), so that the object rebuilds its
// geometry once. The objects a command only modifies are resolved through
// their references at each step and skipped when gone.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/objectcmds.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Object;
struct SubObjectInfo;

// Name string ids of the commands and of the edge tools.
inline constexpr int kInsertPointNameId = 6050;     // "Insert Point"
inline constexpr int kDeletePointsNameId = 6047;    // "Delete"
inline constexpr int kEditCopingNameId = 1800;      // "Edit Coping"
inline constexpr int kEditRoofTypeNameId = 1801;    // "Edit Roof Type"
inline constexpr int kEditRailingNameId = 1802;     // "Edit Railing"
inline constexpr int kEditRockBorderNameId = 1803;  // "Edit Rock Border"
inline constexpr int kEditSidewalkNameId = 1810;    // "Edit Sidewalk"
inline constexpr int kEditInfinityEdgesNameId = 1812;  // "Edit Infinity Edges"
inline constexpr int kEditBorderNameId = 9222;      // "Edit Border"

// An object attached to an edited object, with its matrix when the command
// was built; undo puts the matrix back.
struct AttachedTransform {
  ControlRef object;
  Matrix4 matrix;
};

// The objects attached to the object (Object::TransferAttached with the
// index: -1 for all of them), each with its current matrix.
std::vector<AttachedTransform> CollectAttachedTransforms(Object& object, int index);
// Sets every attached object that still exists back to its stored matrix.
void RestoreAttachedTransforms(const std::vector<AttachedTransform>& list);

// One outline point inserted after a given point, at the outline position
// nearest to the position given ("Split Object" with two adjacent points
// selected, the sub-object select tool).
class InsertSubObjectCmd : public Cmd {
 public:
  // Takes the scene's sub-selection and the objects attached to the object.
  InsertSubObjectCmd(Object* object, int32_t pointId, const Point3& position);

  // Deselects the sub-selection before, inserts the point, rebuilds.
  void Do() override;
  // Gives the insertion back, rebuilds, selects the sub-selection before and
  // puts the attached objects back at their matrices.
  void Undo() override;

  const std::vector<SubObjectRef>& SelectionBefore() const { return selectionBefore_; }

 private:
  std::vector<uint8_t> undo_;
  ControlRef object_;
  Point3 position_;
  int32_t pointId_;
  std::vector<SubObjectRef> selectionBefore_;
  std::vector<ControlRef> selectionRefs_;
  std::vector<AttachedTransform> attached_;
};

// The selected points deleted. An object that cannot lose all its listed
// points (they are all its points, or too many) is deleted whole, with the
// objects attached to it; objects attached at a deleted point are deleted
// too. Points of one object are deleted from the highest id down, so every
// id names the point it named when the command was built.
class DeleteSubObjectsCmd : public DeleteObjectsCmd {
 public:
  DeleteSubObjectsCmd(const std::vector<SubObjectRef>& selection, int nameId);
  ~DeleteSubObjectsCmd() override;

  // The points go (forward), then the whole objects leave the scene.
  void Do() override;
  // The points come back, the whole objects return, the attached objects
  // take their stored matrices again.
  void Undo() override;

  // The points deleted, sorted by object address (unsigned) then by id.
  const std::vector<SubObjectRef>& Points() const { return points_; }

 private:
  void ApplyPointDeletion(bool forward);

  std::vector<std::vector<uint8_t>> undo_;
  std::vector<SubObjectRef> points_;
  std::vector<ControlRef> pointRefs_;
  std::vector<AttachedTransform> attached_;
};

// One edge value toggled: the value rounded to the nearest integer plus 1,
// 0 when that exceeds 1. The constructor already makes the change.
class ToggleSubObjectDataCmd : public Cmd {
 public:
  ToggleSubObjectDataCmd(const SubObjectRef& subObject, int valueIndex, int nameId);
  ~ToggleSubObjectDataCmd() override;

  // Writes the record after (Do) or before (Undo) the toggle; rebuilds.
  void Do() override;
  void Undo() override;

  const SubObjectInfo* OldRecord() const { return old_.get(); }
  const SubObjectInfo* NewRecord() const { return new_.get(); }

 private:
  void Write(const SubObjectInfo* record);

  ControlRef object_;
  int32_t id_;
  std::unique_ptr<SubObjectInfo> old_;
  std::unique_ptr<SubObjectInfo> new_;
};

// One moved, turned or resized sub-object of a sub-object transform: the
// object (by reference: only a live object is touched), the
// sub-object id (a point, or a tangent handle with its negative id), its
// record before the change and after it, and whether only its tangent
// handles turn about it. Both records start as copies of the sub-object as
// it is when the entry is made; a null record means the object offers no
// such sub-object.
struct SubTransformEntry {
  SubTransformEntry(Object* object, int32_t id, bool handlesOnly);
  ~SubTransformEntry();
  SubTransformEntry(const SubTransformEntry&) = delete;
  SubTransformEntry& operator=(const SubTransformEntry&) = delete;

  // The object while it still exists; null once it is gone.
  Object* LiveObject() const;
  bool IsValid() const { return initial && result; }

  ControlRef ref;
  int32_t id = -1;
  std::unique_ptr<SubObjectInfo> initial;
  std::unique_ptr<SubObjectInfo> result;
  bool handlesOnly = false;
};

// The sub-objects of one gesture or keyboard entry of the sub-object
// transform tools, taken over from the tool: Do writes every entry's record
// after the change, Undo every record before it. Each object that took a
// changed record rebuilds once; objects that are gone are skipped.
class TransformSubObjCmd : public Cmd {
 public:
  using Entries = std::vector<std::unique_ptr<SubTransformEntry>>;

  TransformSubObjCmd(Entries entries, int nameId);
  ~TransformSubObjCmd() override;

  void Do() override;
  void Undo() override;

  const Entries& GetEntries() const { return entries_; }

 private:
  void Write(bool after);

  Entries entries_;
};

// An edge value set on every edge of an outline. The object is not changed
// until Do.
class SetShapeDataCmd : public Cmd {
 public:
  SetShapeDataCmd(Object* object, int valueIndex, float value, int nameId);
  ~SetShapeDataCmd() override;

  // Writes every record after (Do) or before (Undo); rebuilds.
  void Do() override;
  void Undo() override;

  const std::vector<std::unique_ptr<SubObjectInfo>>& OldRecords() const { return old_; }
  const std::vector<std::unique_ptr<SubObjectInfo>>& NewRecords() const { return new_; }

 private:
  void Write(const std::vector<std::unique_ptr<SubObjectInfo>>& records);

  ControlRef object_;
  std::vector<std::unique_ptr<SubObjectInfo>> old_;
  std::vector<std::unique_ptr<SubObjectInfo>> new_;
};
