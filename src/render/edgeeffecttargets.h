#pragma once
// The edge effect's targets on the OpenGL device: three 1024 x 1024 colour
// targets and one 16-bit depth buffer that they share, each target a
// framebuffer object whose colour is a texture the effects read as "tex0".
//
// The device renders into 8 bits a channel (the closest it has to 16-bit
// colour), so each colour target is a one-level X8R8G8B8 device texture
// whose GL copy is the framebuffer's colour attachment: drawing into the
// target fills the very texture the next quad samples, with no copy. The
// attachment is renewed on every bind, so a GL copy the device gave up and
// made again (unused for a while, or after a reset) is still the one drawn
// into.
//
// Its owner (the terrain drawer, through TerrainEdgeEffect) keeps one
// beside its EdgeEffectSurfaces, sets the layer drawer (it draws the
// terrain and the regions' edge layers with render kind 129) and releases
// the targets on device loss, and always before the device goes away.

#include <QImage>
#include <QSize>
#include <array>
#include <functional>
#include <memory>

#include "geometry/box.h"
#include "render/devicetexture.h"
#include "render/terrainedge.h"

class Device;
class HwDevice;
class RenderContext;
class Texture;

class GlEdgeEffectTargets final : public EdgeEffectTargets {
 public:
  // Draws, into the bound target, the terrain's tiles (when asked) and then
  // its regions' edge layer (1 or 2).
  using LayerDrawer = std::function<void(int layer, bool tiles)>;

  explicit GlEdgeEffectTargets(HwDevice* device);
  ~GlEdgeEffectTargets() override;
  GlEdgeEffectTargets(const GlEdgeEffectTargets&) = delete;
  GlEdgeEffectTargets& operator=(const GlEdgeEffectTargets&) = delete;

  void SetLayerDrawer(LayerDrawer drawer) { layerDrawer_ = std::move(drawer); }

  // ---- EdgeEffectTargets.
  bool Create() override;
  void Release() override;
  void SaveFrameTargets() override;
  void RestoreFrameTargets() override;
  void Bind(int target, bool clear, uint32_t colour, bool clearDepth) override;
  void DrawLayer(int layer, bool tiles) override;
  void DrawQuad(const EdgeQuad& quad, int sourceTarget, int effect) override;
  void DrawBlur(const EdgeQuad& quad, int sourceTarget, float offset) override;

  bool IsCreated() const { return depth_ != 0; }
  // The target's colour (0 the combined one, 1 and 2 the layers) read back
  // as a picture (Format_ARGB32, top row first, opaque); null when the
  // targets are not made.
  QImage ReadTarget(int target);

 private:
  struct Target {
    DeviceTexturePtr texels;
    std::unique_ptr<Texture> texture;
    uint32_t fbo = 0;
  };

  bool MakeCurrent() const;
  bool ValidTarget(int target) const;
  // Attaches the target's current GL texture (and the depth buffer) to its
  // framebuffer, which is left bound; false when it cannot be drawn into.
  bool Attach(Target& target);
  // Draws the quad with the render kind, the target's texture as "tex0",
  // through every pass of the kind's effect, without culling.
  void DrawTexturedQuad(const EdgeQuad& quad, int sourceTarget, int kind);

  HwDevice* device_;
  LayerDrawer layerDrawer_;
  std::array<Target, 3> targets_;
  uint32_t depth_ = 0;
  // The frame's target and viewport while the pass draws into ours.
  uint32_t savedFbo_ = 0;
  QSize savedSize_;
  ScreenRect savedViewport_;
  bool saved_ = false;
};

// The pass as the terrain drawer runs it when regions ask for edge bands,
// one object per drawer: on the GL device the surfaces over GL targets,
// made on the first frame that needs them; other devices have no targets
// and never run it.
class TerrainEdgeEffect {
 public:
  TerrainEdgeEffect();
  ~TerrainEdgeEffect();
  TerrainEdgeEffect(const TerrainEdgeEffect&) = delete;
  TerrainEdgeEffect& operator=(const TerrainEdgeEffect&) = delete;

  // After the ground and its regions are drawn: the pass, in the normal
  // view pass only (not in refraction, reflection or shadow renders), for
  // the regions counted asking for edge layer 1 and 2, with the
  // "RegionEdgeEffects" setting; `drawLayer` draws the terrain for a layer
  // (tiles first when asked). True when the pass ran.
  bool Draw(const RenderContext& context, Device& device, bool settingOn, int layer1Regions,
            int layer2Regions, const GlEdgeEffectTargets::LayerDrawer& drawLayer);
  // Device loss: the targets go; the next frame that needs them makes them
  // again (unless creation failed once: then the effect stays off).
  void Release();
  bool IsDisabled() const;

 private:
  HwDevice* device_ = nullptr;
  std::unique_ptr<GlEdgeEffectTargets> targets_;
  std::unique_ptr<EdgeEffectSurfaces> surfaces_;
  bool disabled_ = false;
};
