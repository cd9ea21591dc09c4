// Curve: control points, handles from point kinds, flattening, splitting,
// offsetting, bridging and the curve's key=value form.

#include "geometry/curve.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "geometry/angles.h"
#include "geometry/keyvalue.h"
#include "geometry/matrix4.h"
#include "geometry/offsetter.h"
#include "geometry/polyline.h"
#include "platform/cformat.h"
#include "util/edition.h"

namespace {

// Nearly-zero length: below it two handles count as coincident and an end point counts as lying on
// the start. It is also the floor under divisors such as segment lengths, so these never divide by
// zero.
constexpr float kSmall = 0.00001f;
// Dot product of two unit handle directions at or below which they count
// as opposite (within one degree).
constexpr float kOppositeDot = -0.999848f;
// Adaptive flattening: tolerance, samples per unit of control polygon and
// the sample range.
constexpr float kDefaultTolerance = 0.05f;
// The photo edition draws its curves over a photograph, seen close up in
// the plan view: it takes five times as many samples per unit.
constexpr float kSamplesPerUnit = 0.1f;
constexpr float kPhotoSamplesPerUnit = 0.5f;
// The clamp for adaptive sampling. At 0.1 samples per unit a control polygon of 300 units gets 30
// samples, one of 50 units gets 12 and one of 2000 gets 80. At 0.5 per unit the upper limit is
// already reached at 160 units.
constexpr int kMinAdaptiveSamples = 12;
constexpr int kMaxAdaptiveSamples = 80;
// Heights are kept within these bounds when they come from a surface.
constexpr float kLowestHeight = -3240.0f;
// SetHeights applies this ceiling after its floor, and only to heights read from a surface; a
// plain offset is not limited.
constexpr float kHighestHeight = 1800.0f;
constexpr float kDegreesPerRadian = 57.295776f;

// Shared by every curve and not owned: nothing here deletes it, so the object must outlive its use
// or be replaced with null first.
const SurfaceHeightSource* g_surfaceSource = nullptr;

// Takes its argument by value because Normalize changes the vector in place.
Point3 Unit(Point3 v) {
  v.Normalize();
  return v;
}

// The effective handles of the segment from a to b: a Line point's handle
// is the point itself.
Point3 EffectiveOut(const CurvePoint& p) { return p.kind == kPointLine ? p.position : p.outHandle; }
Point3 EffectiveIn(const CurvePoint& p) { return p.kind == kPointLine ? p.position : p.inHandle; }

// The kind a segment's samples report: a Bezier Corner with its handles in
// line counts as a Bezier point.
int32_t ReportedKind(const CurvePoint& p) {
  // MarkCornerSamples decides from this reported kind, so a Bezier Corner that runs smoothly
  // through its point gets no corner mark.
  if (p.kind == kPointBezierCorner && !p.IsCorner()) return kPointBezier;
  return p.kind;
}

// Rounds half away from zero into the int range (NaN gives 0), so that a
// huge control polygon from a damaged file cannot overflow the conversion.
int RoundHalfAway(float v) {
  // NaN is the only value unequal to itself. It has to be caught here because clamp would pass it
  // on to the integer cast.
  if (!(v == v)) return 0;
  // 2.5 gives 3 and -2.5 gives -3. The work is done in double because INT_MAX has no exact float:
  // it would round up to 2147483648, and the cast would overflow.
  const double r = v < 0.0f ? std::ceil(double(v) - 0.5) : std::floor(double(v) + 0.5);
  return static_cast<int>(std::clamp(r, double(INT_MIN), double(INT_MAX)));
}

// Reads comma-separated numbers the way "%f,%f,...,%d" reads them: each
// field after optional white space, fields separated by ','; the first
// field that does not parse ends the reading and it and the rest keep the
// values they had. Values that are not finite read as 0.
class FieldScanner {
 public:
  // Only a reference is kept, so the string must stay alive and unchanged while the scanner is in
  // use.
  explicit FieldScanner(const QString& text) : text_(text) {}

  bool Float(float& out) {
    if (!Separator()) return false;
    int consumed = 0;
    const double v = platform::ParseCDouble(QStringView(text_).mid(pos_), &consumed);
    if (consumed == 0) return Fail();
    pos_ += consumed;
    // The field is already consumed at this point, so a value out of float range costs only
    // itself: "1e300,5" reads as 0 and then 5. The range test also comes before the cast, which is
    // undefined for a double too large for a float.
    out = std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()
              ? static_cast<float>(v)
              : 0.0f;
    return true;
  }

  bool Int(int32_t& out) {
    if (!Separator()) return false;
    int consumed = 0;
    const long long v = platform::ParseCInteger(QStringView(text_).mid(pos_), 10, &consumed);
    if (consumed == 0) return Fail();
    pos_ += consumed;
    // A number outside 32 bits becomes 0 instead of the nearest limit, and reading goes on with
    // the next field.
    out = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
              ? static_cast<int32_t>(v)
              : 0;
    return true;
  }

 private:
  // Steps over the comma before every field but the first. Once a field has failed it refuses all
  // later ones, so the position cannot slip and assign values to the wrong variables.
  bool Separator() {
    if (failed_) return false;
    if (first_) {
      first_ = false;
      return true;
    }
    if (pos_ >= text_.size() || text_[pos_] != QLatin1Char(',')) return Fail();
    ++pos_;
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }

  const QString& text_;
  qsizetype pos_ = 0;
  bool first_ = true;
  bool failed_ = false;
};

}  // namespace

// ---- Surface heights.

void SetSurfaceHeightSource(const SurfaceHeightSource* source) { g_surfaceSource = source; }

const SurfaceHeightSource* GetSurfaceHeightSource() { return g_surfaceSource; }

// The answer comes from the installed source if there is one. Without it, modes 1 to 5 report
// height 0 and other modes give back the point's own height.
float CurveSurfaceHeight(const Point3& p, int mode) {
  if (g_surfaceSource) return g_surfaceSource->SurfaceHeight(p, mode);
  // Without a scene nothing is hit.
  if (mode >= 1 && mode <= 5) return 0.0f;
  return p.y;
}

// ---- CurvePoint.

