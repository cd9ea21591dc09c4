// The model walks: parts in depth-first pre-order, meshes part by part in
// the same order, the model held while a walk lives, and a snapshot that
// does not follow later changes.
#include "render/modeliterator.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

Part* Add(Part* parent, const char* name) {
  Part* part = new Part(QString::fromLatin1(name), parent->GetModel());
  parent->AddChild(part);
  return part;
}

Mesh* AddMesh(Part* part) {
  auto* mesh = new Mesh();
  part->AddMesh(mesh);
  return mesh;
}

TEST(ModelIterators, WalkPartsAndMeshesInPreOrderOverASnapshot) {
  FakeApp app;
  Model model(QStringLiteral("tree.qvm"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  Part* first = Add(root, "first");
  Part* inner = Add(first, "inner");
  Part* second = Add(root, "second");
  Mesh* rootMesh = AddMesh(root);
  Mesh* secondMesh = AddMesh(second);
  Mesh* innerMesh = AddMesh(inner);
  Mesh* innerMesh2 = AddMesh(inner);

  const int uses = model.GetUseCount();
  {
    ModelPartIterator parts(model);
    EXPECT_EQ(model.GetUseCount(), uses + 1);
    Add(second, "later");  // not in the snapshot
    std::vector<Part*> seen;
    while (Part* part = parts.Next()) seen.push_back(part);
    EXPECT_EQ(seen, (std::vector<Part*>{root, first, inner, second}));
    EXPECT_EQ(parts.Next(), nullptr);
  }
  EXPECT_EQ(model.GetUseCount(), uses);

  ModelMeshIterator meshes(model);
  std::vector<Mesh*> seen;
  while (Mesh* mesh = meshes.Next()) seen.push_back(mesh);
  EXPECT_EQ(seen, (std::vector<Mesh*>{rootMesh, innerMesh, innerMesh2, secondMesh}));
}

}  // namespace
