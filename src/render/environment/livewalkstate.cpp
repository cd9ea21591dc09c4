/*
 * Draws the scene into off-screen pictures that the water later reads, one seen through the
 * surface and one mirrored about it. For a surface, BuildClipPlanes comes first: it sizes the
 * targets to the viewport and notes the surface's screen rectangle. The two render calls then
 * share RenderPass, which limits its drawing to that rectangle plus a margin. A nonzero depth_ is
 * the sign that targets can be used, so without a depth buffer the passes give null. inPass_ keeps
 * water that is met during a pass from starting another one.
 */
#include "render/environment/livewalkstate.h"

#include <GL/glcorearb.h>

#include <QSize>
#include <QString>
#include <algorithm>
#include <cmath>

#include "render/environment/waterreflection.h"
#include "render/glcontext.h"
#include "render/gldevice.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/texture.h"

namespace {

// The sides of the targets.
constexpr int kMinTargetSide = 16;
// Each side is limited on its own, so a 2560 x 1440 viewport gets 2048 x 1440 targets. PassArea
// therefore scales x and y separately, and the pass takes its aspect from the context, not from
// the target.
constexpr int kMaxTargetSide = 2048;
// What a pass shows where the scene draws nothing: opaque mid grey.
constexpr uint32_t kPassClearColour = 0xFF7F7F7Fu;

// glGetError hands back one recorded error per call, so it is asked until none is left. A check
// made afterwards then reports just the calls that followed.
void ClearGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace

// The renderer registered before is remembered, so that the destructor can put it back.
LivewalkState::LivewalkState() { previousRenderer_ = SetWaterReflectionRenderer(this); }

LivewalkState::~LivewalkState() {
  ReleaseAll();
  // If another renderer has registered itself since, it stays in place.
  if (GetWaterReflectionRenderer() == this) SetWaterReflectionRenderer(previousRenderer_);
}

// Null both for a device of another kind and for one without a GL context, so callers have a
// single case to test.
HwDevice* LivewalkState::CurrentHwDevice() const {
  auto* device = dynamic_cast<HwDevice*>(GetDevice());
  if (device == nullptr || device->Context() == nullptr) return nullptr;
  return device;
}

// The caller says whether the GL context is current; if not, the framebuffer name is just
// forgotten. Assigning a fresh Target drops the wrapper and the texels together and zeroes fbo,
// which is what makes MakeTarget build the target again.
void LivewalkState::ReleaseTarget(Target& target, bool current) {
  if (current && target.fbo != 0) {
    GLuint fbo = target.fbo;
    glDeleteFramebuffers(1, &fbo);
  }
  target = Target();
}

void LivewalkState::ReleaseAll() {
  // A device that went away took its GL objects with it.
  const bool current = device_ != nullptr && device_ == CurrentHwDevice() &&
                       device_->Context()->MakeCurrent();
  ReleaseTarget(refraction_, current);
  ReleaseTarget(reflection_, current);
  if (current && depth_ != 0) {
    GLuint depth = depth_;
    glDeleteRenderbuffers(1, &depth);
  }
  depth_ = 0;
}

void LivewalkState::EnsureTargets(RenderContext& context) {
  const PixelViewport& viewport = context.DeviceViewport();
  const int width = std::clamp(viewport.width, kMinTargetSide, kMaxTargetSide);
  const int height = std::clamp(viewport.height, kMinTargetSide, kMaxTargetSide);
  HwDevice* device = CurrentHwDevice();
  if (device != device_) {
    // This must run while device_ still names the old device. ReleaseAll then sees that it is not
    // the current one and forgets the names, instead of deleting objects of the new context that
    // happen to have the same numbers.
    ReleaseAll();
    device_ = device;
  }
  if (width != targetWidth_ || height != targetHeight_) {
    ReleaseAll();
    targetWidth_ = width;
    targetHeight_ = height;
  }
  if (depth_ != 0 || device_ == nullptr || !device_->Context()->MakeCurrent()) return;
  // On this return, as on the other failures below, depth_ stays 0 and the next call tries again.
  if (device_->GetMaxRenderTargetSize(std::max(width, height)) < std::max(width, height)) return;
  // An error left over from earlier drawing would otherwise be taken for a failure of the storage
  // call.
  ClearGlErrors();
  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &depth);
    ClearGlErrors();
    return;
  }
  depth_ = depth;
}

