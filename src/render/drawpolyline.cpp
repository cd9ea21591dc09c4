// DrawPolyline: measures, nearest points, resampling and drawing of the
// working outline.

#include "render/drawpolyline.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "geometry/clip.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "geometry/shapedraw.h"

namespace {

// Render kinds of coloured lines: blended over the scene, and drawn at a
// fixed height.
constexpr int kKindColouredLines = 64;
constexpr int kKindColouredLinesAtHeight = 66;



// Sutherland-Hodgman clipping of a closed polygon by one plane, keeping
// the side where the plane's value is >= 0.
void ClipClosedByPlane(const std::vector<Point3>& in, std::vector<Point3>& out,
                       const Plane& plane) {
  // The output is emptied first, so it must be a different vector from the input.
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const Point3& p = in[i];
    // The index wraps, so the edge from the last point back to the first is clipped too.
    const Point3& q = in[(i + 1) % n];
    const float dp = plane.SignedDistance(p);
    const float dq = plane.SignedDistance(q);
    if (dp >= 0.0f) {
      out.push_back(p);
      // A point exactly on the plane is its own crossing.
      if (dp > 0.0f && dq < 0.0f) out.push_back(p + (q - p) * (dp / (dp - dq)));
    } else if (dq > 0.0f) {
      // Both crossings are measured from the end inside the plane, so an edge gives the same
      // formula whichever way it is walked. With values 3 inside and -1 outside the cut lies 3/4
      // of the way out.
      out.push_back(q + (p - q) * (dq / (dq - dp)));
    }
  }
}

// Half away from zero; values beyond the int range are held at its ends.
int RoundHalfAway(float value) {
  // Casting NaN to int is undefined, so it becomes 0 here, and infinities do as well.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -2.0e9f, 2.0e9f));
}

}  // namespace

// ---- Building and clearing.

void DrawPolyline::ResetCaches() {
  // A negative length means not measured yet, since 0 is a valid result for points that coincide.
  // GetLength, GetPlanLength and GetBounds fill these values on demand.
  length_ = -1.0f;
  planLength_ = -1.0f;
  bounds_.Clear();
}

void DrawPolyline::Clear() {
  points_.clear();
  attributes_.clear();
  closed_ = false;
  ResetCaches();
}

void DrawPolyline::SetPoints(const std::vector<Point3>& points, bool closed,
                             const std::vector<CurveSampleInfo>* attributes) {
  // Clear runs before the copies, so the arguments must not be this object's own arrays.
  Clear();
  points_ = points;
  closed_ = closed;
  // Attributes are kept only when there is one per point; otherwise the outline has none and no
  // gaps.
  if (attributes && attributes->size() == points.size()) attributes_ = *attributes;
}

// The plan length is measured in x and z alone, so it stays valid while the other two measures are
// dropped.
void DrawPolyline::SetHeight(float y) {
  for (Point3& p : points_) p.y = y;
  bounds_.Clear();
  length_ = -1.0f;
}

void DrawPolyline::ClipToPlanes(const Plane* planes, int planeCount) {
  if (planes && planeCount > 0 && !points_.empty()) {
    if (closed_) {
      std::vector<Point3> work;
      for (int k = 0; k < planeCount && !points_.empty(); ++k) {
        ClipClosedByPlane(points_, work, planes[k]);
        // The result of one plane becomes the input of the next, and the old points become scratch
        // space.
        points_.swap(work);
        // Fewer than three points enclose no area. Emptying the list also ends the loop over the
        // planes.
        if (points_.size() < 3) points_.clear();
      }
    } else {
      ClipPolygonToPlanes(points_, planes, planeCount);
    }
  }
  // Clipping adds and removes points, so the attributes no longer match them by index.
  attributes_.clear();
  length_ = -1.0f;
  planLength_ = -1.0f;
}

