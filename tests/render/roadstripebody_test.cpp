// The road stripe's model as the rendering layer builds it: one mesh of
// decal paint in the stripe's colour and transparency, without a lightmap,
// one quad per dash on level ground.


#include <gtest/gtest.h>

#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/color.h"
#include "geometry/curve.h"
#include "objects/paving/roadstripe.h"
#include "objects/paving/roadstripebody.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Serves no library models, so a stripe's mesh cannot come from a model file.
class ModelManager : public ModelSource {
 public:
  ModelManager() : previous_(SetModelSource(this)) {}
  ~ModelManager() override { SetModelSource(previous_); }
  Model* GetModel(const QString&, const QString&, bool) override { return nullptr; }
  ResMgr* GetModelMgr() override { return &models; }

  ResMgr models;

 private:
  ModelSource* previous_;
};

class RoadStripeModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // Empties the maker slot and keeps what was in it, so the test's own maker is registered into
    // a free slot and TearDown can put the old one back.
    previous_ = SetMaker<RoadStripeBodyMaker>(nullptr);
    RegisterBodyMaker<RoadStripeBodyMaker>();
    registry_.Register(GetCreatorRoadStripe());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    // Stripes are destroyed before their table stops being current and before the maker goes.
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<RoadStripeBodyMaker>();
    SetMaker<RoadStripeBodyMaker>(previous_);
  }

  RoadStripe& MakeStripe(float length) {
    // The stripe belongs to the table, so the reference is good only until DestroyAll.
    auto& stripe = *static_cast<RoadStripe*>(table_.CreateControl(kClassRoadStripe));
    stripe.InitFromPoints({{0, 0, 0}, {length, 0, 0}}, {kPointLine, kPointLine}, false,
                          RoadStripe::ClassPropList());
    return stripe;
  }

  static std::vector<Mesh*> Meshes(Model& model) {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    return meshes;
  }

  FakeApp app_;
  ModelManager manager_;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  RoadStripeBodyMaker* previous_ = nullptr;
};

TEST_F(RoadStripeModelTest, IsOneMeshOfUnlitDecalPaint) {
  RoadStripe& stripe = MakeStripe(1000);
  stripe.SetProp(RoadStripe::kPropColor, QString::number(0xFFFFCC00u));
  ASSERT_NE(stripe.GetModel(), nullptr);
  const std::vector<Mesh*> meshes = Meshes(*stripe.GetModel());
  ASSERT_EQ(meshes.size(), 1u);
  const Mesh& mesh = *meshes[0];
  EXPECT_EQ(mesh.Material().RenderKind(), 20);
  // The alpha is 0xE5, or 229, about nine tenths of 255, although the property was given 0xFF: the
  // colour property supplies only red, green and blue.
  EXPECT_EQ(ColorToArgb(mesh.Material().Colour()), 0xE5FFCC00u);
  EXPECT_EQ(mesh.LightingMode(), Mesh::kNoLighting);
  // Dashes at 0, 480 and 960 inches, one quad each.
  EXPECT_EQ(mesh.TriangleCount(), 6);
  // The bounds hold the band and the path.
  const BoundingBox bounds = stripe.GetBounds();
  // The band is 4 wide and centred on the path, which runs along z = 0.
  EXPECT_NEAR(bounds.min.z, -2.0f, 1e-3f);
  EXPECT_NEAR(bounds.max.z, 2.0f, 1e-3f);
  EXPECT_NEAR(bounds.max.x, 1000.0f, 1e-3f);
}

TEST_F(RoadStripeModelTest, EditsRebuildTheBand) {
  RoadStripe& stripe = MakeStripe(1000);
  // With no gap between dashes the whole path becomes one quad, hence the two triangles below
  // instead of six.
  stripe.SetProp(RoadStripe::kPropSpacing, QStringLiteral("0"));
  ASSERT_NE(stripe.GetModel(), nullptr);
  std::vector<Mesh*> meshes = Meshes(*stripe.GetModel());
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->TriangleCount(), 2);
  stripe.SetProp(RoadStripe::kPropTransp, QStringLiteral("80"));
  // Collected afresh after the edit, since a rebuild may replace the meshes and leave the earlier
  // pointers stale.
  meshes = Meshes(*stripe.GetModel());
  ASSERT_EQ(meshes.size(), 1u);
  // At 80 percent transparency a fifth of 255 remains, which is 51. The expected value is one
  // lower, so this check also pins how the conversion rounds.
  EXPECT_EQ(ColorToArgb(meshes[0]->Material().Colour()) >> 24, 50u);
}

}  // namespace
