/*
 * Builds two kinds of falling water as grid meshes with an alpha per vertex, and places spray,
 * sound and ripples for them. For a waterfall, Build measures the two edges, sizes the grid, has
 * FallColumn simulate it column by column, then erodes and blurs the alpha. For a pool edge,
 * WaterSheet hangs a fall profile along the edge, cuts a column at its first pick hit and keeps
 * the landings that SeedEffects walks afterwards. Drawing a WaterSheet takes two steps: Draw
 * queues a deferred item, which later calls DrawDeferred. Both kinds remember where effects were
 * put, so that new ones keep their distance.
 */
#include "render/waterfallsheet.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "geometry/color.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/random.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/device.h"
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
// A waterfall's ripple source: the ripple factor times this per ripple,
// two ripples a second.
constexpr float kWaterfallRippleScale = 0.5f;
constexpr float kWaterfallRippleRate = 2.0f;
constexpr float kSmallSprayScale = 0.00001f;
// The ground probe's pick flags: the ground, every object, water surfaces.
constexpr uint32_t kGroundPickFlags = 0x90008;
constexpr int kGroundPickKind = 8;

// std::lround takes halves away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives
// -3.
int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

int ClampCount(int value, int low, int high) { return std::clamp(value, low, high); }

// The alpha must lie in 0..255, because higher bits are shifted out of the word; WithAlpha further
// down clamps instead.
uint32_t White(uint32_t alpha) { return (alpha << 24) | 0x00FFFFFFu; }

// The test is strict, so a point exactly at the spacing does not count as near. An empty list
// gives false, which lets the first effect through.
bool NearAny(const std::vector<Point3>& points, const Point3& p, float spacing) {
  for (const Point3& q : points)
    if (q.Distance(p) < spacing) return true;
  return false;
}

}  // namespace

