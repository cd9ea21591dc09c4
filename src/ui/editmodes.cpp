/*
 * Keeps four things in step while a panel's objects are in an editing mode: the toggle rows, the
 * mode number stored in each object, the scene's sub-object flag and the current tool. A press
 * goes through OnButton to a handler that writes the objects and the scene. Refresh works the
 * other way: it reads the mode, corrects the flag and the tool if the mode has ended, and sets the
 * toggles without writing to an object. Handlers go back to the remembered tool when a mode ends,
 * so RememberTool has to run before the first press. EditModeShapePropDlg ties all this to a shape
 * panel's life.
 */
#include "ui/editmodes.h"

#include <utility>

#include "core/object.h"
#include "core/scene.h"
#include "ui/propdlg.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"
#include "util/appservices.h"

namespace {

Scene* CurrentScene() { return GetScene(); }

}  // namespace

EditModes::EditModes(PropDlg& panel, EditModeSpec spec) : panel_(panel), spec_(std::move(spec)) {}

EditModes::~EditModes() = default;

void EditModes::RememberTool() {
  Scene* scene = CurrentScene();
  rememberedTool_ = scene ? scene->Tools().GetCurrentToolClass() : 0;
}

// A negative id means the panel has no such row. That, an unknown control and one of another type
// give null alike, so callers only test the pointer.
UIToggle* EditModes::FindToggle(int32_t id) const {
  return id >= 0 ? dynamic_cast<UIToggle*>(panel_.FindControl(id)) : nullptr;
}

bool EditModes::IsSubObjectMode(int mode) const {
  if (mode == kPointsMode) return spec_.editPointsId >= 0;
  const EditModeToggle* toggle = ToggleOfMode(mode);
  return toggle && !toggle->IsToolMode();
}

const EditModeToggle* EditModes::ToggleOfMode(int mode) const {
  for (const EditModeToggle& toggle : spec_.toggles) {
    if (toggle.mode == mode) return &toggle;
  }
  return nullptr;
}

bool EditModes::PrerequisiteMet(const EditModeToggle& toggle) const {
  if (toggle.prerequisiteCheckbox < 0) return true;
  auto* box = dynamic_cast<UICheckbox*>(panel_.FindControl(toggle.prerequisiteCheckbox));
  // A list without the box sets no condition.
  return !box || box->GetState() == 0;
}

int EditModes::GetEditMode() const {
  const int mode = ReadMode();
  const EditModeToggle* toggle = ToggleOfMode(mode);
  if (!toggle) return mode;
  // A tool mode ends with its tool; a mode ends with its prerequisite.
  Scene* scene = CurrentScene();
  // An object that still holds tool mode 2 reads as 0 once the user picks another tool; the stored
  // 2 is left as it is.
  if (toggle->IsToolMode() &&
      (!scene || scene->Tools().GetCurrentToolClass() != toggle->toolClass)) {
    return 0;
  }
  return PrerequisiteMet(*toggle) ? mode : 0;
}

int EditModes::ReadMode() const {
  if (panel_.IsListForm()) return 0;
  Scene* scene = CurrentScene();
  const bool subObject = scene && scene->IsSubObjectMode();
  if (spec_.reading == EditModeSpec::Reading::kPointsFromScene && subObject) return kPointsMode;

  int mode = 0;
  // The first object of the class speaks for the selection; later ones with another mode are not
  // consulted.
  for (Object* object : panel_.GetSelection()) {
    if (object && object->IsKindOf(spec_.objectClass)) {
      mode = spec_.getMode ? spec_.getMode(*object) : 0;
      break;
    }
  }
  // The flag is off here, since the case with it on returned above, so a stored points mode is
  // stale and reads as none.
  if (spec_.reading == EditModeSpec::Reading::kPointsFromScene) {
    return mode == kPointsMode ? 0 : mode;
  }
  // With the flag off, a stored sub-object mode reads as 0 while a tool mode stands; with the flag
  // on it is the reverse.
  return IsSubObjectMode(mode) == subObject ? mode : 0;
}

