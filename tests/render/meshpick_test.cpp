// Mesh picks checked against a brute-force search over every triangle,
// the pick rules (bounds, tree reuse, water, first hit, nearer hits), the
// clipping of polygons and meshes by planes, and surface areas for the
// materials list.
#include "render/meshpick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/triangletree.h"
#include "support/fakeapp.h"

namespace {

struct Lists {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;

  uint16_t Add(const Point3& p, const Point3& n = {0, 1, 0}, float u = 0, float v = 0) {
    vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
    return static_cast<uint16_t>(vertices.size() - 1);
  }
  // A triangle of its own three vertices.
  void Triangle(const Point3& a, const Point3& b, const Point3& c) {
    // The corners take Add's default up normal whichever way the triangle faces, so in
    // SurfaceSample a wall and a downward face differ from the flat square by their positions
    // alone.
    const uint16_t i = Add(a);
    const uint16_t j = Add(b);
    const uint16_t k = Add(c);
    indices.insert(indices.end(), {i, j, k});
  }
};

// cells x cells unit squares from the origin over x and z, facing up, with
// a gentle bump.
Lists Grid(int cells, bool bumpy) {
  // Cells share their corner vertices, giving (cells + 1) squared vertices and 2 * cells * cells
  // triangles: Grid(2) has 9 and 8, the numbers MeshClipping counts on.
  Lists lists;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      const float x = float(i);
      const float z = float(j);
      const float y = bumpy ? std::sin(x * 0.7f) * std::cos(z * 0.5f) : 0.0f;
      // Vertex normals that lean differently at every vertex.
      Point3 n = bumpy ? Point3(std::sin(x), 2.0f, std::cos(z * 1.3f)) : Point3(0, 1, 0);
      n.Normalize();
      lists.Add({x, y, z}, n, x / cells, z / cells);
    }
  }
  // Follows the loops above, where j runs through cells + 1 values for each i. With 2 cells,
  // corner (1, 2) is vertex 1 * 3 + 2 = 5.
  const auto at = [cells](int i, int j) { return static_cast<uint16_t>(i * (cells + 1) + j); };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      // Both triangles of a cell must turn this way to face up. For the first, the edges (0, 0, 1)
      // and (1, 0, 0) have the cross product (0, 1, 0). The triangle test is one-sided, so
      // swapping two corners would let the downward rays of these tests pass through.
      lists.indices.insert(lists.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
      lists.indices.insert(lists.indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  }
  return lists;
}

void Fill(Mesh& mesh, const Lists& lists, const RenderMaterial& material = RenderMaterial(),
          const std::vector<uint32_t>& colours = {}) {
  mesh.SetGeometry(material, lists.vertices, lists.indices, colours, {}, {});
}

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  float Next(float low, float high) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The top 24 bits fit a
    // float exactly, and dividing by 2^24 gives a fraction below 1. From seed 12345 the next state
    // is 87628868, its top bits are 342300, and Next(0, 1) gives about 0.0204.
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * float(state_ >> 8) / float(1u << 24);
  }

 private:
  uint32_t state_;
};

PickContext Ray(const Point3& origin, const Point3& end, uint32_t flags = 0) {
  PickContext context;
  context.Init(origin, end, flags, nullptr, nullptr, nullptr, 1);
  return context;
}