bool CurvePoint::IsCorner() const {
  switch (kind) {
    case kPointLine:
      return true;
    case kPointSpline:
    case kPointBezier:
      return false;
    default:
      break;
  }
  // Kinds outside the known four are never corners; only a Bezier Corner needs its handles
  // measured.
  if (kind != kPointBezierCorner) return false;
  const Point3 toOut = Unit(outHandle - position);
  const Point3 toIn = Unit(inHandle - position);
  // Both directions point away from the position, so a smooth pass gives a dot product near -1.
  // Handles 179.5 degrees apart give about -0.99996 and are no corner; at 178 degrees the value is
  // about -0.9994 and they are.
  return toOut.Dot(toIn) > kOppositeDot;
}

void CurvePoint::ClassifyKind() {
  if (kind != kPointBezier && kind != kPointBezierCorner) return;
  // Coinciding handles close to the point have no effect on the shape, so the point becomes a
  // Line. If they coincide away from the point it is a cusp, and the early return keeps its kind
  // and handles.
  if (inHandle.Distance(outHandle) < kSmall) {
    if (inHandle.IsNear(position, 0.01f)) {
      inHandle = outHandle;
      kind = kPointLine;
    }
    return;
  }
  if (kind != kPointBezierCorner) return;
  const float inLength = inHandle.Distance(position);
  const float outLength = outHandle.Distance(position);
  const Point3 inward = Unit(position - inHandle);
  const Point3 outward = Unit(outHandle - position);
  // Here both directions run through the point the same way, so smooth means a dot product near
  // +1. The limit of 0.99 allows about 8 degrees, wider than the one degree in IsCorner, and the
  // handle lengths must also agree within 0.1.
  if (std::fabs(inLength - outLength) < 0.1f && inward.Dot(outward) > 0.99f) kind = kPointBezier;
}

bool CurvePoint::IsNear(const CurvePoint& other, float positionTolerance,
                        float dataTolerance) const {
  if (!position.IsNear(other.position, positionTolerance) ||
      !inHandle.IsNear(other.inHandle, positionTolerance) ||
      !outHandle.IsNear(other.outHandle, positionTolerance))
    return false;
  if (id != other.id || kind != other.kind) return false;
  // The negated test makes a NaN difference count as unequal.
  for (int j = 0; j < kCurvePointParams; ++j)
    if (!(std::fabs(params[j] - other.params[j]) < dataTolerance)) return false;
  return true;
}

// ---- Simple curve operations.

void Curve::Transform(const Matrix4& matrix) {
  // Handles are stored as absolute positions, not as offsets from the point, so they need the full
  // transform including any translation. The params are left alone, even where they hold heights
  // or angles.
  for (CurvePoint& p : points) {
    p.position = Point3::Transform(p.position, matrix);
    p.inHandle = Point3::Transform(p.inHandle, matrix);
    p.outHandle = Point3::Transform(p.outHandle, matrix);
  }
}

// Covers the control points only. A segment that bulges beyond its end points can lie partly
// outside the box.
BoundingBox Curve::GetBounds() const {
  BoundingBox box;
  for (const CurvePoint& p : points) box.Extend(p.position);
  return box;
}

void Curve::GetPositions(std::vector<Point3>& out) const {
  out.clear();
  out.reserve(points.size());
  for (const CurvePoint& p : points) out.push_back(p.position);
}

// Ids follow the order of the points, and nextId ends one above the last. For an empty curve
// nextId is simply first.
void Curve::RenumberFrom(int32_t first) {
  int32_t id = first;
  for (CurvePoint& p : points) p.id = id++;
  nextId = id;
}

// The search starts at the first id, so an empty curve, or one whose ids are all lower, still
// reports that id.
int32_t Curve::GetMaxPointId() const {
  int32_t largest = kFirstCurvePointId;
  for (const CurvePoint& p : points) largest = std::max(largest, p.id);
  return largest;
}

void Curve::ResetNextId() {
  const int32_t largest = GetMaxPointId();
  if (largest < std::numeric_limits<int32_t>::max()) {
    nextId = largest + 1;
    return;
  }
  // A point already holds the largest id there is (only a hand-made file
  // does that): no new id is left above it, so the points are numbered
  // again from the first id.
  RenumberFrom(kFirstCurvePointId);
}

int32_t Curve::TakeNextId() {
  // The largest id is never handed out, so that nextId stays above every id.
  if (nextId == std::numeric_limits<int32_t>::max()) ResetNextId();
  // Still possible after the reset: if the largest id in use is one below the maximum, ResetNextId
  // sets nextId to the maximum itself. Renumbering then changes the ids of existing points, so ids
  // remembered elsewhere stop matching.
  if (nextId == std::numeric_limits<int32_t>::max()) RenumberFrom(kFirstCurvePointId);
  return nextId++;
}

int Curve::AppendPoint(const CurvePoint& point) {
  points.push_back(point);
  return Count() - 1;
}

// An index out of range is ignored. nextId is not lowered, so the erased id is not handed out
// again straight away.
void Curve::ErasePoint(int index) {
  if (index < 0 || index >= Count()) return;
  points.erase(points.begin() + index);
}

// Walking the other way turns each arriving handle into a leaving one, hence the swap along with
// the order.
void Curve::ReverseAndSwapHandles() {
  std::reverse(points.begin(), points.end());
  for (CurvePoint& p : points) std::swap(p.inHandle, p.outHandle);
}

void Curve::Reverse(bool keepData) {
  ReverseAndSwapHandles();
  const int n = Count();
  if (n < 2) return;
  // Segment-bound data moves to the point that now starts its segment.
  const int32_t firstId = points[0].id;
  // The loop below overwrites the first point before the last one can take its data, so id and
  // params are saved here.
  float firstParams[kCurvePointParams];
  std::copy(points[0].params, points[0].params + kCurvePointParams, firstParams);
  // Id and params belong to the segment a point starts. Ids 1,2,3,4 reverse to 4,3,2,1 and then
  // shift to 3,2,1,4: the segment that point 3 started now begins one point later and is found
  // under id 3 again. Without keepData only the ids shift and the params stay with their
  // positions.
  for (int k = 0; k < n - 1; ++k) {
    CurvePoint& p = points[static_cast<size_t>(k)];
    const CurvePoint& q = points[static_cast<size_t>(k) + 1];
    p.id = q.id;
    if (keepData) std::copy(q.params, q.params + kCurvePointParams, p.params);
  }
  CurvePoint& last = points.back();
  last.id = firstId;
  if (keepData) std::copy(firstParams, firstParams + kCurvePointParams, last.params);
}

