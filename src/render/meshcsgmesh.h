#pragma once
// Solid booleans of device meshes: copies the meshes' triangles into the
// geometry library's MeshCsg and turns its result back into meshes with the
// operands' materials.

#include <vector>

#include "geometry/meshcsg.h"
#include "render/rendermaterial.h"

class Mesh;

class MeshCsgMeshes {
 public:
  MeshCsgMeshes();
  ~MeshCsgMeshes();
  MeshCsgMeshes(const MeshCsgMeshes&) = delete;
  MeshCsgMeshes& operator=(const MeshCsgMeshes&) = delete;

  // Copies the meshes' triangles in (the meshes may be freed afterwards).
  // Null meshes and meshes without buffers add nothing.
  void SetA(const std::vector<Mesh*>& meshes);
  void SetB(const std::vector<Mesh*>& meshes);
  // SetB with this one mesh.
  void SetBFromMesh(const Mesh& mesh);

  // Appends the result as new meshes (the caller owns them), one or more per
  // material; see MeshCsg::Apply for the operations and what each does to
  // the operands.
  void Apply(std::vector<Mesh*>& output, unsigned operation);

  MeshCsg& Csg() { return csg_; }

 private:
  std::vector<CsgMeshInput> Inputs(const std::vector<const Mesh*>& meshes);

  MeshCsg csg_;
  // Copies of the operands' materials; a mesh's material number is its
  // index here (the first equal material).
  std::vector<RenderMaterial> materials_;
};
