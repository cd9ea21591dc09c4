#pragma once
// The walkthrough's birds. A bird waits out of sight, flies in along a
// curved path to a perch it reserved, idles there, and flies off along an
// open heading when its time is up, the viewer comes near or fish food
// hits it; then it waits again. Its perches come from the walkthrough's
// PlacementList.

#include <QString>
#include <vector>

#include "core/control.h"
#include "geometry/point.h"
#include "objects/general/actor.h"

struct Perch;
struct PickContext;

class Bird : public Actor {
 public:
  static constexpr int kClassId = kClassBird;
  enum State { kWaiting = 0, kApproaching = 1, kPerched = 2, kFlyingAway = 3 };
  enum Kind { kJay = 0, kRobin = 1, kSparrow = 2 };
  // The animations, in this order.
  enum AnimIndex {
    kIdle0 = 0,  // idle 0 to 5
    kTakeOff = 6,
    kFly = 7,
    kGlide = 8,
    kPrepLand = 9,
    kLand = 10,
    kAnimCount = 11
  };
  // Path speeds: cruising, and at the perch.
  static constexpr float kCruiseSpeed = 105.6f;
  static constexpr float kEndSpeed = 1.76f;
  static constexpr float kSlowDown = 14.0f;  // the approach's last stretch
  static constexpr float kSpeedUp = 18.0f;   // the departure's first stretch
  static constexpr float kLookAhead = 12.0f;
  // The viewer startles a bird nearer than this (squared: 1296).
  static constexpr float kStartleDistance = 36.0f;
  // Below this height the viewer's distance is measured in plan.
  static constexpr float kLowEye = 192.0f;
  static constexpr float kNever = 9999999.0f;

  // The kind at random.
  Bird(int id, uint32_t serial);
  ~Bird() override;

  int GetClassId() const override { return kClassId; }

  // The kind's model and the animations; then hidden (waiting).
  void Setup();
  void Update() override;
  // Not while waiting.
  void Draw(RenderContext* context) override;
  // Answers fish food's flight (pick view kind 6): the bird is hit and
  // startled.
  void HitTest(PickContext& context) override;
  void GetCenter(Point3& out) const override { out = position_; }

  State GetState() const { return state_; }
  Kind GetKind() const { return kind_; }
  const Point3& GetPosition() const { return position_; }
  float GetHeading() const { return heading_; }
  float GetPitch() const { return pitch_; }
  float GetSizeFactor() const { return size_; }
  float GetSpeed() const { return speed_; }
  float GetNextEvent() const { return nextEvent_; }
  void SetNextEvent(float time) { nextEvent_ = time; }
  Perch* GetPerch() const { return perch_; }
  const std::vector<Point3>& GetPath() const { return path_; }
  float GetPathLength() const { return pathLength_; }
  float GetTravelled() const { return travelled_; }
  bool IsStartled();
  // The kind's model scale: 0.06, 0.05, 0.04.
  static float KindScale(Kind kind);
  static QString KindName(Kind kind);
  // The animation's stored path for the kind.
  static QString AnimPath(Kind kind, int which);
  // The flight path's template: a climb of 564 over 1236 along +z.
  static const std::vector<Point3>& PathTemplate();

 private:
  void Hide();
  void BeginApproach();
  void PlayAnimTimed(int which, bool loop, float blend, float minWait, float maxWait);
  void BuildFlightPath(bool approach);
  bool FollowPath(bool approach);
  void StepAngles();
  void UpdateMatrix();
  void ApproachStep();
  void Land();
  void PerchedStep();
  void TakeOff();
  void FlyAwayStep();
  void ReleasePerch();
  void RemoveRipples();

  Kind kind_ = kJay;
  State state_ = kWaiting;
  Point3 position_;
  float heading_ = 0.0f;
  float pitch_ = 0.0f;
  float targetHeading_ = 0.0f;
  float targetPitch_ = 0.0f;
  float stateStart_ = 0.0f;
  float nextEvent_ = kNever;
  float nextAnimChange_ = kNever;
  Perch* perch_ = nullptr;
  std::vector<Point3> path_;
  float pathLength_ = 0.0f;
  float travelled_ = 0.0f;
  int segment_ = 0;
  float segmentStart_ = 0.0f;
  float speed_ = 0.0f;
  float size_ = 1.0f;
  ControlRef ripples_;
  bool landed_ = false;
  bool startled_ = false;
};

ControlCreator* GetCreatorBird();
