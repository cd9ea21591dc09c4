// The sprinkler heads' model work on the rendering side: which marker
// parts leave the model and which way each faces, and the bounds part
// that stretches the model over the coverage square.

#include "render/bodies/sprinkler_maker.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/water/sprinklerbody.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// A flat square centred on the point, its first triangle facing up (+y).
Mesh* UpSquare(const Point3& at) {
  std::vector<Vertex> v = {{at.x - 1, at.y, at.z - 1, 0, 1, 0, 0, 0},
                           {at.x - 1, at.y, at.z + 1, 0, 1, 0, 0, 1},
                           {at.x + 1, at.y, at.z + 1, 0, 1, 0, 1, 1},
                           {at.x + 1, at.y, at.z - 1, 0, 1, 0, 1, 0}};
  std::vector<uint16_t> i = {0, 1, 2, 0, 2, 3};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

Part* Add(Part* parent, const char* name, Mesh* mesh, const Matrix4& place = {}) {
  Part* child = new Part(QString::fromLatin1(name), parent->GetModel());
  child->SetMatrix(place);
  if (mesh) child->AddMesh(mesh);
  parent->AddChild(child);
  return child;
}

class SprinklerBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    RegisterBodyMaker<SprinklerBodyMaker>();
  }
  void TearDown() override {
    UnregisterBodyMaker<SprinklerBodyMaker>();
    SetDevice(previous_);
  }

  FakeApp app_;
  NullDevice device_;

 private:
  Device* previous_ = nullptr;
};

TEST_F(SprinklerBodyTest, MarkersWithAMeshLeaveTheModelFacingTheirWay) {
  Model model(QStringLiteral("data\\sprinkler\\test.qvm"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  Add(root, "head", UpSquare({0, 0, 0}));
  Add(root, "fx_sprn1", UpSquare({0, 3, 0}));
  // Mirrored by its matrix: the winding turns, the face still points up.
  Add(root, "fx_sprn2", UpSquare({0, 3, 0}), Matrix4::Scaling(1, 1, -1));
  // Turned upside down: faces down.
  Add(root, "FX_RIP", UpSquare({0, 0, 0}), Matrix4::Scaling(1, -1, 1) * Matrix4::Scaling(1, 1, -1));
  Add(root, "fx_bare", nullptr);  // no mesh: stays
  Part* group = Add(root, "fx_group", nullptr);
  Add(group, "fx_inner", UpSquare({5, 0, 0}));  // goes with its group

  std::vector<SprinklerEffectPart> parts = GetMaker<SprinklerBodyMaker>()->TakeEffectParts(model);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].name, QStringLiteral("fx_sprn1"));
  EXPECT_NEAR(parts[0].direction.y, 1.0f, 1e-4f);
  EXPECT_EQ(parts[1].name, QStringLiteral("fx_sprn2"));
  EXPECT_NEAR(parts[1].direction.y, 1.0f, 1e-4f);
  EXPECT_EQ(parts[2].name, QStringLiteral("FX_RIP"));
  EXPECT_NEAR(parts[2].direction.y, -1.0f, 1e-4f);
  EXPECT_EQ(parts[3].name, QStringLiteral("fx_group"));
  EXPECT_NEAR(parts[3].direction.y, 1.0f, 1e-4f);

  EXPECT_NE(model.FindPart(QStringLiteral("head")), nullptr);
  EXPECT_NE(model.FindPart(QStringLiteral("fx_bare")), nullptr);
  EXPECT_EQ(model.FindPart(QStringLiteral("fx_inner")), nullptr);
  EXPECT_EQ(model.FindPart(QStringLiteral("fx_sprn1")), nullptr);
}

TEST_F(SprinklerBodyTest, BoundsPartStaysVisibleAndCoversTheSquare) {
  Model model(QStringLiteral("data\\sprinkler\\test.qvm"));
  model.MakeEmpty();
  Add(model.RootPart(), "head", UpSquare({0, 0, 0}));
  model.SetRootMatrix(Matrix4::Translation(50, 0, 0));
  GetMaker<SprinklerBodyMaker>()->AddBoundsPart(model, Point3(50, 2, 0), 100);
  const Part* part = model.FindPart(QStringLiteral("dummy"));
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->IsVisible());
  const BoundingBox bounds = model.GetBounds(false);
  EXPECT_NEAR(bounds.min.x, -50.0f, 0.01f);
  EXPECT_NEAR(bounds.max.z, 100.0f, 0.01f);
}

}  // namespace
