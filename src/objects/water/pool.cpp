// The pool: construction, set-up from an outline, properties and the
// design-file keys.

#include "objects/water/pool.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "objects/paving/pavingprops.h"
#include "objects/terrain/terrain.h"
#include "objects/water/poolbody.h"
#include "objects/water/poollist.h"
#include "objects/water/waterprops.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/strings.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

constexpr uint32_t kEditCopingStringId = 9313;  // "Edit Coping<#1>"
constexpr uint32_t kEditDepthsStringId = 6502;  // "Edit Depths"
constexpr uint32_t kCalculateStringId = 8445;   // "Calculate"
constexpr float kDefaultDepth = 36.0f;

// The program-wide stencil id counter (1-254) and the creation counter.
int32_t gNextStencilId = 1;
uint64_t gCreationCounter = 0;

QString PoolName() { return QStringLiteral("Pool"); }

using paving::Checkbox;
using paving::ParsedFloat;
using paving::ReadFiniteFloat;
using paving::UndoOf;
using water::ParsedBool;
using water::ParsedInt;
using water::ValidCopingType;

static_assert(Pool::kCopingNone == water::kCopingNone &&
              Pool::kCopingRoughCut == water::kCopingRoughCut);

QString Title(bool add) { return paving::TitleText(add, PoolName()); }

PropRecord FloatRecord(int id, ValueKind kind, float value, int decimals, float minimum,
                       float maximum, const QString& label, float sliderMinimum = kPropNoSelection,
                       float sliderMaximum = kPropNoValue) {
  return PropRecord::InitFloat(id, static_cast<int>(kind), value, decimals, minimum, maximum, label,
                               sliderMinimum, sliderMaximum, 1, 0);
}

PropRecord Group(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, PoolName());
}

PropRecord CopingTypeRecord(int32_t value, const char* label) {
  return water::CopingTypeRecord(Pool::kPropCopingType, value, QString::fromLatin1(label));
}

PropRecord StringToggle(int id, uint32_t stringId) {
  return PropRecord(id, FormatNumberTag(stringId), kUIToggle, QString(), QString());
}

// The two water factors of the options file, read once per run (a value
// still 0 is read again).
float gNightGlowFactor = 0.0f;
float gRippleFactor = 0.0f;

}  // namespace

// ---- Construction.

int32_t Pool::NextStencilId() { return gNextStencilId; }

void Pool::SetNextStencilId(int32_t value) {
  gNextStencilId = value >= 1 && value <= 254 ? value : 1;
}

float Pool::NightGlowFactor() {
  if (gNightGlowFactor == 0.0f) {
    const float value = GetPoolEnvironment().ReadOptionFloat(QStringLiteral("WaterNightGlowFactor"), 1.6f);
    gNightGlowFactor = std::isfinite(value) ? std::clamp(value, 1.0f, 2.0f) : 1.6f;
  }
  return gNightGlowFactor;
}

float Pool::RippleFactor() {
  if (gRippleFactor == 0.0f) {
    const float value = GetPoolEnvironment().ReadOptionFloat(QStringLiteral("WaterRippleFactor"), 0.35f);
    gRippleFactor = std::isfinite(value) ? std::clamp(value, 0.01f, 1.0f) : 0.35f;
  }
  return gRippleFactor;
}

void Pool::ReadOptions() {
  NightGlowFactor();
  RippleFactor();
}

