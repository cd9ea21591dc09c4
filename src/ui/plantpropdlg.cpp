/*
 * Decides which rows of the plant panel show and, in the photo edition's list form, keeps the
 * plant defaults of the chosen model in step with edits. UpdateValues is the centre: it asks
 * ShowsPictureRows about the selection or the chosen model, sets the rows' visibility and lays the
 * panel out again if something changed. Tab clicks come back to it through OnButton. Edits pass
 * through OnControl, which may replace the text, stores the model's default and then hands over to
 * the accessory panel. Some row ids mean different things in the two editions, so the edition is
 * tested before such an id is used.
 */
#include "ui/plantpropdlg.h"

#include "core/proprecord.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "ui/checkbox.h"
#include "ui/framecommands.h"
#include "ui/plantsizedlg.h"
#include "ui/tabbar.h"
#include "ui/uibuttons.h"
#include "ui/uicontrol.h"
#include "ui/uilists.h"
#include "util/edition.h"
#include "util/paths.h"

namespace {

// Shows or hides a row; true when its visibility changed.
bool ShowRow(UIControl* row, bool visible) {
  // IsHidden() differing from the wanted visibility means the row is already right: a hidden row
  // (true) that should be hidden (visible is false) needs no change. Null is accepted because
  // FindControl may not find the row, and a row hidden for good is never brought back.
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
      // One object that is not a picture plant is enough to hide the picture rows for the whole
      // selection.
      if (!plant || !plant->IsPicturePlant()) return false;
    }
    return true;
  }
  // Reached in the list form and also with an empty selection; the type of the chosen model's file
  // then decides.
  const PropRecordList* list = GetRecordList();
  if (!list || list->Find(kModelId) < 0) return false;
  return GetFileType(list->GetString(kModelId, QString())) == kFilePicture;
}

void PlantPropDlg::UpdateValues() {
  // The base class goes first, because the visibility rules below read the record list, the
  // current tab and the default-symbol switch.
  AccessoryPropDlg::UpdateValues();
  const bool pictures = ShowsPictureRows();
  const std::vector<Object*>& selection = GetSelection();
  const bool onePlant = !IsListForm() && selection.size() == 1 &&
                        dynamic_cast<const Plant*>(selection.front()) != nullptr;
  bool changed = false;
  // The |= operator still calls ShowRow when changed is already true; a short-circuiting || would
  // leave later rows untouched.
  changed |= ShowRow(FindControl(CreateCustomId()), onePlant);
  if (IsPhotoEdition() && FindControl(kTabsId)) {
    changed |= ShowRowsOfTab(pictures);
  } else {
    for (int32_t id : {kModelId, kElevationId, kNoLimitsId}) {
      changed |= ShowRow(FindControl(id), true);
    }
    for (int32_t id : {kTiltId, kFacingId, kFlipHorizId, kFlipVertId}) {
      changed |= ShowRow(FindControl(id), pictures);
    }
  }
  // Laying out is needed only when a row appeared or went, and not while the panel itself is
  // hidden.
  if (changed && isVisible()) Layout();
}

bool PlantPropDlg::ShowRowsOfTab(bool pictures) {
  auto* tabs = dynamic_cast<UITabBar*>(FindControl(kTabsId));
  const bool symbolTab = tabs && tabs->GetTabBar() && tabs->GetTabBar()->GetCurSel() == kSymbolTab;
  // A symbol of its own is picked only without the default one.
  auto* useDefault = dynamic_cast<UICheckbox*>(FindControl(kUseDefaultSymbolId));
  // A missing check box counts as not having an own symbol, which leaves the symbol row disabled.
  const bool ownSymbol = useDefault && useDefault->GetState() == Checkbox::kUnchecked;
  EnableControls(ownSymbol && symbolTab, kSymbolId, kSymbolId);
  bool changed = false;
  for (int32_t id : {kModelId, kElevationId, kNoLimitsId}) {
    changed |= ShowRow(FindControl(id), !symbolTab);
  }
  for (int32_t id : {kTiltId, kFacingId, kFlipHorizId, kFlipVertId}) {
    // Picture rows need both conditions: on the symbol tab they stay hidden even for pictures.
    changed |= ShowRow(FindControl(id), !symbolTab && pictures);
  }
  for (int32_t id : {kUseDefaultSymbolId, kSymbolId, kSymbolScaleId, kSymbolTransparencyId,
                     kSymbolWidthId}) {
    changed |= ShowRow(FindControl(id), symbolTab);
  }
  return changed;
}

