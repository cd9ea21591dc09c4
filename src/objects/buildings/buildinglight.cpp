#include "objects/buildings/buildinglight.h"

#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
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

PropRecord ModelPicker(const QString& path, int param) {
  return PropRecord::InitPicker(WallObject::kPropModel, path, kUIModel, Text(kModelId),
                                LightFolder(), Text(kLightsCategoryId), kClassBuildingLight,
                                param);
}

// A float from a file or a panel kept finite.
float Finite(float value, float def) { return std::isfinite(value) ? value : def; }

uint32_t ParseColour(const QString& text) {
  return static_cast<uint32_t>(ParsePropInt64(text));
}

}  // namespace

BuildingLight::BuildingLight(int id, uint32_t serial) : WallObject(id, serial) {
  SetSizeLimits(kMinLightSize, kMaxLightSize);
}

LightSettings BuildingLight::GetLightSettings() const {
  LightSettings settings;
  settings.colour = lightColour_;
  settings.range = range_;
  settings.beamRadians = beamAngle_ * kDegreesToRadians;
  settings.castShadows = castShadows_;
  settings.addCorona = addCorona_;
  return settings;
}

// ---- The model and its lamps.

void BuildingLight::RefreshLightRecords() {
  lightRecords_.clear();
  Model* model = GetModel();
  if (LightEffectsService* effects = GetLightEffectsService(); effects && model)
    effects->CollectLights(*model, lightRecords_);
}

void BuildingLight::SetMatrix(const Matrix4& matrix) {
  WallObject::SetMatrix(matrix);
  RefreshLightRecords();
}

void BuildingLight::SetModel(const QString& path, const Matrix4& matrix) {
  WallObject::SetModel(path, matrix);
  Model* model = GetModel();
  if (LightEffectsService* effects = GetLightEffectsService(); effects && model)
    effects->CreateLightEffects(*this, *model, GetLightSettings());
}

void BuildingLight::Rebuild() { SetModel(GetPath(), GetMatrix()); }

QString BuildingLight::GetSymbolName(const QString& requested) {
  return requested.isEmpty() ? QString::fromLatin1(kSymbolName) : requested;
}

void BuildingLight::InitAt(const Point3& position, const PropRecordList& defaults) {
  lightColour_ = static_cast<uint32_t>(defaults.GetInt64(kPropColour, kDefaultColour));
  range_ = Finite(defaults.GetFloat(kPropRange, kDefaultRange), kDefaultRange);
  beamAngle_ = Finite(defaults.GetFloat(kPropBeamAngle, kDefaultBeamAngle), kDefaultBeamAngle);
  castShadows_ = defaults.GetBool(kPropShadows, false);
  showCone_ = defaults.GetBool(kPropShowCone, true);
  addCorona_ = defaults.GetBool(kPropCorona, true);
  Setup(defaults.GetString(kDefaultModelRecord, QString()), position,
        defaults.GetFloat(kDefaultElevationRecord, 0.0f));
  if (GetPlanSymbol()) LoadSymbol(defaults.GetString(kDefaultSymbolRecord, QString()));
}

// ---- Drawing and the materials list.

void BuildingLight::DrawPlanOutline(RenderContext& context) {
  WallObject::DrawPlanOutline(context);
  if (!IsSelected() || !showCone_) return;
  if (LightEffectsService* effects = GetLightEffectsService()) {
    effects->DrawInfluence(context, lightRecords_, (lightColour_ & 0x00FFFFFF) | kConeAlpha,
                           range_, beamAngle_ * kDegreesToRadians);
  }
}

void BuildingLight::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString name;
  GetAssetName(name);
  scene->AddToMaterialsList(kBuildingCategoryId, kLightNameId, name, 1.0f, 0, 0);
}

// ---- Properties.

void BuildingLight::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (propertyId) {
    case kPropRange:
      range_ = Finite(ParsePropFloat(text), range_);
      break;
    case kPropBeamAngle:
      beamAngle_ = Finite(ParsePropFloat(text), beamAngle_);
      break;
    case kPropColour:
      lightColour_ = ParseColour(text);
      break;
    case kPropShadows:
      castShadows_ = ParsePropInt(text) > 0;
      break;
    case kPropCorona:
      // Drawn by the walkthrough as it goes; nothing to rebuild.
      addCorona_ = ParsePropInt(text) > 0;
      return;
    case kPropShowCone:
      showCone_ = ParsePropInt(text) > 0;
      return;
    default:
      WallObject::SetProp(propertyId, text, blocks);
      return;
  }
  Rebuild();
}

