// Polyline measures, walks, splines, arcs and circles.

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"

namespace {

// Serves several units: the shortest length that may be divided by, the slack for a full turn in
// radians, and the squared gap at which two segments count as crossing (about 0.003 apart).
// Changing it moves all of these at once.
constexpr float kSmall = 0.00001f;
constexpr float kNoHit = 9999999.0f;
// Roughly kNoHit squared. The nearest searches start from it and compare with a strict less-than,
// so anything that far away or farther is treated as not found.
constexpr float kFarSquared = 9.999998e13f;

float MeasurePlanDistance(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

Point3 Flat(const Point3& p) { return {p.x, 0.0f, p.z}; }

float SegmentLength(const Point3& a, const Point3& b, bool plan) {
  return plan ? MeasurePlanDistance(a, b) : (b - a).Length();
}

// A closed line of two points counts its one segment twice, there and back; a single closed point
// adds a segment of length 0.
float Length(const Point3* points, int count, bool closed, bool plan) {
  if (!points || count <= 0) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i + 1 < count; ++i) sum += SegmentLength(points[i], points[i + 1], plan);
  if (closed) sum += SegmentLength(points[count - 1], points[0], plan);
  return sum;
}

// The walk of AdvanceAlongPolyline; plan measures the segment lengths in
// plan. Returns false when the walk fell short of the target.
bool Advance(const std::vector<Point3>& points, float target, Point3& out, int& segment,
             float& distance, bool closed, const std::vector<uint8_t>* flags, bool plan) {
  // The list must not be empty, since the clamp below needs an upper bound of at least 0; both
  // callers return early for that case.
  const int n = static_cast<int>(points.size());
  // A walker outside the polyline starts again from its nearest end.
  segment = std::clamp(segment, 0, n - 1);
  // The first pass covers only the part from the walker's segment to the end, so a closed line
  // needs a second pass to reach the segments before it.
  const int laps = closed ? 2 : 1;
  for (int lap = 0; lap < laps; ++lap) {
    while (segment <= n - 1) {
      int next = segment + 1;
      if (segment == n - 1) {
        if (!closed) return false;
        next = 0;
      }
      const Point3& start = points[static_cast<size_t>(segment)];
      const Point3& end = points[static_cast<size_t>(next)];
      const float length = SegmentLength(start, end, plan);
      // While the target is behind the walker, segments are passed without interpolation and
      // without looking at flags, but distance still grows.
      if (target >= distance) {
        // On success segment and distance keep describing the start of the segment. With points at
        // x = 0, 10, 20 and target 12, the first segment is passed, the walker stands at segment 1
        // with distance 10, and the result is x = 12. A later target of 15 continues from there.
        if (target <= distance + length) {
          // Repeated points give a length near 0; dividing by 1 instead keeps the result at the
          // start point rather than producing NaN.
          const float divisor = length < kSmall ? 1.0f : length;
          out = start + (end - start) * ((target - distance) / divisor);
          return true;
        }
        if (flags && static_cast<size_t>(next) < flags->size() && (*flags)[next] != 0) {
          out = end;
          segment = next;
          // The length beyond the flagged point is dropped, and the walk resumes from that point
          // as if it had been reached exactly at target. With points at x = 0, 10, 20 and a flag
          // on the second, target 12 yields x = 10; target 15 then yields x = 13.
          distance = target;
          return true;
        }
      }
      distance += length;
      ++segment;
    }
    segment = 0;  // a closed polyline goes round again
  }
  return false;
}

}  // namespace

// ---- Lengths and area.

float PolylineLength(const Point3* points, int count, bool closed) {
  return Length(points, count, closed, false);
}

float PlanPolylineLength(const Point3* points, int count, bool closed) {
  return Length(points, count, closed, true);
}

float PolylineLengthOf(const std::vector<Point3>& points, bool closed) {
  return Length(points.data(), static_cast<int>(points.size()), closed, false);
}

float PlanPolylineLengthOf(const std::vector<Point3>& points, bool closed) {
  return Length(points.data(), static_cast<int>(points.size()), closed, true);
}

