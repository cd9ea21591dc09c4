/*
 * Decides whether two triangles meet by reducing the question to one axis. TrianglesIntersect
 * measures each triangle's corners against the other's plane and gives up early when they all lie
 * on one side. ComputeTriangleInterval then describes the stretch each triangle covers on the line
 * common to both planes, and the two stretches are compared.
 */
#include "geometry/triintersect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/csgboxtree.h"

namespace {

// The distances of the corners from the plane, snapped to 0 within the
// tolerance. False when all three are off the plane on one side.
bool CornerDistances(const Point3d corners[3], const Plane3d& plane, double d[3]) {
  for (int i = 0; i < 3; ++i) {
    d[i] = plane.SignedDistance(corners[i]);
    if (std::fabs(d[i]) < kTriangleTouchTolerance) d[i] = 0.0;
  }
  // A corner on the plane makes a product 0, so distances 0, 2, 3 pass and a mere touch is still
  // examined.
  return !(d[0] * d[1] > 0.0 && d[0] * d[2] > 0.0);
}

double OnAxis(const Point3d& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// The ends are a + b / x0 and a + c / x1. With pk = 2, pi = 6, dk = 1 and di = -1, b is 4 and x0
// is 2, so that edge crosses at 4.
void SetInterval(double pk, double pi, double pj, double dk, double di, double dj,
                 TriangleInterval& out) {
  out.a = pk;
  out.b = (pi - pk) * dk;
  out.c = (pj - pk) * dk;
  out.x0 = dk - di;
  out.x1 = dk - dj;
}

}  // namespace

bool ComputeTriangleInterval(double p0, double p1, double p2, double d0, double d1, double d2,
                             double d0d1, double d0d2, TriangleInterval& out) {
  if (d0d1 > 0.0) {
    SetInterval(p2, p0, p1, d2, d0, d1, out);
  } else if (d0d2 > 0.0) {
    SetInterval(p1, p0, p2, d1, d0, d2, out);
  } else if (d1 * d2 > 0.0 || d0 != 0.0) {
    // Corner 0 stands alone here, either off the plane or on it with the other two sharing a side.
    SetInterval(p0, p1, p2, d0, d1, d2, out);
  } else if (d1 != 0.0) {
    SetInterval(p1, p0, p2, d1, d0, d2, out);
  } else if (d2 != 0.0) {
    SetInterval(p2, p0, p1, d2, d0, d1, out);
  } else {
    return false;
  }
  return true;
}

bool TrianglesIntersect(const Point3d u[3], const Plane3d& uPlane, const Point3d v[3],
                        const Plane3d& vPlane) {
  double du[3];
  if (!CornerDistances(u, vPlane, du)) return false;
  double dv[3];
  if (!CornerDistances(v, uPlane, dv)) return false;

  const Point3d line = uPlane.normal.Cross(vPlane.normal);
  const double ax = std::fabs(line.x);
  const double ay = std::fabs(line.y);
  const double az = std::fabs(line.z);
  // The largest component of the direction keeps the projected line from shrinking towards a
  // point.
  int axis = ay > ax ? 1 : 0;
  if (az > ax && az > ay) axis = 2;

  TriangleInterval vi;
  if (!ComputeTriangleInterval(OnAxis(v[0], axis), OnAxis(v[1], axis), OnAxis(v[2], axis), dv[0],
                               dv[1], dv[2], dv[0] * dv[1], dv[0] * dv[2], vi)) {
    return false;
  }
  TriangleInterval ui;
  if (!ComputeTriangleInterval(OnAxis(u[0], axis), OnAxis(u[1], axis), OnAxis(u[2], axis), du[0],
                               du[1], du[2], du[0] * du[1], du[0] * du[2], ui)) {
    return false;
  }

  // The lone corner makes x0 and x1 agree in sign, so xx and yy are positive, and multiplying all
  // four ends by xxyy removes the fractions without changing their order.
  const double xx = vi.x0 * vi.x1;
  const double yy = ui.x0 * ui.x1;
  const double xxyy = xx * yy;
  double v0 = vi.a * xxyy + vi.b * vi.x1 * yy;
  double v1 = vi.a * xxyy + vi.c * vi.x0 * yy;
  double u0 = ui.a * xxyy + ui.b * xx * ui.x1;
  double u1 = ui.a * xxyy + ui.c * xx * ui.x0;
  if (v0 > v1) std::swap(v0, v1);
  if (u0 > u1) std::swap(u0, u1);
  return v1 >= u0 && v0 <= u1;
}
