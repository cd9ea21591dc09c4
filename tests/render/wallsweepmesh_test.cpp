// The meshes of a wall along a path: cap, tile band, side, end and top faces,
// the two edge lines kept for the owner and the footprint outline.
#include "render/wallsweepmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/classes.h"
#include "core/object.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

using Loops = std::vector<std::vector<Point3>>;

// What one build asks for; the defaults are a plain capped wall.
struct WallAsk {
  std::vector<Point3> path;
  std::vector<uint8_t> edges;  // empty: the cap laid everywhere
  std::vector<uint8_t> corners;
  int kind = 2;
  float width = 12.0f;
  float height = 2.0f;
  float depth = 0.0f;
  bool addBand = false;
  float bandHeight = 6.0f;
  bool scaled = true;
  float base = 0.0f;
  bool closed = false;
};

struct Triangle {
  Vertex v[3];
  Point3 Corner(int k) const { return {v[k].x, v[k].y, v[k].z}; }
  Point3 Centre() const { return (Corner(0) + Corner(1) + Corner(2)) * (1.0f / 3.0f); }
  // The face normal by the winding the renderer culls with.
  Point3 Winding() const {
    Point3 n;
    TriangleNormal(n, Corner(0), Corner(1), Corner(2));
    return n;
  }
  Point3 Normal() const { return {v[0].nx, v[0].ny, v[0].nz}; }
};

std::vector<Triangle> Triangles(const std::vector<Mesh*>& meshes) {
  std::vector<Triangle> out;
  for (const Mesh* mesh : meshes) {
    const Vertex* vertices = mesh->Vertices()->Data();
    const uint16_t* indices = mesh->Indices()->Data();
    for (int i = 0; i + 2 < mesh->IndexCount(); i += 3) {
      out.push_back({{vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]}});
    }
  }
  return out;
}

