// The mesh builder's operations that read and make meshes.

#include "render/meshbuilder.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "geometry/matrix4.h"

namespace {

// A mesh piece is emptied into the list once it holds this many vertices:
// 32 below the limit, since one more triangle adds at most three.
constexpr size_t kSplitVertices = MeshBuilder::kMaxMeshVertices - 32;

const Vertex kPlaceholderVertex{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};

// One degenerate triangle of three copies of the vertex.
std::unique_ptr<Mesh> PlaceholderMesh(const Vertex& vertex, const RenderMaterial& material) {
  // Three equal corners enclose no area, so the mesh covers nothing on screen while still having
  // vertices, indices and a material.
  const Vertex vertices[3] = {vertex, vertex, vertex};
  const uint16_t indices[3] = {0, 1, 2};
  return std::make_unique<Mesh>(vertices, indices, 0, 3, 3, material, nullptr);
}

}  // namespace

// Appends a copy of the mesh, placed by the matrix when there is one. A welding builder gets whole
// triangles through AddTriangle; otherwise the vertices are appended as a block and the indices
// shifted to match. In both cases a triangle naming a vertex beyond the readable count is left
// out.
void MeshBuilder::AddMesh(const Mesh& mesh, const Matrix4* matrix, float textureOffset) {
  const VertexBuffer* vertexBuffer = mesh.Vertices();
  const IndexBuffer* indexBuffer = mesh.Indices();
  if (!vertexBuffer || !indexBuffer) return;
  const size_t vertexCount =
      std::min(vertexBuffer->Count(), static_cast<size_t>(std::max(mesh.VertexCount(), 0)));
  const size_t indexCount =
      std::min(indexBuffer->Count(), static_cast<size_t>(std::max(mesh.IndexCount(), 0)));

  Matrix4 turn;
  if (matrix) {
    turn = *matrix;
    // Normals are directions, so they go through the matrix without its translation; with it, a
    // mesh placed far from the origin would have its normals pulled towards that offset.
    turn.SetTranslationXYZ(0.0f, 0.0f, 0.0f);
  }
  const auto placed = [&](Vertex v) {
    if (matrix) {
      const Point3 p = Point3::Transform(Point3(v.x, v.y, v.z), *matrix);
      const Point3 n = Point3::Transform(Point3(v.nx, v.ny, v.nz), turn);
      v = Vertex{p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
    }
    v.u += textureOffset;
    v.v += textureOffset;
    return v;
  };
  const Vertex* source = vertexBuffer->Data();
  const uint16_t* indices = indexBuffer->Data();
  if (Welds()) {
    // All vertices are placed once up front, so one shared by several triangles is not transformed
    // again for each.
    std::vector<Vertex> vertices(vertexCount);
    std::transform(source, source + vertexCount, vertices.begin(), placed);
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
      const uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
      if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
      AddTriangle(vertices[i0], vertices[i1], vertices[i2]);
    }
    return;
  }
  // The vertices go straight into the list, which grows by doubling: a
  // builder filled with many small meshes copies each vertex about once.
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  // Reserving just the needed size would reallocate on nearly every call. With capacity 1000, 900
  // vertices held and 200 to add, this reserves 2000, not 1100.
  if (vertices_.size() + vertexCount > vertices_.capacity())
    vertices_.reserve(std::max(vertices_.size() + vertexCount, 2 * vertices_.capacity()));
  std::transform(source, source + vertexCount, std::back_inserter(vertices_), placed);
  if (indices_.size() + indexCount > indices_.capacity())
    indices_.reserve(std::max(indices_.size() + indexCount, 2 * indices_.capacity()));
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    const uint16_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    // The base was taken before the append, so it is where this mesh's vertices start: with 100
    // already held, its index 7 becomes 107.
    AddIndices(base + i0, base + i1, base + i2);
  }
}

void MeshBuilder::AddMeshes(const std::vector<Mesh*>& meshes, const Matrix4* matrix,
                            float textureOffset) {
  for (const Mesh* mesh : meshes) {
    if (mesh) AddMesh(*mesh, matrix, textureOffset);
  }
}

// Builds one mesh from the whole builder, or a placeholder when there is nothing to build, so the
// result is never null.
std::unique_ptr<Mesh> MeshBuilder::MakeMesh(const RenderMaterial& material, bool clear) {
  const std::vector<Vertex>& vertices = Vertices();
  const std::vector<uint32_t>& indices = Indices();
  if (indices.empty() || vertices.empty()) return PlaceholderMesh(kPlaceholderVertex, material);
  std::vector<uint16_t> indices16(indices.size());
  // Narrowing drops the high bits, so each index must fit in 16 bits. MakeMeshes checks the size
  // before coming here; a direct caller has to do so itself.
  std::transform(indices.begin(), indices.end(), indices16.begin(),
                 [](uint32_t index) { return static_cast<uint16_t>(index); });
  const uint32_t* colours = HasExtraValuePerVertex() ? ExtraValues().data() : nullptr;
  auto mesh = std::make_unique<Mesh>(vertices.data(), indices16.data(), 0,
                                     static_cast<int>(vertices.size()),
                                     static_cast<int>(indices16.size()), material, colours);
  // Clearing comes last because the pointers given to the mesh's constructor lead into the
  // builder's own lists.
  if (clear) ClearVertices();
  return mesh;
}