float MaxEdgeDistance(const std::vector<Point3>& a, const std::vector<Point3>& b, float lengthA,
                      float lengthB, int samples) {
  if (a.empty() || b.empty()) return 0.0f;
  // At least two samples keep n - 1 from being zero. Build can pass 0 here, since it hands over
  // the column count before clamping it.
  const int n = std::max(samples, 2);
  // Each polyline has its own cursor (segment and distance walked), carried from one sample to the
  // next while t rises from 0 to 1.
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

// With no scene or no hit the default result comes back with hit false; FallColumn then takes its
// own next height as the ground.
SheetGroundHit ProbeSceneGround(const Point3& from, const Point3& to) {
  SheetGroundHit result;
  Scene* scene = GetScene();
  if (!scene) return result;
  PickContext context;
  context.Init(from, to, kGroundPickFlags, {}, {}, nullptr, kGroundPickKind);
  scene->Picking().PickObjects(context);
  if (!context.hasHit) return result;
  result.hit = true;
  result.height = context.hitPoint.y;
  // Over any other surface the pointer stays null, and FallColumn uses it to choose between
  // running over a surface and vanishing under it.
  if (context.hitKind == PickContext::kWaterKind) result.water = context.hitObject;
  return result;
}

// Border cells can be changed but do not spread, so the four neighbour indices stay inside the
// block. With threshold 0 and value 0, a single clear cell in the middle of an opaque 5 x 5 block
// becomes a cross of 5 clear cells after one pass and a diamond of 13 after two.
void ErodeAlphaChannel(uint32_t* block, int columns, int rows, int passes, int threshold,
                       uint8_t value) {
  if (!block || columns < 3 || rows < 3 || passes < 1) return;
  std::vector<uint32_t> before(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  const uint32_t newAlpha = static_cast<uint32_t>(value) << 24;
  for (int pass = 0; pass < passes; ++pass) {
    // Each pass tests a snapshot. Testing the block itself would let a cell cleared a moment ago
    // clear the next one, and the hole would run across the grid in one pass.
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

// The settings go into members first because FallColumn, EmitSpray and EmitRipple read them from
// there. The remembered spray and ripple points are not cleared, so a second build with the same
// builder keeps its distance from the effects of the first.
std::unique_ptr<Mesh> WaterfallSheetBuilder::Build(
    Accessory* owner, const RenderMaterial& material, const std::vector<Point3>& top,
    float topLength, const std::vector<Point3>& bottom, float bottomLength, float /*flow*/,
    float sprayScale, float sprayDensity, float rippleFactor, bool effectsOn) {
  if (top.size() < 2 || bottom.size() < 2) return nullptr;
  const uint32_t started = GetTimeMs();
  owner_ = owner;
  effectsOn_ = effectsOn;
  sprayScale_ = sprayScale;
  // Density 0 keeps sprays 6 units apart, density 1 lets them come as near as 3.
  spraySpacing_ = 6.0f - sprayDensity * 3.0f;
  rippleFactor_ = rippleFactor;
  step_ = kStep;

  const float width = std::max(topLength, bottomLength);
  const int columns0 = RoundHalfAway(width / step_);
  const float depth = MaxEdgeDistance(top, bottom, topLength, bottomLength, columns0);
  // A 200 unit wide sheet gets 200 / 4 = 50 columns, while a 60 unit one would get 15 and is
  // raised to 32. The lower limit also keeps columns - 1 above zero in the loop below.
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
    // Columns are stored in reverse: the start of the edges (t = 0) goes to the last grid column.
    // Texture u still follows t.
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
  // Only cells with alpha 0 spread here, which in the interior means blocked water; the alpha of 1
  // under a pool's surface does not. The cleared side columns are border cells, so they do not eat
  // into the sheet either.
  ErodeAlphaChannel(colours, columns, rows, 1, 0, 0);
  BlurAlphaChannel(colours, columns, rows, std::max(columns / 2, 4), 1);
  mesh->ComputeBounds();
  // FallColumn writes a straight-up normal into every vertex, so the normals have to be computed
  // after all the columns have their heights.
  mesh->RecomputeNormals(true);
  AppLog("Waterfall build time: %d ms", static_cast<int>(GetTimeMs() - started));
  return mesh;
}

// x and z follow the straight line from top to bottom, while the height comes from the simulation,
// with one time step per row. The state carried down the rows is the height y, the speed (negative
// is down), whether the water is falling, whether it has landed in a pool, and the lowest height
// so far.
void WaterfallSheetBuilder::FallColumn(Vertex* vertices, uint32_t* colours, int columns, int rows,
                                       int column, const Point3& top, const Point3& bottom,
                                       float u) {
  if (!vertices || !colours || rows < 2 || column < 0 || column >= columns) return;
  float y = top.y;
  float speed = 0.0f;
  bool falling = false;
  bool landed = false;
  Object* lastWater = nullptr;
  // 0 means the water has met no obstacle, 1 that it is blocked now, and -1 that it runs on beyond
  // an obstacle. It does not return to 0, so a column makes no further landing spray once it has
  // been blocked.
  int splash = 0;
  float lowest = top.y;
  // An empty std::function throws when called, hence the fallback. The conditional yields a
  // temporary, which this reference keeps alive until the method returns.
  const SheetGroundProbe& probe = probe_ ? probe_ : ProbeSceneGround;
  for (int j = 0; j < rows; ++j) {
    const float f = static_cast<float>(j) / static_cast<float>(rows - 1);
    const Point3 p = top + (bottom - top) * f;
    const size_t at = static_cast<size_t>(j) * columns + column;
    Vertex& vertex = vertices[at];
    vertex = Vertex{p.x, p.y, p.z, 0.0f, 1.0f, 0.0f, u, f};
    colours[at] = White(255);
    const float d = p.Distance(top);

    // The probe starts at the height of the top edge, not at the row's own point, so it finds the
    // first surface below that height even where the straight line runs beneath it.
    const SheetGroundHit ground =
        probe(Point3(p.x, top.y, p.z), Point3(p.x, kProbeBottom, p.z));
    const float yNext = y + speed * kRowSeconds;
    // Without a hit the ground equals the next height, the free-fall test fails, and the running
    // branch carries the speed on unchanged.
    const float g = ground.hit ? ground.height : yNext;
    const float tolerance = falling ? 0.0f : kRestTolerance;

    // Ground 3 units below the top is within the tolerance of 4, so the water runs on it at once.
    // With ground 10 below, the rows fall to 0, 0.96, 2.88, 5.76 and 9.6 under the top; the next
    // would be at 14.4, so that row lands at 10. Once falling, the tolerance is 0, which keeps the
    // water from snapping down early.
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
      // The first entry into water past the splash distance makes an effect, and so does a later
      // change of water object. From then on landed keeps the column in this branch for all its
      // remaining rows.
      if (d > kSplashDistance && splash == 0 && (!landed || ground.water != lastWater)) {
        landed = true;
        lastWater = ground.water;
        const Point3 at3(vertex.x, vertex.y, vertex.z);
        EmitSpray(at3, 2);
        EmitRipple(at3, ground.water);
      }
      // Skipping the rest leaves y, speed and lowest as they were and keeps the alpha of 1, even
      // in the rows that would otherwise get the end fade.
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
      // The comparison is with the lowest point reached, not the previous row, so a gentle climb
      // also counts as blocked once it adds up to more than 4 units.
      if (g > lowest + kRestTolerance) {
        // Blocked: the water would have to run uphill.
        if (d > kSplashDistance) {
          if (splash == 0) EmitSpray(Point3(p.x, g, p.z), 0);
          splash = 1;
        }
      } else if (splash != 0) {
        splash = -1;
      }
      // The speed follows the slope: ground 2 units lower gives -40 units/s, with which the water
      // leaves a ledge. Rising ground gives 0, so water is not thrown upward.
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
      // The last eight rows fade out: j = rows - 8 gives 0.875 x 255, cut to 223, and j = rows - 1
      // gives 0.
      alpha = static_cast<uint32_t>((1.0f - static_cast<float>(j - rows + 9) * 0.125f) * 255.0f);
    } else if (j == 0) {
      alpha = 0;
    } else if (j == 1) {
      alpha = 127;
    }
    colours[at] = White(alpha);
  }
}

// A point is remembered only after the effect has been requested, so a missing service or owner
// does not block a later spray at the same place.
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
  // Ripple sources go through the walkthrough's sheet effects; without
  // them no ripple is started, and none is remembered.
  WaterSheetEffects* effects = GetWaterSheetEffects();
  if (!effects || !owner_) return;
  // A refused ripple is not remembered, so a neighbouring column landing nearby can try again.
  if (effects->AddRipple(point, rippleFactor_ * kWaterfallRippleScale, kWaterfallRippleRate,
                         *water, *owner_))
    ripplePoints_.push_back(point);
}

// ---------------------------------------------------------------------------
// The curtain of water over a pool's falling edge.

namespace {

// A plain pointer that is not owned here: the registered object must outlive its registration, and
// whoever registers it has to take it out again.
WaterSheetEffects* gSheetEffects = nullptr;

constexpr int kSoftwareFirstPass = 1;
// The value is pi / 4 radians, that is 45 degrees.
constexpr float kQuarterTurn = 0.78539816f;
constexpr float kNoMaximumLength = 9999999.0f;
constexpr float kNormalEpsilon = 0.00001f;

Point3 Horizontal(const Point3& v) { return Point3(v.x, 0.0f, v.z); }

// A vector of nearly no length comes back unchanged instead of being divided by zero, so callers
// that need a direction must check the length, as useDirection does.
Point3 Unit(const Point3& v) {
  const float length = v.Length();
  return length > kNormalEpsilon ? v * (1.0f / length) : v;
}

// The perpendicular of a profile segment in the profile's x-y plane: the
// segment turned a quarter to the left (outward and up for water falling
// outward and down).
Point3 ProfilePerpendicular(const Point3& from, const Point3& to) {
  return Point3(-(to.y - from.y), to.x - from.x, 0.0f);
}

uint32_t WithAlpha(uint32_t alpha) { return (std::min<uint32_t>(alpha, 255) << 24) | 0x00FFFFFFu; }

bool SceneLandingPick(const Point3& from, const Point3& to, Object* owner, WaterSheet::Hit& hit) {
  Scene* scene = GetScene();
  if (!scene) return false;
  PickContext context;
  context.Init(from, to, WaterSheet::kPickFlags, {}, nullptr, owner, WaterSheet::kPickViewKind);
  scene->Picking().PickObjects(context);
  if (!context.hasHit) return false;
  hit.point = context.hitPoint;
  hit.object = context.hitObject;
  hit.kind = context.hitKind;
  return true;
}

}  // namespace

WaterSheetEffects::~WaterSheetEffects() = default;

WaterSheetEffects* GetWaterSheetEffects() { return gSheetEffects; }

WaterSheetEffects* SetWaterSheetEffects(WaterSheetEffects* effects) {
  WaterSheetEffects* previous = gSheetEffects;
  gSheetEffects = effects;
  return previous;
}

float WaterSheetFlow(int flowLevel, float flowRateScale) {
  float factor = 0.0f;
  switch (flowLevel) {
    case 1: factor = 0.5f; break;
    case 2: factor = 0.75f; break;
    case 3: factor = 1.0f; break;
    default: return 0.0f;
  }
  // The NaN test has to come first because std::clamp would hand a NaN straight back. Level 2 with
  // a scale of 3 gives 0.75 x 2 = 1.5.
  const float scale = std::isnan(flowRateScale) ? 1.0f : std::clamp(flowRateScale, 0.5f, 2.0f);
  return factor * scale;
}

// Without a device the hardware picture is chosen. The white material makes GetMaterial valid
// before the first Build.
WaterSheet::WaterSheet(Object* owner) : owner_(owner) {
  const Device* device = GetDevice();
  texture_ = device && device->IsLowEnd()
                 ? QStringLiteral("data\\pool\\water\\watersheet_sw.jpg")
                 : QStringLiteral("data\\pool\\water\\watersheet_hw.jpg");
  MakeMaterial(Color4(1.0f, 1.0f, 1.0f, 1.0f));
}

// Replaces the whole material, and Build calls it each time, so a reference taken from GetMaterial
// does not survive the next Build.
void WaterSheet::MakeMaterial(const Color4& colour) {
  // The colour goes with the picture (a material's SetColour would trade
  // the picture for a plain colour).
  material_ = std::make_unique<RenderMaterial>(colour, texture_, kRenderKind, kRenderClass, false);
  // The picture also serves as the second texture (the water's detail).
  material_->SetSecondTexture(texture_);
}

WaterSheet::~WaterSheet() = default;

const RenderMaterial& WaterSheet::GetMaterial() const { return *material_; }

bool WaterSheet::Pick(const Point3& from, const Point3& to, Hit& hit) const {
  hit = Hit();
  if (picker_) return picker_(from, to, hit);
  return SceneLandingPick(from, to, owner_, hit);
}

// The old sheet is dropped before the input is checked, so an early return leaves no mesh and zero
// columns and rows. The sheet's own placements are kept, and a rebuild therefore does not seed
// again close to earlier effects.
void WaterSheet::Build(const std::vector<Point3>& profileIn, const std::vector<Point3>& edge,
                       const std::vector<Point3>& directions, uint32_t colour, float flow,
                       WaterSheetPlacements* placements) {
  mesh_.reset();
  bounds_ = BoundingBox();
  columns_ = rows_ = 0;
  landings_.clear();
  landingWaters_.clear();
  MakeMaterial(ArgbToColor(colour));
  flowRate_ = flow;
  if (profileIn.size() < 2 || edge.size() < 2 || directions.size() < 2) return;

  // The columns: the edge resampled, points in line with their neighbours
  // dropped.
  std::vector<Point3> columnPoints;
  ResamplePolylineEvenly(edge, columnPoints, kColumnSpacing, kMaxColumnSegments, false);
  SimplifyPolyline(columnPoints, false, nullptr, kTolerance, kNoMaximumLength, nullptr);
  std::vector<Point3> normals;
  std::vector<float> scales;
  ComputePolylineNormals(columnPoints, nullptr, normals, &scales, nullptr, false);
  // The rows: the profile simplified.
  std::vector<Point3> profile = profileIn;
  SimplifyPolyline(profile, false, nullptr, kTolerance, kNoMaximumLength, nullptr);
  const int columns = static_cast<int>(columnPoints.size());
  const int rows = static_cast<int>(profile.size());
  if (columns < 2 || rows < 2 || normals.size() != columnPoints.size() ||
      scales.size() != columnPoints.size())
    return;
  // The product is formed in 64 bits so that it cannot overflow before the test. A grid of 256 x
  // 256 just fits.
  if (int64_t{columns} * rows > kMaxVertices) {
    AppLog("WaterSheet::Build: %d x %d vertices are more than a mesh holds; no sheet", columns,
           rows);
    return;
  }

  // The ends face the given outward directions; the mitre scales follow.
  auto useDirection = [&](int at, const Point3& given) {
    const Point3 direction = Unit(Horizontal(given));
    if (direction.Length() <= kNormalEpsilon) return;
    // The dot product needs the old normal, so the scale must be set before the normal is
    // replaced. A direction 45 degrees off gives 1 / 0.707 = 1.41, and the floor of 0.1 limits the
    // scale to 10.
    scales[at] = 1.0f / std::max(normals[at].Dot(direction), 0.1f);
    normals[at] = direction;
  };
  useDirection(0, directions.front());
  useDirection(columns - 1, directions.back());

  // Profile normals: the perpendiculars of the segments on either side.
  std::vector<Point3> profileNormals(profile.size());
  for (int j = 0; j < rows; ++j) {
    Point3 n;
    if (j > 0) n = n + ProfilePerpendicular(profile[j - 1], profile[j]);
    if (j + 1 < rows) n = n + ProfilePerpendicular(profile[j], profile[j + 1]);
    profileNormals[j] = Unit(n);
  }

  std::vector<Vertex> vertices(static_cast<size_t>(columns) * rows);
  std::vector<uint32_t> colours(vertices.size(), WithAlpha(255));
  auto at = [columns](int i, int j) { return static_cast<size_t>(j) * columns + i; };
  landings_.assign(columns, Point3());
  landingWaters_.assign(columns, nullptr);

  float edgeDistance = 0.0f;
  for (int i = 0; i < columns; ++i) {
    if (i > 0) edgeDistance += columnPoints[i].Distance(columnPoints[i - 1]);
    const Point3 n = normals[i];
    const Point3 along(-n.z, 0.0f, n.x);
    const float mitre = scales[i];
    // Maps a profile point into the scene: x goes outward along the column's normal, y up, z along
    // the edge. The mitre widens only the outward part; at a right-angled corner, 1.414 turns an x
    // of 10 into 14.14 along the bisector, which stays 10 away from both edges.
    auto place = [&](const Point3& p) {
      return columnPoints[i] + n * (p.x * mitre) + Point3(0.0f, p.y, 0.0f) + along * p.z;
    };
    // Normals are turned the same way but without the mitre, which would tilt them at corners.
    auto turn = [&](const Point3& v) { return Unit(n * v.x + Point3(0.0f, v.y, 0.0f) + along * v.z); };
    const float u = edgeDistance * kTextureScale;

    Point3 previous = place(profile[0]);
    const Point3 topNormal = turn(profileNormals[0]);
    vertices[at(i, 0)] = Vertex{previous.x, previous.y, previous.z, topNormal.x, topNormal.y,
                                topNormal.z, u, 0.0f};
    float length = 0.0f;
    int landedRow = -1;
    for (int j = 1; j < rows; ++j) {
      Vertex& vertex = vertices[at(i, j)];
      if (landedRow >= 0) {
        // Below the landing the rows collapse onto it, unseen.
        vertex = vertices[at(i, j - 1)];
        colours[at(i, j)] = WithAlpha(0);
        continue;
      }
      Point3 p = place(profile[j]);
      const Point3 normal = turn(profileNormals[j]);
      length += profile[j].Distance(profile[j - 1]);
      const Point3 direction = Unit(p - previous);
      Hit hit;
      // Starting a little behind the previous vertex lets the pick catch a surface that passes
      // exactly through it.
      if (Pick(previous - direction * kPickStepBack, p, hit)) {
        // Only the part above the landing counts for the texture: a 10 unit segment hit 4 units
        // before its end adds 6.
        length -= hit.point.Distance(p);
        p = hit.point;
        landedRow = j;
        landingWaters_[i] = hit.kind == PickContext::kWaterKind ? hit.object : nullptr;
        // Half alpha one row up and none at the landing make the water fade over its last segment
        // instead of ending in a hard line.
        colours[at(i, j - 1)] = WithAlpha(128);
        colours[at(i, j)] = WithAlpha(0);
      }
      vertex = Vertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, u, -length * kTextureScale};
      previous = p;
    }
    // A column that hits nothing takes its last profile row as the landing, with no water, and
    // effects are seeded there as well.
    const Vertex& last = vertices[at(i, landedRow >= 0 ? landedRow : rows - 1)];
    landings_[i] = Point3(last.x, last.y, last.z);
  }

  // Side correction: the texture follows the sheet's spread sideways, and
  // sheets thin out at sharp corners.
  for (int i = 0; i < columns; ++i) {
    const Vertex& top = vertices[at(i, 0)];
    const Vertex& neighbour = vertices[at(i + 1 < columns ? i + 1 : i - 1, 0)];
    const Point3 s = Unit(Point3(neighbour.x - top.x, 0.0f, neighbour.z - top.z));
    const Point3 n = Unit(Horizontal(normals[i]));
    const float side = n.z * s.x - n.x * s.z;  // the up component of n x s
    // A scale of 1 keeps the full alpha, 1.25 halves it, and 1.5 or more hides the column below
    // its top row. A right-angled corner (1.414) keeps about 17 percent.
    const float fade = 1.0f - std::clamp(2.0f * (scales[i] - 1.0f), 0.0f, 1.0f);
    const Point3 a(top.x, 0.0f, top.z);
    const Point3 b = a + s * 12.0f;
    for (int j = 1; j < rows; ++j) {
      Vertex& vertex = vertices[at(i, j)];
      const Point3 h(vertex.x, 0.0f, vertex.z);
      const Point3 ab = b - a;
      // t is not clamped, so d is the horizontal distance to the whole line through the column's
      // top and its neighbour's; the 12 unit length has no effect on it. The zero test covers
      // neighbours whose tops coincide.
      const float t = ab.Dot(ab) > 0.0f ? (h - a).Dot(ab) / ab.Dot(ab) : 0.0f;
      const float d = h.Distance(a + ab * t);
      vertex.u += d * kTextureScale * side;
      uint32_t& c = colours[at(i, j)];
      const auto alpha = static_cast<uint32_t>(static_cast<float>(c >> 24) * fade);
      c = WithAlpha(alpha);
    }
  }

  auto mesh = std::make_unique<Mesh>();
  mesh->CreateGridBuffers(columns, rows, *material_);
  mesh->CreateVertexLightBuffer(true);
  if (!mesh->EditVertices() || !mesh->EditColourStream() ||
      mesh->EditVertices()->Count() < vertices.size() ||
      mesh->EditColourStream()->Count() < colours.size()) {
    AppLog("WaterSheet::Build: the sheet's buffers cannot be made");
    return;
  }
  Vertex* out = mesh->EditVertices()->EditData();
  uint32_t* outColours = mesh->EditColourStream()->EditData();
  for (size_t k = 0; k < vertices.size(); ++k) {
    out[k] = vertices[k];
    // Only the mesh and its bounds are lifted; the landings used for effects stay at the picked
    // height.
    out[k].y += kLift;
    outColours[k] = colours[k];
    bounds_.Extend(Point3(out[k].x, out[k].y, out[k].z));
  }
  mesh->SetLightingMode(Mesh::kNoLighting);
  mesh->ComputeBounds();
  // The mesh is published only once it is complete, so Draw skips a sheet whose buffers could not
  // be made.
  mesh_ = std::move(mesh);
  columns_ = columns;
  rows_ = rows;

  SeedEffects(flow, placements ? *placements : ownPlacements_);
}

// Walks the line from each landing to the next and tries a spray, a sound and a ripple at each
// piece, every kind with its own least distance. It needs landings_ and landingWaters_ filled, so
// Build calls it last.
void WaterSheet::SeedEffects(float flow, WaterSheetPlacements& placements) {
  WaterSheetEffects* effects = GetWaterSheetEffects();
  if (!effects || !owner_) return;
  // Flow 1 gives f = 0.5, and with it a size factor of 1.25 and a velocity factor of 0.5.
  const float f = 0.25f + 0.25f * flow;
  const float alpha = effects->GetTimeOfDay() == kEveningPreset ? kEveningSprayAlpha : 1.0f;
  const Matrix4 tilt = Matrix4::RotationX(-kQuarterTurn);
  for (size_t i = 0; i + 1 < landings_.size(); ++i) {
    const Point3 a = landings_[i];
    const Point3 b = landings_[i + 1];
    // Landings 24 units apart give 4 pieces, at 0, 6, 12 and 18; the far end belongs to the next
    // pair. At 33 units there are 6 pieces 5.5 apart, so every second one is too near for another
    // spray.
    const int pieces = std::max(1, RoundHalfAway(a.Distance(b) / kEffectPiece));
    for (int k = 0; k < pieces; ++k) {
      const Point3 point = a + (b - a) * (static_cast<float>(k) / static_cast<float>(pieces));
      if (!NearAny(placements.sprays, point, kSpraySpacing)) {
        const Point3 reach(0.0f, 0.0f, Random(3.0f, 6.0f));
        // The 45 degree tilt splits the reach evenly between y and z: a reach of 4 has a part of
        // 2.83 in each, before f shortens it.
        const Point3 direction = TransformNormal(reach, tilt) * f;
        effects->AddSpray(point, direction, 2.5f * f, f, alpha, *owner_);
        placements.sprays.push_back(point);
      }
      if (!NearAny(placements.sounds, point, kSoundSpacing)) {
        effects->AddEffect(QStringLiteral("sound_waterfall_slow"), point, Point3(), *owner_);
        placements.sounds.push_back(point);
      }
      // The water of the pair's first column stands for the whole stretch up to the next landing.
      Object* water = landingWaters_[i];
      if (water && !NearAny(placements.ripples, point, kRippleSpacing)) {
        if (effects->AddRipple(point, kRippleAmount, kRippleRate, *water, *owner_))
          placements.ripples.push_back(point);
      }
    }
  }
}

void WaterSheet::Draw(RenderContext& context) {
  if (!mesh_ || !bounds_.IsValid()) return;
  const Device* device = GetDevice();
  if (device && (device->GetStillFramePass() == kSoftwareFirstPass || device->GetGreyFlag()))
    return;
  if (context.PassKind() == RenderContext::kPassReflection ||
      context.PassKind() == RenderContext::kPassRefraction)
    return;
  const Point3 centre = Point3::Transform(bounds_.Center(), context.WorldMatrix());
  const float key = Point3::Transform(centre, context.ViewMatrix()).z;
  // The queued item copies the world matrix but refers to this sheet, so the sheet must stay alive
  // until the deferred list has been drawn.
  context.AddDeferred(new DeferredRenderWaterSheet(key, context.WorldMatrix(), *this));
}

void WaterSheet::DrawDeferred(RenderContext& context, const Matrix4& world) {
  if (!mesh_) return;
  context.PushMatrix(world, true);
  Device* device = GetDevice();
  if (device) device->SetFlowRate(flowRate_);
  // The cull mode is read before it is changed so that it can be put back after the draw; the flow
  // rate stays set on the device.
  const uint32_t cull = device ? device->GetCullMode() : kCullNone;
  if (device) device->SetCullMode(kCullNone);
  mesh_->Draw(context, world);
  if (device) device->SetCullMode(cull);
  context.PopMatrix();
}

DeferredRenderWaterSheet::DeferredRenderWaterSheet(float key, const Matrix4& world,
                                                   WaterSheet& sheet)
    : world_(world), sheet_(sheet) {
  // These two fields belong to the base class, so they are assigned here and not in the
  // initialiser list. The grey flag is the one in force at queueing.
  depthKey = key;
  const Device* device = GetDevice();
  greyFlag = device && device->GetGreyFlag();
}

void DeferredRenderWaterSheet::Draw(RenderContext& context) { sheet_.DrawDeferred(context, world_); }
