// Solid booleans of meshes: volumes and closure of the results, the keep
// rules of each operation, repeatable jitter and 16-bit splitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/meshcsg.h"
#include "geometry/point.h"
#include "geometry/random.h"

namespace {

// A mesh as plain lists, with the input record that points into them.
struct TestMesh {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  int material = 0;

  CsgMeshInput Input() const {
    CsgMeshInput input;
    input.vertices = vertices.data();
    input.vertexCount = vertices.size();
    input.indices16 = indices.data();
    input.indexCount = indices.size();
    input.material = material;
    return input;
  }
};

Point3d Cross(const Point3d& a, const Point3d& b) { return a.Cross(b); }

// Adds the convex polygon as a fan facing along `outward` (the winding is
// turned when the corners run the other way).
void AddFace(TestMesh& mesh, std::vector<Point3d> corners, const Point3d& outward) {
  const Point3d n = Cross(corners[1] - corners[0], corners[2] - corners[0]);
  if (n.Dot(outward) < 0) std::swap(corners[1], corners[corners.size() - 1]);
  Point3d unit = outward;
  unit.Normalize();
  const uint16_t base = static_cast<uint16_t>(mesh.vertices.size());
  for (const Point3d& p : corners) {
    mesh.vertices.push_back(Vertex{float(p.x), float(p.y), float(p.z), float(unit.x),
                                   float(unit.y), float(unit.z), float(p.x + p.z),
                                   float(p.y)});
  }
  for (size_t k = 2; k < corners.size(); ++k) {
    mesh.indices.push_back(base);
    mesh.indices.push_back(static_cast<uint16_t>(base + k - 1));
    mesh.indices.push_back(static_cast<uint16_t>(base + k));
  }
}

TestMesh Box(const Point3d& lo, const Point3d& hi, int material = 0) {
  TestMesh m;
  m.material = material;
  AddFace(m, {{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}},
          {1, 0, 0});
  AddFace(m, {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}},
          {-1, 0, 0});
  AddFace(m, {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},
          {0, 1, 0});
  AddFace(m, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}},
          {0, -1, 0});
  AddFace(m, {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},
          {0, 0, 1});
  AddFace(m, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}},
          {0, 0, -1});
  return m;
}

// Surface measures of a result: the volume by the divergence theorem, the
// vector area (zero for a closed surface), the scalar area and the number
// of triangles.
struct Measures {
  double volume = 0;
  Point3d vectorArea;
  double area = 0;
  size_t triangles = 0;
};

Measures Measure(const std::vector<CsgMeshPiece>& pieces) {
  Measures m;
  for (const CsgMeshPiece& piece : pieces) {
    for (size_t t = 0; t + 2 < piece.indices.size(); t += 3) {
      Point3d p[3];
      for (int k = 0; k < 3; ++k) {
        const Vertex& v = piece.vertices[piece.indices[t + k]];
        p[k] = Point3d(v.x, v.y, v.z);
      }
      const Point3d n = Cross(p[1] - p[0], p[2] - p[0]);
      m.volume += p[0].Dot(Cross(p[1], p[2])) / 6.0;
      m.vectorArea = m.vectorArea + n * 0.5;
      m.area += n.Length() * 0.5;
      ++m.triangles;
    }
  }
  return m;
}

std::vector<CsgMeshPiece> Combine(const TestMesh& a, const TestMesh& b, unsigned operation) {
  MeshCsg csg;
  csg.SetB({b.Input()});
  csg.SetA({a.Input()});
  std::vector<CsgMeshPiece> out;
  csg.Apply(out, operation);
  return out;
}

constexpr double kVolumeTolerance = 1e-4;

void ExpectClosed(const Measures& m, const char* what) {
  EXPECT_NEAR(m.vectorArea.x, 0.0, 1e-4) << what;
  EXPECT_NEAR(m.vectorArea.y, 0.0, 1e-4) << what;
  EXPECT_NEAR(m.vectorArea.z, 0.0, 1e-4) << what;
}

