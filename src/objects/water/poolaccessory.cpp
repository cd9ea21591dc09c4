/*
 * Answers the pool-specific questions an accessory is asked from a single library description. The
 * property panel and the class defaults both read that description, so folder, default model and
 * labels cannot differ between them. The materials line loads the same name string on its own. The
 * description and the defaults list are built on first use and then shared by all pool
 * accessories.
 */
#include "objects/water/poolaccessory.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/modellibrary.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kPoolAccessoryWordId = 6529;  // "Pool Accessory"
constexpr int kCategoryId = 6665;           // "Pool Accessories"
constexpr int kPanelPickerParam = 16;

// Built on the first call, so the two string lookups run then and not during static
// initialization.
const ModelLibrary& Library() {
  static const ModelLibrary library{kClassPoolAccessory,
                                    platform::LoadString(kPoolAccessoryWordId),
                                    PoolAccessory::kModelFolder,
                                    PoolAccessory::kDefaultModel,
                                    platform::LoadString(kCategoryId),
                                    kPanelPickerParam,
                                    Accessory::kSliderMax,
                                    0};
  return library;
}

}  // namespace

PoolAccessory::PoolAccessory(int id, uint32_t serial) : Accessory(id, serial) {}

void PoolAccessory::GetProps(PropRecordList& list) { GetModelLibraryProps(*this, list, Library()); }

void PoolAccessory::AddToMaterialsList() {
  AddModelLine(QStringLiteral("Pool"), platform::LoadString(kPoolAccessoryWordId));
}

PanelRequest PoolAccessory::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& PoolAccessory::ClassPropList() {
  static PropRecordList list;
  // Callers get a mutable reference, so their edits last for later calls; only an empty list is
  // filled with the defaults again.
  if (list.IsEmpty()) BuildModelLibraryDefaults(list, Library());
  return list;
}

namespace {
CreatorPoolAccessory gPoolAccessoryCreator;
}  // namespace

ControlCreator* GetCreatorPoolAccessory() { return &gPoolAccessoryCreator; }
