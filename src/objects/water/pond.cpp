#include "objects/water/pond.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/viewmaterial.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;       // "Edit %s"
constexpr int kAddFormatId = 6438;        // "Add %s"
constexpr int kMaterialLabelId = 6321;    // "Material"
constexpr int kOptionsId = 6229;          // "Options"
constexpr int kDepthId = 6423;            // "Depth"
constexpr int kTaperId = 6558;            // "Depth taper"
constexpr int kWaterLevelId = 6559;       // "Water level"
constexpr int kRipplesId = 8415;          // "Add water ripples"
constexpr int kNightGlowId = 8433;        // "Brighten water at night"
constexpr int kImprovedId = 8416;         // "Improved water quality (slower)"
constexpr int kEditPointsId = 6286;       // "Edit Points"
constexpr int kCurveTypeId = 6121;        // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kEditBorderId = 9319;       // "Edit Border<#4>"
constexpr int kInfoGroupId = 1928;        // "Information"
constexpr int kAreaId = 6248;             // "Area"
constexpr int kPerimeterId = 6358;        // "Perimeter"
constexpr int kVolumeId = 6697;           // "Volume"
constexpr const char* kFillLabel = "Fill material";
constexpr const char* kFillName = "Pond Fill";

// The depth's range and slider.
constexpr float kMinDepth = 12.0f;
constexpr float kMaxDepth = 120.0f;
constexpr float kDepthSliderMax = 60.0f;

constexpr float kSameValue = 0.00001f;
// The pond volume is taken as three quarters of depth x area.
constexpr float kVolumeFactor = 0.75f;

QString Text(int id) { return platform::LoadString(id); }

QString PondName() { return ClassNameOf(kClassPond); }

QString TitleText(int formatId) { return platform::FormatWithArg(Text(formatId), PondName()); }

// A float from a panel or file text: a value that is not finite keeps the
// field as it was.
float ParsedFloat(const QString& text, float current) {
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

bool ParsedFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

QString FloatText(float value) { return QString::asprintf("%f", value); }

PropRecord GroupRecord(int id, int labelId, bool open, const QString& extra) {
  return PropRecord(id, Text(labelId), kUIGroup, open ? QStringLiteral("1") : QStringLiteral("0"),
                    extra);
}

PropRecord Checkbox(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, Text(labelId), kUICheckbox, QString(), 0);
}

PropRecord DepthRecord(float depth) {
  return PropRecord::InitFloat(Pond::kPropDepth, static_cast<int>(ValueKind::Length), depth, 0,
                               kMinDepth, kMaxDepth, Text(kDepthId), kMinDepth, kDepthSliderMax,
                               1, 0);
}

PropRecord TaperRecord(float taper) {
  return PropRecord::InitFloat(Region::kPropTaper, static_cast<int>(ValueKind::Number), taper, 0,
                               0.0f, 100.0f, Text(kTaperId), kPropNoSelection, kPropNoValue, 1, 0);
}

PropRecord WaterLevelRecord(float percent) {
  return PropRecord::InitFloat(Pond::kPropWaterLevel, static_cast<int>(ValueKind::Number), percent,
                               0, 0.0f, 100.0f, Text(kWaterLevelId), kPropNoSelection,
                               kPropNoValue, 1, 0);
}

PropRecord EditPointsRecord() {
  return PropRecord(Region::kPropEditPoints, Text(kEditPointsId), kUIToggle, QString(), QString());
}

// The list without the records whose ids the predicate names.
template <class Drop>
void RemoveRecords(PropRecordList& list, Drop drop) {
  PropRecordList kept;
  for (const PropRecord& record : list.Records()) {
    if (!drop(record.id)) kept.Add(record);
  }
  list = kept;
}

float gWaterTransparency = -1.0f;

}  // namespace

// ---- Construction.

float Pond::WaterTransparency() {
  if (gWaterTransparency < 0.0f) {
    gWaterTransparency = ReadNaturalWaterTransparency();
  }
  return gWaterTransparency;
}

Pond::Pond(int id, uint32_t serial) : Region(id, serial) {
  Pool::NightGlowFactor();
  Pool::RippleFactor();
  waterTransparency_ = WaterTransparency();
  Region::SetUpdatePriority(kUpdatePriority);
  SetFlags(kObjectFlags, true);
  GetMaterial().Init(Region::kPropMaterial, QString::fromLatin1(kFillTexture),
                     QString::fromLatin1(kFillFolders), QString::fromLatin1(kFillLabel),
                     QString::fromLatin1(kFillName), kClassId, kFillMaterialFlags);
  rocks_.Init(kClassId);
}

// The water goes first, then the rocks' model (the members do it).
Pond::~Pond() = default;

// ---- Set-up.

