// Shape editing: point kinds and parameters with their property texts and
// undo copies, moving points and handles, transforming curves, inserting
// and deleting points, splitting and joining outlines, rounding and
// bevelling corners.

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "geometry/angles.h"
#include "geometry/arccurves.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "platform/cformat.h"

// Edits the points of one shape's curves in place and keeps the selection and the undo records in
// step with them. A point is addressed by an id that packs shape, curve index and point index, so
// an edit that inserts, removes or reorders points has to shift or clear the ids held in the
// selection. Undo records are plain byte blocks: one method writes them before its change, and a
// partner method checks their size and reads them back. Corner rounding runs in a fixed order: the
// transform is baked into the points, FindCorners collects and limits the radii, and
// ReplaceCorners rebuilds the curve from them.
static_assert(std::is_trivially_copyable_v<CurvePoint>, "points are copied as bytes");
// Record offsets are computed from this size, so a new field in CurvePoint changes the layout of
// the undo data as well.
static_assert(sizeof(CurvePoint) == 84, "undo records hold 84-byte points");

namespace {

// Serves both as the shortest usable length and as the tolerance when two parameter values are
// compared.
constexpr float kSmall = 0.00001f;
// Corners whose half angle is above this are too flat to round (85 degrees).
constexpr float kFlattestHalfAngle = 1.4835298f;
// Neighbours of an undone fillet whose directions differ by less than this
// (2 degrees) lie on the straight edge and go.
constexpr double kStraightOnAngle = 0.034906585;
// Size of the deleted-point record's header: id, mode, closed, nextId.
constexpr size_t kDeleteHeaderSize = 16;
constexpr size_t kPointSize = sizeof(CurvePoint);

Point3 Unit(Point3 v) {
  v.Normalize();
  return v;
}

// Corner legs and angles are measured on this flattened copy, so differences in height do not
// affect them.
Point3 PlanOf(const Point3& p) { return {p.x, 0.0f, p.z}; }

float PlanDistance(const Point3& a, const Point3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Halves go outwards on both sides of zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) =
// -3.
float RoundHalfAwayFromZero(float v) {
  return v < 0.0f ? std::ceil(v - 0.5f) : std::floor(v + 0.5f);
}

// The matrix without its translation.
Matrix4 Linear(Matrix4 m) {
  m.m[12] = 0.0f;
  m.m[13] = 0.0f;
  m.m[14] = 0.0f;
  return m;
}

// Only the position and the two handles go through the matrix. Kind, id and parameters are copied
// as they are, so height parameters must be recomputed by the caller where they depend on the
// result.
CurvePoint TransformedPoint(const CurvePoint& p, const Matrix4& m) {
  CurvePoint out = p;
  out.position = Point3::Transform(p.position, m);
  out.inHandle = Point3::Transform(p.inHandle, m);
  out.outHandle = Point3::Transform(p.outHandle, m);
  return out;
}

// Byte-block writing and reading of the undo records.
void Append(ShapeUndoData& data, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  data.insert(data.end(), p, p + size);
}

void AppendInt(ShapeUndoData& data, int32_t value) { Append(data, &value, sizeof(value)); }

void AppendPoint(ShapeUndoData& data, const CurvePoint& point) { Append(data, &point, kPointSize); }

// Copied with memcpy because an offset need not be aligned for an int. The offset is not checked
// here, so callers must have tested the record's size first.
int32_t IntAt(const ShapeUndoData& data, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, data.data() + offset, sizeof(value));
  return value;
}

// The kind comes back exactly as stored; callers pass the point through SanitizeKind before using
// it.
CurvePoint PointAt(const ShapeUndoData& data, size_t offset) {
  CurvePoint point;
  std::memcpy(&point, data.data() + offset, kPointSize);
  return point;
}

// Undo records come from this program's own commands, but a point's kind
// is checked before it is used as an index.
void SanitizeKind(CurvePoint& point) {
  // kPointBezierCorner is the fallback because its two handles are independent, so the stored
  // handles can stay as they are.
  if (point.kind < kPointLine || point.kind > kPointBezierCorner) point.kind = kPointBezierCorner;
}

// The closest points of two lines (point and direction each) in double
// precision; false for parallel lines or when they pass further apart than
// the tolerance. out is the middle of the two closest points.
bool MeetLines(const Point3& p, const Point3& u, const Point3& q, const Point3& v, float tolerance,
               Point3& out) {
  const double ux = u.x, uy = u.y, uz = u.z;
  const double vx = v.x, vy = v.y, vz = v.z;
  const double wx = p.x - q.x, wy = p.y - q.y, wz = p.z - q.z;
  const double a = ux * ux + uy * uy + uz * uz;
  const double b = ux * vx + uy * vy + uz * vz;
  const double c = vx * vx + vy * vy + vz * vz;
  const double d = ux * wx + uy * wy + uz * wz;
  const double e = vx * wx + vy * wy + vz * wz;
  const double denominator = a * c - b * b;
  // The denominator equals a * c times the squared sine of the angle between the lines. Comparing
  // it with a * c makes the parallel test independent of how long the direction vectors are.
  if (a < 1e-12 || c < 1e-12 || std::fabs(denominator) < 1e-12 * a * c) return false;
  // Take a line from (0,0,0) along x and one from (5,0,3) along z: a = 1, b = 0, c = 1, d = -5 and
  // e = -3. This gives s = 5 and t = -3, and both closest points are (5,0,0).
  const double s = (b * e - c * d) / denominator;
  const double t = (a * e - b * d) / denominator;
  const double px = p.x + s * ux, py = p.y + s * uy, pz = p.z + s * uz;
  const double qx = q.x + t * vx, qy = q.y + t * vy, qz = q.z + t * vz;
  const double gap =
      std::sqrt((px - qx) * (px - qx) + (py - qy) * (py - qy) + (pz - qz) * (pz - qz));
  // Written as a negated comparison so that a NaN gap is rejected too.
  if (!(gap <= tolerance)) return false;
  out = Point3(static_cast<float>((px + qx) * 0.5), static_cast<float>((py + qy) * 0.5),
               static_cast<float>((pz + qz) * 0.5));
  return true;
}

// The unsigned angle between two directions (pi/2 when one has no length).
double AngleBetween(const Point3& a, const Point3& b) {
  const double la = a.Length();
  const double lb = b.Length();
  if (la < 1e-9 || lb < 1e-9) return 1.5707963267948966;
  // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
  const double cosine = std::clamp(static_cast<double>(a.Dot(b)) / (la * lb), -1.0, 1.0);
  return std::acos(cosine);
}

// A point's handle axis, or, when its handles coincide, its direction to
// the given point.
Point3 HandleAxis(const CurvePoint& p, const Point3& towards) {
  // The result is a line direction whose sense and length carry no meaning. Callers must compare
  // it either way round, as the straight-edge test in FindCorners does.
  const Point3 axis = p.outHandle - p.inHandle;
  if (axis.Length() >= kSmall) return axis;
  return towards - p.position;
}

}  // namespace

// ---- Point kinds and parameters.

void Shape::ApplyPointKind(int32_t kind, CurvePoint& point) const {
  point.kind = kind;
  // For kPointBezier the handles become opposite and equally long. With handle offsets (4,0,0) and
  // (0,0,-2), the mean length is 3 and the direction is (0.71,0,0.71), so the new offsets are
  // about (2.12,0,2.12) and its negative.
  if (kind == kPointBezier) {
    const Point3 p = point.position;
    const float mean = (point.inHandle.Distance(p) + point.outHandle.Distance(p)) * 0.5f;
    const Point3 direction = Unit(Unit(point.outHandle - p) - Unit(point.inHandle - p));
    point.outHandle = p + direction * mean;
    point.inHandle = p - direction * mean;
  }
  // Without height parameters the handles are levelled with the point in the shape's own frame.
  // With them, the two parameters after heightIndex are refreshed to hold each handle's world
  // height relative to the point.
  if (heightIndex < 0) {
    point.inHandle.y = point.position.y;
    point.outHandle.y = point.position.y;
  } else {
    const CurvePoint world = TransformedPoint(point, xform);
    point.params[heightIndex + 1] = world.inHandle.y - world.position.y;
    point.params[heightIndex + 2] = world.outHandle.y - world.position.y;
  }
}

