#pragma once
// Shape: the editable outline that every shape-based scene object embeds.
//
// A shape is an ordered list of curves in the shape's own frame (curve 0 is
// the main, outer curve; further curves are holes when multiCurve is set), a
// transform that places them in the scene (curve coordinates x xform =
// world), the flattened outline polyline in world coordinates that the
// owning object draws, picks and builds its geometry from, and the point
// selection used by point editing. Objects forward their sub-object
// operations (select, list, insert, delete, move, split, join, pick, fillet)
// to their shape and rebuild the outline (UpdateOutline) after an edit.
//
// Sub-object ids (int32) name one point, or one handle of a point:
//   bits  0-15  point index within its curve
//   bits 16-26  curve index (0..2047)
//   bits 27-28  shape id (0..3)
//   bit  29     always 0 in ids the shape makes
//   bits 30-31  00 the point, 11 its in-handle, 10 its out-handle
// An id is an in-handle id when its top three bits are 110, an out-handle id
// when they are 100; every other id names the point. The selection and the
// outline's sample tags hold point ids only. Operations that check the
// shape-id bits ignore an id of another shape (false, -1, null or zero).
//
// Point-edit mode is the scene's sub-object editing mode: in it, operations
// on "the points" act on the selected points only; otherwise on every point
// of every curve. The scene state is read through ShapeSceneFlags.
//
// Undo data are byte blocks (std::vector<uint8_t>) that the undo commands
// keep; a restore accepts only a block of exactly the size its writer
// produces:
//   inserted point       172 bytes: int32 sub-object id of the new point,
//                        CurvePoint before it, CurvePoint after it (as they
//                        were)
//   deleted point        184 bytes: int32 sub-object id, int32 mode (1 point
//                        removed, 2 whole curve removed), closed flag (one
//                        byte in a four-byte slot), int32 nextId of the
//                        curve, CurvePoint A, CurvePoint B. Mode 1: A is the
//                        removed point, B a default point. Mode 2: the
//                        curve's points in curve order (A and B for a curve
//                        of two points; 16 + 84 bytes per point for curves
//                        of other sizes, so that undo gives back every
//                        point)
//   kinds of all points  88 bytes per point: int32 shapeId, CurvePoint
//   one parameter        4 bytes per point: the float value
// (every point of every curve in curve order for the last two).

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class KeyValueReader;
class KeyValueWriter;
class Object;         // a scene object (owner of a shape)
class RenderContext;  // the render state of the view being drawn
class SnapQuery;      // a snap request that collects candidate points
struct PickContext;
struct ProjectionContext;

// ---- Sub-object ids.

inline constexpr int32_t kSubObjectPointMask = 0x0000FFFF;
inline constexpr int32_t kSubObjectCurveMask = 0x07FF0000;
inline constexpr int32_t kSubObjectShapeMask = 0x18000000;
// Curve, point and shape bits: the point id of any id.
inline constexpr int32_t kSubObjectPointIdMask = 0x1FFFFFFF;
inline constexpr uint32_t kSubObjectInHandleBits = 0xC0000000u;
inline constexpr uint32_t kSubObjectOutHandleBits = 0x80000000u;
// Curve and point index limits of the id's fields.
inline constexpr int kMaxShapeCurves = 2048;
inline constexpr int kMaxCurvePointsInShape = 65536;

// (id >> 27) & 3.
constexpr int32_t SubObjectShapeId(int32_t id) { return (id >> 27) & 3; }
// The curve index (id >> 16) & 0x7FF and the point index id & 0xFFFF.
constexpr void SplitSubObjectId(int32_t id, int32_t& curve, int32_t& point) {
  curve = (id >> 16) & 0x7FF;
  point = id & 0xFFFF;
}
// shapeId << 27 | curve << 16 | index.
constexpr int32_t MakeSubObjectId(int32_t shapeId, int32_t curve, int32_t index) {
  return static_cast<int32_t>((static_cast<uint32_t>(shapeId & 3) << 27) |
                              (static_cast<uint32_t>(curve & 0x7FF) << 16) |
                              static_cast<uint32_t>(index & 0xFFFF));
}
// Top three bits 110.
constexpr bool IsInHandleId(int32_t id) { return (static_cast<uint32_t>(id) >> 29) == 6u; }
// Top three bits 100.
constexpr bool IsOutHandleId(int32_t id) { return (static_cast<uint32_t>(id) >> 29) == 4u; }

// What the undo commands and the sub-object tools keep of one sub-object.
struct SubObjectInfo {
  int32_t id = 0;
  SubObjectInfo() = default;
  explicit SubObjectInfo(int32_t subObjectId) : id(subObjectId) {}
  virtual ~SubObjectInfo() = default;
};

