/*
 * Answers geometric questions for picking and plan work: where a ray meets triangles, meshes and
 * boxes, which plane or normal a set of points has, where planes and segments meet or come
 * closest, and how points lie to polygons. The functions keep no state between calls; results go
 * out through references and through optional pointers that may be null. Larger queries rest on
 * small ones: the mesh test runs the triangle test, the polygon queries run the segment ones, and
 * the smallest rectangle starts from the convex hull. Plan queries read x and z and ignore height.
 */
#include "geometry/queries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/box.h"
#include "geometry/plane.h"

namespace {

// An absolute tolerance, not scaled to the input. Its effect depends on what it is compared with:
// against a squared length it means a length of about 0.0032, against a determinant it grows
// stricter as the vectors get shorter.
constexpr float kEpsilon = 0.00001f;

// The cross product, inline for the inner loops of picking.
inline Point3 CrossOf(const Point3& a, const Point3& b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - a.x * b.z, b.y * a.x - b.x * a.y};
}

inline float Coord(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The Newell normal of a closed polygon, not normalised.
Point3 NewellNormal(const Point3* points, size_t count) {
  // Summing over every edge lets concave corners and collinear points do no harm. The length of
  // the sum is twice the polygon's area: the unit square (0,0,0), (1,0,0), (1,0,1), (0,0,1) gives
  // (0, -2, 0).
  Point3 n;
  for (size_t i = 0; i < count; ++i) {
    const Point3& p = points[i];
    const Point3& q = points[(i + 1) % count];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  return n;
}

// Part of the quick rejection of two segments: true when, on one axis, the
// truncated extents of the segments p1-p2 and p3-p4 do not overlap. The
// truncation is done in float so that far coordinates cannot overflow.
bool ExtentsApart(float p1, float p2, float p3, float p4) {
  // Truncation keeps the order of values, so extents that overlap are never reported apart. The
  // reverse can happen: 0.2 to 0.7 and 0.8 to 3 both start at 0 after truncation and pass, and the
  // exact test must decide.
  float lo = std::trunc(p1);
  float hi = std::trunc(p2);
  if (p2 - p1 < 0.0f) std::swap(lo, hi);
  if (p3 - p4 > 0.0f) return hi < std::trunc(p4) || std::trunc(p3) < lo;
  return hi < std::trunc(p3) || std::trunc(p4) < lo;
}

// Whether the segments (ax1, ay1)-(ax2, ay2) and (bx3, by3)-(bx4, by4)
// cross. With f > 0.00001 the crossing parameters must lie in
// [alphaLow, f] and [betaLow, f]; otherwise in [f, upper].
bool SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                   float alphaLow, float betaLow, float upper) {
  if (ExtentsApart(x1, x2, x3, x4) || ExtentsApart(y1, y2, y3, y4)) return false;
  const float ax = x2 - x1;
  const float ay = y2 - y1;
  const float bx = x3 - x4;
  const float by = y3 - y4;
  const float cx = x1 - x3;
  const float cy = y1 - y3;
  // alpha / f and beta / f are the positions of the crossing along the first and the second
  // segment. They are compared undivided, so no division by a vanishing f can occur. For
  // (0,0)-(2,2) and (0,2)-(2,0), f is -8 and alpha and beta are -4, so both segments cross at
  // their middle.
  const float f = ay * bx - ax * by;
  const float alpha = by * cx - bx * cy;
  const float beta = ax * cy - ay * cx;
  if (f > kEpsilon) {
    if (alpha < alphaLow || alpha > f) return false;
    if (beta < betaLow || beta > f) return false;
  } else {
    if (alpha < f || alpha > upper) return false;
    if (beta < f || beta > upper) return false;
  }
  // Parallel and collinear pairs have f near zero and reach this line through the second branch;
  // they never count as crossing, even when they overlap.
  return std::fabs(f) >= kEpsilon;
}

// The crossing test shared by the 2-D and plan polygons; px/py read the
// two plan coordinates of a vertex.
template <typename Vertex2, typename GetX, typename GetY>
bool CrossingTest(const std::vector<Vertex2>& polygon, float tx, float ty, GetX px, GetY py) {
  // Counts the edges met by a ray from the point towards larger x; an odd count means inside.
  // Fewer than three vertices enclose nothing.
  const size_t n = polygon.size();
  if (n < 3) return false;
  bool inside = false;
  float x0 = px(polygon[n - 1]);
  float y0 = py(polygon[n - 1]);
  // A vertex level with the point counts as above it. This one-sided rule makes a ray through a
  // vertex see each adjoining edge consistently, so the vertex is not counted twice where the
  // outline passes through.
  bool above0 = y0 >= ty;
  for (size_t i = 0; i < n; ++i) {
    const float x1 = px(polygon[i]);
    const float y1 = py(polygon[i]);
    const bool above1 = y1 >= ty;
    if (above0 != above1) {
      // When both ends lie on the same side of the point in x, the answer needs no division.
      // Otherwise the crossing is interpolated; y0 and y1 differ here because one end is above and
      // the other is not. The edge (0,0)-(4,4) at ty = 2 gives x = 2.
      const bool right0 = x0 >= tx;
      if (right0 == (x1 >= tx)) {
        if (right0) inside = !inside;
      } else if (x1 - (y1 - ty) * (x0 - x1) / (y0 - y1) >= tx) {
        inside = !inside;
      }
    }
    x0 = x1;
    y0 = y1;
    above0 = above1;
  }
  return inside;
}

// > 0 when c lies left of the line a -> b (x right, y up), 0 on it.
inline float IsLeft(const Point2& a, const Point2& b, const Point2& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

float RectArea(const Rect2& r) {
  const Point2 size = r.Size();
  return size.x * size.y;
}

}  // namespace

// ---- Rays, triangles and boxes.

bool IntersectRayTriangle(const Point3& origin, const Point3& direction, float maxDistance,
                          const Point3& a, const Point3& b, const Point3& c, Point3* hit,
                          Point2* uv) {
  // Solves for the barycentric weights u of b and v of c and the ray parameter t. u and v stay
  // multiplied by det until the hit is certain, which saves the division on a miss. t counts in
  // lengths of direction, so maxDistance is a true distance only when direction has unit length.
  // hit and uv are not written on a miss.
  const Point3 e1 = b - a;
  const Point3 e2 = c - a;
  const Point3 pv = CrossOf(direction, e2);
  const float det = e1.Dot(pv);
  // det is positive only when the ray runs against the cross product of b - a and c - a, so the
  // winding of the corners decides which side can be hit.
  if (det < kEpsilon) return false;  // seen from behind, or edge-on
  const Point3 tv = origin - a;
  const float u = tv.Dot(pv);
  if (u < 0.0f || u > det) return false;
  const Point3 qv = CrossOf(tv, e1);
  const float v = direction.Dot(qv);
  if (v < 0.0f || u + v > det) return false;
  const float t = e2.Dot(qv) / det;
  if (t < 0.0f || t > maxDistance) return false;
  if (hit) *hit = origin + direction * t;
  if (uv) *uv = Point2(u / det, v / det);
  return true;
}

// The triangle is dropped first if it lies wholly beyond one side of the box. The ray is then
// tested against a copy whose corners are pushed 0.01 away from the centroid, so that a ray along
// a seam between two triangles does not slip through. hit and uv therefore belong to the enlarged
// triangle.
bool IntersectRayTrianglePadded(const Point3& origin, const Point3& direction, float maxDistance,
                                const Point3& a, const Point3& b, const Point3& c,
                                const BoundingBox& box, Point3* hit, Point2* uv) {
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = Coord(box.min, axis);
    const float hi = Coord(box.max, axis);
    const float ca = Coord(a, axis);
    const float cb = Coord(b, axis);
    const float cc = Coord(c, axis);
    if (lo > ca && lo > cb && lo > cc) return false;
    if (hi < ca && hi < cb && hi < cc) return false;
  }
  const Point3 centroid = (a + b + c) * 0.33333334f;
  const auto grow = [&centroid](const Point3& corner) {
    Point3 away = corner - centroid;
    away.Normalize();
    return corner + away * 0.01f;
  };
  return IntersectRayTriangle(origin, direction, maxDistance, grow(a), grow(b), grow(c), hit, uv);
}

