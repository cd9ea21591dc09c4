#include "objects/general/roadaccessory.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;       // "Edit %s"
constexpr int kAddFormatId = 6438;        // "Add %s"
constexpr int kRoadAccessoryNameId = 8307;  // "Road Accessory"
constexpr int kModelLabelId = 6329;       // "Model"
constexpr int kCategoryId = 8106;         // "Road Accessories" (library category)
constexpr int kRoadCategoryId = 7238;     // "Road" (materials list)
constexpr int kItemId = 8207;             // "Road Accessory" (materials list)

// The picker's options value that offers "Edit Materials..." in the
// panel; the default list's picker offers no options.
constexpr int kPanelPickerParam = 16;
constexpr int kDefaultsPickerParam = 0;

PropRecord ModelPicker(const QString& value, int param) {
  return PropRecord::InitPicker(Accessory::kPropModel, value, kUIModel,
                                platform::LoadString(kModelLabelId),
                                QString::fromLatin1(RoadAccessory::kModelFolder),
                                platform::LoadString(kCategoryId), kClassRoadAccessory, param);
}

// Copies the records from `first` on into the list, the model record
// replaced by the picker.
void AppendWithPicker(PropRecordList& list, const std::vector<PropRecord>& records, size_t first,
                      const PropRecord& picker) {
  for (size_t i = first; i < records.size(); ++i) {
    list.Add(records[i].id == Accessory::kPropModel ? picker : records[i]);
  }
}

}  // namespace

RoadAccessory::RoadAccessory(int id, uint32_t serial) : Accessory(id, serial) {}

void RoadAccessory::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropRoadTitle,
                        FormatStringResource(kEditFormatId, kRoadAccessoryNameId), kUITitle,
                        QString(), QString()));
  }
  // The accessory's records (the list is not empty: they come without the
  // accessory's own title), then the model row swapped for our picker.
  PropRecordList accessory;
  for (const PropRecord& record : list.Records()) accessory.Add(record);
  Accessory::GetProps(accessory);
  list.Clear();
  AppendWithPicker(list, accessory.Records(), 0, ModelPicker(GetModelName(), kPanelPickerParam));
}

void RoadAccessory::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString source;
  if (HasLiveModel()) source = GetMaker<AccessoryModelMaker>()->GetFileName(*GetModel());
  scene->Materials().AddToMaterialsList(kRoadCategoryId, kItemId, source, 1.0f,
                                        static_cast<int>(ValueKind::Number), 0);
}

PanelRequest RoadAccessory::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& RoadAccessory::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropRoadTitle, FormatStringResource(kAddFormatId, kRoadAccessoryNameId),
                        kUITitle, QString(), QString()));
    // The accessory's defaults after their title.
    const std::vector<PropRecord>& base = Accessory::ClassPropList().Records();
    const size_t first = !base.empty() && base.front().id == Accessory::kPropTitle ? 1 : 0;
    AppendWithPicker(list, base, first,
                     ModelPicker(QString::fromLatin1(kDefaultModel), kDefaultsPickerParam));
  }
  return list;
}

void CreatorRoadAccessory::BuildPropList() {
  RegisterDefaultProps(kClassRoadAccessory, &RoadAccessory::ClassPropList());
}

namespace {
CreatorRoadAccessory gRoadAccessoryCreator;
}  // namespace

ControlCreator* GetCreatorRoadAccessory() { return &gRoadAccessoryCreator; }