// Freezes the present shape: UpdateHandles recomputes Line and Spline points but leaves Bezier
// Corners alone. Spline points keep their stored handles, so those must be up to date before this
// call.
void Curve::MakeBezierCorners() {
  for (CurvePoint& p : points) {
    if (p.kind == kPointLine) {
      p.inHandle = p.position;
      p.outHandle = p.position;
      p.kind = kPointBezierCorner;
    } else if (p.kind == kPointSpline) {
      p.kind = kPointBezierCorner;
    }
  }
}

void Curve::ClassifyPoints() {
  for (CurvePoint& p : points) p.ClassifyKind();
}

// Derives handles for Line and Spline points only; those of the Bezier kinds are user data and
// stay. Call it again whenever positions or kinds change, since a moved Spline point also alters
// the handles of its neighbours.
void Curve::UpdateHandles() {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    CurvePoint& p = points[static_cast<size_t>(i)];
    if (p.kind == kPointLine) {
      p.inHandle = p.position;
      p.outHandle = p.position;
      continue;
    }
    if (p.kind != kPointSpline) continue;
    int prev = i - 1;
    int next = i + 1;
    if (closed) {
      if (prev < 0) prev = n - 1;
      if (next >= n) next = 0;
    } else {
      // At an open end the point stands in for its missing neighbour. One of the two differences
      // is then zero, so length becomes 0 and the end's handles get no reach.
      if (prev < 0) prev = i;
      if (next >= n) next = i;
    }
    const Point3 d1 = p.position - points[static_cast<size_t>(prev)].position;
    const Point3 d2 = points[static_cast<size_t>(next)].position - p.position;
    // The shorter neighbour sets the reach, which keeps a handle from overshooting a close point.
    // With neighbours 10 and 20 away, length is 2. On a straight run the tangent is 2 long and the
    // handles lie 4 away; at a right angle it is about 1.41 long and they lie about 2.8 away.
    const float length = 0.2f * std::min(d1.Length(), d2.Length());
    // The sum of the unit directions is not normalised: it is shorter where
    // the curve turns.
    const Point3 tangent = Unit(d1) + Unit(d2);
    p.inHandle = p.position - tangent * length;
    p.outHandle = p.position + tangent * length;
  }
}

// Each point is compared with its successor and the earlier of a close pair is erased. The index
// stays put after an erase, so a whole cluster shrinks to its last point. A closed curve also
// compares its last point with its first.
void Curve::RemoveNearDuplicates(float distance, std::vector<int32_t>* removed) {
  const float limit = distance * distance;
  int i = 0;
  while (i < Count()) {
    const int n = Count();
    if (i == n - 1 && !closed) break;
    const int next = i + 1 < n ? i + 1 : 0;
    // A closed curve down to one point would otherwise compare it with itself and erase it.
    if (next == i) break;
    CurvePoint& p = points[static_cast<size_t>(i)];
    CurvePoint& q = points[static_cast<size_t>(next)];
    if (p.position.DistanceSquared(q.position) < limit) {
      // The survivor starts the following segment, so it keeps its own out-handle and takes over
      // the in-handle that shapes the segment before. The two need not line up, hence Bezier
      // Corner.
      q.inHandle = p.inHandle;
      q.kind = kPointBezierCorner;
      // Each index refers to the list as it stood at that moment, so a parallel array must be
      // erased in the same order.
      if (removed) removed->push_back(i);
      ErasePoint(i);
      continue;
    }
    ++i;
  }
}

// A closed curve has an implied segment from last point to first, so the first point is not
// repeated at the end. Closing drops such a repeat. Opening can add it so the shape survives: a
// closed square of 4 points becomes an open curve of 5.
void Curve::SetClosed(bool close, bool keepClosingSegment) {
  if (Count() >= 2) {
    const bool lastOnFirst = points.back().position.IsNear(points.front().position, kSmall);
    if (close && !closed) {
      if (lastOnFirst) points.pop_back();
    } else if (!close && closed && keepClosingSegment && !lastOnFirst) {
      // The copy gets its own id because ids are meant to tell points apart.
      CurvePoint copy = points.front();
      copy.id = TakeNextId();
      points.push_back(copy);
    }
  }
  closed = close;
}

// Open curves have no facing and are left as they are, as is any curve when up is kFacingLeave.
void Curve::SetOrientation(int up) {
  if (up == kFacingLeave || !closed || Count() < 2) return;
  std::vector<Point3> samples;
  // The facing is judged from the flattened curve, so bulges between points count. Reversing keeps
  // the params with their segments.
  Flatten(samples, false, nullptr);
  if (IsPolygonFacingUp(samples) != (up == kFacingUp)) Reverse(true);
}

// Ids come across unchanged, so nextId has to be found anew from them. A curve may be passed to
// itself; only closing, orientation and nextId are then redone.
void Curve::CopyFrom(const Curve& source, bool close, int up) {
  if (&source != this) points = source.points;
  closed = close;
  SetOrientation(up);
  ResetNextId();
}

// A null pointer or a count of zero or less gives an empty curve. The records must not lie inside
// this curve's own points, since assign may not read from the vector it fills.
void Curve::SetFromRecords(const CurvePoint* records, int count, bool close, int up) {
  if (records && count > 0)
    points.assign(records, records + count);
  else
    points.clear();
  closed = close;
  SetOrientation(up);
  ResetNextId();
}

void Curve::SetFromPositions(const std::vector<Point3>& positions,
                             const std::vector<int32_t>* kinds, bool close, int up) {
  points.clear();
  points.reserve(positions.size());
  for (size_t k = 0; k < positions.size(); ++k) {
    // A kinds list that is null or too short leaves the remaining points as Splines.
    const int32_t kind = kinds && k < kinds->size() ? (*kinds)[k] : kPointSpline;
    CurvePoint p(positions[k], positions[k], positions[k], kind);
    p.id = kFirstCurvePointId + static_cast<int32_t>(k);
    points.push_back(p);
  }
  closed = close;
  // The handles still lie on their points here, so the facing is judged from the straight polygon.
  // UpdateHandles then shapes the curve in its final direction.
  SetOrientation(up);
  UpdateHandles();
  ResetNextId();
}

// ---- Flattening.

