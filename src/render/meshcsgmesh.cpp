/*
 * Runs solid booleans on render meshes by passing their triangles through csg_. Each input carries
 * a number into materials_, and Apply uses the numbers on the resulting pieces to find the
 * materials again. Both operands share that list, which only grows, so numbers given out for one
 * operand stay valid when the other is set.
 */
#include "render/meshcsgmesh.h"

#include <algorithm>

#include "render/mesh.h"

MeshCsgMeshes::MeshCsgMeshes() = default;

MeshCsgMeshes::~MeshCsgMeshes() = default;

// The inputs point straight into the mesh buffers, so the meshes must stay alive and unchanged
// until csg_ has taken them in.
std::vector<CsgMeshInput> MeshCsgMeshes::Inputs(const std::vector<const Mesh*>& meshes) {
  std::vector<CsgMeshInput> inputs;
  for (const Mesh* mesh : meshes) {
    if (!mesh || !mesh->Vertices() || !mesh->Indices()) continue;
    CsgMeshInput input;
    input.vertices = mesh->Vertices()->Data();
    input.vertexCount =
        std::min(mesh->Vertices()->Count(), static_cast<size_t>(std::max(mesh->VertexCount(), 0)));
    input.indices16 = mesh->Indices()->Data();
    input.indexCount =
        std::min(mesh->Indices()->Count(), static_cast<size_t>(std::max(mesh->IndexCount(), 0)));
    const auto equal = std::find_if(materials_.begin(), materials_.end(),
                                    [mesh](const RenderMaterial& m) {
                                      return m.Equals(mesh->Material());
                                    });
    if (equal == materials_.end()) {
      // The number is the size before the push, which is the new material's index: the first gets
      // 0, the next different one 1.
      input.material = static_cast<int>(materials_.size());
      materials_.push_back(mesh->Material());
    } else {
      input.material = static_cast<int>(equal - materials_.begin());
    }
    inputs.push_back(input);
  }
  return inputs;
}

void MeshCsgMeshes::SetA(const std::vector<Mesh*>& meshes) {
  csg_.SetA(Inputs(std::vector<const Mesh*>(meshes.begin(), meshes.end())));
}

void MeshCsgMeshes::SetB(const std::vector<Mesh*>& meshes) {
  csg_.SetB(Inputs(std::vector<const Mesh*>(meshes.begin(), meshes.end())));
}

void MeshCsgMeshes::SetBFromMesh(const Mesh& mesh) { csg_.SetB(Inputs({&mesh})); }

void MeshCsgMeshes::Apply(std::vector<Mesh*>& output, unsigned operation) {
  std::vector<CsgMeshPiece> pieces;
  csg_.Apply(pieces, operation);
  for (const CsgMeshPiece& piece : pieces) {
    // A piece without triangles makes no mesh, so the output may gain nothing at all.
    if (piece.indices.empty()) continue;
    output.push_back(new Mesh(piece.vertices.data(), piece.indices.data(), 0,
                              static_cast<int>(piece.vertices.size()),
                              static_cast<int>(piece.indices.size()),
                              materials_[static_cast<size_t>(piece.material)], nullptr));
  }
}