bool PlantPropDlg::Create(QWidget* frame) {
  if (!AccessoryPropDlg::Create(frame)) return false;
  if (IsPhotoEdition() && IsListForm()) {
    // The defaults go into the rows before UpdateValues, which reads the default-symbol switch to
    // enable or disable the symbol row. Both need the rows that the base class has just created.
    ShowModelDefaults(OptionsModel());
    UpdateValues();
  }
  return true;
}

QString PlantPropDlg::OptionsModel() const {
  const PropRecordList* list = GetRecordList();
  return list ? list->GetString(kModelId, QString()) : QString();
}

void PlantPropDlg::ShowModelDefaults(const QString& model) {
  const PlantDefaults& defaults = GetPlantDefaults();
  SetValue(kSizeId, defaults.GetSize(model));
  SetValue(kKeyId, defaults.GetKey(model));
  SetValue(kSymbolId, MakePathRelative(defaults.GetSymbol(model)));
  // The switch travels as text, "1" or "0", which StoreModelDefault reads back as a number.
  SetValue(kUseDefaultSymbolId,
           defaults.GetUseDefaultSymbol(model) ? QStringLiteral("1") : QStringLiteral("0"));
}

void PlantPropDlg::StoreModelDefault(int32_t id, const QString& text) {
  PlantDefaults& defaults = GetPlantDefaults();
  // Read before the base class handles the edit, as OnControl stores first. When the model itself
  // changes, the new one is therefore taken from the text below.
  const QString model = OptionsModel();
  // One line feed stands for an empty key or size, as in the plant.
  const QString value = text == QStringLiteral("\n") ? QString() : text;
  switch (id) {
    case kModelId:
      ShowModelDefaults(text);
      break;
    case kKeyId:
      defaults.SetKey(model, value);
      break;
    case kSizeId:
      defaults.SetSize(model, value);
      break;
    case kSymbolId:
      defaults.SetSymbol(model, MakePathRelative(text));
      // Picking a symbol implies not using the default one, so the switch is turned off both in
      // the stored defaults and in its row.
      defaults.SetUseDefaultSymbol(model, 0);
      SetValue(kUseDefaultSymbolId, QStringLiteral("0"));
      break;
    case kUseDefaultSymbolId: {
      // Text that is not a number reads as 0 and so counts as off.
      const bool on = text.trimmed().toInt() > 0;
      defaults.SetUseDefaultSymbol(model, on ? 1 : 0);
      // Switching on leaves the stored symbol alone, so switching off later brings the same one
      // back.
      if (!on) {
        // The model's own symbol shows, the general plant symbol without one.
        QString symbol = defaults.GetSymbol(model);
        if (symbol.isEmpty()) symbol = QString::fromLatin1(Plant::kGenericSymbol);
        defaults.SetSymbol(model, symbol);
        SetValue(kSymbolId, symbol);
      }
      break;
    }
    default:
      break;
  }
}

void PlantPropDlg::OnControl(int32_t id, const QString& text, bool final) {
  // Changes made while the panel is being built are not the user's and must not end up in the
  // model's defaults.
  if (!IsPhotoEdition() || IsBuilding()) {
    AccessoryPropDlg::OnControl(id, text, final);
    return;
  }
  QString edited = text;
  // A false result drops the edit altogether, and neither the defaults nor the plants see it.
  // Otherwise the text may have been replaced, so the code below uses edited, not text.
  if (id == kSizeId && !ResolvePlantCustomSize(*this, kSizeId, edited)) return;
  // Interim edits still reach the base class but are not kept as defaults.
  if (IsListForm() && final) StoreModelDefault(id, edited);
  AccessoryPropDlg::OnControl(id, edited, final);
}

int32_t PlantPropDlg::CreateCustomId() {
  return IsPhotoEdition() ? kPhotoCreateCustomId : kCreateCustomId;
}

void PlantPropDlg::OnButton(int32_t id) {
  // Going through CreateCustomId() matters: 33 is the button in one edition but the legend key's
  // row in the photo edition, where the button is 41.
  if (id == CreateCustomId()) {
    PostFrameCommand(kCreateCustomCommand);
    return;
  }
  if (IsPhotoEdition() && id == kTabsId) {
    // Only which rows show changes.
    UpdateValues();
    return;
  }
  AccessoryPropDlg::OnButton(id);
}
