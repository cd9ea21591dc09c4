/*
 * Models a region of the terrain: a closed outline that paints the ground, can raise or cut it,
 * and can carry a border band. A change to the outline or a property ends in Rebuild, which
 * flattens the outline, renews the bounds and fill, and marks the terrain under the old and new
 * place. The costly parts wait: the height mask is built when the terrain asks for heights, the
 * border band when the transient flags are cleared. One property table drives the panel, the
 * defaults and the file keys. Border meshes are made and freed through the border maker.
 */
#include "objects/terrain/region.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "core/walkthroughstate.h"
#include "geometry/kdtree2.h"
#include "geometry/offsetter.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/curvetypeprop.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainoutline.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

// String ids of the labels.
constexpr int kEditFormatId = 6445;    // "Edit %s"
constexpr int kAddFormatId = 6438;     // "Add %s"
constexpr int kNameId = 6472;          // "Region"
constexpr int kMaterialGroupId = 6227; // "Material"
constexpr int kMaterialLabelId = 6321; // "Material"
constexpr int kFillLabelId = 5331;     // "Region Fill"
constexpr int kHeightId = 6407;        // "Height"
constexpr int kTaperId = 6408;         // "Height taper"
constexpr int kEdgeEffectId = 8326;    // "3D edge effect"
constexpr int kEdgeItemsId = 8327;     // "None,Sunken,Raised"
constexpr int kCornerTypeId = 9311;    // "Corner type,Miter,Square Left,Square Right"
constexpr int kBorderGroupId = 9237;   // "Border"
constexpr int kAddBorderId = 9179;     // "Add border"
constexpr int kInsetId = 9231;         // "Inset"
constexpr int kWidthId = 6425;         // "Width"
constexpr int kEditBorderId = 9324;    // "Edit Border<#2>"
constexpr int kInfoGroupId = 1928;     // "Information"
constexpr int kAreaId = 6248;          // "Area"
constexpr int kPerimeterId = 6358;     // "Perimeter"
constexpr int kMaterialsCategoryId = 6066;
constexpr int kRegionItemId = 6099;    // "Region"
constexpr int kRegionBorderItemId = 9230;  // "Region Border"
// The plan solid of the outline reaches this far up and down.
constexpr float kPlanOutlineReach = 1800.0f;
// The offsetter's mitre limit, and the smallest inset it is asked for.
constexpr double kInsetMitreLimit = 32.0;
// An inset up to this size is skipped, and the border then runs along the outline itself.
constexpr float kSmallestInset = 0.01f;
constexpr float kInsetMinimumDistance = 1.0f;
// What is left of the region's ground after the border is taken off must be larger than this to
// get a line in the materials list.
constexpr float kSmallestListedArea = 0.1f;
// The material options word of both materials.
constexpr uint32_t kMaterialOptions = 248;

// Serves several tests: a height below it counts as flat, a height or taper edit below it is
// ignored, and two matrices within it count as equal.
constexpr float kFlatTolerance = 0.00001f;
// Half the height of the box that HitTest tries the ray against before the costlier tests.
constexpr float kPickReach = 3600.0f;
constexpr float kPickTolerance = 64.0f;
constexpr float kTextureTile = 36.0f;
// The distance samples along the outline.
constexpr float kSampleSpacing = 0.1f;
// Passed to the resampling as its limit, so a long outline does not fill the search tree with
// points 0.1 apart.
constexpr int kMaxSamples = 500;
// Smoothing passes of the cut, and the single pass while it is edited.
constexpr int kSmoothPasses = 8;
// The taper exponent runs from 2.4 (taper 0) to 10 (taper 100).
constexpr float kTaperBase = 2.4f;
// The span is scaled by taper / 100, so taper 50 gives 2.4 + 3.8 = 6.2.
constexpr float kTaperSpan = 7.6f;
// The terrain's heights are 16-bit integers in sixteenths, so a region height of 10 becomes 160 in
// the mask.
constexpr float kUnitsPerInch = 16.0f;
constexpr int kUndoBlob = 0;
// The top byte of a priority holds its group and the lower 24 bits the order within the group.
constexpr uint32_t kGroupMask = 0xFF000000u;

QString TitleText(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

// A float from a panel or file text: a value that is not finite keeps the
// field as it was.
float ParsedFloat(const QString& text, float current) {
  // Finiteness is tested after the narrowing to float, so a number that fits a double but becomes
  // infinite as a float is refused too.
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}

// The panel's integers as written (cut to 32 bits), and its switches on for
// a number above 0.
int32_t ParsedRegionInt(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}
bool ParsedRegionFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

PropRecord GroupRecord(int id, int labelId, bool open, const QString& extra = QString()) {
  return PropRecord(id, platform::LoadString(labelId), kUIGroup,
                    open ? QStringLiteral("1") : QStringLiteral("0"), extra);
}

// A corner type as stored: truncated, then held within mitre .. square right.
float NormalisedCornerType(float value) {
  // The range is tested while the value is still a float, so a huge number is held at the limit
  // before anyone casts it to an integer. A fraction drops first: 2.9 counts as 2.
  if (!std::isfinite(value)) return static_cast<float>(Region::kCornerMitre);
  const float truncated = std::trunc(value);
  if (truncated <= Region::kCornerMitre) return static_cast<float>(Region::kCornerMitre);
  if (truncated >= Region::kCornerSquareRight) return static_cast<float>(Region::kCornerSquareRight);
  return truncated;
}

}  // namespace

// ---- Region.

Region::Region(int id, uint32_t serial) : Object(id, serial), outline_(std::make_unique<Shape>(0)) {
  // The outline may hold several curves: the first is the outer edge and the others are holes.
  // Both settings are made again wherever the outline is replaced, in LoadRegion, InitFromShape
  // and InitFromPoints.
  outline_->SetMultiCurve(true);
  outline_->segmentData = true;
  SetFlags(kFlagsCleared, false);
  MakePlanTextureMatrix(planTextureMatrix_, Point3(), Point2(kTextureTile, kTextureTile), 0.0f);
  const QString caption = platform::LoadString(kMaterialLabelId);
  const QString category = platform::LoadString(kFillLabelId);
  // The two materials start at different property ids, which lets GetProp and SetProp offer an id
  // to each in turn and go on when neither takes it.
  material_.Init(kPropMaterial, QString::fromLatin1(kDefaultGroundTexture),
                 QString::fromLatin1(kTextureFolders), caption, category, kClassId,
                 kMaterialOptions);
  borderMaterial_.Init(kPropBorderMaterial, QString::fromLatin1(kDefaultBorderTexture),
                       QString::fromLatin1(kTextureFolders), caption, category, kClassId,
                       kMaterialOptions);
}

// The border meshes are held by plain pointers, so they have to go back to the maker before the
// members are destroyed.
Region::~Region() { ClearBorderMeshes(); }

// A cut has a negative height, hence the absolute value.
bool Region::HasHeight() const { return std::fabs(topologyHeight_) >= kFlatTolerance; }

