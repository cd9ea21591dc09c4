/*
 * Answers how much a point is shadowed by comparing its depth with depth pictures that are drawn
 * on the first query needing them. Shadow picks a sun tile or a spot light's own map, RenderMap
 * has the renderer draw it and read it back, and SMap::Lookup filters the result. Sun tiles share
 * one device target, while each local map gets a temporary one. Once the cache's failed flag is
 * set nothing here clears it, and every later query answers "lit". Queries change the maps, the
 * use counter and the byte count without locking, so they must not run at the same time.
 */
#include "render/environment/shadowmap.h"

#include <GL/glcorearb.h>
#include <sys/mman.h>

#include <QSize>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#include "core/object.h"
#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "render/environment/lighteffect.h"
#include "render/glcontext.h"
#include "render/gldevice.h"
#include "render/model.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "util/appservices.h"

namespace {

// Biases are in z / w units. For the sun the total runs from 0.0001 for a surface facing the light
// to 0.002 for one edge-on. Local maps use a perspective projection, which crowds most depths
// close to 1, so theirs are far smaller.
constexpr float kSunBias = 0.0001f;
constexpr float kSunSlopeBias = 0.0019f;
constexpr float kLocalBias = 0.000001f;
constexpr float kLocalSlopeBias = 0.000009f;
// The sun grid spans this many units in x and y.
constexpr float kGridExtent = 4080.0f;
constexpr int kLocalMinSide = 64;
constexpr int kLocalMaxSide = 1024;
// A cone this wide or wider has no finite projection: maps are made for
// at most this angle.
constexpr float kWidestCone = 3.1241393f;  // 179 degrees
constexpr int kLostWaitMs = 1000;
// The size of a huge page of memory.
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

ShadowLight DescribeShadowLight(const LightEffect& light) {
  ShadowLight out;
  out.owner = &light;
  out.type = light.GetType();
  out.position = light.GetPosition();
  out.direction = light.GetDirection();
  out.coneAngle = light.GetOuterAngle();
  out.farDistance = light.GetFarDistance();
  out.castsShadows = light.CastsShadows();
  return out;
}

TerrainRay SceneTerrainRay() {
  // The scene is looked up on each call, not when the function is made, so the ray follows
  // whichever scene is current. The distance is written only on a hit.
  return [](const Point3& from, const Point3& to, float* distance) {
    Scene* scene = GetScene();
    Object* terrain = scene ? scene->GetTerrain() : nullptr;
    if (terrain == nullptr) return false;
    PickContext context;
    context.Init(from, to, PickContext::kGround, {}, nullptr, nullptr, kDefaultPickViewKind);
    terrain->HitTest(context);
    if (!context.hasHit) return false;
    if (distance != nullptr) *distance = context.bestDistance;
    return true;
  };
}

// ---- Maps.

void DepthValues::Free::operator()(float* values) const { std::free(values); }

// Zero values allocate nothing and leave a null pointer. The count is set last, once memory is
// there.
DepthValues::DepthValues(size_t count) {
  if (count == 0) return;
  const size_t bytes = count * sizeof(float);
#ifdef MADV_HUGEPAGE
  if (bytes >= kHugePage) {
    // A large map asks for huge pages: far fewer page faults as its
    // picture is first written.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding. A 1024 x
    // 1024 map takes 4 MiB, exactly two huge pages; a 512 x 512 one takes 1 MiB and goes to malloc
    // below.
    values_.reset(static_cast<float*>(std::aligned_alloc(kHugePage, rounded)));
    if (values_) madvise(values_.get(), rounded, MADV_HUGEPAGE);
  }
#endif
  // Also the fallback when the aligned request fails. Both kinds of memory are released with free,
  // so one deleter serves them.
  if (!values_) values_.reset(static_cast<float*>(std::malloc(bytes)));
  if (!values_) throw std::bad_alloc();
  count_ = count;
}

DepthValues::DepthValues(const std::vector<float>& values) : DepthValues(values.size()) {
  std::copy(values.begin(), values.end(), data());
}

DepthValues::DepthValues(const DepthValues& other) : DepthValues(other.size()) {
  std::copy(other.begin(), other.end(), data());
}

DepthValues& DepthValues::operator=(const DepthValues& other) {
  // The copy is made in full before it is moved in, so a failed allocation leaves the old values
  // untouched.
  if (this != &other) *this = DepthValues(other);
  return *this;
}

bool DepthValues::operator==(const DepthValues& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

SMap::~SMap() = default;

void SMap::SetDepth(const std::vector<float>& values) { depth = DepthValues(values); }

void SMap::SetDepth(DepthValues values) { depth = std::move(values); }

void SMap::FreeDepth() { depth = DepthValues(); }

// Projects the point into the map, pulls its depth towards the light by the bias, and blends four
// depth comparisons. A point that can't be projected counts as lit.
float SMap::Lookup(const Point3& point, float cosine) const {
  if (depth.empty() || size <= 0) return 0.0f;
  const Point4 clip = TransformHomogeneous(point, viewProjection);
  if (clip.w == 0.0f) return 0.0f;
  const float x = clip.x / clip.w;
  const float y = clip.y / clip.w;
  const float z = clip.z / clip.w;
  const float half = static_cast<float>(size) * 0.5f;
  const float sx = (x + 1.0f) * half;
  const float sy = (y + 1.0f) * half;
  // Converting a NaN or an infinity to int below would be undefined, so such points leave here.
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(z)) return 0.0f;
  const float c = std::clamp(cosine, 0.0f, 1.0f);
  // The more the surface turns away from the light, the larger the bias: with the sun's values a
  // cosine of 0.5 gives 0.5 * 0.0019 + 0.0001 = 0.00105. Without it a surface would shadow itself.
  const float compared = z - ((1.0f - c) * slopeBias + bias);

  // The nearest texel and the next ones up and right; the weights are the
  // fractions of the sample position.
  const float last = static_cast<float>(size - 1);
  // Clamping keeps the index inside the picture, so a position beyond the edge reads the border
  // texels.
  const int i = static_cast<int>(std::clamp(std::floor(sx + 0.5f), 0.0f, last));
  const int j = static_cast<int>(std::clamp(std::floor(sy + 0.5f), 0.0f, last));
  const int i1 = std::min(i + 1, size - 1);
  const int j1 = std::min(j + 1, size - 1);
  const float fx = sx - std::trunc(sx);
  const float fy = sy - std::trunc(sy);
  auto shadowed = [&](int a, int b) {
    // Values are stored row by row, a being the column and b the row. Equal depths count as lit.
    return compared > depth[static_cast<size_t>(a) + static_cast<size_t>(b) * size] ? 1.0f : 0.0f;
  };
  // The outcomes of the comparisons are blended, not the depths, which gives soft steps at a
  // shadow's edge. The weights add up to 1: with fx 0.25 and fy 0.5, a shadow at (i1, j) alone
  // gives 0.25 * 0.5 = 0.125.
  return (1.0f - fx) * (1.0f - fy) * shadowed(i, j) + fx * (1.0f - fy) * shadowed(i1, j) +
         (1.0f - fx) * fy * shadowed(i, j1) + fx * fy * shadowed(i1, j1);
}

SunSMap::SunSMap() {
  bias = kSunBias;
  slopeBias = kSunSlopeBias;
  size = ShadowMapCache::kTileSide;
}

LocalSMap::LocalSMap(const ShadowLight& light, const TerrainRay& terrain) : owner(light.owner) {
  bias = kLocalBias;
  slopeBias = kLocalSlopeBias;
  // The tangent of half the angle grows without limit towards 180 degrees; the clamp keeps width
  // and projection finite.
  const float cone = std::clamp(light.coneAngle, 0.0f, kWidestCone);
  const float halfCone = cone * 0.5f;
  const float far = std::max(light.farDistance, 0.0f);
  Matrix4 lightView;
  MakeLookAtMatrix(lightView, light.position, light.position + light.direction,
                   Point3(0.0f, 1.0f, 0.0f));

  // How far the cone reaches: the farthest ground hit of rays along its
  // four corners, or the far distance when any of them misses.
  Matrix4 toWorld;
  if (!InvertMatrix(lightView, &toWorld)) toWorld = Matrix4();
  float reach = 0.0f;
  // Without a terrain function no ray is cast and the far distance is used.
  bool allHit = static_cast<bool>(terrain);
  const int corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (const auto& corner : corners) {
    if (!allHit) break;
    const Matrix4 turn = Matrix4::RotationX(static_cast<float>(corner[0]) * halfCone) *
                         Matrix4::RotationY(static_cast<float>(corner[1]) * halfCone);
    // Each ray is as long as the far distance and is tilted by half the cone about both axes, in
    // the light's own space, before it is taken to the world.
    const Point3 local = TransformNormal(Point3(0.0f, 0.0f, far), turn);
    const Point3 end = Point3::Transform(local, toWorld);
    float distance = 0.0f;
    if (!terrain(light.position, end, &distance)) {
      allHit = false;
    } else {
      reach = std::max(reach, distance);
    }
  }
  if (!allHit) reach = far;

  // The width of the cone there decides the map's size; a cone that ends
  // at the light itself still gets the smallest map.
  const float width = std::clamp(2.0f * std::tan(halfCone) * reach, 1.0f, 1.0e6f);
  size = PickTextureSize(static_cast<int>(width), kLocalMinSide, kLocalMaxSide);
  const float scale = static_cast<float>(size) / width;
  // Scaling the view makes one unit equal one texel at the reach. If the 240 unit cone gets 256
  // texels, the scale is 1.067, the reach becomes 128 and the far plane 138. The near plane at 1
  // then lies 0.94 world units from the light. Scaling all axes alike leaves the cone's angle
  // unchanged.
  view = lightView * Matrix4::Scaling(scale, scale, scale);
  // A cone of zero would make the projection divide by zero, so a tiny angle stands in.
  PerspectiveFovMatrixLH(projection, std::max(cone, 0.0001f), 1.0f, 1.0f, scale * reach + 10.0f);
  viewProjection = view * projection;
}

// ---- The device side.

ShadowMapRenderer::~ShadowMapRenderer() = default;

void ShadowMapRenderer::RunParallel(size_t count,
                                    const std::function<void(size_t)>& body) const {
  if (parallel_) {
    parallel_(count, body);
  } else {
    for (size_t i = 0; i < count; ++i) body(i);
  }
}

namespace {

// Depth targets on the OpenGL device: a framebuffer with a colour and a
// depth-stencil buffer. The casters draw with their depth effects and the
// depth buffer is read back as floats.
class GlShadowRenderer final : public ShadowMapRenderer {
 public:
  // The device is not owned and must outlive the renderer, whose destructor still deletes the
  // shared target through it.
  GlShadowRenderer(HwDevice* device, std::function<void(RenderContext&)> drawCasters)
      : device_(device), drawCasters_(std::move(drawCasters)) {}
  ~GlShadowRenderer() override { ReleaseSharedTarget(); }

