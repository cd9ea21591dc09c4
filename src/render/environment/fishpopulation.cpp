/*
 * Runs the fish and the floating food of one pond. Spawn fills the fish list, Update steps the
 * fish and then separates them, and food enters through AddFood when it lands and is looked up
 * with NearestFood. Both lists hold weak references that are resolved at each use, while fish and
 * food hold a plain pointer back, so every way of letting them go clears that pointer with
 * LeavePopulation. PondFishWater at the end answers the fish's questions from a real pond.
 */
#include "render/environment/fishpopulation.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "objects/general/accessory.h"
#include "render/environment/fish.h"
#include "render/environment/fishfood.h"
#include "render/water.h"
#include "util/appservices.h"

namespace {

// Each fish counts as a circle of 0.4 times its longer plan side: two fish 10 long must keep 8
// apart.
constexpr float kSeparationShare = 0.4f;
constexpr float kSameDepth = 1.0f;

// Null for a deleted control and for one of another class, so the cast is reached only after the
// class check.
template <class T>
T* Resolve(const ControlRef& ref) {
  Control* control = ref.Get();
  return control && control->IsKindOf(T::kClassId) ? static_cast<T*>(control) : nullptr;
}

bool ShuttingDown() {
  const AppServices* services = GetAppServices();
  return services && services->IsShuttingDown();
}

}  // namespace

int FishPopulation::FishCount(int wildlifeAmount) {
  switch (wildlifeAmount) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    default: return 0;
  }
}

FishPopulation::FishPopulation(FishWater& water) : water_(water) {
  if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>()) {
    foodModel_ = maker->TakeModel(QString::fromUtf16(FishFood::kModelPath), false);
  }
}

FishPopulation::FishPopulation(std::unique_ptr<FishWater> water)
    : ownedWater_(std::move(water)), water_(*ownedWater_) {
  // water_ is bound to *ownedWater_, which works because ownedWater_ is declared, and so
  // initialised, before it. The pointer passed in must not be null.
  if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>()) {
    foodModel_ = maker->TakeModel(QString::fromUtf16(FishFood::kModelPath), false);
  }
}

FishPopulation::~FishPopulation() {
  // During shutdown the scene is left alone and the loops below only cut the back pointers.
  if (!ShuttingDown()) RemoveAll();
  // What is left no longer refers to this population.
  for (Fish* fish : LiveFish()) fish->LeavePopulation();
  for (FishFood* food : ListedFood()) food->LeavePopulation();
  if (foodModel_) {
    if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>()) maker->ReleaseModel(foodModel_);
  }
}

void FishPopulation::Spawn(int wildlifeAmount) {
  ControlTable* table = ControlTable::Current();
  if (!table) return;
  const int count = FishCount(wildlifeAmount);
  int placed = 0;
  for (int i = 0; i < count; ++i) {
    auto* fish = dynamic_cast<Fish*>(table->CreateControl(kClassFish));
    if (!fish) continue;
    // The index is the number placed so far, not i, so a fish that finds no place does not use up
    // an index.
    if (fish->Setup(water_, this, placed)) {
      ++placed;
      fish_.emplace_back(fish);
      if (Scene* scene = GetScene()) scene->QueueReorder(*fish);
    } else {
      // Setup was given this population and the deletion is only queued, so the fish is detached
      // before it is left behind.
      fish->LeavePopulation();
      table->QueueControlDeletion(fish);
    }
  }
}

// A snapshot: the caller can go through it while fish_ itself changes. Dead entries are skipped
// here and erased in Update.
std::vector<Fish*> FishPopulation::LiveFish() const {
  std::vector<Fish*> out;
  for (const ControlRef& ref : fish_) {
    if (Fish* fish = Resolve<Fish>(ref)) out.push_back(fish);
  }
  return out;
}

std::vector<FishFood*> FishPopulation::ListedFood() const {
  std::vector<FishFood*> out;
  for (const ControlRef& ref : food_) {
    if (FishFood* food = Resolve<FishFood>(ref)) out.push_back(food);
  }
  return out;
}

