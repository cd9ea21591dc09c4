// The scene: its object queues and their flush, marks, layers and the
// interfaces it answers for the model.

#include "core/scene.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "core/objectiterator.h"
#include "core/scenebackpicture.h"
#include "core/scenequeries.h"
#include "core/selectcmds.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/framevalues.h"
#include "util/timer.h"

namespace {

Scene* gScene = nullptr;
SceneToolHooks* gToolHooks = nullptr;
SceneSnapper* gSnapper = nullptr;

bool IsProperBox(const BoundingBox& box) {
  return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

// What the picks read of the scene's objects: their flags word, which says
// which are ground, paving and walkable surfaces. Without it no surface
// pick (the terrain's heights under a point, the ground under the cursor)
// accepts any object.
class ScenePickServices final : public PickServices {
 public:
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
  // Water picks (the ripples and the pool-accessory placement) take the
  // surfaces of ponds, streams and pools.
  bool IsWaterObject(const Object& object) const override {
    return object.IsKindOf(kClassPool) || object.IsKindOf(kClassPond) ||
           object.IsKindOf(kClassStream);
  }
};

ScenePickServices gPickServices;

}  // namespace

SceneToolHooks::~SceneToolHooks() = default;
SceneToolHooks* GetSceneToolHooks() { return gToolHooks; }
SceneToolHooks* SetSceneToolHooks(SceneToolHooks* hooks) {
  SceneToolHooks* previous = gToolHooks;
  gToolHooks = hooks;
  return previous;
}

SceneSnapper::~SceneSnapper() = default;
SceneSnapper* GetSceneSnapper() { return gSnapper; }
SceneSnapper* SetSceneSnapper(SceneSnapper* snapper) {
  SceneSnapper* previous = gSnapper;
  gSnapper = snapper;
  return previous;
}

Control* AsAddShapeTool(Control* control) {
  return control && control->IsKindOf(kClassAddShapeTool) ? control : nullptr;
}

bool IsIndexed(const Control* control) {
  if (!control || !control->IsObject()) return false;
  return static_cast<const Object*>(control)->HasFlags(kObjectIndexed);
}

bool CompareObjectCentreX(const Object* first, const Object* second) {
  Point3 a, b;
  first->GetCenter(a);
  second->GetCenter(b);
  return a.x < b.x;
}

bool CompareObjectCentreZ(const Object* first, const Object* second) {
  Point3 a, b;
  first->GetCenter(a);
  second->GetCenter(b);
  return a.z < b.z;
}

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
  SetSceneObjectListHost(&listHost_);
  SetShapeSceneFlags(&flags_);
  SetSceneObjectArray(&list_.UpdateOrder());
  // The geometry's flattening asks the scene for surface heights.
  SetSurfaceHeightSource(GetSceneSurfaceHeightSource());
  // Picks read the objects' flags through the scene, unless services of
  // their own were registered (SetPickServices(null) answers what was
  // registered and leaves the defaults in place).
  if (PickServices* registered = SetPickServices(nullptr); registered != GetPickServices()) {
    SetPickServices(registered);
  } else {
    SetPickServices(&gPickServices);
  }

  SceneEnvironment& environment = GetSceneEnvironment();
  if (!environment.LoadEffectLibrary()) AppLog("Error loading effect library");
  environment.LoadPlantDefaults();
  placements_.LoadPlacementTable();
  // The photograph behind the design lives as long as the scene; making it
  // changes no setting.
  document_.ResetBackPicture(true);
}

Scene::~Scene() {
  // The tool belongs to the scene (unless the table is ending every control
  // at once, when it is already queued).
  tools_.DestroyTool();
  document_.ResetBackPicture(false);
  // What the walkthrough held, and a view it would have restored.
  walkthrough_.Release();
  // Objects test the registrations during shutdown: none may outlive the
  // scene.
  if (GetSceneObjectArray() == &list_.UpdateOrder()) SetSceneObjectArray(nullptr);
  if (GetSurfaceHeightSource() == GetSceneSurfaceHeightSource()) SetSurfaceHeightSource(nullptr);
  if (GetPickServices() == &gPickServices) SetPickServices(nullptr);
  if (&GetShapeSceneFlags() == &flags_) SetShapeSceneFlags(nullptr);
  if (GetSceneObjectListHost() == &listHost_) SetSceneObjectListHost(nullptr);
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
  if (IsWalkthroughRunning()) return;
  MarkChanged();
  if (flush) FlushPendingObjects();
}

void Scene::DetachObject(Object& object, bool flush) {
  if (Refuses()) return;
  if (!detaches_.Contains(object)) detaches_.Append(object);
  if (!IsWalkthroughRunning()) MarkChanged();
  if (flush) FlushPendingObjects();
}

