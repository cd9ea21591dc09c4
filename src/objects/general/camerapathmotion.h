#pragma once
// The motion of a walkthrough camera path, as plain values.
//
// A camera path is one curve whose points carry the camera's settings (see
// the parameter indices below). For the walk the curve is raised to each
// point's Elevation above the ground and sampled into the eye's polyline; a
// second polyline, the look target's, runs through the same points each
// pushed 10 inches along that point's viewing direction, so that the view
// turns smoothly between the directions set at the points. Both are cut
// into one segment per span.
//
// The walker advances along the segments once per frame: it holds at
// points with a hold time, cuts straight to the next point where asked,
// accelerates at 96 inches per second per second towards each point's
// speed and slows down over the last 24 inches before a point where it
// stops. Everything here works on values the caller hands in (the curve,
// its transform, the frame clock's time and step), so that the same walk
// drives the view, counts the frames of a movie and places the preview.

#include <cstdint>
#include <vector>

#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

// The meaning of a camera path point's parameters.
inline constexpr int kCameraParamDirection = 0;   // heading of the view, degrees
inline constexpr int kCameraParamAngle = 1;       // downward tilt, degrees
inline constexpr int kCameraParamElevation = 2;   // eye height above the ground, inches
inline constexpr int kCameraParamHandleIn = 3;    // tangent handle heights (Bezier points)
inline constexpr int kCameraParamHandleOut = 4;
inline constexpr int kCameraParamHold = 5;        // hold time, seconds
inline constexpr int kCameraParamSpeed = 6;       // speed when leaving, feet per second
inline constexpr int kCameraParamCut = 7;         // jump straight to the next point
inline constexpr int kCameraParamDecelerate = 8;  // slow down before stopping here
inline constexpr int kCameraParamAccelerate = 9;  // speed changes gradually when leaving

// Constants of the walk.
inline constexpr int kCameraSamplesPerSpan = 64;
inline constexpr float kCameraLookOffset = 10.0f;           // inches
inline constexpr float kCameraMinSpeed = 1.0f;              // inches per second
inline constexpr float kCameraSlowDownDistance = 24.0f;     // inches
inline constexpr float kCameraAcceleration = 96.0f;         // inches per second per second
inline constexpr float kCameraSwitchThreshold = 0.00001f;
inline constexpr float kCameraInchesPerFoot = 12.0f;
// The ground under the path is taken within these heights before the
// Elevation is added.
inline constexpr float kCameraLowestGround = -3240.0f;

// A switch parameter is on above the threshold.
inline bool IsCameraSwitchOn(float value) { return value > kCameraSwitchThreshold; }

// The two sampled paths of a whole curve and, per point, the view's tilt
// and heading in radians.
struct CameraPathPolylines {
  std::vector<Point3> eye;
  std::vector<Point3> target;
  std::vector<float> tilts;
  std::vector<float> headings;
};

// One span between two consecutive points (or the hold at the end of an
// open path, whose polylines are one point twice and whose lengths are 0).
struct CameraPathSegment {
  std::vector<Point3> eye;
  std::vector<Point3> target;
  float eyeLength = 0.0f;
  float targetLength = 0.0f;
};

// The walker: the segment it is on, the frame-clock time it arrived there
// (0: not yet set), its speed (inches per second), the distance travelled
// along the segment, the search cursors of both polylines, and whether the
// path has been travelled to its end once.
struct CameraWalkState {
  int32_t current = 0;
  float arrivalTime = 0.0f;
  float speed = 0.0f;
  float distance = 0.0f;
  int32_t eyeCursor = 0;
  float eyeCursorStart = 0.0f;
  int32_t targetCursor = 0;
  float targetCursorStart = 0.0f;
  bool finished = false;

  // Everything back to the start of the path.
  void Reset() { *this = CameraWalkState(); }
  void ResetCursors();
  bool operator==(const CameraWalkState&) const = default;
};

// Where the camera stands and what it looks at.
struct CameraPose {
  Point3 eye;
  Point3 target;
};

// The heading (radians, wrapped into [0, 2pi]) and tilt (radians) of a
// point's Direction and Angle.
float CameraHeadingOf(const CurvePoint& point);
float CameraTiltOf(const CurvePoint& point);

// The offset from a point to its look target: (0, 0, 10) turned about X by
// the tilt, then about Y by the heading. Direction 0 and Angle 0 look along
// +Z; a positive Angle looks down.
Point3 CameraLookOffset(float tilt, float heading);

// The curve in world position (through the transform) with every point and
// handle at the ground height under it plus its Elevation.
Curve DropCameraCurve(const Curve& curve, const Matrix4& xform);

// Samples the curve: 64 samples per span, each span's samples beginning at
// its start point (an open curve's last span ends at its last point).
void BuildCameraPathPolylines(const Curve& curve, const Matrix4& xform, CameraPathPolylines& out);

// The segments of the sampled paths: one per span (n - 1 for an open curve
// of n points, n for a closed one), each followed by the next span's first
// sample. With endHold, an open curve whose last point holds gets one more
// segment, the hold at its last point. A curve of fewer than two points has
// no segment.
void BuildCameraPathSegments(const CameraPathPolylines& lines, const Curve& curve, bool endHold,
                             std::vector<CameraPathSegment>& out);

// One frame of the walk at frame-clock time `time` with frame step `step`
// (seconds). Writes the eye and target into pose and returns true; false,
// with nothing changed, when there is no segment or no point. When the step
// wraps to the first segment the path counts as finished (an open path
// also comes to a stop then); the walk itself goes on from the start.
bool StepCameraWalk(const std::vector<CameraPathSegment>& segments,
                    const std::vector<CurvePoint>& points, bool closed, CameraWalkState& state,
                    float time, float step, CameraPose& pose);

// The number of frames the whole path takes at the step, plus one: the
// walk is run on a copy of the state (arrival time cleared, not finished)
// from time 1 until it is finished. Nothing the caller holds changes. A path
// without segments, or a step that is not a positive number, gives 1. The
// count stops at kCameraMaxCountedFrames for a path that would take longer.
inline constexpr int kCameraMaxCountedFrames = 10000000;
int CountCameraWalkFrames(const std::vector<CameraPathSegment>& segments,
                          const std::vector<CurvePoint>& points, bool closed,
                          const CameraWalkState& state, float step);

// The pose at a fraction of the whole path (0 the start, 1 the end), on the
// segments built without the end hold. False when there is no segment.
bool CameraPoseAlongPath(const std::vector<CameraPathSegment>& segments, float fraction,
                         CameraPose& pose);