// Outside point edit mode, or when forced, the kind goes to the points of all curves and the
// result is true even if nothing differed. Otherwise only the selection is changed.
bool Shape::SetPointKind(int32_t kind, bool force) {
  if (!GetShapeSceneFlags().IsPointEditMode() || force) {
    for (auto& curve : curves)
      for (CurvePoint& p : curve->points) ApplyPointKind(kind, p);
    return true;
  }
  bool changed = false;
  for (int32_t id : selection) {
    CurvePoint* p = PointOfId(id);
    if (!p) return false;
    // A point already of this kind keeps its handles untouched and does not count as a change.
    if (p->kind == kind) continue;
    ApplyPointKind(kind, *p);
    changed = true;
  }
  return changed;
}

// Returns -1 when there was no point to look at and -2 when kinds differ or a selected id has no
// point. GetPointKindText relies on -2 to show an empty text.
int32_t Shape::GetCommonPointKind() const {
  int32_t common = -1;
  auto take = [&common](int32_t kind) {
    if (common == -1)
      common = kind;
    else if (common != kind)
      common = -2;
  };
  if (GetShapeSceneFlags().IsPointEditMode()) {
    for (int32_t id : selection) {
      const CurvePoint* p = PointOfId(id);
      if (!p) return -2;
      take(p->kind);
    }
  } else {
    for (const auto& curve : curves)
      for (const CurvePoint& p : curve->points) take(p.kind);
  }
  return common;
}

// The undo copy takes whole points of all curves, not just the selected ones or their kinds,
// because a change of kind can also move handles and height parameters.
void Shape::GetPointKindText(QString& text, ShapeUndoData& undo) const {
  const int32_t kind = GetCommonPointKind();
  text = kind == -2 ? QString() : platform::CFormat("%d", kind);
  undo.clear();
  if (CountPoints() == 0) return;
  undo.reserve(static_cast<size_t>(CountPoints()) * kPointKindRecordSize);
  for (const auto& curve : curves)
    for (const CurvePoint& p : curve->points) {
      // The shape id stands in front of each point, which keeps the records equal in size.
      // Restoring compares only the first one with this shape.
      AppendInt(undo, shapeId);
      AppendPoint(undo, p);
    }
}

bool Shape::SetPointKindText(const QString& text, const ShapeUndoData* undo) {
  // This comes before the kind is set because ApplyPointKind derives the new Bezier handles from
  // the handles the point has at that moment.
  for (auto& curve : curves) curve->UpdateHandles();
  if (!undo) {
    // Only the four kinds exist; any other text changes nothing.
    const long long value = platform::ParseCInteger(text);
    if (value < kPointLine || value > kPointBezierCorner) return false;
    return SetPointKind(static_cast<int32_t>(value), false);
  }
  // Only a whole number of records is accepted, and at least one, which also makes the read of the
  // first id below valid.
  if (undo->size() < kPointKindRecordSize || undo->size() % kPointKindRecordSize != 0) return false;
  if (IntAt(*undo, 0) != shapeId) return false;
  const size_t stored = undo->size() / kPointKindRecordSize;
  size_t k = 0;
  for (auto& curve : curves)
    for (CurvePoint& p : curve->points) {
      // Records are matched to points purely by walking order, the same order in which
      // GetPointKindText wrote them. Points beyond the last record keep their present state.
      if (k >= stored) return true;
      p = PointAt(*undo, k * kPointKindRecordSize + sizeof(int32_t));
      SanitizeKind(p);
      ++k;
    }
  return true;
}

// The sample's tag names the point where its segment starts. Interpolation runs from that point's
// value to the next one's: values 2 and 6 at t = 0.25 give 3.
float Shape::GetPointParam(int index, const CurveSampleInfo& sample, bool interpolate) const {
  if (index < 0 || index >= kCurvePointParams) return 0.0f;
  const CurvePoint* p = PointOfId(sample.tag);
  if (!p) return 0.0f;
  const float value = p->params[index];
  if (!interpolate) return value;
  // With no next point, as at the end of an open curve, the point is blended with itself and the
  // value stays constant.
  const CurvePoint* next = p;
  const int32_t nextId = NextPointId(sample.tag);
  if (nextId != -1) {
    // The shape's bits are put into the neighbour's id before the lookup; where they are already
    // set, the OR changes nothing.
    const CurvePoint* q = PointOfId(nextId | MakeSubObjectId(shapeId, 0, 0));
    if (q) next = q;
  }
  return value + (next->params[index] - value) * sample.t;
}

// Two out-of-band results: -kFarValue means no points or an invalid index, kFarValue means
// differing values or a selected id without a point. Callers must test for both before using the
// number.
float Shape::GetCommonPointParam(int index) const {
  if (index < 0 || index >= kCurvePointParams) return -kFarValue;
  bool any = false;
  float first = 0.0f;
  bool mixed = false;
  auto take = [&](float v) {
    if (!any) {
      any = true;
      // Values are compared with the first one taken, not with each other. The negated test makes
      // a NaN count as different.
      first = v;
    } else if (!(std::fabs(v - first) < kSmall)) {
      mixed = true;
    }
  };
  if (GetShapeSceneFlags().IsPointEditMode()) {
    for (int32_t id : selection) {
      const CurvePoint* p = PointOfId(id);
      if (!p) return kFarValue;
      take(p->params[index]);
    }
  } else {
    for (const auto& curve : curves)
      for (const CurvePoint& p : curve->points) take(p.params[index]);
  }
  if (!any) return -kFarValue;
  return mixed ? kFarValue : first;
}

// The argument is a position in the selection list, not a point index. The segment counts as
// selected when the point after that entry is selected as well.
bool Shape::IsSegmentSelected(int position) const {
  if (position < 0 || static_cast<size_t>(position) >= selection.size()) return false;
  const int32_t next = NextPointId(selection[static_cast<size_t>(position)]);
  return next != -1 && IsPointSelected(next | MakeSubObjectId(shapeId, 0, 0));
}

bool Shape::SetPointParam(int index, float value, bool force) {
  if (index < 0 || index >= kCurvePointParams) return false;
  if (!GetShapeSceneFlags().IsPointEditMode() || force) {
    for (auto& curve : curves)
      for (CurvePoint& p : curve->points) p.params[index] = value;
    return true;
  }
  bool changed = false;
  // Walked by position because IsSegmentSelected needs the place in the selection. For a
  // per-segment value with points 1, 2 and 3 of a longer curve selected, points 1 and 2 change and
  // point 3 keeps its value.
  for (size_t k = 0; k < selection.size(); ++k) {
    CurvePoint* p = PointOfId(selection[k]);
    if (!p) return false;
    if (std::fabs(p->params[index] - value) < kSmall) continue;
    // A per-segment value belongs to the segment from this point to the
    // next, which is selected only when both ends are.
    if (index == 0 && segmentData && !IsSegmentSelected(static_cast<int>(k))) continue;
    p->params[index] = value;
    changed = true;
  }
  return changed;
}

void Shape::GetPointParamText(int index, QString& text, ShapeUndoData& undo) const {
  undo.clear();
  const float common = GetCommonPointParam(index);
  // A shared value can be written as one text, so the undo block stays empty. Only differing
  // values are stored one by one, as bare floats for the points of all curves.
  if (common != kFarValue) {
    text = platform::CFormat("%f", static_cast<double>(common));
    return;
  }
  text.clear();
  if (index < 0 || index >= kCurvePointParams) return;
  for (const auto& curve : curves)
    for (const CurvePoint& p : curve->points) Append(undo, &p.params[index], sizeof(float));
}

bool Shape::SetPointParamText(int index, const QString& text, const ShapeUndoData* undo) {
  if (index < 0 || index >= kCurvePointParams) return false;
  if (!undo) {
    const double parsed = platform::ParseCDouble(text);
    // Values that are not finite or lie outside the float range become 0, since converting such a
    // large double to float is undefined.
    const float value =
        std::isfinite(parsed) && std::fabs(parsed) <= 3.4e38 ? static_cast<float>(parsed) : 0.0f;
    return SetPointParam(index, value, false);
  }
  // Integer division ignores a trailing partial value, so a 10-byte block yields two floats and
  // the copy below stays inside the block.
  const size_t stored = undo->size() / sizeof(float);
  size_t k = 0;
  for (auto& curve : curves)
    for (CurvePoint& p : curve->points) {
      if (k >= stored) return true;
      std::memcpy(&p.params[index], undo->data() + k * sizeof(float), sizeof(float));
      ++k;
    }
  return true;
}

