// The coping body of paved areas: the swept coping per edge, the faces
// under it, the tile band, the top and bottom surfaces, the cut by prisms
// and the area and perimeter measures.
#include "render/coping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/classes.h"
#include "core/object.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

using Loops = std::vector<std::vector<Point3>>;

// Every triangle of the meshes as three vertices.
std::vector<std::vector<Vertex>> TrianglesOf(const std::vector<Mesh*>& meshes) {
  std::vector<std::vector<Vertex>> out;
  for (const Mesh* mesh : meshes) {
    const Vertex* v = mesh->Vertices()->Data();
    const uint16_t* index = mesh->Indices()->Data();
    for (int k = 0; k + 2 < mesh->IndexCount(); k += 3) {
      out.push_back({v[index[k]], v[index[k + 1]], v[index[k + 2]]});
    }
  }
  return out;
}

Point3 At(const Vertex& v) { return {v.x, v.y, v.z}; }

Point3 CentreOf(const std::vector<Vertex>& t) {
  return (At(t[0]) + At(t[1]) + At(t[2])) * (1.0f / 3.0f);
}

float LowestY(const std::vector<Mesh*>& meshes) {
  float y = 1e9f;
  for (const auto& t : TrianglesOf(meshes)) {
    for (const Vertex& v : t) y = std::min(y, v.y);
  }
  return y;
}

float HighestY(const std::vector<Mesh*>& meshes) {
  float y = -1e9f;
  for (const auto& t : TrianglesOf(meshes)) {
    for (const Vertex& v : t) y = std::max(y, v.y);
  }
  return y;
}

// A square of side 100 on the ground plane, facing up, at height y.
std::vector<Point3> Square(float y, float side = 100.0f) {
  std::vector<Point3> square = {{0, y, 0}, {0, y, side}, {side, y, side}, {side, y, 0}};
  if (!IsPolygonFacingUp(square)) std::reverse(square.begin(), square.end());
  return square;
}

std::vector<Point3> Box(float x0, float z0, float x1, float z1, float y, bool up) {
  std::vector<Point3> box = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
  if (IsPolygonFacingUp(box) != up) std::reverse(box.begin(), box.end());
  return box;
}

class Owner : public Object {
 public:
  Owner() : Object(9, 90) {}
  int GetClassId() const override { return kClassAccessory; }
  BoundingBox GetBounds() const override { return {}; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
};

class CopingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device);
    request.paths = {Square(10.0f)};
    request.keepFlags = {{1, 1, 1, 1}};
    request.surfacePartId = 27;
    request.top = 10.0f;
    request.depth = 4.0f;
    request.copingType = 2;
    request.copingLength = 12.0f;
    request.copingHeight = 2.0f;
    request.exactHeight = true;
    output.surfaces = &surfaces;
    output.faces = &faces;
    output.coping = &coping;
    output.tile = &tile;
  }
  void TearDown() override {
    Clear();
    SetDevice(previous_);
  }
  void Clear() {
    for (auto* list : {&surfaces, &faces, &coping, &tile, &flat}) {
      for (Mesh* mesh : *list) delete mesh;
      list->clear();
    }
  }
  void Build(const Control* owner = nullptr) {
    Clear();
    BuildCoping(owner, request, output);
  }

  FakeApp app;
  NullDevice device;
  CopingRequest request;
  CopingOutput output;
  std::vector<Mesh*> surfaces, faces, coping, tile, flat;

 private:
  Device* previous_ = nullptr;
};

TEST_F(CopingTest, ListsCarryTheirPartIdsAndTheOwner) {
  Owner owner;
  request.addTile = true;
  request.tileSize = 2.0f;
  Build(&owner);
  struct Case {
    const std::vector<Mesh*>* list;
    int part;
  };
  for (const Case& c : {Case{&surfaces, 27}, Case{&faces, 27}, Case{&coping, kCopingPartId},
                        Case{&tile, kCopingTilePartId}}) {
    ASSERT_FALSE(c.list->empty()) << c.part;
    for (const Mesh* mesh : *c.list) {
      EXPECT_EQ(mesh->Material().RenderClass(), c.part);
      EXPECT_EQ(mesh->Material().Owner().GetIndex(), owner.GetId());
      EXPECT_EQ(mesh->Material().Owner().GetSerial(), owner.GetSerial());
    }
  }

  // Coping kind 3 is laid in the surface's material.
  request.copingType = 3;
  Build(&owner);
  ASSERT_FALSE(coping.empty());
  for (const Mesh* mesh : coping) EXPECT_EQ(mesh->Material().RenderClass(), 27);
}

