#pragma once
// Stateless intersection, distance and containment tests on points, planes
// and boxes: rays against triangles, boxes and meshes; segments and lines
// against planes and each other; plane construction; point-in-polygon tests
// and the plan polygon tools (segment crossings, convex hull, smallest
// bounding rectangle).
//
// Required results go to references; optional outputs are pointers and a
// null pointer is skipped. Tolerances are absolute, in inches (or squared
// inches where a squared distance is compared); 0.00001 unless stated.

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/point.h"

struct BoundingBox;
struct Plane;
struct Rect2;

// ---- Rays, triangles and boxes.

// Ray against triangle (a, b, c), back faces culled: a triangle is hit only
// from the side its normal TriangleNormal(a, b, c) faces, and an edge-on
// triangle never. Hits on the edges and corners count. The hit lies at
// origin + direction * t with 0 <= t <= maxDistance (t in units of the
// direction's length). uv receives the barycentric weights of b and c.
bool IntersectRayTriangle(const Point3& origin, const Point3& direction, float maxDistance,
                          const Point3& a, const Point3& b, const Point3& c,
                          Point3* hit = nullptr, Point2* uv = nullptr);

// As IntersectRayTriangle on the triangle grown by 0.01 at each corner
// (away from its centroid), which closes the cracks between neighbouring
// triangles. Fails at once when the box lies wholly beyond the triangle on
// some axis; the triangle tree passes the box of the ray segment.
bool IntersectRayTrianglePadded(const Point3& origin, const Point3& direction, float maxDistance,
                                const Point3& a, const Point3& b, const Point3& c,
                                const BoundingBox& box, Point3* hit = nullptr,
                                Point2* uv = nullptr);

// True at the first triangle (three indices each) that IntersectRayTriangle
// accepts; a yes/no test, not a search for the nearest hit. Triangles with
// an index outside the vertex array are skipped.
bool IntersectRayMesh(const Point3& origin, const Point3& direction, float maxDistance,
                      std::span<const Point3> vertices, const std::vector<uint16_t>& indices,
                      Point3* hit = nullptr);

// Ray against box. An origin inside the box (faces included) is a hit at
// the origin. Otherwise the ray must enter at 0.00001 <= t < maxDistance.
bool IntersectRayBox(const BoundingBox& box, const Point3& origin, const Point3& direction,
                     float maxDistance, Point3* hit = nullptr);

// Where the segment origin + t * direction (0 <= t <= length) enters the
// box widened by a small margin that grows with the coordinates, so that
// rounding never turns away a hit on the box's faces: t at the entry (0 when
// the origin lies inside), or a negative value when the segment passes by.
// Meant for passing over whole meshes before their triangles are tested: a
// segment that is not finite is never passed over (it enters at 0).
float WidenedBoxEntry(const BoundingBox& box, const Point3& origin, const Point3& direction,
                      float length);

// The unit normal normalise((q - p) x (r - p)); a degenerate triangle
// leaves the short vector as it is.
void TriangleNormal(Point3& out, const Point3& p, const Point3& q, const Point3& r);

// The plane through a, b, c with the normal TriangleNormal(a, b, c).
void PlaneFromPoints(Plane& out, const Point3& a, const Point3& b, const Point3& c);

// The plane of a polygon by Newell's method, normalised when the normal is
// longer than 0.00001; (0, 0, 0, 0) for fewer than 3 points.
void PolygonPlane(Plane& out, const Point3* points, int count);

// The Newell normal of PolygonPlane; (0, 1, 0) for an empty list, (0, 0, 0)
// for one or two points.
void PolygonNormalOf(Point3& out, const std::vector<Point3>& points);

// The area of the polygon's projection onto the coordinate plane across
// its dominant normal axis (not corrected for the tilt); 0 for fewer than
// 3 points.
float PolygonArea3(const std::vector<Point3>& points);

// ---- Segments, lines and planes.

// True when the segment p0-p1 meets the plane (ends included); false when
// it runs parallel to it.
bool IntersectSegmentPlane(const Point3& p0, const Point3& p1, const Plane& plane,
                           Point3* out = nullptr);

// The point where the line through p0 and p1 meets the plane. False, with
// out = (0, 0, 0), when the line is parallel to the plane.
bool IntersectLinePlane(const Point3& p0, const Point3& p1, const Plane& plane, Point3& out);

// A point on the line where two planes meet and the line's unit direction
// normalise(nP x nQ). False when the planes are parallel.
bool IntersectPlanes(const Plane& p, const Plane& q, Point3& point, Point3& direction);

// The point of segment a-b nearest to p (computed in double precision).
// t receives the unclamped parameter along a-b; a degenerate segment gives
// a with t = 0.
void ClosestPointOnSegment(Point3& out, const Point3& p, const Point3& a, const Point3& b,
                           float* t = nullptr);
