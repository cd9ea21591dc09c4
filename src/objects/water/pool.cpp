// The pool: construction, set-up from an outline, properties and the
// design-file keys.

#include "objects/water/pool.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "objects/builders/laidsurface.h"
#include "objects/builders/panelrecords.h"
#include "objects/builders/pointtexts.h"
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

// These ids name the texts of the panel's buttons. FormatNumberTag turns them into the tag that
// goes into the record, so the records carry a tag and not the English words.
constexpr uint32_t kEditCopingStringId = 9313;  // "Edit Coping<#1>"
constexpr uint32_t kEditDepthsStringId = 6502;  // "Edit Depths"
constexpr uint32_t kCalculateStringId = 8445;   // "Calculate"
// Depth given to both ends of the profile when a pool is made from a shape, and shown in the
// defaults' panel. InitFromPoints takes its depth from the property list instead.
constexpr float kDefaultDepth = 36.0f;

// The program-wide stencil id counter (1-254) and the creation counter.
int32_t gNextStencilId = 1;
// Raised before it is used, so the first pool gets 1, and it does not wrap as the stencil counter
// does.
uint64_t gCreationCounter = 0;

// Shared by the panel title and the group records, so both name the object the same way.
QString PoolName() { return QStringLiteral("Pool"); }

using paving::ParsedFloat;
using paving::ReadFiniteFloat;
using water::ParsedBool;
using water::ParsedInt;
using water::ValidCopingType;

// The points' texts of the outline and of the depth profile.
constexpr PointText kOutlineTexts[] = {{Pool::kPropCurveType, PointText::kKind}};
// The depth is held on the points of the profile and not in a field of the pool. This row ties the
// property to the point parameter, and SetProp and GetProp use it before they turn to the property
// table.
constexpr PointText kDepthTexts[] = {{Pool::kPropDepthCurveType, PointText::kKind},
                                     {Pool::kPropDepth, Pool::kParamDepth}};

// ValidCopingType works with the water constants, while Load compares the result with
// Pool::kCopingNone. The two sets must keep the same numbers, or a pool without coping would be
// taken for one with it.
static_assert(Pool::kCopingNone == water::kCopingNone &&
              Pool::kCopingRoughCut == water::kCopingRoughCut);

QString Title(bool add) { return paving::TitleText(add, PoolName()); }

PropRecord Group(int id, const QString& label, bool open) {
  return paving::Group(id, label, open, PoolName());
}

// Used by two rows of the table under one property id: the defaults label it "Type", an object
// "Coping type".
PropRecord CopingTypeRecord(int32_t value, const char* label) {
  return water::CopingTypeRecord(Pool::kPropCopingType, value, QString::fromLatin1(label));
}

