#include "render/environment/corona.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/scene.h"
#include "geometry/clipflags.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/random.h"
#include "render/device.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/edition.h"
#include "util/framevalues.h"

namespace {

// The pick of the occlusion ray: the ground and every object the (absent)
// filter accepts, as the walkthrough's own view kind. In the photo edition
// the ground-level surfaces (flagged 0x400), drawn over the photograph,
// take no part.
constexpr uint32_t kOcclusionPickFlags = PickContext::kFiltered | PickContext::kGround;
constexpr uint32_t kPhotoOcclusionPickFlags = PickContext::kFiltered;
constexpr int kOcclusionViewKind = 5;
// An occlusion test runs at most this often, and only after the eye moved.
constexpr float kTestInterval = 0.1f;
constexpr float kEyeMoveSquared = 1.0f;

bool ScenePickOcclusion(const Point3& eye, const Point3& corona, const ControlRef& owner,
                        float tolerance) {
  Scene* scene = GetScene();
  if (scene == nullptr) return true;
  PickContext pick;
  // Ground and paving below the light do not stop the search for something
  // in front of it; any other hit does.
  auto onHit = [](PickContext& context) {
    const uint32_t flags = context.hitObject ? context.hitObject->GetFlags() : 0u;
    if ((flags & (PickContext::kObjectGroundSurface | PickContext::kObjectPaving)) == 0) {
      context.flags |= PickContext::kFirstHit;
    }
  };
  const uint32_t flags = IsPhotoEdition() ? kPhotoOcclusionPickFlags : kOcclusionPickFlags;
  pick.Init(eye, corona, flags, nullptr, onHit, owner.GetObject(), kOcclusionViewKind);
  scene->Picking().PickObjects(pick);
  if (!pick.hasHit) return true;
  return pick.hitPoint.DistanceSquared(corona) < tolerance;
}

CoronaOcclusionTest gOcclusionTest = ScenePickOcclusion;

}  // namespace

GlowSettings& GetGlowSettings() {
  static GlowSettings settings;
  return settings;
}

CoronaOcclusionTest SetCoronaOcclusionTest(CoronaOcclusionTest test) {
  CoronaOcclusionTest previous = gOcclusionTest;
  gOcclusionTest = test ? test : ScenePickOcclusion;
  return previous;
}

Corona::Corona()
    : fadeStart_(0.0f), farDistance_(0.0f), nextTestTime_(GetElapsedTime() - kTestInterval) {}

Corona::Corona(const QString& textureName, const Point3& position, const Point3& direction,
               float innerAngle, float outerAngle, float size, float farDistance,
               const Point3& colour, const ControlRef& owner)
    : position_(position),
      direction_(direction),
      innerAngle_(innerAngle),
      outerAngle_(outerAngle),
      size_(size),
      colour_(colour),
      nextTestTime_(GetElapsedTime() - kTestInterval),
      owner_(owner) {
  SetTexture(textureName);
  SetFarDistance(farDistance);
}

Corona::~Corona() = default;

void Corona::SetTexture(const QString& name) {
  RenderServices* services = GetRenderServices();
  texture_ = services ? services->GetTexture(name) : nullptr;
}

void Corona::SetFarDistance(float farDistance) {
  farDistance_ = farDistance;
  fadeStart_ = farDistance < kNoFarDistance ? farDistance * 0.1f : farDistance;
}

bool Corona::OcclusionTestDue(const Point3& eye, float now) const {
  if (!(now - nextTestTime_ > kTestInterval)) return false;
  // The photo edition tests under a still camera too: a photo object drawn
  // through a camera of its own may come to cover the glow on screen.
  return IsPhotoEdition() || eye.DistanceSquared(lastTestEye_) > kEyeMoveSquared;
}

