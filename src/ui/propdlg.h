#pragma once
// The property panel: the column down the side of the main window that
// shows the properties of the selected objects, or, while an add tool is
// active, the settings it gives to the objects it creates. One control per
// property record, stacked in foldable groups; the values of several
// selected objects of one class are merged; every edit becomes one
// SetPropCmd on the command history.
//
// Two forms:
//  - list form: edits a record list in place (an add tool's default
//    properties); an edit changes the record's value and nothing else. A
//    panel without a list is the empty panel.
//  - selection form: shows the merged records of the selected objects and
//    edits them through SetPropCmd. A dragged edit (non-final reports) is
//    applied at once while the objects are held in their interactive-update
//    state, and becomes one undo step when the final report comes.
//
// Sizes derive from the dialog base units bx, by (GetUiMetrics) and the
// panel width W in horizontal dialog units (PanelWidthUnits).

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "ui/uicontrol.h"

class Object;
struct PropRecord;
class PropRecordList;
class SetPropCmd;
class UIGroup;

class PropDlg : public QWidget, public UIControl {
 public:
  // The panel's control id in the main frame and its help topic.
  static constexpr int kWindowId = 9999;
  static constexpr int kHelpId = 661;
  // Hortane Photo's help topic of the panels without one of their own.
  static constexpr int kPhotoHelpId = 223;

  // List form over the caller's list (kept by the caller); null makes the
  // empty panel.
  PropDlg(PropRecordList* list, int classId);
  // Selection form: takes the selection; the class id is the first
  // object's.
  static PropDlg* PropDlgForSelection(const std::vector<Object*>& selection);
  ~PropDlg() override;

  // Creates the widget (hidden) as a child of the frame's widget, merges
  // the selection (selection form) and builds the controls. Per-type panels
  // call it first, then find their controls with FindControl.
  virtual bool Create(QWidget* frame);
  // A new selection of the same class: merged and shown without rebuilding
  // the controls.
  virtual void SetProps(const std::vector<Object*>& selection);
  // The help topic of the panel (0: none): the edition's topic of panels
  // without one of their own (kHelpId, kPhotoHelpId) unless set.
  virtual int GetHelpId() const { return helpId_; }
  // The panel's own help topics: Hortane Pro's and Hortane Photo's. The
  // photo edition's help file has topics for a few object panels only;
  // the others have none there.
  void SetHelpId(int helpId, int photoHelpId = 0);
  // A help topic the panel is given by whoever asks for it (a panel
  // request's id): the same in both editions.
  void SetGivenHelpId(int helpId) { helpId_ = helpId; }
  // The scene's change notification; nothing here.
  virtual void OnSceneChanged() {}
  // Writes every record's value into its control (final, not reported) and
  // asks the main view to redraw; per-type panels then enable, disable,
  // show or hide controls.
  virtual void UpdateValues();

  // Merges again and updates the values.
  void RefreshValues();
  // Rebuilds the controls (after the panel width changed), merges and
  // updates the values.
  void Refresh();

  // The first control with the id, or null.
  UIControl* FindControl(int32_t id) const;
  // Sets record and control of the id (final, not reported); only with a
  // record list.
  void SetValue(int32_t id, const QString& text);
  // Enables or disables the first control of every id from first to last.
  void EnableControls(bool enable, int32_t firstId, int32_t lastId);
  // Enables the range when the check box is checked (with invert: when it
  // is unchecked), disables it otherwise (indeterminate included); returns
  // whether it enabled. False and nothing done without such a check box.
  bool EnableByCheckbox(int32_t checkboxId, int32_t firstId, int32_t lastId, bool invert);
  // No record list, or no record in it.
  bool IsEmpty() const;

