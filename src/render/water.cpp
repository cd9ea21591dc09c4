#include "render/water.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "geometry/angles.h"
#include "geometry/plane.h"
#include "platform/clock.h"
#include "render/maskimage.h"
#include "render/model.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/texture.h"
#include "util/edition.h"
#include "util/framevalues.h"

namespace {

// The outline mask: a square power-of-two texture of about one texel per
// unit of the outline's x extent, 4 to 512 texels a side, the outline's box
// 8 texels in from its near sides and scaled by 1 / (1 + 16 / side), which
// leaves about as much room at its far sides. The polygons are drawn with a
// pen a texel wide. An outline narrower than kMaskSmallestSide has no area.
constexpr int kMaskMinSide = 4;
constexpr int kMaskMaxSide = 512;
constexpr int kMaskMarginTexels = 8;
constexpr float kMaskPenWidth = 1.0f;
constexpr float kMaskSmallestSide = 0.00001f;
// The wave step: 30 times a second at most (in seconds of the frame
// clock), and the surface comes to rest once every height is below this.
constexpr float kWaveStepSeconds = 0.033333335f;
constexpr float kRestHeight = 0.005f;
// The wave equation: the weights of the four edge and the four corner
// neighbours in the neighbourhood's mean height, the pull towards that mean
// and how much of its speed a cell keeps; speeds stay within +-2.
constexpr float kEdgeWeight = 0.16666667f;
constexpr float kCornerWeight = 0.083333336f;
constexpr float kWavePull = 2.0f;
constexpr float kSpeedKept = 0.98f;
constexpr float kMaxSpeed = 2.0f;
// A link hands on waves at least this high.
constexpr float kRippleThreshold = 0.00001f;
// Seconds between the row shifts of a flowing surface at flow speed 0.
constexpr float kShiftSeconds = 0.1f;
// The walkthrough's water reflection passes' fade below this is none.
constexpr float kNoFade = 0.00001f;
// How far the normal map of still water drifts in a second, in repeats of
// the water texture (one repeat is 48 units).
constexpr double kDriftU = 0.011;
constexpr double kDriftV = 0.007;
constexpr double kTextureRepeat = 48.0;
// The side of the generated normal map.
constexpr int kNormalMapSide = 128;

double MonotonicSeconds() { return platform::MonotonicMs() / 1000.0; }

// Whether the waves step at all: during the walkthrough; in the photo
// edition, whose every view is the finished picture, always.
bool WaterWavesStepNow() {
  if (IsPhotoEdition()) return true;
  Device* device = GetDevice();
  return device != nullptr && device->Settings().walkthroughRunning;
}

WaterClock gClock = &MonotonicSeconds;

// The index strip of a grid: each pair of rows as one run of columns, the
// runs joined by two repeated indices (a pair of empty triangles).
std::vector<uint16_t> GridStrip(int columns, int rows) {
  std::vector<uint16_t> indices;
  indices.reserve(static_cast<size_t>((2 * rows - 2) * columns + 2 * rows - 4));
  for (int j = 0; j + 1 < rows; ++j) {
    if (j > 0) {
      // Close the last run and open the next one.
      indices.push_back(static_cast<uint16_t>((j + 1) * columns - 1 + 0));
      indices.push_back(static_cast<uint16_t>(j * columns));
    }
    for (int i = 0; i < columns; ++i) {
      indices.push_back(static_cast<uint16_t>(j * columns + i));
      indices.push_back(static_cast<uint16_t>((j + 1) * columns + i));
    }
  }
  return indices;
}

// A tiling pattern of ripples: the sum of a few waves whose numbers of
// repeats across the map are whole, so that the map tiles, as slopes packed
// into a normal map (x along u, y along v, z up; 128 = 0).
void FillNormalMap(Texture& texture) {
  struct Wave {
    int kx, ky;
    float amplitude;
    float phase;
  };
  static constexpr Wave kWaves[] = {
      {3, 1, 0.30f, 0.0f}, {-2, 3, 0.25f, 1.3f}, {5, -2, 0.14f, 2.1f},
      {1, 6, 0.12f, 0.7f}, {-7, 4, 0.07f, 4.0f}, {9, 7, 0.05f, 5.2f},
  };
  int pitch = 0;
  uint8_t* bits = texture.LockLevel(0, &pitch, 0);
  if (bits == nullptr) return;
  constexpr float kTwoPi = 6.28318530718f;
  for (int y = 0; y < kNormalMapSide; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < kNormalMapSide; ++x) {
      const float u = static_cast<float>(x) / kNormalMapSide;
      const float v = static_cast<float>(y) / kNormalMapSide;
      float dx = 0.0f;
      float dy = 0.0f;
      for (const Wave& wave : kWaves) {
        const float c = std::cos(kTwoPi * (wave.kx * u + wave.ky * v) + wave.phase);
        dx += wave.amplitude * wave.kx * c;
        dy += wave.amplitude * wave.ky * c;
      }
      // Slopes of a few tenths: the surface stays mostly level.
      float nx = -dx * 0.08f;
      float ny = -dy * 0.08f;
      float nz = 1.0f;
      const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= length;
      ny /= length;
      nz /= length;
      const auto pack = [](float value) {
        return static_cast<uint32_t>(std::clamp(std::lround((value * 0.5f + 0.5f) * 255.0f), 0L, 255L));
      };
      row[x] = 0xFF000000u | (pack(nx) << 16) | (pack(ny) << 8) | pack(nz);
    }
  }
  texture.UnlockLevel(0);
  texture.RebuildMipmaps();
}