void DrawPolyline::TessellateCurve(const Curve& curve, int surfaceMode, bool tagWithIds,
                                   float maxSegmentLength, int stepsPerSegment, float minHeight,
                                   bool keepHeights) {
  Clear();
  closed_ = curve.closed;
  curve.Flatten(points_, tagWithIds, &attributes_, maxSegmentLength, surfaceMode, stepsPerSegment,
                kFarValue, minHeight);
  if (attributes_.size() != points_.size()) attributes_.clear();
  // Points with parameter 0 set the height, and the points after them take it over until the next
  // such point. Heights 2, 3, 6 with parameters 0, 0.5, 0 become 2, 2, 6, which gives steps
  // instead of slopes.
  if (keepHeights && !attributes_.empty()) {
    float height = points_.front().y;
    for (size_t k = 0; k < points_.size(); ++k) {
      if (attributes_[k].t == 0.0f) height = points_[k].y;
      points_[k].y = height;
    }
  }
}

void DrawPolyline::SetFromCurve(const std::vector<Point3>& controlPoints,
                                const std::vector<int32_t>* kinds, bool closed, int surfaceMode) {
  Curve curve;
  const std::vector<int32_t> splines(controlPoints.size(), kPointSpline);
  // A list of kinds that does not match the control points in length is ignored, and every point
  // then counts as a spline point.
  const bool kindPerPoint = kinds && kinds->size() == controlPoints.size();
  curve.SetFromPositions(controlPoints, kindPerPoint ? kinds : &splines, closed, kFacingLeave);
  Clear();
  closed_ = curve.closed;
  curve.Flatten(points_, false, &attributes_, kFarValue, surfaceMode, 0, kFarValue, kFarValue);
  if (attributes_.size() != points_.size()) attributes_.clear();
}

void DrawPolyline::FromOutline(const Polyline& outline) {
  SetPoints(outline.points, outline.closed, &outline.attributes);
}

void DrawPolyline::ToOutline(Polyline& outline) const {
  outline.SetPoints(points_, closed_, &attributes_);
}

// ---- Measures.

int DrawPolyline::SegmentCount() const {
  const int n = Count();
  if (n == 0) return 0;
  return closed_ ? n : n - 1;
}

// Tag -1 on a point marks the segment that leaves it as a gap. Without attributes, or with an
// index out of range, the answer is false.
bool DrawPolyline::IsGap(int index) const {
  return index >= 0 && static_cast<size_t>(index) < attributes_.size() &&
         attributes_[static_cast<size_t>(index)].tag == -1;
}

float DrawPolyline::GetLength() const {
  // Only the points are handed over, so gap segments count in this length, unlike in
  // GetPlanLength.
  if (length_ < 0.0f) length_ = PolylineLengthOf(points_, closed_);
  return length_;
}

float DrawPolyline::GetPlanLength() const {
  if (planLength_ < 0.0f) {
    // Summed in double so that many short segments do not lose precision before the result is
    // stored as float.
    double sum = 0.0;
    const int n = Count();
    const int segments = SegmentCount();
    for (int j = 0; j < segments; ++j) {
      if (HasAttributes() && IsGap(j)) continue;
      const Point3& a = points_[static_cast<size_t>(j)];
      const Point3& b = points_[static_cast<size_t>((j + 1) % n)];
      sum += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.z) - a.z);
    }
    planLength_ = static_cast<float>(sum);
  }
  return planLength_;
}

const BoundingBox& DrawPolyline::GetBounds() const {
  // A box with minimum above maximum on some axis is the cleared state, so this test tells whether
  // the cached box must be built.
  const bool invalid = bounds_.min.x > bounds_.max.x || bounds_.min.y > bounds_.max.y ||
                       bounds_.min.z > bounds_.max.z;
  if (invalid && !points_.empty()) {
    bounds_.Clear();
    bounds_.ExtendByPoints(points_.data(), Count());
    float* low[3] = {&bounds_.min.x, &bounds_.min.y, &bounds_.min.z};
    float* high[3] = {&bounds_.max.x, &bounds_.max.y, &bounds_.max.z};
    for (int axis = 0; axis < 3; ++axis) {
      // An axis shorter than 1 is widened by 0.5 at both ends, so a flat outline still gets a box
      // with volume: all points at height 5 give 4.5 to 5.5.
      if (*high[axis] - *low[axis] < 1.0f) {
        *low[axis] -= 0.5f;
        *high[axis] += 0.5f;
      }
    }
  }
  return bounds_;
}

