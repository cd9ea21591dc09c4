/*
 * Makes the edge effect's framebuffers, draws into them, reads them back, and runs the effect for
 * a frame. TerrainEdgeEffect::Draw builds a GlEdgeEffectTargets for the device, lends it the layer
 * drawer and hands control to EdgeEffectSurfaces, which is given those targets to work on. The
 * name of the depth buffer doubles as the sign that the targets exist, so binding, drawing and
 * reading do nothing before Create succeeds or after Release. Create and ReadTarget bind
 * framebuffers behind the device's back and therefore end by setting the device's own current
 * target again.
 */
#include "render/edgeeffecttargets.h"

#include <GL/glcorearb.h>

#include <QString>

#include "render/glcontext.h"
#include "render/gldevice.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/texture.h"

namespace {

const QSize kTargetSize(kEdgeTargetSide, kEdgeTargetSide);

// GL keeps an error flag until it is read, so the flags are drained for the next glGetError to
// report only what came after. It needs a current context.
void ClearGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace

GlEdgeEffectTargets::GlEdgeEffectTargets(HwDevice* device) : device_(device) {}

GlEdgeEffectTargets::~GlEdgeEffectTargets() { Release(); }

bool GlEdgeEffectTargets::MakeCurrent() const {
  return device_ != nullptr && device_->Context() != nullptr && device_->Context()->MakeCurrent();
}

// The index alone is not enough: 0 to 2 are in range even before Create or after Release, when the
// targets hold nothing.
bool GlEdgeEffectTargets::ValidTarget(int target) const {
  return target >= 0 && target < static_cast<int>(targets_.size()) && IsCreated();
}

bool GlEdgeEffectTargets::Create() {
  Release();
  if (!MakeCurrent()) return false;
  // The device's own probe says whether it can render at this size at all.
  if (device_->GetMaxRenderTargetSize(kEdgeTargetSide) < kEdgeTargetSide) return false;

  // An error left by earlier drawing would otherwise be taken for a failure to make the targets.
  ClearGlErrors();
  GLuint depth = 0;
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kEdgeTargetSide, kEdgeTargetSide);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // Must be set before the loop, since Attach reads it. It also makes IsCreated true, which the
  // Release at the end undoes on failure.
  depth_ = depth;
  bool ok = glGetError() == GL_NO_ERROR;

  for (size_t i = 0; ok && i < targets_.size(); ++i) {
    Target& target = targets_[i];
    target.texels = DeviceTexture::Create(kEdgeTargetSide, kEdgeTargetSide, 1, kFormatX8R8G8B8,
                                          kPoolDefault, kUsageRenderTarget);
    if (!target.texels) {
      ok = false;
      break;
    }
    target.texture = std::make_unique<Texture>(QStringLiteral("edge effect target %1").arg(i));
    target.texture->AttachD3DTexture(target.texels);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    target.fbo = fbo;
    ok = Attach(target);
  }
  // Catches errors raised in the loop that the framebuffer status checked by Attach does not show.
  if (glGetError() != GL_NO_ERROR) ok = false;
  // Attach left the last target's framebuffer bound, so the one the device believes current is
  // bound again.
  device_->SetCurrentTarget(device_->CurrentTarget(), device_->CurrentTargetSize());
  ClearGlErrors();
  if (!ok) Release();
  return ok;
}

