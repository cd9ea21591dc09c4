/*
 * Builds the two light panels on AccessoryPropDlg. LightPropDlg also registers a pair of help
 * topics, chosen by whether it opens over a record list or a selection, while StreetLightPropDlg
 * keeps what the base set up.
 */
#include "ui/lightpropdlg.h"

LightPropDlg::LightPropDlg(PropRecordList* list, int classId) : AccessoryPropDlg(list, classId) {
  SetHelpId(kLightListHelpId, kPhotoLightListHelpId);
}

LightPropDlg::LightPropDlg(const std::vector<Object*>& selection) : AccessoryPropDlg(selection) {
  SetHelpId(kLightSelectionHelpId, kPhotoLightSelectionHelpId);
}

LightPropDlg::~LightPropDlg() = default;

StreetLightPropDlg::StreetLightPropDlg(PropRecordList* list, int classId)
    : AccessoryPropDlg(list, classId) {}

StreetLightPropDlg::StreetLightPropDlg(const std::vector<Object*>& selection)
    : AccessoryPropDlg(selection) {}

StreetLightPropDlg::~StreetLightPropDlg() = default;