// Returns the first triangle hit in index order, which need not be the nearest one. Triangles with
// an index past the vertices are skipped, and one or two left-over indices at the end are ignored.
bool IntersectRayMesh(const Point3& origin, const Point3& direction, float maxDistance,
                      std::span<const Point3> vertices, const std::vector<uint16_t>& indices,
                      Point3* hit) {
  const size_t count = vertices.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint16_t i0 = indices[i];
    const uint16_t i1 = indices[i + 1];
    const uint16_t i2 = indices[i + 2];
    if (i0 >= count || i1 >= count || i2 >= count) continue;
    if (IntersectRayTriangle(origin, direction, maxDistance, vertices[i0], vertices[i1],
                             vertices[i2], hit, nullptr)) {
      return true;
    }
  }
  return false;
}

// Cuts the stretch from 0 to length with the box's slab on each axis and returns the parameter
// where the ray enters. An origin inside gives 0 and a miss gives -1, which cannot be confused
// with an entry because t0 starts at 0 and only grows.
float WidenedBoxEntry(const BoundingBox& box, const Point3& origin, const Point3& direction,
                      float length) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  float t0 = 0.0f;
  float t1 = length;
  for (int a = 0; a < 3; ++a) {
    // The margin grows with the coordinates because float rounding does too: a side from -100 to
    // 100 seen from 300 is widened by 0.01 + 0.00001 * 500 = 0.015.
    const float margin = 0.01f + 0.00001f * (std::fabs(lo[a]) + std::fabs(hi[a]) + std::fabs(o[a]));
    const float low = lo[a] - margin;
    const float high = hi[a] + margin;
    // A ray parallel to the slab never enters or leaves it, so only the origin's place matters;
    // dividing would give infinities or NaN.
    if (d[a] == 0.0f) {
      if (o[a] < low || o[a] > high) return -1.0f;
      continue;
    }
    float tLow = (low - o[a]) / d[a];
    float tHigh = (high - o[a]) / d[a];
    if (tLow > tHigh) std::swap(tLow, tHigh);
    if (tLow > t0) t0 = tLow;
    if (tHigh < t1) t1 = tHigh;
  }
  // The tolerance keeps grazing hits: an entry at 10 and an exit at 9.9999 still pass, as the
  // allowance is about 0.0002.
  if (t0 > t1 + 0.00001f * (std::fabs(t0) + std::fabs(t1))) return -1.0f;
  // A segment that is not finite compares false everywhere and gets here.
  return std::isfinite(t0) ? t0 : 0.0f;
}

