/*
 * Checks how a camera travels along a path of points, from the curve to the pose of each frame.
 * The curve is sampled into an eye and a target polyline, these are cut into segments, and a walk
 * state is then advanced over the segments frame by frame. The segments have to be built before a
 * step, a frame count or a preview can use them. Stepping changes the state it is given, while
 * counting frames must not. Lengths are in inches, point speeds in feet per second and times in
 * seconds, so the usual 4 ft/s is 48 inches a second.
 */
#include "objects/general/camerapathmotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "general/camerapathsupport.h"
#include "geometry/matrix4.h"

namespace {

// A path prepared for the walk, and its walker.
struct Walk {
  Curve curve;
  std::vector<CameraPathSegment> segments;
  // Starts out fresh and is carried from one step to the next. Tests overwrite it to begin in the
  // middle of a span or to copy another walk's position.
  CameraWalkState state;

  // The order matters: the segments are cut from the polylines, which are sampled from the curve.
  // With endHold set, an open path whose last point holds gets an extra segment of zero length to
  // wait in.
  Walk(const std::vector<PathPoint>& points, bool closed, bool endHold = true)
      : curve(MakePath(points, closed)) {
    CameraPathPolylines lines;
    BuildCameraPathPolylines(curve, kIdentityMatrix, lines);
    BuildCameraPathSegments(lines, curve, endHold, segments);
  }

