// The triangle tree: its shape after a build, and picks checked against a
// brute-force search over every triangle with the same triangle test.
#include "render/triangletree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "support/fakeapp.h"

namespace {

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;

  uint16_t Add(float x, float y, float z, Point3 n = {0, 1, 0}, float u = 0, float v = 0) {
    vertices.push_back({x, y, z, n.x, n.y, n.z, u, v});
    return static_cast<uint16_t>(vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) { indices.insert(indices.end(), {a, b, c}); }
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  Point3 Position(int index) const {
    const Vertex& v = vertices[static_cast<size_t>(index)];
    return {v.x, v.y, v.z};
  }
};

// A grid of cells * cells unit squares over x and z from the origin, two
// triangles per square, facing up (+y) when flat. Heights come from the
// function; vertex normals point up and texture coordinates run 0..1.
Mesh MakeGrid(int cells, const std::function<float(float, float)>& height = nullptr) {
  Mesh mesh;
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells; ++j) {
      const float x = static_cast<float>(i);
      const float z = static_cast<float>(j);
      mesh.Add(x, height ? height(x, z) : 0.0f, z, {0, 1, 0}, x / cells, z / cells);
    }
  }
  const auto at = [cells](int i, int j) { return static_cast<uint16_t>(i * (cells + 1) + j); };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      mesh.Triangle(at(i, j), at(i, j + 1), at(i + 1, j));
      mesh.Triangle(at(i + 1, j), at(i, j + 1), at(i + 1, j + 1));
    }
  }
  return mesh;
}

// A local generator: the same numbers on every run and platform.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  float Next(float lo, float hi) {
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  int NextInt(int count) { return static_cast<int>(Next(0, static_cast<float>(count))) % count; }
  Point3 NextPoint(float lo, float hi) { return {Next(lo, hi), Next(lo, hi), Next(lo, hi)}; }
  Point3 NextDirection() {
    for (;;) {
      Point3 d = NextPoint(-1, 1);
      const float length = d.Length();
      if (length > 0.1f && length <= 1.0f) return d * (1.0f / length);
    }
  }

 private:
  uint32_t state_;
};

struct PickResult {
  bool hit = false;
  float distance = -1;
  Point3 point{-1, -1, -1};
  Point3 normal{-1, -1, -1};
  Point2 uv{-1, -1};
  bool tie = false;                 // brute force only: another triangle at the same distance
  std::vector<float> allDistances;  // brute force only: every hit
};

PickResult Pick(TriangleTree& tree, const Mesh& mesh, const Point3& start, const Point3& direction,
                float length, bool firstHitOnly = false) {
  PickResult r;
  r.hit = tree.IntersectRay(mesh.vertices.data(), mesh.indices.data(),
                            static_cast<int>(mesh.vertices.size()),
                            static_cast<int>(mesh.indices.size()), start, direction, length,
                            &r.point, &r.distance, &r.normal, firstHitOnly, &r.uv);
  return r;
}

// Every triangle through the same grown-triangle test, the nearest kept
// (the first of equals).
PickResult BruteForce(const Mesh& mesh, const Point3& start, const Point3& direction,
                      float length) {
  PickResult r;
  const Point3 end = start + direction * length;
  BoundingBox box;
  box.Extend(start);
  box.Extend(end);
  box.min = box.min - Point3(0.01f, 0.01f, 0.01f);
  box.max = box.max + Point3(0.01f, 0.01f, 0.01f);
  float best = kFarValue * kFarValue;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    Point3 hit;
    Point2 uv;
    if (!IntersectRayTrianglePadded(start, direction, length, {a.x, a.y, a.z}, {b.x, b.y, b.z},
                                    {c.x, c.y, c.z}, box, &hit, &uv)) {
      continue;
    }
    const float d2 = start.DistanceSquared(hit);
    r.allDistances.push_back(std::sqrt(d2));
    if (d2 == best) r.tie = true;
    if (d2 < best) {
      best = d2;
      r.tie = false;
      r.hit = true;
      r.distance = std::sqrt(d2);
      r.point = hit;
      Point3 n = Point3(a.nx, a.ny, a.nz) * (1 - uv.x - uv.y) + Point3(b.nx, b.ny, b.nz) * uv.x +
                 Point3(c.nx, c.ny, c.nz) * uv.y;
      n.Normalize();
      r.normal = n;
      r.uv =
          Point2(a.u, a.v) * (1 - uv.x - uv.y) + Point2(b.u, b.v) * uv.x + Point2(c.u, c.v) * uv.y;
    }
  }
  return r;
}

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Walks the tree and checks it against the rules of the build, worked out
// here the plain way from the mesh: every valid triangle stored once, in
// mesh order within its leaf; every part's box the box of its triangles'
// vertices grown by BoxGrowth; a part of 8 triangles or more, less than 16
// deep, split across the longest side of its centres' box (the lower axis
// on a tie) at the middle, each triangle to the half of its centre, unless
// the centres coincide; each node holding the halves of one split, or where
// a half was split again, that half's halves; unused parts empty.
class TreeChecker {
 public:
  TreeChecker(const Mesh& mesh) : mesh_(mesh) {}

  void Check(const TriangleTree& tree) {
    std::vector<int> all;
    for (int t = 0; t < mesh_.TriangleCount(); ++t) {
      bool valid = true;
      for (int k = 0; k < 3; ++k) valid &= mesh_.indices[3 * t + k] < mesh_.vertices.size();
      if (valid) all.push_back(t);
    }
    deepest_ = 0;
    stored_ = 0;
    CheckPart(tree, tree.Root(), all, 0);
    EXPECT_EQ(stored_, all.size());
    EXPECT_EQ(tree.Triangles().size(), all.size());
    EXPECT_EQ(deepest_, TriangleTree::DeepestDepth());
  }

