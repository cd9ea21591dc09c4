// Arcs, ellipses and corner fillets as Bezier curve points.

#include "geometry/arccurves.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/queries.h"

namespace {

// Handle length as a fraction of the way to the tangents' crossing: the
// quarter-circle value, and the value for steps below 67 degrees.
constexpr float kQuarterArcFactor = 0.5522848f;
constexpr float kSmallArcFactor = 0.6351275f;
constexpr float kSmallArcStep = 1.1693705f;
constexpr float kQuarterTurn = kPi / 4.0f;
constexpr float kMinimumFilletRadius = 0.01f;
// Automatic point counts are kept within this (a span of 1,250 turns).
constexpr double kMaximumArcPoints = 10001.0;

// Angle 0 points along +z, and the point keeps the height of the centre, since the turn is about
// the vertical axis.
Point3 PointOnCircle(const Point3& centre, float radius, float angle) {
  return centre + Point3::Transform(Point3(0.0f, 0.0f, radius), Matrix4::RotationY(angle));
}

CurvePoint CornerPointAt(const Point3& p) { return CurvePoint(p, p, p, kPointBezierCorner); }

Point3 PerpendicularXZOf(const Point3& v) {
  Point3 out;
  v.PerpendicularXZ(out);
  return out;
}

}  // namespace

void MakeArcCurve(const Point3& centre, float radius, float startAngle, float endAngle,
                  std::vector<CurvePoint>& points, int count) {
  points.clear();
  points.push_back(CornerPointAt(PointOnCircle(centre, radius, startAngle)));

  const float span = endAngle - startAngle;
  int n = count;
  // A full turn holds 8 steps of 45 degrees and gives 9 points, the last on top of the first; 100
  // degrees gives trunc(2.22) = 2 steps and 3 points. A negative span gives a count of 1 or less
  // and is raised to three below.
  if (count == kArcAutomaticCount) {
    const double steps = std::trunc(static_cast<double>(span) / kQuarterTurn);
    n = 1 +
        static_cast<int>(std::isfinite(steps) ? std::clamp(steps, -1.0, kMaximumArcPoints) : 0.0);
  }
  n = std::max(n, 3);
  const float step = span / static_cast<float>(n - 1);
  // Clockwise arcs are shaped like counter-clockwise ones.
  const float factor = std::fabs(step) < kSmallArcStep ? kSmallArcFactor : kQuarterArcFactor;

  float angle = startAngle;
  for (int k = 1; k < n; ++k) {
    // The last point takes endAngle itself, so the rounding of the repeated additions cannot shift
    // the end of the arc.
    angle = k == n - 1 ? endAngle : angle + step;
    CurvePoint w = CornerPointAt(PointOnCircle(centre, radius, angle));
    // This reference into the list must not be used after a push_back, which may move the
    // elements; the handle is therefore set before w is added.
    CurvePoint& p = points.back();
    const Point3 pDirection = PerpendicularXZOf(p.position - centre) * -1.0f;
    const Point3 wDirection = PerpendicularXZOf(w.position - centre);
    Point3 crossing;
    Point3 onOther;
    if (!ClosestPointsOfSegments(p.position, p.position + pDirection, w.position,
                                 w.position + wDirection, crossing, onOther)) {
      // Parallel tangents: the arc ends here, as it stands.
      points.push_back(w);
      return;
    }
    p.outHandle = p.position + (crossing - p.position) * factor;
    w.inHandle = w.position + (crossing - w.position) * factor;
    points.push_back(w);
  }
  for (CurvePoint& p : points) p.ClassifyKind();
}

void MakeEllipseCurve(const BoundingBox& box, std::vector<CurvePoint>& points) {
  const Point3 c = box.Center();
  const float y = box.min.y;
  const Point3 sides[4] = {
      {box.min.x, y, c.z}, {c.x, y, box.max.z}, {box.max.x, y, c.z}, {c.x, y, box.min.z}};
  // corners[k] lies before side point k and corners[k + 1] after it.
  const Point3 corners[5] = {{box.min.x, y, box.min.z},
                             {box.min.x, y, box.max.z},
                             {box.max.x, y, box.max.z},
                             {box.max.x, y, box.min.z},
                             {box.min.x, y, box.min.z}};
  points.clear();
  for (int k = 0; k < 4; ++k) {
    // For a box from 0 to 10 in x and 0 to 4 in z, the first side point is (0, y, 2) and its
    // handles lie at z = 0.895 and z = 3.105.
    const Point3& p = sides[k];
    points.emplace_back(p, p + (corners[k] - p) * kQuarterArcFactor,
                        p + (corners[k + 1] - p) * kQuarterArcFactor, kPointBezier);
  }
}

bool MakeCornerFillet(const Point3& previous, const Point3& corner, const Point3& next,
                      float radius, std::vector<CurvePoint>& points, bool chamfer) {
  points.clear();
  // Written as a negated test so that a NaN radius is refused as well.
  if (!(radius >= kMinimumFilletRadius)) return false;

  Point3 p = previous;
  Point3 n = next;
  // Twice the signed plan area of the corner triangle. A positive sign swaps the legs, so that the
  // arc can be built with rising angles; the result is turned round at the end.
  const float turn = p.x * (corner.z - n.z) + corner.x * (n.z - p.z) + n.x * (p.z - corner.z);
  const bool swapped = turn > 0.0f;
  if (swapped) std::swap(p, n);

  // All the work is done in plan, so the fillet lies at height 0 whatever heights the three points
  // have.
  const Point3 c(corner.x, 0.0f, corner.z);
  Point3 u(p.x - corner.x, 0.0f, p.z - corner.z);
  Point3 v(n.x - corner.x, 0.0f, n.z - corner.z);
  // A leg of no length has no direction to round along.
  if (u.Normalize() <= kSmallLength || v.Normalize() <= kSmallLength) return false;

  const double cosine = std::clamp(static_cast<double>(u.Dot(v)), -1.0, 1.0);
  // The tangent points lie radius / tan(half the corner angle) from the corner: a right angle with
  // radius 2 gives d = 2 and a centre 2.83 along the bisector. The floor of 0.01 holds d to 100
  // radii where the legs nearly fold onto each other.
  const double t = std::max(std::tan(std::acos(cosine) / 2.0), 0.01);
  Point3 bisector = u + v;
  float d = static_cast<float>(radius / t);
  Point3 centre;
  if (bisector.Normalize() <= kSmallLength) {
    // The legs run straight on: the arc shrinks to the corner itself.
    d = 0.0f;
    centre = c + PerpendicularXZOf(u) * radius;
  } else {
    centre = c + bisector * std::sqrt(d * d + radius * radius);
  }
  const Point3 t1 = c + u * d;
  const Point3 t2 = c + v * d;

  if (chamfer) {
    points.push_back(CornerPointAt(t1));
    points.push_back(CornerPointAt(t2));
  } else {
    float a1 = AngleInGroundPlanePlus90(t1 - centre);
    const float a2 = AngleInGroundPlanePlus90(t2 - centre);
    // Lowering the start by a turn keeps the sweep positive: from 4 to -1 becomes from -2.283 to
    // -1, a sweep of 1.283.
    if (a2 < a1) a1 -= kTwoPi;
    MakeArcCurve(centre, radius, a1, a2, points, 3);
  }

  // Reversing the order also reverses the direction of travel, so the incoming and outgoing
  // handles change places.
  if (swapped) {
    std::reverse(points.begin(), points.end());
    for (CurvePoint& q : points) std::swap(q.inHandle, q.outHandle);
  }
  for (CurvePoint& q : points) q.ClassifyKind();
  return true;
}
