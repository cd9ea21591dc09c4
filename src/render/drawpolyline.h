#pragma once
// DrawPolyline: the working outline that objects and tools measure,
// resample, hit-test, snap to, clip and draw, and that fill meshes keep
// for their outlines.
//
// An ordered list of 3-D points, open or closed (a closing segment joins
// the last point to the first), with optional per-point records (one per
// point or none) that tie each point back to the curve point it came from:
// the record's tag is the source id (curve index in bits 16-26, point index
// in the low 16 bits; -1 marks a gap: the segment that starts at that point
// is not part of the line), its t the curve parameter (0 at a curve point
// itself) and its third value is carried along.
//
// With n points, segment j runs from point j to point j + 1 for
// j = 0 ... n - 2 and, when closed, segment n - 1 from point n - 1 to point
// 0. The length, the plan length and the bounds are cached and computed on
// demand; the operations that change the points reset them.
//
// This is the drawable relative of the shape's flattened outline (the
// geometry layer's Polyline, shape.h); FromOutline and ToOutline convert
// between the two.

#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/point.h"

class QPainter;
class RenderContext;
class SnapQuery;
class Polyline;
struct Matrix4;
struct PickContext;
struct Plane;
struct ProjectionContext;
struct ScreenRect;

class DrawPolyline {
 public:
  // The most points one drawn line strip holds; longer lines are drawn in
  // pieces that share their joint points.
  static constexpr int kStripBatch = 100;
  // The fill of closed outlines in previews (a GDI colour 0x00BBGGRR).
  static constexpr uint32_t kGdiFillColour = 0x00D1B6A0;

  DrawPolyline() = default;
  ~DrawPolyline() = default;
  DrawPolyline(const DrawPolyline&) = default;
  DrawPolyline& operator=(const DrawPolyline&) = default;

  // ---- Building and clearing.

  // Empties points and records, open, caches reset.
  void Clear();
  // Clear, then the points and the closed flag; the records are copied only
  // when the list holds exactly one per point.
  void SetPoints(const std::vector<Point3>& points, bool closed,
                 const std::vector<CurveSampleInfo>* attributes = nullptr);
  // Every point's y becomes y; the bounds and the length are reset (the
  // plan length stays).
  void SetHeight(float y);
  // Keeps the part of the line on the kept side (a x + b y + c z + d >= 0)
  // of every plane: a closed line as a polygon (emptied when fewer than 3
  // points remain), an open one as a chain (emptied when fewer than 2
  // remain). The records go; the length and plan length are reset, the
  // bounds keep their cached value (the clipped points lie within them).
  void ClipToPlanes(const Plane* planes, int planeCount);
  // Clear; the curve's closed flag; the curve flattened into the points and
  // records (Curve::Flatten with the arguments given and the adaptive
  // tolerance). With keepHeights every run of samples between curve points
  // keeps the height of its first sample.
  void TessellateCurve(const Curve& curve, int surfaceMode, bool tagWithIds, float maxSegmentLength,
                       int stepsPerSegment, float minHeight, bool keepHeights);
  // A curve through the control points (kinds: one per point, or null for
  // kind 1 each) with the closed flag, flattened adaptively with the
  // surface mode into the points and records.
  void SetFromCurve(const std::vector<Point3>& controlPoints, const std::vector<int32_t>* kinds,
                    bool closed, int surfaceMode);

  // Conversions from and to the shape's outline (points, closed flag and
  // records).
  void FromOutline(const Polyline& outline);
  void ToOutline(Polyline& outline) const;

  // ---- Access.

  const std::vector<Point3>& Points() const { return points_; }
  const std::vector<CurveSampleInfo>& Attributes() const { return attributes_; }
  int Count() const { return static_cast<int>(points_.size()); }
  bool IsClosed() const { return closed_; }
  // The number of segments (the closing one included when closed).
  int SegmentCount() const;

  // ---- Measures.

