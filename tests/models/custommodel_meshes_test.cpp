// The meshes a custom model hands to the rendering layer: one run per
// material key in key order, cut after the size limit, each mesh's vertices
// welded, and every corner of every triangle (both faces of a two-sided one)
// found again in its mesh with its position, normal and texture coordinates.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "objects/models/custommodel.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

using Corner = std::array<float, 8>;
using Face = std::array<Corner, 3>;

Corner CornerOf(const Vertex& v) { return {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}; }

// A grid of cells x cells quads at height 0; faceted: every corner its own
// vertex with a slanted normal per triangle, so that one welded position
// carries several normals.
CustomModelSourceMesh Grid(int cells, const QString& texture, bool faceted) {
  CustomModelSourceMesh mesh;
  mesh.texture = texture;
  const int row = cells + 1;
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      mesh.vertices.push_back(Vertex{x * 2.0f, 0.0f, z * 2.0f, 0, 1, 0, x * 0.5f, z * 0.5f});
    }
  }
  std::vector<uint16_t> indices;
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const auto a = static_cast<uint16_t>(z * row + x);
      const auto b = static_cast<uint16_t>(a + row);
      indices.insert(indices.end(), {a, b, static_cast<uint16_t>(b + 1), a,
                                     static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)});
    }
  }
  if (!faceted) {
    mesh.indices = indices;
    return mesh;
  }
  std::vector<Vertex> flat;
  for (size_t i = 0; i < indices.size(); ++i) {
    Vertex v = mesh.vertices[indices[i]];
    v.nx = static_cast<float>((i / 3) % 3) * 0.25f;
    flat.push_back(v);
    mesh.indices.push_back(static_cast<uint16_t>(i));
  }
  mesh.vertices = flat;
  return mesh;
}

struct Case {
  const char* name;
  std::vector<CustomModelSourceMesh> meshes;
  int twoSidedEvery;  // every n-th triangle two-sided; 0: none
};

TEST(CustomModelMeshes, EveryCornerIsFoundInItsMeshAndMeshesFollowTheKeyOrder) {
  FakeApp app;
  StubObjectScene scene;
  ObjectScene* previous = SetObjectScene(&scene);
  const QString lower = QStringLiteral("bark.jpg");
  const QString upper = QStringLiteral("BARK.JPG");
  const Case cases[] = {
      // 10,201 vertices of one key: cut after the limit, with vertices
      // shared by triangles on both sides of the cut.
      {"one key past the size limit", {Grid(100, lower, false)}, 0},
      // Two spellings of one texture in turn with another texture between
      // them, faceted, some triangles two-sided.
      {"keys in turn, faceted, two-sided",
       {Grid(6, QStringLiteral("moss.jpg"), true), Grid(5, upper, true), Grid(4, lower, false),
        Grid(3, QStringLiteral("Ash.jpg"), true)},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CustomModelSourcePart part;
    part.meshes = c.meshes;
    CustomModel model(1, 1);
    model.PlaceAt(Point3(), 0.0f, {part});
    if (c.twoSidedEvery > 0) {
      for (size_t t = 0; t < model.Triangles().size(); t += static_cast<size_t>(c.twoSidedEvery)) {
        model.Triangles()[t].twoSided = true;
      }
    }
    std::vector<CustomModelMesh> meshes;
    model.BuildMeshes(meshes);

    // The faces the triangles ask for, each with its texture (case
    // ignored).
    std::vector<std::tuple<QString, Face>> expected;
    for (const CustomModelTri& tri : model.Triangles()) {
      Face face;
      for (size_t k = 0; k < 3; ++k) {
        const Point3& p = model.Vertices()[static_cast<size_t>(tri.v[k])];
        face[k] = {p.x, p.y, p.z, tri.normal[k].x, tri.normal[k].y, tri.normal[k].z, tri.uv[k].x,
                   tri.uv[k].y};
      }
      expected.emplace_back(tri.texture.toLower(), face);
      if (tri.twoSided) {
        Face back{face[2], face[1], face[0]};
        for (Corner& corner : back) {
          for (size_t n = 3; n < 6; ++n) corner[n] = -corner[n];
        }
        expected.emplace_back(tri.texture.toLower(), back);
      }
    }

    std::vector<std::tuple<QString, Face>> found;
    QString previousTexture;
    for (const CustomModelMesh& mesh : meshes) {
      ASSERT_EQ(mesh.indices.size() % 3, 0u);
      EXPECT_LE(mesh.vertices.size(), static_cast<size_t>(CustomModel::kMaxMeshSize) + 6);
      // Runs in key order: texture names ascending, case ignored.
      EXPECT_LE(QString::compare(previousTexture, mesh.texture, Qt::CaseInsensitive), 0);
      previousTexture = mesh.texture;
      // Welded: no vertex twice in a mesh.
      std::vector<Corner> corners;
      for (const Vertex& v : mesh.vertices) corners.push_back(CornerOf(v));
      std::sort(corners.begin(), corners.end());
      EXPECT_EQ(std::adjacent_find(corners.begin(), corners.end()), corners.end());
      for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        Face face;
        for (size_t k = 0; k < 3; ++k) {
          const size_t index = mesh.indices[i + k];
          ASSERT_LT(index, mesh.vertices.size());
          face[k] = CornerOf(mesh.vertices[index]);
        }
        found.emplace_back(mesh.texture.toLower(), face);
      }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    // The two spellings of one texture make one run of meshes.
    int runs = 0;
    QString last;
    for (const CustomModelMesh& mesh : meshes) {
      if (runs == 0 || mesh.texture.compare(last, Qt::CaseInsensitive) != 0) ++runs;
      last = mesh.texture;
    }
    std::vector<QString> textures;
    for (const CustomModelTri& tri : model.Triangles()) textures.push_back(tri.texture.toLower());
    std::sort(textures.begin(), textures.end());
    EXPECT_EQ(runs, std::unique(textures.begin(), textures.end()) - textures.begin());
  }
  SetObjectScene(previous);
}

}  // namespace