 private:
  static float Coord(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

  // The box of the triangle's vertices on each axis (a NaN passed over).
  void Bounds(int t, float lo[3], float hi[3]) const {
    for (int a = 0; a < 3; ++a) {
      lo[a] = INFINITY;
      hi[a] = -INFINITY;
      for (int k = 0; k < 3; ++k) {
        const float c = Coord(mesh_.Position(mesh_.indices[3 * t + k]), a);
        if (c < lo[a]) lo[a] = c;
        if (c > hi[a]) hi[a] = c;
      }
    }
  }
  float Centre(int t, int axis) const {
    float lo[3];
    float hi[3];
    Bounds(t, lo, hi);
    return (lo[axis] + hi[axis]) * 0.5f;
  }

  // The halves the rules make of the triangles, or nothing for a leaf.
  bool Halve(const std::vector<int>& part, int depth, std::vector<int>& low,
             std::vector<int>& high) const {
    if (part.size() < 8 || depth >= 16) return false;
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int t : part) {
      for (int a = 0; a < 3; ++a) {
        const float c = Centre(t, a);
        if (c < lo[a]) lo[a] = c;
        if (c > hi[a]) hi[a] = c;
      }
    }
    int axis = -1;
    float longest = 0;
    for (int a = 0; a < 3; ++a) {
      if (hi[a] - lo[a] > longest) {
        axis = a;
        longest = hi[a] - lo[a];
      }
    }
    if (axis < 0) return false;
    const float split = (lo[axis] + hi[axis]) * 0.5f;
    low.clear();
    high.clear();
    for (int t : part) (Centre(t, axis) < split ? low : high).push_back(t);
    return !low.empty() && !high.empty();
  }

  void CheckPart(const TriangleTree& tree, const TriangleTree::Slot& slot,
                 const std::vector<int>& part, int depth) {
    SCOPED_TRACE(testing::Message() << "depth " << depth << ", " << part.size() << " triangles");
    // The box.
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int t : part) {
      float tlo[3];
      float thi[3];
      Bounds(t, tlo, thi);
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], tlo[a]);
        hi[a] = std::max(hi[a], thi[a]);
      }
    }
    if (!part.empty()) {
      for (int a = 0; a < 3; ++a) {
        const float growth = TriangleTree::BoxGrowth(std::max(std::fabs(lo[a]), std::fabs(hi[a])));
        EXPECT_EQ(Coord(slot.box.min, a), lo[a] - growth);
        EXPECT_EQ(Coord(slot.box.max, a), hi[a] + growth);
      }
    }

    std::vector<int> low;
    std::vector<int> high;
    if (!Halve(part, depth, low, high)) {
      deepest_ = std::max(deepest_, depth);
      ASSERT_TRUE(slot.IsLeaf());
      ASSERT_EQ(slot.count, part.size());
      for (size_t i = 0; i < part.size(); ++i) {
        const std::array<uint16_t, 3>& stored = tree.TriangleIndices(slot.index + i);
        for (int k = 0; k < 3; ++k) {
          EXPECT_EQ(stored[static_cast<size_t>(k)], mesh_.indices[3 * part[i] + k]);
          EXPECT_EQ(tree.Triangles()[slot.index + i].corner[k],
                    mesh_.Position(mesh_.indices[3 * part[i] + k]));
        }
      }
      stored_ += part.size();
      return;
    }
    ASSERT_FALSE(slot.IsLeaf());
    ASSERT_LT(slot.index, tree.Nodes().size());
    // The node's parts: each half, or its halves when it is split again.
    struct Expected {
      std::vector<int> triangles;
      int depth;
    };
    std::vector<Expected> parts;
    for (const std::vector<int>* half : {&low, &high}) {
      std::vector<int> quarterLow;
      std::vector<int> quarterHigh;
      if (Halve(*half, depth + 1, quarterLow, quarterHigh)) {
        parts.push_back({quarterLow, depth + 2});
        parts.push_back({quarterHigh, depth + 2});
      } else {
        parts.push_back({*half, depth + 1});
      }
    }
    const TriangleTree::Node& node = tree.Nodes()[slot.index];
    for (int k = 0; k < TriangleTree::kWidth; ++k) {
      if (k < static_cast<int>(parts.size())) {
        CheckPart(tree, node.child[k], parts[static_cast<size_t>(k)].triangles,
                  parts[static_cast<size_t>(k)].depth);
      } else {
        EXPECT_TRUE(node.child[k].IsLeaf());
        EXPECT_EQ(node.child[k].count, 0u);
      }
    }
  }

  const Mesh& mesh_;
  size_t stored_ = 0;
  int deepest_ = 0;
};

class TriangleTreeTest : public testing::Test {
 protected:
  void Build(TriangleTree& tree, const Mesh& mesh) {
    tree.Build(mesh.vertices.data(), mesh.indices.data(), static_cast<int>(mesh.vertices.size()),
               static_cast<int>(mesh.indices.size()));
  }

  FakeApp app_;
};

// ---- The shape of the tree.

