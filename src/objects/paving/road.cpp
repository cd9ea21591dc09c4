#include "objects/paving/road.h"

#include <cmath>
#include <cstring>

#include "core/controltable.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/propidnumbering.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/pavingprops.h"
#include "objects/paving/sidewalk.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

constexpr int kEditFormatId = 6445;     // "Edit %s"
constexpr int kAddFormatId = 6438;      // "Add %s"
constexpr int kNameId = 8300;           // "Road"
constexpr int kMaterialLabelId = 6321;  // "Material"
constexpr int kSurfaceCategoryId = 8100;   // "Road Surfaces"
constexpr int kOptionsId = 8316;        // "Sidewalk Options"
constexpr int kAddSidewalkId = 8314;    // "Add sidewalk"
constexpr int kEditSidewalkId = 8315;   // "Edit Sidewalk"
constexpr int kMaterialsCategoryId = 7238;  // "Road"
constexpr int kMaterialsItemId = 8200;      // "Road Surface"

// The region's records a road does without: height and taper, and the
// border group from its title to "Edit Border".
constexpr int kRegionHeight = 12;
constexpr int kRegionTaper = 13;
constexpr int kRegionBorderFirst = 19;
constexpr int kRegionBorderLast = 31;
// The region's border records that the class list holds (19 to 30).
constexpr int kRegionClassBorderLast = 30;

// The band around the outline that a pick of the road looks at reaches
// this far up and down.
constexpr float kPickReach = 3600.0f;
// Beyond the sidewalk and curb the bounds grow by this much.
constexpr float kBoundsMargin = 2.0f;
// The road's own flags: paving, walkable, and 0x2 of the object flags.
constexpr uint32_t kRoadFlagsCleared = 0x4;
constexpr uint32_t kRoadFlagsSet = 0x1802;
// The update kind of a road's sidewalks while the road sets them up.
constexpr int kSidewalkUpdateKind = 5;
// A move opens its update with kind 2; the road passes kind 5 on to the
// region, as for an object that leaves the terrain's heights alone.
constexpr int kMoveUpdateKind = 2;
constexpr int kFlatMoveUpdateKind = 5;

// The sidewalk band's labels and limits.
using Band = StreetBand;

QString Text(int id) { return platform::LoadString(id); }

QString TitleText(int formatId) {
  return platform::FormatWithArg(Text(formatId), Text(kNameId));
}

QString RoadKind() { return QStringLiteral("Road"); }

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// The list without the records whose ids the predicate names.
template <class Drop>
void RemoveRecords(PropRecordList& list, Drop drop) {
  PropRecordList kept;
  for (const PropRecord& record : list.Records()) {
    // The photo edition's records of a material block go with the block.
    int id = record.id;
    int offset = 0;
    PropIdNumbering::DecodeBlockRecordId(record.id, id, offset);
    if (!drop(id)) kept.Add(record);
  }
  list = kept;
}

bool IsOn(const CurvePoint& point) {
  return point.params[Road::kParamSidewalkOn] >= Road::kOnThreshold;
}

// A control of the table, when it is still the one the pointer names:
// a queued or deleted control no longer resolves.
bool StillLive(const ControlRef& ref, const Control* control) {
  return control != nullptr && ref.Get() == control;
}

}  // namespace

// ---- RoadRampMgr.

void RoadRampMgr::SetHost(Object* host) {
  host_ = host;
  road_ = host && host->IsKindOf(kClassRoad) ? static_cast<Road*>(host) : nullptr;
}

float RoadRampMgr::GetBandWidth() const {
  if (!road_) return 0.0f;
  const float curb = SidewalkHasCurb(road_->GetCurbType()) ? road_->GetCurbWidth() : 0.0f;
  return road_->GetSidewalkWidth() + curb;
}

float RoadRampMgr::GetBandHeight() const { return road_ ? road_->GetSidewalkHeight() : 0.0f; }

float RoadRampMgr::GetHeightOffset() const { return road_ ? -road_->GetTopologyHeight() : 0.0f; }

