#include "ui/plantsetpropdlgs.h"

#include <memory>

#include "core/commandhistory.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/plants/explodeplantcmds.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantkinds.h"
#include "objects/plants/plantrow.h"
#include "ui/checkbox.h"
#include "ui/plantsizedlg.h"
#include "ui/tabbar.h"
#include "ui/uibuttons.h"
#include "ui/uicontrol.h"
#include "ui/uilists.h"
#include "util/edition.h"

namespace {

using Ids = ShapePropDlg::Ids;

constexpr Ids kFillIds{.editPoints = 11, .curveType = 13};
constexpr Ids kRowIds{.editPoints = 9, .curveType = 11};
// The last of the current kind's rows, for both panels.
constexpr int32_t kLastTemplateRow = 28;

// Shows or hides a row; true when its visibility changed.
bool ShowRow(UIControl* row, bool visible) {
  if (!row || row->IsHiddenForGood() || row->IsHidden() != visible) return false;
  row->SetVisible(visible, true);
  return true;
}

// The kinds of the selected objects of the class, for the panel's rules.
std::vector<const PlantKinds*> KindsOf(const std::vector<Object*>& selection, int classId) {
  std::vector<const PlantKinds*> out;
  for (const Object* object : selection) {
    if (!object || !object->IsKindOf(classId)) continue;
    if (classId == kClassPlantFill) {
      out.push_back(&static_cast<const PlantFill*>(object)->Kinds());
    } else {
      out.push_back(&static_cast<const PlantRow*>(object)->Kinds());
    }
  }
  return out;
}

// The current kind is used in every selected object (true without one:
// the add tool's options have no kinds).
bool CurrentKindEnabled(const std::vector<const PlantKinds*>& kinds) {
  for (const PlantKinds* k : kinds) {
    if (!k->IsEnabled(k->GetCurrent())) return false;
  }
  return true;
}

// The kind list over the selection: the first object's item texts, each
// replaced by a later object's when that one is longer ("(disabled)" in
// any object shows).
void UpdateKindList(UIControl* control, const std::vector<const PlantKinds*>& kinds) {
  auto* list = dynamic_cast<UIListBox*>(control);
  if (!list || kinds.empty()) return;
  QStringList items = kinds.front()->KindListItems();
  for (size_t i = 1; i < kinds.size(); ++i) {
    const QStringList other = kinds[i]->KindListItems();
    if (other.size() != items.size()) continue;
    for (qsizetype j = 0; j < items.size(); ++j) {
      if (other[j].size() > items[j].size()) items[j] = other[j];
    }
  }
  list->SetItems(items);
}

using PhotoRows = PlantKindPhotoRows;

// Hortane Photo's tabs of a fill or row panel; false without them.
bool HasKindTabs(const PropDlg& panel) {
  return IsPhotoEdition() && panel.FindControl(PhotoRows::kTabsId) != nullptr;
}

bool KindSymbolTabShown(const PropDlg& panel) {
  auto* tabs = dynamic_cast<UITabBar*>(panel.FindControl(PhotoRows::kTabsId));
  return tabs && tabs->GetTabBar() && tabs->GetTabBar()->GetCurSel() == 1;
}

// The symbol rows of the kind: enabled (the picker only without the
// default symbol, on the Symbol tab) and shown on the Symbol tab; whether
// a row was shown or hidden.
bool ShowKindSymbolRows(PropDlg& panel, bool symbolTab) {
  auto* useDefault = dynamic_cast<UICheckbox*>(panel.FindControl(PhotoRows::kUseDefaultSymbolId));
  const bool ownSymbol = useDefault && useDefault->GetState() == Checkbox::kUnchecked;
  panel.EnableControls(ownSymbol && symbolTab, PhotoRows::kSymbolId, PhotoRows::kSymbolId);
  bool changed = false;
  for (int32_t id : {PhotoRows::kUseDefaultSymbolId, PhotoRows::kSymbolId,
                     PhotoRows::kSymbolScaleId, PhotoRows::kSymbolTransparencyId,
                     PhotoRows::kSymbolWidthId}) {
    changed |= ShowRow(panel.FindControl(id), symbolTab);
  }
  return changed;
}

// Runs the command when the selection holds a source; nothing otherwise.
template <class Command>
void RunExplode(int classId) {
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  if (!ExplodePlantsCmd::SelectionHolds(selected, classId)) return;
  auto command = std::make_unique<Command>(selected);
  if (!command->HasSources()) return;
  ExecuteCmd(std::move(command));
}

}  // namespace

// ---- Plant fills.

