/*
 * Merges nearly equal points and answers nearest-point queries over the distinct ones. A lookup
 * turns the point into a Vertex, and the welder returns a position in keys_, which also selects
 * the entry in values_. PointIndex stores each point's own position as its value, so one number
 * serves as map key position, index and tree id. The tree holds only x, z and that id, so a hit
 * goes back to the map for the full point.
 */
#include "geometry/pointmap.h"

#include <cmath>

namespace {

bool SameCoordinate(float a, float b) {
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  // NaN must be settled first: both comparisons below are false for it, so their negations would
  // match it with any number.
  if (nanA || nanB) return nanA && nanB;
  return !(a < b - ComparePoints::kTolerance) && !(a > b + ComparePoints::kTolerance);
}

bool SamePosition(const Vertex& a, const Vertex& b) {
  return ComparePoints::Same({a.x, a.y, a.z}, {b.x, b.y, b.z});
}

Vertex AsVertex(const Point3& p) { return Vertex{p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }

// Cells far wider than the tolerance, so that a lookup reaches one
// neighbouring cell per axis at most.
constexpr double kPointCell = 1.0 / 128.0;

}  // namespace

// ---- ComparePoints.

bool ComparePoints::Less(const Point3& a, const Point3& b) {
  // A later axis decides only when the earlier ones tie within the tolerance: (1.000001, 2, 0)
  // precedes (1, 3, 0) through y.
  if (a.x < b.x - kTolerance) return true;
  if (a.x > b.x + kTolerance) return false;
  if (b.y - kTolerance > a.y) return true;
  if (b.y + kTolerance < a.y) return false;
  return a.z < b.z - kTolerance;
}

bool ComparePoints::Same(const Point3& a, const Point3& b) {
  return SameCoordinate(a.x, b.x) && SameCoordinate(a.y, b.y) && SameCoordinate(a.z, b.z);
}

// ---- PointMap.

PointMap::PointMap() : welder_(3, ComparePoints::kTolerance, kPointCell, &SamePosition) {}

PointMap::~PointMap() = default;

std::optional<size_t> PointMap::FindKey(const Point3& p) const {
  const int64_t found = welder_.Find(AsVertex(p), keys_);
  if (found < 0) return std::nullopt;
  return static_cast<size_t>(found);
}

std::optional<int32_t> PointMap::Find(const Point3& p) const {
  const auto key = FindKey(p);
  if (!key) return std::nullopt;
  return values_[*key];
}

std::pair<int32_t, bool> PointMap::Insert(const Point3& p, int32_t value) {
  const Vertex v = AsVertex(p);
  const int64_t found = welder_.Find(v, keys_);
  if (found >= 0) return {values_[static_cast<size_t>(found)], false};
  // The number filed is the position v takes in the push_back below, so the size must be read
  // before the key is appended.
  welder_.Insert(v, static_cast<uint32_t>(keys_.size()));
  keys_.push_back(v);
  values_.push_back(value);
  return {value, true};
}

Point3 PointMap::Key(size_t position) const {
  const Vertex& v = keys_[position];
  return {v.x, v.y, v.z};
}

// All three are emptied together, as the welder's numbers refer to positions in keys_.
void PointMap::Clear() {
  welder_.Clear();
  keys_.clear();
  values_.clear();
}

// ---- PointIndex.

PointIndex::PointIndex() = default;
PointIndex::~PointIndex() = default;

int PointIndex::Add(const Point3& p) {
  const int next = Count();
  const auto [index, added] = map_.Insert(p, next);
  // A merged point gets no second tree entry: adding A, a near-copy of A, then B returns 0, 0, 1.
  if (added) tree_.Insert({p.x, p.z, next});
  return index;
}

void PointIndex::AddPoints(const std::vector<Point3>& points, bool clear) {
  if (clear) Clear();
  // Many points at once: gather the new ones and build the tree in one go.
  std::vector<PlanKdTree::Entry> added;
  for (const Point3& p : points) {
    // Count() follows the map, not the tree, so numbering stays right while the tree lags behind
    // until InsertMany.
    const int next = Count();
    if (map_.Insert(p, next).second) added.push_back({p.x, p.z, next});
  }
  tree_.InsertMany(added);
}

void PointIndex::Clear() {
  map_.Clear();
  tree_.Clear();
}

std::optional<PointIndexHit> PointIndex::Nearest(const Point2& plan) const {
  const auto hit = tree_.Nearest(plan.x, plan.y);
  if (!hit) return std::nullopt;
  return PointIndexHit{PointAt(hit->entry.id), hit->entry.id,
                       static_cast<float>(std::sqrt(hit->distanceSquared))};
}

float PointIndex::FindNearest(const Point2& plan, Point3* nearest) const {
  const auto hit = Nearest(plan);
  if (!hit) return kFarValue;
  if (nearest) *nearest = hit->point;
  return hit->distance;
}

std::optional<float> PointIndex::HeightAt(const Point2& plan) const {
  const auto hit = Nearest(plan);
  if (!hit) return std::nullopt;
  return hit->point.y;
}
