#include "geometry/offsetter.h"

#include "geometry/clip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "geometry/angles.h"
#include "geometry/matrix4.h"

namespace {

// Zero lengths, parallel and equal-point tests.
constexpr double kTiny = 0.00001;
// Two offset or source points closer than this count as one.
constexpr float kCrowdDistance = 0.1f;
// Corners flatter than this (cosine of the turn) are left as they are.
constexpr float kFlatCorner = 0.98f;
// Sharp corners are rounded only when they turn back by more than about
// 160 degrees (cosine of the turn at or below this).
constexpr float kReversingCorner = -0.9397f;
constexpr float kFullTurn = 6.2831855f;
// 5 degrees in radians: the spacing of arc points.
constexpr double kArcStep = 0.0872664600610733;
// A bound on the points of one arc (a hundred full turns at 5 degrees):
// absurd angles must not ask for unbounded memory.
constexpr double kMaxArcPoints = 7200.0;

// The parameter of the point of the line a-b nearest to p (not clamped),
// in double precision; 0 for a degenerate segment.
double SegmentParameter(const Point3& p, const Point3& a, const Point3& b) {
  Point3d da(a);
  Point3d d = Point3d(b) - da;
  double lengthSquared = d.Dot(d);
  if (std::fabs(lengthSquared) <= kTiny) return 0.0;
  return (Point3d(p) - da).Dot(d) / lengthSquared;
}


// Counts the removed entries of a list below each original index, so that
// the index an entry has at the moment of its removal is known without
// shifting the list.
class RemovalCounter {
 public:
  explicit RemovalCounter(size_t size) : tree_(size + 1, 0) {}
  void Add(int32_t index) {
    for (size_t i = static_cast<size_t>(index) + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  int32_t CountBelow(int32_t index) const {
    int32_t sum = 0;
    for (size_t i = static_cast<size_t>(index); i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<int32_t> tree_;
};

// The three parallel lists of GetPointsWithInfo as a linked list in line
// order, for removals that do not shift the lists. A node is the entry's
// index in the lists as they came in.
class CrowdList {
 public:
  static constexpr int32_t kEnd = INT32_MAX;

  CrowdList(int32_t count, bool closed, std::vector<int32_t>& removedOut)
      : live_(count),
        next_(count),
        previous_(count),
        removed_(count, 0),
        counter_(count),
        removedOut_(removedOut) {
    for (int32_t i = 0; i < count; ++i) {
      next_[i] = i + 1 < count ? i + 1 : (closed ? 0 : -1);
      previous_[i] = i > 0 ? i - 1 : (closed ? count - 1 : -1);
    }
    head_ = count > 0 ? 0 : -1;
    tail_ = count - 1;
  }

  int32_t Live() const { return live_; }
  int32_t Head() const { return head_; }
  int32_t Tail() const { return tail_; }
  bool IsRemoved(int32_t i) const { return removed_[i] != 0; }
  // The neighbours: wrapping on a closed line, -1 past the ends of an open
  // one (a lone node of a closed line is its own neighbour).
  int32_t Next(int32_t i) const { return next_[i]; }
  int32_t Previous(int32_t i) const { return previous_[i]; }

  void Remove(int32_t i) {
    removedOut_.push_back(i - counter_.CountBelow(i));
    counter_.Add(i);
    int32_t before = previous_[i];
    int32_t after = next_[i];
    if (before >= 0) next_[before] = after;
    if (after >= 0) previous_[after] = before;
    if (i == head_) head_ = live_ > 1 ? after : -1;
    if (i == tail_) tail_ = live_ > 1 ? before : -1;
    removed_[i] = 1;
    --live_;
  }

 private:
  int32_t live_;
  int32_t head_ = -1;
  int32_t tail_ = -1;
  std::vector<int32_t> next_;
  std::vector<int32_t> previous_;
  std::vector<uint8_t> removed_;
  RemovalCounter counter_;
  std::vector<int32_t>& removedOut_;
};

}  // namespace

// An entry of the event queue: the event of `point` as found when the line
// stood at offset checkedAt (t further on), valid while the point's stamp is
// unchanged.
struct PolylineOffsetter::QueuedEvent {
  double at = 0.0;
  double t = 0.0;
  double checkedAt = 0.0;
  int32_t point = 0;
  uint32_t stamp = 0;

  // Heap order: the earliest event on top, ties by point index.
  bool operator>(const QueuedEvent& other) const {
    return at != other.at ? at > other.at : point > other.point;
  }
};

PolylineOffsetter::PolylineOffsetter(double mitreLimit) : mitreLimit_(mitreLimit) {}

PolylineOffsetter::~PolylineOffsetter() = default;

void PolylineOffsetter::Compute(const std::vector<Point3>& points, float distance, bool closed,
                                float minimumDistance) {
  source_ = points;
  negative_ = distance < 0.0f;
  // The minimum first, so that a distance that is not a number falls back
  // to it.
  distance_ = std::max(static_cast<double>(minimumDistance),
                       std::fabs(static_cast<double>(distance)));
  count_ = static_cast<int32_t>(points.size());
  closed_ = closed;
  offset_ = 0.0;
  positions_.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) positions_[i] = {points[i].x, 0.0, points[i].z};
  result_.clear();
  normals_.clear();
  mitres_.clear();
  collapsed_.clear();
  next_.clear();
  previous_.clear();
  positionOffsets_.clear();
  eventStamps_.clear();
  sameAs_.clear();

  if (count_ < 2) {
    result_ = positions_;
    return;
  }

  collapsed_.assign(count_, 0);
  if (negative_) {
    ReversePoints3d(positions_);
    std::reverse(source_.begin(), source_.end());
  }
  next_.resize(count_);
  previous_.resize(count_);
  for (int32_t i = 0; i < count_; ++i) {
    next_[i] = i + 1 < count_ ? i + 1 : (closed_ ? 0 : -1);
    previous_[i] = i > 0 ? i - 1 : (closed_ ? count_ - 1 : -1);
  }
  positionOffsets_.assign(count_, 0.0);
  eventStamps_.assign(count_, 0);
  sameAs_.assign(count_, -1);
  normals_.assign(count_, Point3d());
  mitres_.assign(count_, Point3d());

  MarkCoincidentPoints();
  ComputeEdgeNormals();
  ComputeMitres();
  AdvanceInEvents();
  GatherResult();

  for (int32_t i = 0; i < count_; ++i) {
    positions_[i] = PositionOf(i);
    positionOffsets_[i] = offset_;
    positions_[i].y = source_[i].y;
    result_[i].y = source_[i].y;
  }
}

int32_t PolylineOffsetter::NextLive(int32_t i) const {
  int32_t j = next_[i];
  return j == i ? -1 : j;
}

int32_t PolylineOffsetter::PreviousLive(int32_t i) const {
  int32_t j = previous_[i];
  return j == i ? -1 : j;
}

int32_t PolylineOffsetter::FindNextLive(int32_t i) {
  // A retired point's link leads to the point that followed it when it was
  // retired, which was live then; following the links therefore ends at the
  // first live point after i in line order. The links passed are then
  // pointed straight at it.
  int32_t found = next_[i];
  while (found >= 0 && !IsLive(found)) found = next_[found];
  for (int32_t k = i; k >= 0 && k != found && !IsLive(k);) {
    int32_t following = next_[k];
    next_[k] = found;
    k = following;
  }
  return found == i ? -1 : found;
}

int32_t PolylineOffsetter::FindPreviousLive(int32_t i) {
  int32_t found = previous_[i];
  while (found >= 0 && !IsLive(found)) found = previous_[found];
  for (int32_t k = i; k >= 0 && k != found && !IsLive(k);) {
    int32_t preceding = previous_[k];
    previous_[k] = found;
    k = preceding;
  }
  return found == i ? -1 : found;
}

void PolylineOffsetter::Retire(int32_t i) {
  positions_[i] = PositionOf(i);
  positionOffsets_[i] = offset_;
  mitres_[i] = Point3d();
  collapsed_[i] = 1;
  int32_t before = previous_[i];
  int32_t after = next_[i];
  if (before >= 0) next_[before] = after;
  if (after >= 0) previous_[after] = before;
}

Point3d PolylineOffsetter::PositionOf(int32_t i) const {
  return positions_[i] + mitres_[i] * (offset_ - positionOffsets_[i]);
}

void PolylineOffsetter::MarkCoincidentPoints() {
  // Each live point retires the live points after it that coincide with it.
  // On a closed line the last point also compares with the first ones.
  int32_t i = 0;
  while (i < count_) {
    if (!IsLive(i)) {
      ++i;
      continue;
    }
    int32_t j = NextLive(i);
    if (j < 0) return;
    if ((positions_[j] - positions_[i]).Length() < kTiny) {
      Retire(j);
      sameAs_[j] = i;
      continue;
    }
    ++i;
  }
}

void PolylineOffsetter::ComputeEdgeNormals() {
  for (int32_t i = 0; i < count_; ++i) {
    normals_[i] = Point3d();
    if (!IsLive(i)) continue;
    int32_t j = NextLive(i);
    if (j < 0) j = i;
    Point3d d = positions_[j] - positions_[i];
    d.Normalize();
    normals_[i] = d.PerpendicularXZ();
  }
}

void PolylineOffsetter::ComputeMitres() {
  for (int32_t i = 0; i < count_; ++i) UpdateMitre(i);
}

void PolylineOffsetter::UpdateMitre(int32_t i) {
  if (!IsLive(i)) {
    mitres_[i] = Point3d();
    return;
  }
  // The point goes on from where it stands with its new mitre.
  positions_[i] = PositionOf(i);
  positionOffsets_[i] = offset_;

  int32_t s = PreviousLive(i);
  if (s < 0) s = i;
  Point3d m = normals_[s] + normals_[i];
  m.Normalize();
  double k = normals_[s].Dot(m);
  double scale = 1.0 / std::max(k, kTiny);
  if (scale > mitreLimit_) {
    // Inner corners (the line turns towards the offset side) keep the full
    // mitre so that the edges meet exactly; outer corners are capped. The
    // turn is the one between the two edges that meet at the point.
    if (!(normals_[i].Cross(normals_[s]).y > kTiny)) scale = mitreLimit_;
  }
  mitres_[i] = m * scale;
}

bool PolylineOffsetter::FindCollapseEvent(int32_t p, double remaining, double& t) const {
  int32_t q = NextLive(p);
  if (q < 0) return false;
  int32_t r = PreviousLive(p);
  if (r < 0) r = p;

  Point3d a0 = PositionOf(p);
  Point3d b0 = PositionOf(q);
  // The edge p-q can only vanish when the edges on either side of it
  // converge or when its ends approach each other. The second test catches
  // the neighbours that turn through half a turn or more together (the
  // opposite sides of a rectangle), which never meet yet close the edge.
  bool converging = normals_[q].Cross(normals_[r]).y > kTiny;
  if (!converging) {
    Point3d edge = b0 - a0;
    double length = edge.Length();
    converging = length > kTiny && (mitres_[q] - mitres_[p]).Dot(edge) / length < -kTiny;
  }
  if (!converging) return false;

  Point3d a1 = a0 + mitres_[p] * remaining;
  Point3d b1 = b0 + mitres_[q] * remaining;
  Point3d pa;
  Point3d pb;
  if (!ClosestPointsOfLines(a0, a1, b0, b1, pa, pb, nullptr, nullptr, true)) return false;
  if (!((pa - pb).Length() < kTiny)) return false;
  double lengthA = std::max(mitres_[p].Length() * remaining, kTiny);
  double lengthB = std::max(mitres_[q].Length() * remaining, kTiny);
  double tP = remaining * (a0 - pa).Length() / lengthA;
  double tQ = remaining * (b0 - pa).Length() / lengthB;
  t = std::min(tP, tQ);
  return t <= remaining + kTiny;
}

void PolylineOffsetter::FindCollapseEvents(std::vector<CollapseEvent>& events) const {
  events.clear();
  double remaining = distance_ - offset_;
  for (int32_t p = 0; p < count_; ++p) {
    double t = 0.0;
    if (IsLive(p) && FindCollapseEvent(p, remaining, t)) events.push_back({p, t});
  }
}

void PolylineOffsetter::Advance(double step) {
  // Every live point moves by its mitre times the step; the positions are
  // read through PositionOf.
  offset_ += step;
}

void PolylineOffsetter::UpdateMitresAround(const std::vector<int32_t>& retired,
                                           std::vector<int32_t>& changed) {
  // The surviving edges keep their directions, so only the mitres of the
  // neighbours change. The points whose collapse events depend on what
  // changed are listed in `changed`: the point after (new mitre, new
  // previous point), the point before (new next point, mitre recomputed)
  // and the one before that (its edge ends at a recomputed mitre).
  changed.clear();
  for (int32_t p : retired) {
    int32_t after = FindNextLive(p);
    int32_t before = FindPreviousLive(p);
    UpdateMitre(after >= 0 ? after : p);
    UpdateMitre(before >= 0 ? before : p);
    if (after >= 0) changed.push_back(after);
    if (before >= 0) {
      changed.push_back(before);
      int32_t beforeThat = PreviousLive(before);
      if (beforeThat >= 0) changed.push_back(beforeThat);
    }
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
}

void PolylineOffsetter::AdvanceInEvents() {
  // The line advances from one collapse to the next. Each pass takes the
  // earliest event, moves the line up to it, retires the points of all
  // events within 0.00001 of it and recomputes the mitres around them.
  //
  // The events wait in a queue. An event depends only on its point, the
  // neighbours and their mitres, so only the events around a collapse are
  // found again; the others stay where they are (their paths end where they
  // ended, the collapse point does not move). Moving on can only lose an
  // event (its shortened paths may fall below the tolerances), never create
  // one, so an event is checked again at the current offset when it comes
  // to the top, and the earliest checked event is the earliest of all.
  std::vector<QueuedEvent> queue;
  auto later = [](const QueuedEvent& a, const QueuedEvent& b) { return a > b; };
  auto push = [&](const QueuedEvent& event) {
    queue.push_back(event);
    std::push_heap(queue.begin(), queue.end(), later);
  };
  auto pop = [&]() {
    std::pop_heap(queue.begin(), queue.end(), later);
    QueuedEvent top = queue.back();
    queue.pop_back();
    return top;
  };
  auto isCurrent = [&](const QueuedEvent& event) {
    return IsLive(event.point) && event.stamp == eventStamps_[event.point];
  };
  // Finds the event again at the current offset; false when it is gone.
  auto recheck = [&](QueuedEvent& event) {
    double t = 0.0;
    if (!FindCollapseEvent(event.point, distance_ - offset_, t)) return false;
    event.t = t;
    event.at = offset_ + t;
    event.checkedAt = offset_;
    return true;
  };

  std::vector<CollapseEvent> found;
  FindCollapseEvents(found);
  queue.reserve(found.size());
  for (const CollapseEvent& event : found) {
    queue.push_back({offset_ + event.distance, event.distance, offset_, event.point,
                     eventStamps_[event.point]});
  }
  std::make_heap(queue.begin(), queue.end(), later);

  std::vector<QueuedEvent> batch;
  std::vector<QueuedEvent> putBack;
  std::vector<int32_t> retired;
  std::vector<int32_t> changed;
  while (distance_ - offset_ > 0.0) {
    // The earliest event, checked at the current offset.
    bool haveFirst = false;
    QueuedEvent first;
    while (!queue.empty()) {
      QueuedEvent top = pop();
      if (!isCurrent(top)) continue;
      if (top.checkedAt != offset_) {
        if (recheck(top)) push(top);
        continue;
      }
      first = top;
      haveFirst = true;
      break;
    }
    if (!haveFirst) {
      Advance(distance_ - offset_);
      break;
    }

    double step = first.t;
    double limit = step + kTiny;
    batch.assign(1, first);
    putBack.clear();
    while (!queue.empty() && queue.front().at - offset_ <= limit + kTiny) {
      QueuedEvent event = pop();
      if (!isCurrent(event)) continue;
      if (event.checkedAt != offset_ && !recheck(event)) continue;
      if (event.t <= limit) {
        batch.push_back(event);
      } else {
        putBack.push_back(event);
      }
    }
    std::sort(batch.begin(), batch.end(), [](const QueuedEvent& a, const QueuedEvent& b) {
      return a.t != b.t ? a.t < b.t : a.point < b.point;
    });

    Advance(step);
    retired.clear();
    bool stopped = false;
    for (const QueuedEvent& event : batch) {
      // A point is retired only while another live point follows it: the
      // last point of an open line and the last survivor of a closed one
      // stay.
      if (!stopped && NextLive(event.point) < 0) stopped = true;
      if (stopped) {
        putBack.push_back(event);
        continue;
      }
      Retire(event.point);
      retired.push_back(event.point);
    }
    for (const QueuedEvent& event : putBack) push(event);

    UpdateMitresAround(retired, changed);
    double remaining = distance_ - offset_;
    for (int32_t c : changed) {
      if (!IsLive(c)) continue;
      ++eventStamps_[c];
      double t = 0.0;
      if (remaining > 0.0 && FindCollapseEvent(c, remaining, t)) {
        push({offset_ + t, t, offset_, c, eventStamps_[c]});
      }
    }
  }
}

void PolylineOffsetter::GatherResult() {
  // A point retired by a collapse sits on the next live point, or on the
  // previous one when none follows it.
  result_.resize(count_);
  for (int32_t i = 0; i < count_; ++i) {
    if (IsLive(i)) {
      result_[i] = PositionOf(i);
      continue;
    }
    int32_t j = FindNextLive(i);
    if (j < 0) j = FindPreviousLive(i);
    result_[i] = PositionOf(j >= 0 ? j : i);
  }
  // A point retired because it coincided with another ends where that one
  // ends (it may have been retired later itself, or coincided in turn with
  // the last point of a closed line).
  for (int32_t i = 0; i < count_; ++i) {
    int32_t j = i;
    for (int32_t guard = 0; sameAs_[j] >= 0 && guard < count_; ++guard) j = sameAs_[j];
    result_[i] = result_[j];
  }
}

void PolylineOffsetter::GetPoints(std::vector<Point3>& out) const {
  out.resize(result_.size());
  for (size_t i = 0; i < result_.size(); ++i) out[i] = result_[i].ToPoint3();
  if (negative_) std::reverse(out.begin(), out.end());
}

void PolylineOffsetter::GetPointsWithInfo(std::vector<Point3>& sourceOut,
                                          std::vector<Point3>& offsetOut,
                                          std::vector<uint8_t>& sharpFlags,
                                          std::vector<int32_t>& removedOut,
                                          std::vector<int32_t>& insertedOut) const {
  // The work is done in the internal order (reversed for a negative
  // distance) and turned back at the end.
  removedOut.clear();
  insertedOut.clear();
  // The flags must run parallel to the points: missing ones count as not
  // sharp.
  sharpFlags.resize(source_.size(), 0);
  if (negative_) std::reverse(sharpFlags.begin(), sharpFlags.end());
  sourceOut = source_;
  offsetOut.resize(result_.size());
  for (size_t i = 0; i < result_.size(); ++i) offsetOut[i] = result_[i].ToPoint3();

  RemoveCrowdedPoints(sourceOut, offsetOut, sharpFlags, closed_, removedOut);
  RoundOutsideCorners(sourceOut, offsetOut, sharpFlags, closed_, static_cast<float>(distance_),
                      insertedOut);

  if (negative_) {
    std::reverse(sourceOut.begin(), sourceOut.end());
    std::reverse(offsetOut.begin(), offsetOut.end());
    std::reverse(sharpFlags.begin(), sharpFlags.end());
    // Each index is rewritten for the list as it stood, turned round, at
    // the moment of its removal or insertion.
    int32_t count = count_;
    for (size_t j = 0; j < removedOut.size(); ++j) {
      removedOut[j] = (count - static_cast<int32_t>(j)) - 1 - removedOut[j];
    }
    int32_t remaining = count - static_cast<int32_t>(removedOut.size());
    for (size_t j = 0; j < insertedOut.size(); ++j) {
      insertedOut[j] = (remaining + static_cast<int32_t>(j)) - insertedOut[j];
    }
  }
}

void PolylineOffsetter::RemoveCrowdedPoints(std::vector<Point3>& sourceOut,
                                            std::vector<Point3>& offsetOut,
                                            std::vector<uint8_t>& sharpFlags, bool closed,
                                            std::vector<int32_t>& removedOut) {
  // Removals are made on a linked list and the lists are compacted at the
  // end; the index reported for a removal is the one the entry had at that
  // moment.
  const int32_t count = static_cast<int32_t>(offsetOut.size());
  if (count == 0) return;
  CrowdList list(count, closed, removedOut);
  const std::vector<uint8_t>& sharp = sharpFlags;
  auto near = [&](int32_t a, int32_t b) {
    return offsetOut[a].Distance(offsetOut[b]) < kCrowdDistance;
  };

  // Non-sharp points crowding a sharp point from behind, then from ahead:
  // a neighbour goes when it and the point beyond it both lie within 0.1
  // of the sharp point's offset.
  for (int pass = 0; pass < 2; ++pass) {
    bool ahead = pass == 1;
    for (int32_t node = list.Head(); node >= 0;) {
      if (sharp[node]) {
        for (;;) {
          int32_t a = ahead ? list.Next(node) : list.Previous(node);
          if (a < 0) break;
          int32_t o = ahead ? list.Next(a) : list.Previous(a);
          if (o < 0 || sharp[a]) break;
          if (!(near(a, node) && near(o, node))) break;
          list.Remove(a);
        }
      }
      if (node == list.Tail()) break;
      node = list.Next(node);
    }
  }

  // Pairs of neighbours of which exactly one is sharp and which lie within
  // 0.1 of each other in plan, either as source or as offset points: the
  // one that is not sharp goes. The scan runs over the pairs (i, i + 1) in
  // order, the pair (last, first) of a closed line last, while three points
  // remain. After the first of a pair goes the scan carries on with the
  // pair now at that index; after the second goes it starts again at index
  // 1.
  //
  // A pair is keyed by its first entry (list order is index order). Pairs
  // examined and left alone stay so until one of their entries changes, so
  // a new start only has to visit the pairs changed since: those behind the
  // furthest pair examined are kept in `changed`; every pair from `front`
  // on has not been examined yet.
  const int32_t kEnd = CrowdList::kEnd;
  std::set<int32_t> changed;
  int32_t front = list.Head();
  auto frontAfter = [&](int32_t node) {
    if (node == list.Tail()) return kEnd;
    int32_t following = list.Next(node);
    if (!closed && following == list.Tail()) return kEnd;
    return following;
  };
  auto markChanged = [&](int32_t node) {
    if (front == kEnd || node < front) changed.insert(node);
  };
  auto remove = [&](int32_t node) {
    if (node == front) front = frontAfter(node);
    changed.erase(node);
    list.Remove(node);
  };
  if (!closed && front == list.Tail()) front = kEnd;

  int32_t from = front;
  while (list.Live() >= 3) {
    int32_t a = kEnd;
    auto it = changed.lower_bound(from);
    if (it != changed.end()) {
      a = *it;
      changed.erase(it);
    } else if (front != kEnd) {
      a = front;
    }
    if (a == kEnd) break;
    if (a == front) front = frontAfter(a);

    bool wrapping = a == list.Tail();
    int32_t b = list.Next(a);
    bool crowded =
        (sharp[a] != 0) != (sharp[b] != 0) &&
        std::min(PlanDistance(sourceOut[b], sourceOut[a]),
                 PlanDistance(offsetOut[b], offsetOut[a])) < kCrowdDistance;
    if (!crowded) {
      from = a + 1;
      continue;
    }
    if (!sharp[a]) {
      int32_t before = list.Previous(a);
      remove(a);
      if (before >= 0) markChanged(before);
      if (wrapping) break;
      from = b;
    } else {
      bool lastOfOpen = !closed && b == list.Tail();
      remove(b);
      if (!lastOfOpen) markChanged(a);
      from = list.Next(list.Head());
    }
  }

  // Compact the lists.
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (list.IsRemoved(i)) continue;
    sourceOut[kept] = sourceOut[i];
    offsetOut[kept] = offsetOut[i];
    sharpFlags[kept] = sharpFlags[i];
    ++kept;
  }
  sourceOut.resize(kept);
  offsetOut.resize(kept);
  sharpFlags.resize(kept);
}

void PolylineOffsetter::RoundOutsideCorners(std::vector<Point3>& sourceOut,
                                            std::vector<Point3>& offsetOut,
                                            std::vector<uint8_t>& sharpFlags, bool closed,
                                            float distance, std::vector<int32_t>& insertedOut) {
  // The lists are rebuilt in order: a corner sees its previous point as it
  // already stands in the new lists (the last arc point of a rounded
  // corner) and, at the end of a closed line, the first point as rounded.
  const size_t count = offsetOut.size();
  std::vector<Point3> sources;
  std::vector<Point3> offsets;
  std::vector<uint8_t> flags;
  sources.reserve(count);
  offsets.reserve(count);
  flags.reserve(count);
  std::vector<Point3> arc;

  for (size_t i = 0; i < count; ++i) {
    auto keep = [&]() {
      sources.push_back(sourceOut[i]);
      offsets.push_back(offsetOut[i]);
      flags.push_back(sharpFlags[i]);
    };
    if (!closed && (i == 0 || i + 1 == count)) {
      keep();
      continue;
    }
    const Point3 source = sourceOut[i];
    const Point3 offset = offsetOut[i];
    bool previousIsNew = i > 0;
    const Point3 sourceB = previousIsNew ? sources.back() : sourceOut[count - 1];
    const Point3 offsetB = previousIsNew ? offsets.back() : offsetOut[count - 1];
    bool nextIsNew = i + 1 == count && !sources.empty();
    size_t c = i + 1 == count ? 0 : i + 1;
    const Point3 sourceC = nextIsNew ? sources.front() : sourceOut[c];
    const Point3 offsetC = nextIsNew ? offsets.front() : offsetOut[c];

    Point3 in = source - sourceB;
    in.Normalize();
    Point3 out = sourceC - source;
    out.Normalize();
    float k = in.Dot(out);
    if (k >= kFlatCorner || (sharpFlags[i] && !(k <= kReversingCorner))) {
      keep();
      continue;
    }
    Point3 u = offset - source;
    u.Normalize();
    if (u.Cross(in).y < 0.0f) {
      keep();
      continue;
    }
    Point3 sideIn;
    Point3 sideOut;
    in.PerpendicularXZ(sideIn);
    out.PerpendicularXZ(sideOut);
    Point3 a1 = source + sideIn * distance;
    Point3 a2 = source + sideOut * distance;
    double t1 = SegmentParameter(a1, offsetB, offset);
    double t2 = SegmentParameter(a2, offset, offsetC);
    auto inside = [](double t) { return t >= kTiny && t <= 1.0 - kTiny; };
    if (!inside(t1) || !inside(t2)) {
      keep();
      continue;
    }
    float startAngle = AngleInGroundPlanePlus90(a1 - source);
    float endAngle = AngleInGroundPlanePlus90(a2 - source);
    if (endAngle < startAngle) startAngle -= kFullTurn;
    arc.clear();
    AppendArcPoints(source, arc, startAngle, endAngle, distance);
    for (size_t j = 0; j < arc.size(); ++j) {
      Point3 point = arc[j];
      point.y = offset.y;
      if (j > 0) insertedOut.push_back(static_cast<int32_t>(offsets.size()));
      sources.push_back(source);
      offsets.push_back(point);
      flags.push_back(j == 0 ? sharpFlags[i] : 0);
    }
  }
  sourceOut.swap(sources);
  offsetOut.swap(offsets);
  sharpFlags.swap(flags);
}

void AppendArcPoints(const Point3& centre, std::vector<Point3>& list, float startAngle,
                     float endAngle, float radius) {
  float sweep = endAngle - startAngle;
  double steps = std::fabs(static_cast<double>(sweep)) / kArcStep;
  int n = 2;
  if (steps >= kMaxArcPoints) {
    n = static_cast<int>(kMaxArcPoints);
  } else if (steps >= 2.0) {
    n = static_cast<int>(steps);
  }
  if (radius < 0.00001f) radius = 1.0f;
  float step = sweep / static_cast<float>(n - 1);
  const Point3 spoke(0.0f, 0.0f, radius);
  for (int k = 0; k < n; ++k) {
    float angle = k + 1 == n ? endAngle : startAngle + static_cast<float>(k) * step;
    Matrix4 frame;
    frame.RotateY(angle);
    frame.m[12] = centre.x;
    frame.m[13] = centre.y;
    frame.m[14] = centre.z;
    list.push_back(Point3::Transform(spoke, frame));
  }
}

void ReversePoints3d(std::vector<Point3d>& points) { std::reverse(points.begin(), points.end()); }
