/*
 * Keeps the scene's layers as records addressed by index and changes them through commands that
 * can be undone. An object stores just a layer index, so deleting or reordering layers means
 * renumbering objects; EditLayersCmd does this by matching the ids that MakeEditCopy puts into a
 * working copy. The commands note the old state and the affected objects at construction. Their Do
 * and Undo then write the list or the objects and adjust the selection, with UpdateTabs setting
 * the current layer and refreshing the tabs whenever the list changes.
 */
#include "core/layers.h"

#include <algorithm>
#include <memory>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"

namespace {

constexpr int kDefaultLayerNameId = 7050;  // "Layer 1"
constexpr int kNewLayerNameId = 7051;      // "Layer"
constexpr int kSetLayerNameId = 7054;      // "Set Layer"
constexpr int kEditLayersNameId = 6554;    // "Edit Layers"
constexpr int kFrozenNotSelectedId = 8458;

// The inline images of the owner-drawn tab text: U+00FF and a number.
constexpr char16_t kInlineImage = u'\u00FF';
constexpr int kHiddenImage = 22;
constexpr int kLockedImage = 23;

// The fewest bytes one layer's three lines take in a design ("Name0=",
// "Hidden0=0", "Locked0=0", each with CR LF, in 8-bit text). A count of
// layers that the rest of the stream cannot hold is damaged input and is
// cut to what it can.
constexpr uint32_t kMinBytesPerLayer = 30;

LayerRecord DefaultLayer() {
  LayerRecord record;
  record.name = platform::LoadString(kDefaultLayerNameId);
  return record;
}

QString Key(const char* base, int index) { return platform::CFormat("%s%d", base, index); }

// The objects of the list that take part in layers and lie on the layer.
bool OnLayer(const Object& object, int layer) {
  // An object that takes no part in layers lies on none, whatever number GetLayer gives.
  return object.TakesPartInLayers() && object.GetLayer() == layer;
}

}  // namespace

LayerTabView::~LayerTabView() = default;

// ---- LayerList.

LayerList::LayerList() { Reset(); }

// Takes over the records and the current index; the tab view stays with the list that has it.
LayerList::LayerList(const LayerList& other) : layers_(other.layers_), current_(other.current_) {}

// Leaves this list's own tab view in place, so EditLayersCmd can replace the scene's whole list by
// assignment and then refresh the same tabs.
LayerList& LayerList::operator=(const LayerList& other) {
  layers_ = other.layers_;
  current_ = other.current_;
  return *this;
}

void LayerList::Reset() {
  layers_.clear();
  layers_.push_back(DefaultLayer());
}

// Returns the new layer's index, which is the count from before the call. The tabs do not show the
// layer until UpdateTabs runs.
int LayerList::AddLayer(const QString& name) {
  LayerRecord record;
  record.name = name;
  layers_.push_back(record);
  return Count() - 1;
}

// Removes the record alone: later layers move down by one while objects keep their numbers. When
// layer 1 of 0 to 3 goes, the old layer 2 becomes 1, and matching the objects to that is the work
// of EditLayersCmd.
void LayerList::RemoveAt(int index) {
  if (IsValidIndex(index)) layers_.erase(layers_.begin() + index);
}

// A negative count empties the list. Layers gained by growing are plain records without the name
// that DefaultLayer loads.
void LayerList::Resize(int count) { layers_.resize(static_cast<size_t>(std::max(count, 0))); }

bool LayerList::IsHidden(int index) const { return IsValidIndex(index) && layers_[index].hidden; }

// While the scene disables inactive layers, each valid layer except the current one counts as
// disabled even if it is not locked; the current one still follows its own flag.
bool LayerList::IsDisabled(int index) const {
  if (!IsValidIndex(index)) return false;
  const ObjectScene* scene = GetObjectScene();
  if (scene && scene->DisableInactiveLayers() && index != current_) return true;
  return layers_[index].locked;
}

bool LayerList::IsHiddenOrDisabled(int index) const {
  return IsValidIndex(index) && (layers_[index].hidden || IsDisabled(index));
}

QString LayerList::GetName(int index) const {
  return IsValidIndex(index) ? layers_[index].name : QString();
}

