#include "render/waterfallsheet.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/random.h"
#include "render/accessoryfx.h"
#include "render/mesh.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"
#include "util/pixelblock.h"
#include "util/timer.h"

namespace {

// One row of the simulation is 0.05 s; gravity 384 units/s² gains
// 19.2 units/s per row.
constexpr float kRowSeconds = 0.05f;
constexpr float kRowSpeedGain = 19.2f;
// Heights within this of the ground count as resting on it.
constexpr float kRestTolerance = 4.0f;
// Spray and splashes only past this distance from the top edge.
constexpr float kSplashDistance = 10.0f;
// The alpha of water under a pool's surface and of water past a block.
constexpr uint32_t kUnderWaterAlpha = 1;
constexpr uint32_t kAfterBlockAlpha = 30;
constexpr float kRippleSpacing = 6.0f;
constexpr float kSmallSprayScale = 0.00001f;
// The ground probe's pick flags: the ground, every object, water surfaces.
constexpr uint32_t kGroundPickFlags = 0x90008;
constexpr int kGroundPickKind = 8;

int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

int ClampCount(int value, int low, int high) { return std::clamp(value, low, high); }

uint32_t White(uint32_t alpha) { return (alpha << 24) | 0x00FFFFFFu; }

bool NearAny(const std::vector<Point3>& points, const Point3& p, float spacing) {
  for (const Point3& q : points)
    if (q.Distance(p) < spacing) return true;
  return false;
}

}  // namespace

float MaxEdgeDistance(const std::vector<Point3>& a, const std::vector<Point3>& b, float lengthA,
                      float lengthB, int samples) {
  if (a.empty() || b.empty()) return 0.0f;
  const int n = std::max(samples, 2);
  int segmentA = 0, segmentB = 0;
  float walkedA = 0.0f, walkedB = 0.0f;
  float best = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(n - 1);
    Point3 pa, pb;
    AdvanceAlongPolyline(a, t * lengthA, pa, segmentA, walkedA, false);
    AdvanceAlongPolyline(b, t * lengthB, pb, segmentB, walkedB, false);
    best = std::max(best, pa.Distance(pb));
  }
  return best;
}

SheetGroundHit ProbeSceneGround(const Point3& from, const Point3& to) {
  SheetGroundHit result;
  Scene* scene = GetScene();
  if (!scene) return result;
  PickContext context;
  context.Init(from, to, kGroundPickFlags, {}, {}, nullptr, kGroundPickKind);
  scene->PickObjects(context);
  if (!context.hasHit) return result;
  result.hit = true;
  result.height = context.hitPoint.y;
  if (context.hitKind == PickContext::kWaterKind) result.water = context.hitObject;
  return result;
}

