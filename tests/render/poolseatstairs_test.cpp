// Pool seats and pool stairs: the pool they stand in, their levels, the
// edge and faces of each top, the cuts by the pool and its floor, the
// steps that fit above the floor and the solid handed to the pool.
#include "render/poolseatstairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/planoutline.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "render/coping.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/meshcsgmesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

std::vector<Point3> Rect(float x0, float z0, float x1, float z1, float y = 0.0f) {
  std::vector<Point3> r = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
  if (!IsPolygonFacingUp(r)) std::reverse(r.begin(), r.end());
  return r;
}

// A pool over a rectangle: its inner outline is the rectangle, its outer
// one 6 wider on every side.
class FakePool : public SeatPool {
 public:
  FakePool(float x0, float z0, float x1, float z1, float top, float floor)
      : top_(top), floor_(floor), length_(2.0f * ((x1 - x0) + (z1 - z0))) {
    cut_.Build(Rect(x0 - 6, z0 - 6, x1 + 6, z1 + 6), floor - 12.0f, top + 0.5f,
               PlanOutline::kKeepOutside);
    shell_.Build(Rect(x0, z0, x1, z1), floor - 12.0f, top + 0.5f, PlanOutline::kKeepInside);
  }
  float TopLevel() const override { return top_; }
  float FloorLevel() const override { return floor_; }
  float OutlinePlanLength() const override { return length_; }
  const PlanOutline* CutSolid() override { return &cut_; }
  const PlanOutline* ShellSolid() override { return &shell_; }
  void GetOverlappingCutSolids(std::vector<const PlanOutline*>&) override {}
  MeshCsgMeshes* FloorCsg() override { return floor.get(); }

  // The floor solid, when a test gives the pool one.
  std::unique_ptr<MeshCsgMeshes> floor;

 private:
  PlanOutline cut_;
  PlanOutline shell_;
  float top_;
  float floor_;
  float length_;
};

class FakeScene : public SeatScene {
 public:
  void GetPools(std::vector<SeatPool*>& out) override { out = pools; }
  float GroundHeight(const Point3&) const override { return ground; }
  std::vector<SeatPool*> pools;
  float ground = 0.0f;
};

struct Tri {
  Point3 p[3];
  Point3 normal;
  Point3 Centre() const { return (p[0] + p[1] + p[2]) * (1.0f / 3.0f); }
  Point3 Winding() const {
    Point3 n;
    TriangleNormal(n, p[0], p[1], p[2]);
    return n;
  }
};

std::vector<Tri> TrisOf(const std::vector<Mesh*>& meshes) {
  std::vector<Tri> out;
  for (const Mesh* mesh : meshes) {
    const Vertex* v = mesh->Vertices()->Data();
    const uint16_t* index = mesh->Indices()->Data();
    for (int k = 0; k + 2 < mesh->IndexCount(); k += 3) {
      Tri t;
      for (int c = 0; c < 3; ++c) {
        const Vertex& corner = v[index[k + c]];
        t.p[c] = Point3(corner.x, corner.y, corner.z);
      }
      t.normal = Point3(v[index[k]].nx, v[index[k]].ny, v[index[k]].nz);
      out.push_back(t);
    }
  }
  return out;
}

class PoolSeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device);
    model.MakeEmpty();
    request.shape = &shape;
    request.scene = &scene;
    SetOutline(Rect(20, 20, 44, 44));
  }
  void TearDown() override { SetDevice(previous_); }

  void SetOutline(const std::vector<Point3>& points) {
    shape.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), 0), true);
    shape.UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  }
  std::vector<Mesh*> Meshes() {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    return meshes;
  }
  float LowestY() {
    float y = 1e9f;
    for (const Tri& t : TrisOf(Meshes())) {
      for (const Point3& p : t.p) y = std::min(y, p.y);
    }
    return y;
  }
  float HighestY() {
    float y = -1e9f;
    for (const Tri& t : TrisOf(Meshes())) {
      for (const Point3& p : t.p) y = std::max(y, p.y);
    }
    return y;
  }

  FakeApp app;
  NullDevice device;
  Model model{QStringLiteral("seat")};
  Shape shape;
  FakeScene scene;
  PoolSeatRequest request;
  PoolSeatResult result;

 private:
  Device* previous_ = nullptr;
};