// Finds the one face through which a ray from outside can enter and checks the hit against the
// other two axes. An origin inside or on the box is itself the hit, whatever maxDistance says.
bool IntersectRayBox(const BoundingBox& box, const Point3& origin, const Point3& direction,
                     float maxDistance, Point3* hit) {
  enum Side { kLow, kHigh, kMiddle };
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  Side side[3];
  float candidate[3] = {0.0f, 0.0f, 0.0f};
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (o[i] < lo[i]) {
      side[i] = kLow;
      candidate[i] = lo[i];
      inside = false;
    } else if (o[i] > hi[i]) {
      side[i] = kHigh;
      candidate[i] = hi[i];
      inside = false;
    } else {
      side[i] = kMiddle;
    }
  }
  if (inside) {
    if (hit) *hit = origin;
    return true;
  }
  float t[3];
  for (int i = 0; i < 3; ++i) {
    // -1 marks an axis with no face to enter through: the origin is already between its sides, or
    // the ray barely moves along it.
    t[i] = (side[i] != kMiddle && std::fabs(d[i]) > kEpsilon) ? (candidate[i] - o[i]) / d[i]
                                                               : -1.0f;
  }
  // The ray is in the box only once it has passed the entry face of every axis, so the largest t
  // is the candidate. For the box 0 to 1, origin (-2, 0.5, -1) and direction (1, 0, 0.75), x gives
  // 2 and z gives 1.33; at t = 2 the point is (0, 0.5, 0.5), a hit.
  int plane = 0;
  for (int i = 1; i < 3; ++i) {
    if (t[i] > t[plane]) plane = i;
  }
  const float tHit = t[plane];
  // Written as a negation so that a NaN also counts as a miss.
  if (!(tHit >= kEpsilon) || tHit >= maxDistance) return false;
  float p[3];
  for (int i = 0; i < 3; ++i) {
    if (i == plane) {
      p[i] = candidate[i];
    } else {
      p[i] = o[i] + tHit * d[i];
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
    }
  }
  if (hit) *hit = Point3(p[0], p[1], p[2]);
  return true;
}