// Inside the loops in plan by the crossing rule (a ring's hole is outside).
bool InsideLoops(const Loops& loops, float x, float z) {
  bool inside = false;
  for (const auto& loop : loops) {
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
      const Point3& a = loop[i];
      const Point3& b = loop[j];
      if ((a.z > z) != (b.z > z) && x < (b.x - a.x) * (z - a.z) / (b.z - a.z) + a.x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

// An owner for the materials.
class Owner : public Object {
 public:
  Owner() : Object(7, 70) {}
  int GetClassId() const override { return kClassAccessory; }
  BoundingBox GetBounds() const override { return {}; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
};

std::vector<Point3> Straight(float length, float y = 0.0f) {
  return {{0, y, 0}, {length, y, 0}};
}
std::vector<Point3> LShape() { return {{0, 0, 0}, {100, 0, 0}, {100, 0, 80}}; }
std::vector<Point3> SquarePath() { return {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}; }

class WallSweepMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override {
    Clear();
    SetDevice(previous_);
  }

  void Build(WallSweepMesh& wall, const WallAsk& ask, Object* owner = nullptr) {
    wall.Build(owner, nullptr, ask.width, nullptr, ask.bandHeight, nullptr, cap, band, walls,
               ask.addBand, ask.kind, ask.path, ask.edges.empty() ? std::vector<uint8_t>(
                                                                        ask.path.size(), 1)
                                                                  : ask.edges,
               ask.height, ask.depth, &outline, ask.base, ask.closed, false, ask.corners,
               ask.scaled);
  }
  void Clear() {
    for (auto* list : {&cap, &band, &walls}) {
      for (Mesh* mesh : *list) delete mesh;
      list->clear();
    }
    outline.clear();
  }

  FakeApp app;
  NullDevice device;
  std::vector<Mesh*> cap;
  std::vector<Mesh*> band;
  std::vector<Mesh*> walls;
  Loops outline;

 private:
  Device* previous_ = nullptr;
};

TEST_F(WallSweepMeshTest, APathOfOnePointBuildsNothingAndKeepsTheLines) {
  WallSweepMesh wall;
  WallAsk ask;
  ask.path = LShape();
  ask.addBand = true;
  Build(wall, ask);
  const std::vector<Point3> lineA = wall.lineA;
  const std::vector<Point3> lineB = wall.lineB;
  ASSERT_GE(lineA.size(), 3u);
  Clear();

  ask.path = {{5, 0, 5}};
  ask.width = 30.0f;
  ask.kind = 0;
  Build(wall, ask);
  EXPECT_TRUE(cap.empty());
  EXPECT_TRUE(band.empty());
  EXPECT_TRUE(walls.empty());
  EXPECT_TRUE(outline.empty());
  EXPECT_EQ(wall.lineA, lineA);
  EXPECT_EQ(wall.lineB, lineB);
  EXPECT_EQ(wall.width, 12.0f);
  EXPECT_EQ(wall.profileKind, 2);
}

TEST_F(WallSweepMeshTest, MeshesCarryTheirPartsAndTheOwner) {
  Owner owner;
  WallSweepMesh wall;
  WallAsk ask;
  ask.path = LShape();
  ask.addBand = true;
  Build(wall, ask, &owner);
  ASSERT_FALSE(cap.empty());
  ASSERT_FALSE(band.empty());
  ASSERT_FALSE(walls.empty());
  for (const Mesh* mesh : cap) EXPECT_EQ(mesh->Material().RenderClass(), WallSweepMesh::kCapPart);
  for (const Mesh* mesh : band) EXPECT_EQ(mesh->Material().RenderClass(), WallSweepMesh::kBandPart);
  for (const Mesh* mesh : walls) EXPECT_EQ(mesh->Material().RenderClass(), WallSweepMesh::kWallPart);
  for (const auto* list : {&cap, &band, &walls}) {
    for (const Mesh* mesh : *list) {
      EXPECT_EQ(mesh->Material().Owner().GetIndex(), owner.GetId());
      EXPECT_EQ(mesh->Material().Owner().GetSerial(), owner.GetSerial());
    }
  }

  // Kind 3 lays the cap in the wall's own material.
  Clear();
  ask.kind = 3;
  Build(wall, ask);
  ASSERT_FALSE(cap.empty());
  for (const Mesh* mesh : cap) EXPECT_EQ(mesh->Material().RenderClass(), WallSweepMesh::kWallPart);
}

// How high the side faces reach: the path's height, less the cap's height
// when a cap is swept and the band's when a band is laid. A flat top (kind
// 0) has no cap and its top is the strip between the lines at the path's
// height.
TEST_F(WallSweepMeshTest, SideFacesReachTheUndersideOfCapAndBand) {
  struct Case {
    int kind;
    bool addBand;
    float sideTop;
  };
  const float pathY = 10.0f;
  const float capHeight = 2.0f;
  const float bandHeight = 3.0f;
  for (const Case& c : {Case{0, false, 10.0f}, Case{0, true, 7.0f}, Case{2, false, 8.0f},
                        Case{2, true, 5.0f}}) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " band " << c.addBand);
    Clear();
    WallSweepMesh wall;
    WallAsk ask;
    ask.path = Straight(100.0f, pathY);
    ask.kind = c.kind;
    ask.height = capHeight;
    ask.addBand = c.addBand;
    ask.bandHeight = bandHeight;
    ask.base = -4.0f;
    Build(wall, ask);
    EXPECT_EQ(cap.empty(), c.kind == 0);
    EXPECT_EQ(band.empty(), !c.addBand);

    float sideTop = -1e9f;
    float sideBottom = 1e9f;
    float topArea = 0.0f;
    for (const Triangle& t : Triangles(walls)) {
      const Point3 n = t.Winding();
      if (std::fabs(n.y) < 0.01f) {
        for (int k = 0; k < 3; ++k) {
          sideTop = std::max(sideTop, t.v[k].y);
          sideBottom = std::min(sideBottom, t.v[k].y);
        }
      } else {
        // Only the flat top lies across the wall.
        EXPECT_EQ(c.kind, 0);
        EXPECT_GT(n.y, 0.99f);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(t.v[k].y, pathY);
        const Point3 e1 = t.Corner(1) - t.Corner(0);
        const Point3 e2 = t.Corner(2) - t.Corner(0);
        topArea += 0.5f * std::fabs(e1.x * e2.z - e1.z * e2.x);
      }
    }
    EXPECT_FLOAT_EQ(sideTop, c.sideTop);
    EXPECT_FLOAT_EQ(sideBottom, -4.0f);
    EXPECT_NEAR(topArea, c.kind == 0 ? 100.0f * 12.0f : 0.0f, 0.01f);

    // The band fills the space between the sides and the top.
    for (const Triangle& t : Triangles(band)) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(t.v[k].y, c.sideTop - 0.001f);
        EXPECT_LE(t.v[k].y, c.sideTop + bandHeight + 0.001f);
      }
    }
  }
}