void RoadRampMgr::MarkHostDirty() {
  if (road_) road_->MarkDirty();
}

void RoadRampMgr::HitTestHostParts(PickContext& pick) {
  if (road_) road_->HitTestSidewalks(pick);
}

// ---- Road.

Road::Road(int id, uint32_t serial) : StreetBandHost(id, serial) {
  const QString caption = Text(kMaterialLabelId);
  GetMaterial().Init(kPropMaterial, QString::fromLatin1(kSurfaceTexture),
                     QString::fromLatin1(kSurfaceFolders), caption, Text(kSurfaceCategoryId),
                     kClassId, kMaterialOptions);
  sidewalkMaterial_.Init(kPropSidewalkMaterial, QString::fromLatin1(Sidewalk::kWalkTexture),
                         QString::fromLatin1(Sidewalk::kWalkFolders), caption,
                         Text(Band::kWalkCategoryId), kClassId, kMaterialOptions);
  curbMaterial_.Init(kPropCurbMaterial, QString::fromLatin1(Sidewalk::kCurbTexture),
                     QString::fromLatin1(Sidewalk::kCurbFolders), caption,
                     Text(Band::kCurbCategoryId), kClassId, kMaterialOptions);
  SetFlags(kRoadFlagsCleared, false);
  SetFlags(kRoadFlagsSet, true);
  rampMgr_.SetHost(this);
}

Road::~Road() {
  // At exit the control table deletes everything itself.
  if (!GetAppServices()->IsShuttingDown()) {
    DeleteSidewalks();
  } else {
    sidewalks_.clear();
    sidewalkRefs_.clear();
    rampClones_.clear();
    cloneRefs_.clear();
  }
}

// ---- Updates.

void Road::Update() { RebuildIfPending(); }

void Road::RebuildIfPending() {
  int kind = kRebuildEdit;
  if (HasFlags(kObjectTerrainChanged)) {
    dirty_ = true;
    kind = kRebuildRefresh;
  }
  if (dirty_) Rebuild(kind);
}

void Road::BeginUpdate(int flags) {
  Region::BeginUpdate(flags == kMoveUpdateKind ? kFlatMoveUpdateKind : flags);
}

void Road::Rebuild(int kind) {
  Region::Rebuild(kind == kRebuildTranslated ? kRebuildEdit : kind);
  rampMgr_.RebuildRamps();
  dirty_ = false;
  // During a drag the sidewalks keep their shape; the rebuild at the end
  // of the update builds them.
  if (IsUpdating()) return;
  if (std::fabs(GetTopologyHeight()) < kOnThreshold) BuildSidewalks();
  UpdateBounds();
  UpdateIndex();
}

void Road::UpdateBounds() {
  Region::UpdateBounds();
  if (!addSidewalk_) return;
  BoundingBox box = GetBounds();
  if (!box.IsValid()) return;
  const float grow = Finite(curbWidth_) + Finite(sidewalkWidth_) + kBoundsMargin;
  box.min = box.min - Point3(grow, grow, grow);
  box.max = box.max + Point3(grow, grow, grow);
  SetBounds(box);
}

// ---- Sidewalks.

void Road::DeleteSidewalks() {
  ControlTable* table = ControlTable::Current();
  for (size_t i = 0; i < sidewalks_.size(); ++i) {
    if (table && StillLive(sidewalkRefs_[i], sidewalks_[i]))
      table->QueueControlDeletion(sidewalks_[i]);
  }
  for (size_t i = 0; i < rampClones_.size(); ++i) {
    if (table && StillLive(cloneRefs_[i], rampClones_[i]))
      table->QueueControlDeletion(rampClones_[i]);
  }
  sidewalks_.clear();
  sidewalkRefs_.clear();
  rampClones_.clear();
  cloneRefs_.clear();
}

