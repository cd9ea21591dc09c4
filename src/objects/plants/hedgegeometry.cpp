/*
 * Turns a hedge's strip of top edge points into plain vertex and index lists. BuildHedgeBody comes
 * first: it makes one ten-vertex ring per strip point, joins neighbouring rings, closes both ends
 * through BuildCap and then lays the blend layer over the finished body. BuildHedgeLeaves reads
 * that body back from the same HedgeGeometry, so it needs the ring order, the cap order and the
 * ring count as the body build left them. One plan mapping matrix is shared by the rings and the
 * blend layer, which keeps the top picture continuous between them.
 */
#include "objects/plants/hedgegeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/matrix4.h"
#include "geometry/queries.h"
#include "geometry/random.h"

namespace {

constexpr Point3 kUp{0.0f, 1.0f, 0.0f};
// How far the rounded corners and the cap's middle row bulge out, as a
// share of half the corner radius.
constexpr float kBulge = 0.35f;

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }
Point3 NormalOf(const Vertex& v) { return Point3(v.nx, v.ny, v.nz); }

Point3 Normalized(Point3 p) {
  p.Normalize();
  return p;
}

// Texture coordinates of a position through a mapping matrix (x and y).
void MapTexture(Vertex& v, const Matrix4& mapping) {
  const Point3 t = Point3::Transform(PositionOf(v), mapping);
  v.u = t.x;
  v.v = t.y;
}

// The ten vertices of the profile at one strip point.
std::array<Vertex, kHedgeRingSize> MakeRing(const Point3& l, const Point3& r, float base,
                                            float radius, float leftU, float rightU,
                                            const Matrix4& planMapping) {
  // The order runs from the left foot over the top to the right foot: 0 foot, 1 end of the
  // straight side, 2 bulged corner, 3 and 4 left top edge, 5 and 6 right top edge, then 7 to 9
  // mirrored. Vertices 3 and 4 share a position, as do 5 and 6, because side and top need
  // different texture coordinates there.
  Point3 across = r - l;
  // When the two edge points coincide, across stays near zero instead of being divided by a tiny
  // length, and both slanted normals come out pointing up.
  if (across.Length() >= kSmallLength) across.Normalize();
  const Point3 nL = Normalized(across.Negate() + kUp);
  const Point3 nR = Normalized(across + kUp);
  const Point3 drop(0.0f, radius, 0.0f);
  const Point3 halfDrop(0.0f, radius / 2.0f, 0.0f);
  const float bulge = kBulge * radius / 2.0f;

  const Point3 fl(l.x, base, l.z);
  const Point3 hl = l - drop;
  // With l at (0, 40, 0), across along x and a radius of 8, the corner starts at (4, 36, 0); the
  // bulge of 0.35 * 8 / 2 = 1.4 along the slanted normal takes it to about (3, 37, 0).
  const Point3 dl = l + across * (radius / 2.0f) - halfDrop + nL * bulge;
  const Point3 tl = l + across * radius;
  const Point3 tr = r - across * radius;
  const Point3 dr = r - across * (radius / 2.0f) - halfDrop + nR * bulge;
  const Point3 hr = r - drop;
  const Point3 fr(r.x, base, r.z);

  // The side picture hangs by absolute height: a vertex at y = 48 gets v = -2, whatever the base
  // is.
  const auto left = [&](const Point3& p, const Point3& n) {
    return MakeVertex(p, n, leftU, -p.y / kHedgeTextureTile);
  };
  const auto right = [&](const Point3& p, const Point3& n) {
    return MakeVertex(p, n, rightU, -p.y / kHedgeTextureTile);
  };
  const auto plan = [&](const Point3& p) {
    Vertex v = MakeVertex(p, kUp, 0.0f, 0.0f);
    MapTexture(v, planMapping);
    return v;
  };
  return {left(fl, across.Negate()), left(hl, across.Negate()), left(dl, nL), left(tl, kUp),
          plan(tl), plan(tr), right(tr, kUp), right(dr, nR), right(hr, across), right(fr, across)};
}

// The vertex each of the cap's middle row (10 to 19) lies halfway to.
int ClosingVertexOf(int k) {
  // The feet 0 and 9 have closing vertices of their own; the vertices between them share 21 or 22,
  // which is why some corner faces in BuildCap shrink to triangles.
  if (k == 0) return 20;
  if (k <= 4) return 21;
  if (k <= 8) return 22;
  return 23;
}

