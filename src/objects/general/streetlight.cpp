/*
 * Sets up street lights as a class of their own on top of Light, which does the work of building
 * the records. The same library record goes into the panel and into the default list, so a change
 * to it reaches both. What is added here is the class id, the materials line and the creator.
 */
#include "objects/general/streetlight.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kStreetLightNameId = 8306;  // "Street Light"
constexpr int kCategoryId = 8105;        // "Street Lights" (library category)
constexpr int kRoadCategoryId = 7238;    // "Road" (materials list)
constexpr int kItemId = 8206;            // "Street Light" (materials list)

const Light::Library kLibrary{StreetLight::kPropStreetTitle, kStreetLightNameId,
                              StreetLight::kModelFolder, kCategoryId, kClassStreetLight};

}  // namespace

StreetLight::StreetLight(int id, uint32_t serial) : Light(id, serial) {}

// Light's helper takes the library as an argument, so this override needs no row handling of its
// own.
void StreetLight::GetProps(PropRecordList& list) { GetLibraryProps(list, kLibrary); }

void StreetLight::AddToMaterialsList() { AddModelLine(kRoadCategoryId, kItemId); }

PanelRequest StreetLight::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& StreetLight::ClassPropList() {
  static PropRecordList list;
  // The default model enters here, not through the library record, so the panel does not receive
  // it.
  if (list.IsEmpty()) BuildLibraryDefaults(list, kLibrary, kDefaultModel);
  return list;
}

namespace {
CreatorStreetLight gStreetLightCreator;
}  // namespace

ControlCreator* GetCreatorStreetLight() { return &gStreetLightCreator; }