// A group of both panels.
template <int kId, RecordText kLabel, bool kOpen>
PropRecord GroupOf(const Pool*) {
  // The pool argument is ignored, so the group looks the same in the defaults and for an object.
  return Group(kId, kLabel.Get(), kOpen);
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

// For setting the counter from outside: 254 is kept, while 0, 255 or a negative number starts
// again at 1. The constructor relies on this range, as it hands out the counter before raising it.
void Pool::SetNextStencilId(int32_t value) {
  gNextStencilId = value >= 1 && value <= 254 ? value : 1;
}

// 0 marks a factor that has not been read yet. The clamp starts at 1, so a stored value can't be 0
// and the option is read once: a setting of 0 becomes 1, 3 becomes 2, and one that is not finite
// becomes 1.6.
float Pool::NightGlowFactor() {
  if (gNightGlowFactor == 0.0f) {
    const float value = GetPoolEnvironment().ReadOptionFloat(QStringLiteral("WaterNightGlowFactor"), 1.6f);
    gNightGlowFactor = std::isfinite(value) ? std::clamp(value, 1.0f, 2.0f) : 1.6f;
  }
  return gNightGlowFactor;
}

// Works as NightGlowFactor does. The lower limit of 0.01 keeps a setting of 0 from looking like a
// factor that was not read, which would send each call back to the options file.
float Pool::RippleFactor() {
  if (gRippleFactor == 0.0f) {
    const float value = GetPoolEnvironment().ReadOptionFloat(QStringLiteral("WaterRippleFactor"), 0.35f);
    gRippleFactor = std::isfinite(value) ? std::clamp(value, 0.01f, 1.0f) : 0.35f;
  }
  return gRippleFactor;
}

// The results are dropped on purpose: the calls fill the two cached factors, so later callers find
// them ready.
void Pool::ReadOptions() {
  NightGlowFactor();
  RippleFactor();
}

// The pool takes the current stencil id, and the counter moves on in the body. With the counter at
// 254 the pool gets 254, the counter reaches 255 and goes back to 1. Ids therefore repeat once 254
// have been handed out, so a stencil id does not identify a pool; the creation order keeps
// counting.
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
  // The coping and the tile are set up together here, unlike the finish, wall and infinity-edge
  // materials, which have an Init call each.
  LaidTile::InitPoolEdge(copingMaterial_, kPropCopingMaterial, tileMaterial_, kPropTileMaterial,
                         context);
  negEdgeMaterial_.Init(kPropNegEdgeMaterial, QString::fromLatin1(kNegEdgeTexture),
                        QString::fromLatin1(kNegEdgeFolders), QStringLiteral("Material"),
                        QStringLiteral("Materials"), context, 0, kHideFlags);
  // Needs both shapes, which the initialiser list has already made.
  InitShapeOptions();
  ReadOptions();
  SetFlags(kPoolFlags, true);
  // A pool can be made without a scene; it is then not registered as a listener here.
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

Pool::~Pool() {
  // The list must never hand out a pool that is gone.
  ForgetScenePool(this);
  // Gives the body and the model back to their maker while the pool still holds the pointer to it.
  ReleaseBody();
}

// Called again after the shapes get new contents: from points, from another shape, when the
// profile is reset and after loading. A new path that replaces a curve should do the same, so that
// the single-curve setting and the depth limits hold for it.
void Pool::InitShapeOptions() {
  outline_->SetMultiCurve(false);
  outline_->segmentData = true;
  // A depth point lies its depth below the level the profile is flattened
  // at; depths stay within 4 to 600.
  depthProfile_->SetHeightOptions(kParamDepth, kParamDepth + 1, kParamDepth + 2, 4.0f, 600.0f,
                                  true);
  depthProfile_->SetMultiCurve(false);
}

// SyncBodyMaker passes this name to the maker when it takes a model, so the running number gives
// each pool its own name there.
QString Pool::GetModelName() const { return QStringLiteral("Pool%1").arg(modelNumber_); }

// Brings the body in line with the current maker, and returns whether there is a maker. Nothing
// happens if the maker is the same and the body exists. If the maker changed, or an earlier
// attempt left no body, the old pieces are released and new ones made.
bool Pool::SyncBodyMaker() {
  PoolBodyMaker* maker = GetMaker<PoolBodyMaker>();
  if (maker == bodyMaker_ && (maker == nullptr || body_ != nullptr)) return maker != nullptr;
  // Must come before bodyMaker_ is replaced: ReleaseBody hands the old body and model to the maker
  // that bodyMaker_ points to, and that has to be the one they came from.
  ReleaseBody();
  if (!maker) return false;
  bodyMaker_ = maker;
  model_ = maker->TakeModel(GetModelName());
  body_ = maker->CreateBody();
  return true;
}

// Clears all three pointers, so a second call does nothing. The destructor can thus call it
// whether or not a body was ever made.
void Pool::ReleaseBody() {
  if (bodyMaker_) {
    if (body_) bodyMaker_->DeleteBody(body_);
    if (model_) bodyMaker_->ReleaseModel(model_);
  }
  body_ = nullptr;
  model_ = nullptr;
  bodyMaker_ = nullptr;
}

// A terrain set on the pool itself goes before the scene's. The result is null without a scene, or
// if the scene's terrain is not a Terrain, so callers must check it.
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
  // Overwrites the kind on every point of the outline, including edges that were set one by one.
  for (auto& curve : outline_->curves)
    for (CurvePoint& p : curve->points) p.params[kParamEdgeKind] = kind;
}

// The finish and the coping are view textures, added to the class list by
// AddViewTexturePropRecord, and take their texture by another call than the three plain materials.
void Pool::ApplyDefaultMaterials(const PropRecordList& defaults) {
  finishMaterial_.SetTextureFromProps(defaults);
  copingMaterial_.SetTextureFromProps(defaults);
  wallMaterial_.ApplyDefaultProps(defaults);
  tileMaterial_.ApplyDefaultProps(defaults);
  negEdgeMaterial_.ApplyDefaultProps(defaults);
}

