// Fill meshes of small outlines: loops kept, triangulation counts, the
// rectangle and fan builders, plan containment and degenerate input.
#include "render/fillmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/materialservices.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

using Loop = std::vector<Point3>;

// The outlines lie in plan, in x and z with y at 0, and give round areas to check against: the
// triangle 10 * 10 / 2 = 50, the square 100, the L 10 * 4 + 4 * 6 = 64. The hole is 4 by 4 and
// leaves 100 - 16 = 84 of the square. Its points run the opposite way round to the square's.
const Loop kTriangle = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
const Loop kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
const Loop kEll = {{0, 0, 0}, {10, 0, 0}, {10, 0, 4}, {4, 0, 4}, {4, 0, 10}, {0, 0, 10}};
const Loop kHole = {{3, 0, 3}, {3, 0, 7}, {7, 0, 7}, {7, 0, 3}};

// The plan area of the mesh's triangles.
double FilledArea(const FillMesh& mesh) {
  // A mesh without buffers counts as area 0, so the vertex and index lists are not touched.
  if (!mesh.HasBuffers()) return 0.0;
  const std::vector<FillVertex>& v = mesh.Vertices()->Items();
  const std::vector<uint16_t>& idx = mesh.Indices()->Items();
  double area = 0.0;
  // Written as t + 2 < size because size - 2 would wrap round on an empty list.
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const FillVertex& a = v[idx[t]];
    const FillVertex& b = v[idx[t + 1]];
    const FillVertex& c = v[idx[t + 2]];
    // Half the cross product of two edges in x and z. The absolute value makes the winding
    // irrelevant, and it also means overlapping triangles add up instead of cancelling. A sum
    // equal to the outline's area therefore speaks against both gaps and overlaps.
    area += std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) * 0.5;
  }
  return area;
}

TEST(FillMeshBuild, SmallOutlinesTriangulate) {
  FakeApp app;
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    int vertices;
    int triangles;
    double area;
  };
  // A simple outline of n points splits into n - 2 triangles: 3 gives 1, 4 gives 2 and the L's 6
  // give 4. A hole adds its own points and two more triangles, so the holed square has 4 + 4 = 8
  // vertices and 8 - 2 + 2 = 8 triangles.
  const std::vector<Case> cases = {
      {"triangle", {kTriangle}, 3, 1, 50.0},
      {"square", {kSquare}, 4, 2, 100.0},
      {"concave L", {kEll}, 6, 4, 64.0},
      {"square with a hole", {kSquare, kHole}, 8, 8, 84.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillMesh mesh;
    // The first flag asks for a filled mesh and the second for flattening to y = 0.
    mesh.BuildFromLoops(c.loops, true, false, false);
    ASSERT_TRUE(mesh.HasBuffers());
    EXPECT_EQ(mesh.VertexCount(), c.vertices);
    EXPECT_EQ(mesh.TriangleCount(), c.triangles);
    EXPECT_EQ(mesh.IndexCount(), 3 * c.triangles);
    EXPECT_EQ(mesh.Vertices()->Count(), static_cast<size_t>(c.vertices));
    EXPECT_EQ(mesh.Indices()->Count(), static_cast<size_t>(3 * c.triangles));
    EXPECT_NEAR(FilledArea(mesh), c.area, 1e-3);
    EXPECT_EQ(mesh.Loops().size(), c.loops.size());
    EXPECT_TRUE(mesh.IsFilled());
    EXPECT_TRUE(mesh.HasPlanMapping());
    // A build leaves the vertices opaque white with zero texture coordinates. Colour and opacity
    // come in later, when a draw call writes them into the same vertices.
    for (const FillVertex& v : mesh.Vertices()->Items()) {
      EXPECT_EQ(v.colour, 0xFFFFFFFFu);
      EXPECT_EQ(v.u, 0.0f);
      EXPECT_EQ(v.v, 0.0f);
    }
    for (uint16_t index : mesh.Indices()->Items()) EXPECT_LT(index, c.vertices);
  }
}