void EditModes::SetEditMode(int mode) {
  if (!spec_.setMode) return;
  for (Object* object : panel_.GetSelection()) {
    if (object && object->IsKindOf(spec_.objectClass)) spec_.setMode(*object, mode);
  }
}

void EditModes::MakeRememberedToolCurrent() {
  Scene* scene = CurrentScene();
  if (scene && scene->Tools().GetCurrentToolClass() != rememberedTool_) {
    scene->SetTool(rememberedTool_);
  }
}

// False means turned off, but also missing or disabled, so callers that must tell these apart
// check the row first.
bool EditModes::Flip(UIToggle* toggle) {
  if (!toggle) return false;
  if (toggle->GetState() == UIToggle::kDisabled) return false;
  const bool on = toggle->GetState() == UIToggle::kOff;
  toggle->SetState(on ? UIToggle::kOn : UIToggle::kOff);
  return on;
}

void EditModes::TurnOff(int32_t id) {
  UIToggle* toggle = FindToggle(id);
  if (toggle && toggle->GetState() == UIToggle::kOn) toggle->SetState(UIToggle::kOff);
}

void EditModes::Refresh() {
  Scene* scene = CurrentScene();
  // ReadMode is used because GetEditMode already answers 0 for a mode whose prerequisite went, and
  // the tool to give up could not be found from that.
  if (const EditModeToggle* toggle = ToggleOfMode(ReadMode())) {
    // The mode's condition went while its tool is current: the tool gives
    // way. The objects keep what they hold; the mode reads as none.
    if (toggle->IsToolMode() && !PrerequisiteMet(*toggle) && scene &&
        scene->Tools().GetCurrentToolClass() == toggle->toolClass) {
      MakeRememberedToolCurrent();
    }
  }
  const int mode = GetEditMode();
  // For example, a sub-object mode whose check box was just cleared reads as 0 here, so the scene
  // must not stay in sub-object editing.
  if (scene && scene->IsSubObjectMode() && !IsSubObjectMode(mode)) {
    scene->Flags().SetSubObjectMode(false);
  }

  const bool listForm = panel_.IsListForm();
  if (UIToggle* points = FindToggle(spec_.editPointsId)) {
    points->SetState(listForm ? UIToggle::kDisabled
                              : (mode == kPointsMode ? UIToggle::kOn : UIToggle::kOff));
  }
  for (const EditModeToggle& toggle : spec_.toggles) {
    UIToggle* row = FindToggle(toggle.propertyId);
    if (!row) continue;
    if (listForm || !PrerequisiteMet(toggle)) {
      row->SetState(UIToggle::kDisabled);
    } else {
      row->SetState(mode == toggle.mode ? UIToggle::kOn : UIToggle::kOff);
    }
  }
}

void EditModes::ToggleEditPoints() {
  // These two steps come before the check of the row, so they take effect even when Edit Points is
  // missing or disabled.
  MakeRememberedToolCurrent();
  for (const EditModeToggle& toggle : spec_.toggles) TurnOff(toggle.propertyId);
  UIToggle* points = FindToggle(spec_.editPointsId);
  if (!points || points->GetState() == UIToggle::kDisabled) return;
  const bool on = Flip(points);
  Scene* scene = CurrentScene();
  if (scene) scene->Flags().SetSubObjectMode(on);
  // The mode follows the flag as the scene reports it, not the toggle; without a scene the objects
  // take 0.
  SetEditMode(scene && scene->IsSubObjectMode() ? kPointsMode : 0);
}