void ClosestPointOnSegment2(Point2& out, const Point2& p, const Point2& a, const Point2& b,
                            float* t = nullptr);

// The closest points pa on the line p1-p2 and pb on the line p3-p4, with
// their parameters. With clamp, ta and tb are each clamped into [0, 1] on
// their own (tb is not recomputed). False, writing nothing, for a
// degenerate or parallel pair. Callers take |pa - pb|^2 < 0.00001 to mean
// that two segments touch.
bool ClosestPointsOfSegments(const Point3& p1, const Point3& p2, const Point3& p3,
                             const Point3& p4, Point3& pa, Point3& pb, float* ta = nullptr,
                             float* tb = nullptr, bool clamp = false);
bool ClosestPointsOfSegments2(const Point2& p1, const Point2& p2, const Point2& p3,
                              const Point2& p4, Point2& pa, Point2& pb, float* ta = nullptr,
                              float* tb = nullptr, bool clamp = false);
// The closest points of the pick segment r0-r1 and the segment a-b, each on
// its segment; a parallel or degenerate pair starts from a.
void ClosestPointsOfRayAndSegment(const Point3& r0, const Point3& r1, const Point3& a,
                                  const Point3& b, Point3& onRay, Point3& onSegment);

// The distance from p to the infinite line through a and b (to a when a
// and b coincide).
float DistanceToLine(const Point3& p, const Point3& a, const Point3& b);

// True when the segments p1-p2 and p3-p4 cross; parallel segments never do.
bool SegmentsIntersect2(const Point2& p1, const Point2& p2, const Point2& p3, const Point2& p4);

// The same test in plan on the x and z of the points.
bool SegmentsIntersectPlan(const Point3& p1, const Point3& p2, const Point3& p3,
                           const Point3& p4);

// The plan turn at q on the way p -> q -> r: -1 or +1 (+1 also when the
// three are in line).
int TurnDirectionAt(const Point3& p, const Point3& q, const Point3& r);

// d - 2 (d . n) n for a unit normal n.
void Reflect(Point3& out, const Point3& n, const Point3& d);

// True when p lies in the spindle between the apex o and the apex
// A = o - u * (a * d): inside the cone from A along +u whose squared half-
// angle cosine is c, inside the cone from o along -u with squared cosine b,
// and closer to o than d.
bool IsInsideDoubleCone(const Point3& o, const Point3& u, float a, float b, float c,
                        const Point3& p, float d);

// ---- Plan polygons.

// Crossing test: true when the point is inside the polygon (fewer than 3
// vertices: false). The boundary is half-open: a point on an edge is
// classified as the points just beside it on the -x side (just below it,
// for a horizontal edge), so of two polygons sharing an edge only one holds
// the points of that edge (up to rounding on slanted edges).
bool IsPointInPolygon2(const std::vector<Point2>& polygon, const Point2& point);

// The same on the x and z of the polygon's points; point holds x and z.
bool IsPointInPlanPolygon(const std::vector<Point3>& polygon, const Point2& point);

// The nearest point to `point` on the polyline (closed: with the segment
// from the last point to the first). Of equally near candidates the first
// segment's wins. distance receives the distance, segment the index of the
// segment's first point and t the unclamped parameter along it. An empty
// polyline leaves out = point, distance about 9999999 and segment -1.
void NearestPointOnPolygon2(Point2& out, const Point2& point, const std::vector<Point2>& polygon,
                            bool closed, float* distance = nullptr, int* segment = nullptr,
                            float* t = nullptr);

// The points where the segment p0-p1 meets the edges of the closed polygon,
// ordered from p0. skipEdges, when given, holds one byte per edge (edge i
// runs from point i to i+1, the last one back to point 0); edges flagged 1
// are left out. Nothing for a segment shorter than 0.00001 or a polygon of
// fewer than 3 points.
void IntersectSegmentWithPolygon2(const Point2& p0, const Point2& p1,
                                  const std::vector<Point2>& polygon, std::vector<Point2>& out,
                                  const std::vector<uint8_t>* skipEdges = nullptr);

// The convex hull, counter-clockwise (x right, y up) from the point of least
// x (then least y), closed by repeating its first point. Two points or fewer are copied
// as they are. Points in one vertical line give the lowest, the highest
// (when different) and the lowest again.
void ConvexHull2(const Point2* points, int count, std::vector<Point2>& out);

// Searches the turn of the points' convex hull whose axis-aligned bounds
// have the smallest area. Returns that angle in radians (0 when nothing
// beats the unturned hull, and for no points); rect receives the bounds of
// the hull turned by it (RotatePoints2).
float MinimumAreaRectangle(const Point2* points, int count, Rect2* rect = nullptr);
