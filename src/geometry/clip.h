#pragma once
// Clipping and splitting: clip codes and clipping of homogeneous segments
// and triangles against the view volume, clipping of point chains and
// segments against lists of planes, planes around rectangles, clipping and
// splitting of plan polygons by axis-parallel lines, trimming a polyline
// where it meets an outline, and two double-precision queries (ray against
// box, closest points of two lines).
//
// The view volume is the Direct3D one: -w <= x <= w, -w <= y <= w,
// 0 <= z <= w. A point is inside a Plane when a*x + b*y + c*z + d >= 0.

#include <vector>

#include "geometry/point.h"

struct Plane;
struct Rect2;
struct ScreenRect;
struct Vertex;

// Clip codes: one bit per plane of the view volume that a homogeneous
// point lies outside of: 1 x < -w, 2 x > w, 4 y > w, 8 y < -w, 16 z < 0,
// 32 z > w (the kClip... constants of matrix4.h).
inline constexpr int kAllClipPlanes = 63;

// The clip codes of the point limited to the planes in `mask`; the planes
// the point violates are then taken out of the mask, so the mask keeps only
// the planes the point passes.
int ClipFlagsMasked(const Point4& point, int& mask);

// Cohen-Sutherland clipping of the homogeneous segment a-b (x, y, z and w)
// against the view volume, in place. codesA and codesB are the ends' clip
// codes. False when nothing of the segment is visible; each end is clipped
// against a plane at most once.
bool ClipSegmentHomogeneous(Point4& a, Point4& b, int codesA, int codesB);

// -1 when value < -tolerance, 1 when value > tolerance, else 0.
int CompareWithin(float value, float tolerance);

// A vertex of the lightmap rasteriser in clip space: the homogeneous
// position and three attributes, all interpolated linearly by the clipper.
struct ClipSpaceVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  float attr[3] = {0.0f, 0.0f, 0.0f};

  // Component-wise arithmetic over all seven floats.
  ClipSpaceVertex Add(const ClipSpaceVertex& q) const;
  ClipSpaceVertex Subtract(const ClipSpaceVertex& q) const;
  ClipSpaceVertex Scaled(float s) const;
};

// The most vertices a clipped triangle can hold (six planes each add at
// most one vertex to the three; the pool of new vertices has the same size).
inline constexpr int kClipVertexCapacity = 16;

// Sutherland-Hodgman clipping of a triangle against the planes of the view
// volume named in `codes` (normally the OR of its corners' clip codes).
// `vertices` holds the three corner pointers on entry. Returns the number
// of vertices of the clipped polygon and sets `result` to the array that
// holds their pointers (`vertices` itself or the clipper's own array); 0
// when fewer than three vertices remain (`result` is then unchanged).
// New vertices come from a fixed pool owned by the clipper, one per thread:
// the result is valid until the thread's next call. It allocates nothing.
int ClipTriangleToFrustum(ClipSpaceVertex* (&vertices)[kClipVertexCapacity],
                          ClipSpaceVertex**& result, int codes);

// Sutherland-Hodgman clipping of an open chain of points (the last point
// is not joined back to the first) against each plane in turn, into
// `output`, which has room for `capacity` points. Without planes the chain
// is copied. Returns the number of points written; 0 when fewer than two
// remain after a plane, or when the result would not fit in `capacity`.
int ClipPolygonByPlaneList(const Point3* points, int count, Point3* output, int capacity,
                           const Plane* planes, int planeCount);

// The same on a vector, in place. False, with the vector emptied, when
// fewer than two points remain.
bool ClipPolygonToPlanes(std::vector<Point3>& points, const Plane* planes, int planeCount);

// Sutherland-Hodgman clipping of a closed polygon (the last point joins
// the first) by each plane in turn, keeping the part inside all of them;
// a point on a plane (value 0) is inside. True with the list replaced by
// the clipped polygon (unchanged, same points in the same order, when it
// lies inside every plane; without planes it is kept as it is). False,
// with the list emptied, when fewer than three points were given or
// remain after a plane.
bool ClipPolygonByPlanes(std::vector<Point3>& points, const Plane* planes, int planeCount);

// Clips the segment a-b in place to the region inside every plane; ends
// within 0.00001 of a plane count as on it. False when nothing is left, or
// when the segment only touches a plane from outside. `cut`, when given,
// tells whether an end was moved.
bool ClipSegmentByPlanes(Point3& a, Point3& b, const Plane* planes, int planeCount,
                         bool* cut = nullptr);