int LayerList::FindByName(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (layers_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString LayerList::MakeNewLayerName() const {
  const QString base = platform::LoadString(kNewLayerNameId);
  // Counts up from one past the number of layers until the name is free: with three layers, one of
  // them already "Layer 4", the result is "Layer 5".
  for (int number = Count() + 1;; ++number) {
    QString name = base + QLatin1Char(' ') + QString::number(number);
    if (FindByName(name) < 0) return name;
  }
}

// Writes the flag directly, without an undo step; an invalid index or an unchanged value returns
// before the tabs are rebuilt. SetLocked works the same way.
void LayerList::SetHidden(int index, bool on) {
  if (!IsValidIndex(index) || layers_[index].hidden == on) return;
  layers_[index].hidden = on;
  UpdateTabs(current_);
}

void LayerList::SetLocked(int index, bool on) {
  if (!IsValidIndex(index) || layers_[index].locked == on) return;
  layers_[index].locked = on;
  UpdateTabs(current_);
}

// A layer that is both hidden and locked gets both images, hidden first: the name, a space, U+00FF
// and 22, then a space, U+00FF and 23. The command id is the base plus the index, so subtracting
// the base leads back to the layer.
std::vector<LayerTab> LayerList::MakeTabs() const {
  std::vector<LayerTab> tabs;
  tabs.reserve(layers_.size());
  for (int i = 0; i < Count(); ++i) {
    const LayerRecord& layer = layers_[i];
    LayerTab tab{layer.name, kTabCommandBase + i};
    if (layer.hidden) {
      tab.text += QLatin1Char(' ') + QChar(kInlineImage) + QString::number(kHiddenImage);
    }
    if (layer.locked) {
      tab.text += QLatin1Char(' ') + QChar(kInlineImage) + QString::number(kLockedImage);
    }
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

// Also sets the current layer, so a caller that wants just a refresh passes current_. The index is
// stored unchecked, which is why code that reads the current layer tests it with IsValidIndex.
// Without a view nothing but the index changes.
void LayerList::UpdateTabs(int selected) {
  current_ = selected;
  if (tabView_) tabView_->SetLayerTabs(MakeTabs(), selected);
}

void LayerList::CollectObjects(int layer, std::vector<Object*>& out) const {
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (OnLayer(*object, layer)) out.push_back(object);
  }
}

std::vector<LayerMenuItem> LayerList::MakeLayerMenu(int baseId) const {
  // The common layer of the selected objects that take part in layers.
  bool anyLayered = false;
  bool oneLayer = true;
  int common = -1;
  if (CmdScene* scene = GetCmdScene()) {
    std::vector<Object*> selection;
    scene->CollectSelected(selection, false);
    for (const Object* object : selection) {
      if (!object->TakesPartInLayers()) continue;
      if (!anyLayered) {
        common = object->GetLayer();
        anyLayered = true;
      } else if (object->GetLayer() != common) {
        oneLayer = false;
      }
    }
  }
  std::vector<LayerMenuItem> items;
  items.reserve(layers_.size());
  for (int i = 0; i < Count(); ++i) {
    // The third value is the same for the whole menu: true once a selected object takes part in
    // layers. The last one is true for the single layer those objects share: objects on 2 and 2
    // mark item 2, objects on 1 and 2 mark none.
    items.push_back({layers_[i].name, baseId + i, anyLayered, anyLayered && oneLayer && i == common});
  }
  return items;
}

void LayerList::Save(PersistStream& stream) const {
  // The section key itself carries the count, which tells Load how many numbered Name, Hidden and
  // Locked keys to read.
  stream.WriteInt("[Layers]", Count());
  stream.WriteInt("CurLayer", current_);
  for (int i = 0; i < Count(); ++i) {
    stream.WriteString(Key("Name", i), layers_[i].name);
    stream.WriteBool(Key("Hidden", i), layers_[i].hidden ? 1 : 0);
    stream.WriteBool(Key("Locked", i), layers_[i].locked ? 1 : 0);
  }
}

// Falls back to one default layer, made current, when the section is missing, the count is zero or
// less, the stream has no room for a single layer, or the stored current layer is -1. In the last
// case the layers already read are dropped.
void LayerList::Load(PersistStream& stream) {
  layers_.clear();
  DataStream* data = stream.Stream();
  const uint32_t start = data->Tell();
  if (stream.SkipToKey("[Layers]")) {
    int32_t count = 0;
    int32_t current = 0;
    stream.ReadInt("[Layers]", count, 0);
    stream.ReadInt("CurLayer", current, 0);
    if (count > 0) {
      const uint32_t position = data->Tell();
      const uint32_t size = data->GetSize();
      // With 100 bytes left the room is 100 / 30 = 3, so a stored count of 5000 keeps three
      // layers. The size test stops the unsigned subtraction from wrapping when the position is at
      // or past the end.
      const uint32_t room = size > position ? (size - position) / kMinBytesPerLayer : 0;
      const int32_t kept =
          static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(count), room));
      Resize(kept);
      for (int i = 0; i < kept; ++i) {
        LayerRecord& layer = layers_[i];
        stream.ReadString(Key("Name", i), layer.name, QString());
        stream.ReadBool(Key("Hidden", i), layer.hidden, false);
        stream.ReadBool(Key("Locked", i), layer.locked, false);
      }
      if (!layers_.empty() && current != -1) {
        // A current layer outside the list selects the first layer, so
        // that new objects never go onto a layer that does not exist.
        UpdateTabs(IsValidIndex(current) ? current : 0);
        return;
      }
    }
  } else {
    // The search may have moved the stream, so a design without the section is put back where
    // reading began.
    data->Seek(start);
  }
  layers_.assign(1, DefaultLayer());
  UpdateTabs(0);
}

// Entry i of the id table is the id of old layer i. The ids travel with the records while the copy
// is edited, so a layer can be found again after it has moved, and an id that is no longer there
// means that its layer was deleted.
LayerList LayerList::MakeEditCopy(std::vector<int32_t>& idTable) const {
  LayerList copy(*this);
  idTable.clear();
  for (int i = 0; i < copy.Count(); ++i) {
    copy.layers_[i].id = kFirstEditId + i;
    idTable.push_back(kFirstEditId + i);
  }
  return copy;
}

void LayerList::MoveSelectionToLayer(int layer) {
  if (!GetCmdScene()) return;
  auto cmd = std::make_unique<SetObjectsToLayerCmd>(layer);
  if (cmd->NothingToDo()) return;
  ExecuteCmd(std::move(cmd));
}

namespace {

// Flips one flag of the scene's current layer through an undoable edit.
void ToggleCurrentLayerFlag(bool LayerRecord::*flag) {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  const LayerList& layers = scene->GetLayers();
  const int current = layers.GetCurrentLayer();
  if (!layers.IsValidIndex(current)) return;
  // The flag is flipped in a copy; the scene's record stays as it is until the command's Do, so
  // the command's constructor can still read the old record for Undo.
  LayerRecord record = layers.At(current);
  record.*flag = !(record.*flag);
  ExecuteCmd(std::make_unique<EditCurLayerCmd>(record));
}

}  // namespace

void LayerList::ToggleCurrentHidden() { ToggleCurrentLayerFlag(&LayerRecord::hidden); }

void LayerList::ToggleCurrentLocked() { ToggleCurrentLayerFlag(&LayerRecord::locked); }

// Replaces the selection by the objects of the current layer that are not frozen, and returns how
// many frozen ones were left out. The old selection must be collected before DeselectAll, because
// CommitSelection needs it at the end.
int LayerList::SelectCurrentLayerObjects() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return 0;
  const LayerList& layers = scene->GetLayers();
  std::vector<Object*> before;
  scene->CollectSelected(before, true);
  scene->DeselectAll();
  std::vector<Object*> objects;
  layers.CollectObjects(layers.GetCurrentLayer(), objects);
  int frozen = 0;
  for (Object* object : objects) {
    if (object->IsFrozen()) {
      ++frozen;
    } else {
      object->Select(true);
    }
  }
  if (frozen > 0) {
    QString text = platform::LoadString(kFrozenNotSelectedId);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // The name is put in by plain replacement and not used as a format, so a percent sign in it
    // stays as it is. A text without the placeholder is shown unchanged.
    if (at >= 0) text.replace(at, 2, layers.GetName(layers.GetCurrentLayer()));
    platform::ShowMessageBox(text, QString(), platform::kMbOk | platform::kMbIconInformation);
  }
  scene->CommitSelection(before);
  return frozen;
}