float Shape::CyclePointParam(int index, int32_t id, float minimum, float maximum) {
  CurvePoint* p = PointOfId(id);
  if (!p || index < 0 || index >= kCurvePointParams) return 0.0f;
  // Rounds before stepping, so a fractional value moves to a whole one. With a range of 0 to 3, a
  // stored 2.6 rounds to 3, steps to 4, falls outside the range and the parameter becomes 0.
  const float v = RoundHalfAwayFromZero(p->params[index]) + 1.0f;
  p->params[index] = minimum <= v && v <= maximum ? v : minimum;
  return v;
}

// ---- Moving and transforming.

void Shape::TransformSubObject(const Matrix4& m, const ShapeSubObjectInfo& start,
                               ShapeSubObjectInfo& out, bool handlesOnly) {
  // The new state is computed from the start copy, not from the live point. Repeated calls during
  // one drag therefore do not add up, provided m holds the whole move since the start.
  if (SubObjectShapeId(start.id) != shapeId || SubObjectShapeId(out.id) != shapeId) return;
  CurvePoint* live = PointOfId(start.id);
  if (!live) return;
  const int h = heightIndex;
  const bool inHandle = IsInHandleId(start.id);
  const bool outHandle = IsOutHandleId(start.id);
  const Point3 move = m.GetTranslation();
  CurvePoint p = start.point;

  // Applies only to shapes with height parameters. Without them a vertical move takes the general
  // branch and shifts the coordinates through the matrix.
  if (h != -1 && std::fabs(move.x) < kSmall && std::fabs(move.z) < kSmall &&
      std::fabs(move.y) >= kSmall) {
    // A vertical drag changes a height parameter only.
    const float dy = invertHeight ? -move.y : move.y;
    if (inHandle)
      p.params[h + 1] = std::clamp(start.point.params[h + 1] + dy, -maxHeight, maxHeight);
    else if (outHandle)
      p.params[h + 2] = std::clamp(start.point.params[h + 2] + dy, -maxHeight, maxHeight);
    else
      p.params[h] = std::clamp(start.point.params[h] + dy, minHeight, maxHeight);
  } else {
    Matrix4 inverse;
    // A shape matrix that cannot be inverted ends the call with both the live point and out
    // unchanged.
    if (!InvertMatrix(xform, &inverse)) return;
    if (handlesOnly) {
      const Matrix4 turn = Linear(m) * Linear(inverse);
      // Only the offsets from this origin are transformed, so the point itself stays in place and
      // the handles turn about it.
      const Point3 origin = start.point.position;
      p.inHandle = origin + TransformNormal(start.point.inHandle - origin, turn);
      p.outHandle = origin + TransformNormal(start.point.outHandle - origin, turn);
      // The handles have new directions, so their stored heights relative to the point are taken
      // again from world coordinates.
      if (h != -1) {
        const CurvePoint world = TransformedPoint(p, xform);
        p.params[h + 1] = world.inHandle.y - world.position.y;
        p.params[h + 2] = world.outHandle.y - world.position.y;
      }
    } else {
      // A world move kept in the shape's frame.
      const Matrix4 worldMove = xform * m * inverse;
      if (inHandle || outHandle) {
        Point3& moved = inHandle ? p.inHandle : p.outHandle;
        Point3& other = inHandle ? p.outHandle : p.inHandle;
        moved = Point3::Transform(moved, worldMove);
        // Reflects the other handle through the point: with the point at 10 and the dragged handle
        // at 13, the other lands at 7.
        if (start.point.kind == kPointBezier) other = p.position * 2.0f - moved;
      } else {
        p = TransformedPoint(p, worldMove);
      }
    }
  }

  // Restores what each kind demands after either branch. This is also where a vertical drag of one
  // Bezier handle gives the other the opposite height parameter.
  switch (start.point.kind) {
    case kPointBezier:
      if (inHandle) {
        p.outHandle = p.position * 2.0f - p.inHandle;
        if (h != -1) p.params[h + 2] = -p.params[h + 1];
      } else if (outHandle) {
        p.inHandle = p.position * 2.0f - p.outHandle;
        if (h != -1) p.params[h + 1] = -p.params[h + 2];
      }
      break;
    case kPointLine:
    case kPointSpline:
      // Handles of line and spline points stay level with the point in the shape's frame,
      // whichever way it was moved.
      p.inHandle.y = p.position.y;
      p.outHandle.y = p.position.y;
      break;
    default:
      break;
  }
  *live = p;
  out.id = start.id;
  out.point = p;
}

bool Shape::SetSubObjectInfo(const ShapeSubObjectInfo& info) {
  CurvePoint* p = PointOfId(info.id);
  if (!p) return false;
  // Compared before the overwrite below. The point is replaced even when the difference is within
  // tolerance, and the result only tells whether it was noticeable.
  const bool changed = !p->IsNear(info.point, kSmall, kSmall);
  *p = info.point;
  SanitizeKind(*p);
  return changed;
}

void Shape::BakeTransform() {
  // The curves must take in the matrix before it is reset; afterwards the shape's coordinates are
  // world coordinates.
  for (auto& curve : curves) curve->Transform(xform);
  xform.SetIdentity();
}

void Shape::TransformCurves(const Matrix4& m) {
  Matrix4 inverse;
  if (!InvertMatrix(xform, &inverse)) return;
  // Reads left to right: into world space, the move, then back. In a shape scaled by 2, a world
  // shift of 10 becomes a local shift of 5, while xform itself stays as it was.
  const Matrix4 worldMove = xform * m * inverse;
  for (auto& curve : curves) curve->Transform(worldMove);
  // Facing is kept only for shapes whose first curve is closed. Curve 0 then faces up and the
  // others face down.
  if (curves.empty() || !curves[0]->closed || !keepOrientation) return;
  // A mirroring move turns the curves round: reverse them (per-segment data
  // moving with its segment), then let each face its way again.
  const bool mirrored = worldMove.IsMirrored();
  for (size_t i = 0; i < curves.size(); ++i) {
    if (mirrored) curves[i]->Reverse(segmentData);
    curves[i]->SetOrientation(i == 0 ? kFacingUp : kFacingDown);
  }
}

void Shape::ShiftOutline(float distance) {
  // Baked first so that the distance is measured in world units rather than scaled by the shape's
  // matrix.
  BakeTransform();
  for (auto& curve : curves) curve->ShiftAlongNormals(distance);
  selection.clear();
}

// ---- Points and curves.

