// Vertex normals summed from the faces of a triangle list.
#include "geometry/meshnormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

Vertex At(float x, float y, float z) { return Vertex{x, y, z, 7.0f, 7.0f, 7.0f, 0.0f, 0.0f}; }

// A unit square facing up as two triangles (vertices 0-3), a triangle too
// small to have a direction (4-6, its cross product 0.000001 long, up) and
// a vertex that only a triangle naming a missing vertex uses (7).
std::vector<Vertex> Vertices() {
  return {At(0, 0, 0), At(0, 0, 1),       At(1, 0, 1),       At(1, 0, 0),
          At(5, 0, 5), At(5, 0, 5.001f), At(5.001f, 0, 5.001f), At(9, 9, 9)};
}
// The last triangle names a missing vertex; a lone index is left over.
const std::vector<uint32_t> kIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 7, 99, 1};

TEST(RecomputeFaceNormalsTest, SumsUnitFaceNormalsPerVertex) {
  struct Case {
    const char* name;
    bool skipDegenerateFaces;
    float tinyNormal;  // y of the small triangle's vertices
  };
  const float tiny = (5.001f - 5.0f) * (5.001f - 5.0f);
  const std::vector<Case> cases = {
      {"small faces add their short cross product", false, tiny},
      {"small faces skipped", true, 0.0f},
  };
  const std::vector<uint16_t> indices16(kIndices.begin(), kIndices.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vertex> vertices = Vertices();
    FaceNormalOptions options;
    options.skipDegenerateFaces = c.skipDegenerateFaces;
    options.normalise = false;
    RecomputeFaceNormals(vertices.data(), vertices.size(), indices16.data(), indices16.size(),
                         options);
    const float expectedY[8] = {2, 1, 2, 1, c.tinyNormal, c.tinyNormal, c.tinyNormal, 0};
    for (size_t i = 0; i < vertices.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(vertices[i].nx, 0.0f);
      EXPECT_FLOAT_EQ(vertices[i].ny, expectedY[i]);
      EXPECT_EQ(vertices[i].nz, 0.0f);
    }
  }
}

TEST(RecomputeFaceNormalsTest, NormalisesAndTurnsVerticesWithoutAFaceUp) {
  // A face tilted towards +x beside the flat square: the shared edge's
  // normals lean between the two.
  std::vector<Vertex> vertices = Vertices();
  vertices.push_back(At(2, 1, 0));
  std::vector<uint32_t> indices = kIndices;
  indices.insert(indices.end() - 1, {3, 2, 8});  // before the lone index
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    std::vector<Vertex> out = vertices;
    FaceNormalOptions options;
    options.skipDegenerateFaces = skip;
    RecomputeFaceNormals(out.data(), out.size(), indices.data(), indices.size(), options);
    // Up where the square alone counts, and where no face (or only a small
    // or broken one) does.
    for (size_t i : {0u, 1u, 4u, 5u, 6u, 7u}) {
      EXPECT_NEAR(out[i].nx, 0.0f, 1e-6f) << i;
      EXPECT_NEAR(out[i].ny, 1.0f, 1e-6f) << i;
      EXPECT_NEAR(out[i].nz, 0.0f, 1e-6f) << i;
    }
    // The tilted face's normal is (-1, 1, 0) / sqrt 2; vertex 3 has it once
    // beside the square's once, vertex 2 beside the square's twice.
    for (size_t i : {2u, 3u, 8u}) {
      const float length =
          std::sqrt(out[i].nx * out[i].nx + out[i].ny * out[i].ny + out[i].nz * out[i].nz);
      EXPECT_NEAR(length, 1.0f, 1e-6f) << i;
      EXPECT_LT(out[i].nx, 0.0f) << i;
      EXPECT_NEAR(out[i].nz, 0.0f, 1e-6f) << i;
    }
    EXPECT_NEAR(out[8].nx, -out[8].ny, 1e-6f);
    EXPECT_GT(out[3].ny / -out[3].nx, 1.0f);
    EXPECT_GT(out[2].ny / -out[2].nx, out[3].ny / -out[3].nx);
  }
}

}  // namespace
