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
// draws the plain water: the sky picture of the time of day (the settings'
// water picture) reflected at the surface, tinted by the material's colour
// and faded by its opacity, rippled by a normal map that drifts slowly
// across the surface.
// Outside the walkthrough a stencil id limits the water to the pixels its
// pool marked. A reflective surface, while the walkthrough's reflection
// renderer exists and improved water is on, is drawn instead with a
// refraction and a reflection picture of the scene rendered just before it
// (WaterReflectionRenderer), faded back to the plain water with distance
// (not in the photo edition, whose views show the reflections at every
// distance).
// Water draws nothing in the refraction and reflection passes themselves.
//
// During the walkthrough (in the photo edition always) the waves run: Disturb pushes the speed of a cell
// down, and the wave step (at most 30 a second, once a frame, only for a
// surface that is drawn and not at rest) spreads the disturbance across the
// grid until every height is below 0.005. The surface stays flat: the waves
// bend the vertex normals of the inner vertices, and the water's shading
// follows them. A flowing surface (a stream) carries its waves one row on
// at a time, and ripple links hand the waves at a cell on to a cell of
// another surface (a stream running into a pond).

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
struct Plane;

// The water's detail picture, from the texture cache.
inline constexpr const char* kWaterDetailTexture = "data\\pool\\water\\detail.jpg";
// The water's picture when the settings name none: the noon sky.
inline constexpr const char* kDefaultWaterPicture = "data\\envmap\\noon_env.jpg";
// The deferred-drawing key of a water that nobody gave one.
inline constexpr float kWaterDefaultDeferredKey = 9999999.0f;
// The render kinds of the plain water: limited by its mask texture, or by
// the alpha of its colour stream.
inline constexpr int kWaterMaskKind = 53;
inline constexpr int kWaterVertexAlphaKind = 54;
// The render kinds of the reflecting water, the same two ways.
inline constexpr int kWater2MaskKind = 55;
inline constexpr int kWater2VertexAlphaKind = 56;
// The picture the reflecting water reads for "no mask".
inline constexpr const char* kWaterNoMaskTexture = "data\\default\\default_white_alpha.tga";

// The walkthrough's refraction and reflection pictures of the scene for one
// reflective surface (the walkthrough's water state provides them while it
// exists). The water asks, in this order, for its clip planes, then the
// refraction picture, then the reflection picture; a null picture makes it
// draw plain water.
class WaterReflectionRenderer {
 public:
  virtual ~WaterReflectionRenderer();
  // The clip planes of a surface at the level with the outline (points at
  // the level), in the coordinates of the context's world matrix.
  virtual void BuildClipPlanes(RenderContext& context, float level,
                               const std::vector<Point3>& outline, std::vector<Plane>& planes) = 0;
  virtual Texture* RenderRefraction(RenderContext& context, const std::vector<Plane>& planes,
                                    float level) = 0;
  virtual Texture* RenderReflection(RenderContext& context, const std::vector<Plane>& planes,
                                    float level) = 0;
};

// The current renderer, or null (no walkthrough with improved water).
// SetWaterReflectionRenderer returns the previous one.
WaterReflectionRenderer* GetWaterReflectionRenderer();
WaterReflectionRenderer* SetWaterReflectionRenderer(WaterReflectionRenderer* renderer);

// What the water reads of the program's settings and the walkthrough; the
// application keeps it up to date. The defaults are those of a program
// without settings.
struct WaterSettings {
  // Settings::UseImprovedWater.
  bool improvedWater = true;
  // "ImprovedWaterFadeStart" in inches (read in feet, 72 to 9999999), and
  // the end of the fade 144 inches further.
  float fadeStart = 432.0f;
  float fadeEnd = 576.0f;
  // The water picture of the settings: the environment picture of the
  // current time of day ("data\envmap\<preset>_env.jpg"), which the water
  // reflects. Empty: kDefaultWaterPicture.
  QString waterPicture;
};
WaterSettings& GetWaterSettings();

// The name of the settings' water picture (never empty), and the picture
// from the texture cache (null without render services). The plain water,
// fountain water and falling sheets read it at their environment
// coordinates, which tints them with the sky of the time of day.
QString WaterPictureName();
Texture* WaterPicture();

