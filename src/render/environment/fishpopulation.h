#pragma once
// The fish of one pond while the walkthrough runs, and the food floating on
// it. The pond owns its population (made at each walkthrough start through
// the pond's fish maker, dropped at the stop): it spawns the fish by
// "WildlifeAmt", steps them, keeps them from overlapping and keeps the list
// of floating food (at most 31 pieces).
//
// The fish and the food are scene objects; the lists refer to them weakly
// and drop what was deleted as they meet it.

#include <memory>
#include <vector>

#include "core/control.h"
#include "render/environment/fish.h"
#include "objects/water/pond.h"

class FishFood;
class Model;
class RenderContext;

class FishPopulation : public PondFish {
 public:
  static constexpr int kMaxFood = 31;
  static constexpr float kFarDistance2 = 9.999998e13f;

  // The population of the water; the food model is held while it lives.
  explicit FishPopulation(FishWater& water);
  // The same, owning the water's interface.
  explicit FishPopulation(std::unique_ptr<FishWater> water);
  ~FishPopulation() override;
  FishPopulation(const FishPopulation&) = delete;
  FishPopulation& operator=(const FishPopulation&) = delete;

  // 2, 4 or 6 fish for the wildlife amount 1, 2 or 3 (none otherwise), as
  // many as the pond takes; each placed one is queued into the scene.
  void Spawn(int wildlifeAmount);
  // Steps the fish (dropping deleted ones), then pushes apart every pair
  // that overlaps.
  void Update() override;
  void Draw(RenderContext& context);

  // The nearest floating food not yet eaten, its plan distance and the
  // angle between the facing and the way to it; null when none floats.
  FishFood* NearestFood(const Point3& point, const Point3& facing, float& distance,
                        float& angle);
  // A piece landed: with 31 listed, a dead entry goes, else the piece that
  // expires first is removed. The water is disturbed where it landed.
  void AddFood(FishFood& food);
  // Every fish and food taken out of the scene; both lists emptied.
  void RemoveAll();

  // Two fish at the same depth overlapping are pushed apart equally and
  // both pause.
  static void Separate(Fish& a, Fish& b);

  FishWater& GetWater() const { return water_; }
  std::vector<Fish*> LiveFish() const;
  std::vector<FishFood*> ListedFood() const;

  static int FishCount(int wildlifeAmount);

 private:
  std::unique_ptr<FishWater> ownedWater_;
  FishWater& water_;
  Model* foodModel_ = nullptr;
  std::vector<ControlRef> fish_;
  std::vector<ControlRef> food_;
};

// What the fish need of a pond: its outline, water and terrain.
class PondFishWater final : public FishWater {
 public:
  explicit PondFishWater(Pond& pond) : pond_(pond) {}
  Object* GetObject() override { return &pond_; }
  bool Contains(const Point3& point) const override;
  BoundingBox OutlineBounds() const override;
  float WaterLevel() const override;
  float WaveHeight(const Point3& point) const override;
  void Disturb(const Point3& point, float amount) override;
  float GroundHeight(const Point3& point) const override;

 private:
  Pond& pond_;
};

// The population of a pond, or null (no walkthrough, or not made here).
FishPopulation* GetFishPopulation(Pond& pond);
