/*
 * Turns meshes into polygon lists, has them cut by a grid or a tile layout, and builds new meshes
 * from the pieces. ArraysOf is the way in, clamping what is read to the real buffers, and
 * AppendBuilderMeshes is the way out, giving the results a material. Meshes travel as raw owning
 * pointers, so whoever holds a list must delete its entries. MeshListHostSurface offers the same
 * steps to the accent trims, which read the sets before the old meshes are cleared.
 */
#include "render/drapemesh.h"

#include <algorithm>
#include <memory>

#include "render/meshbuilder.h"

namespace {

// The mesh's vertices and indices as far as both its counts and its buffers
// reach.
struct MeshArrays {
  const Vertex* vertices = nullptr;
  size_t vertexCount = 0;
  const uint16_t* indices = nullptr;
  size_t indexCount = 0;
};

// The smaller of the mesh's count and the buffer's count wins, and a negative mesh count becomes 0
// before the cast to size_t, where it would turn huge. A missing buffer leaves a null pointer with
// count 0.
MeshArrays ArraysOf(const Mesh& mesh) {
  MeshArrays arrays;
  if (const VertexBuffer* buffer = mesh.Vertices()) {
    arrays.vertices = buffer->Data();
    arrays.vertexCount =
        std::min(buffer->Count(), static_cast<size_t>(std::max(mesh.VertexCount(), 0)));
  }
  if (const IndexBuffer* buffer = mesh.Indices()) {
    arrays.indices = buffer->Data();
    arrays.indexCount =
        std::min(buffer->Count(), static_cast<size_t>(std::max(mesh.IndexCount(), 0)));
  }
  return arrays;
}

// Appends the builder's triangles as meshes (none for an empty builder).
void AppendBuilderMeshes(MeshBuilder& builder, std::vector<Mesh*>& meshes,
                         const RenderMaterial& material) {
  if (builder.TriangleCount() == 0 || builder.VertexCount() == 0) return;
  builder.MakeMeshes(meshes, material, true);
}

void DeleteMeshes(std::vector<Mesh*>& meshes) {
  for (Mesh* mesh : meshes) delete mesh;
  meshes.clear();
}

}  // namespace

MeshTileError BuildMeshTileFromMesh(MeshTile& tile, const Mesh& mesh) {
  const MeshArrays arrays = ArraysOf(mesh);
  return tile.BuildFromVertices(arrays.vertices, arrays.vertexCount);
}

void ReadMeshTriangles(VertexPolygonList& polygons, const Mesh& mesh) {
  const MeshArrays arrays = ArraysOf(mesh);
  ReadMeshTriangles(polygons, arrays.vertices, arrays.vertexCount, arrays.indices,
                    arrays.indexCount);
}

bool DrapeMesh(std::vector<Mesh*>& meshes, const Mesh& mesh, const Point3& origin,
               float cellWidth, float cellDepth, int surfaceMode) {
  VertexPolygonList polygons;
  ReadMeshTriangles(polygons, mesh);
  // A refused grid returns before the builder exists, so the caller's list keeps its contents.
  if (!SplitPolygonsByGrid(polygons, origin, cellWidth, cellDepth)) return false;
  MeshBuilder builder(false);
  DrapePolygons(polygons, surfaceMode, builder);
  AppendBuilderMeshes(builder, meshes, mesh.Material());
  return true;
}

bool DrapeMeshesOnTerrain(std::vector<Mesh*>& meshes) {
  const TerrainGrid* terrain = GetTerrainGrid();
  if (meshes.empty() || !terrain) return false;
  BoundingBox box;
  for (const Mesh* mesh : meshes) {
    // A box whose minimum lies beyond its maximum is empty, and its corners would distort the
    // union.
    if (!mesh || mesh->Bounds().min.x > mesh->Bounds().max.x) continue;
    box.Extend(mesh->Bounds().min);
    box.Extend(mesh->Bounds().max);
  }
  GridRect rect;
  if (!terrain->BoxToGridRect(box, 1, rect)) return false;
  const int step = terrain->ChooseTileStep(rect);
  // The meshes share one origin and cell size, so their cuts fall on the same grid lines. A
  // terrain cell 10 wide at step 2 gives pieces 20 wide.
  const Point3 origin = GridToWorld(rect.left, rect.top);
  const Point2 cell = terrain->CellSize();
  const float cellWidth = cell.x * static_cast<float>(step);
  const float cellDepth = cell.y * static_cast<float>(step);

  // All or nothing: the old meshes go only once every one is draped.
  std::vector<Mesh*> draped;
  for (const Mesh* mesh : meshes) {
    // Null entries are skipped and so are missing from the new list.
    if (!mesh) continue;
    if (!DrapeMesh(draped, *mesh, origin, cellWidth, cellDepth, 1)) {
      DeleteMeshes(draped);
      return false;
    }
  }
  DeleteMeshes(meshes);
  meshes = std::move(draped);
  return true;
}

bool SplitMeshIntoTiles(const Mesh& mesh, std::vector<std::vector<Mesh*>>& table,
                        const TileLayout& layout) {
  // Clearing drops the pointers without deleting the meshes, so the caller must have dealt with
  // earlier contents.
  table.clear();
  VertexPolygonList polygons;
  ReadMeshTriangles(polygons, mesh);
  std::vector<VertexPolygonList> tiles;
  if (!SplitPolygonsIntoTiles(polygons, layout, tiles)) return false;
  table.resize(tiles.size());
  for (size_t i = 0; i < tiles.size(); ++i) {
    MeshBuilder builder(true);
    for (const VertexPolygon& piece : tiles[i]) builder.AddTriangleFan(piece);
    AppendBuilderMeshes(builder, table[i], mesh.Material());
  }
  return true;
}

// ---- Accent trims over a mesh list.

void MeshListHostSurface::ReadSets(SurfacePolygonSetList& sets) {
  for (const Mesh* mesh : meshes_) {
    if (!mesh) continue;
    SurfacePolygonSet set;
    ReadMeshTriangles(set.polygons, *mesh);
    // The material is copied into the set, because ClearMeshes may delete the mesh before
    // AppendMeshes needs it.
    set.material = std::make_shared<const RenderMaterial>(mesh->Material());
    sets.push_back(std::move(set));
  }
}

void MeshListHostSurface::ClearMeshes() { DeleteMeshes(meshes_); }

void MeshListHostSurface::AppendMeshes(MeshBuilder& builder, const SurfacePolygonSet& set) {
  // A set without a material gets a default one.
  AppendBuilderMeshes(builder, meshes_, set.material ? *set.material : RenderMaterial());
}