// Marks the terrain's painting under the box, and its heights as well when the region has a
// height. Rebuild calls it for both the old and the new bounds; an invalid box, as a region
// without an outline has, is ignored.
void Region::InvalidateTerrainUnder(const BoundingBox& box) const {
  if (!box.IsValid()) return;
  Terrain* terrain = FindSceneTerrain();
  if (!terrain) return;
  if (HasHeight()) InvalidateTerrainBox(*terrain, box);
  InvalidateTerrainRegionsInBox(*terrain, box);
}

void Region::Update() {
  // The refresh kind follows the ground's new height and returns before the terrain is marked, so
  // answering a terrain change does not cause another one.
  if (HasFlags(kObjectTerrainChanged)) Rebuild(kRebuildRefresh);
}

// ---- Keys.

void Region::Save(PersistStream& stream) { SaveRegion(stream); }

// The order is part of the format: the two key ranges are cut from the table's file order, with
// the outline and the border material between them. LoadRegion reads in the same order.
void Region::SaveRegion(PersistStream& stream) {
  Object::Save(stream);
  stream.WriteInt("Version", kVersion);
  material_.Save(stream);
  Props().Save(*this, stream, "TopologyHeight", "EdgeEffect");
  outline_->Save(stream);
  borderMaterial_.Save(stream);
  Props().Save(*this, stream, "AddBorder", "BorderInset");
}

void Region::Load(PersistStream& stream) { LoadRegion(stream, true); }

// With rebuild false the fields and the outline are read but nothing is derived from them, so the
// caller has to run Rebuild before the bounds, the fill or the mask are used.
void Region::LoadRegion(PersistStream& stream, bool rebuild) {
  Object::Load(stream);
  int32_t version = 0;
  stream.ReadInt("Version", version, 0);
  // The oldest form (version 0): a texture name and a size for both
  // appearances.
  QString ground;
  if (version != 0) {
    material_.Load(stream);
  } else {
    stream.ReadString("GroundTexture", ground, QString::fromLatin1(kDefaultGroundTexture));
    QString grass;
    stream.ReadString("GrassTexture", grass, QString());
  }
  Props().Load(*this, stream, "TopologyHeight", "UpdatePriority", kVersion);
  if (version != 0) {
    // The edge effect is read apart from the keys before it because the oldest form takes the
    // other branch and reads a material size here.
    Props().Load(*this, stream, "EdgeEffect", "EdgeEffect", kVersion);
  } else {
    float size = ObjectMaterial::kDefaultSize;
    stream.ReadFloat("MaterialSize", size, ObjectMaterial::kDefaultSize);
    // A size that is not finite would spoil the texture transform computed a few lines below.
    if (!std::isfinite(size)) size = ObjectMaterial::kDefaultSize;
    ObjectMaterial& main = material_.GetMainMaterial();
    main.SetTextureByName(ground);
    // The size goes in through the material's text property, and the transform is updated after it
    // so that both the texture and the size are taken in.
    main.SetProp(kPropMaterial + ObjectMaterial::kSize, QString::asprintf("%f", size));
    main.UpdateTransform();
    material_.CopyMainTextureToPlan();
  }
  // The group byte is set anew whatever the file held, while the order within the group stays: a
  // stored 0x05000012 keeps 0x12 and gets this class's group on top. The same holds for the update
  // priority.
  renderPriority_ = (renderPriority_ & ~kGroupMask) | kRenderPriorityGroup;
  updatePriority_ = (updatePriority_ & ~kGroupMask) | kUpdatePriorityGroup;
  // A damaged outline is refused whole; the region keeps the one it had.
  outline_->Load(stream);
  // Set again because loading may have replaced what the constructor set.
  outline_->SetMultiCurve(true);
  outline_->segmentData = true;
  // Older files hold no border keys, so the border material and fields keep the values they had.
  if (version >= kVersion) {
    borderMaterial_.Load(stream);
    Props().Load(*this, stream, "AddBorder", "BorderInset", version);
  }
  for (const auto& curve : outline_->curves) {
    if (!curve) continue;
    for (CurvePoint& point : curve->points) {
      // BorderPaths later casts this value to an integer and then to a byte, so a value from a
      // file is brought into range here.
      point.params[kParamCornerType] = NormalisedCornerType(point.params[kParamCornerType]);
    }
  }
  if (rebuild) Rebuild(kRebuildEdit);
}

// ---- Set-up.

void Region::ApplyDefaults(const PropRecordList& defaults) {
  // Each material picks its own records out of the one list by property id.
  material_.SetTextureFromProps(defaults);
  borderMaterial_.SetTextureFromProps(defaults);
  // What the list does not hold is 0 (off), as is a number that is not
  // finite.
  topologyHeight_ = topologyTaper_ = borderWidth_ = borderInset_ = 0.0f;
  edgeEffect_ = kEdgeNone;
  addBorder_ = false;
  Props().ApplyDefaults(*this, defaults);
  // Defaults bring fresh priorities, so a region set up from a list gets its own place in the
  // update and drawing order. InitFromShape without a list leaves the priorities alone.
  AssignUpdatePriority();
  AssignRenderPriority();
}

// Takes over a drawn or converted shape. With a null list the materials, heights and border
// settings stay as they are, and only the outline changes.
void Region::InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {
  outline_->CopyFrom(shape, 0);
  outline_->SetMultiCurve(true);
  outline_->segmentData = true;
  // The fill, the area and the height mask need a loop, so an open path is closed here.
  outline_->SetClosed(true, false);
  // An outline that comes from another region keeps its per-point border switches and corner
  // types; another class may use the same parameters for something else.
  if (classId != kClassId) {
    // An outline of another kind of object: the border on every segment,
    // mitred corners.
    for (const auto& curve : outline_->curves) {
      if (!curve) continue;
      for (CurvePoint& point : curve->points) {
        point.params[kParamBorderOn] = 1.0f;
        point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
      }
    }
  }
  if (defaults) ApplyDefaults(*defaults);
  Rebuild(kRebuildEdit);
}

void Region::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds) {
  outline_->SetFromPoints(kIdentityMatrix, points, kinds, true);
  outline_->SetMultiCurve(true);
  outline_->segmentData = true;
  // The border on every segment (it shows once AddBorder is on) and
  // mitred corners.
  for (CurvePoint& point : outline_->curves[0]->points) {
    point.params[kParamBorderOn] = 1.0f;
    point.params[kParamCornerType] = static_cast<float>(kCornerMitre);
  }
  // The same list the class offers as its defaults, so a region made from points starts out like
  // one made with untouched settings.
  ApplyDefaults(ClassPropList());
  Rebuild(kRebuildEdit);
}

void Region::AssignRenderPriority() {
  renderPriority_ = NextScenePriority(kRenderPriorityGroup, PriorityKind::kRender);
}

void Region::AssignUpdatePriority() {
  updatePriority_ = NextScenePriority(kUpdatePriorityGroup, PriorityKind::kUpdate);
}

// ---- Rebuild and the terrain.

const std::vector<Point3>& Region::GetOutline() const { return outline_->outline.points; }

// A copy that outlives a rebuild; the reference GetOutline returns shows whatever the next
// UpdateOutline puts in its place.
std::vector<Point3> Region::GetRegionOutline() const { return outline_->outline.points; }