// Appends to the list without emptying it. The meshes are released into raw pointers, so whoever
// holds the list must free them.
void MeshBuilder::MakeMeshes(std::vector<Mesh*>& meshes, const RenderMaterial& material,
                             bool clear) {
  if (VertexCount() <= kMaxMeshVertices && TriangleCount() <= kMaxMeshTriangles) {
    meshes.push_back(MakeMesh(material, clear).release());
    return;
  }
  // Too big for one mesh: refill the triangles in order into pieces that
  // each weld (or not) on their own.
  MeshBuilder piece(Welds());
  const std::vector<Vertex>& vertices = Vertices();
  const std::vector<uint32_t>& indices = Indices();
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
    piece.AddTriangle(vertices[i0], vertices[i1], vertices[i2]);
    // Tested after each triangle, so a piece never exceeds the limits. The nested call therefore
    // takes the single-mesh branch above, appends one mesh and empties the piece for the next
    // triangles.
    if (piece.VertexCount() >= kSplitVertices || piece.TriangleCount() >= kMaxMeshTriangles) {
      piece.MakeMeshes(meshes, material, true);
    }
  }
  if (piece.VertexCount() > 0) piece.MakeMeshes(meshes, material, true);
  if (clear) ClearVertices();
}

// Each triangle starts as its own polygon and passes through the solids in turn, each one working
// on what the previous one kept. The survivors are fanned back into triangles in a new builder,
// which may split them over several meshes.
void MeshBuilder::MakeMeshesClipped(std::vector<Mesh*>& meshes, const RenderMaterial& material,
                                    const std::vector<const PolygonSolid*>& solids, bool clear,
                                    int keepMode) {
  if (solids.empty()) {
    MakeMeshes(meshes, material, clear);
    return;
  }
  const size_t before = meshes.size();
  const std::vector<Vertex>& vertices = Vertices();
  const std::vector<uint32_t>& indices = Indices();
  std::vector<std::vector<Vertex>> polygons;
  if (!vertices.empty() && !indices.empty()) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
      if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
      polygons.push_back({vertices[i0], vertices[i1], vertices[i2]});
    }
  }
  for (const PolygonSolid* solid : solids) {
    if (!solid) continue;
    std::vector<std::vector<Vertex>> kept;
    for (const std::vector<Vertex>& polygon : polygons) {
      solid->Classify(polygon, kept, nullptr, keepMode);
    }
    // The kept pieces become the next solid's input. A null solid is skipped before this and
    // leaves the polygons as they were.
    polygons = std::move(kept);
  }
  MeshBuilder remaining(true);
  for (const std::vector<Vertex>& polygon : polygons) remaining.AddTriangleFan(polygon);
  if (remaining.TriangleCount() >= 1) remaining.MakeMeshes(meshes, material, true);
  // At least one mesh is always appended: if nothing survives, a placeholder stands at the
  // builder's first vertex. That vertex is held by reference, so the clearing has to wait until
  // after this.
  if (meshes.size() == before) {
    const Vertex& first = vertices.empty() ? kPlaceholderVertex : vertices.front();
    meshes.push_back(PlaceholderMesh(first, material).release());
  }
  if (clear) ClearVertices();
}

// ---- The mesh maker of the geometry library's band builders.

namespace {

class RenderMeshMaker : public MeshMaker {
 public:
  void MakeMeshes(MeshBuilder& builder, std::vector<Mesh*>& meshes, const RenderMaterial& material,
                  bool clear) override {
    builder.MakeMeshes(meshes, material, clear);
  }
  void MakeMeshesByMaterial(MeshBuilder& builder, std::vector<Mesh*>& meshes,
                            const RenderMaterial& material,
                            const std::vector<int32_t>& /*triangleMaterials*/, int flags,
                            int /*last*/) override {
    // Only the lowest bit of the flags decides the clearing: 3 clears, 2 does not. The whole
    // builder gets the one material.
    builder.MakeMeshes(meshes, material, (flags & 1) != 0);
  }
};

}  // namespace

MeshMaker& GetRenderMeshMaker() {
  // Created on the first call and kept until the program ends, so the reference can be registered
  // and held. The maker has no state of its own.
  static RenderMeshMaker maker;
  return maker;
}