void Road::BuildSidewalks() {
  DeleteSidewalks();
  if (!addSidewalk_) return;
  ControlTable* table = ControlTable::Current();
  if (!table) return;
  const Shape* outline = GetShape();
  for (size_t c = 0; c < outline->curves.size(); ++c) {
    const Curve* source = outline->curves[c].get();
    if (!source || !source->closed) continue;
    Curve curve;
    curve.points = source->points;
    curve.closed = true;
    curve.Transform(outline->xform);
    // A sidewalk's band lies on a fixed side of its path: the outer curve
    // faces up and holes face down, so that the sidewalks lie off the road
    // whichever way the outline was drawn. The switches stay with their
    // segments.
    curve.SetOrientation(c == 0 ? kFacingUp : kFacingDown);
    const int n = curve.Count();
    if (n < 2) continue;
    // The walk starts after the last point whose segment is off (at point
    // 0 when every segment is on), so that no run is cut in two.
    int start = 0;
    for (int i = n - 1; i >= 0; --i) {
      if (!IsOn(curve.points[i])) {
        start = (i + 1) % n;
        break;
      }
    }
    int walked = 0;
    while (walked < n) {
      while (walked < n && !IsOn(curve.points[(start + walked) % n])) ++walked;
      if (walked >= n) break;
      // A run: its points up to and including the first one that is off,
      // which ends the run's last segment.
      std::vector<CurvePoint> run;
      bool endsOff = false;
      while (walked < n) {
        const CurvePoint& point = curve.points[(start + walked) % n];
        run.push_back(point);
        ++walked;
        if (!IsOn(point)) {
          endsOff = true;
          break;
        }
      }
      if (run.size() < 2) continue;
      const bool closed = static_cast<int>(run.size()) == n && !endsOff;
      Curve path;
      path.points = std::move(run);
      path.closed = closed;
      // The path follows the outline's own handles.
      for (CurvePoint& point : path.points) point.kind = kPointBezierCorner;
      Control* control = table->CreateControl(kClassSidewalk);
      if (!control) continue;
      if (!control->IsKindOf(kClassSidewalk)) {
        table->DestroyControl(control);
        continue;
      }
      auto* sidewalk = static_cast<Sidewalk*>(control);
      sidewalk->BeginUpdate(kSidewalkUpdateKind);
      sidewalk->InitFromRoad(path, closed, sidewalkMaterial_, curbMaterial_, sidewalkWidth_,
                             sidewalkHeight_, slabLength_, jointType_, jointLineStyle_, curbType_,
                             curbWidth_, -GetTopologyHeight());
      sidewalks_.push_back(sidewalk);
      sidewalkRefs_.emplace_back(sidewalk);
      const size_t clonesBefore = rampClones_.size();
      rampMgr_.CloneRampsOnto(sidewalk, rampClones_);
      for (size_t i = clonesBefore; i < rampClones_.size(); ++i)
        cloneRefs_.emplace_back(rampClones_[i]);
    }
  }
  for (Sidewalk* sidewalk : sidewalks_) {
    sidewalk->EndUpdate();
    sidewalk->Rebuild();
  }
}

void Road::HitTestSidewalks(PickContext& pick) {
  // A sidewalk's hit must not reach the caller as the sidewalk's.
  PickContext::HitCallback callback = std::move(pick.hitCallback);
  pick.hitCallback = nullptr;
  for (Sidewalk* sidewalk : sidewalks_) sidewalk->HitTest(pick);
  pick.hitCallback = std::move(callback);
}

// ---- Drawing and picking.

void Road::Draw(RenderContext* context) {
  Region::Draw(context);
  if (!context || sidewalks_.empty()) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer || !GetBounds().IsValid() || !renderer->IsBoxVisible(*context, GetBounds()))
    return;
  for (Sidewalk* sidewalk : sidewalks_) sidewalk->Draw(context);
}

void Road::DrawPlanOutline(RenderContext& context) {
  Region::DrawPlanOutline(context);
  if (roadEditMode_ == kRoadEditSidewalk) GetShape()->DrawSelected(context);
}