int32_t Shape::InsertPointNear(const Point3& position, int32_t id, ShapeUndoData* undo) {
  // Cleared at the start, so each early return leaves the caller with an empty record. On success
  // the result is the id of the point that starts the split segment, not that of the new point.
  if (undo) undo->clear();
  if (SubObjectShapeId(id) != shapeId) return -1;
  Point3 nearest;
  int segment = 0;
  if (outline.NearestPointOut(position, nearest, segment) >= kFarValue) return -1;
  // The attribute of an outline segment is the id of the curve point that begins it, which leads
  // from the hit back to the curve.
  const int32_t tag = outline.GetAttribute(segment);
  if (tag == -1) return -1;
  Curve* curve = CurveOfId(tag);
  if (!curve) return -1;
  const int d = tag & kSubObjectPointMask;
  const int n = curve->Count();
  // The last point of an open curve starts no segment, so there is nothing to split there. On a
  // closed curve it starts the closing segment.
  if (d >= n || n < 2 || (!curve->closed && d == n - 1)) return -1;
  const int next = (d + 1) % n;
  const int32_t curveIndex = (tag >> 16) & 0x7FF;

  // The record is handed out only when the point is inserted, so that a
  // failed insertion is never undone.
  ShapeUndoData record;
  // Keeps the new point's id, one above the segment's start, and both neighbours as they were.
  // They are copied now because splitting the segment may change their handles.
  AppendInt(record, (tag + 1) | MakeSubObjectId(shapeId, 0, 0));
  AppendPoint(record, curve->points[static_cast<size_t>(d)]);
  AppendPoint(record, curve->points[static_cast<size_t>(next)]);

  // The segment on its own, in world coordinates, finely sampled.
  Curve piece;
  // A copy of the two end points, so that the transform below leaves the shape's own curve alone.
  piece.points = {curve->points[static_cast<size_t>(d)], curve->points[static_cast<size_t>(next)]};
  piece.closed = false;
  piece.Transform(xform);
  std::vector<Point3> samples;
  std::vector<CurveSampleInfo> infos;
  piece.Flatten(samples, false, &infos, kFarValue, 0, 80);
  if (samples.empty() || infos.size() != samples.size()) return -1;
  Point3 onPiece;
  int s = 0;
  NearestPointOnPolyline(onPiece, position, samples, false, nullptr, &s, nullptr,
                         heightIndex == -1);
  s = std::clamp(s, 0, static_cast<int>(samples.size()) - 1);
  // When the nearest sample is the final one there is no following sample to blend with, so the
  // segment's end at t = 1 is used instead.
  const bool lastSample = s == static_cast<int>(samples.size()) - 1;
  const size_t s0 = static_cast<size_t>(s);
  const size_t s1 = lastSample ? s0 : s0 + 1;
  const float t0 = infos[s0].t;
  const float t1 = lastSample ? 1.0f : infos[s1].t;
  float pair = samples[s0].Distance(samples[s1]);
  // Coinciding samples would otherwise divide by zero.
  if (pair < kSmall) pair = 1.0f;
  const float along = samples[s0].Distance(onPiece);
  // Blends the curve parameter by the distance between the samples. With t0 = 0.25, t1 = 0.5,
  // samples 8 apart and the hit 2 along, t is 0.25 + 0.25 * 2 / 8 = 0.3125.
  const float t = std::clamp(t0 + (t1 - t0) * along / pair, 0.0f, 1.0f);

  if (!curve->SplitSegment(d, t, heightIndex, invertHeight, &xform, paramModes)) return -1;
  if (undo) *undo = std::move(record);
  // Selected points after the new one keep their selection.
  for (int32_t& selected : selection) {
    int32_t c = 0;
    int32_t index = 0;
    SplitSubObjectId(selected, c, index);
    // The start point d keeps its index; only points behind it in the same curve have moved up by
    // one.
    if (c == curveIndex && index > d) ++selected;
  }
  SelectSubObject(MakeSubObjectId(shapeId, curveIndex, d + 1), true);
  return tag;
}

// Takes back an InsertPointNear: the inserted point is erased and both neighbours get their
// earlier state. The points of the curve must not have been renumbered in between.
bool Shape::RestoreSubObject(const ShapeUndoData& undo) {
  if (undo.size() != kInsertedPointRecordSize) return false;
  const int32_t id = IntAt(undo, 0);
  Curve* curve = CurveOfId(id);
  if (!curve) return false;
  const int index = id & kSubObjectPointMask;
  const int n = curve->Count();
  // An inserted point always follows its segment's start, so its index is at least 1. Three points
  // are needed so that two distinct neighbours remain.
  if (index < 1 || index >= n || n < 3) return false;
  curve->ErasePoint(index);
  const int count = n - 1;
  CurvePoint before = PointAt(undo, sizeof(int32_t));
  CurvePoint after = PointAt(undo, sizeof(int32_t) + kPointSize);
  SanitizeKind(before);
  SanitizeKind(after);
  curve->points[static_cast<size_t>(index - 1)] = before;
  // The modulo covers a split closing segment. In a closed curve of 4 points the new index is 4;
  // after erasing it, the neighbours are points 3 and 4 % 4 = 0.
  curve->points[static_cast<size_t>(index % count)] = after;
  selection.clear();
  return true;
}

void Shape::DeletePoint(int32_t id, ShapeUndoData* undo) {
  if (undo) undo->clear();
  Curve* curve = CurveOfId(id);
  const int index = id & kSubObjectPointMask;
  if (!curve || index >= curve->Count()) return;
  const int32_t curveIndex = (id >> 16) & 0x7FF;
  const int n = curve->Count();
  // The closed flag and nextId are read up front, because the curve may no longer exist once
  // DeleteCurve has run.
  const bool wasClosed = curve->closed;
  const int32_t nextId = curve->nextId;
  // The whole curve goes when it has no more points than the minimum. Its
  // record keeps every point in curve order (A and B for two points).
  const bool wholeCurve = n <= minPoints;
  std::vector<CurvePoint> kept;
  if (wholeCurve) {
    kept = curve->points;
    DeleteCurve(curveIndex);
  } else {
    kept.push_back(curve->points[static_cast<size_t>(index)]);
    // A blank second point gives the single-point record its fixed two-point size, which
    // RestoreCurves checks. Only the first point is read back.
    kept.push_back(CurvePoint());
    curve->ErasePoint(index);
  }
  if (undo) {
    AppendInt(*undo, MakeSubObjectId(shapeId, curveIndex, index));
    // Mode 2 marks a whole curve and mode 1 a single point; RestoreCurves chooses its way of
    // inserting by this number.
    AppendInt(*undo, wholeCurve ? 2 : 1);
    // The flag takes one byte and is padded to four, which keeps nextId at offset 12 and the
    // points at offset 16.
    const uint8_t flag[4] = {static_cast<uint8_t>(wasClosed ? 1 : 0), 0, 0, 0};
    Append(*undo, flag, sizeof(flag));
    AppendInt(*undo, nextId);
    for (const CurvePoint& p : kept) AppendPoint(*undo, p);
  }
  selection.clear();
}

void Shape::DeletePoints(const std::vector<int32_t>& ids, std::vector<ShapeUndoData>* undo) {
  // One record per id at the same position; ids that are skipped leave an empty record, which
  // RestoreCurves passes over.
  if (undo) undo->assign(ids.size(), ShapeUndoData());
  int32_t removedCurve = -1;
  // Ids are not adjusted for points removed earlier in the loop. Deleting index 2 and then 5 of
  // one curve takes the point that was 6 at first, so indices of a curve should come in descending
  // order.
  for (size_t k = 0; k < ids.size(); ++k) {
    const int32_t id = ids[k];
    if (SubObjectShapeId(id) != shapeId) continue;
    const int32_t curveIndex = (id >> 16) & 0x7FF;
    // Once a whole curve is gone, the next curve slides into its index. Without this test the
    // remaining ids of the deleted curve would remove points from that one.
    if (curveIndex == removedCurve) continue;
    removedCurve = -1;
    const size_t before = curves.size();
    DeletePoint(id, undo ? &(*undo)[k] : nullptr);
    if (curves.size() < before) removedCurve = curveIndex;
  }
}

void Shape::RestoreCurves(const std::vector<ShapeUndoData>& undo) {
  // Each record goes back to the index it had at its own deletion, so the one deleted last must
  // come first for the indices to fit. A malformed record is skipped and the rest still run.
  for (const ShapeUndoData& record : undo) {
    if (record.size() < kDeleteHeaderSize + kPointSize ||
        (record.size() - kDeleteHeaderSize) % kPointSize != 0)
      continue;
    const int32_t id = IntAt(record, 0);
    if (SubObjectShapeId(id) != shapeId) continue;
    const int32_t mode = IntAt(record, 4);
    const bool wasClosed = record[8] != 0;
    const int32_t nextId = IntAt(record, 12);
    const size_t curveIndex = static_cast<size_t>((id >> 16) & 0x7FF);
    const int index = id & kSubObjectPointMask;
    const size_t count = (record.size() - kDeleteHeaderSize) / kPointSize;
    if (mode == 1 && record.size() == kDeletedPointRecordSize) {
      if (curveIndex >= curves.size()) continue;
      Curve& curve = *curves[curveIndex];
      // An index equal to the count is allowed: that is a deleted last point, which goes back at
      // the end.
      if (index > curve.Count()) continue;
      CurvePoint a = PointAt(record, kDeleteHeaderSize);
      SanitizeKind(a);
      curve.points.insert(curve.points.begin() + index, a);
    } else if (mode == 2) {
      // A curve index equal to the number of curves appends. The second test keeps the shape
      // within its curve limit.
      if (curveIndex > curves.size() || curves.size() >= static_cast<size_t>(kMaxShapeCurves))
        continue;
      std::vector<CurvePoint> points;
      for (size_t k = 0; k < count; ++k) {
        points.push_back(PointAt(record, kDeleteHeaderSize + k * kPointSize));
        SanitizeKind(points.back());
      }
      auto curve = std::make_unique<Curve>();
      curve->SetFromRecords(points.data(), static_cast<int>(points.size()), wasClosed,
                            kFacingLeave);
      // Set after the points are loaded so that the recorded counter stands, and ids handed out
      // later continue from where the deleted curve had stopped.
      curve->nextId = nextId;
      curves.insert(curves.begin() + static_cast<std::ptrdiff_t>(curveIndex), std::move(curve));
    }
  }
}

