// The pool's rebuild: its levels from the ground or the decking it sits in,
// the kinds of its edges, its bounds, the shell and model through the body
// maker, the water surface and the floor that accent objects are laid on.

#include <algorithm>
#include <cmath>

#include "core/objectiterator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollist.h"
#include "util/appservices.h"

namespace {

// The shell's underside lies this far below the deepest floor point.
constexpr float kShellThickness = 12.0f;
// The water stands this far below the coping's underside.
constexpr float kWaterBelowCoping = 2.0f;
// The water grid: 16 x 16 outside the walkthrough, a cell about every 4
// inches (16 to 180 a side) in it.
constexpr int kSmallWaterGrid = 16;
constexpr int kLargestWaterGrid = 180;
constexpr float kWaterCellSize = 4.0f;
// The water's draw key: lower pools' water is drawn first.
constexpr float kWaterKeyBase = 10000999.0f;

bool IsWalkthroughRunning() { return GetAppServices()->IsWalkthroughRunning(); }

int WaterGridSize(float extent, bool walkthrough, bool lowEnd) {
  int n = kSmallWaterGrid;
  if (walkthrough)
    n = std::clamp(static_cast<int>(std::lround(extent / kWaterCellSize)), kSmallWaterGrid,
                   kLargestWaterGrid);
  if (lowEnd) n = std::max(kSmallWaterGrid, n / 2);
  return n;
}

}  // namespace

// ---- Edge data.

void Pool::ComputeEdgeData(const Shape& outline, int32_t copingType, std::vector<uint8_t>& kinds,
                           std::vector<uint8_t>& corners) {
  const Polyline& line = outline.outline;
  const size_t n = line.points.size();
  kinds.assign(n, kEdgeCoping);
  corners.assign(n, 0);
  for (size_t i = 0; i < n && i < line.attributes.size(); ++i) {
    const CurveSampleInfo& origin = line.attributes[i];
    const CurvePoint* point = origin.tag >= 0 ? outline.PointOfId(origin.tag) : nullptr;
    if (!point) continue;
    const float value = point->params[kParamEdgeKind];
    long kind = std::isfinite(value) ? std::lround(value) : kEdgeCoping;
    // A kind the shell builder has no section for (a damaged file) is a
    // coping edge.
    if (kind < kEdgePlain || kind > kEdgeNegativeRounded) kind = kEdgeCoping;
    if (kind == kEdgeCoping && copingType == kCopingNone) kind = kEdgePlain;
    kinds[i] = static_cast<uint8_t>(kind);
    if (origin.t == 0.0f && (point->kind == kPointLine || point->kind == kPointBezierCorner))
      corners[i] = 1;
  }
}

bool Pool::OrientUp(std::vector<Point3>& points, std::vector<uint8_t>& kinds,
                    std::vector<uint8_t>& corners) {
  if (points.size() < 3 || IsPolygonFacingUp(points)) return false;
  std::reverse(points.begin(), points.end());
  std::reverse(kinds.begin(), kinds.end());
  std::reverse(corners.begin(), corners.end());
  // Edge i ran from point i to i + 1; reversed, it runs from the point
  // after it, so each kind moves one place back.
  if (!kinds.empty()) std::rotate(kinds.begin(), kinds.begin() + 1, kinds.end());
  return true;
}

// ---- Levels.

namespace {

// The pool decking that holds every point of the plan outline (inside its
// bounds grown by 0.01 and inside its outline) with the highest top; null
// when none.
PoolDecking* FindContainingDecking(const std::vector<Point3>& points, const BoundingBox& box,
                                   float& top) {
  PoolDecking* best = nullptr;
  if (points.empty()) return nullptr;
  for (Object* object : SceneObjectsOfKind(kClassPoolDecking)) {
    auto* decking = static_cast<PoolDecking*>(object);
    const BoundingBox bounds = decking->GetBounds();
    if (bounds.max.x < box.min.x || bounds.min.x > box.max.x || bounds.max.z < box.min.z ||
        bounds.min.z > box.max.z)
      continue;
    const Shape& shape = decking->GetOutline();
    bool inside = true;
    for (const Point3& p : points) {
      if (p.x < bounds.min.x - 0.01f || p.x > bounds.max.x + 0.01f ||
          p.z < bounds.min.z - 0.01f || p.z > bounds.max.z + 0.01f ||
          !shape.outline.ContainsPoint(p)) {
        inside = false;
        break;
      }
    }
    if (!inside) continue;
    const float candidate = decking->TopHeight();
    if (!best || candidate > top) {
      best = decking;
      top = candidate;
    }
  }
  return best;
}

}  // namespace

