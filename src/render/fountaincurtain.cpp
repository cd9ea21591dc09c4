/*
 * Builds the falling water of a fountain as a grid mesh wrapped round a centre point. Build stores
 * the settings the other methods read, then takes the columns in turn: ColumnProfile traces a path
 * from the centre outward, and FillColumn spreads the rows along it and makes the vertices
 * transparent from where the water stops. With effects on, FillColumn also picks along the path
 * and starts sprays and ripples where it lands. The points already used are shared by the columns
 * of one build, which keeps effects apart across the whole ring. Blurring the alpha at the end
 * softens the cut edge.
 */
#include "render/fountaincurtain.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/random.h"
#include "objects/general/accessory.h"
#include "render/bodies/accessoryeffects_maker.h"
#include "render/mesh.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"
#include "util/pixelblock.h"
#include "util/timer.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// The pick flags of the scene's own pick: the ground and every object.
constexpr uint32_t kScenePickFlags = 0x90000;
constexpr int kPickViewKind = 2;
// A curtain may run up by this much over the lowest point it reached.
constexpr float kUphillLimit = 2.0f;
// Smallest distance between two ripples of one build; sprays use spraySpacing_, which depends on
// the density.
constexpr float kRippleSpacing = 6.0f;
constexpr float kRippleInterval = 2.0f;
constexpr const char* kSprayEffect = "fountain_spray_sm";

bool ScenePick(const Point3& from, const Point3& to, uint32_t extraFlags, bool wantNormal,
               FountainCurtainBuilder::Hit& hit) {
  Scene* scene = GetScene();
  if (!scene) return false;
  uint32_t flags = extraFlags | kScenePickFlags;
  if (wantNormal) flags |= PickContext::kWantNormal;
  PickContext context;
  context.Init(from, to, flags, {}, nullptr, nullptr, kPickViewKind);
  scene->Picking().PickObjects(context);
  // A miss leaves the result untouched; Pick has already reset it to its defaults.
  if (!context.hasHit) return false;
  hit.point = context.hitPoint;
  hit.object = context.hitObject;
  hit.kind = context.hitKind;
  return true;
}

bool NearAny(const std::vector<Point3>& points, const Point3& point, float spacing) {
  // The comparison is strict, so a point exactly at the spacing is still accepted.
  return std::any_of(points.begin(), points.end(),
                     [&](const Point3& p) { return p.Distance(point) < spacing; });
}

}  // namespace

FountainCurtainBuilder::FountainCurtainBuilder() = default;
FountainCurtainBuilder::~FountainCurtainBuilder() = default;

bool FountainCurtainBuilder::Pick(const Point3& from, const Point3& to, uint32_t extraFlags,
                                  bool wantNormal, Hit& hit) const {
  hit = Hit();
  // A picker, when set, replaces the scene pick entirely, and its misses do not fall back to the
  // scene.
  if (picker_) return picker_(from, to, extraFlags, wantNormal, hit);
  return ScenePick(from, to, extraFlags, wantNormal, hit);
}

int FountainCurtainBuilder::GridSide(float steps) {
  // Non-finite values take the smallest grid, and the limits are tested before the cast because
  // converting an out-of-range float to int is undefined.
  if (!std::isfinite(steps)) return kMinGrid;
  const float rounded = std::round(steps);
  if (rounded <= static_cast<float>(kMinGrid)) return kMinGrid;
  if (rounded >= static_cast<float>(kMaxGrid)) return kMaxGrid;
  return static_cast<int>(rounded);
}

float FountainCurtainBuilder::RimRadius(int kind, const BoundingBox& box) {
  const Point3 size = box.max - box.min;
  // For a box 40 wide and 30 deep the radius is 20 + 12 = 32 for a curtain and 20 + 6 = 26
  // otherwise.
  return std::max(size.x, size.z) * 0.5f + (kind == kCurtain ? 12.0f : 6.0f);
}

