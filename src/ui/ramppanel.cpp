#include "ui/ramppanel.h"

namespace {

constexpr ShapePropDlg::Ids kRampIds{.material = RampPropDlg::kMaterialId};

}  // namespace

RampPropDlg::RampPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, kRampIds, helpId) {}

RampPropDlg::RampPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, kRampIds, helpId) {}

PropDlg* MakeRampPropDlg(const PanelRequest& request) {
  RampPropDlg* panel = nullptr;
  if (request.form == PanelRequest::Form::kList) {
    panel = new RampPropDlg(request.list, request.classId, RampPropDlg::kListHelpId);
  } else if (!request.objects.empty()) {
    panel = new RampPropDlg(request.objects, RampPropDlg::kSelectionHelpId);
  }
  // A topic named by the request replaces the ramp's own.
  if (panel && request.panelId != PanelRequest::kOwnPanelId) {
    panel->SetGivenHelpId(request.panelId);
  }
  return panel;
}
