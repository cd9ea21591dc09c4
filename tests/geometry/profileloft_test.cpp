#include "geometry/profileloft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/meshstorage.h"

namespace {

Vertex V(float x, float y, float nx, float ny) { return Vertex{x, y, 0, nx, ny, 0, 0, 0}; }

// A 10-wide strip reaching the outer rail at x = -10: a top face and a
// hard-edged front face (the corner vertex doubled with two normals).
std::vector<Vertex> StripProfile() {
  return {V(0, 0, 0, 1), V(-10, 0, 0, 1), V(-10, 0, -1, 0), V(-10, -2, -1, 0)};
}

LoftSegment WholeProfile(int32_t mode = 0, float scale = 1.0f) {
  LoftSegment s;
  s.materialName = "coping";
  s.firstVertex = 0;
  s.lastVertex = 3;
  s.textureMode = mode;
  s.textureScale = scale;
  return s;
}

struct Rails {
  std::vector<Point3> inner, outer;
};

// Rails along +x: inner on z = 0, outer on z = 10.
Rails Straight(std::initializer_list<float> xs) {
  Rails r;
  for (float x : xs) {
    r.inner.emplace_back(x, 0.0f, 0.0f);
    r.outer.emplace_back(x, 0.0f, 10.0f);
  }
  return r;
}

TEST(ProfileLoftTest, RingCountsOfOpenAndClosedStrips) {
  std::vector<std::unique_ptr<MeshBuilder>> builders;
  const Rails open = Straight({0.0f, 50.0f});
  ASSERT_TRUE(LoftProfileAlongPath(builders, {WholeProfile()}, StripProfile(), open.inner,
                                   open.outer, {}, false, 0.0f, nullptr));
  ASSERT_EQ(builders.size(), 1u);
  // Two faces (the doubled corner makes none): one ring step of two quads.
  EXPECT_EQ(builders[0]->TriangleCount(), 4u);
  // The top spans the band between the rails.
  for (const Vertex& v : builders[0]->Vertices()) {
    EXPECT_GE(v.z, -1e-4f);
    EXPECT_LE(v.z, 10.0f + 1e-4f);
  }

  // A closed square ring of rails: four steps, the last back to the start.
  const std::vector<Point3> inner = {{10, 0, 10}, {10, 0, 90}, {90, 0, 90}, {90, 0, 10}};
  const std::vector<Point3> outer = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
  ASSERT_TRUE(LoftProfileAlongPath(builders, {WholeProfile()}, StripProfile(), inner, outer,
                                   {1, 1, 1, 1}, true, 0.0f, nullptr));
  EXPECT_EQ(builders[0]->TriangleCount(), 4u * 4u);
}

TEST(ProfileLoftTest, TextureContinuesAlongTheLengthAndAcrossStrips) {
  std::vector<std::unique_ptr<MeshBuilder>> first, second;
  LoftRunningLengths lengths;
  const Rails a = Straight({0.0f, 36.0f, 72.0f});
  ASSERT_TRUE(LoftProfileAlongPath(first, {WholeProfile(0, 0.5f)}, StripProfile(), a.inner,
                                   a.outer, {}, false, 0.0f, &lengths));
  EXPECT_FLOAT_EQ(lengths.inner, 72.0f);
  EXPECT_FLOAT_EQ(lengths.outer, 72.0f);
  EXPECT_FLOAT_EQ(lengths.mean, 72.0f);
  float lastU = 0.0f;
  for (const Vertex& v : first[0]->Vertices()) {
    // u = scale x the length run along the inner rail.
    EXPECT_NEAR(v.u, 0.5f * v.x, 1e-4f);
    lastU = std::max(lastU, v.u);
  }
  const Rails b = Straight({72.0f, 100.0f});
  ASSERT_TRUE(LoftProfileAlongPath(second, {WholeProfile(0, 0.5f)}, StripProfile(), b.inner,
                                   b.outer, {}, false, 0.0f, &lengths));
  float firstU = 1e9f;
  for (const Vertex& v : second[0]->Vertices()) firstU = std::min(firstU, v.u);
  EXPECT_FLOAT_EQ(firstU, lastU);
  EXPECT_FLOAT_EQ(lengths.inner, 100.0f);
}

TEST(ProfileLoftTest, TextureModes) {
  // Rails of different lengths: inner 10 long, outer 30 long.
  const std::vector<Point3> inner = {{0, 0, 0}, {10, 0, 0}};
  const std::vector<Point3> outer = {{-10, 0, 10}, {20, 0, 10}};
  const struct {
    int32_t mode;
    float endU;
  } cases[] = {{0, 10.0f}, {1, 30.0f}, {2, 20.0f}, {7, 0.0f}};
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<MeshBuilder>> builders;
    ASSERT_TRUE(LoftProfileAlongPath(builders, {WholeProfile(c.mode)}, StripProfile(), inner,
                                     outer, {}, false, 0.0f, nullptr));
    float maxU = 0.0f;
    for (const Vertex& v : builders[0]->Vertices()) maxU = std::max(maxU, v.u);
    EXPECT_FLOAT_EQ(maxU, c.endU) << c.mode;
  }
  // Planar mapping takes u, v from the position, whatever the length.
  LoftSegment planar = WholeProfile(3);
  planar.textureMatrix = Matrix4::Scaling(0.5f, 0.25f, 1.0f);
  std::vector<std::unique_ptr<MeshBuilder>> builders;
  ASSERT_TRUE(LoftProfileAlongPath(builders, {planar}, StripProfile(), inner, outer, {}, false,
                                   0.0f, nullptr));
  for (const Vertex& v : builders[0]->Vertices()) {
    EXPECT_FLOAT_EQ(v.u, 0.5f * v.x);
    EXPECT_FLOAT_EQ(v.v, 0.25f * v.y);
  }
}