void FountainCurtainBuilder::ColumnProfile(const Point3& centre, const Point3& rim,
                                           const BoundingBox& box,
                                           std::vector<Point3>& out) const {
  out.clear();
  const float bottom = box.min.y;
  if (kind_ != kCurtain) {
    const Point3 p(rim.x, bottom, rim.z);
    // With the centre at (0, 40, 0), the rim at (20, 40, 0) and the bottom at 0, p is (20, 0, 0),
    // q is (5, 30, 0) and the middle point is (12.5, 35, 0); a trumpet lifts that to a height of
    // 55.
    const Point3 q = centre + (p - centre) * 0.25f;
    Point3 c1 = (q + rim) * 0.5f;
    // A trumpet first rises, then falls.
    if (kind_ == kTrumpet) c1.y += (centre.y - bottom) * 0.5f;
    // Doubled ends give the spline flat tangents there; it passes smoothly
    // through the middle point.
    const std::vector<Point3> control = {centre, centre, c1, p, p};
    const std::vector<int32_t> smooth = {0, 0, 1, 0, 0};
    SplineThroughPoints(control, &smooth, out, false, nullptr, nullptr, kProfileSamples);
    return;
  }
  // A curtain runs outward, dropped onto whatever lies below.
  std::vector<Point3> control;
  control.reserve(kProfileSamples);
  // Holds the last surface height without the film's offset, so the offset does not add up from
  // sample to sample.
  float previous = centre.y;
  for (int k = 0; k < kProfileSamples; ++k) {
    Point3 p = centre + (rim - centre) * (static_cast<float>(k) / (kProfileSamples - 1));
    Hit hit;
    const Point3 from(p.x, centre.y + 6.0f, p.z);
    // The ray ends 12 below the last height, which limits the drop between two samples. Where
    // nothing is hit the film carries on level.
    const Point3 to(p.x, previous - 12.0f, p.z);
    p.y = Pick(from, to, 0, true, hit) ? hit.point.y : previous;
    previous = p.y;
    // In the walkthrough the film lies just under the surface it runs on
    // (the surface's own water shows through); in the editor just over it.
    p.y += effectsOn_ ? -0.2f : 0.5f;
    control.push_back(p);
  }
  SplineThroughPoints(control, nullptr, out, false, nullptr, nullptr, kProfileSamples);
}

void FountainCurtainBuilder::FillColumn(const std::vector<Point3>& profile, int column,
                                        int columns, int rows, float u, Mesh& mesh) {
  VertexBuffer* vertexBuffer = mesh.EditVertices();
  StreamBuffer* colourBuffer = mesh.EditColourStream();
  // The row fraction divides by rows - 1, so a single row is refused, as is a column outside the
  // grid.
  if (!vertexBuffer || !colourBuffer || profile.empty() || rows < 2 || column < 0 ||
      column >= columns)
    return;
  std::vector<Vertex>& vertices = vertexBuffer->Edit();
  std::vector<uint32_t>& colours = colourBuffer->Edit();
  const size_t needed = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  if (vertices.size() < needed || colours.size() < needed) return;

  const float length = PolylineLengthOf(profile, false);
  float lowest = profile.front().y;
  bool stopped = false;
  // The segment and the distance walked carry over from row to row, so rows are taken in order
  // from the top.
  int segment = 0;
  float walked = 0.0f;
  Point3 previous = profile.front();
  for (int row = 0; row < rows; ++row) {
    const float v = static_cast<float>(row) / static_cast<float>(rows - 1);
    Point3 point;
    AdvanceAlongPolyline(profile, v * length, point, segment, walked, false);
    // Each pick covers the stretch since the previous row, so row 0 has nothing to test. After the
    // first stop no more picks are made.
    if (effectsOn_ && !stopped && row > 0) {
      Hit hit;
      const bool hitSomething = Pick(previous, point, 0x8, false, hit);
      Object* water = hitSomething && hit.kind == PickContext::kWaterKind ? hit.object : nullptr;
      // A curtain runs along surfaces, so only water ends it; the other kinds end at whatever they
      // hit.
      if (kind_ == kCurtain) {
        if (hitSomething && water) {
          EmitSpray(point, 1);
          EmitRipple(hit.point, water);
          stopped = true;
        }
      } else if (hitSomething) {
        EmitSpray(point, 1);
        if (water) EmitRipple(point, water);
        stopped = true;
      }
    }
    // A curtain film does not run uphill.
    if (kind_ == kCurtain && !stopped && point.y > lowest + kUphillLimit) stopped = true;

    // Row-major order, the same layout the alpha blur in Build is given.
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(columns) +
                         static_cast<size_t>(column);
    Vertex& vertex = vertices[index];
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = point.z;
    vertex.u = u;
    vertex.v = v;
    // Rows past the stop, and the row that stopped, keep their positions and lose only their
    // alpha, so the grid stays complete.
    colours[index] = stopped ? 0x00FFFFFFu : 0xFFFFFFFFu;
    lowest = std::min(lowest, point.y);
    previous = point;
  }
}

