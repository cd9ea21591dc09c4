#pragma once
// What the whole-mesh queries and edits (Mesh::Pick, Mesh::ClipToPlanes and
// Mesh::AddToMaterialsList, in mesh_pick.cpp) share: the clipping of one
// polygon and the materials-list entries that surfaces are measured into.
//
// Clip planes keep the side where a x + b y + c z + d >= 0.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/vertex.h"

struct Plane;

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