  bool IsLost() override { return device_->IsLost(); }
  void TryRecover() override { device_->TestCooperativeLevel(); }

  bool CreateSharedTarget() override {
    ReleaseSharedTarget();
    return MakeTarget(&shared_, ShadowMapCache::kTileSide);
  }
  void ReleaseSharedTarget() override { DeleteTarget(&shared_); }
  bool HasSharedTarget() const override { return shared_.fbo != 0; }

  // True means that a target was there, not that depth arrived: when the device is lost during
  // drawing the map's depth stays as it was. The caller has to ask IsLost afterwards.
  bool Render(SMap& map, bool shared) override {
    if (shared) {
      if (shared_.fbo == 0 || shared_.side != map.size) return false;
      Draw(map, shared_);
      return true;
    }
    Target own;
    if (!MakeTarget(&own, map.size)) return false;
    Draw(map, own);
    // Target has no destructor, so its GL objects must be deleted by hand.
    DeleteTarget(&own);
    return true;
  }

  void WaitMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  struct Target {
    GLuint fbo = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    int side = 0;
  };

  bool MakeCurrent() const { return device_->Context() && device_->Context()->MakeCurrent(); }

  bool MakeTarget(Target* target, int side) {
    *target = Target();
    if (side <= 0 || !MakeCurrent()) return false;
    // Errors left by earlier calls are drained first, so that the check at the end reports only
    // what happened here.
    while (glGetError() != GL_NO_ERROR) {
    }
    target->side = side;
    glGenFramebuffers(1, &target->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    glGenRenderbuffers(1, &target->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, target->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, side, side);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              target->colour);
    glGenRenderbuffers(1, &target->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, side, side);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              target->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Both tests are needed: the framebuffer must be complete, and a failed allocation of storage
    // shows up as a GL error.
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                    glGetError() == GL_NO_ERROR;
    // Back to what the device draws into.
    device_->SetCurrentTarget(device_->CurrentTarget(), device_->CurrentTargetSize());
    if (!ok) DeleteTarget(target);
    return ok;
  }

