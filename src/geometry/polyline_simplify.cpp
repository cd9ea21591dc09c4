// Polyline simplification, ground-plane normals, corners and resampling.

#include <algorithm>
#include <cmath>

#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"

namespace {

// Floor for cosines and lengths, so that nothing below is divided by a value close to zero.
constexpr float kSmall = 0.00001f;
// Two points closer than 0.1 are one point.
constexpr float kNearDuplicateSquared = 0.01f;
// A maximumLength at or above this switches the chord length test off altogether.
constexpr float kNoLimit = 9999999.0f;

bool NearDuplicate(const Point3& a, const Point3& b) {
  return a.DistanceSquared(b) < kNearDuplicateSquared;
}
bool NearDuplicate(const Point2& a, const Point2& b) {
  return a.DistanceSquared(b) < kNearDuplicateSquared;
}

// The result is a squared distance, so callers compare it with a squared tolerance and save the
// root.
float Deviation(const Point3& p, const Point3& a, const Point3& b) {
  Point3 q;
  ClosestPointOnSegment(q, p, a, b);
  return p.DistanceSquared(q);
}
float Deviation(const Point2& p, const Point2& a, const Point2& b) {
  Point2 q;
  ClosestPointOnSegment2(q, p, a, b);
  return p.DistanceSquared(q);
}

// An index outside the list is ignored, so a parallel list that is shorter than the line can
// follow the same removals without a check by the caller.
template <typename P>
void EraseAt(std::vector<P>& list, int index) {
  if (index >= 0 && static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
}

// One or more lines of equal length thinned in step: a test passes only
// when it passes on every line, and a removal removes the same index from
// every line.
template <typename P, size_t N>
class LineSet {
 public:
  // Only the pointers are copied: the lines stay the caller's and must outlive the set.
  explicit LineSet(std::vector<P>* const (&lines)[N]) { std::copy(lines, lines + N, lines_); }

  // Reads the first line only, which is why the lines have to start out equally long; Erase then
  // keeps them so.
  int Count() const { return static_cast<int>(lines_[0]->size()); }
  const P& At(size_t line, int i) const { return (*lines_[line])[static_cast<size_t>(i)]; }

  bool NearDuplicates(int i, int j) const {
    for (size_t k = 0; k < N; ++k)
      if (!NearDuplicate(At(k, i), At(k, j))) return false;
    return true;
  }
  // A chord of exactly the maximum length already counts as too long.
  bool ChordTooLong(int a, int c, float maximumSquared) const {
    for (size_t k = 0; k < N; ++k)
      if (At(k, a).DistanceSquared(At(k, c)) >= maximumSquared) return true;
    return false;
  }
  bool Deviates(int j, int a, int c, float toleranceSquared) const {
    for (size_t k = 0; k < N; ++k)
      if (Deviation(At(k, j), At(k, a), At(k, c)) >= toleranceSquared) return true;
    return false;
  }
  void Erase(int i) {
    for (size_t k = 0; k < N; ++k) EraseAt(*lines_[k], i);
  }

 private:
  std::vector<P>* lines_[N];
};

// The greedy thinning shared by SimplifyPolyline, SimplifyPolyline2D and
// SimplifyPolylineEx. From each anchor the run is extended point by point
// while every skipped point stays within the tolerance of the chord (and
// the chord stays shorter than the maximum); the points inside the run go.
template <typename Lines>
void GreedySimplify(Lines& lines, bool closed, std::vector<int32_t>* removed, float tolerance,
                    float maximumLength, std::vector<uint8_t>* locked) {
  if (removed) removed->clear();
  // With a tolerance of 0 every point deviates, since the test is >=, so only near duplicates are
  // removed.
  const float toleranceSquared = tolerance * tolerance;
  const float maximumSquared = maximumLength * maximumLength;
  const bool limited = maximumLength < kNoLimit;
  // Points beyond the end of the locked list count as unlocked.
  auto isLocked = [&](int i) {
    return locked && static_cast<size_t>(i) < locked->size() && (*locked)[static_cast<size_t>(i)];
  };
  // Records the index as it is at the moment of removal, not the original one. Whoever keeps a
  // parallel list must erase in the same order: dropping original points 1 and 2 is recorded as 1,
  // 1.
  auto remove = [&](int i) {
    lines.Erase(i);
    if (locked) EraseAt(*locked, i);
    if (removed) removed->push_back(i);
  };

  int anchor = 0;
  while (anchor < lines.Count() - 1) {
    int end = anchor + 1;
    if (end < lines.Count() - 1) {
      for (;;) {
        // A locked point may end a run, never lie inside one.
        if (isLocked(end)) break;
        // While `end` is still the point after the anchor, a duplicate is removed and `end` stays,
        // now naming the next point. Further along, `end` steps back so that the moved-in point
        // becomes the candidate again and is tested against the chord.
        if (lines.Count() > 2 && lines.NearDuplicates(end, end - 1)) {
          // The run's tested end is now the point before; the point that
          // moved into `end` has not been tested against the chord yet.
          remove(end);
          if (end - 1 > anchor) --end;
          // The removal may have turned `end` into the last point; going on would make the
          // candidate an index past the end of the line.
          if (end >= lines.Count() - 1) break;
          continue;
        }
        const int candidate = end + 1;
        if (limited && lines.ChordTooLong(anchor, candidate, maximumSquared)) break;
        bool fits = true;
        // Moving the chord's far end changes the distance of every point inside the run, so all of
        // them are tested again for each candidate.
        for (int j = anchor + 1; j < candidate && fits; ++j)
          fits = !lines.Deviates(j, anchor, candidate, toleranceSquared);
        if (!fits) break;
        end = candidate;
        if (end >= lines.Count() - 1) break;
      }
    }
    // Later points slide down after each removal, so the same index is used every time. With
    // anchor 0 and end 3, points 1 and 2 go as two removals at index 1. The count test leaves at
    // least two points.
    for (int k = end - anchor - 1; k > 0 && lines.Count() >= 3; --k) remove(anchor + 1);
    ++anchor;
  }

  // Closed: the last point may lie on the way from the second-last point
  // back to the first.
  int n = lines.Count();
  // The loop above treats the last point as a fixed end, so on a closed line it still has to be
  // tested here.
  if (closed && n > 2 && !isLocked(n - 1)) {
    if ((!limited || !lines.ChordTooLong(n - 2, 0, maximumSquared)) &&
        !lines.Deviates(n - 1, n - 2, 0, toleranceSquared))
      remove(n - 1);
  }

  // An unlocked first point on top of a locked second point goes.
  n = lines.Count();
  // The loop breaks at a locked point before reaching its near-duplicate test, so such a pair can
  // survive until here.
  if (locked && n >= 3 && !isLocked(0) && isLocked(1) && lines.NearDuplicates(0, 1)) remove(0);
}

// The side vector of a plan direction in ComputePolylineNormals.
Point3 Sideways(const Point3& d) { return {-d.z, 0.0f, d.x}; }

// Normalises before the height is dropped, so the result is only as long as the horizontal part of
// the direction: (3, 4, 0) becomes (0.6, 0.8, 0) and gives a side of length 0.6.
Point3 UnitSideways(Point3 d) {
  d.Normalize();
  return Sideways(d);
}

}  // namespace

// ---- Simplification.

void SimplifyPolyline(std::vector<Point3>& points, bool closed, std::vector<int32_t>* removed,
                      float tolerance, float maximumLength, std::vector<uint8_t>* locked) {
  std::vector<Point3>* const lines[1] = {&points};
  LineSet<Point3, 1> set(lines);
  GreedySimplify(set, closed, removed, tolerance, maximumLength, locked);
}

void SimplifyPolyline2D(std::vector<Point2>& points, bool closed, std::vector<int32_t>* removed,
                        float tolerance, float maximumLength, std::vector<uint8_t>* locked) {
  std::vector<Point2>* const lines[1] = {&points};
  LineSet<Point2, 1> set(lines);
  GreedySimplify(set, closed, removed, tolerance, maximumLength, locked);
}

void SimplifyPolylineEx(std::vector<Point3>& first, std::vector<Point3>& second, bool closed,
                        std::vector<int32_t>* removed, float tolerance, float maximumLength,
                        std::vector<uint8_t>* locked) {
  // LineSet takes its count from the first line alone, so unequal lines are left untouched and
  // reported as having no removals.
  if (first.size() != second.size()) {
    // Lines out of step cannot be thinned in step.
    if (removed) removed->clear();
    return;
  }
  std::vector<Point3>* const lines[2] = {&first, &second};
  LineSet<Point3, 2> set(lines);
  GreedySimplify(set, closed, removed, tolerance, maximumLength, locked);
}

// Merges points closer than the tolerance and, unlike GreedySimplify, does no chord test, so a
// straight run of well-spaced points is kept whole. The caller's lock list is copied and stays as
// it was.
void SimplifyPolylineKeepLocked(std::vector<Point3>& points, bool closed,
                                std::vector<int32_t>* removed, const std::vector<uint8_t>* locked,
                                float tolerance) {
  if (removed) removed->clear();
  const float toleranceSquared = tolerance * tolerance;
  std::vector<uint8_t> lock;
  if (locked) lock = *locked;
  // Pads a short list with unlocked entries, so that lock can be indexed with any point index from
  // here on.
  lock.resize(points.size(), 0);
  auto remove = [&](int i) {
    EraseAt(points, i);
    EraseAt(lock, i);
    if (removed) removed->push_back(i);
  };
  auto near = [&](int i, int j) {
    return points[static_cast<size_t>(i)].DistanceSquared(points[static_cast<size_t>(j)]) <
           toleranceSquared;
  };
  auto n = [&] { return static_cast<int>(points.size()); };

  int pos = 0;
  // Each pass either removes a point or advances pos, which ends the loop; at least two points
  // remain.
  while (pos < n() - 1 && n() > 2) {
    const bool lockedHere = lock[static_cast<size_t>(pos)] != 0;
    // Two locked points in a row both stay, however close they are.
    if (lock[static_cast<size_t>(pos) + 1] != 0) {
      // The locked point stays; an unlocked point on top of it goes.
      if (!lockedHere && near(pos, pos + 1)) {
        remove(pos);
        continue;
      }
      ++pos;
      continue;
    }
    // pos does not advance after a removal, so the point kept is compared with its new neighbour.
    // A cluster therefore shrinks onto its first point.
    if (near(pos, pos + 1)) {
      const bool openEnd = !closed && pos + 1 == n() - 1;
      // The end of an open line stays, unless the point before it is locked:
      // a locked point is never removed.
      if (openEnd && !lockedHere)
        remove(pos);
      else
        remove(pos + 1);
      continue;
    }
    ++pos;
  }
  const int last = n() - 1;
  // The count is tested first because last is -1 for an empty line. A locked last point stays even
  // on top of the first.
  if (closed && n() > 2 && lock[static_cast<size_t>(last)] == 0 && near(last, 0)) remove(last);
}

// Only interior points are candidates, so both end points stay and a closed line's joint is not
// examined. For x = 0, 10, 1 on one axis both legs from the tip at 10 point the same way, their
// dot product is 1 and the tip goes.
void RemovePolylineSpikes(std::vector<Point3>& points, std::vector<int32_t>* removed) {
  if (removed) removed->clear();
  if (points.size() < 3) return;
  int j = 0;
  while (j < static_cast<int>(points.size()) - 2) {
    // This reference points into the list and must not be used after the EraseAt below; the legs
    // are copies.
    const Point3& middle = points[static_cast<size_t>(j) + 1];
    Point3 a = points[static_cast<size_t>(j)] - middle;
    Point3 b = points[static_cast<size_t>(j) + 2] - middle;
    a.Normalize();
    b.Normalize();
    if (a.Dot(b) > 0.9397f) {
      // The legs meet at less than about 20 degrees: drop the tip and look
      // at the new triple before it.
      EraseAt(points, j + 1);
      if (removed) removed->push_back(j + 1);
      j = std::max(j - 1, 0);
    } else {
      ++j;
    }
  }
}

namespace {

// Height is ignored, so points straight above one another count as the same point in
// CollectDistinct.
float PlanDistanceSquared(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return dx * dx + dz * dz;
}
float PlanDistanceSquared(const Point2& a, const Point2& b) { return a.DistanceSquared(b); }

// Appends to out without clearing it. The pointers lead into points and become invalid when that
// list is resized or destroyed. Fewer than two points add nothing.
template <typename P>
void CollectDistinct(const std::vector<P>& points, std::vector<const P*>& out, bool closed) {
  const size_t n = points.size();
  if (n < 2) return;
  // A closed line compares its first point with its last, so a repeated closing point is collected
  // once.
  size_t previous = closed ? n - 1 : 0;
  size_t start = 0;
  if (!closed) {
    out.push_back(&points[0]);
    start = 1;
  }
  for (size_t i = start; i < n; ++i) {
    // The comparison is with the last point kept, not the direct neighbour, so small steps add up:
    // of x = 0, 0.06 and 0.12 the second is skipped and the third is kept.
    if (PlanDistanceSquared(points[i], points[previous]) >= kNearDuplicateSquared) {
      out.push_back(&points[i]);
      previous = i;
    }
  }
}

}  // namespace

void CollectDistinctPoints(const std::vector<Point3>& points, std::vector<const Point3*>& out,
                           bool closed) {
  CollectDistinct(points, out, closed);
}

void CollectDistinctPoints2D(const std::vector<Point2>& points, std::vector<const Point2*>& out,
                             bool closed) {
  CollectDistinct(points, out, closed);
}

// ---- Normals and corners.

void ComputePolylineNormals(const std::vector<Point3>& points, const std::vector<float>* widths,
                            std::vector<Point3>& normals, std::vector<float>* scales,
                            std::vector<float>* lengths, bool closed) {
  const size_t n = points.size();
  normals.resize(n);
  if (scales) scales->resize(n);
  if (lengths) lengths->resize(n);
  Point3 previousSide;  // zero until the first segment is known
  for (size_t i = 0; i < n; ++i) {
    Point3 nextSide;
    float length = 0.0f;
    // The last point of a closed line looks back to the first. On an open line it reuses the side
    // of the segment before it and its length stays 0.
    if (i == n - 1) {
      if (closed) {
        const Point3 d = points[0] - points[i];
        length = d.Length();
        nextSide = UnitSideways(d);
      } else {
        nextSide = previousSide;
      }
    } else {
      const Point3 d = points[i + 1] - points[i];
      length = d.Length();
      // Normalised in three dimensions: a sloping segment has a shorter
      // sideways vector.
      nextSide = UnitSideways(d);
      // The first point has no earlier segment in the loop, so its incoming side is set here: the
      // closing segment's, or on an open line its own side, which makes the first normal that of
      // the first segment.
      if (i == 0) previousSide = closed ? UnitSideways(points[0] - points[n - 1]) : nextSide;
    }
    if (lengths) (*lengths)[i] = length;
    Point3 m = previousSide + nextSide;
    m.Normalize();
    normals[i] = m;
    if (scales) {
      // k is the cosine between the normal and the incoming side, and dividing by it keeps the
      // strip's width through the bend. A level right angle gives k = 0.707 and a scale of 1.414
      // times the width; the floor of 0.1 caps it at 10 times.
      const float k = std::max(m.Dot(previousSide), 0.1f);
      const float width = widths && i < widths->size() ? (*widths)[i] : 1.0f;
      (*scales)[i] = width / k;
    }
    previousSide = nextSide;
  }
}

// mitres is cleared before points is read, so the two must be different lists. With fewer than two
// points mitres ends up empty and angles is left as it was.
void ComputeCornerMitres(const std::vector<Point3>& points, std::vector<Point3>& mitres,
                         bool closed, std::vector<float>* angles) {
  mitres.clear();
  const size_t n = points.size();
  if (n < 2) return;
  std::vector<Point3> side(n);
  for (size_t i = 0; i < n; ++i) {
    size_t next = i + 1;
    if (i == n - 1) {
      if (!closed) {
        side[i] = side[i - 1];
        continue;
      }
      next = 0;
    }
    Point3 d = points[next] - points[i];
    // Flattened before normalising, so slopes do not shorten the side, unlike in
    // ComputePolylineNormals.
    d.y = 0.0f;
    d.Normalize();
    d.PerpendicularXZ(side[i]);
  }
  mitres.resize(n);
  if (angles) angles->resize(n);
  for (size_t i = 0; i < n; ++i) {
    // The first point of an open line is paired with its own side, so it gets no mitre.
    const size_t previous = i > 0 ? i - 1 : (closed ? n - 1 : 0);
    Point3 m = side[previous] + side[i];
    m.Normalize();
    // k is the cosine of half the turn. At a right angle it is 0.707, which gives a mitre 1.414
    // long and an angle of 1.571 radians.
    const float k = side[previous].Dot(m);
    // Where the line folds back on itself k is about 0 and the scale falls back to 1; other very
    // sharp corners are capped at 32.
    const float scale = std::min(1.0f / (k < kSmall ? 1.0f : k), 32.0f);
    mitres[i] = m * scale;
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    if (angles) (*angles)[i] = 2.0f * std::acos(std::clamp(k, -1.0f, 1.0f));
  }
}

void MarkSharpCorners(const std::vector<Point3>& points, std::vector<uint8_t>& flags,
                      float threshold, bool closed, std::vector<Point3>* mitres) {
  const size_t n = points.size();
  // Set to 0 first because angles stays empty for fewer than two points. The threshold is compared
  // with the full turn in radians.
  flags.assign(n, 0);
  std::vector<Point3> scratch;
  std::vector<float> angles;
  ComputeCornerMitres(points, mitres ? *mitres : scratch, closed, &angles);
  for (size_t i = 0; i < n && i < angles.size(); ++i) flags[i] = angles[i] > threshold ? 1 : 0;
}

// Marks the first point after each change of flag. Marks already set are kept, so several flag
// lists can be gathered into one: open flags 0 0 1 1 0 add marks at 2 and 4.
void MarkFlagTransitions(const std::vector<uint8_t>& flags, std::vector<uint8_t>& marks,
                         bool closed) {
  const size_t n = flags.size();
  marks.resize(n, 0);
  for (size_t i = 0; i < n; ++i) {
    size_t next = i + 1;
    if (i == n - 1) {
      if (!closed) break;
      next = 0;
    }
    size_t previous = i == 0 ? (closed ? n - 1 : 0) : i - 1;
    const bool own = flags[i] != 0;
    if (own == (flags[next] != 0)) continue;
    marks[next] = 1;
    if (own != (flags[previous] != 0)) marks[i] = 1;
  }
}

bool IsPolygonFacingUp(const std::vector<Point3>& points) {
  if (points.size() < 2) return true;
  Plane plane;
  PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
  // A vertical polygon, with b = 0, does not count as facing up.
  return plane.b > 0.0f;
}

bool PolylineSelfIntersects(const std::vector<Point3>& points, bool closed) {
  std::vector<Point3> copy = points;
  // Thinning a copy first removes segments too short to tell a crossing from a shared end point
  // under the 0.1 test below.
  SimplifyPolylineKeepLocked(copy, closed, nullptr, nullptr, 0.1f);
  const int n = static_cast<int>(copy.size());
  if (n < 2) return false;
  std::vector<Point2> plan;
  // The test runs in plan, so parts that cross at different heights count as intersecting.
  ToPlanPoints(plan, copy);
  const int segments = closed ? n : n - 1;
  auto start = [&](int k) { return plan[static_cast<size_t>(k)]; };
  auto end = [&](int k) { return plan[static_cast<size_t>((k + 1) % n)]; };
  for (int a = 0; a < segments; ++a) {
    // Starts two further on because segment a + 1 shares an end point with a.
    for (int b = a + 2; b < segments; ++b) {
      if (closed && a == 0 && b == n - 1) continue;  // neighbours across the closing point
      if (!SegmentsIntersect2(start(a), end(a), start(b), end(b))) continue;
      Point2 pa;
      Point2 pb;
      if (!ClosestPointsOfSegments2(start(a), end(a), start(b), end(b), pa, pb, nullptr, nullptr,
                                    true))
        continue;
      if (!NearDuplicate(pa, pb)) continue;
      // A meeting point away from the ends of either segment is a crossing, so one segment ending
      // in the middle of another counts too.
      const bool atEndOfA = NearDuplicate(pa, start(a)) || NearDuplicate(pa, end(a));
      if (!atEndOfA) return true;
      const bool atEndOfB = NearDuplicate(pa, start(b)) || NearDuplicate(pa, end(b));
      if (!atEndOfB) return true;
      // The segments only share an end point.
    }
  }
  return false;
}

void SimplifyPolylineWithValues(const std::vector<Point3>& centre, const std::vector<float>& values,
                                std::vector<Point3>& outline, std::vector<float>& outlineValues,
                                const std::vector<float>& widths) {
  outline.clear();
  outlineValues.clear();
  std::vector<Point3> points = centre;
  std::vector<float> value = values;
  std::vector<float> width = widths;
  std::vector<int32_t> removed;
  SimplifyPolylineKeepLocked(points, false, &removed, nullptr, 0.1f);
  // The indices are valid only when replayed in the order they were recorded, as each one assumes
  // the earlier removals.
  for (int32_t index : removed) {
    EraseAt(value, index);
    EraseAt(width, index);
  }
  const size_t n = points.size();
  if (n < 2) return;
  // Lists shorter than the line read as 0 for the missing points.
  value.resize(n, 0.0f);
  width.resize(n, 0.0f);
  value.front() = 0.0f;
  value.back() = 0.0f;

  std::vector<Point3> left(n);
  std::vector<Point3> right(n);
  Point3 previousSide;
  for (size_t i = 0; i < n; ++i) {
    // The last point gets a zero direction, so its side is zero and m falls back to the side of
    // the segment before.
    Point3 d = i + 1 < n ? points[i + 1] - points[i] : Point3();
    const float length = d.Length();
    if (length > kSmall) {
      d.x /= length;
      d.z /= length;
    }
    const Point3 side(d.z, 0.0f, -d.x);
    Point3 m = previousSide + side;
    m.Normalize();
    float k = m.Dot(previousSide);
    // Catches the first point, whose previousSide is still zero, as well as full fold-backs: the
    // offset is then half the width.
    if (k < kSmall) k = 1.0f;
    const float half = width[i] * 0.5f;
    // For a width of 2 and a level right angle, k is 0.707 and the offset 1.414; the second term
    // caps sharp corners at 32 half widths.
    const float offset = std::min(half / k, 32.0f * half);
    left[i] = points[i] - m * offset;
    right[i] = points[i] + m * offset;
    previousSide = side;
  }
  outline = left;
  // The right side is appended backwards so that the outline runs round as one ring: L0 L1 L2 R2
  // R1 R0 for three points. The values are mirrored the same way and stay paired with it.
  outline.insert(outline.end(), right.rbegin(), right.rend());
  outlineValues = value;
  outlineValues.insert(outlineValues.end(), value.rbegin(), value.rend());
}

void ReversePolylineWithFlags(std::vector<Point3>& first, std::vector<Point3>& second,
                              std::vector<uint8_t>& flags, bool closed) {
  if (first.empty()) return;
  std::reverse(first.begin(), first.end());
  std::reverse(second.begin(), second.end());
  // Example for a closed line: flags A B C D reverse to D C B A and rotate to C B A D. The new
  // first segment, from old point 3 to old point 2, then carries C as before.
  std::reverse(flags.begin(), flags.end());
  // Per-segment flags: segment i runs from point i to i + 1, so after the
  // reversal each flag belongs one place further on.
  if (closed && !flags.empty()) std::rotate(flags.begin(), flags.begin() + 1, flags.end());
}

void ResamplePolylineEvenly(const std::vector<Point3>& points, std::vector<Point3>& out,
                            float spacing, int maximumSteps, bool closed) {
  out.clear();
  if (points.size() < 2) return;
  std::vector<Point3> copy = points;
  if (closed) copy.push_back(points.front());
  const std::vector<uint8_t> flags(copy.size(), 1);
  const int last = static_cast<int>(copy.size()) - 1;

  const float length = std::max(PolylineLengthOf(points, closed), kSmall);
  // Kept as a double until it has been compared with maximumSteps, so a huge quotient is not
  // converted to int.
  const double steps = std::trunc(static_cast<double>(length) / std::max(spacing, 0.01f));
  int divisions;
  if (steps < 5.0 || maximumSteps < 5)
    divisions = 4;
  else if (steps >= maximumSteps)
    divisions = maximumSteps;
  else
    divisions = static_cast<int>(steps);
  // Spreads the length evenly: length 10 at spacing 3 gives 3 steps, raised to 4 divisions of 2.5
  // each.
  const double step = static_cast<double>(length) / divisions;

  // Every vertex is flagged, so the walker stops at each vertex it reaches;
  // the targets are summed in double so that they keep growing on long
  // lines, and the count of rounds is bounded all the same.
  int segment = 0;
  float distance = 0.0f;
  double target = 0.0;
  const int64_t rounds = int64_t{divisions} + 3 * int64_t{last} + 8;
  for (int64_t round = 0; round < rounds; ++round) {
    Point3 point;
    // segment and distance carry the walker's position from round to round and must not be reset
    // inside the loop.
    AdvanceAlongPolyline(copy, static_cast<float>(target), point, segment, distance, false, &flags);
    // On a closed line the last point of copy repeats the first, so it is not written; an open
    // line writes its last point and then stops.
    if (closed && segment == last) break;
    out.push_back(point);
    target += step;
    if (segment == last) break;
  }
  // Merges samples that landed within 0.1 of each other, such as a target just beside a vertex.
  SimplifyPolylineKeepLocked(out, closed, nullptr, nullptr, 0.1f);
}

// Plan x is x and plan y is z; the height is dropped.
void ToPlanPoints(std::vector<Point2>& out, const std::vector<Point3>& points) {
  out.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) out[i] = {points[i].x, points[i].z};
}