TEST_F(TriangleTreeTest, SmallAndInseparableMeshesStayOneLeaf) {
  Mesh seven = MakeGrid(4);
  seven.indices.resize(7 * 3);
  // Eight copies of one triangle cross every centre plane: no split helps.
  Mesh copies;
  copies.Add(0, 0, 0);
  copies.Add(0, 0, 5);
  copies.Add(5, 1, 0);
  for (int i = 0; i < 8; ++i) copies.Triangle(0, 1, 2);
  for (const Mesh* mesh : {&seven, &copies}) {
    TriangleTree tree;
    Build(tree, *mesh);
    ASSERT_TRUE(tree.IsBuilt());
    EXPECT_TRUE(tree.Root().IsLeaf());
    EXPECT_EQ(tree.Root().count, static_cast<uint32_t>(mesh->TriangleCount()));
    EXPECT_TRUE(tree.Nodes().empty());
    EXPECT_EQ(TriangleTree::DeepestDepth(), 0);
    TreeChecker(*mesh).Check(tree);
  }
}

TEST_F(TriangleTreeTest, BuildsSoundTreesOverVariedMeshes) {
  Lcg random(7);
  Mesh soup;
  for (int i = 0; i < 600; ++i) {
    const Point3 centre = random.NextPoint(-50, 50);
    const float size = random.Next(0.1f, 8.0f);
    const uint16_t a = soup.Add(centre.x, centre.y, centre.z);
    const Point3 b = centre + random.NextPoint(-size, size);
    const Point3 c = centre + random.NextPoint(-size, size);
    soup.Triangle(a, soup.Add(b.x, b.y, b.z), soup.Add(c.x, c.y, c.z));
  }
  Mesh bumpy =
      MakeGrid(30, [](float x, float z) { return 3.0f * std::sin(x * 0.4f) * std::cos(z * 0.3f); });
  for (const Mesh* mesh : {&bumpy, &soup}) {
    TriangleTree tree;
    Build(tree, *mesh);
    EXPECT_FALSE(tree.Root().IsLeaf());
    TreeChecker(*mesh).Check(tree);
  }
}

TEST_F(TriangleTreeTest, AWallOnTheFirstSplitGoesToOneHalf) {
  // A flat 4 x 4 grid is split first across x at 2 (the centres' box is
  // flat in y, and x, the lower axis, wins the tie with z).
  Mesh grid = MakeGrid(4);
  // A vertical triangle whose centre lies on that split goes to the high
  // half with the 16 triangles beyond x = 2, not to both.
  const uint16_t a = grid.Add(2, 0.5f, 1, {-1, 0, 0});
  const uint16_t b = grid.Add(2, 0.5f, 3, {-1, 0, 0});
  const uint16_t c = grid.Add(2, 2.5f, 1, {-1, 0, 0});
  grid.Triangle(a, c, b);
  TriangleTree tree;
  Build(tree, grid);
  ASSERT_FALSE(tree.Root().IsLeaf());
  TreeChecker(grid).Check(tree);
  size_t stored = 0;
  while (stored < tree.Triangles().size() && tree.TriangleIndices(stored)[0] != a) ++stored;
  ASSERT_LT(stored, tree.Triangles().size());
  EXPECT_GE(stored, 16u) << "after the 16 triangles of the low half";

  // Rays coming from +x hit the wall, from -x they pass through its back.
  const PickResult fromFront = Pick(tree, grid, {4, 1, 1.5f}, {-1, 0, 0}, 10);
  EXPECT_TRUE(fromFront.hit);
  EXPECT_FLOAT_EQ(fromFront.distance, 2.0f);
  EXPECT_FALSE(Pick(tree, grid, {0.5f, 1, 1.5f}, {1, 0, 0}, 10).hit);
}

TEST_F(TriangleTreeTest, DepthLimitStopsSplitting) {
  // Clusters of 8 copies of a small triangle at x = 2^k: each centre plane
  // cuts off only the farthest cluster, so the tree would grow one level per
  // cluster without the limit of 16.
  Mesh mesh;
  for (int k = 0; k < 20; ++k) {
    const float x = std::ldexp(1.0f, k);
    const uint16_t a = mesh.Add(x, 0, 0);
    const uint16_t b = mesh.Add(x, 0, 0.5f);
    const uint16_t c = mesh.Add(x + 0.5f, 0, 0);
    for (int i = 0; i < 8; ++i) mesh.Triangle(a, b, c);
  }
  TriangleTree tree;
  Build(tree, mesh);
  EXPECT_EQ(TriangleTree::DeepestDepth(), 16);
  TreeChecker(mesh).Check(tree);
  // Every cluster is still found.
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Pick(tree, mesh, {std::ldexp(1.0f, k) + 0.1f, 5, 0.1f}, {0, -1, 0}, 10).hit);
  }
}

// ---- Picking.

