/*
 * Turns a camera curve into two matching polylines, one for the eye and one for the look target,
 * cuts them into spans, and then moves or places a camera on those spans. The order of calls is
 * fixed: the polylines feed the segment builder, and the segments feed the frame step, the frame
 * counter and the preview pose. Distance is measured on the eye's line, and the target's distance
 * is scaled from it. The walk keeps its progress in the caller's CameraWalkState, whose cursors
 * belong to the current segment and are reset on each change of segment.
 */
#include "objects/general/camerapathmotion.h"

#include <algorithm>
#include <cmath>

#include "geometry/angles.h"
#include "geometry/polyline.h"

namespace {

// The terrain surface mode of the ground under the path.
constexpr int kTerrainSurface = 1;

// value, or the floor when value is below it or not a number.
float AtLeast(float value, float floor) { return value >= floor ? value : floor; }

// The point at the distance along the polyline, continuing from the cursor.
Point3 PointAlong(const std::vector<Point3>& line, float distance, int32_t& cursor, float& start) {
  Point3 out;
  if (line.empty()) return out;
  AdvanceAlongPolyline(line, distance, out, cursor, start, false);
  return out;
}

// The distance along the target polyline that goes with an eye distance.
// A segment without length (the hold at the end) has its single point.
float TargetDistance(const CameraPathSegment& segment, float distance) {
  // Written as a negation so that a length that is not a number also ends here instead of reaching
  // the division.
  if (!(segment.eyeLength > 0.0f)) return 0.0f;
  // Both points cover the same share of their lines: with an eye length of 100 and a target length
  // of 50, an eye distance of 25 gives 12.5.
  return distance / segment.eyeLength * segment.targetLength;
}

// Both points of the segment at the eye distance, continuing from the
// walker's cursors.
void PoseAlong(const CameraPathSegment& segment, float distance, CameraWalkState& state,
               CameraPose& pose) {
  pose.eye = PointAlong(segment.eye, distance, state.eyeCursor, state.eyeCursorStart);
  pose.target = PointAlong(segment.target, TargetDistance(segment, distance), state.targetCursor,
                           state.targetCursorStart);
}

bool Holds(const CurvePoint& point) { return point.params[kCameraParamHold] > 0.0f; }

// Samples a curve already in world position into its flattened points.
void SampleCurve(const Curve& curve, std::vector<Point3>& out) {
  curve.Flatten(out, false, nullptr, kFarValue, 0, kCameraSamplesPerSpan);
}

// The samples of span i: 64 from sample 64 i on, followed (closed, or not
// the last span) by the first sample of the next span.
std::vector<Point3> SpanSamples(const std::vector<Point3>& samples, int span, int spans,
                                bool closed) {
  const size_t first = static_cast<size_t>(span) * kCameraSamplesPerSpan;
  // Bounded by the sample count, so a short sample list gives a shorter or empty span instead of a
  // read past the end.
  const size_t last = std::min(samples.size(), first + kCameraSamplesPerSpan);
  std::vector<Point3> out;
  if (first < last) out.assign(samples.begin() + first, samples.begin() + last);
  // The shared sample joins neighbouring spans; without it a span would stop one sample short of
  // where the next begins. In a closed curve of 3 spans, span 2 takes samples 128 to 191 and then
  // wraps to sample 0.
  if (closed || span != spans - 1) {
    const size_t following = static_cast<size_t>((span + 1) % spans) * kCameraSamplesPerSpan;
    if (following < samples.size()) out.push_back(samples[following]);
  }
  return out;
}

}  // namespace

// A cursor and its start distance describe one place on one polyline, so they are cleared
// together.
void CameraWalkState::ResetCursors() {
  eyeCursor = 0;
  eyeCursorStart = 0.0f;
  targetCursor = 0;
  targetCursorStart = 0.0f;
}

float CameraHeadingOf(const CurvePoint& point) {
  // The sign is turned before wrapping: a Direction of 90 becomes -pi/2 and then 3pi/2.
  return WrapAngle2Pi(-(point.params[kCameraParamDirection] * kDegreesToRadians));
}

float CameraTiltOf(const CurvePoint& point) {
  return point.params[kCameraParamAngle] * kDegreesToRadians;
}

Point3 CameraLookOffset(float tilt, float heading) {
  Matrix4 turn = kIdentityMatrix;
  // Tilt comes first, while the offset still lies along Z. After a heading of 90 degrees it would
  // lie along X, where a turn about X changes nothing.
  turn.RotateX(tilt);
  turn.RotateY(heading);
  return Point3::Transform(Point3(0.0f, 0.0f, kCameraLookOffset), turn);
}