TEST(FillMeshBuild, DegenerateInputGivesNoBuffers) {
  FakeApp app;
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    size_t loopsKept;
  };
  // Ordered comparisons with NaN are false, so a size check of the form "too small, reject" would
  // let such a point through. That makes it a case of its own beside the collinear and repeated
  // points.
  const float nan = std::nanf("");
  const std::vector<Case> cases = {
      {"empty loop", {Loop{}}, 1},
      {"one point", {Loop{{1, 0, 1}}}, 1},
      {"two points", {Loop{{0, 0, 0}, {5, 0, 0}}}, 1},
      {"collinear points", {Loop{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}}, 1},
      {"all points equal", {Loop{{2, 0, 2}, {2, 0, 2}, {2, 0, 2}, {2, 0, 2}}}, 1},
      {"not a number", {Loop{{0, 0, 0}, {nan, 0, 0}, {0, 0, 10}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillMesh mesh;
    mesh.BuildFromLoops(c.loops, true, false, false);
    EXPECT_FALSE(mesh.HasBuffers());
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_EQ(mesh.IndexCount(), 0);
    // The loop stays in the mesh although nothing could be triangulated, even when it has no
    // points. Having loops is thus no sign of having buffers.
    EXPECT_EQ(mesh.Loops().size(), c.loopsKept);
  }
  FillMesh mesh;
  // A null pointer keeps no loop at all, unlike the degenerate loops above.
  mesh.Build(nullptr, 3, true, false, false);
  EXPECT_FALSE(mesh.HasBuffers());
  EXPECT_TRUE(mesh.Loops().empty());
}

TEST(FillMeshBuild, LoopsAreSimplifiedAndFlattened) {
  FakeApp app;
  FillMesh mesh;
  // A point 0.04 off the middle of a side goes.
  Loop square = {{0, 0, 0}, {5, 0, 0.04f}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  mesh.BuildFromLoop(square, true, false, false);
  ASSERT_EQ(mesh.Loops().size(), 1u);
  // Five points went in. The second lies 0.04 from the line between (0, 0, 0) and (10, 0, 0), so
  // four remain, and the triangulation uses the simplified loop.
  EXPECT_EQ(mesh.Loops()[0]->Count(), 4);
  EXPECT_TRUE(mesh.Loops()[0]->IsClosed());
  EXPECT_EQ(mesh.VertexCount(), 4);

  Loop raised = kSquare;
  for (Point3& p : raised) p.y = 120.0f;
  // With the flattening flag both the kept loop and the vertices drop from y = 120 to 0. The same
  // mesh object is built again and again here, and each build replaces the loops of the one
  // before.
  mesh.BuildFromLoop(raised, true, true, false);
  for (const Point3& p : mesh.Loops()[0]->Points()) EXPECT_EQ(p.y, 0.0f);
  for (const FillVertex& v : mesh.Vertices()->Items()) EXPECT_EQ(v.y, 0.0f);

  // Without the flag the outline's own height reaches the vertices.
  mesh.BuildFromLoop(raised, true, false, false);
  for (const FillVertex& v : mesh.Vertices()->Items()) EXPECT_EQ(v.y, 120.0f);
}

TEST(FillMeshBuild, OutlineOnlyAndReleasing) {
  FakeApp app;
  FillMesh mesh;
  // Unfilled and with the last flag set, the mesh keeps its two loops and makes no buffers. The
  // last flag matters: an unfilled build without it does make buffers, as the NothingToDraw test
  // relies on.
  mesh.BuildFromLoops({kSquare, kHole}, false, false, true);
  EXPECT_EQ(mesh.Loops().size(), 2u);
  EXPECT_FALSE(mesh.HasBuffers());
  EXPECT_FALSE(mesh.IsFilled());

  mesh.BuildFromLoop(kSquare, true, false, false);
  ASSERT_TRUE(mesh.HasBuffers());
  // An empty list only lets go of the buffers and loops.
  mesh.BuildFromLoops({}, false, false, false);
  EXPECT_FALSE(mesh.HasBuffers());
  EXPECT_TRUE(mesh.Loops().empty());
  // The empty list was passed with the filled flag false, yet the mesh still reports the true of
  // the build before. An empty list leaves that flag alone.
  EXPECT_TRUE(mesh.IsFilled());

  // A rectangle brings texture coordinates of its own and so switches plan mapping off. Releasing
  // the buffers must switch it back on, or the next use of the mesh would start from the
  // rectangle's state.
  mesh.BuildRectangle(kSquare, 2, 2, kIdentityMatrix, false, false);
  EXPECT_FALSE(mesh.HasPlanMapping());
  mesh.ReleaseBuffers();
  EXPECT_TRUE(mesh.HasPlanMapping());
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_TRUE(mesh.Loops().empty());
}

TEST(FillMeshBuild, VertexLimit) {
  FakeApp app;
  // A round outline whose points step in and out by 1 in turn, so that
  // none lies near the line of its neighbours and none is simplified away.
  auto zigzag = [](int points) {
    // The circumference is about 125,664 units, so even 65,536 points, the span of a 16-bit index,
    // would lie nearly 2 apart and stay distinct as floats. The step of 1 is far above the 0.04
    // that simplification removes.
    Loop loop;
    for (int i = 0; i < points; ++i) {
      const double angle = 6.283185307179586 * i / points;
      const double radius = 20000.0 - (i % 2);
      loop.push_back({float(radius * std::cos(angle)), 0.0f, float(radius * std::sin(angle))});
    }
    return loop;
  };
  FillMesh mesh;
  // The limit itself is excluded: one point fewer than kMaxVertices still builds, while exactly
  // kMaxVertices gives no buffers but keeps its loop.
  mesh.BuildFromLoop(zigzag(FillMesh::kMaxVertices - 1), true, false, false);
  EXPECT_TRUE(mesh.HasBuffers());
  EXPECT_EQ(mesh.VertexCount(), FillMesh::kMaxVertices - 1);
  mesh.BuildFromLoop(zigzag(FillMesh::kMaxVertices), true, false, false);
  EXPECT_FALSE(mesh.HasBuffers());
  EXPECT_EQ(mesh.Loops().size(), 1u);
}

TEST(FillMeshBuild, RandomOutlinesGiveConsistentBuffers) {
  FakeApp app;
  // The fixed seed makes a failure repeatable. The state runs on from one outline to the next, so
  // outline k comes out the same only after the k before it have been generated.
  uint32_t state = 99;
  auto next = [&state](int range) {
    // Unsigned arithmetic wraps at 2^32 by definition. The low 8 bits are dropped because in such
    // a generator they repeat after at most 256 steps.
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % uint32_t(range));
  };
  for (int k = 0; k < 200; ++k) {
    SCOPED_TRACE(k);
    // One to three loops of 0 to 11 points, so empty and too short loops turn up among usable
    // ones.
    std::vector<Loop> loops(1 + next(3));
    for (Loop& loop : loops) {
      // Braces evaluate from left to right, so x is drawn before z whatever the compiler. Plain
      // function arguments would not promise that order.
      const int count = next(12);
      // Coarse coordinates make repeated points and crossings common.
      for (int i = 0; i < count; ++i) loop.push_back({float(next(6)), 0.0f, float(next(6))});
    }
    FillMesh mesh;
    mesh.BuildFromLoops(loops, true, true, false);
    EXPECT_EQ(mesh.Loops().size(), loops.size());
    // Which outlines can be filled is left open. What is required is agreement: no buffers means a
    // count of 0, and otherwise the counts match the lists and the indices stay within the
    // vertices.
    if (!mesh.HasBuffers()) {
      EXPECT_EQ(mesh.VertexCount(), 0);
      continue;
    }
    EXPECT_EQ(mesh.Vertices()->Count(), size_t(mesh.VertexCount()));
    EXPECT_EQ(mesh.Indices()->Count(), size_t(mesh.IndexCount()));
    EXPECT_EQ(mesh.IndexCount() % 3, 0);
    for (uint16_t index : mesh.Indices()->Items()) EXPECT_LT(index, mesh.VertexCount());
  }
}

TEST(FillMeshBuild, FanFromPoints) {
  const Matrix4 texture = Matrix4::Scaling(0.5f, 0.25f, 1.0f);
  struct Case {
    Loop points;
    int vertices;
    int indices;
  };
  // A fan over n points has n vertices and 3 * (n - 2) indices: 4 points give 6 and 3 points give
  // 3. Below three points there are no buffers, though the loop is kept and the mesh still counts
  // as filled.
  for (const Case& c : std::vector<Case>{{kSquare, 4, 6},
                                         {kTriangle, 3, 3},
                                         {Loop{{0, 0, 0}, {1, 0, 1}}, 0, 0},
                                         {Loop{}, 0, 0}}) {
    SCOPED_TRACE(c.points.size());
    FillMesh mesh;
    mesh.BuildFromPoints(c.points, texture);
    EXPECT_TRUE(mesh.IsFilled());
    ASSERT_EQ(mesh.Loops().size(), 1u);
    EXPECT_EQ(mesh.Loops()[0]->Count(), static_cast<int>(c.points.size()));
    EXPECT_EQ(mesh.VertexCount(), c.vertices);
    EXPECT_EQ(mesh.IndexCount(), c.indices);
    EXPECT_EQ(mesh.HasBuffers(), c.vertices > 0);
  }
  FillMesh mesh;
  mesh.BuildFromPoints(kSquare, texture);
  // Both triangles start at vertex 0, which is right for convex outlines such as this one.
  EXPECT_EQ(mesh.Indices()->Items(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  const FillVertex& corner = mesh.Vertices()->Items()[2];  // (10, 0, 10)
  // The texture matrix acts on the whole point, and u and v are the x and y of the result: u = 10
  // * 0.5 = 5 and v = 0 * 0.25 = 0. The plan's z does not enter; it would have given 10.
  EXPECT_FLOAT_EQ(corner.u, 5.0f);
  EXPECT_FLOAT_EQ(corner.v, 0.0f);
}

TEST(FillMeshBuild, RectangleCornersAndFlip) {
  const Matrix4 place = Matrix4::Translation(100, 5, 0);
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip);
    FillMesh mesh;
    // The corners come from the width 4 and depth 2, centred on the origin and then placed, not
    // from kSquare, which serves as the loop. Corner 0 is (-2, 0, -1) moved by (100, 5, 0), which
    // is (98, 5, -1); corner 2 is (102, 5, 1).
    mesh.BuildRectangle(kSquare, 4, 2, place, false, flip);
    ASSERT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.Indices()->Items(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    const std::vector<FillVertex>& v = mesh.Vertices()->Items();
    EXPECT_EQ(v[0].x, 98.0f);
    EXPECT_EQ(v[0].y, 5.0f);
    EXPECT_EQ(v[0].z, -1.0f);
    EXPECT_EQ(v[2].x, 102.0f);
    EXPECT_EQ(v[2].z, 1.0f);
    // Unflipped, v runs against z: 1 at corner 0, where z is -1, and 0 at corner 2, where z is 1.
    // Flipping turns v into 1 - v and leaves u, the positions and the indices as they are.
    const float expectedV[4] = {1, 0, 0, 1};
    const float expectedU[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].u, expectedU[i]);
      EXPECT_EQ(v[i].v, flip ? 1.0f - expectedV[i] : expectedV[i]);
    }
  }
  FillMesh outlineOnly;
  // Here the fifth argument is true, which keeps the loop and makes no buffers.
  outlineOnly.BuildRectangle(kSquare, 4, 2, place, true, false);
  EXPECT_FALSE(outlineOnly.HasBuffers());
  EXPECT_EQ(outlineOnly.Loops().size(), 1u);
}

TEST(FillMeshQueries, ContainsPointNeedsAFilledMesh) {
  FakeApp app;
  FillMesh mesh;
  mesh.BuildFromLoops({kSquare, kHole}, true, false, false);
  EXPECT_TRUE(mesh.ContainsPoint({1, 0, 1}));
  // Inside the hole loop too: containment asks each loop on its own.
  EXPECT_TRUE(mesh.ContainsPoint({5, 0, 5}));
  EXPECT_FALSE(mesh.ContainsPoint({11, 0, 5}));

  mesh.BuildFromLoops({kEll}, true, false, true);
  // Both points lie within the L's bounding box. (2, 0, 8) is in the arm where x is below 4, and
  // (8, 0, 8) is in the notch, so a mere box test would fail here.
  EXPECT_TRUE(mesh.ContainsPoint({2, 0, 8}));
  EXPECT_FALSE(mesh.ContainsPoint({8, 0, 8}));

  // The same point was inside the filled square above. Unfilled, the mesh contains nothing.
  mesh.BuildFromLoops({kSquare}, false, false, false);
  EXPECT_FALSE(mesh.ContainsPoint({1, 0, 1}));
}

class FillMeshDraw : public ::testing::Test {
 protected:
  // The recording device belongs to the fixture and dies with it, so TearDown has to put the
  // earlier device back before that, or the global pointer would dangle.
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }
  std::vector<DeviceCall> Draws() const { return device.CallsNamed("DrawIndexedList"); }

  FakeApp app;
  NullDevice device;

 private:
  Device* previous_ = nullptr;
};

