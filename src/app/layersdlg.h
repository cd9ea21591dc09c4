#pragma once
// "Edit Layers": edits a working copy of the design's layers (add, delete,
// rename, hide, lock, pick the current layer) and the design option that
// disables every layer but the current one. Nothing in the design changes
// while the dialog is open; after OK the caller hands the working copy to
// LayerList::CommitLayerEdit, which makes one undoable edit of it (none
// when nothing changed).

#include <QString>
#include <cstdint>
#include <vector>

#include "core/layers.h"
#include "ui/entrydlgs.h"

class Checkbox;
class QLabel;
class QPushButton;
class Scene;
class ShowHideListCtrl;

class EditLayersDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4398;
  static constexpr int kHelpTopic = 632;
  static constexpr int kListId = 4378;
  static constexpr int kAddId = 905;
  static constexpr int kDeleteId = 901;
  static constexpr int kInfoId = 4379;
  static constexpr int kDisableId = 4455;
  // "Add Layer" stays enabled while fewer layers than this exist.
  static constexpr int kAddLimit = 99;

  // Works on a copy of the scene's layers; the current layer starts at the
  // scene's current layer (the selected layer tab).
  EditLayersDlg(QWidget* parent, Scene& scene);
  ~EditLayersDlg() override;

  // The button operations.
  virtual void AddLayer();
  virtual void DeleteLayer();
  virtual void ShowAll();
  virtual void HideAll();
  virtual void LockAll();
  virtual void UnlockAll();

  // A click on a row: the row becomes the current layer; column 1 of the
  // current layer's row toggles its hidden flag, column 2 its locked flag.
  void OnCell(int row, int column);
  // The end of a rename in place of the current layer (trimmed text).
  void OnRename(const QString& name);

  // OK: the Disable option goes straight into the design's settings (it is
  // no part of the undoable edit), then the dialog ends.
  void accept() override;
  // Cancel after any edit asks first; No keeps the dialog open.
  void reject() override;

  // The edit as OK leaves it: one undoable step, or none when nothing
  // changed. Call after the dialog ended with OK.
  void Commit() const;

  // Runs the dialog over the scene and commits it after OK. True when the
  // dialog ended with OK.
  static bool Run(QWidget* parent, Scene& scene);

  const LayerList& GetLayers() const { return layers_; }
  const std::vector<int32_t>& GetIdTable() const { return idTable_; }
  int GetCurrentLayer() const { return current_; }
  bool IsChanged() const { return changed_; }

  ShowHideListCtrl* GetList() const { return list_; }
  QPushButton* GetAddButton() const { return add_; }
  QPushButton* GetDeleteButton() const { return delete_; }
  QLabel* GetInfo() const { return info_; }
  Checkbox* GetDisableBox() const { return disable_; }

 private:
  void FillList();
  void RefreshRowFlags();
  void RefreshButtons();
  // The design objects that take part in layers and carry the layer index.
  static int CountObjectsOn(int layer);
  // Sets or clears one flag of every layer; true when any changed.
  bool SetAll(bool LayerRecord::*flag, bool on);

  Scene& scene_;
  LayerList layers_;
  std::vector<int32_t> idTable_;
  int current_ = 0;
  bool changed_ = false;

  ShowHideListCtrl* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QLabel* info_ = nullptr;
  Checkbox* disable_ = nullptr;
};