int32_t DrawPolyline::GetAttribute(int index, float* parameter) const {
  // The result -1 for a bad index is the same as the tag of a gap, and *parameter is then left
  // unchanged.
  if (index < 0 || static_cast<size_t>(index) >= attributes_.size()) return -1;
  const CurveSampleInfo& info = attributes_[static_cast<size_t>(index)];
  if (parameter) *parameter = info.t;
  return info.tag;
}

// Walks the segments until the distance falls inside one. With segments of 3 and 4, a distance of
// 5 lies (5 - 3) / 4 = 0.5 along the second. Gap segments are walked like the others.
Point3 DrawPolyline::PointAtDistance(float distance) const {
  if (points_.empty()) return {};
  const int n = Count();
  const int segments = SegmentCount();
  float walked = 0.0f;
  for (int j = 0; j < segments; ++j) {
    const Point3& a = points_[static_cast<size_t>(j)];
    const Point3& b = points_[static_cast<size_t>((j + 1) % n)];
    const float length = a.Distance(b);
    if (distance <= walked + length) {
      // Guards the division below against a segment of practically no length.
      if (length <= kSmallLength) return a;
      // A negative distance is held at the first point.
      const float t = std::max(0.0f, (distance - walked) / length);
      return a + (b - a) * t;
    }
    walked += length;
  }
  return points_.back();
}

// The test is made in plan, with z as the second coordinate, so the height of the point does not
// matter.
bool DrawPolyline::ContainsPoint(const Point3& point) const {
  if (!closed_) return false;
  return IsPointInPlanPolygon(points_, Point2(point.x, point.z));
}

// ---- Nearest points.

float DrawPolyline::NearestPoint(const Point3& point, Point3& nearest, int& segment) const {
  // Stays -1 when there is no segment to test, and nearest is then not written. Gap segments take
  // part in the search.
  segment = -1;
  const int n = Count();
  const int segments = SegmentCount();
  float best = kFarValue;
  for (int j = 0; j < segments; ++j) {
    Point3 onSegment;
    ClosestPointOnSegment(onSegment, point, points_[static_cast<size_t>(j)],
                          points_[static_cast<size_t>((j + 1) % n)]);
    const float d = point.Distance(onSegment);
    // The strict comparison keeps the first segment when two are equally near, as at a shared
    // corner.
    if (d < best) {
      best = d;
      nearest = onSegment;
      segment = j;
    }
  }
  return segment < 0 ? kFarValue : best;
}

float DrawPolyline::NearestPointOut(const Point3& point, Point3& nearest, int& segment,
                                    float tolerance) const {
  const float distance = NearestPoint(point, nearest, segment);
  // A tolerance of 0 or less turns the screen test off and returns the plain world distance.
  if (tolerance <= 0.0f || segment < 0) return distance;
  ScreenPoint a;
  ScreenPoint b;
  if (!ProjectToMainView(point, a) || !ProjectToMainView(nearest, b)) return kFarValue;
  // The tolerance is in squared pixels, so a reach of 5 pixels is passed as 25. When the test
  // fails, nearest and segment still hold what NearestPoint found, so callers must look at the
  // returned distance.
  return static_cast<float>(PixelDistanceSquared(a, b)) < tolerance ? distance : kFarValue;
}

