// The pool shell builder: edge profiles, caps, runs, masks, water flow,
// floor and measurements, through a small stand-in pool.
#include "render/poolshell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/planoutline.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/meshcsgmesh.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/meshtriangles.h"

namespace {

float PlanArea(const std::vector<Point3>& ring) {
  double area = 0.0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    area += static_cast<double>(ring[j].x) * ring[i].z - static_cast<double>(ring[i].x) * ring[j].z;
  }
  return static_cast<float>(std::fabs(area) * 0.5);
}

// A rectangle in plan at height y, wound the way pools keep their outlines.
std::vector<Point3> Rectangle(float x0, float z0, float x1, float z1, float y = 0.0f) {
  return {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
}

// The stand-in pool: its bounds, its prisms built from its outlines.
class FakePool : public PoolShellSource {
 public:
  ControlRef ShellOwner() const override { return ControlRef(7, 70); }
  BoundingBox ShellBounds() const override { return bounds; }
  const PlanOutline* GetCutSolid() override {
    if (outer.size() < 3) return nullptr;
    cut.Build(outer, -1000.0f, 1000.0f, PlanOutline::kKeepOutside);
    return &cut;
  }
  const PlanOutline* GetShellSolid() override {
    if (!innerSource || innerSource->size() < 3) return nullptr;
    shell.Build(*innerSource, -1000.0f, 1000.0f, PlanOutline::kKeepInside);
    return &shell;
  }
  const std::vector<Point3>& ShellOuterOutline() const override { return outer; }

  BoundingBox bounds;
  std::vector<Point3> outer;
  const std::vector<Point3>* innerSource = nullptr;
  PlanOutline cut;
  PlanOutline shell;
};

class PoolShellTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override {
    Clear();
    SetDevice(previous_);
  }

  // A pool 120 x 240 inside, walls 8 wide, coping 2 high, top level 0,
  // level floor 60 down.
  PoolShellParams Params() {
    PoolShellParams p;
    p.wallWidth = 8.0f;
    p.tileSize = 6.0f;
    p.copingHeight = 2.0f;
    p.copingOverhang = 1.0f;
    p.depthProfile = {{60, -60, 0}, {60, -60, 240}};
    p.shellBottom = -72.25f;
    p.lowLevel = -80.0f;
    p.topLevel = 0.0f;
    p.outline = Rectangle(0, 0, 120, 240);
    p.edgeKinds.assign(p.outline.size(), 1);
    p.waterLevel = -4.0f;
    return p;
  }

  std::unique_ptr<MeshCsgMeshes> Build(const PoolShellParams& params) {
    Clear();
    pool.innerSource = &out.innerOutline;
    pool.bounds = BoundingBox();
    for (const Point3& p : params.outline) {
      pool.bounds.Extend(Point3(p.x - params.wallWidth, params.lowLevel, p.z - params.wallWidth));
      pool.bounds.Extend(Point3(p.x + params.wallWidth, params.topLevel, p.z + params.wallWidth));
    }
    PoolShellBuilder builder;
    return builder.BuildPoolShell(pool, params, out);
  }

  void Clear() {
    for (auto* list : {&out.coping, &out.wall, &out.floor, &out.shellMask, &out.openingMask,
                       &planWater}) {
      for (Mesh* mesh : *list) delete mesh;
      list->clear();
    }
    PoolShellOutputs fresh;
    fresh.perimeter = out.perimeter;
    fresh.floorArea = out.floorArea;
    fresh.volume = out.volume;
    fresh.mergedOutlines = out.mergedOutlines;
    fresh.planWater = out.planWater;
    out = std::move(fresh);
  }

  FakeApp app;
  NullDevice device;
  FakePool pool;
  PoolShellOutputs out;
  std::vector<Mesh*> planWater;

 private:
  Device* previous_ = nullptr;
};

// ---- Profiles.

// A builder whose state is set as a build would set it: wall 8, coping 2,
// tile 6, top 0, outer face down to -80, shell bottom -72.
class PoolProfileTest : public PoolShellTest {
 protected:
  void SetUp() override {
    PoolShellTest::SetUp();
    state.wallWidth = 8.0f;
    state.copingHeight = 2.0f;
    state.tileSize = 6.0f;
    state.tileTexScale = 1.0f / 6.0f;
    state.topLevel = 0.0f;
    state.lowLevel = -80.0f;
    state.shellBottom = -72.0f;
  }
  const LoftProfile& Profile(int kind) const { return state.profiles[static_cast<size_t>(kind)]; }

  PoolShellBuilder state;
};