// True while the scene's walkthrough start runs its simulated frames before
// the first picture (SceneWalkthrough::IsLivewalkWarmingUp): the surfaces then animate
// from their update too, so that the water has settled by the first
// picture. False without a scene.
bool IsWaterPreRolling();

// How much of the reflecting water shows at the distance from the eye: 1 up
// to `start`, 0 from `end`, linear between.
float WaterFadeFactor(float distance, float start, float end);
// The "WaterGlow" value: 1 unless the walkthrough runs under a preset that
// is not full daylight; then 1 + (1 - sun red) x (glowFactor - 1), within
// 1 to 2.
float WaterGlowValue(bool walkthrough, bool daylight, float sunRed, float glowFactor);
// The photo edition's "WaterGlow", which follows the photo lighting presets:
// 1 by day; at night ("PhotoTimeOfDay" 1) half the glow factor, within 1
// to 2.
float PhotoWaterGlowValue(int photoTimeOfDay, float glowFactor);

class Water {
 public:
  // One ripple link: the waves at this surface's cell `value` (a cell
  // index) are handed on to the cell `key` of the surface `source`.
  struct RippleSource {
    Water* source = nullptr;
    int key = 0;
    float value = 0.0f;
  };
  // Per cell (one cell a vertex): the wave height and the wave speed.
  struct WaveState {
    float height = 0.0f;
    float speed = 0.0f;
  };

  // No buffers, level 0, stencil id 0 (none), deferred key 9999999, ripple
  // strength 0, night glow 1, waves on, at rest, empty bounds.
  Water();
  // Virtual: the surfaces of accessories and of the walkthrough's copies
  // derive from it and are deleted through it.
  virtual ~Water();
  Water(const Water&) = delete;
  Water& operator=(const Water&) = delete;