void ErodeAlphaChannel(uint32_t* block, int columns, int rows, int passes, int threshold,
                       uint8_t value) {
  if (!block || columns < 3 || rows < 3 || passes < 1) return;
  std::vector<uint32_t> before(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  const uint32_t newAlpha = static_cast<uint32_t>(value) << 24;
  for (int pass = 0; pass < passes; ++pass) {
    std::copy_n(block, before.size(), before.begin());
    for (int j = 1; j < rows - 1; ++j) {
      for (int i = 1; i < columns - 1; ++i) {
        const size_t at = static_cast<size_t>(j) * columns + i;
        if (static_cast<int>(before[at] >> 24) > threshold) continue;
        for (size_t n : {at - 1, at + 1, at - columns, at + columns})
          block[n] = (block[n] & 0x00FFFFFFu) | newAlpha;
      }
    }
  }
}

WaterfallSheetBuilder::WaterfallSheetBuilder() = default;
WaterfallSheetBuilder::~WaterfallSheetBuilder() = default;

void WaterfallSheetBuilder::SetGroundProbe(SheetGroundProbe probe) { probe_ = std::move(probe); }

std::unique_ptr<Mesh> WaterfallSheetBuilder::Build(
    Accessory* owner, const RenderMaterial& material, const std::vector<Point3>& top,
    float topLength, const std::vector<Point3>& bottom, float bottomLength, float /*flow*/,
    float sprayScale, float sprayDensity, float rippleFactor, bool effectsOn) {
  if (top.size() < 2 || bottom.size() < 2) return nullptr;
  const uint32_t started = GetTimeMs();
  owner_ = owner;
  effectsOn_ = effectsOn;
  sprayScale_ = sprayScale;
  spraySpacing_ = 6.0f - sprayDensity * 3.0f;
  rippleFactor_ = rippleFactor;
  step_ = kStep;

  const float width = std::max(topLength, bottomLength);
  const int columns0 = RoundHalfAway(width / step_);
  const float depth = MaxEdgeDistance(top, bottom, topLength, bottomLength, columns0);
  const int columns = ClampCount(columns0, kMinColumns, kMaxColumns);
  const int rows = ClampCount(RoundHalfAway(depth / step_), kMinRows, kMaxRows);

  auto mesh = std::make_unique<Mesh>();
  mesh->CreateGridBuffers(columns, rows, material);
  mesh->CreateVertexLightBuffer(true);
  if (!mesh->EditVertices() || !mesh->EditColourStream()) return nullptr;
  Vertex* vertices = mesh->EditVertices()->EditData();
  uint32_t* colours = mesh->EditColourStream()->EditData();

  int topSegment = 0, bottomSegment = 0;
  float topWalked = 0.0f, bottomWalked = 0.0f;
  for (int i = 0; i < columns; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(columns - 1);
    Point3 a, b;
    AdvanceAlongPolyline(top, t * topLength, a, topSegment, topWalked, false);
    AdvanceAlongPolyline(bottom, t * bottomLength, b, bottomSegment, bottomWalked, false);
    const int column = columns - 1 - i;
    FallColumn(vertices, colours, columns, rows, column, a, b, t);
    // The sheet's sides are clear.
    if (i == 0 || i == columns - 1) {
      for (int j = 0; j < rows; ++j) {
        uint32_t& c = colours[static_cast<size_t>(j) * columns + column];
        c &= 0x00FFFFFFu;
      }
    }
  }
  ErodeAlphaChannel(colours, columns, rows, 1, 0, 0);
  BlurAlphaChannel(colours, columns, rows, std::max(columns / 2, 4), 1);
  mesh->ComputeBounds();
  mesh->RecomputeNormals(true);
  AppLog("Waterfall build time: %d ms", static_cast<int>(GetTimeMs() - started));
  return mesh;
}

void WaterfallSheetBuilder::FallColumn(Vertex* vertices, uint32_t* colours, int columns, int rows,
                                       int column, const Point3& top, const Point3& bottom,
                                       float u) {
  if (!vertices || !colours || rows < 2 || column < 0 || column >= columns) return;
  float y = top.y;
  float speed = 0.0f;
  bool falling = false;
  bool landed = false;
  Object* lastWater = nullptr;
  int splash = 0;
  float lowest = top.y;
  const SheetGroundProbe& probe = probe_ ? probe_ : ProbeSceneGround;
  for (int j = 0; j < rows; ++j) {
    const float f = static_cast<float>(j) / static_cast<float>(rows - 1);
    const Point3 p = top + (bottom - top) * f;
    const size_t at = static_cast<size_t>(j) * columns + column;
    Vertex& vertex = vertices[at];
    vertex = Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, u, f};
    colours[at] = White(255);
    const float d = p.Distance(top);

    const SheetGroundHit ground =
        probe(Point3(p.x, top.y, p.z), Point3(p.x, kProbeBottom, p.z));
    const float yNext = y + speed * kRowSeconds;
    const float g = ground.hit ? ground.height : yNext;
    const float tolerance = falling ? 0.0f : kRestTolerance;

    if (!landed && yNext - g > tolerance) {
      // Free fall.
      if (!falling) {
        speed = 0.0f;
        falling = true;
      }
      speed -= kRowSpeedGain;
      y = yNext;
    } else if (ground.water || landed) {
      // Under the pool's surface the sheet all but vanishes.
      vertex.y = g;
      colours[at] = White(kUnderWaterAlpha);
      if (d > kSplashDistance && splash == 0 && (!landed || ground.water != lastWater)) {
        landed = true;
        lastWater = ground.water;
        const Point3 at3(vertex.x, vertex.y, vertex.z);
        EmitSpray(at3, 2);
        EmitRipple(at3, ground.water);
      }
      continue;
    } else {
      // Running on the ground.
      if (falling) {
        falling = false;
        if (splash == 0 && d > kSplashDistance) {
          const float r1 = Random(-2.0f, 2.0f);
          const float r2 = Random(-2.0f, 2.0f);
          const float r3 = Random(-0.5f, 0.5f);
          EmitSpray(Point3(p.x + r1, g + r3, p.z + r2), 0);
        }
      }
      if (g > lowest + kRestTolerance) {
        // Blocked: the water would have to run uphill.
        if (d > kSplashDistance) {
          if (splash == 0) EmitSpray(Point3(p.x, g, p.z), 0);
          splash = 1;
        }
      } else if (splash != 0) {
        splash = -1;
      }
      speed = std::min((g - y) / kRowSeconds, 0.0f);
      y = g;
    }
    vertex.y = y;
    lowest = std::min(lowest, y);
    uint32_t alpha = 255;
    if (splash == 1) {
      alpha = 0;
    } else if (splash == -1) {
      alpha = kAfterBlockAlpha;
    } else if (j > rows - 9) {
      alpha = static_cast<uint32_t>((1.0f - static_cast<float>(j - rows + 9) * 0.125f) * 255.0f);
    } else if (j == 0) {
      alpha = 0;
    } else if (j == 1) {
      alpha = 127;
    }
    colours[at] = White(alpha);
  }
}

void WaterfallSheetBuilder::EmitSpray(const Point3& point, int variant) {
  if (!effectsOn_ || sprayScale_ < kSmallSprayScale) return;
  if (NearAny(sprayPoints_, point, spraySpacing_)) return;
  if (variant < 0 || variant > 2) return;
  const float dx = Random(-2.0f, 2.0f);
  const float dy = Random(1.0f, 2.0f);
  const float dz = Random(-2.0f, 2.0f);
  AccessoryPartEffects* effects = GetAccessoryPartEffects();
  if (!effects || !owner_) return;
  effects->AddEffect(QStringLiteral("waterfall_spray_sm"), point, Point3(dx, dy, dz), *owner_);
  sprayPoints_.push_back(point);
}

void WaterfallSheetBuilder::EmitRipple(const Point3& point, Object* water) {
  if (!effectsOn_ || !water) return;
  if (NearAny(ripplePoints_, point, kRippleSpacing)) return;
  // Ripple sources on a water object belong to the walkthrough
  // environment; without it no ripple is started, and none is remembered.
  (void)rippleFactor_;
}