TEST_F(PoolProfileTest, PlainProfileGrowsByTheTileBand) {
  struct Case {
    bool addTile;
    size_t vertices;
    size_t spans;
  };
  for (const Case& c : {Case{false, 6, 3}, Case{true, 8, 4}}) {
    state.addTile = c.addTile;
    state.FillProfiles();
    const LoftProfile& plain = Profile(0);
    EXPECT_EQ(plain.vertices.size(), c.vertices) << c.addTile;
    EXPECT_EQ(plain.spans.size(), c.spans) << c.addTile;
    EXPECT_TRUE(plain.capPolygon.empty());
    EXPECT_TRUE(plain.overflowPolygon.empty());
    // From the outer bottom over the top to the inner bottom.
    EXPECT_FLOAT_EQ(plain.vertices.front().x, -8.0f);
    EXPECT_FLOAT_EQ(plain.vertices.front().y, -80.0f);
    EXPECT_FLOAT_EQ(plain.vertices.back().x, 0.0f);
    EXPECT_FLOAT_EQ(plain.vertices.back().y, -72.0f);
    EXPECT_EQ(plain.spans[1].mapping, static_cast<int32_t>(LoftTextureMode::kPlanar));
  }
}

TEST_F(PoolProfileTest, TileBandTextureRunsByKind) {
  // With single tile off the coping band runs v over 36-inch tiles; the
  // overflow band always counts in tiles.
  state.addTile = true;
  state.tileTexScale = 1.0f / 36.0f;
  state.FillProfiles();
  for (int kind = 0; kind < kPoolEdgeKindCount; ++kind) {
    const LoftProfile& profile = Profile(kind);
    const auto band = std::find_if(profile.spans.begin(), profile.spans.end(), [](const LoftSpan& s) {
      return s.material && s.material->RenderClass() == kPoolTileMaterialId;
    });
    ASSERT_NE(band, profile.spans.end()) << kind;
    const float top = profile.vertices[static_cast<size_t>(band->first)].v;
    const float bottom = profile.vertices[static_cast<size_t>(band->last)].v;
    if (kind < 2) {
      EXPECT_FLOAT_EQ(top, 0.0f) << kind;
      EXPECT_FLOAT_EQ(bottom, -6.0f / 36.0f) << kind;
    } else {
      EXPECT_FLOAT_EQ(top, -2.0f / 6.0f) << kind;
      EXPECT_FLOAT_EQ(bottom, -1.0f) << kind;
    }
  }
}

TEST_F(PoolProfileTest, TileScaleFollowsTheTileSize) {
  struct Case {
    float tileSize;
    bool singleTile;
    float scale;
  };
  const Case cases[] = {{6.0f, true, 1.0f / 6.0f}, {0.05f, true, 10.0f}, {6.0f, false, 1.0f / 36.0f}};
  for (const Case& c : cases) {
    PoolShellParams p = Params();
    p.tileSize = c.tileSize;
    p.singleTile = c.singleTile;
    PoolShellBuilder builder;
    pool.innerSource = &out.innerOutline;
    builder.BuildPoolShell(pool, p, out);
    EXPECT_FLOAT_EQ(builder.tileTexScale, c.scale) << c.tileSize << " " << c.singleTile;
    Clear();
  }
}

TEST_F(PoolProfileTest, ZeroTileSizeKeepsOverflowTexturesFinite) {
  state.addTile = true;
  state.tileSize = 0.0f;
  state.FillProfiles();
  for (int kind = 2; kind < kPoolEdgeKindCount; ++kind) {
    for (const Vertex& v : Profile(kind).vertices) EXPECT_TRUE(std::isfinite(v.v)) << kind;
  }
}

TEST_F(PoolProfileTest, OverflowWeirsAndCaps) {
  // E = -CH - 2 = -4; the weir's outer edge drops by 0, W/2 and W.
  struct Case {
    int kind;
    float outerEdge;
  };
  state.FillProfiles();
  for (const Case& c : {Case{2, -4.0f}, Case{3, -8.0f}, Case{4, -12.0f}}) {
    const LoftProfile& profile = Profile(c.kind);
    EXPECT_FLOAT_EQ(profile.vertices[1].y, c.outerEdge) << c.kind;
    ASSERT_EQ(profile.capPolygon.size(), 4u);
    EXPECT_FLOAT_EQ(profile.capPolygon[0].y, -4.0f);
    EXPECT_FLOAT_EQ(profile.capPolygon[1].y, -2.0f);
    EXPECT_FLOAT_EQ(profile.capPolygon[3].y, c.outerEdge);
    ASSERT_EQ(profile.overflowPolygon.size(), 3u);
    EXPECT_FLOAT_EQ(profile.overflowPolygon[0].y, c.outerEdge);
    EXPECT_FLOAT_EQ(profile.overflowPolygon[1].y, 0.0f);
    // The weir's last point is the inner edge at E, facing up.
    const auto top = std::find_if(profile.vertices.begin(), profile.vertices.end(),
                                  [](const Vertex& v) { return v.x == 0.0f; });
    ASSERT_NE(top, profile.vertices.end());
    const Vertex& inner = *top;
    EXPECT_FLOAT_EQ(inner.y, -4.0f) << c.kind;
    EXPECT_NEAR(inner.ny, c.kind == 3 ? 0.894f : 1.0f, 0.001f) << c.kind;
    EXPECT_TRUE(profile.flowPath.empty()) << "no flow unless asked";
  }
  // The rounded weir: a quarter circle of radius W from the outer face up.
  const LoftProfile& rounded = Profile(4);
  for (size_t k = 2; k <= 7; ++k) {
    const Vertex& v = rounded.vertices[k];
    EXPECT_NEAR(std::hypot(v.x, v.y + 12.0f), 8.0f, 0.001f) << k;
    EXPECT_NEAR(std::hypot(v.nx, v.ny), 1.0f, 0.001f) << k;
  }
  // The coping's cap is its cross-section.
  const LoftProfile& coping = Profile(1);
  ASSERT_EQ(coping.capPolygon.size(), 4u);
  EXPECT_FLOAT_EQ(coping.capPolygon[1].y, 0.0f);
  EXPECT_FLOAT_EQ(coping.capPolygon[0].y, -2.0f);
}