void Pond::ApplyWaterValues(const PropRecordList& list) {
  SetTopologyHeight(-Finite(list.GetFloat(kPropDepth, 0.0f), 0.0f));
  // A size that lays no rocks (missing, 0, below) keeps the pond's.
  rocks_.ApplySizeAndSmooth(list, 0.0f);
  waterLevelPercent_ = Finite(list.GetFloat(kPropWaterLevel, 0.0f), 0.0f);
  addRipples_ = list.GetBool(kPropRipples, false);
  nightGlow_ = list.GetBool(kPropNightGlow, false);
  improvedWater_ = list.GetBool(kPropImprovedWater, false);
}

void Pond::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                          const PropRecordList& defaults) {
  ApplyWaterValues(defaults);
  rocks_.SetBorder(defaults.GetBool(kPropRockBorder, false));
  // The options panel offers the taper beside the depth: the pond takes it
  // as it takes the depth.
  SetTopologyTaper(Finite(defaults.GetFloat(Region::kPropTaper, 0.0f), 0.0f));
  GetMaterial().SetTextureFromProps(defaults);
  rocks_.GetMaterial().ApplyDefaultProps(defaults);
  // Rocks along every edge; the corners mitred, as a saved outline reads
  // them back.
  RockEdging::SetUpOutline(*GetShape(), points, kinds, true);
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

void Pond::InitFromShape(const Shape& source, int classId, PropRecordList* defaults) {
  RockEdging::TakeOverOutline(*GetShape(), source, classId != kClassId);
  if (defaults) {
    GetMaterial().SetTextureFromProps(*defaults);
    rocks_.GetMaterial().ApplyDefaultProps(*defaults);
    ApplyWaterValues(ClassPropList());
    AssignRenderPriority();
    Region::SetUpdatePriority(kUpdatePriority);
  }
  Rebuild(kRebuildEdit);
}

// ---- Keys.

void Pond::Save(PersistStream& stream) {
  stream.WriteInt("PondFileVersion", kFileVersion);
  rocks_.SaveMaterialSizeSmooth(stream);
  stream.WriteFloat("WaterLevel", waterLevelPercent_);
  rocks_.SaveBorder(stream);
  stream.WriteBool("AddRipples", addRipples_ ? 1 : 0);
  stream.WriteBool("ImprovedWater", improvedWater_ ? 1 : 0);
  stream.WriteBool("AddNightGlow", nightGlow_ ? 1 : 0);
  SaveRegion(stream);
}

void Pond::Load(PersistStream& stream) {
  // A stored number that is not finite (a damaged file) keeps the value the
  // field had.
  const auto readFinite = [&stream](const char* key, float& value) {
    const float before = value;
    stream.ReadFloat(QLatin1String(key), value, before);
    if (!std::isfinite(value)) value = before;
  };
  int32_t version = 0;
  stream.ReadInt("PondFileVersion", version, 0);
  if (version >= kFileVersion) {
    rocks_.GetMaterial().Load(stream);
  } else {
    QString texture;
    stream.ReadString("RockTex", texture, QString::fromLatin1(kRockTexture));
    rocks_.SetOldTexture(texture);
  }
  // A stored size that lays no rocks keeps the pond's too.
  rocks_.LoadSizeAndSmooth(stream);
  readFinite("WaterLevel", waterLevelPercent_);
  rocks_.LoadBorder(stream, rocks_.GetBorder());
  stream.ReadBool("AddRipples", addRipples_, false);
  stream.ReadBool("ImprovedWater", improvedWater_, false);
  stream.ReadBool("AddNightGlow", nightGlow_, true);
  LoadRegion(stream, true);
  Region::SetUpdatePriority(kUpdatePriority);
}

// ---- Properties.

float Pond::Volume() const { return GetDepth() * OutlineArea() * kVolumeFactor; }

void Pond::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  Region::GetProps(list);
  // What is left of the region's list: its "Material" group and the fill
  // material's records.
  RemoveRecords(list, [](int id) {
    return id == Region::kPropEdgeEffect || id == Region::kPropHeight ||
           id == Region::kPropTaper || id == Region::kPropEditPoints ||
           id == Region::kPropShapeOptions || id == Region::kPropCurveType ||
           id == Region::kPropCornerType || id == Region::kPropOptionsGroup ||
           id == Region::kPropInfoGroup || id == Region::kPropArea ||
           id == Region::kPropPerimeter ||
           (id >= Region::kPropBorderGroup && id <= Region::kPropEditBorder);
  });
  const QString name = PondName();
  list.Add(GroupRecord(Region::kPropOptionsGroup, kOptionsId, true, name));
  list.Add(DepthRecord(GetDepth()));
  list.Add(TaperRecord(GetTopologyTaper()));
  list.Add(WaterLevelRecord(waterLevelPercent_));
  list.Add(Checkbox(kPropRipples, addRipples_, kRipplesId));
  list.Add(Checkbox(kPropNightGlow, nightGlow_, kNightGlowId));
  list.Add(Checkbox(kPropImprovedWater, improvedWater_, kImprovedId));
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(Region::kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(Region::kPropCurveType, GetShape()->GetCommonPointKind(),
                                 kUICurveType, Text(kCurveTypeId), QString(), 0));
  rocks_.AddProps(list, name, kEditBorderId);
  list.Add(GroupRecord(Region::kPropInfoGroup, kInfoGroupId, false, name));
  list.Add(PropRecord(Region::kPropArea, FormatValue(ValueKind::Area, OutlineArea(), 1), kUIStatic,
                      Text(kAreaId), QString()));
  list.Add(PropRecord(Region::kPropPerimeter,
                      FormatValue(ValueKind::Length, GetShape()->outline.length, 0), kUIStatic,
                      Text(kPerimeterId), QString()));
  list.Add(PropRecord(kPropVolume, FormatValue(ValueKind::Volume, Volume(), 0), kUIStatic,
                      Text(kVolumeId), QString()));
}

