/*
 * Gives each panel its own help topics: the jet's constructors hand theirs to SmallPropDlg, while
 * the waterfall's set theirs with SetHelpId in the constructor body, once the AccessoryPropDlg
 * part is built.
 */
#include "ui/waterfallpropdlgs.h"

WaterfallPropDlg::WaterfallPropDlg(PropRecordList* list, int classId)
    : AccessoryPropDlg(list, classId) {
  SetHelpId(kWaterfallListHelpId);
}

WaterfallPropDlg::WaterfallPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {
  SetHelpId(kWaterfallSelectionHelpId);
}

WaterfallPropDlg::~WaterfallPropDlg() = default;

JumpingJetPropDlg::JumpingJetPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {}

JumpingJetPropDlg::JumpingJetPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {}

JumpingJetPropDlg::~JumpingJetPropDlg() = default;