TEST_F(PoolProfileTest, EdgeMaterialCoversTheOuterFaceWhenAsked) {
  struct Case {
    bool covers;
    std::vector<int> ids;  // the span materials before the tile band
  };
  const Case cases[] = {{true, {kPoolEdgeMaterialId}}, {false, {kPoolWallMaterialId, kPoolEdgeMaterialId}}};
  for (const Case& c : cases) {
    state.edgeCoversOuterFace = c.covers;
    state.FillProfiles();
    for (int kind = 2; kind < kPoolEdgeKindCount; ++kind) {
      const LoftProfile& profile = Profile(kind);
      ASSERT_EQ(profile.spans.size(), c.ids.size() + 1) << kind;
      for (size_t k = 0; k < c.ids.size(); ++k) {
        EXPECT_EQ(profile.spans[k].material->RenderClass(), c.ids[k]) << kind;
      }
      // No gap between the outer face and the weir.
      const LoftSpan& last = profile.spans[c.ids.size() - 1];
      EXPECT_EQ(profile.spans.front().first, 0);
      if (!c.covers) EXPECT_LE(last.first, 2) << kind;
    }
  }
}

TEST_F(PoolShellTest, WallMaterialServesTheEdgeWhenAsked) {
  PoolShellParams p = Params();
  p.edgeKinds.assign(p.outline.size(), 2);
  p.edgeMaterialId = kPoolWallMaterialId;
  Build(p);
  for (const MeshTriangle& t : TrianglesOfMeshes(out.wall)) EXPECT_NE(t.partId, kPoolEdgeMaterialId);
}

TEST_F(PoolProfileTest, FlowPathsFallOverTheWeir) {
  state.negEdgeWater = 3;
  state.FillProfiles();
  struct Case {
    int kind;
    size_t points;
  };
  for (const Case& c : {Case{2, 38}, Case{3, 38}, Case{4, 41}}) {
    const std::vector<Point3>& path = Profile(c.kind).flowPath;
    ASSERT_EQ(path.size(), c.points) << c.kind;
    EXPECT_EQ(path.front(), Point3(0.0f, -4.0f, 0.0f)) << c.kind;
    EXPECT_FLOAT_EQ(path.back().y, -720.0f) << c.kind;
    for (size_t k = 1; k < path.size(); ++k) {
      EXPECT_LE(path[k].x, path[k - 1].x + 1e-4f) << c.kind << " " << k;
    }
  }
  EXPECT_TRUE(Profile(0).flowPath.empty());
  EXPECT_TRUE(Profile(1).flowPath.empty());

  // The slowest step at half the rate: 0.15 out, then at least 0.3.
  state.negEdgeWater = 1;
  state.flowRateScale = 0.5f;
  state.FillProfiles();
  const std::vector<Point3>& slow = Profile(2).flowPath;
  ASSERT_GE(slow.size(), 5u);
  EXPECT_NEAR(slow[3].x - slow[2].x, -0.15f, 1e-5f);
  EXPECT_NEAR(slow[3].y, slow[2].y, 1e-5f);
  EXPECT_NEAR(slow[4].x - slow[3].x, -0.3f, 1e-5f);
  EXPECT_LT(slow[4].y, slow[3].y);
}

// ---- Caps.