void Region::UpdateBounds() {
  // The outline polyline lies on the ground, and which of its samples its
  // simplification keeps depends on the ground under it, which a region
  // with a height cuts itself: a cut taken from it would change the ground
  // it is taken from, and differ from one rebuild to the next and between
  // a design saved and the same design opened again. The cut and the plan
  // extent of the bounds follow the outline flattened without the ground,
  // which only the curves decide.
  Shape plan;
  plan.CopyFrom(*outline_, outline_->shapeId);
  // The first argument is the difference from the call in Rebuild: 0 flattens without the ground,
  // 1 lays the samples on it.
  plan.UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  cutOutline_ = plan.outline;
  // The vertical extent still comes from the outline on the ground; the four lines below replace
  // the plan extent alone. An empty outline gives an invalid box, which the users of bounds_ test
  // for.
  bounds_ = outline_->outline.Count() == 0 ? BoundingBox() : outline_->outline.bounds;
  if (bounds_.IsValid() && cutOutline_.Count() > 0) {
    bounds_.min.x = cutOutline_.bounds.min.x;
    bounds_.max.x = cutOutline_.bounds.max.x;
    bounds_.min.z = cutOutline_.bounds.min.z;
    bounds_.max.z = cutOutline_.bounds.max.z;
  }
}

// Brings all derived data in line with the outline. During an edit, or for a refresh, it stops
// after the outline, bounds and index; otherwise it also renews the tile rectangle and the fill
// and marks the terrain. The kind further decides whether the height mask survives.
void Region::Rebuild(int kind) {
  // The cached clipping solid belongs to the outline about to be replaced; GetPlanOutline builds
  // the next one on demand.
  planOutline_.reset();
  MakePlanTextureMatrix(planTextureMatrix_, Point3(), Point2(kTextureTile, kTextureTile), 0.0f);
  // Has to come before UpdateBounds, which reads the flattened outline.
  outline_->UpdateOutline(1, 0.0f, kFarValue, false, kFarValue);
  // Kept before UpdateBounds overwrites it, because the ground the region leaves must be painted
  // and cut again too.
  const BoundingBox old = bounds_;
  UpdateBounds();
  // During an edit the flag is left as it is; the Rebuild that EndUpdate runs once the edit is
  // over sets it, and ClearTransientFlags then builds the band.
  if (!IsUpdating()) borderPending_ = true;
  if (IsUpdating() || kind == kRebuildRefresh) {
    // Only the height follows the outline: the area marked when the edit
    // ends must still cover where the region was before it.
    if (old.IsValid()) {
      bounds_.min.x = old.min.x;
      bounds_.max.x = old.max.x;
      bounds_.min.z = old.min.z;
      bounds_.max.z = old.max.z;
    }
    UpdateIndex();
    return;
  }
  // Needs the new bounds, so it follows UpdateBounds.
  UpdateTileRect();
  BuildFillMesh();
  // Both boxes are marked: the old one to restore the ground there, the new one to paint and cut
  // it.
  InvalidateTerrainUnder(old);
  InvalidateTerrainUnder(bounds_);
  // The mask is stored relative to the corner of the bounds on the height grid, so a plain move
  // can reuse it. Should the move change its size in cells, GetHeightMask drops it anyway.
  if (kind != kRebuildTranslated) {
    heightMask_.clear();
    maskWidth_ = maskHeight_ = 0;
  }
  // The bounds have changed, so the object's place in the scene index is renewed last.
  UpdateIndex();
}

void Region::UpdateTileRect() {
  // Without a terrain there are no tiles, and the empty rectangle makes the border's tile lists
  // stay empty.
  if (const Terrain* terrain = FindSceneTerrain()) {
    tileRect_ = BoxToTileRect(GetTerrainLayout(*terrain), bounds_, terrain->TilesPerRow(),
                              terrain->TilesPerColumn());
  } else {
    tileRect_ = ScreenRect();
  }
}

void Region::BuildFillMesh() { BuildPlanFill(true); }

// Works on a copy of the points, since turning the loop round must not disturb the outline that
// the border and picking use.
void Region::BuildPlanFill(bool flatten) {
  std::vector<Point3> loop = outline_->outline.points;
  // The fill is made from a loop that faces up, so one drawn the other way round is reversed. With
  // fewer than three points there is no facing to test.
  if (loop.size() >= 3 && !IsPolygonFacingUp(loop)) std::reverse(loop.begin(), loop.end());
  // The fill object is created once and refilled by later rebuilds. Without a renderer a plain one
  // takes its place, so that the code below has something to fill.
  if (!planFill_) {
    PlanRenderer* renderer = GetPlanRenderer();
    planFill_ = renderer ? renderer->CreateFill() : std::make_unique<PlanFill>();
  }
  const bool closed = !outline_->curves.empty() && outline_->curves[0]->closed;
  planFill_->BuildFromLoop(loop, closed, flatten);
}

// Outside the photo edition the region draws itself in the plan view: first the textured fill,
// then the border band over it.
void Region::Draw(RenderContext* context) {
  if (IsPhotoEdition()) {
    DrawPhotoPlan(context);
    return;
  }
  PlanRenderer* renderer = GetPlanRenderer();
  if (!context || !renderer || !planFill_ || !bounds_.IsValid()) return;
  if (renderer->GetViewKind(*context) != kObjectViewPlan) return;
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  renderer->DrawFillTextured(*context, *planFill_, material_.GetMainMaterial(), bounds_, 1.0f,
                             kPlanNoElevation);
  if (RegionBorderMaker* maker = GetMaker<RegionBorderMaker>(); maker && !borderMeshes_.empty()) {
    maker->DrawPlanBand(*this, *context, borderMeshes_);
  }
}

// ---- Drawing over a photograph.

namespace {

PlanLineStyle RegionPlanLineStyle(const ViewMaterial::LineStyle& line) {
  PlanLineStyle style;
  style.type = line.type;
  style.width = line.width;
  style.corner = line.corner;
  style.colour = line.colour;
  return style;
}

}  // namespace

void Region::DrawPhotoPlan(RenderContext* context) {
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!context || !renderer || !bounds_.IsValid()) return;
  if (!renderer->IsBoxVisible(*context, bounds_)) return;
  // Only the plan view shows the region's own drawing; the walkthrough
  // and the other views see the terrain's painting.
  if (WalkthroughRunningInScene() || renderer->GetViewKind(*context) != kObjectViewPlan) return;
  // The material's description chooses the path: fill off draws the main material at full
  // strength, a transparency below 100 draws the area by its plan appearance, and 100 leaves just
  // the border.
  const PlanAppearance plan = renderer->DescribeAppearance(material_);
  if (!plan.fillOn) {
    DrawModel(*context);
    return;
  }
  if (plan.transparency < 100.0f) {
    DrawOnTerrain(*context, false);
  } else {
    // The area is hidden, its border is not.
    DrawBorder(*context);
  }
  // Stroked last so that the outline lies over the fill and the border.
  if (plan.hasOutline) DrawFootprint(*context);
}

