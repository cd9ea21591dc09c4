/*
 * Chooses and builds the property panel for a request. MakePropDlg answers the empty and mixed
 * forms itself, then looks up the request's kind in the one map that SetPanelMaker edits, and
 * falls back to MakeGenericPropDlg.
 */
#include "ui/panelregistry.h"

#include <map>

#include "ui/propdlg.h"

namespace {

// The map is built on first use, so makers can be registered even during static initialization.
std::map<int, PanelMaker>& Makers() {
  static std::map<int, PanelMaker> makers;
  return makers;
}

}  // namespace

PanelMaker SetPanelMaker(int kind, PanelMaker maker) {
  std::map<int, PanelMaker>& makers = Makers();
  const auto found = makers.find(kind);
  // Copied out first, since the assignment or erase below destroys the stored value.
  PanelMaker previous = found == makers.end() ? nullptr : found->second;
  if (maker)
    makers[kind] = maker;
  else if (found != makers.end())
    makers.erase(found);
  return previous;
}

PropDlg* MakeGenericPropDlg(const PanelRequest& request) {
  PropDlg* panel = nullptr;
  if (request.form == PanelRequest::Form::kList) {
    panel = new PropDlg(request.list, request.classId);
  } else if (request.form == PanelRequest::Form::kSelection && !request.objects.empty()) {
    panel = PropDlg::PropDlgForSelection(request.objects);
  }
  if (panel && request.panelId != PanelRequest::kOwnPanelId) panel->SetGivenHelpId(request.panelId);
  return panel;
}

PropDlg* MakePropDlg(const PanelRequest& request) {
  switch (request.form) {
    case PanelRequest::Form::kEmpty:
      return new PropDlg(nullptr, 0);
    case PanelRequest::Form::kMixed:
      return new MultiPropDlg();
    case PanelRequest::Form::kList:
    case PanelRequest::Form::kSelection:
      break;
  }
  const std::map<int, PanelMaker>& makers = Makers();
  const auto found = makers.find(request.kind);
  // A registered maker's answer is final: its null does not fall back to the generic panel.
  if (found != makers.end()) return found->second(request);
  return MakeGenericPropDlg(request);
}