void Curve::Flatten(std::vector<Point3>& out, bool tagWithIds, std::vector<CurveSampleInfo>* infos,
                    float maxSegmentLength, int surfaceMode, int stepsPerSegment, float tolerance,
                    float minHeight) const {
  // The points are replaced, but infos is only appended to: pass it empty if its entries are to
  // match out index for index.
  out.clear();
  const int n = Count();
  if (n < 2) return;
  const int segments = closed ? n : n - 1;
  const float samplesPerUnit = IsPhotoEdition() ? kPhotoSamplesPerUnit : kSamplesPerUnit;
  for (int i = 0; i < segments; ++i) {
    const CurvePoint& start = points[static_cast<size_t>(i)];
    const CurvePoint& end = points[static_cast<size_t>((i + 1) % n)];
    const Point3 control[4] = {start.position, EffectiveOut(start), EffectiveIn(end), end.position};
    const int32_t kind = ReportedKind(start);
    // With ids the tag survives edits of the point list; without them it is the segment's index,
    // which SplitAtLength and Offset use to find the segment again.
    const int32_t tag = tagWithIds ? start.id : i;
    const bool lastOfOpen = !closed && i == segments - 1;

    int samples = 0;
    float segmentTolerance = tolerance;
    if (stepsPerSegment <= 0) {
      // kFarValue stands for "not given" in the tolerance, length and height arguments.
      if (segmentTolerance == kFarValue) segmentTolerance = kDefaultTolerance;
      if (maxSegmentLength == kFarValue) {
        const float polygon = control[0].Distance(control[1]) + control[1].Distance(control[2]) +
                              control[2].Distance(control[3]);
        samples =
            std::clamp(RoundHalfAway(polygon * samplesPerUnit), kMinAdaptiveSamples,
                       kMaxAdaptiveSamples);
      } else {
        // Simplifying only takes samples away, so with a length limit the segment starts from the
        // densest sampling.
        samples = kMaxAdaptiveSamples;
      }
      // BridgeTo gives the points that start its bridges the id -1. Bridges are straight, so when
      // tags are ids their two ends are enough.
      if (tag == -1) samples = 2;
    } else {
      // One sample more than asked, because the shared end is removed below. An open curve of 3
      // points at 80 steps gives 81 - 1 + 80 = 160 samples, 80 for each segment.
      samples = lastOfOpen ? stepsPerSegment : stepsPerSegment + 1;
      segmentTolerance = kFarValue;
    }
    // At least both ends of the segment.
    samples = std::max(samples, 2);

    FlattenSegment(control, out, infos, samples, tag, kind, surfaceMode, segmentTolerance,
                   maxSegmentLength, minHeight);
    // Only an open curve keeps its very last sample. A closed one ends without repeating its first
    // point.
    if (!lastOfOpen) {
      // The segment's end is the next segment's start.
      out.pop_back();
      if (infos) infos->pop_back();
    }
  }
}

void Curve::FlattenSegment(const Point3 control[4], std::vector<Point3>& out,
                           std::vector<CurveSampleInfo>* infos, int samples, int32_t tag,
                           int32_t kind, int surfaceMode, float tolerance, float maxLength,
                           float minHeight) {
  // The step divides by samples - 1, so fewer than two would divide by zero.
  samples = std::max(samples, 2);
  // A straight segment (both handles on their points) on the flat: the
  // simplifying below would take it down to its two ends, after sampling it
  // finely (plan tables draw hundreds of such lines).
  constexpr float kStraightTolerance = 0.01f;
  if (tolerance != kFarValue && tolerance >= kStraightTolerance && maxLength == kFarValue &&
      surfaceMode == 0 && minHeight == kFarValue && control[1] == control[0] &&
      control[2] == control[3]) {
    out.push_back(control[0]);
    out.push_back(control[3]);
    if (infos) {
      infos->push_back({tag, 0.0f, kind});
      infos->push_back({tag, 1.0f, kind});
    }
    return;
  }
  // Forward differencing of B(t) = a t^3 + b t^2 + c t + d, in double so
  // that the error does not build up along the segment.
  const Point3d p0(control[0]);
  const Point3d p1(control[1]);
  const Point3d p2(control[2]);
  const Point3d p3(control[3]);
  // The Bezier control points rewritten as polynomial coefficients; d is simply p0.
  const Point3d a = p3 - p0 + (p1 - p2) * 3.0;
  const Point3d b = (p0 - p1 * 2.0 + p2) * 3.0;
  const Point3d c = (p1 - p0) * 3.0;
  const double h = 1.0 / (samples - 1);
  const double h2 = h * h;
  const double h3 = h2 * h;
  // d1, d2 and d3 are the first, second and third differences for step h, so each new sample costs
  // three additions. For t^3 with h = 0.5 they start at 0.125, 0.75 and 0.75, and the samples come
  // out as 0, 0.125 and 1.
  Point3d d1 = a * h3 + b * h2 + c * h;
  Point3d d2 = a * (6.0 * h3) + b * (2.0 * h2);
  const Point3d d3 = a * (6.0 * h3);

  std::vector<Point3> sampled;
  std::vector<float> ts;
  sampled.reserve(static_cast<size_t>(samples));
  ts.reserve(static_cast<size_t>(samples));
  Point3d p = p0;
  for (int k = 0; k < samples; ++k) {
    const bool last = k == samples - 1;
    // The ends are exact.
    sampled.push_back(last ? control[3] : p.ToPoint3());
    ts.push_back(last ? 1.0f : static_cast<float>(k * h));
    // The order matters: every difference must be added before it is itself advanced.
    p = p + d1;
    d1 = d1 + d2;
    d2 = d2 + d3;
  }

  // Heights go in before simplifying, so samples are judged on the final shape and not on the flat
  // one. The surface height is added to the sample's own, and the lower bound is applied to the
  // sum.
  for (Point3& q : sampled) {
    if (surfaceMode != 0) q.y += CurveSurfaceHeight(q, surfaceMode);
    if (minHeight != kFarValue) q.y = std::max(q.y, minHeight);
  }

  if (tolerance != kFarValue) {
    // ts runs parallel to sampled and must lose the same entries. The indices are applied in the
    // order reported, each to the list already shortened by those before it.
    std::vector<int32_t> removed;
    SimplifyPolyline(sampled, false, &removed, tolerance, maxLength, nullptr);
    for (int32_t index : removed)
      if (index >= 0 && static_cast<size_t>(index) < ts.size()) ts.erase(ts.begin() + index);
  }

  out.insert(out.end(), sampled.begin(), sampled.end());
  if (infos)
    for (float t : ts) infos->push_back({tag, t, kind});
}

// ---- Splitting.