void Region::DrawPlanArea(RenderContext& context, const ObjectMaterial& material,
                          float opacity) {
  PlanRenderer* renderer = GetPlanRenderer();
  // An opacity of 0 or a loop that gave no fill skips the area, but the border below is drawn in
  // either case.
  if (renderer && planFill_ && planFill_->IsFilled() && opacity > 0.0f) {
    renderer->DrawFillTextured(context, *planFill_, material, bounds_, opacity,
                               kPlanNoElevation);
  }
  DrawBorder(context);
}

void Region::DrawModel(RenderContext& context) {
  if (!IsPhotoEdition()) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  if (!renderer || renderer->GetViewKind(context) != kObjectViewPlan) return;
  DrawPlanArea(context, material_.GetMainMaterial(), 1.0f);
}

void Region::DrawOnTerrain(RenderContext& context, bool) {
  if (!IsPhotoEdition()) return;
  // Without a custom plan appearance the main material is drawn opaque and the plan transparency
  // is not looked at.
  if (!material_.IsCustomView()) {
    DrawPlanArea(context, material_.GetMainMaterial(), 1.0f);
    return;
  }
  // Transparency is a percentage, so 25 gives an opacity of 0.75; a value such as 130 is held at
  // 100 and gives 0, which leaves the border alone.
  const float opacity = 1.0f - std::clamp(material_.GetPlanTransparency(), 0.0f, 100.0f) / 100.0f;
  DrawPlanArea(context, material_.GetPlanMaterial(), opacity);
}

void Region::DrawFootprint(RenderContext& context) {
  if (!IsPhotoEdition()) return;
  const ViewMaterial::LineStyle& line = material_.GetPlanLineStyle();
  PlanRenderer* renderer = GetPlanRenderer();
  // Line type 0 means no line.
  if (!renderer || line.type == 0) return;
  const PlanLineStyle style = RegionPlanLineStyle(line);
  for (PolylineRun& run : StrokeRuns(outline_->outline)) {
    // The outline lies on the ground; the plan line is drawn flat, so its heights are dropped.
    for (Point3& p : run.points) p.y = 0.0f;
    renderer->DrawPolyline(context, style, run.points, run.closed, kPlanNoElevation);
  }
}

void Region::DrawBorder(RenderContext& context) {
  if (!IsPhotoEdition()) return;
  RegionBorderMaker* maker = GetMaker<RegionBorderMaker>();
  // The band comes first and the line style's stroke is laid over it.
  if (maker && !borderMeshes_.empty()) maker->DrawPlanBorder(*this, context, borderMeshes_);
  const ViewMaterial::LineStyle& line = borderMaterial_.GetPlanLineStyle();
  PlanRenderer* renderer = GetPlanRenderer();
  // The stroke along the border belongs to a custom plan appearance; without one the band stands
  // alone.
  if (!renderer || !borderMaterial_.IsCustomView() || line.type == 0) return;
  const PlanLineStyle style = RegionPlanLineStyle(line);
  // These paths come from BuildMesh, which stores them before it looks for a maker, so the stroke
  // can be drawn even when no band was built.
  for (const RegionBorderPath& path : borderOutlines_) {
    if (path.points.size() < 2) continue;
    // Flat on the ground: the paths lie at height 0.
    renderer->DrawPolyline(context, style, path.points, true, kPlanNoElevation);
  }
}

void Region::BindPartMaterial(ShaderState* state, const RenderMaterial* material) {
  if (!IsPhotoEdition() || !state || !material) return;
  const ObjectScene* scene = GetObjectScene();
  // No render context is passed in, so the view is taken from the scene's active one.
  if (!scene || scene->GetActiveViewKind() != kObjectViewPlan) return;
  if (RegionBorderMaker* maker = GetMaker<RegionBorderMaker>()) {
    maker->BindPlanPart(*this, *state, *material);
  }
}

void Region::AddToIndex() {
  Object::AddToIndex();
  InvalidateTerrainUnder(bounds_);
}

void Region::RemoveFromIndex() {
  Object::RemoveFromIndex();
  // The bounds stay valid after the region has left the index, and they tell the terrain which
  // ground to make again without it.
  InvalidateTerrainUnder(bounds_);
}

void Region::OnVisibilityChanged(bool) {
  // The ground under the region is painted (and cut) again with or
  // without it.
  InvalidateTerrainUnder(bounds_);
}

// Opens an edit, and takes the terrain into it when the heights will follow. terrainUpdateCount_
// counts the terrain edits this region has opened, and EndUpdate closes one for each.
void Region::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  Terrain* terrain = FindSceneTerrain();
  if (!terrain) return;
  // Once the terrain has been taken in, further nested edits open it as well, whatever their
  // flags. Otherwise a region without a height, or flags 2, 3 or 4, leaves the terrain out of the
  // edit.
  if (terrainUpdateCount_ != 0 || (flags != 2 && flags != 3 && flags != 4 && HasHeight())) {
    terrain->BeginUpdate(5);
    ++terrainUpdateCount_;
  }
  if (bounds_.IsValid()) {
    InvalidateTerrainRegionsInBox(*terrain, bounds_);
    // The heights are marked just when the terrain has joined the edit; the painting above is
    // marked in either case.
    if (terrainUpdateCount_ != 0) InvalidateTerrainBox(*terrain, bounds_);
  }
}

int Region::EndUpdate() {
  const int count = Object::EndUpdate();
  // Tests the region's own count and not HasHeight, because the height may have been changed
  // during the edit and the terrain's calls still have to pair up.
  if (terrainUpdateCount_ != 0) {
    --terrainUpdateCount_;
    if (Terrain* terrain = FindSceneTerrain()) terrain->EndUpdate();
  }
  // After an inner edit of several nested ones the region still counts as updating, so this does
  // the short rebuild; the full one runs when the last edit ends.
  Rebuild(kRebuildEdit);
  return count;
}

void Region::SetMatrix(const Matrix4& matrix) {
  // Takes the old matrix and gives it the new position. If the result equals the new matrix,
  // nothing but the position changed and the height mask can be kept; a turn or a change of scale
  // differs and drops it.
  Matrix4 moved = outline_->xform;
  outline_->xform = matrix;
  moved.SetTranslation(matrix.GetTranslation());
  Rebuild(moved.NearlyEquals(matrix, kFlatTolerance) ? kRebuildTranslated : kRebuildGeneral);
}

