#pragma once
// Koi in the walkthrough's ponds. A fish wanders (alternately swimming and
// resting every 3 to 6 seconds), turns away from obstacles ahead, chases
// the nearest floating fish food while it is hungry and eats it, and
// leaves the scene should it ever swim out of its pond's outline. Its pond
// and its fellow fish are reached through the pond's FishPopulation.

#include <QString>

#include "geometry/point.h"
#include "objects/general/actor.h"

class FishFood;
class FishPopulation;
class Part;
struct PickContext;

// What a fish and its food ask of the water they live in: the pond.
class FishWater {
 public:
  virtual ~FishWater();
  // The scene object of the water (the pond).
  virtual Object* GetObject() = 0;
  // Whether the plan point (x, z) lies inside the outline.
  virtual bool Contains(const Point3& point) const = 0;
  // The bounds of the outline.
  virtual BoundingBox OutlineBounds() const = 0;
  virtual float WaterLevel() const = 0;
  // The wave height of the water cell under the point (0 without water).
  virtual float WaveHeight(const Point3& point) const = 0;
  // Lowers the water cell under the point by the amount (a splash).
  virtual void Disturb(const Point3& point, float amount) = 0;
  // The terrain's height under the point.
  virtual float GroundHeight(const Point3& point) const = 0;
};

class Fish : public Actor {
 public:
  static constexpr int kClassId = kClassFish;
  static constexpr int kAnimIdle = 0;
  static constexpr int kAnimSwimSlow = 1;
  static constexpr int kAnimSwimFast = 2;
  static constexpr int kAnimEat = 3;
  // Speeds (inches a second): the cruise and the dash towards food.
  static constexpr float kCruiseSpeed = 6.0f;
  static constexpr float kDashSpeed = 12.0f;
  // Food nearer than this is eaten.
  static constexpr float kBiteDistance = 9.0f;
  // A fish below this appetite ignores food; each bite takes 0.1 of it and
  // it comes back at 0.01 a second.
  static constexpr float kHungry = 0.25f;

  Fish(int id, uint32_t serial);
  ~Fish() override;

  int GetClassId() const override { return kClassId; }

  // The model (one of seven kinds at random), its animations and a place
  // in the pond under the water; the scale follows the pond's size and the
  // fish's index (small ponds take 2 fish, medium ones 4). False when the
  // pond is too small or too shallow, or no place was found.
  bool Setup(FishWater& water, FishPopulation* population, int index);

  void Update() override;
  // Only for another fish's obstacle probe (pick view kind 4): the hidden
  // bound box answers.
  void HitTest(PickContext& context) override;
  void GetCenter(Point3& out) const override { out = position_; }

  // Moves the fish to the point (heading kept).
  void SetPosition(const Point3& point);
  // Back to cruising speed; the next speed change in 3 to 6 seconds.
  void Pause();

  const Point3& GetPosition() const { return position_; }
  const Point3& GetSize() const { return size_; }
  float GetHeading() const { return heading_; }
  float GetTargetHeading() const { return targetHeading_; }
  float GetSpeed() const { return speed_; }
  float GetTargetSpeed() const { return targetSpeed_; }
  float GetFishScale() const { return scale_; }
  float GetAppetite() const { return appetite_; }
  void SetAppetite(float appetite) { appetite_ = appetite; }
  bool IsEating() const { return eating_; }
  bool IsSteeringToFood() const { return steeringToFood_; }
  // Sets the heading outright (tests, placing).
  void SetHeading(float heading);

  // The scale range of the fish of the index in a pond whose outline's
  // smaller extent is m; false when the fish does not fit.
  static bool ScaleRange(float m, int index, float& low, float& high);
  static const QString& AnimPath(int which);

  // The population goes before its fish: the fish no longer refers to it
  // and stops steering.
  void LeavePopulation();

 private:
  bool SeekFood();
  void Wander();
  float Probe(float angle);
  void Swim(bool decided);
  void SwimBy(float distance);
  void PlayAnimOnce(int which, bool loop, float blend);

  FishWater* water_ = nullptr;
  FishPopulation* population_ = nullptr;
  Part* boundBox_ = nullptr;
  Point3 position_;
  Point3 forward_{0.0f, 0.0f, 1.0f};
  Point3 size_;
  float heading_ = 0.0f;
  float targetHeading_ = 0.0f;
  float speed_ = 0.0f;
  float targetSpeed_ = 0.0f;
  float nextDecision_ = 0.0f;
  float nextSpeedChange_ = 0.0f;
  float scale_ = 1.0f;
  float avoidTurn_ = 0.0f;
  float avoidStart_ = -9999999.0f;
  float appetite_ = 1.0f;
  float slowAcceleration_ = 4.0f;
  float fastAcceleration_ = 15.0f;
  bool steeringToFood_ = false;
  bool avoiding_ = false;
  bool eating_ = false;
  bool updated_ = false;
  uint32_t lastFrame_ = 0;
};

ControlCreator* GetCreatorFish();
