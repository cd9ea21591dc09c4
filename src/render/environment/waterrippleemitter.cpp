/*
 * Disturbs one cell of a water surface at a steady interval until its time runs out or the water's
 * owner is gone. CreateWaterRipple turns a point into a cell and StartWaterRipple makes, sets up
 * and attaches the emitter. The emitter keeps the owner and an index instead of the surface, and
 * Step looks the surface up through GetObjectWater for each ripple.
 */
#include "render/environment/waterrippleemitter.h"

#include <algorithm>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "geometry/random.h"
#include "objects/general/accessory.h"
#include "objects/water/pond.h"
#include "objects/water/stream.h"
#include "render/environment/waterlist.h"
#include "render/water.h"
#include "util/framevalues.h"

namespace {

// Rates below this give one ripple every 20 seconds.
constexpr float kMinRate = 0.05f;

}  // namespace

WaterRippleEmitter::WaterRippleEmitter(int id, uint32_t serial) : Effect(id, serial) {}

WaterRippleEmitter::~WaterRippleEmitter() = default;

void WaterRippleEmitter::Setup(int cell, const Object& waterOwner, int waterIndex, float amount,
                               float rate, float duration) {
  cell_ = cell;
  waterOwner_.Set(&waterOwner);
  waterIndex_ = waterIndex;
  amount_ = amount;
  const float now = GetElapsedTime();
  // Backdating by up to a second keeps emitters started together out of step. At a rate of 0.5 the
  // interval is 2 seconds, so the first ripple is due 1 to 2 seconds from now.
  lastRippleTime_ = now - Random(0.0f, 1.0f);
  endTime_ = now + duration;
  // NaN fails the comparison and takes the floor too.
  interval_ = 1.0f / (rate > kMinRate ? rate : kMinRate);
}

// False means the emitter is finished. Expiry and the owner are checked before activity, so an
// inactive emitter still ends on time.
bool WaterRippleEmitter::Step() {
  const float now = GetElapsedTime();
  if (endTime_ <= now) return false;
  Object* owner = waterOwner_.GetObject();
  if (!owner) return false;
  if (!IsActive()) return true;
  if (now - lastRippleTime_ >= interval_) {
    if (Water* water = GetObjectWater(*owner, waterIndex_)) {
      water->Disturb(cell_, amount_);
      // Counting from now gives one ripple after a long gap, not a burst to catch up. When no
      // surface is found the time stays, and the next Step tries again.
      lastRippleTime_ = now;
    }
  }
  return true;
}

ControlCreator* GetCreatorWaterRippleEmitter() {
  static ClassCreator<WaterRippleEmitter> creator;
  return &creator;
}

// Ponds and streams have one surface here and ignore the index. An accessory without a WaterList
// falls through to its effects, and the result may be null.
Water* GetObjectWater(Object& object, int index) {
  if (object.IsKindOf(kClassPond)) return static_cast<Pond&>(object).GetWater();
  if (object.IsKindOf(kClassStream)) return static_cast<Stream&>(object).GetWater();
  if (object.IsKindOf(kClassAccessory)) {
    const auto* list = dynamic_cast<const WaterList*>(static_cast<Accessory&>(object).GetWater());
    if (list) return list->WaterAt(index);
  }
  Effect* effect = object.GetEffect(index);
  return effect ? effect->GetWater() : nullptr;
}

WaterRippleEmitter* StartWaterRipple(int cell, const Object& waterOwner, int waterIndex,
                                     float amount, float rate, float duration,
                                     const Control* effectOwner) {
  ControlTable* table = ControlTable::Current();
  if (!table) return nullptr;
  Control* control = table->CreateControl(kClassWaterRippleEmitter);
  if (!control) return nullptr;
  auto* emitter = static_cast<WaterRippleEmitter*>(control);
  // Setup comes before attaching, so the scene gets an emitter whose cell, owner and times are
  // already set.
  emitter->Setup(cell, waterOwner, waterIndex, amount, rate, duration);
  AttachSceneEffect(emitter, effectOwner);
  return emitter;
}

// Returns null when the owner is missing or of another kind, or when no cell lies under the point.
WaterRippleEmitter* CreateWaterRipple(const Point3& point, float amount, float rate,
                                      Object* waterOwner, const Control* effectOwner) {
  if (!waterOwner) return nullptr;
  int cell = -1;
  if (waterOwner->IsKindOf(kClassPond)) {
    cell = static_cast<Pond*>(waterOwner)->WaterCellAt(point);
  } else if (waterOwner->IsKindOf(kClassStream)) {
    cell = static_cast<Stream*>(waterOwner)->WaterCellAt(point);
  } else if (waterOwner->IsKindOf(kClassPool)) {
    if (Water* water = GetObjectWater(*waterOwner, 0)) cell = water->CellAt(water->Bounds(), point);
  } else if (waterOwner->IsKindOf(kClassAccessory)) {
    // The first of its surfaces with a cell under the point.
    const auto* list =
        dynamic_cast<const WaterList*>(static_cast<Accessory*>(waterOwner)->GetWater());
    if (!list) return nullptr;
    const int index = list->FindCell(point, &cell);
    if (index < 0 || cell < 0) return nullptr;
    return StartWaterRipple(cell, *waterOwner, index, amount, rate, WaterRippleEmitter::kForever,
                            effectOwner);
  } else {
    return nullptr;
  }
  if (cell < 0) return nullptr;
  return StartWaterRipple(cell, *waterOwner, 0, amount, rate, WaterRippleEmitter::kForever,
                          effectOwner);
}