bool Curve::SplitSegment(int segment, float t, int heightIndex, bool invertHeight,
                         const Matrix4* matrix, const int32_t* paramModes) {
  // Every refusal comes before the first change, so a false result leaves the curve as it was. An
  // open curve has no segment starting at its last point.
  const int n = Count();
  if (n < 2 || segment < 0) return false;
  if (closed ? segment >= n : segment >= n - 1) return false;
  const int i1 = (segment + 1) % n;
  // Works on copies, since inserting a point can move the storage. They are written back before
  // the insertion shifts the indices.
  CurvePoint p0 = points[static_cast<size_t>(segment)];
  CurvePoint p1 = points[static_cast<size_t>(i1)];
  const float s = 1.0f - t;
  const Point3 h0 = p0.outHandle;
  const Point3 h1 = p1.inHandle;
  const Point3 e0 = EffectiveOut(p0);
  const Point3 e1 = EffectiveIn(p1);

  CurvePoint mid;
  // Bernstein weights, which are 1/8, 3/8, 3/8 and 1/8 at t = 0.5. The effective handles are used
  // so that a Line point's stored handle cannot pull the new point off the segment.
  mid.position = p0.position * (s * s * s) + e0 * (3.0f * s * s * t) + e1 * (3.0f * s * t * t) +
                 p1.position * (t * t * t);
  // De Casteljau's construction, which keeps the shape of the segment. On one axis with points 0
  // and 12, handles 4 and 8 and t = 0.5, the new point is 6 with handles 4 and 8, and the outer
  // handles shrink to 2 and 10.
  mid.inHandle = p0.position * (s * s) + h0 * (2.0f * s * t) + h1 * (t * t);
  mid.outHandle = h0 * (s * s) + h1 * (2.0f * s * t) + p1.position * (t * t);
  mid.id = TakeNextId();
  // Between two Lines or two Splines the kind carries over, and UpdateHandles will shape the new
  // point. Any other pair needs the computed handles kept, which Bezier Corner does.
  mid.kind = p0.kind == p1.kind && (p0.kind == kPointLine || p0.kind == kPointSpline)
                 ? p0.kind
                 : kPointBezierCorner;

  p0.outHandle = p0.position * s + h0 * t;
  p1.inHandle = h1 * s + p1.position * t;
  // One handle has just been shortened while the other kept its length, so the pair is no longer
  // the balanced one of a Bezier point.
  if (p0.kind == kPointBezier) p0.kind = kPointBezierCorner;
  if (p1.kind == kPointBezier) p1.kind = kPointBezierCorner;

  // Without modes the new point copies the start point's value, as its segment is part of the same
  // one. Mode 1 blends: 10 and 20 at t = 0.25 give 12.5. Mode 3 resets to 0.
  for (int j = 0; j < kCurvePointParams; ++j) {
    const int mode = paramModes ? paramModes[j] : 0;
    const float a = p0.params[j];
    const float b = p1.params[j];
    switch (mode) {
      case 1:
        mid.params[j] = a + t * (b - a);
        break;
      // The params hold degrees while InterpolateAngle works in radians, so the values are
      // converted both ways.
      case 2:
        mid.params[j] =
            InterpolateAngle(a / kDegreesPerRadian, b / kDegreesPerRadian, t) * kDegreesPerRadian;
        break;
      case 3:
        mid.params[j] = 0.0f;
        break;
      default:
        mid.params[j] = a;
        break;
    }
  }

  // Three parameters from heightIndex on: the height, then the in- and
  // out-handle heights relative to the point.
  if (heightIndex >= 0 && heightIndex + 2 < kCurvePointParams) {
    // Heights are measured after the matrix, and after the outer handles were shortened, so all
    // three points get handle heights that match their new handles.
    const int h = heightIndex;
    const Matrix4 m = matrix ? *matrix : Matrix4();
    auto world = [&m](const CurvePoint& p) {
      CurvePoint w = p;
      w.position = Point3::Transform(p.position, m);
      w.inHandle = Point3::Transform(p.inHandle, m);
      w.outHandle = Point3::Transform(p.outHandle, m);
      return w;
    };
    const CurvePoint w0 = world(p0);
    const CurvePoint w1 = world(p1);
    const CurvePoint wm = world(mid);
    auto setHandleHeights = [h](CurvePoint& p, const CurvePoint& w) {
      p.params[h + 1] = w.inHandle.y - w.position.y;
      p.params[h + 2] = w.outHandle.y - w.position.y;
    };
    setHandleHeights(p0, w0);
    setHandleHeights(p1, w1);
    setHandleHeights(mid, wm);
    // The start point's height param fixes the base, and the new point's param is its distance
    // from it. With the start at y = 5 and param 2, a new point at y = 4 gets 4 - 3 = 1; inverted,
    // the base lies above at 7 and the param is 3.
    if (invertHeight) {
      const float base = w0.position.y + p0.params[h];
      mid.params[h] = base - wm.position.y;
    } else {
      const float base = w0.position.y - p0.params[h];
      mid.params[h] = wm.position.y - base;
    }
  }

  points[static_cast<size_t>(segment)] = p0;
  points[static_cast<size_t>(i1)] = p1;
  if (segment == n - 1)
    points.push_back(mid);
  else
    points.insert(points.begin() + segment + 1, mid);
  return true;
}

// Returns the part up to length and keeps the rest in this curve. A closed curve is first opened
// at its starting point, so both parts are open. A length of zero or less splits at the very
// start.
std::unique_ptr<Curve> Curve::SplitAtLength(float length) {
  if (closed) {
    if (!points.empty()) points.push_back(points.front());
    closed = false;
  }
  std::vector<Point3> samples;
  std::vector<CurveSampleInfo> infos;
  // A fixed 80 steps without simplifying, so t advances evenly. Tags are segment indices here,
  // which SplitSegment needs.
  Flatten(samples, false, &infos, kFarValue, 0, 80, kFarValue, kFarValue);

  float walked = 0.0f;
  for (size_t k = 0; k + 1 < samples.size(); ++k) {
    const float pair = samples[k].Distance(samples[k + 1]);
    if (walked + pair < length) {
      walked += pair;
      continue;
    }
    // The share of this pair still to be walked. Coinciding samples would divide by zero, so a
    // tiny pair counts as 1.
    const float f = (length - walked) / (pair < kSmall ? 1.0f : pair);
    const float t0 = infos[k].t;
    // Each segment's end sample was dropped in favour of the next one's start, whose t is 0. Seen
    // from this segment that same sample lies at t = 1.
    const float t1 = infos[k + 1].tag != infos[k].tag ? 1.0f : infos[k + 1].t;
    const float t = std::clamp(t0 + (t1 - t0) * f, 0.0f, 1.0f);
    const int segment = infos[k].tag;
    if (!SplitSegment(segment, t)) break;
    auto front = std::make_unique<Curve>();
    // The split point ends the front part and also starts the rest. Splitting segment 1 of 4
    // points makes 5: the front takes points 0 to 2, and this curve keeps 2 to 4.
    front->points.assign(points.begin(), points.begin() + segment + 2);
    front->closed = false;
    front->ResetNextId();
    points.erase(points.begin(), points.begin() + segment + 1);
    return front;
  }
  // Shorter than the length: everything goes to the result.
  auto whole = std::make_unique<Curve>(*this);
  // Also reached when the curve has too few points to flatten. This curve is left empty, and the
  // result holds everything.
  points.clear();
  return whole;
}