// Fills heightMask_ with the height to add at each grid point under the bounds. Points outside or
// close to the outline get 0, the point farthest inside gets the full height, and the taper shapes
// the slope between. A flat region, one off the grid or an outline of fewer than three points
// leaves the mask empty.
void Region::BuildHeightMask(const TerrainGridLayout& layout, int passes) {
  heightMask_.clear();
  maskWidth_ = maskHeight_ = 0;
  if (!HasHeight()) return;
  ScreenRect rect;
  if (!BoxToGridRect(layout, bounds_, &rect, 1)) return;
  const std::vector<Point3>& outline = cutOutline_.points;
  if (outline.size() < 3) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;

  std::vector<Point3> samples;
  // The distance is measured to points, so the long edges are sampled; with the corners alone, a
  // point beside the middle of an edge would seem far from the outline.
  ResamplePolylineEvenly(outline, samples, kSampleSpacing, kMaxSamples, true);
  KdTree2 tree;
  tree.Build(samples.empty() ? outline : samples, true);

  // Points nearer the outline than two cells stay at 0, which leaves room inside the outline for
  // the smoothing. Cells of 12 by 10 give a threshold of 24.
  const float threshold = 2.0f * std::max(layout.cellX, layout.cellZ);
  std::vector<float> distance(static_cast<size_t>(width) * height, 0.0f);
  float farthest = 0.0f;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // Grid indices count from the world's origin, so the rectangle's corner is added before
      // scaling by the cell size.
      const Point3 world((rect.left + i) * layout.cellX, 0.0f, (rect.top + j) * layout.cellZ);
      // Points outside keep the 0 the array was filled with, which the second loop reads as no
      // change.
      if (!cutOutline_.ContainsPoint(world)) continue;
      const float d = tree.FindNearest(Point2(world.x, world.z));
      if (d < threshold) continue;
      distance[static_cast<size_t>(j) * width + i] = d;
      farthest = std::max(farthest, d);
    }
  }
  // Keeps the division below away from zero when no point lay far enough inside; the mask is then
  // all zeros.
  if (farthest < kFlatTolerance) farthest = 1.0f;
  // The taper's range of 0 to 100 keeps this between 2.4 and 10; a larger exponent gives steeper
  // sides and a flatter middle.
  const double exponent =
      static_cast<double>(topologyTaper_) / 100.0 * kTaperSpan + static_cast<double>(kTaperBase);
  const double full = static_cast<double>(topologyHeight_) * kUnitsPerInch;
  heightMask_.assign(distance.size(), 0);
  for (size_t k = 0; k < distance.size(); ++k) {
    if (distance[k] <= 0.0f) continue;
    // Runs from near 1 at the outline down to 0 at the farthest point.
    double t = 1.0 - static_cast<double>(distance[k]) / farthest;
    if (!(t > 0.0)) t = 0.0;
    // For a point halfway in, t is 0.5. With height 10 (full 160) and taper 0, 0.5 to the power
    // 2.4 is about 0.189, which gives 129; with taper 100 the power is about 0.001, which gives
    // 159.
    const double value = std::trunc((1.0 - std::pow(t, exponent)) * full);
    // A height above about 2047 would not fit 16 bits: 2100 gives 33600, which is held at 32767.
    // Casting without the clamp would not keep the value.
    heightMask_[k] = static_cast<int16_t>(
        std::clamp(value, static_cast<double>(std::numeric_limits<int16_t>::min()),
                   static_cast<double>(std::numeric_limits<int16_t>::max())));
  }
  maskWidth_ = width;
  maskHeight_ = height;
  // Smoothing works on the finished mask in place, after each point has its value.
  SmoothHeightDeltas(heightMask_.data(), HeightGridSize{width, height}, passes);
}

// Returns the cached mask, building it first if needed. The reference shows the next mask once a
// rebuild or a resized terrain replaces this one, and it is empty for a region that changes no
// heights.
const std::vector<int16_t>& Region::GetHeightMask(const TerrainGridLayout& layout) {
  ScreenRect rect;
  const bool fits = BoxToGridRect(layout, bounds_, &rect, 1);
  // The size in cells is compared, not the position, so a mask kept through a plain move passes
  // this test.
  if (!heightMask_.empty() &&
      (!fits || rect.right - rect.left != maskWidth_ || rect.bottom - rect.top != maskHeight_)) {
    // The terrain was resized (or the region moved off it) since.
    heightMask_.clear();
    maskWidth_ = maskHeight_ = 0;
  }
  if (heightMask_.empty()) {
    const Terrain* terrain = FindSceneTerrain();
    const bool updating = IsUpdating() || (terrain && terrain->IsUpdating());
    // A single smoothing pass keeps dragging quick. When the region's own edit ends, Rebuild drops
    // that rough mask and the next request builds it with all the passes.
    BuildHeightMask(layout, updating ? 1 : kSmoothPasses);
  }
  return heightMask_;
}

void Region::ApplyToTerrain(Terrain& terrain, const ScreenRect&) {
  TerrainHeights field = GetTerrainHeights(terrain);
  ApplyHeights(field, {});
}

void Region::ApplyHeights(TerrainHeights& heights, const std::vector<Object*>&) {
  if (!heights.IsValid()) return;
  ScreenRect rect;
  // The same bounds and margin as in BuildHeightMask, so that mask entry 0 falls on the
  // rectangle's left top point. Changing one call without the other would shift the cut.
  if (!BoxToGridRect(heights.layout, bounds_, &rect, 1)) return;
  const std::vector<int16_t>& mask = GetHeightMask(heights.layout);
  if (mask.empty()) return;
  // Added with saturation: a deep cut on low ground (or a raise on high
  // ground) must not wrap round into a peak (or a pit).
  for (int j = 0; j < maskHeight_; ++j) {
    for (int i = 0; i < maskWidth_; ++i) {
      const int column = rect.left + i;
      const int row = rect.top + j;
      // Part of the mask may lie past the edge of the grid, and those entries have no height to
      // change.
      if (column < 0 || row < 0 || column >= heights.layout.columns ||
          row >= heights.layout.rows) {
        continue;
      }
      int16_t& h = heights.HeightAt(column, row);
      const int sum = static_cast<int>(h) + mask[static_cast<size_t>(j) * maskWidth_ + i];
      h = static_cast<int16_t>(std::clamp(sum, static_cast<int>(std::numeric_limits<int16_t>::min()),
                                          static_cast<int>(std::numeric_limits<int16_t>::max())));
    }
  }
}

// ---- Picking and drawing help.

void Region::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != 1) return;
  if (!bounds_.IsValid()) return;
  // The ground can lie higher or lower than the stored bounds, so the box is stretched vertically
  // and the quick test judges the plan extent.
  BoundingBox box = bounds_;
  box.min.y = -kPickReach;
  box.max.y = kPickReach;
  if (!IntersectRayBox(box, context.origin, context.direction, context.range)) return;
  Point3 ground;
  Point3 normal;
  if (!PickGroundUnderRay(context, &ground, &normal)) return;
  Point3 onOutline;
  int segment = 0;
  // The outline is tried first and wins over the area, so an edge can be grabbed even where the
  // ground inside would also be hit.
  const float d = outline_->outline.PickDistance(context, onOutline, segment, kPickTolerance);
  if (d < kFarValue) {
    context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), d, 0, 0);
    return;
  }
  // A hit on the area reports -1 where a hit on the outline reports 0, which tells the two apart.
  // An open outline has no inside to hit.
  if (outline_->outline.closed && outline_->outline.ContainsPoint(ground)) {
    context.ReportHit(this, ground, normal, Point3::Distance(context.origin, ground), -1, 0);
  }
}

bool Region::GetScreenRect(ScreenRect& out, int) { return outline_->outline.GetScreenRect(out, nullptr); }

void Region::GetAssetName(QString& out) const { out = material_.GetMainMaterial().GetTextureName(); }