Pool::Pool(int id, uint32_t serial)
    : Object(id, serial),
      outline_(std::make_unique<Shape>(kOutlineShapeId)),
      depthProfile_(std::make_unique<Shape>(kDepthShapeId)),
      stencilId_(gNextStencilId),
      creationOrder_(++gCreationCounter),
      modelNumber_(GetAppServices()->NextRunningNumber()) {
  // Ids run 1 to 254: 0 and 255 belong to the ground.
  if (++gNextStencilId >= 255) gNextStencilId = 1;
  const intptr_t context = kClassPool;
  finishMaterial_.Init(kPropFinishMaterial, QString::fromLatin1(kFinishTexture),
                       QString::fromLatin1(kFinishFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Finishes"), context, kViewOptionFlags);
  wallMaterial_.Init(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                     QString::fromLatin1(kWallFolders), QStringLiteral("Material"),
                     QStringLiteral("Materials"), context, 0, kHideFlags);
  copingMaterial_.Init(kPropCopingMaterial, QString::fromLatin1(kCopingTexture),
                       QString::fromLatin1(kCopingFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Coping"), context, kViewOptionFlags);
  tileMaterial_.Init(kPropTileMaterial, QString::fromLatin1(kTileTexture),
                     QString::fromLatin1(kTileFolders), QStringLiteral("Material"),
                     QStringLiteral("Pool Tile"), context, 0, kHideFlags);
  negEdgeMaterial_.Init(kPropNegEdgeMaterial, QString::fromLatin1(kNegEdgeTexture),
                        QString::fromLatin1(kNegEdgeFolders), QStringLiteral("Material"),
                        QStringLiteral("Materials"), context, 0, kHideFlags);
  InitShapeOptions();
  ReadOptions();
  SetFlags(kPoolFlags, true);
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

Pool::~Pool() {
  // The list must never hand out a pool that is gone.
  ForgetScenePool(this);
  ReleaseBody();
}

void Pool::InitShapeOptions() {
  outline_->SetMultiCurve(false);
  outline_->segmentData = true;
  // A depth point lies its depth below the level the profile is flattened
  // at; depths stay within 4 to 600.
  depthProfile_->SetHeightOptions(kParamDepth, kParamDepth + 1, kParamDepth + 2, 4.0f, 600.0f,
                                  true);
  depthProfile_->SetMultiCurve(false);
}

QString Pool::GetModelName() const { return QStringLiteral("Pool%1").arg(modelNumber_); }

bool Pool::SyncBodyMaker() {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (maker == bodyMaker_ && (maker == nullptr || body_ != nullptr)) return maker != nullptr;
  ReleaseBody();
  if (!maker) return false;
  bodyMaker_ = maker;
  model_ = maker->TakeModel(GetModelName());
  body_ = maker->CreateBody();
  return true;
}

void Pool::ReleaseBody() {
  if (bodyMaker_) {
    if (body_) bodyMaker_->DeleteBody(body_);
    if (model_) bodyMaker_->ReleaseModel(model_);
  }
  body_ = nullptr;
  model_ = nullptr;
  bodyMaker_ = nullptr;
}

Terrain* Pool::GetPoolTerrain() const {
  if (terrain_) return terrain_;
  Scene* scene = GetScene();
  return scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

PanelRequest Pool::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// ---- Set-up.

void Pool::SetAllEdgeKinds(float kind) {
  for (auto& curve : outline_->curves)
    for (CurvePoint& p : curve->points) p.params[kParamEdgeKind] = kind;
}

void Pool::ApplyDefaultMaterials(const PropRecordList& defaults) {
  finishMaterial_.SetTextureFromProps(defaults);
  copingMaterial_.SetTextureFromProps(defaults);
  wallMaterial_.ApplyDefaultProps(defaults);
  tileMaterial_.ApplyDefaultProps(defaults);
  negEdgeMaterial_.ApplyDefaultProps(defaults);
}

float Pool::ApplyDefaultValues(const PropRecordList& defaults, bool readDepth) {
  copingType_ = ValidCopingType(defaults.GetInt(kPropCopingType, 0));
  copingHeight_ = defaults.GetFloat(kPropCopingHeight, 0.0f);
  copingOverhang_ = defaults.GetFloat(kPropCopingOverhang, 0.0f);
  wallWidth_ = defaults.GetFloat(kPropWallWidth, 0.0f);
  negEdgeWater_ = defaults.GetInt(kPropNegEdgeWater, 0);
  addTile_ = defaults.GetBool(kPropAddTile, false);
  singleTile_ = defaults.GetBool(kPropSingleTile, false);
  negEdgeUseWall_ = defaults.GetBool(kPropNegEdgeUseWall, false);
  negEdgeEntireSurf_ = defaults.GetBool(kPropNegEdgeEntireSurf, false);
  tileSize_ = defaults.GetFloat(kPropTileSize, 0.0f);
  waterTransp_ = defaults.GetFloat(kPropTransparency, 0.0f);
  waterColor_ = defaults.GetInt64(kPropWaterTint, 0xFFFFFFFFu);
  height_ = defaults.GetFloat(kPropHeight, 0.0f);
  addRipples_ = defaults.GetBool(kPropRipples, false);
  addNightGlow_ = defaults.GetBool(kPropNightGlow, false);
  improvedWater_ = defaults.GetBool(kPropImprovedWater, false);
  return readDepth ? defaults.GetFloat(kPropDepth, 0.0f) : kDefaultDepth;
}

void Pool::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds) {
  InitFromPoints(points, kinds, ClassPropList());
}

void Pool::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                          const PropRecordList& defaults) {
  ApplyDefaultMaterials(defaults);
  waterLevel_ = 0.0f;
  const float depth = ApplyDefaultValues(defaults, true);
  outline_->SetFromPoints(Matrix4(), points, kinds, true);
  InitShapeOptions();
  SetAllEdgeKinds(kEdgeCoping);
  outline_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  bounds_ = outline_->outline.bounds;
  ResetDepthProfile(depth);
  Rebuild();
}

void Pool::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, kOutlineShapeId);
  InitShapeOptions();
  if (!outline_->curves.empty()) outline_->SetClosed(true, true);
  if (classId != kClassPool) SetAllEdgeKinds(kEdgeCoping);
  if (defaults) {
    ApplyDefaultMaterials(ClassPropList());
    ApplyDefaultValues(*defaults, false);
  }
  outline_->BakeTransform();
  outline_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  bounds_ = outline_->outline.bounds;
  ResetDepthProfile(kDefaultDepth);
  Rebuild();
}

void Pool::ResetDepthProfile(float depth) {
  const float z0 = 0.5f * (bounds_.min.z + bounds_.max.z);
  const std::vector<Point3> ends = {Point3(bounds_.min.x, 0.0f, z0),
                                    Point3(bounds_.max.x, 0.0f, z0)};
  depthProfile_->SetFromPoints(Matrix4(), ends, {kPointSpline, kPointSpline}, false);
  for (auto& curve : depthProfile_->curves)
    for (CurvePoint& p : curve->points) p.params[kParamDepth] = depth;
  InitShapeOptions();
}

// ---- Properties.

PropRecordList& Pool::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassPool;
  list.Add(PropRecord(kPropTitle, Title(true), kUITitle, QString(), QString()));
  list.Add(Group(kPropFinishGroup, QStringLiteral("Finish Material"), true));
  AddViewTexturePropRecord(kPropFinishMaterial, QString::fromLatin1(kFinishTexture),
                           QString::fromLatin1(kFinishFolders), QStringLiteral("Material"),
                           QStringLiteral("Pool Finishes"), list, context, kViewOptionFlags);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(FloatRecord(kPropHeight, ValueKind::Length, 0.0f, 0, 0.0f, 600.0f,
                       QStringLiteral("Height"), 0.0f, 240.0f));
  list.Add(FloatRecord(kPropWallWidth, ValueKind::Length, 9.0f, 0, 1.0f, 24.0f,
                       QStringLiteral("Wall width")));
  list.Add(CopingTypeRecord(kCopingBullnose, "Coping type"));
  list.Add(FloatRecord(kPropTransparency, ValueKind::Number, 40.0f, 0, 0.0f, 100.0f,
                       QStringLiteral("Transparency")));
  // -1 as the colour's text: white.
  list.Add(PropRecord(kPropWaterTint, QStringLiteral("-1"), kUIColor, QStringLiteral("Water tint"),
                      QString()));
  list.Add(Checkbox(kPropRipples, true, QStringLiteral("Add water ripples")));
  list.Add(Checkbox(kPropNightGlow, true, QStringLiteral("Brighten water at night")));
  list.Add(Checkbox(kPropImprovedWater, true, QStringLiteral("Improved water quality (slower)")));
  list.Add(PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle,
                      QStringLiteral("0,2"), QString()));
  list.Add(PropRecord::InitText(kPropOutlineOptions, kUIShapeOptions, QString()));
  list.Add(water::CurveTypeRecord(kPropCurveType, 0));
  list.Add(Group(kPropWallGroup, QStringLiteral("Wall Material"), true));
  AddTexturePropRecord(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                       QString::fromLatin1(kWallFolders), QStringLiteral("Material"),
                       QStringLiteral("Materials"), list, context, 0);
  list.Add(Group(kPropCopingGroup, QStringLiteral("Coping"), false));
  AddViewTexturePropRecord(kPropCopingMaterial, QString::fromLatin1(kCopingTexture),
                           QString::fromLatin1(kCopingFolders), QStringLiteral("Material"),
                           QStringLiteral("Pool Coping"), list, context, kViewOptionFlags);
  list.Add(PropRecord::InitText(kPropCopingDivider, kUIDivider, QString()));
  // The coping type again, now labelled "Type", in the first one's place.
  list.Add(CopingTypeRecord(kCopingBullnose, "Type"));
  list.Add(FloatRecord(kPropCopingHeight, ValueKind::Length, 2.0f, 1, 0.5f, 8.0f,
                       QStringLiteral("Height")));
  list.Add(FloatRecord(kPropCopingOverhang, ValueKind::Length, 0.0f, 1, 0.0f, 8.0f,
                       QStringLiteral("Overhang")));
  list.Add(Group(kPropTileGroup, QStringLiteral("Tile"), false));
  list.Add(Checkbox(kPropAddTile, true, QStringLiteral("Add tile")));
  AddTexturePropRecord(kPropTileMaterial, QString::fromLatin1(kTileTexture),
                       QString::fromLatin1(kTileFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Tile"), list, context, 0);
  list.Add(Checkbox(kPropSingleTile, true, QStringLiteral("Material is a single tile")));
  list.Add(FloatRecord(kPropTileSize, ValueKind::Length, 6.0f, 0, 2.0f, 12.0f,
                       QStringLiteral("Tile size")));
  list.Add(Group(kPropDepthGroup, QStringLiteral("Depth"), false));
  list.Add(FloatRecord(kPropDepth, ValueKind::Length, kDefaultDepth, 0, 4.0f, 600.0f,
                       QStringLiteral("Depth"), 4.0f, 240.0f));
  return list;
}

void CreatorPool::BuildPropList() {
  // Registered at every start-up pass, so that a store cleared in between
  // gets the list again; the list itself is built once.
  RegisterDefaultProps(kClassPool, &Pool::ClassPropList());
}

void Pool::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Title(false), kUITitle, QString(), QString()));
  list.Add(Group(kPropFinishGroup, QStringLiteral("Finish Material"), true));
  finishMaterial_.GetProps(list);
  list.Add(Group(kPropOptionsGroup, QStringLiteral("Options"), true));
  list.Add(FloatRecord(kPropHeight, ValueKind::Length, height_, 0, 0.0f, 600.0f,
                       QStringLiteral("Height"), 0.0f, 240.0f));
  list.Add(FloatRecord(kPropWallWidth, ValueKind::Length, wallWidth_, 0, 1.0f, 24.0f,
                       QStringLiteral("Wall width")));
  list.Add(FloatRecord(kPropTransparency, ValueKind::Number, waterTransp_, 0, 0.0f, 100.0f,
                       QStringLiteral("Transparency")));
  list.Add(PropRecord::InitColor(kPropWaterTint, waterColor_, kUIColor, QStringLiteral("Water tint")));
  list.Add(Checkbox(kPropRipples, addRipples_, QStringLiteral("Add water ripples")));
  list.Add(Checkbox(kPropNightGlow, addNightGlow_, QStringLiteral("Brighten water at night")));
  list.Add(Checkbox(kPropImprovedWater, improvedWater_,
                    QStringLiteral("Improved water quality (slower)")));
  list.Add(PropRecord(kPropEditPoints, QStringLiteral("Edit Points"), kUIToggle,
                      QStringLiteral("0,2"), QString()));
  list.Add(PropRecord::InitText(kPropOutlineOptions, kUIShapeOptions, QString()));
  list.Add(water::CommonCurveTypeRecord(kPropCurveType, *outline_));
  list.Add(Group(kPropWallGroup, QStringLiteral("Wall Material"), true));
  wallMaterial_.GetProps(list);
  list.Add(Group(kPropCopingGroup, QStringLiteral("Coping"), false));
  copingMaterial_.GetProps(list);
  list.Add(PropRecord::InitText(kPropCopingDivider, kUIDivider, QString()));
  list.Add(CopingTypeRecord(copingType_, "Coping type"));
  list.Add(FloatRecord(kPropCopingHeight, ValueKind::Length, copingHeight_, 1, 0.5f, 8.0f,
                       QStringLiteral("Height")));
  list.Add(FloatRecord(kPropCopingOverhang, ValueKind::Length, copingOverhang_, 1, 0.0f, 8.0f,
                       QStringLiteral("Overhang")));
  list.Add(StringToggle(kPropEditCoping, kEditCopingStringId));
  list.Add(Group(kPropTileGroup, QStringLiteral("Tile"), false));
  list.Add(Checkbox(kPropAddTile, addTile_, QStringLiteral("Add tile")));
  tileMaterial_.GetProps(list);
  list.Add(Checkbox(kPropSingleTile, singleTile_, QStringLiteral("Material is a single tile")));
  list.Add(FloatRecord(kPropTileSize, ValueKind::Length, tileSize_, 0, 2.0f, 12.0f,
                       QStringLiteral("Tile size")));
  list.Add(Group(kPropDepthGroup, QStringLiteral("Depth"), false));
  list.Add(StringToggle(kPropEditDepths, kEditDepthsStringId));
  list.Add(water::CommonCurveTypeRecord(kPropDepthCurveType, *depthProfile_));
  list.Add(FloatRecord(kPropDepth, ValueKind::Length,
                       depthProfile_->GetCommonPointParam(kParamDepth), 0, 4.0f, 600.0f,
                       QStringLiteral("Depth"), 4.0f, 240.0f));
  AddInformationRecords(list);
  list.Add(PropRecord(kPropCalculate, FormatNumberTag(kCalculateStringId), kUIButton, QString(),
                      QString()));
}