TEST_F(TriangleTreeTest, PicksMatchBruteForceOnRandomRays) {
  Lcg random(20240611);
  // An odd number of cells: the centre planes run through cells, which
  // leaves long lists of crossing triangles in the nodes.
  Mesh bumpy = MakeGrid(
      41, [](float x, float z) { return 4.0f * std::sin(x * 0.3f) * std::sin(z * 0.25f); });
  for (Vertex& v : bumpy.vertices) {  // tilted normals, to see the interpolation
    Point3 n(std::cos(v.x), 2.0f, std::sin(v.z));
    n.Normalize();
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
  }
  Mesh soup;
  for (int i = 0; i < 400; ++i) {
    const Point3 centre = random.NextPoint(0, 40);
    const Point3 b = centre + random.NextPoint(-6, 6);
    const Point3 c = centre + random.NextPoint(-6, 6);
    const Point3 n = random.NextDirection();
    soup.Triangle(soup.Add(centre.x, centre.y, centre.z, n, 0, 0), soup.Add(b.x, b.y, b.z, n, 1, 0),
                  soup.Add(c.x, c.y, c.z, random.NextDirection(), 0, 1));
  }
  // A few degenerate ones: a point, and a sliver along a line.
  soup.Triangle(soup.Add(20, 20, 20), soup.Add(20, 20, 20), soup.Add(20, 20, 20));
  soup.Triangle(soup.Add(10, 10, 10), soup.Add(12, 12, 12), soup.Add(14, 14, 14));

  TriangleTree bumpyTree;
  TriangleTree soupTree;
  Build(bumpyTree, bumpy);
  Build(soupTree, soup);
  struct Subject {
    TriangleTree* tree;
    const Mesh* mesh;
  };
  const Subject subjects[] = {{&bumpyTree, &bumpy}, {&soupTree, &soup}};
  // Both trees are split over several levels.
  EXPECT_GE(bumpyTree.Nodes().size(), 20u);
  EXPECT_GE(soupTree.Nodes().size(), 20u);

  int hits = 0;
  for (int i = 0; i < 4000; ++i) {
    // The two trees take turns: the module-wide state must not leak.
    const Subject& s = subjects[i % 2];
    Point3 start;
    Point3 direction;
    float length;
    if (i % 4 < 2) {  // anywhere
      start = random.NextPoint(-10, 50);
      direction = random.NextDirection();
      length = random.Next(1, 80);
    } else {  // at a random point of a random triangle, a vertex or an edge
      const int t = random.NextInt(s.mesh->TriangleCount());
      const Point3 a = s.mesh->Position(s.mesh->indices[3 * t]);
      const Point3 b = s.mesh->Position(s.mesh->indices[3 * t + 1]);
      const Point3 c = s.mesh->Position(s.mesh->indices[3 * t + 2]);
      float u = random.Next(0, 1);
      float v = random.Next(0, 1);
      if (i % 8 == 3) {
        u = static_cast<float>(random.NextInt(3)) * 0.5f;  // corners and edge midpoints
        v = u == 0 ? static_cast<float>(random.NextInt(3)) * 0.5f : 0.0f;
      }
      if (u + v > 1) {
        u = 1 - u;
        v = 1 - v;
      }
      const Point3 target = a + (b - a) * u + (c - a) * v;
      direction = random.NextDirection();
      start = target - direction * random.Next(0.5f, 30);
      length = random.Next(5, 60);
    }
    SCOPED_TRACE(testing::Message() << "ray " << i);
    const PickResult expected = BruteForce(*s.mesh, start, direction, length);
    TriangleTree::ResetTrianglesTested();
    const PickResult nearest = Pick(*s.tree, *s.mesh, start, direction, length);
    // The stamps let every triangle be tested at most once per pick.
    EXPECT_LE(TriangleTree::TrianglesTested(), s.mesh->TriangleCount());
    ASSERT_EQ(nearest.hit, expected.hit);
    if (!expected.hit) continue;
    ++hits;
    EXPECT_EQ(nearest.distance, expected.distance);
    ExpectNear(nearest.point, expected.point, 1e-3f);
    if (!expected.tie) {
      ExpectNear(nearest.normal, expected.normal, 1e-4f);
      EXPECT_NEAR(nearest.uv.x, expected.uv.x, 1e-4f);
      EXPECT_NEAR(nearest.uv.y, expected.uv.y, 1e-4f);
    }
    // The first hit found is a real hit, not necessarily the nearest.
    const PickResult first = Pick(*s.tree, *s.mesh, start, direction, length, true);
    ASSERT_TRUE(first.hit);
    EXPECT_NE(std::find(expected.allDistances.begin(), expected.allDistances.end(), first.distance),
              expected.allDistances.end());
  }
  EXPECT_GT(hits, 1000);  // the rays do test the hit paths
}

TEST_F(TriangleTreeTest, AxisAlignedRaysFarFromTheOriginMatchBruteForce) {
  // Rays with direction components of exactly 0 (straight down, along the
  // axes) and meshes far from the origin, where float steps are coarse:
  // the boxes must still let through every ray that meets a triangle.
  Lcg random(99);
  for (const Point3 offset : {Point3(0, 0, 0), Point3(20000, 150, -30000), Point3(-9e5f, 0, 4e5f)}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset.x << ", " << offset.z);
    Mesh mesh =
        MakeGrid(24, [](float x, float z) { return 2.0f * std::sin(x * 0.5f) * std::cos(z * 0.4f); });
    for (Vertex& v : mesh.vertices) {
      v.x = v.x * 12 + offset.x;
      v.y += offset.y;
      v.z = v.z * 12 + offset.z;
    }
    TriangleTree tree;
    Build(tree, mesh);
    TreeChecker(mesh).Check(tree);
    const Point3 directions[] = {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 600; ++i) {
      const Point3 direction = directions[i % 5];
      // On vertices and cell borders (multiples of 12) as often as not.
      const float x = i % 2 ? 12.0f * random.NextInt(25) : random.Next(-2, 290);
      const float z = i % 3 ? 12.0f * random.NextInt(25) : random.Next(-2, 290);
      const float y = random.Next(-3, 3);
      const Point3 target = offset + Point3(x, y, z);
      const Point3 start = target - direction * 40;
      SCOPED_TRACE(testing::Message() << "ray " << i);
      const PickResult expected = BruteForce(mesh, start, direction, 80);
      const PickResult r = Pick(tree, mesh, start, direction, 80);
      ASSERT_EQ(r.hit, expected.hit);
      if (expected.hit) {
        EXPECT_EQ(r.distance, expected.distance);
      }
    }
  }
}