// Clears the fields first, then lays the list over them, so nothing of an earlier set-up shows
// through where the list has no entry. The depth is returned, not stored, because it belongs on
// the profile's points, which are made later by ResetDepthProfile.
float Pool::ApplyDefaultValues(const PropRecordList& defaults, bool readDepth) {
  // What the list does not hold is 0 (off, no coping), the tint white.
  height_ = wallWidth_ = waterTransp_ = copingHeight_ = copingOverhang_ = tileSize_ = 0.0f;
  copingType_ = negEdgeWater_ = 0;
  addTile_ = singleTile_ = addRipples_ = addNightGlow_ = improvedWater_ = false;
  negEdgeUseWall_ = negEdgeEntireSurf_ = false;
  waterColor_ = 0xFFFFFFFFu;
  Props().ApplyDefaults(*this, defaults);
  // The list may hold any number, so the type is checked before the builders see it; an unknown
  // one becomes None.
  copingType_ = ValidCopingType(copingType_);
  // Without readDepth the list's depth is not looked at and the result is 36.
  return readDepth ? defaults.GetFloat(kPropDepth, 0.0f) : kDefaultDepth;
}

void Pool::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds) {
  InitFromPoints(points, kinds, ClassPropList());
}

void Pool::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                          const PropRecordList& defaults) {
  // The order below matters: the outline gives the bounds, the bounds give the ends of the depth
  // profile, and Rebuild needs all of them. The depth is read early but can't be applied until the
  // profile exists.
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

// Makes a pool from a shape that may belong to another class of object. Without defaults, the pool
// keeps the materials and values it has. The depth profile is not taken over from the source; it
// starts level at 36.
void Pool::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, kOutlineShapeId);
  InitShapeOptions();
  if (!outline_->curves.empty()) outline_->SetClosed(true, true);
  // The edge kinds of a pool are kept. On points from another class they are replaced, so each
  // edge starts with coping.
  if (classId != kClassPool) SetAllEdgeKinds(kEdgeCoping);
  if (defaults) {
    // The textures come from the pool's own class list; the list passed in gives the values.
    ApplyDefaultMaterials(ClassPropList());
    ApplyDefaultValues(*defaults, false);
  }
  // Baked before the outline is updated, so that the bounds, and with them the ends of the depth
  // profile, are measured on the transformed points.
  outline_->BakeTransform();
  outline_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  bounds_ = outline_->outline.bounds;
  ResetDepthProfile(kDefaultDepth);
  Rebuild();
}

// Replaces the profile with two points at the same depth, on the middle line of the bounds along
// x. Bounds of x -120 to 120 and z -40 to 60 give z0 = 10 and the ends (-120, 0, 10) and (120, 0,
// 10). bounds_ must be up to date before the call, and depths edited earlier are lost.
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

