// The scene: its object queues and their flush, marks, tool slot, flags,
// layers and the interfaces it answers for the model.

#include "core/scene.h"

#include <algorithm>

#include "core/controltable.h"
#include "core/objectiterator.h"
#include "util/appservices.h"

namespace {

Scene* gScene = nullptr;

}  // namespace

Scene* GetScene() { return gScene; }

ControlCreator* GetCreatorScene() {
  static CreatorScene creator;
  return &creator;
}

// ---- Queue.

void Scene::Queue::Append(Object& object) {
  objects.push_back(&object);
  refs.push_back(object.GetRef());
}

bool Scene::Queue::Contains(const Object& object) const {
  return std::find(objects.begin(), objects.end(), &object) != objects.end();
}

void Scene::Queue::Remove(const Object& object) {
  for (size_t i = 0; i < objects.size();) {
    if (objects[i] == &object) {
      objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
      refs.erase(refs.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void Scene::Queue::Clear() {
  objects.clear();
  refs.clear();
}

// ---- Life cycle.

Scene::Scene(int id, uint32_t serial) : Control(id, serial) {
  gScene = this;
  SetObjectScene(this);
  SetCmdScene(this);
  SetSceneObjectListHost(this);
  SetShapeSceneFlags(this);
  SetSceneObjectArray(&list_.UpdateOrder());
}

Scene::~Scene() {
  // Objects test the registrations during shutdown: none may outlive the
  // scene.
  if (GetSceneObjectArray() == &list_.UpdateOrder()) SetSceneObjectArray(nullptr);
  if (&GetShapeSceneFlags() == this) SetShapeSceneFlags(nullptr);
  if (GetSceneObjectListHost() == this) SetSceneObjectListHost(nullptr);
  if (GetCmdScene() == this) SetCmdScene(nullptr);
  if (GetObjectScene() == this) SetObjectScene(nullptr);
  if (gScene == this) gScene = nullptr;
}

// ---- Queues.

bool Scene::Refuses() { return GetAppServices()->IsShuttingDown(); }

void Scene::AddObject(Object& object, bool flush) {
  if (Refuses()) return;
  if (!additions_.Contains(object)) additions_.Append(object);
  // A detach queued before this addition would otherwise win, because the
  // flush applies detaches first: an undo that puts back an object whose
  // removal is still pending would leave it out of the scene.
  detaches_.Remove(object);
  if (walkthrough_) return;
  MarkChanged();
  if (flush) FlushPendingObjects();
}

void Scene::DetachObject(Object& object, bool flush) {
  if (Refuses()) return;
  if (!detaches_.Contains(object)) detaches_.Append(object);
  if (!walkthrough_) MarkChanged();
  if (flush) FlushPendingObjects();
}

void Scene::DeleteObject(Object& object, bool flush) {
  if (Refuses()) return;
  deletions_.Append(object);
  if (!walkthrough_) MarkChanged();
  if (flush) FlushPendingObjects();
}

bool Scene::HasPendingObjects() const {
  return !detaches_.Empty() || !deletions_.Empty() || !additions_.Empty();
}

void Scene::TakeOut(Object& object) {
  list_.Remove(&object);
  object.RemoveFromIndex();
}

void Scene::FlushPendingObjects() {
  if (list_.IsLocked()) return;
  if (!HasPendingObjects()) return;

  // The queues are taken out first: what runs below (an object's index
  // operations, the deletion queue) may queue again, for the next flush.
  Queue detaches;
  Queue deletions;
  std::swap(detaches, detaches_);
  std::swap(deletions, deletions_);

  for (size_t i = 0; i < detaches.objects.size(); ++i) {
    Object* object = detaches.objects[i];
    if (detaches.refs[i].Get() != object) continue;  // gone meanwhile
    TakeOut(*object);
    additions_.Remove(*object);
  }

  ControlTable* table = ControlTable::Current();
  for (size_t i = 0; i < deletions.objects.size(); ++i) {
    Object* object = deletions.objects[i];
    // A second entry of the same object no longer resolves: the first one
    // queued it for deletion, which cleared its serial.
    if (deletions.refs[i].Get() != object) continue;
    TakeOut(*object);
    additions_.Remove(*object);
    if (table) table->QueueControlDeletion(object);
  }

  Queue additions;
  std::swap(additions, additions_);
  for (size_t i = 0; i < additions.objects.size(); ++i) {
    Object* object = additions.objects[i];
    if (additions.refs[i].Get() != object) continue;
    if (list_.Contains(object)) {
      list_.Reorder(object);
    } else {
      list_.Insert(object);
    }
    object->AddToIndex();
  }

  SetRedraw();
}

// ---- Selection.

void Scene::CollectSelected(std::vector<Object*>& out, bool includeSystem) {
  FlushPendingObjects();
  list_.CollectSelected(out, includeSystem);
}

void Scene::SelectObjects(const std::vector<Object*>& objects) {
  FlushPendingObjects();
  list_.DeselectAll();
  for (Object* object : objects) {
    if (object && list_.Contains(object)) object->Select(true);
  }
  MarkChanged();
}

void Scene::DeselectAll() {
  FlushPendingObjects();
  list_.DeselectAll();
  MarkChanged();
}

void Scene::CommitSelection(const std::vector<Object*>& before) { MarkChanged(); }

// ---- Marks and events.

void Scene::SendEvent(int event, void* data, int size) {
  NotifyListeners(MakeNotifyCode(kClassId, event), data, size);
}

void Scene::SetModified() {
  modified_ = true;
  SendEvent(kEventModified, nullptr, 0);
}

void Scene::OnCommandExecuted(bool changesDocument) {
  MarkChanged();
  if (!changesDocument) return;
  SetModified();
}

void Scene::NotifyGroundObjectChanged(Object& object) {
  SendEvent(kEventGroundObjectChanged, &object, 4);
}

void Scene::SetToolSlot(Control* tool, int classId) {
  previousToolClassId_ = toolClassId_;
  tool_ = tool;
  toolClassId_ = classId;
}

// ---- ObjectScene.

bool Scene::IsClassHidden(int classId) const { return FindHiddenType(list_.Filter(), classId); }

bool Scene::IsClassFrozen(int classId) const { return FindFrozenType(list_.Filter(), classId); }

bool Scene::SnapPoint(Point3& out, const Point3& point, int mode) {
  out = point;
  return false;
}

void Scene::ReadSnapQuery(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                          uint32_t& options) const {
  cursor = Point3();
  excluded = nullptr;
  options = 0;
}

// ---- SceneObjectListHost.

bool Scene::HoldsObjectOfKind(int classId) const {
  for (const Object* object : list_.UpdateOrder()) {
    if (object && object->IsKindOf(classId)) return true;
  }
  return false;
}