// The id table must be the one MakeEditCopy filled for this copy, since the command matches the
// ids of both.
void LayerList::CommitLayerEdit(const LayerList& edited, int newCurrent,
                                const std::vector<int32_t>& idTable) {
  if (!GetCmdScene()) return;
  auto cmd = std::make_unique<EditLayersCmd>(edited, newCurrent, idTable);
  if (cmd->NothingToDo()) return;
  ExecuteCmd(std::move(cmd));
}

// ---- SetObjectsToLayerCmd.

SetObjectsToLayerCmd::SetObjectsToLayerCmd(int targetLayer)
    : Cmd(kSetLayerNameId), target_(targetLayer) {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  scene->CollectSelected(selection_, false);
  for (Object* object : selection_) {
    // Objects already on the target layer get no record, so Undo does not touch their layer.
    if (object->TakesPartInLayers() && object->GetLayer() != target_) {
      records_.push_back({object->GetRef(), object->GetLayer()});
      nothingToDo_ = false;
    }
  }
}

void SetObjectsToLayerCmd::Do() {
  for (const Record& record : records_) {
    if (Object* object = record.object.GetObject()) object->SetLayer(target_);
  }
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  // With inactive layers disabled this is true for each valid target except the current layer,
  // locked or not. The whole selection is dropped then, including objects that were not moved.
  if (scene->GetLayers().IsHiddenOrDisabled(target_)) scene->DeselectAll();
  scene->SetRedraw();
}