// Where the cap is not laid, a capped wall's top lies at the cap's
// underside, over those segments only.
TEST_F(WallSweepMeshTest, UncappedSegmentsGetATopAtTheCapsUnderside) {
  WallSweepMesh wall;
  WallAsk ask;
  ask.path = LShape();
  ask.edges = {1, 0, 0};
  Build(wall, ask);
  float topArea = 0.0f;
  for (const Triangle& t : Triangles(walls)) {
    const Point3 n = t.Winding();
    if (std::fabs(n.y) < 0.01f) continue;
    EXPECT_GT(n.y, 0.99f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(t.v[k].y, -2.0f);
      // On the second leg (x from 100 - width to 100).
      EXPECT_GE(t.v[k].x, 100.0f - 12.0f - 0.01f);
    }
    const Point3 e1 = t.Corner(1) - t.Corner(0);
    const Point3 e2 = t.Corner(2) - t.Corner(0);
    topArea += 0.5f * std::fabs(e1.x * e2.z - e1.z * e2.x);
  }
  EXPECT_GT(topArea, 0.0f);
}

// An open wall is closed by end faces at both ends, on the wall and on the
// band; a closed one has none.
TEST_F(WallSweepMeshTest, EndFacesOnlyOnOpenPaths) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "closed " << closed);
    Clear();
    WallSweepMesh wall;
    WallAsk ask;
    ask.path = closed ? SquarePath() : std::vector<Point3>{{0, 0, 100}, {0, 0, 0}, {100, 0, 0},
                                                           {100, 0, 100}};
    ask.closed = closed;
    ask.addBand = true;
    ask.base = -20.0f;
    Build(wall, ask);
    // A face across an end has all its corners within the wall's width of
    // an end point of the path; every other face runs along a side.
    auto endFaces = [&](const std::vector<Mesh*>& meshes, const Point3& end) {
      int count = 0;
      for (const Triangle& t : Triangles(meshes)) {
        bool near = true;
        for (int k = 0; k < 3; ++k) {
          const float dx = t.v[k].x - end.x;
          const float dz = t.v[k].z - end.z;
          near = near && std::sqrt(dx * dx + dz * dz) <= ask.width + 0.01f;
        }
        if (near) ++count;
      }
      return count;
    };
    for (const Point3& end : {Point3{0, 0, 100}, Point3{100, 0, 100}}) {
      EXPECT_EQ(endFaces(walls, end) > 0, !closed);
      EXPECT_EQ(endFaces(band, end) > 0, !closed);
    }
  }
}

// Every face turns away from the wall's body: a step along its normal
// leaves the wall, a step against it lands inside (within the footprint
// and between the base and the top).
TEST_F(WallSweepMeshTest, FacesPointOutward) {
  struct Case {
    const char* name;
    std::vector<Point3> path;
    bool closed;
    int kind;
  };
  const std::vector<Point3> reversedL = {{100, 0, 80}, {100, 0, 0}, {0, 0, 0}};
  const std::vector<Point3> clockwise = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
  for (const Case& c : {Case{"L", LShape(), false, 0}, Case{"L capped", LShape(), false, 2},
                        Case{"L reversed", reversedL, false, 2},
                        Case{"square", SquarePath(), true, 0},
                        Case{"square capped", SquarePath(), true, 1},
                        Case{"square turned", clockwise, true, 2}}) {
    SCOPED_TRACE(c.name);
    Clear();
    WallSweepMesh wall;
    WallAsk ask;
    ask.path = c.path;
    ask.closed = c.closed;
    ask.kind = c.kind;
    ask.addBand = true;
    ask.bandHeight = 3.0f;
    ask.base = -20.0f;
    Build(wall, ask);
    ASSERT_FALSE(outline.empty());
    const float top = c.kind == 0 ? 0.0f : -ask.height;
    auto inside = [&](const Point3& p) {
      return p.y > ask.base && p.y < top && InsideLoops(outline, p.x, p.z);
    };
    for (const auto* list : {&walls, &band}) {
      const std::vector<Triangle> triangles = Triangles(*list);
      ASSERT_FALSE(triangles.empty());
      for (const Triangle& t : triangles) {
        const Point3 n = t.Winding();
        const Point3 centre = t.Centre();
        EXPECT_GT(n.Dot(t.Normal()), 0.0f);
        EXPECT_TRUE(inside(centre - n * 0.5f))
            << centre.x << " " << centre.y << " " << centre.z << " n " << n.x << " " << n.y
            << " " << n.z;
        EXPECT_FALSE(inside(centre + n * 0.5f))
            << centre.x << " " << centre.y << " " << centre.z << " n " << n.x << " " << n.y
            << " " << n.z;
      }
    }
  }
}

