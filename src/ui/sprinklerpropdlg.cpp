/*
 * Ties the panel's two forms, property list and selection, to SmallPropDlg, each under its own
 * help id.
 */
#include "ui/sprinklerpropdlg.h"

SprinklerHeadPropDlg::SprinklerHeadPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {}

SprinklerHeadPropDlg::SprinklerHeadPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {}

SprinklerHeadPropDlg::~SprinklerHeadPropDlg() = default;