void SetObjectsToLayerCmd::Undo() {
  for (const Record& record : records_) {
    if (Object* object = record.object.GetObject()) object->SetLayer(record.oldLayer);
  }
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  if (scene->GetLayers().IsHiddenOrDisabled(target_)) scene->SelectObjects(selection_);
  scene->SetRedraw();
}

// ---- EditCurLayerCmd.

EditCurLayerCmd::EditCurLayerCmd(const LayerRecord& newRecord)
    : Cmd(kEditLayersNameId), newRecord_(newRecord), layer_(-1) {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  const LayerList& layers = scene->GetLayers();
  // The index is fixed here, so Do and Undo change this same layer even when another one has
  // become current since; their UpdateTabs call makes it current again.
  layer_ = layers.GetCurrentLayer();
  if (layers.IsValidIndex(layer_)) oldRecord_ = layers.At(layer_);
  if (newRecord_.hidden || newRecord_.locked) scene->CollectSelected(selection_, false);
}

void EditCurLayerCmd::Do() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  LayerList& layers = scene->GetLayers();
  if (layers.IsValidIndex(layer_)) layers.At(layer_) = newRecord_;
  layers.UpdateTabs(layer_);
  bool deselected = false;
  for (Object* object : selection_) {
    // Selected objects on other layers stay selected, and the scene is marked changed just when
    // something was deselected.
    if (OnLayer(*object, layer_) && object->IsSelected()) {
      object->Select(false);
      deselected = true;
    }
  }
  if (deselected) scene->MarkChanged();
  scene->SetRedraw();
}

void EditCurLayerCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  LayerList& layers = scene->GetLayers();
  if (layers.IsValidIndex(layer_)) layers.At(layer_) = oldRecord_;
  layers.UpdateTabs(layer_);
  // Asks the same question as the constructor, because the selection was collected in that case
  // alone.
  if (newRecord_.hidden || newRecord_.locked) scene->SelectObjects(selection_);
  scene->SetRedraw();
}

// ---- EditLayersCmd.