// The faces under the outline: the coping face from the top down where no
// coping is laid, the tile band under the coping's underside and the wall
// down to the bottom (top - coping height - depth).
TEST_F(CopingTest, FacesHangFromTheRightLevels) {
  struct Case {
    const char* what;
    uint32_t type;
    bool addTile;
    float tileSize;
    float depth;
    float facesTop;   // highest face, with every coping laid
    float tileLow;    // lowest tile vertex (unused without a band)
    bool band;
  };
  const Case cases[] = {
      {"coping, no band", 2, false, 3.0f, 4.0f, 8.0f, 0.0f, false},
      {"no coping height for kind 0", 0, false, 3.0f, 4.0f, 10.0f, 0.0f, false},
      {"band under the coping", 2, true, 3.0f, 4.0f, 5.0f, 5.0f, true},
      {"band down to the bottom", 2, true, 6.0f, 4.0f, -1.0f, 4.0f, true},
      {"band too thin to build", 2, true, 0.05f, 4.0f, 8.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request.copingType = c.type;
    request.addTile = c.addTile;
    request.tileSize = c.tileSize;
    request.depth = c.depth;
    Build();
    const float underside = c.type == 0 ? 10.0f : 8.0f;
    const float bottom = underside - c.depth;
    EXPECT_EQ(coping.empty(), c.type == 0);
    EXPECT_EQ(tile.empty(), !c.band);
    if (c.band) {
      EXPECT_NEAR(HighestY(tile), underside, 1e-4f);
      EXPECT_NEAR(LowestY(tile), c.tileLow, 1e-4f);
    }
    if (c.facesTop > bottom) {
      ASSERT_FALSE(faces.empty());
      EXPECT_NEAR(HighestY(faces), c.facesTop, 1e-4f);
      EXPECT_NEAR(LowestY(faces), bottom, 1e-4f);
    } else {
      EXPECT_TRUE(faces.empty());
    }
  }
}

// The coping's top lies at the top level with the exact height, and 0.1
// above it otherwise.
TEST_F(CopingTest, CopingTopFollowsTheExactHeightOption) {
  for (bool exact : {true, false}) {
    request.exactHeight = exact;
    Build();
    EXPECT_NEAR(HighestY(coping), exact ? 10.0f : 10.1f, 1e-4f) << exact;
  }
}

// Where the keep flags drop the coping, the coping face is built from the
// top down and the top surface reaches the outline itself; elsewhere the
// surface stops at the coping's inner edge (the coping's runs are mitred
// at the corners).
TEST_F(CopingTest, DroppedCopingLeavesAFaceAndTheSurfaceReachesTheOutline) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keep;
    float topArea;
  };
  // A run along one side covers (100 + 76) / 2 x 12.
  const Case cases[] = {
      {"all laid", {1, 1, 1, 1}, 76.0f * 76.0f},
      {"alternate sides", {1, 0, 1, 0}, 10000.0f - 2.0f * 1056.0f},
      {"none laid", {0, 0, 0, 0}, 10000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request.keepFlags = {c.keep};
    const std::vector<Point3>& path = request.paths[0];
    Build();
    float topArea = 0.0f;
    for (const auto& t : TrianglesOf(surfaces)) {
      if (t[0].ny < 0.5f) continue;
      const Point3 e1 = At(t[1]) - At(t[0]);
      const Point3 e2 = At(t[2]) - At(t[0]);
      topArea += 0.5f * std::fabs(e1.x * e2.z - e1.z * e2.x);
    }
    EXPECT_NEAR(topArea, c.topArea, 0.5f);

    // Coping faces (above the underside) stand exactly on the dropped
    // sides.
    std::vector<bool> faced(path.size(), false);
    for (const auto& t : TrianglesOf(faces)) {
      const Point3 centre = CentreOf(t);
      if (centre.y <= 8.0f) continue;
      for (size_t i = 0; i < path.size(); ++i) {
        const Point3& a = path[i];
        const Point3& b = path[(i + 1) % path.size()];
        const bool onSide = (a.x == b.x && std::fabs(centre.x - a.x) < 1e-3f) ||
                            (a.z == b.z && std::fabs(centre.z - a.z) < 1e-3f);
        if (onSide) faced[i] = true;
      }
    }
    for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(faced[i], c.keep[i] == 0) << i;
  }
}