  bool IsListForm() const { return listForm_; }
  int GetClassId() const { return classId_; }
  // Building its controls, or an edit being dragged.
  bool IsBusy() const { return building_ || dragging_ || pending_ != nullptr; }
  bool IsBuilding() const { return building_; }
  PropRecordList* GetRecordList() const { return records_; }
  const std::vector<Object*>& GetSelection() const { return selection_; }
  // The controls, one per record in record order (the panel's children).
  const std::vector<UIControl*>& GetControls() const { return GetChildren(); }
  const std::vector<UIControl*>& GetFocusList() const { return focusList_; }

  // The group kept open when the groups do not fit.
  UIGroup* GetRememberedGroup() const { return rememberedGroup_; }
  void SetRememberedGroup(UIGroup* group) { rememberedGroup_ = group; }

  // The row rectangles of the current width: titles and groups, other
  // controls, the title.
  const UIRect& GetOuterRect() const { return outerRect_; }
  const UIRect& GetInnerRect() const { return innerRect_; }
  const UIRect& GetTitleRect() const { return titleRect_; }

  // A button's, toggle's or check box's place in its row from the record's
  // placement text: x offset and width within the inner row. A count of 0
  // takes defaultCount.
  void GetColumnPlacement(const PropRecord& record, int defaultCount, int& x, int& width) const;

  // UIControl.
  PropDlg* GetPanel() override { return this; }
  QWidget* GetWnd() override { return this; }
  QWidget* GetContainerWnd() override { return this; }
  // The edit protocol: a control's report becomes a property change.
  void OnControl(int32_t id, const QString& text, bool final) override;
  void Enable(bool) override {}
  bool IsEnabled() override { return true; }
  void Layout() override;
  void FocusNext(UIControl* control) override;
  void RegisterFocus(UIControl* control) override;

 protected:
  // Selection form.
  explicit PropDlg(const std::vector<Object*>& selection);

  // Deletes and rebuilds every control from the record list.
  void BuildControls();
  // Fills the record list from the selection: agreeing values once,
  // differing ones merged (empty), "(NOSEL)" taken from those that can say.
  void MergeSelectionProps();
  // Adds a control made outside the factory as the next child (a title of
  // a panel without records).
  void AddBuiltControl(UIControl* control);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  static int DefaultHelpId();
  void ComputeRects();
  void LayoutPass(bool inner);
  void DeleteControls();
  // Takes the selection and the references that tell whether its objects
  // still exist.
  void TakeSelection(const std::vector<Object*>& selection);
  // Drops the objects deleted since they were selected: a panel kept
  // while a tool works on something else may outlive some of them.
  void ForgetDeletedObjects();
  // Ends the objects' interactive update of a drag.
  void EndDrag();

  PropRecordList* records_ = nullptr;
  std::unique_ptr<PropRecordList> ownedRecords_;
  std::vector<Object*> selection_;
  std::vector<ControlRef> selectionRefs_;
  bool listForm_ = true;
  int classId_ = 0;
  int helpId_ = DefaultHelpId();
  std::unique_ptr<SetPropCmd> pending_;
  bool dragging_ = false;
  bool building_ = false;
  UIGroup* currentGroup_ = nullptr;
  UIGroup* rememberedGroup_ = nullptr;
  UIRect outerRect_;
  UIRect innerRect_;
  UIRect titleRect_;
  std::vector<UIControl*> focusList_;
};

// The panel shown when the selection holds objects of several classes: a
// title saying so ("Multiple Types Selected"), nothing editable.
class MultiPropDlg : public PropDlg {
 public:
  MultiPropDlg();
  bool Create(QWidget* frame) override;
};

// The control of one record, built as its type says: the title and groups
// as children of the panel, every other control inside the group (which
// also receives it with AddChild). The picker types (textures, colours,
// models, styles, symbols, line styles, cameras) show as plain read-only
// rows (label and value). A type outside 0-29 is
// an internal error (the fatal path) and gives null.
UIControl* CreatePropControl(PropDlg& panel, const PropRecord& record, UIGroup* group);
