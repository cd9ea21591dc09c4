#include "core/groupobj.h"

#include <algorithm>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/strings.h"

namespace {

bool IsProperBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// String resources of the panel.
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kGroupNameId = 6049;   // "Group"
constexpr int kUngroupId = 6414;     // "Ungroup"
constexpr int kOptionsId = 6229;     // "Options"

// The select tool's object picks.
constexpr int32_t kSelectPickKind = 1;

bool WalkthroughRunning() {
  if (ObjectScene* scene = GetObjectScene()) return scene->IsWalkthroughRunning();
  return GetAppServices()->IsWalkthroughRunning();
}

}  // namespace

ControlCreator* GetCreatorGroup() {
  static CreatorGroup creator;
  return &creator;
}

Group::Group(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kObjectCanReceiveShadows | kObjectCanCastShadows | kObjectCanListMaterials |
               kObjectTypeCapability,
           false);
}

// ---- Members.

void Group::SetMembers(const std::vector<Object*>& objects) {
  members_.clear();
  for (Object* object : objects) {
    if (!object || object == this || !object->IsTopLevel()) continue;
    ControlRef ref(object);
    if (std::find(members_.begin(), members_.end(), ref) != members_.end()) continue;
    members_.push_back(ref);
  }
  LinkMembers();
}

void Group::LinkMembers() {
  for (Object* member : LiveMembers()) member->SetLink(this);
  boundsDirty_ = true;
}

void Group::UnlinkMembers() {
  for (Object* member : LiveMembers()) member->SetLink(nullptr);
  boundsDirty_ = true;
}

std::vector<Object*> Group::LiveMembers() const {
  std::vector<Object*> out;
  out.reserve(members_.size());
  for (const ControlRef& ref : members_) {
    if (Object* member = ref.GetObject()) out.push_back(member);
  }
  return out;
}

void Group::UpdateBounds() {
  if (!boundsDirty_) return;
  // The grid index files the group from GetBounds, which follows the
  // members as they are now.
  UpdateIndex();
  boundsDirty_ = false;
}

BoundingBox Group::GetBounds() const {
  // A group met again while its own bounds are being gathered lies in a
  // cycle of groups (a damaged design): it adds nothing the second time.
  if (computingBounds_) return BoundingBox();
  computingBounds_ = true;
  BoundingBox bounds;
  bool counted = false;
  for (const Object* member : LiveMembers()) {
    const BoundingBox box = member->GetBounds();
    // A member without extent (an empty box) would spread the union over
    // the whole world.
    if (!IsProperBox(box)) continue;
    bounds.Extend(box.min);
    bounds.Extend(box.max);
    counted = true;
  }
  computingBounds_ = false;
  return counted ? bounds : BoundingBox(Point3(), Point3());
}

// ---- Control.

void Group::Update() {
  if (WalkthroughRunning()) return;
  const size_t before = members_.size();
  std::erase_if(members_, [](const ControlRef& ref) { return ref.GetObject() == nullptr; });
  if (members_.size() != before) boundsDirty_ = true;
  UpdateBounds();
}

// ---- Object.

void Group::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Count", static_cast<int32_t>(members_.size()));
  for (const ControlRef& ref : members_) ref.Write(stream);
}

void Group::Load(PersistStream& stream) {
  Object::Load(stream);
  members_.clear();
  int32_t count = 0;
  stream.ReadInt("Count", count, 0);
  // The count comes from the file: the list grows only by the references
  // actually there, so a damaged count allocates nothing.
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = 0;
    uint32_t serial = 0;
    if (!stream.ReadInt("Index", index, 0)) break;
    stream.ReadUInt("Magic", serial, 0);
    members_.emplace_back(index, serial);
  }
  boundsDirty_ = true;
}

void Group::RemapRefs(PersistStream& stream) {
  Object::RemapRefs(stream);
  for (ControlRef& ref : members_) {
    Control* member = stream.LookupLoadedControl(ref);
    ref = member ? ControlRef(member) : ControlRef();
  }
}