  // A target without a framebuffer has nothing to delete, so repeated calls do no harm. The record
  // is cleared even when the context can't be made current, so HasSharedTarget turns false after
  // any release and a new target gets made.
  void DeleteTarget(Target* target) {
    if (target->fbo != 0 && MakeCurrent()) {
      glDeleteFramebuffers(1, &target->fbo);
      glDeleteRenderbuffers(1, &target->colour);
      glDeleteRenderbuffers(1, &target->depth);
    }
    *target = Target();
  }

  void Draw(SMap& map, const Target& target) {
    if (!MakeCurrent()) return;
    const int side = target.side;
    // The device's target and viewport are saved because a query can come in the middle of other
    // drawing; both are put back below.
    const uint32_t savedFbo = device_->CurrentTarget();
    const QSize savedSize = device_->CurrentTargetSize();
    const ScreenRect savedViewport = device_->GetViewportRect();
    device_->SetCurrentTarget(target.fbo, QSize(side, side));
    device_->SetViewport(ScreenRect(0, 0, side, side));
    // White is the farthest depth.
    device_->ClearCurrentTarget(true, 0xFFFFFFFFu, true);
    device_->SetTextureFiltering(0, true);
    {
      RenderContext context(Camera(map.view), map.projection, ScreenRect(0, 0, side, side), 1.0f,
                            RenderContext::kPassShadow, nullptr);
      if (!device_->IsLost() && drawCasters_) drawCasters_(context);
      context.FlushDeferred();
    }
    // The pass must end and queued draws must reach GL before the pixels are read, or casters
    // would be missing from the picture.
    if (device_->InPass()) device_->EndPass();
    device_->FlushDraws();
    device_->SetTextureFiltering(0, false);

    // The picture is read into the renderer's own buffer, kept from map to
    // map.
    const auto rowLength = static_cast<size_t>(side);
    const bool read = !device_->IsLost();
    if (read) {
      // The buffer only grows. A smaller map uses just its beginning, tightly packed by the two
      // pixel store settings below.
      if (picture_.size() < rowLength * rowLength) picture_.resize(rowLength * rowLength);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glPixelStorei(GL_PACK_ROW_LENGTH, 0);
      glReadPixels(0, 0, side, side, GL_DEPTH_COMPONENT, GL_FLOAT, picture_.data());
    }
    device_->SetCurrentTarget(savedFbo, savedSize);
    device_->SetViewport(savedViewport);
    // The device's state is already restored here, so a loss leaves nothing behind but a map
    // without new depth.
    if (!read) return;

    // The target's first row is the top of the picture; the map's first
    // row is the bottom. The rows are copied in bands, over the threads
    // when there are several.
    DepthValues values(rowLength * rowLength);
    const float* picture = picture_.data();
    float* flipped = values.data();
    // Rounded up so that the last rows get a band too: 1024 rows make 32 bands, 100 rows would
    // make 4 with the last holding 4 rows.
    const size_t bands = (rowLength + kCopyBandRows - 1) / kCopyBandRows;
    RunParallel(bands, [picture, flipped, rowLength](size_t band) {
      const size_t first = band * kCopyBandRows;
      const size_t last = std::min(first + kCopyBandRows, rowLength);
      for (size_t row = first; row < last; ++row) {
        // Each source row has its own destination row, so bands never write to the same memory and
        // need no lock. With 1024 rows, row 0 lands in row 1023.
        std::copy_n(picture + row * rowLength, rowLength,
                    flipped + (rowLength - 1 - row) * rowLength);
      }
    });
    // RunParallel returns only after every band has run, so the map never receives a half-copied
    // picture.
    map.SetDepth(std::move(values));
  }

