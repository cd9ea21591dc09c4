/*
 * Runs the point-editing part of a property panel. A press of the toggle switches the scene's
 * sub-object mode; UpdateValues later reads that mode back and sets the toggle and the curve rows
 * to match, so the scene and not the toggle holds the truth. The ids given at construction decide
 * which pieces take part: with a negative id the row lookups return null and the sub-panels are
 * skipped in Create, OnButton and UpdateValues alike.
 */
#include "ui/shapepropdlg.h"

#include "core/scene.h"
#include "ui/uibuttons.h"

ShapePropDlg::ShapePropDlg(PropRecordList* list, int classId, const Ids& ids)
    : PropDlg(list, classId), ids_(ids) {}

ShapePropDlg::ShapePropDlg(const std::vector<Object*>& selection, const Ids& ids)
    : PropDlg(selection), ids_(ids) {}

ShapePropDlg::~ShapePropDlg() = default;

bool ShapePropDlg::Create(QWidget* frame) {
  // The generic panel is built first, as the sub-panels attach to it; if that fails, nothing is
  // attached.
  if (!PropDlg::Create(frame)) return false;
  if (ids_.planAppearance >= 0) planAppearancePanel_.Attach(ids_.planAppearance, this, 1);
  if (ids_.material >= 0) materialPanel_.Attach(ids_.material, this);
  return true;
}

UIToggle* ShapePropDlg::GetEditPointsToggle() const {
  // Null for a negative id and also when the control found is of another type, so callers test the
  // result before using it.
  return ids_.editPoints >= 0 ? dynamic_cast<UIToggle*>(FindControl(ids_.editPoints)) : nullptr;
}

UICurveType* ShapePropDlg::GetCurveTypeRow() const {
  return ids_.curveType >= 0 ? dynamic_cast<UICurveType*>(FindControl(ids_.curveType)) : nullptr;
}

UICurveCmds* ShapePropDlg::GetCurveCommandsRow() const {
  return ids_.curveCommands >= 0 ? dynamic_cast<UICurveCmds*>(FindControl(ids_.curveCommands))
                                 : nullptr;
}

bool ShapePropDlg::IsEditingPoints() {
  Scene* scene = GetScene();
  return scene && scene->IsSubObjectMode();
}

bool ShapePropDlg::EditingPointsNow() { return !IsListForm() && IsEditingPoints(); }

void ShapePropDlg::ToggleEditPoints() {
  UIToggle* toggle = GetEditPointsToggle();
  if (!toggle || toggle->GetState() == UIToggle::kDisabled) return;
  // The state before the press decides: kOff turns editing on, any other enabled state turns it
  // off.
  const bool on = toggle->GetState() == UIToggle::kOff;
  toggle->SetState(on ? UIToggle::kOn : UIToggle::kOff);
  // The scene marks its interface changed: the panel refreshes next frame.
  if (Scene* scene = GetScene()) scene->Flags().SetSubObjectMode(on);
}

void ShapePropDlg::OnButton(int32_t id) {
  if (ids_.planAppearance >= 0 && planAppearancePanel_.OnButton(id)) return;
  if (ids_.material >= 0 && materialPanel_.OnButton(id)) return;
  if (id == ids_.editPoints) ToggleEditPoints();
}

void ShapePropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  // Has to run before the mode is read below, since an override may change it; the rest of the
  // refresh relies on that one answer.
  RefreshModes();
  const bool editing = EditingPointsNow();

  if (UIToggle* toggle = GetEditPointsToggle()) {
    if (IsListForm()) {
      toggle->SetState(UIToggle::kDisabled);
    } else {
      toggle->SetState(editing ? UIToggle::kOn : UIToggle::kOff);
    }
  }

  std::vector<SubObjectRef> points;
  if (editing) {
    if (Scene* scene = GetScene()) scene->Selection().CollectSubSelection(points);
  }
  bool layout = false;
  // Shows or hides a row; true when that changed.
  auto show = [](UIControl* row, bool visible) {
    // Hidden and visible are opposites, so differing values mean the row is already as wanted: a
    // shown row gives false against true and is left alone.
    if (row->IsHidden() != visible) return false;
    row->SetVisible(visible, false);
    return true;
  };

  if (UICurveType* curveType = GetCurveTypeRow()) {
    if (editing) {
      curveType->UpdateForSelection(points);
      // The call stands left of the || on purpose: the other way round, a layout already true
      // would skip it and leave the row's visibility unchanged.
      layout = show(curveType, true) || layout;
    } else {
      curveType->Enable(IsListForm());
      layout = show(curveType, IsListForm()) || layout;
    }
  }
  if (UICurveCmds* commands = GetCurveCommandsRow()) {
    if (editing) {
      commands->UpdateForSelection(points);
      layout = show(commands, true) || layout;
    } else {
      commands->Enable(false);
      layout = show(commands, false) || layout;
    }
  }

  if (ids_.planAppearance >= 0 && planAppearancePanel_.Refresh()) layout = true;
  if (ids_.material >= 0 && materialPanel_.Refresh()) layout = true;
  // One pass at the end covers the row changes and both sub-panels, and is skipped when nothing
  // moved.
  if (layout) Layout();
}