TEST(MeshCsgTest, TwoBoxVolumes) {
  struct Case {
    const char* name;
    Point3d aLo, aHi, bLo, bHi;
    double unionVolume, differenceVolume, intersectionVolume;
  };
  const Case cases[] = {
      {"overlapping at a corner", {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}, 15, 7, 1},
      {"overlapping with shared face planes", {0, 0, 0}, {2, 2, 2}, {1, 0, 0}, {3, 2, 2}, 12, 4,
       4},
      {"B inside A", {0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {2, 2, 2}, 64, 63, 1},
      {"disjoint", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {4, 4, 4}, 2, 1, 0},
      {"touching face to face", {0, 0, 0}, {2, 2, 2}, {2, 0.5, 0.5}, {3, 1.5, 1.5}, 9, 8, 0},
      {"touching along a whole face", {0, 0, 0}, {2, 2, 2}, {2, 0, 0}, {3, 2, 2}, 12, 8, 0},
      {"crossing bars", {0, 1, 1}, {6, 2, 2}, {2, 0, 0}, {3, 4, 4}, 6 + 16 - 1, 5, 1},
  };
  for (const Case& c : cases) {
    const TestMesh a = Box(c.aLo, c.aHi);
    const TestMesh b = Box(c.bLo, c.bHi);
    const double expected[3] = {c.unionVolume, c.differenceVolume, c.intersectionVolume};
    for (unsigned op = 0; op < 3; ++op) {
      const std::string what = std::string(c.name) + " operation " + std::to_string(op);
      const Measures m = Measure(Combine(a, b, op));
      EXPECT_NEAR(m.volume, expected[op], kVolumeTolerance * 64) << what;
      ExpectClosed(m, what.c_str());
      if (expected[op] == 0) EXPECT_NEAR(m.area, 0.0, 1e-6) << what;
    }
  }
}

// Turns every vertex of the mesh by the rotation (rows are the new axes).
void Rotate(TestMesh& mesh, const double r[3][3]) {
  for (Vertex& v : mesh.vertices) {
    const double p[3] = {v.x, v.y, v.z};
    const double n[3] = {v.nx, v.ny, v.nz};
    float* outP[3] = {&v.x, &v.y, &v.z};
    float* outN[3] = {&v.nx, &v.ny, &v.nz};
    for (int i = 0; i < 3; ++i) {
      *outP[i] = static_cast<float>(r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]);
      *outN[i] = static_cast<float>(r[i][0] * n[0] + r[i][1] * n[1] + r[i][2] * n[2]);
    }
  }
}

TEST(MeshCsgTest, RandomTurnedBoxPairsMatchTheirExactVolumes) {
  // Boxes on a half-unit grid (so faces often share planes or touch), both
  // turned by the same random rotation: the volumes are those of the
  // axis-aligned boxes. Turned, shared planes and edges agree only to
  // rounding, which the classifying segments must see through (surfaces a
  // hair behind the start, hits on shared edges, walls beside slivers).
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> grid(0, 8);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  for (int trial = 0; trial < 1000; ++trial) {
    Point3d lo[2], hi[2];
    for (int k = 0; k < 2; ++k) {
      double l[3], h[3];
      for (int axis = 0; axis < 3; ++axis) {
        int x0 = grid(rng), x1 = grid(rng);
        if (x0 == x1) x1 = x0 + 1;
        l[axis] = 0.5 * std::min(x0, x1);
        h[axis] = 0.5 * std::max(x0, x1);
      }
      lo[k] = Point3d(l[0], l[1], l[2]);
      hi[k] = Point3d(h[0], h[1], h[2]);
    }
    auto volume = [](const Point3d& l, const Point3d& h) {
      return std::max(0.0, h.x - l.x) * std::max(0.0, h.y - l.y) * std::max(0.0, h.z - l.z);
    };
    const double va = volume(lo[0], hi[0]);
    const double vb = volume(lo[1], hi[1]);
    const double vi = volume(Point3d(std::max(lo[0].x, lo[1].x), std::max(lo[0].y, lo[1].y),
                                     std::max(lo[0].z, lo[1].z)),
                             Point3d(std::min(hi[0].x, hi[1].x), std::min(hi[0].y, hi[1].y),
                                     std::min(hi[0].z, hi[1].z)));
    const double expected[3] = {va + vb - vi, va - vi, vi};

    const double a = angle(rng), b = angle(rng);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double rotation[3][3] = {{ca, -sa * cb, sa * sb}, {sa, ca * cb, -ca * sb}, {0, sb, cb}};
    TestMesh ma = Box(lo[0], hi[0]);
    TestMesh mb = Box(lo[1], hi[1]);
    Rotate(ma, rotation);
    Rotate(mb, rotation);
    for (unsigned op = 0; op < 3; ++op) {
      const Measures m = Measure(Combine(ma, mb, op));
      EXPECT_NEAR(m.volume, expected[op], 1e-3)
          << "trial " << trial << " operation " << op << " A " << lo[0].x << "," << lo[0].y << ","
          << lo[0].z << " - " << hi[0].x << "," << hi[0].y << "," << hi[0].z << " B " << lo[1].x
          << "," << lo[1].y << "," << lo[1].z << " - " << hi[1].x << "," << hi[1].y << ","
          << hi[1].z;
    }
  }
}