// ---- Heights, shifting and offsetting.

void Curve::SetHeights(const Matrix4& m, int surfaceMode, float offset, int heightIndex,
                       bool invert, float minHeight) {
  // Heights are set in the space of m and brought back through its inverse. A matrix that cannot
  // be inverted leaves the curve unchanged.
  Matrix4 inverse;
  if (!InvertMatrix(m, &inverse)) return;
  const float lowest = minHeight == kFarValue ? kLowestHeight : minHeight;
  // Height params are used only when all three fit, otherwise point and handles share one level
  // height.
  const int h = heightIndex >= 0 && heightIndex + 2 < kCurvePointParams ? heightIndex : -1;
  for (CurvePoint& p : points) {
    Point3 position = Point3::Transform(p.position, m);
    Point3 in = Point3::Transform(p.inHandle, m);
    Point3 out = Point3::Transform(p.outHandle, m);
    float y = offset;
    if (surfaceMode != 0) {
      // The floor and ceiling act on surface height plus offset; the point's own height param
      // comes on top afterwards and may go past them.
      y = std::max(CurveSurfaceHeight(position, surfaceMode) + offset, lowest);
      if (y >= kHighestHeight) y = kHighestHeight;
    }
    if (h < 0) {
      in.y = y;
      out.y = y;
    } else {
      y = invert ? y - p.params[h] : y + p.params[h];
      switch (p.kind) {
        case kPointSpline: {
          // Needs the old height, so position.y is assigned only after the switch. Moving both
          // handles by the same amount keeps the Spline's slope.
          const float change = y - position.y;
          in.y += change;
          out.y += change;
          break;
        }
        case kPointLine:
          in.y = y;
          out.y = y;
          break;
        default:
          // The Bezier kinds take their handle heights from the two params after the height,
          // relative to the point, which is the form SplitSegment stores.
          in.y = y + p.params[h + 1];
          out.y = y + p.params[h + 2];
          break;
      }
    }
    position.y = y;
    // Only the heights come back: x and z stay exactly as they were.
    p.position.y = Point3::Transform(position, inverse).y;
    p.inHandle.y = Point3::Transform(in, inverse).y;
    p.outHandle.y = Point3::Transform(out, inverse).y;
  }
}

void Curve::ShiftAlongNormals(float distance) {
  // The handles are scaled below, so they must first match the current positions.
  UpdateHandles();
  const int n = Count();
  if (n == 0) return;
  std::vector<Point3> positions;
  GetPositions(positions);
  std::vector<Point3> normals;
  std::vector<float> scales;
  std::vector<float> oldLengths;
  ComputePolylineNormals(positions, nullptr, normals, &scales, &oldLengths, closed);
  std::vector<Point3> moves(static_cast<size_t>(n));
  for (size_t i = 0; i < moves.size(); ++i) {
    // The scale belongs to the point, so the step along its normal can differ from distance. The
    // moves are kept, since positions is overwritten with the shifted points for measuring.
    moves[i] = normals[i] * (scales[i] * distance);
    positions[i] = positions[i] + moves[i];
  }
  std::vector<Point3> newNormals;
  std::vector<float> newLengths;
  ComputePolylineNormals(positions, nullptr, newNormals, nullptr, &newLengths, closed);
  // Handles grow or shrink with the segment they shape: if it goes from 10 to 12, a handle 3 long
  // becomes 3.6. The floor on both lengths keeps a collapsed segment from dividing by zero.
  auto ratio = [&](int segment) {
    const size_t k = static_cast<size_t>(segment);
    return std::max(newLengths[k], kSmall) / std::max(oldLengths[k], kSmall);
  };
  for (int i = 0; i < n; ++i) {
    CurvePoint& p = points[static_cast<size_t>(i)];
    // The in-handle belongs to the segment before the point. The first point of an open curve has
    // none and uses segment 0.
    int before = i - 1;
    if (before < 0) before = closed ? n - 1 : 0;
    const Point3 move = moves[static_cast<size_t>(i)];
    // Both offsets are taken before the position moves; afterwards they would include the shift.
    const Point3 in = (p.inHandle - p.position) * ratio(before);
    const Point3 out = (p.outHandle - p.position) * ratio(i);
    p.position = p.position + move;
    p.inHandle = p.position + in;
    p.outHandle = p.position + out;
  }
  UpdateHandles();
}

