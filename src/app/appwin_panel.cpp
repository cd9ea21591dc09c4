// The main frame's property panel: replacing it, the makers of the panels
// that the scene's requests name, and what the scene asks of it each frame.

#include <QRect>
#include <memory>

#include "app/appwin.h"
#include "core/boxpanel.h"
#include "core/panelrequest.h"
#include "core/selectdeletecmds.h"
#include "ui/framecommands.h"
#include "ui/panelregistry.h"
#include "ui/pickerdialogs.h"
#include "ui/plantsearchdlgs.h"
#include "ui/previewwnd.h"
#include "ui/propdlg.h"
#include "ui/smallpanels.h"

namespace {

PanelMaker gPreviousBoxMaker = nullptr;
std::unique_ptr<PlantSelection> gPlantSelection;
PlantSelection* gPreviousPlantSelection = nullptr;

// The box panel until the box type has a panel window of its own: the
// generic panel over the box data, answering the box panel's id as its help
// topic. As the add-box tool's options it edits the tool's list in place
// (id 699 unless the tool names its own); over selected boxes it shows them
// (id 700).
PropDlg* MakeBoxPanel(const PanelRequest& request) {
  const bool ownId = request.panelId == PanelRequest::kOwnPanelId;
  if (request.form == PanelRequest::Form::kList) {
    PanelRequest options = request;
    if (ownId) options.panelId = BoxPanelData::kToolPanelId;
    return MakeGenericPropDlg(options);
  }
  const BoxPanelData data = BoxPanelData::ForSelection(
      request.objects, ownId ? BoxPanelData::kSelectionPanelId : request.panelId);
  if (data.GetSelection().empty()) return nullptr;
  return MakeGenericPropDlg(
      PanelRequest::ForSelection(kClassBoxObj, data.GetSelection(), data.GetPanelId()));
}

}  // namespace

void AppWin::InstallPanelMakers() {
  gPreviousBoxMaker = SetPanelMaker(kClassBoxObj, &MakeBoxPanel);
  InstallSmallPanelMakers();
  // Panels and their controls hand their commands to this frame.
  SetFrameCommandSink([this](int commandId) { SendCommand(commandId); });
  // The material options' "Edit using Picture Editor..." goes through it.
  SetPictureEditFunction(
      [this](const QString& picture, bool symbol) { return EditPicture(picture, symbol); });
  // The wizards' style windows browse their style folder in the library;
  // the styles' class id keeps the browser's memory apart for each kind.
  WizardStyleWindow::SetContextBrowseFunction([this](const QString& folder, const QString& title,
                                                     const QString& current, int contextId) {
    LibraryBrowseRequest request;
    request.kinds = {8};
    request.folders = QStringList{folder};
    request.current = current;
    request.label = title;
    request.context = contextId;
    QString chosen;
    return GetPickerDialogs()->BrowseLibrary(this, request, chosen) ? chosen : QString();
  });
  // Select Plants asks for its criteria through the plant select dialog.
  gPlantSelection = std::make_unique<DialogPlantSelection>(this);
  gPreviousPlantSelection = SetPlantSelection(gPlantSelection.get());
}

void AppWin::RemovePanelMakers() {
  if (GetPlantSelection() == gPlantSelection.get()) SetPlantSelection(gPreviousPlantSelection);
  gPreviousPlantSelection = nullptr;
  gPlantSelection.reset();
  WizardStyleWindow::SetContextBrowseFunction(nullptr);
  SetPictureEditFunction(nullptr);
  SetFrameCommandSink(nullptr);
  RemoveSmallPanelMakers();
  SetPanelMaker(kClassBoxObj, gPreviousBoxMaker);
  gPreviousBoxMaker = nullptr;
}

void AppWin::ShowPanel(const PanelRequest& request) { ShowPropDlg(MakePropDlg(request)); }

void AppWin::ShowPropDlg(PropDlg* panel) {
  // Asked for none while the panel is empty already: keep it.
  if (!panel && propDlg_ && propDlg_->IsEmpty()) return;

  QRect oldRect;
  const bool hadPanel = propDlg_ != nullptr;
  if (panel && hadPanel) oldRect = propDlg_->geometry();
  // The frame never sees a panel being destroyed: the pointer is cleared
  // first (deleting a child reaches the frame's layout).
  PropDlg* old = propDlg_;
  propDlg_ = nullptr;
  delete old;
  propDlg_ = panel ? panel : new PropDlg(nullptr, 0);
  propDlg_->Create(client_);
  propDlg_->setObjectName(QStringLiteral("PropertyPanel"));

  if (!barsVisible_) return;
  if (!oldRect.isValid()) {
    LayoutBars();
    propDlg_->show();
    return;
  }
  // The new panel takes the old one's place exactly, so that nothing else
  // moves.
  propDlg_->setGeometry(oldRect);
  propDlg_->show();
  propDlg_->update();
}

int AppWin::GetPanelClassId() const {
  // Only a panel over a selection takes a new selection of its class.
  return propDlg_ && !propDlg_->IsListForm() ? propDlg_->GetClassId() : 0;
}

bool AppWin::IsPanelBusy() const { return propDlg_ && propDlg_->IsBusy(); }

int AppWin::GetPanelHelpId() const {
  // An empty panel names no topic: the general help opens.
  return propDlg_ && !propDlg_->IsEmpty() ? propDlg_->GetHelpId() : 0;
}

void AppWin::SetPanelObjects(const std::vector<Object*>& objects) {
  if (propDlg_) propDlg_->SetProps(objects);
}

void AppWin::RefreshPanelValues() {
  if (propDlg_) propDlg_->RefreshValues();
}
