// The wall cross-sections of the five pool edge kinds, and the path of the
// water that falls over an overflow edge.
//
// Every profile runs from the outer bottom over the wall top to the inner
// bottom. x is 0 on the water side and -W on the outside; y is relative to
// the pool's top level (the coping top). v is the running length along the
// profile over 36 inches, except in the tile band.

#include <algorithm>
#include <cmath>

#include "render/poolshell.h"

namespace {

constexpr float kProfileTile = 1.0f / 36.0f;
constexpr float kDegrees = 3.14159265f / 180.0f;
// The weir of an overflow edge lies this far below the coping underside.
constexpr float kWeirDrop = 2.0f;
// Flow paths stop before they pass this height and end at the last one.
constexpr int kFlowPoints = 36;
constexpr float kFlowFloor = -719.0f;
constexpr float kFlowEnd = -720.0f;

Vertex ProfileVertex(float x, float y, float nx, float ny, float v) {
  return Vertex{x, y, 0.0f, nx, ny, 0.0f, 0.0f, v};
}

// A cap or overflow polygon corner: position and texture only.
Vertex PolygonVertex(float x, float y, float u, float v) {
  return Vertex{x, y, 0.0f, 0.0f, 0.0f, 0.0f, u, v};
}

int32_t LastIndex(const LoftProfile& profile) {
  return static_cast<int32_t>(profile.vertices.size()) - 1;
}

void AddSpan(LoftProfile& profile, const RenderMaterial& material, int32_t first, int32_t last,
             float scale, LoftTextureMode mapping, const Matrix4* matrix = nullptr) {
  LoftSpan span;
  span.material = &material;
  span.first = first;
  span.last = last;
  span.scale = scale;
  if (matrix) span.matrix = *matrix;
  span.mapping = static_cast<int32_t>(mapping);
  profile.spans.push_back(span);
}

}  // namespace

void PoolShellBuilder::FillProfiles() {
  for (LoftProfile& profile : profiles) profile.Clear();
  FillCopingProfile(profiles[static_cast<size_t>(PoolEdgeKind::kCoping)]);
  FillPlainProfile(profiles[static_cast<size_t>(PoolEdgeKind::kPlain)]);
  for (int kind = 2; kind <= 4; ++kind) {
    FillNegativeProfile(profiles[static_cast<size_t>(kind)], kind);
  }
}

void PoolShellBuilder::AppendTileAndInterior(LoftProfile& profile, bool negative,
                                             float edgeLevel) {
  const float ch = copingHeight;
  const float ts = tileSize;
  // A tile band's v counts tiles on an overflow edge; a zero tile size
  // would make it infinite.
  const float tileDivisor = std::max(ts, 0.1f);
  Vertex interiorStart;
  if (addTile) {
    const int32_t first = LastIndex(profile) + 1;
    if (!negative) {
      profile.vertices.push_back(ProfileVertex(0.0f, -ch, 1.0f, 0.0f, 0.0f));
      profile.vertices.push_back(ProfileVertex(0.0f, -ch - ts, 1.0f, 0.0f, -ts * tileTexScale));
    } else if (!allNegative) {
      profile.vertices.push_back(ProfileVertex(0.0f, edgeLevel, 1.0f, 0.0f, -2.0f / tileDivisor));
      profile.vertices.push_back(ProfileVertex(0.0f, -ch - ts, 1.0f, 0.0f, -1.0f));
    } else {
      profile.vertices.push_back(ProfileVertex(0.0f, edgeLevel, 1.0f, 0.0f, 0.0f));
      profile.vertices.push_back(ProfileVertex(0.0f, edgeLevel - ts, 1.0f, 0.0f, -1.0f));
    }
    AddSpan(profile, materials[kTileRole], first, first + 1, tileTexScale,
            LoftTextureMode::kInnerLength);
    const float y = profile.vertices.back().y;
    interiorStart = ProfileVertex(0.0f, y, 1.0f, 0.0f, y * kProfileTile);
  } else {
    const float y = negative ? edgeLevel : -ch;
    interiorStart = ProfileVertex(0.0f, y, 1.0f, 0.0f, y * kProfileTile);
  }
  const float innerDepth = topLevel - shellBottom;
  const int32_t first = LastIndex(profile) + 1;
  profile.vertices.push_back(interiorStart);
  profile.vertices.push_back(ProfileVertex(0.0f, -innerDepth, 1.0f, 0.0f, -innerDepth * kProfileTile));
  AddSpan(profile, materials[kInteriorRole], first, first + 1, kProfileTile,
          LoftTextureMode::kMeanLength);
}