// A sub-object of a shape: the id (handle bits included) and a copy of the
// whole point it names.
struct ShapeSubObjectInfo : SubObjectInfo {
  CurvePoint point;
  ShapeSubObjectInfo() = default;
  ShapeSubObjectInfo(int32_t subObjectId, const CurvePoint& p)
      : SubObjectInfo(subObjectId), point(p) {}
};

// ---- Scene state read by shapes.

// The scene's editing flags as shapes see them. The scene registers one at
// start-up; without one every flag reads false except the walkthrough,
// which is taken from the application services.
class ShapeSceneFlags {
 public:
  virtual ~ShapeSceneFlags() = default;
  // Sub-object (point) editing mode.
  virtual bool IsPointEditMode() const;
  // The walkthrough is running.
  virtual bool IsWalkthroughRunning() const;
  // The "Insert Points" mode.
  virtual bool IsInsertPointsMode() const;
  // Tangent handles of selected Bezier points are shown (and pickable).
  virtual bool ShowTangentHandles() const;
};

// The registered flags; never null.
const ShapeSceneFlags& GetShapeSceneFlags();
// Registers the scene's flags (null: the defaults); returns the previous.
const ShapeSceneFlags* SetShapeSceneFlags(const ShapeSceneFlags* flags);

// ---- The flattened outline.

// A flattened outline: points in world coordinates, the closed flag, one
// sample record per point and cached measures.
class Polyline {
 public:
  std::vector<Point3> points;
  bool closed = false;
  // One per point when set from a curve (tag, t, kind).
  std::vector<CurveSampleInfo> attributes;
  // Cached: the length (closing segment included when closed), the plan
  // length and the bounds of the points.
  float length = 0.0f;
  float planLength = 0.0f;
  BoundingBox bounds;

  // Empties points and records, makes it open, resets the cached values.
  void Clear();
  // Replaces points and closed flag and recomputes the cached values; the
  // records are copied when there is one per point, else emptied.
  void SetPoints(const std::vector<Point3>& newPoints, bool isClosed,
                 const std::vector<CurveSampleInfo>* records);
  // Recomputes length, planLength and bounds from the points.
  void UpdateCachedValues();
  int Count() const { return static_cast<int>(points.size()); }
  float GetLength() const { return length; }
  // The tag of the point's record and its t in `second` (when given); -1
  // when the index is past the list.
  int32_t GetAttribute(int index, float* second = nullptr) const;
  // The point of the polyline nearest to p (in 3-D): writes it, the index
  // of its segment and returns the distance; 9999999 when empty. A single
  // point is its own nearest point (segment 0).
  float NearestPointOut(const Point3& p, Point3& out, int& segment) const;
  // Clears, takes the curve's closed flag and flattens the curve into the
  // points and records (tolerance: the adaptive default). With holdHeights
  // each sample takes the height of the first sample of its segment.
  void TessellateCurve(const Curve& curve, int surfaceMode, bool tagWithIds, float maxSegmentLength,
                       int stepsPerSegment, float minHeight, bool holdHeights);
  // Closed polylines only: whether p lies inside in plan (crossing test).
  bool ContainsPoint(const Point3& p) const;
  // The plan area of the points taken as a closed outline.
  float Area() const;

  // Drawing and picking (with the shape's drawing code).
  // Draws the polyline in the plan; a closed polyline is split at gap
  // records (tag -1) into loops, each loop of two or more points drawn.
  void DrawPlanOutline(RenderContext& context, int32_t style, int32_t flags) const;
  // The screen rectangle of the points; false when empty or nothing
  // projects.
  bool GetScreenRect(ScreenRect& out, const ProjectionContext* view) const;
  // Whether the projected points' rectangle is visible; false when empty.
  bool IsVisible(RenderContext& context, int flag) const;
  // The point nearest to the pick ray when within the pixel tolerance on
  // screen: the point, the index of its segment; returns the 3-D distance
  // from the ray's origin, 9999999 when none.
  float PickDistance(const PickContext& context, Point3& out, int& segment,
                     float pixelTolerance) const;
  // Offers the points and segments to the snap query.
  void AddSnapCandidates(SnapQuery& query) const;
};

// One stroke of an outline: its points and whether it closes.
struct PolylineRun {
  std::vector<Point3> points;
  bool closed = false;
};

// The strokes of a flattened outline: a closed outline of several curves
// (bridged into one loop for fills) as one closed loop per curve, the
// bridges left out; an open one split after its gap points. Runs of fewer
// than two points are left out; an outline with no points gives none.
std::vector<PolylineRun> StrokeRuns(const Polyline& outline);