float Pool::ComputeTopLevel(float& lowest, Object*& decking) {
  const std::vector<Point3>& points = outline_->outline.points;
  const BoundingBox box = outline_->outline.bounds;
  float ground = 0.0f;
  float deckTop = 0.0f;
  PoolDecking* containing = FindContainingDecking(points, box, deckTop);
  decking = containing;
  if (containing) {
    ground = deckTop;
    lowest = ground;
    // Designs of version 7 and before took the decking's material for the
    // pool's walls.
    Scene* scene = GetScene();
    if (scene && scene->Document().GetFileVersion() % 100 <= 7) {
      // Texture, size, angle and the two offsets, record by record.
      const ObjectMaterial& main = containing->MainMaterial();
      for (int k = 0; k < 5; ++k) {
        QString text;
        if (main.GetProp(main.GetBaseId() + k, text))
          wallMaterial_.SetProp(kPropWallMaterial + k, text);
      }
    }
  } else {
    lowest = 0.0f;
    if (Terrain* terrain = GetPoolTerrain())
      terrain->GetHeightRange(points, &lowest, &ground);
  }
  // A pool reaching into a lower one must cut as deep as that one.
  if (!points.empty()) {
    const BoundingBox reach(Point3(box.min.x, lowest - 1.0f, box.min.z),
                            Point3(box.max.x, height_ + ground + 1.0f, box.max.z));
    for (Pool* other : GetScenePools())
      if (other != this && PoolBoxesOverlap(other->GetBounds(), reach))
        lowest = std::min(lowest, other->LowestLevel());
  }
  return ground;
}

float Pool::GetMaxDepth() const {
  const std::vector<Point3>& points = depthProfile_->outline.points;
  if (points.empty()) return 0.0f;
  float deepest = -kFarValue;
  for (const Point3& p : points) deepest = std::max(deepest, topLevel_ - p.y);
  return deepest + 0.25f;
}

void Pool::UpdateBounds() {
  const BoundingBox& plan = outline_->outline.bounds;
  if (outline_->outline.points.empty()) {
    bounds_ = BoundingBox();
    return;
  }
  bounds_.min = Point3(plan.min.x - wallWidth_, lowestLevel_ - 0.5f, plan.min.z - wallWidth_);
  bounds_.max = Point3(plan.max.x + wallWidth_, topLevel_ + 0.5f, plan.max.z + wallWidth_);
}

// ---- The rebuild.

void Pool::Rebuild(const PoolList* later, bool buildWater, bool resetInfo) {
  // The open builds the pool once, in its update pass, with the ground, the
  // decking and the other pools in place.
  if (LeaveBuildToOpen()) return;
  builtWithList_ = false;
  if (resetInfo) ResetInformation();
  RemoveOwnEffects();
  outline_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  outlineLength_ = outline_->outline.planLength;
  DeleteWater();
  DeleteEdgeSheets();

  float lowestGround = 0.0f;
  Object* decking = nullptr;
  const float ground = ComputeTopLevel(lowestGround, decking);
  topLevel_ = ground + height_;
  waterLevel_ = topLevel_ - kWaterBelowCoping - copingHeight_;
  outline_->UpdateOutline(0, topLevel_, kFarValue, false, kFarValue);
  depthProfile_->UpdateOutline(0, topLevel_, kFarValue, false, kFarValue);

  if (IsUpdating()) {
    GetScenePools(true);
    return;
  }

  builtWithList_ = later != nullptr;
  const float floorLevel = topLevel_ - GetMaxDepth();
  shellBottom_ = floorLevel - kShellThickness;
  lowestLevel_ = std::min(lowestGround, shellBottom_);
  // The water stays at least a quarter inch above the deepest floor point.
  waterLevel_ = std::max(waterLevel_, floorLevel + 0.5f);

  std::vector<uint8_t> kinds;
  std::vector<uint8_t> corners;
  ComputeEdgeData(*outline_, copingType_, kinds, corners);
  std::vector<Point3> points = outline_->outline.points;
  OrientUp(points, kinds, corners);

  DeleteSolids();
  UpdateBounds();
  if (!later) GetScenePools(true);

  bool seamless = false;
  if (decking && std::fabs(height_) < 0.00001f && copingType_ == kCopingSeamless)
    seamless = wallMaterial_.Equals(static_cast<PoolDecking*>(decking)->MainMaterial());

  RebuildMeshes(points, corners, kinds, later, buildWater && !IsUpdating(), seamless);
  UpdateIndex();
}