void Pool::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (finishMaterial_.SetProp(propertyId, text, blocks) ||
      wallMaterial_.SetProp(propertyId, text, blocks) ||
      negEdgeMaterial_.SetProp(propertyId, text, blocks) ||
      copingMaterial_.SetProp(propertyId, text, blocks) ||
      tileMaterial_.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) Rebuild();
    return;
  }
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropHeight:
      height_ = ParsedFloat(text, height_);
      break;
    case kPropWallWidth:
      wallWidth_ = ParsedFloat(text, wallWidth_);
      break;
    case kPropTransparency:
      waterTransp_ = ParsedFloat(text, waterTransp_);
      break;
    case kPropCopingHeight:
      copingHeight_ = ParsedFloat(text, copingHeight_);
      break;
    case kPropCopingOverhang:
      copingOverhang_ = ParsedFloat(text, copingOverhang_);
      break;
    case kPropTileSize:
      tileSize_ = ParsedFloat(text, tileSize_);
      break;
    case kPropWaterTint:
      // "-1" and "4294967295" are both white.
      waterColor_ = static_cast<uint32_t>(platform::ParseCInteger(text));
      break;
    case kPropRipples:
      // The ripple strength is read when the water is next set up.
      addRipples_ = ParsedBool(text);
      return;
    case kPropNightGlow:
      addNightGlow_ = ParsedBool(text);
      break;
    case kPropImprovedWater:
      improvedWater_ = ParsedBool(text);
      break;
    case kPropNegEdgeUseWall:
      negEdgeUseWall_ = ParsedBool(text);
      break;
    case kPropNegEdgeEntireSurf:
      negEdgeEntireSurf_ = ParsedBool(text);
      break;
    case kPropAddTile:
      addTile_ = ParsedBool(text);
      break;
    case kPropSingleTile:
      singleTile_ = ParsedBool(text);
      break;
    case kPropCopingType:
      copingType_ = ValidCopingType(ParsedInt(text));
      break;
    case kPropNegEdgeWater:
      negEdgeWater_ = ParsedInt(text);
      break;
    case kPropCurveType:
      if (!outline_->SetPointKindText(text, UndoOf(blocks, undo))) return;
      break;
    case kPropDepthCurveType:
      if (!depthProfile_->SetPointKindText(text, UndoOf(blocks, undo))) return;
      break;
    case kPropDepth:
      if (!depthProfile_->SetPointParamText(kParamDepth, text, UndoOf(blocks, undo))) return;
      break;
    default:
      return;
  }
  Rebuild();
}

