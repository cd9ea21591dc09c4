#pragma once
// Curve: one outline of editable control points joined by cubic Bezier
// segments, the outline every shape-based object is drawn from. A Shape
// holds one or more curves.
//
// Scene units (inches), y up; "plan" is the x-z plane. The segment from
// point i to point i+1 is the Bezier (position i, out-handle i, in-handle
// i+1, position i+1); a closed curve also joins its last point to point 0.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

class KeyValueReader;
class KeyValueWriter;
struct Matrix4;

// How a point's tangent handles are made. The property list of point kinds
// reads "Curve type,Line,Spline,Bezier,Bezier Corner" in this order.
enum PointKind : int32_t {
  // Both handles lie on the point: the segments are straight at this end.
  kPointLine = 0,
  // Handles computed from the neighbours (Curve::UpdateHandles).
  kPointSpline = 1,
  // User handles kept collinear, in opposite directions.
  kPointBezier = 2,
  // User handles, independent.
  kPointBezierCorner = 3,
};

// Number of per-point parameters. Their meaning is chosen by the owning
// object (heights, locks, corner radii, per-segment data in params[0]);
// the curve only copies, interpolates, moves and saves them.
inline constexpr int kCurvePointParams = 10;

// The first point id of a new curve.
inline constexpr int32_t kFirstCurvePointId = 1000;

// One control point; a plain value.
struct CurvePoint {
  Point3 position;
  // Tangent handle towards the previous point.
  Point3 inHandle;
  // Tangent handle towards the next point.
  Point3 outHandle;
  // Persistent point id.
  int32_t id = 0;
  // A PointKind.
  int32_t kind = kPointSpline;
  float params[kCurvePointParams] = {};

  // All zero, kind Spline.
  CurvePoint() = default;
  // Id 0, parameters zero.
  CurvePoint(const Point3& pos, const Point3& in, const Point3& out, int32_t pointKind)
      : position(pos), inHandle(in), outHandle(out), kind(pointKind) {}

  // Line: true; Spline and Bezier: false; Bezier Corner: true unless its
  // handles point in opposite directions within one degree.
  bool IsCorner() const;

  // Bezier and Bezier Corner only. Handles closer than 0.00001: when the
  // in-handle also lies within 0.01 of the position, the point becomes a
  // Line point (in-handle = out-handle). Further apart: a Bezier Corner
  // whose handles are about as long (within 0.1) and in line becomes
  // Bezier.
  void ClassifyKind();

  // Position and both handles within positionTolerance per coordinate, the
  // same id and kind, every parameter within dataTolerance.
  bool IsNear(const CurvePoint& other, float positionTolerance, float dataTolerance) const;
};

// One record per flattened sample, 12 bytes.
struct CurveSampleInfo {
  // The id of the segment's start point (or its sub-object id), or the
  // segment index; -1 on a bridge segment.
  int32_t tag = 0;
  // The Bezier parameter of the sample within its segment, 0..1.
  float t = 0.0f;
  // The start point's kind; a Bezier Corner that is not a corner is
  // reported as Bezier (2).
  int32_t kind = 0;
};
static_assert(sizeof(CurveSampleInfo) == 12, "CurveSampleInfo is a 12-byte record");

// The scene's ground under a point, for the surface modes of flattening and
// heights: 0 the point's own height, 1 the terrain, 2 paving surfaces,
// 3 walkable surfaces, 4 any object, 5 height 0. The scene registers one
// at start-up.
class SurfaceHeightSource {
 public:
  virtual ~SurfaceHeightSource() = default;
  // The surface height under p's x and z in the mode (0 where nothing is
  // hit).
  virtual float SurfaceHeight(const Point3& p, int mode) const = 0;
};

// Registers the scene's source (null: none). Without one, mode 0 and any
// unknown mode give the point's own height and the others 0.
void SetSurfaceHeightSource(const SurfaceHeightSource* source);
const SurfaceHeightSource* GetSurfaceHeightSource();
// The height under p in the mode, through the registered source.
float CurveSurfaceHeight(const Point3& p, int mode);

class Curve;
// The curve lists of shapes and booleans: each curve owned by its list.
using CurveList = std::vector<std::unique_ptr<Curve>>;

// Wanted facing for SetOrientation and friends.
inline constexpr int kFacingDown = 0;
inline constexpr int kFacingUp = 1;
inline constexpr int kFacingLeave = -1;

class Curve {
 public:
  // Control points in order.
  std::vector<CurvePoint> points;
  // The last point joins the first.
  bool closed = false;
  // Id for the next new point.
  int32_t nextId = kFirstCurvePointId;

  // Empty, open, nextId 1000.
  Curve() = default;

  int Count() const { return static_cast<int>(points.size()); }

