#pragma once
// An effect that disturbs one cell of a water surface at a fixed rate; the
// disturbance spreads over the surface as rings. Made where a model has
// "fx_rip" parts and where something drops into a pond, stream, pool or
// fountain basin (falling water, jets, fish food).

#include "render/environment/effect.h"

class ControlCreator;
class Object;

class WaterRippleEmitter : public Effect {
 public:
  static constexpr int kClassId = kClassWaterRippleEmitter;
  // The life of the emitters CreateWaterRipple makes: the walkthrough.
  static constexpr float kForever = 9999999.0f;

  WaterRippleEmitter(int id, uint32_t serial);
  ~WaterRippleEmitter() override;

  int GetClassId() const override { return kClassId; }

  using Effect::Setup;
  // The cell of the owner's index-th water surface, the disturbance per
  // ripple, ripples per second (at least one every 20 seconds) and the
  // seconds the emitter lives. The first ripple comes within a second.
  void Setup(int cell, const Object& waterOwner, int waterIndex, float amount, float rate,
             float duration);

  // False once the end time has come or the water owner is gone; an
  // inactive emitter makes no ripple.
  bool Step() override;
  // A drip source of the snapshot's copy of the water, when that water was
  // copied; the active flag is not consulted.
  void Export(LWScene& snapshot) override;
  // Nothing to draw: the water shows the ripples.
  void Draw(RenderContext* context) override {}

  int GetCell() const { return cell_; }
  const ControlRef& GetWaterOwner() const { return waterOwner_; }
  int GetWaterIndex() const { return waterIndex_; }
  float GetAmount() const { return amount_; }
  float GetInterval() const { return interval_; }
  float GetEndTime() const { return endTime_; }

 private:
  ControlRef waterOwner_;
  int waterIndex_ = -1;
  int cell_ = 0;
  float lastRippleTime_ = 0.0f;
  float interval_ = 0.0f;
  float amount_ = 0.0f;
  float endTime_ = 0.0f;
};

ControlCreator* GetCreatorWaterRippleEmitter();

// The index-th water surface of a scene object (ponds and streams: their
// one surface; accessories: the index-th of their water list; others: the
// surface their effect of that index stands for), or null.
Water* GetObjectWater(Object& object, int index);

// A ripple emitter on the cell of the owner's index-th water, living for
// the duration, attached to the scene's effects for the effect owner. Null
// when no emitter can be made.
WaterRippleEmitter* StartWaterRipple(int cell, const Object& waterOwner, int waterIndex,
                                     float amount, float rate, float duration,
                                     const Control* effectOwner);

// A ripple emitter on the water surface of the water owner under the
// point: ponds and streams on their surface, accessories on the first of
// their surfaces with a cell there; null for other objects, no owner, or a
// point outside the water.
WaterRippleEmitter* CreateWaterRipple(const Point3& point, float amount, float rate,
                                      Object* waterOwner, const Control* effectOwner);
