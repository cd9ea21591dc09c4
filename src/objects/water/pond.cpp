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
#include "objects/water/poolbody.h"
#include "objects/water/rockborderbody.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;       // "Edit %s"
constexpr int kAddFormatId = 6438;        // "Add %s"
constexpr int kMaterialLabelId = 6321;    // "Material"
constexpr int kRockeryId = 3515;          // "Rockery"
constexpr int kOptionsId = 6229;          // "Options"
constexpr int kDepthId = 6423;            // "Depth"
constexpr int kTaperId = 6558;            // "Depth taper"
constexpr int kWaterLevelId = 6559;       // "Water level"
constexpr int kRipplesId = 8415;          // "Add water ripples"
constexpr int kNightGlowId = 8433;        // "Brighten water at night"
constexpr int kImprovedId = 8416;         // "Improved water quality (slower)"
constexpr int kEditPointsId = 6286;       // "Edit Points"
constexpr int kCurveTypeId = 6121;        // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kRockBorderGroupId = 6561;  // "Rock Border"
constexpr int kAddRockBorderId = 6568;    // "Add rock border"
constexpr int kSmootherId = 6361;         // "Smoother rocks"
constexpr int kRockSizeId = 6360;         // "Rock size"
constexpr int kEditBorderId = 9319;       // "Edit Border<#4>"
constexpr int kInfoGroupId = 1928;        // "Information"
constexpr int kAreaId = 6248;             // "Area"
constexpr int kPerimeterId = 6358;        // "Perimeter"
constexpr int kVolumeId = 6697;           // "Volume"
constexpr int kWaterFeaturesId = 6603;    // "Water Features"
constexpr int kLandscapingId = 6066;      // "Landscaping - Other"
constexpr const char* kFillLabel = "Fill material";
constexpr const char* kFillName = "Pond Fill";
constexpr const char* kRockMaterialLabel = "Rock material";

