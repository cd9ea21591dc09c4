#pragma once
// Built meshes read back for the tests of the mesh builders: every triangle
// of a part's meshes with its corners, the normal of its first vertex and
// the part id (render class) of its mesh's material; and a scene object
// that stands in as the owner of owned materials.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/classes.h"
#include "core/object.h"
#include "geometry/queries.h"
#include "render/mesh.h"
#include "render/part.h"
#include "render/rendermaterial.h"

struct MeshTriangle {
  Point3 p[3];
  // The first vertex's normal.
  Point3 normal;
  int partId = -1;

  Point3 Centre() const { return (p[0] + p[1] + p[2]) * (1.0f / 3.0f); }
  // The face normal by the winding the renderer culls with.
  Point3 Winding() const {
    Point3 n;
    TriangleNormal(n, p[0], p[1], p[2]);
    return n;
  }
  float Area() const { return 0.5f * (p[1] - p[0]).Cross(p[2] - p[0]).Length(); }
  float PlanArea() const {
    return 0.5f *
           std::fabs((p[1].x - p[0].x) * (p[2].z - p[0].z) - (p[2].x - p[0].x) * (p[1].z - p[0].z));
  }
  float MinY() const { return std::min({p[0].y, p[1].y, p[2].y}); }
  float MaxY() const { return std::max({p[0].y, p[1].y, p[2].y}); }
};

// Any part id, for TrianglesOfPart.
inline constexpr int kAnyPartId = -2;

// The triangles of the meshes whose part id is `partId` (or all), their
// corners through the matrix.
inline std::vector<MeshTriangle> TrianglesOfMeshes(const std::vector<Mesh*>& meshes,
                                                   int partId = kAnyPartId,
                                                   const Matrix4& m = Matrix4()) {
  std::vector<MeshTriangle> out;
  for (const Mesh* mesh : meshes) {
    const int id = mesh->Material().RenderClass();
    if (partId != kAnyPartId && id != partId) continue;
    const Vertex* v = mesh->Vertices()->Data();
    const uint16_t* index = mesh->Indices()->Data();
    for (int i = 0; i + 2 < mesh->IndexCount(); i += 3) {
      MeshTriangle t;
      for (int k = 0; k < 3; ++k) {
        const Vertex& vertex = v[index[i + k]];
        t.p[k] = Point3::Transform(Point3(vertex.x, vertex.y, vertex.z), m);
      }
      t.normal = Point3(v[index[i]].nx, v[index[i]].ny, v[index[i]].nz);
      t.partId = id;
      out.push_back(t);
    }
  }
  return out;
}

// The triangles of the part's own meshes (not its children's) whose part id
// is `partId` (or all), their corners through the part's matrix when asked.
inline std::vector<MeshTriangle> TrianglesOfPart(const Part* part, int partId = kAnyPartId,
                                                 bool throughMatrix = true) {
  if (!part) return {};
  return TrianglesOfMeshes(part->Meshes(), partId, throughMatrix ? part->GetMatrix() : Matrix4());
}

// An object with a place in no table, for the owner reference of the
// materials a builder makes.
class OwnerStandIn : public Object {
 public:
  OwnerStandIn(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassAccessory; }
  BoundingBox GetBounds() const override { return {}; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
};
