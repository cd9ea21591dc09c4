#include "objects/water/stream.h"

#include <algorithm>
#include <cmath>

#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/water/poolbody.h"
#include "objects/water/rockborderbody.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;      // "Edit %s"
constexpr int kAddFormatId = 6438;       // "Add %s"
constexpr int kMaterialLabelId = 6321;   // "Material"
constexpr int kOptionsId = 6229;         // "Options"
constexpr int kDepthId = 6375;           // "Depth"
constexpr int kTaperId = 6558;           // "Depth taper"
constexpr int kWaterLevelId = 6559;      // "Water level"
constexpr int kEditPointsId = 6286;      // "Edit Points"
constexpr int kCurveTypeId = 6121;       // "Curve type,Line,Spline,Bezier,Bezier Corner"
constexpr int kWidthId = 6425;           // "Width"
constexpr int kRockGroupId = 6561;       // "Rock Border"
constexpr int kAddRocksId = 6568;        // "Add rock border"
constexpr int kRockeryId = 3515;         // "Rockery"
constexpr int kSmootherId = 6361;        // "Smoother rocks"
constexpr int kRockSizeId = 6360;        // "Rock size"
constexpr int kEditBorderId = 9320;      // "Edit Border<#5>"
constexpr int kInfoGroupId = 1928;       // "Information"
constexpr int kAreaId = 6248;            // "Area"
constexpr int kPerimeterId = 6358;       // "Perimeter"
constexpr int kWaterFeaturesId = 6603;   // "Water Features"
constexpr int kLandscapingId = 6066;     // "Landscaping - Other"
constexpr const char* kFillName = "Stream Fill";
constexpr const char* kRockMaterialLabel = "Rock material";

// The panel's ranges.
constexpr float kMinDepth = 12.0f;
constexpr float kMaxDepth = 120.0f;
constexpr float kDepthSliderMax = 60.0f;
constexpr float kMinRockSize = 6.0f;
constexpr float kMaxRockSize = 60.0f;
constexpr float kChangeTolerance = 0.00001f;
// The pick box reaches this far up and down.
constexpr float kPickReach = 3600.0f;
// The water's volume is taken as three quarters of depth × area.
constexpr float kVolumeFactor = 0.75f;
constexpr float kMaxTransparency = 90.0f;
constexpr float kHiddenTransparency = 99.0f;

float gWaterTransparency = 0.0f;

QString Text(int id) { return platform::LoadString(id); }

QString TitleText(int formatId) {
  return platform::FormatWithArg(Text(formatId), ClassNameOf(kClassStream));
}

PropRecord GroupRecord(int id, int labelId, bool open, const QString& extra = QString()) {
  return PropRecord(id, open ? QStringLiteral("1") : QStringLiteral("0"), kUIGroup, Text(labelId),
                    extra);
}

PropRecord DepthRecord(float depth) {
  return PropRecord::InitFloat(Stream::kPropDepth, static_cast<int>(ValueKind::Length), depth, 0,
                               kMinDepth, kMaxDepth, Text(kDepthId), kMinDepth, kDepthSliderMax,
                               1, 0);
}

PropRecord PercentRecord(int id, float value, int labelId) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Number), value, 0, 0.0f, 100.0f,
                               Text(labelId), kPropNoSelection, kPropNoValue, 1, 0);
}

PropRecord RockSizeRecord(float size) {
  return PropRecord::InitFloat(Stream::kPropRockSize, static_cast<int>(ValueKind::Length), size, 1,
                               kMinRockSize, kMaxRockSize, Text(kRockSizeId), kPropNoSelection,
                               kPropNoValue, 1, 0);
}

PropRecord CheckRecord(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, Text(labelId), kUICheckbox, QString(), 0);
}

PropRecord EditBorderRecord() {
  return PropRecord(Stream::kPropEditBorder, QString(), kUIToggle,
                    QStringLiteral("#%1").arg(kEditBorderId), QString());
}

// A float from a panel or file text; NaN when it is not a finite number.
float ParsedFloat(const QString& text) {
  const double value = platform::ParseCDouble(text);
  return std::isfinite(value) ? static_cast<float>(value) : NAN;
}

// A rock size the laying can work with; anything else keeps the current
// size (a size that is not above 0 would lay no rocks at all).
bool IsUsableRockSize(float size) { return std::isfinite(size) && size > 0.0f; }

