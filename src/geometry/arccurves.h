#pragma once
// Circular arcs, ellipses and rounded corners laid out as the Bezier points
// of a curve. Angles are in radians about the vertical axis: the point at
// angle a on a circle of radius r about c is (0, 0, r) turned by a
// (Matrix4::RotateY) and moved to c.

#include <vector>

#include "geometry/curve.h"

struct BoundingBox;
struct Point3;

// The automatic point count of MakeArcCurve.
inline constexpr int kArcAutomaticCount = 2147483647;

// Fills the list with an arc of Bezier Corner points (re-classified, so
// interior points come out smooth Bezier points) from startAngle to
// endAngle: with the automatic count one point per started 45 degrees, at
// least three points. Tangents that do not meet end the arc early.
void MakeArcCurve(const Point3& centre, float radius, float startAngle, float endAngle,
                  std::vector<CurvePoint>& points, int count = kArcAutomaticCount);

// Fills the list with the four Bezier points of the ellipse inscribed in
// the plan rectangle of the box, at the box's minimum height. The caller
// closes the curve.
void MakeEllipseCurve(const BoundingBox& box, std::vector<CurvePoint>& points);

// Rounds the plan corner previous-corner-next with an arc of the radius
// (or, with chamfer, cuts it by a straight line between the two tangent
// points), from the previous leg to the next. The list is cleared first;
// false, with the list empty, for a radius below 0.01.
bool MakeCornerFillet(const Point3& previous, const Point3& corner, const Point3& next,
                      float radius, std::vector<CurvePoint>& points, bool chamfer);