void BuildingLight::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropRange:
      out = PropFloatText(range_);
      return;
    case kPropBeamAngle:
      out = PropFloatText(beamAngle_);
      return;
    case kPropColour:
      out = PropColorText(lightColour_);
      return;
    case kPropCorona:
      out = PropIntText(addCorona_ ? 1 : 0);
      return;
    case kPropShowCone:
      out = PropIntText(showCone_ ? 1 : 0);
      return;
    case kPropShadows:
      out = PropIntText(castShadows_ ? 1 : 0);
      return;
    default:
      WallObject::GetProp(propertyId, out, blocks);
      return;
  }
}

void BuildingLight::GetProps(PropRecordList& list) {
  // The light's own title stands in place of the wall object's.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropLightTitle, FormatStringResource(kEditFormatId, kLightNameId),
                        kUITitle, QString(), QString()));
  }
  AddRecords(list);
  list.Add(ModelPicker(GetPath(), 8));
  list.Add(lamprows::Range(kPropRange, range_));
  list.Add(lamprows::Beam(kPropBeamAngle, beamAngle_));
  list.Add(lamprows::Colour(kPropColour, lightColour_));
  list.Add(lamprows::Corona(kPropCorona, addCorona_));
  list.Add(lamprows::Cone(kPropShowCone, showCone_));
  list.Add(lamprows::Shadows(kPropShadows, castShadows_));
}

PropRecordList& BuildingLight::ClassPropList() {
  static PropRecordList lists[2];
  auto& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropLightTitle, FormatStringResource(kAddFormatId, kLightNameId),
                        kUITitle, QString(), QString()));
    const PropRecordList& base = WallObject::ClassPropList();
    for (int i = 1; i < base.Count(); ++i) list.Add(base.At(i));
    list.SetValue(kPropElevation, PropFloatText(kDefaultElevation));
    list.Add(ModelPicker(QString::fromLatin1(kDefaultModel), 0));
    if (IsPhotoEdition()) list.SetValue(kPropSymbol, QString::fromLatin1(kSymbolName));
    list.Add(lamprows::Range(kPropRange, kDefaultRange));
    list.Add(lamprows::Beam(kPropBeamAngle, kDefaultBeamAngle));
    list.Add(lamprows::Colour(kPropColour, kDefaultColour));
    list.Add(lamprows::Corona(kPropCorona, true));
    list.Add(lamprows::Shadows(kPropShadows, false));
  }
  return list;
}

// ---- Keys.

void BuildingLight::Save(PersistStream& stream) {
  stream.WriteInt("Version", kVersion);
  stream.WriteUInt("LightColor", lightColour_);
  stream.WriteFloat("Range", range_);
  stream.WriteFloat("BeamAngle", beamAngle_);
  stream.WriteBool("CastShadows", castShadows_ ? 1 : 0);
  stream.WriteBool("ShowCone", showCone_ ? 1 : 0);
  stream.WriteBool("AddCorona", addCorona_ ? 1 : 0);
  WallObject::Save(stream);
}

void BuildingLight::Load(PersistStream& stream) {
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  stream.ReadUInt("LightColor", lightColour_, 0);
  if (version > 99) {
    float range = range_;
    float beamAngle = beamAngle_;
    stream.ReadFloat("Range", range, range_);
    stream.ReadFloat("BeamAngle", beamAngle, beamAngle_);
    range_ = Finite(range, range_);
    beamAngle_ = Finite(beamAngle, beamAngle_);
    stream.ReadBool("CastShadows", castShadows_, castShadows_);
    stream.ReadBool("ShowCone", showCone_, showCone_);
    stream.ReadBool("AddCorona", addCorona_, addCorona_);
  } else {
    // Older lights named their strength; the fixture decides it now.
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

ControlCreator* GetCreatorBuildingLight() {
  static CreatorBuildingLight creator;
  return &creator;
}