void PoolShellBuilder::FillPlainProfile(LoftProfile& profile) {
  const float w = wallWidth;
  const float ch = copingHeight;
  const float outerDepth = topLevel - lowLevel;
  const RenderMaterial& wall = materials[kWallRole];
  profile.vertices.push_back(ProfileVertex(-w, -outerDepth, -1.0f, 0.0f, -outerDepth * kProfileTile));
  profile.vertices.push_back(ProfileVertex(-w, -ch, -1.0f, 0.0f, -ch * kProfileTile));
  AddSpan(profile, wall, 0, 1, kProfileTile, LoftTextureMode::kMeanLength);
  // The flat top, mapped in plan.
  profile.vertices.push_back(ProfileVertex(-w, -ch, 0.0f, 1.0f, -ch * kProfileTile));
  profile.vertices.push_back(ProfileVertex(0.0f, -ch, 0.0f, 1.0f, (w - ch) * kProfileTile));
  AddSpan(profile, wall, 2, 3, kProfileTile, LoftTextureMode::kPlanar, &textureMatrix);
  AppendTileAndInterior(profile, false, 0.0f);
}

void PoolShellBuilder::FillCopingProfile(LoftProfile& profile) {
  const float w = wallWidth;
  const float ch = copingHeight;
  const float outerDepth = topLevel - lowLevel;
  profile.material = materials[kWallRole];
  profile.vertices.push_back(ProfileVertex(-w, -outerDepth, -1.0f, 0.0f, -outerDepth * kProfileTile));
  profile.vertices.push_back(ProfileVertex(-w, -ch, -1.0f, 0.0f, -ch * kProfileTile));
  AddSpan(profile, materials[kWallRole], 0, 1, kProfileTile, LoftTextureMode::kMeanLength);
  // The wall top under the coping is covered by the coping and makes no
  // faces.
  AppendTileAndInterior(profile, false, 0.0f);
  // Where the wall stops, the cap closes the coping's cross-section.
  profile.capPolygon = {PolygonVertex(-w, -ch, -w * kProfileTile, -ch * kProfileTile),
                        PolygonVertex(-w, 0.0f, -w * kProfileTile, 0.0f),
                        PolygonVertex(0.0f, 0.0f, 0.0f, 0.0f),
                        PolygonVertex(0.0f, -ch, 0.0f, -ch * kProfileTile)};
}

