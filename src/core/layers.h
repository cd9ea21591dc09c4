#pragma once
// Layers: the design's named layers, their "[Layers]" section of the
// design file, and the three layer commands.
//
// Every object that takes part in layers (Object::TakesPartInLayers)
// carries the index of its layer. A hidden layer's objects are not shown, a
// locked layer's objects cannot be selected or edited, and with the design
// setting "DisableInactiveLayers" every layer but the current one counts as
// locked. One layer is current: new objects go onto it.
//
// The scene owns one LayerList (CmdScene::GetLayers) and with it the
// current layer, so that the model runs without a window; the interface
// mirrors it in its layer tabs through a LayerTabView that it attaches to
// the scene's list, and reports a clicked tab with SetCurrentLayer.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"

class Object;
class PersistStream;

// One layer. The id follows a layer through an edit in the layers dialog;
// id and reserved are 0 in every layer made here and are not saved.
struct LayerRecord {
  QString name;
  bool hidden = false;
  bool locked = false;
  int32_t id = 0;
  int32_t reserved = 0;

  bool operator==(const LayerRecord&) const = default;
};

// A tab of the layer tab bar: its text (the name, then " \u00FF22" when
// hidden and " \u00FF23" when locked: the inline images of the owner-drawn
// text) and its command id (10000 + index).
struct LayerTab {
  QString text;
  int commandId = 0;

  bool operator==(const LayerTab&) const = default;
};

// An item of the "Layer" submenu.
struct LayerMenuItem {
  QString text;
  int id = 0;
  bool enabled = true;
  bool checked = false;

  bool operator==(const LayerMenuItem&) const = default;
};

// What shows the layer tabs (the main window's tab bar).
class LayerTabView {
 public:
  virtual ~LayerTabView();
  // Replaces the tabs and makes the tab at `selected` current.
  virtual void SetLayerTabs(const std::vector<LayerTab>& tabs, int selected) = 0;
};

class LayerList {
 public:
  static constexpr int kTabCommandBase = 10000;
  static constexpr int kMenuCommandBase = 10100;
  // The layers dialog adds layers only while fewer than this exist.
  static constexpr int kMaxLayers = 100;
  // An id table entry of the layers dialog's working copy: 100000 + index.
  static constexpr int32_t kFirstEditId = 100000;

  // The default layer.
  LayerList();
  // Copies the layers and the current layer; the tab view stays with the
  // list it was attached to.
  LayerList(const LayerList& other);
  LayerList& operator=(const LayerList& other);

  // Attaches the view that shows this list's tabs (the scene's list only).
  void SetTabView(LayerTabView* view) { tabView_ = view; }

  // Removes every layer and appends the default layer (string 7050,
  // "Layer 1"), visible and unlocked.
  void Reset();
  // Appends {name, visible, unlocked, 0, 0}; returns its index.
  int AddLayer(const QString& name);