void Region::AddToMaterialsList() { AddToMaterialsList(kRegionItemId, kRegionBorderItemId); }

void Region::AddToMaterialsList(int regionItemId, int borderItemId) {
  Scene* scene = GetScene();
  if (!scene) return;
  const QString category = platform::LoadString(kMaterialsCategoryId);
  // The border's own lines first; its area is not ground of the region.
  float borderArea = 0.0f;
  if (RegionBorderMaker* maker = GetMaker<RegionBorderMaker>(); maker && !borderMeshes_.empty()) {
    std::vector<RegionBorderArea> areas;
    maker->CollectBorderAreas(borderMeshes_, areas);
    for (const RegionBorderArea& entry : areas) {
      // Written as a negated comparison so that an area that is not a number is skipped along with
      // zero and negative ones.
      if (!(entry.area > 0.0f)) continue;
      scene->Materials().AddTextureToMaterialsList(category, platform::LoadString(borderItemId),
                                                   entry.texture, entry.area,
                                                   static_cast<int>(ValueKind::Area));
      borderArea += entry.area;
    }
  }
  // The border covers part of the region, so its area is taken off: 500 with a border of 120 lists
  // 380. A border that covers more than the outline gives 0, not a negative area.
  const float area = std::max(0.0f, OutlineArea() - borderArea);
  if (!(area > kSmallestListedArea)) return;
  scene->Materials().AddTextureToMaterialsList(category, platform::LoadString(regionItemId),
                                               material_.GetMainMaterial().GetTextureName(), area,
                                               static_cast<int>(ValueKind::Area));
}

// ---- The border band.

void Region::ClearTransientFlags() {
  Object::ClearTransientFlags();
  // While the region is edited the flag stays: the band is built once,
  // after the edit.
  if (!borderPending_ || IsUpdating()) return;
  // Reached after a rebuild. A switched-off border also needs this step, as the meshes of the time
  // when it was on have to go.
  if (addBorder_) {
    BuildMesh();
  } else {
    ClearBorderMeshes();
  }
  borderPending_ = false;
}

void Region::ClearBorderMeshes() {
  tileBorderPieces_.Clear();
  borderOutlines_.clear();
  if (!borderMeshes_.empty()) {
    if (RegionBorderMaker* maker = GetMaker<RegionBorderMaker>())
      maker->DeleteMeshes(borderMeshes_);
    // Emptied here as well, so that no pointers stay behind whether or not there is a maker.
    borderMeshes_.clear();
  }
}

// Built on first use and kept until Rebuild resets it, so the reference must not be held across a
// rebuild.
const PlanOutline& Region::GetPlanOutline() {
  if (!planOutline_) {
    planOutline_ = std::make_unique<PlanOutline>();
    planOutline_->Build(outline_->outline, -kPlanOutlineReach, kPlanOutlineReach,
                        PlanOutline::kKeepOutside);
  }
  return *planOutline_;
}