float ClampedWaterLevel(float level) { return std::clamp(level, 0.0f, 100.0f); }

}  // namespace

// ---- Construction.

Stream::Stream(int id, uint32_t serial) : Region(id, serial) {
  (void)WaterTransparency();
  Region::SetUpdatePriority(kUpdatePriority);
  GetMaterial().Init(Region::kPropMaterial, QString::fromLatin1(kFillTexture),
                     QString::fromLatin1(kFillFolders), Text(kMaterialLabelId),
                     QString::fromLatin1(kFillName), kClassId, kFillMaterialFlags);
  rockMaterial_.Init(kPropRockMaterial, QString::fromLatin1(kRockTexture),
                     QString::fromLatin1(kRockFolders), QString::fromLatin1(kRockMaterialLabel),
                     Text(kRockeryId), kClassId, 0, kRockMaterialOptions);
  SetFlags(kObjectFlags, true);
  if (RockLayingMaker* maker = GetRockLayingMaker()) {
    rockModel_ = maker->TakeRockModel();
    if (rockModel_) rockMaker_ = maker;
  }
}

Stream::~Stream() {
  DeleteWater();
  ReleaseRockModel();
}

void Stream::ReleaseRockModel() {
  // A model from a maker that is no longer registered is not ours to give
  // back any more.
  if (rockModel_ && rockMaker_ && rockMaker_ == GetRockLayingMaker()) {
    rockMaker_->ReleaseModel(rockModel_);
  }
  rockModel_ = nullptr;
  rockMaker_ = nullptr;
}

float Stream::WaterTransparency() {
  if (gWaterTransparency == 0.0f) {
    const float value =
        GetPoolEnvironment().ReadOptionFloat(QStringLiteral("PondWaterTransparency"), 40.0f);
    gWaterTransparency = std::isfinite(value) ? std::clamp(std::trunc(value), 0.0f,
                                                           kMaxTransparency)
                                              : 40.0f;
  }
  return gWaterTransparency;
}

// ---- Set-up.

void Stream::ApplyClassDefaults(const PropRecordList& classList) {
  const float depth = classList.GetFloat(kPropDepth, kDefaultDepth);
  SetTopologyHeight(std::isfinite(depth) ? -depth : -kDefaultDepth);
  const float size = classList.GetFloat(kPropRockSize, kDefaultRockSize);
  if (IsUsableRockSize(size)) rockSize_ = size;
  rockSmooth_ = classList.GetBool(kPropRockSmooth, false);
  const float level = classList.GetFloat(kPropWaterLevel, 100.0f);
  if (std::isfinite(level)) waterLevel_ = ClampedWaterLevel(level);
}