const PropTable<Pool>& Pool::Props() {
  using Row = PropRow<Pool>;
  // Used for the number rows that are lengths; the second argument is the count of decimals, 1 for
  // the coping's height and overhang and 0 for the rest.
  const auto length = [](const char* label, int32_t decimals) {
    return PropPanel::Number(label, ValueKind::Length, decimals);
  };
  // Rows in panel order, the materials' records between runs (GetProps).
  // The coping type's record stands in the options of the defaults, among
  // the coping's of the object. A panel's number that is not finite keeps
  // the field; a stored one gives what a missing key gives.
  static const PropTable<Pool> table(
      {Row::Record(kPropFinishGroup, GroupOf<kPropFinishGroup, "Finish Material", true>),
       Row::Record(kPropOptionsGroup, GroupOf<kPropOptionsGroup, "Options", true>),
       Row::Field(kPropHeight, "Height", &Pool::height_)
           .Limits(PropFinite(0.0f, 600.0f))
           .Panel(length("Height", 0).Sliders(0.0f, 240.0f))
           .Missing(PropMissing::kZero),
       Row::Field(kPropWallWidth, "WallWidth", &Pool::wallWidth_, 9.0)
           .Limits(PropFinite(1.0f, 24.0f))
           .Panel(length("Wall width", 0))
           .Missing(PropMissing::kDefault),
       // Saved by hand (files before the current block kept a type of their
       // own); a kind the builders do not know is None. Its record here is
       // the defaults'; an object's stands among the coping's.
       Row::Field(kPropCopingType, nullptr, &Pool::copingType_, kCopingBullnose)
           .RecordBy([](const Pool* pool) {
             // With no pool the table is making the defaults, and this row gives the record. For
             // an object it gives an empty one, and the row after the coping divider gives the
             // real one.
             return pool ? PropRecord() : CopingTypeRecord(kCopingBullnose, "Type");
           })
           .Changed([](Pool& pool) { pool.copingType_ = ValidCopingType(pool.copingType_); }),
       Row::Field(kPropTransparency, "WaterTransp", &Pool::waterTransp_, 40.0)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number("Transparency"))
           .Missing(PropMissing::kZero),
       // The defaults' tint has -1 as the colour's text: white.
       Row::Field(kPropWaterTint, "WaterColor", &Pool::waterColor_, 0xFFFFFFFFu)
           .Panel(PropPanel::Colour("Water tint").ObjectOnly())
           .Missing(PropMissing::kZero),
       Row::Record(kPropWaterTint, FixedRecord<Pool, kPropWaterTint, kUIColor, "-1", "Water tint",
                                               RecordShown::kDefaults>),
       Row::Field(kPropRipples, "AddRipples", &Pool::addRipples_, 1.0)
           .Panel(PropPanel::Check("Add water ripples"))
           .Missing(PropMissing::kZero),
       Row::Field(kPropNightGlow, "AddNightGlow", &Pool::addNightGlow_, 1.0)
           .Panel(PropPanel::Check("Brighten water at night"))
           .Missing(PropMissing::kDefault),
       Row::Field(kPropImprovedWater, "ImprovedWater", &Pool::improvedWater_, 1.0)
           .Panel(PropPanel::Check("Improved water quality (slower)"))
           .Missing(PropMissing::kZero),
       Row::Record(kPropEditPoints,
                   FixedRecord<Pool, kPropEditPoints, kUIToggle, "Edit Points", "0,2">),
       Row::Record(kPropOutlineOptions,
                   FixedRecord<Pool, kPropOutlineOptions, kUIShapeOptions, "">),
       Row::Record(kPropCurveType, [](const Pool* pool) {
         // The curve type is a property of the outline's points, so an object's value is gathered
         // from them. The defaults have no outline and show type 0.
         return pool ? water::CommonCurveTypeRecord(kPropCurveType, *pool->outline_)
                     : water::CurveTypeRecord(kPropCurveType, 0);
       }),
       Row::Record(kPropWallGroup, GroupOf<kPropWallGroup, "Wall Material", true>),
       Row::Record(kPropCopingGroup, GroupOf<kPropCopingGroup, "Coping", false>),
       Row::Record(kPropCopingDivider, FixedRecord<Pool, kPropCopingDivider, kUIDivider, "">),
       Row::Record(kPropCopingType, [](const Pool* pool) {
         // The counterpart of the field row above: empty for the defaults, filled for an object.
         return pool ? CopingTypeRecord(pool->copingType_, "Coping type") : PropRecord();
       }),
       Row::Field(kPropCopingHeight, "CopingHeight", &Pool::copingHeight_, 2.0)
           .Limits(PropFinite(0.5f, 8.0f))
           .Panel(length("Height", 1))
           .Missing(PropMissing::kDefault),
       Row::Field(kPropCopingOverhang, "CopingOverhang", &Pool::copingOverhang_)
           .Limits(PropFinite(0.0f, 8.0f))
           .Panel(length("Overhang", 1))
           .Missing(PropMissing::kZero),
       Row::Record(kPropEditCoping, [](const Pool* pool) {
         // Editing the coping needs an existing pool, so the defaults get an empty record.
         return pool ? StringToggle(kPropEditCoping, kEditCopingStringId) : PropRecord();
       }),
       Row::Record(kPropTileGroup, GroupOf<kPropTileGroup, "Tile", false>),
       Row::Field(kPropAddTile, "AddTile", &Pool::addTile_, 1.0)
           .Panel(PropPanel::Check("Add tile")),
       Row::Field(kPropSingleTile, "SingleTile", &Pool::singleTile_, 1.0)
           .Panel(PropPanel::Check("Material is a single tile"))
           .Missing(PropMissing::kDefault),
       Row::Field(kPropTileSize, "TileSize", &Pool::tileSize_, 6.0)
           .Limits(PropFinite(2.0f, 12.0f))
           .Panel(length("Tile size", 0))
           .Missing(PropMissing::kZero),
       Row::Record(kPropDepthGroup, GroupOf<kPropDepthGroup, "Depth", false>),
       Row::Record(kPropEditDepths, [](const Pool* pool) {
         return pool ? StringToggle(kPropEditDepths, kEditDepthsStringId) : PropRecord();
       }),
       Row::Record(kPropDepthCurveType, [](const Pool* pool) {
         // The defaults have no profile to read, so they get an empty record here, though the
         // outline's curve type does have one.
         return pool ? water::CommonCurveTypeRecord(kPropDepthCurveType, *pool->depthProfile_)
                     : PropRecord();
       }),
       Row::Record(kPropDepth, [](const Pool* pool) {
         // The value common to the profile's points, not a field. For that reason this is a record
         // row, and a new depth reaches the points through SetPointText and not through
         // Props().Set.
         const float depth =
             pool ? pool->depthProfile_->GetCommonPointParam(kParamDepth) : kDefaultDepth;
         // The limits of 4 and 600 repeat those given to the profile in InitShapeOptions; change
         // them together. The slider covers just 4 to 240.
         return PropRecord::InitFloat(kPropDepth, static_cast<int>(ValueKind::Length), depth, 0,
                                      4.0f, 600.0f, QStringLiteral("Depth"), 4.0f, 240.0f, 1, 0);
       }),
       // The infinity edge's: set and read, never shown. A file without the
       // water key gives 1.
       Row::Field(kPropNegEdgeWater, "NegEdgeWater", &Pool::negEdgeWater_, 1.0)
           .Missing(PropMissing::kDefault),
       Row::Field(kPropNegEdgeUseWall, "NegEdgeUseWall", &Pool::negEdgeUseWall_),
       Row::Field(kPropNegEdgeEntireSurf, "NegEdgeEntireSurf", &Pool::negEdgeEntireSurf_)},
      {.order = {"AddTile", "TileSize", "WaterColor", "WaterTransp", "Height", "NegEdgeWater",
                 "WallWidth", "AddRipples", "ImprovedWater", "AddNightGlow", "NegEdgeUseWall",
                 "NegEdgeEntireSurf", "CopingHeight", "CopingOverhang", "SingleTile"}},
      {.number = ParsedFloat, .integer = ParsedInt, .flag = ParsedBool});
  // Built on the first call and shared by all pools. The order list above is the order of the keys
  // in the file, which differs from the panel's. Save and Load name the first and last key of a
  // run in it, so moving a key can shift it into another run.
  return table;
}

