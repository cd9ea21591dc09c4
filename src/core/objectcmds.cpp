#include "core/objectcmds.h"

#include <algorithm>

#include "core/layers.h"
#include "core/object.h"
#include "core/sceneobjectlist.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"

namespace {

// "The current layer was hidden or locked. ..."
constexpr int kLayerLiftedMessageId = 7063;
// "Objects of this type were hidden or locked ..."
constexpr int kTypeLiftedMessageId = 7064;
// Scene::SetTool: the move tool.
constexpr int kObjectMoveTool = 0;
// Update flags of the placement transform.
constexpr int kPlacementUpdateFlags = 5;

// Tells the user once that a restriction was lifted for the new objects:
// the layer message when the current layer was hidden or locked (it wins),
// else the type message when a class of the new objects was filtered.
void ShowLiftMessage(const LayerLift& lift, bool typeFiltered) {
  int id = 0;
  if (lift.Lifts()) {
    id = kLayerLiftedMessageId;
  } else if (typeFiltered) {
    id = kTypeLiftedMessageId;
  }
  if (id == 0) return;
  platform::ShowMessageBox(platform::LoadString(id), QString(),
                           platform::kMbOk | platform::kMbIconInformation);
}

void SetMoveTool(CmdScene& scene) { scene.SetTool(kObjectMoveTool); }

// A new object that takes part in layers goes onto the current layer.
void PutOnCurrentLayer(Object& object) {
  CmdScene* scene = GetCmdScene();
  if (scene && object.TakesPartInLayers()) {
    object.SetLayer(scene->GetLayers().GetCurrentLayer());
  }
}

bool Contains(const std::vector<Object*>& list, const Object* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

// The objects given (each once, nulls left out) followed by the objects
// attached to each of them that are not in the list yet.
std::vector<Object*> WithAttached(const std::vector<Object*>& objects) {
  std::vector<Object*> out;
  for (Object* object : objects) {
    if (object && !Contains(out, object)) out.push_back(object);
  }
  const size_t given = out.size();
  for (size_t i = 0; i < given; ++i) {
    std::vector<Object*> attached;
    out[i]->TransferAttached(attached, -1);
    for (Object* object : attached) {
      if (object && !Contains(out, object)) out.push_back(object);
    }
  }
  return out;
}

}  // namespace

// ---- LayerLift.

void LayerLift::Capture() {
  layerToUnhide_ = -1;
  layerToUnlock_ = -1;
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  const LayerList& layers = scene->GetLayers();
  const int current = layers.GetCurrentLayer();
  if (layers.IsHidden(current)) layerToUnhide_ = current;
  if (layers.IsDisabled(current)) layerToUnlock_ = current;
}

void LayerLift::Apply() const {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  LayerList& layers = scene->GetLayers();
  if (layerToUnlock_ >= 0) layers.SetLocked(layerToUnlock_, false);
  if (layerToUnhide_ >= 0) layers.SetHidden(layerToUnhide_, false);
}

void LayerLift::Revert() const {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  LayerList& layers = scene->GetLayers();
  if (layerToUnlock_ >= 0) layers.SetLocked(layerToUnlock_, true);
  if (layerToUnhide_ >= 0) layers.SetHidden(layerToUnhide_, true);
}

// ---- TypeFilterLift.

void TypeFilterLift::Capture() {
  CmdScene* scene = GetCmdScene();
  before_ = scene ? scene->GetTypeFilters() : std::vector<uint32_t>();
  after_ = before_;
}

bool TypeFilterLift::Release(int classId) {
  const bool filtered = FindTypeFilter(after_, classId);
  RemoveTypeFilter(after_, classId);
  return filtered;
}

void TypeFilterLift::Apply() const {
  if (CmdScene* scene = GetCmdScene()) scene->SetTypeFilters(after_);
}

void TypeFilterLift::Revert() const {
  if (CmdScene* scene = GetCmdScene()) scene->SetTypeFilters(before_);
}

// ---- AddObjectCmd.

AddObjectCmd::AddObjectCmd(const std::vector<Object*>& selectionBefore, Object* object,
                           int nameId)
    : Cmd(nameId), object_(object), selectionBefore_(selectionBefore) {
  objects_.AddAdded(object);
  filters_.Capture();
  const bool typeFiltered = object && filters_.Release(object->GetClassId());
  lift_.Capture();
  if (object) {
    // Not in the scene yet, so the scene-wide deselection of Do leaves it
    // selected.
    object->Select(true);
    PutOnCurrentLayer(*object);
  }
  ShowLiftMessage(lift_, typeFiltered);
}

AddObjectCmd::~AddObjectCmd() = default;

void AddObjectCmd::Do() {
  CmdScene* scene = GetCmdScene();
  filters_.Apply();
  lift_.Apply();
  if (scene) {
    scene->DeselectAll();
    if (Object* object = object_.GetObject()) scene->AddObject(*object, true);
  }
  objects_.SetApplied(true);
}

void AddObjectCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  filters_.Revert();
  lift_.Revert();
  if (scene) {
    if (Object* object = object_.GetObject()) scene->DetachObject(*object, true);
  }
  objects_.SetApplied(false);
  if (scene) {
    SetMoveTool(*scene);
    scene->SelectObjects(selectionBefore_);
  }
}