  // Rows of a read-back picture copied together.
  static constexpr size_t kCopyBandRows = 32;

  HwDevice* device_;
  std::function<void(RenderContext&)> drawCasters_;
  Target shared_;
  std::vector<float> picture_;
};

}  // namespace

std::unique_ptr<ShadowMapRenderer> MakeDeviceShadowRenderer(
    std::function<void(RenderContext&)> drawCasters) {
  auto* device = dynamic_cast<HwDevice*>(GetDevice());
  if (device == nullptr) return nullptr;
  return std::make_unique<GlShadowRenderer>(device, std::move(drawCasters));
}

std::unique_ptr<ShadowMapRenderer> MakeDeviceShadowRenderer(Model* model) {
  if (model != nullptr) {
    // Only the pointer is captured: the model must live as long as the renderer.
    return MakeDeviceShadowRenderer([model](RenderContext& context) { model->DrawShadow(context); });
  }
  return MakeDeviceShadowRenderer([](RenderContext& context) {
    if (Scene* scene = GetScene()) scene->DrawShadowCasters(context);
  });
}

// ---- The cache.

namespace {

BoundingBox LitBounds(Model* model) {
  if (model != nullptr) return model->GetBounds(false);
  Scene* scene = GetScene();
  return scene ? scene->GetObjectBounds(false, false) : BoundingBox();
}

}  // namespace

ShadowMapCache::ShadowMapCache(const Point3& sunDirection, Model* model)
    : ShadowMapCache(sunDirection, LitBounds(model), MakeDeviceShadowRenderer(model),
                     SceneTerrainRay()) {}

ShadowMapCache::ShadowMapCache(const Point3& sunDirection, const BoundingBox& bounds,
                               std::unique_ptr<ShadowMapRenderer> renderer, TerrainRay terrain)
    : tiles_(kGridSide * kGridSide), renderer_(std::move(renderer)), terrain_(std::move(terrain)) {
  SetupSunTiles(sunDirection, bounds);
}

ShadowMapCache::~ShadowMapCache() { ReleaseSurfaces(); }

// Lays the 4 x 4 grid over the bounds as seen along the sun's direction, then gives each tile a
// view shifted to its own square. All tiles share one orthographic projection.
void ShadowMapCache::SetupSunTiles(const Point3& sunDirection, const BoundingBox& bounds) {
  Matrix4 grid;
  MakeLookAtMatrix(grid, Point3(), sunDirection, Point3(0.0f, 1.0f, 0.0f));
  Point3 corners[8];
  bounds.GetCorners(corners);
  BoundingBox seen;
  for (const Point3& corner : corners) seen.Extend(Point3::Transform(corner, grid));
  // Moves the bounds' lowest corner to x = y = 0 and their nearest depth to 11. With bounds 200
  // deep, depths run from 11 to 211, inside the planes at 1 and 300 set below.
  grid = grid * Matrix4::Translation(-seen.min.x, -seen.min.y, (1.0f - seen.min.z) + 10.0f);
  // At least 1, so that flat bounds don't divide by zero in the scaling.
  const float extentX = std::max(1.0f, seen.max.x - seen.min.x);
  const float extentY = std::max(1.0f, seen.max.y - seen.min.y);
  // x and y are stretched separately to fill the grid, while z keeps world units. Bounds 8160
  // units wide are scaled by 0.5.
  gridView_ = grid * Matrix4::Scaling(kGridExtent / extentX, kGridExtent / extentY, 1.0f);

  Matrix4 projection;
  OrthoMatrixLH(projection, static_cast<float>(kTileSide), static_cast<float>(kTileSide), 1.0f,
                (seen.max.z - seen.min.z) + 100.0f);
  // Half a tile less the 2 units of overlap, 510. A projection 1024 wide around 1020 * column +
  // 510 covers -2 to 1022 for column 0 and 1018 to 2042 for column 1, so the filter finds
  // neighbouring texels across a tile's edge.
  const float centre = static_cast<float>(kTileSide) / 2.0f - 2.0f;
  for (int row = 0; row < kGridSide; ++row) {
    for (int column = 0; column < kGridSide; ++column) {
      SunSMap& tile = tiles_[static_cast<size_t>(column + kGridSide * row)];
      tile.view = gridView_ * Matrix4::Translation(-kTileStep * static_cast<float>(column) - centre,
                                                   -kTileStep * static_cast<float>(row) - centre,
                                                   0.0f);
      tile.projection = projection;
      tile.viewProjection = tile.view * projection;
      tile.size = kTileSide;
    }
  }
}

void ShadowMapCache::ReleaseSurfaces() {
  if (renderer_) renderer_->ReleaseSharedTarget();
}

void ShadowMapCache::SetParallelFor(ShadowMapRenderer::ParallelFor run) {
  if (renderer_) renderer_->SetParallelFor(std::move(run));
}

void ShadowMapCache::CreateSurfaces() {
  if (failed_) return;
  if (!renderer_) {
    failed_ = true;
    return;
  }
  renderer_->ReleaseSharedTarget();
  // Without the shared target the whole cache gives up, local maps included.
  if (!renderer_->CreateSharedTarget()) failed_ = true;
}

// Waits out a lost device: nothing is drawn until it is back, and a map is
// done only once it was drawn and read back.
void ShadowMapCache::RenderMap(SMap& map, bool shared) {
  bool lossLogged = false;
  // Ends when the cache has failed, when a local map can't get its target, or when the device is
  // still there after drawing. The wait blocks the calling thread and has no limit on its rounds.
  while (!failed_) {
    if (!renderer_) {
      failed_ = true;
      return;
    }
    if (renderer_->IsLost()) {
      if (!lossLogged) {
        AppLog("Device lost while rendering shadow map");
        lossLogged = true;
      }
      // Let go before recovery, so that the shared path below makes a fresh target on the restored
      // device.
      renderer_->ReleaseSharedTarget();
      renderer_->TryRecover();
    } else {
      if (lossLogged) {
        AppLog("Device restored");
        lossLogged = false;
      }
      if (shared) {
        if (!renderer_->HasSharedTarget()) CreateSurfaces();
        if (!failed_) renderer_->Render(map, true);
      } else if (!renderer_->Render(map, false)) {
        // A local map that gets no target gives up alone; other lights and the sun carry on.
        map.unavailable = true;
        return;
      }
      // Asked again because Render may have lost the device midway; then the map is drawn anew
      // after the wait.
      if (!renderer_->IsLost()) return;
    }
    renderer_->WaitMs(kLostWaitMs);
  }
}

void ShadowMapCache::MarkUse(SMap& map) { map.lastUse = useCounter_++; }

SMap* ShadowMapCache::SunTileAt(const Point3& point) {
  if (failed_) return nullptr;
  const Point3 q = Point3::Transform(point, gridView_);
  const float cx = q.x / kTileStep;
  const float cy = q.y / kTileStep;
  // Columns and rows count towards zero, so a point just below the grid's
  // edge still lands in its first tile.
  if (!(cx > -1.0f && cx < kGridSide) || !(cy > -1.0f && cy < kGridSide)) return nullptr;
  SunSMap& tile = tiles_[static_cast<size_t>(static_cast<int>(cx) +
                                             kGridSide * static_cast<int>(cy))];
  if (!tile.HasDepth()) RenderMap(tile, true);
  MarkUse(tile);
  return failed_ ? nullptr : &tile;
}

// Maps are keyed by owner, and the first description seen fixes the map's matrices and size; later
// changes to the light don't rebuild it. Entries are never removed, so the stored indices stay
// valid and evicting frees only depth values.
LocalSMap* ShadowMapCache::LocalMapFor(const ShadowLight& light) {
  if (failed_ || !light.castsShadows || light.type != 2) return nullptr;
  auto found = localIndex_.find(light.owner);
  if (found == localIndex_.end()) {
    locals_.push_back(std::make_unique<LocalSMap>(light, terrain_));
    found = localIndex_.emplace(light.owner, static_cast<int>(locals_.size() - 1)).first;
  }
  LocalSMap& map = *locals_[static_cast<size_t>(found->second)];
  if (!map.HasDepth() && !map.unavailable) {
    // Room is made before drawing and the new map isn't counted yet. Sixteen maps of 1024 x 1024
    // hold 67108864 bytes, one over the limit, so a seventeenth first evicts one.
    while (localBytes_ > kLocalBytesLimit) {
      LocalSMap* oldest = nullptr;
      for (const auto& other : locals_) {
        if (!other->HasDepth()) continue;
        // The larger difference is the longer unused map: at counter 10, last uses of 3 and 8 give
        // ages 7 and 2, and the first one goes.
        if (oldest == nullptr || useCounter_ - other->lastUse > useCounter_ - oldest->lastUse) {
          oldest = other.get();
        }
      }
      // Nothing is left to free; without this exit the loop would not end.
      if (oldest == nullptr) break;
      localBytes_ -= oldest->DepthBytes();
      oldest->FreeDepth();
    }
    RenderMap(map, false);
    // Counted only when depth really arrived, so that the total matches what eviction later
    // subtracts.
    if (map.HasDepth()) localBytes_ += map.DepthBytes();
  }
  MarkUse(map);
  return failed_ ? nullptr : &map;
}

float ShadowMapCache::Shadow(const Point3& point, float cosine, const ShadowLight* light) {
  SMap* map = light != nullptr ? LocalMapFor(*light) : SunTileAt(point);
  // No map means not shadowed: outside the grid, for a light that casts none, or after a failure.
  return map != nullptr ? map->Lookup(point, cosine) : 0.0f;
}

float ShadowMapCache::Shadow(const Point3& point, float cosine, const LightEffect* light) {
  // The cast picks the ShadowLight overload; a bare nullptr would fit both and not compile.
  if (light == nullptr) return Shadow(point, cosine, static_cast<const ShadowLight*>(nullptr));
  // The description may live on the stack, since the cache keeps only its owner pointer and what
  // the map derived from it.
  const ShadowLight description = DescribeShadowLight(*light);
  return Shadow(point, cosine, &description);
}
