/*
 * Carries fires, particle emitters, light glows and water drips into a walkthrough snapshot and
 * back out of its stream. A live effect's Export builds a copy, fills it through CopyFrom and
 * hands it to the LWScene; Write later puts the copy's fields into a fixed-size record. Read takes
 * the fields back in the order Write put them, so the two must change together. The Read methods
 * return false at the end of the stream but true for a record that fails its check, which lets the
 * caller go on to the next record.
 */
#include "render/environment/effectcopies.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "geometry/random.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lwscene.h"
#include "render/environment/lwscenerecord.h"
#include "render/environment/watercopies.h"
#include "render/environment/waterrippleemitter.h"
#include "render/texture.h"
#include "util/framevalues.h"

namespace {

// Asks the current control table for a T by class id and compares the id that came back before
// casting, since the table hands out plain Control pointers. Null means no table, no control or
// one of another class, so callers test the result.
template <class T>
T* NewControl() {
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(T::kClassId) : nullptr;
  return control && control->GetClassId() == T::kClassId ? static_cast<T*>(control) : nullptr;
}

}  // namespace

// ---- Fire.

LWFireEffect::LWFireEffect(int id, uint32_t serial) : FireEffect(id, serial) {}
LWFireEffect::~LWFireEffect() = default;

// Reaches the private fields of a plain FireEffect through the friend declaration in that class.
// The frame references are copied along, so an export loads no texture.
void LWFireEffect::CopyFrom(const FireEffect& fire) {
  SetActive(fire.IsActive());
  position_ = fire.position_;
  width_ = fire.width_;
  height_ = fire.height_;
  alpha_ = fire.alpha_;
  facing_ = fire.facing_;
  frameInterval_ = fire.frameInterval_;
  frames_ = fire.frames_;
  textureName_ = fire.textureName_;
}

bool LWFireEffect::Write(DataStream& stream, const Point3& offset) const {
  lwrecord::Writer w(kMagic, kRecordSize);
  // The offset goes into the record alone; the copy keeps its own position.
  w.P3(position_ + offset);
  w.F32(width_);
  w.F32(height_);
  w.F32(alpha_);
  w.I32(facing_ ? 1 : 0);
  w.F32(frameInterval_);
  w.Name(textureName_);
  w.Zeros(2);
  return w.WriteTo(stream);
}

bool LWFireEffect::Read(DataStream& stream) {
  const lwrecord::FixedRecord record(stream, kMagic, kRecordSize);
  if (record.Ended()) return false;
  if (!record.Valid()) return true;
  lwrecord::Reader r = record.Body();
  position_ = r.P3();
  width_ = r.F32();
  height_ = r.F32();
  alpha_ = r.F32();
  facing_ = r.I32() != 0;
  frameInterval_ = r.F32();
  textureName_ = r.Name();
  // Back to the first frame before the list changes: FireEffect::Render indexes frames_ with this
  // value, and an index left from a longer list would run past the end.
  currentFrame_ = 0;
  LoadTextureFrames(textureName_, frames_);
  return true;
}

void FireEffect::Export(LWScene& snapshot) {
  if (!IsActive()) return;
  if (LWFireEffect* copy = NewControl<LWFireEffect>()) {
    copy->CopyFrom(*this);
    snapshot.AddFireEffect(copy);
  }
  // The light is exported separately, even when no fire copy could be made.
  if (LightEffect* light = GetLight()) light->Export(snapshot);
}

// ---- Particle emitter.

LWParticleEmitter::LWParticleEmitter(int id, uint32_t serial) : ParticleEmitter(id, serial) {}
LWParticleEmitter::~LWParticleEmitter() = default;

void LWParticleEmitter::CopyFrom(const ParticleEmitter& e) {
  SetActive(e.IsActive());
  position_ = e.position_;
  velocity_ = e.velocity_;
  acceleration_ = e.acceleration_;
  maxHeading_ = e.maxHeading_;
  maxPitch_ = e.maxPitch_;
  minSize_ = e.minSize_;
  maxSize_ = e.maxSize_;
  minSizeVelocity_ = e.minSizeVelocity_;
  maxSizeVelocity_ = e.maxSizeVelocity_;
  minSpin_ = e.minSpin_;
  maxSpin_ = e.maxSpin_;
  minLife_ = e.minLife_;
  maxLife_ = e.maxLife_;
  frames_ = e.frames_;
  maxParticles_ = e.maxParticles_;
  spawnInterval_ = e.spawnInterval_;
  lastSpawnTime_ = e.lastSpawnTime_;
  frameInterval_ = e.frameInterval_;
  alpha_ = e.alpha_;
  textureName_ = e.textureName_;
}

