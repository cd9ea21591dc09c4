#pragma once
// Group: a scene object that binds other scene objects together so that
// they are selected, moved and deleted as one.
//
// A group draws nothing of its own. It keeps weak references to its
// members, and each member keeps a link back to its group
// (Object::SetLink); a member belongs to at most one group, and a member may
// itself be a group. Members stay in the scene's object list while they are
// grouped: selecting any member or the group selects the whole group with
// every member, and the transform tools then act on each selected member in
// its own right, so the group's own moves only refresh its bounds.
//
// The group and ungroup commands make and dissolve groups through
// SetMembers, LinkMembers and UnlinkMembers.

#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/object.h"

class PropRecordList;

class Group : public Object {
 public:
  static constexpr int kClassId = kClassGroup;
  // The records of the group's panel: its title, the "Options" group and
  // the "Ungroup" button, which the panel acts on.
  static constexpr int32_t kPropTitle = 2;
  static constexpr int32_t kPropOptionsGroup = 3;
  static constexpr int32_t kPropUngroup = 4;
  static constexpr uint32_t kUpdatePriority = 0x18000000;
  static constexpr uint32_t kRenderPriority = 0x0F000000;

  // No members, bounds dirty; no shadows and none of the type capability
  // bits (0x2, 0x4, 0x20000, 0x40000 cleared).
  Group(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }

  // ---- Members.

  // Replaces the members by references to the top-level objects of the list
  // (no owner, user object); others, the group itself included, are left
  // out. Then links them.
  void SetMembers(const std::vector<Object*>& objects);
  // Sets (clears) the link of every live member to this group; the bounds
  // become dirty.
  void LinkMembers();
  void UnlinkMembers();
  // When the bounds are dirty: re-files the group in the scene's grid index
  // from its current bounds and clears the mark.
  void UpdateBounds();

  const std::vector<ControlRef>& Members() const { return members_; }
  // The members that still resolve to scene objects, in member order.
  std::vector<Object*> LiveMembers() const;
  bool IsBoundsDirty() const { return boundsDirty_; }
  // The object is among the member references.
  bool Lists(const Object& object) const;

  // ---- Control.

  // Outside the walkthrough: drops the references that no longer resolve to
  // an object, then refreshes dirty bounds.
  void Update() override;

  // ---- Object.

  // The Object keys, "Count" and each member's "Index" and "Magic".
  void Save(PersistStream& stream) override;
  // Reads what Save wrote. The member references are those of the file
  // until RemapRefs maps them.
  void Load(PersistStream& stream) override;
  void RemapRefs(PersistStream& stream) override;
  // Keeps only the members that resolve and link back to this group; a
  // member linked to nothing that lists it is unlinked. Refreshes the
  // bounds.
  void PostLoad() override;
  // At least one member resolves to an object.
  bool IsValid() const override;

  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }

  // The union of the members' bounds (nested groups included); all zeros
  // when no member counts.
  BoundingBox GetBounds() const override;
  // The enclosing group; the bounds become dirty.
  void SetLink(const Control* owner) override;
  // Selects or deselects every live member, then the group itself. A group
  // without members can only be deselected; one whose members are all
  // hidden is not selected (its members are deselected again).
  void Select(bool on) override;
  // When no longer updating, the bounds are refreshed.
  int EndUpdate() override;
  // The group keeps no matrix: it answers the identity, and setting one
  // only refreshes the bounds (members move as selected objects).
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4& matrix) override;
  // The sum over the live members.
  int CountConvertible() const override;

  // Picks of kind 1 only, and only while selected: the group is hit
  // anywhere inside its screen rectangle, at the centre of its bounds. An
  // unselected group is never hit itself (its members are).
  void HitTest(PickContext& context) override;
  // The union of the screen rectangles of the live members that are not
  // frozen; false when empty.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // The group's own panel.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // "Edit Group" (when the list is empty), "Options" and "Ungroup". The
  // group has no editable values: SetProp and GetProp do nothing.
  void GetProps(PropRecordList& list) override;

  // The class's default list: the title "Add Group".
  static PropRecordList& ClassPropList();

 private:
  std::vector<ControlRef> members_;
  bool boundsDirty_ = true;
  // Guards against groups that (in a damaged design) contain each other.
  mutable bool computingBounds_ = false;
  bool computingRect_ = false;
  bool selecting_ = false;
};

using CreatorGroup = ListedClassCreator<Group>;
ControlCreator* GetCreatorGroup();
