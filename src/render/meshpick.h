#pragma once
// Whole-mesh queries and edits: the ray pick that records the nearest hit
// on a mesh under a world matrix, the cutting of a mesh by planes, and the
// measuring of its surface for the materials list.
//
// Clip planes keep the side where a x + b y + c z + d >= 0.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/vertex.h"

class Mesh;
class Object;
class Part;
struct Matrix4;
struct PickContext;
struct Plane;

// ---- Picking.

// Tests the mesh against the context's pick ray and records a nearer hit:
// the distance, the world hit point, the part and the material's render
// class, with PickContext::kWantNormal also the world hit normal. Nothing
// for a mesh without indices, once a first-hit pick has its hit, or for a
// mesh of render class 5 (water) unless the pick includes water. The
// mesh's picking tree is built on the first pick that reaches its bounds.
void PickMesh(Mesh& mesh, const Matrix4& world, PickContext& context, Part* part, Object* object);

// ---- Clipping.

// Clips a convex polygon of full vertices by each plane in turn, in place.
// Crossing points interpolate all eight vertex values linearly (normals
// are not renormalised); a vertex exactly on a plane is kept and adds no
// crossing. False, with the list emptied, when fewer than three vertices
// remain.
bool ClipVertexPolygon(std::vector<Vertex>& polygon, const Plane* planes, int planeCount);

// For a mesh that owns its buffers and has indices: cuts every triangle by
// the planes and rebuilds the mesh from the kept pieces (fans, equal
// vertices welded). The colour stream and light-map data go, a tangent
// stream is computed again. A result of fewer than two triangles leaves the
// mesh empty. A result that would need more vertices than 16-bit indices
// reach leaves the mesh as it was.
void ClipMeshToPlanes(Mesh& mesh, const std::vector<Plane>& planes);

// ---- Surface areas.

// One texture's share of a materials-list entry.
struct MaterialsListArea {
  float area = 0.0f;
  bool owner = false;
  QString textureName;
};

// A materials-list entry: the material id (a render class), the area kind
// and the areas by texture.
//   kind 0: faces within 60 degrees of straight up, by plan area;
//   kind 1: the same faces, by projected area;
//   kind 2: faces not turned more than a little below the horizontal
//           (normal y >= -0.1), by projected area;
//   kind 3: every face, by projected area.
// The projected area is the area projected onto the coordinate plane most
// nearly parallel to the face.
struct MaterialsListEntry {
  int32_t materialId = 0;
  int32_t areaKind = 0;
  std::vector<MaterialsListArea> areas;
};

// Adds the mesh's surface under the matrix to the first entry whose id is
// the render class of the mesh's material (nothing when there is none), in
// the area of the material's texture name (matched without regard to case)
// and owner flag, appended when missing.
void AddMeshToMaterialsList(const Mesh& mesh, std::vector<MaterialsListEntry>& entries,
                            const Matrix4& matrix);