// ---- Records of the corner and arc tools.

// One corner being rounded or bevelled.
struct CornerRecord {
  int32_t index = 0;
  // Plan distances to the previous and the next point.
  double previousLength = 0.0;
  double nextLength = 0.0;
  // Radius to apply (a bevel's set-back until FindCorners turns it into a
  // radius).
  float radius = 0.0f;
  // Radius and centre of the arc that was there before (0 for a plain
  // corner).
  float oldRadius = 0.0f;
  Point3 oldCentre;
  // tan of half the corner angle.
  double tanHalf = 0.0;
};

// One arc or circle of an outline, for the fillet and bevel tools and for
// snapping.
struct ArcRecord {
  Object* object = nullptr;
  int32_t id = 0;
  std::vector<int32_t> ids;
  Point3 centre;
  float radius = 0.0f;
  float startAngle = 0.0f;
  float endAngle = 0.0f;
};

// Undo data.
using ShapeUndoData = std::vector<uint8_t>;
inline constexpr size_t kInsertedPointRecordSize = 172;
inline constexpr size_t kDeletedPointRecordSize = 184;
inline constexpr size_t kPointKindRecordSize = 88;

// Parameter modes of SetParamMode: how a parameter of a point inserted on a
// segment is made.
enum ParamMode : int32_t {
  kParamCopy = 0,
  kParamLinear = 1,
  kParamAngle = 2,
  kParamZero = 3,
};

class Shape {
 public:
  // The curves in order; curve 0 is the main (outer) curve.
  CurveList curves;
  // The destructor deletes the curves only when set (otherwise they are
  // released to whoever lent them).
  bool ownsCurves = true;
  // Flattened outline in world coordinates, one sample record per point,
  // the closed flag of the first curve.
  Polyline outline;
  Matrix4 xform;
  // Selected point ids, ascending (signed).
  std::vector<int32_t> selection;
  // Draw the automatic segment dimensions even outside point-edit mode.
  bool showAutoDims = false;
  // params[0] of each point belongs to the segment that starts at it.
  bool segmentData = false;
  // 0..3; stamped into every sub-object id.
  int32_t shapeId = 0;
  // Index h of the height parameter (params[h], in-handle params[h+1],
  // out-handle params[h+2]); -1 none.
  int32_t heightIndex = -1;
  bool invertHeight = false;
  float minHeight = 0.0f;
  float maxHeight = 0.0f;
  // More than one curve allowed (holes).
  bool multiCurve = false;
  // Closed curves are re-oriented after loading and transforming: curve 0
  // facing up, the others down.
  bool keepOrientation = true;
  // A curve with no more points than this is deleted as a whole.
  int32_t minPoints = 2;
  // A parameter that locks a point when above 0.00001; -1 none.
  int32_t lockedParamIndex = -1;
  // ParamMode of each parameter.
  int32_t paramModes[kCurvePointParams] = {};

  explicit Shape(int32_t id = 0);
  ~Shape();
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  // ---- Construction and structure.

  // A deep copy of the source (curves, outline, xform, selection and every
  // option) with the given shape id.
  void CopyFrom(const Shape& source, int32_t id);
  // One curve through the positions (handles on them, ids 500 + i, the
  // kinds given, 0 for a missing one, zero parameters), closed as given,
  // facing up; nextId = 500 + count.
  void SetFromPoints(const Matrix4& matrix, const std::vector<Point3>& positions,
                     const std::vector<int32_t>& kinds, bool closed);
  // One curve copied from the given one, ids renumbered from 500.
  void SetFromCurve(const Matrix4& matrix, const Curve& curve, bool closed, int facing);
  // Takes over the listed curves (the list is emptied); only curve 0 is
  // kept unless multiCurve; the selection is cleared.
  void SetCurves(CurveList& list);
  // Clearing keeps only the first curve.
  void SetMultiCurve(bool on);
  // The two further indices are always h+1 and h+2 and are not stored.
  void SetHeightOptions(int32_t index, int32_t inHandleIndex, int32_t outHandleIndex, float minimum,
                        float maximum, bool invert);
  void SetParamMode(int index, int32_t mode);
  int CountPoints() const;
  // The positions of curve 0 through xform.
  void GetFirstCurvePoints(std::vector<Point3>& out) const;

  // ---- Outline rebuilding.