void EditModes::ToggleMode(const EditModeToggle& toggle) {
  UIToggle* row = FindToggle(toggle.propertyId);
  if (!row || row->GetState() == UIToggle::kDisabled) return;
  Scene* scene = CurrentScene();
  if (toggle.IsToolMode()) {
    if (scene) scene->Flags().SetSubObjectMode(false);
    TurnOff(spec_.editPointsId);
    for (const EditModeToggle& other : spec_.toggles) {
      if (other.propertyId != toggle.propertyId) TurnOff(other.propertyId);
    }
    if (Flip(row)) {
      SetEditMode(toggle.mode);
      if (scene) scene->SetTool(toggle.toolClass);
    } else {
      SetEditMode(0);
      MakeRememberedToolCurrent();
    }
  } else {
    // A second sub-object mode: at most one of them is on.
    MakeRememberedToolCurrent();
    for (const EditModeToggle& other : spec_.toggles) {
      if (other.propertyId != toggle.propertyId) TurnOff(other.propertyId);
    }
    UIToggle* points = FindToggle(spec_.editPointsId);
    // This has to come before the flip: pressing the lit Edit Points turns off all further
    // toggles, this row included, clears the flag and writes 0. The lines below then set up the
    // new mode.
    if (points && points->GetState() == UIToggle::kOn) ToggleEditPoints();
    const bool on = Flip(row);
    if (scene) scene->Flags().SetSubObjectMode(on);
    SetEditMode(scene && scene->IsSubObjectMode() ? toggle.mode : 0);
  }
}

bool EditModes::OnButton(int32_t id) {
  // Without this check, an id of -1 would match a spec that has no Edit Points row.
  if (id < 0) return false;
  if (id == spec_.editPointsId) {
    ToggleEditPoints();
    return true;
  }
  for (const EditModeToggle& toggle : spec_.toggles) {
    if (toggle.propertyId == id) {
      ToggleMode(toggle);
      return true;
    }
  }
  return false;
}

void EditModes::OnClose() {
  if (!spec_.resetOnClose || GetAppServices()->IsShuttingDown()) return;
  SetEditMode(0);
}

// ---- EditModeShapePropDlg.

namespace {

EditModeSpec WithPoints(EditModeSpec spec, int32_t editPointsId) {
  spec.editPointsId = editPointsId;
  return spec;
}

}  // namespace

// EditModes only stores the panel reference while it is constructed and asks nothing of it, so it
// can be given a panel that is still being built.
EditModeShapePropDlg::EditModeShapePropDlg(PropRecordList* list, int classId, const Ids& ids,
                                           EditModeSpec spec)
    : ShapePropDlg(list, classId, ids), modes_(*this, WithPoints(std::move(spec), ids.editPoints)) {}

EditModeShapePropDlg::EditModeShapePropDlg(const std::vector<Object*>& selection, const Ids& ids,
                                           EditModeSpec spec)
    : ShapePropDlg(selection, ids), modes_(*this, WithPoints(std::move(spec), ids.editPoints)) {}

// This runs in the destructor's body because modes_ and the ShapePropDlg part still exist here,
// and resetting the mode needs the panel's selection.
EditModeShapePropDlg::~EditModeShapePropDlg() { modes_.OnClose(); }

bool EditModeShapePropDlg::Create(QWidget* frame) {
  if (!ShapePropDlg::Create(frame)) return false;
  // The tool is remembered before the values are shown, because a refresh may already have to make
  // it current.
  modes_.RememberTool();
  UpdateValues();
  return true;
}

void EditModeShapePropDlg::OnButton(int32_t id) {
  ShapePropDlg::OnButton(id);
  // Edit Points is held back, since handling the same press twice would flip the toggle on and
  // straight off again.
  if (id != GetIds().editPoints) modes_.OnButton(id);
  UpdateValues();
}

void EditModeShapePropDlg::ToggleEditPoints() { modes_.ToggleEditPoints(); }

bool EditModeShapePropDlg::IsEditingPoints() {
  Scene* scene = GetScene();
  return scene && scene->IsSubObjectMode() && modes_.GetEditMode() == EditModes::kPointsMode;
}

void EditModeShapePropDlg::RefreshModes() { modes_.Refresh(); }