TEST_F(PoolShellTest, CapIsPlacedAcrossTheWallAndFacesItsFirstTriangle) {
  const std::vector<Vertex> polygon = {{-8, -2, 0, 0, 0, 0, 0.1f, 0.2f},
                                       {-8, 0, 0, 0, 0, 0, 0.3f, 0.4f},
                                       {0, 0, 0, 0, 0, 0, 0.5f, 0.6f},
                                       {0, -2, 0, 0, 0, 0, 0.7f, 0.8f}};
  // The inner point at x = 10 and the outer one 16 further out (the
  // polygon stretched to twice its width), at height 50.
  for (bool reversed : {false, true}) {
    MeshBuilder builder(false);
    AddProfileCap(builder, polygon, Point3(10, 50, 5), Point3(26, 50, 5), reversed);
    const std::vector<Vertex>& v = builder.Vertices();
    ASSERT_EQ(builder.TriangleCount(), 2u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex& corner : v) {
      minX = std::min(minX, corner.x);
      maxX = std::max(maxX, corner.x);
      minY = std::min(minY, corner.y);
      maxY = std::max(maxY, corner.y);
      EXPECT_FLOAT_EQ(corner.z, 5.0f);
      EXPECT_NEAR(std::fabs(corner.nz), 1.0f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(minX, 10.0f);
    EXPECT_FLOAT_EQ(maxX, 26.0f);
    EXPECT_FLOAT_EQ(minY, 48.0f);
    EXPECT_FLOAT_EQ(maxY, 50.0f);
    // x = -8 lands on the outer point; texture coordinates stay.
    const Vertex& first = v.front();
    if (!reversed) {
      EXPECT_FLOAT_EQ(first.x, 26.0f);
      EXPECT_FLOAT_EQ(first.u, 0.1f);
    } else {
      EXPECT_FLOAT_EQ(first.x, 10.0f);
      EXPECT_FLOAT_EQ(first.u, 0.7f);
    }
    Point3 winding;
    TriangleNormal(winding, {v[0].x, v[0].y, v[0].z}, {v[1].x, v[1].y, v[1].z},
                   {v[2].x, v[2].y, v[2].z});
    EXPECT_GT(winding.z * v[0].nz, 0.0f);
  }
  MeshBuilder builder(false);
  AddProfileCap(builder, {polygon[0], polygon[1]}, Point3(0, 0, 0), Point3(8, 0, 0), false);
  EXPECT_EQ(builder.TriangleCount(), 0u);
}

// The wall triangles lying in the plane z = at, across the pool's x = 0
// side (the caps there).
std::vector<MeshTriangle> CapsAt(const std::vector<Mesh*>& wall, float at) {
  std::vector<MeshTriangle> caps;
  for (const MeshTriangle& t : TrianglesOfMeshes(wall)) {
    bool inPlane = true;
    for (int k = 0; k < 3; ++k) inPlane = inPlane && std::fabs(t.p[k].z - at) < 0.01f;
    if (inPlane) caps.push_back(t);
  }
  return caps;
}

TEST_F(PoolShellTest, CapsCloseTheWallWhereAPlainOrCopingEdgeMeetsAnother) {
  // The x = 0 side in three parts, split at z = 80 and z = 160 (corner
  // marks keep the split points); the other sides are coping.
  struct Case {
    std::vector<uint8_t> side;  // kinds of the three parts
    bool capsAt80;
    bool capsAt160;
  };
  const Case cases[] = {
      {{1, 2, 1}, true, true},    // an overflow edge between coping
      {{1, 1, 2}, false, true},
      {{2, 4, 1}, false, true},   // overflow to overflow: no cap
      {{1, 3, 2}, true, false},
      {{1, 1, 1}, false, false},
  };
  for (const Case& c : cases) {
    PoolShellParams p = Params();
    p.outline = {{0, 0, 0}, {0, 0, 80}, {0, 0, 160}, {0, 0, 240}, {120, 0, 240}, {120, 0, 0}};
    p.edgeKinds = {c.side[0], c.side[1], c.side[2], 1, 1, 1};
    p.cornerMarks = {0, 1, 1, 0, 0, 0};
    Build(p);
    const std::vector<MeshTriangle> at80 = CapsAt(out.wall, 80.0f);
    const std::vector<MeshTriangle> at160 = CapsAt(out.wall, 160.0f);
    EXPECT_EQ(!at80.empty(), c.capsAt80) << int(c.side[0]) << int(c.side[1]) << int(c.side[2]);
    EXPECT_EQ(!at160.empty(), c.capsAt160) << int(c.side[0]) << int(c.side[1]) << int(c.side[2]);
  }

  // Between coping and an overflow edge: the coping's cross-section up to
  // the top and the space between the weir (at -4) and the coping.
  PoolShellParams p = Params();
  p.outline = {{0, 0, 0}, {0, 0, 80}, {0, 0, 160}, {0, 0, 240}, {120, 0, 240}, {120, 0, 0}};
  p.edgeKinds = {1, 2, 1, 1, 1, 1};
  p.cornerMarks = {0, 1, 1, 0, 0, 0};
  Build(p);
  for (float at : {80.0f, 160.0f}) {
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (const MeshTriangle& t : CapsAt(out.wall, at)) {
      for (int k = 0; k < 3; ++k) {
        minY = std::min(minY, t.p[k].y);
        maxY = std::max(maxY, t.p[k].y);
        minX = std::min(minX, t.p[k].x);
        maxX = std::max(maxX, t.p[k].x);
      }
    }
    EXPECT_FLOAT_EQ(maxY, 0.0f) << at;
    EXPECT_FLOAT_EQ(minY, -4.0f) << at;
    EXPECT_FLOAT_EQ(minX, -8.0f) << at;
    EXPECT_FLOAT_EQ(maxX, 0.0f) << at;
  }
}

// ---- Runs and outlines.

TEST_F(PoolShellTest, AllCopingPoolIsOneClosedWallWithoutCaps) {
  PoolShellParams p = Params();
  Build(p);
  ASSERT_GE(out.innerOutline.size(), 4u);
  ASSERT_EQ(out.innerOutline.size(), out.outerOutline.size());
  // The outer outline lies around the water's edge, a wall width out.
  EXPECT_NEAR(PlanArea(out.innerOutline), 120.0f * 240.0f, 1.0f);
  EXPECT_GT(PlanArea(out.outerOutline), PlanArea(out.innerOutline) + 8.0f * 700.0f);
  EXPECT_FALSE(out.coping.empty());
  // The outer face is closed all round: it reaches the low level on every
  // side, and nothing stands above the coping's underside but nothing at
  // all lies in a cap's plane.
  float minZ = 1e9f, maxZ = -1e9f, minX = 1e9f, maxX = -1e9f;
  for (const MeshTriangle& t : TrianglesOfMeshes(out.wall)) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(t.p[k].y, -2.0f + 1e-4f);
      if (t.p[k].y < -79.0f) {
        minX = std::min(minX, t.p[k].x);
        maxX = std::max(maxX, t.p[k].x);
        minZ = std::min(minZ, t.p[k].z);
        maxZ = std::max(maxZ, t.p[k].z);
      }
    }
    // Only upright faces under a coping (the rings that turn round a
    // corner on one inner point leave slivers without area there).
    const Point3 n = t.Winding();
    if (n.Length() > 0.5f) EXPECT_GT(std::fabs(n.x) + std::fabs(n.z), 0.99f);
  }
  EXPECT_NEAR(minX, -8.0f, 0.01f);
  EXPECT_NEAR(maxX, 128.0f, 0.01f);
  EXPECT_NEAR(minZ, -8.0f, 0.01f);
  EXPECT_NEAR(maxZ, 248.0f, 0.01f);
  // Merged by material: the wall, tile... each id once.
  std::vector<int> ids;
  for (const Mesh* mesh : out.wall) ids.push_back(mesh->Material().RenderClass());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  // Picks on the walls find the pool; the masks are not picked.
  for (const Mesh* mesh : out.wall) EXPECT_EQ(mesh->Material().Owner().GetIndex(), 7);
  ASSERT_EQ(out.shellMask.size(), 1u);
  ASSERT_EQ(out.openingMask.size(), 1u);
  EXPECT_TRUE(out.shellMask[0]->Material().Owner().IsNone());
  EXPECT_TRUE(out.openingMask[0]->Material().Owner().IsNone());
}