// Turns each curve into a flat path of points, each with a switch for the segment it starts and a
// corner type. Curves of fewer than two points are left out, so a path's index need not match its
// curve's.
std::vector<RegionBorderPath> Region::BorderPaths() const {
  std::vector<RegionBorderPath> paths;
  for (size_t c = 0; c < outline_->curves.size(); ++c) {
    const Curve* source = outline_->curves[c].get();
    if (!source || source->points.size() < 2) continue;
    // A copy, because the transform and the flattening to height 0 must not reach the stored
    // outline.
    Curve curve;
    curve.points = source->points;
    curve.closed = source->closed;
    curve.Transform(outline_->xform);
    // The handles are flattened with the points; a handle left at its height would pull the curve
    // off the plane.
    for (CurvePoint& point : curve.points) {
      point.position.y = 0.0f;
      point.inHandle.y = 0.0f;
      point.outHandle.y = 0.0f;
    }
    RegionBorderPath path;
    path.closed = curve.closed;
    std::vector<CurveSampleInfo> infos;
    curve.Flatten(path.points, true, &infos);
    // The switches and corners are looked up by sample, so the points and their infos have to
    // match one for one.
    if (path.points.size() < 2 || infos.size() != path.points.size()) continue;
    // The curve's points by id, looked up once per sample; where ids repeat
    // the first point holds.
    std::unordered_map<int32_t, const CurvePoint*> byId;
    byId.reserve(curve.points.size());
    for (const CurvePoint& p : curve.points) byId.emplace(p.id, &p);
    // Each sample takes the flags of the curve point its segment starts at;
    // only the samples that are curve points themselves carry a corner.
    path.on.resize(path.points.size(), 0);
    path.corners.resize(path.points.size(), 0);
    for (size_t k = 0; k < path.points.size(); ++k) {
      const auto entry = byId.find(infos[k].tag);
      if (entry == byId.end()) continue;
      const CurvePoint* found = entry->second;
      path.on[k] = found->params[kParamBorderOn] > 0.0f ? 1 : 0;
      // The parameter is exactly 0 where a segment starts, which is at a curve point; samples
      // between two points keep corner 0.
      if (infos[k].t == 0.0f) {
        const int corner = static_cast<int>(found->params[kParamCornerType]);
        // A curve point whose type is 0 gets the mitre, so that it still differs from the samples
        // between points.
        path.corners[k] = static_cast<uint8_t>(corner == 0 ? kCornerMitre : corner);
      }
    }
    // The outer curve faces up and holes face down. A flag describes the
    // segment that starts at its point, so after turning the curve round
    // the segment flags move one place back.
    const bool wantUp = c == 0;
    if (path.points.size() >= 3 && IsPolygonFacingUp(path.points) != wantUp) {
      std::reverse(path.points.begin(), path.points.end());
      std::reverse(path.on.begin(), path.on.end());
      std::reverse(path.corners.begin(), path.corners.end());
      // With points p0, p1, p2 and segment switches f0, f1, f2, the reversal gives p2, p1, p0 with
      // f2, f1, f0. Moving one place back gives f1, f0, f2, and f1 again belongs to the segment
      // between p2 and p1. Corners belong to points and need no such move.
      std::rotate(path.on.begin(), path.on.begin() + 1, path.on.end());
    }
    if (borderInset_ > kSmallestInset) {
      PolylineOffsetter offsetter(kInsetMitreLimit);
      offsetter.Compute(path.points, -borderInset_, path.closed, kInsetMinimumDistance);
      std::vector<Point3> moved;
      offsetter.GetPoints(moved);
      // The offsetter may drop or add points where the shape is tight. The switches and corners
      // would then no longer match, so the path stays where it was.
      if (moved.size() == path.points.size()) path.points = std::move(moved);
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

void Region::BuildMesh() {
  ClearBorderMeshes();
  // Set before the maker is looked for, because the photo plan strokes these paths even without a
  // band.
  borderOutlines_ = BorderPaths();
  RegionBorderMaker* maker = GetMaker<RegionBorderMaker>();
  if (!maker) return;
  const PlanOutline& clip = GetPlanOutline();
  const std::vector<RegionBorderPath>& paths = borderOutlines_;
  if (paths.empty()) return;
  std::vector<Mesh*> band;
  // Fills two sets: the band, which is cut up for the terrain tiles next, and borderMeshes_, which
  // the plan drawing and the materials list use.
  maker->BuildBand(*this, paths, clip, band, borderMeshes_);
  DistributeBorderToTiles(band, tileBorderPieces_);
}

// Takes over the meshes: the maker turns them into pieces for each tile, and what it leaves in the
// vector is deleted. The caller must not use them afterwards.
void Region::DistributeBorderToTiles(std::vector<Mesh*>& meshes, RegionTilePieces& lists) {
  lists.Clear();
  if (meshes.empty()) return;
  RegionBorderMaker* maker = GetMaker<RegionBorderMaker>();
  if (!maker) {
    meshes.clear();
    return;
  }
  // The terrain may have been resized since the last rebuild; lists made
  // for another rectangle are never drawn (RegionTilePieces::TileList).
  UpdateTileRect();
  // No tile lies under the region, so the band would not be drawn and goes back to the maker.
  if (IsEmptyGridRect(tileRect_)) {
    maker->DeleteMeshes(meshes);
    return;
  }
  maker->DistributeToTiles(meshes, tileRect_, lists);
  if (!meshes.empty()) maker->DeleteMeshes(meshes);
}

bool Region::DrawBorderInTile(RenderContext& context, int tileX, int tileZ) {
  RegionBorderMaker* maker = GetMaker<RegionBorderMaker>();
  if (!maker) return false;
  bool drawn = false;
  // Null for a tile outside the rectangle or for lists made for a rectangle of another size.
  const std::vector<Mesh*>* list = tileBorderPieces_.TileList(tileRect_, tileX, tileZ);
  if (list && !list->empty()) {
    BindBorderMaterial(context);
    drawn = DrawTileMeshes(context, *list);
  }
  // Called even when the tile had nothing to draw, so the maker can count on it once per tile.
  maker->EndBorderInTile(context);
  return drawn;
}

void Region::BindBorderMaterial(RenderContext& context) {
  if (RegionBorderMaker* maker = GetMaker<RegionBorderMaker>())
    maker->BindBorderMaterial(*this, context);
}

bool Region::DrawTileMeshes(RenderContext& context, const std::vector<Mesh*>& list) {
  if (list.empty()) return false;
  RegionBorderMaker* maker = GetMaker<RegionBorderMaker>();
  return maker && maker->DrawTileMeshes(*this, context, list);
}

Region::GroundPaint Region::GetGroundPaint(bool) const {
  GroundPaint paint;
  paint.pass = IsOnDisabledLayer() ? 3 : 1;
  paint.worldToUV = planTextureMatrix_ * material_.GetMainMaterial().GetTextureMatrix();
  return paint;
}

uint32_t Region::EdgePassColour(int kind) const {
  return edgeEffect_ == kind ? 0xFF000000u : 0xFFFFFFFFu;
}

// The sign of the area depends on which way round the outline was drawn.
float Region::OutlineArea() const { return std::fabs(outline_->outline.Area()); }

// ---- Properties.

const PropTable<Region>& Region::Props() {
  using Row = PropRow<Region>;
  using namespace terrainrecords;
  const auto length = [](int32_t labelId, int32_t decimals) {
    return PropPanel::Number(labelId, ValueKind::Length, decimals);
  };
  // Numbers of the panel that are not finite keep the field. A stored
  // number that is not finite gives what a missing key gives: 0, or for
  // the border's width the width a new region has. The materials' records
  // go between runs of the table's.
  static const PropTable<Region> table(
      {Row::Record(kPropMaterialGroup, Group<Region, kPropMaterialGroup, kMaterialGroupId>),
       Row::Record(kPropOptionsGroup, Group<Region, kPropOptionsGroup, kOptionsId, true, false>),
       Row::Field(kPropHeight, "TopologyHeight", &Region::topologyHeight_)
           .Limits(PropFinite(-kHeightLimit, kHeightLimit))
           .Panel(length(kHeightId, 0).Sliders(-kHeightSliderLimit, kHeightSliderLimit))
           .Missing(PropMissing::kZero),
       Row::Field(kPropTaper, "TopologyTaper", &Region::topologyTaper_)
           .Limits(PropFinite(0.0f, 100.0f))
           .Panel(PropPanel::Number(kTaperId))
           .Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "RenderPriority", &Region::renderPriority_),
       Row::Field(kPropFileOnly, "UpdatePriority", &Region::updatePriority_),
       Row::Field(kPropEdgeEffect, "EdgeEffect", &Region::edgeEffect_)
           .Panel(PropPanel::List({kEdgeEffectId, kEdgeItemsId}))
           .Tagged(kEdgeEffectTag),
       Row::Record(kPropEditPoints, Button<Region, kPropEditPoints>),
       Row::Record(kPropShapeOptions, Bare<Region, kPropShapeOptions, kUIShapeOptions>),
       // A new region's outline is drawn as a spline.
       Row::Record(kPropCurveType, CurveType<Region, kPropCurveType, 1, &Region::outline_>),
       Row::Record(kPropCornerType,
                   [](const Region* region) {
                     // Without a region there is no common corner type to show, so an empty record
                     // is returned for the defaults.
                     if (!region) return PropRecord();
                     return PropRecord::InitIndex(
                         kPropCornerType,
                         static_cast<int>(region->outline_->GetCommonPointParam(kParamCornerType)),
                         kUICornerType, platform::LoadString(kCornerTypeId), QString(), 0);
                   }),
       // Open on an object, closed among the defaults.
       Row::Record(kPropBorderGroup,
                   [](const Region* region) {
                     return GroupRecord(kPropBorderGroup, kBorderGroupId, region != nullptr);
                   }),
       Row::Field(kPropAddBorder, "AddBorder", &Region::addBorder_)
           .Panel(PropPanel::Check(kAddBorderId))
           .Missing(PropMissing::kZero),
       Row::Record(kPropBorderDivider, Bare<Region, kPropBorderDivider, kUIDivider>),
       Row::Field(kPropBorderInset, "BorderInset", &Region::borderInset_)
           .Limits(PropFinite(0.0f, kBorderLimit))
           .Panel(length(kInsetId, 1))
           .Missing(PropMissing::kZero),
       Row::Field(kPropBorderWidth, "BorderWidth", &Region::borderWidth_, kDefaultBorderWidth)
           .Limits(PropFinite(kMinBorderWidth, kBorderLimit))
           .Panel(length(kWidthId, 1))
           .Missing(PropMissing::kZero)
           .LoadedBy(
               +[](float width) { return std::isfinite(width) ? width : kDefaultBorderWidth; })},
      {.order = {"TopologyHeight", "TopologyTaper", "RenderPriority", "UpdatePriority",
                 "EdgeEffect", "AddBorder", "BorderWidth", "BorderInset"}},
      {.number = ParsedFloat, .integer = ParsedRegionInt, .flag = ParsedRegionFlag});
  // Built once, on the first call. The rows stand in the panel's order, while the order list gives
  // the file's, and the key ranges of Save and Load follow the latter: "AddBorder" to
  // "BorderInset" takes in the border's width between them.
  return table;
}

void Region::GetProps(PropRecordList& list) {
  // A caller that has already put its own title in the list keeps it.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kEditFormatId), kUITitle, QString(), QString()));
  }
  // The table is shown in ranges of ids so that each material's records fall inside their group. A
  // new row must lie within one of these ranges to appear, and ClassPropList uses the same ones.
  Props().AddRecords(*this, list, kPropMaterialGroup, kPropMaterialGroup);
  material_.GetProps(list);
  Props().AddRecords(*this, list, kPropOptionsGroup, kPropAddBorder);
  borderMaterial_.GetProps(list);
  Props().AddRecords(*this, list, kPropBorderDivider, kPropBorderWidth);
  // The object's own: the border's edit toggle and the figures shown.
  list.Add(PropRecord(kPropEditBorder, QStringLiteral("#") + QString::number(kEditBorderId),
                      kUIToggle, QString(), QString()));
  list.Add(GroupRecord(kPropInfoGroup, kInfoGroupId, false));
  list.Add(PropRecord(kPropArea, FormatValue(ValueKind::Area, OutlineArea(), 1), kUIStatic,
                      platform::LoadString(kAreaId), QString()));
  list.Add(PropRecord(kPropPerimeter, FormatValue(ValueKind::Length, outline_->outline.length, 0),
                      kUIStatic, platform::LoadString(kPerimeterId), QString()));
}

void Region::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // Each material answers true for its own ids, which ends the search.
  if (material_.GetProp(propertyId, out, blocks)) return;
  if (borderMaterial_.GetProp(propertyId, out, blocks)) return;
  if (propertyId == kPropCurveType)
    GetCurveTypeProp(*outline_, out, blocks, kUndoBlob);
  else if (propertyId == kPropCornerType)
    GetPointParamProp(*outline_, kParamCornerType, out, blocks, kUndoBlob);
  else
    Props().Get(*this, propertyId, out);
}