void Pool::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (finishMaterial_.GetProp(propertyId, out, blocks) ||
      wallMaterial_.GetProp(propertyId, out, blocks) ||
      negEdgeMaterial_.GetProp(propertyId, out, blocks) ||
      copingMaterial_.GetProp(propertyId, out, blocks) ||
      tileMaterial_.GetProp(propertyId, out, blocks))
    return;
  ShapeUndoData undo;
  switch (propertyId) {
    case kPropHeight:
      out = PropFloatText(height_);
      break;
    case kPropWallWidth:
      out = PropFloatText(wallWidth_);
      break;
    case kPropTransparency:
      out = PropFloatText(waterTransp_);
      break;
    case kPropCopingHeight:
      out = PropFloatText(copingHeight_);
      break;
    case kPropCopingOverhang:
      out = PropFloatText(copingOverhang_);
      break;
    case kPropTileSize:
      out = PropFloatText(tileSize_);
      break;
    case kPropWaterTint:
      out = QString::number(waterColor_);
      break;
    case kPropRipples:
      out = PropIntText(addRipples_ ? 1 : 0);
      break;
    case kPropNightGlow:
      out = PropIntText(addNightGlow_ ? 1 : 0);
      break;
    case kPropImprovedWater:
      out = PropIntText(improvedWater_ ? 1 : 0);
      break;
    case kPropNegEdgeUseWall:
      out = PropIntText(negEdgeUseWall_ ? 1 : 0);
      break;
    case kPropNegEdgeEntireSurf:
      out = PropIntText(negEdgeEntireSurf_ ? 1 : 0);
      break;
    case kPropAddTile:
      out = PropIntText(addTile_ ? 1 : 0);
      break;
    case kPropSingleTile:
      out = PropIntText(singleTile_ ? 1 : 0);
      break;
    case kPropCopingType:
      out = PropIntText(copingType_);
      break;
    case kPropNegEdgeWater:
      out = PropIntText(negEdgeWater_);
      break;
    case kPropCurveType:
      outline_->GetPointKindText(out, undo);
      break;
    case kPropDepthCurveType:
      depthProfile_->GetPointKindText(out, undo);
      break;
    case kPropDepth:
      depthProfile_->GetPointParamText(kParamDepth, out, undo);
      break;
    default:
      return;
  }
  paving::StoreUndo(blocks, undo);
}