bool LWParticleEmitter::Write(DataStream& stream, const Point3& offset) const {
  lwrecord::Writer w(kMagic, kRecordSize);
  w.P3(position_ + offset);
  w.P3(velocity_);
  w.P3(acceleration_);
  w.F32(maxHeading_);
  w.F32(maxPitch_);
  w.F32(minSize_);
  w.F32(maxSize_);
  w.F32(minSizeVelocity_);
  w.F32(maxSizeVelocity_);
  w.F32(minSpin_);
  w.F32(maxSpin_);
  w.F32(minLife_);
  w.F32(maxLife_);
  w.I32(maxParticles_);
  w.F32(spawnInterval_);
  w.F32(frameInterval_);
  w.F32(alpha_);
  w.Name(textureName_);
  w.Zeros(2);
  return w.WriteTo(stream);
}

bool LWParticleEmitter::Read(DataStream& stream) {
  const lwrecord::FixedRecord record(stream, kMagic, kRecordSize);
  if (record.Ended()) return false;
  if (!record.Valid()) return true;
  lwrecord::Reader r = record.Body();
  position_ = r.P3();
  velocity_ = r.P3();
  acceleration_ = r.P3();
  maxHeading_ = r.F32();
  maxPitch_ = r.F32();
  minSize_ = r.F32();
  maxSize_ = r.F32();
  minSizeVelocity_ = r.F32();
  maxSizeVelocity_ = r.F32();
  minSpin_ = r.F32();
  maxSpin_ = r.F32();
  minLife_ = r.F32();
  maxLife_ = r.F32();
  maxParticles_ = r.I32();
  spawnInterval_ = r.F32();
  frameInterval_ = r.F32();
  alpha_ = r.F32();
  textureName_ = r.Name();
  // The record holds no spawn time, so one is set from the present clock. The random part keeps
  // emitters read together from spawning in step: at time 50 with a draw of 0.3, the last birth
  // counts as 49.7.
  lastSpawnTime_ = GetElapsedTime() - Random(0.0f, 1.0f);
  LoadTextureFrames(textureName_, frames_);
  return true;
}

void ParticleEmitter::Export(LWScene& snapshot) {
  if (!IsActive()) return;
  if (LWParticleEmitter* copy = NewControl<LWParticleEmitter>()) {
    copy->CopyFrom(*this);
    snapshot.AddParticleEmitter(copy);
  }
}

ControlCreator* GetCreatorLWFireEffect() {
  // Built on the first call and kept until the program ends, so later calls return the same
  // pointer.
  static ClassCreator<LWFireEffect> creator;
  return &creator;
}

ControlCreator* GetCreatorLWParticleEmitter() {
  static ClassCreator<LWParticleEmitter> creator;
  return &creator;
}

// ---- Glow.

LWCorona::LWCorona() = default;
LWCorona::~LWCorona() = default;

void LWCorona::CopyFrom(const Corona& c) {
  texture_ = c.texture_;
  position_ = c.position_;
  direction_ = c.direction_;
  innerAngle_ = c.innerAngle_;
  outerAngle_ = c.outerAngle_;
  size_ = c.size_;
  fadeStart_ = c.fadeStart_;
  farDistance_ = c.farDistance_;
  occlusionTolerance_ = c.occlusionTolerance_;
  colour_ = c.colour_;
  maxIntensity_ = c.maxIntensity_;
  // Write looks up this owner to work out the occlusion tolerance.
  owner_ = c.owner_;
}