void Pond::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (rocks_.GetProp(propertyId, out, blocks)) return;
  switch (propertyId) {
    case kPropDepth: out = FloatText(GetDepth()); return;
    case kPropWaterLevel: out = FloatText(waterLevelPercent_); return;
    case kPropRipples: out = QString::number(addRipples_ ? 1 : 0); return;
    case kPropNightGlow: out = QString::number(nightGlow_ ? 1 : 0); return;
    case kPropImprovedWater: out = QString::number(improvedWater_ ? 1 : 0); return;
    default: Region::GetProp(propertyId, out, blocks); return;
  }
}

void Pond::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (rocks_.SetProp(propertyId, text, blocks)) {
    case RockEdging::PropChange::kRocks:
      // The rock values rebuild only the rocks (and the bounds, which reach
      // out by the rock size).
      BuildRocks();
      UpdateBounds();
      UpdateIndex();
      return;
    case RockEdging::PropChange::kKept: return;
    case RockEdging::PropChange::kNotRock: break;
  }
  switch (propertyId) {
    case kPropDepth: {
      const float depth = ParsedFloat(text, GetDepth());
      if (std::fabs(depth - GetDepth()) < kSameValue) return;
      // The region's height: it also drops the old cut when the new one is
      // flat, and rebuilds.
      Region::SetProp(Region::kPropHeight, FloatText(-depth), blocks);
      return;
    }
    case kPropWaterLevel: {
      const float percent = ParsedFloat(text, waterLevelPercent_);
      if (std::fabs(percent - waterLevelPercent_) < kSameValue) return;
      waterLevelPercent_ = percent;
      Rebuild(kRebuildEdit);
      return;
    }
    case kPropRipples:
      // Takes effect when the water is next built.
      addRipples_ = ParsedFlag(text);
      return;
    case kPropNightGlow:
      nightGlow_ = ParsedFlag(text);
      Rebuild(kRebuildEdit);
      return;
    case kPropImprovedWater:
      improvedWater_ = ParsedFlag(text);
      Rebuild(kRebuildEdit);
      return;
    default: Region::SetProp(propertyId, text, blocks); return;
  }
}

PropRecordList& Pond::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
  for (const PropRecord& record : Region::ClassPropList().Records()) {
    if (record.id != Region::kPropTitle) list.Add(record);
  }
  RemoveRecords(list, [](int id) {
    return id == Region::kPropEdgeEffect || id == Region::kPropHeight ||
           id == Region::kPropTaper || id == Region::kPropEditPoints ||
           id == Region::kPropShapeOptions || id == Region::kPropCurveType ||
           id == Region::kPropOptionsGroup ||
           (id >= Region::kPropBorderGroup && id <= Region::kPropBorderWidth);
  });
  AddViewTexturePropRecord(Region::kPropMaterial, QString::fromLatin1(kFillTexture),
                           QString::fromLatin1(kFillFolders), Text(kMaterialLabelId),
                           QString::fromLatin1(kFillName), list, kClassId, kFillMaterialFlags);
  const QString name = PondName();
  list.Add(GroupRecord(Region::kPropOptionsGroup, kOptionsId, true, name));
  list.Add(DepthRecord(kDefaultDepth));
  list.Add(TaperRecord(0.0f));
  list.Add(WaterLevelRecord(kDefaultWaterLevel));
  list.Add(Checkbox(kPropRipples, false, kRipplesId));
  list.Add(Checkbox(kPropNightGlow, true, kNightGlowId));
  list.Add(Checkbox(kPropImprovedWater, false, kImprovedId));
  list.Add(EditPointsRecord());
  list.Add(PropRecord::InitText(Region::kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(Region::kPropCurveType, 1, kUICurveType, Text(kCurveTypeId),
                                 QString(), 0));
  RockEdging::AddClassProps(list, kClassId, kDefaultRockSize);
  return list;
}

// ---- Lists.

void Pond::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  AddWaterFeatureToMaterialsList(*scene, PondName(),
                                 GetMaterial().GetMainMaterial().GetTextureName(), OutlineArea(),
                                 GetShape()->outline.length, Volume());
  rocks_.AddToMaterialsList(*scene);
}

// ---- Creator.

void CreatorPond::BuildPropList() { RegisterDefaultProps(kClassPond, &Pond::ClassPropList()); }

ControlCreator* GetCreatorPond() {
  static CreatorPond creator;
  return &creator;
}
