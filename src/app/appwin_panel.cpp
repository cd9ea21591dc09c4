// The main frame's property panel: replacing it, and what the scene asks
// of it each frame.

#include <QRect>

#include "app/appwin.h"
#include "core/boxpanel.h"
#include "core/object.h"
#include "ui/propdlg.h"

namespace {

GenericPropDlgMaker gPreviousGenericMaker = nullptr;
BoxPropDlgMaker gPreviousBoxMaker = nullptr;

// The panel of selected boxes until the box type has its own panel: the
// plain selection panel answering the box panel's help topic.
class BoxSelectionPropDlg : public PropDlg {
 public:
  BoxSelectionPropDlg(const std::vector<Object*>& selection, int helpId)
      : PropDlg(selection), helpId_(helpId) {}
  int GetHelpId() const override { return helpId_; }

 private:
  int helpId_;
};

PropDlg* MakeSelectionPanel(const std::vector<Object*>& selection) {
  if (selection.empty()) return nullptr;
  return PropDlg::PropDlgForSelection(selection);
}

PropDlg* MakeBoxPanel(const BoxPanelData& data) {
  // The add-box tool's options panel comes with the tool.
  if (data.GetSelection().empty()) return nullptr;
  return new BoxSelectionPropDlg(data.GetSelection(), data.GetPanelId());
}

}  // namespace

void AppWin::InstallPanelMakers() {
  gPreviousGenericMaker = SetGenericPropDlgMaker(&MakeSelectionPanel);
  gPreviousBoxMaker = SetBoxPropDlgMaker(&MakeBoxPanel);
}

void AppWin::RemovePanelMakers() {
  SetGenericPropDlgMaker(gPreviousGenericMaker);
  SetBoxPropDlgMaker(gPreviousBoxMaker);
  gPreviousGenericMaker = nullptr;
  gPreviousBoxMaker = nullptr;
}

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

PropDlg* AppWin::MakeEmptyPanel() { return new PropDlg(nullptr, 0); }

PropDlg* AppWin::MakeMixedPanel(const std::vector<Object*>&) { return new MultiPropDlg(); }