float DrawPolyline::NearestToLine(const Point3& lineStart, const Point3& lineEnd, Point3& onLine,
                                  Point3& onPolyline, int& segment) const {
  segment = -1;
  const int n = Count();
  const int segments = SegmentCount();
  // The search compares squared distances and takes a single root at the end.
  float best = kFarDistanceSquared;
  for (int j = 0; j < segments; ++j) {
    Point3 first;
    Point3 second;
    ClosestPointsOfRayAndSegment(lineStart, lineEnd, points_[static_cast<size_t>(j)],
                               points_[static_cast<size_t>((j + 1) % n)], first, second);
    const float d2 = first.DistanceSquared(second);
    if (d2 < best) {
      best = d2;
      onLine = first;
      onPolyline = second;
      segment = j;
    }
  }
  return segment < 0 ? kFarValue : std::sqrt(best);
}

float DrawPolyline::PickDistance(const PickContext& context, const Point3& rayEnd, Point3& point,
                                 int& segment, float tolerance) const {
  // Results go into locals first, so point and segment are written only when the pick succeeds.
  Point3 onRay;
  Point3 onLine;
  int found = -1;
  const float distance = NearestToLine(context.origin, rayEnd, onRay, onLine, found);
  if (found < 0) return kFarValue;
  ScreenPoint a;
  ScreenPoint b;
  if (!ProjectToMainView(onRay, a) || !ProjectToMainView(onLine, b)) return kFarValue;
  // Again in squared pixels, but here a tolerance of 0 refuses everything instead of turning the
  // test off.
  if (static_cast<float>(PixelDistanceSquared(a, b)) >= tolerance) return kFarValue;
  point = onLine;
  segment = found;
  // This is the world distance between ray and outline, not the distance from the eye.
  return distance;
}

// ---- Screen and snapping.

bool DrawPolyline::GetScreenRect(ScreenRect& out, const ProjectionContext* view) const {
  // Set before the test for points, so an empty outline also leaves a defined rectangle behind.
  out = kEmptyGrowRect;
  if (points_.empty()) return false;
  return ProjectPointsRect(kIdentityMatrix, points_.data(), Count(), 0, out, view);
}

void DrawPolyline::Snap(SnapQuery& query) const {
  OutlineSnapper* snapper = GetOutlineSnapper();
  // Without a registered snapper the query is left as it is.
  if (!snapper) return;
  Polyline outline;
  ToOutline(outline);
  snapper->OfferPolyline(query, outline);
}

// ---- Splitting and resampling.

void DrawPolyline::SplitAtGaps(std::vector<std::vector<Point3>>& out) const {
  out.clear();
  if (points_.empty()) return;
  if (!closed_ || !HasAttributes()) {
    out.push_back(points_);
    return;
  }
  for (size_t i = 0; i < points_.size(); ++i) {
    const int32_t tag = attributes_[i].tag;
    if (tag == -1) continue;
    // Bits 16 to 26 of the tag hold the curve number, so 0x20005 belongs to curve 2. A number that
    // no point carries leaves an empty loop in the list, which callers have to expect.
    const size_t curve = static_cast<size_t>((tag >> 16) & 0x7FF);
    if (out.size() <= curve) out.resize(curve + 1);
    out[curve].push_back(points_[i]);
  }
}