// The outline is the footprint between the two kept lines.
TEST_F(WallSweepMeshTest, OutlineCoversTheFootprint) {
  struct Case {
    std::vector<Point3> path;
    bool closed;
    float area;
  };
  // The L's footprint is 100 x 12 plus 68 x 12 on the inside of its corner.
  for (const Case& c : {Case{Straight(100.0f), false, 1200.0f}, Case{LShape(), false, 2016.0f},
                        Case{SquarePath(), true, 0.0f}}) {
    Clear();
    WallSweepMesh wall;
    WallAsk ask;
    ask.path = c.path;
    ask.closed = c.closed;
    Build(wall, ask);
    ASSERT_FALSE(outline.empty());
    if (!c.closed) {
      ASSERT_EQ(outline.size(), 1u);
      EXPECT_NEAR(PolylineArea(outline[0]), c.area, 0.5f);
    } else {
      ASSERT_EQ(outline.size(), 2u);
      const float ring = std::fabs(PolylineArea(outline[0]) - PolylineArea(outline[1]));
      EXPECT_NEAR(ring, std::fabs(PolylineArea(wall.lineA) - PolylineArea(wall.lineB)), 0.5f);
    }
    // Half-way across the wall, along every segment.
    const size_t n = wall.lineA.size();
    for (size_t i = 0; i + (c.closed ? 0 : 1) < n; ++i) {
      const size_t j = (i + 1) % n;
      const Point3 mid = (wall.lineA[i] + wall.lineA[j] + wall.lineB[i] + wall.lineB[j]) * 0.25f;
      EXPECT_TRUE(InsideLoops(outline, mid.x, mid.z)) << i;
    }
  }
}

// The band's texture: once per band height along the wall when scaled to
// it, else once per 36 inches; v spans one repeat down the band when
// scaled.
TEST_F(WallSweepMeshTest, BandTextureRepeat) {
  struct Case {
    bool scaled;
    float bandHeight;
    float repeat;  // inches along the wall per texture repeat
    float bottomV;
  };
  for (const Case& c : {Case{true, 0.05f, 0.1f, -0.5f}, Case{true, 6.0f, 6.0f, -1.0f},
                        Case{false, 6.0f, 36.0f, -6.0f / 36.0f}}) {
    SCOPED_TRACE(::testing::Message() << "scaled " << c.scaled << " band " << c.bandHeight);
    Clear();
    WallSweepMesh wall;
    WallAsk ask;
    ask.path = Straight(50.0f);
    ask.addBand = true;
    ask.bandHeight = c.bandHeight;
    ask.scaled = c.scaled;
    Build(wall, ask);
    const std::vector<Triangle> triangles = Triangles(band);
    ASSERT_FALSE(triangles.empty());
    bool sawSide = false;
    for (const Triangle& t : triangles) {
      if (std::fabs(t.Winding().x) > 0.5f) continue;  // the end faces
      sawSide = true;
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          const float du = std::fabs(t.v[a].u - t.v[b].u);
          EXPECT_NEAR(du, std::fabs(t.v[a].x - t.v[b].x) / c.repeat, 0.001f * (1.0f + du));
        }
        const bool atTop = std::fabs(t.v[a].y - (-ask.height)) < 0.0001f;
        EXPECT_NEAR(t.v[a].v, atTop ? 0.0f : c.bottomV, 0.0001f);
      }
    }
    EXPECT_TRUE(sawSide);
  }
}

// Nearly collinear points go before the faces are built, with their
// per-point bytes; a point where the cap starts or stops stays.
TEST_F(WallSweepMeshTest, CollinearPointsGoExceptWhereTheCapSwitches) {
  WallSweepMesh wall;
  WallAsk ask;
  ask.path = {{0, 0, 0}, {40, 0, 0}, {80, 0, 0}, {120, 0, 0}, {160, 0, 0}};
  // Corner flags keep the points through the sweep itself.
  ask.corners = {0, 1, 1, 1, 0};
  ask.edges = {1, 1, 0, 0, 0};
  Build(wall, ask);
  ASSERT_EQ(wall.lineA.size(), 3u);
  ASSERT_EQ(wall.lineB.size(), 3u);
  EXPECT_FLOAT_EQ(wall.lineA[0].x, 0.0f);
  EXPECT_FLOAT_EQ(wall.lineA[1].x, 80.0f);
  EXPECT_FLOAT_EQ(wall.lineA[2].x, 160.0f);
  EXPECT_EQ(wall.edgeBytes, (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_EQ(wall.cornerBytes, (std::vector<uint8_t>{0, 1, 0}));
}

}  // namespace
