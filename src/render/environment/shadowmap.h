#pragma once
// Shadow maps for the lightmap build: how much a lit point is shadowed from
// the sun or from a shadow-casting spot light. Depth pictures of the shadow
// casters are rendered on the graphics device the first time a query needs
// them and read back into main memory; queries compare against them with a
// small filter. The sun is covered by a grid of 4 x 4 maps over the lit
// area; every shadow-casting spot light gets a map sized to its cone, and
// those maps are evicted (least recently used first) beyond 64 MiB.
//
// A map's depth values are z / w of the nearest caster under the map's
// view-projection (0 at the near plane, 1 at the far plane and where
// nothing was drawn), row 0 the bottom row of the picture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class LightEffect;
class Model;
class RenderContext;

// What the shadow maps read of a local light.
struct ShadowLight {
  // The light's identity (its effect); one map is kept per owner.
  const void* owner = nullptr;
  // 0 directional, 1 point, 2 spot: only spot lights get maps.
  int type = 2;
  Point3 position;
  Point3 direction{0.0f, 0.0f, 1.0f};
  // The full outer cone angle, radians.
  float coneAngle = 1.5707964f;
  float farDistance = 120.0f;
  bool castsShadows = false;
};

// What the shadow maps read of a light effect.
ShadowLight DescribeShadowLight(const LightEffect& light);

// Whether the segment from `from` to `to` hits the ground, and at what
// distance from `from`.
using TerrainRay = std::function<bool(const Point3& from, const Point3& to, float* distance)>;
// The current scene's terrain hit test (nothing is hit without a scene or
// terrain).
TerrainRay SceneTerrainRay();

// A map's depth values. They are allocated without being cleared: a map's
// picture is written in full before anything reads it.
class DepthValues {
 public:
  using const_iterator = const float*;

  DepthValues() = default;
  // `count` values, not yet written.
  explicit DepthValues(size_t count);
  explicit DepthValues(const std::vector<float>& values);
  DepthValues(const DepthValues& other);
  DepthValues& operator=(const DepthValues& other);
  DepthValues(DepthValues&&) noexcept = default;
  DepthValues& operator=(DepthValues&&) noexcept = default;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  float* data() { return values_.get(); }
  const float* data() const { return values_.get(); }
  const float* begin() const { return values_.get(); }
  const float* end() const { return values_.get() + count_; }
  float operator[](size_t index) const { return values_[index]; }
  bool operator==(const DepthValues& other) const;

 private:
  struct Free {
    void operator()(float* values) const;
  };
  std::unique_ptr<float[], Free> values_;
  size_t count_ = 0;
};

class SMap {
 public:
  virtual ~SMap();

  // The shadow amount at the point (0 lit .. 1 shadowed) for a surface
  // whose cosine to the light is `cosine`; 0 without depth values.
  float Lookup(const Point3& point, float cosine) const;
  bool HasDepth() const { return !depth.empty(); }
  // Depth values of size x size entries, row 0 the bottom.
  void SetDepth(const std::vector<float>& values);
  void SetDepth(DepthValues values);
  void FreeDepth();
  // Bytes the depth values hold while loaded.
  int64_t DepthBytes() const { return int64_t{size} * size * 4; }

  DepthValues depth;
  int size = 0;
  Matrix4 view;
  Matrix4 viewProjection;
  Matrix4 projection;
  float bias = 0.0f;
  float slopeBias = 0.0f;
  int lastUse = 0;
  // Set when a target of the map's size could not be made; the map then
  // answers "not shadowed" and is not tried again.
  bool unavailable = false;
};

class SunSMap : public SMap {
 public:
  SunSMap();
};

class LocalSMap : public SMap {
 public:
  // The map looks along the light's cone, sized (64 to 1024 texels) to the
  // cone's width where it reaches the ground.
  LocalSMap(const ShadowLight& light, const TerrainRay& terrain);
  const void* owner = nullptr;
};

// The graphics side of the shadow maps.
class ShadowMapRenderer {
 public:
  // Runs body(0) .. body(count - 1), in any order and perhaps on several
  // threads, and returns once all have run.
  using ParallelFor =
      std::function<void(size_t count, const std::function<void(size_t)>& body)>;

