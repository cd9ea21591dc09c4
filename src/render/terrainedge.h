#pragma once
// The soft band some ground regions ask for around their edges. The terrain
// draws the regions' two edge layers into off-screen targets of 1024 x 1024
// in 16-bit colour, combines them on a grey background, blurs the result
// twice and lays it over the frame. EdgeEffectSurfaces owns the three
// targets and the depth surface and decides, every frame that needs the
// pass, whether it runs; the target switches and quad draws go through an
// EdgeEffectTargets the device side provides.
//
// Only regions ask for the band, so nothing runs the pass until regions are
// drawn on the ground.
//
// A creation failure turns the effect off for the rest of the run, with one
// log line; a lost device only releases the surfaces, which are made again
// on the next frame that needs them.

#include <array>
#include <cstdint>
#include <memory>

// One corner of the full-target quad: position (x, y, z, w), packed colour,
// texture coordinates; 28 bytes, drawn as a fan.
struct EdgeQuadVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(EdgeQuadVertex) == 28);
using EdgeQuad = std::array<EdgeQuadVertex, 4>;

inline constexpr int kEdgeTargetSide = 1024;
// The blur's texture offset: three quarters of a texel of the targets.
inline constexpr float kEdgeBlurOffset = 0.75f / kEdgeTargetSide;
// The colour the combined target starts from (opaque mid grey).
inline constexpr uint32_t kEdgeCompositeClear = 0xFF808080u;
// The render kinds of the pass: the layers are drawn with edge effect 1
// (kind 129), combined with 2 and 3 and laid over the frame with 4 (kinds
// 130 to 132); the blur has a kind of its own.
constexpr int EdgeEffectKind(int effect) { return 128 + effect; }
inline constexpr int kEdgeBlurKind = 99;
inline constexpr const char* kEdgeCreateFailedMessage =
    "Error: Could not create Edge Effect surfaces. Disabling edge effects.";

// The quad over clip space (-1, 1) to (1, -1), texture (0, 0) to (1, 1),
// moved by (dx, dy) in clip units.
EdgeQuad MakeEdgeQuad(float dx, float dy);
// The quad drawn into the 1024 targets: half a texel left and up.
EdgeQuad EdgeQuadForTargets();
// The quad laid over a viewport of w x h pixels: half a pixel left and up.
EdgeQuad EdgeQuadForViewport(int width, int height);

// What the pass needs of the device: three colour targets and a depth
// surface of 1024 x 1024, switching to them and back, and the quad draws.
class EdgeEffectTargets {
 public:
  virtual ~EdgeEffectTargets();
  // Makes the three targets (16-bit colour, or the closest the device
  // renders into) and the 16-bit depth surface; false, with nothing held,
  // when any of them cannot be made.
  virtual bool Create() = 0;
  virtual void Release() = 0;
  // Saves the frame's target and depth surface and takes the shared depth
  // surface; Restore puts them back.
  virtual void SaveFrameTargets() = 0;
  virtual void RestoreFrameTargets() = 0;
  // The layer targets (1, 2) and the combined one (0) as the render target,
  // cleared to the colour (and depth with clearDepth).
  virtual void Bind(int target, bool clear, uint32_t colour, bool clearDepth) = 0;
  // The terrain draws, with the first edge effect into the bound target,
  // its tiles (when asked) and then its regions' edge layer (1 or 2).
  virtual void DrawLayer(int layer, bool tiles) = 0;
  // The quad with the target's texture as "tex0" through an edge effect: 2
  // and 3 combine layers 1 and 2, 4 lays the result over the frame.
  // DrawBlur runs the blur effect with the texture offset instead.
  virtual void DrawQuad(const EdgeQuad& quad, int sourceTarget, int effect) = 0;
  virtual void DrawBlur(const EdgeQuad& quad, int sourceTarget, float offset) = 0;
};

// Whether the frame may run the pass at all.
struct EdgeEffectFrame {
  bool lowEndDevice = false;
  bool planView = false;
  // The "RegionEdgeEffects" setting, and the device's capability level (the
  // setting counts only above level 1).
  bool settingOn = true;
  int capabilityLevel = 2;
  int viewportWidth = 0;
  int viewportHeight = 0;
};

class Device;

// The frame's facts as the device knows them: the low-end flag, the plan
// (camera mode 0), the device's quality level as the capability level and
// the viewport's size; the "RegionEdgeEffects" setting is the caller's.
EdgeEffectFrame EdgeEffectFrameOf(const Device& device, bool settingOn);

class EdgeEffectSurfaces {
 public:
  explicit EdgeEffectSurfaces(EdgeEffectTargets* targets);
  ~EdgeEffectSurfaces();
  EdgeEffectSurfaces(const EdgeEffectSurfaces&) = delete;
  EdgeEffectSurfaces& operator=(const EdgeEffectSurfaces&) = delete;

  // Makes the surfaces afresh; on failure releases everything and disables
  // the effect. True when they were made.
  bool Create();
  // Releases the surfaces (device loss, destruction); disabled stays.
  void Release();
  // The pass, for a frame with regions asking for edge layer 1 and/or 2.
  // True when it ran.
  bool Render(const EdgeEffectFrame& frame, bool layer1, bool layer2);

  bool HasSurfaces() const { return created_; }
  bool IsDisabled() const { return disabled_; }

 private:
  EdgeEffectTargets* targets_;
  bool created_ = false;
  bool disabled_ = false;
};