// Sums the cross products of consecutive points; the sign depends on the winding and is removed at
// the end. A 2 by 2 square sums to 8 and gives 4. Where an outline crosses itself, parts wound in
// opposite directions cancel.
float PolylineArea(const std::vector<Point3>& points) {
  const size_t n = points.size();
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const Point3& a = points[i];
    const Point3& b = points[(i + 1) % n];
    sum += a.x * b.z - a.z * b.x;
  }
  return std::fabs(sum) / 2.0f;
}

// ---- Nearest points and crossings.

void NearestPointOnPolyline(Point3& out, const Point3& query, const std::vector<Point3>& points,
                            bool closed, float* distance, int* segment, float* t, bool plan) {
  const int n = static_cast<int>(points.size());
  const Point3 q = plan ? Flat(query) : query;
  // Without a segment the result stays the query itself, at height 0 in plan mode. That includes
  // an open line of one point, whose point is not returned.
  out = q;
  float best = kFarSquared;
  int bestSegment = -1;
  float bestT = 0.0f;
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const Point3& a = points[static_cast<size_t>(i)];
    const Point3& b = points[static_cast<size_t>((i + 1) % n)];
    Point3 nearest;
    float param = 0.0f;
    if (plan)
      ClosestPointOnSegment(nearest, q, Flat(a), Flat(b), &param);
    else
      ClosestPointOnSegment(nearest, q, a, b, &param);
    const float d2 = q.DistanceSquared(nearest);
    if (d2 < best) {
      best = d2;
      bestSegment = i;
      bestT = param;
    }
  }
  if (bestSegment >= 0) {
    const Point3& a = points[static_cast<size_t>(bestSegment)];
    const Point3& b = points[static_cast<size_t>((bestSegment + 1) % n)];
    // The parameter found on the flattened segment is applied to the original one, which brings
    // its height back. For a segment from (0, 0, 0) to (10, 5, 0) and query (4, 99, 3) in plan, t
    // is 0.4, the result (4, 2, 0) and the distance 3. The clamp is needed because t may lie
    // outside 0..1.
    out = a + (b - a) * std::clamp(bestT, 0.0f, 1.0f);
  }
  if (distance) *distance = bestSegment >= 0 ? std::sqrt(best) : kNoHit;
  if (t) *t = bestT;
  if (segment) *segment = bestSegment;
}

float NearestPolylineFraction(const Point3& query, const std::vector<Point3>& points, bool closed) {
  const int n = static_cast<int>(points.size());
  const int segments = closed ? n : n - 1;
  float best = kFarSquared;
  float along = 0.0f;
  float walked = 0.0f;
  for (int i = 0; i < segments; ++i) {
    Point3 a = points[static_cast<size_t>(i)];
    Point3 b = points[static_cast<size_t>((i + 1) % n)];
    // With both ends at the query's height the vertical difference vanishes, so the 3D distance
    // equals the plan distance.
    a.y = query.y;
    b.y = query.y;
    Point3 nearest;
    ClosestPointOnSegment(nearest, query, a, b);
    const float d2 = query.DistanceSquared(nearest);
    if (d2 < best) {
      best = d2;
      // Length of the segments before this one plus the part up to the nearest point. On a line of
      // two segments of 10, a hit 3 into the second gives 13 of 20, so 0.65.
      along = walked + MeasurePlanDistance(a, nearest);
    }
    walked += MeasurePlanDistance(a, b);
  }
  float total = PlanPolylineLengthOf(points, closed);
  // A line without length would divide by zero; with 1 the fraction comes out at about 0.
  if (total < kSmall || points.empty()) total = 1.0f;
  return std::min(along / total, 1.0f);
}

int NearestPolylineCrossing(const Point3& p0, const Point3& p1, const std::vector<Point3>& points,
                            Point3& out, float& distanceSquared, bool closed) {
  const int n = static_cast<int>(points.size());
  const int segments = closed ? n : n - 1;
  const Point3 a0 = Flat(p0);
  const Point3 a1 = Flat(p1);
  float best = kFarSquared;
  int found = -1;
  for (int i = 0; i < segments; ++i) {
    const Point3 b0 = Flat(points[static_cast<size_t>(i)]);
    const Point3 b1 = Flat(points[static_cast<size_t>((i + 1) % n)]);
    Point3 pa;
    Point3 pb;
    if (!ClosestPointsOfSegments(a0, a1, b0, b1, pa, pb, nullptr, nullptr, true)) continue;
    // The closest points must practically coincide for a crossing, so a segment that merely
    // touches the line counts too.
    if (pa.DistanceSquared(pb) >= kSmall) continue;
    const float d = a0.DistanceSquared(pa);
    if (d < best) {
      best = d;
      out = Flat(pa);
      found = i;
    }
  }
  distanceSquared = best;
  return found;
}

