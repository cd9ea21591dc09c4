/*
 * Runs the pass that turns the regions' edge layers into a soft band over the frame. Render checks
 * the frame's facts, makes the surfaces on first need, then drives the targets in a fixed order:
 * draw the layers, combine them, blur twice, restore the frame's targets, overlay.
 * EdgeEffectSurfaces carries two flags between frames, one for surfaces that exist and one for an
 * effect that is disabled, while the quad helpers supply the shifted geometry.
 */
#include "render/terrainedge.h"

#include <QString>

#include "render/device.h"
#include "util/appservices.h"

namespace {
// The targets as EdgeEffectTargets numbers them.
constexpr int kCompositeTarget = 0;
constexpr int kLayer1Target = 1;
constexpr int kLayer2Target = 2;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

EdgeQuad MakeEdgeQuad(float dx, float dy) {
  EdgeQuad quad;
  // Fan order: top left, top right, bottom right, bottom left.
  const float xs[4] = {-1, 1, 1, -1};
  const float ys[4] = {1, 1, -1, -1};
  const float us[4] = {0, 1, 1, 0};
  const float vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i] + dx;
    quad[i].y = ys[i] + dy;
    quad[i].u = us[i];
    quad[i].v = vs[i];
  }
  return quad;
}

EdgeQuad EdgeQuadForTargets() {
  // Clip space is 2 units across 1024 texels, so half a texel is 1/1024: the left edge lands near
  // -1.00098 and the top near 1.00098.
  return MakeEdgeQuad(-1.0f / kEdgeTargetSide, 1.0f / kEdgeTargetSide);
}

EdgeQuad EdgeQuadForViewport(int width, int height) {
  // A zero or negative size counts as 1, which keeps the divisions below finite.
  const float w = width > 0 ? static_cast<float>(width) : 1.0f;
  const float h = height > 0 ? static_cast<float>(height) : 1.0f;
  return MakeEdgeQuad(-1.0f / w, 1.0f / h);
}

EdgeEffectFrame EdgeEffectFrameOf(const Device& device, bool settingOn) {
  EdgeEffectFrame frame;
  frame.lowEndDevice = device.IsLowEnd();
  frame.planView = device.Settings().cameraMode == 0;
  frame.settingOn = settingOn;
  frame.capabilityLevel = device.QualityLevel();
  const ScreenRect viewport = device.GetViewportRect();
  frame.viewportWidth = viewport.Width();
  frame.viewportHeight = viewport.Height();
  return frame;
}

EdgeEffectTargets::~EdgeEffectTargets() = default;

EdgeEffectSurfaces::EdgeEffectSurfaces(EdgeEffectTargets* targets) : targets_(targets) {}

EdgeEffectSurfaces::~EdgeEffectSurfaces() { Release(); }

bool EdgeEffectSurfaces::Create() {
  Release();
  if (targets_ != nullptr && targets_->Create()) {
    created_ = true;
    return true;
  }
  Release();
  disabled_ = true;
  return false;
}

void EdgeEffectSurfaces::Release() {
  // The flag limits the call to surfaces that were made, so a repeated release does nothing.
  if (created_ && targets_ != nullptr) targets_->Release();
  created_ = false;
}

bool EdgeEffectSurfaces::Render(const EdgeEffectFrame& frame, bool layer1, bool layer2) {
  const bool effectsOn = frame.capabilityLevel > 1 && frame.settingOn;
  if (disabled_ || frame.lowEndDevice || frame.planView || !effectsOn) {
    Release();
    return false;
  }
  // The surfaces are kept here for a later frame, whereas the branch above frees them.
  if (!layer1 && !layer2) return false;
  if (!created_ && !Create()) {
    // Off until the program starts again.
    GetAppServices()->Log(QString::fromLatin1(kEdgeCreateFailedMessage));
    return false;
  }

  targets_->SaveFrameTargets();
  // Depth is cleared by this bind alone, so it must run even when only layer 2 is drawn.
  targets_->Bind(kLayer1Target, true, kWhite, true);
  if (layer1) targets_->DrawLayer(1, true);
  targets_->Bind(kLayer2Target, true, kWhite, false);
  // The tiles give layer 2 its depth only when layer 1 did not.
  if (layer2) targets_->DrawLayer(2, !layer1);

  const EdgeQuad quad = EdgeQuadForTargets();
  targets_->Bind(kCompositeTarget, true, kEdgeCompositeClear, false);
  if (layer1) targets_->DrawQuad(quad, kLayer1Target, 2);
  if (layer2) targets_->DrawQuad(quad, kLayer2Target, 3);

  // Two blurs: combined -> layer 2 -> combined.
  targets_->Bind(kLayer2Target, false, 0, false);
  // Layer 2 is already combined, so overwriting its target loses nothing.
  targets_->DrawBlur(quad, kCompositeTarget, kEdgeBlurOffset);
  targets_->Bind(kCompositeTarget, false, 0, false);
  targets_->DrawBlur(quad, kLayer2Target, kEdgeBlurOffset);
  targets_->RestoreFrameTargets();

  targets_->DrawQuad(EdgeQuadForViewport(frame.viewportWidth, frame.viewportHeight),
                     kCompositeTarget, 4);
  return true;
}