// The faces look away from the paved area (out of its outline facing up,
// into its hole, whose outline faces down); the surfaces look up (top) and
// down (bottom), leave the hole open, and every triangle is wound the way
// its normal looks.
TEST_F(CopingTest, FacesAndSurfacesFaceAwayFromThePaving) {
  request.paths = {Square(10.0f), Box(40, 40, 60, 60, 10.0f, false)};
  request.keepFlags = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  request.copingLength = 5.0f;
  Build();
  auto inHole = [](const Point3& c) {
    return c.x > 39.0f && c.x < 61.0f && c.z > 39.0f && c.z < 61.0f;
  };
  ASSERT_FALSE(faces.empty());
  for (const auto& t : TrianglesOf(faces)) {
    const Point3 c = CentreOf(t);
    const Point3 n{t[0].nx, t[0].ny, t[0].nz};
    const float away = inHole(c) ? -1.0f : 1.0f;
    EXPECT_GT(n.Dot(Point3((c.x - 50.0f) * away, 0.0f, (c.z - 50.0f) * away)), 0.0f);
    Point3 winding;
    TriangleNormal(winding, At(t[0]), At(t[1]), At(t[2]));
    EXPECT_GT(winding.Dot(n), 0.0f);
  }
  int topCount = 0, bottomCount = 0;
  for (const auto& t : TrianglesOf(surfaces)) {
    Point3 winding;
    TriangleNormal(winding, At(t[0]), At(t[1]), At(t[2]));
    EXPECT_GT(winding.y * t[0].ny, 0.0f);
    (t[0].ny > 0.0f ? topCount : bottomCount)++;
    EXPECT_NEAR(t[0].y, t[0].ny > 0.0f ? 10.0f : 4.0f, 1e-4f);
    // One texture repeat per 36 inches in plan.
    for (const Vertex& v : t) {
      EXPECT_NEAR(v.u, v.x / 36.0f, 1e-4f);
      EXPECT_NEAR(v.v, v.z / 36.0f, 1e-4f);
    }
    const Point3 c = CentreOf(t);
    EXPECT_FALSE(c.x > 40.0f && c.x < 60.0f && c.z > 40.0f && c.z < 60.0f);
  }
  EXPECT_GT(topCount, 0);
  EXPECT_GT(bottomCount, 0);
}

// At a square corner the faces keep their own normals (a hard corner); at
// a slight bend the point's normal is shared across it.
TEST_F(CopingTest, CornersShadeHardOrSmoothByTheirAngle) {
  // A bend of a few degrees half-way along the first side.
  std::vector<Point3> bent = {{0, 10, 0}, {50, 10, -3}, {100, 10, 0}, {100, 10, 100}, {0, 10, 100}};
  if (!IsPolygonFacingUp(bent)) std::reverse(bent.begin(), bent.end());
  request.paths = {bent};
  request.keepFlags = {std::vector<uint8_t>(bent.size(), 1)};
  Build();
  bool sawSmooth = false;
  for (const auto& t : TrianglesOf(faces)) {
    for (const Vertex& v : t) {
      const Point3 n{v.nx, v.ny, v.nz};
      if (std::fabs(v.x - 50.0f) < 1e-3f && std::fabs(v.z + 3.0f) < 1e-3f) {
        // The bend: the averaged normal, straight down -z.
        EXPECT_NEAR(n.x, 0.0f, 1e-3f);
        sawSmooth = true;
      }
      if (std::fabs(v.x - 100.0f) < 1e-3f && std::fabs(v.z - 100.0f) < 1e-3f) {
        // The square corner: one of the two face normals, never the mean.
        EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.z), 1.0f, 1e-3f);
      }
    }
  }
  EXPECT_TRUE(sawSmooth);
}

TEST_F(CopingTest, TileTextureScaleFollowsTheRule) {
  struct Case {
    float size;
    bool rule;
    float scale;
  };
  for (const Case& c : {Case{6.0f, true, 1.0f / 6.0f}, Case{0.05f, true, 10.0f},
                        Case{0.1f, true, 10.0f}, Case{6.0f, false, 1.0f / 36.0f}}) {
    EXPECT_FLOAT_EQ(CopingTileTextureScale(c.size, c.rule), c.scale) << c.size << " " << c.rule;
  }

  // The band's v runs from 0 at the underside to -height x scale.
  request.addTile = true;
  request.tileSize = 3.0f;
  request.tileScaleRule = true;
  Build();
  float lowV = 0.0f, highV = -1e9f;
  for (const auto& t : TrianglesOf(tile)) {
    for (const Vertex& v : t) {
      lowV = std::min(lowV, v.v);
      highV = std::max(highV, v.v);
    }
  }
  EXPECT_NEAR(highV, 0.0f, 1e-5f);
  EXPECT_NEAR(lowV, -1.0f, 1e-5f);
}