// ---- Persistence.

void Pool::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("PFVersion", kVersion);
  finishMaterial_.Save(stream);
  copingMaterial_.Save(stream);
  tileMaterial_.Save(stream);
  stream.WriteUInt("CopingType", static_cast<uint32_t>(copingType_));
  stream.WriteBool("AddTile", addTile_);
  stream.WriteFloat("TileSize", tileSize_);
  stream.WriteUInt("WaterColor", waterColor_);
  stream.WriteFloat("WaterTransp", waterTransp_);
  depthProfile_->Save(stream);
  outline_->Save(stream);
  wallMaterial_.Save(stream);
  stream.WriteFloat("Height", height_);
  stream.WriteInt("NegEdgeWater", negEdgeWater_);
  stream.WriteFloat("WallWidth", wallWidth_);
  stream.WriteBool("AddRipples", addRipples_);
  stream.WriteBool("ImprovedWater", improvedWater_);
  stream.WriteBool("AddNightGlow", addNightGlow_);
  stream.WriteBool("NegEdgeUseWall", negEdgeUseWall_);
  stream.WriteBool("NegEdgeEntireSurf", negEdgeEntireSurf_);
  negEdgeMaterial_.Save(stream);
  stream.WriteFloat("CopingHeight", copingHeight_);
  stream.WriteFloat("CopingOverhang", copingOverhang_);
  stream.WriteBool("SingleTile", singleTile_);
}