// Filled on the first call for an edition and kept for the run. The list is returned by reference,
// so a caller that changes it changes the defaults of pools made later with InitFromPoints.
PropRecordList& Pool::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  const intptr_t context = kClassPool;
  // Adds the rows from one property id to another, in table order. The material records are not in
  // the table, so the runs stop where one has to go in between. GetProps cuts its runs at the same
  // places; keep the two alike.
  const auto rows = [&](int first, int last) { Props().AddDefaultRecords(list, first, last); };
  list.Add(PropRecord(kPropTitle, Title(true), kUITitle, QString(), QString()));
  rows(kPropFinishGroup, kPropFinishGroup);
  AddViewTexturePropRecord(kPropFinishMaterial, QString::fromLatin1(kFinishTexture),
                           QString::fromLatin1(kFinishFolders), QStringLiteral("Material"),
                           QStringLiteral("Pool Finishes"), list, context, kViewOptionFlags);
  rows(kPropOptionsGroup, kPropWallGroup);
  AddTexturePropRecord(kPropWallMaterial, QString::fromLatin1(kWallTexture),
                       QString::fromLatin1(kWallFolders), QStringLiteral("Material"),
                       QStringLiteral("Materials"), list, context, 0);
  rows(kPropCopingGroup, kPropCopingGroup);
  AddViewTexturePropRecord(kPropCopingMaterial, QString::fromLatin1(kCopingTexture),
                           QString::fromLatin1(kCopingFolders), QStringLiteral("Material"),
                           QStringLiteral("Pool Coping"), list, context, kViewOptionFlags);
  rows(kPropCopingDivider, kPropAddTile);
  AddTexturePropRecord(kPropTileMaterial, QString::fromLatin1(kTileTexture),
                       QString::fromLatin1(kTileFolders), QStringLiteral("Material"),
                       QStringLiteral("Pool Tile"), list, context, 0);
  // Stops at the depth, which leaves out the infinity-edge rows that follow it in the table.
  rows(kPropSingleTile, kPropDepth);
  return list;
}