Curve DropCameraCurve(const Curve& curve, const Matrix4& xform) {
  Curve copy = curve;
  copy.Transform(xform);
  // Heights are set after the transform, since the ground is looked up under the world position;
  // the points need no further matrix, hence the identity.
  copy.SetHeights(kIdentityMatrix, kTerrainSurface, 0.0f, kCameraParamElevation, false,
                  kCameraLowestGround);
  return copy;
}

void BuildCameraPathPolylines(const Curve& curve, const Matrix4& xform, CameraPathPolylines& out) {
  Curve moved = DropCameraCurve(curve, xform);
  // The eye has to be sampled before the loop below, which pushes the same points out to the
  // target.
  SampleCurve(moved, out.eye);
  const size_t n = moved.points.size();
  out.tilts.resize(n);
  out.headings.resize(n);
  for (size_t j = 0; j < n; ++j) {
    CurvePoint& point = moved.points[j];
    out.tilts[j] = CameraTiltOf(point);
    out.headings[j] = CameraHeadingOf(point);
    const Point3 offset = CameraLookOffset(out.tilts[j], out.headings[j]);
    // Point and handles move by the same offset, which keeps the tangents at this point unchanged.
    point.position = point.position + offset;
    point.inHandle = point.inHandle + offset;
    point.outHandle = point.outHandle + offset;
  }
  SampleCurve(moved, out.target);
}

void BuildCameraPathSegments(const CameraPathPolylines& lines, const Curve& curve, bool endHold,
                             std::vector<CameraPathSegment>& out) {
  out.clear();
  const int n = curve.Count();
  if (n < 2 || lines.eye.empty() || lines.target.empty()) return;
  // A closed curve has one span more, from the last point back to the first: 4 points give 4 spans
  // closed and 3 open.
  const int spans = curve.closed ? n : n - 1;
  out.reserve(static_cast<size_t>(spans) + 1);
  for (int i = 0; i < spans; ++i) {
    CameraPathSegment segment;
    segment.eye = SpanSamples(lines.eye, i, spans, curve.closed);
    segment.target = SpanSamples(lines.target, i, spans, curve.closed);
    // Coincident points would give length 0, so a span counts as at least 1 inch. That keeps the
    // later divisions valid and leaves length 0 to the end hold.
    segment.eyeLength = AtLeast(PolylineLengthOf(segment.eye, false), 1.0f);
    segment.targetLength = AtLeast(PolylineLengthOf(segment.target, false), 1.0f);
    out.push_back(std::move(segment));
  }
  if (endHold && !curve.closed && Holds(curve.points.back())) {
    CameraPathSegment hold;
    // One point twice still forms a polyline, while both lengths stay at their default of 0.
    hold.eye = {lines.eye.back(), lines.eye.back()};
    hold.target = {lines.target.back(), lines.target.back()};
    out.push_back(std::move(hold));
  }
}

