/*
 * Puts a lamp on top of a wall object: the base class handles placement, model and symbol, while
 * the lamp's values are served by one property table that also loads, saves and lists them. A
 * changed value that affects the light runs the table's callback, which takes the model again
 * through SetModel and so has the effects made with the new settings. SetMatrix instead re-reads
 * the lamp records that the plan drawing uses. Both paths ask the registered effects service and
 * skip that step when there is no service or no model.
 */
#include "objects/buildings/buildinglight.h"

#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/strings.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;
constexpr int kAddFormatId = 6438;
constexpr int kLightNameId = 6432;
constexpr int kModelId = 6329;
constexpr int kLightsCategoryId = 6619;
constexpr int kBuildingCategoryId = 6064;

QString Text(int id) { return platform::LoadString(id); }

const QString& LightFolder() {
  static const QString folder = QStringLiteral("data\\building\\light\\");
  return folder;
}

// Shared by the edit panel and the add tool, so both offer the same folder and category; only the
// path and the last parameter differ.
PropRecord ModelPicker(const QString& path, int param) {
  return PropRecord::InitPicker(WallObject::kPropModel, path, kUIModel, Text(kModelId),
                                LightFolder(), Text(kLightsCategoryId), kClassBuildingLight,
                                param);
}

}  // namespace

BuildingLight::BuildingLight(int id, uint32_t serial) : WallObject(id, serial) {
  SetSizeLimits(kMinLightSize, kMaxLightSize);
}

LightSettings BuildingLight::GetLightSettings() const { return MakeLightSettings(); }

// ---- The model and its lamps.

void BuildingLight::RefreshLightRecords() {
  // Cleared before the checks, so a light without a model or service ends with no records instead
  // of keeping those of an earlier placement.
  lightRecords_.clear();
  Model* model = GetModel();
  if (LightEffectsService* effects = GetLightEffectsService(); effects && model)
    effects->CollectLights(*model, lightRecords_);
}

void BuildingLight::SetMatrix(const Matrix4& matrix) {
  // The base goes first, so the records are collected from the model after the new placement has
  // been applied.
  WallObject::SetMatrix(matrix);
  RefreshLightRecords();
}

void BuildingLight::SetModel(const QString& path, const Matrix4& matrix) {
  WallObject::SetModel(path, matrix);
  // Fetched after the base call, because that call may have changed which model the light holds.
  Model* model = GetModel();
  if (LightEffectsService* effects = GetLightEffectsService(); effects && model)
    effects->CreateLightEffects(*this, *model, GetLightSettings());
}

void BuildingLight::Rebuild() { SetModel(GetPath(), GetMatrix()); }

QString BuildingLight::GetSymbolName(const QString& requested) {
  return requested.isEmpty() ? QString::fromLatin1(kSymbolName) : requested;
}

void BuildingLight::InitAt(const Point3& position, const PropRecordList& defaults) {
  // The lamp settings go in before Setup, so that any effects made during Setup already use them.
  Props().ApplyDefaults(*this, defaults);
  Setup(defaults.GetString(kDefaultModelRecord, QString()), position,
        defaults.GetFloat(kDefaultElevationRecord, 0.0f));
  if (GetPlanSymbol()) LoadSymbol(defaults.GetString(kDefaultSymbolRecord, QString()));
}

// ---- Drawing and the materials list.

void BuildingLight::DrawPlanOutline(RenderContext& context) {
  WallObject::DrawPlanOutline(context);
  DrawInfluence(context, lightRecords_, IsSelected());
}

void BuildingLight::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString name;
  GetAssetName(name);
  scene->Materials().AddToMaterialsList(kBuildingCategoryId, kLightNameId, name, 1.0f, 0, 0);
}

// ---- Properties.

const PropTable<BuildingLight>& BuildingLight::Props() {
  // Built on the first call and shared by every light, which is why the callback receives the
  // light to rebuild as an argument.
  static const PropTable<BuildingLight> table(
      LampRows<BuildingLight>("LightColor", kVersion,
                              [](BuildingLight& light) { light.Rebuild(); }),
      LampFile("LightColor", kVersion));
  return table;
}

void BuildingLight::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The table is asked first; only an id it turns down reaches the wall object, and only then are
  // the blocks passed on.
  if (!Props().Set(*this, propertyId, text)) WallObject::SetProp(propertyId, text, blocks);
}

void BuildingLight::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) WallObject::GetProp(propertyId, out, blocks);
}

void BuildingLight::GetProps(PropRecordList& list) {
  // The light's own title stands in place of the wall object's.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropLightTitle, FormatStringResource(kEditFormatId, kLightNameId),
                        kUITitle, QString(), QString()));
  }
  AddRecords(list);
  list.Add(ModelPicker(GetPath(), 8));
  Props().AddRecords(*this, list);
}

PropRecordList& BuildingLight::ClassPropList() {
  // One list per edition, index 1 for the photo edition, each filled the first time it is asked
  // for.
  static PropRecordList lists[2];
  auto& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropLightTitle, FormatStringResource(kAddFormatId, kLightNameId),
                        kUITitle, QString(), QString()));
    const PropRecordList& base = WallObject::ClassPropList();
    // Starts at 1 because the light's own title already stands in for the base's record 0: a base
    // list of 5 records adds 4.
    for (int i = 1; i < base.Count(); ++i) list.Add(base.At(i));
    // Must follow the loop, which brings in the elevation record whose value is replaced here.
    list.SetValue(kPropElevation, PropFloatText(kDefaultElevation));
    list.Add(ModelPicker(QString::fromLatin1(kDefaultModel), 0));
    if (IsPhotoEdition()) list.SetValue(kPropSymbol, QString::fromLatin1(kSymbolName));
    Props().AddDefaultRecords(list);
  }
  return list;
}

// ---- Keys.

void BuildingLight::Save(PersistStream& stream) {
  // Lamp keys come before the wall object's keys, the order in which Load reads them.
  Props().Save(*this, stream);
  WallObject::Save(stream);
}

void BuildingLight::Load(PersistStream& stream) {
  // Older lights named their strength; the fixture decides it now.
  if (Props().Load(*this, stream) < kVersion) {
    // Read and dropped: a file of version 99 passes through here, one of version 100 does not.
    int32_t wattage = 0;
    stream.ReadInt("Wattage", wattage, 0);
  }
  WallObject::Load(stream);
}

// ---- The creator.

void CreatorBuildingLight::BuildPropList() {
  // The wall object's list first: the light's is built on it.
  GetCreatorWallObject()->BuildPropList();
  RegisterDefaultProps(kClassBuildingLight, &BuildingLight::ClassPropList());
}

// The single creator lives until the program ends, so callers must not delete it.
ControlCreator* GetCreatorBuildingLight() {
  static CreatorBuildingLight creator;
  return &creator;
}
