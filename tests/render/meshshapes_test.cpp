// Box, cylinder, extrusion and lathe shapes: triangle counts, caps, normals
// and the special cases of their parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/queries.h"
#include "support/fakeapp.h"

namespace {

constexpr float kPi = 3.14159265f;

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
Point3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

// The geometric normal of triangle t of the builder.
Point3 FaceNormal(const MeshBuilder& builder, size_t t) {
  const std::vector<Vertex>& v = builder.Vertices();
  const std::vector<uint32_t>& i = builder.Indices();
  Point3 n;
  TriangleNormal(n, PositionOf(v[i[3 * t]]), PositionOf(v[i[3 * t + 1]]),
                 PositionOf(v[i[3 * t + 2]]));
  return n;
}

// Every triangle is wound so that it faces the way its vertex normals
// point (no face drawn inside out).
void ExpectWindingFollowsNormals(const MeshBuilder& builder) {
  const std::vector<Vertex>& v = builder.Vertices();
  const std::vector<uint32_t>& i = builder.Indices();
  for (size_t t = 0; t < builder.TriangleCount(); ++t) {
    const Point3 face = FaceNormal(builder, t);
    // A proper triangle is expected to give a unit normal and one without area a shorter one. The
    // cones need this: at a radius of 0 two corners of each side quad coincide, so one of its two
    // triangles has no direction to test.
    if (face.Length() < 0.5f) continue;  // degenerate
    // The three corner normals are summed because smooth ones each lean away from the face; just
    // the sign of the product matters.
    const Point3 n = NormalOf(v[i[3 * t]]) + NormalOf(v[i[3 * t + 1]]) + NormalOf(v[i[3 * t + 2]]);
    EXPECT_GT(face.Dot(n), 0.0f) << "triangle " << t;
  }
}

TEST(MeshShapesBox, FacesAndOutwardNormals) {
  const BoundingBox box({-1, 0, -2}, {1, 3, 2});
  struct Case {
    bool top;
    bool bottom;
    size_t triangles;
  };
  // Four sides of 2 triangles make 8, and each lid adds 2. A face has 4 vertices of its own for
  // its 2 triangles, since normals differ across a box edge, hence twice as many vertices as
  // triangles: 24 for 12.
  for (const Case& c : std::vector<Case>{
           {false, false, 8}, {true, false, 10}, {false, true, 10}, {true, true, 12}}) {
    SCOPED_TRACE(c.triangles);
    MeshBuilder builder(false);
    builder.AddBox(box, kIdentityMatrix, 1.0f, c.top, c.bottom, 0.0f);
    EXPECT_EQ(builder.TriangleCount(), c.triangles);
    EXPECT_EQ(builder.VertexCount(), c.triangles * 2);
    const Point3 centre = box.Center();
    // A corner of the top face is 1.5 above the centre, so its product with an up normal is 1.5;
    // an inward normal would give -1.5.
    for (const Vertex& v : builder.Vertices()) {
      EXPECT_GT((PositionOf(v) - centre).Dot(NormalOf(v)), 0.0f);
    }
  }
  // Placed by the matrix; a flat box has no side faces.
  MeshBuilder moved(false);
  moved.AddBox(box, Matrix4::Translation(10, 0, 0), 1.0f, true, true, 0.5f);
  for (const Vertex& v : moved.Vertices()) EXPECT_GE(v.x, 9.0f);
  MeshBuilder flat(false);
  flat.AddBox(BoundingBox({0, 0, 0}, {1, 0, 1}), kIdentityMatrix, 1.0f, true, true, 0);
  EXPECT_EQ(flat.TriangleCount(), 4u);
}

TEST(MeshShapesCylinder, SidesCapsAndCones) {
  struct Case {
    const char* name;
    float bottomRadius;
    float topRadius;
    bool top;
    bool bottom;
    int sides;
    size_t triangles;
  };
  // n sides make 2n side triangles and each cap n - 2, so 8 sides with both caps give 16 + 6 + 6 =
  // 28. The side count is held between 3 and 1024, and an end of radius 0 gets no cap even when
  // one is asked for.
  const std::vector<Case> cases = {
      {"two sides make three", 5, 5, false, false, 2, 6},
      {"a damaged count is held to 1024", 5, 5, false, false, 2000000000, 2048},
      {"open tube", 5, 5, false, false, 8, 16},
      {"both caps", 5, 5, true, true, 8, 16 + 6 + 6},
      {"cone: no top cap", 5, 0, true, true, 8, 16 + 6},
      {"upside-down cone: no bottom cap", 0, 5, true, true, 8, 16 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshBuilder builder(false);
    builder.AddCylinder(10, c.bottomRadius, c.topRadius, c.top, c.bottom, 1.0f, c.sides,
                         true, nullptr);
    EXPECT_EQ(builder.TriangleCount(), c.triangles);
    ExpectWindingFollowsNormals(builder);
  }
}

TEST(MeshShapesCylinder, SmoothAndFlatNormals) {
  const int sides = 6;
  MeshBuilder smooth(false);
  smooth.AddCylinder(10, 5, 5, false, false, 1.0f, sides, true, nullptr);
  for (const Vertex& v : smooth.Vertices()) {
    EXPECT_NEAR(v.ny, 0.0f, 1e-6f);
    EXPECT_NEAR(NormalOf(v).Length(), 1.0f, 1e-5f);
    // Straight out from the axis.
    Point3 radial(v.x, 0, v.z);
    radial.Normalize();
    EXPECT_NEAR(NormalOf(v).Dot(radial), 1.0f, 1e-5f);
  }
  MeshBuilder flat(false);
  flat.AddCylinder(10, 5, 5, false, false, 1.0f, sides, false, nullptr);
  const std::vector<Vertex>& v = flat.Vertices();
  // Flat walls share no vertices: there are 4 for each of the 6 sides, which lets a wall's four
  // normals agree while those of the next wall differ.
  ASSERT_EQ(v.size(), 4u * sides);
  for (int k = 0; k < sides; ++k) {
    for (int j = 1; j < 4; ++j) EXPECT_EQ(NormalOf(v[4 * k + j]), NormalOf(v[4 * k]));
  }
  EXPECT_NE(NormalOf(v[0]), NormalOf(v[4]));
  ExpectWindingFollowsNormals(flat);

  // Side u runs along the ring, v up the side; with a matrix the shape moves.
  EXPECT_FLOAT_EQ(smooth.Vertices()[1].v, 10.0f);
  const Matrix4 lift = Matrix4::Translation(0, 100, 0);
  MeshBuilder moved(false);
  moved.AddCylinder(10, 5, 5, true, true, 1.0f, sides, true, &lift);
  for (const Vertex& vertex : moved.Vertices()) EXPECT_GE(vertex.y, 100.0f);
}

TEST(MeshShapesExtrusion, WallsCapsAndOptions) {
  const std::vector<Point3> square = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  const std::vector<uint8_t> skipSecond = {0, 1, 0, 0};
  struct Case {
    const char* name;
    bool closed;
    float taper;
    bool caps;
    const std::vector<uint8_t>* skip;
    bool doubleSided;
    size_t triangles;
  };
  // The square has four segments of 2 triangles and caps of 4 - 2 = 2 each, so closed with caps is
  // 8 + 4 = 12. Left open it has three segments: 6, or 12 with both sides drawn. Skipping one
  // segment leaves 6 + 4 = 10. A taper of 1 shrinks the top to a point, so its cap goes but the
  // wall triangles stay: 8 + 2 = 10.
  const std::vector<Case> cases = {
      {"closed, no caps", true, 0, false, nullptr, false, 8},
      {"closed with caps", true, 0, true, nullptr, false, 12},
      {"open: caps never made", false, 0, true, nullptr, false, 6},
      {"open, double-sided", false, 0, false, nullptr, true, 12},
      {"closed, double-sided with caps: one-sided walls", true, 0, true, nullptr, true, 12},
      {"a skipped segment leaves a gap, caps whole", true, 0, true, &skipSecond, false, 10},
      {"taper 1: no top cap", true, 1, true, nullptr, false, 10},
      {"taper 0.5 keeps its top cap", true, 0.5f, true, nullptr, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshBuilder builder(false);
    builder.AddExtrusion(square, c.closed, 8.0f, c.taper, c.caps, 1.0f, 0.0f, c.skip,
                          c.doubleSided);
    EXPECT_EQ(builder.TriangleCount(), c.triangles);
  }

  // A taper of 1 draws every top corner in to the centre.
  MeshBuilder pyramid(false);
  pyramid.AddExtrusion(square, true, 8.0f, 1.0f, false, 1.0f, 0.0f, nullptr, false);
  for (const Vertex& v : pyramid.Vertices()) {
    // Wall vertices are at y = 0 or 8, so this picks the top ones. They meet at x = 5, z = 5, the
    // middle of the square.
    if (v.y > 4.0f) {
      EXPECT_NEAR(v.x, 5.0f, 1e-5f);
      EXPECT_NEAR(v.z, 5.0f, 1e-5f);
    }
  }
  MeshBuilder none(false);
  // One point has no segment to raise, so nothing is made although caps are asked for.
  none.AddExtrusion({{0, 0, 0}}, true, 8.0f, 0, true, 1.0f, 0.0f, nullptr, false);
  EXPECT_EQ(none.TriangleCount(), 0u);
}

TEST(MeshShapesExtrusion, SmoothingAngle) {
  const std::vector<Point3> square = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  // An angle of 0 gives flat walls: each wall's vertices share its normal,
  // horizontal and of unit length.
  MeshBuilder flat(false);
  flat.AddExtrusion(square, true, 8.0f, 0, false, 1.0f, 0.0f, nullptr, false);
  const std::vector<Vertex>& v = flat.Vertices();
  ASSERT_EQ(v.size(), 16u);
  for (int wall = 0; wall < 4; ++wall) {
    for (int k = 1; k < 4; ++k) EXPECT_EQ(NormalOf(v[4 * wall + k]), NormalOf(v[4 * wall]));
    EXPECT_NEAR(v[4 * wall].ny, 0.0f, 1e-6f);
    EXPECT_NEAR(NormalOf(v[4 * wall]).Length(), 1.0f, 1e-5f);
  }
  // Walls within a 100 degree smoothing angle share corner normals (the
  // diagonal at a square's corner).
  MeshBuilder smooth(false);
  // Neighbouring walls meet at 90 degrees, inside the limit of 100, so their unit normals along x
  // and z average to one with parts of sqrt(0.5) = 0.7071 each. fabs drops the signs, so one check
  // fits the four corners.
  smooth.AddExtrusion(square, true, 8.0f, 0, false, 1.0f, 100.0f * kPi / 180.0f, nullptr,
                        false);
  for (const Vertex& vertex : smooth.Vertices()) {
    EXPECT_NEAR(std::fabs(vertex.nx), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(vertex.nz), std::sqrt(0.5f), 1e-5f);
  }
  // Texture u runs along the walls and v up them.
  EXPECT_FLOAT_EQ(v[0].u, 0.0f);
  // u counts downwards and runs on from wall to wall: vertex 1 belongs to the first wall and
  // vertex 5 to the second, so after two walls of 10 it is -20.
  EXPECT_FLOAT_EQ(v[1].u, -10.0f);
  EXPECT_FLOAT_EQ(v[5].u, -20.0f);
  EXPECT_FLOAT_EQ(v[2].v, 8.0f);
}

TEST(MeshShapesLathe, TurnsCapsAndAxis) {
  const std::vector<Point3> axis = {{0, 0, 0}, {4, 10, 0}};
  const std::vector<Point3> openProfile = {{0, 0, 0}, {4, 5, 0}, {2, 10, 0}};
  const std::vector<Point3> closedProfile = {{1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1, 2, 0}};
  const float full = 6.2831855f;
  struct Case {
    const char* name;
    std::vector<Point3> profile;
    bool closed;
    float sweep;
    bool caps;
    size_t wallTriangles;  // without back faces
    bool backFaces;
    bool capsMade;
  };
  const int steps = 8;
  // Walls take 2 * steps * segments triangles: 2 * 8 * 4 = 64 for the closed profile and 2 * 8 * 2
  // = 32 for the open one. Back faces double that, to 128 and 64. Cap triangles are not counted
  // exactly, just required to come on top of the walls.
  const std::vector<Case> cases = {
      {"closed full turn: no caps", closedProfile, true, full, true, 2u * steps * 4, false, false},
      {"closed half turn with caps", closedProfile, true, kPi, true, 2u * steps * 4, false, true},
      {"closed half turn without caps: back faces", closedProfile, true, kPi, false, 2u * steps * 4,
       true, false},
      {"open full turn with caps", openProfile, false, full, true, 2u * steps * 2, false, true},
      {"open full turn without caps", openProfile, false, full, false, 2u * steps * 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshBuilder builder(false);
    builder.AddLathe(axis, {c.profile}, c.closed, steps, c.sweep, 1.0f, 0.0f, c.caps,
                      1.0f, true, nullptr);
    const size_t walls = c.wallTriangles * (c.backFaces ? 2 : 1);
    if (c.capsMade)
      EXPECT_GT(builder.TriangleCount(), walls);
    else
      EXPECT_EQ(builder.TriangleCount(), walls);
  }

  // A full turn ends where it began.
  MeshBuilder turn(false);
  turn.AddLathe(axis, {closedProfile}, true, steps, full, 1.0f, 0.0f, false, 1.0f, true,
                    nullptr);
  const std::vector<Vertex>& v = turn.Vertices();
  // The last quad row's outer corners (ring m) sit on ring 0's points.
  bool foundStart = false;
  // Quads have 4 vertices each, so size() - 3 is the second vertex of the last quad, and the 16
  // vertices searched below are those of the first four quads.
  const Point3 last = PositionOf(v[v.size() - 3]);
  for (size_t i = 0; i < 4 * 4; ++i) foundStart = foundStart || PositionOf(v[i]) == last;
  EXPECT_TRUE(foundStart);

  // The axis lies beyond the offset on the side the sweep turns about.
  std::vector<Point3> forward;
  std::vector<Point3> backward;
  MeshBuilder a(false);
  MeshBuilder b(false);
  // x runs from 0 to 4 here and the offset is 2: a positive sweep puts the axis at 0 - 2 = -2, a
  // negative one at 4 + 2 = 6. The axis comes back as two points through the last argument, which
  // the other calls leave null.
  a.AddLathe(axis, {openProfile}, false, steps, kPi, 2.0f, 0.0f, false, 1.0f, true,
                    &forward);
  b.AddLathe(axis, {openProfile}, false, steps, -kPi, 2.0f, 0.0f, false, 1.0f, true,
                    &backward);
  ASSERT_EQ(forward.size(), 2u);
  ASSERT_EQ(backward.size(), 2u);
  EXPECT_FLOAT_EQ(forward[0].x, -2.0f);
  EXPECT_FLOAT_EQ(backward[0].x, 6.0f);
  EXPECT_FLOAT_EQ(forward[1].z - forward[0].z, 36.0f);

  // Too short a profile adds nothing.
  MeshBuilder none(false);
  // A single point has no segment to turn, so neither walls nor the requested caps are made.
  none.AddLathe(axis, {{{1, 0, 0}}}, false, steps, full, 1.0f, 0.0f, true, 1.0f, true,
                    nullptr);
  EXPECT_EQ(none.TriangleCount(), 0u);
}

}  // namespace