// One end cap: the end ring (in the order given), its rounded middle row
// and the four closing vertices, appended to the body. Returns the index
// of its first vertex.
uint32_t BuildCap(MeshBuilder& body, const std::array<Vertex, kHedgeRingSize>& ring,
                  const Point3& outward, const Point3& across, float radius) {
  // The cap copies the end ring instead of sharing the body's vertices, because the mapping
  // further down overwrites the texture coordinates of all 24.
  std::array<Vertex, kHedgeCapSize> cap{};
  for (int k = 0; k < kHedgeRingSize; ++k) cap[k] = ring[k];
  const auto closing = [&](int from, const Point3& direction) {
    return MakeVertex(PositionOf(cap[from]) + direction * radius, outward, 0.0f, 0.0f);
  };
  // The closing vertices must be set before the middle row, which is measured against them. Each
  // lies one radius outwards and one radius in from its side: with feet at x = 0 and x = 30 and a
  // radius of 8, the flat front spans x = 8 to 22.
  cap[20] = closing(0, across + outward);
  cap[21] = closing(1, across + outward);
  cap[22] = closing(8, across.Negate() + outward);
  cap[23] = closing(9, across.Negate() + outward);
  const float bulge = kBulge * radius / 2.0f;
  for (int k = 0; k < kHedgeRingSize; ++k) {
    const Point3 middle =
        (PositionOf(cap[k]) + PositionOf(cap[ClosingVertexOf(k)])) * 0.5f;
    // Adding the outward direction to the ring's normal turns the shading gradually round the end;
    // the bulge follows the same direction.
    const Point3 normal = Normalized(NormalOf(cap[k]) + outward);
    cap[10 + k] = MakeVertex(middle + normal * bulge, normal, 0.0f, 0.0f);
  }
  // A 24-inch tiling in the plane of the end face.
  Matrix4 mapping;
  MakeDirectionalTextureMatrix(mapping, PositionOf(cap[0]), PositionOf(cap[0]) + across,
                               outward, 1.0f / kHedgeTextureTile);
  for (Vertex& v : cap) MapTexture(v, mapping);

  const uint32_t first = static_cast<uint32_t>(body.VertexCount());
  for (const Vertex& v : cap) body.AddVertex(v);
  // The numbers are local to the cap and are shifted by first; -1 in the last place marks a
  // triangle. No face joins 3 to 4 or 5 to 6, since those pairs coincide.
  static constexpr int kQuads[][4] = {
      {0, 1, 11, 10},   {1, 2, 12, 11},   {2, 3, 13, 12},   {4, 5, 15, 14}, {6, 7, 17, 16},
      {7, 8, 18, 17},   {8, 9, 19, 18},   {10, 11, 21, 20}, {11, 12, 21, -1}, {12, 13, 21, -1},
      {14, 15, 22, 21}, {16, 17, 22, -1}, {17, 18, 22, -1}, {18, 19, 23, 22}, {20, 21, 22, 23}};
  for (const auto& q : kQuads) {
    if (q[3] < 0)
      body.AddIndices(first + q[0], first + q[1], first + q[2]);
    else
      body.AddQuadIndices(first + q[0], first + q[1], first + q[2], first + q[3]);
  }
  return first;
}

// The band that fades the top picture out over one cap: the end ring
// opaque, the cap's middle row clear, their texture coordinates carried on
// outwards by the band's depth (`uStep`, signed).
void AddCapLayerBand(MeshBuilder& blend, const std::array<Vertex, kHedgeRingSize>& ring,
                     const Vertex* cap, float uStep, const Matrix4& planMapping) {
  const uint32_t first = static_cast<uint32_t>(blend.VertexCount());
  for (const Vertex& v : ring) blend.AppendVertex(v, kHedgeBlendOpaque);
  for (int k = 0; k < kHedgeRingSize; ++k) {
    // Position and normal come from the cap, but its coordinates belong to the end face's tiling,
    // so they are replaced by the ring's, shifted outwards.
    Vertex v = cap[10 + k];
    v.u = ring[k].u + uStep;
    v.v = ring[k].v;
    // The outer copies of the top edge keep the top's plan mapping.
    if (k == 4 || k == 5) MapTexture(v, planMapping);
    blend.AppendVertex(v, kHedgeBlendClear);
  }
  // These are the first seven faces of the cap's own table, so the band lies exactly on the body's
  // rounded end.
  static constexpr int kQuads[][4] = {{0, 1, 11, 10}, {1, 2, 12, 11}, {2, 3, 13, 12},
                                      {4, 5, 15, 14}, {6, 7, 17, 16}, {7, 8, 18, 17},
                                      {8, 9, 19, 18}};
  for (const auto& q : kQuads)
    blend.AddQuadIndices(first + q[0], first + q[1], first + q[2], first + q[3]);
}