PlantFillPropDlg::PlantFillPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kFillIds, kListHelpId) {}
PlantFillPropDlg::PlantFillPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kFillIds, kSelectionHelpId) {}
PlantFillPropDlg::~PlantFillPropDlg() = default;

void PlantFillPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  const auto kinds = KindsOf(GetSelection(), kClassPlantFill);
  UpdateKindList(FindControl(kCurrentPlantId), kinds);
  const bool enabled = CurrentKindEnabled(kinds);
  const bool tabs = HasKindTabs(*this);
  EnableControls(enabled, kModelId, tabs ? PhotoRows::kSizeId : kNoLimitsId);
  // The "Plant Information" group stays usable: it only folds.
  EnableControls(true, kInfoGroupId, kInfoGroupId);
  const bool symbolTab = tabs && KindSymbolTabShown(*this);
  bool changed = false;
  for (int32_t id : {kModelId, kNoLimitsId}) changed |= ShowRow(FindControl(id), !symbolTab);
  if (tabs) changed |= ShowKindSymbolRows(*this, symbolTab);
  if (changed && isVisible()) Layout();
}

void PlantFillPropDlg::OnControl(int32_t id, const QString& text, bool final) {
  QString edited = text;
  if (IsPhotoEdition() && !IsBuilding() && id == PhotoRows::kSizeId &&
      !ResolvePlantCustomSize(*this, id, edited)) {
    return;
  }
  SmallShapePropDlg::OnControl(id, edited, final);
}

void PlantFillPropDlg::OnButton(int32_t id) {
  if (id == kExplodeId) {
    // The fill leaves the scene: no refresh of this panel afterwards.
    Explode();
    return;
  }
  SmallShapePropDlg::OnButton(id);
}

void PlantFillPropDlg::Explode() { RunExplode<ExplodePlantFillCmd>(kClassPlantFill); }

// ---- Plant rows.

PlantRowPropDlg::PlantRowPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kRowIds, kListHelpId) {}
PlantRowPropDlg::PlantRowPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kRowIds, kSelectionHelpId) {}
PlantRowPropDlg::~PlantRowPropDlg() = default;

void PlantRowPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  const auto kinds = KindsOf(GetSelection(), kClassPlantRow);
  UpdateKindList(FindControl(kCurrentPlantId), kinds);
  const bool enabled = CurrentKindEnabled(kinds);
  // The current kind is a picture plant in every row; and they all turn to
  // face the viewer.
  bool pictures = !kinds.empty();
  bool facing = pictures;
  for (const PlantKinds* k : kinds) {
    const Plant* plant = k->GetCurrentTemplate();
    pictures = pictures && plant && plant->IsPicturePlant();
    facing = facing && plant && plant->GetFacing();
  }
  facing = facing && pictures;

  const bool tabs = HasKindTabs(*this);
  EnableControls(enabled, kModelId, tabs ? PhotoRows::kSizeId : kLastTemplateRow);
  EnableControls(true, kInfoGroupId, kInfoGroupId);
  EnableControls(enabled && !facing, kAngleId, kAngleId);
  const bool symbolTab = tabs && KindSymbolTabShown(*this);
  bool changed = false;
  for (int32_t id : {kModelId, kNoLimitsId}) changed |= ShowRow(FindControl(id), !symbolTab);
  for (int32_t id : {kAngleId, kFacingId}) {
    changed |= ShowRow(FindControl(id), pictures && !symbolTab);
  }
  if (tabs) changed |= ShowKindSymbolRows(*this, symbolTab);
  if (changed && isVisible()) Layout();
}

void PlantRowPropDlg::OnControl(int32_t id, const QString& text, bool final) {
  QString edited = text;
  if (IsPhotoEdition() && !IsBuilding() && id == PhotoRows::kSizeId &&
      !ResolvePlantCustomSize(*this, id, edited)) {
    return;
  }
  SmallShapePropDlg::OnControl(id, edited, final);
}

void PlantRowPropDlg::OnButton(int32_t id) {
  if (id == kExplodeId) {
    // The row leaves the scene: no refresh of this panel afterwards.
    Explode();
    return;
  }
  SmallShapePropDlg::OnButton(id);
}

void PlantRowPropDlg::Explode() { RunExplode<ExplodePlantRowCmd>(kClassPlantRow); }

// ---- Makers.

PropDlg* MakePlantFillPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList) {
    return new PlantFillPropDlg(request.list, request.classId);
  }
  if (request.objects.empty()) return nullptr;
  return new PlantFillPropDlg(request.objects);
}

PropDlg* MakePlantRowPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList) {
    return new PlantRowPropDlg(request.list, request.classId);
  }
  if (request.objects.empty()) return nullptr;
  return new PlantRowPropDlg(request.objects);
}
