#pragma once
// What the whole-mesh queries and edits (Mesh::Pick, Mesh::ClipToPlanes and
// Mesh::AddToMaterialsList, in mesh_pick.cpp) share: the pick of one mesh
// in steps that a part picking many meshes uses too, the clipping of one
// polygon and the materials-list entries that surfaces are measured into.
//
// Clip planes keep the side where a x + b y + c z + d >= 0.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "geometry/vertex.h"

class Mesh;
class Object;
class Part;
struct Matrix4;
struct PickContext;
struct Plane;

// ---- Picking.

// A point carried by a matrix the way a pick carries it: as a row vector
// with w dropped; in the photo edition divided by w (Matrix4::ProjectPoint),
// whose models drawn through a camera of their own are picked through a
// projective matrix. The two agree for every affine matrix.
Point3 PickTransformPoint(const Point3& p, const Matrix4& matrix);

// A pick's segment in the space of a mesh placed by a world matrix: its
// start, unit direction and length there. Not valid when the matrix or the
// segment makes it infinite or undefined.
struct MeshPickRay {
  Point3 origin;
  Point3 direction;
  float length = 0.0f;
  bool valid = false;
};
MeshPickRay MeshPickRayFor(const Matrix4& world, const PickContext& context);

// A mesh's nearest hit along the ray: the world hit point and normal (the
// normal only when the pick wants it), its distance from the pick's origin
// and the render class of the mesh's material.
struct MeshPickHit {
  Point3 point;
  Point3 normal;
  float distance = 0.0f;
  int renderClass = 0;
};

// The pick of Mesh::Pick without recording: false for a mesh that a pick
// passes by (no indices, water unless the pick asks for water, a ray that
// misses the mesh's bounds) or that has no hit along the ray within
// `limit` (in the ray's units; the ray's length when larger). The mesh's
// picking tree is built on the first pick that reaches its bounds.
bool FindMeshHit(Mesh& mesh, const Matrix4& world, const MeshPickRay& ray, float limit,
                 const PickContext& context, MeshPickHit& hit);

// Records the hit as the pick's nearest, with the part.
void RecordMeshHit(PickContext& context, const MeshPickHit& hit, Part* part);

// ---- Clipping.

// Clips a convex polygon of full vertices by each plane in turn, in place.
// Crossing points interpolate all eight vertex values linearly (normals
// are not renormalised); a vertex exactly on a plane is kept and adds no
// crossing. False, with the list emptied, when fewer than three vertices
// remain.
bool ClipVertexPolygon(std::vector<Vertex>& polygon, const Plane* planes, int planeCount);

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

