#pragma once
// The walkthrough's water reflection state: the scene makes one when the
// walkthrough starts with improved water on (logging "Water reflections
// enabled") and deletes it when the walkthrough stops. While it exists it
// is the water's reflection renderer: for each reflective surface and frame
// the water asks it for the surface's clip planes, then renders the scene
// below the water into the refraction picture and the scene above it,
// mirrored about the water plane, into the reflection picture.
//
// Both pictures are render targets of the viewport's size (each side 16 to
// 2048) that share one depth-stencil buffer; they are made on first use,
// made again when the viewport changes size, and given up when the device
// is lost (ReleaseAll). On a device without render targets the passes give
// no picture and the water draws plainly.
//
// The passes draw the scene through the scene renderer that the owner sets
// (the scene's own render into the pass's context), with pass kind 1
// (refraction) or 2 (reflection): water draws nothing in them, the sky box
// draws in every pass. The view matrix of the context that last asked for a
// pass is kept for the photo design's drawing.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "render/devicetexture.h"
#include "render/water.h"

class HwDevice;
class RenderContext;
class Texture;

class LivewalkState final : public WaterReflectionRenderer {
 public:
  // Draws the scene into a pass's render context.
  using SceneRenderer = std::function<void(RenderContext&)>;

  // No targets yet, the matrix the identity. Becomes the water's reflection
  // renderer.
  LivewalkState();
  // Releases the targets and stops being the water's reflection renderer.
  ~LivewalkState() override;
  LivewalkState(const LivewalkState&) = delete;
  LivewalkState& operator=(const LivewalkState&) = delete;

  void SetSceneRenderer(SceneRenderer renderer) { sceneRenderer_ = std::move(renderer); }

  // The view matrix of the context that last asked for a pass.
  const Matrix4& GetMatrix() const { return viewMatrix_; }
  // The device lost: the targets and their depth buffer go; they are made
  // again on their next use.
  void ReleaseAll();
  // The walkthrough stops or the scene goes: the same.
  void Release() { ReleaseAll(); }

  // Sizes the targets to the context's viewport: a changed size gives up
  // the targets; the depth buffer is made when there is none.
  void EnsureTargets(RenderContext& context);

  // ---- WaterReflectionRenderer.
  void BuildClipPlanes(RenderContext& context, float level, const std::vector<Point3>& outline,
                       std::vector<Plane>& planes) override;
  Texture* RenderRefraction(RenderContext& context, const std::vector<Plane>& planes,
                            float level) override;
  Texture* RenderReflection(RenderContext& context, const std::vector<Plane>& planes,
                            float level) override;

  // The design's vertical field of view in degrees ("PerspFov", default
  // 60), for the clip planes.
  void SetFieldOfView(float degrees) { fovDegrees_ = degrees; }

  int TargetWidth() const { return targetWidth_; }
  int TargetHeight() const { return targetHeight_; }
  bool HasDepthSurface() const { return depth_ != 0; }
  Texture* RefractionTexture() const { return refraction_.texture.get(); }
  Texture* ReflectionTexture() const { return reflection_.texture.get(); }

 private:
  struct Target {
    DeviceTexturePtr texels;
    std::unique_ptr<Texture> texture;
    uint32_t fbo = 0;
  };

  // The part of a pass's picture (target pixels) that the water can read:
  // the water's rectangle widened by the ripples' largest shift, mirrored
  // left to right for the reflection. The whole picture without one.
  ScreenRect PassArea(const RenderContext& context, bool mirrored) const;
  // The shared pass: draws the scene (mirrored or not) into the target's
  // texture; null when it cannot.
  Texture* RenderPass(RenderContext& context, const std::vector<Plane>& planes, bool mirrored,
                      float level);
  // The target's texture and framebuffer, made when missing; false when
  // they cannot be made.
  bool MakeTarget(Target& target, bool mirrored);
  bool Attach(Target& target);
  void ReleaseTarget(Target& target, bool current);
  HwDevice* CurrentHwDevice() const;

  int32_t targetWidth_ = 0;
  int32_t targetHeight_ = 0;
  Target refraction_;
  Target reflection_;
  // The depth-stencil buffer both targets share (a GL renderbuffer).
  uint32_t depth_ = 0;
  Matrix4 viewMatrix_;

  // The device the targets were made on.
  HwDevice* device_ = nullptr;
  SceneRenderer sceneRenderer_;
  float fovDegrees_ = 60.0f;
  // Set while a pass draws: a surface drawn in it asks for nothing.
  bool inPass_ = false;
  // The screen rectangle of the surface whose planes were built last
  // (device viewport pixels), when it has one: its passes draw only the
  // part of their pictures that the water reads.
  ScreenRect waterRect_;
  bool hasWaterRect_ = false;
  WaterReflectionRenderer* previousRenderer_ = nullptr;
};