EditLayersCmd::EditLayersCmd(const LayerList& newLayers, int newCurrent,
                             const std::vector<int32_t>& idTable)
    : Cmd(kEditLayersNameId), newLayers_(newLayers), newCurrent_(newCurrent) {
  CmdScene* scene = GetCmdScene();
  if (!scene) {
    nothingToDo_ = true;
    return;
  }
  oldLayers_ = scene->GetLayers();
  oldCurrent_ = oldLayers_.GetCurrentLayer();
  scene->CollectSelected(selection_, false);

  bool alike = oldLayers_.Count() == newLayers_.Count() && oldCurrent_ == newCurrent_;
  // Records are compared place by place, so swapping two layers of different names counts as an
  // edit although nothing was added or removed.
  for (int i = 0; alike && i < oldLayers_.Count(); ++i) {
    const LayerRecord& before = oldLayers_.At(i);
    const LayerRecord& after = newLayers_.At(i);
    alike = before.name.compare(after.name, Qt::CaseInsensitive) == 0 &&
            before.hidden == after.hidden && before.locked == after.locked;
  }
  if (alike) {
    nothingToDo_ = true;
    return;
  }

  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (!object->TakesPartInLayers()) continue;
    const int oldLayer = object->GetLayer();
    // An object on a layer that the old list does not have is left where
    // it is: no layer of the edit is its layer, so the edit deletes none.
    if (oldLayer < 0 || oldLayer >= static_cast<int>(idTable.size())) continue;
    // The position of the old layer's id in the new list is the object's new layer; -1 means the
    // layer was deleted. If B is deleted from A, B, C, the objects of C go from 2 to 1 and those
    // of B get -1.
    int newLayer = -1;
    for (int i = 0; i < newLayers_.Count(); ++i) {
      if (newLayers_.At(i).id == idTable[oldLayer]) {
        newLayer = i;
        break;
      }
    }
    bool record = newLayer != oldLayer;
    // A layer that keeps its index still needs its objects recorded when a flag changes, because
    // Do deselects the objects of hidden or locked layers. Both indexes are equal here, so the new
    // one cannot be -1.
    if (!record && oldLayers_.IsValidIndex(oldLayer)) {
      const LayerRecord& before = oldLayers_.At(oldLayer);
      const LayerRecord& after = newLayers_.At(newLayer);
      record = before.hidden != after.hidden || before.locked != after.locked;
    }
    if (record) moves_.push_back({object->GetRef(), oldLayer, newLayer});
  }
}

EditLayersCmd::~EditLayersCmd() {
  // While applied, the objects of deleted layers are out of the scene and
  // belong to this command.
  if (notApplied_) return;
  ControlTable* table = ControlTable::Current();
  if (!table) return;
  for (const Move& move : moves_) {
    // Objects that were just renumbered are still in the scene and must not be deleted.
    if (move.newLayer != -1) continue;
    if (Object* object = move.object.GetObject()) table->QueueControlDeletion(object);
  }
}

void EditLayersCmd::Do() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  LayerList& layers = scene->GetLayers();
  // The new list goes in before the objects change, so that a layer lookup made meanwhile meets
  // the new numbering.
  layers = newLayers_;
  layers.UpdateTabs(newCurrent_);
  for (const Move& move : moves_) {
    Object* object = move.object.GetObject();
    if (!object) continue;
    if (move.newLayer == -1) {
      // The object is detached, not deleted: Undo finds it through the same reference and adds it
      // back.
      scene->DetachObject(*object, false);
    } else {
      object->SetLayer(move.newLayer);
      if (newLayers_.IsValidIndex(move.newLayer)) {
        const LayerRecord& layer = newLayers_.At(move.newLayer);
        if (layer.hidden || layer.locked) object->Select(false);
      }
    }
  }
  scene->MarkChanged();
  scene->FlushPendingObjects();
  scene->SetRedraw();
  // From here on the destructor deletes the detached objects. The return for a missing scene
  // leaves the mark alone, as nothing was detached.
  notApplied_ = false;
}

void EditLayersCmd::Undo() {
  CmdScene* scene = GetCmdScene();
  if (!scene) return;
  LayerList& layers = scene->GetLayers();
  layers = oldLayers_;
  layers.UpdateTabs(oldCurrent_);
  for (const Move& move : moves_) {
    Object* object = move.object.GetObject();
    if (!object) continue;
    if (move.newLayer == -1) {
      // Do did not change the layer number of a detached object, so it comes back with its old
      // one.
      scene->AddObject(*object, false);
    } else {
      object->SetLayer(move.oldLayer);
    }
  }
  // This must follow the loop, since the old selection can include objects that were out of the
  // scene until now.
  scene->SelectObjects(selection_);
  scene->FlushPendingObjects();
  scene->SetRedraw();
  notApplied_ = true;
}