bool Shape::CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>& items) const {
  // A valid locked parameter blocks the deletion as soon as one of the points has a value above
  // kSmall in it.
  if (lockedParamIndex >= 0 && lockedParamIndex < kCurvePointParams) {
    for (const auto& item : items) {
      const CurvePoint* p = PointOfId(item.second);
      if (p && p->params[lockedParamIndex] > kSmall) return false;
    }
  }
  // Counts the points of all curves together and treats each item as a different point. With 5
  // points and a minimum of 3, two may go but not three.
  return CountPoints() - static_cast<int>(items.size()) >= minPoints;
}

void Shape::DeleteCurve(int index) {
  if (index < 0 || static_cast<size_t>(index) >= curves.size()) return;
  auto at = curves.begin() + index;
  // When the curves belong to someone else the pointer is released first; otherwise erasing the
  // entry would destroy a curve that is still in use there.
  if (!ownsCurves) static_cast<void>(at->release());
  curves.erase(at);
}

void Shape::KeepFirstCurve() {
  // Runs backwards because each deletion moves the later curves down by one.
  for (int i = static_cast<int>(curves.size()) - 1; i >= 1; --i) DeleteCurve(i);
  selection.erase(std::remove_if(selection.begin(), selection.end(),
                                 [](int32_t id) { return (id & kSubObjectCurveMask) != 0; }),
                  selection.end());
}

void Shape::SetClosed(bool closed, bool keepClosingSegment) {
  // An open shape consists of one curve, so opening drops the others along with their selected
  // points.
  if (!closed) KeepFirstCurve();
  if (!curves.empty()) curves[0]->SetClosed(closed, keepClosingSegment);
}

// Lists the points on either side of a split point, which itself is in neither list. With 5 points
// and index 2, after gets 3 and 4 and before gets 0 and 1. End points, closed curves and later
// curves give two empty lists.
void Shape::SplitIds(int32_t id, std::vector<int32_t>& after, std::vector<int32_t>& before) const {
  after.clear();
  before.clear();
  if (curves.empty() || curves[0]->closed || SubObjectShapeId(id) != shapeId) return;
  if ((id & kSubObjectCurveMask) != 0) return;
  const int index = id & kSubObjectPointMask;
  const int n = curves[0]->Count();
  if (index <= 0 || index >= n - 1) return;
  for (int i = index + 1; i < n; ++i) after.push_back(MakeSubObjectId(shapeId, 0, i));
  for (int i = 0; i < index; ++i) before.push_back(MakeSubObjectId(shapeId, 0, i));
}

// Both ids must name an end of an open first curve with at least two points. JoinWith depends on
// this when it takes curve 0 of each shape.
bool Shape::CanJoin(int32_t ownEnd, const Shape& other, int32_t otherEnd) const {
  auto isEnd = [](const Shape& shape, int32_t id) {
    if (shape.curves.empty() || SubObjectShapeId(id) != shape.shapeId) return false;
    const Curve& curve = *shape.curves[0];
    if (curve.closed || curve.Count() < 2 || (id & kSubObjectCurveMask) != 0) return false;
    const int index = id & kSubObjectPointMask;
    return index == 0 || index == curve.Count() - 1;
  };
  return isEnd(*this, ownEnd) && isEnd(other, otherEnd);
}

void Shape::JoinWith(int32_t ownEnd, const Shape& other, int32_t otherEnd) {
  if (&other == this || !CanJoin(ownEnd, other, otherEnd)) return;
  Matrix4 inverse;
  if (!InvertMatrix(xform, &inverse)) return;
  Curve copy = *other.curves[0];
  // Takes the copy through world space into this shape's frame, so the joined points stay where
  // they were seen. The other shape is not changed.
  copy.Transform(other.xform * inverse);
  Curve& own = *curves[0];
  // The other curve's points get ids of this curve, so that no id names two
  // points.
  for (CurvePoint& p : copy.points) p.id = own.TakeNextId();
  const bool ownFirst = (ownEnd & kSubObjectPointMask) == 0;
  const bool otherFirst = (otherEnd & kSubObjectPointMask) == 0;

  std::vector<CurvePoint> joined;
  size_t meet = 0;  // index of the second of the two points that now meet
  // This shape's points keep their direction; only the copy is reversed when needed. With own
  // points A B C and others D E F, joining C to F gives A B C F E D, and joining A to D gives F E
  // D A B C.
  if (!ownFirst) {
    if (!otherFirst) copy.Reverse(true);
    joined = own.points;
    meet = joined.size();
    joined.insert(joined.end(), copy.points.begin(), copy.points.end());
  } else {
    if (otherFirst) copy.Reverse(true);
    joined = copy.points;
    meet = joined.size();
    joined.insert(joined.end(), own.points.begin(), own.points.end());
  }
  CurvePoint& a = joined[meet - 1];
  const CurvePoint& b = joined[meet];
  // Ends closer than 3 in plan, whatever their heights, merge into one averaged point that keeps
  // the first one's kind, id and parameters. Ends further apart both stay, and a new segment
  // bridges them.
  if (PlanDistance(a.position, b.position) < 3.0f) {
    a.position = (a.position + b.position) * 0.5f;
    a.inHandle = (a.inHandle + b.inHandle) * 0.5f;
    a.outHandle = (a.outHandle + b.outHandle) * 0.5f;
    // Erased only after the averages are taken, because b refers to this element.
    joined.erase(joined.begin() + static_cast<std::ptrdiff_t>(meet));
  }
  own.points = std::move(joined);
  // nextId stays above every id; at the largest id it stops there, and the
  // next id taken renumbers the points.
  for (const CurvePoint& p : own.points) {
    if (p.id >= own.nextId) own.nextId = p.id < INT32_MAX ? p.id + 1 : p.id;
  }
  // Point indices of curve 0 have changed.
  selection.clear();
}

bool Shape::GetSegmentMidpoint(int32_t a, int32_t b, Point3& out) const {
  if (SubObjectShapeId(a) != shapeId || SubObjectShapeId(b) != shapeId) return false;
  if ((a & kSubObjectCurveMask) != (b & kSubObjectCurveMask) || !IsAdjacentPoint(a, b))
    return false;
  const Curve* curve = CurveOfId(a);
  if (!curve) return false;
  const int32_t shapeBits = MakeSubObjectId(shapeId, 0, 0);
  int32_t start = a;
  int32_t end = b;
  // The two ids may come in either order. The segment must be built in curve direction, or the
  // wrong handles would shape it.
  if ((NextPointId(a) | shapeBits) != b) std::swap(start, end);
  const CurvePoint* p0 = PointOfId(start);
  const CurvePoint* p1 = PointOfId(end);
  if (!p0 || !p1) return false;
  Curve piece;
  piece.points = {*p0, *p1};
  piece.closed = false;
  piece.Transform(xform);
  std::vector<Point3> samples;
  piece.Flatten(samples, false, nullptr, kFarValue, 0, 80);
  if (samples.empty()) return false;
  int segment = 0;
  float walked = 0.0f;
  // Walks half the sampled length, so the result is the middle by distance in world space, which
  // on an uneven curve differs from the point at t = 0.5.
  AdvanceAlongPolyline(samples, PolylineLengthOf(samples, false) * 0.5f, out, segment, walked,
                       false);
  return true;
}

// ---- Corners.