// The strips along both rounded top edges: from the rounded corner
// (clear, in the top's plan mapping) up to the top edge (opaque).
void AddCornerLayerStrips(MeshBuilder& blend, const std::vector<Vertex>& body, int rings,
                          const Matrix4& planMapping) {
  const uint32_t first = static_cast<uint32_t>(blend.VertexCount());
  for (int k = 0; k < rings; ++k) {
    const Vertex* ring = &body[static_cast<size_t>(k) * kHedgeRingSize];
    // The corners are copied before remapping, because the body's vertices keep the side mapping.
    Vertex leftCorner = ring[2];
    MapTexture(leftCorner, planMapping);
    Vertex rightCorner = ring[7];
    MapTexture(rightCorner, planMapping);
    blend.AppendVertex(leftCorner, kHedgeBlendClear);
    blend.AppendVertex(ring[4], kHedgeBlendOpaque);
    blend.AppendVertex(ring[5], kHedgeBlendOpaque);
    blend.AppendVertex(rightCorner, kHedgeBlendClear);
  }
  for (int k = 0; k + 1 < rings; ++k) {
    // Each ring gives four vertices, so ring 1 starts at first + 4 and its quads reach to first +
    // 11. Nothing is built between b + 1 and b + 2, which leaves the flat top uncovered.
    const uint32_t b = first + static_cast<uint32_t>(4 * k);
    blend.AddIndices(b, b + 4, b + 5);
    blend.AddIndices(b + 5, b + 1, b);
    blend.AddIndices(b + 2, b + 6, b + 7);
    blend.AddIndices(b + 7, b + 3, b + 2);
  }
}

// A frame whose z axis is the normal and whose x axis is random across it.
void MakeRandomLeafFrame(const Point3& normal, Point3& x, Point3& z) {
  z = normal;
  Point3 d;
  for (;;) {
    const float wx = Random(0.0f, 1.0f);
    const float wy = Random(0.0f, 1.0f);
    const float wz = Random(0.0f, 1.0f);
    const Point3 w(wx, wy, wz);
    // Takes away the part of w that runs along the normal, leaving a direction across it. A draw
    // almost parallel to the normal leaves too little to normalize, so another is drawn.
    d = w - z * w.Dot(z);
    if (d.Length() > kSmallLength) break;
  }
  d.Normalize();
  x = d.Cross(z);
}

Point3 Lerp(const Point3& a, const Point3& b, float t) { return a + (b - a) * t; }

}  // namespace

float HedgeCornerRadius(float width, float roundness) {
  // At a width of 36 the range is 3 to 14.4, so roundness 50 gives 8.7. At a width of 5 both ends
  // are 2 and the roundness has no effect; from a width of 60 the upper end stays at 24.
  const float most = std::min(0.4f * width, 24.0f);
  const float least = std::min(most, 3.0f);
  return least + (roundness / 100.0f) * (most - least);
}

int HedgeLeafCount(float density, int ringVertices) {
  const double wanted = static_cast<double>(density) / 100.0 * ringVertices * 4.0;
  // The negated test also turns a NaN density into 0. With 20 ring vertices, 10 percent wants 8
  // leaves and gives none, while 50 percent gives 40. Both limits are tested before the cast, so a
  // huge value cannot overflow the int.
  if (!(wanted >= kHedgeLeastLeaves)) return 0;
  if (wanted >= kHedgeMostLeaves) return kHedgeMostLeaves;
  return static_cast<int>(wanted);
}

int TruncateHedgeStrip(HedgeStrip& strip) {
  // Sides of unequal length are cut to the shorter one. Two sides of 4500 points become 4000 each
  // and 4500 is returned; the outline loops are left as they are.
  const int count = static_cast<int>(std::min(strip.left.size(), strip.right.size()));
  const size_t kept = static_cast<size_t>(std::min(count, kHedgeMostPoints));
  strip.left.resize(kept);
  strip.right.resize(kept);
  return count;
}

