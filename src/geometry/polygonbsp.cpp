// Clipping polylines and mesh polygons against a plan outline's solid:
// each piece is pushed down the outline's partition until it ends in an
// inside or an outside leaf, and the caller keeps one kind.
#include "geometry/polygonbsp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "geometry/clip.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/vertex.h"

namespace {

// Distances from a node's line within this count as on it.
constexpr float kBspOnLine = 0.001f;
// Divisors of a crossing smaller than this are replaced by kFarValue.
constexpr float kSmallDivisor = 0.00001f;
// The simplification of a polyline before it is clipped.
constexpr float kBspSimplifyTolerance = 0.1f;

// Per-node distances and sides of the points of one piece. Pieces of up
// to kInline points use the fixed arrays; larger ones a heap array kept for
// the rest of the call. Each piece's values are used by its split before
// the next piece is measured, so one set serves the whole call.
class SideScratch {
 public:
  static constexpr size_t kInline = 40;

  // Measures the plan positions (x, z) of the points against the line.
  template <typename P>
  void Measure(const PlanOutline::Node& line, const std::vector<P>& points) {
    const size_t count = points.size();
    if (count > kInline) {
      heapDistances_.resize(count);
      heapSides_.resize(count);
      distances_ = heapDistances_.data();
      sides_ = heapSides_.data();
    } else {
      distances_ = inlineDistances_;
      sides_ = inlineSides_;
    }
    firstSide_ = 0;
    spanning_ = false;
    for (size_t i = 0; i < count; ++i) {
      const float d = line.Distance(points[i].x, points[i].z);
      const int side = CompareWithin(d, kBspOnLine);
      distances_[i] = d;
      sides_[i] = static_cast<signed char>(side);
      if (side != 0) {
        if (firstSide_ == 0) {
          firstSide_ = side;
        } else if (side != firstSide_) {
          spanning_ = true;
        }
      }
    }
  }

  const float* distances() const { return distances_; }
  const signed char* sides() const { return sides_; }
  // The side of the first point off the line, 0 when all lie on it.
  int firstSide() const { return firstSide_; }
  // Points lie on both sides.
  bool spanning() const { return spanning_; }

 private:
  float inlineDistances_[kInline];
  signed char inlineSides_[kInline];
  std::vector<float> heapDistances_;
  std::vector<signed char> heapSides_;
  float* distances_ = inlineDistances_;
  signed char* sides_ = inlineSides_;
  int firstSide_ = 0;
  bool spanning_ = false;
};

// Plan bounds of a piece against the outline's bounds.
template <typename P>
bool OverlapsInPlan(const std::vector<P>& points, const BoundingBox& bounds) {
  float minX = kFarValue, maxX = -kFarValue, minZ = kFarValue, maxZ = -kFarValue;
  for (const P& p : points) {
    minX = std::fmin(minX, p.x);
    maxX = std::fmax(maxX, p.x);
    minZ = std::fmin(minZ, p.z);
    maxZ = std::fmax(maxZ, p.z);
  }
  return maxX >= bounds.min.x && minX <= bounds.max.x && maxZ >= bounds.min.z &&
         minZ <= bounds.max.z;
}

// The entries of a run list that start (or end) at each point, in list
// order. Points are matched exactly, as ==: -0 equals +0, and a point with
// a NaN coordinate matches nothing.
class EndIndex {
 public:
  explicit EndIndex(size_t count) { entries_.reserve(count); }

  void Add(const Point3& p, int entry) {
    if (!Matchable(p)) return;
    std::vector<int>& list = entries_[KeyOf(p)];
    list.insert(std::upper_bound(list.begin(), list.end(), entry), entry);
  }
  void Remove(const Point3& p, int entry) {
    if (!Matchable(p)) return;
    auto it = entries_.find(KeyOf(p));
    if (it == entries_.end()) return;
    std::vector<int>& list = it->second;
    auto at = std::lower_bound(list.begin(), list.end(), entry);
    if (at != list.end() && *at == entry) list.erase(at);
  }
  // The first entry after `entry` at the point, or `none`.
  int FirstAfter(const Point3& p, int entry, int none) const {
    if (!Matchable(p)) return none;
    auto it = entries_.find(KeyOf(p));
    if (it == entries_.end()) return none;
    auto next = std::upper_bound(it->second.begin(), it->second.end(), entry);
    return next == it->second.end() ? none : *next;
  }