  // Plain array operations (the layers dialog's working copy).
  int Count() const { return static_cast<int>(layers_.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
  const LayerRecord& At(int index) const { return layers_[index]; }
  LayerRecord& At(int index) { return layers_[index]; }
  void Append(const LayerRecord& record) { layers_.push_back(record); }
  // Nothing for an index outside the list.
  void RemoveAt(int index);
  // New records are {empty name, visible, unlocked, 0, 0}.
  void Resize(int count);

  // The current layer (the selected layer tab).
  int GetCurrentLayer() const { return current_; }
  // The user selected a tab: the current layer changes, the tabs stay.
  void SetCurrentLayer(int index) { current_ = index; }

  // Indexes outside the list are answered with not hidden, not disabled,
  // the empty name.
  bool IsHidden(int index) const;
  // The locked flag, or with "DisableInactiveLayers" on, every layer but
  // the current one.
  bool IsDisabled(int index) const;
  bool IsHiddenOrDisabled(int index) const;
  QString GetName(int index) const;
  // The first layer whose name equals the text without regard to case;
  // -1 when none.
  int FindByName(const QString& name) const;
  // The name the layers dialog gives a new layer: "Layer %d" (string 7051)
  // with the smallest number from Count() + 1 on that is not yet a name.
  QString MakeNewLayerName() const;

  // Set the flag and rebuild the tabs with the current layer selected;
  // nothing for an index outside the list or when the flag has the value.
  void SetHidden(int index, bool on);
  void SetLocked(int index, bool on);

  // The tabs of the layers in list order.
  std::vector<LayerTab> MakeTabs() const;
  // Makes `selected` the current layer and hands the tabs to the view.
  void UpdateTabs(int selected);

  // Appends, in the order of the scene object list, every object that
  // takes part in layers and lies on the layer.
  void CollectObjects(int layer, std::vector<Object*>& out) const;

  // The items of the "Layer" submenu: one per layer, id baseId + index,
  // greyed when no selected object takes part in layers, checked on the
  // layer that all such selected objects share.
  std::vector<LayerMenuItem> MakeLayerMenu(int baseId = kMenuCommandBase) const;

  // The "[Layers]" section.
  void Save(PersistStream& stream) const;
  // Always leaves at least one layer. Without a "[Layers]" line the stream
  // goes back to where it was, so the sections after it are read normally.
  void Load(PersistStream& stream);

  // The working copy for the layers dialog: the records get the ids
  // 100000, 100001, ... in order and idTable (old index -> id) the same
  // numbers.
  LayerList MakeEditCopy(std::vector<int32_t>& idTable) const;

  // ---- Operations on the scene's layers (CmdScene::GetLayers), started
  // from the main window. Each does nothing without a registered scene.

  // Moves the selection to the layer through a SetObjectsToLayerCmd;
  // nothing (and no command) when no object would change layer.
  static void MoveSelectionToLayer(int layer);
  // Invert the current layer's hidden / locked flag through an
  // EditCurLayerCmd.
  static void ToggleCurrentHidden();
  static void ToggleCurrentLocked();
  // Selects every object of the current layer that is not frozen; tells
  // the user (string 8458) when some were frozen; records the selection
  // change. Returns the number of frozen objects left out.
  static int SelectCurrentLayerObjects();
  // The end of the layers dialog with OK: executes an EditLayersCmd for
  // the dialog's list, current layer and id table, or drops it when
  // nothing would change.
  static void CommitLayerEdit(const LayerList& edited, int newCurrent,
                              const std::vector<int32_t>& idTable);

 private:
  std::vector<LayerRecord> layers_;
  int current_ = 0;
  LayerTabView* tabView_ = nullptr;
};

// Moves the selected objects (those flagged 0x08 left out) that take part
// in layers to the target layer. Moving them to a hidden or disabled layer
// deselects everything; undo restores the selection.
class SetObjectsToLayerCmd : public Cmd {
 public:
  explicit SetObjectsToLayerCmd(int targetLayer);
  void Do() override;
  void Undo() override;
  // True when no selected object would change layer.
  bool NothingToDo() const { return nothingToDo_; }

 private:
  struct Record {
    ControlRef object;
    int32_t oldLayer;
  };
  std::vector<Record> records_;
  bool nothingToDo_ = true;
  int32_t target_;
  std::vector<Object*> selection_;
};

// Installs a new record (hidden, shown, locked or unlocked) for the current
// layer. Hiding or locking deselects the selected objects of the layer;
// undo selects them again.
class EditCurLayerCmd : public Cmd {
 public:
  explicit EditCurLayerCmd(const LayerRecord& newRecord);
  void Do() override;
  void Undo() override;

 private:
  LayerRecord oldRecord_;
  LayerRecord newRecord_;
  int32_t layer_;
  std::vector<Object*> selection_;
};

// The layer list edited in the layers dialog: new names, flags, order,
// added and deleted layers and the current layer. The objects of a deleted
// layer leave the scene and belong to the command while it is applied.
class EditLayersCmd : public Cmd {
 public:
  // idTable maps each old layer index to the id its record carries in the
  // dialog's list; a layer whose id is no longer there was deleted.
  EditLayersCmd(const LayerList& newLayers, int newCurrent, const std::vector<int32_t>& idTable);
  // While applied, queues the objects of deleted layers for deletion.
  ~EditLayersCmd() override;
  void Do() override;
  void Undo() override;
  // True when the lists are alike (names without regard to case, hidden
  // and locked flags, index by index) and the current layer is unchanged.
  bool NothingToDo() const { return nothingToDo_; }

 private:
  struct Move {
    ControlRef object;
    int32_t oldLayer;
    int32_t newLayer;  // -1: the layer was deleted
  };
  LayerList oldLayers_;
  LayerList newLayers_;
  std::vector<Move> moves_;
  bool notApplied_ = true;
  int32_t oldCurrent_ = 0;
  int32_t newCurrent_ = 0;
  bool nothingToDo_ = false;
  std::vector<Object*> selection_;
};
