#include "geometry/stroke.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/offsetter.h"
#include "geometry/queries.h"
#include "geometry/tessellator.h"

namespace {

// Two joined segments whose directions are this close to opposite (seen
// from the joint) continue straight on: about 0.8 degrees.
constexpr float kStraightCosine = -0.9999f;
// Inner offsets closer than the square root of this meet.
constexpr float kMeetDistanceSquared = 0.00001f;
// Half angles at or above this give no mitre at all (a full turn back).
constexpr float kMitreLimitAngle = 1.5707864f;
// Smooth joins turning by no more than 5 degrees get no arc.
constexpr float kMinArcSweep = 0.0872664600610733f;

Point3 Flat(const Point3& p) { return {p.x, 0.0f, p.z}; }

Point3 StrokeUnit(Point3 v) {
  v.Normalize();
  return v;
}

Point3 AtHeight(Point3 p, float height) {
  p.y = height;
  return p;
}

// Appends a point to an edge and to the contour of the same side.
void AppendEdgePoint(std::vector<Point3>& edge, std::vector<Point3>& contour, const Point3& p) {
  edge.push_back(p);
  contour.push_back(p);
}

}  // namespace

void AddStrokeJoin(int vertex, std::vector<Point3>& outerEdge, int previous,
                   const std::vector<Point3>& outerStarts, const std::vector<Point3>& outerEnds,
                   const std::vector<Point3>& innerStarts, const std::vector<Point3>& innerEnds,
                   std::vector<Point3>& outerContour, std::vector<Point3>& innerContour,
                   std::vector<Point3>& innerEdge, const Point3& vertexPoint, float halfWidth,
                   bool orientation, bool corner) {
  const int i = vertex;
  const int b = previous;
  const Point3 centre = Flat(vertexPoint);

  // Inner side: where the two offset segments meet.
  {
    const Point3 startB = Flat(innerStarts[b]);
    const Point3 endB = Flat(innerEnds[b]);
    const Point3 startI = Flat(innerStarts[i]);
    const Point3 endI = Flat(innerEnds[i]);
    const float height = innerStarts[i].y;
    const Point3 u1 = StrokeUnit(endB - startB);
    const Point3 u2 = StrokeUnit(startI - endI);
    Point3 joint;
    if (u1.Dot(u2) < kStraightCosine) {
      joint = (endB + startI) * 0.5f;
      innerContour.push_back(AtHeight(joint, height));
    } else {
      Point3 pa;
      Point3 pb;
      if (!ClosestPointsOfSegments(startB, endB, startI, endI, pa, pb, nullptr, nullptr, true) ||
          pa.DistanceSquared(pb) > kMeetDistanceSquared) {
        // The offsets do not meet (a segment shorter than the width): bevel.
        innerEdge.push_back(innerEnds[b]);
        joint = startI;
      } else {
        joint = pa;
      }
      // The contour runs through the centre line, so that it stays one
      // closed loop where the inner offsets overlap.
      innerContour.push_back(innerEnds[b]);
      innerContour.push_back(vertexPoint);
      innerContour.push_back(innerStarts[i]);
    }
    innerEdge.push_back(AtHeight(joint, height));
  }

  // Outer side: mitre, squared cut or arc.
  {
    const Point3 startB = Flat(outerStarts[b]);
    const Point3 endB = Flat(outerEnds[b]);
    const Point3 startI = Flat(outerStarts[i]);
    const Point3 endI = Flat(outerEnds[i]);
    const float height = outerStarts[i].y;
    const Point3 w1 = StrokeUnit(endB - startB);
    const Point3 w2 = StrokeUnit(startI - endI);
    float k = w1.Dot(w2);
    std::vector<Point3> points;
    if (k < kStraightCosine) {
      points.push_back((endB + startI) * 0.5f);
    } else if (corner) {
      k = std::clamp(k, -1.0f, 1.0f);
      const float a = kHalfPi - std::acos(k) * 0.5f;
      const float mitre = a >= kMitreLimitAngle ? kFarValue : halfWidth * std::tan(a);
      if (mitre < 2.0f * halfWidth) {
        points.push_back(endB + w1 * mitre);
      } else {
        points.push_back(endB + w1 * (2.0f * halfWidth));
        points.push_back(startI + w2 * (2.0f * halfWidth));
      }
    } else {
      Point3 e = endB;
      Point3 s = startI;
      if (!orientation) std::swap(e, s);
      float angle1 = AngleInGroundPlanePlus90(e - centre);
      const float angle2 = AngleInGroundPlanePlus90(s - centre);
      if (angle2 < angle1) angle1 -= kTwoPi;
      // A width too small to measure an angle by gets no arc either.
      if (angle2 - angle1 <= kMinArcSweep || halfWidth < kSmallLength) {
        points.push_back(endB);
        points.push_back(startI);
      } else {
        AppendArcPoints(centre, points, angle1, angle2, halfWidth);
        if (!orientation) std::reverse(points.begin(), points.end());
      }
    }
    for (const Point3& p : points) AppendEdgePoint(outerEdge, outerContour, AtHeight(p, height));
  }

  // Keep the two edges in step.
  std::vector<Point3>& shorter = outerEdge.size() < innerEdge.size() ? outerEdge : innerEdge;
  const size_t length = std::max(outerEdge.size(), innerEdge.size());
  if (!shorter.empty()) {
    while (shorter.size() < length) shorter.push_back(shorter.back());
  }
}

