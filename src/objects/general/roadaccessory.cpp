/*
 * Gives an accessory its own class identity, panel, default list and materials line, leaving the
 * rest to Accessory. One library record holds the title, folder and category, and both the panel
 * and the default list are built from it, so the two agree. The creator object at the end is how
 * the class is handed out.
 */
#include "objects/general/roadaccessory.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "objects/builders/modellibrary.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kRoadAccessoryNameId = 8307;  // "Road Accessory"
constexpr int kCategoryId = 8106;           // "Road Accessories" (library category)
constexpr int kRoadCategoryId = 7238;       // "Road" (materials list)
constexpr int kItemId = 8207;               // "Road Accessory" (materials list)

const modellibrary::Library kLibrary{RoadAccessory::kPropRoadTitle, kRoadAccessoryNameId,
                            RoadAccessory::kModelFolder, kCategoryId, kClassRoadAccessory};

}  // namespace

RoadAccessory::RoadAccessory(int id, uint32_t serial) : Accessory(id, serial) {}

void RoadAccessory::GetProps(PropRecordList& list) {
  // The callback names Accessory's version; a plain GetProps call would come back to this override
  // and never end.
  modellibrary::PanelRecords(list, kLibrary, GetModelName(),
                             [this](PropRecordList& rows) { Accessory::GetProps(rows); });
}

void RoadAccessory::AddToMaterialsList() { AddModelLine(kRoadCategoryId, kItemId); }

PanelRequest RoadAccessory::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& RoadAccessory::ClassPropList() {
  static PropRecordList list;
  // The static list lasts for the whole run, and if it has been emptied it is filled again on the
  // next call.
  if (list.IsEmpty()) {
    modellibrary::DefaultRecords(list, kLibrary, Accessory::ClassPropList(),
                                 Accessory::kPropTitle, kDefaultModel);
  }
  return list;
}

namespace {
CreatorRoadAccessory gRoadAccessoryCreator;
}  // namespace

// Hands out the address of a static object, so the caller must not delete it.
ControlCreator* GetCreatorRoadAccessory() { return &gRoadAccessoryCreator; }