TEST_F(PoolShellTest, OutlineWithoutAreaBuildsNothing) {
  const std::vector<std::vector<Point3>> outlines = {{}, {{10, 0, 10}}};
  for (const std::vector<Point3>& outline : outlines) {
    float perimeter = 5.0f, area = 5.0f, volume = 5.0f;
    out.perimeter = &perimeter;
    out.floorArea = &area;
    out.volume = &volume;
    PoolShellParams p = Params();
    p.outline = outline;
    p.edgeKinds.assign(outline.size(), 1);
    std::vector<PoolShellSource*> none;
    p.pools = &none;
    EXPECT_EQ(Build(p), nullptr) << outline.size();
    EXPECT_TRUE(out.wall.empty() && out.coping.empty() && out.floor.empty()) << outline.size();
    EXPECT_TRUE(out.shellMask.empty() && out.openingMask.empty()) << outline.size();
    EXPECT_EQ(perimeter, 0.0f);
    EXPECT_EQ(area, 0.0f);
    EXPECT_EQ(volume, 0.0f);
  }
  // Without a pools list a level floor would otherwise be laid over the
  // bounds with nothing to trim it.
  PoolShellParams p = Params();
  p.outline = {{10, 0, 10}};
  p.edgeKinds = {1};
  Build(p);
  EXPECT_TRUE(out.floor.empty());
}

TEST_F(PoolShellTest, SimplificationKeepsCornersAndWallTopChanges) {
  // A point in the middle of the x = 0 side, by its corner mark and the
  // kinds either side of it.
  struct Case {
    uint8_t before;
    uint8_t after;
    uint8_t mark;
    bool kept;
  };
  const Case cases[] = {
      {1, 1, 0, false},  // nothing to keep it
      {1, 1, 1, true},   // a corner
      {0, 1, 0, true},   // the wall top starts under coping
      {1, 0, 0, true},
      {2, 0, 0, true},
      {1, 2, 0, false},  // between two kinds with a wall top: not protected
  };
  for (const Case& c : cases) {
    PoolShellParams p = Params();
    p.outline = {{0, 0, 0}, {0, 0, 120}, {0, 0, 240}, {120, 0, 240}, {120, 0, 0}};
    p.edgeKinds = {c.before, c.after, 1, 1, 1};
    p.cornerMarks = {0, c.mark, 0, 0, 0};
    Build(p);
    const bool kept = std::any_of(out.innerOutline.begin(), out.innerOutline.end(),
                                  [](const Point3& q) { return q.IsNear(Point3(0, 0, 120), 0.01f); });
    EXPECT_EQ(kept, c.kept) << int(c.before) << int(c.after) << int(c.mark);
  }
}