// The depth's range and slider, and the rock size's range.
constexpr float kMinDepth = 12.0f;
constexpr float kMaxDepth = 120.0f;
constexpr float kDepthSliderMax = 60.0f;
constexpr float kMinRockSize = 6.0f;
constexpr float kMaxRockSize = 60.0f;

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
  return PropRecord(id, open ? QStringLiteral("1") : QStringLiteral("0"), kUIGroup, Text(labelId),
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

PropRecord RockSizeRecord(float size) {
  return PropRecord::InitFloat(Pond::kPropRockSize, static_cast<int>(ValueKind::Length), size, 1,
                               kMinRockSize, kMaxRockSize, Text(kRockSizeId), kPropNoSelection,
                               kPropNoValue, 1, 0);
}

PropRecord EditPointsRecord() {
  return PropRecord(Region::kPropEditPoints, QString(), kUIToggle, Text(kEditPointsId), QString());
}

PropRecord EditBorderRecord() {
  return PropRecord(Pond::kPropEditBorder, QString(), kUIToggle,
                    QStringLiteral("#") + QString::number(kEditBorderId), QString());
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
    // An integer option: a fraction in the file is dropped.
    const float value =
        GetPoolEnvironment().ReadOptionFloat(QStringLiteral("PondWaterTransparency"), 40.0f);
    gWaterTransparency = std::isfinite(value) ? std::clamp(std::trunc(value), 0.0f, 90.0f) : 40.0f;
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
  rockMaterial_.Init(kPropRockMaterial, QString::fromLatin1(kRockTexture),
                     QString::fromLatin1(kRockFolders), QString::fromLatin1(kRockMaterialLabel),
                     Text(kRockeryId), kClassId, 0, kRockMaterialOptions);
  if (RockLayingMaker* maker = GetRockLayingMaker()) {
    rockModel_ = maker->TakeRockModel();
    if (rockModel_) rockMaker_ = maker;
  }
}

Pond::~Pond() {
  DeleteWater();
  ReleaseRockModel();
}

void Pond::ReleaseRockModel() {
  // A model from a maker that is no longer registered is not ours to give
  // back any more.
  if (rockModel_ && rockMaker_ && rockMaker_ == GetRockLayingMaker()) {
    rockMaker_->ReleaseModel(rockModel_);
  }
  rockModel_ = nullptr;
  rockMaker_ = nullptr;
}

void Pond::DeleteWater() {
  if (water_ && waterMaker_ && waterMaker_ == GetNaturalWaterMaker()) waterMaker_->DeleteWater(water_);
  water_ = nullptr;
  waterMaker_ = nullptr;
}

// ---- Set-up.

void Pond::ApplyWaterValues(const PropRecordList& list) {
  SetTopologyHeight(-Finite(list.GetFloat(kPropDepth, 0.0f), 0.0f));
  // A size that lays no rocks (missing, 0, below) keeps the pond's.
  const float size = list.GetFloat(kPropRockSize, 0.0f);
  if (std::isfinite(size) && size > 0.0f) rockSize_ = size;
  rockSmooth_ = list.GetBool(kPropRockSmooth, false);
  waterLevelPercent_ = Finite(list.GetFloat(kPropWaterLevel, 0.0f), 0.0f);
  addRipples_ = list.GetBool(kPropRipples, false);
  nightGlow_ = list.GetBool(kPropNightGlow, false);
  improvedWater_ = list.GetBool(kPropImprovedWater, false);
}

void Pond::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                          const PropRecordList& defaults) {
  ApplyWaterValues(defaults);
  rockBorder_ = defaults.GetBool(kPropRockBorder, false);
  // The options panel offers the taper beside the depth: the pond takes it
  // as it takes the depth.
  SetTopologyTaper(Finite(defaults.GetFloat(Region::kPropTaper, 0.0f), 0.0f));
  GetMaterial().SetTextureFromProps(defaults);
  rockMaterial_.ApplyDefaultProps(defaults);
  Shape* shape = GetShape();
  shape->SetFromPoints(kIdentityMatrix, points, kinds, true);
  shape->SetMultiCurve(true);
  shape->segmentData = true;
  // Rocks along every edge; the corners mitred, as a saved outline reads
  // them back.
  for (const auto& curve : shape->curves) {
    if (!curve) continue;
    for (CurvePoint& point : curve->points) {
      point.params[kParamRocks] = 1.0f;
      point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
    }
  }
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

void Pond::InitFromShape(const Shape& source, int classId, PropRecordList* defaults) {
  Shape* shape = GetShape();
  shape->CopyFrom(source, 0);
  shape->SetMultiCurve(true);
  shape->segmentData = true;
  shape->SetClosed(true, false);
  if (classId != kClassId) {
    // Another kind of outline carries no rock flags of ours.
    for (const auto& curve : shape->curves) {
      if (!curve) continue;
      for (CurvePoint& point : curve->points) {
        point.params[kParamRocks] = 1.0f;
        point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
      }
    }
  }
  if (defaults) {
    GetMaterial().SetTextureFromProps(*defaults);
    rockMaterial_.ApplyDefaultProps(*defaults);
    ApplyWaterValues(ClassPropList());
    AssignRenderPriority();
    Region::SetUpdatePriority(kUpdatePriority);
  }
  Rebuild(kRebuildEdit);
}

// ---- Keys.

void Pond::Save(PersistStream& stream) {
  stream.WriteInt("PondFileVersion", kFileVersion);
  rockMaterial_.Save(stream);
  stream.WriteFloat("RockSize", rockSize_);
  stream.WriteBool("RockSmooth", rockSmooth_ ? 1 : 0);
  stream.WriteFloat("WaterLevel", waterLevelPercent_);
  stream.WriteBool("RockBorder", rockBorder_ ? 1 : 0);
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
    rockMaterial_.Load(stream);
  } else {
    QString texture;
    stream.ReadString("RockTex", texture, QString::fromLatin1(kRockTexture));
    rockMaterial_.SetTextureByName(texture);
    rockMaterial_.UpdateTransform();
  }
  // A stored size that lays no rocks keeps the pond's too.
  const float size = rockSize_;
  readFinite("RockSize", rockSize_);
  if (!(rockSize_ > 0.0f)) rockSize_ = size;
  stream.ReadBool("RockSmooth", rockSmooth_, rockSmooth_);
  readFinite("WaterLevel", waterLevelPercent_);
  stream.ReadBool("RockBorder", rockBorder_, rockBorder_);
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
  list.Add(GroupRecord(kPropRockGroup, kRockBorderGroupId, true, name));
  list.Add(Checkbox(kPropRockBorder, rockBorder_, kAddRockBorderId));
  rockMaterial_.GetProps(list);
  list.Add(PropRecord::InitText(kPropRockDivider, kUIDivider, QString()));
  list.Add(Checkbox(kPropRockSmooth, rockSmooth_, kSmootherId));
  list.Add(RockSizeRecord(rockSize_));
  list.Add(EditBorderRecord());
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
  if (rockMaterial_.GetProp(propertyId, out, blocks)) return;
  switch (propertyId) {
    case kPropRockBorder: out = QString::number(rockBorder_ ? 1 : 0); return;
    case kPropRockSize: out = FloatText(rockSize_); return;
    case kPropRockSmooth: out = QString::number(rockSmooth_ ? 1 : 0); return;
    case kPropDepth: out = FloatText(GetDepth()); return;
    case kPropWaterLevel: out = FloatText(waterLevelPercent_); return;
    case kPropRipples: out = QString::number(addRipples_ ? 1 : 0); return;
    case kPropNightGlow: out = QString::number(nightGlow_ ? 1 : 0); return;
    case kPropImprovedWater: out = QString::number(improvedWater_ ? 1 : 0); return;
    default: Region::GetProp(propertyId, out, blocks); return;
  }
}