void Pool::GetProps(PropRecordList& list) {
  // The title is added just when the list is empty, so a list that already holds records does not
  // get a second heading.
  if (list.IsEmpty())
    list.Add(PropRecord(kPropTitle, Title(false), kUITitle, QString(), QString()));
  const auto rows = [&](int first, int last) { Props().AddRecords(*this, list, first, last); };
  rows(kPropFinishGroup, kPropFinishGroup);
  finishMaterial_.GetProps(list);
  rows(kPropOptionsGroup, kPropWallGroup);
  wallMaterial_.GetProps(list);
  rows(kPropCopingGroup, kPropCopingGroup);
  copingMaterial_.GetProps(list);
  rows(kPropCopingDivider, kPropAddTile);
  tileMaterial_.GetProps(list);
  rows(kPropSingleTile, kPropDepth);
  // These records and the Calculate button concern an existing pool, and the class list has
  // neither.
  AddInformationRecords(list);
  list.Add(PropRecord(kPropCalculate, FormatNumberTag(kCalculateStringId), kUIButton, QString(),
                      QString()));
}

void Pool::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // Each material is offered the property in turn, and the first that takes it ends the search.
  // The pool's own fields come last.
  if (finishMaterial_.SetProp(propertyId, text, blocks) ||
      wallMaterial_.SetProp(propertyId, text, blocks) ||
      negEdgeMaterial_.SetProp(propertyId, text, blocks) ||
      copingMaterial_.SetProp(propertyId, text, blocks) ||
      tileMaterial_.SetProp(propertyId, text, blocks)) {
    // During an update the new material is stored without a rebuild.
    if (!IsUpdating()) Rebuild();
    return;
  }
  // The outline is tried first, then the depth profile. A depth is not among the outline's texts,
  // so it gives kNone there and goes on to the profile. If both give kNone, the property table
  // gets it; kUnchanged ends the call without a rebuild.
  PointEdit edit = SetPointText(*outline_, kOutlineTexts, propertyId, text, blocks);
  if (edit == PointEdit::kNone)
    edit = SetPointText(*depthProfile_, kDepthTexts, propertyId, text, blocks);
  if (edit == PointEdit::kUnchanged) return;
  if (edit == PointEdit::kNone) {
    // False means that the table made no change to act on, so the rebuild is spared.
    if (!Props().Set(*this, propertyId, text)) return;
    // The ripple strength is read when the water is next set up.
    if (propertyId == kPropRipples) return;
  }
  Rebuild();
}

void Pool::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // Asks in the same order as SetProp, so a property is read from the same place it is written to.
  // The table answers when no material or point text has.
  if (finishMaterial_.GetProp(propertyId, out, blocks) ||
      wallMaterial_.GetProp(propertyId, out, blocks) ||
      negEdgeMaterial_.GetProp(propertyId, out, blocks) ||
      copingMaterial_.GetProp(propertyId, out, blocks) ||
      tileMaterial_.GetProp(propertyId, out, blocks) ||
      GetPointText(*outline_, kOutlineTexts, propertyId, out, blocks) ||
      GetPointText(*depthProfile_, kDepthTexts, propertyId, out, blocks))
    return;
  Props().Get(*this, propertyId, out);
}

// ---- Persistence.

void Pool::Save(PersistStream& stream) {
  Object::Save(stream);
  // Marks the current block. Load picks its branch by this number, and a file without the key
  // reads as 0 and goes to the older branch.
  stream.WriteInt("PFVersion", kVersion);
  finishMaterial_.Save(stream);
  copingMaterial_.Save(stream);
  tileMaterial_.Save(stream);
  // Written by hand because the table's row has no file key for it. ReadHead reads it by hand as
  // well.
  stream.WriteUInt("CopingType", static_cast<uint32_t>(copingType_));
  // Writes the run of keys from AddTile to WaterTransp in the table's order list, with TileSize
  // and WaterColor between them.
  Props().Save(*this, stream, "AddTile", "WaterTransp");
  depthProfile_->Save(stream);
  outline_->Save(stream);
  wallMaterial_.Save(stream);
  // One run here, but two when loading: ReadWallKeys stops at AddNightGlow and ReadEdgeKeys takes
  // the rest, since some older files have the first part without the second.
  Props().Save(*this, stream, "Height", "NegEdgeEntireSurf");
  negEdgeMaterial_.Save(stream);
  Props().Save(*this, stream, "CopingHeight", "SingleTile");
}