  // Rebuilds the outline from all curves (bridged into one when
  // multiCurve); the curves' stored heights follow the surface too.
  void UpdateOutline(int surfaceMode, float offset, float maxSegmentLength, bool drapeControlPoints,
                     float minHeight);
  // The outline of curve 0 with heights changing in steps at the points.
  void UpdateSteppedOutline(int surfaceMode, float offset, bool insertSteps, float maxSegmentLength,
                            bool drapeControlPoints, float minHeight);
  // The band of the given width along curve 0: its two edges and boundary
  // polygons; the outline becomes curve 0's flattened samples.
  void BuildBand(std::vector<Point3>& leftEdge, std::vector<Point3>& rightEdge,
                 std::vector<std::vector<Point3>>& polygons, int surfaceMode, float offset,
                 float width, float maxSegmentLength);

  // ---- Sub-object ids and selection.

  // Point ids of this shape only; keeps the selection ascending and unique.
  void SelectSubObject(int32_t id, bool on);
  bool IsPointSelected(int32_t id) const;
  void ClearSelection() { selection.clear(); }
  // Appends the point id of every point, curve by curve.
  void ListSubObjects(std::vector<int32_t>& out) const;
  // Removes the point's id; selected ids after it on that curve move down.
  void RemoveFromSelectionAndShift(int curveIndex, int pointIndex);
  // Neighbour ids (curve and point bits only; wrapping on closed curves);
  // -1 for another shape, a missing curve or past an open end.
  int32_t PrevPointId(int32_t id) const;
  int32_t NextPointId(int32_t id) const;
  bool IsAdjacentPoint(int32_t a, int32_t b) const;
  // The sub-object id of the first point of the id's curve whose point id
  // equals the id's low 16 bits; -1 when none.
  int32_t FindPointById(int32_t id) const;
  // Stamps the sub-object ids of a curve (given index) into its point ids.
  void NumberPointIds(Curve& curve, int curveIndex) const;
  // A new record of the named point (id kept with its handle bits), or null.
  std::unique_ptr<ShapeSubObjectInfo> GetSubObjectInfo(int32_t id) const;

  // The curve and point an id names, or null (another shape, a missing
  // curve or point).
  Curve* CurveOfId(int32_t id) const;
  CurvePoint* PointOfId(int32_t id) const;

  // ---- Persistence.

  // "Xform", "NumCurves", then each curve's keys.
  void Save(KeyValueWriter& out) const;
  // Replaces the curves and clears the selection. "NumCurves" 0 reads as
  // 1. False, with the shape as it was, when the stored counts are out of
  // range (more curves or points than ids can name) or the transform is not
  // made of finite numbers.
  bool Load(KeyValueReader& in);
  // "Xform", then the curves of CollectSelectedSegments.
  void SaveSelectedSegments(KeyValueWriter& out) const;
  // "ShapeVersion" 100, "ClassID", then the shape (or its selected
  // segments).
  bool WriteShapeFile(KeyValueWriter& out, uint32_t classId, bool selectedOnly) const;
  // False, with the shape as it was, for a version other than 100 or a
  // damaged shape (Load refuses it, or no curve holds a point). Point ids
  // are renumbered from 1000 across the curves.
  bool ReadShapeFile(KeyValueReader& in, uint32_t& classId);
  // Copies of the selected runs of points (whole curves when all their
  // points are selected).
  void CollectSelectedSegments(CurveList& out) const;
  bool HasSelectedSegments() const;

  // ---- Point kinds and parameters.

  void ApplyPointKind(int32_t kind, CurvePoint& point) const;
  bool SetPointKind(int32_t kind, bool force);
  // -1 when there are no points, -2 when mixed.
  int32_t GetCommonPointKind() const;
  void GetPointKindText(QString& text, ShapeUndoData& undo) const;
  bool SetPointKindText(const QString& text, const ShapeUndoData* undo);
  // The parameter of the point the sample's tag names (0 when none); with
  // interpolate, towards the next point's by the sample's t.
  float GetPointParam(int index, const CurveSampleInfo& sample, bool interpolate) const;
  // -9999999 when there are no points, 9999999 when mixed.
  float GetCommonPointParam(int index) const;
  bool SetPointParam(int index, float value, bool force);
  // Whether the point after selection[position] is selected too.
  bool IsSegmentSelected(int position) const;
  void GetPointParamText(int index, QString& text, ShapeUndoData& undo) const;
  bool SetPointParamText(int index, const QString& text, const ShapeUndoData* undo);
  // v = the point's parameter rounded half away from zero, plus 1; the
  // parameter becomes v, or the minimum when v is out of range. Returns v.
  float CyclePointParam(int index, int32_t id, float minimum, float maximum);

  // ---- Moving and transforming.