void FishPopulation::Update() {
  if (fish_.empty()) return;
  for (size_t i = 0; i < fish_.size();) {
    Fish* fish = Resolve<Fish>(fish_[i]);
    if (!fish) {
      // The next entry moves into slot i, so i stays as it is.
      fish_.erase(fish_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    fish->Update();
    ++i;
  }
  // A fish that left its pond during its step is passed over.
  const std::vector<Fish*> fish = LiveFish();
  for (Fish* a : fish) {
    // Each pair comes up in both orders; the second time only the overlap still left is pushed
    // out.
    for (Fish* b : fish) {
      if (a != b) Separate(*a, *b);
    }
  }
}

void FishPopulation::Draw(RenderContext& context) {
  for (Fish* fish : LiveFish()) fish->Draw(&context);
}

void FishPopulation::Separate(Fish& a, Fish& b) {
  const Point3 pa = a.GetPosition();
  const Point3 pb = b.GetPosition();
  if (!(std::fabs(pa.y - pb.y) < kSameDepth)) return;
  // The distance at which the two circles touch.
  const float r = kSeparationShare * std::max(a.GetSize().x, a.GetSize().z) +
                  kSeparationShare * std::max(b.GetSize().x, b.GetSize().z);
  const Point3 d = pb - pa;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(distance < r)) return;
  // Two fish on the very same spot part along x.
  Point3 unit = distance > 1e-6f ? d * (1.0f / distance) : Point3(1.0f, 0.0f, 0.0f);
  // Each fish takes half of the overlap: with r = 8 and a distance of 6, both move by 1.
  Point3 push = unit * ((r - distance) * 0.5f);
  // Depth is left alone, so the push cannot lift a fish out of the water or press it into the
  // ground.
  push.y = 0.0f;
  a.SetPosition(pa - push);
  b.SetPosition(pb + push);
  a.Pause();
  b.Pause();
}

FishFood* FishPopulation::NearestFood(const Point3& point, const Point3& facing, float& distance,
                                      float& angle) {
  // With no food found, distance comes out as the root of this limit, about ten million, and angle
  // stays at pi.
  float best = kFarDistance2;
  angle = kPi;
  FishFood* found = nullptr;
  for (size_t i = 0; i < food_.size();) {
    FishFood* food = Resolve<FishFood>(food_[i]);
    if (!food) {
      food_.erase(food_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    if (food->IsEaten() || food->IsRemoved()) continue;
    Point3 centre;
    food->GetCenter(centre);
    Point3 o = centre - point;
    o.y = 0.0f;
    const float d2 = o.x * o.x + o.z * o.z;
    if (d2 < best) {
      best = d2;
      const float length = std::sqrt(d2);
      // Food straight above or below has no plan direction and counts as dead ahead, angle 0.
      const float dot =
          length > 0.0f ? (facing.x * o.x + facing.y * o.y + facing.z * o.z) / length : 1.0f;
      // Rounding can carry the cosine slightly past 1, where acos would give NaN.
      angle = std::acos(std::clamp(dot, -1.0f, 1.0f));
      found = food;
    }
  }
  distance = std::sqrt(best);
  return found;
}

void FishPopulation::AddFood(FishFood& food) {
  // Makes room for one piece, so freeing a single slot is enough.
  if (static_cast<int>(food_.size()) >= kMaxFood) {
    bool dropped = false;
    for (size_t i = 0; i < food_.size(); ++i) {
      FishFood* listed = Resolve<FishFood>(food_[i]);
      if (!listed || listed->IsRemoved()) {
        food_.erase(food_.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
        break;
      }
    }
    if (!dropped) {
      // The scan above found every entry alive, so Resolve cannot give null in this branch.
      size_t oldest = 0;
      for (size_t i = 1; i < food_.size(); ++i) {
        if (Resolve<FishFood>(food_[i])->GetExpiry() <
            Resolve<FishFood>(food_[oldest])->GetExpiry()) {
          oldest = i;
        }
      }
      Resolve<FishFood>(food_[oldest])->Remove();
      food_.erase(food_.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
  }
  food_.emplace_back(&food);
  Point3 centre;
  food.GetCenter(centre);
  water_.Disturb(centre, FishFood::kLanding);
}

void FishPopulation::RemoveAll() {
  Scene* scene = GetScene();
  for (Fish* fish : LiveFish()) {
    // Detached first, so that the fish holds no pointer to this population while it is being
    // deleted.
    fish->LeavePopulation();
    if (scene) scene->DeleteObject(*fish, false);
  }
  for (FishFood* food : ListedFood()) {
    food->Remove();
    food->LeavePopulation();
  }
  fish_.clear();
  food_.clear();
}

// ---- The pond as the fish see it.

bool PondFishWater::Contains(const Point3& point) const {
  const Shape* shape = pond_.GetShape();
  // An outline that is not closed contains no point.
  return shape && shape->outline.closed && shape->outline.ContainsPoint(point);
}

BoundingBox PondFishWater::OutlineBounds() const {
  const Shape* shape = pond_.GetShape();
  BoundingBox box;
  if (!shape) return box;
  for (const Point3& p : shape->outline.points) box.Extend(p);
  return box;
}

float PondFishWater::WaterLevel() const { return pond_.GetWaterLevel(); }

float PondFishWater::WaveHeight(const Point3& point) const {
  return pond_.GetWaterCellValue(point);
}

void PondFishWater::Disturb(const Point3& point, float amount) {
  Water* water = pond_.GetWater();
  const int cell = pond_.WaterCellAt(point);
  // A negative cell means that no water cell lies under the point; the splash is then dropped.
  if (water && cell >= 0) water->Disturb(cell, amount);
}

float PondFishWater::GroundHeight(const Point3& point) const {
  return GetSurfaceHeight(point, kSurfaceTerrain);
}

FishPopulation* GetFishPopulation(Pond& pond) {
  // Null also when the pond's fish are of another PondFish type.
  return dynamic_cast<FishPopulation*>(pond.GetFish());
}