bool LWCorona::Write(DataStream& stream, const Point3& offset) const {
  float tolerance = occlusionTolerance_;
  // With a living owner and a valid box the tolerance is derived afresh. For a glow at x 0, z 0
  // and a box from -3 to 3 in x and -4 to 4 in z, the largest squared distance is 9 + 16 = 25, so
  // 16 + 25 = 41 is written. Four corners are enough, as no point of a rectangle lies farther off
  // than its farthest corner.
  if (Object* owner = owner_.GetObject()) {
    const BoundingBox box = owner->GetBounds();
    if (box.IsValid()) {
      float largest = 0.0f;
      for (const float x : {box.min.x, box.max.x}) {
        for (const float z : {box.min.z, box.max.z}) {
          // Measured from the position without the offset, because the owner's box is not moved by
          // it either.
          const float dx = x - position_.x;
          const float dz = z - position_.z;
          largest = std::max(largest, dx * dx + dz * dz);
        }
      }
      tolerance = kOcclusionTolerance + largest;
    }
  }
  lwrecord::Writer w(kMagic, kRecordSize);
  w.P3(position_ + offset);
  w.P3(direction_);
  w.F32(innerAngle_);
  w.F32(outerAngle_);
  w.F32(size_);
  w.F32(fadeStart_);
  w.F32(farDistance_);
  w.P3(colour_);
  w.F32(maxIntensity_);
  w.F32(tolerance);
  w.Name(texture_.Get() ? texture_->GetName() : QString());
  w.Zeros(2);
  return w.WriteTo(stream);
}

bool LWCorona::Read(DataStream& stream) {
  const lwrecord::FixedRecord record(stream, kMagic, kRecordSize);
  if (record.Ended()) return false;
  if (!record.Valid()) return true;
  lwrecord::Reader r = record.Body();
  position_ = r.P3();
  direction_ = r.P3();
  innerAngle_ = r.F32();
  outerAngle_ = r.F32();
  r.Skip(12);  // size, fade start, far distance: the copy's own below
  colour_ = r.P3();
  r.Skip(4);  // maximum intensity
  occlusionTolerance_ = r.F32();
  const QString name = r.Name();
  // Write stores an empty name for a glow without a texture; the texture this copy already has
  // then stays.
  if (!name.isEmpty()) SetTexture(name);
  size_ = kReadSize;
  fadeStart_ = kReadFadeStart;
  farDistance_ = kReadFarDistance;
  maxIntensity_ = kReadMaxIntensity;
  return true;
}

void LightEffect::Export(LWScene& snapshot) {
  const Corona* corona = GetCorona();
  if (!corona) return;
  auto copy = std::make_unique<LWCorona>();
  copy->CopyFrom(*corona);
  // The glow is a plain heap object, not made by the control table; release gives the pointer up
  // to the snapshot.
  snapshot.AddCorona(copy.release());
}

// ---- Drip source.

WaterDripper::WaterDripper() : lastDropTime(GetElapsedTime() - Random(0.0f, 0.5f)) {}

// Takes no offset, because a dripper names its place by water index and cell. The 28 bytes are a
// 12-byte header and four 4-byte values; the drop clock is left out and started anew by Read.
bool WaterDripper::Write(DataStream& stream) const {
  lwrecord::Writer w(kMagic, kRecordSize);
  w.I32(waterIndex);
  w.I32(cell);
  w.F32(interval);
  w.F32(amount);
  return w.WriteTo(stream);
}

bool WaterDripper::Read(DataStream& stream) {
  const lwrecord::FixedRecord record(stream, kMagic, kRecordSize);
  if (record.Ended()) return false;
  if (!record.Valid()) return true;
  lwrecord::Reader r = record.Body();
  waterIndex = r.I32();
  cell = r.I32();
  interval = r.F32();
  amount = r.F32();
  lastDropTime = GetElapsedTime() - Random(0.0f, 0.5f);
  return true;
}

void WaterDripper::Update(const std::vector<LWWater*>& waters) {
  // Also catches the -1 of a dripper that names no water.
  if (waterIndex < 0 || waterIndex >= static_cast<int>(waters.size())) return;
  const float now = GetElapsedTime();
  if (now - lastDropTime < interval) return;
  if (LWWater* water = waters[static_cast<size_t>(waterIndex)]) water->Disturb(cell, amount);
  // Counts from now, not from when the drop was due, so a long gap gives one drop and no burst.
  // With interval 2 and a last drop at 10, a call at 17 drops once and the next is due at 19. A
  // null water still restarts the clock.
  lastDropTime = now;
}

void WaterRippleEmitter::Export(LWScene& snapshot) {
  Object* owner = GetWaterOwner().GetObject();
  if (!owner) return;
  // The amount is passed before the interval, the reverse of their order in WaterDripper.
  if (Water* water = GetObjectWater(*owner, GetWaterIndex()))
    snapshot.AddDripper(water, GetCell(), GetAmount(), GetInterval());
}
