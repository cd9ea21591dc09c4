#pragma once
// The copies of running effects that a walkthrough snapshot carries: fires,
// particle emitters, light glows and water drip sources. Each copy is made
// from its live effect during the export, written as a fixed-size record
// (magic, version 100, size, then its fields; positions moved by the
// snapshot's offset) and re-created from that record by the snapshot
// reader. A record of the wrong kind leaves its copy as constructed: such a
// fire has no frames and draws nothing, such an emitter has no particle
// limit and emits nothing, such a dripper names no water.

#include <cstdint>
#include <vector>

#include "render/environment/corona.h"
#include "render/environment/fireeffect.h"
#include "render/environment/particleemitter.h"

class ControlCreator;
class DataStream;
class LWWater;

class LWFireEffect : public FireEffect {
 public:
  static constexpr int kClassId = kClassLWFireEffect;
  static constexpr uint32_t kMagic = 0xA984867Fu;
  static constexpr uint32_t kRecordSize = 556;

  LWFireEffect(int id, uint32_t serial);
  ~LWFireEffect() override;
  int GetClassId() const override { return kClassId; }

  // The active flag, position, size, alpha, facing, frame interval, frames
  // and texture name; not the light, its intensity, the phase or the
  // flip-book's clock.
  void CopyFrom(const FireEffect& fire);
  // True when the stream took the whole record.
  bool Write(DataStream& stream, const Point3& offset) const;
  // Reads one record; false when the stream ended before it. A record of
  // another kind changes nothing.
  bool Read(DataStream& stream);
};

class LWParticleEmitter : public ParticleEmitter {
 public:
  static constexpr int kClassId = kClassLWParticleEmitter;
  static constexpr uint32_t kMagic = 0xA98B3458u;
  static constexpr uint32_t kRecordSize = 616;

  LWParticleEmitter(int id, uint32_t serial);
  ~LWParticleEmitter() override;
  int GetClassId() const override { return kClassId; }

  // Everything but the live and free particles.
  void CopyFrom(const ParticleEmitter& emitter);
  bool Write(DataStream& stream, const Point3& offset) const;
  // Every field of the record; the next birth comes within a second, the
  // frames are loaded again from the texture name.
  bool Read(DataStream& stream);
};

ControlCreator* GetCreatorLWFireEffect();
ControlCreator* GetCreatorLWParticleEmitter();

class LWCorona : public Corona {
 public:
  static constexpr uint32_t kMagic = 0xD874F451u;
  static constexpr uint32_t kRecordSize = 588;
  // What a read glow always gets, whatever its record holds.
  static constexpr float kReadSize = 20.0f;
  static constexpr float kReadFadeStart = 10.0f;
  static constexpr float kReadFarDistance = 1000.0f;
  static constexpr float kReadMaxIntensity = 0.2f;

  LWCorona();
  ~LWCorona() override;

  // The texture, position, direction, angles, size, fade start, far
  // distance, occlusion tolerance, colour, maximum intensity and owner.
  void CopyFrom(const Corona& corona);
  // The occlusion tolerance written is the glow's own, unless its owner is
  // still a scene object: then 16 + the largest squared horizontal
  // distance from the glow to the corners of the owner's box, so that the
  // owner's own fitting never hides the glow over the photograph.
  bool Write(DataStream& stream, const Point3& offset) const;
  bool Read(DataStream& stream);

  float GetOcclusionTolerance() const { return occlusionTolerance_; }
  void SetOcclusionTolerance(float value) { occlusionTolerance_ = value; }
};

// A water drip source of the snapshot: it disturbs one cell of one of the
// snapshot's water copies at a fixed interval.
struct WaterDripper {
  static constexpr uint32_t kMagic = 0xF9054837u;
  static constexpr uint32_t kRecordSize = 28;

  // No water, cell 0, the first drop due within half a second.
  WaterDripper();

  bool Write(DataStream& stream) const;
  // A read dripper starts with a fresh drop clock.
  bool Read(DataStream& stream);
  // When the interval has passed since the last drop: disturbs the cell of
  // the water copy at the index (nothing for an index outside the list).
  void Update(const std::vector<LWWater*>& waters);

  int32_t waterIndex = -1;
  int32_t cell = 0;
  float lastDropTime = 0.0f;
  float interval = 0.0f;
  float amount = 0.0f;
};