// Four vertical planes that keep inset <= x <= width - inset and
// inset <= z <= height - inset, width and height being those of the integer
// rectangle (measured from its own corner; a negative inset widens it).
// Order: z max, z min, x min, x max.
void MakeRectClipPlanes(const ScreenRect& rectangle, float inset, Plane planes[4]);

// Four vertical planes around the plan rectangle between the corners (the
// Point2 y stands for the scene z). Order: z max, z min, x min, x max.
void MakeBoxClipPlanes(const Point2& minimum, const Point2& maximum, Plane planes[4]);

// Keeps the part of the closed plan polygon on one side of the line
// coordinate[axis] = value (axis 0 = x, 1 = y): keepSide 1 keeps the greater
// side, -1 the lesser. Points within 0.00001 of the line count as on it.
// The output is cleared first and stays empty when no point lies strictly
// on the kept side.
void ClipPolygon2DByAxis(const std::vector<Point2>& input, std::vector<Point2>& output, int axis,
                         float value, int keepSide);

// Clips the plan polygon in place to the rectangle; empties it when fewer
// than three points remain.
void ClipPolygon2DToRect(std::vector<Point2>& polygon, const Rect2& rectangle);

// Splits a closed polygon of mesh vertices by the plane
// position[axis] = value (axis 0, 1, 2 = x, y, z) into the part above
// (greater coordinate) and the part below. Vertices within 0.00001 of the
// plane count as on it and go to the side the walk around the polygon is
// on; crossings are interpolated over all eight floats. Both outputs are
// cleared first and stay empty when every vertex lies on the plane.
void SplitPolygonByAxis(const std::vector<Vertex>& polygon, std::vector<Vertex>& above,
                        std::vector<Vertex>& below, int axis, float value);

// Splits a closed polygon of mesh vertices into its parts on the negative
// and the positive side of a line or plane, from each vertex's distance
// and side (-1, 0 on it, 1), appending to the lists given (a null list
// drops its part). The walk starts after the first vertex off the line and
// ends on it; vertices on the line go to the side the walk is on, and
// where the walk changes side it adds the crossing (interpolated over all
// eight floats, or the on-line vertex before the change) to both parts.
// Nothing is appended when every vertex lies on the line.
void SplitVertexPolygonBySides(const Vertex* polygon, int count, const float* distances,
                               const signed char* sides, std::vector<Vertex>* negative,
                               std::vector<Vertex>* positive);

// The polyline up to its first meeting, in plan, with the closed outline
// (segments closer than 0.1). A copy of the polyline when either has fewer
// than two points. The output's previous content is replaced.
void TrimPolylineAtPolyline(const std::vector<Point3>& polyline,
                            const std::vector<Point3>& outline, std::vector<Point3>& output);

// Appends a copy of the vertex (which may itself lie in the list) and
// returns its index.
int AppendVertex(std::vector<Vertex>& list, const Vertex& vertex);

// The ray origin + t*direction against the axis-aligned box between minimum
// and maximum (Woo's test): true when it hits at 0.00001 <= t < maxLength
// (t in multiples of the direction). A ray starting inside hits at its
// origin. The hit point is written when `hit` is given.
bool RayHitsBox(const Point3d& minimum, const Point3d& maximum, const Point3d& origin,
                const Point3d& direction, double maxLength, Point3d* hit = nullptr);

// The closest points pa on the line p1-p2 and pb on the line p3-p4, with
// their parameters (pa = p1 + mua*(p2 - p1)). With clamp each parameter is
// clamped into [0, 1] on its own. False for a degenerate or parallel pair,
// with nothing written.
bool ClosestPointsOfLines(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                          const Point3d& p4, Point3d& pa, Point3d& pb, double* mua, double* mub,
                          bool clamp);

// The distance of two points in plan (x and z only).
float PlanDistance(const Point3& a, const Point3& b);

// Component-wise arithmetic of mesh vertices over all eight floats (normals
// are not renormalised), and a + (b - a)*t.
Vertex AddVertices(const Vertex& a, const Vertex& b);
Vertex SubtractVertices(const Vertex& a, const Vertex& b);
Vertex ScaleVertex(const Vertex& a, float s);
Vertex InterpolateVertex(const Vertex& a, const Vertex& b, float t);