void Curve::Offset(float distance) {
  UpdateHandles();
  std::vector<Point3> samples;
  std::vector<CurveSampleInfo> infos;
  Flatten(samples, false, &infos);

  // Marks the first sample of each segment that starts at a Line or Bezier Corner point, so the
  // walk below can stop there and keep the corner sharp.
  std::vector<uint8_t> corners(samples.size(), 0);
  for (size_t k = 0; k < samples.size(); ++k) {
    const bool firstOfSegment = k == 0 || infos[k].tag != infos[k - 1].tag;
    if (!firstOfSegment) continue;
    const int tag = infos[k].tag;
    if (tag < 0 || tag >= Count()) continue;
    const int32_t kind = points[static_cast<size_t>(tag)].kind;
    corners[k] = kind == kPointLine || kind == kPointBezierCorner ? 1 : 0;
  }

  std::vector<Point3> outline;
  {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(samples, distance, closed, 1.0f);
    offsetter.GetPoints(outline);
  }
  // Nothing is left after offsetting, for example when a shape shrinks away. The curve becomes
  // empty and its ids start over.
  if (outline.empty()) {
    points.clear();
    nextId = kFirstCurvePointId;
    return;
  }
  // Repeating the first point lets the closed outline be walked as an open line, its closing edge
  // included. The marks grow with it to stay in step.
  if (closed) {
    outline.push_back(outline.front());
    corners.push_back(corners.front());
  }

  // Walk the outline in hundredths of its length, stopping at the corners.
  const int last = static_cast<int>(outline.size()) - 1;
  // An outline 500 long is walked in steps of 5. The floor keeps the step above zero for an
  // outline with no length.
  const float step = std::max(PolylineLengthOf(outline, false), kSmall) / 100.0f;
  std::vector<Point3> collected;
  std::vector<int32_t> kinds;
  int segment = 0;
  float walked = 0.0f;
  float target = 0.0f;
  int previousSegment = -1;
  // A bound on the number of rounds, so the walk ends even if it makes no progress on a degenerate
  // outline.
  const int guard = 4 * (101 + static_cast<int>(outline.size()));
  for (int round = 0; round < guard; ++round) {
    Point3 p;
    AdvanceAlongPolyline(outline, target, p, segment, walked, false, &corners);
    // The last outline point repeats the first on a closed curve, so it must not be collected
    // again. An open curve collects its end and stops further down.
    if (closed && segment >= last) break;
    int32_t kind = kPointSpline;
    // Only the first point taken in a new outline segment can be its corner; later ones in the
    // same segment are Splines.
    if (segment != previousSegment) {
      if (corners[static_cast<size_t>(std::min(segment, last))]) kind = kPointLine;
      previousSegment = segment;
    }
    collected.push_back(p);
    kinds.push_back(kind);
    if (segment >= last) break;
    target += step;
  }

  // Locks the corners before simplifying, and the kinds are then shortened along with the points.
  std::vector<uint8_t> locked(kinds.size());
  for (size_t k = 0; k < kinds.size(); ++k) locked[k] = kinds[k] == kPointLine ? 1 : 0;
  std::vector<int32_t> removed;
  SimplifyPolyline(collected, closed, &removed, kDefaultTolerance, kFarValue, &locked);
  for (int32_t index : removed)
    if (index >= 0 && static_cast<size_t>(index) < kinds.size()) kinds.erase(kinds.begin() + index);

  // Builds the points afresh with new ids and handles, so the params of the old points are gone.
  // The facing only affects closed curves.
  SetFromPositions(collected, &kinds, closed, kFacingUp);
}

// ---- Bridging.

void Curve::BridgeTo(const std::vector<Point3>& outline, const Curve& other,
                     const std::vector<Point3>& otherOutline) {
  // Empty curves and a curve bridged to itself are left as they are.
  const int n = Count();
  const int m = other.Count();
  if (n == 0 || m == 0 || &other == this) return;

  int bestI = -1;
  int bestJ = -1;
  float bestDistance = kFarDistanceSquared;
  // Two searches run side by side: the closest pair whose link crosses neither outline, and the
  // closest pair of all, used if every link crosses something.
  int nearestI = 0;
  int nearestJ = 0;
  float nearestDistance = kFarDistanceSquared;
  bool haveNearest = false;
  for (int i = 0; i < n; ++i) {
    const Point3 a = points[static_cast<size_t>(i)].position;
    for (int j = 0; j < m; ++j) {
      const Point3 b = other.points[static_cast<size_t>(j)].position;
      Point3 direction = b - a;
      const float length = direction.Normalize();
      // The tested link is pulled in at both ends by a tenth of its length, at most 1, because its
      // full length would touch both outlines at its own end points. A link 5 long is tested from
      // 0.5 to 4.5.
      const float pull = std::min(0.1f * length, 1.0f);
      const Point3 pa = a + direction * pull;
      const Point3 pb = b - direction * pull;
      const float d2 = pa.DistanceSquared(pb);
      if (!haveNearest || d2 < nearestDistance) {
        nearestDistance = d2;
        nearestI = i;
        nearestJ = j;
        haveNearest = true;
      }
      // A link no shorter than the best one cannot win, which saves the two costlier crossing
      // tests.
      if (bestI >= 0 && d2 >= bestDistance) continue;
      Point3 hit;
      float hitDistance = 0.0f;
      if (NearestPolylineCrossing(pa, pb, outline, hit, hitDistance, true) >= 0) continue;
      if (NearestPolylineCrossing(pa, pb, otherOutline, hit, hitDistance, true) >= 0) continue;
      bestI = i;
      bestJ = j;
      bestDistance = d2;
    }
  }
  if (bestI < 0) {
    bestI = nearestI;
    bestJ = nearestJ;
  }

  const CurvePoint& from = points[static_cast<size_t>(bestI)];
  const CurvePoint& to = other.points[static_cast<size_t>(bestJ)];
  Point3 direction = to.position - from.position;
  const float length = direction.Normalize();
  // Both handles of a bridge lie on the straight line between its ends, a quarter of the way in,
  // so the bridge is straight though its points are Bezier Corners.
  const Point3 reach = direction * (0.25f * length);

  std::vector<CurvePoint> joined;
  joined.reserve(static_cast<size_t>(n + m + 2));
  // The joined ring runs from the link point across to the other curve, once round it, back over
  // the same line and once round this curve. Both link points appear twice, so 4 and 3 points make
  // 9. The copies that start a bridge get id -1, and the others keep their ids for the segments
  // they start.
  CurvePoint p = from;
  p.id = -1;
  p.kind = kPointBezierCorner;
  p.outHandle = from.position + reach;
  joined.push_back(p);
  p = to;
  p.kind = kPointBezierCorner;
  p.inHandle = to.position - reach;
  joined.push_back(p);
  for (int k = 1; k < m; ++k) joined.push_back(other.points[static_cast<size_t>((bestJ + k) % m)]);
  p = to;
  p.id = -1;
  p.kind = kPointBezierCorner;
  p.outHandle = to.position - reach;
  joined.push_back(p);
  p = from;
  p.kind = kPointBezierCorner;
  p.inHandle = from.position + reach;
  joined.push_back(p);
  for (int k = 1; k < n; ++k) joined.push_back(points[static_cast<size_t>((bestI + k) % n)]);

  points = std::move(joined);
  // Points of the other curve bring their ids along, which may lie at or above nextId.
  if (GetMaxPointId() >= nextId) ResetNextId();
}

// Merges all curves into the first by linking them one after another. Null entries get no outline
// and are skipped when bridging.
void BridgeCurves(CurveList& curves) {
  if (curves.size() < 2) return;
  std::vector<std::vector<Point3>> outlines(curves.size());
  for (size_t k = 0; k < curves.size(); ++k) {
    if (!curves[k]) continue;
    curves[k]->Flatten(outlines[k], false, nullptr);
  }
  // The first curve keeps the outline it had before any bridging.
  while (curves.size() > 1) {
    if (curves[0] && curves[1]) curves[0]->BridgeTo(outlines[0], *curves[1], outlines[1]);
    // BridgeTo has copied the points it needs, so the merged curve can be destroyed. Both lists
    // shrink together to keep every outline beside its curve.
    curves.erase(curves.begin() + 1);
    outlines.erase(outlines.begin() + 1);
  }
}

