/*
 * Builds the fountain panel from a record list or from a selection, each with its own help topic.
 */
#include "ui/fountainpropdlg.h"

FountainPropDlg::FountainPropDlg(PropRecordList* list, int classId)
    : AccessoryPropDlg(list, classId) {
  SetHelpId(kFountainListHelpId);
}

FountainPropDlg::FountainPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {
  SetHelpId(kFountainSelectionHelpId);
}

FountainPropDlg::~FountainPropDlg() = default;