TEST(MeshCsgTest, ResultDoesNotDependOnWhereTheSolidsAre) {
  // Shifting both operands shifts the result: the volume stays.
  for (double shift : {0.0, -37.25, 1000.5}) {
    const Point3d s(shift, shift * 0.5, -shift);
    const TestMesh a = Box(Point3d(0, 0, 0) + s, Point3d(2, 2, 2) + s);
    const TestMesh b = Box(Point3d(1, 1, 1) + s, Point3d(3, 3, 3) + s);
    EXPECT_NEAR(Measure(Combine(a, b, 0)).volume, 15.0, 1e-2) << shift;
  }
}

// A faceted sphere: `slices` around, `stacks` from pole to pole.
TestMesh Sphere(const Point3d& centre, double radius, int slices, int stacks) {
  TestMesh m;
  const double pi = 3.14159265358979323846;
  auto at = [&](int i, int j) {
    const double theta = pi * i / stacks, phi = 2 * pi * j / slices;
    return centre + Point3d(std::sin(theta) * std::cos(phi), std::cos(theta),
                            std::sin(theta) * std::sin(phi)) * radius;
  };
  for (int i = 0; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      const Point3d outward = (at(i, j) + at(i + 1, j + 1)) * 0.5 - centre;
      if (i == 0) {
        AddFace(m, {at(i, j), at(i + 1, j), at(i + 1, j + 1)}, outward);
      } else if (i == stacks - 1) {
        AddFace(m, {at(i, j), at(i + 1, j), at(i, j + 1)}, outward);
      } else {
        AddFace(m, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, outward);
      }
    }
  }
  return m;
}

TEST(MeshCsgTest, CurvedSolidsAddUp) {
  // Union + intersection = A + B and difference = A - intersection hold
  // for any two solids; small pieces along the cut, close to the other
  // surface but at an angle to it, must be classified like any other.
  struct Case {
    Point3d centreB;
    double radiusB;
  };
  const Case cases[] = {{{3.1, 1.3, 0.7}, 4.0}, {{1.05, -0.4, 2.2}, 3.3}, {{0.3, 0.2, 0.1}, 5.0}};
  const TestMesh a = Sphere({0, 0, 0}, 4.0, 24, 12);
  const double va = Measure(Combine(a, TestMesh(), 0)).volume;
  for (const Case& c : cases) {
    const TestMesh b = Sphere(c.centreB, c.radiusB, 20, 10);
    const double vb = Measure(Combine(b, TestMesh(), 0)).volume;
    const Measures u = Measure(Combine(a, b, 0));
    const Measures d = Measure(Combine(a, b, 1));
    const Measures i = Measure(Combine(a, b, 2));
    EXPECT_NEAR(u.volume + i.volume, va + vb, 1e-5 * (va + vb)) << c.radiusB;
    EXPECT_NEAR(d.volume, va - i.volume, 1e-5 * va) << c.radiusB;
    // Closed up to the slivers along the cut too thin for the triangle test
    // (corners within 0.01 of the other plane count as on it).
    for (const Measures* m : {&u, &d, &i}) {
      EXPECT_LE(m->vectorArea.Length(), 1e-5 * m->area + 1e-9) << c.radiusB;
    }
  }
}

