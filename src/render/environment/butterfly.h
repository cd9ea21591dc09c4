#pragma once
// The walkthrough's butterflies: each shows up within a second of the
// start and flutters at random over the design, between 6 and 72 inches
// above whatever lies under it, turning away from rising ground and from
// the edges of the design.

#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/general/actor.h"

class Butterfly : public Actor {
 public:
  static constexpr int kClassId = kClassButterfly;
  static constexpr int kModeFlying = 1;
  // Heights over the surface it keeps between, and the area's ceiling
  // while it flies.
  static constexpr float kLowest = 6.0f;
  static constexpr float kHighest = 72.0f;
  static constexpr float kCeiling = 1800.0f;

  // Flying, after an appearance delay of up to a second.
  Butterfly(int id, uint32_t serial);
  ~Butterfly() override;

  int GetClassId() const override { return kClassId; }

  // A model of six at random, the flight area (the shown objects' bounds
  // within the terrain, 72 higher) and a start over the area's middle.
  void Setup();
  void Update() override;
  // Only once the appearance delay is over.
  void Draw(RenderContext* context) override;
  void GetCenter(Point3& out) const override { out = position_; }

  const Point3& GetPosition() const { return position_; }
  float GetHeading() const { return heading_; }
  float GetVerticalSpeed() const { return verticalSpeed_; }
  const BoundingBox& GetArea() const { return area_; }
  float GetDelay() const { return delay_; }
  // Sets the area, start and motion outright (tests).
  void Place(const BoundingBox& area, const Point3& position, float heading, float forwardSpeed,
             float verticalSpeed);

 private:
  void Fly();
  void UpdateMatrix();

  int mode_ = kModeFlying;
  float flightStart_ = 0.0f;
  Point3 position_;
  float heading_ = 0.0f;
  float forwardSpeed_ = 0.0f;
  float verticalSpeed_ = 0.0f;
  BoundingBox area_;
  float delay_ = 0.0f;
};

ControlCreator* GetCreatorButterfly();
