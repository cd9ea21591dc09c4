#pragma once
// Measures, walks, simplification and per-vertex directions of polylines.
//
// A polyline is a list of Point3, open or closed by a flag passed with it
// (the closing segment runs from the last point to the first). "Plan"
// means measured on x and z only. Flag lists hold one byte per point
// (non-zero = set), index lists 32-bit signed integers, value lists floats.
// Two points closer than 0.1 (squared distance below 0.01) count as one.
//
// The simplifiers can report what they removed: each entry of a removed-
// index list is the position the point had when it was removed, in order of
// removal, so erasing the listed indices in order from any parallel
// per-point array keeps it in step. Every simplifier clears that list
// first. A locked list (one byte per point) marks points that are never
// removed; an entry missing from a short locked list counts as unlocked.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

struct Matrix4;

// The ground under a plan position, as the builders of curves drape their
// points: the height of the paving or other surface there (the scene's
// surface height in paving mode). The scene layer provides it.
class SurfaceContext {
 public:
  virtual ~SurfaceContext() = default;
  // The surface height under p's x and z (0 where there is none).
  virtual float SurfaceHeight(const Point3& p) const = 0;
};

// ---- Measures and walks.

// The sum of the segment lengths, with the closing segment when closed.
float PolylineLength(const Point3* points, int count, bool closed);
// The same with each segment measured in plan.
float PlanPolylineLength(const Point3* points, int count, bool closed);
float PolylineLengthOf(const std::vector<Point3>& points, bool closed);
float PlanPolylineLengthOf(const std::vector<Point3>& points, bool closed);

// The plan area of the points taken as a closed outline, either winding.
float PolylineArea(const std::vector<Point3>& points);

// The point of the polyline nearest to `query`. In plan mode the distances
// are measured in plan and the result keeps the height of its segment.
// distance receives the distance (9999999 when there is no segment), t the
// unclamped parameter along the winning segment and segment its index (-1
// and 0 when there is none). Of equally near segments the first wins.
void NearestPointOnPolyline(Point3& out, const Point3& query, const std::vector<Point3>& points,
                            bool closed, float* distance = nullptr, int* segment = nullptr,
                            float* t = nullptr, bool plan = false);

// The position 0..1 along the polyline's plan length of the point nearest
// to `query` in plan.
float NearestPolylineFraction(const Point3& query, const std::vector<Point3>& points, bool closed);

// The crossing of the segment p0-p1 with the polyline (in plan) nearest to
// p0: writes its point (y = 0) and squared plan distance from p0 and
// returns the index of the crossed segment, or -1 (distanceSquared then
// 9.999998e13).
int NearestPolylineCrossing(const Point3& p0, const Point3& p1, const std::vector<Point3>& points,
                            Point3& out, float& distanceSquared, bool closed);

// The nearest crossing of p0-p1 with any of the closed outlines.
bool NearestCrossingWithOutlines(const Point3& p0, const Point3& p1,
                                 const std::vector<std::vector<Point3>>& outlines, Point3& out,
                                 float& distanceSquared);

// Walks the polyline to the arc length `target`. segment and distance are
// the walker: the segment it stands on and the length walked to that
// segment's start; they stay between calls so that a walker advances
// incrementally, and a target behind the walker is never interpolated.
// With flags, the walk stops at every flagged point it passes (out = that
// point, segment = its index, distance = target). A closed polyline is
// walked for up to two laps; a walk falling short ends at the last point.
void AdvanceAlongPolyline(const std::vector<Point3>& points, float target, Point3& out,
                          int& segment, float& distance, bool closed,
                          const std::vector<uint8_t>* flags = nullptr);
// The same with the lengths measured in plan; a walk falling short ends at
// the first point for a negative target, else at the last.
void AdvanceAlongPolylineEx(const std::vector<Point3>& points, float target, Point3& out,
                            int& segment, float& distance, bool closed,
                            const std::vector<uint8_t>* flags = nullptr);

// A cardinal spline segment from p1 (t = 0) to p2 (t = 1). Tension 0 gives
// the Catmull-Rom tangents, tension 1 a zero tangent.
void CardinalSplinePoint(Point3& out, const Point3& p0, const Point3& p1, const Point3& p2,
                         const Point3& p3, float t, float startTension, float endTension);

// A smooth line through the points: `samples` points per segment, ends
// included (consecutive segments repeat their shared point). Points whose
// flag is set are smooth, others sharp. The matrix, when given, moves the
// points first; the surface, when given, sets each point's height.
void SplineThroughPoints(const std::vector<Point3>& points, const std::vector<int32_t>* flags,
                         std::vector<Point3>& out, bool closed, const Matrix4* matrix,
                         const SurfaceContext* surface, int samples);

// An arc about the centre in the ground plane from angle a to angle b
// (angle 0 lies on +z, pi/2 on +x), as a spline through 16 points; a full
// turn makes a closed spline. shortest takes the short way round.
void MakeArcPoints(const Point3& centre, std::vector<Point3>& out, float startAngle, float endAngle,
                   float radius, const SurfaceContext* surface, int samples, bool shortest);
