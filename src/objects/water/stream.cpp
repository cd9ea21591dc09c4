#include "objects/water/stream.h"

#include <algorithm>
#include <cmath>

#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/builders/waterbedrows.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/water/poolbody.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/units.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;      // "Edit %s"
constexpr int kAddFormatId = 6438;       // "Add %s"
constexpr int kMaterialLabelId = 6321;   // "Material"
constexpr int kOptionsId = 6229;         // "Options"
constexpr int kDepthId = 6375;           // "Depth"
constexpr int kWidthId = 6425;           // "Width"
constexpr int kEditBorderId = 9320;      // "Edit Border<#5>"
constexpr const char* kFillName = "Stream Fill";

float gWaterTransparency = 0.0f;

using waterbed::Text;

QString TitleText(int formatId) {
  return platform::FormatWithArg(Text(formatId), ClassNameOf(kClassStream));
}

float ClampedWaterLevel(float level) { return std::clamp(level, 0.0f, 100.0f); }

}  // namespace

// ---- Construction.

Stream::Stream(int id, uint32_t serial)
    : WaterBed(id, serial, kUpdatePriority, kDefaultRockSize, kClassId, Text(kMaterialLabelId),
               kFillName) {
  (void)WaterTransparency();
}

Stream::~Stream() = default;

float Stream::WaterTransparency() {
  if (gWaterTransparency == 0.0f) {
    gWaterTransparency = ReadNaturalWaterTransparency();
  }
  return gWaterTransparency;
}

// ---- Set-up.

void Stream::ApplyClassDefaults(const PropRecordList& classList) {
  const float depth = classList.GetFloat(kPropDepth, kDefaultDepth);
  SetTopologyHeight(std::isfinite(depth) ? -depth : -kDefaultDepth);
  rocks_.ApplySizeAndSmooth(classList, kDefaultRockSize);
  const float level = classList.GetFloat(kPropWaterLevel, 100.0f);
  if (std::isfinite(level)) waterLevel_ = ClampedWaterLevel(level);
}

void Stream::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                            const PropRecordList& defaults) {
  PropRecordList& classList = ClassPropList();
  ApplyClassDefaults(classList);
  rocks_.SetBorder(defaults.GetBool(kPropRockBorder, true));
  GetMaterial().SetTextureFromProps(defaults);
  rocks_.GetMaterial().ApplyDefaultProps(classList);
  // Rocks along every edge; mitred corners, as the region reads a corner
  // kind of 0 (so that the stream comes back from its file unchanged).
  RockEdging::SetUpOutline(*GetShape(), points, kinds, true);
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

void Stream::InitFromShape(const Shape& source, int classId, PropRecordList* defaults) {
  RockEdging::TakeOverOutline(*GetShape(), source, classId != kClassId);
  if (defaults) {
    GetMaterial().SetTextureFromProps(*defaults);
    rocks_.GetMaterial().ApplyDefaultProps(*defaults);
    ApplyClassDefaults(ClassPropList());
  }
  AssignRenderPriority();
  Region::SetUpdatePriority(kUpdatePriority);
  Rebuild(kRebuildEdit);
}

// ---- Keys.

void Stream::Save(PersistStream& stream) {
  stream.WriteInt("Version", kVersion);
  rocks_.SaveMaterialSizeSmooth(stream);
  Props().Save(*this, stream);
  rocks_.SaveBorder(stream);
  SaveRegion(stream);
}

void Stream::Load(PersistStream& stream) {
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  if (version >= kVersion) {
    rocks_.GetMaterial().Load(stream);
  } else {
    QString texture;
    stream.ReadPath("RockTex", texture, QString::fromLatin1(kRockTexture));
    rocks_.SetOldTexture(texture);
  }
  // A damaged number keeps the value the stream had.
  rocks_.LoadSizeAndSmooth(stream);
  // The water level, whatever the version.
  Props().Load(*this, stream);
  rocks_.LoadBorder(stream, true);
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
  // No rocks along any edge; mitred corners.
  RockEdging::SetUpOutline(*shape, outline, pointKinds, false);
}

// ---- Properties.

const PropTable<Stream>& Stream::Props() {
  using Rows = waterbed::BedRows<Stream>;
  // The water level is held within 0 to 100 however it comes in; a stored
  // number that is not finite keeps the value the stream had.
  static const PropTable<Stream> table(
      {Rows::Depth(kDepthId,
                   [](Stream& bed, float depth) {
                     if (std::fabs(depth - bed.GetDepth()) < waterbed::kSameValue) return;
                     bed.SetTopologyHeight(-depth);
                     bed.Rebuild(kRebuildEdit);
                   }),
       Rows::Taper(), Rows::WaterLevel<&Stream::waterLevel_>(PropHold::kClamp),
       Rows::WaterLevelFile<&Stream::waterLevel_>(PropHold::kClamp)},
      {}, waterbed::kParsers);
  return table;
}

void Stream::GetProps(PropRecordList& list) {
  AddRegionHead(list, TitleText(kEditFormatId));
  list.Add(waterbed::Group(Region::kPropOptionsGroup, kOptionsId, true, ClassNameOf(kClassId)));
  Props().AddRecords(*this, list);
  AddBedTail(list, QString(), kEditBorderId);
}

void Stream::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (rocks_.GetProp(propertyId, out, blocks)) return;
  if (!Props().Get(*this, propertyId, out)) Region::GetProp(propertyId, out, blocks);
}