void Road::AddToRenderBatch(RenderBatch& batch) {
  for (Sidewalk* sidewalk : sidewalks_) sidewalk->AddToRenderBatch(batch);
}

void Road::HitTest(PickContext& pick) {
  if (!pick.Accepts(this)) return;
  BoundingBox box = GetBounds();
  if (!box.IsValid()) return;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  if (!IntersectRayBox(box, pick.origin, pick.direction, pick.range)) return;
  Region::HitTest(pick);
  const float before = pick.bestDistance;
  HitTestSidewalks(pick);
  // A click on a sidewalk selects the road.
  if (pick.bestDistance < before) pick.ReportObject(this);
}

void Road::AddToLightmap(LMapMgr& builder) {
  for (Sidewalk* sidewalk : sidewalks_) sidewalk->AddToLightmap(builder);
}

void Road::ClearLightmaps() {
  for (Sidewalk* sidewalk : sidewalks_) sidewalk->ClearLightmaps();
}

// ---- The terrain.

void Road::ApplyToTerrain(Terrain&, const ScreenRect&) { FlattenTopology(); }

void Road::ApplyHeights(TerrainHeights&, const std::vector<Object*>&) { FlattenTopology(); }

void Road::FlattenTopology() {
  if (GetTopologyHeight() == 0.0f) return;
  SetTopologyHeight(0.0f);
  // A height read from a file held the sidewalks back: they are built at
  // the next update.
  dirty_ = true;
}

// ---- Set-up.

void Road::ApplyDefaults(const PropRecordList& defaults) {
  // A list without a material's picker leaves that material as it is.
  if (defaults.Find(kPropMaterial) >= 0) GetMaterial().SetTextureFromProps(defaults);
  if (defaults.Find(kPropSidewalkMaterial) >= 0) sidewalkMaterial_.SetTextureFromProps(defaults);
  if (defaults.Find(kPropCurbMaterial) >= 0) curbMaterial_.SetTextureFromProps(defaults);
  addSidewalk_ = defaults.GetBool(kPropAddSidewalk, false);
  sidewalkWidth_ = Finite(defaults.GetFloat(kPropSidewalkWidth, 0.0f));
  sidewalkHeight_ = Finite(defaults.GetFloat(kPropSidewalkHeight, 0.0f));
  slabLength_ = Finite(defaults.GetFloat(kPropSlabLength, 0.0f));
  jointType_ = defaults.GetInt(kPropJointType, 0);
  curbType_ = defaults.GetInt(kPropCurbType, 0);
  curbWidth_ = Finite(defaults.GetFloat(kPropCurbWidth, 0.0f));
  SetTopologyHeight(Finite(defaults.GetFloat(kRegionHeight, 0.0f)));
  AssignUpdatePriority();
  AssignRenderPriority();
}

void Road::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  Shape* outline = GetShape();
  outline->CopyFrom(shape, 0);
  outline->SetMultiCurve(true);
  outline->segmentData = true;
  outline->SetClosed(true, false);
  if (classId != kClassId) {
    // An outline of another kind of object: a sidewalk all round.
    for (const auto& curve : outline->curves) {
      if (!curve) continue;
      for (CurvePoint& point : curve->points) {
        point.params[kParamSidewalkOn] = 1.0f;
        point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
      }
    }
  }
  if (defaults) ApplyDefaults(*defaults);
  Rebuild(kRebuildEdit);
}

void Road::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds) {
  ApplyDefaults(ClassPropList());
  Shape* outline = GetShape();
  outline->SetFromPoints(kIdentityMatrix, points, kinds, true);
  outline->SetMultiCurve(true);
  outline->segmentData = true;
  if (!outline->curves.empty() && outline->curves[0]) {
    std::vector<CurvePoint>& curvePoints = outline->curves[0]->points;
    // Mitred corners, as a region reads them back from a file.
    for (CurvePoint& point : curvePoints) {
      point.params[kParamSidewalkOn] = 1.0f;
      point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
    }
    // The outline runs up one side of the centre line and back down the
    // other: the segments at count/2 - 1 and at the last point are the
    // road's ends, which carry no sidewalk. (Turning the outline to face
    // up keeps both indices.)
    const size_t count = curvePoints.size();
    if (count > 2) {
      curvePoints[count / 2 - 1].params[kParamSidewalkOn] = 0.0f;
      curvePoints[count - 1].params[kParamSidewalkOn] = 0.0f;
    }
  }
  Rebuild(kRebuildEdit);
}

