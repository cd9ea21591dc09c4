#pragma once
// An effect that emits camera-facing textured sprites (spray, mist, smoke,
// sparks) from a point. Each particle moves under its start velocity and a
// constant acceleration, grows, spins, fades out over its life and plays
// the emitter's texture frames. Particle records are pooled: a dead one
// goes back to the free list and is reused, and the live count never
// exceeds the emitter's limit (at the limit the oldest gives way).
//
// Fountains, jumping jets and sprinklers switch emitting on and off
// (Effect::SetActive) and scale the start velocity, acceleration, sizes
// and opacity to their flow.

#include <vector>

#include "render/environment/effect.h"

class ControlCreator;

class ParticleEmitter : public Effect {
 public:
  static constexpr int kClassId = kClassParticleEmitter;

  struct Particle {
    Point3 position;
    Point3 velocity;
    Point3 acceleration;
    float angle = 0.0f;  // radians
    float spin = 0.0f;   // radians per second
    float size = 0.0f;
    float sizeVelocity = 0.0f;
    float alpha = 0.0f;
    float alphaVelocity = 0.0f;  // per second
    float deathTime = 0.0f;      // global seconds
    int frame = 0;
    float lastFrameTime = 0.0f;
  };

  ParticleEmitter(int id, uint32_t serial);
  ~ParticleEmitter() override;

  int GetClassId() const override { return kClassId; }

  // Reads "Pos", "Vel", "Accel", "MaxDeltaH", "MaxDeltaP", "MinSize",
  // "MaxSize", "MinSizeVel", "MaxSizeVel", "MinAngleVel", "MaxAngleVel",
  // "MinLife", "MaxLife", "ParticlesSec", "TexAnimFps", "MaxParticles",
  // "Texture" and "Alpha"; the position is offset by the placement, the
  // velocity multiplied component by component with the direction; loads
  // the texture frames.
  void Setup(const EffectDefinition& definition, const Point3& position,
             const Point3& direction) override;

  // When active: an LWParticleEmitter copy (without particles) into the
  // snapshot's emitters.
  void Export(LWScene& snapshot) override;
  // Updates the live particles (the dead go back to the pool), then, when
  // active and due, births one particle. Always true.
  bool Step() override;
  // Queues the particles for drawing in the main view pass (not in the
  // water or shadow passes, not while the device draws greyed).
  void Draw(RenderContext* context) override;
  // Draws every live particle, oldest first, as one sprite pass (kind 63).
  void Render(RenderContext& context);

  // The fields owners scale.
  const Point3& GetPosition() const { return position_; }
  void SetPosition(const Point3& position) { position_ = position; }
  const Point3& GetVelocity() const { return velocity_; }
  void SetVelocity(const Point3& velocity) { velocity_ = velocity; }
  const Point3& GetAcceleration() const { return acceleration_; }
  void SetAcceleration(const Point3& acceleration) { acceleration_ = acceleration; }
  float GetMinSize() const { return minSize_; }
  float GetMaxSize() const { return maxSize_; }
  void SetSizes(float minSize, float maxSize) { minSize_ = minSize, maxSize_ = maxSize; }
  float GetMinSizeVelocity() const { return minSizeVelocity_; }
  float GetMaxSizeVelocity() const { return maxSizeVelocity_; }
  void SetSizeVelocities(float minVelocity, float maxVelocity) {
    minSizeVelocity_ = minVelocity, maxSizeVelocity_ = maxVelocity;
  }
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }

  // The spread of the start direction (radians) about the vertical and
  // horizontal axes.
  float GetMaxHeadingDeviation() const { return maxHeading_; }
  float GetMaxPitchDeviation() const { return maxPitch_; }
  float GetSpawnInterval() const { return spawnInterval_; }
  float GetFrameInterval() const { return frameInterval_; }
  int GetMaxParticles() const { return maxParticles_; }
  int GetFrameCount() const { return static_cast<int>(frames_.size()); }

  const std::vector<Particle*>& LiveParticles() const { return live_; }
  int FreeCount() const { return static_cast<int>(free_.size()); }

 private:
  friend class LWParticleEmitter;  // the snapshot's copy fills these fields

  void UpdateParticle(Particle& particle, float time, float step) const;
  void Birth(float time);

  Point3 position_;
  Point3 velocity_;
  Point3 acceleration_;
  float maxHeading_ = 0.0f;
  float maxPitch_ = 0.0f;
  float minSize_ = 0.0f;
  float maxSize_ = 0.0f;
  float minSizeVelocity_ = 0.0f;
  float maxSizeVelocity_ = 0.0f;
  float minSpin_ = 0.0f;
  float maxSpin_ = 0.0f;
  float minLife_ = 0.0f;
  float maxLife_ = 0.0f;
  std::vector<ResRef<Texture>> frames_;
  std::vector<Particle*> free_;  // owned
  std::vector<Particle*> live_;  // owned, oldest first
  int maxParticles_ = 0;
  float spawnInterval_ = 0.0f;
  float lastSpawnTime_ = 0.0f;
  float frameInterval_ = 0.0f;
  float alpha_ = 1.0f;
  QString textureName_;
};

ControlCreator* GetCreatorParticleEmitter();