void Stream::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                            const PropRecordList& defaults) {
  PropRecordList& classList = ClassPropList();
  ApplyClassDefaults(classList);
  rockBorder_ = defaults.GetBool(kPropRockBorder, true);
  GetMaterial().SetTextureFromProps(defaults);
  rockMaterial_.ApplyDefaultProps(classList);
  Shape* shape = GetShape();
  shape->SetFromPoints(kIdentityMatrix, points, kinds, true);
  shape->SetMultiCurve(true);
  shape->segmentData = true;
  // Rocks along every edge; mitred corners, as the region reads a corner
  // kind of 0 (so that the stream comes back from its file unchanged).
  for (const auto& curve : shape->curves) {
    if (!curve) continue;
    for (CurvePoint& point : curve->points) {
      point.params[kParamRocks] = 1.0f;
      point.params[Region::kParamCornerType] = static_cast<float>(Region::kCornerMitre);
    }
  }
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

void Stream::InitFromShape(const Shape& source, int classId, PropRecordList* defaults) {
  Shape* shape = GetShape();
  shape->CopyFrom(source, 0);
  shape->SetMultiCurve(true);
  shape->segmentData = true;
  shape->SetClosed(true, false);
  if (classId != kClassId) {
    for (const auto& curve : shape->curves) {
      if (!curve) continue;
      for (CurvePoint& point : curve->points) {
        point.params[kParamRocks] = 1.0f;
        point.params[Region::kParamCornerType] = static_cast<float>(Region::kCornerMitre);
      }
    }
  }
  if (defaults) {
    GetMaterial().SetTextureFromProps(*defaults);
    rockMaterial_.ApplyDefaultProps(*defaults);
    ApplyClassDefaults(ClassPropList());
  }
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

// ---- Keys.

void Stream::Save(PersistStream& stream) {
  stream.WriteInt("Version", kVersion);
  rockMaterial_.Save(stream);
  stream.WriteFloat("RockSize", rockSize_);
  stream.WriteBool("RockSmooth", rockSmooth_ ? 1 : 0);
  stream.WriteFloat("WaterLevel", waterLevel_);
  stream.WriteBool("RockBorder", rockBorder_ ? 1 : 0);
  SaveRegion(stream);
}

void Stream::Load(PersistStream& stream) {
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version >= kVersion) {
    rockMaterial_.Load(stream);
  } else {
    QString texture;
    stream.ReadPath("RockTex", texture, QString::fromLatin1(kRockTexture));
    rockMaterial_.SetTextureByName(texture);
    rockMaterial_.UpdateTransform();
  }
  // A damaged number keeps the value the stream had.
  float size = rockSize_;
  stream.ReadFloat("RockSize", size, rockSize_);
  if (IsUsableRockSize(size)) rockSize_ = size;
  stream.ReadBool("RockSmooth", rockSmooth_, rockSmooth_);
  float level = waterLevel_;
  stream.ReadFloat("WaterLevel", level, waterLevel_);
  if (std::isfinite(level)) waterLevel_ = ClampedWaterLevel(level);
  stream.ReadBool("RockBorder", rockBorder_, true);
  LoadRegion(stream, false);
  Region::SetUpdatePriority(kUpdatePriority);
  if (version < kOutlineVersion) ConvertCentreLine();
  Rebuild(kRebuildEdit);
}

void Stream::ConvertCentreLine() {
  // Older streams stored their centre line, each point's parameter 0 the
  // width there; the outline is the band around it.
  Shape* shape = GetShape();
  if (shape->curves.empty() || !shape->curves[0]) return;
  Curve curve;
  curve.points = shape->curves[0]->points;
  curve.closed = shape->curves[0]->closed;
  curve.Transform(shape->xform);
  std::vector<Point3> centre;
  std::vector<float> widths;
  std::vector<float> kinds;
  for (const CurvePoint& point : curve.points) {
    centre.push_back(point.position);
    const float width = point.params[0];
    widths.push_back(std::isfinite(width) ? width : 0.0f);
    kinds.push_back(static_cast<float>(point.kind));
  }
  SetTopologyHeight(-kDefaultDepth);
  std::vector<Point3> outline;
  std::vector<float> outlineKinds;
  SimplifyPolylineWithValues(centre, kinds, outline, outlineKinds, widths);
  if (outline.size() < 3) return;
  std::vector<int32_t> pointKinds;
  pointKinds.reserve(outlineKinds.size());
  for (const float kind : outlineKinds) pointKinds.push_back(static_cast<int32_t>(kind));
  shape->SetFromPoints(kIdentityMatrix, outline, pointKinds, true);
  shape->SetMultiCurve(true);
  shape->segmentData = true;
  // No rocks along any edge; mitred corners.
  for (const auto& c : shape->curves) {
    if (!c) continue;
    for (CurvePoint& point : c->points) {
      point.params[kParamRocks] = 0.0f;
      point.params[Region::kParamCornerType] = static_cast<float>(Region::kCornerMitre);
    }
  }
}

// ---- Properties.

void Stream::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  Region::GetProps(list);
  // Of the region's records only the ground material stays; the stream
  // lays out its own options, border and information.
  std::vector<PropRecord> kept;
  for (const PropRecord& record : list.Records()) {
    if (record.id >= Region::kPropOptionsGroup && record.id <= Region::kPropPerimeter) continue;
    kept.push_back(record);
  }
  list.Clear();
  for (const PropRecord& record : kept) list.Add(record);
  list.Add(GroupRecord(Region::kPropOptionsGroup, kOptionsId, true, ClassNameOf(kClassId)));
  list.Add(DepthRecord(GetDepth()));
  list.Add(PercentRecord(Region::kPropTaper, GetTopologyTaper(), kTaperId));
  list.Add(PercentRecord(kPropWaterLevel, waterLevel_, kWaterLevelId));
  list.Add(PropRecord(Region::kPropEditPoints, QString(), kUIToggle, Text(kEditPointsId),
                      QString()));
  list.Add(PropRecord::InitText(Region::kPropShapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(Region::kPropCurveType, GetShape()->GetCommonPointKind(),
                                 kUICurveType, Text(kCurveTypeId), QString(), 0));
  list.Add(GroupRecord(kPropRockGroup, kRockGroupId, true));
  list.Add(CheckRecord(kPropRockBorder, rockBorder_, kAddRocksId));
  rockMaterial_.GetProps(list);
  list.Add(PropRecord::InitText(kPropRockDivider, kUIDivider, QString()));
  list.Add(CheckRecord(kPropRockSmooth, rockSmooth_, kSmootherId));
  list.Add(RockSizeRecord(rockSize_));
  list.Add(EditBorderRecord());
  list.Add(GroupRecord(Region::kPropInfoGroup, kInfoGroupId, false));
  list.Add(PropRecord(Region::kPropArea, FormatValue(ValueKind::Area, OutlineArea(), 1), kUIStatic,
                      Text(kAreaId), QString()));
  list.Add(PropRecord(Region::kPropPerimeter,
                      FormatValue(ValueKind::Length, GetShape()->outline.length, 0), kUIStatic,
                      Text(kPerimeterId), QString()));
}

void Stream::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (rockMaterial_.GetProp(propertyId, out, blocks)) return;
  switch (propertyId) {
    case kPropRockBorder: out = QString::number(rockBorder_ ? 1 : 0); return;
    case kPropRockSize: out = QString::asprintf("%f", rockSize_); return;
    case kPropRockSmooth: out = QString::number(rockSmooth_ ? 1 : 0); return;
    case kPropDepth: out = QString::asprintf("%f", GetDepth()); return;
    case kPropWaterLevel: out = QString::asprintf("%f", waterLevel_); return;
    default: Region::GetProp(propertyId, out, blocks); return;
  }
}