bool NearestCrossingWithOutlines(const Point3& p0, const Point3& p1,
                                 const std::vector<std::vector<Point3>>& outlines, Point3& out,
                                 float& distanceSquared) {
  distanceSquared = kFarSquared;
  bool found = false;
  for (const std::vector<Point3>& outline : outlines) {
    // Each outline writes to a local point, so a crossing farther away than the best so far cannot
    // overwrite out. When nothing is crossed, out is left as it was.
    Point3 point;
    float d = kFarSquared;
    if (NearestPolylineCrossing(p0, p1, outline, point, d, true) >= 0 && d < distanceSquared) {
      distanceSquared = d;
      out = point;
      found = true;
    }
  }
  return found;
}

// ---- Walking.

void AdvanceAlongPolyline(const std::vector<Point3>& points, float target, Point3& out,
                          int& segment, float& distance, bool closed,
                          const std::vector<uint8_t>* flags) {
  // For an empty line out, segment and distance all stay unchanged.
  if (points.empty()) return;
  if (!Advance(points, target, out, segment, distance, closed, flags, false)) out = points.back();
}

void AdvanceAlongPolylineEx(const std::vector<Point3>& points, float target, Point3& out,
                            int& segment, float& distance, bool closed,
                            const std::vector<uint8_t>* flags) {
  if (points.empty()) return;
  if (!Advance(points, target, out, segment, distance, closed, flags, true))
    out = target < 0.0f ? points.front() : points.back();
}

// ---- Splines, arcs and circles.

void CardinalSplinePoint(Point3& out, const Point3& p0, const Point3& p1, const Point3& p2,
                         const Point3& p3, float t, float startTension, float endTension) {
  const Point3 m1 = (p2 - p0) * ((1.0f - startTension) * 0.5f);
  const Point3 m2 = (p3 - p1) * ((1.0f - endTension) * 0.5f);
  const float t2 = t * t;
  const float t3 = t2 * t;
  out = p1 * (2.0f * t3 - 3.0f * t2 + 1.0f) + p2 * (3.0f * t2 - 2.0f * t3) +
        m1 * (t3 - 2.0f * t2 + t) + m2 * (t3 - t2);
}

void SplineThroughPoints(const std::vector<Point3>& points, const std::vector<int32_t>* flags,
                         std::vector<Point3>& out, bool closed, const Matrix4* matrix,
                         const SurfaceContext* surface, int samples) {
  // The result must not be the same list as points, because it is emptied before the points are
  // read.
  out.clear();
  const int n = static_cast<int>(points.size());
  const int segments = closed ? n : (n < 2 ? 0 : n - 1);
  auto flagOf = [&](int i) {
    return static_cast<size_t>(i) < flags->size() && (*flags)[static_cast<size_t>(i)] != 0;
  };
  for (int d = 0; d < segments; ++d) {
    int i0, i1, i2, i3;
    if (closed) {
      i0 = (d - 1 + n) % n;
      i1 = d;
      i2 = (d + 1) % n;
      i3 = (d + 2) % n;
    } else {
      // An open line has no neighbour beyond its ends, so the end point stands in for it.
      i0 = std::max(d - 1, 0);
      i1 = d;
      i2 = std::min(d + 1, n - 1);
      i3 = std::min(d + 2, n - 1);
    }
    Point3 p[4] = {points[static_cast<size_t>(i0)], points[static_cast<size_t>(i1)],
                   points[static_cast<size_t>(i2)], points[static_cast<size_t>(i3)]};
    if (matrix)
      for (Point3& q : p) q = Point3::Transform(q, *matrix);
    float startTension = 0.0f;
    float endTension = 0.0f;
    // Without flags the curve is smooth at each point. With flags, a point beyond the end of a
    // short list counts as sharp, and the two ends of an open line are sharp whatever their flags
    // say.
    if (flags) {
      startTension = flagOf(i1) ? 0.0f : 1.0f;
      endTension = flagOf(i2) ? 0.0f : 1.0f;
      if (!closed && d == 0) startTension = 1.0f;
      if (!closed && d == segments - 1) endTension = 1.0f;
    }
    for (int k = 0; k < samples; ++k) {
      // Five samples give t = 0, 0.25, 0.5, 0.75 and 1. A single sample would divide by zero, so
      // it takes t = 0 and yields only the segment's start.
      const float t = samples < 2 ? static_cast<float>(k)
                                  : static_cast<float>(k) / static_cast<float>(samples - 1);
      Point3 point;
      CardinalSplinePoint(point, p[0], p[1], p[2], p[3], t, startTension, endTension);
      // The height is looked up last, after the matrix and the spline have settled x and z, and
      // replaces the interpolated one.
      if (surface) point.y = surface->SurfaceHeight(point);
      out.push_back(point);
    }
  }
}