TEST(MeshCsgTest, CutAwayRemovesThePartInsideAndLeavesTheCutOpen) {
  struct Case {
    const char* name;
    Point3d bLo, bHi;
    double area;
    Point3d vectorArea;  // the negated normals of the removed patches
  };
  const Case cases[] = {
      // The faces x = 2, y = 2 and z = 2 of A each lose a 1 x 1 patch.
      {"one corner", {1, 1, 1}, {3, 3, 3}, 21, {-1, -1, -1}},
      // A's faces in the planes of B's faces z = 0 and z = 2 lie on B's
      // surface inside the overlap and go too.
      {"with coplanar faces", {1, 1, 0}, {3, 3, 2}, 18, {-2, -2, 0}},
      {"apart", {5, 5, 5}, {6, 6, 6}, 24, {0, 0, 0}},
  };
  const TestMesh a = Box({0, 0, 0}, {2, 2, 2});
  for (const Case& c : cases) {
    const Measures m = Measure(Combine(a, Box(c.bLo, c.bHi), 3));
    EXPECT_NEAR(m.area, c.area, 1e-4) << c.name;
    EXPECT_NEAR(m.vectorArea.x, c.vectorArea.x, 1e-4) << c.name;
    EXPECT_NEAR(m.vectorArea.y, c.vectorArea.y, 1e-4) << c.name;
    EXPECT_NEAR(m.vectorArea.z, c.vectorArea.z, 1e-4) << c.name;
  }
}

TEST(MeshCsgTest, CutAwayKeepsOperandBForFurtherRounds) {
  MeshCsg csg;
  const TestMesh b = Box({1, 1, 1}, {3, 3, 3});
  csg.SetB({b.Input()});
  const size_t before = csg.TriangleCountB();
  const TestMesh a = Box({0, 0, 0}, {2, 2, 2});
  double areas[2];
  for (double& area : areas) {
    csg.SetA({a.Input()});
    std::vector<CsgMeshPiece> out;
    csg.Apply(out, 3);
    area = Measure(out).area;
    EXPECT_EQ(csg.TriangleCountB(), before);
    EXPECT_EQ(csg.TriangleCountA(), 0u) << "Apply consumes operand A";
  }
  EXPECT_NEAR(areas[0], 21.0, 1e-4);
  EXPECT_DOUBLE_EQ(areas[1], areas[0]);
}

TEST(MeshCsgTest, UnionRoundsWithANewAStillCutB) {
  // A union cuts B in place; a second A numbers its triangles as the first
  // did and must still cut B's pieces where it meets them.
  MeshCsg csg;
  const TestMesh b = Box({0, 0, 0}, {4, 2, 2});
  csg.SetB({b.Input()});
  const TestMesh first = Box({-1, 0.5, 0.5}, {1, 1.5, 1.5});
  csg.SetA({first.Input()});
  std::vector<CsgMeshPiece> out;
  csg.Apply(out, 0);
  EXPECT_NEAR(Measure(out).volume, 16 + 2 - 1, 1e-3);
  ExpectClosed(Measure(out), "first round");
  // B has lost the first box's footprint on its face x = 0; the second box
  // enters the same face beside it.
  const TestMesh second = Box({-1, 0.1, 0.1}, {1, 0.4, 0.4});
  csg.SetA({second.Input()});
  out.clear();
  csg.Apply(out, 0);
  const Measures m = Measure(out);
  // B less both footprints (+1.09 along x) and the second box's outer part,
  // open at x = 0 (-0.09).
  EXPECT_NEAR(m.vectorArea.x, 1.0, 1e-4);
  EXPECT_NEAR(m.vectorArea.y, 0.0, 1e-4);
  EXPECT_NEAR(m.vectorArea.z, 0.0, 1e-4);
}