  // Every position and both handles transformed.
  void Transform(const Matrix4& matrix);
  // The box of the positions (not the handles); the empty box when empty.
  BoundingBox GetBounds() const;
  void GetPositions(std::vector<Point3>& out) const;
  // Ids first, first+1, ... in order; nextId = first + count.
  void RenumberFrom(int32_t first);
  // The largest id, at least 1000.
  int32_t GetMaxPointId() const;
  // Appends the record; returns its index.
  int AppendPoint(const CurvePoint& point);
  void ErasePoint(int index);
  // Reverses the order and swaps the in- and out-handle of every point.
  void ReverseAndSwapHandles();
  // ReverseAndSwapHandles, then the ids (and with keepData the parameters)
  // move one place towards the front so that segment-bound data stays with
  // its segment.
  void Reverse(bool keepData);
  // Line points: handles on the point, kind Bezier Corner; Spline points:
  // kind Bezier Corner, handles kept.
  void MakeBezierCorners();
  // CurvePoint::ClassifyKind on every point.
  void ClassifyPoints();
  // Handles from the kinds: Line points get both handles on the point,
  // Spline points handles from their neighbours; Bezier kinds stay.
  void UpdateHandles();
  // Removes each point whose successor lies closer than the distance; the
  // successor takes its in-handle and becomes a Bezier Corner. The removed
  // indices (each valid at the moment of removal) go to `removed`.
  void RemoveNearDuplicates(float distance, std::vector<int32_t>* removed = nullptr);
  // Sets the closed flag. Closing drops a last point lying on the first;
  // opening with keepClosingSegment appends a copy of the first point (new
  // id) unless the last point already lies on it.
  void SetClosed(bool close, bool keepClosingSegment);
  // For a closed curve of 2 or more points, reverses it (keeping data) when
  // it does not face the wanted way (kFacingUp, kFacingDown; kFacingLeave
  // does nothing).
  void SetOrientation(int up);

  // Points copied, closed set, SetOrientation, nextId from the ids.
  void CopyFrom(const Curve& source, bool close, int up);
  // Points = the records; closed set; SetOrientation; nextId from the ids.
  void SetFromRecords(const CurvePoint* records, int count, bool close, int up);
  // One point per position (handles on it, ids from 1000, kind from the
  // list or Spline), closed set, SetOrientation, UpdateHandles.
  void SetFromPositions(const std::vector<Point3>& positions, const std::vector<int32_t>* kinds,
                        bool close, int up);

  // Flattens the curve into points (cleared first) and, when infos is
  // given, appends one record per sample. stepsPerSegment 0 samples
  // adaptively; a maxSegmentLength, tolerance or minHeight of 9999999 means
  // none (an adaptive tolerance of 9999999 becomes 0.05). A closed curve's
  // output does not repeat its first point.
  void Flatten(std::vector<Point3>& out, bool tagWithIds, std::vector<CurveSampleInfo>* infos,
               float maxSegmentLength = kFarValue, int surfaceMode = 0, int stepsPerSegment = 0,
               float tolerance = kFarValue, float minHeight = kFarValue) const;
  // Samples one Bezier (control: start, out-handle, in-handle, end) at
  // `samples` evenly spaced t from 0 to 1 and appends them (and their
  // records) to the outputs.
  static void FlattenSegment(const Point3 control[4], std::vector<Point3>& out,
                             std::vector<CurveSampleInfo>* infos, int samples, int32_t tag,
                             int32_t kind, int surfaceMode, float tolerance, float maxLength,
                             float minHeight);

  // Splits segment `segment` at t, inserting a new point (after the start
  // point; appended for the closing segment). heightIndex (-1 none) keeps
  // the height parameters right as measured through the matrix (null: the
  // identity); paramModes (ten entries, null: all copy) choose how each
  // parameter of the new point is made: 1 linear, 2 angle in degrees,
  // 3 zero, other values copy the start point's. False when there is no
  // such segment.
  bool SplitSegment(int segment, float t, int heightIndex = -1, bool invertHeight = false,
                    const Matrix4* matrix = nullptr, const int32_t* paramModes = nullptr);
  // Cuts the curve at the arc length: returns a new curve with the part
  // before the cut; this curve keeps the rest. A closed curve is opened
  // first. When the curve is shorter, the result is the whole curve and
  // this one is left empty.
  std::unique_ptr<Curve> SplitAtLength(float length);

  // Sets the points' heights (and their handles') from the surface in
  // surfaceMode plus offset and the height parameter heightIndex (-1 none),
  // measured in the frame of m; only y changes. minHeight 9999999 means
  // -3240.
  void SetHeights(const Matrix4& m, int surfaceMode, float offset, int heightIndex, bool invert,
                  float minHeight);
  // Moves the points sideways in plan by the distance along their mitred
  // normals, scaling the handles with their segments.
  void ShiftAlongNormals(float distance);
  // Replaces the curve by its offset outline at the signed distance (ids
  // from 1000, parameters zero).
  void Offset(float distance);

  // Joins the other (closed) curve into this one by two bridge segments
  // between the nearest pair of points whose bridge crosses neither
  // outline in plan. The bridge segments start at points with id -1.
  void BridgeTo(const std::vector<Point3>& outline, const Curve& other,
                const std::vector<Point3>& otherOutline);

  // The curve's keys: "Closed", "NumData", "NumPoints", "NumData2", per
  // point "P%d" with its "D%d,%d" values, then "I%d" per point.
  void Save(KeyValueWriter& out) const;
  void Load(KeyValueReader& in);

  // nextId = max(1000, largest id) + 1; when a point holds the largest
  // int32 id, the points are renumbered from 1000 first.
  void ResetNextId();
  // nextId, then advanced; never overflows (see ResetNextId).
  int32_t TakeNextId();
};

// Bridges all curves of the list into the first, deleting the others.
void BridgeCurves(CurveList& curves);

// Appends deep copies of the first count curves of source (-1: all) to
// target, each transformed by the matrix when one is given.
void CopyCurves(CurveList& target, const CurveList& source, int count = -1,
                const Matrix4* matrix = nullptr);

// marks[i] = 1 for a sample at t = 0 of a Line or Bezier Corner point
// (reported kind 0 or 3); the list is resized to the samples and zeroed.
void MarkCornerSamples(const std::vector<CurveSampleInfo>& infos, std::vector<uint8_t>& marks);
