/*
 * Forwards both forms, list and selection, to the accessory panel and adds no behaviour of its
 * own.
 */
#include "ui/roadaccessorypropdlg.h"

RoadAccessoryPropDlg::RoadAccessoryPropDlg(PropRecordList* list, int classId)
    : AccessoryPropDlg(list, classId) {}

RoadAccessoryPropDlg::RoadAccessoryPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {}

RoadAccessoryPropDlg::~RoadAccessoryPropDlg() = default;