Mesh* FountainCurtainBuilder::Build(int kind, Accessory* owner, Part& part,
                                    const RenderMaterial& material, const Point3& centre,
                                    const BoundingBox& box, float sprayScale, float sprayDensity,
                                    float flow, bool effectsOn) {
  const uint32_t start = GetTimeMs();
  kind_ = kind;
  owner_ = owner;
  effectsOn_ = effectsOn;
  sprayScale_ = sprayScale;
  flow_ = flow;
  // Denser spray means closer points: a density of 0 spaces them 6 apart, a density of 1 spaces
  // them 3 apart.
  spraySpacing_ = 6.0f - sprayDensity * 3.0f;
  step_ = 2.0f;
  // Cleared for each build; otherwise points from the last one would suppress effects at the same
  // places.
  sprayPoints_.clear();
  ripplePoints_.clear();

  const Point3 size = box.max - box.min;
  const float radius = RimRadius(kind, box);

  auto* mesh = new Mesh();
  part.AddMesh(mesh);
  part.SetLightmapped(false, false);
  part.SetCastsShadows(false, false);

  // A radius of 32 asks for 32 x 6.28 / 2 = 100.48, rounded to 100 columns, before GridSide
  // applies its limits.
  const int columns = GridSide(radius * 6.28f / step_);
  const int rows = GridSide(size.y / step_);
  // Both the grid and the colour stream must exist before the columns are filled, since FillColumn
  // returns without writing when either is absent.
  mesh->CreateGridBuffers(columns, rows, material);
  mesh->CreateVertexLightBuffer(true);
  // Always drawn through the depth-sorted list of transparent meshes.
  part.SetTransparencyMode(Mesh::kAlwaysTransparent);

  std::vector<Point3> profile;
  for (int i = 0; i < columns; ++i) {
    // Needs at least two columns, so kMinGrid must not be below 2.
    const float u = static_cast<float>(i) / static_cast<float>(columns - 1);
    // The last column repeats the first, closing the ring.
    const float angle = u * kTwoPi;
    const Point3 direction = Point3::Transform(Point3(0.0f, 0.0f, 1.0f), Matrix4::RotationY(angle));
    const Point3 rim = centre + direction * radius;
    ColumnProfile(centre, rim, box, profile);
    FillColumn(profile, i, columns, rows, u, *mesh);
  }

  // Runs after the last column because the blur mixes neighbouring columns as well as rows.
  if (StreamBuffer* colours = mesh->EditColourStream())
    BlurAlphaChannel(colours->EditData(), columns, rows, kBlurPasses, 255);
  // Bounds and normals depend on the final positions, so they come after the fill.
  mesh->ComputeBounds();
  mesh->RecomputeNormals(true);
  AppLog("Fountain build time: %d ms", static_cast<int>(GetTimeMs() - start));
  return mesh;
}

bool FountainCurtainBuilder::EmitSpray(const Point3& point, int variant) {
  if (!effectsOn_ || sprayScale_ < 0.00001f || variant < 0 || variant > 2) return false;
  // Checked against sprays from earlier columns too, so neighbouring columns landing together
  // share one spray.
  if (NearAny(sprayPoints_, point, spraySpacing_)) return false;
  const float x = Random(-2.0f, 2.0f);
  const float y = Random(1.0f, 2.0f);
  const float z = Random(-2.0f, 2.0f);
  // The spray itself is the walkthrough environment's; without one there is
  // nothing to show.
  AccessoryPartEffects* effects = GetAccessoryPartEffects();
  if (!effects || !owner_) return false;
  effects->AddEffect(QString::fromLatin1(kSprayEffect), point, Point3(x, y, z), *owner_);
  // Recorded only once the effect is added, so a failed attempt does not block a later one nearby.
  sprayPoints_.push_back(point);
  return true;
}

bool FountainCurtainBuilder::EmitRipple(const Point3& point, Object* water) {
  if (!effectsOn_ || !water) return false;
  if (NearAny(ripplePoints_, point, kRippleSpacing)) return false;
  // Ripples start on water surfaces that an accessory holds (a basin's
  // pool); other water has no ripple emitter to start yet.
  if (!water->IsKindOf(kClassAccessory)) return false;
  // The class test above is what makes this cast valid.
  auto* accessory = static_cast<Accessory*>(water);
  if (!accessory->GetWater()) return false;
  // The ripple's strength follows the flow at a tenth of its value, and the fountain's owner is
  // passed along with it.
  accessory->PlaceRippleAt(point, flow_ * 0.1f, kRippleInterval, owner_);
  ripplePoints_.push_back(point);
  return true;
}