void Group::PostLoad() {
  std::vector<ControlRef> kept;
  for (const ControlRef& ref : members_) {
    Object* member = ref.GetObject();
    if (!member) continue;
    Object* owner = member->GetLinkedObject();
    if (owner != this) {
      // The member names another owner, or none: it is not this group's.
      // Its link goes too unless it names a group that does list it (the
      // member then stays that group's).
      const bool listedThere = owner && owner->IsKindOf(kClassGroup) &&
                               static_cast<Group*>(owner)->Lists(*member);
      if (!listedThere) member->SetLink(nullptr);
      continue;
    }
    if (std::find(kept.begin(), kept.end(), ref) == kept.end()) kept.push_back(ref);
  }
  members_ = std::move(kept);
  boundsDirty_ = true;
  UpdateBounds();
}

bool Group::Lists(const Object& object) const {
  return std::find(members_.begin(), members_.end(), object.GetRef()) != members_.end();
}

bool Group::IsValid() const { return !LiveMembers().empty(); }

void Group::SetLink(const Control* owner) {
  Object::SetLink(owner);
  boundsDirty_ = true;
}

void Group::Select(bool on) {
  // Members call back into their group when they change; the outer call
  // does the whole work.
  if (selecting_ || on == IsSelected()) return;
  const std::vector<Object*> members = LiveMembers();
  if (on && members.empty()) return;
  selecting_ = true;
  int visible = 0;
  for (Object* member : members) {
    member->Select(on);
    if (!member->IsHidden()) ++visible;
  }
  if (on && visible == 0) {
    // Nothing of the group can be seen: it is not selected, and neither
    // are its hidden members.
    for (Object* member : members) member->Select(false);
    selecting_ = false;
    return;
  }
  selecting_ = false;
  Object::Select(on);
}

int Group::EndUpdate() {
  const int count = Object::EndUpdate();
  if (count == 0) {
    boundsDirty_ = true;
    UpdateBounds();
  }
  return count;
}

void Group::SetMatrix(const Matrix4&) {
  boundsDirty_ = true;
  UpdateBounds();
}

int Group::CountConvertible() const {
  int sum = 0;
  for (const Object* member : LiveMembers()) sum += member->CountConvertible();
  return sum;
}

// ---- Picking and the panel.

void Group::HitTest(PickContext& context) {
  if (context.viewKind != kSelectPickKind || !IsSelected()) return;
  ScreenRect rect;
  if (!GetScreenRect(rect, 0)) return;
  context.TestScreenPoint(GetBounds().Center(), rect, this);
}

bool Group::GetScreenRect(ScreenRect& out, int flag) {
  // Groups that contain each other (a damaged design) are asked once.
  if (computingRect_) return false;
  computingRect_ = true;
  bool any = false;
  ScreenRect united;
  for (Object* member : LiveMembers()) {
    if (member->IsFrozen()) continue;
    ScreenRect rect;
    if (!member->GetScreenRect(rect, flag)) continue;
    if (!any) {
      united = rect;
      any = true;
      continue;
    }
    united.left = std::min(united.left, rect.left);
    united.top = std::min(united.top, rect.top);
    united.right = std::max(united.right, rect.right);
    united.bottom = std::max(united.bottom, rect.bottom);
  }
  computingRect_ = false;
  if (!any || united.right <= united.left || united.bottom <= united.top) return false;
  out = united;
  return true;
}

PanelRequest Group::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

void Group::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kEditFormatId, kGroupNameId), kUITitle,
                        QString(), QString()));
  }
  list.Add(PropRecord(kPropOptionsGroup, platform::LoadString(kOptionsId), kUIGroup, QString(),
                      QString()));
  list.Add(PropRecord(kPropUngroup, platform::LoadString(kUngroupId), kUIButton, QString(),
                      QString()));
}

PropRecordList& Group::ClassPropList() {
  // Object adds no records of its own after the title.
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, FormatStringResource(kAddFormatId, kGroupNameId), kUITitle,
                        QString(), QString()));
  }
  return list;
}
