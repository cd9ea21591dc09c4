#include "ui/ramppanel.h"

namespace {

constexpr ShapePropDlg::Ids kRampIds{.material = RampPropDlg::kMaterialId};

}  // namespace

RampPropDlg::RampPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, kRampIds, helpId) {}

RampPropDlg::RampPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, kRampIds, helpId) {}

PropDlg* MakeRampPropDlg(const PanelRequest& request) {
  const bool ownId = request.panelId == PanelRequest::kOwnPanelId;
  if (request.form == PanelRequest::Form::kList) {
    return new RampPropDlg(request.list, request.classId,
                           ownId ? RampPropDlg::kListHelpId : request.panelId);
  }
  if (request.objects.empty()) return nullptr;
  return new RampPropDlg(request.objects, ownId ? RampPropDlg::kSelectionHelpId : request.panelId);
}