void BuildHedgeBody(const HedgeStrip& strip, float radius, HedgeGeometry& out) {
  // The lists and the ring count are emptied before the length test, so a strip that is too short
  // leaves an empty geometry rather than the previous build's, and BuildHedgeLeaves then stops at
  // its own ring test.
  out.radius = radius;
  out.rings = 0;
  out.body.ClearVertices();
  out.blend.ClearVertices();
  out.leafVertices.clear();
  out.leafIndices.clear();
  const size_t n = std::min(strip.left.size(), strip.right.size());
  if (n < 2) return;

  const Point3 firstCentre = (strip.left[0] + strip.right[0]) * 0.5f;
  Matrix4 planMapping;
  MakePlanTextureMatrix(planMapping, firstCentre, Point2(kHedgeTextureTile, -kHedgeTextureTile),
                        0.0f);

  // The rings, their side texture running along each top edge.
  std::vector<std::array<Vertex, kHedgeRingSize>> rings;
  rings.reserve(n);
  // Each side sums its own length, so the picture is not stretched along the longer outside of a
  // bend. An edge of 48 inches advances u by 2.
  float leftRun = 0.0f, rightRun = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) {
      leftRun += Point3::Distance(strip.left[i - 1], strip.left[i]);
      rightRun += Point3::Distance(strip.right[i - 1], strip.right[i]);
    }
    rings.push_back(MakeRing(strip.left[i], strip.right[i], strip.base, radius,
                             leftRun / kHedgeTextureTile, rightRun / kHedgeTextureTile,
                             planMapping));
  }
  for (const auto& ring : rings)
    for (const Vertex& v : ring) out.body.AddVertex(v);
  // Ring k starts at vertex 10 * k, and b + f + 10 is the same profile place on the next ring.
  // Faces 3 and 5 are left out because their two vertices coincide.
  for (size_t k = 0; k + 1 < n; ++k) {
    const uint32_t b = static_cast<uint32_t>(kHedgeRingSize * k);
    for (uint32_t f : {0u, 1u, 2u, 4u, 6u, 7u, 8u})
      out.body.AddQuadIndices(b + f, b + f + 10, b + f + 11, b + f + 1);
  }
  out.rings = static_cast<int>(n);

  // The caps: the start as the first ring stands, the end seen from its own
  // outside (ring order reversed, across turned round).
  const auto acrossOf = [&](size_t i) {
    Point3 a = strip.right[i] - strip.left[i];
    if (a.Length() >= kSmallLength) a.Normalize();
    return a;
  };
  const auto baseOf = [&](size_t i) { return PositionOf(rings[i][0]); };
  // The outward directions run between the left feet of the two outermost rings at each end; these
  // share the base height, so the directions are level.
  const Point3 startOut = Normalized(baseOf(0) - baseOf(1));
  const Point3 endOut = Normalized(baseOf(n - 1) - baseOf(n - 2));
  std::array<Vertex, kHedgeRingSize> endRing{};
  // Reversing the ring and negating across lets one BuildCap serve both ends with the same face
  // table and winding.
  for (int k = 0; k < kHedgeRingSize; ++k) endRing[k] = rings[n - 1][kHedgeRingSize - 1 - k];
  const uint32_t startCap = BuildCap(out.body, rings[0], startOut, acrossOf(0), radius);
  const uint32_t endCap =
      BuildCap(out.body, endRing, endOut, acrossOf(n - 1).Negate(), radius);

  // The blend layer. The band's picture runs on outwards: back from the
  // start, on past the end.
  const float uStep = 0.5f * 1.35f * radius / kHedgeTextureTile;
  // Fetched only after both caps are in, since adding vertices can move the storage that the cap
  // pointers below lead into.
  const std::vector<Vertex>& built = out.body.Vertices();
  // A radius of 12 makes the step 0.5 * 1.35 * 12 / 24 = 0.3375 of a tile.
  AddCapLayerBand(out.blend, rings[0], &built[startCap], -uStep, planMapping);
  AddCapLayerBand(out.blend, endRing, &built[endCap], uStep, planMapping);
  AddCornerLayerStrips(out.blend, built, out.rings, planMapping);
}