TEST_F(CopingTest, MeasuresAreaAndPerimeterWithHoles) {
  float area = -1.0f, perimeter = -1.0f;
  Loops outline;
  output.area = &area;
  output.perimeter = &perimeter;
  output.outline = &outline;
  output.flatCopy = &flat;

  struct Case {
    const char* what;
    Loops paths;
    Loops holes;
    float area;
    float perimeter;
  };
  const Case cases[] = {
      {"plain square", {Square(10.0f)}, {}, 10000.0f, 400.0f},
      {"its own hole", {Square(10.0f), Box(40, 40, 60, 60, 10.0f, false)}, {}, 9600.0f, 480.0f},
      {"a pool notch, facing up", {Square(10.0f)}, {Box(80, 20, 120, 60, 0.0f, true)}, 10000.0f,
       440.0f},
      {"a pool notch, facing down", {Square(10.0f)}, {Box(80, 20, 120, 60, 0.0f, false)},
       10000.0f, 440.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request.paths = c.paths;
    request.keepFlags.assign(c.paths.size(), {1, 1, 1, 1});
    request.holes = &c.holes;
    Build();
    EXPECT_NEAR(area, c.area, 1.0f);
    EXPECT_NEAR(perimeter, c.perimeter, 0.01f);
    ASSERT_FALSE(outline.empty());
    for (const auto& loop : outline) {
      for (const Point3& p : loop) EXPECT_EQ(p.y, 10.0f);
    }
    ASSERT_FALSE(flat.empty());
    for (const Mesh* mesh : flat) {
      EXPECT_EQ(mesh->Material().RenderClass(), 0);
      EXPECT_EQ(mesh->TransparencyMode(), 0);
    }
    for (const auto& t : TrianglesOf(flat)) {
      for (const Vertex& v : t) EXPECT_EQ(v.y, 10.0f);
    }
  }
}

// A prism that keeps what lies outside it cuts the coping, the faces and
// the surfaces, and the area measured is what it leaves.
TEST_F(CopingTest, CuttingSolidsRemoveWhatLiesInside) {
  PlanOutline prism;
  ASSERT_TRUE(prism.Build(Box(50, -20, 150, 120, 0.0f, true), -100.0f, 100.0f,
                          PlanOutline::kKeepOutside));
  const std::vector<const PlanOutline*> solids = {&prism};
  request.cuttingSolids = &solids;
  float area = 0.0f;
  output.area = &area;
  Build();
  for (const auto* list : {&surfaces, &faces, &coping}) {
    ASSERT_FALSE(list->empty());
    for (const auto& t : TrianglesOf(*list)) EXPECT_LE(CentreOf(t).x, 50.0f + 1e-3f);
  }
  EXPECT_NEAR(area, 5000.0f, 1.0f);
}

TEST_F(CopingTest, EdgeLinesLieTheCopingWidthInside) {
  Loops edges;
  output.edgeLines = &edges;
  request.paths = {Square(10.0f), Box(40, 40, 60, 60, 10.0f, false)};
  request.keepFlags = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  request.copingLength = 5.0f;
  Build();
  ASSERT_EQ(edges.size(), 2u);
  // Plan distance from a point to the boundary of an axis-aligned square.
  auto fromSquare = [](const Point3& p, float low, float high) {
    const float dx = std::max({low - p.x, 0.0f, p.x - high});
    const float dz = std::max({low - p.z, 0.0f, p.z - high});
    if (dx > 0.0f || dz > 0.0f) return std::sqrt(dx * dx + dz * dz);
    return std::min({p.x - low, high - p.x, p.z - low, high - p.z});
  };
  for (const Point3& p : edges[0]) EXPECT_NEAR(fromSquare(p, 0.0f, 100.0f), 5.0f, 1e-3f);
  for (const Point3& p : edges[1]) EXPECT_NEAR(fromSquare(p, 40.0f, 60.0f), 5.0f, 1e-2f);
}

TEST_F(CopingTest, OutlinesTooShortBuildNothing) {
  float area = 5.0f, perimeter = 5.0f;
  output.area = &area;
  output.perimeter = &perimeter;
  request.paths = {{{0, 0, 0}}};
  request.keepFlags = {{1}};
  Build();
  for (const auto* list : {&surfaces, &faces, &coping, &tile}) EXPECT_TRUE(list->empty());
  EXPECT_EQ(area, 0.0f);
  EXPECT_EQ(perimeter, 0.0f);
}

}  // namespace
