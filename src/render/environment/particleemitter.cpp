#include "render/environment/particleemitter.h"

#include <algorithm>
#include <cmath>

#include "core/creator.h"
#include "core/textkv.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "render/device.h"
#include "render/rendercontext.h"
#include "render/texture.h"
#include "util/framevalues.h"

namespace {

// The render kind of sprites in the scene (data\shader\sprite3d.fx).
constexpr int kSpriteKind = 63;
// "ParticlesSec" below this gives one particle every 100 seconds.
constexpr float kMinParticlesPerSecond = 0.01f;
// A frame interval that never comes: no animation.
constexpr float kNoAnimation = 9999999.0f;
// A new particle starts up to this many seconds along its path, as if born
// a little earlier, so that a burst does not start from one point.
constexpr float kBirthSpread = 0.05f;

// Draws an emitter's particles later, in depth order with the other
// transparent things, under the world matrix it was queued with.
class DeferredRenderParticleEmitter final : public DeferredRender {
 public:
  DeferredRenderParticleEmitter(ParticleEmitter& emitter, const Matrix4& world)
      : emitter_(emitter), world_(world) {}
  void Draw(RenderContext& context) override {
    context.PushMatrix(world_, true);
    emitter_.Render(context);
    context.PopMatrix();
  }

 private:
  ParticleEmitter& emitter_;
  Matrix4 world_;
};

}  // namespace

ParticleEmitter::ParticleEmitter(int id, uint32_t serial) : Effect(id, serial) {}

ParticleEmitter::~ParticleEmitter() {
  for (Particle* particle : free_) delete particle;
  for (Particle* particle : live_) delete particle;
}

void ParticleEmitter::Setup(const EffectDefinition& definition, const Point3& position,
                            const Point3& direction) {
  definition.GetPoint3("Pos", position_, Point3());
  definition.GetPoint3("Vel", velocity_, Point3());
  definition.GetPoint3("Accel", acceleration_, Point3());
  definition.GetAngle("MaxDeltaH", maxHeading_, 0.0f);
  definition.GetAngle("MaxDeltaP", maxPitch_, 0.0f);
  definition.GetFloat("MinSize", minSize_, 0.0f);
  definition.GetFloat("MaxSize", maxSize_, 0.0f);
  definition.GetFloat("MinSizeVel", minSizeVelocity_, 0.0f);
  definition.GetFloat("MaxSizeVel", maxSizeVelocity_, 0.0f);
  definition.GetAngle("MinAngleVel", minSpin_, 0.0f);
  definition.GetAngle("MaxAngleVel", maxSpin_, 0.0f);
  definition.GetFloat("MinLife", minLife_, 0.0f);
  definition.GetFloat("MaxLife", maxLife_, 0.0f);
  float perSecond = 0.0f;
  definition.GetFloat("ParticlesSec", perSecond, 0.0f);
  float fps = 0.0f;
  definition.GetFloat("TexAnimFps", fps, 0.0f);
  definition.GetInt("MaxParticles", maxParticles_, 0);
  definition.Lookup("Texture", textureName_, QString());
  definition.GetFloat("Alpha", alpha_, 1.0f);

  position_ = position_ + position;
  velocity_ = Point3(velocity_.x * direction.x, velocity_.y * direction.y,
                     velocity_.z * direction.z);
  // NaN fails every comparison: such a rate takes the floor too.
  spawnInterval_ = 1.0f / (perSecond > kMinParticlesPerSecond ? perSecond : kMinParticlesPerSecond);
  if (fps > 1.0f)
    frameInterval_ = 1.0f / fps;
  else if (fps > 0.00001f)
    frameInterval_ = 1.0f;
  else
    frameInterval_ = kNoAnimation;
  lastSpawnTime_ = GetElapsedTime() - Random(0.0f, 1.0f);
  LoadTextureFrames(textureName_, frames_);
}

