#include "ui/plantpropdlg.h"

#include "core/proprecord.h"
#include "objects/plants/plant.h"
#include "ui/framecommands.h"
#include "ui/uicontrol.h"
#include "util/edition.h"
#include "util/paths.h"

namespace {

// Shows or hides a row; true when its visibility changed.
bool ShowRow(UIControl* row, bool visible) {
  if (!row || row->IsHiddenForGood() || row->IsHidden() != visible) return false;
  row->SetVisible(visible, true);
  return true;
}

}  // namespace

PlantPropDlg::PlantPropDlg(PropRecordList* list, int classId) : AccessoryPropDlg(list, classId) {
  SetHelpId(kListHelpId, kPhotoListHelpId);
}

PlantPropDlg::PlantPropDlg(const std::vector<Object*>& selection) : AccessoryPropDlg(selection) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

PlantPropDlg::~PlantPropDlg() = default;

bool PlantPropDlg::ShowsPictureRows() const {
  if (!IsListForm() && !GetSelection().empty()) {
    for (Object* object : GetSelection()) {
      const auto* plant = dynamic_cast<const Plant*>(object);
      if (!plant || !plant->IsPicturePlant()) return false;
    }
    return true;
  }
  const PropRecordList* list = GetRecordList();
  if (!list || list->Find(kModelId) < 0) return false;
  return GetFileType(list->GetString(kModelId, QString())) == kFilePicture;
}

void PlantPropDlg::UpdateValues() {
  AccessoryPropDlg::UpdateValues();
  const bool pictures = ShowsPictureRows();
  const std::vector<Object*>& selection = GetSelection();
  const bool onePlant = !IsListForm() && selection.size() == 1 &&
                        dynamic_cast<const Plant*>(selection.front()) != nullptr;
  bool changed = false;
  changed |= ShowRow(FindControl(CreateCustomId()), onePlant);
  for (int32_t id : {kModelId, kElevationId, kNoLimitsId}) changed |= ShowRow(FindControl(id), true);
  for (int32_t id : {kTiltId, kFacingId, kFlipHorizId, kFlipVertId}) {
    changed |= ShowRow(FindControl(id), pictures);
  }
  if (changed && isVisible()) Layout();
}

int32_t PlantPropDlg::CreateCustomId() {
  return IsPhotoEdition() ? kPhotoCreateCustomId : kCreateCustomId;
}

void PlantPropDlg::OnButton(int32_t id) {
  if (id == CreateCustomId()) {
    PostFrameCommand(kCreateCustomCommand);
    return;
  }
  AccessoryPropDlg::OnButton(id);
}