TEST(ProfileLoftTest, NarrowProfileAndBadInput) {
  std::vector<std::unique_ptr<MeshBuilder>> builders;
  // A profile without width is taken as 0.1 wide: x stretched by d / 0.1.
  const std::vector<Vertex> thin = {V(0, 0, 0, 1), V(0, -1, -1, 0), V(-0.05f, -1, 0, -1)};
  LoftSegment s = WholeProfile();
  s.lastVertex = 2;
  const Rails r = Straight({0.0f, 10.0f});
  ASSERT_TRUE(LoftProfileAlongPath(builders, {s}, thin, r.inner, r.outer, {}, false, 0.0f,
                                   nullptr));
  float maxZ = 0.0f;
  for (const Vertex& v : builders[0]->Vertices()) maxZ = std::max(maxZ, v.z);
  EXPECT_NEAR(maxZ, 5.0f, 1e-4f);

  EXPECT_FALSE(LoftProfileAlongPath(builders, {s}, thin, {r.inner[0]}, {r.outer[0]}, {}, false,
                                    0.0f, nullptr));
  EXPECT_FALSE(LoftProfileAlongPath(builders, {s}, thin, r.inner, {r.outer[0]}, {}, false, 0.0f,
                                    nullptr));
  EXPECT_FALSE(LoftProfileAlongPath(builders, {s}, {thin[0]}, r.inner, r.outer, {}, false, 0.0f,
                                    nullptr));
  EXPECT_TRUE(builders.empty());
  // A segment naming vertices the profile lacks stays empty.
  s.lastVertex = 9;
  ASSERT_TRUE(LoftProfileAlongPath(builders, {s}, thin, r.inner, r.outer, {}, false, 0.0f,
                                   nullptr));
  EXPECT_EQ(builders[0]->TriangleCount(), 0u);
}

// At a corner the normals follow the mitre: each leg's quads keep the
// normals square to their own leg, where the rings alone would give the
// corner ring the diagonal of the rails.
TEST(ProfileLoftTest, CornerNormalsFollowTheMitre) {
  std::vector<std::unique_ptr<MeshBuilder>> builders;
  // A wall standing on the inner rail, facing the outer rail.
  const std::vector<Vertex> wall = {V(0, 0, -1, 0), V(0, -5, -1, 0)};
  LoftSegment s = WholeProfile();
  s.lastVertex = 1;
  // An L of rails turning at the middle point, the outer rail inside the turn.
  const std::vector<Point3> inner = {{0, 0, 0}, {50, 0, 0}, {50, 0, 50}};
  const std::vector<Point3> outer = {{0, 0, 10}, {40, 0, 10}, {40, 0, 50}};
  ASSERT_TRUE(LoftProfileAlongPath(builders, {s}, wall, inner, outer, {0, 1, 0}, false, 10.0f,
                                   nullptr));
  ASSERT_EQ(builders[0]->TriangleCount(), 4u);
  const auto& v = builders[0]->Vertices();
  const auto& idx = builders[0]->Indices();
  for (size_t t = 0; t < idx.size(); ++t) {
    const Vertex& a = v[idx[t]];
    // The first leg's quads (t < 6) face +z, the second leg's -x.
    const Point3 expected = t < 6 ? Point3(0, 0, 1) : Point3(-1, 0, 0);
    EXPECT_NEAR(a.nx, expected.x, 1e-4f) << t;
    EXPECT_NEAR(a.ny, expected.y, 1e-4f) << t;
    EXPECT_NEAR(a.nz, expected.z, 1e-4f) << t;
  }

  // Without the corner flag the corner ring takes the diagonal.
  ASSERT_TRUE(LoftProfileAlongPath(builders, {s}, wall, inner, outer, {0, 0, 0}, false, 10.0f,
                                   nullptr));
  bool diagonal = false;
  for (const Vertex& a : builders[0]->Vertices()) {
    diagonal |= std::fabs(a.nx) > 0.1f && std::fabs(a.nz) > 0.1f;
  }
  EXPECT_TRUE(diagonal);
}

// A corner drawn as two rings at one place (a zero-length step between two
// directions): the surface meets itself there with two normals, which are
// merged into one smooth normal.
TEST(ProfileLoftTest, SeamNormalsAreMerged) {
  std::vector<std::unique_ptr<MeshBuilder>> builders;
  const std::vector<Vertex> wall = {V(0, 0, -1, 0), V(0, -5, -1, 0)};
  LoftSegment s = WholeProfile();
  s.lastVertex = 1;
  const std::vector<Point3> inner = {{0, 0, 0}, {50, 0, 0}, {50, 0, 0}, {50, 0, 50}};
  const std::vector<Point3> outer = {{0, 0, 10}, {50, 0, 10}, {40, 0, 0}, {40, 0, 50}};
  ASSERT_TRUE(LoftProfileAlongPath(builders, {s}, wall, inner, outer, {}, false, 10.0f,
                                   nullptr));
  int atCorner = 0;
  for (const Vertex& v : builders[0]->Vertices()) {
    if (std::fabs(v.x - 50.0f) > 1e-4f || std::fabs(v.z) > 1e-4f) continue;
    ++atCorner;
    EXPECT_NEAR(v.nx, -0.70710677f, 1e-4f);
    EXPECT_NEAR(v.nz, 0.70710677f, 1e-4f);
  }
  // The two wall ends at the corner, welded once their normals agree.
  EXPECT_EQ(atCorner, 2);
}

}  // namespace
