// The scene: its object queues and their flush, marks, tool slot, flags,
// layers and the interfaces it answers for the model.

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
// A tool change is in progress (process-wide: a tool's activation may reach
// the scene again).
bool gToolChanging = false;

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
  fileVersion_ = CurrentDesignFileVersion();
  SetLastBackupTime(GetTimeMs());
  gScene = this;
  SetObjectScene(this);
  SetCmdScene(this);
  SetSceneObjectListHost(this);
  SetShapeSceneFlags(this);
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
  LoadPlacementTable();
  // The photograph behind the design lives as long as the scene; making it
  // changes no setting.
  if (const SceneBackPictureFactory& factory = GetSceneBackPictureFactory()) {
    backPicture_ = factory();
  }
}

Scene::~Scene() {
  // The tool belongs to the scene (unless the table is ending every control
  // at once, when it is already queued).
  if (tool_ && toolRef_.Get() == tool_) {
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(tool_);
  }
  tool_ = nullptr;
  backPicture_.reset();
  // What the walkthrough held, and a view it would have restored.
  movie_.reset();
  GetSceneEnvironment().ReleaseWalkthroughState();
  if (viewHistoryId_ != 0) GetSceneFrame().PopViewHistory(viewHistoryId_);
  // Objects test the registrations during shutdown: none may outlive the
  // scene.
  if (GetSceneObjectArray() == &list_.UpdateOrder()) SetSceneObjectArray(nullptr);
  if (GetSurfaceHeightSource() == GetSceneSurfaceHeightSource()) SetSurfaceHeightSource(nullptr);
  if (GetPickServices() == &gPickServices) SetPickServices(nullptr);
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
  ScheduleDeferredRebuild();
  SendEvent(kEventModified, nullptr, 0);
}

// ---- The deferred rebuild.

void Scene::ScheduleDeferredRebuild() {
  deferredRebuildPending_ = true;
  deferredRebuildDeadline_ = GetFrameTimeMs() + kDeferredRebuildDelayMs;
  // The legends' tables wait for it.
  SceneEnvironment& environment = GetSceneEnvironment();
  const std::vector<Object*> legends = legends_;
  const std::vector<ControlRef> refs = legendRefs_;
  for (size_t i = 0; i < legends.size(); ++i) {
    if (refs[i].Get() == legends[i]) environment.PostponeLegend(*legends[i]);
  }
}

void Scene::CheckDeferredRebuild() {
  if (!deferredRebuildPending_ || walkthrough_) return;
  // A drag costs one rebuild, after it ends.
  if (GetSceneEnvironment().IsMouseHeld()) {
    ScheduleDeferredRebuild();
    return;
  }
  // Frame times wrap around; the difference tells which comes first.
  if (static_cast<int32_t>(GetFrameTimeMs() - deferredRebuildDeadline_) < 0) return;
  RunDeferredRebuild();
}

void Scene::RunDeferredRebuild() {
  deferredRebuildPending_ = false;
  ++deferredRebuildCount_;
  SceneEnvironment& environment = GetSceneEnvironment();
  // A rebuild may register or remove legends: walk a copy.
  const std::vector<Object*> legends = legends_;
  const std::vector<ControlRef> refs = legendRefs_;
  bool rebuilt = false;
  for (size_t i = 0; i < legends.size(); ++i) {
    if (refs[i].Get() == legends[i] && environment.RunLegendRefresh(*legends[i])) rebuilt = true;
  }
  if (rebuilt) SetRedraw();
}

void Scene::OnCommandExecuted(bool changesDocument) {
  MarkChanged();
  if (!changesDocument) return;
  ClearUntouched();
  SetModified();
}

void Scene::NotifyGroundObjectChanged(Object& object) {
  SendEvent(kEventGroundObjectChanged, &object, 4);
}

// ---- Tools.