  // The time is the frame clock that holds are measured against, and the step is the frame's
  // length, which drives speed and distance. The caller moves the clock on itself. A path without
  // segments fails the expectation here, so such a path has to be stepped directly.
  CameraPose Step(float time, float step) {
    CameraPose pose;
    EXPECT_TRUE(StepCameraWalk(segments, curve.points, curve.closed, state, time, step, pose));
    return pose;
  }
  // Counts from the current state, so the result is the whole path just for a walk that has not
  // been stepped yet.
  int Count(float step) const {
    return CountCameraWalkFrames(segments, curve.points, curve.closed, state, step);
  }
};

// Lies at height 0 and keeps the default view direction, which puts the target 10 inches further
// along +z than the eye.
PathPoint At(float x, float z = 0.0f) {
  PathPoint p;
  p.position = Point3(x, 0.0f, z);
  return p;
}

// A point whose walk keeps a constant speed: no ramps either way.
PathPoint Steady(float x, float z = 0.0f) {
  PathPoint p = At(x, z);
  p.accelerate = false;
  p.decelerate = false;
  return p;
}

PathPoint WithHold(PathPoint p, float seconds) {
  p.hold = seconds;
  return p;
}

TEST(CameraPathSegments, OneSegmentPerSpanAndAnEndHoldForAnOpenPathThatHolds) {
  const std::vector<PathPoint> triangle = {At(0), At(100), At(100, 50)};
  std::vector<PathPoint> holding = triangle;
  holding.back().hold = 2.0f;
  // The closing span runs from (100, 50) back to the origin, about 111.8 inches.
  const float closing = std::sqrt(100.0f * 100.0f + 50.0f * 50.0f);
  struct Case {
    const char* name;
    std::vector<PathPoint> points;
    bool closed;
    std::vector<float> lengths;
  };
  // Three points give two spans when open and three when closed. A hold on the last point adds a
  // zero-length segment to the open path, but nothing to the closed one, where the closing span
  // already starts at that point.
  const Case cases[] = {
      {"open", triangle, false, {100.0f, 50.0f}},
      {"closed", triangle, true, {100.0f, 50.0f, closing}},
      {"open, last point holds", holding, false, {100.0f, 50.0f, 0.0f}},
      {"closed, last point holds", holding, true, {100.0f, 50.0f, closing}},
      {"a single point", {At(0)}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walk walk(c.points, c.closed);
    ASSERT_EQ(walk.segments.size(), c.lengths.size());
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      const CameraPathSegment& segment = walk.segments[i];
      EXPECT_NEAR(segment.eyeLength, c.lengths[i], 0.01f) << "segment " << i;
      // All points look the same way, so the target line is the eye line shifted sideways and has
      // the same length.
      EXPECT_NEAR(segment.targetLength, c.lengths[i], 0.01f) << "segment " << i;
      ASSERT_FALSE(segment.eye.empty());
      ASSERT_EQ(segment.eye.size(), segment.target.size());
      // Each span runs from its point to the next (the end hold stays at
      // the last point).
      const size_t from = std::min(i, c.points.size() - 1);
      // The modulo takes the closing span back to the first point: for i = 2 of three points, (2 +
      // 1) % 3 is 0. A zero length marks the end hold, which ends where it starts.
      const size_t to = segment.eyeLength > 0.0f ? (i + 1) % c.points.size() : from;
      ExpectPoint(segment.eye.front(), c.points[from].position);
      ExpectPoint(segment.eye.back(), c.points[to].position);
    }
  }
}

TEST(CameraPathSegments, TargetRunsTenInchesAlongEachPointsViewDirection) {
  const float cos30 = std::cos(30.0f * 0.017453292f);
  struct Case {
    float direction;
    float angle;
    Point3 offset;
  };
  // Direction 90 turns the view towards -x, and a positive angle looks down: at 30 degrees the
  // target drops by 10 * sin 30 = 5 inches and lies 10 * cos 30, about 8.66, ahead.
  const Case cases[] = {
      {0.0f, 0.0f, Point3(0, 0, 10)},       {90.0f, 0.0f, Point3(-10, 0, 0)},
      {-90.0f, 0.0f, Point3(10, 0, 0)},     {180.0f, 0.0f, Point3(0, 0, -10)},
      {0.0f, 30.0f, Point3(0, -5, 10 * cos30)}, {0.0f, -30.0f, Point3(0, 5, 10 * cos30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", angle " << c.angle);
    PathPoint first = At(0);
    first.direction = c.direction;
    first.angle = c.angle;
    PathPoint second = At(100);
    second.direction = c.direction;
    second.angle = c.angle;
    const Curve curve = MakePath({first, second}, false);
    CameraPathPolylines lines;
    BuildCameraPathPolylines(curve, kIdentityMatrix, lines);
    ASSERT_FALSE(lines.eye.empty());
    // Subtracting the eye leaves just the view offset, whatever the position of the point.
    ExpectPoint(lines.target.front() - lines.eye.front(), c.offset);
    ExpectPoint(lines.target.back() - lines.eye.back(), c.offset);
  }
}

TEST(CameraPathSegments, EyeStandsAtElevationAboveTheGroundWithinItsLimits) {
  struct Case {
    float ground;
    float height;
  };
  // The limits apply to the ground height before the elevation is added: 5000 is cut to 1800 and
  // the eye stands at 1872, and -5000 is raised to -3240, giving -3168. The transform's 500 inches
  // of height do not appear, because the ground replaces the point's own height.
  const Case cases[] = {{100.0f, 172.0f}, {-5000.0f, -3240.0f + 72.0f}, {5000.0f, 1800.0f + 72.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ground " << c.ground);
    // Not passed to any call below, so it has to exist before the polylines are built and stay
    // alive until they are.
    FlatGround ground(c.ground);
    PathPoint first = At(0);
    first.elevation = 72.0f;
    PathPoint second = At(100);
    second.elevation = 72.0f;
    const Curve curve = MakePath({first, second}, false);
    CameraPathPolylines lines;
    // The path's own transform moves it first.
    BuildCameraPathPolylines(curve, Matrix4::Translation(0.0f, 500.0f, 20.0f), lines);
    ASSERT_FALSE(lines.eye.empty());
    ExpectPoint(lines.eye.front(), Point3(0.0f, c.height, 20.0f));
    ExpectPoint(lines.eye.back(), Point3(100.0f, c.height, 20.0f));
  }
}

TEST(CameraPathWalk, SpeedRampsTowardsThePointSpeedOverFrameTimes) {
  struct Case {
    const char* name;
    bool accelerate;
    float speedFeet;
    float step;
    int frames;
    float speed;     // inches per second after the frames
    float distance;  // inches travelled
  };
  // The ramp adds 96 inches a second for each second, and the speed is raised before the camera
  // moves. Five frames of 0.1 s run at 9.6, 19.2, 28.8, 38.4 and 48, which sum to 144 and give
  // 14.4 inches. Two frames of 0.25 s run at 24 and 48, giving 6 + 12 = 18.
  const Case cases[] = {
      {"first frame", true, 4.0f, 0.1f, 1, 9.6f, 0.96f},
      {"4 ft/s reached after 0.5 s", true, 4.0f, 0.1f, 5, 48.0f, 14.4f},
      {"then constant", true, 4.0f, 0.1f, 8, 48.0f, 28.8f},
      {"longer frames", true, 4.0f, 0.25f, 2, 48.0f, 18.0f},
      {"no ramp: full speed at once", false, 4.0f, 0.1f, 1, 48.0f, 4.8f},
      {"below 1/12 ft/s: 1 inch a second", false, 0.01f, 0.5f, 2, 1.0f, 1.0f},
      {"below 1/12 ft/s with the ramp", true, 0.01f, 0.5f, 2, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathPoint start = At(0);
    start.accelerate = c.accelerate;
    start.speed = c.speedFeet;
    // The next point is far enough away that the slow-down before the end of the path cannot touch
    // the distances checked here.
    Walk walk({start, At(1000)}, false);
    CameraPose pose;
    float time = 1.0f;
    for (int i = 0; i < c.frames; ++i, time += c.step) pose = walk.Step(time, c.step);
    EXPECT_NEAR(walk.state.speed, c.speed, 0.001f);
    EXPECT_NEAR(walk.state.distance, c.distance, 0.001f);
    ExpectPoint(pose.eye, Point3(c.distance, 0.0f, 0.0f));
    ExpectPoint(pose.target, Point3(c.distance, 0.0f, 10.0f));
  }
}

TEST(CameraPathWalk, SlowsDownOverTheLastTwoFeetBeforeAStop) {
  PathPoint holds = WithHold(At(100), 2.0f);
  PathPoint holdsNoSlowDown = holds;
  holdsNoSlowDown.decelerate = false;
  PathPoint cuts = At(100);
  cuts.cut = true;
  struct Case {
    const char* name;
    std::vector<PathPoint> points;
    float from;      // distance along the first span
    float distance;  // after one frame of 0.1 s at 48 inches a second
  };
  // Within the last 24 inches the speed is scaled by the remaining distance over 24. From 88 there
  // are 12 left, so 48 becomes 24 and the frame covers 2.4 inches. From 99.8 the scaled speed
  // would be 0.4, so the floor of 1 inch a second applies and the frame covers 0.1.
  const Case cases[] = {
      {"12 inches before a hold: half speed", {At(0), holds, At(200)}, 88.0f, 90.4f},
      {"at the start of the slow-down: full speed", {At(0), holds, At(200)}, 76.0f, 80.8f},
      {"half an inch before: 1 inch a second", {At(0), holds, At(200)}, 99.5f, 99.6f},
      {"nearly there: never below 1 inch a second", {At(0), holds, At(200)}, 99.8f, 99.9f},
      {"before a cut", {At(0), cuts, At(200)}, 88.0f, 90.4f},
      {"before the end of an open path", {At(0), At(100)}, 88.0f, 90.4f},
      {"switched off: full speed", {At(0), holdsNoSlowDown, At(200)}, 88.0f, 92.8f},
      {"passing through a point", {At(0), At(100), At(200)}, 88.0f, 92.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walk walk(c.points, false);
    // Puts the walk in mid-span as if it had reached the first point at time 1. The speed is
    // already the point's full 48, so the ramp adds nothing to the frame.
    walk.state.arrivalTime = 1.0f;
    walk.state.distance = c.from;
    walk.state.speed = 48.0f;
    const CameraPose pose = walk.Step(2.0f, 0.1f);
    EXPECT_EQ(walk.state.current, 0);
    EXPECT_NEAR(walk.state.distance, c.distance, 0.001f);
    // The slow-down leaves the camera's speed as it was.
    EXPECT_FLOAT_EQ(walk.state.speed, 48.0f);
    EXPECT_NEAR(pose.eye.x, c.distance, 0.001f);
  }
}

TEST(CameraPathWalk, HoldKeepsTheCameraStillForTheHoldTimeOfTheFrameClock) {
  Walk walk({WithHold(At(0), 3.0f), At(100)}, false);
  // The clock jumps by far more than the 0.1 s step, so a hold that added up steps would have
  // counted 0.3 s by the third call. At 3.9 the clock is 2.9 s past the arrival, still short of 3.
  for (float time : {1.0f, 2.0f, 3.9f}) {
    SCOPED_TRACE(testing::Message() << "time " << time);
    const CameraPose pose = walk.Step(time, 0.1f);
    ExpectPoint(pose.eye, Point3(0, 0, 0));
    ExpectPoint(pose.target, Point3(0, 0, 10));
    EXPECT_EQ(walk.state.speed, 0.0f);
  }
  // 3 seconds after the arrival at time 1 it moves on.
  const CameraPose pose = walk.Step(4.0f, 0.1f);
  // The hold left the speed at zero, so the ramp starts afresh: 96 * 0.1 = 9.6 inches a second,
  // and 0.96 inches in this frame.
  EXPECT_NEAR(walk.state.speed, 9.6f, 0.001f);
  ExpectPoint(pose.eye, Point3(0.96f, 0, 0));
}

TEST(CameraPathWalk, CutJumpsToTheNextPointInTheSameFrame) {
  PathPoint cut = At(0);
  cut.cut = true;
  Walk walk({cut, At(100), At(100, 100)}, false);
  // A speed other than zero, to tell a speed carried over the cut from one that was reset or
  // ramped.
  walk.state.speed = 30.0f;
  const CameraPose pose = walk.Step(1.0f, 0.1f);
  EXPECT_EQ(walk.state.current, 1);
  // The jump uses up the whole frame: the camera stands exactly on the next point, with this
  // frame's time as its arrival.
  EXPECT_EQ(walk.state.distance, 0.0f);
  EXPECT_EQ(walk.state.arrivalTime, 1.0f);
  EXPECT_FLOAT_EQ(walk.state.speed, 30.0f);
  ExpectPoint(pose.eye, Point3(100, 0, 0));
  EXPECT_FALSE(walk.state.finished);
}

// Walks at 0.5 s a frame until the step that comes back to segment 0.
struct Lap {
  int frames = 0;
  // Set when the walk reports its end in a step before the one that wraps round.
  bool finishedEarly = false;
  CameraPose pose;
};
Lap WalkOneLap(Walk& walk) {
  Lap lap;
  float time = 1.0f;
  int previous = walk.state.current;
  // The limit ends the loop for a walk that never comes back to segment 0.
  for (; lap.frames < 1000; time += 0.5f) {
    lap.pose = walk.Step(time, 0.5f);
    ++lap.frames;
    // Tested before the finished flag, because the wrapping step is the one that should set it and
    // must not count as early.
    if (walk.state.current == 0 && previous != 0) break;
    if (walk.state.finished) lap.finishedEarly = true;
    previous = walk.state.current;
  }
  return lap;
}

TEST(CameraPathWalk, PathIsFinishedWhenTheWalkWrapsToTheStart) {
  // Steady points: 48 inches a second, 24 inches a frame.
  const std::vector<PathPoint> triangle = {Steady(0), Steady(96), Steady(96, 96)};
  {
    SCOPED_TRACE("closed path of three points");
    Walk walk(triangle, true);
    const Lap lap = WalkOneLap(walk);
    EXPECT_FALSE(lap.finishedEarly);
    EXPECT_TRUE(walk.state.finished);
    // It goes on round: the closing span brings it back onto the first.
    EXPECT_GT(walk.state.speed, 0.0f);
    // The leap of the clock to 100 has no effect, since no point here holds: distance comes from
    // the step alone.
    const CameraPose next = walk.Step(100.0f, 0.5f);
    EXPECT_EQ(walk.state.current, 0);
    EXPECT_GT(next.eye.x, lap.pose.eye.x);
  }
  {
    SCOPED_TRACE("open path of three points");
    Walk walk(triangle, false);
    ASSERT_EQ(walk.segments.size(), 2u);
    const Lap lap = WalkOneLap(walk);
    EXPECT_FALSE(lap.finishedEarly);
    EXPECT_TRUE(walk.state.finished);
    // An open path has no span leading back, so the camera jumps to the first point and stands
    // still, whereas the closed path keeps its speed.
    EXPECT_EQ(walk.state.speed, 0.0f);
    // Back at the first point.
    ExpectPoint(lap.pose.eye, Point3(0, 0, 0));
  }
}

TEST(CameraPathWalk, OpenPathHoldsAtItsLastPointThenFinishes) {
  Walk walk({Steady(0), WithHold(Steady(48), 2.0f)}, false);
  ASSERT_EQ(walk.segments.size(), 2u);
  // At 24 inches a frame, the second step lands exactly on the point at 48 and enters the end
  // hold, with 1.5 as its arrival time.
  walk.Step(1.0f, 0.5f);
  CameraPose pose = walk.Step(1.5f, 0.5f);
  EXPECT_EQ(walk.state.current, 1);
  ExpectPoint(pose.eye, Point3(48, 0, 0));
  for (float time : {2.0f, 2.5f, 3.0f}) {
    SCOPED_TRACE(testing::Message() << "time " << time);
    pose = walk.Step(time, 0.5f);
    ExpectPoint(pose.eye, Point3(48, 0, 0));
    ExpectPoint(pose.target, Point3(48, 0, 10));
    EXPECT_FALSE(walk.state.finished);
  }
  // Two seconds after the arrival at 1.5.
  pose = walk.Step(3.5f, 0.5f);
  EXPECT_TRUE(walk.state.finished);
  EXPECT_EQ(walk.state.current, 0);
  // The end hold has zero length, so a position taken as a share of the length would not be a
  // finite number.
  EXPECT_TRUE(IsFinite(pose.eye));
  EXPECT_TRUE(IsFinite(pose.target));
}

TEST(CameraPathFrames, CountsTheWholePathPlusOne) {
  struct Case {
    const char* name;
    std::vector<PathPoint> points;
    bool closed;
    float step;
    int frames;
  };
  // In the hold case the camera arrives in frame 2, waits in frame 3 at 0.5 s and is moving again
  // in frame 4, when the full second has passed. The closed square is 4 * 48 = 192 inches round,
  // which is 8 frames of 24.
  const Case cases[] = {
      // 24 inches a frame: the second frame reaches the end.
      {"two frames of travel", {Steady(0), Steady(48)}, false, 0.5f, 3},
      // Two frames to the holding point (arriving in the second), one more
      // while the second passes, two to the end.
      {"a hold of 1 s on the way", {Steady(0), WithHold(Steady(48), 1.0f), Steady(96)}, false,
       0.5f, 2 + 1 + 2 + 1},
      {"closed: once round", {Steady(0), Steady(48), Steady(48, 48), Steady(0, 48)}, true, 0.5f,
       8 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walk walk(c.points, c.closed);
    EXPECT_EQ(walk.Count(c.step), c.frames);
  }
}

TEST(CameraPathFrames, CountingLeavesTheWalkAsItWas) {
  Walk walk({WithHold(At(0), 1.0f), At(300), WithHold(At(300, 200), 2.0f)}, false);
  float time = 5.0f;
  // Gets past the first hold and some way along the first span, so that counting starts from a
  // state with distance, speed and arrival time in it.
  for (int i = 0; i < 30; ++i, time += 0.1f) walk.Step(time, 0.1f);
  const CameraWalkState before = walk.state;
  const int first = walk.Count(1.0f / 30.0f);
  const int second = walk.Count(1.0f / 30.0f);
  EXPECT_EQ(first, second);
  EXPECT_GT(first, 1);
  EXPECT_EQ(walk.state, before);

  // The walk goes on from where it was, as an uncounted copy does.
  Walk copy({WithHold(At(0), 1.0f), At(300), WithHold(At(300, 200), 2.0f)}, false);
  // The copy has segments of its own built from the same points, so the state is all it needs to
  // carry on from the same place.
  copy.state = before;
  for (int i = 0; i < 10; ++i, time += 0.1f) {
    const CameraPose counted = walk.Step(time, 0.1f);
    const CameraPose uncounted = copy.Step(time, 0.1f);
    // A tolerance of zero: the two walks must agree exactly, not merely closely.
    ExpectPoint(counted.eye, uncounted.eye, 0.0f);
  }
  EXPECT_EQ(walk.state, copy.state);
}

TEST(CameraPathFrames, DegeneratePathsStayFiniteAndEnd) {
  {
    SCOPED_TRACE("both points in one place");
    Walk walk({At(10, 10), At(10, 10)}, false);
    ASSERT_EQ(walk.segments.size(), 1u);
    // Even with both points in one place the span is given a length of at least 1, so it can be
    // walked and divided by.
    EXPECT_GE(walk.segments[0].eyeLength, 1.0f);
    for (float time = 1.0f; time < 2.0f; time += 0.1f) {
      const CameraPose pose = walk.Step(time, 0.1f);
      ExpectPoint(pose.eye, Point3(10, 0, 10));
      EXPECT_TRUE(IsFinite(pose.target));
    }
    const int frames = walk.Count(0.1f);
    EXPECT_GT(frames, 1);
    // Staying below the cap means the count stopped because the path ended.
    EXPECT_LT(frames, kCameraMaxCountedFrames);
  }
  {
    SCOPED_TRACE("an end hold reached with overflow");
    // The first step covers 24 inches on a span of 10, so the surplus runs over into the
    // zero-length end hold.
    Walk walk({Steady(0), WithHold(Steady(10), 0.5f)}, false);
    for (float time = 1.0f; time < 3.0f; time += 0.5f) {
      const CameraPose pose = walk.Step(time, 0.5f);
      EXPECT_TRUE(IsFinite(pose.eye));
      EXPECT_TRUE(IsFinite(pose.target));
    }
  }
  {
    SCOPED_TRACE("a single point");
    Walk walk({At(5)}, false);
    CameraPose pose;
    // Recognisable values, to check that a step that fails leaves the caller's pose untouched.
    pose.eye = Point3(1, 2, 3);
    EXPECT_FALSE(
        StepCameraWalk(walk.segments, walk.curve.points, false, walk.state, 1.0f, 0.1f, pose));
    ExpectPoint(pose.eye, Point3(1, 2, 3), 0.0f);
    EXPECT_EQ(walk.Count(0.1f), 1);
  }
  {
    SCOPED_TRACE("a step that is not a positive number");
    const Walk walk({At(0), At(100)}, false);
    // NaN compares false with everything, so a plain test for zero or less would let it through.
    // Without a usable step, the count is just the extra one.
    for (float step : {0.0f, -0.1f, std::nanf("")}) EXPECT_EQ(walk.Count(step), 1);
  }
}

TEST(CameraPathPreview, FractionOfThePathLength) {
  // Built without the end hold, so the segments are the two spans of 100 inches.
  const Walk walk({At(0), At(100), At(100, 100)}, false, false);
  struct Case {
    float fraction;
    Point3 eye;
  };
  // The fraction is of the total 200 inches, regardless of speeds and holds: 0.75 is 150 inches,
  // which is 50 into the second span. Fractions above 1 stay at the end.
  const Case cases[] = {{0.0f, Point3(0, 0, 0)},    {0.25f, Point3(50, 0, 0)},
                        {0.5f, Point3(100, 0, 0)},  {0.75f, Point3(100, 0, 50)},
                        {1.0f, Point3(100, 0, 100)}, {1.5f, Point3(100, 0, 100)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fraction " << c.fraction);
    CameraPose pose;
    ASSERT_TRUE(CameraPoseAlongPath(walk.segments, c.fraction, pose));
    ExpectPoint(pose.eye, c.eye);
    ExpectPoint(pose.target, c.eye + Point3(0, 0, 10));
  }
  CameraPose pose;
  EXPECT_FALSE(CameraPoseAlongPath({}, 0.5f, pose));
}

}  // namespace