void Scene::DeleteObject(Object& object, bool flush) {
  if (Refuses()) return;
  deletions_.Append(object);
  if (!IsWalkthroughRunning()) MarkChanged();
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

void Scene::CommitSelection(const std::vector<Object*>& before) {
  FlushPendingObjects();
  std::vector<Object*> after;
  list_.CollectSelected(after, true);
  if (after == before) return;
  SelectObjects(before);
  ExecuteCmd(std::make_unique<SelectCmd>(before, after));
  MarkChanged();
}

// ---- Marks and events.

void Scene::SendEvent(int event, void* data, int size) {
  NotifyListeners(MakeNotifyCode(kClassId, event), data, size);
}

void Scene::SetModified() {
  modified_ = true;
  deferredRebuild_.Schedule();
  SendEvent(kEventModified, nullptr, 0);
}

void Scene::OnPostedEvent(const PostedEvent& event) {
  FlushPendingObjects();
  if (event.kind == 0) SetTool(event.value);
}

// ---- The grid index.

void Scene::AddToGrid(Object& object) { grid_.Refile(object, true, true); }

void Scene::RemoveFromGrid(Object& object) {
  grid_.Refile(object, false, true);
  grid_.Remove(object);
}

void Scene::UpdateInGrid(Object& object, bool propagate) {
  grid_.Refile(object, true, propagate);
  SetRedraw();
}

Object* Scene::GetTerrain() const { return list_.FirstOfKind(kClassTerrain); }

// ---- ObjectScene.

bool Scene::IsClassHidden(int classId) const { return FindHiddenType(list_.Filter(), classId); }

bool Scene::IsClassFrozen(int classId) const { return FindFrozenType(list_.Filter(), classId); }

// ---- Snapping.

bool Scene::SnapPoint(Point3& out, const Point3& point, int mode) {
  out = point;
  SceneSnapper* snapper = GetSceneSnapper();
  if (!snapper || !snapper->IsSnapEnabled() || mode == 0) return false;
  const float tolerance = static_cast<float>(snapper->GetSnapTolerance());
  const uint32_t kinds = static_cast<uint32_t>(mode) & snapper->GetEnabledSnapKinds();
  SnapQuery& query = snapper->BeginQuery(point, tolerance * tolerance, kinds, 0);
  snapper->TestGrid(query);
  list_.CollectSnapPoints(query);
  if (Control* tool = tools_.LiveTool()) {
    if (SceneToolHooks* hooks = GetSceneToolHooks()) hooks->AddSnapReferences(*tool, query);
  }
  snapper->KeepAsLast(query);
  return snapper->Result(query, out);
}

void Scene::ReadSnapQuery(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                          uint32_t& options) const {
  cursor = Point3();
  excluded = nullptr;
  options = 0;
  if (SceneSnapper* snapper = GetSceneSnapper()) snapper->Read(query, cursor, excluded, options);
}

void Scene::TestSnapRadius(SnapQuery& query, const Point3& centre, float radius,
                           float startAngle, float endAngle) {
  if (SceneSnapper* snapper = GetSceneSnapper()) {
    snapper->TestRadius(query, centre, radius, startAngle, endAngle);
  }
}

// ---- Start of a design.

namespace {

// The system objects every design has, in the order Init creates them; a
// photo design stands on its terrain alone.
constexpr int kSystemObjectClasses[] = {kClassSkybox, kClassTerrain, kClassRenderPlantSymbols,
                                        kClassRenderBatch, kClassCompass};
constexpr int kPhotoSystemObjectClasses[] = {kClassTerrain};

}  // namespace

void Scene::Init(bool keepView) {
  AppLog("Scene::Init");
  flags_.SetWalkthroughRunning(false);
  document_.SetDesignPath(platform::LoadString(7031));

  // Objects read from a design are inserted first, so that a design that
  // brings its own terrain keeps it.
  FlushPendingObjects();
  SceneEnvironment& environment = GetSceneEnvironment();
  ControlTable* table = ControlTable::Current();
  const bool photo = IsPhotoEdition();
  const int* const first = photo ? std::begin(kPhotoSystemObjectClasses)
                                 : std::begin(kSystemObjectClasses);
  const int* const last = photo ? std::end(kPhotoSystemObjectClasses)
                                : std::end(kSystemObjectClasses);
  for (const int* at = first; at != last; ++at) {
    const int classId = *at;
    if (list_.FirstOfKind(classId) || !table) continue;
    Control* control = table->CreateControl(classId);
    if (!control) continue;
    if (!control->IsObject()) {
      table->DestroyControl(control);
      continue;
    }
    auto* object = static_cast<Object*>(control);
    environment.InitSystemObject(*object);
    list_.Insert(object);
    object->AddToIndex();
  }

  SceneFrame& frame = GetSceneFrame();
  if (!keepView) frame.ResetCameras(GetTerrain());
  MarkChanged();
  flags_.SetSubObjectMode(false);
  list_.UpdateVisibilityAll();
  SetTool(kClassMoveTool);
  frame.ShowPanel(PanelRequest::Empty());
  FlushPendingObjects();
  SetRedraw();
  overlays_.ClearMarkerLines();
  overlays_.ClearBoxes();
}

// ---- Drawing and bounds.

void Scene::DrawShadowCasters(RenderContext& context) {
  SendEvent(kEventRenderPass, &context, 4);
  SceneObjectList::Lock lock(list_);
  for (Object* object : list_.RenderOrder()) {
    if (!object || object->IsHidden()) continue;
    if (!object->HasFlags(kObjectCanCastShadows)) continue;
    if ((object->GetAdvFlags() & kAdvCastShadows) == 0) continue;
    object->DrawShadow(context);
  }
}

BoundingBox Scene::GetObjectBounds(bool includeSystem, bool includeTerrain) {
  FlushPendingObjects();
  BoundingBox bounds = list_.GetBounds(includeSystem, includeTerrain);
  const Object* terrain = GetTerrain();
  if (!terrain || !IsProperBox(bounds)) return bounds;
  const BoundingBox lot = terrain->GetBounds();
  bounds.min.x = std::max(bounds.min.x, 0.0f);
  bounds.min.z = std::max(bounds.min.z, 0.0f);
  bounds.max.x = std::min(bounds.max.x, lot.max.x);
  bounds.max.z = std::min(bounds.max.z, lot.max.z);
  return bounds;
}
