#include "objects/general/streetlight.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"
#include "util/strings.h"
#include "util/units.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;      // "Edit %s"
constexpr int kAddFormatId = 6438;       // "Add %s"
constexpr int kStreetLightNameId = 8306;  // "Street Light"
constexpr int kModelLabelId = 6329;      // "Model"
constexpr int kCategoryId = 8105;        // "Street Lights" (library category)
constexpr int kRoadCategoryId = 7238;    // "Road" (materials list)
constexpr int kItemId = 8206;            // "Street Light" (materials list)

constexpr int kPanelPickerParam = 16;
constexpr int kDefaultsPickerParam = 0;

PropRecord ModelPicker(const QString& value, int param) {
  return PropRecord::InitPicker(Accessory::kPropModel, value, kUIModel,
                                platform::LoadString(kModelLabelId),
                                QString::fromLatin1(StreetLight::kModelFolder),
                                platform::LoadString(kCategoryId), kClassStreetLight, param);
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

StreetLight::StreetLight(int id, uint32_t serial) : Light(id, serial) {}

void StreetLight::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropStreetTitle,
                        FormatStringResource(kEditFormatId, kStreetLightNameId), kUITitle,
                        QString(), QString()));
  }
  PropRecordList light;
  for (const PropRecord& record : list.Records()) light.Add(record);
  Light::GetProps(light);
  list.Clear();
  AppendWithPicker(list, light.Records(), 0, ModelPicker(GetModelName(), kPanelPickerParam));
}

void StreetLight::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString source;
  if (HasLiveModel()) source = GetAccessoryModelMaker()->GetFileName(*GetModel());
  scene->AddToMaterialsList(kRoadCategoryId, kItemId, source, 1.0f,
                            static_cast<int>(ValueKind::Number), 0);
}

PanelRequest StreetLight::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

PropRecordList& StreetLight::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropStreetTitle,
                        FormatStringResource(kAddFormatId, kStreetLightNameId), kUITitle,
                        QString(), QString()));
    // The light's defaults after their title.
    const std::vector<PropRecord>& base = Light::ClassPropList().Records();
    const size_t first = !base.empty() && base.front().id == Light::kPropLightTitle ? 1 : 0;
    AppendWithPicker(list, base, first,
                     ModelPicker(QString::fromLatin1(kDefaultModel), kDefaultsPickerParam));
  }
  return list;
}

void CreatorStreetLight::BuildPropList() {
  RegisterDefaultProps(kClassStreetLight, &StreetLight::ClassPropList());
}

namespace {
CreatorStreetLight gStreetLightCreator;
}  // namespace

ControlCreator* GetCreatorStreetLight() { return &gStreetLightCreator; }
