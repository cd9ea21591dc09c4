#pragma once
// The tree and shrub generator: a curved, tapering trunk; branches placed
// up the trunk, each a scaled and turned copy of one variant of a branch
// model; foliage at the attachment points the branch model marks, each a
// copy of one mesh of a foliage model.
//
// Every shape decision comes from the program's one random generator
// (geometry/random.h) in three seeded streams (trunk, branches, foliage),
// so the same parameters always give the same tree. The generator's state
// is saved at the start and put back at the end: generating a tree does
// not disturb any other user of the generator.
//
// A branch model holds its variants as parts "branch0", "branch1", ...;
// the attachment points of variant a are the parts "branch<a>_attach<k>"
// (k from 0), each a small mesh whose vertex mean is the point and whose
// first triangle's normal is the direction. A foliage model holds its
// meshes in parts whose names begin with "foliage"; a name containing
// "_v" marks a mesh that stands upright wherever it is attached.
//
// The generated model: an unnamed root, under it "Root", under that
// "Trunk" (the trunk mesh) and "Foliage" (flag 0x40), which holds one part
// "Branch<n>_Wind1" per branch with the branch mesh and at most one mesh
// per foliage kind.

#include <QString>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/plants/treeparams.h"

class Mesh;
class Model;
class RenderMaterial;

struct AttachmentPoint {
  Point3 position;
  Point3 normal;
};

struct BranchVariant {
  Mesh* mesh = nullptr;  // not owned: it stays in the branch model
  std::vector<AttachmentPoint> attachments;
};

// The rings of the trunk a generation laid.
struct TreeRings {
  std::vector<Point3> centres;
  std::vector<float> radii;
};

// The trunk's texture repeats round the trunk: max(2, the bottom diameter
// in feet × 3 rounded half away from zero).
float TrunkTextureRepeats(float bottomDiameter);

// The trunk mesh through the ring centres (n rings of s sides, each ring
// horizontal), n × (s + 1) vertices and 2 × s × (n − 1) triangles, one
// texture repeat per foot up the trunk; normals smoothed and closed over
// the seam. Null for fewer than two rings or fewer than three sides.
std::unique_ptr<Mesh> BuildTrunkMesh(const std::vector<Point3>& centres, int sides,
                                     const std::vector<float>& radii, float bottomDiameter,
                                     const RenderMaterial& material);

// The foliage meshes of a model whose part transforms are baked: for
// every part named "foliage..." (any case), in tree order, the first mesh
// of it and its descendants, with its upright flag ("_v" in the name).
void CollectFoliageMeshes(Model& foliage, std::vector<Mesh*>& meshes, std::vector<bool>& upright);
// The variants of a baked branch model with their attachment points.
void CollectBranchVariants(Model& branches, std::vector<BranchVariant>& out);

// Positions through the matrix, normals through its rotation part
// (renormalised when longer than 0.00001); the same for the attachments
// when given.
void TransformMeshAndAttachments(Mesh& mesh, const Matrix4& matrix,
                                 std::vector<AttachmentPoint>* attachments);

// Builds the tree into the target model (its old parts are dropped). The
// branch and foliage models must have their transforms baked (null: none,
// so no branches or no foliage). The rings laid go to `rings` when given.
// The model's root matrix is left for the caller to set.
void GenerateTree(Model& target, const TreeParams& params, Model* branches, Model* foliage,
                  TreeRings* rings = nullptr);

// A baked working copy of a model (its own meshes, every part transform
// applied to the geometry), leaving the source as it was.
std::unique_ptr<Model> BakedCopy(Model& source, const QString& name);