Control* Scene::SetTool(int classId) {
  if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;  // ended elsewhere
  if (classId == 0) classId = kClassMoveTool;
  if (gToolChanging) {
    AppLog("Preventing recursion in SetTool()");
    return tool_;
  }
  // A switch asked for while the current tool handles input (a command its
  // gesture executes) would delete the tool inside its own handler: it is
  // posted and carried out on the next frame instead.
  if (toolInputDepth_ > 0 && tool_) {
    if (ControlTable* table = ControlTable::Current()) {
      table->PostEvent({GetRef(), 0, classId});
      return tool_;
    }
  }
  if (walkthrough_ && classId != kClassLivewalkTool && classId != kClassPanoramaTool) {
    return tool_;
  }
  std::vector<Object*> selected;
  CollectSelected(selected, false);
  if (selected.size() == 1) {
    if (const int substitute = selected.front()->SubstituteTool(classId)) classId = substitute;
  }
  SceneToolHooks* hooks = GetSceneToolHooks();
  if (tool_ && toolClassId_ == classId) {
    if (hooks) hooks->SetCursor(*tool_);
    return tool_;
  }

  if (SceneSnapper* snapper = GetSceneSnapper()) snapper->ClearLast();
  gToolChanging = true;
  DestroyTool();
  if (ControlTable* table = ControlTable::Current()) tool_ = table->CreateControl(classId);
  toolRef_ = tool_ ? tool_->GetRef() : ControlRef();
  toolClassId_ = tool_ ? classId : 0;
  if (tool_ && hooks) {
    hooks->Activate(*tool_);
    // The activation may have ended the tool.
    if (toolRef_.Get() != tool_) {
      tool_ = nullptr;
      toolClassId_ = 0;
    }
    if (tool_ && hooks->UsesSelection(*tool_)) MarkChanged();
  }
  SetRedraw();
  GetSceneFrame().UpdateTitleAndMenus();
  gToolChanging = false;
  return tool_;
}

void Scene::DestroyTool() {
  if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;
  previousToolClassId_ = tool_ ? toolClassId_ : 0;
  Control* tool = tool_;
  tool_ = nullptr;
  toolRef_ = ControlRef();
  toolClassId_ = 0;
  if (tool) {
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(tool);
  }
}

bool Scene::SyncToolWithEditMode() {
  if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;
  if (!tool_) return true;
  const int before = toolClassId_;
  int next = before;
  if (subObjectMode_) {
    if (before == kClassMoveTool || before == kClassOffsetTool) {
      next = kClassSubMoveTool;
    } else if (before == kClassRotateTool) {
      next = kClassSubRotateTool;
    } else if (before == kClassScaleTool) {
      next = kClassSubScaleTool;
    } else if (tool_->IsKindOf(kClassMoveTool)) {
      next = kClassMoveTool;
    }
  } else {
    if (before == kClassSubMoveTool || tool_->IsKindOf(kClassMoveTool) ||
        before == kClassFilletTool || before == kClassChamferTool) {
      next = kClassMoveTool;
    } else if (before == kClassSubRotateTool) {
      next = kClassRotateTool;
    } else if (before == kClassSubScaleTool) {
      next = kClassScaleTool;
    }
  }
  SetTool(next);
  const bool same = GetCurrentToolClass() == before;
  if (!same && tool_) {
    if (SceneToolHooks* hooks = GetSceneToolHooks()) hooks->OnSelectionChanged(*tool_);
  }
  return same;
}

bool Scene::IsDraggingSubObjects() const {
  if (!tool_ || toolRef_.Get() != tool_ || !tool_->IsKindOf(kClassSubMoveTool)) return false;
  SceneToolHooks* hooks = GetSceneToolHooks();
  return hooks && hooks->IsDragging(*tool_);
}

void Scene::SetSubObjectMode(bool on) {
  if (on != subObjectMode_) {
    subObjectMode_ = on;
    MarkChanged();
  }
  if (!subObjectMode_ && subObjectSelected_) {
    subObjectSelected_ = false;
    MarkChanged();
  }
  // Inserting points belongs to point editing: leaving it ends that too,
  // so the next point edit does not start in insert mode.
  if (!subObjectMode_ && insertPoints_) {
    insertPoints_ = false;
    MarkChanged();
  }
}

void Scene::SetSubObjectSelected(bool on) {
  if (!subObjectMode_ || on == subObjectSelected_) return;
  subObjectSelected_ = on;
  MarkChanged();
}