TEST_F(PoolShellTest, WaterFlowOnlyDuringTheWalkthroughAndNotWhileEditing) {
  struct Case {
    int32_t water;
    bool updating;
    size_t runs;
  };
  // One overflow side (x = 0) between corners, coping elsewhere.
  const Case cases[] = {{0, false, 0}, {2, true, 0}, {2, false, 1}};
  for (const Case& c : cases) {
    PoolShellParams p = Params();
    p.edgeKinds = {2, 1, 1, 1};
    p.cornerMarks = {1, 1, 1, 1};
    p.negEdgeWater = c.water;
    p.updating = c.updating;
    Build(p);
    EXPECT_EQ(out.flowPaths.size(), c.runs) << c.water << c.updating;
    ASSERT_EQ(out.runPoints.size(), c.runs);
    ASSERT_EQ(out.runDirections.size(), c.runs);
    if (c.runs == 0) continue;
    const std::vector<Point3>& points = out.runPoints[0];
    const std::vector<Point3>& directions = out.runDirections[0];
    ASSERT_EQ(points.size(), directions.size());
    ASSERT_GE(points.size(), 2u);
    for (const Point3& q : points) EXPECT_NEAR(q.x, 0.0f, 1e-4f);
    for (const Point3& d : directions) {
      EXPECT_NEAR(d.Length(), 1.0f, 1e-4f);
      EXPECT_LT(d.x, 0.0f) << "outward";
    }
    EXPECT_EQ(out.flowPaths[0].size(), 38u);
  }
}

TEST_F(PoolShellTest, OverflowEdgeOpensTheMaskAboveIt) {
  // The opening mask reaches up from the weir's outer edge over an
  // overflow side only.
  PoolShellParams p = Params();
  p.edgeKinds = {2, 1, 1, 1};
  p.cornerMarks = {1, 1, 1, 1};
  Build(p);
  ASSERT_EQ(out.openingMask.size(), 1u);
  bool upright = false;
  for (const MeshTriangle& t : TrianglesOfMeshes(out.openingMask)) {
    if (std::fabs(t.Winding().y) > 0.5f) continue;
    upright = true;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(t.p[k].x, -8.0f, 0.01f);
      EXPECT_GE(t.p[k].y, -4.0f - 1e-4f);
    }
  }
  EXPECT_TRUE(upright);
}

// ---- Floor, floor solid and measurements.

// A closed box mesh (a seat or a step) from min to max.
std::unique_ptr<Mesh> BoxMesh(const Point3& min, const Point3& max) {
  MeshBuilder builder(true);
  BoundingBox box;
  box.Extend(min);
  box.Extend(max);
  builder.AddBox(box, Matrix4(), 1.0f / 36.0f, true, true, 0.0f);
  return builder.MakeMesh(RenderMaterial(), true);
}

struct Extent {
  float minY = 1e9f;
  float maxY = -1e9f;
};
Extent HeightsOf(const std::vector<MeshTriangle>& triangles) {
  Extent e;
  for (const MeshTriangle& t : triangles) {
    for (int k = 0; k < 3; ++k) {
      e.minY = std::min(e.minY, t.p[k].y);
      e.maxY = std::max(e.maxY, t.p[k].y);
    }
  }
  return e;
}

std::vector<MeshTriangle> OfMaterial(const std::vector<MeshTriangle>& triangles, int id) {
  std::vector<MeshTriangle> out;
  for (const MeshTriangle& t : triangles) {
    if (t.partId == id) out.push_back(t);
  }
  return out;
}

TEST_F(PoolShellTest, LevelFloorWithoutPoolsListIsOneTrimmedQuadAndNoSolid) {
  float area = 0.0f, volume = 0.0f;
  out.floorArea = &area;
  out.volume = &volume;
  PoolShellParams p = Params();
  EXPECT_EQ(Build(p), nullptr);
  const std::vector<MeshTriangle> floor = TrianglesOfMeshes(out.floor);
  ASSERT_FALSE(floor.empty());
  for (const MeshTriangle& t : floor) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(t.p[k].y, -60.0f);
      EXPECT_GE(t.p[k].x, -0.01f);
      EXPECT_LE(t.p[k].x, 120.01f);
    }
    EXPECT_GT(t.Winding().y, 0.99f) << "faces up";
  }
  EXPECT_NEAR(area, 120.0f * 240.0f, 1.0f);
  EXPECT_NEAR(volume, 60.0f * 120.0f * 240.0f, 60.0f);
  // The interior walls stay whole down to the shell bottom.
  EXPECT_NEAR(HeightsOf(OfMaterial(TrianglesOfMeshes(out.wall), kPoolInteriorMaterialId)).minY, -72.25f,
              0.01f);
}

