#include "geometry/kdtree2.h"

#include <algorithm>
#include <cmath>

#include "geometry/point.h"

namespace {

// Ranges of at most this many points are not split further: a search scans
// them, which is faster than descending to single points.
constexpr uint32_t kLeafSize = 16;

// Makes the entry the best when it is nearer than the best so far, or as
// near with a smaller id. Returns its offset from the query.
inline void Consider(const PlanKdTree::Entry& entry, float a, float b, PlanKdTree::Hit& best,
                     bool& found, double& da, double& db) {
  da = static_cast<double>(entry.a) - a;
  db = static_cast<double>(entry.b) - b;
  const double d2 = da * da + db * db;
  if (!found || d2 < best.distanceSquared ||
      (d2 == best.distanceSquared && entry.id < best.entry.id)) {
    best.entry = entry;
    best.distanceSquared = d2;
    found = true;
  }
}

}  // namespace

// ---- PlanKdTree.

void PlanKdTree::Clear() {
  entries_.clear();
  blocks_.clear();
}

void PlanKdTree::Insert(const Entry& entry) {
  const auto at = static_cast<uint32_t>(entries_.size());
  entries_.push_back(entry);
  blocks_.push_back({at, at + 1});
  MergeBlocks();
}

void PlanKdTree::InsertMany(const std::vector<Entry>& entries) {
  if (entries.empty()) return;
  const auto at = static_cast<uint32_t>(entries_.size());
  entries_.insert(entries_.end(), entries.begin(), entries.end());
  blocks_.push_back({at, static_cast<uint32_t>(entries_.size())});
  MergeBlocks();
}

// Merges the newest tree into the one before it while it is more than half
// that one's size, so that sizes at least halve from tree to tree; then
// rebuilds the newest tree and its box.
void PlanKdTree::MergeBlocks() {
  while (blocks_.size() >= 2) {
    const Block& last = blocks_.back();
    Block& previous = blocks_[blocks_.size() - 2];
    if (2 * static_cast<uint64_t>(last.end - last.begin) <=
        static_cast<uint64_t>(previous.end - previous.begin))
      break;
    previous.end = last.end;
    blocks_.pop_back();
  }
  CloseBlock(blocks_.back());
}

void PlanKdTree::JoinAllBlocks() const {
  if (blocks_.size() < 2) return;
  const uint32_t outside = static_cast<uint32_t>(entries_.size()) - blocks_[0].end;
  if (16 * static_cast<uint64_t>(outside) < blocks_[0].end) return;
  blocks_.resize(1);
  blocks_[0].end = static_cast<uint32_t>(entries_.size());
  CloseBlock(blocks_[0]);
}

void PlanKdTree::CloseBlock(Block& block) const {
  Build(block.begin, block.end, 0);
  block.minA = block.maxA = entries_[block.begin].a;
  block.minB = block.maxB = entries_[block.begin].b;
  for (uint32_t k = block.begin; k < block.end; ++k) {
    block.minA = std::min(block.minA, entries_[k].a);
    block.maxA = std::max(block.maxA, entries_[k].a);
    block.minB = std::min(block.minB, entries_[k].b);
    block.maxB = std::max(block.maxB, entries_[k].b);
  }
}

void PlanKdTree::Build(uint32_t begin, uint32_t end, int depth) const {
  while (end - begin > kLeafSize) {
    const uint32_t middle = begin + (end - begin) / 2;
    const bool first = (depth & 1) == 0;
    std::nth_element(entries_.begin() + begin, entries_.begin() + middle, entries_.begin() + end,
                     [first](const Entry& p, const Entry& q) { return first ? p.a < q.a : p.b < q.b; });
    Build(begin, middle, depth + 1);
    begin = middle + 1;
    ++depth;
  }
}

int PlanKdTree::Depth() const {
  int depth = 0;
  for (const Block& block : blocks_) {
    int levels = 1;
    for (uint32_t size = block.end - block.begin; size > kLeafSize; size /= 2) ++levels;
    depth = std::max(depth, levels);
  }
  return depth;
}

std::optional<PlanKdTree::Hit> PlanKdTree::Nearest(float a, float b) const {
  if (blocks_.empty()) return std::nullopt;
  JoinAllBlocks();
  Hit best;
  bool found = false;
  for (const Block& block : blocks_) {
    if (found) {
      // Skip a tree whose box lies farther than the best point so far.
      const double da = std::max({0.0, static_cast<double>(block.minA) - a,
                                  static_cast<double>(a) - block.maxA});
      const double db = std::max({0.0, static_cast<double>(block.minB) - b,
                                  static_cast<double>(b) - block.maxB});
      if (da * da + db * db > best.distanceSquared) continue;
    }
    Search(block.begin, block.end, 0, a, b, best, found);
  }
  return best;
}

void PlanKdTree::Search(uint32_t begin, uint32_t end, int depth, float a, float b, Hit& best,
                        bool& found) const {
  while (end - begin > kLeafSize) {
    const uint32_t middle = begin + (end - begin) / 2;
    double da, db;
    Consider(entries_[middle], a, b, best, found, da, db);
    // Node coordinate minus the query's on this level's axis: the near side
    // first; every point of the far side is at least |split| away on this
    // axis (an equal distance may still hold a point with a smaller id).
    const double split = (depth & 1) == 0 ? da : db;
    ++depth;
    if (split > 0) {
      Search(begin, middle, depth, a, b, best, found);
      if (split * split > best.distanceSquared) return;
      begin = middle + 1;
    } else {
      Search(middle + 1, end, depth, a, b, best, found);
      if (split * split > best.distanceSquared) return;
      end = middle;
    }
  }
  double da, db;
  for (uint32_t k = begin; k < end; ++k) Consider(entries_[k], a, b, best, found, da, db);
}

// ---- KdTree2.

void KdTree2::Insert(const Point2& point) { tree_.Insert({point.x, point.y, next_++}); }

void KdTree2::Build(const std::vector<Point3>& points, bool clear) {
  if (clear) Clear();
  std::vector<PlanKdTree::Entry> entries;
  entries.reserve(points.size());
  for (const Point3& p : points) entries.push_back({p.x, p.z, next_++});
  tree_.InsertMany(entries);
}

void KdTree2::Clear() {
  tree_.Clear();
  next_ = 0;
}

std::optional<KdTree2Hit> KdTree2::Nearest(const Point2& query) const {
  const auto hit = tree_.Nearest(query.x, query.y);
  if (!hit) return std::nullopt;
  return KdTree2Hit{{hit->entry.a, hit->entry.b},
                    hit->entry.id,
                    static_cast<float>(std::sqrt(hit->distanceSquared))};
}

float KdTree2::FindNearest(const Point2& query, Point2* nearest) const {
  const auto hit = Nearest(query);
  if (!hit) return kFarValue;
  if (nearest) *nearest = hit->point;
  return hit->distance;
}