  // Moves one point or handle by the world move m from the start record;
  // out receives the id and the new point.
  void TransformSubObject(const Matrix4& m, const ShapeSubObjectInfo& start,
                          ShapeSubObjectInfo& out, bool handlesOnly);
  // Writes the record's point back; true when it changed the point.
  bool SetSubObjectInfo(const ShapeSubObjectInfo& info);
  // Every curve through xform; xform = identity.
  void BakeTransform();
  // The world move m applied to the curves in the shape's frame.
  void TransformCurves(const Matrix4& m);
  void ShiftOutline(float distance);

  // ---- Points and curves.

  // Inserts a point on the outline segment nearest to the position; the
  // new point is selected. Returns the id of the point before it, or -1.
  int32_t InsertPointNear(const Point3& position, int32_t id, ShapeUndoData* undo);
  // Undoes an insertion; false when the record does not fit.
  bool RestoreSubObject(const ShapeUndoData& undo);
  void DeletePoint(int32_t id, ShapeUndoData* undo);
  // Deletes the listed points of this shape in list order; undo, when
  // given, receives one record per id (empty for ids skipped). Ids must come
  // highest first (as the delete command passes them) so that every id still
  // names its point; after a whole curve went, its further ids are skipped.
  // Undo: RestoreCurves with the records lowest id first.
  void DeletePoints(const std::vector<int32_t>& ids, std::vector<ShapeUndoData>* undo);
  void RestoreCurves(const std::vector<ShapeUndoData>& undo);
  bool CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>& items) const;
  void DeleteCurve(int index);
  void KeepFirstCurve();
  void SetClosed(bool closed, bool keepClosingSegment);
  // For an interior point of an open curve 0: the ids after it and before.
  void SplitIds(int32_t id, std::vector<int32_t>& after, std::vector<int32_t>& before) const;
  bool CanJoin(int32_t ownEnd, const Shape& other, int32_t otherEnd) const;
  void JoinWith(int32_t ownEnd, const Shape& other, int32_t otherEnd);
  bool GetSegmentMidpoint(int32_t a, int32_t b, Point3& out) const;

  // ---- Corners.

  void RoundCorners(float value, bool relative, bool bevel, int radiusIndex);
  void FindCorners(float value, bool relative, bool bevel, Curve& curve, int curveIndex,
                   std::vector<CornerRecord>& corners, int radiusIndex);
  void ReplaceCorners(float value, bool relative, bool bevel, Curve& curve, int curveIndex,
                      std::vector<CornerRecord>& corners, int radiusIndex);
  static void LimitCornerPair(CornerRecord& corner, CornerRecord& next, bool bevel);
  static bool IsArcPoint(const CurvePoint& next, const CurvePoint& point, const CurvePoint& prev,
                         Point3& centre, float& radius, float& startAngle, float& endAngle);
  static bool IsCircle(const Curve& curve, bool closed, Point3& centre, float& radius);
  void CollectArcs(Object* object, std::vector<ArcRecord>& out) const;

  // ---- Drawing and picking (with the shape's drawing code).

  void Draw(RenderContext& context, bool drawPointMarkers, bool drawAutoDims, float dimScale,
            int32_t outlineStyle, int32_t outlineFlags) const;
  void DrawPointMarkers(RenderContext& context) const;
  void DrawSelected(RenderContext& context) const;
  void DrawAutoDims(RenderContext& context, float scale, bool bearings) const;
  void DrawHeightLabels(RenderContext& context) const;
  bool IsVisible(RenderContext& context, int flag) const;
  bool GetScreenRect(ScreenRect& out, const ProjectionContext* view) const;
  void AddSnapCandidates(SnapQuery& query) const;
  void Pick(PickContext& context, Object* object) const;
  void PickSegment(PickContext& context, Object* object) const;
  // Returns the sub-object id (or -1) with the point on the segment, the
  // sub-object's world position and the squared distance.
  int32_t PickNearestSubObject(const Point3& start, const Point3& end, Point3& onSegment,
                               Point3& position, float& distanceSquared) const;
  void PickSubObjectInView(PickContext& context, Object* object) const;
  bool GetSubObjectScreenRect(int32_t id, ScreenRect& out, const ProjectionContext* view) const;
  void GetSubObjectPosition(Point3& out, int32_t id) const;
};

// When the list has exactly one entry per point of curve 0 (at least one),
// copies entry i bit for bit into params[index] of point i.
void SetCurvePointInts(Shape& shape, int index, const std::vector<int32_t>& values);

// A closed rounded rectangle in the plan of the box (radius limited to half
// the smaller side) into the output curve; returns the radius used.
float MakeRoundedRectShape(const BoundingBox& box, float radius, Curve& out);