void DrawPolyline::Resample(std::vector<Point3>& out, float spacing, int maximumCount) const {
  out.clear();
  const int n = Count();
  if (n < 2) return;
  std::vector<Point3> work = points_;
  // Repeating the first point turns the closing segment into an ordinary one, so the walk can
  // treat the outline as open.
  if (closed_) work.push_back(points_.front());
  const std::vector<uint8_t> flags(work.size(), 1);
  // Held above zero so that the step length cannot become 0 when all points coincide.
  const float length = std::max(PolylineLengthOf(work, false), kSmallLength);
  const double wanted = std::floor(static_cast<double>(length) / std::max(spacing, 0.01f));
  // At least 4 steps are made, even if maximumCount is lower: length 10 at spacing 3 gives 3,
  // raised to 4 steps of 2.5. The limit is applied in double, so a huge quotient is cut down
  // before the cast to int.
  const int steps = static_cast<int>(std::min(wanted, static_cast<double>(maximumCount)) <= 4.0
                                         ? 4.0
                                         : std::min(wanted, static_cast<double>(maximumCount)));
  const float step = length / static_cast<float>(steps);
  // Every call either reaches its target or stops at the next point, so
  // the walk ends within steps + points + 1 positions; the bound guards
  // against rounding.
  const int limit = steps + static_cast<int>(work.size()) + 2;
  int segment = 0;
  float walked = 0.0f;
  for (int k = 0; k < limit; ++k) {
    const float target = step * static_cast<float>(k);
    Point3 position;
    AdvanceAlongPolyline(work, target, position, segment, walked, false, &flags);
    // A closed walk stops before storing the end position, which would repeat the first point. An
    // open walk stores its end and stops afterwards.
    if (closed_ && segment >= n) break;
    if (!IsGap(segment)) out.push_back(position);
    if (!closed_ && segment >= n - 1) break;
  }
  SimplifyPolylineKeepLocked(out, closed_, nullptr, nullptr, 0.1f);
}

// ---- Drawing.

void DrawPolyline::DrawPlanOutline(RenderContext& context, bool lit, uint32_t colour) const {
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  const int n = Count();
  if (closed_) {
    std::vector<std::vector<Point3>> loops;
    SplitAtGaps(loops);
    for (const std::vector<Point3>& loop : loops) {
      // Skips the empty entries SplitAtGaps can leave for unused curve numbers, and loops of a
      // single point.
      if (loop.size() >= 2) {
        target->DrawPlanCurve(loop.data(), static_cast<int>(loop.size()), true, lit, colour);
      }
    }
    return;
  }
  // Without an attribute per point there are no gaps to look for, and the outline is drawn in one
  // call.
  if (attributes_.size() != points_.size() || n == 0) {
    if (n >= 2) target->DrawPlanCurve(points_.data(), n, false, lit, colour);
    return;
  }
  std::vector<Point3> run;
  // Draws the run if it has at least one segment; resetting the run is left to the caller.
  auto flush = [&]() {
    if (run.size() >= 2)
      target->DrawPlanCurve(run.data(), static_cast<int>(run.size()), false, lit, colour);
  };
  for (int i = 0; i < n; ++i) {
    run.push_back(points_[static_cast<size_t>(i)]);
    // The gap point itself is still reached by the line, and the next point starts afresh: with a
    // gap at point 2 of 0 to 4, the runs are 0 to 2 and 3 to 4.
    if (IsGap(i)) {
      flush();
      run.clear();
    } else if (static_cast<int>(run.size()) == kStripBatch) {
      flush();
      // The last point is repeated as the start of the next batch; without it the line would miss
      // a segment at each break.
      const Point3 joint = run.back();
      run.assign(1, joint);
    }
  }
  flush();
}