// The nearest hit over every triangle, in world space: the triangle test
// of the tree (grown corners, one-sided) applied to the ray in mesh space.
// The normal is the hit triangle's vertex normals interpolated at the hit,
// taken to world space.
bool BruteForce(const Lists& lists, const Matrix4& world, const Point3& origin, const Point3& end,
                float& distance, Point3& normal) {
  Matrix4 inverse = world;
  inverse.Invert();
  // The matrix must be invertible here. Both ends are taken to mesh space before the direction is
  // formed, so d and length are in mesh units, while the distance handed back is in world units.
  const Point3 o = Point3::Transform(origin, inverse);
  Point3 d = Point3::Transform(end, inverse) - o;
  const float length = d.Normalize();
  BoundingBox segment;
  segment.Extend(o);
  segment.Extend(o + d * length);
  bool found = false;
  float best = kFarValue;
  for (size_t t = 0; t + 2 < lists.indices.size(); t += 3) {
    const Vertex& a = lists.vertices[lists.indices[t]];
    const Vertex& b = lists.vertices[lists.indices[t + 1]];
    const Vertex& c = lists.vertices[lists.indices[t + 2]];
    const Point3 pa(a.x, a.y, a.z);
    const Point3 pb(b.x, b.y, b.z);
    const Point3 pc(c.x, c.y, c.z);
    Point3 hit;
    Point2 uv;
    if (!IntersectRayTrianglePadded(o, d, length, pa, pb, pc, segment, &hit, &uv)) continue;
    // The hit goes back to world space before it is measured, since the caller compares this value
    // with bestDistance, a world distance, and its matrix scales by 2, 1.5 and 2.
    const float worldDistance = Point3::Transform(hit, world).Distance(origin);
    if (worldDistance < best) {
      best = worldDistance;
      found = true;
      // uv.x is the weight of corner b, uv.y that of c, and a takes the rest: uv (0.25, 0.5)
      // weighs a, b and c by 0.25, 0.25 and 0.5.
      const Point3 n = Point3(a.nx, a.ny, a.nz) * (1.0f - uv.x - uv.y) +
                       Point3(b.nx, b.ny, b.nz) * uv.x + Point3(c.nx, c.ny, c.nz) * uv.y;
      normal = TransformNormal(n, world);
      normal.Normalize();
    }
  }
  distance = best;
  return found;
}

TEST(MeshPick, MatchesBruteForceOnRandomRays) {
  FakeApp app;
  const Lists lists = Grid(24, true);
  Mesh mesh;
  RenderMaterial material;
  material.SetRenderClass(3);
  Fill(mesh, lists, material);
  Matrix4 world = Matrix4::Scaling(2.0f, 1.5f, 2.0f) * Matrix4::RotationY(0.6f) *
                  Matrix4::Translation(50.0f, 10.0f, -30.0f);
  Part* part = reinterpret_cast<Part*>(0x10);  // only recorded, never used
  Lcg random(12345);
  int hits = 0;
  for (int k = 0; k < 400; ++k) {
    SCOPED_TRACE(k);
    // x and z run from -4 to 28 over a grid from 0 to 24, so some rays can pass outside its edge.
    // The bumps stay within -1 and 1, so a start at 4 or higher and an end at -2 or lower carry
    // each ray down through the full height of the surface.
    const Point3 localStart(random.Next(-4, 28), random.Next(4, 12), random.Next(-4, 28));
    const Point3 localEnd(random.Next(-4, 28), random.Next(-6, -2), random.Next(-4, 28));
    const Point3 origin = Point3::Transform(localStart, world);
    const Point3 end = Point3::Transform(localEnd, world);
    PickContext context = Ray(origin, end, PickContext::kWantNormal);
    mesh.Pick(world, context, part, nullptr);
    float expected = 0.0f;
    Point3 expectedNormal;
    const bool found = BruteForce(lists, world, origin, end, expected, expectedNormal);
    ASSERT_EQ(context.hasHit, found);
    if (!found) continue;
    ++hits;
    EXPECT_NEAR(context.bestDistance, expected, 1e-3f * std::max(1.0f, expected));
    EXPECT_NEAR(context.hitPoint.Distance(origin), context.bestDistance, 1e-2f);
    EXPECT_EQ(context.hitPart, part);
    EXPECT_EQ(context.hitKind, 3);
    EXPECT_NEAR(context.hitNormal.Length(), 1.0f, 1e-4f);
    EXPECT_GT(context.hitNormal.Dot(expectedNormal), 0.99f);
  }
  // Keeps the test from passing on misses: the checks above are skipped for a miss, so more than
  // half of the 400 rays must hit.
  EXPECT_GT(hits, 200);
}