void Road::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(Text(kMaterialsCategoryId), Text(kMaterialsItemId),
                                               GetMaterial().GetMainMaterial().GetTextureName(),
                                               OutlineArea(), static_cast<int>(ValueKind::Area));
}

// ---- Keys.

void Road::Save(PersistStream& stream) {
  sidewalkMaterial_.Save(stream);
  curbMaterial_.Save(stream);
  Props().Save(*this, stream);
  SaveRegion(stream);
}

void Road::Load(PersistStream& stream) {
  sidewalkMaterial_.Load(stream);
  curbMaterial_.Load(stream);
  Props().Load(*this, stream);
  LoadRegion(stream, true);
}

// ---- Properties.

void Road::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropTitle, TitleText(kEditFormatId));
  Region::GetProps(list);
  // The information records come last.
  PropRecordList information;
  for (int id : {kPropInfoGroup, kPropArea, kPropPerimeter}) {
    if (const PropRecord* record = list.Get(id)) information.Add(*record);
  }
  RemoveRecords(list, [](int id) {
    return id == kRegionHeight || id == kRegionTaper ||
           (id >= kRegionBorderFirst && id <= kRegionBorderLast) || id == kPropInfoGroup ||
           id == kPropArea || id == kPropPerimeter;
  });
  // The sidewalk's material has a panel of its own in the road's panel,
  // which needs its records.
  list.Add(paving::Group(kPropSidewalkMaterialGroup, Text(Band::kWalkGroupId), false, RoadKind()));
  sidewalkMaterial_.GetProps(list);
  Sidewalk::AddPhotoLineStyleRecords(list, jointLineStyle_.ToString(), kPropSidewalkMaterial,
                                     kPropJointLineStyle);
  list.Add(paving::Group(kPropCurbMaterialGroup, Text(Band::kCurbGroupId), false, RoadKind()));
  curbMaterial_.GetProps(list);
  list.Add(paving::Group(kPropSidewalkGroup, Text(kOptionsId), true, QString()));
  Props().AddRecords(*this, list);
  list.Add(PropRecord(kPropEditSidewalk, Text(kEditSidewalkId), kUIToggle, QString(), QString()));
  for (const PropRecord& record : information.Records()) list.Add(record);
}

const PropTable<Road>& Road::Props() {
  using Row = PropRow<Road>;
  static constexpr auto kMarkDirty = [](Road& road) { road.dirty_ = true; };
  const auto size = [](StreetBand::Size size, int32_t id, const char* key, float Road::*member,
                       double def) {
    return StreetBand::SizeRow(size, id, key, member, def)
        .Missing(PropMissing::kZero)
        .Changed(kMarkDirty);
  };
  // A missing key reads as 0; a number that is not finite (a damaged
  // design) too.
  static const PropTable<Road> table(
      {Row::Field(kPropAddSidewalk, "AddSidewalk", &Road::addSidewalk_, 1.0)
           .Panel(PropPanel::Check(kAddSidewalkId))
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       // Shown on the sidewalk material's plan tab in the photo edition.
       Row::Field(kPropJointLineStyle, "JointLineStyle", &Road::jointLineStyle_)
           .Changed(kMarkDirty),
       size(StreetBand::kWidth, kPropSidewalkWidth, "SidewalkWidth", &Road::sidewalkWidth_,
            kDefaultSidewalkWidth),
       size(StreetBand::kHeight, kPropSidewalkHeight, "SidewalkHeight", &Road::sidewalkHeight_,
            kDefaultSidewalkHeight),
       size(StreetBand::kSlabLength, kPropSlabLength, "SlabLength", &Road::slabLength_,
            kDefaultSlabLength),
       Row::Field(kPropJointType, "JointType", &Road::jointType_, kDefaultJointType)
           .Panel(StreetBand::JointTypeList())
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       // A new type takes its own width; the width goes along for the undo.
       Row::Field(kPropCurbType, "CurbType", &Road::curbType_, kDefaultCurbType)
           .Panel(PropPanel::List({StreetBand::kCurbTypeId, StreetBand::kCurbItemsId}))
           .Missing(PropMissing::kZero)
           .Carries({&Road::curbWidth_},
                    [](Road& road) { road.curbWidth_ = GetDefaultCurbWidth(road.curbType_); })
           .Changed(kMarkDirty),
       size(StreetBand::kCurbWidth, kPropCurbWidth, "CurbWidth", &Road::curbWidth_,
            kDefaultCurbWidth)},
      {},
      {.number = paving::ParsedFloat, .integer = StreetBand::ParseInt});
  return table;
}

