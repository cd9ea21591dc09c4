/*
 * Turns plain values into the plan of a flight and keeps no state between calls.
 * SplitOutlineAtOpening places the opening on the deck's outline and yields the indices from which
 * CoveredEdgeOf cuts the edge. That edge feeds both the automatic height and the inside corner's
 * limit. CountStairRisers makes the flight from a height, and LimitRunAtInsideCorner shortens a
 * flight already counted, so it has to run second. Inserting a point shifts everything after it,
 * so the outline, its per-point lists and the stored indices must always change together.
 */
#include "objects/buildings/deckstairslayout.h"

#include <algorithm>
#include <cmath>

#include "geometry/polyline.h"
#include "geometry/queries.h"

namespace {

constexpr float kNoLimit = 9999999.0f;
constexpr float kEdgeTolerance = 0.05f;
// Two outward lines closer than this (squared) meet.
constexpr float kMeetTolerance = 0.00001f;
// The clearance kept at an inside corner per unit of the half angle's
// tangent.
constexpr float kCornerClearance = 24.0f;
// How far the height probe reaches, in rises down and runs out.
constexpr float kProbeReach = 600.0f;

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

Point3 Lerp(const Point3& a, const Point3& b, float t) { return a + (b - a) * t; }

// Inserts the point before `index` and keeps the per-point lists and the
// stored indices in step.
void InsertPoint(std::vector<Point3>& outline, int index, const Point3& point,
                 std::vector<int32_t>& pointData, std::vector<uint8_t>& insertedFlags,
                 std::vector<int32_t>& starts, std::vector<int32_t>& ends) {
  // Needs both per-point lists to be as long as the outline before the call.
  outline.insert(outline.begin() + index, point);
  // At index 0 there is no entry before the new point, so it gets 0.
  const int32_t before = index > 0 ? pointData[static_cast<size_t>(index - 1)] : 0;
  pointData.insert(pointData.begin() + index, before);
  insertedFlags.insert(insertedFlags.begin() + index, uint8_t{1});
  // The test is >= because the point that stood at the index itself moves too: after an insertion
  // at 3, stored indices 2, 3 and 5 become 2, 4 and 6.
  for (int32_t& stored : starts)
    if (stored >= index) ++stored;
  for (int32_t& stored : ends)
    if (stored >= index) ++stored;
}

// The plan direction of the segment's outward side, normalised, y 0.
Point3 OutwardOf(const Point3& from, const Point3& to) {
  // The order of the two points decides the side, so swapping them would point into the deck.
  // Clearing y before normalising gives the direction unit length in plan.
  Point3 d = to - from;
  Point3 side;
  d.PerpendicularXZ(side);
  side.y = 0.0f;
  side.Normalize();
  return side;
}

// A place on a closed outline: the point, and the index a point inserted
// there takes.
struct OutlineStop {
  int index = 0;
  Point3 point;
};

// The point `distance` along the closed outline from point `from`, walking
// forwards (direction 1) or backwards (-1).
OutlineStop WalkOutline(const std::vector<Point3>& outline, int from, float distance,
                        int direction) {
  // Adds up segment lengths until the distance falls inside one. With segments of 6 and 8 and a
  // distance of 10, 6 is walked and the stop lies at t = (10 - 6) / 8 = 0.5 on the second.
  const int n = static_cast<int>(outline.size());
  float walked = 0.0f;
  int j = from;
  for (int step = 0; step < n; ++step) {
    const int k = (j + direction + n) % n;
    const float length = Point3::Distance(outline[j], outline[k]);
    // The last step accepts whatever is left, so rounding in the lengths cannot carry the walk
    // round a second time.
    if (walked + length >= distance || step == n - 1) {
      // The lower bound on the length avoids a division by zero between coinciding points.
      const float t = std::min((distance - walked) / std::max(length, 0.00001f), 1.0f);
      // The new point goes right after whichever end of the segment comes first in the list: j
      // when walking forwards, k when walking backwards. On the closing segment that gives n, an
      // append.
      return {direction > 0 ? j + 1 : k + 1, Lerp(outline[j], outline[k], t)};
    }
    walked += length;
    j = k;
  }
  return {from, outline[static_cast<size_t>(from)]};
}

}  // namespace

StairsFlight CountStairRisers(float height, float rise, float run) {
  height = FiniteOr(height, 0.0f);
  rise = FiniteOr(rise, 0.0f);
  run = FiniteOr(run, 0.0f);
  StairsFlight flight;
  double risers = 1.0;
  // Taking off 0.01 keeps a height that is an exact multiple of the rise from gaining a riser: 35
  // at a rise of 7 gives trunc(4.998) + 1 = 5 risers of 7. A height of 36 gives 6 risers of 6, 5
  // treads and, at a run of 11, a total run of 55.
  if (rise > 0.0f) risers = std::trunc((static_cast<double>(height) - 0.01) / rise) + 1.0;
  if (!std::isfinite(risers)) risers = kMaxStairRisers;
  // The clamp is done in double, before the cast, since casting a double too large for int is
  // undefined.
  flight.risers = static_cast<int>(std::clamp(risers, 1.0, static_cast<double>(kMaxStairRisers)));
  flight.riserHeight = height / static_cast<float>(flight.risers);
  flight.treads = flight.risers - 1;
  flight.totalRun = run * static_cast<float>(flight.treads);
  return flight;
}