bool GlEdgeEffectTargets::Attach(Target& target) {
  // A name of 0 means there is no GL texture to draw into, and the result below is then false.
  const GLuint colour = device_->Resources().Texture(target.texels.get());
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  return colour != 0 && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// GL names are deleted only if the context can be made current, but the fields are reset either
// way, so a second call finds nothing to delete.
void GlEdgeEffectTargets::Release() {
  const bool current = MakeCurrent();
  for (Target& target : targets_) {
    if (current && target.fbo != 0) {
      // A target still current goes back to the frame's first.
      if (device_->CurrentTarget() == target.fbo) RestoreFrameTargets();
      GLuint fbo = target.fbo;
      glDeleteFramebuffers(1, &fbo);
    }
    target = Target();
  }
  if (current && depth_ != 0) {
    GLuint depth = depth_;
    glDeleteRenderbuffers(1, &depth);
  }
  depth_ = 0;
  // A frame target saved earlier is forgotten, and a later RestoreFrameTargets does nothing.
  saved_ = false;
}

// There is one slot: a second save before a restore replaces the first.
void GlEdgeEffectTargets::SaveFrameTargets() {
  if (device_ == nullptr) return;
  savedFbo_ = device_->CurrentTarget();
  savedSize_ = device_->CurrentTargetSize();
  savedViewport_ = device_->GetViewportRect();
  saved_ = true;
}

void GlEdgeEffectTargets::RestoreFrameTargets() {
  if (!saved_) return;
  // Each save is restored at most once.
  saved_ = false;
  device_->SetCurrentTarget(savedFbo_, savedSize_);
  device_->SetViewport(savedViewport_);
}

void GlEdgeEffectTargets::Bind(int target, bool clear, uint32_t colour, bool clearDepth) {
  if (!ValidTarget(target) || !MakeCurrent()) return;
  Target& t = targets_[static_cast<size_t>(target)];
  Attach(t);
  device_->SetCurrentTarget(t.fbo, kTargetSize);
  device_->SetViewport(ScreenRect(0, 0, kEdgeTargetSide, kEdgeTargetSide));
  if (clear) device_->ClearCurrentTarget(true, colour, clearDepth);
}

void GlEdgeEffectTargets::DrawLayer(int layer, bool tiles) {
  if (layerDrawer_) layerDrawer_(layer, tiles);
}

void GlEdgeEffectTargets::DrawTexturedQuad(const EdgeQuad& quad, int sourceTarget, int kind) {
  if (!ValidTarget(sourceTarget)) return;
  const uint32_t cull = device_->GetCullMode();
  device_->SetCullMode(kCullNone);
  device_->SetRenderKind(kind);
  device_->SetTexture0(targets_[static_cast<size_t>(sourceTarget)].texture.get());
  const int passes = device_->GetPassCount();
  for (int pass = 0; pass < passes; ++pass) {
    device_->BeginPass(pass);
    device_->DrawFan28(quad.data(), static_cast<int>(quad.size()));
    device_->EndPass();
  }
  // The target may be drawn into next, and GL leaves sampling a texture that is also the bound
  // colour attachment undefined.
  device_->SetTexture0(nullptr);
  device_->SetCullMode(cull);
}

void GlEdgeEffectTargets::DrawQuad(const EdgeQuad& quad, int sourceTarget, int effect) {
  DrawTexturedQuad(quad, sourceTarget, EdgeEffectKind(effect));
}

void GlEdgeEffectTargets::DrawBlur(const EdgeQuad& quad, int sourceTarget, float offset) {
  // The offset is set before DrawTexturedQuad makes its own checks, so the device is tested here.
  if (device_ == nullptr) return;
  device_->SetUVOffset(offset, offset);
  DrawTexturedQuad(quad, sourceTarget, kEdgeBlurKind);
}

QImage GlEdgeEffectTargets::ReadTarget(int target) {
  if (!ValidTarget(target) || !MakeCurrent()) return QImage();
  Target& t = targets_[static_cast<size_t>(target)];
  Attach(t);
  QImage picture(kEdgeTargetSide, kEdgeTargetSide, QImage::Format_ARGB32);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  // With these settings a row is 1024 x 4 = 4096 bytes without gaps, the same as a row of the
  // picture, so the pixels go straight into it.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Row 0 is the top of every target; BGRA bytes are the picture's words.
  glReadPixels(0, 0, kEdgeTargetSide, kEdgeTargetSide, GL_BGRA, GL_UNSIGNED_BYTE, picture.bits());
  device_->SetCurrentTarget(device_->CurrentTarget(), device_->CurrentTargetSize());
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    // The X8 byte of the target carries no alpha, so it is forced to opaque.
    for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
  }
  return picture;
}

// ---- TerrainEdgeEffect.

TerrainEdgeEffect::TerrainEdgeEffect() = default;

TerrainEdgeEffect::~TerrainEdgeEffect() { Release(); }

bool TerrainEdgeEffect::Draw(const RenderContext& context, Device& device, bool settingOn,
                             int layer1Regions, int layer2Regions,
                             const GlEdgeEffectTargets::LayerDrawer& drawLayer) {
  auto* hw = dynamic_cast<HwDevice*>(&device);
  if (hw == nullptr || disabled_ || context.PassKind() != RenderContext::kPassView) return false;
  if (hw != device_) {
    // Another device: what was made on the last one goes first.
    surfaces_.reset();
    // The surfaces hold a plain pointer to the old targets, which is why they are dropped before
    // this line destroys those.
    targets_ = std::make_unique<GlEdgeEffectTargets>(hw);
    surfaces_ = std::make_unique<EdgeEffectSurfaces>(targets_.get());
    device_ = hw;
  }
  targets_->SetLayerDrawer(drawLayer);
  const bool ran =
      surfaces_->Render(EdgeEffectFrameOf(device, settingOn), layer1Regions > 0, layer2Regions > 0);
  // The drawer is lent for this one call; what it captured from the caller may not live longer.
  targets_->SetLayerDrawer(nullptr);
  // Kept here as well because surfaces_ is replaced with the device: once set, the effect stays
  // off for this object on any device.
  if (surfaces_->IsDisabled()) disabled_ = true;
  return ran;
}

void TerrainEdgeEffect::Release() {
  if (surfaces_) surfaces_->Release();
}

bool TerrainEdgeEffect::IsDisabled() const { return disabled_; }