void Shape::RoundCorners(float value, bool relative, bool bevel, int radiusIndex) {
  if (radiusIndex >= kCurvePointParams) radiusIndex = -1;
  // Radii and leg lengths are compared directly from here on, so the points must already be in
  // world units.
  BakeTransform();
  for (size_t i = 0; i < curves.size(); ++i) {
    std::vector<CornerRecord> corners;
    FindCorners(value, relative, bevel, *curves[i], static_cast<int>(i), corners, radiusIndex);
    // Without corners the curve is not rebuilt, and its remaining selection stays.
    if (!corners.empty())
      ReplaceCorners(value, relative, bevel, *curves[i], static_cast<int>(i), corners, radiusIndex);
  }
}

void Shape::FindCorners(float value, bool relative, bool bevel, Curve& curve, int curveIndex,
                        std::vector<CornerRecord>& corners, int radiusIndex) {
  if (radiusIndex >= kCurvePointParams) radiusIndex = -1;
  auto selected = [&](int index) {
    return IsPointSelected(MakeSubObjectId(shapeId, curveIndex, index));
  };
  auto recordAt = [&corners](int index) -> CornerRecord* {
    for (CornerRecord& r : corners)
      if (r.index == index) return &r;
    return nullptr;
  };
  // Removes a point, keeping the records and the selection in step.
  auto removePoint = [&](int index) {
    // Point, selection and records refer to the same indices and must change together. With
    // records at 2 and 5, removing point 4 leaves them at 2 and 4.
    curve.ErasePoint(index);
    RemoveFromSelectionAndShift(curveIndex, index);
    corners.erase(std::remove_if(corners.begin(), corners.end(),
                                 [index](const CornerRecord& r) { return r.index == index; }),
                  corners.end());
    for (CornerRecord& r : corners)
      if (r.index > index) --r.index;
  };

  // 1. Fillets at or next to selected points are first undone: the arc
  // gives way to the corner it rounded.
  if (!bevel) {
    // The count is read anew on each round because undoing a fillet can remove points.
    for (int i = 0; i < curve.Count() && curve.Count() >= 3; ++i) {
      const int n = curve.Count();
      if (!curve.closed && (i == 0 || i == n - 1)) continue;
      const int prev = (i + n - 1) % n;
      const int next = (i + 1) % n;
      if (!selected(prev) && !selected(i) && !selected(next)) continue;
      const CurvePoint& pp = curve.points[static_cast<size_t>(prev)];
      const CurvePoint& pn = curve.points[static_cast<size_t>(next)];
      Point3 centre;
      float oldRadius = 0.0f;
      float a0 = 0.0f;
      float a1 = 0.0f;
      if (!IsArcPoint(pn, curve.points[static_cast<size_t>(i)], pp, centre, oldRadius, a0, a1))
        continue;
      Point3 corner;
      const Point3 middle = curve.points[static_cast<size_t>(i)].position;
      // The tangents at the arc's two ends meet in the corner it replaced. For a fillet touching
      // the axes at (2,0,0) and (0,0,2), that is the origin.
      if (!MeetLines(pp.position, HandleAxis(pp, middle), pn.position, HandleAxis(pn, middle), 0.1f,
                     corner))
        continue;
      CurvePoint& p = curve.points[static_cast<size_t>(i)];
      // The arc's middle point is reused as the corner, with its handles collapsed onto it so that
      // both edges become straight there.
      p.position = corner;
      p.inHandle = corner;
      p.outHandle = corner;
      p.kind = kPointLine;
      CornerRecord record;
      record.index = i;
      // A relative value changes the fillet's own radius: 5 with a value of 3 gives 8, while 5
      // with -7 gives -2, which is raised to 0 below. A radius parameter, when used, overrides
      // both forms.
      record.radius = relative ? oldRadius + value : std::fabs(value);
      if (radiusIndex != -1) record.radius = p.params[radiusIndex];
      if (!(record.radius > 0.0f)) record.radius = 0.0f;
      record.oldRadius = oldRadius;
      record.oldCentre = centre;
      corners.push_back(record);

      // The arc's ends go when they lie on the straight edges.
      int at = i;
      auto straightOn = [&](int end, int beyond) {
        const CurvePoint& e = curve.points[static_cast<size_t>(end)];
        const CurvePoint& f = curve.points[static_cast<size_t>(beyond)];
        // Axes are compared as lines: either sense.
        const double angle = AngleBetween(HandleAxis(e, corner), HandleAxis(f, corner));
        return std::min(angle, 3.141592653589793 - angle) < kStraightOnAngle;
      };
      // At least three points must remain, since a corner needs two neighbours.
      if (curve.Count() > 3) {
        const int m = curve.Count();
        const int end = (at + m - 1) % m;
        const bool hasBeyond = curve.closed || end > 0;
        if (end != at && hasBeyond && straightOn(end, (end + m - 1) % m)) {
          // Removing a point in front of the corner moves the corner down by one. When the end
          // wraps round to the back of a closed curve, the corner's index stays.
          removePoint(end);
          if (end < at) --at;
        }
      }
      if (curve.Count() > 3) {
        const int m = curve.Count();
        const int end = (at + 1) % m;
        const bool hasBeyond = curve.closed || end < m - 1;
        if (end != at && hasBeyond && straightOn(end, (end + 1) % m)) {
          removePoint(end);
          if (end < at) --at;
        }
      }
      // Continues from the corner's present index, so the points behind it are neither skipped nor
      // visited twice after the removals.
      i = at;
    }
  }

  // 2. Selected points without a record get one; selected ends of an open
  // curve cannot be rounded and are deselected.
  for (int i = 0; i < curve.Count(); ++i) {
    // Corners regained from fillets already have a record with their old radius, and a second one
    // would lose it.
    if (!selected(i) || recordAt(i)) continue;
    const int n = curve.Count();
    if (!curve.closed && (i == 0 || i == n - 1)) {
      SelectSubObject(MakeSubObjectId(shapeId, curveIndex, i), false);
      continue;
    }
    CornerRecord record;
    record.index = i;
    record.radius = std::fabs(
        radiusIndex != -1 ? curve.points[static_cast<size_t>(i)].params[radiusIndex] : value);
    corners.push_back(record);
  }

  // 3. Legs, angles and the radius each corner can take.
  const int n = curve.Count();
  std::vector<CornerRecord> kept;
  for (CornerRecord record : corners) {
    if (n < 3 || record.index < 0 || record.index >= n) continue;
    const Point3 p = PlanOf(curve.points[static_cast<size_t>(record.index)].position);
    const Point3 prev =
        PlanOf(curve.points[static_cast<size_t>((record.index + n - 1) % n)].position);
    const Point3 next = PlanOf(curve.points[static_cast<size_t>((record.index + 1) % n)].position);
    const Point3 toPrev = prev - p;
    const Point3 toNext = next - p;
    record.previousLength = toPrev.Length();
    record.nextLength = toNext.Length();
    const double theta = AngleBetween(toPrev, toNext);
    if (theta / 2.0 > kFlattestHalfAngle) continue;
    // A circle of radius r touches both legs at r / tanHalf from the corner. The lower bound keeps
    // later divisions by this value usable for very sharp corners.
    record.tanHalf = std::max(std::tan(theta / 2.0), 0.00001);
    const double tau = record.tanHalf;
    if (bevel) {
      // For a bevel the value is the distance cut off along each leg. It is turned into the radius
      // of a fillet with the same touching points: a cut of 4 at a 60 degree corner gives about
      // 2.31.
      const double setBack =
          std::min({static_cast<double>(record.radius), record.previousLength, record.nextLength});
      record.radius = static_cast<float>(tau * setBack);
    } else {
      // Keeps the touching points within both legs. At a right angle tau is 1, so a radius of 10
      // with legs of 6 and 20 is cut to 6.
      record.radius =
          static_cast<float>(std::min({static_cast<double>(record.radius),
                                       tau * record.previousLength, tau * record.nextLength}));
    }
    kept.push_back(record);
  }
  corners = std::move(kept);

  // 4. Neighbouring corners share their segment.
  bool anyPair = false;
  for (const CornerRecord& r : corners) anyPair = anyPair || recordAt((r.index + 1) % n) != nullptr;
  // Corners with no neighbouring corner have their segments to themselves, and the leg limits
  // above are enough.
  if (!anyPair || n < 2) return;
  for (int pass = 0; pass < 3; ++pass)
    for (CornerRecord& r : corners) {
      // The last point of an open curve has no following segment; the modulo would wrongly pair it
      // with the first.
      if (!curve.closed && r.index == n - 1) continue;
      CornerRecord* next = recordAt((r.index + 1) % n);
      if (next && next != &r) LimitCornerPair(r, *next, bevel);
    }
}