void Stream::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  switch (rocks_.SetProp(propertyId, text, blocks)) {
    case RockEdging::PropChange::kRocks:
      // The rock values rebuild only the rocks.
      if (!IsUpdating()) BuildRocks();
      return;
    case RockEdging::PropChange::kKept: return;
    case RockEdging::PropChange::kNotRock: break;
  }
  // The add tool's width: nothing of the stream's own.
  if (propertyId == kPropWidth) return;
  if (!Props().Set(*this, propertyId, text)) Region::SetProp(propertyId, text, blocks);
}

PropRecordList& Stream::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    // The region's ground-material group; its options, border and texture
    // record give way to the stream's own.
    for (const PropRecord& record : Region::ClassPropList().Records()) {
      if (record.id == Region::kPropTitle) continue;
      if (record.id >= Region::kPropMaterial && record.id <= Region::kPropBorderWidth) continue;
      list.Add(record);
    }
    AddFillDefault(list, kClassId, kFillName);
    list.Add(waterbed::Group(Region::kPropOptionsGroup, kOptionsId, true, QString()));
    Props().AddDefaultRecords(list);
    waterbed::AddOutlineRecords<Stream>(list, kPointSpline);
    list.Add(PropRecord::InitFloat(kPropWidth, static_cast<int>(ValueKind::Length), kDefaultWidth,
                                   0, waterbed::kMinDepth, waterbed::kMaxDepth, Text(kWidthId),
                                   waterbed::kMinDepth, waterbed::kDepthSliderMax, 1, 0));
    RockEdging::AddClassProps(list, kClassId, kDefaultRockSize);
  }
  return list;
}

// ---- Rebuild.

void Stream::BuildFillMesh() { BuildPlanFill(false); }

void Stream::Rebuild(int kind) {
  Region::Rebuild(kind);
  water_.Delete();
  // An opened design's stream lays its rocks and water once, in the open's
  // update pass, on the ground it dug.
  if (IsUpdating() || LeaveBuildToOpen()) return;
  BuildRocks();
  BuildWater();
}

void Stream::CreateEffects() { Rebuild(kRebuildEdit); }

// ---- Drawing.

void Stream::DrawAfterTerrain(RenderContext& context) {
  if (!DrawRocksInView(context)) return;
  const bool walkthrough = GetAppServices()->IsWalkthroughRunning();
  if (GetSceneEnvironment().IsDeviceOffscreen() && !walkthrough) return;
  DrawWater(context, WaterTransparency());
}

// ---- Picking.

void Stream::HitTest(PickContext& context) {
  if ((context.flags & PickContext::kWater) == 0 || !water_.LiveMaker()) {
    Region::HitTest(context);
    return;
  }
  if (!RayMeetsBed(context)) return;
  if (context.viewKind == 8 || context.viewKind == 1) PickRocks(context);
  const BoundingBox bounds = GetBounds();
  // The ground under the ray (or the plane y = 0): the water cell above it.
  Point3 ground;
  Point3 normal;
  if (!PickGroundUnderRay(context, &ground, &normal)) return;
  if (!GetShape()->outline.closed || !GetShape()->outline.ContainsPoint(ground)) return;
  const Point3 probe(ground.x, (bounds.min.y + bounds.max.y) * 0.5f, ground.z);
  const int cell = water_.CellAt(bounds, probe);
  if (cell < 0) return;
  const Point3 hit(ground.x, water_.LiveMaker()->CellHeightAt(*water_.Get(), cell), ground.z);
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), Point3::Distance(context.origin, hit), -1,
                    PickContext::kWaterKind);
}

// ---- Creator.

ControlCreator* GetCreatorStream() {
  static CreatorStream creator;
  return &creator;
}