TEST(MeshPick, TreeIsBuiltOnlyWhenTheBoundsAreReached) {
  FakeApp app;
  Mesh mesh;
  Fill(mesh, Grid(4, false));
  ASSERT_NE(mesh.Tree(), nullptr);
  PickContext miss = Ray({50, 10, 50}, {50, -10, 50});
  mesh.Pick(kIdentityMatrix, miss, nullptr, nullptr);
  EXPECT_FALSE(miss.hasHit);
  EXPECT_FALSE(mesh.Tree()->IsBuilt());

  // Inside cell (1, 1) this point is at (0.2, 0.7), whose sum of 0.9 is below 1, so it falls
  // within the cell's first triangle and not on its diagonal. The start is 10 above the flat grid.
  PickContext hit = Ray({1.2f, 10, 1.7f}, {1.2f, -10, 1.7f});
  mesh.Pick(kIdentityMatrix, hit, nullptr, nullptr);
  EXPECT_TRUE(hit.hasHit);
  EXPECT_FLOAT_EQ(hit.bestDistance, 10.0f);
  const TriangleTree* tree = mesh.Tree();
  EXPECT_TRUE(tree->IsBuilt());

  // The same tree answers the next pick; new bounds throw it away and the
  // next pick builds it again.
  PickContext again = Ray({2.5f, 10, 2.5f}, {2.5f, -10, 2.5f});
  // (2.5, 2.5) lies exactly on the diagonal that the two triangles of cell (2, 2) share, and a ray
  // there must still hit.
  mesh.Pick(kIdentityMatrix, again, nullptr, nullptr);
  EXPECT_TRUE(again.hasHit);
  EXPECT_EQ(mesh.Tree(), tree);
  mesh.ComputeBounds();
  EXPECT_FALSE(mesh.Tree()->IsBuilt());
  PickContext after = Ray({2.5f, 10, 2.5f}, {2.5f, -10, 2.5f});
  mesh.Pick(kIdentityMatrix, after, nullptr, nullptr);
  EXPECT_TRUE(after.hasHit);
  EXPECT_TRUE(mesh.Tree()->IsBuilt());
}

