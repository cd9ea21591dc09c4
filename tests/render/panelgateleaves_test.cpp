// The rendering layer's side of the panel gates' leaves: the "gate" parts
// of a model are found in tree order with their parent's matrix folded in
// and their boxes in model space, and a leaf's matrix is set by name.


#include <gtest/gtest.h>

#include "objects/buildings/panelfencegate.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

Mesh* BoxMesh(const Point3& low, const Point3& high) {
  MeshBuilder builder(false);
  builder.AddBox(BoundingBox(low, high), Matrix4(), 1.0f / 36.0f, true, true, 0.0f);
  return builder.MakeMesh(RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, 0, true), true)
      .release();
}

Part* AddBoxPart(Model& model, Part* parent, const char* name, const Point3& low,
                 const Point3& high) {
  auto* part = new Part(QString::fromLatin1(name), &model);
  if (low.x < high.x) part->AddMesh(BoxMesh(low, high));
  parent->AddChild(part);
  return part;
}

class PanelGateLeavesTest : public testing::Test {
 protected:
  PanelGateLeavesTest() { RegisterBodyMaker<PanelGateLeafMaker>(); }
  ~PanelGateLeavesTest() override { UnregisterBodyMaker<PanelGateLeafMaker>(); }
  FakeApp app;
};

TEST_F(PanelGateLeavesTest, FindsTheLeavesInTreeOrderAndPlacesThemByName) {
  // A double gate whose leaves hang under a group raised by 2 inches.
  Model model(QStringLiteral("gate test"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  AddBoxPart(model, root, "hardware", {-48, 8, -1}, {-47, 10, 1});
  Part* group = AddBoxPart(model, root, "leaves", {1, 0, 0}, {0, 0, 0});
  group->SetMatrix(Matrix4::Translation(0, 2, 0));
  AddBoxPart(model, group, "gate_l", {-47, 0, -0.5f}, {-0.25f, 50, 0.5f});
  AddBoxPart(model, group, "gate_r", {0.25f, 0, -0.5f}, {47, 50, 0.5f});

  PanelGateLeafMaker* maker = GetMaker<PanelGateLeafMaker>();
  ASSERT_NE(maker, nullptr);
  const std::vector<PanelGatePart> parts = maker->FindGateParts(model);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, QStringLiteral("gate_l"));
  EXPECT_EQ(parts[1].name, QStringLiteral("gate_r"));
  EXPECT_FLOAT_EQ(parts[0].matrix.GetTranslation().y, 2.0f) << "the parent's matrix is folded in";
  ASSERT_TRUE(parts[0].box.IsValid());
  EXPECT_FLOAT_EQ(parts[0].box.min.x, -47.0f);
  EXPECT_FLOAT_EQ(parts[0].box.min.y, 2.0f);

  const PanelGateLeaves leaves = FindPanelGateLeaves(parts);
  EXPECT_EQ(leaves.kind, 2);
  EXPECT_FLOAT_EQ(leaves.leafBox.min.x, -47.0f);

  const Matrix4 swung = Matrix4::RotationY(0.5f);
  maker->SetPartMatrix(model, QStringLiteral("gate_r"), swung);
  Part* right = model.FindPart(QStringLiteral("gate_r"));
  ASSERT_NE(right, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(right->GetMatrix().m[i], swung.m[i]) << i;
  // A name the model does not have changes nothing.
  maker->SetPartMatrix(model, QStringLiteral("gate"), swung);
  EXPECT_EQ(model.FindPart(QStringLiteral("gate")), nullptr);
}

}  // namespace