  virtual ~ShadowMapRenderer();
  // How the work on read-back depth is shared out (empty: all on the
  // calling thread). Drawing and reading back stay on the calling thread.
  void SetParallelFor(ParallelFor run) { parallel_ = std::move(run); }
  // True while the device is lost.
  virtual bool IsLost() = 0;
  // Lets a lost device try to come back.
  virtual void TryRecover() = 0;
  // The 1024 x 1024 target shared by the sun maps; false when it cannot be
  // made.
  virtual bool CreateSharedTarget() = 0;
  virtual void ReleaseSharedTarget() = 0;
  virtual bool HasSharedTarget() const = 0;
  // Draws the shadow casters through the map's matrices into the shared
  // target or one of the map's own size, and reads the depth back into the
  // map. False when a target of its own cannot be made.
  virtual bool Render(SMap& map, bool shared) = 0;
  virtual void WaitMs(int ms) = 0;

 protected:
  // body(0) .. body(count - 1) as SetParallelFor asked.
  void RunParallel(size_t count, const std::function<void(size_t)>& body) const;

 private:
  ParallelFor parallel_;
};

// The renderer of the current OpenGL device, drawing the model's shadow
// casters, or the scene's without a model; null on any other device.
std::unique_ptr<ShadowMapRenderer> MakeDeviceShadowRenderer(Model* model);
// The same with the casters drawn by the caller.
std::unique_ptr<ShadowMapRenderer> MakeDeviceShadowRenderer(
    std::function<void(RenderContext&)> drawCasters);

class ShadowMapCache {
 public:
  static constexpr int kGridSide = 4;
  static constexpr int kTileSide = 1024;
  // Grid units each tile covers; tiles overlap by 2 units on every side.
  static constexpr float kTileStep = 1020.0f;
  // Local maps' depth values above this are evicted.
  static constexpr int64_t kLocalBytesLimit = 67108863;

  // For the lightmap build: the sun grid over the model's bounds (or the
  // scene's without a model), maps drawn on the current device, local
  // lights' reach against the scene's terrain.
  ShadowMapCache(const Point3& sunDirection, Model* model);
  // The same over given bounds with the given renderer (null: no maps, so
  // no shadows) and terrain.
  ShadowMapCache(const Point3& sunDirection, const BoundingBox& bounds,
                 std::unique_ptr<ShadowMapRenderer> renderer, TerrainRay terrain);
  ~ShadowMapCache();
  ShadowMapCache(const ShadowMapCache&) = delete;
  ShadowMapCache& operator=(const ShadowMapCache&) = delete;

  // The shadow amount at the point (0 lit .. 1 shadowed) from the light,
  // or from the sun without one; cosine: the surface's to the light.
  float Shadow(const Point3& point, float cosine, const ShadowLight* light = nullptr);
  float Shadow(const Point3& point, float cosine, const LightEffect* light);
  // Lets go of the shared target (device loss); depth read back stays.
  void ReleaseSurfaces();
  // How the renderer shares out its work on read-back depth.
  void SetParallelFor(ShadowMapRenderer::ParallelFor run);

  // The sun tile holding the point, rendered when it has no depth yet;
  // null outside the grid or once failed.
  SMap* SunTileAt(const Point3& point);
  // The light's map, made and rendered as needed; null for lights without
  // one, or once failed.
  LocalSMap* LocalMapFor(const ShadowLight& light);

  bool Failed() const { return failed_; }
  const Matrix4& SunGridView() const { return gridView_; }
  const SunSMap& Tile(int column, int row) const { return tiles_[column + kGridSide * row]; }
  int64_t LocalBytes() const { return localBytes_; }
  size_t LocalMapCount() const { return locals_.size(); }
  const LocalSMap& LocalMap(size_t index) const { return *locals_[index]; }

 private:
  void SetupSunTiles(const Point3& sunDirection, const BoundingBox& bounds);
  void CreateSurfaces();
  // Draws the map, waiting for a lost device to come back.
  void RenderMap(SMap& map, bool shared);
  void MarkUse(SMap& map);

  std::vector<SunSMap> tiles_;
  std::vector<std::unique_ptr<LocalSMap>> locals_;
  std::unordered_map<const void*, int> localIndex_;
  int64_t localBytes_ = 0;
  int useCounter_ = 0;
  bool failed_ = false;
  Matrix4 gridView_;
  std::unique_ptr<ShadowMapRenderer> renderer_;
  TerrainRay terrain_;
};
