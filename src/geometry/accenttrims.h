#pragma once
// Accent trims on host surfaces. Accent objects (borders, bands and inlays
// drawn on surfaces) may lie on a deck, patio, pool or pool decking. When
// such a host rebuilds its geometry, the accents over it get the host's
// surface as editable polygons, cut their own pieces into it, and the
// host's meshes are remade from the edited polygons
// (objects/paving/supportaccents.h does the exchange).
//
// This file owns the exchange format. The host's meshes are reached through
// HostSurfaceMeshes (render/drapemesh.h implements it over a mesh list).

#include <memory>
#include <vector>

#include "geometry/drape.h"

class AccentObject;
class MeshBuilder;
class RenderMaterial;

// One host mesh as editable polygons.
struct SurfacePolygonSet {
  // The mesh's triangles, each a polygon; any number of vertices after
  // editing.
  VertexPolygonList polygons;
  // A copy of the mesh's material, made and read by the mesh side.
  std::shared_ptr<const RenderMaterial> material;
  // The accent whose pieces the set holds, or null for the host's own.
  const AccentObject* accent = nullptr;
};

// The sets of one host, one per host mesh in mesh order.
using SurfacePolygonSetList = std::vector<SurfacePolygonSet>;

// A host's meshes as the accent trims read and remake them.
class HostSurfaceMeshes {
 public:
  virtual ~HostSurfaceMeshes();
  // Appends one set per host mesh, in mesh order: its triangles as
  // three-vertex polygons and a copy of its material, accent null.
  virtual void ReadSets(SurfacePolygonSetList& sets) = 0;
  // Destroys every host mesh and empties the host's mesh list.
  virtual void ClearMeshes() = 0;
  // Appends the builder's triangles to the host's meshes with the set's
  // material (split into several meshes where one would be too big).
  virtual void AppendMeshes(MeshBuilder& builder, const SurfacePolygonSet& set) = 0;
};