void MakeCirclePoints(const Point3& centre, std::vector<Point3>& out, float radius,
                      const SurfaceContext* surface, int samples);

// The circle through o, p and q: writes its centre and returns its radius;
// 9999999 for points in one line (centre untouched).
float CircleThroughPoints(const Point3& o, const Point3& p, const Point3& q, Point3& centre);

// The lowest surface height under the points; 0 without a surface or when
// no point has one.
float LowestSurfaceHeight(const std::vector<Point3>& points, const SurfaceContext* surface);

// ---- Simplification.

// Thins the line in place: runs of points that stay within `tolerance` of
// the chord between their ends become the chord, near-duplicates go, and
// no chord reaches `maximumLength` (9999999 or more: no limit). Locked
// points stay and their bytes are erased in step with removed points.
void SimplifyPolyline(std::vector<Point3>& points, bool closed, std::vector<int32_t>* removed,
                      float tolerance, float maximumLength, std::vector<uint8_t>* locked);
void SimplifyPolyline2D(std::vector<Point2>& points, bool closed, std::vector<int32_t>* removed,
                        float tolerance, float maximumLength, std::vector<uint8_t>* locked);
// Thins two lines of the same length in step: a point goes only when it may
// go from both. Lines of different lengths are left alone.
void SimplifyPolylineEx(std::vector<Point3>& first, std::vector<Point3>& second, bool closed,
                        std::vector<int32_t>* removed, float tolerance, float maximumLength,
                        std::vector<uint8_t>* locked);

// Removes points closer than `tolerance` to their neighbour (never going
// below two points); the end of an open line stays. The locked bytes are
// only read.
void SimplifyPolylineKeepLocked(std::vector<Point3>& points, bool closed,
                                std::vector<int32_t>* removed, const std::vector<uint8_t>* locked,
                                float tolerance);

// Removes points where the line doubles back (legs meeting at less than
// about 20 degrees). The line is treated as open.
void RemovePolylineSpikes(std::vector<Point3>& points, std::vector<int32_t>* removed);

// Appends pointers to the points worth drawing: each at least 0.1 in plan
// from the previous one kept (closed: a first point repeating the last is
// dropped). The pointers stay valid while the list is unchanged.
void CollectDistinctPoints(const std::vector<Point3>& points, std::vector<const Point3*>& out,
                           bool closed);
void CollectDistinctPoints2D(const std::vector<Point2>& points, std::vector<const Point2*>& out,
                             bool closed);

// ---- Normals and corners.

// Per-vertex sideways directions in the ground plane (the mean of the
// neighbouring segments' sideways vectors). scales[i] is the factor that
// keeps both offset segments at distance widths[i] (or 1) from their
// segments; lengths[i] the length of segment i (0 at the end of an open
// line).
void ComputePolylineNormals(const std::vector<Point3>& points, const std::vector<float>* widths,
                            std::vector<Point3>& normals, std::vector<float>* scales,
                            std::vector<float>* lengths, bool closed);

// Per-vertex mitre vectors in plan (the scale capped at 32) and turning
// angles in radians (0 straight on, pi turning back). Fewer than two points
// give no mitres.
void ComputeCornerMitres(const std::vector<Point3>& points, std::vector<Point3>& mitres,
                         bool closed, std::vector<float>* angles = nullptr);

// flags[i] = 1 where the line turns by more than the threshold (radians).
// A line of fewer than two points gets its flags all clear.
void MarkSharpCorners(const std::vector<Point3>& points, std::vector<uint8_t>& flags,
                      float threshold, bool closed, std::vector<Point3>* mitres = nullptr);

// For a polyline of flags.size() points: the marks are resized to that
// count (existing marks stay) and every point whose flag (zero or not)
// differs from the preceding point's is marked 1; cyclically for a closed
// polyline, never point 0 of an open one. Marks are never cleared.
void MarkFlagTransitions(const std::vector<uint8_t>& flags, std::vector<uint8_t>& marks,
                         bool closed);

// True when the polygon's normal points up (y > 0); true for fewer than
// two points.
bool IsPolygonFacingUp(const std::vector<Point3>& points);

// True when the line crosses itself in plan; segments that only share an
// end point do not count.
bool PolylineSelfIntersects(const std::vector<Point3>& points, bool closed);

// The closed outline of a band of varying width around an open centre line:
// the left side forward, then the right side back, with the per-point
// values alongside (the first and last value set to 0).
void SimplifyPolylineWithValues(const std::vector<Point3>& centre, const std::vector<float>& values,
                                std::vector<Point3>& outline, std::vector<float>& outlineValues,
                                const std::vector<float>& widths);

// Reverses both point lists and the flag list; on a closed line the flags
// are per segment and stay on their segments.
void ReversePolylineWithFlags(std::vector<Point3>& first, std::vector<Point3>& second,
                              std::vector<uint8_t>& flags, bool closed);

// Points at about `spacing` along the line, every vertex included, at most
// about maximumSteps of them.
void ResamplePolylineEvenly(const std::vector<Point3>& points, std::vector<Point3>& out,
                            float spacing, int maximumSteps, bool closed);

// (x, z) of every point.
void ToPlanPoints(std::vector<Point2>& out, const std::vector<Point3>& points);