void LimitRunAtInsideCorner(const std::vector<Point3>& edge, float run, StairsFlight& flight) {
  const size_t n = edge.size();
  // Written as a negation so that a NaN run also returns here; the run is a divisor below.
  if (n < 3 || !(run > 0.0f)) return;
  float limit = flight.totalRun;
  const Point3 d0 = OutwardOf(edge[0], edge[1]);
  const Point3 d1 = OutwardOf(edge[n - 2], edge[n - 1]);
  const Point3 a0(edge[0].x, 0.0f, edge[0].z);
  const Point3 a1(edge[n - 1].x, 0.0f, edge[n - 1].z);
  const float reach = 2.0f * flight.totalRun;
  Point3 p;
  Point3 q;
  if (ClosestPointsOfSegments(a0, a0 + d0 * reach, a1, a1 + d1 * reach, p, q, nullptr, nullptr,
                              true) &&
      (p - q).Dot(p - q) < kMeetTolerance) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float c = std::clamp(d0.Dot(d1), -1.0f, 1.0f);
    // At a right-angled corner the half angle's tangent is 1, so 24 is kept free. Lines meeting 60
    // out leave 36, which at a run of 11 holds 3 treads and a total run of 33.
    limit = Point3::Distance(a0, p) - std::tan(std::acos(c) / 2.0f) * kCornerClearance;
    limit = std::max(limit, run);
  }
  if (limit < flight.totalRun) {
    const double fit = std::trunc(static_cast<double>(limit) / run);
    // Risers and riser height stay as counted, so after a cut the treads are no longer one fewer
    // than the risers.
    flight.treads = static_cast<int>(std::clamp(fit, 1.0, static_cast<double>(kMaxStairRisers)));
    flight.totalRun = run * static_cast<float>(flight.treads);
  }
}

bool SplitOutlineAtOpening(std::vector<Point3>& outline, const Point3& edgePoint, float width,
                           std::vector<int32_t>& pointData, std::vector<uint8_t>& insertedFlags,
                           std::vector<int32_t>& starts, std::vector<int32_t>& ends) {
  const int n = static_cast<int>(outline.size());
  pointData.resize(outline.size(), 0);
  insertedFlags.resize(outline.size(), 0);
  const float length = PolylineLengthOf(outline, true);
  // An outline 100 long is taken whole at a width of 99.5, but still split at a width of 99.
  if (n < 2 || !std::isfinite(width) || length - 1.0f < width) {
    starts.assign(1, 0);
    ends.assign(1, std::max(n - 1, 0));
    pointData.assign(outline.size(), 0);
    insertedFlags.assign(outline.size(), 0);
    return true;
  }

  // The centre of the opening.
  const Point3 p(edgePoint.x, outline[0].y, edgePoint.z);
  Point3 nearest;
  int segment = 0;
  NearestPointOnPolyline(nearest, p, outline, true, nullptr, &segment, nullptr, false);
  segment = std::clamp(segment, 0, n - 1);
  int centre = segment + 1;
  InsertPoint(outline, centre, nearest, pointData, insertedFlags, starts, ends);

  const float half = width / 2.0f;

  // Half the width back to the opening's start, then half forward to its
  // end.
  const OutlineStop back = WalkOutline(outline, centre, half, -1);
  int start = back.index;
  InsertPoint(outline, start, back.point, pointData, insertedFlags, starts, ends);
  // The start was inserted at or before the centre, which pushes the centre up by one: centre 3
  // and start 3 become 4 and 3. If the walk back passed index 0, the start lies behind the centre
  // and the centre stays.
  if (start <= centre) ++centre;
  const OutlineStop front = WalkOutline(outline, centre, half, 1);
  const int end = front.index;
  InsertPoint(outline, end, front.point, pointData, insertedFlags, starts, ends);
  // The same correction for the start, needed when the walk forward wrapped past the last point.
  if (end <= start) ++start;

  // Appended last because InsertPoint shifts stored indices; these two have already been corrected
  // by hand.
  starts.push_back(start);
  ends.push_back(end);
  return false;
}

std::vector<Point3> CoveredEdgeOf(const std::vector<Point3>& outline, int start, int end,
                                  bool wholeOutline) {
  std::vector<Point3> edge;
  const int n = static_cast<int>(outline.size());
  if (n == 0) return edge;
  if (wholeOutline) {
    edge = outline;
  } else {
    start = std::clamp(start, 0, n - 1);
    end = std::clamp(end, 0, n - 1);
    // With 7 points, start 5 and end 1 the walk takes 5, 6, 0 and 1. Equal indices give a single
    // point.
    for (int i = start, step = 0; step < n; ++step, i = (i + 1) % n) {
      edge.push_back(outline[static_cast<size_t>(i)]);
      if (i == end) break;
    }
  }
  SimplifyPolyline(edge, wholeOutline, nullptr, kEdgeTolerance, kNoLimit, nullptr);
  return edge;
}

float ComputeStairsAutoHeight(const std::vector<Point3>& edge, bool closed, float rise, float run,
                              const StairsGroundProbe& probe) {
  // Starting from one rise makes it the least result, so ground at or above the edge never lowers
  // it.
  float result = rise;
  if (!probe || edge.empty()) return result;
  std::vector<Point3> normals;
  ComputePolylineNormals(edge, nullptr, normals, nullptr, nullptr, closed);
  for (size_t i = 0; i < edge.size(); ++i) {
    Point3 out(normals[i].x, 0.0f, normals[i].z);
    out.Normalize();
    // The line has the slope of the flight itself: a rise of 7 and a run of 11 probe 4200 down and
    // 6600 out. On sloping ground the hit is thus where the stairs would land, not the ground
    // right below the edge.
    const Point3 reach = out * (kProbeReach * run) + Point3(0.0f, -kProbeReach * rise, 0.0f);
    Point3 hit;
    if (!probe(edge[i], edge[i] + reach, hit)) continue;
    const float drop = edge[i].y - hit.y;
    if (std::isfinite(drop)) result = std::max(result, drop);
  }
  return result;
}