// The keys of the wall material, the height, the infinity-edge water, the
// wall width and the water options.
class PoolFileReader {
 public:
  static void ReadWallKeys(Pool& pool, PersistStream& stream) {
    pool.wallMaterial_.Load(stream);
    ReadFiniteFloat(stream, "Height", pool.height_, 0.0f);
    stream.ReadInt(QLatin1String("NegEdgeWater"), pool.negEdgeWater_, 1);
    ReadFiniteFloat(stream, "WallWidth", pool.wallWidth_, 9.0f);
    stream.ReadBool(QLatin1String("AddRipples"), pool.addRipples_, false);
    stream.ReadBool(QLatin1String("ImprovedWater"), pool.improvedWater_, false);
    stream.ReadBool(QLatin1String("AddNightGlow"), pool.addNightGlow_, true);
  }

  static void ReadEdgeKeys(Pool& pool, PersistStream& stream) {
    stream.ReadBool(QLatin1String("NegEdgeUseWall"), pool.negEdgeUseWall_, pool.negEdgeUseWall_);
    stream.ReadBool(QLatin1String("NegEdgeEntireSurf"), pool.negEdgeEntireSurf_,
                    pool.negEdgeEntireSurf_);
    pool.negEdgeMaterial_.Load(stream);
  }

  // Up to the outline, common to both blocks.
  static void ReadHead(Pool& pool, PersistStream& stream, bool current) {
    pool.finishMaterial_.Load(stream);
    pool.copingMaterial_.Load(stream);
    pool.tileMaterial_.Load(stream);
    if (current) {
      int32_t type = 0;
      stream.ReadInt(QLatin1String("CopingType"), type, 0);
      pool.copingType_ = ValidCopingType(type);
    } else {
      // Older files kept a coping type and width of their own that the
      // shell does not use.
      int32_t ignoredType = 0;
      float ignoredWidth = 0.0f;
      stream.ReadInt(QLatin1String("CopingType"), ignoredType, 0);
      stream.ReadFloat(QLatin1String("CopingWidth"), ignoredWidth, 0.0f);
    }
    ReadFiniteFloat(stream, "CopingLength", pool.wallWidth_, 9.0f);
    stream.ReadBool(QLatin1String("AddTile"), pool.addTile_, pool.addTile_);
    ReadFiniteFloat(stream, "TileSize", pool.tileSize_, 0.0f);
    stream.ReadUInt(QLatin1String("WaterColor"), pool.waterColor_, 0);
    ReadFiniteFloat(stream, "WaterTransp", pool.waterTransp_, 0.0f);
    pool.depthProfile_->Load(stream);
    pool.outline_->Load(stream);
    pool.InitShapeOptions();
  }
};