void Scene::OnPostedEvent(const PostedEvent& event) {
  FlushPendingObjects();
  if (event.kind == 0) SetTool(event.value);
}

// ---- The grid index and picks.

void Scene::AddToGrid(Object& object) { grid_.Refile(object, true, true); }

void Scene::RemoveFromGrid(Object& object) {
  grid_.Refile(object, false, true);
  grid_.Remove(object);
}

void Scene::UpdateInGrid(Object& object, bool propagate) {
  grid_.Refile(object, true, propagate);
  SetRedraw();
}

Object* Scene::FindTerrain() const { return list_.FirstOfKind(kClassTerrain); }

void Scene::PickObjects(PickContext& context) {
  grid_.Pick(context, FindTerrain());
  AddPickLine(context);
}

void Scene::PickPoints(PickContext& context) {
  list_.PickPointsSelected(context);
  AddPickLine(context);
}

void Scene::AddPickLine(const PickContext& context) {
  if ((GetSceneFrame().GetDebugFlags() & 1) == 0) return;
  if (context.hasHit) {
    overlays_.AddMarkerLine(context, context.hitPoint, 0xFFFF0000u);
  } else {
    overlays_.AddMarkerLine(context, context.end, 0xFFFFFFFFu);
  }
}

void Scene::PickShapes(PickContext& context) { list_.PickShapesSelected(context); }

void Scene::PickSegments(PickContext& context) { list_.PickSegmentsSelected(context); }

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
  if (tool_ && toolRef_.Get() == tool_) {
    if (SceneToolHooks* hooks = GetSceneToolHooks()) hooks->AddSnapReferences(*tool_, query);
  }
  snapper->KeepAsLast(query);
  return snapper->Result(query, out);
}

void Scene::SetSnapInfo(const SnapQuery& query) {
  if (SceneSnapper* snapper = GetSceneSnapper()) snapper->KeepAsLast(query);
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

// ---- SceneObjectListHost.

bool Scene::HoldsObjectOfKind(int classId) const { return list_.FirstOfKind(classId) != nullptr; }

bool Scene::SetDrawDimmed(RenderContext& /*context*/, bool dimmed) {
  return GetSceneRenderer().SetDisabledLayerColouring(dimmed);
}

int Scene::GetPassKind(RenderContext& context) const {
  return GetSceneRenderer().GetPassKind(context);
}

// ---- Start of a design.

namespace {

// The system objects every design has, in the order Init creates them; a
// photo design stands on its terrain alone.
constexpr int kSystemObjectClasses[] = {kClassSkybox, kClassTerrain, kClassRenderPlantSymbols,
                                        kClassRenderBatch, kClassCompass};
constexpr int kPhotoSystemObjectClasses[] = {kClassTerrain};

}  // namespace

Object* Scene::GetSystemObject(int classId) const { return list_.FirstOfKind(classId); }

void Scene::Init(bool keepView) {
  AppLog("Scene::Init");
  walkthrough_ = false;
  SetDesignPath(platform::LoadString(7031));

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
    if (GetSystemObject(classId) || !table) continue;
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
  if (!keepView) frame.ResetCameras(FindTerrain());
  MarkChanged();
  SetSubObjectMode(false);
  list_.UpdateVisibilityAll();
  SetTool(kClassMoveTool);
  frame.ShowPanel(PanelRequest::Empty());
  FlushPendingObjects();
  SetRedraw();
  overlays_.ClearMarkerLines();
  overlays_.ClearBoxes();
}

// ---- Document events.

void Scene::OnGrowthChanged() {
  SendEvent(kEventGrowthChanged, nullptr, 0);
  SetModified();
  GetSceneFrame().RepaintNow();
}

void Scene::OnSettingsChanged() { SendEvent(kEventSettingsChanged, nullptr, 0); }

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
  const Object* terrain = FindTerrain();
  if (!terrain || !IsProperBox(bounds)) return bounds;
  const BoundingBox lot = terrain->GetBounds();
  bounds.min.x = std::max(bounds.min.x, 0.0f);
  bounds.min.z = std::max(bounds.min.z, 0.0f);
  bounds.max.x = std::min(bounds.max.x, lot.max.x);
  bounds.max.z = std::min(bounds.max.z, lot.max.z);
  return bounds;
}