void Pond::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The rock values rebuild only the rocks (and the bounds, which reach out
  // by the rock size).
  const auto rocksChanged = [this] {
    BuildRocks();
    UpdateBounds();
    UpdateIndex();
  };
  if (rockMaterial_.SetProp(propertyId, text, blocks)) {
    rocksChanged();
    return;
  }
  switch (propertyId) {
    case kPropRockBorder:
      rockBorder_ = ParsedFlag(text);
      rocksChanged();
      return;
    case kPropRockSize: {
      // A size that lays no rocks is refused: the pond keeps its size.
      const float size = ParsedFloat(text, rockSize_);
      if (!(size > 0.0f)) return;
      rockSize_ = size;
      rocksChanged();
      return;
    }
    case kPropRockSmooth:
      rockSmooth_ = ParsedFlag(text);
      rocksChanged();
      return;
    case kPropEditBorder:
      // The panel switches to the per-edge tool itself.
      return;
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
  static PropRecordList list;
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
  list.Add(GroupRecord(kPropRockGroup, kRockBorderGroupId, false, QString()));
  list.Add(Checkbox(kPropRockBorder, true, kAddRockBorderId));
  AddTexturePropRecord(kPropRockMaterial, QString::fromLatin1(kRockTexture),
                       QString::fromLatin1(kRockFolders), QString::fromLatin1(kRockMaterialLabel),
                       Text(kRockeryId), list, kClassId, 0);
  list.Add(PropRecord::InitText(kPropRockDivider, kUIDivider, QString()));
  list.Add(Checkbox(kPropRockSmooth, true, kSmootherId));
  list.Add(RockSizeRecord(kDefaultRockSize));
  return list;
}

// ---- Lists.

void Pond::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString features = Text(kWaterFeaturesId);
  const QString item = PondName();
  const QString fill = GetMaterial().GetMainMaterial().GetTextureName();
  const float area = OutlineArea();
  scene->AddTextureToMaterialsList(features, item, fill, area, static_cast<int>(ValueKind::Area),
                                   QStringLiteral("Area"));
  scene->AddTextureToMaterialsList(features, item, fill, GetShape()->outline.length,
                                   static_cast<int>(ValueKind::Length),
                                   QStringLiteral("Perimeter"));
  scene->AddTextureToMaterialsList(features, item, fill, Volume(),
                                   static_cast<int>(ValueKind::Volume),
                                   QStringLiteral("Volume"));
  if (!(rockBorderLength_ > 0.0f)) return;
  const QString other = Text(kLandscapingId);
  const QString rocks = Text(kRockBorderGroupId);
  const QString texture = rockMaterial_.GetTextureName();
  scene->AddTextureToMaterialsList(other, rocks, texture, rockBorderLength_,
                                   static_cast<int>(ValueKind::Length),
                                   QStringLiteral("Length"));
  scene->AddTextureToMaterialsList(other, rocks, texture, rockVolume_,
                                   static_cast<int>(ValueKind::Volume),
                                   QStringLiteral("Volume"));
}

// ---- Creator.

void CreatorPond::BuildPropList() { RegisterDefaultProps(kClassPond, &Pond::ClassPropList()); }

ControlCreator* GetCreatorPond() {
  static CreatorPond creator;
  return &creator;
}
