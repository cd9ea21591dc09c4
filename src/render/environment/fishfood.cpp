/*
 * Moves one piece of fish food through two states, flying and floating. Throw starts the flight,
 * and Update then runs Fly, which applies gravity, picks along the stretch just covered and reacts
 * to what was hit. A hit on a pond with a population leads to LandOn, after which Update runs
 * Float instead. Both states end in Remove, whose removed_ flag stops further updates.
 */
#include "render/environment/fishfood.h"

#include <cmath>
#include <vector>

#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "objects/general/accessory.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pond.h"
#include "objects/water/pool.h"
#include "objects/water/stream.h"
#include "render/environment/fish.h"
#include "render/environment/fishpopulation.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "util/framevalues.h"

namespace {

// The flight's pick: the scene's default objects and the water surfaces.
constexpr uint32_t kFlightPickFlags =
    PickContext::kFiltered | PickContext::kGround | PickContext::kWater | PickContext::kWantNormal;
// How far behind the last position the pick starts, so that a surface right at that position is
// still met.
constexpr float kPickBack = 0.1f;

float Length(const Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Null without a scene, or when the scene's terrain is of another type; Fly then skips its ground
// test.
Terrain* SceneTerrain() {
  Scene* scene = GetScene();
  return scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

}  // namespace

const char16_t FishFood::kModelPath[] = u"data\\wildlife\\fish\\fish_food.qvm";

FishFood::FishFood(int id, uint32_t serial) : Actor(id, serial) {}

FishFood::~FishFood() = default;

void FishFood::Throw(const Point3& start, const Point3& velocity) {
  SetModel(QString::fromUtf16(kModelPath));
  position_ = start;
  flying_ = true;
  velocity_ = velocity;
  expiry_ = GetElapsedTime() + kLifetime;
  if (Model* model = GetModel()) {
    std::vector<Part*> parts;
    model->CollectParts(parts);
    for (Part* part : parts) {
      if (part) part->SetFlag(Part::kUnpickable, true);
    }
  }
  Place();
}

void FishFood::Update() {
  if (removed_) return;
  Actor::Update();
  if (flying_) {
    Fly();
  } else {
    Float();
  }
}

void FishFood::Fly() {
  const float step = GetFrameStep();
  velocity_.y -= kGravity * step;
  const float speed = Length(velocity_);
  // Tested before the pick, which divides by speed: from here on the divisor is at least
  // kMinSpeed.
  if (speed < kMinSpeed) {
    Remove();
    return;
  }
  const Point3 previous = position_;
  position_ = position_ + velocity_ * step;

  if (Scene* scene = GetScene()) {
    PickContext context;
    context.Init(previous - velocity_ * (kPickBack / speed), position_, kFlightPickFlags, {}, {},
                 this, kFlightPickKind);
    scene->Picking().PickObjects(context);
    if (context.hasHit) {
      Object* object = context.hitObject;
      if (context.hitKind == PickContext::kWaterKind) {
        if (!object) {
          Remove();
          return;
        }
        if (object->IsKindOf(kClassPond)) {
          FishPopulation* population = GetFishPopulation(static_cast<Pond&>(*object));
          if (!population) {
            Remove();
            return;
          }
          LandOn(*population, context.hitPoint);
          return;
        }
        if (object->IsKindOf(kClassFountain)) {
          // Fountain water does not stop it.
        } else if (object->IsKindOf(kClassPool)) {
          static_cast<Pool*>(object)->DisturbWaterAt(context.hitPoint, kSplash);
          Remove();
          return;
        } else if (object->IsKindOf(kClassStream)) {
          static_cast<Stream*>(object)->DisturbWaterAt(context.hitPoint, kSplash);
          Remove();
          return;
        } else if (object->IsKindOf(kClassAccessory)) {
          static_cast<Accessory*>(object)->DisturbWaterAt(context.hitPoint, kSplash);
          Remove();
          return;
        } else {
          Remove();
          return;
        }
      } else {
        // A solid: the food bounces off at a quarter of its speed.
        const Point3& n = context.hitNormal;
        // Mirrors the velocity about the surface. Falling at 40 onto level ground, along is -40,
        // the mirrored velocity is 40 upwards and a quarter of it leaves 10. That is under
        // kMinSpeed, so at ordinary frame rates the next step drops the piece.
        const float along = velocity_.x * n.x + velocity_.y * n.y + velocity_.z * n.z;
        velocity_ = (velocity_ - n * (2.0f * along)) * kBounce;
        position_ = context.hitPoint + n;
      }
    }
  }

  if (const Terrain* terrain = SceneTerrain()) {
    uint8_t outside = 0;
    const float ground = terrain->GetHeight(position_, nullptr, &outside);
    // Over ground at height 0 the piece goes once it is lower than -12.
    if (outside != 0 || ground - kBelowGround > position_.y) {
      Remove();
      return;
    }
  }
  Place();
}

void FishFood::LandOn(FishPopulation& population, const Point3& point) {
  position_ = point;
  population_ = &population;
  flying_ = false;
  // Float removes a piece that has no population, so population_ is set first. A piece already
  // past its expiry is removed here and must not join the list.
  Float();
  if (!removed_) population.AddFood(*this);
}

void FishFood::Float() {
  if (GetElapsedTime() > expiry_ || !population_) {
    Remove();
    return;
  }
  FishWater& water = population_->GetWater();
  const float wave = water.WaveHeight(position_);
  // The sine term runs from 0 to 1, so the piece rides 0.25 to 1.25 above the water level; a cell
  // with wave 0 gives 0.75.
  position_.y = water.WaterLevel() + (std::sin(16.0f * wave) + 1.0f) * 0.5f + 0.25f;
  Place();
}

void FishFood::Place() {
  if (Model* model = GetModel()) {
    model->SetRootMatrix(Matrix4::Translation(position_.x, position_.y, position_.z));
  }
}

void FishFood::Remove() {
  if (removed_) return;
  // Set before the deletion, so that a second call made during it returns at once.
  removed_ = true;
  if (Scene* scene = GetScene()) scene->DeleteObject(*this, false);
}

void FishFood::Draw(RenderContext* context) {
  if (context && context->PassKind() == RenderContext::kPassView) Actor::Draw(context);
}

ControlCreator* GetCreatorFishFood() {
  static ClassCreator<FishFood> creator;
  return &creator;
}