void Pool::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt(QLatin1String("PFVersion"), version, 0);
  if (version >= kVersion) {
    PoolFileReader::ReadHead(*this, stream, true);
    PoolFileReader::ReadWallKeys(*this, stream);
    PoolFileReader::ReadEdgeKeys(*this, stream);
    ReadFiniteFloat(stream, "CopingHeight", copingHeight_, 2.0f);
    ReadFiniteFloat(stream, "CopingOverhang", copingOverhang_, 0.0f);
    stream.ReadBool(QLatin1String("SingleTile"), singleTile_, true);
  } else {
    PoolFileReader::ReadHead(*this, stream, false);
    int32_t fileVersion = 0;
    stream.ReadInt(QLatin1String("Version"), fileVersion, 0);
    if (fileVersion < 200) waterColor_ = 0xFFFFFFFFu;
    if (fileVersion < 300) {
      // The oldest pools had no wall of their own: a pool without coping
      // (the coping type held here, or no coping on its edges) gets the
      // thinnest wall; one with coping reads the wall keys.
      const float common = outline_->GetCommonPointParam(kParamEdgeKind);
      if (copingType_ == kCopingNone || std::lround(common) == 0)
        wallWidth_ = 1.0f;
      else
        PoolFileReader::ReadWallKeys(*this, stream);
    } else {
      // Files of versions 300 and 301 hold the wall keys too.
      PoolFileReader::ReadWallKeys(*this, stream);
    }
    if (fileVersion >= 301) PoolFileReader::ReadEdgeKeys(*this, stream);
  }
  Rebuild();
}

namespace {
CreatorPool gPoolCreator;
}  // namespace

ControlCreator* GetCreatorPool() { return &gPoolCreator; }

int GetPoolClassId() { return kClassPool; }