TEST_F(TriangleTreeTest, RaysGrazingPartBoxesMatchBruteForce) {
  // The four parts of a node are tested side by side, and a triangle's
  // three axes at once: rays that lie in the plane of a part's box face or
  // of a triangle's grown box face, or start on a box corner, along the
  // axes both ways (with direction components of 0 and -0), must still
  // find what every triangle tested in turn finds.
  Lcg random(4711);
  Mesh soup;
  for (int i = 0; i < 300; ++i) {
    const Point3 centre = random.NextPoint(0, 30);
    const Point3 b = centre + random.NextPoint(-3, 3);
    const Point3 c = centre + random.NextPoint(-3, 3);
    const Point3 n = random.NextDirection();
    soup.Triangle(soup.Add(centre.x, centre.y, centre.z, n), soup.Add(b.x, b.y, b.z, n),
                  soup.Add(c.x, c.y, c.z, n));
  }
  TriangleTree tree;
  Build(tree, soup);
  TreeChecker(soup).Check(tree);
  ASSERT_FALSE(tree.Nodes().empty());

  // Planes to graze: every face of the parts' boxes, and of the first
  // triangles' boxes grown as the tree grows them.
  std::vector<BoundingBox> boxes;
  for (const TriangleTree::Node& node : tree.Nodes()) {
    for (const TriangleTree::Slot& part : node.child) {
      if (part.box.IsValid()) boxes.push_back(part.box);
    }
  }
  for (size_t t = 0; t < 40; ++t) {
    BoundingBox box;
    for (const Point3& corner : tree.Triangles()[t].corner) box.Extend(corner);
    const Point3 grow(TriangleTree::BoxGrowth(std::max(std::fabs(box.min.x), std::fabs(box.max.x))),
                      TriangleTree::BoxGrowth(std::max(std::fabs(box.min.y), std::fabs(box.max.y))),
                      TriangleTree::BoxGrowth(std::max(std::fabs(box.min.z), std::fabs(box.max.z))));
    boxes.push_back(BoundingBox(box.min - grow, box.max + grow));
  }
  const Point3 directions[] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},   {0, -1, 0},
                               {0, 0, 1},  {0, 0, -1}, {-0.0f, -0.0f, 1}, {1, -0.0f, -0.0f}};
  int rays = 0;
  int hits = 0;
  for (size_t b = 0; b < boxes.size(); b += 3) {
    const BoundingBox& box = boxes[b];
    for (const Point3& direction : directions) {
      // Through the box's low corner and along its high face; and from a
      // point of the low face plane that starts inside the box.
      const Point3 centre = (box.min + box.max) * 0.5f;
      const Point3 starts[] = {box.min - direction * 50, box.max - direction * 50,
                               Point3(box.min.x, centre.y, centre.z) - direction * 50,
                               Point3(centre.x, box.max.y, centre.z) - direction * 50,
                               Point3(centre.x, centre.y, box.min.z)};
      for (const Point3& start : starts) {
        SCOPED_TRACE(testing::Message() << "box " << b << " ray " << rays);
        const PickResult expected = BruteForce(soup, start, direction, 100);
        const PickResult r = Pick(tree, soup, start, direction, 100);
        ++rays;
        ASSERT_EQ(r.hit, expected.hit);
        if (expected.hit) {
          ++hits;
          EXPECT_EQ(r.distance, expected.distance);
        }
      }
    }
  }
  // The planes are those of the soup's own boxes: many of the rays hit.
  EXPECT_GT(hits, rays / 10);

  // Rays through the growth of a triangle just beyond a corner, where its
  // own box is the last thing that lets them through.
  int grown = 0;
  for (size_t t = 0; t < 60; ++t) {
    const TriangleTree::Triangle& triangle = tree.Triangles()[t];
    const Point3& a = triangle.corner[0];
    const Point3& b = triangle.corner[1];
    const Point3& c = triangle.corner[2];
    const Point3 centroid = (a + b + c) * (1.0f / 3.0f);
    Point3 normal = (b - a).Cross(c - a);
    if (!(normal.Normalize() > 0.0f)) continue;
    for (const Point3& corner : triangle.corner) {
      Point3 out = corner - centroid;
      if (!(out.Normalize() > 0.0f)) continue;
      const Point3 target = corner + out * 0.008f;
      for (const Point3& direction : {normal * -1.0f, normal}) {
        const Point3 start = target - direction * 20;
        SCOPED_TRACE(testing::Message() << "triangle " << t);
        const PickResult expected = BruteForce(soup, start, direction, 40);
        const PickResult r = Pick(tree, soup, start, direction, 40);
        ASSERT_EQ(r.hit, expected.hit);
        if (expected.hit) {
          EXPECT_EQ(r.distance, expected.distance);
          grown += std::fabs(r.distance - 20.0f) < 1e-3f;
        }
      }
    }
  }
  EXPECT_GT(grown, 20);
}