  // The sum of the 3-D segment lengths.
  float GetLength() const;
  // The sum of the plan (x, z) segment lengths; with records, a segment
  // whose starting point is a gap is left out.
  float GetPlanLength() const;
  // The box of the points; after computing it, every axis narrower than 1
  // is widened by 0.5 on both sides. An empty line gives the empty box.
  const BoundingBox& GetBounds() const;
  // The record's source id and its curve parameter (when asked); -1 when
  // the index is beyond the records.
  int32_t GetAttribute(int index, float* parameter = nullptr) const;
  // The point at that arc length from the first point (the closing segment
  // included when closed), linear inside its segment; beyond the end the
  // last point of the list; (0, 0, 0) for an empty line.
  Point3 PointAtDistance(float distance) const;
  // For a closed line of 3 points or more: whether the point lies inside in
  // plan (crossing-number test on x and z). An open line contains nothing.
  bool ContainsPoint(const Point3& point) const;

  // ---- Nearest points (9999999 means no result).

  // The nearest point over all segments and its 3-D distance; the first
  // strict minimum wins. 9999999 and segment -1 without a segment (an open
  // single point has none; a closed one has one of length 0).
  float NearestPoint(const Point3& point, Point3& nearest, int& segment) const;
  // NearestPoint; with a tolerance above 0 the result counts only when the
  // squared screen distance in pixels between the point and its nearest
  // point in the main view is below the tolerance.
  float NearestPointOut(const Point3& point, Point3& nearest, int& segment, float tolerance) const;
  // The closest points between the segment lineStart-lineEnd and the
  // segments of the line; the pair of least squared distance wins and its
  // distance is returned (9999999 and segment -1 without a segment).
  float NearestToLine(const Point3& lineStart, const Point3& lineEnd, Point3& onLine,
                      Point3& onPolyline, int& segment) const;
  // NearestToLine against the pick ray from the context's origin to
  // rayEnd. The two closest points are projected into the main view; when
  // their squared screen distance in pixels reaches the tolerance (64 for
  // 8 pixels) or they cannot be projected, 9999999. Otherwise the point on
  // the line is written and the 3-D distance between the two returned.
  float PickDistance(const PickContext& context, const Point3& rayEnd, Point3& point, int& segment,
                     float tolerance) const;

  // ---- Screen and snapping.

  // The screen rectangle of the points through the view (the main view
  // when null); false for an empty line or when nothing projects.
  bool GetScreenRect(ScreenRect& out, const ProjectionContext* view = nullptr) const;
  // Offers the line to the snap query (point snaps only with records).
  void Snap(SnapQuery& query) const;

  // ---- Splitting and resampling.

  // A closed line with records: every point that is not a gap goes to list
  // number (curve index of its source id). Otherwise one list with all the
  // points (none for an empty line).
  void SplitAtGaps(std::vector<std::vector<Point3>>& out) const;
  // Points about `spacing` apart along the line (at least 4 steps, at most
  // maximumCount), leaving out positions on gap segments, thinned with
  // tolerance 0.1.
  void Resample(std::vector<Point3>& out, float spacing, int maximumCount) const;

  // ---- Drawing.

  // Plan outline: closed lines split at gaps, each loop of two or more
  // points drawn closed; open lines with records cut into runs at gap
  // points (at most 100 points a run, runs sharing their joints); other
  // open lines drawn whole. lit: the thin lit outline.
  void DrawPlanOutline(RenderContext& context, bool lit, uint32_t colour) const;
  // Coloured line strips of 16-byte vertices (two points or more). matrix
  // (may be null) moves the points; a height other than 9999999 replaces
  // every y and selects render kind 66 instead of 64.
  void DrawColoured(RenderContext& context, uint32_t colour, const Matrix4* matrix,
                    float height) const;
  // Preview drawing in a dialog: each point through the matrix, mapped to
  // the picture point (x, z) rounded half away from zero; a closed line is
  // first filled with kGdiFillColour; the outline is drawn 4 pixels wide in
  // black, broken at gaps for a closed line with records.
  void DrawGdi(QPainter& painter, const Matrix4& matrix) const;
  // The picture point of DrawGdi: (x, z) of the point through the matrix,
  // each rounded half away from zero.
  static ScreenPoint GdiPoint(const Point3& point, const Matrix4& matrix);

 private:
  void ResetCaches();
  bool HasAttributes() const { return !attributes_.empty(); }
  bool IsGap(int index) const;

  std::vector<Point3> points_;
  bool closed_ = false;
  std::vector<CurveSampleInfo> attributes_;
  mutable float length_ = -1.0f;
  mutable float planLength_ = -1.0f;
  mutable BoundingBox bounds_;
};