WaterReflectionRenderer* gReflectionRenderer = nullptr;

// The distance from the point to the box (0 inside it).
float DistanceToBox(const Point3& p, const BoundingBox& box) {
  const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
  const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
  const float dz = std::max({box.min.z - p.z, 0.0f, p.z - box.max.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The deferred entry of one water; it draws nothing once the water is gone.
class DeferredRenderWater final : public DeferredRender {
 public:
  DeferredRenderWater(Water& water, std::weak_ptr<bool> alive)
      : water_(water), alive_(std::move(alive)) {}
  void Draw(RenderContext& context) override {
    if (alive_.expired()) return;
    water_.DrawDeferred(context);
  }

 private:
  Water& water_;
  std::weak_ptr<bool> alive_;
};

}  // namespace

WaterReflectionRenderer::~WaterReflectionRenderer() = default;

WaterReflectionRenderer* GetWaterReflectionRenderer() { return gReflectionRenderer; }

WaterReflectionRenderer* SetWaterReflectionRenderer(WaterReflectionRenderer* renderer) {
  WaterReflectionRenderer* previous = gReflectionRenderer;
  gReflectionRenderer = renderer;
  return previous;
}

WaterSettings& GetWaterSettings() {
  static WaterSettings settings;
  return settings;
}

QString WaterPictureName() {
  const QString& name = GetWaterSettings().waterPicture;
  return name.isEmpty() ? QString::fromLatin1(kDefaultWaterPicture) : name;
}

Texture* WaterPicture() {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(WaterPictureName()) : nullptr;
}

float WaterFadeFactor(float distance, float start, float end) {
  if (distance <= start) return 1.0f;
  if (distance >= end) return 0.0f;
  return 1.0f - (distance - start) / std::max(end - start, 0.00001f);
}

float WaterGlowValue(bool walkthrough, bool daylight, float sunRed, float glowFactor) {
  if (!walkthrough || daylight) return 1.0f;
  return std::clamp(1.0f + (1.0f - sunRed) * (glowFactor - 1.0f), 1.0f, 2.0f);
}

float PhotoWaterGlowValue(int photoTimeOfDay, float glowFactor) {
  if (photoTimeOfDay != 1) return 1.0f;
  return std::clamp(glowFactor * 0.5f, 1.0f, 2.0f);
}

WaterClock SetWaterClock(WaterClock clock) {
  WaterClock previous = gClock;
  gClock = clock ? clock : &MonotonicSeconds;
  return previous;
}

double WaterClockSeconds() { return gClock(); }

Texture* WaterNormalMap() {
  // Made once for the process and kept: every water draws with it.
  static Texture* map = [] {
    auto* texture = new Texture(QStringLiteral("$WaterNormalMap"));
    texture->CreateBlank(kNormalMapSide, kNormalMapSide, 0, kFormatA8R8G8B8);
    FillNormalMap(*texture);
    return texture;
  }();
  return map;
}

Water::Water() : alive_(std::make_shared<bool>(true)) {}

Water::~Water() = default;

void Water::Setup(int columns, int rows, float flowSpeed, bool improved,
                  const std::vector<std::vector<Point3>>* polygons,
                  const std::vector<Point3>* outline) {
  improved_ = improved;
  // A speed beyond 0 to 1 (or not a number) would shift rows at no pace
  // the waves could follow.
  flowSpeed_ = std::isfinite(flowSpeed) ? std::clamp(flowSpeed, 0.0f, 1.0f) : 0.0f;
  if (outline) {
    outline_ = *outline;
  } else {
    outline_.clear();
  }
  colour_ = Color4(1.0f, 1.0f, 1.0f, 0.85f);
  material_ = RenderMaterial();
  material_.SetTexture(WaterPictureName(), false);

  columns = std::max(columns, 2);
  rows = std::max(rows, 2);
  // A grid's indices are 16-bit.
  while (columns * rows > 65536) {
    columns = std::max(2, columns / 2);
    rows = std::max(2, rows / 2);
  }
  const bool withColours = polygons == nullptr;
  if (columns != columns_ || rows != rows_ || !vertices_) {
    columns_ = columns;
    rows_ = rows;
    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    vertices_ = std::make_unique<VertexBuffer>(count);
    const std::vector<uint16_t> strip = GridStrip(columns, rows);
    indices_ = std::make_unique<IndexBuffer>(strip.data(), strip.size());
    waves_.assign(count, WaveState());
    colours_.reset();
  }
  if (withColours && !colours_) {
    colours_ = std::make_unique<StreamBuffer>(static_cast<size_t>(VertexCount()));
    std::fill(colours_->Edit().begin(), colours_->Edit().end(), 0xFFFFFFFFu);
  } else if (!withColours) {
    colours_.reset();
  }
  ResetWaves(false);

  mask_.reset();
  maskPixels_.clear();
  maskWidth_ = maskHeight_ = 0;
  worldToMask_ = Matrix4();
  masked_ = polygons != nullptr;
  if (polygons) {
    MakeMask(*polygons);
    material_.SetShaderKind(kWaterMaskKind, false);
  } else {
    material_.SetShaderKind(kWaterVertexAlphaKind, false);
  }
}

void Water::MakeMask(const std::vector<std::vector<Point3>>& polygons) {
  if (polygons.empty() || polygons.front().size() < 3) return;
  BoundingBox box;
  box.ExtendByPoints(polygons.front().data(), static_cast<int>(polygons.front().size()));
  if (!box.IsValid()) return;
  const float sizeX = box.max.x - box.min.x;
  const float sizeZ = box.max.z - box.min.z;
  // An outline without area (or beyond what a float can measure) leaves no
  // water to show.
  if (!(sizeX > kMaskSmallestSide) || !(sizeZ > kMaskSmallestSide) ||
      !std::isfinite(sizeX) || !std::isfinite(sizeZ))
    return;
  // A square mask whose side follows the x extent: room for the outline
  // and the margins on both sides.
  const int required = static_cast<int>(std::min(sizeX, 1.0e6f)) + 2 * kMaskMarginTexels + 1;
  const int side = PickTextureSize(required, kMaskMinSide, kMaskMaxSide);
  const float t = static_cast<float>(side);
  const float spread = 1.0f + 2.0f * kMaskMarginTexels / t;
  const float margin = kMaskMarginTexels / t;
  // Row-vector form of: translate by the box's minimum negated, turn z into
  // v, scale the box into the texture and move it in by the margin.
  const float scaleU = 1.0f / (sizeX * spread);
  const float scaleV = 1.0f / (sizeZ * spread);
  worldToMask_ = Matrix4(scaleU, 0, 0, 0,  //
                         0, 0, -1, 0,      //
                         0, scaleV, 0, 0,  //
                         -box.min.x * scaleU + margin, -box.min.z * scaleV + margin, 0, 1);
  MaskImage image(ScreenRect{0, 0, side, side});
  const auto toTexels = [&](const std::vector<Point3>& polygon) {
    std::vector<Point2> points;
    points.reserve(polygon.size());
    for (const Point3& p : polygon)
      points.emplace_back((p.x * worldToMask_(0, 0) + worldToMask_(3, 0)) * t,
                          (p.z * worldToMask_(2, 1) + worldToMask_(3, 1)) * t);
    return points;
  };
  // The first polygon is water, every later one is cut out of it; each with
  // its outline drawn a texel wide, so that thin parts still show.
  for (size_t k = 0; k < polygons.size(); ++k) {
    if (polygons[k].size() < 3) continue;
    image.DrawPolygon(toTexels(polygons[k]), kMaskPenWidth, k > 0);
  }
  maskWidth_ = image.Width();
  maskHeight_ = image.Height();
  maskPixels_.assign(image.Pixels(), image.Pixels() + static_cast<size_t>(maskWidth_) * maskHeight_);
  // The sharp outline in alpha, a band fading in from the shore in red.
  mask_ = image.ToSoftMaskTexture();
}

bool Water::MaskCovers(float x, float z) const {
  if (!masked_) return true;
  if (maskPixels_.empty()) return false;
  const float u = x * worldToMask_(0, 0) + worldToMask_(3, 0);
  const float v = z * worldToMask_(2, 1) + worldToMask_(3, 1);
  if (u < 0.0f || u >= 1.0f || v < 0.0f || v >= 1.0f) return false;
  const int px = std::min(maskWidth_ - 1, static_cast<int>(u * maskWidth_));
  const int pz = std::min(maskHeight_ - 1, static_cast<int>(v * maskHeight_));
  return maskPixels_[static_cast<size_t>(pz) * maskWidth_ + px] >= 128;
}

void Water::SetLevel(float level) {
  level_ = level;
  for (Point3& p : outline_) p.y = level;
}

void Water::UpdateBounds() {
  bounds_.Clear();
  if (!vertices_ || vertices_->Count() == 0) return;
  const Vertex* v = vertices_->Data();
  const bool inner = columns_ > 2 && rows_ > 2;
  for (int j = 0; j < rows_; ++j) {
    for (int i = 0; i < columns_; ++i) {
      if (inner && (i == 0 || j == 0 || i == columns_ - 1 || j == rows_ - 1)) continue;
      const Vertex& vertex = v[static_cast<size_t>(j) * columns_ + i];
      bounds_.Extend(Point3(vertex.x, vertex.y, vertex.z));
    }
  }
  bounds_.min.y -= 0.1f;
  bounds_.max.y += 0.1f;
}

int Water::CellAt(const BoundingBox& bounds, const Point3& point) const {
  if (columns_ <= 0 || rows_ <= 0) return -1;
  if (point.y < bounds.min.y - 6.0f || point.y > bounds.max.y + 6.0f) return -1;
  const float cellWidth = (bounds.max.x - bounds.min.x) / columns_;
  const float cellDepth = (bounds.max.z - bounds.min.z) / rows_;
  if (!(cellWidth > 0.0f) || !(cellDepth > 0.0f)) return -1;
  const float fx = (point.x - bounds.min.x) / cellWidth;
  const float fz = (point.z - bounds.min.z) / cellDepth;
  // Far outside, the integer part would not fit.
  if (!(fx >= 0.0f && fx < columns_) || !(fz >= 0.0f && fz < rows_)) return -1;
  const int column = static_cast<int>(fx);
  const int row = static_cast<int>(fz);
  if (column < 1 || column > columns_ - 2 || row < 1 || row > rows_ - 2) return -1;
  return row * columns_ + column;
}

float Water::WaveHeight(int cell) const {
  if (cell < 0 || static_cast<size_t>(cell) >= waves_.size()) return 0.0f;
  return waves_[static_cast<size_t>(cell)].height;
}

float Water::CellHeightAt(int cell) const {
  if (!vertices_ || cell < 0 || static_cast<size_t>(cell) >= vertices_->Count()) return 0.0f;
  return vertices_->Data()[cell].y;
}

void Water::Disturb(int cell, float amount) {
  if (cell < 0 || static_cast<size_t>(cell) >= waves_.size() || columns_ <= 0) return;
  const int row = cell / columns_;
  const int column = cell % columns_;
  if (row == 0 || row >= rows_ - 1) return;
  for (int dj = -1; dj <= 1; ++dj) {
    for (int di = -1; di <= 1; ++di) {
      const int i = column + di;
      const int j = row + dj;
      // A cell at the grid's side does not reach round into the next row.
      if (i < 0 || i >= columns_ || j < 0 || j >= rows_) continue;
      const int ring = std::abs(di) + std::abs(dj);
      const float share = ring == 0 ? 1.0f : ring == 1 ? 0.5f : 0.25f;
      waves_[static_cast<size_t>(j) * columns_ + i].speed -= amount * share;
    }
  }
  atRest_ = false;
}

void Water::ClearWaves() {
  std::fill(waves_.begin(), waves_.end(), WaveState());
  if (waves_.empty() || !vertices_ || vertices_->Count() != waves_.size()) return;
  // The inner normals straight up; the owner's positions stay.
  std::vector<Vertex>& vertices = vertices_->Edit();
  for (int j = 1; j < rows_ - 1; ++j) {
    for (int i = 1; i < columns_ - 1; ++i) {
      const size_t k = static_cast<size_t>(j) * static_cast<size_t>(columns_) + static_cast<size_t>(i);
      Vertex& v = vertices[k];
      v.nx = 0.0f;
      v.ny = 1.0f;
      v.nz = 0.0f;
    }
  }
}

void Water::ResetWaves(bool clearSources) {
  ClearWaves();
  atRest_ = true;
  if (clearSources) rippleSources_.clear();
}

void Water::SetAnimationOn(bool on) {
  if (animate_ && !on) {
    ClearWaves();
    atRest_ = true;
  }
  animate_ = on;
}

void Water::AddRippleSource(Water* source, int key, float value) {
  for (const RippleSource& entry : rippleSources_)
    if (entry.source == source && entry.key == key) return;
  rippleSources_.push_back({source, key, value});
}

void Water::StepVelocities() {
  // Heights do not change here, so the order of the cells does not matter.
  const size_t stride = static_cast<size_t>(columns_);
  for (int j = 1; j < rows_ - 1; ++j) {
    for (int i = 1; i < columns_ - 1; ++i) {
      const size_t k = static_cast<size_t>(j) * stride + static_cast<size_t>(i);
      const float edges = waves_[k - stride].height + waves_[k + stride].height +
                          waves_[k - 1].height + waves_[k + 1].height;
      const float corners = waves_[k - stride - 1].height + waves_[k - stride + 1].height +
                            waves_[k + stride - 1].height + waves_[k + stride + 1].height;
      const float mean = edges * kEdgeWeight + corners * kCornerWeight;
      const float h = waves_[k].height;
      const float v = waves_[k].speed;
      const float pull = kWavePull * (mean - h);
      const float target = pull + kSpeedKept * v;
      float speed = v + (target - v);
      waves_[k].speed = std::clamp(speed, -kMaxSpeed, kMaxSpeed);
    }
  }
}

float Water::UpdateSurface() {
  float largest = 0.0f;
  if (waves_.empty()) return largest;
  std::vector<Vertex>* vertices =
      vertices_ && vertices_->Count() == waves_.size() ? &vertices_->Edit() : nullptr;
  const size_t stride = static_cast<size_t>(columns_);
  for (int j = 1; j < rows_ - 1; ++j) {
    for (int i = 1; i < columns_ - 1; ++i) {
      const size_t k = static_cast<size_t>(j) * stride + static_cast<size_t>(i);
      WaveState& w = waves_[k];
      w.height += w.speed;
      largest = std::max(largest, std::fabs(w.height));
      if (!vertices) continue;
      // The cells before this one in the pass (the previous row and the
      // previous column) are integrated already.
      const float nw = waves_[k - stride - 1].height, n = waves_[k - stride].height,
                  ne = waves_[k - stride + 1].height;
      const float west = waves_[k - 1].height, east = waves_[k + 1].height;
      const float sw = waves_[k + stride - 1].height, s = waves_[k + stride].height,
                  se = waves_[k + stride + 1].height;
      Vertex& vertex = (*vertices)[k];
      vertex.nx = (nw + west + sw) - (ne + east + se);
      vertex.ny = 1.0f;
      vertex.nz = (nw + n + ne) - (sw + s + se);
    }
  }
  const float now = GetElapsedTime();
  if (flowSpeed_ > 0.0f && nextShiftTime_ < now) {
    // Every inner row takes the waves of the row before it; the first inner
    // row takes the border row's, which are at rest.
    for (int j = rows_ - 2; j >= 1; --j) {
      for (int i = 1; i < columns_ - 1; ++i) {
        const size_t k = static_cast<size_t>(j) * stride + static_cast<size_t>(i);
        waves_[k] = waves_[k - stride];
        waves_[k - stride].speed = 0.0f;
      }
    }
    nextShiftTime_ = now + (1.0f - flowSpeed_) * kShiftSeconds;
  }
  atRest_ = largest < kRestHeight;
  return largest;
}

void Water::TransferRipples() {
  for (const RippleSource& link : rippleSources_) {
    Water* target = link.source;
    const float ownIndex = link.value;
    if (!target || !(ownIndex >= 0.0f) || ownIndex >= static_cast<float>(waves_.size())) continue;
    if (link.key < 0 || static_cast<size_t>(link.key) >= target->waves_.size()) continue;
    WaveState& own = waves_[static_cast<size_t>(ownIndex)];
    if (std::fabs(own.height) < kRippleThreshold) continue;
    WaveState& into = target->waves_[static_cast<size_t>(link.key)];
    if (&into == &own) continue;
    into.height += own.height;
    into.speed += own.speed;
    own.height = 0.0f;
    own.speed = 0.0f;
    target->atRest_ = false;
  }
}

float Water::StepWaves() {
  if (waves_.empty() || columns_ < 3 || rows_ < 3) return 0.0f;
  StepVelocities();
  const float largest = UpdateSurface();
  if (atRest_) {
    ClearWaves();
    atRest_ = true;
  }
  TransferRipples();
  return largest;
}

void Water::Animate() {
  if (atRest_) return;
  const int64_t frame = GetFrameCounter();
  if (lastAnimatedFrame_ == frame) return;
  lastAnimatedFrame_ = frame;
  if (!WaterWavesStepNow()) return;
  const float now = GetElapsedTime();
  if (now - lastStepTime_ < kWaveStepSeconds) return;
  StepWaves();
  lastStepTime_ = now;
}

bool IsWaterPreRolling() {
  const Scene* scene = GetScene();
  return scene != nullptr && scene->IsWalkthroughRunning() &&
         scene->Walkthrough().IsLivewalkWarmingUp();
}

void Water::Update() {
  // The photo edition's surfaces animate from their update in every frame.
  if (!animate_ || !(IsPhotoEdition() || IsWaterPreRolling())) return;
  lastAnimatedFrame_ = -1;
  Animate();
}

bool Water::ReadyToDraw(RenderContext& context) {
  if (!vertices_ || !indices_) return false;
  if (!bounds_.IsValid() || !context.IsBoxVisible(bounds_, false)) return false;
  // The software device's still frame draws water in its second pass.
  if (Model::StillFramePass() == 1) return false;
  // The scene's pictures for the reflecting water show no water.
  if (context.PassKind() == RenderContext::kPassRefraction ||
      context.PassKind() == RenderContext::kPassReflection)
    return false;
  if (animate_) Animate();
  Device* device = GetDevice();
  // A water surface on a disabled layer is not drawn.
  return device != nullptr && !device->GetGreyFlag();
}

void Water::DrawNow(RenderContext& context) {
  if (!ReadyToDraw(context)) return;
  const Matrix4 world = context.WorldMatrix();
  DrawDeferred(context);
  context.SetWorldMatrix(world);
}

void Water::Draw(RenderContext& context) {
  if (!ReadyToDraw(context)) return;
  auto* entry = new DeferredRenderWater(*this, alive_);
  entry->depthKey = deferredKey_;
  entry->greyFlag = false;
  context.AddDeferred(entry);
}

void Water::SetFlow(float x, float z) {
  const bool finite = std::isfinite(x) && std::isfinite(z);
  flowX_ = finite ? x : 0.0f;
  flowZ_ = finite ? z : 0.0f;
}

void Water::SetDrift(Device& device, double seconds) const {
  // In repeats of the water texture: the slow drift of still water, or the
  // flow of a stream carrying the ripples downstream.
  const double u = seconds * (kDriftU + flowX_ / kTextureRepeat);
  const double v = seconds * (kDriftV + flowZ_ / kTextureRepeat);
  device.SetUVOffset(static_cast<float>(std::fmod(u, 1.0)), static_cast<float>(std::fmod(v, 1.0)));
}

void Water::SetStencilLimit(bool on) {
  Device* device = GetDevice();
  if (!device) return;
  if (on) {
    device->SetStencil(1, kCmpEqual, kStencilKeep, stencilId_);
  } else {
    device->SetStencil(0, -1, -1, -1);
  }
}

void Water::DrawDeferred(RenderContext& context) {
  Device* device = GetDevice();
  if (!device || !vertices_ || !indices_ || indices_->Count() < 3) return;
  // A polygon list without area leaves no water to show.
  if (masked_ && !mask_) return;
  context.SetWorldMatrix(Matrix4());
  // Outside the walkthrough the water shows only where its pool opened the
  // ground.
  const bool limit = stencilId_ != 0 && !device->Settings().walkthroughRunning;
  WaterReflectionRenderer* renderer = GetWaterReflectionRenderer();
  if (improved_ && renderer && GetWaterSettings().improvedWater) {
    DrawReflective(context, *renderer, limit);
  } else {
    if (limit) SetStencilLimit(true);
    DrawSimple(context, 1.0f);
  }
  if (limit) SetStencilLimit(false);
  device->SetTexture0(nullptr);
  device->SetTexture1(nullptr);
  device->SetTexture2(nullptr);
  device->SetTexture3(nullptr);
}

void Water::DrawSimple(RenderContext&, float opacity) {
  Device* device = GetDevice();
  if (!device) return;
  Color4 colour = colour_;
  colour.a *= opacity;
  ShaderState state(true);
  state.SetTextureMatrices(Matrix4(), Matrix4());
  // The sky of the current time of day, whatever it was when the water was
  // set up.
  Texture* picture = WaterPicture();
  state.SetTexture(0, picture ? picture : material_.GetTexture());
  state.SetTexture(1, WaterNormalMap());
  state.SetTexture(2, mask_.get());
  state.SetColour(colour);
  state.SetSpecular(0.0f);
  state.SetRenderKind(mask_ ? kWaterMaskKind : kWaterVertexAlphaKind);
  state.Apply();
  device->SetWaterGlow(1.0f);
  device->SetWorldToMaskUV(worldToMask_);
  SetDrift(*device, WaterClockSeconds());
  device->SetStream32(vertices_.get());
  if (colours_) device->SetColorStream(colours_.get(), 1);
  device->SetIndices(indices_.get());
  device->DrawIndexedStrip(0, VertexCount(), static_cast<int>(indices_->Count()) - 2);
  device->SetUVOffset(0.0f, 0.0f);
}

void Water::DrawReflective(RenderContext& context, WaterReflectionRenderer& renderer,
                           bool limit) {
  Device* device = GetDevice();
  if (!device) return;
  const float fade = ReflectiveFade(context, *device);
  Texture* refraction = nullptr;
  Texture* reflection = nullptr;
  if (fade > kNoFade) {
    std::vector<Plane> planes;
    renderer.BuildClipPlanes(context, level_, outline_, planes);
    refraction = renderer.RenderRefraction(context, planes, level_);
    reflection = renderer.RenderReflection(context, planes, level_);
  }
  if (limit) SetStencilLimit(true);
  if (!refraction || !reflection) {
    DrawSimple(context, 1.0f);
    return;
  }
  // Fading out, the reflecting water is blended over the plain one.
  if (fade < 1.0f) DrawSimple(context, 1.0f);

  device->SetRenderKind(mask_ ? kWater2MaskKind : kWater2VertexAlphaKind);
  device->SetWaterGlow(ReflectiveGlow(*device));
  device->SetWater2Alpha(fade);
  device->SetFlowRate(animate_ ? rippleStrength_ : 0.0f);
  device->SetPhongSpecular(1.0f);
  device->SetDiffuseColor(colour_.r, colour_.g, colour_.b, colour_.a);
  device->SetTexture0(reflection);
  device->SetTexture1(refraction);
  Texture* mask = mask_.get();
  if (!mask) {
    if (RenderServices* services = GetRenderServices())
      mask = services->GetTexture(QString::fromLatin1(kWaterNoMaskTexture), true);
  }
  device->SetTexture2(mask);
  Texture* detail = nullptr;
  if (RenderServices* services = GetRenderServices())
    detail = services->GetTexture(QString::fromLatin1(kWaterDetailTexture));
  device->SetTexture3(detail);
  device->SetTexture4(WaterNormalMap());
  device->SetWorldToMaskUV(worldToMask_);
  SetDrift(*device, WaterClockSeconds());
  device->SetStream32(vertices_.get());
  if (colours_) device->SetColorStream(colours_.get(), 1);
  device->SetIndices(indices_.get());
  device->DrawIndexedStrip(0, VertexCount(), static_cast<int>(indices_->Count()) - 2);
  device->SetUVOffset(0.0f, 0.0f);
  device->SetTexture4(nullptr);
}

float Water::ReflectiveFade(RenderContext& context, const Device& device) const {
  // Movies and pictures show the reflections at every distance, and so
  // does the photo edition, whose every view is the finished picture.
  if (IsPhotoEdition() || device.Settings().recordingMovie || device.IsOffscreen()) return 1.0f;
  const WaterSettings& settings = GetWaterSettings();
  return WaterFadeFactor(DistanceToBox(context.EyePosition(), bounds_), settings.fadeStart,
                         settings.fadeEnd);
}

float Water::ReflectiveGlow(const Device& device) const {
  // The photo edition's water follows the photo lighting presets, the full
  // edition's the walkthrough's time of day.
  if (IsPhotoEdition())
    return PhotoWaterGlowValue(GetScenePhotoSettings().GetPhotoTimeOfDay(), nightGlow_);
  const float sunRed = GetRenderContextSettings().sunColour.x;
  return WaterGlowValue(device.Settings().walkthroughRunning, device.Settings().daytimePreset,
                        sunRed, nightGlow_);
}
