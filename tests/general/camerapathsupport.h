#pragma once
// What the camera path tests share: straight paths of corner points with
// the settings of each point, a ground of a fixed height, and the checks of
// points.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/curve.h"
#include "geometry/point.h"
#include "objects/general/camerapathmotion.h"

// One point of a test path: where, and its settings.
struct PathPoint {
  Point3 position;
  float hold = 0.0f;
  float speed = 4.0f;  // feet per second
  bool cut = false;
  bool decelerate = true;
  bool accelerate = true;
  float direction = 0.0f;
  float angle = 0.0f;
  float elevation = 0.0f;
};

// A curve of corner points, so that every span is a straight line.
inline Curve MakePath(const std::vector<PathPoint>& points, bool closed) {
  Curve curve;
  std::vector<Point3> positions;
  for (const PathPoint& p : points) positions.push_back(p.position);
  const std::vector<int32_t> kinds(points.size(), kPointLine);
  curve.SetFromPositions(positions, &kinds, closed, kFacingLeave);
  for (size_t i = 0; i < points.size(); ++i) {
    float* params = curve.points[i].params;
    params[kCameraParamDirection] = points[i].direction;
    params[kCameraParamAngle] = points[i].angle;
    params[kCameraParamElevation] = points[i].elevation;
    params[kCameraParamHold] = points[i].hold;
    params[kCameraParamSpeed] = points[i].speed;
    params[kCameraParamCut] = points[i].cut ? 1.0f : 0.0f;
    params[kCameraParamDecelerate] = points[i].decelerate ? 1.0f : 0.0f;
    params[kCameraParamAccelerate] = points[i].accelerate ? 1.0f : 0.0f;
  }
  return curve;
}

// The ground under every point at one height while it lives.
class FlatGround : public SurfaceHeightSource {
 public:
  explicit FlatGround(float height) : height_(height) {
    previous_ = GetSurfaceHeightSource();
    SetSurfaceHeightSource(this);
  }
  ~FlatGround() override { SetSurfaceHeightSource(previous_); }
  FlatGround(const FlatGround&) = delete;
  FlatGround& operator=(const FlatGround&) = delete;
  float SurfaceHeight(const Point3&, int mode) const override { return mode == 1 ? height_ : 0.0f; }

 private:
  float height_;
  const SurfaceHeightSource* previous_ = nullptr;
};

inline void ExpectPoint(const Point3& actual, const Point3& expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline bool IsFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