void Road::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (sidewalkMaterial_.SetProp(propertyId, text, blocks) ||
      curbMaterial_.SetProp(propertyId, text, blocks)) {
    dirty_ = true;
    return;
  }
  if (!Props().Set(*this, propertyId, text, blocks)) Region::SetProp(propertyId, text, blocks);
}

void Road::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (sidewalkMaterial_.GetProp(propertyId, out, blocks) ||
      curbMaterial_.GetProp(propertyId, out, blocks))
    return;
  if (!Props().Get(*this, propertyId, out, blocks)) Region::GetProp(propertyId, out, blocks);
}

PropRecordList& Road::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropTitle, TitleText(kAddFormatId));
  for (const PropRecord& record : Region::ClassPropList().Records()) {
    if (record.id != Region::kPropTitle) list.Add(record);
  }
  const QString caption = Text(kMaterialLabelId);
  // The road surface in place of the region's ground.
  AddViewTexturePropRecord(kPropMaterial, QString::fromLatin1(kSurfaceTexture),
                           QString::fromLatin1(kSurfaceFolders), caption,
                           Text(kSurfaceCategoryId), list, kClassId, kMaterialOptions);
  RemoveRecords(list, [](int id) {
    return id == kRegionHeight || id == kRegionTaper ||
           (id >= kRegionBorderFirst && id <= kRegionClassBorderLast);
  });
  list.Add(PropRecord::InitFloat(kPropRoadWidth, static_cast<int>(ValueKind::Length),
                                 kDefaultRoadWidth, 0, 12.0f, 1200.0f, Text(Band::kWidthId), 120.0f,
                                 600.0f, 1, 0));
  list.Add(paving::Group(kPropSidewalkMaterialGroup, Text(Band::kWalkGroupId), false, RoadKind()));
  AddViewTexturePropRecord(kPropSidewalkMaterial, QString::fromLatin1(Sidewalk::kWalkTexture),
                           QString::fromLatin1(Sidewalk::kWalkFolders), caption,
                           Text(Band::kWalkCategoryId), list, kClassId, kMaterialOptions);
  Sidewalk::AddPhotoLineStyleRecords(list, QString(), kPropSidewalkMaterial,
                                     kPropJointLineStyle);
  list.Add(paving::Group(kPropCurbMaterialGroup, Text(Band::kCurbGroupId), false, RoadKind()));
  AddViewTexturePropRecord(kPropCurbMaterial, QString::fromLatin1(Sidewalk::kCurbTexture),
                           QString::fromLatin1(Sidewalk::kCurbFolders), caption,
                           Text(Band::kCurbCategoryId), list, kClassId, kMaterialOptions);
  list.Add(paving::Group(kPropSidewalkGroup, Text(kOptionsId), true, QString()));
  Props().AddDefaultRecords(list);
  return list;
}

// ---- Creator.

namespace {
CreatorRoad gRoadCreator;
}  // namespace

ControlCreator* GetCreatorRoad() { return &gRoadCreator; }