 private:
  struct Key {
    uint32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
      h ^= (h >> 29) + k.y * 0xBF58476D1CE4E5B9ull;
      h ^= (h >> 31) + k.z * 0x94D049BB133111EBull;
      return static_cast<size_t>(h ^ (h >> 32));
    }
  };
  static bool Matchable(const Point3& p) {
    return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
  }
  static uint32_t Bits(float f) {
    f += 0.0f;  // -0 becomes +0
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }
  static Key KeyOf(const Point3& p) { return {Bits(p.x), Bits(p.y), Bits(p.z)}; }

  // Usually one or two entries per point, kept ascending.
  std::unordered_map<Key, std::vector<int>, KeyHash> entries_;
};

// Up to this many entries the joins are found by scanning the later
// entries; longer lists use an index of their end points.
constexpr int kScanJoinLimit = 48;

// The joins of a short list (no entry shorter than two points): for each
// entry, the first later entry that continues it or leads into it.
void JoinRunsByScan(std::vector<std::vector<Point3>>& runs) {
  size_t i = 0;
  while (i < runs.size()) {
    bool joined = false;
    for (size_t j = i + 1; j < runs.size() && !joined; ++j) {
      std::vector<Point3>& entry = runs[i];
      std::vector<Point3>& later = runs[j];
      if (later.front() == entry.back()) {
        entry.insert(entry.end(), later.begin() + 1, later.end());
        runs.erase(runs.begin() + static_cast<ptrdiff_t>(j));
        joined = true;
      } else if (later.back() == entry.front()) {
        later.insert(later.end(), entry.begin() + 1, entry.end());
        runs.erase(runs.begin() + static_cast<ptrdiff_t>(i));
        joined = true;
      }
    }
    // After a join the same position is examined again.
    if (!joined) ++i;
  }
}

// A piece on its way down the tree. A target below 0 is not a node but a
// final list: kToKept (the output) or kToRejected (polygons only). Work is
// taken from the back, and each node pushes its results in reverse, so
// pieces reach the lists in the order of a depth-first walk (left before
// right).
constexpr int32_t kToKept = -1;
constexpr int32_t kToRejected = -2;

template <typename P>
struct Work {
  int32_t target;
  std::vector<P> piece;
};

}  // namespace

void SplitPolylineBySides(std::vector<std::vector<Point3>>* negative,
                          const std::vector<Point3>& polyline,
                          std::vector<std::vector<Point3>>* positive, const float* distances,
                          const signed char* sides) {
  const size_t n = polyline.size();
  size_t first = 0;
  while (first < n && sides[first] == 0) ++first;
  if (first == n) return;
  int side = sides[first];
  std::vector<Point3> run(polyline.begin(), polyline.begin() + static_cast<ptrdiff_t>(first) + 1);
  auto finish = [&](int runSide) {
    std::vector<std::vector<Point3>>* list = runSide < 0 ? negative : positive;
    if (list) list->push_back(std::move(run));
    run.clear();
  };
  for (size_t i = first + 1; i < n; ++i) {
    const int s = sides[i];
    if (s != 0 && s != side) {
      Point3 crossing;
      if (sides[i - 1] == 0) {
        // The run already ended on the line: the new one starts there.
        crossing = polyline[i - 1];
      } else {
        float divisor = distances[i] - distances[i - 1];
        if (std::fabs(divisor) < kSmallDivisor) divisor = kFarValue;
        crossing = polyline[i] + (polyline[i - 1] - polyline[i]) * (distances[i] / divisor);
        run.push_back(crossing);
      }
      finish(side);
      run.push_back(crossing);
      side = s;
    }
    run.push_back(polyline[i]);
  }
  finish(side);
}