// Each leaf draws its face, place, turn and size one after another from the shared generator, so
// adding, dropping or reordering a draw changes the leaves that follow for the same seed.
void BuildHedgeLeaves(float density, HedgeGeometry& geometry) {
  geometry.leafVertices.clear();
  geometry.leafIndices.clear();
  const int rings = geometry.rings;
  if (rings < 2) return;
  const int count = HedgeLeafCount(density, rings * kHedgeRingSize);
  if (count == 0) return;
  const std::vector<Vertex>& body = geometry.body.Vertices();
  const size_t capsAt = static_cast<size_t>(rings) * kHedgeRingSize;
  // The cap lookups below count on both caps lying directly after the rings.
  if (body.size() < capsAt + 2 * kHedgeCapSize) return;

  // The share of side leaves each profile face takes, by its width on the
  // first ring.
  const Vertex* r = body.data();
  const auto edge = [&](int a, int b) { return Point3::Distance(PositionOf(r[a]), PositionOf(r[b])); };
  // The top is measured from 3 to 6, as those vertices sit at the same places as 4 and 5.
  const float edges[7] = {edge(0, 1), edge(1, 2), edge(2, 3), edge(3, 6),
                          edge(6, 7), edge(7, 8), edge(8, 9)};
  float total = 0.0f;
  for (float e : edges) total += e;
  // Running sums of whole percentages. Edges of 30, 6, 6, 14, 6, 6 and 30 give 30, 36, 42, 56, 62
  // and 68; a pick of 68 or more falls through to the last face, which also takes what truncation
  // lost. With no measurable width the thresholds stay 0 and the last face takes all side leaves.
  int thresholds[6] = {};
  if (total > kSmallLength) {
    int sum = 0;
    for (int k = 0; k < 6; ++k) {
      sum += static_cast<int>(edges[k] * 100.0f / total);
      thresholds[k] = sum;
    }
  }
  static constexpr int kFaces[7] = {0, 1, 2, 4, 6, 7, 8};

  geometry.leafVertices.reserve(static_cast<size_t>(count) * 3);
  geometry.leafIndices.reserve(static_cast<size_t>(count) * 6);
  for (int leaf = 0; leaf < count; ++leaf) {
    const int segment = RandomInt(0, rings - 2);
    const int t = RandomInt(0, 99);
    const Vertex* q[4];
    if (t < 10) {
      // One leaf in ten goes to a cap, and a little over half of those land on row 14, the flat
      // front.
      int row = RandomInt(0, 14);
      if (RandomInt(0, 99) < 50) row = 14;
      const int end = RandomInt(0, 1);
      // 0: the end cap, 1: the start cap.
      const Vertex* cap = &body[capsAt + (end == 1 ? 0 : kHedgeCapSize)];
      for (int c = 0; c < 4; ++c) q[c] = &cap[kHedgeCapLeafQuads[row][c]];
    } else {
      const int pick = RandomInt(0, 99);
      int face = kFaces[6];
      for (int k = 0; k < 6; ++k) {
        if (pick < thresholds[k]) {
          face = kFaces[k];
          break;
        }
      }
      const Vertex* near = &body[static_cast<size_t>(segment) * kHedgeRingSize];
      const Vertex* far = near + kHedgeRingSize;
      q[0] = &near[face];
      q[1] = &near[face + 1];
      q[2] = &far[face + 1];
      q[3] = &far[face];
    }
    const float u1 = Random(0.0f, 1.0f);
    const float u2 = Random(0.0f, 1.0f);
    // On a side face u1 runs along the strip and u2 across the face. The cap rows that repeat a
    // corner work the same way, as triangles.
    const Point3 base = Lerp(Lerp(PositionOf(*q[1]), PositionOf(*q[2]), u1),
                             Lerp(PositionOf(*q[0]), PositionOf(*q[3]), u1), u2);
    Point3 normal = Lerp(Lerp(NormalOf(*q[1]), NormalOf(*q[2]), u1),
                         Lerp(NormalOf(*q[0]), NormalOf(*q[3]), u1), u2);
    if (normal.Length() > kSmallLength) normal.Normalize();
    Point3 x, z;
    MakeRandomLeafFrame(normal, x, z);
    const float size = Random(4.0f, 6.0f);

    // A leaf of size 5 has its feet 3 to either side and 0.25 behind the surface, and its tip 5
    // out along the normal.
    const Point3 a = base + x * (-0.6f * size) + z * (-0.05f * size);
    const Point3 b = base + z * size;
    const Point3 c = base + x * (0.6f * size) + z * (-0.05f * size);
    // 16 bits are enough because kHedgeMostLeaves limits the vertices to 4000 * 3 = 12000.
    const uint16_t first = static_cast<uint16_t>(geometry.leafVertices.size());
    geometry.leafVertices.push_back(MakeVertex(a, normal, 0.0f, 1.0f));
    geometry.leafVertices.push_back(MakeVertex(b, normal, 0.5f, 0.0f));
    geometry.leafVertices.push_back(MakeVertex(c, normal, 1.0f, 1.0f));

    // Steep leaves show both faces; flat ones one face, turned up.
    Point3 facing;
    TriangleNormal(facing, a, b, c);
    auto& indices = geometry.leafIndices;
    const uint16_t ia = first, ib = static_cast<uint16_t>(first + 1),
                   ic = static_cast<uint16_t>(first + 2);
    if (std::fabs(facing.y) <= 0.75f) {
      indices.insert(indices.end(), {ia, ib, ic, ia, ic, ib});
    } else if (facing.y > 0.0f) {
      indices.insert(indices.end(), {ia, ib, ic});
    } else {
      indices.insert(indices.end(), {ia, ic, ib});
    }
  }
  // Six indices per leaf were reserved, but a flat leaf takes only three.
  geometry.leafIndices.shrink_to_fit();
}
