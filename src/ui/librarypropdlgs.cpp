/*
 * Gives the four library panels their constructors, which hand their arguments unchanged to
 * AccessoryPropDlg and add no state or behaviour of their own. A panel opens either over a list of
 * property records with a class id or over a selection of objects, and the base does the rest.
 */
#include "ui/librarypropdlgs.h"

ColumnPropDlg::ColumnPropDlg(PropRecordList* list, int classId) : AccessoryPropDlg(list, classId) {}
ColumnPropDlg::ColumnPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {}
ColumnPropDlg::~ColumnPropDlg() = default;

PartPropDlg::PartPropDlg(PropRecordList* list, int classId) : AccessoryPropDlg(list, classId) {}
PartPropDlg::PartPropDlg(const std::vector<Object*>& selection) : AccessoryPropDlg(selection) {}
PartPropDlg::~PartPropDlg() = default;

PoolAccessoryPropDlg::PoolAccessoryPropDlg(PropRecordList* list, int classId)
    : AccessoryPropDlg(list, classId) {}
PoolAccessoryPropDlg::PoolAccessoryPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {}
PoolAccessoryPropDlg::~PoolAccessoryPropDlg() = default;

RockPropDlg::RockPropDlg(PropRecordList* list, int classId) : AccessoryPropDlg(list, classId) {}
RockPropDlg::RockPropDlg(const std::vector<Object*>& selection) : AccessoryPropDlg(selection) {}
RockPropDlg::~RockPropDlg() = default;
