/*
 * Gives the fence gates access to the parts of their render models: reading leaf matrices, setting
 * them by part name, and retexturing the meshes. A model with a single leaf has to be wrapped
 * first, because its root is then the leaf itself and needs a parent to move against. One static,
 * stateless instance serves all gates and is registered by address.
 */
#include "render/fencegateparts.h"

#include <QString>
#include <vector>

#include "objects/buildings/fencegate.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

class RenderFenceGateParts final : public FenceGateParts {
 public:
  bool FindLeaves(Model& model, Matrix4& left, Matrix4& right) override {
    Part* l = model.FindPart(QString::fromLatin1(kLeftLeafPart));
    Part* r = model.FindPart(QString::fromLatin1(kRightLeafPart));
    // Both leaves are required, and the outputs are written only after this test, so a false
    // result leaves them untouched.
    if (!l || !r) return false;
    left = l->GetMatrix();
    right = r->GetMatrix();
    return true;
  }

  void WrapSingleLeaf(Model& model) override {
    // Once per instance: an instance wrapped before keeps its wrapping.
    Part* root = model.RootPart();
    if (!root) return;
    // This is exactly the shape built below: an unnamed root with the named leaf as its one child.
    if (root->Name().isEmpty() && root->Children().size() == 1 &&
        root->Children().front()->Name() == QLatin1String(kSingleLeafPart))
      return;
    // The old root must be detached before the new one is set, as it lives on as the child.
    Part* leaf = model.DetachRootPart();
    if (!leaf) return;
    leaf->SetName(QString::fromLatin1(kSingleLeafPart));
    Part* top = new Part(QString(), &model);
    top->AddChild(leaf);
    model.SetRootPart(top);
  }

  void SetPartMatrix(Model& model, const QString& name, const Matrix4& matrix) override {
    if (Part* part = model.FindPart(name)) part->SetMatrix(matrix);
  }

  void SetTexture(Model& model, const QString& texture) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    for (Mesh* mesh : meshes) {
      // A mesh that already has the texture, whatever the case of its name, is left alone.
      if (mesh->Material().TextureName().compare(texture, Qt::CaseInsensitive) == 0) continue;
      mesh->Material().SetTexture(texture, true);
    }
  }
};

RenderFenceGateParts& TheParts() {
  static RenderFenceGateParts parts;
  return parts;
}

}  // namespace

void RegisterFenceGateParts() {
  if (GetFenceGateParts() != &TheParts()) SetFenceGateParts(&TheParts());
}

void UnregisterFenceGateParts() {
  if (GetFenceGateParts() == &TheParts()) SetFenceGateParts(nullptr);
}
