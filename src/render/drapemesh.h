#pragma once
// The mesh side of the tiler, draping and accent trims: reading a mesh's
// triangles, making meshes from the results, and the host surface over a
// mesh list. The work itself is done on plain values by
// geometry/meshtiler.h, geometry/drape.h and geometry/accenttrims.h.
//
// Meshes are made with MeshBuilder::MakeMeshes, which splits contents that
// would not fit 16-bit indices into several meshes.

#include <vector>

#include "geometry/accenttrims.h"
#include "geometry/drape.h"
#include "geometry/meshtiler.h"

class Mesh;

// Fills the tile from the mesh's vertices (MeshTile::BuildFromVertices).
MeshTileError BuildMeshTileFromMesh(MeshTile& tile, const Mesh& mesh);

// Appends one three-vertex polygon per triangle of the mesh.
void ReadMeshTriangles(VertexPolygonList& polygons, const Mesh& mesh);

// Cuts the mesh along the grid from `origin` (cells cellWidth x cellDepth),
// drapes the pieces in the surface mode (DrapePolygons) and appends the new
// meshes, with the mesh's material, to `meshes`. False, with nothing
// appended, when the grid is refused (SplitPolygonsByGrid).
bool DrapeMesh(std::vector<Mesh*>& meshes, const Mesh& mesh, const Point3& origin,
               float cellWidth, float cellDepth, int surfaceMode);

// Replaces the meshes of the list (which it owns) by their versions draped
// on the registered terrain, cut along its grid at the step it chooses for
// their area. An empty list, no terrain or a box outside the terrain's grid
// leaves the list alone. False when nothing was done.
bool DrapeMeshesOnTerrain(std::vector<Mesh*>& meshes);

// Cuts the mesh into the tiles of the layout (SplitPolygonsIntoTiles) and
// appends each tile's meshes to its entry of the table, which becomes
// rows x columns entries; tiles without triangles get none. False, with the
// table empty, when the layout is refused. The meshes are the caller's.
bool SplitMeshIntoTiles(const Mesh& mesh, std::vector<std::vector<Mesh*>>& table,
                        const TileLayout& layout);

// A host's list of owned meshes as accent trims read and remake it.
class MeshListHostSurface : public HostSurfaceMeshes {
 public:
  explicit MeshListHostSurface(std::vector<Mesh*>& meshes) : meshes_(meshes) {}
  void ReadSets(SurfacePolygonSetList& sets) override;
  void ClearMeshes() override;
  void AppendMeshes(MeshBuilder& builder, const SurfacePolygonSet& set) override;

 private:
  std::vector<Mesh*>& meshes_;
};