// ---- ReplaceObjectsCmd.

ReplaceObjectsCmd::ReplaceObjectsCmd(const std::vector<Object*>& objectsToRemove,
                                     const std::vector<Object*>& selectionBefore,
                                     Object* newObject, int nameId)
    : AddObjectCmd(selectionBefore, newObject, nameId) {
  for (Object* object : WithAttached(objectsToRemove)) {
    if (object != newObject) objects_.AddRemoved(object);
  }
}

void ReplaceObjectsCmd::Do() {
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* object : objects_.Removed()) scene->DetachObject(*object, false);
  }
  AddObjectCmd::Do();
}

void ReplaceObjectsCmd::Undo() {
  // The flush of the new object's detach applies these additions too.
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* object : objects_.Removed()) scene->AddObject(*object, false);
  }
  AddObjectCmd::Undo();
}

// ---- PasteCmd.

PasteCmd::PasteCmd(const std::vector<Object*>& selectionBefore,
                   const std::vector<Object*>& pasted, const Matrix4* transform, int nameId)
    : Cmd(nameId), selectionBefore_(selectionBefore), transformPending_(transform != nullptr) {
  if (transform) transform_ = *transform;
  for (Object* object : pasted) {
    if (object && !Contains(objects_.Added(), object)) objects_.AddAdded(object);
  }
  filters_.Capture();
  lift_.Capture();
  bool typeFiltered = false;
  for (Object* object : objects_.Added()) {
    if (filters_.Release(object->GetClassId())) typeFiltered = true;
    PutOnCurrentLayer(*object);
    object->Select(true);
  }
  ShowLiftMessage(lift_, typeFiltered);
}

PasteCmd::~PasteCmd() = default;

void PasteCmd::Do() {
  CmdScene* scene = GetCmdScene();
  filters_.Apply();
  lift_.Apply();
  if (scene) {
    SetMoveTool(*scene);
    scene->DeselectAll();
    for (Object* object : objects_.Added()) scene->AddObject(*object, false);
    scene->FlushPendingObjects();
  }
  objects_.SetApplied(true);
  if (!transformPending_) return;
  const std::vector<Object*>& pasted = objects_.Added();
  for (Object* object : pasted) {
    // An attached object pasted with its host moves with the host.
    if (object->IsAttached() && Contains(pasted, object->GetHost())) continue;
    object->BeginUpdate(kPlacementUpdateFlags);
    object->BakeTransform(transform_);
    object->EndUpdate();
  }
  // Redo finds the objects already placed.
  transformPending_ = false;
}

void PasteCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  filters_.Revert();
  lift_.Revert();
  if (scene) {
    for (Object* object : objects_.Added()) scene->DetachObject(*object, false);
    scene->FlushPendingObjects();
  }
  objects_.SetApplied(false);
  if (scene) {
    SetMoveTool(*scene);
    scene->SelectObjects(selectionBefore_);
  }
}

// ---- DeleteObjectsCmd.

DeleteObjectsCmd::DeleteObjectsCmd(const std::vector<Object*>& objects, int nameId)
    : Cmd(nameId) {
  for (Object* object : WithAttached(objects)) objects_.AddRemoved(object);
}

DeleteObjectsCmd::~DeleteObjectsCmd() = default;

void DeleteObjectsCmd::Do() {
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* object : objects_.Removed()) scene->DetachObject(*object, false);
    scene->FlushPendingObjects();
  }
  objects_.SetApplied(true);
}

void DeleteObjectsCmd::Undo() {
  if (CmdScene* scene = GetCmdScene()) {
    for (Object* object : objects_.Removed()) scene->AddObject(*object, false);
    scene->FlushPendingObjects();
  }
  objects_.SetApplied(false);
}