// Equals the cross product of q - p and r - p, normalised: (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
// IntersectRayTriangle can hit such a triangle only from the side this normal points to.
void TriangleNormal(Point3& out, const Point3& p, const Point3& q, const Point3& r) {
  out = CrossOf(r - p, p - q);
  out.Normalize();
}

// Uses the same winding as TriangleNormal. Points on the plane satisfy normal dot point + d = 0,
// the form the intersection functions below expect.
void PlaneFromPoints(Plane& out, const Point3& a, const Point3& b, const Point3& c) {
  Point3 n = CrossOf(c - a, a - b);
  n.Normalize();
  out = Plane(n.x, n.y, n.z, -n.Dot(a));
}

// The plane runs through the first point with the Newell normal, so for points not quite in one
// plane the others may lie a little off it. A null pointer or fewer than three points gives the
// all-zero plane.
void PolygonPlane(Plane& out, const Point3* points, int count) {
  if (!points || count < 3) {
    out = Plane(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  Point3 n = NewellNormal(points, static_cast<size_t>(count));
  float d = -n.Dot(points[0]);
  const float length = n.Length();
  // Normal and d are divided by the same length, which leaves the plane where it was. For a
  // polygon with almost no area both stay as summed, so the normal is not of unit length.
  if (length > kEpsilon) {
    n = Point3(n.x / length, n.y / length, n.z / length);
    d /= length;
  }
  out = Plane(n.x, n.y, n.z, d);
}

// An empty list gives straight up. One or two points cancel out to a zero vector, so a caller
// cannot count on unit length.
void PolygonNormalOf(Point3& out, const std::vector<Point3>& points) {
  if (points.empty()) {
    out = Point3(0.0f, 1.0f, 0.0f);
    return;
  }
  Point3 n = NewellNormal(points.data(), points.size());
  const float length = n.Length();
  if (length > kEpsilon) n = Point3(n.x / length, n.y / length, n.z / length);
  out = n;
}

float PolygonArea3(const std::vector<Point3>& points) {
  const size_t count = points.size();
  if (count < 3) return 0.0f;
  Point3 n;
  PolygonNormalOf(n, points);
  const float ax = std::fabs(n.x);
  const float ay = std::fabs(n.y);
  const float az = std::fabs(n.z);
  int u = 0;  // the two coordinates of the projection
  int v = 1;
  if (ax > ay && ax > az) {
    u = 1;
    v = 2;
  } else if (ay > ax && ay > az) {
    u = 0;
    v = 2;
  }
  // The shoelace sum over the two kept coordinates is twice a signed area; dropping the sign gives
  // both windings the same result.
  float sum = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const Point3& p = points[i];
    const Point3& q = points[(i + 1) % count];
    sum += Coord(p, u) * Coord(q, v) - Coord(q, u) * Coord(p, v);
  }
  return std::fabs(sum) * 0.5f;
}

// ---- Segments, lines and planes.

bool IntersectSegmentPlane(const Point3& p0, const Point3& p1, const Plane& plane, Point3* out) {
  const Point3 n = plane.Normal();
  const Point3 d = p1 - p0;
  const float den = n.Dot(d);
  // A segment parallel to the plane is refused, including one that lies in it. Touching with an
  // end counts: for the plane y = 2, a segment from y = 0 to y = 8 gives t = 0.25.
  if (std::fabs(den) < kEpsilon) return false;
  const float t = (-plane.d - n.Dot(p0)) / den;
  if (t < 0.0f || t > 1.0f) return false;
  if (out) *out = p0 + d * t;
  return true;
}

// Treats p0 and p1 as two points of an endless line, so t is not limited. On failure out is set to
// the origin, unlike in IntersectSegmentPlane, which leaves it alone.
bool IntersectLinePlane(const Point3& p0, const Point3& p1, const Plane& plane, Point3& out) {
  const Point3 n = plane.Normal();
  const Point3 d = p1 - p0;
  const float den = n.Dot(d);
  if (!(std::fabs(den) > kEpsilon)) {
    out = Point3(0.0f, 0.0f, 0.0f);
    return false;
  }
  const float t = (-plane.d - n.Dot(p0)) / den;
  out = p0 + d * t;
  return true;
}

bool IntersectPlanes(const Plane& p, const Plane& q, Point3& point, Point3& direction) {
  const Point3 np = p.Normal();
  const Point3 nq = q.Normal();
  const float a = np.Dot(np);
  const float b = nq.Dot(nq);
  const float c = np.Dot(nq);
  // This is the squared length of the cross product of the normals, so it vanishes for parallel
  // planes. With unit normals, planes less than about 0.18 degrees apart are refused.
  const float det = a * b - c * c;
  if (std::fabs(det) < kEpsilon) return false;
  const float kp = (b * -p.d - c * -q.d) / det;
  const float kq = (a * -q.d - c * -p.d) / det;
  // A combination of the two normals alone has no part along the line, which makes it the point of
  // the line nearest the origin. The planes y = 2 and x = 3 give (3, 2, 0).
  point = np * kp + nq * kq;
  direction = CrossOf(np, nq);
  direction.Normalize();
  return true;
}

void ClosestPointOnSegment(Point3& out, const Point3& p, const Point3& a, const Point3& b,
                           float* t) {
  const Point3d pa = Point3d(p) - Point3d(a);
  const Point3d d = Point3d(b) - Point3d(a);
  const double lengthSquared = d.Dot(d);
  if (std::fabs(lengthSquared) > kEpsilon) {
    double s = pa.Dot(d) / lengthSquared;
    // The parameter is stored before clamping, so it can lie outside 0 to 1 and tells how far
    // beyond an end the point projects. DistanceToLine depends on this.
    if (t) *t = static_cast<float>(s);
    s = std::clamp(s, 0.0, 1.0);
    out = (Point3d(a) + d * s).ToPoint3();
  } else {
    // A segment shorter than about 0.0032 is treated as the single point a.
    if (t) *t = 0.0f;
    out = a;
  }
}

void ClosestPointOnSegment2(Point2& out, const Point2& p, const Point2& a, const Point2& b,
                            float* t) {
  const Point2 d = b - a;
  const float lengthSquared = d.Dot(d);
  if (std::fabs(lengthSquared) > kEpsilon) {
    float s = (p - a).Dot(d) / lengthSquared;
    if (t) *t = s;
    s = std::clamp(s, 0.0f, 1.0f);
    out = a + d * s;
  } else {
    if (t) *t = 0.0f;
    out = a;
  }
}

// Finds the parameters at which the joining line is square to both directions. Without clamp the
// points lie on the endless lines, and the caller must judge ta and tb itself, as ProbeHits does.
// On false, for a tiny segment or near-parallel ones, no output is written. (0,0,0)-(4,0,0) and
// (1,-1,0)-(1,1,0) give 0.25 and 0.5.
bool ClosestPointsOfSegments(const Point3& p1, const Point3& p2, const Point3& p3,
                             const Point3& p4, Point3& pa, Point3& pb, float* ta, float* tb,
                             bool clamp) {
  const auto tiny = [](const Point3& v) {
    return std::fabs(v.x) < kEpsilon && std::fabs(v.y) < kEpsilon && std::fabs(v.z) < kEpsilon;
  };
  const Point3 p43 = p4 - p3;
  const Point3 p21 = p2 - p1;
  if (tiny(p43) || tiny(p21)) return false;
  const Point3 p13 = p1 - p3;
  const float d1343 = p13.Dot(p43);
  const float d4321 = p43.Dot(p21);
  const float d1321 = p13.Dot(p21);
  const float d4343 = p43.Dot(p43);
  const float d2121 = p21.Dot(p21);
  const float den = d2121 * d4343 - d4321 * d4321;
  if (std::fabs(den) < kEpsilon) return false;
  float mua = (d1343 * d4321 - d1321 * d4343) / den;
  float mub = (d1343 + d4321 * mua) / d4343;
  if (clamp) {
    // Each parameter is clamped on its own and mub is not worked out again for the clamped mua, so
    // the result need not be the closest pair once an end is reached.
    mua = std::clamp(mua, 0.0f, 1.0f);
    mub = std::clamp(mub, 0.0f, 1.0f);
  }
  pa = p1 + p21 * mua;
  pb = p3 + p43 * mub;
  if (ta) *ta = mua;
  if (tb) *tb = mub;
  return true;
}

bool ClosestPointsOfSegments2(const Point2& p1, const Point2& p2, const Point2& p3,
                              const Point2& p4, Point2& pa, Point2& pb, float* ta, float* tb,
                              bool clamp) {
  // The plane case is the spatial one with z = 0: the zero terms change
  // no sum, so the results are the same to the bit.
  Point3 a;
  Point3 b;
  if (!ClosestPointsOfSegments(Point3(p1.x, p1.y, 0.0f), Point3(p2.x, p2.y, 0.0f),
                               Point3(p3.x, p3.y, 0.0f), Point3(p4.x, p4.y, 0.0f), a, b, ta, tb,
                               clamp)) {
    return false;
  }
  pa = Point2(a.x, a.y);
  pb = Point2(b.x, b.y);
  return true;
}

float DistanceToLine(const Point3& p, const Point3& a, const Point3& b) {
  Point3 nearest;
  float t = 0.0f;
  ClosestPointOnSegment(nearest, p, a, b, &t);
  // Goes back to the unclamped t to measure to the endless line: for p = (5,3,0) and the segment
  // (0,0,0)-(1,0,0) the result is 3, not the 5 to the nearer end. If a and b nearly coincide, it
  // is the distance to a.
  return (p - (a + (b - a) * t)).Length();
}

bool SegmentsIntersect2(const Point2& p1, const Point2& p2, const Point2& p3, const Point2& p4) {
  return SegmentsCross(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, kEpsilon, -kEpsilon,
                       kEpsilon);
}

bool SegmentsIntersectPlan(const Point3& p1, const Point3& p2, const Point3& p3,
                           const Point3& p4) {
  // With all bounds at zero, segments that only touch at an end count as crossing.
  return SegmentsCross(p1.x, p1.z, p2.x, p2.z, p3.x, p3.z, p4.x, p4.z, 0.0f, 0.0f, 0.0f);
}

// In plan, 1 or -1 for the side to which the path p, q, r bends at q. From (0,0,0) over (1,0,0),
// going on to (1,0,1) gives 1 and to (1,0,-1) gives -1. A straight path also gives 1.
int TurnDirectionAt(const Point3& p, const Point3& q, const Point3& r) {
  Point3 a(r.x - q.x, 0.0f, r.z - q.z);
  Point3 b(p.x - q.x, 0.0f, p.z - q.z);
  a.Normalize();
  b.Normalize();
  return CrossOf(a, b).y > 0.0f ? -1 : 1;
}

// n must have unit length, or the mirrored vector comes out with the wrong size and direction.
void Reflect(Point3& out, const Point3& n, const Point3& d) { out = d - n * (2.0f * d.Dot(n)); }

// True where three regions overlap: a cone along u whose apex lies a * d behind o, a cone from o
// opening against u, and the ball of radius d around o. With u of unit length, c and b are the
// squared cosines of the half angles. Squaring loses the sign, so m and k are checked to be
// positive first, which shuts out the mirrored cones; p equal to o is outside.
bool IsInsideDoubleCone(const Point3& o, const Point3& u, float a, float b, float c,
                        const Point3& p, float d) {
  const Point3 apex = o - u * (a * d);
  const Point3 w = p - apex;
  const float m = u.Dot(w);
  if (!(m > 0.0f) || c * w.Dot(w) > m * m) return false;
  const Point3 q = p - o;
  const float k = -u.Dot(q);
  const float qq = q.Dot(q);
  if (!(k > 0.0f) || b * qq > k * k) return false;
  return qq < d * d;
}

// ---- Plan polygons.

bool IsPointInPolygon2(const std::vector<Point2>& polygon, const Point2& point) {
  return CrossingTest(
      polygon, point.x, point.y, [](const Point2& v) { return v.x; },
      [](const Point2& v) { return v.y; });
}

bool IsPointInPlanPolygon(const std::vector<Point3>& polygon, const Point2& point) {
  // The point's y is compared with the polygon's z.
  return CrossingTest(
      polygon, point.x, point.y, [](const Point3& v) { return v.x; },
      [](const Point3& v) { return v.z; });
}

// With no segment to test, or none nearer than the far limit, out is the point itself, segment is
// -1 and distance is that limit. t is unclamped, as ClosestPointOnSegment2 gives it.
void NearestPointOnPolygon2(Point2& out, const Point2& point, const std::vector<Point2>& polygon,
                            bool closed, float* distance, int* segment, float* t) {
  const size_t n = polygon.size();
  const size_t segments = n == 0 ? 0 : (closed ? n : n - 1);
  float best = kFarDistanceSquared;
  int bestSegment = -1;
  float bestT = 0.0f;
  out = point;
  for (size_t i = 0; i < segments; ++i) {
    Point2 q;
    float s = 0.0f;
    ClosestPointOnSegment2(q, point, polygon[i], polygon[(i + 1) % n], &s);
    const float d2 = Point2::DistanceSquared(point, q);
    // The strict comparison keeps the earlier segment on a tie, so a point nearest to a shared
    // corner is normally reported with the lower index.
    if (d2 < best) {
      best = d2;
      out = q;
      bestSegment = static_cast<int>(i);
      bestT = s;
    }
  }
  if (distance) *distance = std::sqrt(best);
  if (segment) *segment = bestSegment;
  if (t) *t = bestT;
}

// Collects the crossings in order from p0 to p1. A segment through a corner can yield the same
// point twice, once for each edge there, and an edge parallel to the segment yields none.
void IntersectSegmentWithPolygon2(const Point2& p0, const Point2& p1,
                                  const std::vector<Point2>& polygon, std::vector<Point2>& out,
                                  const std::vector<uint8_t>* skipEdges) {
  out.clear();
  const float length = Point2::Distance(p0, p1);
  const size_t n = polygon.size();
  if (!(length >= kEpsilon) || n < 3) return;
  struct Crossing {
    Point2 point;
    float ratio;
  };
  std::vector<Crossing> crossings;
  for (size_t i = 0; i < n; ++i) {
    if (skipEdges && i < skipEdges->size() && (*skipEdges)[i] == 1) continue;
    Point2 pa;
    Point2 pb;
    // Clamping keeps both points on their segments, and a gap below about 0.0032 counts as a
    // crossing, so an edge end that just misses is still found.
    if (ClosestPointsOfSegments2(p0, p1, polygon[i], polygon[(i + 1) % n], pa, pb, nullptr,
                                 nullptr, true) &&
        Point2::DistanceSquared(pa, pb) < kEpsilon) {
      crossings.push_back({pa, Point2::Distance(p0, pa) / length});
    }
  }
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.ratio < b.ratio; });
  out.reserve(crossings.size());
  for (const Crossing& c : crossings) out.push_back(c.point);
}