TEST_F(PoolSeatTest, FindsThePoolTheOutlineStandsIn) {
  // A long pool and a short one at one level around the same seat, a
  // higher pool beside them that holds part of it, and a far one.
  FakePool longPool(0, 0, 300, 100, 0.0f, -60.0f);
  FakePool shortPool(0, 0, 100, 100, 0.05f, -60.0f);
  FakePool higher(30, 0, 100, 100, 12.0f, -60.0f);
  FakePool far(500, 500, 600, 600, 24.0f, -60.0f);
  const std::vector<Point3> seat = {{20, 0, 20}, {40, 0, 20}, {40, 0, 40}, {20, 0, 40}};
  struct Case {
    const char* what;
    std::vector<SeatPool*> pools;
    SeatPool* found;
  };
  const Case cases[] = {
      {"none", {}, nullptr},
      {"far away", {&far}, nullptr},
      {"shorter outline, last", {&longPool, &shortPool}, &shortPool},
      {"shorter outline, first", {&shortPool, &longPool}, &shortPool},
      {"higher, holding only part", {&longPool, &higher}, &higher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.pools = c.pools;
    EXPECT_EQ(FindPoolAt(scene, seat), c.found);
  }
}

// In a pool the seat's top lies `depth` below the pool's top and its body
// reaches the floor, but at least 1 below the top (its faces hang from
// the edge's underside, half an inch lower still); outside a pool it
// stands on the ground, raised by 1.
TEST_F(PoolSeatTest, SeatLevelsFollowThePoolOrTheGround) {
  FakePool deep(0, 0, 100, 100, 0.0f, -60.0f);
  FakePool shallow(0, 0, 100, 100, 0.0f, -0.5f);
  struct Case {
    const char* what;
    FakePool* pool;
    float depth;
    float level;
    float top;
    float bottom;
  };
  const Case cases[] = {
      {"at the pool's top", &deep, 0.0f, 0.0f, 0.0f, -60.0f},
      {"18 down", &deep, 18.0f, 0.0f, -18.0f, -60.0f},
      {"shallow floor", &shallow, 0.0f, 0.0f, 0.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.pools = {c.pool};
    EXPECT_EQ(BuildPoolSeatMesh(model, request, c.depth, result), c.level);
    EXPECT_EQ(result.pool, c.pool);
    EXPECT_NEAR(HighestY(), c.top, 1e-3f);
    EXPECT_NEAR(LowestY(), c.bottom - 0.5f, 1e-3f);
    EXPECT_FALSE(result.solid.empty());
    ASSERT_EQ(result.contours.size(), 1u);
    for (const Point3& p : result.contours[0]) EXPECT_NEAR(p.y, c.top, 1e-3f);
  }

  // On the ground at 5: the top one above it, the model raised by one more
  // and no solid.
  scene.pools.clear();
  scene.ground = 5.0f;
  EXPECT_EQ(BuildPoolSeatMesh(model, request, 0.0f, result), 7.0f);
  EXPECT_EQ(result.pool, nullptr);
  EXPECT_TRUE(result.solid.empty());
  EXPECT_NEAR(HighestY(), 6.0f, 1e-3f);
  EXPECT_NEAR(model.RootPart()->GetMatrix()(3, 1), 1.0f, 1e-6f);
}

// The solid is closed round the seat's body and looks out of it.
TEST_F(PoolSeatTest, SolidEnclosesTheSeat) {
  FakePool pool(0, 0, 100, 100, 0.0f, -60.0f);
  scene.pools = {&pool};
  BuildPoolSeatMesh(model, request, 12.0f, result);
  ASSERT_FALSE(result.solid.empty());
  float minY = 1e9f, maxY = -1e9f;
  for (const Tri& t : TrisOf(result.solid)) {
    const Point3 c = t.Centre();
    const Point3 out{c.x - 32.0f, c.y + 36.0f, c.z - 32.0f};
    const Point3 w = t.Winding();
    if (w.Length() < 0.5f) continue;
    EXPECT_GT(w.Dot(out), 0.0f);
    for (const Point3& p : t.p) {
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  EXPECT_NEAR(maxY, -12.0f, 1e-3f);
  EXPECT_NEAR(minY, -60.0f, 1e-3f);
}

// The edge: its own (in the edge material, as wide as asked) or the plain
// one (2 wide in the surface material, whatever width is asked).
TEST_F(PoolSeatTest, EdgeWidthAndMaterialFollowTheOwnEdgeOption) {
  FakePool pool(0, 0, 100, 100, 0.0f, -60.0f);
  scene.pools = {&pool};
  struct Case {
    bool ownEdge;
    float edgeLength;
    float width;
    int part;
  };
  for (const Case& c : {Case{true, 5.0f, 5.0f, kCopingPartId}, Case{false, 5.0f, 2.0f, 4}}) {
    SCOPED_TRACE(c.ownEdge ? "own edge" : "plain edge");
    request.settings.ownEdge = c.ownEdge;
    request.settings.edgeLength = c.edgeLength;
    BuildPoolSeatMesh(model, request, 0.0f, result);
    // The edge's meshes come first in the seat's part: its material, and
    // how far it reaches in from the outline (20..44).
    const std::vector<Mesh*>& meshes = model.RootPart()->Meshes();
    ASSERT_FALSE(meshes.empty());
    EXPECT_EQ(meshes[0]->Material().RenderClass(), c.part);
    float reach = 0.0f;
    for (const Tri& t : TrisOf({meshes[0]})) {
      for (const Point3& p : t.p) {
        reach = std::max(reach, std::min({p.x - 20.0f, 44.0f - p.x, p.z - 20.0f, 44.0f - p.z}));
      }
    }
    EXPECT_NEAR(reach, c.width, 1e-3f);
  }
}

// What lies outside the pool's water (the shell prism) and inside the
// floor solid is cut away.
TEST_F(PoolSeatTest, SeatIsCutByThePoolAndItsFloor) {
  FakePool pool(0, 0, 100, 100, 0.0f, -60.0f);
  MeshBuilder slab(true);
  slab.AddBox(BoundingBox(Point3(-50, -100, -50), Point3(150, -40, 150)), Matrix4(), 1.0f / 36.0f,
              true, true, 0.0f);
  std::unique_ptr<Mesh> slabMesh = slab.MakeMesh(RenderMaterial(), true);
  pool.floor = std::make_unique<MeshCsgMeshes>();
  pool.floor->SetBFromMesh(*slabMesh);
  scene.pools = {&pool};
  // The seat reaches past the pool's inner edge at x = 0.
  SetOutline(Rect(-20, 20, 30, 44));
  BuildPoolSeatMesh(model, request, 0.0f, result);
  ASSERT_FALSE(Meshes().empty());
  for (const Tri& t : TrisOf(Meshes())) {
    for (const Point3& p : t.p) {
      EXPECT_GE(p.x, -1e-3f);
      EXPECT_GE(p.y, -40.0f - 1e-3f);
    }
  }
  EXPECT_NEAR(LowestY(), -40.0f, 1e-3f);
  for (const auto& contour : result.contours) {
    for (const Point3& p : contour) EXPECT_GE(p.x, -1e-3f);
  }
}

// Stairs stop at the first step whose bottom would lie more than 1 below
// the pool's floor; the first step is always built; each step is a part of
// its own, and a lower step shows only the ring outside the step above.
TEST_F(PoolSeatTest, StairsStepDownToTheFloor) {
  // The third step's bottom lies exactly 1 below the floor.
  FakePool pool(0, 0, 100, 100, 0.0f, -35.0f);
  scene.pools = {&pool};
  struct Case {
    const char* what;
    float depth;
    size_t steps;
  };
  for (const Case& c : {Case{"three fit", 0.0f, 3}, Case{"first always", 40.0f, 1}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildPoolStairsMesh(model, request, 12.0f, 6.0f, 10, c.depth, result), 0.0f);
    Part* root = model.RootPart();
    ASSERT_EQ(root->Children().size(), c.steps);
    for (size_t i = 0; i < c.steps; ++i) {
      Part* step = root->Children()[i];
      EXPECT_EQ(step->Name(), QStringLiteral("Step%1").arg(i));
      EXPECT_TRUE(step->HasFlag(Part::kOwnId));
      EXPECT_FALSE(step->Meshes().empty());
    }
    EXPECT_FALSE(result.solid.empty());
  }

  // The second step's top (at -12) lies only outside the first step's
  // outline (20..44), within its own run of 6.
  BuildPoolStairsMesh(model, request, 12.0f, 6.0f, 10, 0.0f, result);
  bool sawRing = false;
  for (const Tri& t : TrisOf(model.RootPart()->Children()[1]->Meshes())) {
    const Point3 c = t.Centre();
    if (std::fabs(c.y + 12.0f) > 1e-3f || t.normal.y < 0.9f) continue;
    sawRing = true;
    EXPECT_FALSE(c.x > 20.0f && c.x < 44.0f && c.z > 20.0f && c.z < 44.0f);
    EXPECT_TRUE(c.x > 14.0f - 1e-3f && c.x < 50.0f + 1e-3f);
  }
  EXPECT_TRUE(sawRing);
}

TEST_F(PoolSeatTest, StairsOutsideAPoolStartAboveTheGround) {
  scene.ground = 4.0f;
  EXPECT_EQ(BuildPoolStairsMesh(model, request, 6.0f, 12.0f, 3, 0.0f, result), 4.0f);
  EXPECT_EQ(result.pool, nullptr);
  EXPECT_TRUE(result.solid.empty());
  EXPECT_NEAR(HighestY(), 5.0f, 1e-3f);
  EXPECT_FALSE(model.RootPart()->Children().empty());

  // A rise that is not above 0 builds no steps at all.
  EXPECT_EQ(BuildPoolStairsMesh(model, request, 0.0f, 12.0f, 1000000, 0.0f, result), 4.0f);
  EXPECT_TRUE(model.RootPart()->Children().empty());
}

}  // namespace