// ---- Persistence.

void Curve::Save(KeyValueWriter& out) const {
  const int n = Count();
  out.WriteBool(u"Closed", closed ? 1 : 0);
  out.WriteInt(u"NumData", kCurvePointParams);
  out.WriteInt(u"NumPoints", n);
  out.WriteInt(u"NumData2", n);
  for (int i = 0; i < n; ++i) {
    const CurvePoint& p = points[static_cast<size_t>(i)];
    out.WriteRaw(platform::CFormat("P%d", i), platform::CFormat("%.6f,%.6f,%.6f,0,%d", p.position.x,
                                                                p.position.y, p.position.z, p.id));
    for (int j = 0; j < kCurvePointParams; ++j)
      out.WriteRaw(platform::CFormat("D%d,%d", i, j), platform::CFormat("%.6f", p.params[j]));
  }
  for (int i = 0; i < n; ++i) {
    const CurvePoint& p = points[static_cast<size_t>(i)];
    out.WriteRaw(
        platform::CFormat("I%d", i),
        platform::CFormat("%d,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f", p.kind, p.inHandle.x, p.inHandle.y,
                          p.inHandle.z, p.outHandle.x, p.outHandle.y, p.outHandle.z));
  }
}

void Curve::Load(KeyValueReader& in) {
  bool isClosed = false;
  int32_t numData = 0;
  int32_t numPoints = 0;
  int32_t numData2 = 0;
  in.ReadBool(u"Closed", isClosed, false);
  in.ReadInt(u"NumData", numData, 0);
  in.ReadInt(u"NumPoints", numPoints, 0);
  in.ReadInt(u"NumData2", numData2, 0);
  // Negative counts from a damaged file are treated as none.
  numData = std::max(numData, 0);
  numPoints = std::max(numPoints, 0);
  numData2 = std::max(numData2, 0);
  closed = isClosed;
  points.clear();

  // Reads the per-point values "D<point>,0" ... of one point: the first ten
  // into params (a missing one reads as 0); values beyond the ten this
  // program keeps are consumed while present, so that the keys after them
  // are found.
  auto readData = [&](int32_t i, CurvePoint* p) {
    for (int32_t j = 0; j < numData; ++j) {
      float value = 0.0f;
      const bool found = in.ReadFloat(platform::CFormat("D%d,%d", i, j), value, 0.0f);
      if (j < kCurvePointParams) {
        if (p) p->params[j] = std::isfinite(value) ? value : 0.0f;
      } else if (!found) {
        break;
      }
    }
  };

  // Points are added as their lines are found: a count that the text does
  // not back up (a damaged file) creates no points beyond the last one read.
  QString text;
  for (int32_t i = 0; i < numPoints; ++i) {
    if (!in.ReadString(platform::CFormat("P%d", i), text, QStringLiteral("0,0,0,0,0"))) break;
    CurvePoint p;
    FieldScanner scan(text);
    float lineFlag = 0.0f;
    // The chain stops at the first field that fails, so a short line leaves the remaining members
    // at their defaults.
    static_cast<void>(scan.Float(p.position.x) && scan.Float(p.position.y) &&
                      scan.Float(p.position.z) && scan.Float(lineFlag) && scan.Int(p.id));
    p.kind = lineFlag >= 0.9f ? kPointLine : kPointSpline;
    readData(i, &p);
    points.push_back(p);
  }

  const int32_t count = Count();
  for (int32_t i = 0; i < numData2; ++i) {
    const bool found =
        in.ReadString(platform::CFormat("I%d", i), text, QStringLiteral("0,0,0,0,0,0,0"));
    if (i >= count) {
      // Entries past the points read are consumed and ignored.
      if (!found) break;
      continue;
    }
    CurvePoint& p = points[static_cast<size_t>(i)];
    int32_t kind = 0;
    Point3 inHandle;
    Point3 outHandle;
    FieldScanner scan(text);
    static_cast<void>(scan.Int(kind) && scan.Float(inHandle.x) && scan.Float(inHandle.y) &&
                      scan.Float(inHandle.z) && scan.Float(outHandle.x) &&
                      scan.Float(outHandle.y) && scan.Float(outHandle.z));
    // A kind this program does not know keeps its handles as given.
    p.kind = kind >= kPointLine && kind <= kPointBezierCorner ? kind : kPointBezierCorner;
    p.inHandle = inHandle;
    p.outHandle = outHandle;
  }
  if (numData2 == 0) {
    // Older files describe their values instead; the descriptions are not
    // used.
    for (int32_t j = 0; j < numData; ++j) {
      const bool found =
          in.ReadString(platform::CFormat("DataInfo%d", j), text, QStringLiteral("0"));
      if (!found && j >= kCurvePointParams) break;
    }
  }
  // The ids come from the text, so nextId has to be placed above the largest. Points are
  // renumbered only if one holds the maximum id.
  ResetNextId();
}

// ---- Lists of curves and samples.

void CopyCurves(CurveList& target, const CurveList& source, int count, const Matrix4* matrix) {
  // A negative count means all curves, and one that is too large is cut to the size of the source.
  const size_t n = count < 0 ? source.size() : std::min(source.size(), static_cast<size_t>(count));
  for (size_t k = 0; k < n; ++k) {
    // Null entries are passed over but still use up the count. Copies are appended, so what target
    // already held stays.
    if (!source[k]) continue;
    auto copy = std::make_unique<Curve>(*source[k]);
    if (matrix) copy->Transform(*matrix);
    target.push_back(std::move(copy));
  }
}

void MarkCornerSamples(const std::vector<CurveSampleInfo>& infos, std::vector<uint8_t>& marks) {
  marks.assign(infos.size(), 0);
  for (size_t k = 0; k < infos.size(); ++k) {
    const CurveSampleInfo& info = infos[k];
    // The exact comparison holds because the first sample of a segment is stored as exactly 0. The
    // end of an open curve has t = 1 and is never marked.
    if (info.t == 0.0f && (info.kind == kPointLine || info.kind == kPointBezierCorner))
      marks[k] = 1;
  }
}
