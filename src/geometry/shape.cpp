// Shape: structure, sub-object ids and selection, outline rebuilding and the
// key=value form of shapes and shape files. Editing is in shape_edit.cpp.

#include "geometry/shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/keyvalue.h"
#include "geometry/polyline.h"
#include "geometry/stroke.h"
#include "util/appservices.h"

namespace {

// The first id of the points of a curve set up from a drawn outline.
constexpr int32_t kDrawnFirstId = 500;
// The shape-file version this program writes and reads.
constexpr int32_t kShapeFileVersion = 100;

const ShapeSceneFlags g_defaultFlags;
// Borrowed pointer: the caller of SetShapeSceneFlags keeps the object alive while it is installed.
// Null means g_defaultFlags answers.
const ShapeSceneFlags* g_sceneFlags = nullptr;

// Load uses this to turn away a matrix holding a NaN or an infinity before it can spread into the
// points.
bool IsFiniteMatrix(const Matrix4& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// ---- Scene flags.

bool ShapeSceneFlags::IsPointEditMode() const { return false; }

// Without application services the answer is false, so shapes can be used before those services
// exist.
bool ShapeSceneFlags::IsWalkthroughRunning() const {
  const AppServices* app = GetAppServices();
  return app && app->IsWalkthroughRunning();
}

bool ShapeSceneFlags::IsInsertPointsMode() const { return false; }

bool ShapeSceneFlags::ShowTangentHandles() const { return false; }

const ShapeSceneFlags& GetShapeSceneFlags() {
  return g_sceneFlags ? *g_sceneFlags : g_defaultFlags;
}

// Returns the flags that were installed, so a caller can put them back afterwards. The result is
// null when the defaults were in force, and passing null restores them.
const ShapeSceneFlags* SetShapeSceneFlags(const ShapeSceneFlags* flags) {
  const ShapeSceneFlags* previous = g_sceneFlags;
  g_sceneFlags = flags;
  return previous;
}

// ---- Polyline.

void Polyline::Clear() {
  points.clear();
  attributes.clear();
  closed = false;
  UpdateCachedValues();
}

// The records are taken over only when there is one per point. Otherwise the attributes are
// emptied, so an index into points is not paired with the record of another point.
void Polyline::SetPoints(const std::vector<Point3>& newPoints, bool isClosed,
                         const std::vector<CurveSampleInfo>* records) {
  points = newPoints;
  closed = isClosed;
  if (records && records->size() == points.size())
    attributes = *records;
  else
    attributes.clear();
  UpdateCachedValues();
}

// Length, plan length and bounds are stored, not worked out on demand, so code that changes points
// or closed has to call this afterwards. The lengths depend on both members, hence the calls at
// the end of Clear, SetPoints and TessellateCurve.
void Polyline::UpdateCachedValues() {
  length = PolylineLengthOf(points, closed);
  planLength = PlanPolylineLengthOf(points, closed);
  bounds.Clear();
  for (const Point3& p : points) bounds.Extend(p);
}

// An index without a record gives -1 and leaves second untouched. StrokeRuns reads the same value
// as the tag of a gap point, so -1 alone does not tell the two cases apart.
int32_t Polyline::GetAttribute(int index, float* second) const {
  if (index < 0 || static_cast<size_t>(index) >= attributes.size()) return -1;
  const CurveSampleInfo& info = attributes[static_cast<size_t>(index)];
  if (second) *second = info.t;
  return info.tag;
}

// An empty polyline returns kFarValue and leaves out unwritten, so check the distance before using
// the point. A single point has no segment to search and is measured directly, with segment 0.
float Polyline::NearestPointOut(const Point3& p, Point3& out, int& segment) const {
  segment = 0;
  if (points.empty()) return kFarValue;
  if (points.size() == 1) {
    out = points.front();
    return p.Distance(out);
  }
  float distance = kFarValue;
  NearestPointOnPolyline(out, p, points, closed, &distance, &segment, nullptr, false);
  return distance;
}

void Polyline::TessellateCurve(const Curve& curve, int surfaceMode, bool tagWithIds,
                               float maxSegmentLength, int stepsPerSegment, float minHeight,
                               bool holdHeights) {
  Clear();
  closed = curve.closed;
  curve.Flatten(points, tagWithIds, &attributes, maxSegmentLength, surfaceMode, stepsPerSegment,
                kFarValue, minHeight);
  // Each sample takes the height of the latest sample with t = 0, which turns slopes into level
  // treads. Heights 10, 15, 20 with t = 0, 0.5, 0 become 10, 10, 20. This reads one record per
  // point, hence the size test.
  if (holdHeights && attributes.size() == points.size()) {
    float height = points.empty() ? 0.0f : points.front().y;
    for (size_t k = 0; k < points.size(); ++k) {
      if (k == 0 || attributes[k].t == 0.0f) height = points[k].y;
      points[k].y = height;
    }
  }
  UpdateCachedValues();
}

// Plan test on x and z that counts the edges crossed on the +x side of p; an odd count means
// inside. The height of p plays no part, and an open line contains nothing.
bool Polyline::ContainsPoint(const Point3& p) const {
  if (!closed || points.size() < 3) return false;
  bool inside = false;
  const size_t n = points.size();
  // j trails i by one and starts at the last point, so the closing edge is tested first.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point3& a = points[i];
    const Point3& b = points[j];
    // The comparison is strict on one side only, so a corner at exactly p.z is not counted twice.
    // An edge of constant z fails the test, which also keeps the division below from dividing by
    // zero.
    if ((a.z > p.z) != (b.z > p.z)) {
      const float x = a.x + (p.z - a.z) * (b.x - a.x) / (b.z - a.z);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

float Polyline::Area() const { return PolylineArea(points); }

// ---- Construction and structure.

Shape::Shape(int32_t id) : shapeId(id & 3) {}

// Curves that are only lent belong to someone else: releasing the pointers stops the list from
// deleting them.
Shape::~Shape() {
  if (!ownsCurves)
    for (auto& curve : curves) static_cast<void>(curve.release());
}

namespace {

// Empties the list; curves lent to the shape are handed back, not freed.
void DropCurves(CurveList& curves, bool& owns) {
  if (!owns)
    for (auto& curve : curves) static_cast<void>(curve.release());
  curves.clear();
  // Whatever is put into the list from here on belongs to the shape.
  owns = true;
}

}  // namespace

// Deep copy: the curves are duplicated, so the two shapes can be edited apart. The id is cut to
// its low two bits, as in the constructor.
void Shape::CopyFrom(const Shape& source, int32_t id) {
  // Copying onto itself changes the id alone. Without this exit DropCurves would empty the very
  // list that is about to be copied.
  if (&source == this) {
    shapeId = id & 3;
    return;
  }
  DropCurves(curves, ownsCurves);
  CopyCurves(curves, source.curves);
  outline = source.outline;
  xform = source.xform;
  selection = source.selection;
  showAutoDims = source.showAutoDims;
  segmentData = source.segmentData;
  heightIndex = source.heightIndex;
  invertHeight = source.invertHeight;
  minHeight = source.minHeight;
  maxHeight = source.maxHeight;
  multiCurve = source.multiCurve;
  keepOrientation = source.keepOrientation;
  minPoints = source.minPoints;
  lockedParamIndex = source.lockedParamIndex;
  std::copy(source.paramModes, source.paramModes + kCurvePointParams, paramModes);
  shapeId = id & 3;
}

// Replaces the curves with one built from plain points. Both handles start on the point itself,
// and a point without an entry in kinds gets kind 0. Three points are given the ids 500, 501 and
// 502, and the next free id becomes 503.
void Shape::SetFromPoints(const Matrix4& matrix, const std::vector<Point3>& positions,
                          const std::vector<int32_t>& kinds, bool closed) {
  xform = matrix;
  DropCurves(curves, ownsCurves);
  std::vector<CurvePoint> records;
  records.reserve(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    CurvePoint p(positions[i], positions[i], positions[i], i < kinds.size() ? kinds[i] : 0);
    p.id = kDrawnFirstId + static_cast<int32_t>(i);
    records.push_back(p);
  }
  auto curve = std::make_unique<Curve>();
  curve->SetFromRecords(records.data(), static_cast<int>(records.size()), closed, kFacingUp);
  curve->nextId = kDrawnFirstId + curve->Count();
  curves.push_back(std::move(curve));
}

void Shape::SetFromCurve(const Matrix4& matrix, const Curve& source, bool closed, int facing) {
  xform = matrix;
  // The source is copied before DropCurves runs, so it may be one of this shape's own curves.
  Curve renumbered = source;
  renumbered.RenumberFrom(kDrawnFirstId);
  DropCurves(curves, ownsCurves);
  auto curve = std::make_unique<Curve>();
  curve->CopyFrom(renumbered, closed, facing);
  curve->nextId = kDrawnFirstId + curve->Count();
  curves.push_back(std::move(curve));
}

// Takes the curves over and leaves list empty; null entries are skipped. The list must not be the
// shape's own, because DropCurves empties that first. Unless multiCurve is set, curves after the
// first are destroyed. The selection goes too, since its ids name places in the old curves.
void Shape::SetCurves(CurveList& list) {
  DropCurves(curves, ownsCurves);
  for (auto& curve : list)
    if (curve) curves.push_back(std::move(curve));
  list.clear();
  if (!multiCurve && curves.size() > 1) curves.resize(1);
  selection.clear();
}

void Shape::SetMultiCurve(bool on) {
  multiCurve = on;
  if (!on) KeepFirstCurve();
}

void Shape::SetHeightOptions(int32_t index, int32_t /*inHandleIndex*/, int32_t /*outHandleIndex*/,
                             float minimum, float maximum, bool invert) {
  // The handle heights always follow the height at index + 1 and + 2.
  heightIndex = index >= 0 && index + 2 < kCurvePointParams ? index : -1;
  minHeight = minimum;
  maxHeight = maximum;
  invertHeight = invert;
}

void Shape::SetParamMode(int index, int32_t mode) {
  if (index >= 0 && index < kCurvePointParams) paramModes[index] = mode;
}

int Shape::CountPoints() const {
  int count = 0;
  for (const auto& curve : curves) count += curve->Count();
  return count;
}

// Gives the control points of curve 0 with xform applied, not the samples of the outline; further
// curves are left out.
void Shape::GetFirstCurvePoints(std::vector<Point3>& out) const {
  out.clear();
  if (curves.empty()) return;
  out.reserve(curves[0]->points.size());
  for (const CurvePoint& p : curves[0]->points) out.push_back(Point3::Transform(p.position, xform));
}

// Writes one integer per point of the first curve, and does nothing unless the number of values
// matches the number of points.
void SetCurvePointInts(Shape& shape, int index, const std::vector<int32_t>& values) {
  if (shape.curves.empty() || index < 0 || index >= kCurvePointParams) return;
  Curve& curve = *shape.curves[0];
  if (values.empty() || values.size() != curve.points.size()) return;
  for (size_t i = 0; i < values.size(); ++i)
    std::memcpy(&curve.points[i].params[index], &values[i], sizeof(float));
}

// ---- Outline rebuilding.

namespace {

// The heights a surface gave the points at the last rebuild are taken off
// again (the curve's heights as surface mode 0 gives them) before the
// spline handles are worked out from the points: those heights are the
// ground's, not the shape's, and a shape that changes the ground under it
// (a stream digging its bed, a grader) would otherwise change its own plan
// at every rebuild, and come back from its design file with another plan
// and other heights than it was saved with.
void StripSurfaceHeights(Curve& curve, const Matrix4& xform, int surfaceMode, float offset,
                         int heightIndex, bool invert, float minimumHeight) {
  if (surfaceMode != 0) curve.SetHeights(xform, 0, offset, heightIndex, invert, minimumHeight);
}

}  // namespace

// Rebuilds the outline in two parallel sets: the shape's own curves, kept in local space, and
// copies carrying xform, from which the outline is sampled. Handles are updated before copying so
// both sets share the same plan. The surface is applied once on the way to the outline: to the
// copies' control points when drapeControlPoints is set, otherwise to the samples.
void Shape::UpdateOutline(int surfaceMode, float offset, float maxSegmentLength,
                          bool drapeControlPoints, float minimumHeight) {
  for (auto& curve : curves) {
    StripSurfaceHeights(*curve, xform, surfaceMode, offset, heightIndex, invertHeight,
                        minimumHeight);
    curve->UpdateHandles();
  }
  CurveList copies;
  CopyCurves(copies, curves, -1, &xform);
  const Matrix4 identity;
  // The copies already carry xform, so they take the identity here; passing xform would apply it
  // twice.
  for (auto& copy : copies)
    copy->SetHeights(identity, drapeControlPoints ? surfaceMode : 0, offset, heightIndex,
                     invertHeight, minimumHeight);
  for (auto& curve : curves)
    curve->SetHeights(xform, surfaceMode, offset, heightIndex, invertHeight, minimumHeight);
  // Numbering comes before BridgeCurves, so each id names a curve and index of this shape instead
  // of a place in the joined curve. The stored ids of the shape's own points stay as they are.
  for (size_t k = 0; k < copies.size(); ++k) NumberPointIds(*copies[k], static_cast<int>(k));
  if (multiCurve) BridgeCurves(copies);
  if (copies.empty()) {
    outline.Clear();
    return;
  }
  // Only the first copy is sampled. Other curves reach the outline through BridgeCurves, so
  // without multiCurve they do not appear in it.
  outline.TessellateCurve(*copies[0], drapeControlPoints ? 0 : surfaceMode, true, maxSegmentLength,
                          0, minimumHeight, false);
}

// Builds an outline of level stretches from the first curve. Each point is held at the current
// level until the stored height changes by 0.05 or more. With insertSteps, an open curve of
// heights 0, 0, 12, 12, 12 becomes 0, 0, 0, 12, 12, 12: the third point occurs twice, once at each
// level, giving a vertical riser.
void Shape::UpdateSteppedOutline(int surfaceMode, float offset, bool insertSteps,
                                 float maxSegmentLength, bool drapeControlPoints,
                                 float minimumHeight) {
  if (curves.empty()) {
    outline.Clear();
    return;
  }
  Curve& first = *curves[0];
  StripSurfaceHeights(first, xform, surfaceMode, offset, heightIndex, invertHeight,
                      minimumHeight);
  first.UpdateHandles();
  Curve copy = first;
  copy.Transform(xform);
  copy.SetHeights(Matrix4(), drapeControlPoints ? surfaceMode : 0, offset, heightIndex,
                  invertHeight, minimumHeight);
  first.SetHeights(xform, surfaceMode, offset, heightIndex, invertHeight, minimumHeight);
  NumberPointIds(copy, 0);

  const int n = copy.Count();
  const int h = heightIndex;
  if (n > 0) {
    // Without a height index each value is 0, so no step is ever found and the whole outline lies
    // at the first point's height.
    auto valueOf = [h](const CurvePoint& p) { return h >= 0 ? p.params[h] : 0.0f; };
    auto setLevel = [h](CurvePoint& p, float y, float value) {
      p.position.y = y;
      p.inHandle.y = y;
      p.outHandle.y = y;
      if (h >= 0) p.params[h] = value;
    };
    // The walk reads from this untouched copy, because it still needs the original height of the
    // next point after levels have been written.
    const std::vector<CurvePoint> source = copy.points;
    std::vector<CurvePoint> stepped;
    stepped.reserve(source.size() * (insertSteps ? 2 : 1) + 1);
    float level = source[0].position.y;
    float value = valueOf(source[0]);
    // An open curve's last point never starts a new level.
    const int lastTested = copy.closed ? n - 2 : n - 3;
    for (int i = 0; i < n; ++i) {
      CurvePoint p = source[static_cast<size_t>(i)];
      setLevel(p, level, value);
      stepped.push_back(p);
      if (i > lastTested) continue;
      const CurvePoint& next = source[static_cast<size_t>(i) + 1];
      // The comparison is with the value of the current level, not of the previous point, so small
      // changes add up: 0, 0.03, 0.06 starts a new level at the third point.
      if (std::fabs(valueOf(next) - value) < 0.05f) continue;
      if (insertSteps) {
        CurvePoint step = next;
        setLevel(step, level, value);
        // The foot of the riser is an extra point that matches no control point of the shape, so
        // it must not carry the id of the one it was copied from.
        step.id = -1;
        step.kind = kPointBezierCorner;
        stepped.push_back(step);
      }
      level = next.position.y;
      value = valueOf(next);
    }
    // A closed curve ends with a second copy of its first point at the last level and is then
    // marked open. Left closed, the edge back to the start would have to slope from the last level
    // to the first. The outline made from it is therefore open, though its ends meet in plan.
    if (insertSteps && copy.closed) {
      CurvePoint closing = source[0];
      setLevel(closing, level, value);
      stepped.push_back(closing);
    }
    copy.points = std::move(stepped);
    if (insertSteps && copy.closed) copy.SetClosed(false, false);
  }
  outline.TessellateCurve(copy, drapeControlPoints ? 0 : surfaceMode, true, maxSegmentLength, 0,
                          minimumHeight, true);
}

// Widens the first curve into a band: sample the centre line, mark which samples belong to corner
// points, then let BuildPolylineStroke make the edges and polygons. The shape's own invert and
// minimum-height settings are not used here; false and kFarValue are passed instead.
void Shape::BuildBand(std::vector<Point3>& leftEdge, std::vector<Point3>& rightEdge,
                      std::vector<std::vector<Point3>>& polygons, int surfaceMode, float offset,
                      float width, float maxSegmentLength) {
  if (curves.empty()) {
    outline.Clear();
    leftEdge.clear();
    rightEdge.clear();
    polygons.clear();
    return;
  }
  Curve& first = *curves[0];
  StripSurfaceHeights(first, xform, surfaceMode, offset, heightIndex, false, kFarValue);
  first.UpdateHandles();
  Curve copy = first;
  copy.Transform(xform);
  copy.SetHeights(Matrix4(), 0, offset, heightIndex, false, kFarValue);
  first.SetHeights(xform, surfaceMode, offset, heightIndex, false, kFarValue);
  NumberPointIds(copy, 0);

  std::vector<Point3> samples;
  std::vector<CurveSampleInfo> infos;
  copy.Flatten(samples, true, &infos, maxSegmentLength, surfaceMode);
  std::vector<uint8_t> corners(samples.size(), 0);
  for (size_t k = 0; k < infos.size() && k < corners.size(); ++k) {
    // NumberPointIds has put the point's index into the low bits of its id, so the tag leads back
    // to the control point. A negative tag names no point, and its sample stays a non-corner.
    const int32_t index = infos[k].tag & kSubObjectPointMask;
    if (infos[k].tag >= 0 && index < copy.Count())
      corners[k] = copy.points[static_cast<size_t>(index)].IsCorner() ? 1 : 0;
  }
  BuildPolylineStroke(samples, width, corners, polygons, leftEdge, rightEdge, copy.closed);
  // The polygon corners lie to either side of the centre line, where the surface can have another
  // height than under the samples, so each is looked up again.
  if (surfaceMode != 0)
    for (auto& polygon : polygons)
      for (Point3& p : polygon) p.y = CurveSurfaceHeight(p, surfaceMode);
  outline.SetPoints(samples, copy.closed, &infos);
}

// ---- Sub-object ids and selection.

Curve* Shape::CurveOfId(int32_t id) const {
  if (SubObjectShapeId(id) != shapeId) return nullptr;
  int32_t curve = 0;
  int32_t index = 0;
  SplitSubObjectId(id, curve, index);
  if (static_cast<size_t>(curve) >= curves.size()) return nullptr;
  return curves[static_cast<size_t>(curve)].get();
}

// The pointer goes into the curve's point vector, so adding or removing points invalidates it.
// Null for another shape's id, or a curve or point index that does not exist.
CurvePoint* Shape::PointOfId(int32_t id) const {
  Curve* curve = CurveOfId(id);
  const int32_t index = id & kSubObjectPointMask;
  if (!curve || index >= curve->Count()) return nullptr;
  return &curve->points[static_cast<size_t>(index)];
}

void Shape::SelectSubObject(int32_t id, bool on) {
  if (SubObjectShapeId(id) != shapeId || IsInHandleId(id) || IsOutHandleId(id)) return;
  // The selection holds point ids only.
  const int32_t pointId = id & kSubObjectPointIdMask;
  // Inserting at the lower bound keeps the list sorted and free of duplicates, which the binary
  // search in IsPointSelected depends on.
  auto at = std::lower_bound(selection.begin(), selection.end(), pointId);
  const bool present = at != selection.end() && *at == pointId;
  if (on && !present) selection.insert(at, pointId);
  if (!on && present) selection.erase(at);
}

bool Shape::IsPointSelected(int32_t id) const {
  if (SubObjectShapeId(id) != shapeId) return false;
  return std::binary_search(selection.begin(), selection.end(), id & kSubObjectPointIdMask);
}

// Appends to out without clearing it, so the ids of several shapes can be gathered in one list.
void Shape::ListSubObjects(std::vector<int32_t>& out) const {
  for (size_t c = 0; c < curves.size(); ++c)
    for (int i = 0; i < curves[c]->Count(); ++i)
      out.push_back(MakeSubObjectId(shapeId, static_cast<int32_t>(c), i));
}

// Keeps the selection on the same points after one has been deleted. With points 2, 4 and 5 of a
// curve selected, removing 4 leaves 2 and 4, the latter being the former 5. The order survives, so
// the list stays sorted.
void Shape::RemoveFromSelectionAndShift(int curveIndex, int pointIndex) {
  const int32_t removed = MakeSubObjectId(shapeId, curveIndex, pointIndex);
  std::vector<int32_t> kept;
  kept.reserve(selection.size());
  for (int32_t id : selection) {
    if (id == removed) continue;
    int32_t curve = 0;
    int32_t index = 0;
    SplitSubObjectId(id, curve, index);
    if (curve == curveIndex && index > pointIndex) --id;
    kept.push_back(id);
  }
  selection = std::move(kept);
}

// Steps back along the curve and wraps from point 0 to the last point if it is closed; -1 at the
// start of an open curve. The result is built from the curve bits, so IsAdjacentPoint adds the
// shape's bits before comparing.
int32_t Shape::PrevPointId(int32_t id) const {
  const Curve* curve = CurveOfId(id);
  if (!curve) return -1;
  const int32_t index = id & kSubObjectPointMask;
  const int n = curve->Count();
  if (index >= n) return -1;
  const int32_t curveBits = id & kSubObjectCurveMask;
  if (index > 0) return curveBits | (index - 1);
  return curve->closed ? curveBits | (n - 1) : -1;
}

int32_t Shape::NextPointId(int32_t id) const {
  const Curve* curve = CurveOfId(id);
  if (!curve) return -1;
  const int32_t index = id & kSubObjectPointMask;
  const int n = curve->Count();
  if (index >= n) return -1;
  const int32_t curveBits = id & kSubObjectCurveMask;
  if (index + 1 < n) return curveBits | (index + 1);
  return curve->closed ? curveBits : -1;
}

bool Shape::IsAdjacentPoint(int32_t a, int32_t b) const {
  const int32_t shapeBits = MakeSubObjectId(shapeId, 0, 0);
  const int32_t next = NextPointId(a);
  if (next != -1 && b == (next | shapeBits)) return true;
  const int32_t prev = PrevPointId(a);
  return prev != -1 && b == (prev | shapeBits);
}

// Here the low bits of id are a point's stored id, not its index. A point stored as 502 at index 2
// is found by 502 and returned as the sub-object id for index 2. If two points share a stored id,
// the first one wins.
int32_t Shape::FindPointById(int32_t id) const {
  const Curve* curve = CurveOfId(id);
  if (!curve) return -1;
  const int32_t wanted = id & kSubObjectPointMask;
  const int32_t curveIndex = (id >> 16) & 0x7FF;
  for (int i = 0; i < curve->Count(); ++i)
    if (curve->points[static_cast<size_t>(i)].id == wanted)
      return MakeSubObjectId(shapeId, curveIndex, i);
  return -1;
}

// Overwrites the stored ids with positional ones. The rebuild methods call it on copies; on the
// shape's own curves it would lose the ids FindPointById searches for.
void Shape::NumberPointIds(Curve& curve, int curveIndex) const {
  for (int i = 0; i < curve.Count(); ++i)
    curve.points[static_cast<size_t>(i)].id = MakeSubObjectId(shapeId, curveIndex, i);
}

std::unique_ptr<ShapeSubObjectInfo> Shape::GetSubObjectInfo(int32_t id) const {
  const CurvePoint* point = PointOfId(id);
  if (!point) return nullptr;
  return std::make_unique<ShapeSubObjectInfo>(id, *point);
}

// ---- Persistence.

void Shape::Save(KeyValueWriter& out) const {
  out.WriteMatrix(u"Xform", xform);
  out.WriteInt(u"NumCurves", static_cast<int32_t>(curves.size()));
  for (const auto& curve : curves) curve->Save(out);
}

bool Shape::Load(KeyValueReader& in) {
  Matrix4 matrix;
  in.ReadMatrix(u"Xform", matrix, Matrix4());
  int32_t count = 0;
  in.ReadInt(u"NumCurves", count, 0);
  // A missing or zero count is read as one curve.
  if (count == 0) count = 1;
  // Sub-object ids name at most kMaxShapeCurves curves of
  // kMaxCurvePointsInShape points; anything beyond is a damaged text.
  if (count < 0 || count > kMaxShapeCurves || !IsFiniteMatrix(matrix)) return false;
  // The curves are collected aside and moved in at the end, so a false return leaves the shape
  // unchanged.
  CurveList loaded;
  loaded.reserve(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    auto curve = std::make_unique<Curve>();
    curve->Load(in);
    if (curve->Count() > kMaxCurvePointsInShape) return false;
    if (keepOrientation) curve->SetOrientation(k == 0 ? kFacingUp : kFacingDown);
    loaded.push_back(std::move(curve));
  }
  DropCurves(curves, ownsCurves);
  curves = std::move(loaded);
  // Selected ids are positions in the curves just replaced, so they would now point at unrelated
  // points.
  selection.clear();
  xform = matrix;
  return true;
}

// Writes the same keys in the same order as Save, so Load can read either form.
void Shape::SaveSelectedSegments(KeyValueWriter& out) const {
  out.WriteMatrix(u"Xform", xform);
  CurveList segments;
  CollectSelectedSegments(segments);
  out.WriteInt(u"NumCurves", static_cast<int32_t>(segments.size()));
  for (const auto& curve : segments) curve->Save(out);
}

bool Shape::WriteShapeFile(KeyValueWriter& out, uint32_t classId, bool selectedOnly) const {
  out.WriteInt(u"ShapeVersion", kShapeFileVersion);
  out.WriteUInt(u"ClassID", classId);
  if (selectedOnly)
    SaveSelectedSegments(out);
  else
    Save(out);
  return true;
}

// Accepts exactly the version WriteShapeFile writes and at least one point in some curve. classId
// is set on success only.
bool Shape::ReadShapeFile(KeyValueReader& in, uint32_t& classId) {
  int32_t version = 0;
  in.ReadInt(u"ShapeVersion", version, 0);
  if (version != kShapeFileVersion) return false;
  uint32_t storedClass = 0;
  in.ReadUInt(u"ClassID", storedClass, 0);

  // Read into a scratch shape so that a damaged file leaves this one as it
  // was.
  Shape scratch(shapeId);
  scratch.keepOrientation = keepOrientation;
  if (!scratch.Load(in)) return false;
  bool anyPoints = false;
  for (const auto& curve : scratch.curves) anyPoints = anyPoints || curve->Count() > 0;
  if (!anyPoints) return false;

  // Point ids are made unique across the whole shape: each curve starts one past the highest id of
  // the curve before. An empty curve has no highest id and leaves the start where it was.
  int32_t first = kFirstCurvePointId;
  for (auto& curve : scratch.curves) {
    curve->RenumberFrom(first);
    if (curve->Count() > 0) first = std::max(kFirstCurvePointId, curve->GetMaxPointId()) + 1;
  }
  DropCurves(curves, ownsCurves);
  curves = std::move(scratch.curves);
  selection.clear();
  xform = scratch.xform;
  classId = storedClass;
  return true;
}

// Copies the selected stretch of each curve. A fully selected curve is copied whole and stays
// closed if it was; otherwise its points must form one unbroken run of at least two. Points 1, 2,
// 5, 6 of a nine-point curve are two runs, so that curve gives nothing.
void Shape::CollectSelectedSegments(CurveList& out) const {
  if (selection.size() < 2) return;
  std::vector<int32_t> sorted = selection;
  std::sort(sorted.begin(), sorted.end());
  for (size_t c = 0; c < curves.size(); ++c) {
    const Curve& curve = *curves[c];
    const int n = curve.Count();
    std::vector<int> indices;
    for (int32_t id : sorted) {
      int32_t curveIndex = 0;
      int32_t index = 0;
      SplitSubObjectId(id, curveIndex, index);
      if (static_cast<size_t>(curveIndex) == c && index < n) indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (indices.size() < 2) continue;
    if (static_cast<int>(indices.size()) == n) {
      auto whole = std::make_unique<Curve>(curve);
      out.push_back(std::move(whole));
      continue;
    }
    // On a closed curve of 6 points the selection 0, 1, 4, 5 is one run across the seam. The loop
    // walks back from 5 to 4, and the rotation gives 4, 5, 0, 1.
    if (curve.closed && indices.back() == n - 1) {
      // The run that ends at the last point continues at point 0: move it
      // to the front.
      size_t start = indices.size() - 1;
      while (start > 0 && indices[start - 1] == indices[start] - 1) --start;
      std::rotate(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(start),
                  indices.end());
    }
    bool consecutive = true;
    for (size_t k = 1; k < indices.size() && consecutive; ++k) {
      const int expected = indices[k - 1] + 1 == n && curve.closed ? 0 : indices[k - 1] + 1;
      consecutive = indices[k] == expected;
    }
    if (!consecutive) continue;
    auto run = std::make_unique<Curve>();
    for (int index : indices) run->points.push_back(curve.points[static_cast<size_t>(index)]);
    run->closed = false;
    // The cut ends have lost a neighbour, so the handle that faced it is pulled onto the point.
    // The kind becomes a corner so the two handles can differ, while the inward handle keeps the
    // curve's form. Line points are left alone.
    CurvePoint& head = run->points.front();
    if (head.kind != kPointLine) {
      head.kind = kPointBezierCorner;
      head.inHandle = head.position;
    }
    CurvePoint& tail = run->points.back();
    if (tail.kind != kPointLine) {
      tail.kind = kPointBezierCorner;
      tail.outHandle = tail.position;
    }
    run->ResetNextId();
    out.push_back(std::move(run));
  }
}

// True for a single piece of either sort; several pieces count only if every one is closed,
// meaning whole closed curves. One closed curve plus an open run gives false.
bool Shape::HasSelectedSegments() const {
  CurveList segments;
  CollectSelectedSegments(segments);
  if (segments.empty()) return false;
  if (segments.size() == 1) return true;
  return std::all_of(segments.begin(), segments.end(),
                     [](const std::unique_ptr<Curve>& c) { return c->closed; });
}

// Splits an outline into the lines to be drawn, leaving out the connections marked by tag -1.
// Without a record per point there is nothing to split by, and the outline is one run.
std::vector<PolylineRun> StrokeRuns(const Polyline& outline) {
  std::vector<PolylineRun> runs;
  const size_t count = outline.points.size();
  const bool hasRecords = count > 0 && outline.attributes.size() == count;
  if (!hasRecords) {
    if (count >= 2) runs.push_back({outline.points, outline.closed});
    return runs;
  }
  if (outline.closed) {
    // Each point goes to the loop of its curve; the gap points (the
    // bridges between curves) belong to none.
    std::vector<std::vector<Point3>> loops;
    for (size_t i = 0; i < count; ++i) {
      const int32_t tag = outline.attributes[i].tag;
      if (tag == -1) continue;
      // Grouping by the curve index in the tag, not by neighbourhood, brings a curve's points
      // together even where a bridge interrupts them. Tag 0x00020003 goes to loop 2.
      const size_t curve = static_cast<size_t>((tag >> 16) & 0x7FF);
      if (loops.size() <= curve) loops.resize(curve + 1);
      loops[curve].push_back(outline.points[i]);
    }
    // A curve index that no tag named leaves an empty loop behind, which is dropped here with
    // single points.
    for (std::vector<Point3>& loop : loops) {
      if (loop.size() >= 2) runs.push_back({std::move(loop), true});
    }
    return runs;
  }
  std::vector<Point3> run;
  for (size_t i = 0; i < count; ++i) {
    run.push_back(outline.points[i]);
    // In an open outline the point tagged -1 still belongs to the run it ends, and the next run
    // starts at the point after it. If the third of five points has the tag, the runs hold three
    // and two points, and the stretch between them is not drawn.
    if (outline.attributes[i].tag == -1) {
      if (run.size() >= 2) runs.push_back({run, false});
      run.clear();
    }
  }
  if (run.size() >= 2) runs.push_back({std::move(run), false});
  return runs;
}