void PoolShellBuilder::FillNegativeProfile(LoftProfile& profile, int kind) {
  const float w = wallWidth;
  const float ch = copingHeight;
  const float outerDepth = topLevel - lowLevel;
  const float e = -ch - kWeirDrop;
  const float outerEdge = kind == 2 ? e : kind == 3 ? e - w * 0.5f : e - w;
  const RenderMaterial& wall = materials[kWallRole];
  const RenderMaterial& edge = materials[kEdgeRole];
  profile.material = wall;

  profile.vertices.push_back(ProfileVertex(-w, -outerDepth, -1.0f, 0.0f, -outerDepth * kProfileTile));
  profile.vertices.push_back(ProfileVertex(-w, outerEdge, -1.0f, 0.0f, outerEdge * kProfileTile));
  const int32_t outerTop = 1;

  // The weir top; the edge band starts at its first vertex, or for the
  // rounded weir at the outer face's top, where the arc begins.
  int32_t weirFirst = 2;
  Vertex releasePoint;  // where the falling water leaves the weir
  std::vector<Point3> weirFlow;
  if (kind == 2) {
    profile.vertices.push_back(ProfileVertex(-w, e, 0.0f, 1.0f, e * kProfileTile));
    profile.vertices.push_back(ProfileVertex(0.0f, e, 0.0f, 1.0f, (e + w) * kProfileTile));
    releasePoint = profile.vertices[2];
    weirFlow = {Point3(0.0f, e, 0.0f), Point3(-w, e, 0.0f)};
  } else if (kind == 3) {
    Point3 normal(-0.3535f, 0.707f, 0.0f);
    normal.Normalize();
    profile.vertices.push_back(ProfileVertex(-w, outerEdge, normal.x, normal.y, outerEdge * kProfileTile));
    profile.vertices.push_back(ProfileVertex(0.0f, e, normal.x, normal.y, (outerEdge + w) * kProfileTile));
    releasePoint = profile.vertices[2];
    weirFlow = {Point3(0.0f, e, 0.0f), Point3(-w, outerEdge, 0.0f)};
  } else {
    weirFirst = outerTop;
    float v = outerEdge * kProfileTile;
    Point3 previous(-w, outerEdge, 0.0f);
    std::vector<Point3> arc;
    for (int step = 1; step <= 6; ++step) {
      const float a = static_cast<float>(step) * 15.0f * kDegrees;
      Point3 p(-w * std::cos(a), e - w + w * std::sin(a), 0.0f);
      float nx = -std::cos(a);
      float ny = std::sin(a);
      if (step == 6) {
        p = Point3(0.0f, e, 0.0f);
        nx = 0.0f;
        ny = 1.0f;
      }
      v += (p - previous).Length() * kProfileTile;
      profile.vertices.push_back(ProfileVertex(p.x, p.y, nx, ny, v));
      arc.push_back(p);
      previous = p;
    }
    releasePoint = profile.vertices[2];  // the 15-degree point
    // From the inner edge outwards: the top, then 75 down to 30 degrees.
    weirFlow = {arc[5], arc[4], arc[3], arc[2], arc[1]};
  }
  const int32_t weirLast = LastIndex(profile);
  if (edgeCoversOuterFace) {
    AddSpan(profile, edge, 0, weirLast, kProfileTile, LoftTextureMode::kMeanLength);
  } else {
    AddSpan(profile, wall, 0, outerTop, kProfileTile, LoftTextureMode::kMeanLength);
    AddSpan(profile, edge, weirFirst, weirLast, kProfileTile, LoftTextureMode::kMeanLength);
  }

  AppendTileAndInterior(profile, true, e);

  // The space between the weir and the coping level.
  profile.capPolygon = {PolygonVertex(0.0f, e, 0.0f, e * kProfileTile),
                        PolygonVertex(0.0f, -ch, 0.0f, -ch * kProfileTile),
                        PolygonVertex(-w, -ch, -w * kProfileTile, -ch * kProfileTile),
                        PolygonVertex(-w, outerEdge, -w * kProfileTile, outerEdge * kProfileTile)};
  profile.overflowPolygon = {PolygonVertex(-w, outerEdge, 0.0f, 0.0f),
                             PolygonVertex(-w, 0.0f, 0.0f, 0.0f),
                             PolygonVertex(0.0f, 0.0f, 0.0f, 0.0f)};

  if (negEdgeWater != 0) {
    profile.flowPath = weirFlow;
    ComputeFlowPath(profile.flowPath, Point3(releasePoint.x, releasePoint.y, 0.0f),
                    Point3(releasePoint.nx, releasePoint.ny, 0.0f));
  }
}

void PoolShellBuilder::ComputeFlowPath(std::vector<Point3>& path, const Point3& start,
                                       const Point3& normal) const {
  const float step = negEdgeWater == 1 ? 0.3f : negEdgeWater == 2 ? 0.6f : 1.0f;
  const float speed = step * flowRateScale;
  // Along the surface, outward and down.
  Point3 velocity(-normal.y, normal.x, 0.0f);
  if (velocity.Length() > kSmallLength) velocity.Normalize();
  velocity = velocity * speed;
  Point3 p = start;
  for (int k = 0; k < kFlowPoints; ++k) {
    path.push_back(p);
    const Point3 next = p + velocity;
    if (next.y < kFlowFloor) break;
    p = next;
    velocity = Point3(std::min(velocity.x, -0.3f), std::min(velocity.y - 0.3f, -0.001f), 0.0f);
  }
  // The curtain reaches below any ground.
  path.back().y = kFlowEnd;
}
