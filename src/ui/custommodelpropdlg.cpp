/*
 * Runs the panel for selected custom models, switching its rows with the editing mode. The modes
 * themselves are handled by an EditModes member, set up from a spec that tells it how to read and
 * write a model's mode. Button presses go through OnButton, which runs one operation and then
 * calls UpdateValues, where the visible and enabled rows are worked out anew from the mode and the
 * sub-selection. Flip and smoothing are executed as commands, while the two select operations
 * change the models directly and then report the earlier sub-selection to the scene.
 */
#include "ui/custommodelpropdlg.h"

#include <QDialog>
#include <memory>
#include <utility>

#include "app/smoothnessdlg.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "objects/models/custommodel.h"
#include "objects/models/custommodelcmds.h"
#include "ui/panelregistry.h"
#include "ui/uicontrol.h"

namespace {

// The caller's value is written only when the dialog is accepted.
bool AskSmoothness(QWidget* parent, int& smoothness) {
  SmoothnessDlg dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  smoothness = dialog.GetSmoothness();
  return true;
}

// One prompt serves all panels. It is returned by reference so that SetSmoothnessPrompt can
// replace it, and it is created on first use.
CustomModelPropDlg::SmoothnessPrompt& Prompt() {
  static CustomModelPropDlg::SmoothnessPrompt prompt = &AskSmoothness;
  return prompt;
}

EditModeSpec CustomModelModes() {
  EditModeSpec spec;
  // The casts in the two callbacks below check nothing, so they rely on being given objects of
  // this class only.
  spec.objectClass = kClassCustomModel;
  spec.editPointsId = CustomModelPropDlg::kEditPointsId;
  spec.toggles = {{CustomModelPropDlg::kEditPolygonsId, CustomModel::kEditPolygons, 0, -1}};
  spec.reading = EditModeSpec::Reading::kAgreeWithScene;
  spec.resetOnClose = true;
  spec.getMode = [](const Object& object) {
    return static_cast<const CustomModel&>(object).GetEditMode();
  };
  spec.setMode = [](Object& object, int mode) {
    static_cast<CustomModel&>(object).SetEditMode(mode);
  };
  return spec;
}

}  // namespace

CustomModelPropDlg::SmoothnessPrompt CustomModelPropDlg::SetSmoothnessPrompt(
    SmoothnessPrompt prompt) {
  SmoothnessPrompt previous = std::move(Prompt());
  // The stored prompt was just moved from, so it must be assigned on both branches before anyone
  // calls it.
  Prompt() = prompt ? std::move(prompt) : SmoothnessPrompt(&AskSmoothness);
  return previous;
}

CustomModelPropDlg::CustomModelPropDlg(const std::vector<Object*>& selection)
    : PropDlg(selection), modes_(*this, CustomModelModes()) {
  SetHelpId(kHelpId);
}

// Runs in the destructor body, while modes_ and the base panel still exist.
CustomModelPropDlg::~CustomModelPropDlg() { modes_.OnClose(); }

bool CustomModelPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  modes_.RememberTool();
  // Comes after the base Create, since the rows it shows and hides must exist by then.
  UpdateValues();
  return true;
}

std::vector<Object*> CustomModelPropDlg::SelectedModels() const {
  std::vector<Object*> out;
  for (Object* object : GetSelection()) {
    if (object && object->IsKindOf(kClassCustomModel)) out.push_back(object);
  }
  return out;
}

bool CustomModelPropDlg::ShowRow(int32_t id, bool visible) {
  UIControl* row = FindControl(id);
  // Hidden and visible are opposites, so IsHidden() != visible means the row is already as wanted.
  // Rows hidden for good are never brought back.
  if (!row || row->IsHiddenForGood() || row->IsHidden() != visible) return false;
  row->SetVisible(visible, true);
  return true;
}

void CustomModelPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  if (IsListForm()) return;

  // Read once, before Refresh and SetEditMode, so that everything below works from the same mode.
  const int mode = modes_.GetEditMode();
  const bool points = mode == CustomModel::kEditPoints;
  const bool polygons = mode == CustomModel::kEditPolygons;
  // The scene leaves a point editing the models are not in; the models
  // take the mode shown (it is not part of the design).
  modes_.Refresh();
  modes_.SetEditMode(mode);

  Scene* scene = GetScene();
  const bool subObject = scene && scene->IsSubObjectMode();
  size_t selectedSubObjects = 0;
  if (subObject) {
    std::vector<SubObjectRef> sub;
    scene->Selection().CollectSubSelection(sub);
    selectedSubObjects = sub.size();
  }
  bool mapping = false;
  if (!points) {
    for (Object* object : SelectedModels()) {
      // One model with a mapping is enough to show the rows for the whole selection.
      if (static_cast<CustomModel*>(object)->GetSetMapping() > 0) mapping = true;
    }
  }

  bool changed = false;
  // ShowRow stands on the right of |=, which always evaluates it; a short-circuiting || would stop
  // changing rows after the first change. Ids in the range without a control are passed over.
  for (int32_t id = kFirstMappingId; id <= kLastMappingId; ++id) changed |= ShowRow(id, mapping);
  for (int32_t id = kSelectConnectedId; id <= kSmoothnessId; ++id) changed |= ShowRow(id, polygons);
  changed |= ShowRow(kVertexElevationId, points);

  const bool picked = subObject && selectedSubObjects > 0;
  // Material and mapping rows are enabled without a mode, need a picked sub-object in polygon
  // mode, and are disabled in point mode.
  EnableControls(polygons ? picked : mode == CustomModel::kEditNone, kMaterialId, kLastMappingId);
  EnableControls(polygons && picked, kSelectConnectedId, kSmoothnessId);
  EnableControls(points && picked, kVertexElevationId, kVertexElevationId);
  // Laying out is needed only when a row appeared or went away.
  if (changed) Layout();
}

void CustomModelPropDlg::OnButton(int32_t id) {
  switch (id) {
    case kEditPointsId:
      ToggleEditPoints();
      break;
    case kEditPolygonsId:
      ToggleEditPolygons();
      break;
    case kSelectConnectedId:
      SelectConnected();
      break;
    case kSelectSameMaterialId:
      SelectSameMaterial();
      break;
    case kFlipId:
      FlipFrontBack();
      break;
    case kSmoothnessId:
      SetSmoothness();
      break;
    default:
      break;
  }
  // Runs for every id, so the rows follow a mode that a toggle has just changed.
  UpdateValues();
}

void CustomModelPropDlg::ToggleEditPoints() { modes_.ToggleEditPoints(); }

void CustomModelPropDlg::ToggleEditPolygons() {
  // The toggle is looked up by its button id, which leaves the spec as the one place that ties
  // button and mode together.
  for (const EditModeToggle& toggle : modes_.GetSpec().toggles) {
    if (toggle.propertyId == kEditPolygonsId) modes_.ToggleMode(toggle);
  }
}

void CustomModelPropDlg::SelectConnected() {
  Scene* scene = GetScene();
  const std::vector<Object*> models = SelectedModels();
  if (!scene || models.empty()) return;
  std::vector<SubObjectRef> before;
  // Must be collected before the models change their selection, because the scene is handed the
  // earlier state afterwards.
  scene->Selection().CollectSubSelection(before);
  for (Object* object : models) static_cast<CustomModel*>(object)->SelectConnected();
  scene->Selection().SubSelectObjects(before);
}

void CustomModelPropDlg::SelectSameMaterial() {
  Scene* scene = GetScene();
  const std::vector<Object*> models = SelectedModels();
  if (!scene || models.empty()) return;
  std::vector<SubObjectRef> before;
  // The same order as in SelectConnected: the old sub-selection first, then the change.
  scene->Selection().CollectSubSelection(before);
  for (Object* object : models) static_cast<CustomModel*>(object)->SelectSameMaterial();
  scene->Selection().SubSelectObjects(before);
}

void CustomModelPropDlg::FlipFrontBack() {
  if (GetSelection().empty()) return;
  ExecuteCmd(std::make_unique<CustomModelFlipCmd>(GetSelection()));
}

void CustomModelPropDlg::SetSmoothness() {
  if (GetSelection().empty()) return;
  // The starting value stands if a replaced prompt accepts without writing one.
  int smoothness = SmoothnessDlg::kDefault;
  if (!Prompt()(this, smoothness)) return;
  ExecuteCmd(std::make_unique<CustomModelSmoothCmd>(GetSelection(),
                                                    SmoothnessDlg::SmoothingAngle(smoothness)));
}

PropDlg* MakeCustomModelPropDlg(const PanelRequest& request) {
  // An options list has nothing of the modes: the generic panel shows it.
  if (request.form != PanelRequest::Form::kSelection) return MakeGenericPropDlg(request);
  if (request.objects.empty()) return nullptr;
  return new CustomModelPropDlg(request.objects);
}