void Stream::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (rockMaterial_.SetProp(propertyId, text, blocks)) {
    if (!IsUpdating()) BuildRocks();
    return;
  }
  switch (propertyId) {
    case kPropRockBorder:
      rockBorder_ = platform::ParseCInteger(text) > 0;
      break;
    case kPropRockSmooth:
      rockSmooth_ = platform::ParseCInteger(text) > 0;
      break;
    case kPropRockSize: {
      const float size = ParsedFloat(text);
      if (!IsUsableRockSize(size)) return;
      rockSize_ = size;
      break;
    }
    case kPropDepth: {
      const float depth = ParsedFloat(text);
      if (!std::isfinite(depth) || std::fabs(depth - GetDepth()) < kChangeTolerance) return;
      SetTopologyHeight(-depth);
      Rebuild(kRebuildEdit);
      return;
    }
    case kPropWaterLevel: {
      const float level = ParsedFloat(text);
      if (!std::isfinite(level)) return;
      const float clamped = ClampedWaterLevel(level);
      if (std::fabs(clamped - waterLevel_) < kChangeTolerance) return;
      waterLevel_ = clamped;
      Rebuild(kRebuildEdit);
      return;
    }
    case kPropEditBorder:
    case kPropWidth:
      // The panel's mode toggle and the add tool's width: nothing of the
      // stream's own.
      return;
    default:
      Region::SetProp(propertyId, text, blocks);
      return;
  }
  // The rock values rebuild only the rocks.
  if (!IsUpdating()) BuildRocks();
}