// ---- Plan legends and plant symbols.

void Scene::RegisterPlantLegend(Object& legend) {
  if (std::find(legends_.begin(), legends_.end(), &legend) != legends_.end()) {
    GetAppServices()->FatalError(QStringLiteral("CadPlantLegend instance is already in list."));
    return;
  }
  legends_.push_back(&legend);
  legendRefs_.push_back(legend.GetRef());
}

void Scene::RemovePlantLegend(Object& legend) {
  const auto it = std::find(legends_.begin(), legends_.end(), &legend);
  if (it == legends_.end()) {
    GetAppServices()->FatalError(QStringLiteral("CadPlantLegend instance not found"));
    return;
  }
  legendRefs_.erase(legendRefs_.begin() + (it - legends_.begin()));
  legends_.erase(it);
}

void Scene::RefreshLegends() {
  SceneEnvironment& environment = GetSceneEnvironment();
  // A refresh may register or remove legends: walk a copy.
  const std::vector<Object*> legends = legends_;
  const std::vector<ControlRef> refs = legendRefs_;
  for (size_t i = 0; i < legends.size(); ++i) {
    if (refs[i].Get() == legends[i]) environment.RefreshLegend(*legends[i]);
  }
  ScheduleDeferredRebuild();
}

void Scene::AddPlantSymbol(Object& plant) {
  if (Object* renderer = GetSystemObject(kClassRenderPlantSymbols)) {
    GetSceneEnvironment().AddPlantSymbol(*renderer, plant);
  }
  RefreshLegends();
}

void Scene::RemovePlantSymbol(Object& plant) {
  if (Object* renderer = GetSystemObject(kClassRenderPlantSymbols)) {
    GetSceneEnvironment().RemovePlantSymbol(*renderer, plant);
  }
  RefreshLegends();
}

void Scene::UpdatePlantSymbol(Object& plant) {
  if (Object* renderer = GetSystemObject(kClassRenderPlantSymbols)) {
    GetSceneEnvironment().UpdatePlantSymbol(*renderer, plant);
  }
  RefreshLegends();
  SetRedraw();
}

// ---- The placement table.

void Scene::LoadPlacementTable() {
  if (!placementModels_.empty()) return;
  SuperFileMgr* files = GetSuperFileMgr();
  if (!files) return;
  std::unique_ptr<MemStream> stream =
      files->Open(QStringLiteral("data\\default\\objectsnapinfo.txt"), kTextUtf16);
  if (!stream) return;
  constexpr int kLineChars = 2048;
  std::vector<char16_t> buffer(kLineChars);
  while (stream->Tell() < stream->GetSize()) {
    const uint32_t before = stream->Tell();
    const int length = stream->ReadLine(buffer.data(), kLineChars);
    if (stream->Tell() == before) break;  // a stray odd byte at the end
    const QStringList fields = QString::fromUtf16(buffer.data(), length).split(QLatin1Char(','));
    if (fields.size() != 14) continue;
    Placement placement;
    placement.target = fields[1].trimmed();
    bool numbers = true;
    for (int i = 0; i < 12 && numbers; ++i) {
      int consumed = 0;
      const QString text = fields[2 + i].trimmed();
      const double value = platform::ParseCDouble(text, &consumed);
      numbers = consumed > 0 && consumed == text.size() && std::isfinite(value);
      placement.transform(i / 3, i % 3) = static_cast<float>(value);
    }
    // A line whose numbers do not read is no placement.
    if (!numbers) continue;
    const QString model = fields[0].trimmed().toLower();
    auto it = std::find(placementModels_.begin(), placementModels_.end(), model);
    if (it == placementModels_.end()) {
      placementModels_.push_back(model);
      placements_.emplace_back();
      it = placementModels_.end() - 1;
    }
    placements_[it - placementModels_.begin()].push_back(std::move(placement));
  }
}

const std::vector<Scene::Placement>* Scene::FindPlacements(const QString& modelFile) const {
  const auto it = std::find(placementModels_.begin(), placementModels_.end(), modelFile.toLower());
  if (it == placementModels_.end()) return nullptr;
  return &placements_[it - placementModels_.begin()];
}
