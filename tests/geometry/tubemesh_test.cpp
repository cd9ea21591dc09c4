#include "geometry/tubemesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Point3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }

TEST(TubeMeshTest, StraightTubeHasTwoSquareRings) {
  std::vector<TubeMeshPiece> pieces;
  ASSERT_TRUE(BuildTubeMesh({{0, 0, 0}, {0, 0, 10}}, 4, {1.0f, 1.0f}, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  const TubeMeshPiece& tube = pieces[0];
  ASSERT_EQ(tube.vertices.size(), 10u);
  EXPECT_EQ(tube.indices.size(), 24u);
  const float us[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  for (size_t k = 0; k < 10; ++k) {
    const Vertex& v = tube.vertices[k];
    EXPECT_NEAR(std::hypot(v.x, v.y), 1.0f, 1e-5f);
    EXPECT_NEAR(v.z, k < 5 ? 0.0f : 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v.u, us[k % 5]);
    EXPECT_FLOAT_EQ(v.v, k < 5 ? 0.0f : 1.0f);
    // Normals point outwards, square to the axis (the seam vertices take
    // only the face on their own side of the seam).
    EXPECT_NEAR(v.nz, 0.0f, 1e-5f);
    EXPECT_GT(v.nx * v.x + v.ny * v.y, 0.7f);
  }
  // The seam vertex repeats the first of its ring.
  EXPECT_EQ(PositionOf(tube.vertices[4]), PositionOf(tube.vertices[0]));
}

TEST(TubeMeshTest, RepeatedPointAndZeroRadius) {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  // The first two points coincide: the first ring faces (0, 0, 1).
  ASSERT_TRUE(BuildTubeVertices({{5, 0, 0}, {5, 0, 0}, {5, 10, 0}}, 3, {2.0f, 0.0f, 1.0f},
                                vertices, indices));
  ASSERT_EQ(vertices.size(), 12u);
  EXPECT_EQ(indices.size(), 3u * 2u * 2u * 3u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(vertices[k].z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(vertices[k].x - 5.0f, vertices[k].y), 2.0f, 1e-5f);
  }
  // A radius of 0 collapses the ring onto its point.
  for (size_t k = 4; k < 8; ++k) {
    EXPECT_NEAR(PositionOf(vertices[k]).Distance(Point3(5, 0, 0)), 0.0f, 1e-5f);
  }
}

TEST(TubeMeshTest, RefusesWhatItCannotBuild) {
  std::vector<TubeMeshPiece> pieces;
  EXPECT_FALSE(BuildTubeMesh({{0, 0, 0}}, 4, {1.0f}, pieces));
  EXPECT_FALSE(BuildTubeMesh({{0, 0, 0}, {0, 0, 1}}, 0, {1.0f, 1.0f}, pieces));
  EXPECT_FALSE(BuildTubeMesh({{0, 0, 0}, {0, 0, 1}}, 4, {1.0f}, pieces));
  EXPECT_FALSE(BuildTubeMesh({{0, 0, 0}, {0, 0, 1}}, 40000, {1.0f, 1.0f}, pieces));
  EXPECT_TRUE(pieces.empty());
}

// 100 rings of 1000 vertices do not fit 16-bit indices: the tube comes in
// pieces of whole rings that share their boundary ring, and every triangle
// is the one the 32-bit tube has, in the same order.
TEST(TubeMeshTest, LongTubeSplitsInsteadOfWrappingIndices) {
  std::vector<Point3> path;
  std::vector<float> radii;
  for (int i = 0; i < 100; ++i) {
    path.emplace_back(static_cast<float>(i), 0.1f * static_cast<float>(i * i), 0.0f);
    radii.push_back(1.0f + 0.01f * static_cast<float>(i));
  }
  const int sides = 999;
  std::vector<Vertex> whole;
  std::vector<uint32_t> wholeIndices;
  ASSERT_TRUE(BuildTubeVertices(path, sides, radii, whole, wholeIndices));
  ASSERT_GT(whole.size(), 65536u);

  std::vector<TubeMeshPiece> pieces;
  ASSERT_TRUE(BuildTubeMesh(path, sides, radii, pieces));
  ASSERT_EQ(pieces.size(), 2u);
  size_t triangle = 0;
  for (size_t p = 0; p < pieces.size(); ++p) {
    const TubeMeshPiece& piece = pieces[p];
    ASSERT_LE(piece.vertices.size(), 65536u);
    for (size_t t = 0; t < piece.indices.size(); ++t, ++triangle) {
      ASSERT_LT(piece.indices[t], piece.vertices.size());
      const Vertex& a = piece.vertices[piece.indices[t]];
      const Vertex& b = whole[wholeIndices[triangle]];
      ASSERT_EQ(PositionOf(a), PositionOf(b)) << "index " << triangle;
      ASSERT_EQ(a.v, b.v);
    }
    if (p > 0) {
      // The pieces meet on a shared ring: the tube stays closed.
      const TubeMeshPiece& before = pieces[p - 1];
      for (size_t k = 0; k <= static_cast<size_t>(sides); ++k) {
        const Vertex& last = before.vertices[before.vertices.size() - (sides + 1) + k];
        EXPECT_EQ(PositionOf(last), PositionOf(piece.vertices[k]));
        EXPECT_EQ(last.v, piece.vertices[k].v);
      }
    }
  }
  EXPECT_EQ(triangle, wholeIndices.size());
}

}  // namespace