PropRecordList& Stream::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    // The region's ground-material group; its options, border and texture
    // record give way to the stream's own.
    for (const PropRecord& record : Region::ClassPropList().Records()) {
      if (record.id == Region::kPropTitle) continue;
      if (record.id >= Region::kPropMaterial && record.id <= Region::kPropBorderWidth) continue;
      list.Add(record);
    }
    AddViewTexturePropRecord(Region::kPropMaterial, QString::fromLatin1(kFillTexture),
                             QString::fromLatin1(kFillFolders), Text(kMaterialLabelId),
                             QString::fromLatin1(kFillName), list, kClassId, kFillMaterialFlags);
    list.Add(GroupRecord(Region::kPropOptionsGroup, kOptionsId, true));
    list.Add(DepthRecord(kDefaultDepth));
    list.Add(PercentRecord(Region::kPropTaper, 0.0f, kTaperId));
    list.Add(PercentRecord(kPropWaterLevel, 100.0f, kWaterLevelId));
    list.Add(PropRecord(Region::kPropEditPoints, QString(), kUIToggle, Text(kEditPointsId),
                        QString()));
    list.Add(PropRecord::InitText(Region::kPropShapeOptions, kUIShapeOptions, QString()));
    list.Add(PropRecord::InitIndex(Region::kPropCurveType, kPointSpline, kUICurveType,
                                   Text(kCurveTypeId), QString(), 0));
    list.Add(PropRecord::InitFloat(kPropWidth, static_cast<int>(ValueKind::Length), kDefaultWidth,
                                   0, kMinDepth, kMaxDepth, Text(kWidthId), kMinDepth,
                                   kDepthSliderMax, 1, 0));
    list.Add(GroupRecord(kPropRockGroup, kRockGroupId, false));
    list.Add(CheckRecord(kPropRockBorder, true, kAddRocksId));
    AddTexturePropRecord(kPropRockMaterial, QString::fromLatin1(kRockTexture),
                         QString::fromLatin1(kRockFolders), QString::fromLatin1(kRockMaterialLabel),
                         Text(kRockeryId), list, kClassId, 0);
    list.Add(PropRecord::InitText(kPropRockDivider, kUIDivider, QString()));
    list.Add(CheckRecord(kPropRockSmooth, true, kSmootherId));
    list.Add(RockSizeRecord(kDefaultRockSize));
  }
  return list;
}

// ---- Rebuild.

void Stream::BuildFillMesh() { BuildPlanFill(false); }

void Stream::Rebuild(int kind) {
  Region::Rebuild(kind);
  DeleteWater();
  if (IsUpdating()) return;
  BuildRocks();
  BuildWater();
}

void Stream::Update() {
  Region::Update();
  if (water_ && waterMaker_ == GetNaturalWaterMaker()) waterMaker_->Update(*water_);
}

void Stream::CreateEffects() { Rebuild(kRebuildEdit); }

void Stream::OnLivewalkEnd() {
  if (water_ && waterMaker_ == GetNaturalWaterMaker()) waterMaker_->ResetWaves(*water_, true);
}

std::vector<bool> Stream::RockFlags() const {
  const Shape* shape = GetShape();
  const Polyline& outline = shape->outline;
  std::vector<bool> flags(outline.points.size(), false);
  if (outline.attributes.size() != outline.points.size()) return flags;
  for (size_t i = 0; i < flags.size(); ++i) {
    // A sample that stands for no outline point carries no rocks.
    if (outline.attributes[i].tag < 0) continue;
    flags[i] = shape->GetPointParam(kParamRocks, outline.attributes[i], false) > 0.0f;
  }
  return flags;
}

void Stream::BuildRocks() {
  rockBorderLength_ = 0.0f;
  rockVolume_ = 0.0f;
  RockLayingMaker* maker = GetRockLayingMaker();
  if (rockMaker_ != maker) {
    ReleaseRockModel();
  }
  if (!maker) return;
  if (!rockModel_) {
    rockModel_ = maker->TakeRockModel();
    if (!rockModel_) return;
    rockMaker_ = maker;
  }
  if (!rockBorder_) {
    maker->ClearModel(*rockModel_);
    return;
  }
  const RockRunTotals totals =
      LayRocksAlongFlaggedEdges(rockModel_, this, rockMaterial_.GetTextureName(), GetOutline(),
                                RockFlags(), rockSize_, rockSmooth_);
  rockBorderLength_ = totals.length;
  rockVolume_ = totals.volume;
}

// ---- Drawing.

void Stream::DrawAfterTerrain(RenderContext& context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
  if (rockModel_ && rockMaker_ == GetRockLayingMaker()) rockMaker_->Draw(*rockModel_, context);
  if (renderer->GetViewKind(context) != kObjectViewPerspective) return;
  const bool walkthrough = GetAppServices()->IsWalkthroughRunning();
  if (GetSceneEnvironment().IsDeviceOffscreen() && !walkthrough) return;
  if (!water_ || waterMaker_ != GetNaturalWaterMaker()) return;
  const float transparency = WaterTransparency();
  if (!(transparency < kHiddenTransparency)) return;
  waterMaker_->Draw(*water_, context, 1.0f - transparency * 0.01f);
}