void Pool::RebuildMeshes(const std::vector<Point3>& points, const std::vector<uint8_t>& corners,
                         const std::vector<uint8_t>& kinds, const PoolList* later,
                         bool buildWater, bool seamless) {
  innerOutline_.clear();
  cutOutline_.clear();
  edgeLines_.clear();
  edgeTopLines_.clear();
  edgeBottomLines_.clear();
  if (!SyncBodyMaker() || !body_) return;
  bodyMaker_->ClearShell(*body_);

  const bool walkthrough = IsWalkthroughRunning();
  PoolShellRequest request;
  request.points = points;
  request.corners = corners;
  request.kinds = kinds;
  request.later = later;
  request.seamless = seamless;
  request.measure = later != nullptr && !walkthrough;
  if (request.measure) ResetInformation();
  request.updating = IsUpdating();
  request.negEdgeWater = walkthrough ? negEdgeWater_ : 0;
  if (negEdgeUseWall_) {
    request.edgeMaterial = &wallMaterial_;
    request.edgeMaterialId = kPartWall;
    request.edgeEntireSurface = true;
  } else {
    request.edgeMaterial = &negEdgeMaterial_;
    request.edgeMaterialId = kPartNegEdge;
    request.edgeEntireSurface = negEdgeEntireSurf_;
  }
  request.flowRateScale = GetPoolEnvironment().FlowRateScale();

  if (model_) {
    PoolShellResult result;
    bodyMaker_->BuildShell(*this, *body_, *model_, request, result);
    innerOutline_ = std::move(result.innerOutline);
    cutOutline_ = std::move(result.cutOutline);
    edgeLines_ = std::move(result.edgeLines);
    edgeTopLines_ = std::move(result.edgeTopLines);
    edgeBottomLines_ = std::move(result.edgeBottomLines);
    if (request.measure) {
      waterPerimeter_ = result.perimeter;
      waterArea_ = result.area;
      waterVolume_ = result.volume;
      perimeterLines_ = std::move(result.perimeterLines);
    }
  }
  if (buildWater) BuildWater(later);
}

// ---- The water.

bool Pool::HasWater() const { return body_ && bodyMaker_ && bodyMaker_->HasWater(*body_); }

void Pool::DeleteWater() {
  if (body_ && bodyMaker_) bodyMaker_->DeleteWater(*body_);
}

PoolWaterSetup Pool::MakeWaterSetup(const PoolList* later) const {
  PoolEnvironment& environment = GetPoolEnvironment();
  const bool walkthrough = IsWalkthroughRunning();
  const bool lowEnd = environment.IsLowEndDevice();
  PoolWaterSetup setup;
  const float width = bounds_.max.x - bounds_.min.x;
  const float depth = bounds_.max.z - bounds_.min.z;
  setup.columns = WaterGridSize(width, walkthrough, lowEnd);
  setup.rows = WaterGridSize(depth, walkthrough, lowEnd);
  setup.minX = bounds_.min.x;
  setup.minZ = bounds_.min.z;
  setup.cellWidth = width / static_cast<float>(setup.columns - 1);
  setup.cellDepth = depth / static_cast<float>(setup.rows - 1);
  setup.improved = walkthrough && improvedWater_ && environment.UseImprovedWater();
  setup.polygons.push_back(innerOutline_);
  if (later)
    for (const Pool* pool : *later)
      if (pool && pool != this) setup.polygons.push_back(pool->CutOutline());
  setup.outline = innerOutline_;
  setup.rippleStrength = addRipples_ ? RippleFactor() : 0.0f;
  setup.nightGlow = improvedWater_ && addNightGlow_ ? NightGlowFactor() : 1.0f;
  setup.stencilId = stencilId_;
  setup.deferredKey = kWaterKeyBase - topLevel_;
  return setup;
}

