/*
 * Defines two kinds of accessory that differ mainly in the data they hand to the shared model
 * library routines. Each class has one library description, used both for the records of a placed
 * object and for the class defaults. Descriptions and default lists are built on first use and
 * then kept for the rest of the program.
 */
#include "objects/general/column.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/general/modellibrary.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

constexpr int kColumnWordId = 6435;     // "Column"
constexpr int kColumnsCategoryId = 6644;  // "Columns"
constexpr int kPanelPickerParam = 16;

// Built inside the function so that the strings are loaded at the first call, not during static
// initialization.
const ModelLibrary& ColumnLibrary() {
  static const ModelLibrary library{kClassColumn,
                                    platform::LoadString(kColumnWordId),
                                    Column::kModelFolder,
                                    Column::kDefaultModel,
                                    platform::LoadString(kColumnsCategoryId),
                                    kPanelPickerParam,
                                    Column::kSizeSliderMax,
                                    0};
  return library;
}

const ModelLibrary& PartLibrary() {
  static const ModelLibrary library{kClassPartObj,
                                    QStringLiteral("Part"),
                                    PartObj::kModelFolder,
                                    PartObj::kDefaultModel,
                                    QString(),
                                    kPanelPickerParam,
                                    PartObj::kSizeSliderMax,
                                    2};
  return library;
}

}  // namespace

// ---- Column.

Column::Column(int id, uint32_t serial) : Accessory(id, serial) {}

void Column::GetProps(PropRecordList& list) { GetModelLibraryProps(*this, list, ColumnLibrary()); }

void Column::AddToMaterialsList() {
  AddModelLine(QStringLiteral("Building"), platform::LoadString(kColumnWordId));
}

PanelRequest Column::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& Column::ClassPropList() {
  static PropRecordList list;
  // Filled only while empty: later calls return the same list, including any change made through
  // the reference.
  if (list.IsEmpty()) BuildModelLibraryDefaults(list, ColumnLibrary());
  return list;
}

// ---- PartObj.

PartObj::PartObj(int id, uint32_t serial) : Accessory(id, serial) {
  // Clears the flag that admits an object to the materials list; the class's empty
  // AddToMaterialsList adds no line either.
  SetFlags(kObjectCanListMaterials, false);
}

void PartObj::GetProps(PropRecordList& list) { GetModelLibraryProps(*this, list, PartLibrary()); }

PanelRequest PartObj::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& PartObj::ClassPropList() {
  static PropRecordList list;
  // A list of its own, so changing the defaults of parts leaves those of columns alone.
  if (list.IsEmpty()) BuildModelLibraryDefaults(list, PartLibrary());
  return list;
}

namespace {
// These objects last as long as the program. The getters below hand out their addresses, and
// callers do not own them.
CreatorColumn gColumnCreator;
CreatorPartObj gPartObjCreator;
}  // namespace

ControlCreator* GetCreatorColumn() { return &gColumnCreator; }
ControlCreator* GetCreatorPartObj() { return &gPartObjCreator; }