TEST_F(PoolShellTest, PoolsListBuildsTheFloorSolidThatTrimsTheInterior) {
  float area = 0.0f, volume = 0.0f, perimeter = 0.0f;
  out.floorArea = &area;
  out.volume = &volume;
  out.perimeter = &perimeter;
  std::vector<Mesh*> water;
  out.planWater = &water;
  PoolShellParams p = Params();
  p.addTile = true;
  std::vector<PoolShellSource*> none;
  p.pools = &none;
  std::unique_ptr<MeshCsgMeshes> solid = Build(p);
  ASSERT_NE(solid, nullptr);
  EXPECT_GT(solid->Csg().TriangleCountB(), 0u);
  // Nothing of the tile or interior below the floor; the outer face still
  // reaches the low level.
  const std::vector<MeshTriangle> walls = TrianglesOfMeshes(out.wall);
  EXPECT_NEAR(HeightsOf(OfMaterial(walls, kPoolInteriorMaterialId)).minY, -60.0f, 0.01f);
  EXPECT_FALSE(OfMaterial(walls, kPoolTileMaterialId).empty());
  EXPECT_NEAR(HeightsOf(OfMaterial(walls, kPoolWallMaterialId)).minY, -80.0f, 0.01f);
  // A level pool without seats: volume = depth x floor area.
  EXPECT_NEAR(area, 120.0f * 240.0f, 1.0f);
  EXPECT_NEAR(volume, 60.0f * area, 60.0f);
  EXPECT_NEAR(perimeter, 720.0f, 0.01f);
  // The water seen in plan: the floor at the pool's top, drawn in the
  // ordinary pass.
  ASSERT_FALSE(water.empty());
  for (Mesh* mesh : water) {
    EXPECT_EQ(mesh->TransparencyMode(), 0);
    EXPECT_EQ(mesh->Material().RenderKind(), 15);
  }
  EXPECT_FLOAT_EQ(HeightsOf(TrianglesOfMeshes(water)).minY, 0.0f);
  for (Mesh* mesh : water) delete mesh;
}

TEST_F(PoolShellTest, SlopedFloorFollowsTheDepthCurve) {
  float area = 0.0f, volume = 0.0f;
  out.floorArea = &area;
  out.volume = &volume;
  PoolShellParams p = Params();
  // Shallow end 36 down at z = 0, deep end 96 down at z = 240.
  p.depthProfile = {{60, -36, 0}, {60, -96, 240}};
  p.shellBottom = -108.25f;
  p.lowLevel = -110.0f;
  std::vector<PoolShellSource*> none;
  p.pools = &none;
  Build(p);
  const std::vector<MeshTriangle> floor = TrianglesOfMeshes(out.floor);
  ASSERT_FALSE(floor.empty());
  for (const MeshTriangle& t : floor) {
    for (int k = 0; k < 3; ++k) {
      // Trimmed to the water's edge; the curve continues level beyond its
      // ends.
      EXPECT_GE(t.p[k].z, -0.01f);
      EXPECT_LE(t.p[k].z, 240.01f);
      const float z = std::clamp(t.p[k].z, 0.0f, 240.0f);
      EXPECT_NEAR(t.p[k].y, -36.0f - 60.0f * z / 240.0f, 0.01f);
    }
    EXPECT_GT(t.Winding().y, 0.0f);
  }
  EXPECT_NEAR(area, 120.0f * 240.0f, 1.0f) << "measured in plan";
  // The mean depth is 66; the grid counts the edge lines too.
  EXPECT_NEAR(volume, 66.0f * 120.0f * 240.0f, 0.02f * 66.0f * 120.0f * 240.0f);
  EXPECT_NEAR(HeightsOf(OfMaterial(TrianglesOfMeshes(out.wall), kPoolInteriorMaterialId)).minY, -96.0f,
              0.5f);
}

TEST_F(PoolShellTest, SeatOpensTheShellAndLowersTheVolume) {
  float volume = 0.0f;
  out.volume = &volume;
  PoolShellParams p = Params();
  std::vector<PoolShellSource*> none;
  p.pools = &none;
  // A seat along the x = 0 wall, from the floor up to 24 below the top,
  // reaching into the wall; and, for the same measuring, a block far away.
  std::unique_ptr<Mesh> seat = BoxMesh(Point3(-4, -60, 0), Point3(30, -24, 240));
  std::unique_ptr<Mesh> away = BoxMesh(Point3(1000, -60, 1000), Point3(1010, -50, 1010));
  p.attachments = {PoolShellAttachment{{away.get()}, {away.get()}}};
  Build(p);
  const float without = volume;
  EXPECT_NEAR(without, 60.0f * 120.0f * 240.0f, 0.02f * 60.0f * 120.0f * 240.0f);

  p.attachments = {PoolShellAttachment{{seat.get()}, {seat.get()}}};
  Build(p);
  const float seatVolume = 30.0f * 36.0f * 240.0f;
  EXPECT_NEAR(without - volume, seatVolume, 0.05f * seatVolume);
  // The floor under the seat and the interior wall behind it are cut away.
  for (const MeshTriangle& t : TrianglesOfMeshes(out.floor)) {
    EXPECT_FALSE(t.Centre().x > 1.0f && t.Centre().x < 29.0f) << t.Centre().x;
  }
  for (const MeshTriangle& t : OfMaterial(TrianglesOfMeshes(out.wall), kPoolInteriorMaterialId)) {
    const Point3 c = t.Centre();
    EXPECT_FALSE(std::fabs(c.x) < 0.01f && c.y < -26.0f && c.z > 2.0f && c.z < 238.0f)
        << c.y << " " << c.z;
  }
}