TEST(MeshCsgTest, CuttingThroughAVertexAndTouchingAtAVertex) {
  // Operation 4 and above keep every piece of both operands, so the cut of
  // a single triangle by the face x = 1 of a box shows in the output.
  struct Case {
    const char* name;
    Point3d corners[3];
    size_t triangles;     // pieces of the triangle
    size_t zeroArea;      // of which without area
  };
  const Case cases[] = {
      {"crossing", {{0, 0, 0}, {2, 0.5, 0}, {0, 1, 0}}, 3, 0},
      // One corner on the plane, the others on opposite sides: a quad that
      // repeats the corner on the plane (a fan with one empty triangle)
      // and a triangle.
      {"through a corner", {{1, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 3, 1},
      // Touching the plane at one corner, all else on one side: not cut.
      {"touching at a corner", {{1, 0, 0}, {2, 1, 0}, {2, 0.5, 0}}, 1, 0},
  };
  const TestMesh b = Box({1, -1, -1}, {3, 2, 1}, 1);
  for (const Case& c : cases) {
    TestMesh a;
    AddFace(a, {c.corners[0], c.corners[1], c.corners[2]}, {0, 0, 1});
    for (unsigned operation : {4u, 9u}) {
      const std::vector<CsgMeshPiece> out = Combine(a, b, operation);
      ASSERT_FALSE(out.empty()) << c.name;
      ASSERT_EQ(out[0].material, 0) << c.name;
      size_t zeroArea = 0;
      const Measures m = Measure({out[0]});
      for (size_t t = 0; t < out[0].indices.size(); t += 3) {
        const uint16_t* i = &out[0].indices[t];
        if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2]) ++zeroArea;
      }
      EXPECT_EQ(m.triangles, c.triangles) << c.name << " operation " << operation;
      EXPECT_EQ(zeroArea, c.zeroArea) << c.name << " operation " << operation;
      const Point3d& p0 = c.corners[0];
      const double area = 0.5 * (c.corners[1] - p0).Cross(c.corners[2] - p0).Length();
      EXPECT_NEAR(m.area, area, 1e-6) << c.name << " operation " << operation;
    }
  }
}

TEST(MeshCsgTest, MaterialsStayApartAndComeOutInOrder) {
  const TestMesh a = Box({0, 0, 0}, {2, 2, 2}, 7);
  const TestMesh b = Box({1, 1, 1}, {3, 3, 3}, 3);
  const std::vector<CsgMeshPiece> out = Combine(a, b, 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].material, 3);
  EXPECT_EQ(out[1].material, 7);
  // Each material's pieces carry only that operand's surface: A's part of
  // the union has area 24 - 3.
  EXPECT_NEAR(Measure({out[1]}).area, 21.0, 1e-4);
  EXPECT_NEAR(Measure({out[0]}).area, 21.0, 1e-4);
}

TEST(MeshCsgTest, DegenerateAndDamagedTrianglesAreSkippedOnReading) {
  TestMesh a = Box({0, 0, 0}, {2, 2, 2});
  // A zero-area triangle, one with an index past the vertex list and a
  // trailing partial triangle.
  a.indices.insert(a.indices.end(), {0, 0, 1, 0, 1, 999, 2});
  a.vertices.push_back(Vertex{NAN, 0, 0, 0, 1, 0, 0, 0});
  a.indices.insert(a.indices.begin(), {0, 1, static_cast<uint16_t>(a.vertices.size() - 1)});
  MeshCsg csg;
  csg.SetA({a.Input()});
  EXPECT_EQ(csg.TriangleCountA(), 12u);
  std::vector<CsgMeshPiece> out;
  csg.Apply(out, 0);
  EXPECT_NEAR(Measure(out).volume, 8.0, 1e-4);
}