  // Keeps the flow speed (0 to 1: above 0 the waves drift one row on at a
  // time), the improved (reflective) flag and a copy of the outline points
  // (or none); gives the material the colour (1, 1, 1, 0.85) and the detail
  // texture.
  // Re-makes the vertex, colour and index buffers and the wave state when
  // the grid's size changed, and puts every wave at rest. With a polygon
  // list the polygons are painted into the mask (the first adds, the others
  // cut out) and the material takes the mask kind; without one the
  // material takes the vertex-alpha kind and a colour stream is made (its
  // entries white and opaque until the owner fills them). Columns and rows
  // below 2 are taken as 2. The vertices are the caller's to fill.
  void Setup(int columns, int rows, float flowSpeed, bool improved,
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
  // Every wave at rest and the inner normals straight up again; with
  // clearSources the ripple links go too. The positions stay as the owner
  // wrote them.
  void ResetWaves(bool clearSources);
  // Records the link {source, key, value} (see RippleSource) unless a link
  // with that source and key is there.
  void AddRippleSource(Water* source, int key, float value);
  const std::vector<RippleSource>& RippleSources() const { return rippleSources_; }

  // While the walkthrough start runs its simulated frames, and in the photo
  // edition at every update (and the animation is on): one animation step
  // as the draw runs it. Otherwise the waves move only as the surface is
  // drawn.
  void Update();
  // The animation of a frame: nothing when this frame was animated already
  // or the surface is at rest, or outside the walkthrough (the photo
  // edition animates in every view), or less than 1/30 second of the frame
  // clock after the last step; else one step.
  void Animate();
  // One wave step now, without Animate's checks: the speeds, then the
  // heights and normals (and the drift of a flowing surface), then the
  // ripple links. A surface whose heights all fell below 0.005 is put at
  // rest (waves cleared, normals straight up). Returns the largest height
  // of the step.
  float StepWaves();

  // Queues the deferred water entry when the bounds are visible, the
  // software device is not in its first still-frame pass, the pass is not
  // a refraction or reflection pass and the device is not dimming a
  // disabled layer; animates first (when the animation is on).
  void Draw(RenderContext& context);
  // As Draw, but draws at once instead of queueing (the plan, where the
  // water lies under what is drawn after it); the context's world matrix
  // is kept.
  void DrawNow(RenderContext& context);

  // ---- Fields the owners set and read.

  // The strength of the reflecting water's moving ripples ("FlowRate").
  float RippleStrength() const { return rippleStrength_; }
  void SetRippleStrength(float strength) { rippleStrength_ = strength; }
  // The night glow factor of the reflecting water, 1 = none.
  float NightGlow() const { return nightGlow_; }
  void SetNightGlow(float glow) { nightGlow_ = glow; }
  // 0 = no stencil limit.
  int StencilId() const { return stencilId_; }
  void SetStencilId(int id) { stencilId_ = id; }
  float DeferredKey() const { return deferredKey_; }
  void SetDeferredKey(float key) { deferredKey_ = key; }
  // How fast the water flows, in units a second along x and z (a stream
  // runs downhill; 0 for still water): the ripples of the surface drift
  // with it. A value that is no number counts as still water.
  void SetFlow(float x, float z);
  float FlowX() const { return flowX_; }
  float FlowZ() const { return flowZ_; }
  // The colour of the material; its alpha is the opacity.
  const Color4& Colour() const { return colour_; }
  void SetColour(const Color4& colour) { colour_ = colour; }
  bool Improved() const { return improved_; }
  float FlowSpeed() const { return flowSpeed_; }
  bool AnimationOn() const { return animate_; }
  // Turning the animation off puts the surface at rest (waves cleared,
  // normals straight up).
  void SetAnimationOn(bool on);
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
  // world position to its mask coordinates. The mask is square, a power of
  // two of about one texel per unit of the first polygon's x extent (4 to
  // 512), the polygon's box 8 texels in from its near sides and about as
  // far from its far ones; its alpha is the
  // sharp outline, its red a blurred band that fades in from the shore.
  Texture* MaskTexture() const { return mask_.get(); }
  const Matrix4& WorldToMask() const { return worldToMask_; }
  // Whether the mask shows water at the world point (x, z): true for a
  // water limited by its colour stream, false everywhere for a polygon list
  // whose first polygon has no area (nothing shows).
  bool MaskCovers(float x, float z) const;

  // The entry the deferred list draws: the reflecting water or the plain
  // one, limited to the stencil id outside the walkthrough; the effect
  // textures tex0 to tex3 are unset afterwards.
  void DrawDeferred(RenderContext& context);

 private:
  friend class LWWater;  // the walkthrough snapshot's copy takes these fields

  void MakeMask(const std::vector<std::vector<Point3>>& polygons);
  // The parts of a wave step.
  void StepVelocities();
  float UpdateSurface();
  void TransferRipples();
  // Clears every wave and rewrites the inner normals.
  void ClearWaves();
  // The plain water with its opacity scaled by `opacity`.
  void DrawSimple(RenderContext& context, float opacity);
  // The reflecting water; the stencil limit (when `limit`) is set after the
  // scene's passes have run.
  void DrawReflective(RenderContext& context, WaterReflectionRenderer& renderer, bool limit);
  // How much of the reflecting water shows ("Water2Alpha"): faded with the
  // eye's distance on screen in the full edition; whole in movies,
  // pictures and the photo edition.
  float ReflectiveFade(RenderContext& context, const Device& device) const;
  // "WaterGlow" of the reflecting water.
  float ReflectiveGlow(const Device& device) const;
  void SetStencilLimit(bool on);
  // The checks of Draw (and the animation); true when the water is to be
  // drawn.
  bool ReadyToDraw(RenderContext& context);
  // "UVOffset": where the ripples have drifted by the water clock.
  void SetDrift(Device& device, double seconds) const;

  bool improved_ = false;
  // Set up with a polygon list: the mask decides where the water shows.
  bool masked_ = false;
  float flowSpeed_ = 0.0f;
  // Frame clock time of the next row shift of a flowing surface.
  float nextShiftTime_ = 0.0f;
  float level_ = 0.0f;
  int stencilId_ = 0;
  float deferredKey_ = kWaterDefaultDeferredKey;
  float rippleStrength_ = 0.0f;
  float nightGlow_ = 1.0f;
  float flowX_ = 0.0f;
  float flowZ_ = 0.0f;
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
  // Frame number of the last Animate (-1: none) and frame clock time of the
  // last wave step.
  int64_t lastAnimatedFrame_ = -1;
  float lastStepTime_ = 0.0f;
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