void Pool::BuildWater(const PoolList* later) {
  DeleteWater();
  if (waterTransp_ > 99.0f) return;
  if (!body_ || !bodyMaker_ || outline_->outline.points.empty()) return;
  bodyMaker_->BuildWater(*this, *body_, MakeWaterSetup(later));
  UpdateWaterLevel();
}

float Pool::WaterSurfaceLevel() const {
  // With water spilling over its infinity edges the water stands at their
  // rim; otherwise a little below the water level.
  if (negEdgeWater_ != 0 && IsWalkthroughRunning()) return waterLevel_;
  return waterLevel_ - 0.15f;
}

void Pool::UpdateWaterLevel() {
  if (body_ && bodyMaker_ && bodyMaker_->HasWater(*body_))
    bodyMaker_->SetWaterLevel(*body_, WaterSurfaceLevel());
}

void Pool::BuildEdgeSheets() {
  DeleteEdgeSheets();
  // Flow levels 1-3 carry water over the edges; any other none.
  if (waterTransp_ > 99.0f || edgeLines_.empty() || negEdgeWater_ < 1 || negEdgeWater_ > 3)
    return;
  if (!body_ || !bodyMaker_ || bodyMaker_ != GetMaker<PoolBodyMaker>()) return;
  // The shell builder gives per falling edge the water's path over the
  // edge (the fall profile), the edge's points and their outward
  // directions; the three lists run in step.
  PoolSheetRequest request;
  const float opacity = 1.0f - waterTransp_ / 100.0f;
  const auto alpha = static_cast<uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
  request.colour = (waterColor_ & 0x00FFFFFFu) | (alpha << 24);
  request.flowLevel = negEdgeWater_;
  request.flowRateScale = GetPoolEnvironment().FlowRateScale();
  const size_t count =
      std::min({edgeLines_.size(), edgeTopLines_.size(), edgeBottomLines_.size()});
  for (size_t i = 0; i < count; ++i) {
    if (edgeTopLines_[i].size() < 2 || edgeBottomLines_[i].size() < 2) continue;
    request.edges.push_back({edgeLines_[i], edgeTopLines_[i], edgeBottomLines_[i]});
  }
  if (request.edges.empty()) return;
  bodyMaker_->BuildEdgeSheets(*this, *body_, request);
}

void Pool::DeleteEdgeSheets() {
  if (body_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolBodyMaker>())
    bodyMaker_->DeleteEdgeSheets(*body_);
}

int Pool::EdgeSheetCount() const {
  if (!body_ || !bodyMaker_ || bodyMaker_ != GetMaker<PoolBodyMaker>()) return 0;
  return bodyMaker_->EdgeSheetCount(*body_);
}

void Pool::RemoveOwnEffects() { GetSceneEnvironment().RemoveEffectsOf(this); }

// ---- The floor and the information.

void Pool::RebuildFloorAttachments() {
  floorDirty_ = false;
  if (!model_ || !body_ || !bodyMaker_ || !bodyMaker_->HasFloorPart(*model_)) return;
  if (!floorContributors_.empty()) {
    bodyMaker_->ResetFloorPart(*body_, *model_);
    floorContributors_.clear();
  }
  std::vector<const PlanOutline*> solids;
  CollectLaterPoolCutSolids(*this, solids);
  if (const PlanOutline* shell = GetShellSolid()) solids.push_back(shell);
  bodyMaker_->GatherFloorAttachments(*this, *body_, *model_, solids, floorContributors_);
}

void Pool::ResetInformation() {
  waterPerimeter_ = 0.0f;
  tileArea_ = 0.0f;
  finishArea_ = 0.0f;
  copingArea_ = 0.0f;
  waterArea_ = 0.0f;
  waterVolume_ = 0.0f;
  perimeterLines_.clear();
  if (body_ && bodyMaker_) bodyMaker_->ClearWaterAreaMeshes(*body_);
}

void Pool::Update() {
  if (body_ && bodyMaker_) bodyMaker_->UpdateWater(*body_);
  if (IsWalkthroughRunning()) return;
  if (BuildLeftToOpen()) {
    Rebuild();
  } else if (HasFlags(kObjectRaisedChanged)) {
    Rebuild(nullptr, true, false);
  }
}