void JoinPolylineRuns(std::vector<std::vector<Point3>>& runs) {
  // Entries too short to join go first; joins only lengthen entries, so no
  // new short ones appear.
  runs.erase(std::remove_if(runs.begin(), runs.end(),
                            [](const std::vector<Point3>& run) { return run.size() < 2; }),
             runs.end());
  const int count = static_cast<int>(runs.size());
  if (count < 2) return;
  if (count <= kScanJoinLimit) {
    JoinRunsByScan(runs);
    return;
  }

  // Entries keep their places while joining (a joined entry is only marked
  // gone), and for each end point the entries starting or ending there are
  // kept in order, so the first later partner is found without a scan.
  EndIndex starts(runs.size());
  EndIndex ends(runs.size());
  for (int k = 0; k < count; ++k) {
    starts.Add(runs[k].front(), k);
    ends.Add(runs[k].back(), k);
  }
  std::vector<char> gone(static_cast<size_t>(count), 0);
  int i = 0;
  while (i < count) {
    if (gone[i]) {
      ++i;
      continue;
    }
    std::vector<Point3>& entry = runs[i];
    // The first later entry that continues this one, and the first that
    // leads into it; of one entry doing both, continuing is tested first.
    const int continuing = starts.FirstAfter(entry.back(), i, count);
    const int leading = ends.FirstAfter(entry.front(), i, count);
    if (continuing == count && leading == count) {
      ++i;
    } else if (continuing <= leading) {
      std::vector<Point3>& later = runs[continuing];
      ends.Remove(entry.back(), i);
      starts.Remove(later.front(), continuing);
      ends.Remove(later.back(), continuing);
      entry.insert(entry.end(), later.begin() + 1, later.end());
      ends.Add(entry.back(), i);
      std::vector<Point3>().swap(later);
      gone[continuing] = 1;
      // The same entry is examined again.
    } else {
      std::vector<Point3>& later = runs[leading];
      starts.Remove(entry.front(), i);
      ends.Remove(entry.back(), i);
      ends.Remove(later.back(), leading);
      later.insert(later.end(), entry.begin() + 1, entry.end());
      ends.Add(later.back(), leading);
      std::vector<Point3>().swap(entry);
      gone[i] = 1;
      ++i;
    }
  }
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    if (!gone[k]) {
      if (kept != k) runs[kept] = std::move(runs[k]);
      ++kept;
    }
  }
  runs.resize(static_cast<size_t>(kept));
}

void PlanOutline::ClipPolyline(const std::vector<Point3>& polyline,
                               std::vector<std::vector<Point3>>& output, int mode) const {
  const bool keepOutside = mode == kDefaultMode ? defaultMode_ != 0 : mode > 0;
  std::vector<Point3> copy = polyline;
  SimplifyPolyline(copy, false, nullptr, kBspSimplifyTolerance, kFarValue, nullptr);
  if (copy.size() < 2) return;

  if (nodes_.empty() || !OverlapsInPlan(copy, bounds_)) {
    if (keepOutside) {
      output.push_back(std::move(copy));
      JoinPolylineRuns(output);
    }
    return;
  }

  SideScratch scratch;
  std::vector<Work<Point3>> work;
  work.push_back({0, std::move(copy)});
  std::vector<std::vector<Point3>> negativeRuns;
  std::vector<std::vector<Point3>> positiveRuns;
  // Queues runs for a child, or for the output when there is none and
  // `orOutput` is set (else they are dropped).
  auto queue = [&](std::vector<std::vector<Point3>>& runs, int32_t child, bool orOutput) {
    if (child < 0 && !orOutput) return;
    const int32_t target = child >= 0 ? child : kToKept;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) work.push_back({target, std::move(*it)});
  };
  while (!work.empty()) {
    Work<Point3> item = std::move(work.back());
    work.pop_back();
    if (item.target == kToKept) {
      output.push_back(std::move(item.piece));
      continue;
    }
    if (item.piece.size() < 2) continue;
    const Node& node = nodes_[item.target];
    scratch.Measure(node, item.piece);
    if (scratch.spanning()) {
      negativeRuns.clear();
      positiveRuns.clear();
      const bool makeNegative = keepOutside ? node.left >= 0 : true;
      const bool makePositive = keepOutside ? true : node.right >= 0;
      SplitPolylineBySides(makeNegative ? &negativeRuns : nullptr, item.piece,
                           makePositive ? &positiveRuns : nullptr, scratch.distances(),
                           scratch.sides());
      // Pushed in reverse: the negative runs are handled first.
      queue(positiveRuns, node.right, keepOutside);
      queue(negativeRuns, node.left, !keepOutside);
      continue;
    }
    const bool goesLeft = keepOutside ? scratch.firstSide() < 0 : scratch.firstSide() <= 0;
    const int32_t child = goesLeft ? node.left : node.right;
    if (child >= 0) {
      work.push_back({child, std::move(item.piece)});
    } else if (goesLeft != keepOutside) {
      // A missing left child is inside, a missing right child outside.
      output.push_back(std::move(item.piece));
    }
  }
  JoinPolylineRuns(output);
}