// The keys of the wall material, the height, the infinity-edge water, the
// wall width and the water options.
class PoolFileReader {
 public:
  // Shared by the current block and the older ones. The run includes NegEdgeWater, although the
  // other infinity-edge keys are in ReadEdgeKeys.
  static void ReadWallKeys(Pool& pool, PersistStream& stream) {
    pool.wallMaterial_.Load(stream);
    Pool::Props().Load(pool, stream, "Height", "AddNightGlow", Pool::kVersion);
  }

  // Used for the current block and for older files from version 301 on. For files before that the
  // two flags and the material keep what the pool already holds.
  static void ReadEdgeKeys(Pool& pool, PersistStream& stream) {
    Pool::Props().Load(pool, stream, "NegEdgeUseWall", "NegEdgeEntireSurf", Pool::kVersion);
    pool.negEdgeMaterial_.Load(stream);
  }

  // Up to the outline, common to both blocks.
  static void ReadHead(Pool& pool, PersistStream& stream, bool current) {
    pool.finishMaterial_.Load(stream);
    pool.copingMaterial_.Load(stream);
    pool.tileMaterial_.Load(stream);
    // Older files kept a coping type and width of their own that the shell
    // does not use.
    int32_t type = 0;
    stream.ReadInt(QLatin1String("CopingType"), type, 0);
    if (current) {
      // An unknown type in the file becomes None.
      pool.copingType_ = ValidCopingType(type);
    } else {
      // Read into a local and dropped. In this branch the type read above is dropped too, so
      // copingType_ keeps the value it had before loading.
      float ignoredWidth = 0.0f;
      stream.ReadFloat(QLatin1String("CopingWidth"), ignoredWidth, 0.0f);
    }
    ReadFiniteFloat(stream, "CopingLength", pool.wallWidth_, 9.0f);
    Pool::Props().Load(pool, stream, "AddTile", "WaterTransp", Pool::kVersion);
    pool.depthProfile_->Load(stream);
    pool.outline_->Load(stream);
    // The two shapes have just been replaced from the file, so their options are set again.
    pool.InitShapeOptions();
  }
};

void Pool::Load(PersistStream& stream) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt(QLatin1String("PFVersion"), version, 0);
  // A file with a higher number than kVersion is read as the current block too.
  if (version >= kVersion) {
    PoolFileReader::ReadHead(*this, stream, true);
    PoolFileReader::ReadWallKeys(*this, stream);
    PoolFileReader::ReadEdgeKeys(*this, stream);
    Props().Load(*this, stream, "CopingHeight", "SingleTile", version);
  } else {
    PoolFileReader::ReadHead(*this, stream, false);
    int32_t fileVersion = 0;
    // Older blocks have their own version key, apart from PFVersion. A missing one gives 0, which
    // leads through the oldest cases below.
    stream.ReadInt(QLatin1String("Version"), fileVersion, 0);
    // Has to follow ReadHead, which reads WaterColor and would otherwise overwrite the white.
    if (fileVersion < 200) waterColor_ = 0xFFFFFFFFu;
    if (fileVersion < 300) {
      // The oldest pools had no wall of their own: a pool without coping
      // (the coping type held here, or no coping on its edges) gets the
      // thinnest wall; one with coping reads the wall keys.
      const float common = outline_->GetCommonPointParam(kParamEdgeKind);
      // The common edge kind is a float and is rounded before the test, so 0.2 counts as 0. Taking
      // this branch skips the wall keys altogether, so the wall material, the height and the water
      // options keep what the pool holds.
      if (copingType_ == kCopingNone || std::lround(common) == 0)
        wallWidth_ = 1.0f;
      else
        PoolFileReader::ReadWallKeys(*this, stream);
    } else {
      // Files of versions 300 and 301 hold the wall keys too.
      PoolFileReader::ReadWallKeys(*this, stream);
    }
    // Version 300 therefore reads the wall keys alone, and 301 reads both sets.
    if (fileVersion >= 301) PoolFileReader::ReadEdgeKeys(*this, stream);
  }
  // Done once, after the last key, so that the shell is built from the complete set of values in
  // either branch.
  Rebuild();
}

namespace {
CreatorPool gPoolCreator;
}  // namespace

// The creator is a static object of this file, so the pointer stays valid for the run and must not
// be deleted.
ControlCreator* GetCreatorPool() { return &gPoolCreator; }

int GetPoolClassId() { return kClassPool; }