// Divides the segment between two corners so that their fillets cannot overlap. Each keeps the
// length its old fillet took, and the free rest is halved. With length 10 and old lengths 4 and 0,
// f is 0.7, so the corners may use 7 and 3. Bevels simply get half each.
void Shape::LimitCornerPair(CornerRecord& corner, CornerRecord& next, bool bevel) {
  const double e = std::max(corner.nextLength, 0.00001);
  if (bevel) {
    corner.radius =
        static_cast<float>(std::min(static_cast<double>(corner.radius), 0.5 * e * corner.tanHalf));
    next.radius =
        static_cast<float>(std::min(static_cast<double>(next.radius), 0.5 * e * next.tanHalf));
    return;
  }
  const double s = corner.tanHalf > 0.0 ? corner.oldRadius / corner.tanHalf : 0.0;
  const double sNext = next.tanHalf > 0.0 ? next.oldRadius / next.tanHalf : 0.0;
  const double f = std::clamp(0.5 * (1.0 + (s - sNext) / e), 0.0, 1.0);
  corner.radius =
      static_cast<float>(std::min(static_cast<double>(corner.radius), corner.tanHalf * e * f));
  next.radius =
      static_cast<float>(std::min(static_cast<double>(next.radius), next.tanHalf * e * (1.0 - f)));
}

void Shape::ReplaceCorners(float value, bool relative, bool bevel, Curve& curve, int curveIndex,
                           std::vector<CornerRecord>& corners, int radiusIndex) {
  if (radiusIndex >= kCurvePointParams) radiusIndex = -1;
  // Both copies are put back at the end if the rebuilt curve has too few points left.
  const Curve curveBefore = curve;
  const std::vector<int32_t> selectionBefore = selection;

  Point3 centre;
  float circleRadius = 0.0f;
  const bool wasCircle = !bevel && IsCircle(curve, curve.closed, centre, circleRadius);
  // A circle is resized as a whole further down, so its points are not treated as separate
  // corners.
  if (wasCircle) corners.clear();

  const int n = curve.Count();
  std::vector<CurvePoint> list;
  list.reserve(static_cast<size_t>(n) + corners.size() * 3);
  // Where each replacement starts in the new list and how long it is.
  std::vector<std::pair<size_t, size_t>> replaced;
  std::vector<CurvePoint> made;
  for (int i = 0; i < n; ++i) {
    const CurvePoint& p = curve.points[static_cast<size_t>(i)];
    const CornerRecord* record = nullptr;
    for (const CornerRecord& r : corners)
      if (r.index == i) record = &r;
    if (!record || n < 3) {
      list.push_back(p);
      continue;
    }
    const CurvePoint& prev = curve.points[static_cast<size_t>((i + n - 1) % n)];
    const CurvePoint& next = curve.points[static_cast<size_t>((i + 1) % n)];
    // The neighbours come from the untouched curve, not from the new list, so a fillet made for
    // the previous corner does not disturb this one.
    if (!MakeCornerFillet(prev.position, p.position, next.position, record->radius, made, bevel) ||
        made.empty()) {
      list.push_back(p);
      continue;
    }
    for (size_t k = 0; k < made.size(); ++k) {
      CurvePoint& q = made[k];
      // The new points inherit the corner's parameters. The first also keeps its id, while the
      // others take fresh ids so that none occurs twice.
      std::copy(p.params, p.params + kCurvePointParams, q.params);
      q.kind = bevel ? kPointLine : kPointBezierCorner;
      q.id = k == 0 ? p.id : curve.TakeNextId();
    }
    if (!bevel && made.size() >= 3) {
      CurvePoint& head = made.front();
      // The outer handle lies along the straight edge and ends 1 short of the neighbour, within 0
      // to 12: a neighbour 5 away gives 4, one 40 away gives 12.
      const float inLength = std::clamp(head.position.Distance(prev.position) - 1.0f, 0.0f, 12.0f);
      head.inHandle = head.position + Unit(prev.position - head.position) * inLength;
      CurvePoint& tail = made.back();
      const float outLength = std::clamp(tail.position.Distance(next.position) - 1.0f, 0.0f, 12.0f);
      tail.outHandle = tail.position + Unit(next.position - tail.position) * outLength;
    }
    replaced.emplace_back(list.size(), made.size());
    list.insert(list.end(), made.begin(), made.end());
  }

  // The segments leading into each replacement are straight at that end.
  const size_t count = list.size();
  std::vector<uint8_t> isNew(count, 0);
  for (const auto& [first, length] : replaced)
    for (size_t k = 0; k < length; ++k) isNew[first + k] = 1;
  // Neighbours are found in the new list and may themselves belong to a replacement. Outside
  // bevelled line points they become corner points, so collapsing one handle leaves the other
  // free.
  for (const auto& [first, length] : replaced) {
    if (count < 2) break;
    const size_t before = (first + count - 1) % count;
    const size_t after = (first + length) % count;
    // On an open curve nothing leads into the first point, and the wrapped index would touch the
    // far end.
    if (curve.closed || first > 0) {
      CurvePoint& q = list[before];
      q.outHandle = q.position;
      if (!bevel || q.kind != kPointLine) q.kind = kPointBezierCorner;
    }
    if (curve.closed || first + length < count) {
      CurvePoint& q = list[after];
      q.inHandle = q.position;
      if (!bevel || q.kind != kPointLine) q.kind = kPointBezierCorner;
    }
  }

  // A circle stays an exact circle.
  if (!bevel && radiusIndex == -1) {
    Curve candidate;
    candidate.points = list;
    candidate.closed = curve.closed;
    Point3 newCentre;
    float newRadius = 0.0f;
    // Also catches a curve that has just become a circle through its fillets, such as a square
    // rounded by half its side.
    if (wasCircle || IsCircle(candidate, candidate.closed, newCentre, newRadius)) {
      const BoundingBox box = candidate.GetBounds();
      const float halfWidth = box.Size().x * 0.5f;
      float r = halfWidth;
      // An existing circle of width 20 with a relative value of 5 gets radius 15. A circle formed
      // by the fillets keeps half its width.
      if (wasCircle) r = relative ? halfWidth + value : std::fabs(value);
      r = std::max(r, 1.0f);
      const Point3 c = box.Center();
      BoundingBox square(Point3(c.x - r, box.min.y, c.z - r), Point3(c.x + r, box.min.y, c.z + r));
      std::vector<CurvePoint> circle;
      MakeEllipseCurve(square, circle);
      for (CurvePoint& q : circle) q.id = curve.TakeNextId();
      // Curves after the first run the opposite way. Reversing the points also swaps their
      // handles, since the incoming side becomes the outgoing one.
      if (curveIndex != 0) {
        std::reverse(circle.begin(), circle.end());
        for (CurvePoint& q : circle) std::swap(q.inHandle, q.outHandle);
      }
      list = std::move(circle);
      isNew.assign(list.size(), 1);
    }
  }

  // The new points take the place of this curve's selection.
  selection.erase(std::remove_if(selection.begin(), selection.end(),
                                 [&](int32_t id) {
                                   return SubObjectShapeId(id) == shapeId &&
                                          ((id >> 16) & 0x7FF) == curveIndex;
                                 }),
                  selection.end());
  // Done while list and isNew still match index for index; points removed as duplicates afterwards
  // shift the selection below.
  for (size_t k = 0; k < list.size(); ++k)
    if (isNew[k]) SelectSubObject(MakeSubObjectId(shapeId, curveIndex, static_cast<int>(k)), true);
  curve.points = std::move(list);
  std::vector<int32_t> removed;
  // Fillets that use up a whole segment end at the same place, which leaves coinciding points to
  // remove.
  curve.RemoveNearDuplicates(0.01f, &removed);
  for (int32_t index : removed) RemoveFromSelectionAndShift(curveIndex, index);
  curve.ClassifyPoints();

  if (curve.Count() < 2) {
    curve = curveBefore;
    selection = selectionBefore;
  }
}