TEST_F(TriangleTreeTest, HitsAtSharedEdgesAndVertices) {
  // A 4 x 4 flat grid at y = 0 (its first split plane is x = 2). Rays
  // straight down at vertices, edge midpoints and the diagonals.
  const Mesh grid = MakeGrid(4);
  TriangleTree tree;
  Build(tree, grid);
  struct Case {
    const char* name;
    float x, z;
  };
  const std::vector<Case> cases = {
      {"inner vertex", 1, 1},           {"vertex on the split plane", 2, 3},
      {"centre vertex", 2, 2},          {"edge on the split plane", 2, 2.5f},
      {"edge across x", 3, 1.5f},       {"edge across z", 0.5f, 3},
      {"diagonal", 1.5f, 2.5f},         {"corner of the grid", 0, 0},
      {"far corner of the grid", 4, 4}, {"border edge", 4, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PickResult r = Pick(tree, grid, {c.x, 10, c.z}, {0, -1, 0}, 20);
    ASSERT_TRUE(r.hit);
    EXPECT_NEAR(r.distance, 10.0f, 1e-5f);
    ExpectNear(r.point, {c.x, 0, c.z}, 1e-5f);
    ExpectNear(r.normal, {0, 1, 0}, 1e-6f);
    // Texture coordinates run with x and z; the grown triangle shifts them
    // a little.
    EXPECT_NEAR(r.uv.x, c.x / 4, 0.01f);
    EXPECT_NEAR(r.uv.y, c.z / 4, 0.01f);
  }
}

TEST_F(TriangleTreeTest, InterpolatesNormalAndTextureCoordinates) {
  Mesh mesh;
  mesh.Triangle(mesh.Add(0, 0, 0, {1, 0, 0}, 0, 0), mesh.Add(0, 0, 3, {0, 1, 0}, 1, 0),
                mesh.Add(3, 0, 0, {0, 0, 1}, 0, 1));
  TriangleTree tree;
  Build(tree, mesh);
  // Aimed at the centroid: the weights are those of the triangle grown by
  // 0.01 at its corners, which moves them a little off a third each.
  const PickResult r = Pick(tree, mesh, {1, 2, 1}, {0, -1, 0}, 5);
  ASSERT_TRUE(r.hit);
  const float third = 1.0f / std::sqrt(3.0f);
  ExpectNear(r.normal, {third, third, third}, 2e-3f);
  EXPECT_NEAR(r.normal.Length(), 1.0f, 1e-6f);
  EXPECT_NEAR(r.uv.x, 1.0f / 3, 1e-3f);
  EXPECT_NEAR(r.uv.y, 1.0f / 3, 1e-3f);
  EXPECT_FLOAT_EQ(r.distance, 2.0f);
}

TEST_F(TriangleTreeTest, MissesWriteNothing) {
  const Mesh grid = MakeGrid(4);
  TriangleTree tree;
  Build(tree, grid);
  struct Case {
    const char* name;
    Point3 start, direction;
    float length;
  };
  const std::vector<Case> cases = {
      {"beside the grid", {5, 10, 2}, {0, -1, 0}, 20},
      {"from behind", {2.5f, -3, 2.5f}, {0, 1, 0}, 20},
      {"too short", {2.5f, 10, 2.5f}, {0, -1, 0}, 9.9f},
      {"pointing away", {2.5f, 10, 2.5f}, {0, 1, 0}, 20},
      {"parallel above", {-1, 0.5f, 2.5f}, {1, 0, 0}, 20},
      {"in the plane", {-1, 0, 2.5f}, {1, 0, 0}, 20},
      {"past a corner by more than the growth", {-0.02f, 10, -0.02f}, {0, -1, 0}, 20},
      {"zero length", {2.5f, 1, 2.5f}, {0, -1, 0}, 0},
      {"negative length", {2.5f, 1, 2.5f}, {0, -1, 0}, -5},
      {"not a number", {2.5f, 1, 2.5f}, {0, std::nanf(""), 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PickResult r = Pick(tree, grid, c.start, c.direction, c.length);
    EXPECT_FALSE(r.hit);
    EXPECT_EQ(r.distance, -1.0f);
    EXPECT_EQ(r.point, Point3(-1, -1, -1));
    EXPECT_EQ(r.normal, Point3(-1, -1, -1));
    EXPECT_EQ(r.uv, Point2(-1, -1));
  }
  // Within the growth of 0.01 beyond a corner it hits.
  EXPECT_TRUE(Pick(tree, grid, {-0.005f, 10, -0.005f}, {0, -1, 0}, 20).hit);
  // Outputs are optional.
  EXPECT_TRUE(tree.IntersectRay(grid.vertices.data(), grid.indices.data(),
                                static_cast<int>(grid.vertices.size()),
                                static_cast<int>(grid.indices.size()), {1, 1, 1}, {0, -1, 0}, 2,
                                nullptr, nullptr, nullptr, false, nullptr));
}

// A strip of columns * 2 triangles facing up, from x0 in cells of the width
// and 0.5 deep in z.
void AddStrip(Mesh& mesh, float x0, float width, int columns) {
  for (int c = 0; c < columns; ++c) {
    const float x = x0 + width * static_cast<float>(c);
    const uint16_t a = mesh.Add(x, 0, 0);
    const uint16_t b = mesh.Add(x, 0, 0.5f);
    const uint16_t d = mesh.Add(x + width, 0, 0);
    const uint16_t e = mesh.Add(x + width, 0, 0.5f);
    mesh.Triangle(a, b, d);
    mesh.Triangle(d, b, e);
  }
}

TEST_F(TriangleTreeTest, ReachesTheGrowthOfTrianglesAcrossASplit) {
  // Two strips, x in 0..2 and 3.5..4, go to the two halves of the root. A
  // ray just past the first strip's border, within the 0.01 growth of its
  // triangles, lies wholly outside their vertices' box but still hits.
  Mesh mesh;
  AddStrip(mesh, 0, 0.5f, 4);
  AddStrip(mesh, 3.5f, 0.125f, 4);
  TriangleTree tree;
  Build(tree, mesh);
  ASSERT_FALSE(tree.Root().IsLeaf());
  TreeChecker(mesh).Check(tree);
  struct Case {
    const char* name;
    Point3 start, direction;
    float length;
  };
  const std::vector<Case> cases = {
      {"beside the border, past the vertices", {2.004f, 3, 0.3f}, {0, -1, 0}, 5},
      {"slanting down onto the border", {3, 1, 0.3f}, {-0.70710677f, -0.70710677f, 0}, 3},
      {"straight down onto the border", {2, 3, 0.3f}, {0, -1, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PickResult expected = BruteForce(mesh, c.start, c.direction, c.length);
    ASSERT_TRUE(expected.hit);
    const PickResult r = Pick(tree, mesh, c.start, c.direction, c.length);
    EXPECT_TRUE(r.hit);
    EXPECT_EQ(r.distance, expected.distance);
  }
}

TEST_F(TriangleTreeTest, ReachesTheGrowthOfTrianglesAtTheEdgeOfALeafBox) {
  // A 9 x 9 grid: a ray just off the grid's border, within the growth of
  // one of its triangles, passes outside that leaf's vertices and hits.
  const Mesh grid = MakeGrid(9);
  TriangleTree tree;
  Build(tree, grid);
  TreeChecker(grid).Check(tree);
  const Point3 start(4.5f, 5, -0.003f);
  const PickResult expected = BruteForce(grid, start, {0, -1, 0}, 10);
  ASSERT_TRUE(expected.hit);
  const PickResult r = Pick(tree, grid, start, {0, -1, 0}, 10);
  EXPECT_TRUE(r.hit);
  EXPECT_EQ(r.distance, expected.distance);
}

TEST_F(TriangleTreeTest, FirstHitOnlyStopsAtTheFirstHitInStackOrder) {
  // Two walls facing -x at x = 0 and x = 10, four triangles each, the two
  // halves of the root. A first-hit query takes the half that lies farther
  // along its direction first: going +x from x = -5, it meets the far wall
  // first.
  Mesh mesh;
  for (float x : {0.0f, 10.0f}) {
    for (int i = 0; i < 4; ++i) {
      const float y = static_cast<float>(i);
      mesh.Triangle(mesh.Add(x, y, 0, {-1, 0, 0}), mesh.Add(x, y, 4, {-1, 0, 0}),
                    mesh.Add(x, y + 1, 0, {-1, 0, 0}));
    }
  }
  TriangleTree tree;
  Build(tree, mesh);
  ASSERT_FALSE(tree.Root().IsLeaf());
  const PickResult nearest = Pick(tree, mesh, {-5, 0.5f, 1}, {1, 0, 0}, 30);
  const PickResult first = Pick(tree, mesh, {-5, 0.5f, 1}, {1, 0, 0}, 30, true);
  ASSERT_TRUE(nearest.hit);
  ASSERT_TRUE(first.hit);
  EXPECT_FLOAT_EQ(nearest.distance, 5.0f);
  EXPECT_FLOAT_EQ(first.distance, 15.0f);
}

TEST_F(TriangleTreeTest, EqualHitsGoToTheFirstInStackOrder) {
  // A flat 8 x 8 grid whose triangles have vertices of their own, each
  // triangle marked by its number in u, and two copies of one triangle
  // marked apart. Rays at vertices and edges, straight down and slanting
  // across the split planes, hit several triangles, often at the very same
  // distance. Of equally near hits the
  // nearest-hit answer is the first that a first-hit query meets: so when
  // the first hit met is as near as any, both answers are the same
  // triangle.
  const Mesh shared = MakeGrid(8);
  Mesh mesh;
  for (int t = 0; t < shared.TriangleCount(); ++t) {
    uint16_t corners[3];
    for (int k = 0; k < 3; ++k) {
      const Point3 p = shared.Position(shared.indices[3 * t + k]);
      corners[k] = mesh.Add(p.x, p.y, p.z, {0, 1, 0}, static_cast<float>(t), 0);
    }
    mesh.Triangle(corners[0], corners[1], corners[2]);
  }
  mesh.Triangle(mesh.Add(2, 0, 6), mesh.Add(2, 0, 7), mesh.Add(3, 0, 6));
  mesh.vertices.back().u = mesh.vertices[mesh.vertices.size() - 2].u =
      mesh.vertices[mesh.vertices.size() - 3].u = 1000;
  TriangleTree tree;
  Build(tree, mesh);
  int tiesChecked = 0;
  const Point3 directions[] = {
      {0.6f, -0.8f, 0}, {-0.6f, -0.8f, 0}, {0, -0.8f, 0.6f}, {0, -0.8f, -0.6f}, {0, -1, 0}};
  for (const Point3& direction : directions) {
    for (int i = 1; i < 16; ++i) {
      for (int j = 1; j < 16; ++j) {
        const Point3 target(i * 0.5f, 0, j * 0.5f);
        const Point3 start = target - direction * 5;
        SCOPED_TRACE(testing::Message()
                     << target.x << ", " << target.z << " from " << start.x << ", " << start.z);
        const PickResult expected = BruteForce(mesh, start, direction, 8);
        const PickResult first = Pick(tree, mesh, start, direction, 8, true);
        const PickResult nearest = Pick(tree, mesh, start, direction, 8);
        ASSERT_TRUE(first.hit && nearest.hit);
        EXPECT_EQ(nearest.distance, expected.distance);
        // (Compared squared, as the search does: the roots may round equal.)
        if (start.DistanceSquared(first.point) == start.DistanceSquared(expected.point)) {
          EXPECT_EQ(nearest.uv.x, first.uv.x);
          tiesChecked += expected.tie;
        }
      }
    }
  }
  EXPECT_GT(tiesChecked, 100);
}

TEST_F(TriangleTreeTest, EmptyBrokenAndMismatchedMeshes) {
  const Mesh grid = MakeGrid(2);
  const Point3 down(0, -1, 0);
  TriangleTree tree;
  // Not built yet.
  EXPECT_FALSE(tree.IsBuilt());
  EXPECT_FALSE(Pick(tree, grid, {1, 1, 1}, down, 5).hit);
  // An empty mesh, and null arrays.
  const Mesh empty;
  Build(tree, empty);
  EXPECT_TRUE(tree.IsBuilt());
  EXPECT_TRUE(tree.Root().IsLeaf());
  EXPECT_EQ(tree.Root().count, 0u);
  EXPECT_FALSE(Pick(tree, empty, {1, 1, 1}, down, 5).hit);
  tree.Build(nullptr, nullptr, 5, 9);
  EXPECT_FALSE(tree.IntersectRay(nullptr, nullptr, 0, 0, {1, 1, 1}, down, 5, nullptr, nullptr,
                                 nullptr, false, nullptr));
  // An incomplete last triple and indices outside the vertex array are
  // left out; the rest still picks.
  Mesh broken = grid;
  broken.Triangle(0, 1, 500);
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  Build(tree, broken);
  TreeChecker(grid).Check(tree);
  EXPECT_TRUE(Pick(tree, broken, {0.5f, 1, 0.5f}, down, 5).hit);
  // A vertex array shorter than the build's is not read past its end.
  Mesh shorter = grid;
  shorter.vertices.resize(3);
  EXPECT_FALSE(Pick(tree, shorter, {0.5f, 1, 0.5f}, down, 5).hit);
  // Cleared.
  tree.Clear();
  EXPECT_FALSE(tree.IsBuilt());
  EXPECT_FALSE(Pick(tree, grid, {0.5f, 1, 0.5f}, down, 5).hit);
}

TEST_F(TriangleTreeTest, DegenerateTrianglesNeverHitAndDoNotHideOthers) {
  Mesh mesh = MakeGrid(3);
  // A point, a sliver along x and a sliver along y, all lying on the grid.
  mesh.Triangle(mesh.Add(1.5f, 0.5f, 1.5f), mesh.Add(1.5f, 0.5f, 1.5f), mesh.Add(1.5f, 0.5f, 1.5f));
  mesh.Triangle(mesh.Add(0, 0.5f, 0.5f), mesh.Add(1, 0.5f, 0.5f), mesh.Add(3, 0.5f, 0.5f));
  mesh.Triangle(mesh.Add(2.5f, 0, 2.5f), mesh.Add(2.5f, 1, 2.5f), mesh.Add(2.5f, 3, 2.5f));
  TriangleTree tree;
  Build(tree, mesh);
  TreeChecker(mesh).Check(tree);
  for (const Point3& at : {Point3(1.5f, 5, 1.5f), Point3(0.5f, 5, 0.5f), Point3(2.5f, 5, 2.5f)}) {
    const PickResult r = Pick(tree, mesh, at, {0, -1, 0}, 10);
    ASSERT_TRUE(r.hit);
    EXPECT_FLOAT_EQ(r.distance, 5.0f);  // the grid below, not the degenerate triangle
    EXPECT_FALSE(std::isnan(r.normal.x) || std::isnan(r.normal.y) || std::isnan(r.normal.z));
  }
}

TEST_F(TriangleTreeTest, PicksSurviveTheWrapOfTheRunningNumber) {
  // Each pick takes one running number of the application's counter (which
  // other users share). Numbers whose low bits come round again, a counter
  // that goes backwards or runs past 32 bits must never make a pick miss.
  const Mesh grid = MakeGrid(8);
  TriangleTree tree;
  Build(tree, grid);
  const Point3 at(3.5f, 5, 4.5f);
  const Point3 down(0, -1, 0);
  const auto picks = [&]() { return Pick(tree, grid, at, down, 10).hit; };

  struct Step {
    const char* name;
    uint32_t setCounter;  // the running number before the pick
  };
  const std::vector<Step> steps = {
      {"first pick after the build takes stamp 0", 0xFFFFu},
      {"next pick", 0x10000u},
      {"same low bits after exactly 65536 numbers", 0x20000u},
      {"same low bits again", 0x30000u},
      {"counter went backwards", 0x2FFFFu},
      {"counter went backwards by 65536", 0x1FFFFu},
      {"wrap of 32 bits", 0xFFFFFFFFu},
      {"after the 32-bit wrap", 0xFFFFu},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    app_.runningNumber = step.setCounter;
    EXPECT_TRUE(picks());
    EXPECT_EQ(app_.runningNumber, step.setCounter + 1);  // one number per pick
  }

  // A long run of picks through several wraps, with other users of the
  // counter taking numbers in between, and with first-hit picks that leave
  // part of the tree unstamped.
  Build(tree, grid);
  app_.runningNumber = 0xFFF0u;
  Lcg random(3);
  for (int i = 0; i < 300000; ++i) {
    app_.runningNumber += static_cast<uint32_t>(random.NextInt(3));
    const Point3 start(random.Next(0.2f, 7.8f), 5, random.Next(0.2f, 7.8f));
    if (!Pick(tree, grid, start, down, 10, i % 3 == 0).hit) {
      ADD_FAILURE() << "pick " << i << " missed at number " << app_.runningNumber;
      break;
    }
  }
}

}  // namespace