// A box under a thin steep prism: the segments cast up from the box's top
// meet the prism's near-vertical face at a grazing angle, so the jittered
// segments decide.
void GrazingCase(std::vector<CsgMeshPiece>& out) {
  const TestMesh a = Box({0, 0, 0}, {1, 1, 1});
  TestMesh b;
  const Point3d q[3] = {{0.9, 1.05, 0}, {0.1, 9.05, 0}, {3, 9.05, 0}};
  const Point3d depth(0, 0, 1);
  AddFace(b, {q[0] - depth, q[1] - depth, q[1] + depth * 2, q[0] + depth * 2}, {-8, -0.8, 0});
  AddFace(b, {q[1] - depth, q[2] - depth, q[2] + depth * 2, q[1] + depth * 2}, {0, 1, 0});
  AddFace(b, {q[2] - depth, q[0] - depth, q[0] + depth * 2, q[2] + depth * 2}, {1, -0.4, 0});
  AddFace(b, {q[0] - depth, q[1] - depth, q[2] - depth}, {0, 0, -1});
  AddFace(b, {q[0] + depth * 2, q[1] + depth * 2, q[2] + depth * 2}, {0, 0, 1});
  MeshCsg csg;
  csg.SetB({b.Input()});
  csg.SetA({a.Input()});
  csg.Apply(out, 0);
}

bool SamePieces(const std::vector<CsgMeshPiece>& x, const std::vector<CsgMeshPiece>& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].material != y[i].material || x[i].indices != y[i].indices) return false;
    if (x[i].vertices.size() != y[i].vertices.size()) return false;
    for (size_t k = 0; k < x[i].vertices.size(); ++k) {
      if (std::memcmp(&x[i].vertices[k], &y[i].vertices[k], sizeof(Vertex)) != 0) return false;
    }
  }
  return true;
}

TEST(MeshCsgTest, JitterIsRepeatableAndLeavesTheSharedSequenceAlone) {
  const uint32_t saved = GetRandomSeed();
  SetRandomSeed(12345);
  const float expectedNext = Random(0.0f, 1.0f);

  SetRandomSeed(12345);
  std::vector<CsgMeshPiece> first;
  GrazingCase(first);
  EXPECT_EQ(Random(0.0f, 1.0f), expectedNext) << "the boolean drew from the shared sequence";

  // Another state of the shared sequence gives the same result.
  SetRandomSeed(999);
  std::vector<CsgMeshPiece> second;
  GrazingCase(second);
  SetRandomSeed(saved);

  EXPECT_TRUE(SamePieces(first, second));
  // Both solids are whole in the union (they do not meet).
  const Measures m = Measure(first);
  EXPECT_NEAR(m.volume, 1.0 + 0.5 * 8 * 2.9 * 3, 1e-3);
  ExpectClosed(m, "grazing union");
}

TEST(MeshCsgTest, BigResultsSplitInsteadOfWrappingIndices) {
  // 25,000 separate triangles: 75,000 distinct vertices, more than 16-bit
  // indices reach.
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  const int count = 25000;
  double area = 0;
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % 200);
    const float z = static_cast<float>(i / 200);
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.push_back({x, 0, z, 0, 1, 0, 0, 0});
    vertices.push_back({x, 0, z + 0.5f, 0, 1, 0, 0, 0});
    vertices.push_back({x + 0.5f, 0, z, 0, 1, 0, 0, 0});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    area += 0.125;
  }
  CsgMeshInput input;
  input.vertices = vertices.data();
  input.vertexCount = vertices.size();
  input.indices32 = indices.data();
  input.indexCount = indices.size();
  MeshCsg csg;
  csg.SetA({input});
  std::vector<CsgMeshPiece> out;
  csg.Apply(out, 0);
  ASSERT_GE(out.size(), 2u);
  for (const CsgMeshPiece& piece : out) {
    EXPECT_LE(piece.vertices.size(), 64000u);
    EXPECT_LE(piece.indices.size(), 3u * 64000u);
    for (uint16_t index : piece.indices) ASSERT_LT(index, piece.vertices.size());
  }
  const Measures m = Measure(out);
  EXPECT_EQ(m.triangles, static_cast<size_t>(count));
  EXPECT_NEAR(m.area, area, 1e-6 * area);
}

}  // namespace