void BuildPolylineStroke(const std::vector<Point3>& points, float width,
                         const std::vector<uint8_t>& cornerFlags,
                         std::vector<std::vector<Point3>>& polygons,
                         std::vector<Point3>& leftEdge, std::vector<Point3>& rightEdge,
                         bool closed) {
  const int n = static_cast<int>(points.size());
  if (n < 2) return;
  polygons.clear();
  leftEdge.clear();
  rightEdge.clear();

  // Per segment (the last one wraps to point 0): the unit perpendicular and
  // the offset points either side, at the heights of the segment's ends.
  const float h = width * 0.5f;
  std::vector<Point3> perpendiculars(n);
  std::vector<Point3> plusStarts(n);
  std::vector<Point3> plusEnds(n);
  std::vector<Point3> minusStarts(n);
  std::vector<Point3> minusEnds(n);
  for (int i = 0; i < n; ++i) {
    const Point3& start = points[i];
    const Point3& end = points[(i + 1) % n];
    Point3 perpendicular(-(end.z - start.z), 0.0f, end.x - start.x);
    perpendicular.Normalize();
    perpendiculars[i] = perpendicular;
    plusStarts[i] = start + perpendicular * h;
    plusEnds[i] = end + perpendicular * h;
    minusStarts[i] = start - perpendicular * h;
    minusEnds[i] = end - perpendicular * h;
  }

  std::vector<Point3> plusContour;
  std::vector<Point3> minusContour;
  if (!closed) {
    AppendEdgePoint(leftEdge, plusContour, plusStarts[0]);
    AppendEdgePoint(rightEdge, minusContour, minusStarts[0]);
  }

  const int first = closed ? 0 : 1;
  const int last = closed ? n - 1 : n - 2;
  for (int i = first; i <= last; ++i) {
    const int b = i == 0 ? n - 1 : i - 1;
    const bool corner = static_cast<size_t>(i) < cornerFlags.size() && cornerFlags[i] != 0;
    const Point3 turn = perpendiculars[b].Cross(perpendiculars[i]);
    if (turn.y > 0.0f) {
      // Turning towards the right: the left (plus) side is outside.
      AddStrokeJoin(i, leftEdge, b, plusStarts, plusEnds, minusStarts, minusEnds, plusContour,
                    minusContour, rightEdge, points[i], h, true, corner);
    } else {
      AddStrokeJoin(i, rightEdge, b, minusStarts, minusEnds, plusStarts, plusEnds, minusContour,
                    plusContour, leftEdge, points[i], h, false, corner);
    }
  }

  if (!closed) {
    AppendEdgePoint(leftEdge, plusContour, plusEnds[n - 2]);
    AppendEdgePoint(rightEdge, minusContour, minusEnds[n - 2]);
  }

  std::reverse(minusContour.begin(), minusContour.end());
  ComputeBandBoundary(plusContour, minusContour, polygons, closed);
}

void ComputeBandBoundary(const std::vector<Point3>& firstSide,
                         const std::vector<Point3>& secondSide,
                         std::vector<std::vector<Point3>>& polygons, bool closed) {
  std::vector<Point3d> contours[2];
  ToPoints3d(contours[0], firstSide);
  ToPoints3d(contours[1], secondSide);
  Triangulator triangulator;
  if (closed) {
    triangulator.Run(contours, 2);
  } else {
    contours[0].insert(contours[0].end(), contours[1].begin(), contours[1].end());
    triangulator.Run(contours, 1);
  }
  triangulator.GetResult(polygons);
}

void ComputeContoursBoundary(const std::vector<std::vector<Point3>>& outerContours,
                             const std::vector<std::vector<Point3>>& holes,
                             std::vector<std::vector<Point3>>& polygons) {
  std::vector<std::vector<Point3d>> contours(outerContours.size() + holes.size());
  size_t k = 0;
  for (const auto& outer : outerContours) ToPoints3d(contours[k++], outer);
  for (const auto& hole : holes) {
    ToPoints3d(contours[k], hole);
    ReversePoints3d(contours[k++]);
  }
  Triangulator triangulator;
  triangulator.Run(contours.data(), static_cast<int>(contours.size()));
  triangulator.GetResult(polygons);
}

void ToPoints3d(std::vector<Point3d>& out, const std::vector<Point3>& points) {
  out.clear();
  out.reserve(points.size());
  for (const Point3& p : points) out.emplace_back(p);
}
