#pragma once
// Fish food thrown from the walkthrough's camera: it flies under gravity,
// bounces off solid things at a quarter of its speed, splashes into the
// water of pools, streams and accessories, keeps flying through fountain
// water, and lands on ponds, where it floats on the waves until a fish
// eats it or it has lived 120 seconds.

#include "geometry/point.h"
#include "objects/general/actor.h"

class FishPopulation;

class FishFood : public Actor {
 public:
  static constexpr int kClassId = kClassFishFood;
  static constexpr float kGravity = 96.0f;      // inches a second, a second
  static constexpr float kMinSpeed = 16.0f;     // slower food is dropped
  static constexpr float kBounce = 0.25f;
  static constexpr float kSplash = 0.25f;       // the disturbance of other water
  static constexpr float kLanding = 0.1f;       // the disturbance of a pond
  static constexpr float kLifetime = 120.0f;
  static constexpr float kBelowGround = 12.0f;  // fell through the ground
  static constexpr int kFlightPickKind = 6;
  static const char16_t kModelPath[];

  FishFood(int id, uint32_t serial);
  ~FishFood() override;

  int GetClassId() const override { return kClassFishFood; }

  // The model at the start, flying with the velocity; expires in 120 s.
  void Throw(const Point3& start, const Point3& velocity);
  void Update() override;
  // The model, in the normal pass only (not in reflections or shadows).
  void Draw(RenderContext* context) override;
  void GetCenter(Point3& out) const override { out = position_; }

  // Lands on the pond of the population at the point: floats from here on
  // and joins the pond's food.
  void LandOn(FishPopulation& population, const Point3& point);
  // Taken out of the scene, once.
  void Remove();
  void SetEaten() { eaten_ = true; }
  // The population went: nothing floats anywhere any more.
  void LeavePopulation() { population_ = nullptr; }

  const Point3& GetPosition() const { return position_; }
  const Point3& GetVelocity() const { return velocity_; }
  bool IsFlying() const { return flying_; }
  bool IsEaten() const { return eaten_; }
  bool IsRemoved() const { return removed_; }
  float GetExpiry() const { return expiry_; }
  void SetExpiry(float time) { expiry_ = time; }
  FishPopulation* GetPopulation() const { return population_; }

 private:
  void Fly();
  void Float();
  void Place();

  Point3 position_;
  Point3 velocity_;
  FishPopulation* population_ = nullptr;
  float expiry_ = 0.0f;
  bool flying_ = false;
  bool eaten_ = false;
  bool removed_ = false;
};

ControlCreator* GetCreatorFishFood();
