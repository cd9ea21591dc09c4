#pragma once
// Accent trims on host surfaces. Accent objects (borders, bands and inlays
// drawn on surfaces) may lie on a deck, patio, pool or pool decking. When
// such a host rebuilds its geometry, every visible accent over the host's
// outline gets the host's surface as editable polygons, may reshape them
// (cut out the area it covers, for instance), is recorded as attached to the
// host, and the host's meshes are remade from the edited polygons.
//
// How an accent reshapes polygons is its own business; this file owns the
// exchange format and the rebuild. The scene's accents are reached through
// AccentScene, which the scene registers; the host's meshes through
// HostSurfaceMeshes (render/drapemesh.h implements it over a mesh list).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/box.h"
#include "geometry/drape.h"

class MeshBuilder;
class Mesh;
class Object;
class RenderMaterial;
class SurfaceAccent;

// One host mesh as editable polygons.
struct SurfacePolygonSet {
  // The mesh's triangles, each a polygon; any number of vertices after
  // editing.
  VertexPolygonList polygons;
  // A copy of the mesh's material, made and read by the mesh side.
  std::shared_ptr<const RenderMaterial> material;
  // The accent that changed the set, or null.
  SurfaceAccent* accent = nullptr;
};

// The sets of one host, one per host mesh in mesh order.
using SurfacePolygonSetList = std::vector<SurfacePolygonSet>;

// A control reference: table index and serial.
using ControlRefPair = std::pair<int, int>;

// An accent object as host surfaces see it.
class SurfaceAccent {
 public:
  virtual ~SurfaceAccent();
  // True when the accent object is hidden (Object::IsHidden).
  virtual bool IsHidden() const = 0;
  // Whether the accent lies over the box (its elevation not below the box's
  // top minus 0.01 and its bounds, grown by 1 up and down, meeting it).
  virtual bool OverlapsBox(const BoundingBox& box) const = 0;
  // Edits the host's polygons where the accent lies, and sets the accent
  // field of each set it changed.
  virtual void ReshapeHostPolygons(SurfacePolygonSetList& sets,
                                   const std::vector<Mesh*>& drapeMeshes, float height,
                                   const std::vector<Object*>* objects, float offsetA,
                                   float offsetB) = 0;
  // The accent's own control reference.
  virtual ControlRefPair ControlReference() const = 0;
  // Adds the host to the accent's hosts unless it is there already.
  virtual void AddHost(Object* host) = 0;
};

// The scene as accent trims ask it. The scene registers one.
class AccentScene {
 public:
  virtual ~AccentScene();
  // The accent objects of the scene's object list, in list order.
  virtual std::vector<SurfaceAccent*> Accents() const = 0;
  // An object's bounding box.
  virtual BoundingBox ObjectBounds(const Object& object) const = 0;
};

void SetAccentScene(const AccentScene* scene);
const AccentScene* GetAccentScene();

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

// The height range of the optional object list above which the accents
// keep their distance from those objects.
inline constexpr float kAccentObjectOffset = 6.0f;

// Lets every visible accent of the registered scene that overlaps the
// outline box reshape the host's surface, attaches each accent that changed
// it (appending its reference to `attached` and adding the host to it)
// unless `attached` already holds it, and, when any accent was newly
// attached, remakes the host's meshes from the edited polygons (welded, as
// triangle fans). With the optional object list, the accents get offsets of
// 6 when the list's box is taller than 0.01, else its top as the height.
// Without overlapping accents nothing is read. True when the meshes were
// remade.
bool ApplyAccentsToHostSurface(Object* host, HostSurfaceMeshes& surface,
                               const std::vector<Mesh*>& drapeMeshes,
                               const BoundingBox& outlineBox, float height,
                               const std::vector<Object*>* objects,
                               std::vector<ControlRefPair>& attached);