// Leaves the target's framebuffer bound whether it succeeds or not, so the caller has to set the
// device's target afterwards.
bool LivewalkState::Attach(Target& target) {
  const GLuint colour = device_->Resources().Texture(target.texels.get());
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  return colour != 0 && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool LivewalkState::MakeTarget(Target& target, bool mirrored) {
  if (target.fbo != 0) return true;
  target.texels = DeviceTexture::Create(targetWidth_, targetHeight_, 1, kFormatX8R8G8B8,
                                        kPoolDefault, kUsageRenderTarget);
  if (!target.texels) {
    target = Target();
    return false;
  }
  target.texture = std::make_unique<Texture>(mirrored ? QStringLiteral("$WaterReflection")
                                                      : QStringLiteral("$WaterRefraction"));
  target.texture->AttachD3DTexture(target.texels);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  target.fbo = fbo;
  const bool ok = Attach(target);
  // Attach bound the new framebuffer without telling the device; giving the device its own current
  // target again restores the binding.
  device_->SetCurrentTarget(device_->CurrentTarget(), device_->CurrentTargetSize());
  ClearGlErrors();
  // RenderPass has already made the context current, hence the true.
  if (!ok) ReleaseTarget(target, true);
  return ok;
}

void LivewalkState::BuildClipPlanes(RenderContext& context, float level,
                                    const std::vector<Point3>& outline,
                                    std::vector<Plane>& planes) {
  planes.clear();
  // Forgotten before the early returns: without a rectangle PassArea answers the whole picture.
  hasWaterRect_ = false;
  if (inPass_) return;
  EnsureTargets(context);
  if (depth_ == 0) return;
  // Starts with a negative size, so a rectangle that is not filled in counts as none.
  ScreenRect rect(0, 0, -1, -1);
  BuildWaterClipPlanes(context, level, outline, fovDegrees_, planes, &rect);
  hasWaterRect_ = rect.Width() >= 0 && rect.Height() >= 0;
  if (hasWaterRect_) waterRect_ = rect;
}

// Example with viewport and target both 1000 x 500 at the origin: the margins are 82 and 42, so
// water at x 300 to 500 and y 100 to 200 gives x 218 to 582 and y 58 to 242. Mirrored, x becomes
// 418 to 782.
ScreenRect LivewalkState::PassArea(const RenderContext& context, bool mirrored) const {
  const ScreenRect whole(0, 0, targetWidth_, targetHeight_);
  const PixelViewport& viewport = context.DeviceViewport();
  if (!hasWaterRect_ || viewport.width <= 0 || viewport.height <= 0) return whole;
  // Viewport pixels to target pixels (the targets are at most 2048 wide).
  const double sx = static_cast<double>(targetWidth_) / viewport.width;
  const double sy = static_cast<double>(targetHeight_) / viewport.height;
  // The ripples shift where the pictures are read by up to this share of
  // their size (water.fxh: 0.02 + 0.06 at the fastest flow).
  constexpr double kRippleShift = 0.08;
  const double marginX = kRippleShift * targetWidth_ + 2.0;
  const double marginY = kRippleShift * targetHeight_ + 2.0;
  auto clampTo = [](double value, int32_t high) {
    return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(high)));
  };
  // Floor on the near edges and ceil on the far ones round outward, so partly covered pixels stay
  // in.
  int32_t left = clampTo(std::floor((waterRect_.left - viewport.x) * sx - marginX), targetWidth_);
  int32_t right = clampTo(std::ceil((waterRect_.right - viewport.x) * sx + marginX), targetWidth_);
  const int32_t top =
      clampTo(std::floor((waterRect_.top - viewport.y) * sy - marginY), targetHeight_);
  const int32_t bottom =
      clampTo(std::ceil((waterRect_.bottom - viewport.y) * sy + marginY), targetHeight_);
  if (mirrored) {
    const int32_t mirroredLeft = targetWidth_ - right;
    right = targetWidth_ - left;
    left = mirroredLeft;
  }
  return ScreenRect(left, top, right, bottom);
}

Texture* LivewalkState::RenderRefraction(RenderContext& context,
                                         const std::vector<Plane>& planes, float level) {
  return RenderPass(context, planes, false, level);
}

Texture* LivewalkState::RenderReflection(RenderContext& context,
                                         const std::vector<Plane>& planes, float level) {
  return RenderPass(context, planes, true, level);
}