// Tells whether the point is the middle of a three-point circular arc, by building the ideal arc
// through the three points and comparing handles and positions. Works in plan only, and writes the
// outputs only on success.
bool Shape::IsArcPoint(const CurvePoint& next, const CurvePoint& point, const CurvePoint& prev,
                       Point3& centre, float& radius, float& startAngle, float& endAngle) {
  if (point.kind == kPointLine) return false;
  auto flat = [](CurvePoint p) {
    p.position.y = 0.0f;
    p.inHandle.y = 0.0f;
    p.outHandle.y = 0.0f;
    return p;
  };
  const CurvePoint a = flat(prev);
  const CurvePoint b = flat(point);
  const CurvePoint c = flat(next);
  const Point3 out = b.outHandle - b.position;
  const Point3 in = b.inHandle - b.position;
  const float outLength = out.Length();
  const float inLength = in.Length();
  // The middle of an arc has two opposite handles of nearly equal length; this and the next test
  // reject other points before the costlier comparison.
  if (outLength < 1.0f || std::fabs(outLength - inLength) > 0.1f || inLength < kSmall) return false;
  if (std::fabs(Unit(out).Dot(Unit(in)) + 1.0f) > 0.1f) return false;
  const double theta = AngleBetween(a.position - b.position, c.position - b.position);
  // The angle at the middle of an arc is 180 degrees less half its span. A quarter circle gives
  // 135, and an arc spanning less than 20 degrees is too flat to be recognised.
  if (theta / 2.0 > kFlattestHalfAngle) return false;
  Point3 middle;
  const float r = CircleThroughPoints(a.position, b.position, c.position, middle);
  if (!(r >= 0.1f && r <= 18000.0f)) return false;

  float a0 = AngleInGroundPlanePlus90(a.position - middle);
  float a1 = AngleInGroundPlanePlus90(c.position - middle);
  if (a1 < a0) a1 += kTwoPi;
  // Takes the shorter way round. Angles 0.5 and 5.5 span 5.0, so they are swapped and become 5.5
  // and about 6.78.
  if (a1 - a0 > kPi) {
    std::swap(a0, a1);
    if (a1 < a0) a1 += kTwoPi;
  }
  while (a0 < 0.0f) {
    a0 += kTwoPi;
    a1 += kTwoPi;
  }
  while (a0 > kTwoPi) {
    a0 -= kTwoPi;
    a1 -= kTwoPi;
  }
  std::vector<CurvePoint> arc;
  MakeArcCurve(middle, r, a0, a1, arc, 3);
  if (arc.size() != 3) return false;
  // The tolerance grows with the arc: a radius of 50 allows a deviation of 0.5.
  const float tolerance = 0.01f * r;
  auto near = [tolerance](const Point3& p, const Point3& q) { return p.Distance(q) <= tolerance; };
  // The first point's incoming and the last point's outgoing handle are left out, because they
  // shape the neighbouring segments and not the arc.
  auto matches = [&](const std::vector<CurvePoint>& g) {
    return near(a.position, g[0].position) && near(a.outHandle, g[0].outHandle) &&
           near(b.inHandle, g[1].inHandle) && near(b.position, g[1].position) &&
           near(b.outHandle, g[1].outHandle) && near(c.inHandle, g[2].inHandle) &&
           near(c.position, g[2].position);
  };
  // The curve may run through the arc in either direction, so the ideal arc is also tried
  // backwards with its handles swapped.
  std::vector<CurvePoint> reversed(arc.rbegin(), arc.rend());
  for (CurvePoint& q : reversed) std::swap(q.inHandle, q.outHandle);
  if (!matches(arc) && !matches(reversed)) return false;
  centre = Point3(middle.x, point.position.y, middle.z);
  radius = r;
  startAngle = a0;
  endAngle = a1;
  return true;
}

bool Shape::IsCircle(const Curve& curve, bool closed, Point3& centre, float& radius) {
  const int n = curve.Count();
  // Only these two counts are considered; 12 is what four corners give when each is replaced by
  // three points.
  if (!closed || (n != 4 && n != 12)) return false;
  for (const CurvePoint& p : curve.points)
    if (p.kind == kPointLine) return false;
  auto squareEnough = [](const BoundingBox& box) {
    const Point3 size = box.Size();
    return size.x >= 0.1f && size.z >= 0.1f && std::fabs(size.x - size.z) < 0.1f * size.x;
  };
  const BoundingBox box = curve.GetBounds();
  if (!squareEnough(box)) return false;
  const float width = box.Size().x;
  Curve copy = curve;
  copy.closed = true;
  std::vector<Point3> samples;
  copy.Flatten(samples, false, nullptr, kFarValue, 0, 16);
  if (samples.empty()) return false;
  BoundingBox sampleBox;
  for (const Point3& p : samples) sampleBox.Extend(p);
  if (!squareEnough(sampleBox)) return false;
  const Point3 c = sampleBox.Center();
  const float first = PlanDistance(samples[0], c) * PlanDistance(samples[0], c);
  // Squared distances are compared, so the bound is tighter than a tenth of the width. At width 20
  // and radius 10 it allows 100 plus or minus 4, or distances of about 9.8 to 10.2.
  const float allowed = (0.1f * width) * (0.1f * width);
  for (const Point3& p : samples) {
    const float d = PlanDistance(p, c);
    if (std::fabs(d * d - first) > allowed) return false;
  }
  centre = c;
  radius = std::sqrt(first);
  return true;
}

void Shape::CollectArcs(Object* object, std::vector<ArcRecord>& out) const {
  CurveList world;
  // Works on a copy in world coordinates, so the reported centres and radii are world values and
  // the shape stays unchanged. Records are added to out without clearing it.
  CopyCurves(world, curves, -1, &xform);
  for (size_t k = 0; k < world.size(); ++k) {
    const Curve& curve = *world[k];
    const int n = curve.Count();
    const int32_t curveIndex = static_cast<int32_t>(k);
    Point3 centre;
    float radius = 0.0f;
    if (IsCircle(curve, curve.closed, centre, radius)) {
      ArcRecord record;
      record.object = object;
      record.id = MakeSubObjectId(shapeId, curveIndex, 0);
      // A circle is reported once with the ids of its points, and the loop then moves on, so its
      // points are not listed again as separate arcs.
      for (int i = 0; i < n; ++i) record.ids.push_back(MakeSubObjectId(shapeId, curveIndex, i));
      record.centre = centre;
      record.radius = radius;
      record.startAngle = 0.0f;
      record.endAngle = kTwoPi;
      out.push_back(std::move(record));
      continue;
    }
    if (n < 3) continue;
    for (int i = 0; i < n; ++i) {
      if (!curve.closed && (i == 0 || i == n - 1)) continue;
      const CurvePoint& prev = curve.points[static_cast<size_t>((i + n - 1) % n)];
      const CurvePoint& next = curve.points[static_cast<size_t>((i + 1) % n)];
      ArcRecord record;
      if (!IsArcPoint(next, curve.points[static_cast<size_t>(i)], prev, record.centre,
                      record.radius, record.startAngle, record.endAngle))
        continue;
      record.object = object;
      record.id = MakeSubObjectId(shapeId, curveIndex, i);
      record.ids.push_back(record.id);
      out.push_back(std::move(record));
    }
  }
}

// Builds a temporary four-point shape, rounds it like a user's selection and copies out the first
// curve. The radius is limited to half the shorter side, so a 30 by 20 box with radius 15 gets 10,
// and the radius used is returned.
float MakeRoundedRectShape(const BoundingBox& box, float radius, Curve& out) {
  const Point3 size = box.Size();
  const float r = std::min(radius, 0.5f * std::min(size.x, size.z));
  const std::vector<Point3> corners = {{box.min.x, box.min.y, box.min.z},
                                       {box.min.x, box.min.y, box.max.z},
                                       {box.max.x, box.max.y, box.max.z},
                                       {box.max.x, box.min.y, box.min.z}};
  Shape shape(0);
  shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(4, kPointLine), true);
  // RoundCorners works on selected points only, so the four corners are selected first, with ids
  // built for the temporary shape's id 0.
  for (int i = 0; i < shape.curves[0]->Count(); ++i)
    shape.SelectSubObject(MakeSubObjectId(0, 0, i), true);
  shape.RoundCorners(r, false, false, -1);
  out = *shape.curves[0];
  return r;
}