TEST(MeshPick, PickRules) {
  FakeApp app;
  Mesh water;
  RenderMaterial waterMaterial;
  waterMaterial.SetRenderClass(5);
  Fill(water, Grid(4, false), waterMaterial);
  Mesh plain;
  Fill(plain, Grid(4, false));
  Mesh empty;
  const Point3 from(2.2f, 10, 2.1f);
  const Point3 to(2.2f, -10, 2.1f);

  struct Case {
    const char* name;
    Mesh* mesh;
    uint32_t flags;
    float recordedDistance;  // a hit already in the context, or 9999999
    bool recorded;           // expect the mesh's hit to be recorded
  };
  // The mesh lies 10 below the start of the ray, so a recorded distance of 5 must stand and one of
  // 15 must give way. The first-hit case records 50, which is farther than 10, so the flag and not
  // the distance is what stops that pick.
  const std::vector<Case> cases = {
      {"plain mesh", &plain, 0, kFarValue, true},
      {"water without the water flag", &water, 0, kFarValue, false},
      {"water with the water flag", &water, PickContext::kWater, kFarValue, true},
      {"first-hit pick that has its hit", &plain, PickContext::kFirstHit, 50.0f, false},
      {"first-hit pick without a hit", &plain, PickContext::kFirstHit, kFarValue, true},
      {"farther than the recorded hit", &plain, 0, 5.0f, false},
      {"nearer than the recorded hit", &plain, 0, 15.0f, true},
      {"no indices", &empty, 0, kFarValue, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext context = Ray(from, to, c.flags);
    if (c.recordedDistance != kFarValue) {
      context.hasHit = true;
      context.bestDistance = c.recordedDistance;
    }
    c.mesh->Pick(kIdentityMatrix, context, nullptr, nullptr);
    if (c.recorded) {
      EXPECT_TRUE(context.hasHit);
      EXPECT_FLOAT_EQ(context.bestDistance, 10.0f);
      EXPECT_NEAR(context.hitPoint.y, 0.0f, 1e-5f);
    } else {
      // The distance must be exactly as it was before the pick. hasHit is not checked, because two
      // of these cases set it themselves.
      EXPECT_EQ(context.bestDistance, c.recordedDistance);
    }
  }
  // Degenerate rays and matrices record nothing and never fail.
  const float nan = std::nanf("");
  for (const auto& [origin, end] :
       std::vector<std::pair<Point3, Point3>>{{{2, 3, 2}, {2, 3, 2}}, {{nan, 1, 1}, {1, -1, 1}}}) {
    PickContext degenerate = Ray(origin, end);
    plain.Pick(kIdentityMatrix, degenerate, nullptr, nullptr);
    EXPECT_FALSE(degenerate.hasHit);
  }
  // This ray is 2e30 long, and the square of that is beyond the range of a float. The flattened
  // matrix below scales y by 0 and so has no inverse. Neither result is checked; the picks just
  // have to return.
  PickContext huge = Ray({2, 1e30f, 2}, {2, -1e30f, 2});
  plain.Pick(kIdentityMatrix, huge, nullptr, nullptr);
  PickContext flattened = Ray(from, to);
  plain.Pick(Matrix4::Scaling(1, 0, 1), flattened, nullptr, nullptr);

  // Without the normal flag the normal is left alone.
  PickContext context = Ray(from, to);
  context.hitNormal = {7, 7, 7};
  plain.Pick(kIdentityMatrix, context, nullptr, nullptr);
  EXPECT_TRUE(context.hasHit);
  EXPECT_EQ(context.hitNormal, Point3(7, 7, 7));
}

// ---- Clipping.

TEST(MeshClip, PolygonClipping) {
  const Vertex a{0, 0, 0, 0, 1, 0, 0, 0};   // on the plane
  const Vertex b{1, 0, 0, 0, 1, 0, 1, 0};   // kept
  const Vertex c{-1, 0, 1, 1, 0, 0, 0, 1};  // cut off
  const Plane keepPositiveX(1, 0, 0, 0);
  // The signed distances of a, b and c are 0, 1 and -1. Edge b to c crosses at 1 / (1 + 1) = 0.5,
  // which gives x = 1 + 0.5 * -2 = 0 and z = 0.5. Edge c to a ends on the plane, so a itself
  // serves as that crossing and a fourth vertex would repeat it.
  std::vector<Vertex> polygon{a, b, c};
  ASSERT_TRUE(ClipVertexPolygon(polygon, &keepPositiveX, 1));
  ASSERT_EQ(polygon.size(), 3u);  // a, b and one crossing: none added for a
  EXPECT_EQ(polygon[0].x, a.x);
  EXPECT_EQ(polygon[1].x, b.x);
  const Vertex& crossing = polygon[2];  // halfway from b to c
  EXPECT_FLOAT_EQ(crossing.x, 0.0f);
  EXPECT_FLOAT_EQ(crossing.z, 0.5f);
  EXPECT_FLOAT_EQ(crossing.nx, 0.5f);  // not renormalised
  EXPECT_FLOAT_EQ(crossing.ny, 0.5f);
  EXPECT_FLOAT_EQ(crossing.u, 0.5f);
  EXPECT_FLOAT_EQ(crossing.v, 0.5f);

  struct Case {
    const char* name;
    std::vector<Plane> planes;
    size_t count;  // 0: gone
  };
  const Vertex s0{0, 0, 0, 0, 1, 0, 0, 0};
  const Vertex s1{0, 0, 4, 0, 1, 0, 0, 1};
  const Vertex s2{4, 0, 4, 0, 1, 0, 1, 1};
  const Vertex s3{4, 0, 0, 0, 1, 0, 1, 0};
  // The square spans 0 to 4 in x and z. The corner cut keeps x + z <= 6, so (4, 4) goes and two
  // crossings take its place: 4 - 1 + 2 = 5. The touching plane keeps x <= 0, which leaves the
  // edge from s0 to s1 without area, and that counts as gone.
  const std::vector<Case> cases = {
      {"no planes", {}, 4},
      {"keeps all", {Plane(0, 1, 0, 1)}, 4},
      {"cuts a corner", {Plane(-1, 0, -1, 6)}, 5},
      {"two planes make a smaller square", {Plane(-1, 0, 0, 2), Plane(0, 0, -1, 2)}, 4},
      {"all outside", {Plane(1, 0, 0, -10)}, 0},
      {"only touching", {Plane(-1, 0, 0, 0)}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Vertex> square{s0, s1, s2, s3};
    const bool kept = ClipVertexPolygon(square, k.planes.data(), int(k.planes.size()));
    EXPECT_EQ(kept, k.count > 0);
    EXPECT_EQ(square.size(), k.count);
  }
  std::vector<Vertex> line{s0, s1};
  EXPECT_FALSE(ClipVertexPolygon(line, nullptr, 0));
  EXPECT_TRUE(line.empty());
}

TEST(MeshClip, MeshClipping) {
  FakeApp app;
  Lists twoApart;  // one triangle left of x = 0, one right of it
  twoApart.Triangle({-3, 0, 0}, {-3, 0, 1}, {-2, 0, 0});
  twoApart.Triangle({2, 0, 0}, {2, 0, 1}, {3, 0, 0});
  struct Case {
    const char* name;
    Lists lists;
    std::vector<Plane> planes;
    int vertices;
    int triangles;
  };
  // The cut at x = 1.5 keeps the left column whole: 4 triangles and 6 vertices. In each of the two
  // right-hand cells one triangle becomes a quad of 2 triangles and the other a single triangle,
  // so 4 + 2 * 3 = 10. The cut adds 5 welded vertices, at z = 0, 0.5, 1, 1.5 and 2, so 6 + 5 = 11.
  // At x = 1 the right column just touches the plane and adds nothing.
  const std::vector<Case> cases = {
      {"keeps everything, shared vertices welded", Grid(2, false), {Plane(0, 1, 0, 5)}, 9, 8},
      {"half the grid", Grid(2, false), {Plane(-1, 0, 0, 1)}, 6, 4},
      {"a cut through the middle of cells", Grid(2, false), {Plane(-1, 0, 0, 1.5f)}, 11, 10},
      {"exactly one triangle left leaves the mesh empty", twoApart, {Plane(1, 0, 0, 0)}, 0, 0},
      {"nothing left", Grid(2, false), {Plane(1, 0, 0, -100)}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    RenderMaterial material;
    material.SetRenderClass(9);
    Fill(mesh, c.lists, material, std::vector<uint32_t>(c.lists.vertices.size(), 0xFF00FF00u));
    ASSERT_NE(mesh.ColourStream(), nullptr);
    mesh.ClipToPlanes(c.planes);
    EXPECT_EQ(mesh.VertexCount(), c.vertices);
    EXPECT_EQ(mesh.TriangleCount(), c.triangles);
    EXPECT_EQ(mesh.IndexCount(), 3 * c.triangles);
    EXPECT_EQ(mesh.ColourStream(), nullptr);
    EXPECT_EQ(mesh.Lightmap(), nullptr);
    EXPECT_EQ(mesh.Material().RenderClass(), 9);
    EXPECT_FALSE(mesh.Tree()->IsBuilt());
    if (c.triangles > 0) {
      for (uint16_t index : mesh.Indices()->Items()) EXPECT_LT(index, c.vertices);
      EXPECT_LE(mesh.Bounds().max.x, 2.0f);
    }
  }

  // No planes, or a mesh that shares another's buffers: unchanged.
  Mesh owner;
  Fill(owner, Grid(2, false));
  owner.ClipToPlanes({});
  EXPECT_EQ(owner.TriangleCount(), 8);
  Mesh sharing(owner, ShareBuffers::kShare);
  // Cutting here would leave 4 triangles, as in the half-grid case, so a count of 8 shows that the
  // clip was refused. Through the shared buffers it would have changed owner too.
  sharing.ClipToPlanes({Plane(-1, 0, 0, 1)});
  EXPECT_EQ(sharing.TriangleCount(), 8);
  EXPECT_EQ(owner.TriangleCount(), 8);

  // A triangle naming a vertex that is not there is dropped, not read.
  Lists broken = Grid(1, false);
  // Grid(1) has 4 vertices, so 60000 is far out of range. The plane below keeps the whole grid,
  // which leaves the bad index as the sole reason for losing a triangle.
  broken.indices.insert(broken.indices.end(), {0, 1, 60000});
  Mesh damaged;
  Fill(damaged, broken);
  damaged.ClipToPlanes({Plane(0, 1, 0, 5)});
  EXPECT_EQ(damaged.TriangleCount(), 2);
}

// ---- Surface areas.

// A flat square (plan area 100), a face tilted 50 degrees from the
// horizontal (plan area 100, projected 119.18), a vertical wall (100) and a
// face looking down (100).
Lists SurfaceSample() {
  Lists lists;
  lists.Triangle({0, 0, 0}, {0, 0, 10}, {10, 0, 0});
  lists.Triangle({10, 0, 0}, {0, 0, 10}, {10, 0, 10});
  // The height is 10 * tan(50 degrees) = 11.918, so over a depth of 10 the face rises at 50
  // degrees, and its projection on the upright x-y plane is 10 * 11.918 = 119.18.
  const float h = 10.0f * std::tan(50.0f * 3.14159265f / 180.0f);
  const Point3 a(0, 0, 20), b(10, 0, 20), c(10, h, 30), d(0, h, 30);
  lists.Triangle(a, d, b);
  lists.Triangle(b, d, c);
  lists.Triangle({0, 0, 50}, {10, 0, 50}, {0, 10, 50});
  lists.Triangle({10, 0, 50}, {10, 10, 50}, {0, 10, 50});
  lists.Triangle({0, -5, 0}, {10, -5, 0}, {0, -5, 10});
  lists.Triangle({10, -5, 0}, {10, -5, 10}, {0, -5, 10});
  return lists;
}

TEST(MeshAreas, AreaKindsCountTheirFaces) {
  FakeApp app;
  const float tilted = 10.0f * 10.0f * std::tan(50.0f * 3.14159265f / 180.0f);
  struct Case {
    int kind;
    float area;
  };
  // Kind 3 adds up the four faces with the tilted one at its projected size: 100 + 119.18 + 100 +
  // 100 = 419.18. Kind 7 counts no face but still gets its area record, with 0 in it.
  for (const Case& c : std::vector<Case>{{0, 200.0f},
                                         {1, 100.0f + tilted},
                                         {2, 200.0f + tilted},
                                         {3, 300.0f + tilted},
                                         {7, 0.0f}}) {
    SCOPED_TRACE(c.kind);
    Mesh mesh;
    RenderMaterial material;
    material.SetRenderClass(4);
    material.SetTexture(QStringLiteral("Brick*2*0"), false);
    Fill(mesh, SurfaceSample(), material);
    std::vector<MaterialsListEntry> entries(2);
    entries[0].materialId = 3;
    entries[1].materialId = 4;
    entries[1].areaKind = c.kind;
    mesh.AddToMaterialsList(entries, kIdentityMatrix);
    EXPECT_TRUE(entries[0].areas.empty());
    ASSERT_EQ(entries[1].areas.size(), 1u);
    EXPECT_EQ(entries[1].areas[0].textureName, QStringLiteral("Brick"));
    EXPECT_FALSE(entries[1].areas[0].owner);
    EXPECT_NEAR(entries[1].areas[0].area, c.area, 1e-2f);
  }
}

TEST(MeshAreas, EntriesAndAreasAreFoundOrAdded) {
  FakeApp app;
  Mesh brick;
  RenderMaterial material;
  material.SetRenderClass(4);
  material.SetTexture(QStringLiteral("Brick*2*0"), false);
  Lists flat;
  flat.Triangle({0, 0, 0}, {0, 0, 10}, {10, 0, 0});
  Fill(brick, flat, material);
  Mesh lowerCase;
  // One material is changed between the fills, so the test also needs each mesh to keep its own
  // texture name; otherwise the bricks would be listed as stone.
  material.SetTexture(QStringLiteral("BRICK*2*0"), false);
  Fill(lowerCase, flat, material);
  Mesh stone;
  material.SetTexture(QStringLiteral("Stone*2*0"), false);
  Fill(stone, flat, material);

  std::vector<MaterialsListEntry> entries(1);
  entries[0].materialId = 4;
  entries[0].areaKind = 3;
  brick.AddToMaterialsList(entries, kIdentityMatrix);
  // The triangle measures 50; doubled in x and z it measures 200. Both spellings of the texture
  // name land in one record, 50 + 200 = 250, so names are matched without regard to case.
  lowerCase.AddToMaterialsList(entries, Matrix4::Scaling(2, 1, 2));  // four times the area
  stone.AddToMaterialsList(entries, kIdentityMatrix);
  ASSERT_EQ(entries[0].areas.size(), 2u);
  EXPECT_NEAR(entries[0].areas[0].area, 250.0f, 1e-3f);
  EXPECT_EQ(entries[0].areas[1].textureName, QStringLiteral("Stone"));
  EXPECT_NEAR(entries[0].areas[1].area, 50.0f, 1e-3f);

  std::vector<MaterialsListEntry> other(1);
  other[0].materialId = 8;
  brick.AddToMaterialsList(other, kIdentityMatrix);
  EXPECT_TRUE(other[0].areas.empty());
}

}  // namespace