void ParticleEmitter::UpdateParticle(Particle& p, float time, float step) const {
  p.velocity = p.velocity + p.acceleration * step;
  p.angle += p.spin * step;
  p.size = std::max(p.size + p.sizeVelocity * step, 0.0f);
  p.alpha = std::clamp(p.alpha + p.alphaVelocity * step, 0.0f, 1.0f);
  p.position = p.position + p.velocity * step;
  if (!frames_.empty() && time - p.lastFrameTime >= frameInterval_) {
    p.lastFrameTime = time;
    p.frame = (p.frame + 1) % static_cast<int>(frames_.size());
  }
}

bool ParticleEmitter::Step() {
  const float time = GetElapsedTime();
  const float step = GetFrameStep();
  size_t i = 0;
  while (i < live_.size()) {
    Particle* particle = live_[i];
    if (time > particle->deathTime) {
      free_.push_back(particle);
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    UpdateParticle(*particle, time, step);
    ++i;
  }
  if (!IsActive()) return true;
  if (time - lastSpawnTime_ < spawnInterval_) return true;
  Birth(time);
  return true;
}

void ParticleEmitter::Birth(float time) {
  if (free_.empty()) {
    if (static_cast<int>(live_.size()) < maxParticles_) {
      // One record at a time: the limit comes from a file and may be huge.
      free_.push_back(new Particle());
    } else if (!live_.empty()) {
      // At the limit the oldest particle gives way to the new one.
      free_.push_back(live_.front());
      live_.erase(live_.begin());
    } else {
      // No limit to work within (MaxParticles 0 or below): nothing is born.
      lastSpawnTime_ = time;
      return;
    }
  }
  Particle* p = free_.front();
  free_.erase(free_.begin());
  live_.push_back(p);

  const float life = Random(minLife_, maxLife_);
  // The spreads are held in radians already.
  Point3 direction;
  PerturbDirection(direction, velocity_, maxHeading_, maxPitch_);
  p->size = Random(minSize_, maxSize_);
  p->sizeVelocity = Random(minSizeVelocity_, maxSizeVelocity_);
  p->alpha = 1.0f;
  // A particle without a life span dies at the next step; it must not fade
  // by an infinite rate.
  p->alphaVelocity = life > 0.00001f ? -1.0f / life : 0.0f;
  p->spin = Random(minSpin_, maxSpin_);
  p->angle = p->spin > 0.0f ? Random(0.0f, 360.0f) : 0.0f;
  p->velocity = direction;
  p->position = position_ + direction * Random(0.0f, kBirthSpread);
  p->acceleration = acceleration_;
  p->deathTime = time + life;
  p->frame = 0;
  p->lastFrameTime = 0.0f;
  lastSpawnTime_ = time;
}

void ParticleEmitter::Draw(RenderContext* context) {
  if (!context || live_.empty() || context->PassKind() != RenderContext::kPassView) return;
  Device* device = GetDevice();
  if (!device || device->GetGreyFlag()) return;
  const Point3 where = TransformCoord(position_, context->WorldMatrix());
  auto* entry = new DeferredRenderParticleEmitter(*this, context->WorldMatrix());
  entry->depthKey = context->EyePosition().Distance(where);
  entry->greyFlag = device->GetGreyFlag();
  context->AddDeferred(entry);
}

void ParticleEmitter::Render(RenderContext& context) {
  Device* device = GetDevice();
  if (!device) return;
  device->SetRenderKind(kSpriteKind);
  device->BeginPass(0);
  for (const Particle* p : live_) {
    Texture* texture = nullptr;
    if (!frames_.empty())
      texture = frames_[static_cast<size_t>(p->frame) % frames_.size()].Get();
    const float half = p->size * 0.5f;
    context.DrawParticleSprite(p->position, texture, half, half, p->angle,
                               ColorToArgb(Color4(1.0f, 1.0f, 1.0f, p->alpha * alpha_)));
  }
  device->EndPass();
}

ControlCreator* GetCreatorParticleEmitter() {
  static ClassCreator<ParticleEmitter> creator;
  return &creator;
}
