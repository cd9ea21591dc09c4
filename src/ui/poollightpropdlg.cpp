/*
 * Both constructors hand their rows or objects to the accessory panel, then set the help topic for
 * that form.
 */
#include "ui/poollightpropdlg.h"

PoolLightPropDlg::PoolLightPropDlg(PropRecordList* list, int classId)
    : AccessoryPropDlg(list, classId) {
  SetHelpId(kPoolLightListHelpId);
}

PoolLightPropDlg::PoolLightPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {
  SetHelpId(kPoolLightSelectionHelpId);
}

PoolLightPropDlg::~PoolLightPropDlg() = default;