// Builds the hull as a lower and an upper chain, counterclockwise with y up and without collinear
// points. With more than two usable points the first one is repeated at the end; with one or two
// the points are returned as they are, not closed.
void ConvexHull2(const Point2* points, int count, std::vector<Point2>& out) {
  out.clear();
  if (!points || count <= 0) return;
  if (count <= 2) {
    out.assign(points, points + count);
    return;
  }
  // The chain needs the points in x order, then y. The order is exact (a
  // comparison with a tolerance is not transitive and cannot sort); points
  // that are not finite have no place in it and are left out.
  std::vector<Point2> p;
  p.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) p.push_back(points[i]);
  }
  if (p.size() <= 2) {
    out = p;
    return;
  }
  std::stable_sort(p.begin(), p.end(), [](const Point2& a, const Point2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  const int n = static_cast<int>(p.size());
  // minmin and minmax are the lowest and highest points at the smallest x, maxmin and maxmax those
  // at the largest. Sorted (0,0), (0,2), (1,1), (2,0), (2,2) gives 0, 1, 3 and 4.
  const int minmin = 0;
  int i = 1;
  while (i < n && p[i].x == p[0].x) ++i;
  const int minmax = i - 1;
  if (minmax == n - 1) {  // all in one vertical line
    out.push_back(p[minmin]);
    if (p[minmax].y != p[minmin].y) out.push_back(p[minmax]);
    out.push_back(p[minmin]);
    return;
  }
  const int maxmax = n - 1;
  i = n - 2;
  while (i >= 0 && p[i].x == p[maxmax].x) --i;
  const int maxmin = i + 1;

  // The lower chain, from the first point to the lowest of the last x.
  out.push_back(p[minmin]);
  for (i = minmax + 1; i <= maxmin; ++i) {
    // A point on or above the line between the chain's ends cannot belong to the lower chain, so
    // it is skipped early.
    if (i < maxmin && IsLeft(p[minmin], p[maxmin], p[i]) >= 0.0f) continue;
    while (out.size() >= 2 && IsLeft(out[out.size() - 2], out.back(), p[i]) <= 0.0f) {
      out.pop_back();
    }
    out.push_back(p[i]);
  }
  // The upper chain, back from the highest of the last x.
  if (maxmax != maxmin) out.push_back(p[maxmax]);
  // The place of p[maxmax] in the output. The upper chain never pops back past it, which protects
  // the finished lower chain.
  const size_t bottom = out.size() - 1;
  for (i = maxmin - 1; i >= minmax; --i) {
    if (i > minmax && IsLeft(p[maxmax], p[minmax], p[i]) >= 0.0f) continue;
    while (out.size() - 1 > bottom && IsLeft(out[out.size() - 2], out.back(), p[i]) <= 0.0f) {
      out.pop_back();
    }
    out.push_back(p[i]);
  }
  // Closes the outline. When only one point has the smallest x, the loop above has already ended
  // on it.
  if (minmax != minmin) out.push_back(p[minmin]);
}

// Returns the turning angle in radians; rect is the bounding box of the points after that turn, so
// it is not in the caller's frame. Without hull points the angle is 0 and rect is left untouched.
float MinimumAreaRectangle(const Point2* points, int count, Rect2* rect) {
  std::vector<Point2> hull;
  ConvexHull2(points, count, hull);
  if (hull.empty()) return 0.0f;
  Rect2 bestRect;
  bestRect.ExtendByPoints(hull);
  float bestArea = RectArea(bestRect);
  float bestAngle = 0.0f;
  std::vector<Point2> turned;
  const auto tryAngle = [&](float angle) {
    // Each try turns a fresh copy of the hull, so rounding does not build up from one angle to the
    // next.
    turned = hull;
    RotatePoints2(turned.data(), static_cast<int>(turned.size()), angle);
    Rect2 bounds;
    bounds.ExtendByPoints(turned);
    const float area = RectArea(bounds);
    if (!(area < bestArea)) return false;
    bestArea = area;
    bestAngle = angle;
    bestRect = bounds;
    return true;
  };
  // A local search: from the best angle so far, steps of a third of s
  // forward while they improve; after the first failure, steps backward
  // until the next one. s starts at 60 degrees and halves down to 0.01.
  for (float step = 1.0471976f; step > 0.01f; step *= 0.5f) {
    const float h = step * 0.33333334f;
    bool failed = false;
    // bestAngle moves with each success, so the strides add up: with h at 20 degrees, unbroken
    // improvement from 0 tries 20, 60, 120 and 200 degrees.
    for (int k = 1; k <= 4 && !failed; ++k) failed = !tryAngle(bestAngle + h * k);
    if (!failed) continue;
    for (int k = 1; k <= 4; ++k) {
      if (!tryAngle(bestAngle - h * k)) break;
    }
  }
  if (rect) *rect = bestRect;
  return bestAngle;
}

void ClosestPointsOfRayAndSegment(const Point3& r0, const Point3& r1, const Point3& a,
                                  const Point3& b, Point3& onRay, Point3& onSegment) {
  if (!ClosestPointsOfSegments(r0, r1, a, b, onRay, onSegment, nullptr, nullptr, true)) {
    // For parallel or very short input, a and its nearest point on the ray are a good enough
    // start, since the projections below refine the pair.
    onSegment = a;
    ClosestPointOnSegment(onRay, a, r0, r1);
  }
  // Clamping each parameter on its own can leave the pair apart when an end
  // is reached; projecting each way once more settles it on the true pair.
  ClosestPointOnSegment(onSegment, onRay, a, b);
  // Ray (0,0,0)-(1,0,0) and segment (3,0,0)-(0,3,0) clamp to (1,0,0) and (3,0,0), 2 apart; the
  // first projection moves the second point to (2,1,0), 1.41 away, and this one confirms (1,0,0).
  ClosestPointOnSegment(onRay, onSegment, r0, r1);
}