void Stream::DrawIds(IdBuffer& buffer) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (renderer && rockModel_ && rockMaker_ == GetRockLayingMaker()) {
    renderer->DrawModelIds(buffer, *rockModel_);
  }
}

void Stream::DrawShadow(RenderContext& context) {
  if (rockModel_ && rockMaker_ && rockMaker_ == GetRockLayingMaker()) {
    rockMaker_->DrawShadow(*rockModel_, context);
  }
}

void Stream::AddToLightmap(LMapMgr& builder) {
  if (rockModel_ && rockMaker_ && rockMaker_ == GetRockLayingMaker()) {
    rockMaker_->AddToLightmap(*rockModel_, builder);
  }
}

void Stream::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (state && material) rockMaterial_.Apply(*state, *material);
}

void Stream::CollectResources(std::vector<Resource*>& list) {
  if (rockModel_ && rockMaker_ && rockMaker_ == GetRockLayingMaker()) {
    rockMaker_->CollectResource(*rockModel_, list);
  }
}

// ---- Picking.

void Stream::HitTest(PickContext& context) {
  if ((context.flags & PickContext::kWater) == 0 || !water_ ||
      waterMaker_ != GetNaturalWaterMaker()) {
    Region::HitTest(context);
    return;
  }
  if (!context.Accepts(this)) return;
  const BoundingBox bounds = GetBounds();
  if (!bounds.IsValid()) return;
  BoundingBox box = bounds;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;
  if ((context.viewKind == 8 || context.viewKind == 1) && rockModel_ &&
      rockMaker_ == GetRockLayingMaker() && rockMaker_->Pick(*rockModel_, context, *this)) {
    context.ReportObject(this);
  }
  // The ground under the ray (or the plane y = 0): the water cell above it.
  Point3 ground;
  Point3 normal;
  if (!PickGroundUnderRay(context, &ground, &normal)) return;
  if (!GetShape()->outline.closed || !GetShape()->outline.ContainsPoint(ground)) return;
  const Point3 probe(ground.x, (bounds.min.y + bounds.max.y) * 0.5f, ground.z);
  const int cell = waterMaker_->CellAt(*water_, bounds, probe);
  if (cell < 0) return;
  const Point3 hit(ground.x, waterMaker_->CellHeightAt(*water_, cell), ground.z);
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), Point3::Distance(context.origin, hit), -1,
                    PickContext::kWaterKind);
}

// ---- Materials list.

void Stream::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString category = Text(kWaterFeaturesId);
  const QString item = ClassNameOf(kClassId);
  const QString fill = GetMaterial().GetMainMaterial().GetTextureName();
  const float area = OutlineArea();
  scene->AddTextureToMaterialsList(category, item, fill, area, static_cast<int>(ValueKind::Area),
                                   QStringLiteral("Area"));
  scene->AddTextureToMaterialsList(category, item, fill, GetShape()->outline.length,
                                   static_cast<int>(ValueKind::Length),
                                   QStringLiteral("Perimeter"));
  scene->AddTextureToMaterialsList(category, item, fill, GetDepth() * area * kVolumeFactor,
                                   static_cast<int>(ValueKind::Volume),
                                   QStringLiteral("Volume"));
  if (rockBorderLength_ > 0.0f) {
    const QString landscaping = Text(kLandscapingId);
    const QString rocks = Text(kRockGroupId);
    const QString texture = rockMaterial_.GetTextureName();
    scene->AddTextureToMaterialsList(landscaping, rocks, texture, rockBorderLength_,
                                     static_cast<int>(ValueKind::Length),
                                     QStringLiteral("Length"));
    scene->AddTextureToMaterialsList(landscaping, rocks, texture, rockVolume_,
                                     static_cast<int>(ValueKind::Volume),
                                     QStringLiteral("Volume"));
  }
}

// ---- Creator.

void CreatorStream::BuildPropList() {
  RegisterDefaultProps(kClassStream, &Stream::ClassPropList());
}

ControlCreator* GetCreatorStream() {
  static CreatorStream creator;
  return &creator;
}