void Region::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // A property of a material does not touch the outline or the heights, so no rebuild follows.
  if (material_.SetProp(propertyId, text, blocks)) return;
  if (borderMaterial_.SetProp(propertyId, text, blocks)) return;
  if (propertyId == kPropCurveType) {
    // False means that nothing changed, and the rebuild with its terrain marking is saved.
    if (!SetCurveTypeProp(*outline_, text, blocks, kUndoBlob)) return;
  } else if (propertyId == kPropCornerType) {
    if (!SetPointParamProp(*outline_, kParamCornerType, text, blocks, kUndoBlob)) return;
  } else {
    // The height and the taper change by more than the tolerance or not at
    // all.
    if (propertyId == kPropHeight || propertyId == kPropTaper) {
      const float current = propertyId == kPropHeight ? topologyHeight_ : topologyTaper_;
      // ParsedFloat gives back the current value for text that is not a finite number, so such
      // input ends here as no change too.
      if (std::fabs(ParsedFloat(text, current) - current) < kFlatTolerance) return;
    }
    if (!Props().Set(*this, propertyId, text)) return;
    // A rebuild only marks the heights of regions that have a height: the
    // old cut must go now.
    if (propertyId == kPropHeight && !HasHeight()) {
      if (Terrain* terrain = FindSceneTerrain(); terrain && bounds_.IsValid()) {
        InvalidateTerrainBox(*terrain, bounds_);
      }
    }
  }
  // Reached just when the outline or a table property has changed; the mask is dropped and the
  // band is built again.
  Rebuild(kRebuildEdit);
}

PropRecordList& Region::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  // Filled the first time an edition asks and shared from then on, so a change made through the
  // returned reference stays for later callers.
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(kAddFormatId), kUITitle, QString(), QString()));
    const QString caption = platform::LoadString(kMaterialLabelId);
    const QString category = platform::LoadString(kFillLabelId);
    const auto material = [&](int id, const char* texture) {
      AddViewTexturePropRecord(id, QString::fromLatin1(texture),
                               QString::fromLatin1(kTextureFolders), caption, category, list,
                               kClassId, kMaterialOptions);
    };
    Props().AddDefaultRecords(list, kPropMaterialGroup, kPropMaterialGroup);
    material(kPropMaterial, kDefaultGroundTexture);
    Props().AddDefaultRecords(list, kPropOptionsGroup, kPropAddBorder);
    material(kPropBorderMaterial, kDefaultBorderTexture);
    Props().AddDefaultRecords(list, kPropBorderDivider, kPropBorderWidth);
  }
  return list;
}

// ---- The band's tile pieces and the maker.

RegionBorderMaker::~RegionBorderMaker() = default;

RegionTilePieces::~RegionTilePieces() { Clear(); }

RegionTilePieces::RegionTilePieces(RegionTilePieces&& other) noexcept
    : lists_(std::move(other.lists_)) {
  // A moved-from vector need not be empty; clearing it makes sure the pieces have a single owner
  // and are deleted once.
  other.lists_.clear();
}

RegionTilePieces& RegionTilePieces::operator=(RegionTilePieces&& other) noexcept {
  if (this != &other) {
    // The pieces held so far are deleted before the new lists replace them, as the vectors alone
    // would drop plain pointers.
    Clear();
    lists_ = std::move(other.lists_);
    other.lists_.clear();
  }
  return *this;
}

void RegionTilePieces::Clear() {
  // Pieces exist only where a maker made them.
  if (RegionBorderMaker* maker = GetMaker<RegionBorderMaker>()) {
    for (std::vector<Mesh*>& list : lists_) {
      if (!list.empty()) maker->DeleteMeshes(list);
    }
  }
  lists_.clear();
}

// Deletes the old pieces, then leaves one empty list for each tile.
void RegionTilePieces::Reset(size_t tiles) {
  Clear();
  lists_.resize(tiles);
}

size_t RegionTilePieces::PieceCount() const {
  size_t count = 0;
  for (const std::vector<Mesh*>& list : lists_) count += list.size();
  return count;
}

const std::vector<Mesh*>* RegionTilePieces::TileList(const ScreenRect& tileRect, int tileX,
                                                     int tileZ) const {
  if (lists_.empty() || IsEmptyGridRect(tileRect)) return nullptr;
  // The right and bottom edges are exclusive.
  if (tileX < tileRect.left || tileX >= tileRect.right || tileZ < tileRect.top ||
      tileZ >= tileRect.bottom) {
    return nullptr;
  }
  const size_t width = static_cast<size_t>(tileRect.Width());
  // Lists made for a rectangle of another size would be read at the wrong index, so they count as
  // none.
  if (lists_.size() != width * static_cast<size_t>(tileRect.Height())) return nullptr;
  // Rows run along x. With the left edge at 2, the top at 3 and a width of 4, tile (3, 5) is entry
  // 2 * 4 + 1 = 9.
  return &lists_[static_cast<size_t>(tileZ - tileRect.top) * width +
                 static_cast<size_t>(tileX - tileRect.left)];
}

// ---- Creator.

ControlCreator* GetCreatorRegion() {
  // One creator lives until the program ends; callers get a pointer they must not delete.
  static CreatorRegion creator;
  return &creator;
}