void MakeArcPoints(const Point3& centre, std::vector<Point3>& out, float startAngle, float endAngle,
                   float radius, const SurfaceContext* surface, int samples, bool shortest) {
  const float sweep = shortest ? AngleDifference(startAngle, endAngle) : endAngle - startAngle;
  const bool fullTurn = std::fabs(sweep - kTwoPi) < kSmall;
  // A full turn has 16 gaps of 22.5 degrees, the last one closed by the spline, so the start point
  // is not repeated. A partial arc has 15 gaps, which puts the sixteenth point exactly on the end
  // angle; a quarter turn is spaced by 6 degrees.
  const float steps = fullTurn ? 16.0f : 15.0f;
  std::vector<Point3> control;
  control.reserve(16);
  for (int k = 0; k < 16; ++k) {
    const float angle = startAngle + static_cast<float>(k) * sweep / steps;
    // (0, 0, r) turned about the vertical axis: angle 0 on +z, pi/2 on +x.
    const Point3 offset = Point3::Transform({0.0f, 0.0f, radius}, Matrix4::RotationY(angle));
    control.push_back(centre + offset);
  }
  SplineThroughPoints(control, nullptr, out, fullTurn, nullptr, surface, samples);
}

void MakeCirclePoints(const Point3& centre, std::vector<Point3>& out, float radius,
                      const SurfaceContext* surface, int samples) {
  MakeArcPoints(centre, out, 0.0f, kTwoPi, radius, surface, samples, false);
}

// The centre is where the perpendicular bisectors of o-p and o-q meet, built in the ground plane.
// For (0, 0, 0), (2, 0, 0) and (0, 0, 2) they start at (1, 0, 0) and (0, 0, 1) and meet at (1, 0,
// 1), so the radius is about 1.414.
float CircleThroughPoints(const Point3& o, const Point3& p, const Point3& q, Point3& centre) {
  const Point3 m1 = (o + p) * 0.5f;
  const Point3 m2 = (o + q) * 0.5f;
  Point3 d1;
  Point3 d2;
  (p - o).PerpendicularXZ(d1);
  (q - o).PerpendicularXZ(d2);
  d1.Normalize();
  d2.Normalize();
  Point3 pa;
  Point3 pb;
  // The unit directions only give each bisector its course; the centre usually lies beyond these
  // short pieces, hence false where the crossing search passes true.
  if (!ClosestPointsOfSegments(m1, m1 + d1, m2, m2 + d2, pa, pb, nullptr, nullptr, false))
    return kNoHit;
  centre = pa;
  return (pa - o).Length();
}

float LowestSurfaceHeight(const std::vector<Point3>& points, const SurfaceContext* surface) {
  if (!surface) return 0.0f;
  float lowest = kNoHit;
  for (const Point3& p : points) lowest = std::min(lowest, surface->SurfaceHeight(p));
  // The starting value survives when the list is empty and is turned into 0 here, so callers do
  // not receive it as a height.
  return lowest == kNoHit ? 0.0f : lowest;
}