TEST_F(FillMeshDraw, KindsHeightsAndColours) {
  FillMesh mesh;
  mesh.BuildFromLoop(kSquare, true, false, false);
  RenderContext context;
  struct Case {
    const char* name;
    bool colour;
    float height;
    bool flag;
    int kind;
    float lift;
  };
  // The kind is a base, 85 for a texture and 88 for a colour, plus 0 unlifted, 1 lifted or 2
  // lifted with the flag. kFarValue stands for "no lift" and makes the flag irrelevant, as the
  // fourth case shows. Height 0 is a real lift and gives 89, so the check must be against
  // kFarValue and not against zero.
  const std::vector<Case> cases = {
      {"texture", false, kFarValue, false, 85, 0.0f},
      {"texture lifted", false, 12.0f, false, 86, 12.0f},
      {"texture lifted, flag", false, 12.0f, true, 87, 12.0f},
      {"colour", true, kFarValue, true, 88, 0.0f},
      {"colour at height 0", true, 0.0f, false, 89, 0.0f},
      {"colour lifted, flag", true, -3.0f, true, 90, -3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below are per draw, so the calls of the previous case must go first.
    device.ClearCalls();
    if (c.colour)
      mesh.DrawFill(context, 0x336699u, 0.5f, c.height, c.flag);
    else
      mesh.DrawWithTexture(context, QStringLiteral("data\\grass.jpg"), 0.5f, c.height, c.flag);
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].ints[2], 4);  // vertices
    EXPECT_EQ(draws[0].ints[3], 2);  // triangles
    EXPECT_EQ(draws[0].floats[0], float(c.kind));
    // Element 13 is the y translation of the world matrix: the lift moves the mesh through the
    // matrix and leaves the vertex positions alone.
    EXPECT_EQ(draws[0].matrix.m[13], c.lift);
    // The world matrix is set back after the draw.
    EXPECT_EQ(context.WorldMatrix(), kIdentityMatrix);
    // The colour and the opacity (x 255, truncated) are the vertices'; the
    // diffuse colour stays opaque white, so that the opacity counts once.
    const std::vector<DeviceCall> colours = device.CallsNamed("SetDiffuseColor");
    ASSERT_FALSE(colours.empty());
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colours.back().floats[i], 1.0f);
    const std::vector<DeviceCall> streams = device.CallsNamed("SetStream24");
    ASSERT_EQ(streams.size(), 1u);
    const auto* vertices = static_cast<const FillVertexBuffer*>(streams[0].buffer);
    ASSERT_EQ(vertices->Count(), 4u);
    for (const FillVertex& v : vertices->Items()) {
      // 0.5 * 255 = 127.5 is cut to 127, or 0x7F. A textured draw keeps white below that alpha so
      // the picture shows unchanged. The same mesh serves the six cases, so each draw has to
      // overwrite the colours left by the last.
      EXPECT_EQ(v.colour, c.colour ? 0x7F336699u : 0x7FFFFFFFu);
    }
  }
}