bool StepCameraWalk(const std::vector<CameraPathSegment>& segments,
                    const std::vector<CurvePoint>& points, bool closed, CameraWalkState& state,
                    float time, float step, CameraPose& pose) {
  if (segments.empty() || points.empty()) return false;
  const int m = static_cast<int>(segments.size());
  const int n = static_cast<int>(points.size());
  // A walker left on a segment that no longer exists starts over.
  if (state.current < 0 || state.current >= m) state.current = 0;
  if (state.arrivalTime == 0.0f) state.arrivalTime = time;

  const int current = state.current;
  // Stays bound to the segment the frame began on, even after state.current moves on; the end test
  // at the bottom relies on that.
  const CameraPathSegment& segment = segments[static_cast<size_t>(current)];
  const float elapsed = time - state.arrivalTime;
  const int next = current + 1 == m ? 0 : current + 1;
  // The point with the segment's index starts it. The end hold of an open curve of n points has
  // index n - 1 and so starts at the last point.
  const CurvePoint& start = points[static_cast<size_t>(std::min(current, n - 1))];
  // On an open path the last segment wraps to index 0 but ends at the last point, not the first.
  // With 3 points and no hold segment, segment 1 has next 0 and ends at point 2.
  const CurvePoint& end =
      points[static_cast<size_t>(next == 0 && !closed ? n - 1 : std::min(next, n - 1))];
  // A speed of 5 feet per second gives 60 inches per second; zero, negative or not a number gives
  // the minimum, so the walker cannot stall.
  const float wanted = AtLeast(start.params[kCameraParamSpeed] * kCameraInchesPerFoot,
                               kCameraMinSpeed);

  bool advance = false;
  float overflow = 0.0f;
  // Tested before the cut, so a point with both a hold and a cut waits first and jumps afterwards.
  if (Holds(start) && elapsed < start.params[kCameraParamHold]) {
    state.speed = 0.0f;
    state.ResetCursors();
    PoseAlong(segment, state.distance, state, pose);
  } else if (IsCameraSwitchOn(start.params[kCameraParamCut])) {
    advance = true;
    overflow = state.distance;
  } else {
    const bool stopsAtEnd = Holds(end) || IsCameraSwitchOn(end.params[kCameraParamCut]) ||
                            (next == 0 && !closed);
    // Deceleration counts only where the walker really stops; at a point it passes through, the
    // switch has no effect.
    const bool slowDown = IsCameraSwitchOn(end.params[kCameraParamDecelerate]) && stopsAtEnd;
    const float remaining = segment.eyeLength - state.distance;
    float stepSpeed = 0.0f;
    if (slowDown && remaining < kCameraSlowDownDistance) {
      // Only this frame's speed is reduced, and state.speed stays as it was, so the reduction does
      // not compound. At 60 inches per second with 12 inches left, the step runs at 30.
      stepSpeed = AtLeast(state.speed * remaining / kCameraSlowDownDistance, kCameraMinSpeed);
    } else {
      if (IsCameraSwitchOn(start.params[kCameraParamAccelerate])) {
        const float change = step * kCameraAcceleration;
        state.speed = StepTowards(state.speed, wanted, state.speed <= wanted ? change : -change);
      } else {
        state.speed = wanted;
      }
      // From a standstill a short step may add very little: 0.005 seconds gives 0.48 inches per
      // second, which is raised to 1.
      state.speed = AtLeast(state.speed, kCameraMinSpeed);
      stepSpeed = state.speed;
    }
    state.distance += step * stepSpeed;
    if (state.distance < segment.eyeLength) {
      PoseAlong(segment, state.distance, state, pose);
    } else {
      advance = true;
      // The excess is carried over so that no travel is lost at a point: 103 inches on a segment
      // of 100 starts the next one at 3.
      overflow = state.distance - segment.eyeLength;
    }
  }

  if (advance) {
    state.current = next;
    state.arrivalTime = time;
    state.distance = overflow;
    // The cursors still refer to the segment just left and must be cleared before the pose is
    // taken from the next one.
    state.ResetCursors();
    PoseAlong(segments[static_cast<size_t>(next)], overflow, state, pose);
  }

  // The end of the path: the step wrapped to the first segment, or the
  // path has only the one.
  if (state.current == 0 && next == 0) {
    // With several segments this is reached only after a wrap. With a single one both indices are
    // 0 in every frame, so an open path also needs proof that its end was reached.
    if (closed) {
      state.finished = true;
    } else if (state.distance >= segment.eyeLength || advance) {
      state.finished = true;
      state.speed = 0.0f;
    }
  }
  return true;
}

int CountCameraWalkFrames(const std::vector<CameraPathSegment>& segments,
                          const std::vector<CurvePoint>& points, bool closed,
                          const CameraWalkState& state, float step) {
  if (segments.empty() || points.empty() || !(step > 0.0f) || !std::isfinite(step)) return 1;
  // Segment, distance and speed are kept, so the count runs from where the state stands, not
  // necessarily from the start of the path.
  CameraWalkState walker = state;
  walker.arrivalTime = 0.0f;
  walker.finished = false;
  // Starts at 1 because an arrival time of 0 means not yet set.
  float time = 1.0f;
  int count = 0;
  CameraPose pose;
  do {
    StepCameraWalk(segments, points, closed, walker, time, step, pose);
    ++count;
    time += step;
  } while (!walker.finished && count < kCameraMaxCountedFrames);
  return count + 1;
}

bool CameraPoseAlongPath(const std::vector<CameraPathSegment>& segments, float fraction,
                         CameraPose& pose) {
  if (segments.empty()) return false;
  float total = 0.0f;
  for (const CameraPathSegment& segment : segments) total += segment.eyeLength;
  const float wanted = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) * total : 0.0f;
  // The last segment is the fallback: at fraction 1 the wanted distance equals the total and lies
  // below no segment's end.
  size_t index = segments.size() - 1;
  float before = 0.0f;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (wanted < before + segments[i].eyeLength) {
      index = i;
      break;
    }
    // The last length is left out so that before remains the start of the chosen segment. With
    // lengths 100 and 100, fraction 0.75 wants 150, which is half of segment 1; fraction 1 leaves
    // before at 100 and gives f = 1.
    if (i + 1 < segments.size()) before += segments[i].eyeLength;
  }
  const CameraPathSegment& segment = segments[index];
  const float f =
      segment.eyeLength > 0.0f ? std::clamp((wanted - before) / segment.eyeLength, 0.0f, 1.0f)
                               : 0.0f;
  int32_t cursor = 0;
  float start = 0.0f;
  pose.eye = PointAlong(segment.eye, f * segment.eyeLength, cursor, start);
  // The eye's search has moved the cursor, and the target's line has to be searched from its own
  // beginning.
  cursor = 0;
  start = 0.0f;
  pose.target = PointAlong(segment.target, f * segment.targetLength, cursor, start);
  return true;
}
