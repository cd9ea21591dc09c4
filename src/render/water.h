#pragma once
// An animated water surface: a grid of columns x rows vertices over a
// rectangle, owned by the pool, pond or stream that made it.
//
// The owner sets the surface up (Setup), fills the vertices (position,
// normal, texture coordinates), puts it at its level (SetLevel) and
// recomputes its bounds (UpdateBounds). Where the water shows is decided
// either by a mask texture painted from a polygon list (the first polygon
// is water, every further one is cut out of it: a pool's inner outline and
// the cut outlines of the pools laid over it) or, without a polygon list,
// by the alpha of a per-vertex colour stream that the owner fills.
//
// Drawing queues a deferred entry on the render context (larger keys
// first, so that lower water is drawn before higher water). The entry
// draws the plain water: the material's colour and opacity over the detail
// texture, lit through a normal map that drifts slowly across the surface.
// Outside the walkthrough a stencil id limits the water to the pixels its
// pool marked. The improved (reflecting) water and its night glow are kept
// as flags and values for the walkthrough's renderer; this surface draws
// plain water for them too.
//
// During the walkthrough the waves run: Disturb pushes a cell down, and the
// wave step spreads the disturbance across the grid until the surface
// comes to rest.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/device.h"
#include "render/rendermaterial.h"

class RenderContext;
class Texture;

// The water's detail picture, from the texture cache.
inline constexpr const char* kWaterDetailTexture = "data\\pool\\water\\detail.jpg";
// The deferred-drawing key of a water that nobody gave one.
inline constexpr float kWaterDefaultDeferredKey = 9999999.0f;
// The render kinds of the plain water: limited by its mask texture, or by
// the alpha of its colour stream.
inline constexpr int kWaterMaskKind = 53;
inline constexpr int kWaterVertexAlphaKind = 54;

class Water {
 public:
  // One entry of the ripple-source list: another water whose flow
  // disturbs this one at a cell.
  struct RippleSource {
    Water* source = nullptr;
    int key = 0;
    float value = 0.0f;
  };
  // Per vertex: the wave height and the wave speed.
  struct WaveState {
    float height = 0.0f;
    float speed = 0.0f;
  };

  // No buffers, level 0, stencil id 0 (none), deferred key 9999999, ripple
  // strength 0, night glow 1, waves on, at rest, empty bounds.
  Water();
  ~Water();
  Water(const Water&) = delete;
  Water& operator=(const Water&) = delete;

  // Keeps the improved flag and a copy of the outline points (or none);
  // gives the material the colour (1, 1, 1, 0.85) and the detail texture.
  // Re-makes the vertex, colour and index buffers and the wave state when
  // the grid's size changed, and puts every wave at rest. With a polygon
  // list the polygons are painted into the mask (the first adds, the others
  // cut out) and the material takes the mask kind; without one the
  // material takes the vertex-alpha kind and a colour stream is made (its
  // entries white and opaque until the owner fills them). Columns and rows
  // below 2 are taken as 2. The vertices are the caller's to fill. `value`
  // is kept for callers that pass one; all pass 0.
  void Setup(int columns, int rows, int value, bool improved,
             const std::vector<std::vector<Point3>>* polygons,
             const std::vector<Point3>* outline);

  // Stores the level and moves every stored outline point to it.
  void SetLevel(float level);
  float Level() const { return level_; }

  // The bounds of the vertices, the outer ring of the grid left out (all of
  // them for a grid too small to have an inner part), then 0.1 lower at the
  // bottom and 0.1 higher at the top.
  void UpdateBounds();
  const BoundingBox& Bounds() const { return bounds_; }

  // The index of the grid cell under the point in the grid laid over
  // `bounds`, or -1: -1 when the point lies more than 6 below or above the
  // bounds, or its column is not within 1 to columns - 2, or its row not
  // within 1 to rows - 2.
  int CellAt(const BoundingBox& bounds, const Point3& point) const;
  // The cell's wave height (0 for a cell beyond the grid).
  float WaveHeight(int cell) const;
  // The height of the cell's vertex (0 for a cell beyond the grid).
  float CellHeightAt(int cell) const;
  // Lowers the wave speed of the cell by the amount, of its four
  // neighbours by half of it and of its four diagonal neighbours by a
  // quarter, and wakes the surface. A cell beyond the grid or in its first
  // or last row is ignored; neighbours beyond the grid are skipped.
  void Disturb(int cell, float amount);
  // Every wave at rest; with clearSources the ripple sources go too.
  void ResetWaves(bool clearSources);
  // Records {source, key, value} unless an entry with that source and key
  // is there.
  void AddRippleSource(Water* source, int key, float value);
  const std::vector<RippleSource>& RippleSources() const { return rippleSources_; }