Point3 Corona::OcclusionTarget(RenderContext& context, const Point3& worldPosition) const {
  if (!IsPhotoEdition()) return worldPosition;
  // The point of the main view's world that lies where the glow shows on
  // screen: through the context's camera to the screen, and back through
  // the main view's (the context's own without a main view).
  const MainViewSource* mainView = GetMainView();
  const Matrix4& mainViewProjection =
      mainView ? mainView->Projection().viewProjection : context.GetViewProjection();
  Matrix4 inverseMain;
  if (!InvertMatrix(mainViewProjection, &inverseMain)) return worldPosition;
  Point3 seen;
  (context.WorldViewProjectionMatrix() * inverseMain).ProjectPoint(seen, position_);
  return seen;
}

void Corona::UpdateFade(const Point3& eye, const Point3& worldPosition) {
  const float now = GetElapsedTime();
  if (OcclusionTestDue(eye, now)) {
    visible_ = gOcclusionTest(eye, worldPosition, owner_, occlusionTolerance_);
    nextTestTime_ = now + Random(0.0f, kTestInterval);
    lastTestEye_ = eye;
  }
  const float step = GetFrameStep() * kFadeRate;
  if (visible_) {
    if (intensity_ < 1.0f) intensity_ = std::min(intensity_ + step, maxIntensity_);
  } else {
    intensity_ = std::max(intensity_ - step, 0.0f);
  }
}

float Corona::ViewFactor(const Point3& eye, const Point3& worldPosition,
                         const Point3& worldDirection) const {
  if (!(farDistance_ < kNoFarDistance)) return 1.0f;
  float factor = 1.0f;
  const float distance = (eye - worldPosition).Length();
  if (distance >= farDistance_) return 0.0f;
  if (distance > fadeStart_) {
    factor *= 1.0f - (distance - fadeStart_) / (farDistance_ - fadeStart_);
  }
  if (outerAngle_ > 0.0f) {
    Point3 axis = worldDirection;
    axis.Normalize();
    Point3 towardsEye = eye - worldPosition;
    towardsEye.Normalize();
    const float angle = std::acos(std::clamp(axis.Dot(towardsEye), -1.0f, 1.0f));
    if (angle >= outerAngle_) return 0.0f;
    if (angle > innerAngle_) {
      const float over = angle - innerAngle_;
      const float span = outerAngle_ - innerAngle_;
      factor *= 1.0f - (over * over) / (span * span);
    }
  }
  return factor;
}

void Corona::Draw(RenderContext& context) {
  if (context.PassKind() >= RenderContext::kPassReflection) return;
  if (!GetGlowSettings().coronas) return;
  const Matrix4& world = context.WorldMatrix();
  const Point3 worldPosition = TransformCoord(position_, world);
  const Point3& eye = context.EyePosition();
  UpdateFade(eye, OcclusionTarget(context, worldPosition));
  if (intensity_ <= 0.0f) return;
  const float factor = ViewFactor(eye, worldPosition, TransformNormal(direction_, world));
  const float intensity = intensity_ * factor;
  if (intensity > 0.0f) context.AddDeferred(new DeferredRenderCorona(*this, world, intensity));
}

void Corona::Render(RenderContext& context, float intensity) {
  Device* device = GetDevice();
  if (device == nullptr) return;
  const uint32_t colour = ColorToArgb(
      Color4(colour_.x * intensity, colour_.y * intensity, colour_.z * intensity, intensity));
  device->SetRenderKind(kRenderKind);
  device->BeginPass(0);
  context.DrawParticleSprite(position_, texture_.Get(), size_, size_, 0.0f, colour);
  device->EndPass();
}

DeferredRenderCorona::DeferredRenderCorona(Corona& corona, const Matrix4& world, float intensity)
    : corona_(corona), world_(world), intensity_(intensity) {
  depthKey = Corona::kDepthKey;
}

void DeferredRenderCorona::Draw(RenderContext& context) {
  context.PushMatrix(world_, true);
  corona_.Render(context, intensity_);
  context.PopMatrix();
}
