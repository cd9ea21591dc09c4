// What a pond builds after every change: the rocks along its flagged
// edges and the water surface with its level, and how both are drawn,
// picked and handed to the walkthrough.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/objectiterator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/planoutline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/water/pond.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/stream.h"
#include "util/appservices.h"
#include "util/pixelblock.h"

namespace {

constexpr float kNoRim = 9999999.0f;
// The vertical pick that looks for a stream over a rim point starts and
// ends this far up and down.
constexpr float kPickReach = 3600.0f;
// A pick meets the water when it crosses the level at or after its start.
constexpr float kPickStartTolerance = -0.00001f;
// The shore fade: blur passes over the vertices with at least this alpha.
constexpr int kShoreBlurPasses = 8;
constexpr int kShoreBlurThreshold = 2;
constexpr uint8_t kDryAlpha = 1;
constexpr uint8_t kWetAlpha = 255;
// The pick kinds: the perspective view's object pick (the region answers
// it), and the placement pick that also takes the rocks.
constexpr int kObjectPickKind = 1;
constexpr int kRockPickKind = 8;
// The vertical pick that looks for a stream over a rim point.
constexpr uint32_t kStreamPickFlags = PickContext::kFiltered | PickContext::kWater;
constexpr int kStreamPickKind = 2;

bool Walkthrough() {
  const AppServices* services = GetAppServices();
  return services && services->IsWalkthroughRunning();
}

int GridCount(float extent) {
  const float cells = std::round(extent / Pond::kGridSpacing);
  if (!(cells > Pond::kCoarseGrid)) return Pond::kCoarseGrid;
  if (cells > Pond::kFineGridLimit) return Pond::kFineGridLimit;
  return static_cast<int>(cells);
}

int HalvedGridCount(int count) { return std::max(count / 2, Pond::kCoarseGrid); }

bool Overlap(const BoundingBox& a, const BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

// ---- The walkthrough's fish.

PondFish::~PondFish() = default;
PondFishMaker::~PondFishMaker() = default;
PondSnapshotSink::~PondSnapshotSink() = default;

namespace {
PondSnapshotSink* gSnapshotSink = nullptr;
}  // namespace

PondSnapshotSink* GetPondSnapshotSink() { return gSnapshotSink; }

PondSnapshotSink* SetPondSnapshotSink(PondSnapshotSink* sink) {
  PondSnapshotSink* previous = gSnapshotSink;
  gSnapshotSink = sink;
  return previous;
}

void Pond::CollectAllResources(LWScene& record) {
  Object::CollectAllResources(record);
  const PlanOutline& solid = GetPlanOutline();
  if (gSnapshotSink && !solid.IsEmpty()) gSnapshotSink->AddCutSolid(record, solid);
}

// ---- The rim.

float PondRimLevel(const Polyline& outline, const std::function<bool(const Point3&)>& crossed) {
  const bool withRecords =
      !outline.attributes.empty() && outline.attributes.size() == outline.points.size();
  float rim = kNoRim;
  for (size_t i = 0; i < outline.points.size(); ++i) {
    const Point3& p = outline.points[i];
    if (withRecords && outline.attributes[i].tag == -1) continue;
    if (!(p.y < rim)) continue;
    if (crossed && crossed(p)) continue;
    rim = p.y;
  }
  if (rim != kNoRim) return rim;
  // Every point skipped: the water stands under the outline's lowest point
  // rather than far above the ground.
  for (const Point3& p : outline.points) rim = std::min(rim, p.y);
  return rim;
}

void ApplyShoreAlpha(NaturalWaterGrid& grid, const std::vector<float>& ground) {
  const int columns = grid.columns;
  const int rows = grid.rows;
  const size_t count = static_cast<size_t>(std::max(columns, 0)) * std::max(rows, 0);
  if (count == 0 || grid.alpha.size() < count) return;
  std::vector<uint32_t> block(count);
  for (size_t k = 0; k < count; ++k) {
    uint8_t alpha = grid.alpha[k];
    if (alpha != 0) {
      const bool dry = k < ground.size() && ground[k] > grid.level;
      alpha = dry ? kDryAlpha : kWetAlpha;
    }
    block[k] = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
  }
  BlurAlphaChannel(block.data(), columns, rows, kShoreBlurPasses, kShoreBlurThreshold);
  for (size_t k = 0; k < count; ++k) grid.alpha[k] = static_cast<uint8_t>(block[k] >> 24);
}

// ---- Rebuild.

void Pond::Rebuild(int kind) {
  Region::Rebuild(kind);
  water_.Delete();
  // The rebuild at the end of the update does the rest. An opened design's
  // pond lays its rocks and water once, in the open's update pass, on the
  // ground it dug.
  if (IsUpdating() || LeaveBuildToOpen()) return;
  BuildRocks();
  BuildWater();
  UpdateBounds();
  UpdateIndex();
}

void Pond::UpdateBounds() {
  Region::UpdateBounds();
  BoundingBox bounds = GetBounds();
  if (!bounds.IsValid()) return;
  const float grow = rocks_.GetSize() > 0.0f ? rocks_.GetSize() : 0.0f;
  const Point3 by(grow, grow, grow);
  bounds.min = bounds.min - by;
  bounds.max = bounds.max + by;
  SetBounds(bounds);
}

void Pond::Update() {
  WaterBed::Update();
  if (fish_) fish_->Update();
}

void Pond::ClearTransientFlags() {
  // The region's border band is not a pond's: its late step is left out.
  Object::ClearTransientFlags();
}

void Pond::CreateEffects() {
  water_.Delete();
  BuildWater();
}

void Pond::OnLivewalkStart() {
  fish_.reset();
  if (PondFishMaker* maker = GetMaker<PondFishMaker>()) fish_ = maker->Create(*this);
}

void Pond::OnLivewalkEnd() {
  fish_.reset();
  WaterBed::OnLivewalkEnd();
}

// ---- Water.

float Pond::RimLevelAvoidingStreams(std::vector<StreamCrossing>& crossings) {
  // The streams whose bounds overlap the pond's.
  std::vector<Object*> streams;
  const BoundingBox bounds = GetBounds();
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (object != this && object->IsKindOf(kClassStream) && Overlap(object->GetBounds(), bounds))
      streams.push_back(object);
  }
  const auto crossed = [&](const Point3& p) {
    for (Object* stream : streams) {
      PickContext pick;
      pick.Init(Point3(p.x, kPickReach, p.z), Point3(p.x, -kPickReach, p.z), kStreamPickFlags,
                nullptr, nullptr, nullptr, kStreamPickKind);
      stream->HitTest(pick);
      if (pick.hasHit && pick.hitObject == stream) {
        crossings.push_back({stream, pick.hitPoint});
        return true;
      }
    }
    return false;
  };
  return PondRimLevel(GetShape()->outline, crossed);
}

void Pond::LinkStreams(const std::vector<StreamCrossing>& crossings) {
  NaturalWaterMaker* maker = water_.LiveMaker();
  if (!maker) return;
  const BoundingBox bounds = GetBounds();
  for (const StreamCrossing& crossing : crossings) {
    auto* stream = static_cast<Stream*>(crossing.stream);
    Water* streamWater = stream->GetWater();
    if (!streamWater) continue;
    const int streamCell = stream->WaterCellAt(crossing.point);
    const int pondCell = water_.CellAt(bounds, crossing.point);
    if (streamCell < 0 || pondCell < 0) continue;
    // The stream's flow disturbs the pond where it runs in.
    maker->AddRippleSource(*streamWater, water_.Get(), pondCell, static_cast<float>(streamCell));
  }
}

void Pond::BuildWater() {
  water_.Delete();
  if (waterLevelPercent_ < 1.0f) return;
  const BoundingBox bounds = GetBounds();
  const Shape* shape = GetShape();
  const Polyline& outline = shape->outline;
  if (!bounds.IsValid() || !outline.closed || outline.points.size() < 3) return;

  const bool walkthrough = Walkthrough();
  PoolEnvironment& environment = GetPoolEnvironment();
  const float extentX = bounds.max.x - bounds.min.x;
  const float extentZ = bounds.max.z - bounds.min.z;
  int columns = kCoarseGrid;
  int rows = kCoarseGrid;
  if (walkthrough) {
    columns = GridCount(extentX);
    rows = GridCount(extentZ);
  }
  if (environment.IsLowEndDevice()) {
    columns = HalvedGridCount(columns);
    rows = HalvedGridCount(rows);
  }
  const float cellX = extentX / static_cast<float>(columns - 1);
  const float cellZ = extentZ / static_cast<float>(rows - 1);

  NaturalWaterGrid grid;
  grid.columns = columns;
  grid.rows = rows;
  grid.minX = bounds.min.x;
  grid.minZ = bounds.min.z;
  grid.improved = walkthrough && improvedWater_ && environment.UseImprovedWater();
  grid.outline = outline.points;
  grid.rippleStrength = addRipples_ ? Pool::RippleFactor() : 0.0f;
  grid.nightGlow = grid.improved && nightGlow_ ? Pool::NightGlowFactor() : 1.0f;
  grid.deferredKey = kWaterDeferredKey;
  const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  grid.positions.reserve(count);
  grid.alpha.reserve(count);
  std::vector<float> ground(count, 0.0f);
  const Terrain* terrain = FindSceneTerrain();
  float lowest = bounds.max.y;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Point3 p(bounds.min.x + column * cellX, 0.0f, bounds.min.z + row * cellZ);
      grid.positions.push_back(p);
      const bool inside = outline.ContainsPoint(p);
      grid.alpha.push_back(inside ? kWetAlpha : 0);
      if (!inside) continue;
      const float height = terrain ? terrain->GetHeight(p) : 0.0f;
      ground[grid.positions.size() - 1] = height;
      lowest = std::min(lowest, height);
    }
  }
  lowestGround_ = lowest;

  std::vector<StreamCrossing> crossings;
  rimLevel_ = RimLevelAvoidingStreams(crossings);
  if (rimLevel_ == kNoRim) rimLevel_ = lowestGround_;
  if (rimLevel_ < lowestGround_) lowestGround_ = rimLevel_;

  ApplyWaterLevel(grid);
  ApplyShoreAlpha(grid, ground);
  waterGrid_ = grid;

  if (water_.Create(grid) && walkthrough) LinkStreams(crossings);
}

