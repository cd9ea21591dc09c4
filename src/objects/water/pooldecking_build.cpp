// The pool decking's rebuild: the top height from the ground under the
// outline, the outline prepared for the coping builder, the cut by the pools
// (walkthrough, printing, materials list) and the accents cut into the deck
// surface.

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "core/walkthroughstate.h"
#include "geometry/attachedmeshes.h"
#include "geometry/curve.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "objects/builders/insetaccents.h"
#include "objects/paving/accent.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pool.h"
#include "objects/water/pooldecking.h"
#include "objects/water/poollist.h"

namespace {

// How far the bounds reach beyond the outline on each side.
constexpr float kBoundsMargin = 2.0f;
// Seamless coping is laid in short pieces that read as one.
constexpr float kSeamlessWidth = 2.0f;

}  // namespace

float PoolDecking::LowestGround() const {
  float lowest = 0.0f;
  const std::vector<Point3>& points = outline_->outline.points;
  if (points.empty()) return 0.0f;
  if (Terrain* terrain = GetDeckingTerrain()) terrain->GetHeightRange(points, &lowest, nullptr);
  return std::isfinite(lowest) ? lowest : 0.0f;
}

void PoolDecking::Rebuild(const std::vector<const PlanOutline*>* solids,
                          const std::vector<Pool*>* pools, bool clear) {
  // The accent trim builds its solids again when needed.
  accentSolids_.clear();
  if (clear) ClearMeasurements();
  trimmed_ = false;
  outline_->UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  topHeight_ = elevation_ + LowestGround() + height_;
  outline_->UpdateOutline(0, topHeight_, kFarValue, false, kFarValue);
  if (IsUpdating()) return;
  trimmed_ = solids != nullptr;
  BuildMeshes(solids, pools);
  UpdateBounds();
  UpdateIndex();
}

PoolDeckingBuild PoolDecking::MakeBuild() const {
  PoolDeckingBuild build;
  build.top = topHeight_;
  build.height = height_;
  build.copingType = GetCopingType();
  build.copingHeight = copingHeight_;
  build.copingOverhang = copingOverhang_;
  build.seamless = copingType_ == kCopingSeamless;
  build.copingWidth = build.seamless ? kSeamlessWidth : copingLength_;
  build.addTile = addTile_;
  build.tileSize = tileSize_;
  build.singleTile = singleTile_;
  FlattenOutline(*outline_, topHeight_, kParamCoping, kParamCorner, true, build.paths,
                 build.copingFlags, build.cornerMarks);
  return build;
}

void PoolDecking::BuildMeshes(const std::vector<const PlanOutline*>* solids,
                              const std::vector<Pool*>* pools) {
  PoolDeckingBuild build = MakeBuild();
  build.solids = solids;
  build.measure = solids && pools && !WalkthroughRunningInScene();
  if (build.measure) {
    ClearMeasurements();
    for (Pool* pool : *pools) {
      if (!pool) continue;
      const std::vector<Point3>& cut = pool->CutOutline();
      build.poolHoles.push_back(cut.empty() ? pool->GetOutline().outline.points : cut);
    }
  }
  lastPaths_ = build.paths;
  copingLines_.clear();
  if (!body_.Sync(GetModelName(), true)) return;
  PoolDeckingBodyMaker& maker = *body_.Live();
  PoolDeckingBuildResult result;
  maker.Build(*this, build, *body_.GetModel(), result);
  copingLines_ = std::move(result.copingLines);
  if (build.measure) {
    area_ = result.area;
    perimeter_ = result.perimeter;
    perimeterLines_ = std::move(result.perimeterLines);
  }
  // The plan fill follows the outer boundary.
  std::vector<Point3> loop = build.paths.empty() ? std::vector<Point3>() : build.paths.front();
  maker.BuildFill(*body_.GetFill(), loop, true);
  // The new deck surface holds no accent. The accents lying on it are cut
  // in again at the end of the frame rather than at their next change, so
  // that an edit of the decking does not drop them from its surface.
  accents_.clear();
  if (result.hasTop) retrimPending_ = true;
}

void PoolDecking::UpdateBounds() {
  const Polyline& line = outline_->outline;
  if (line.points.empty()) {
    bounds_.Clear();
    return;
  }
  BoundingBox box;
  box.Clear();
  for (const Point3& p : line.points) box.Extend(p);
  // An overhanging coping reaches beyond the outline; the box must hold it
  // or the decking would be culled and missed by picks while still seen.
  const float margin = kBoundsMargin + std::max(0.0f, copingOverhang_);
  bounds_.min = Point3(box.min.x - margin, topHeight_ - height_, box.min.z - margin);
  bounds_.max = Point3(box.max.x + margin, topHeight_, box.max.z + margin);
}

// ---- The pool trim.

bool PoolDecking::ScenePoolsPresent() const { return !GetScenePools().empty(); }

void PoolDecking::TrimToPools() {
  if (!autoTrim_) return;
  std::vector<const PlanOutline*> solids;
  std::vector<Pool*> pools;
  CollectPoolCutSolids(solids, pools, bounds_);
  if (!solids.empty()) Rebuild(&solids, &pools, true);
}

void PoolDecking::Untrim() {
  if (autoTrim_) Rebuild(nullptr, nullptr, true);
}

// ---- Accents.

void PoolDecking::OnNotify(Control* sender, int code, void* data, int size) {
  Object::OnNotify(sender, code, data, size);
  if (AccentChangeConcerns(*this, code, data, size, accents_, bounds_)) retrimPending_ = true;
}

void PoolDecking::ClearTransientFlags() {
  Object::ClearTransientFlags();
  if (retrimPending_) ApplyAccentTrim();
}

void PoolDecking::ApplyAccentTrim() {
  retrimPending_ = false;
  RegatherInsetAccents(*this, body_, lastPaths_, true, accentSolids_, bounds_, topHeight_,
                       accents_);
}