TEST_F(PoolShellTest, LaterPoolCutsThePerimeterAndTheFloor) {
  float area = 0.0f, perimeter = 0.0f;
  out.floorArea = &area;
  out.perimeter = &perimeter;
  std::vector<std::vector<Point3>> merged;
  out.mergedOutlines = &merged;
  // The other pool's shell covers x from 60 on.
  FakePool other;
  other.outer = Rectangle(60, -50, 200, 300);
  std::vector<PoolShellSource*> pools = {&other};
  PoolShellParams p = Params();
  p.pools = &pools;
  Build(p);
  EXPECT_NEAR(perimeter, 2.0f * (60.0f + 240.0f), 0.5f);
  ASSERT_EQ(merged.size(), 1u);
  for (const Point3& q : merged[0]) {
    EXPECT_LE(q.x, 60.01f);
    EXPECT_FLOAT_EQ(q.y, 0.0f);
  }
  EXPECT_NEAR(area, 60.0f * 240.0f, 1.0f);
  // The walls stop at the other pool's shell as well.
  for (const MeshTriangle& t : TrianglesOfMeshes(out.wall)) EXPECT_LE(t.Centre().x, 60.01f);

  // A pool that lies wholly inside the other has no perimeter left.
  other.outer = Rectangle(-50, -50, 200, 300);
  Build(p);
  EXPECT_EQ(perimeter, 0.0f);
}

TEST_F(PoolShellTest, WallTextureRunsOnFromRunToRun) {
  // Every corner flagged: four runs, whose outer faces continue u round
  // the pool instead of starting again at each corner.
  PoolShellParams p = Params();
  p.cornerMarks.assign(p.outline.size(), 1);
  Build(p);
  float maxU = 0.0f;
  for (const Mesh* mesh : out.wall) {
    if (mesh->Material().RenderClass() != kPoolWallMaterialId) continue;
    for (const Vertex& v : mesh->Vertices()->Items()) maxU = std::max(maxU, v.u);
  }
  // The mean of the inner (720) and outer (720 + 8 x 8 or more) lengths.
  EXPECT_GT(maxU, 740.0f / 36.0f);
  EXPECT_LT(maxU, 800.0f / 36.0f);
}

TEST_F(PoolShellTest, VolumeOfAVeryLargePoolIsSummedOnCoarserCells) {
  // 20000 inches square, 60 deep: the 1-inch grid would need 400 million
  // cells.
  pool.bounds = BoundingBox();
  pool.bounds.Extend(Point3(0, -72, 0));
  pool.bounds.Extend(Point3(20000, 0, 20000));
  PoolShellBuilder builder;
  builder.pool = &pool;
  builder.topLevel = 0.0f;
  builder.shellBottom = -72.0f;
  builder.depthMin = builder.depthMax = -60.0f;
  std::unique_ptr<Mesh> floor = BoxMesh(Point3(0, -61, 0), Point3(20000, -60, 20000));
  std::unique_ptr<Mesh> step = BoxMesh(Point3(0, -60, 0), Point3(100, -30, 100));
  float volume = 0.0f;
  builder.ComputePoolMeasures({floor.get()}, {step.get()}, nullptr, nullptr, &volume, nullptr, {},
                              nullptr, nullptr);
  EXPECT_NEAR(volume, 60.0f * 20000.0f * 20000.0f, 0.01f * 60.0f * 20000.0f * 20000.0f);
}

TEST_F(PoolShellTest, VolumeOfAnAbsurdlyLongPoolStaysOnABoundedGrid) {
  // A pool 1e15 inches long and 100 wide (a damaged file): the square
  // cells that keep the area within bounds would still need more columns
  // than an int holds.
  pool.bounds = BoundingBox();
  pool.bounds.Extend(Point3(0, -72, 0));
  pool.bounds.Extend(Point3(1e15f, 0, 100));
  PoolShellBuilder builder;
  builder.pool = &pool;
  builder.topLevel = 0.0f;
  builder.shellBottom = -72.0f;
  builder.depthMin = builder.depthMax = -60.0f;
  std::unique_ptr<Mesh> floor = BoxMesh(Point3(0, -61, 0), Point3(1e15f, -60, 100));
  std::unique_ptr<Mesh> step = BoxMesh(Point3(0, -60, 0), Point3(100, -30, 100));
  float volume = -1.0f;
  builder.ComputePoolMeasures({floor.get()}, {step.get()}, nullptr, nullptr, &volume, nullptr, {},
                              nullptr, nullptr);
  EXPECT_TRUE(std::isfinite(volume));
  EXPECT_GE(volume, 0.0f);
}

}  // namespace
