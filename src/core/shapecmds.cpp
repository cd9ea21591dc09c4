/*
 * Replaces outline objects by rebuilt copies in three undoable commands. Each constructor prepares
 * the new objects without adding them to the scene; Do and Undo then exchange the old and new sets
 * and flip the applied flag in CmdObjects, which decides who owns which set. Split and join also
 * re-attach copies of attached objects, and do nothing unless the constructor reached its end and
 * set valid_. Their Undo selects the points last, once the sources are back in the scene.
 */
#include "core/shapecmds.h"

#include <algorithm>

#include "core/controltable.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "util/appservices.h"

namespace {

ShapeFilePrompts* gPrompts = nullptr;

// SetTool's class id for the move tool.
constexpr int kMoveTool = 0;

bool Contains(const std::vector<Object*>& list, const Object* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

// The objects attached to the object, appended to the list once each.
void CollectAttached(Object& object, std::vector<Object*>& out) {
  std::vector<Object*> attached;
  object.TransferAttached(attached, -1);
  for (Object* item : attached) {
    // JoinCmd passes the same list for both sources, so an object attached to both is still listed
    // once, which keeps it from being copied and removed twice.
    if (item && item != &object && !Contains(out, item)) out.push_back(item);
  }
}

void DestroyNow(Object* object) {
  if (!object) return;
  if (ControlTable* table = ControlTable::Current()) {
    table->DestroyControl(object);
  } else {
    delete object;
  }
}

// Copies of the attached objects, each attached to the nearest of the
// hosts; a copy that finds none is destroyed at once.
void Reattach(const std::vector<Object*>& attached, const std::vector<Object*>& hosts,
              std::vector<Object*>& clones) {
  // Clones do not line up with the originals by index: if the second of three finds no host,
  // clones[1] is the copy of attached[2].
  for (Object* original : attached) {
    Object* copy = CloneObject(*original);
    if (!copy) continue;
    copy->AttachTo(original->GetAttachPoint(), 0, kReattachDistance, &hosts);
    if (copy->IsAttached()) {
      clones.push_back(copy);
    } else {
      DestroyNow(copy);
    }
  }
}

void Detach(CmdScene* scene, Object* object) {
  if (scene && object) scene->DetachObject(*object, false);
}

void Add(CmdScene* scene, Object* object) {
  if (scene && object) scene->AddObject(*object, false);
}

// Selects or deselects the listed points (the scene's queued changes are
// applied first).
void SelectPoints(const std::vector<SubObjectRef>& items, bool on) {
  CmdScene* scene = GetCmdScene();
  if (scene) scene->FlushPendingObjects();
  for (const SubObjectRef& item : items) {
    if (item.first) item.first->SelectSubObject(item.second, on);
  }
  if (scene) scene->MarkChanged();
}

void LeaveSubObjectMode() {
  if (Scene* scene = GetScene()) scene->Flags().SetSubObjectMode(false);
  if (CmdScene* scene = GetCmdScene()) scene->SetTool(kMoveTool);
}

}  // namespace

// ---------------------------------------------------------------------------
// SplitCmd

SplitCmd::SplitCmd(const std::vector<SubObjectRef>& subSelection, int nameId)
    : Cmd(nameId), subSelection_(subSelection) {
  // Only the first entry decides the cut; further entries are kept just for Do and Undo to
  // deselect and select. An early return leaves valid_ false.
  if (subSelection.empty() || !subSelection[0].first) return;
  Object* source = subSelection[0].first;
  const int32_t id = subSelection[0].second;
  const Shape* shape = source->GetShape();
  if (!shape || !source->CanSplitAt(id)) return;

  Shape copyA(shape->shapeId);
  Shape copyB(shape->shapeId);
  copyA.CopyFrom(*shape, shape->shapeId);
  copyB.CopyFrom(*shape, shape->shapeId);
  std::vector<int32_t> loseA;
  std::vector<int32_t> loseB;
  source->SplitAt(id, loseA, loseB);
  // Deleted highest first, so that every id still names its point.
  std::sort(loseA.rbegin(), loseA.rend());
  std::sort(loseB.rbegin(), loseB.rend());
  // With ids 2 and 5, the descending sort deletes 5 first; starting with 2 could renumber the
  // point that 5 names.
  copyA.DeletePoints(loseA, nullptr);
  copyB.DeletePoints(loseB, nullptr);

  halfA_ = CloneObject(*source);
  halfB_ = CloneObject(*source);
  // One copy may have succeeded, so both are destroyed (DestroyNow accepts null) and reset,
  // leaving no dangling pointers for the getters.
  if (!halfA_ || !halfB_) {
    AppLog("Cannot split an object of class %s", source->GetClassName().toUtf8().constData());
    DestroyNow(halfA_);
    DestroyNow(halfB_);
    halfA_ = halfB_ = nullptr;
    return;
  }
  halfA_->InitFromShape(copyA, halfA_->GetClassId(), nullptr);
  halfB_->InitFromShape(copyB, halfB_->GetClassId(), nullptr);

  source_ = source;
  CollectAttached(*source, attached_);
  // The halves have their cut outlines by now, so the search for the nearest host sees the final
  // geometry.
  Reattach(attached_, {halfA_, halfB_}, clones_);

  // The applied flag is still false, so from here the halves and clones belong to the command and
  // the source to the scene.
  objects_.AddRemoved(source_);
  for (Object* object : attached_) objects_.AddRemoved(object);
  objects_.AddAdded(halfA_);
  objects_.AddAdded(halfB_);
  for (Object* object : clones_) objects_.AddAdded(object);
  valid_ = true;
}

SplitCmd::~SplitCmd() = default;

void SplitCmd::Do() {
  if (!valid_ || objects_.IsApplied()) return;
  CmdScene* scene = GetCmdScene();
  Detach(scene, source_);
  for (Object* object : attached_) Detach(scene, object);
  Add(scene, halfA_);
  Add(scene, halfB_);
  for (Object* object : clones_) Add(scene, object);
  objects_.SetApplied(true);
  SelectPoints(subSelection_, false);
}

void SplitCmd::Undo() {
  if (!valid_ || !objects_.IsApplied()) return;
  CmdScene* scene = GetCmdScene();
  Detach(scene, halfA_);
  Detach(scene, halfB_);
  for (Object* object : clones_) Detach(scene, object);
  Add(scene, source_);
  for (Object* object : attached_) Add(scene, object);
  objects_.SetApplied(false);
  SelectPoints(subSelection_, true);
}

// ---------------------------------------------------------------------------
// JoinCmd

JoinCmd::JoinCmd(const std::vector<SubObjectRef>& subSelection, int nameId)
    : Cmd(nameId), subSelection_(subSelection) {
  if (subSelection.size() < 2) return;
  Object* a = subSelection[0].first;
  Object* b = subSelection[1].first;
  const int32_t endA = subSelection[0].second;
  const int32_t endB = subSelection[1].second;
  if (!a || !b || a == b || !a->GetShape() || !b->GetShape()) return;
  if (!a->CanJoin(endA, *b, endB)) return;

  const Shape& shapeA = *a->GetShape();
  Shape joinedShape(shapeA.shapeId);
  joinedShape.CopyFrom(shapeA, shapeA.shapeId);
  // The join changes only a copy of A's outline, so A keeps its own for Undo.
  joinedShape.JoinWith(endA, *b->GetShape(), endB);

  joined_ = CloneObject(*a);
  if (!joined_) {
    AppLog("Cannot join objects of class %s", a->GetClassName().toUtf8().constData());
    return;
  }
  joined_->InitFromShape(joinedShape, joined_->GetClassId(), nullptr);
  // Clears any point selection taken over from A before the whole object is marked selected.
  joined_->ClearSubSelection();
  joined_->Select(true);

  sources_ = {a, b};
  CollectAttached(*a, attached_);
  CollectAttached(*b, attached_);
  Reattach(attached_, {joined_}, clones_);

  for (Object* object : sources_) objects_.AddRemoved(object);
  for (Object* object : attached_) objects_.AddRemoved(object);
  objects_.AddAdded(joined_);
  for (Object* object : clones_) objects_.AddAdded(object);
  valid_ = true;
}

JoinCmd::~JoinCmd() = default;

void JoinCmd::Do() {
  if (!valid_ || objects_.IsApplied()) return;
  CmdScene* scene = GetCmdScene();
  for (Object* object : sources_) Detach(scene, object);
  for (Object* object : attached_) Detach(scene, object);
  Add(scene, joined_);
  for (Object* object : clones_) Add(scene, object);
  objects_.SetApplied(true);
  SelectPoints(subSelection_, false);
}

void JoinCmd::Undo() {
  if (!valid_ || !objects_.IsApplied()) return;
  CmdScene* scene = GetCmdScene();
  Detach(scene, joined_);
  for (Object* object : clones_) Detach(scene, object);
  for (Object* object : sources_) Add(scene, object);
  for (Object* object : attached_) Add(scene, object);
  objects_.SetApplied(false);
  SelectPoints(subSelection_, true);
}

// ---------------------------------------------------------------------------
// LoadShapeCmd

LoadShapeCmd::LoadShapeCmd(const Shape& shape, uint32_t classId, bool keepCentre, int nameId)
    : Cmd(nameId) {
  CmdScene* scene = GetCmdScene();
  // The selection is read from the scene rather than passed in, and kept whole because Undo
  // selects it again; without a scene it stays empty and NothingToDo is true.
  if (scene) scene->CollectSelected(selection_, false);
  std::vector<Object*> removed;
  for (Object* object : selection_) {
    // An object already taken out with its host is not rebuilt: with a host and then its attached
    // object selected, only the host gets a new version.
    if (!object || !object->GetShape() || Contains(removed, object)) continue;
    // Set before copying, so it tells that an outline object was selected, not that one was
    // rebuilt.
    nothingToDo_ = false;
    Object* copy = CloneObject(*object);
    if (!copy) {
      // Without a copy the object stays as it is.
      AppLog("Cannot rebuild an object of class %s", object->GetClassName().toUtf8().constData());
      continue;
    }
    removed.push_back(object);
    // Attached objects go out with their host and are not copied.
    CollectAttached(*object, removed);
    Point3 oldCentre;
    // The centre must be taken before InitFromShape replaces the outline it is measured on.
    copy->GetCenter(oldCentre);
    copy->InitFromShape(shape, static_cast<int>(classId), nullptr);
    if (keepCentre) {
      Point3 newCentre;
      copy->GetCenter(newCentre);
      // The offset leads from the new centre back to the old one: from (4, 0, 0) to (10, 0, 0) it
      // is (6, 0, 0).
      copy->Move(copy->GetMatrix(), newCentre, oldCentre - newCentre, false, false);
    }
    objects_.AddAdded(copy);
  }
  for (Object* object : removed) objects_.AddRemoved(object);
}

LoadShapeCmd::~LoadShapeCmd() = default;

void LoadShapeCmd::Do() {
  LeaveSubObjectMode();
  CmdScene* scene = GetCmdScene();
  for (Object* object : objects_.Removed()) Detach(scene, object);
  for (Object* object : objects_.Added()) Add(scene, object);
  if (scene) {
    // The added objects may still be queued; they have to be in the scene before they can be
    // selected.
    scene->FlushPendingObjects();
    scene->SelectObjects(objects_.Added());
  }
  objects_.SetApplied(true);
}

void LoadShapeCmd::Undo() {
  LeaveSubObjectMode();
  CmdScene* scene = GetCmdScene();
  for (Object* object : objects_.Added()) Detach(scene, object);
  for (Object* object : objects_.Removed()) Add(scene, object);
  if (scene) {
    scene->FlushPendingObjects();
    // This includes selected objects that were never replaced, such as those without an outline.
    scene->SelectObjects(selection_);
  }
  objects_.SetApplied(false);
}

// ---------------------------------------------------------------------------
// Prompts

ShapeFilePrompts::~ShapeFilePrompts() = default;
ShapeFilePrompts* GetShapeFilePrompts() { return gPrompts; }
// The pointer is not owned here; the returned one lets a caller put the earlier registration back.
ShapeFilePrompts* SetShapeFilePrompts(ShapeFilePrompts* prompts) {
  ShapeFilePrompts* previous = gPrompts;
  gPrompts = prompts;
  return previous;
}