  // The wave step while the animation is on and the walkthrough runs: at
  // most once every 1/30 second, only while the surface is not at rest.
  // Outside the walkthrough nothing moves.
  void Update();
  // Advances the waves by one step now (the wave step of Update without its
  // checks); the vertices follow. Returns the largest motion of the step.
  float StepWaves();

  // Queues the deferred water entry when the bounds are visible, the
  // software device is not in its first still-frame pass and the device is
  // not dimming a disabled layer; runs the wave step first as Update does.
  void Draw(RenderContext& context);

  // ---- Fields the owners set and read.

  float RippleStrength() const { return rippleStrength_; }
  void SetRippleStrength(float strength) { rippleStrength_ = strength; }
  // 1 = none.
  float NightGlow() const { return nightGlow_; }
  void SetNightGlow(float glow) { nightGlow_ = glow; }
  // 0 = no stencil limit.
  int StencilId() const { return stencilId_; }
  void SetStencilId(int id) { stencilId_ = id; }
  float DeferredKey() const { return deferredKey_; }
  void SetDeferredKey(float key) { deferredKey_ = key; }
  // The colour of the material; its alpha is the opacity.
  const Color4& Colour() const { return colour_; }
  void SetColour(const Color4& colour) { colour_ = colour; }
  bool Improved() const { return improved_; }
  bool AnimationOn() const { return animate_; }
  void SetAnimationOn(bool on) { animate_ = on; }
  bool AtRest() const { return atRest_; }

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int VertexCount() const { return columns_ * rows_; }
  // Null before the first Setup.
  VertexBuffer* Vertices() { return vertices_.get(); }
  const VertexBuffer* Vertices() const { return vertices_.get(); }
  // Made only without a polygon list.
  StreamBuffer* Colours() { return colours_.get(); }
  const StreamBuffer* Colours() const { return colours_.get(); }
  const IndexBuffer* Indices() const { return indices_.get(); }
  const std::vector<WaveState>& Waves() const { return waves_; }
  const std::vector<Point3>& Outline() const { return outline_; }
  const RenderMaterial& Material() const { return material_; }

  // The mask (null without a polygon list) and the matrix that takes a
  // world position to its mask coordinates.
  Texture* MaskTexture() const { return mask_.get(); }
  const Matrix4& WorldToMask() const { return worldToMask_; }
  // Whether the mask shows water at the world point (x, z): true for a
  // water limited by its colour stream, false everywhere for a polygon list
  // whose first polygon has no area (nothing shows).
  bool MaskCovers(float x, float z) const;

  // The entry the deferred list draws.
  void DrawNow(RenderContext& context);

 private:
  void MakeMask(const std::vector<std::vector<Point3>>& polygons);

  bool improved_ = false;
  // Set up with a polygon list: the mask decides where the water shows.
  bool masked_ = false;
  int value_ = 0;
  float level_ = 0.0f;
  int stencilId_ = 0;
  float deferredKey_ = kWaterDefaultDeferredKey;
  float rippleStrength_ = 0.0f;
  float nightGlow_ = 1.0f;
  bool animate_ = true;
  bool atRest_ = true;
  Color4 colour_{1.0f, 1.0f, 1.0f, 0.85f};
  int columns_ = 0;
  int rows_ = 0;
  BoundingBox bounds_;
  std::vector<Point3> outline_;
  std::vector<RippleSource> rippleSources_;
  std::vector<WaveState> waves_;
  std::unique_ptr<VertexBuffer> vertices_;
  std::unique_ptr<StreamBuffer> colours_;
  std::unique_ptr<IndexBuffer> indices_;
  RenderMaterial material_;
  std::unique_ptr<Texture> mask_;
  std::vector<uint8_t> maskPixels_;
  int maskWidth_ = 0;
  int maskHeight_ = 0;
  Matrix4 worldToMask_;
  uint32_t lastStepMs_ = 0;
  bool steppedThisFrame_ = false;
  // Cleared when the water goes, so that an entry still queued draws
  // nothing.
  std::shared_ptr<bool> alive_;
};

// The clock the drifting normal map follows, in seconds (the program's
// monotonic clock unless replaced; tests fix it). Returns the previous one.
using WaterClock = double (*)();
WaterClock SetWaterClock(WaterClock clock);
double WaterClockSeconds();

// The generated normal map of the water (a tiling ripple pattern).
Texture* WaterNormalMap();
