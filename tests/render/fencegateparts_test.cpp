// The gate leaves of real models: a two-leaf model answers the own
// matrices of "gate_l" and "gate_r"; a one-leaf model is put whole under a
// new unnamed root as "$GateRootPart", once however often it is asked;
// leaf matrices and the fence's texture reach the model's parts and meshes.

#include "render/fencegateparts.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/buildings/fencegate.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

Mesh* MakeMesh() {
  std::vector<Vertex> v = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0},
                           {0, 1, 0, 0, 0, -1, 0, 1}};
  std::vector<uint16_t> ix = {0, 1, 2};
  return new Mesh(v.data(), ix.data(), 0, 3, 3,
                  RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, 0, true), nullptr);
}

Part* Add(Part* parent, const char* name, const Matrix4& matrix = Matrix4()) {
  Part* part = new Part(QString::fromLatin1(name), parent->GetModel());
  part->SetMatrix(matrix);
  part->AddMesh(MakeMesh());
  parent->AddChild(part);
  return part;
}

class FenceGatePartsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device);
    RegisterFenceGateParts();
    parts = GetFenceGateParts();
  }
  void TearDown() override {
    UnregisterFenceGateParts();
    SetDevice(previous_);
  }

  FakeApp app;
  NullDevice device;
  FenceGateParts* parts = nullptr;

 private:
  Device* previous_ = nullptr;
};

TEST_F(FenceGatePartsTest, TwoLeavesAreFoundWithTheirOwnMatrices) {
  ASSERT_NE(parts, nullptr);
  Model model(QStringLiteral("double.qvm"));
  model.MakeEmpty();
  Add(model.RootPart(), "gate_l", Matrix4::Translation(-1, 0, 0));
  Add(model.RootPart(), "gate_r", Matrix4::Translation(1, 0, 0));
  Matrix4 left, right;
  ASSERT_TRUE(parts->FindLeaves(model, left, right));
  EXPECT_EQ(left, Matrix4::Translation(-1, 0, 0));
  EXPECT_EQ(right, Matrix4::Translation(1, 0, 0));

  parts->SetPartMatrix(model, QStringLiteral("gate_r"), Matrix4::RotationY(0.5f));
  EXPECT_EQ(model.FindPart(QStringLiteral("gate_r"))->GetMatrix(), Matrix4::RotationY(0.5f));
  // A part the model does not have changes nothing.
  parts->SetPartMatrix(model, QStringLiteral("missing"), Matrix4::RotationY(0.5f));

  // Half a pair is one leaf.
  Model half(QStringLiteral("half.qvm"));
  half.MakeEmpty();
  Add(half.RootPart(), "gate_l");
  EXPECT_FALSE(parts->FindLeaves(half, left, right));
}

TEST_F(FenceGatePartsTest, OneLeafIsWrappedOnceUnderANewRoot) {
  Model model(QStringLiteral("single.qvm"));
  model.MakeEmpty();
  model.RootPart()->SetName(QStringLiteral("single"));
  Add(model.RootPart(), "leaf");
  for (int pass = 0; pass < 2; ++pass) {
    parts->WrapSingleLeaf(model);
    Part* root = model.RootPart();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Name().isEmpty());
    ASSERT_EQ(root->Children().size(), 1u);
    EXPECT_EQ(root->Children()[0]->Name(), QStringLiteral("$GateRootPart"));
    EXPECT_NE(model.FindPart(QStringLiteral("leaf")), nullptr);
  }
  // The leaf swings inside the model's placement.
  parts->SetPartMatrix(model, QStringLiteral("$GateRootPart"), Matrix4::Translation(5, 0, 0));
  model.SetRootMatrix(Matrix4::Translation(100, 0, 0));
  Matrix4 world;
  ASSERT_TRUE(model.GetPartWorldMatrix(model.FindPart(QStringLiteral("leaf")), world));
  EXPECT_FLOAT_EQ(world.GetTranslation().x, 105.0f);
}

TEST_F(FenceGatePartsTest, EveryMeshTakesTheTexture) {
  Model model(QStringLiteral("double.qvm"));
  model.MakeEmpty();
  Add(model.RootPart(), "gate_l");
  Add(model.RootPart(), "gate_r");
  parts->SetTexture(model, QStringLiteral("data\\deck_fence\\wood12.jpg"));
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  ASSERT_EQ(meshes.size(), 2u);
  for (Mesh* mesh : meshes)
    EXPECT_EQ(mesh->Material().TextureName().toLower(),
              QStringLiteral("data\\deck_fence\\wood12.jpg"));
}

}  // namespace