void DrawPolyline::DrawColoured(RenderContext& context, uint32_t colour, const Matrix4* matrix,
                                float height) const {
  const int n = Count();
  if (n < 2) return;
  DrawTarget* target = GetDrawTarget(context);
  if (!target) return;
  // kFarValue stands for no fixed height, so the exact comparison is intended.
  const bool lifted = height != kFarValue;
  const int kind = lifted ? kKindColouredLinesAtHeight : kKindColouredLines;
  auto place = [&](const Point3& p) {
    Point3 q = matrix ? Point3::Transform(p, *matrix) : p;
    // Applied after the matrix, so the height is in the transformed space and replaces whatever
    // the matrix gave.
    if (lifted) q.y = height;
    return q;
  };
  auto strip = [&](const std::vector<Point3>& run) {
    if (run.size() >= 2) target->DrawLines(run.data(), static_cast<int>(run.size()), colour, kind);
  };

  std::vector<Point3> run;
  // Gaps are honoured here for closed outlines only; an open one goes through the plain strips
  // below and is drawn unbroken.
  if (closed_ && HasAttributes()) {
    for (int i = 0; i < n; ++i) {
      run.push_back(place(points_[static_cast<size_t>(i)]));
      if (IsGap(i)) {
        strip(run);
        run.clear();
      } else if (static_cast<int>(run.size()) == kStripBatch) {
        strip(run);
        const Point3 joint = run.back();
        run.assign(1, joint);
      }
    }
    // If the last point is no gap, the run still holds at least that point, either as part of a
    // run or as the joint of a full batch. Adding the first point therefore gives the closing
    // segment.
    if (!IsGap(n - 1)) {
      run.push_back(place(points_.front()));
      strip(run);
    }
    return;
  }

  // One strip in batches of at most 100 points sharing their joints; the
  // closing segment as a strip of its own.
  std::vector<Point3> placed;
  placed.reserve(points_.size());
  for (const Point3& p : points_) placed.push_back(place(p));
  int first = 0;
  int remaining = n;
  while (remaining > 1) {
    const int batch = std::min(remaining, kStripBatch);
    target->DrawLines(placed.data() + first, batch, colour, kind);
    // Advancing by one less than the batch repeats the joint. With 250 points in batches of 100,
    // the strips start at 0, 99 and 198, and remaining goes 250, 151, 52, 1.
    first += batch - 1;
    remaining -= batch - 1;
  }
  if (closed_) {
    const Point3 closing[2] = {placed.back(), placed.front()};
    target->DrawLines(closing, 2, colour, kind);
  }
}

// The matrix must map plan positions to painter coordinates in x and z; the transformed y is
// dropped.
ScreenPoint DrawPolyline::GdiPoint(const Point3& point, const Matrix4& matrix) {
  const Point3 q = Point3::Transform(point, matrix);
  return ScreenPoint(RoundHalfAway(q.x), RoundHalfAway(q.z));
}

void DrawPolyline::DrawGdi(QPainter& painter, const Matrix4& matrix) const {
  const int n = Count();
  if (n < 2) return;
  QPolygon polygon;
  polygon.reserve(n);
  for (const Point3& p : points_) {
    const ScreenPoint q = GdiPoint(p, matrix);
    polygon.append(QPoint(q.x, q.y));
  }
  // Paired with the restore at the end, so the caller's pen and brush survive the drawing.
  painter.save();
  if (closed_) {
    // The GDI colour holds red in its low byte.
    const QColor fill(static_cast<int>(kGdiFillColour & 0xFF),
                      static_cast<int>((kGdiFillColour >> 8) & 0xFF),
                      static_cast<int>((kGdiFillColour >> 16) & 0xFF));
    // The fill is drawn without an edge and first, so the black line lies on top of it. It covers
    // the whole polygon, gaps included.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(fill));
    painter.drawPolygon(polygon);
  }
  // QPainter fills a path with the current brush, so the brush must be off before drawPath.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QBrush(Qt::black), 4.0, Qt::SolidLine));
  if (closed_ && HasAttributes()) {
    // Point by point: a gap point ends the current run (the line reaches
    // it) and the next point starts a new one.
    QPainterPath path;
    bool started = false;
    bool runOpen = false;
    for (int i = 0; i < n; ++i) {
      const QPointF p(polygon[i]);
      if (!started || !runOpen) {
        path.moveTo(p);
        started = true;
        runOpen = true;
      } else {
        path.lineTo(p);
      }
      if (IsGap(i)) runOpen = false;
    }
    // The run is still open unless the last point is a gap, so the line is led back to the first
    // point.
    if (runOpen && !IsGap(n - 1)) path.lineTo(QPointF(polygon[0]));
    painter.drawPath(path);
  } else {
    painter.drawPolyline(polygon);
    // drawPolyline leaves the shape open, so the closing segment is drawn separately.
    if (closed_) painter.drawLine(polygon[n - 1], polygon[0]);
  }
  painter.restore();
}