void Pond::ApplyWaterLevel(NaturalWaterGrid& grid) {
  waterLevel_ = lowestGround_ + (rimLevel_ - lowestGround_) * waterLevelPercent_ / 100.0f -
                kWaterBelowRim;
  grid.level = waterLevel_;
  for (Point3& p : grid.positions) p.y = waterLevel_;
  for (Point3& p : grid.outline) p.y = waterLevel_;
}

int Pond::WaterCellAt(const Point3& point) const { return water_.CellAt(GetBounds(), point); }

float Pond::GetWaterCellValue(const Point3& point) const {
  const int cell = WaterCellAt(point);
  return cell >= 0 ? water_.LiveMaker()->WaveHeight(*water_.Get(), cell) : 0.0f;
}

// ---- Drawing.

void Pond::DrawAfterTerrain(RenderContext& context) {
  if (!DrawRocksInView(context)) return;
  // Pictures and prints show the water only from the walkthrough.
  if (GetSceneRenderer().IsOffscreen(context) && !Walkthrough()) return;
  DrawWater(context, waterTransparency_);
}

void Pond::ClearLightmaps() { rocks_.ClearLightmaps(); }

// ---- Picking.

void Pond::HitTest(PickContext& context) {
  if ((context.flags & PickContext::kWater) == 0 || !water_.LiveMaker() ||
      context.viewKind == kObjectPickKind) {
    Region::HitTest(context);
    return;
  }
  if (!RayMeetsBed(context)) return;
  if (context.viewKind == kRockPickKind) PickRocks(context);
  // The pick segment against the water's plane.
  const float rise = context.end.y - context.origin.y;
  if (std::fabs(rise) < 1e-12f) return;
  const float t = (waterLevel_ - context.origin.y) / rise;
  if (!(t > kPickStartTolerance) || t > 1.0f) return;
  const Point3 hit = context.origin + (context.end - context.origin) * t;
  if (!GetShape()->outline.closed || !GetShape()->outline.ContainsPoint(hit)) return;
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), Point3::Distance(context.origin, hit), -1,
                    PickContext::kWaterKind);
}