// The mapping and kind of a material's texture: a gradient laid once over
// the box (82, lifted 83, lifted with the flag 84), a picture repeating in
// plan (88) and, on a rectangle with coordinates of its own, the picture
// on those (85); an object's appearance at its plan opacity while it shows
// a view of its own.
TEST_F(FillMeshDraw, TexturedTakesItsMaterialsMappingKindAndOpacity) {
  InstallMaterialServices();
  ObjectMaterial gradient;
  gradient.Init(4, QStringLiteral("Ramp*1*4278190080*4294967295"), QString(), QString(), QString(),
                0, 1, 0);
  ObjectMaterial picture;
  picture.Init(4, QStringLiteral("data\\grass.jpg"), QString(), QString(), QString(), 0, 1, 0);
  FillMesh square;
  square.BuildFromLoop(kSquare, true, false, false);
  FillMesh rectangle;
  // A rectangle has plan mapping off, which is what sends the same picture down another path than
  // the square: kind 87 on its own coordinates where the square gets 88 in plan.
  rectangle.BuildRectangle(kSquare, 10.0f, 10.0f, Matrix4(), false, false);
  const BoundingBox box(Point3(0, 0, 0), Point3(10, 0, 10));
  RenderContext context;
  struct Case {
    const char* name;
    FillMesh* mesh;
    const ObjectMaterial* material;
    float height;
    bool flag;
    int kind;
    bool fitted;  // u runs from 0 at the box's left to 1 at its right
  };
  const Case cases[] = {
      {"gradient", &square, &gradient, kFarValue, false, 82, true},
      {"gradient lifted", &square, &gradient, 4.0f, false, 83, true},
      {"gradient lifted, flag", &square, &gradient, 4.0f, true, 84, true},
      {"picture in plan", &square, &picture, kFarValue, false, 88, false},
      {"picture on its own coordinates", &rectangle, &picture, 4.0f, true, 87, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.ClearCalls();
    c.mesh->DrawTextured(context, *c.material, box, 0.5f, c.height, c.flag);
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].floats[0], float(c.kind));
    const std::vector<DeviceCall> mappings = device.CallsNamed("SetWorldToUV");
    // Kinds 85 and 87 read the coordinates stored in the vertices and need no mapping matrix. The
    // others derive theirs from the position and set one matrix per draw.
    EXPECT_EQ(mappings.size(), c.kind == 85 || c.kind == 87 ? 0u : 1u);
    // The size check above does not stop the test when it fails, so the list is tested again
    // before its first element is read.
    if (c.fitted && !mappings.empty()) {
      EXPECT_NEAR(Point3::Transform(Point3(0, 0, 5), mappings[0].matrix).x, 0.0f, 1e-5f);
      EXPECT_NEAR(Point3::Transform(Point3(10, 0, 5), mappings[0].matrix).x, 1.0f, 1e-5f);
    }
    EXPECT_EQ(context.WorldMatrix(), kIdentityMatrix);
  }

  struct Look {
    const char* name;
    bool custom;
    float transparency;
    int kind;
    uint32_t alpha;
  };
  // The two materials differ in type so that the kind tells which one was drawn: 82 for the plan
  // material's gradient, 88 for the main material's picture.
  ViewMaterial appearance;
  appearance.GetMainMaterial().Init(4, QStringLiteral("data\\grass.jpg"), QString(), QString(),
                                    QString(), 0, 1, 0);
  appearance.GetPlanMaterial().Init(4, QStringLiteral("Ramp*1*4278190080*4294967295"), QString(),
                                    QString(), QString(), 0, 1, 0);
  // A transparency of 25 percent leaves 0.75 * 255 = 191.25, cut to 191. Without a view of its own
  // the object is drawn opaque at 255, although the same transparency is set.
  for (const Look& look : {Look{"own plan view", true, 25.0f, 82, 191},
                           Look{"the main material", false, 25.0f, 88, 255}}) {
    SCOPED_TRACE(look.name);
    appearance.SetCustomView(look.custom);
    appearance.SetPlanTransparency(look.transparency);
    device.ClearCalls();
    square.DrawObjectMaterial(context, appearance, box, kFarValue, false);
    const std::vector<DeviceCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].floats[0], float(look.kind));
    const std::vector<DeviceCall> streams = device.CallsNamed("SetStream24");
    ASSERT_EQ(streams.size(), 1u);
    for (const FillVertex& v : static_cast<const FillVertexBuffer*>(streams[0].buffer)->Items()) {
      // The alpha is held as uint32_t because 191 shifted left by 24 does not fit a signed 32-bit
      // int.
      EXPECT_EQ(v.colour, (look.alpha << 24) | 0xFFFFFFu);
    }
  }
  UninstallMaterialServices();
}

TEST_F(FillMeshDraw, NothingToDraw) {
  RenderContext context;
  FillMesh empty;
  empty.DrawFill(context, 0xFFFFFF, 1.0f, kFarValue, false);
  FillMesh unfilled;
  unfilled.BuildFromLoop(kSquare, false, false, false);
  // This mesh does have buffers, so the missing draw below must come from the mesh being unfilled
  // and not from a lack of vertices.
  ASSERT_TRUE(unfilled.HasBuffers());
  unfilled.DrawFill(context, 0xFFFFFF, 1.0f, kFarValue, false);
  FillMesh invisible;
  invisible.BuildFromLoop(kSquare, true, false, false);
  // An opacity of 0 skips the draw altogether, although the mesh is filled and has buffers.
  invisible.DrawWithTexture(context, QStringLiteral("a.jpg"), 0.0f, kFarValue, false);
  EXPECT_TRUE(Draws().empty());
}

}  // namespace