void PlanOutline::ClipPolygon(const std::vector<Vertex>& polygon,
                              std::vector<std::vector<Vertex>>& kept,
                              std::vector<std::vector<Vertex>>* rejected, int mode) const {
  const bool keepOutside = mode == kDefaultMode ? defaultMode_ != 0 : mode != 0;
  if (polygon.size() < 3) return;

  if (nodes_.empty() || !OverlapsInPlan(polygon, bounds_)) {
    if (keepOutside) {
      kept.push_back(polygon);
    } else if (rejected) {
      rejected->push_back(polygon);
    }
    return;
  }

  SideScratch scratch;
  std::vector<Work<Vertex>> work;
  work.push_back({0, polygon});
  auto deliver = [&](std::vector<Vertex>&& piece, bool toKept) {
    if (piece.size() < 3) return;
    if (toKept) {
      kept.push_back(std::move(piece));
    } else if (rejected) {
      rejected->push_back(std::move(piece));
    }
  };
  // Where a piece on one side of a node goes: down the child, or to the
  // list its missing child stands for (a missing left child is inside).
  auto targetOf = [&](const Node& node, bool left) {
    const int32_t child = left ? node.left : node.right;
    if (child >= 0) return child;
    return left != keepOutside ? kToKept : kToRejected;
  };
  while (!work.empty()) {
    Work<Vertex> item = std::move(work.back());
    work.pop_back();
    if (item.target < 0) {
      deliver(std::move(item.piece), item.target == kToKept);
      continue;
    }
    if (item.piece.size() < 3) continue;
    const Node& node = nodes_[item.target];
    scratch.Measure(node, item.piece);
    const int32_t leftTarget = targetOf(node, true);
    const int32_t rightTarget = targetOf(node, false);
    if (scratch.spanning()) {
      // A part bound for the rejected list is only made when there is one.
      const bool makeNegative = leftTarget != kToRejected || rejected;
      const bool makePositive = rightTarget != kToRejected || rejected;
      std::vector<Vertex> negativePart;
      std::vector<Vertex> positivePart;
      SplitVertexPolygonBySides(item.piece.data(), static_cast<int>(item.piece.size()),
                                scratch.distances(), scratch.sides(),
                                makeNegative ? &negativePart : nullptr,
                                makePositive ? &positivePart : nullptr);
      if (makePositive) work.push_back({rightTarget, std::move(positivePart)});
      if (makeNegative) work.push_back({leftTarget, std::move(negativePart)});
      continue;
    }
    const bool goesLeft = keepOutside ? scratch.firstSide() < 0 : scratch.firstSide() <= 0;
    const int32_t target = goesLeft ? leftTarget : rightTarget;
    if (target == kToRejected && !rejected) continue;
    work.push_back({target, std::move(item.piece)});
  }
}