Texture* LivewalkState::RenderPass(RenderContext& context, const std::vector<Plane>& planes,
                                   bool mirrored, float level) {
  if (depth_ == 0 || device_ == nullptr || inPass_ || !sceneRenderer_) return nullptr;
  if (device_ != CurrentHwDevice() || !device_->Context()->MakeCurrent()) return nullptr;
  // Kept before the target is made, so it is up to date even when the pass then fails.
  viewMatrix_ = context.ViewMatrix();
  Target& target = mirrored ? reflection_ : refraction_;
  if (!MakeTarget(target, mirrored)) return nullptr;

  // The pass's view and projection (mirrored left to right in the
  // reflection pass), and its clip planes: in clip space for the device,
  // which keeps the pass's side of the water plane and the water's screen
  // rectangle, and in the world for the pass's context, which culls whole
  // objects outside them.
  const Matrix4 passView =
      WaterPassView(context.ViewMatrix(), context.WorldViewMatrix(), mirrored, level);
  Matrix4 projection = context.ProjectionMatrix();
  if (mirrored) projection = MirroredXProjection(projection);
  std::vector<Plane> clipPlanes;
  WaterClipSpacePlanes(context, planes, mirrored, level, Device::kMaxClipPlanes, clipPlanes);
  if (mirrored) {
    // The mirrored projection negates clip-space x. Negating a as well keeps a * x unchanged for a
    // given point, so the same geometry is cut.
    for (Plane& plane : clipPlanes) plane.a = -plane.a;
  }
  const std::vector<Plane> cull = WaterCullPlanes(planes, context.WorldMatrix(), mirrored, level);

  // Into the target.
  const ScreenRect savedViewport = device_->GetViewportRect();
  const uint32_t savedFbo = device_->CurrentTarget();
  const QSize savedSize = device_->CurrentTargetSize();
  const ScreenRect area(0, 0, targetWidth_, targetHeight_);
  if (!Attach(target)) {
    device_->SetCurrentTarget(savedFbo, savedSize);
    ClearGlErrors();
    return nullptr;
  }
  device_->SetCurrentTarget(target.fbo, QSize(targetWidth_, targetHeight_));
  device_->SetViewport(area);
  device_->ClearCurrentTarget(true, kPassClearColour, true);
  device_->ClearRect(area, true);

  // Only the part the water reads is drawn (the rest keeps the clear).
  const ScreenRect drawn = PassArea(context, mirrored);
  const bool scissored = !(drawn == area);
  // The scissor is changed through GL directly, so its old state is read here and put back by hand
  // after the pass.
  const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
  GLint scissorBox[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
  if (scissored) {
    glEnable(GL_SCISSOR_TEST);
    // GL refuses negative sizes, hence the lower limit of 0.
    glScissor(drawn.left, drawn.top, std::max(drawn.Width(), 0), std::max(drawn.Height(), 0));
  }

  uint32_t planeMask = 0;
  for (size_t i = 0; i < clipPlanes.size(); ++i) {
    device_->SetClipPlane(static_cast<int>(i), clipPlanes[i]);
    // Bit i switches on plane i: three planes give the mask 7.
    planeMask |= 1u << i;
  }
  device_->SetRenderState(kRsClipPlaneEnable, planeMask);

  // While this is set, BuildClipPlanes returns no planes and RenderPass returns null, which ends
  // the recursion at one level.
  inPass_ = true;
  // With an empty area the scene is skipped, but the cleared picture is still returned.
  if (drawn.Width() > 0 && drawn.Height() > 0) {
    RenderContext pass(Camera(passView), projection, area, context.Aspect(),
                       mirrored ? kWaterReflectionPass : kWaterRefractionPass, &cull);
    pass.diagnosticFlags = context.diagnosticFlags;
    sceneRenderer_(pass);
    pass.FlushDeferred();
  }
  inPass_ = false;
  device_->SetRenderState(kRsClipPlaneEnable, 0);

  if (scissored) {
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissorWasOn) glDisable(GL_SCISSOR_TEST);
  }

  device_->SetCurrentTarget(savedFbo, savedSize);
  device_->SetViewport(savedViewport);
  // The pass drew with its own camera; the caller goes on drawing with this context, so its setup
  // is applied again.
  context.SetupCameraAndLights();
  return target.texture.get();
}
