#pragma once
// Whether two triangles in space cut or touch each other: the interval
// overlap test on the line where their planes meet, in doubles and without
// divisions. Callers filter the pairs by their boxes first.

#include "geometry/point.h"

struct Plane3d;

// Distances below this from the other triangle's plane count as on it.
inline constexpr double kTriangleTouchTolerance = 0.01;

// The interval of one triangle on the line where the planes meet, in the
// division-free form: vertex k lies alone on its side of the other plane,
// i and j are the other two; a = p[k], b = (p[i] - p[k]) * d[k],
// c = (p[j] - p[k]) * d[k], x0 = d[k] - d[i], x1 = d[k] - d[j].
struct TriangleInterval {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double x0 = 0.0;
  double x1 = 0.0;
};

// p0..p2: the vertices' coordinates on the test axis; d0..d2: their
// distances from the other plane (already snapped to 0 within the
// tolerance); d0d1 = d0 * d1, d0d2 = d0 * d2. False when all three
// distances are 0 (the triangles are coplanar).
bool ComputeTriangleInterval(double p0, double p1, double p2, double d0, double d1, double d2,
                             double d0d1, double d0d2, TriangleInterval& out);

// True when triangles u and v (three corners each, with their planes)
// intersect; touching counts. Coplanar triangles, and a triangle whose
// corners all lie within 0.01 of the other's plane, give false: there is no
// overlap test in the plane.
bool TrianglesIntersect(const Point3d u[3], const Plane3d& uPlane, const Point3d v[3],
                        const Plane3d& vPlane);
