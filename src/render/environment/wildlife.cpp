/*
 * Makes the walkthrough's creatures through the current control table and holds the list of
 * perches for the length of one walkthrough. Birds and fish food are queued into the scene here,
 * while butterflies are handed back to the caller. Fish take another path: a static maker, once
 * installed, builds a population for a pond when asked. ResetWildlife has to run before the perch
 * list is used, since the pointer is null until then and again after DeleteWildlife.
 */
#include "render/environment/wildlife.h"

#include <memory>

#include "core/controltable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "render/environment/bird.h"
#include "render/environment/butterfly.h"
#include "render/environment/fish.h"
#include "render/environment/fishfood.h"
#include "render/environment/fishpopulation.h"
#include "render/environment/placementlist.h"

namespace {

std::unique_ptr<PlacementList>& Perches() {
  static std::unique_ptr<PlacementList> perches;
  return perches;
}

// Each pond's fish: a population over the pond, spawned by the amount the
// walkthrough start reads.
class PondFishSpawner final : public PondFishMaker {
 public:
  std::unique_ptr<PondFish> Create(Pond& pond) override {
    auto population = std::make_unique<FishPopulation>(std::make_unique<PondFishWater>(pond));
    // Spawned before it is returned, so the pond receives a population already stocked for the
    // current option.
    population->Spawn(GetSceneEnvironment().GetLivewalkOptions().wildlifeAmount);
    return population;
  }
};

PondFishSpawner& Spawner() {
  static PondFishSpawner spawner;
  return spawner;
}

// Null without a current table, or when the table yields no object of type T; callers test for it.
template <class T>
T* Create() {
  ControlTable* table = ControlTable::Current();
  return table ? dynamic_cast<T*>(table->CreateControl(T::kClassId)) : nullptr;
}

}  // namespace

PlacementList* GetWalkthroughPerches() { return Perches().get(); }

// The assignment destroys the previous list, so a pointer taken earlier from GetWalkthroughPerches
// must not be used afterwards.
void ResetWildlife() { Perches() = std::make_unique<PlacementList>(); }

void DeleteWildlife() { Perches().reset(); }

int BirdCount(int wildlifeAmount) {
  switch (wildlifeAmount) {
    case 1: return 2;
    case 2: return 8;
    case 3: return 16;
    default: return 0;
  }
}

int ButterflyCount(int wildlifeAmount) {
  switch (wildlifeAmount) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    default: return 0;
  }
}

void SpawnBirds(int wildlifeAmount) {
  const int count = BirdCount(wildlifeAmount);
  for (int i = 0; i < count; ++i) {
    Bird* bird = Create<Bird>();
    // Stops at the first failure; birds already queued stay.
    if (!bird) return;
    bird->Setup();
    if (Scene* scene = GetScene()) scene->QueueReorder(*bird);
  }
}

void SpawnButterflies(int count, std::vector<Object*>& out) {
  for (int i = 0; i < count; ++i) {
    Butterfly* butterfly = Create<Butterfly>();
    if (!butterfly) return;
    butterfly->Setup();
    // Appended: what the vector held before is kept, and after a failure it holds the butterflies
    // made so far.
    out.push_back(butterfly);
  }
}

void ThrowFishFood(const Point3& position, const Point3& velocity) {
  FishFood* food = Create<FishFood>();
  if (!food) return;
  food->Throw(position, velocity);
  if (Scene* scene = GetScene()) scene->QueueReorder(*food);
}

std::vector<ControlCreator*> WildlifeCreators() {
  return {GetCreatorBird(), GetCreatorButterfly(), GetCreatorFish(), GetCreatorFishFood()};
}

void InstallWildlife() { SetMaker<PondFishMaker>(&Spawner()); }

void RemoveWildlife() {
  if (GetMaker<PondFishMaker>() == &Spawner()) SetMaker<PondFishMaker>(nullptr);
}
