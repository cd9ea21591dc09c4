// The guardrail's model as the rendering layer builds it: post, bolt and
// rail meshes, the material each binds when drawn, and the walkthrough
// copy taking both materials by part.


#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectmaterial.h"
#include "geometry/curve.h"
#include "objects/paving/guardrail.h"
#include "objects/paving/guardrailbody.h"
#include "render/bodies/bodymakers.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Records which object material each draw binds and each copy maps.
class BindingRecorder : public MaterialServices {
 public:
  Resource* GetTexture(const QString&) override { return nullptr; }
  Resource* GetMaterialTexture(Resource*, int) override { return nullptr; }
  Resource* GetStockBumpTexture() override { return nullptr; }
  float TextureWorldWidth(Resource*) override { return 36.0f; }
  float TextureWorldHeight(Resource*) override { return 36.0f; }
  bool IsBumpMappingOn() override { return false; }
  bool IsAdvancedLightingOn() override { return false; }
  float SpecularForQuality(int) override { return 0.0f; }
  // Keeps only the material's address, so a test can tell which of the rail's own materials was
  // bound by comparing pointers.
  void BindMaterial(ObjectMaterial& material, ShaderState&, const RenderMaterial&) override {
    bound.push_back(&material);
  }
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  // Notes the material and the part number in call order; the copy test compares the whole list,
  // so a missing, extra or swapped call shows up.
  void MapModel(ObjectMaterial& material, Model&, int type) override {
    mapped.emplace_back(&material, type);
  }

  std::vector<const ObjectMaterial*> bound;
  std::vector<std::pair<const ObjectMaterial*, int>> mapped;
};

// Installs itself as the model source for as long as it lives and puts the earlier source back
// when destroyed.
class ModelManager : public ModelSource {
 public:
  ModelManager() : previous_(SetModelSource(this)) {}
  ~ModelManager() override { SetModelSource(previous_); }
  Model* GetModel(const QString&, const QString&, bool) override { return nullptr; }
  ResMgr* GetModelMgr() override { return &models; }

  ResMgr models;

 private:
  // Declared after models, so models is already built when the initialiser of this member installs
  // the manager.
  ModelSource* previous_;
};

// Swaps in its own body maker, control table and material services, keeping what each setter
// returns so that TearDown can put it back.
class GuardrailModelTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMaker<GuardrailBodyMaker>(nullptr);
    RegisterBodyMaker<GuardrailBodyMaker>();
    registry_.Register(GetCreatorGuardrail());
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousServices_ = SetMaterialServices(&recorder_);
    // The profile is shared state, filled here before any test builds a rail and emptied again in
    // TearDown.
    MakeGuardrailProfile({{3, 0, -6}, {0, 0, 0}, {3, 0, 6}}, SharedGuardrailProfile());
  }
  void TearDown() override {
    // The controls go first, while the recorder, the table and the body maker they were built with
    // are still installed.
    table_.DestroyAll();
    SharedGuardrailProfile().Clear();
    SetMaterialServices(previousServices_);
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<GuardrailBodyMaker>();
    SetMaker<GuardrailBodyMaker>(previous_);
  }

  // Builds an L of two 150-unit runs with its corner at (150, 0, 0), one point type for each
  // point. The table owns the rail, so the reference holds only until DestroyAll.
  Guardrail& MakeRail() {
    auto& rail = *static_cast<Guardrail*>(table_.CreateControl(kClassGuardrail));
    rail.InitFromPoints({{0, 0, 0}, {150, 0, 0}, {150, 0, 150}},
                        {kPointLine, kPointLine, kPointLine}, Guardrail::ClassPropList());
    return rail;
  }

  static std::vector<Mesh*> Meshes(Model& model) {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    return meshes;
  }

  FakeApp app_;
  ModelManager manager_;
  BindingRecorder recorder_;
  CreatorRegistry registry_;
  // Built from registry_, so it has to stay declared after it.
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  GuardrailBodyMaker* previous_ = nullptr;
  MaterialServices* previousServices_ = nullptr;
};

TEST_F(GuardrailModelTest, PostsAndRailBindTheirOwnMaterialsAndTheBoltsNeither) {
  Guardrail& rail = MakeRail();
  ASSERT_NE(rail.GetModel(), nullptr);
  std::vector<int> parts;
  for (Mesh* mesh : Meshes(*rail.GetModel())) {
    const int part = mesh->Material().RenderClass();
    parts.push_back(part);
    // Emptied for each mesh, so that the count below covers this mesh's bindings alone.
    recorder_.bound.clear();
    ShaderState state;
    // Resolving the state is the step that reaches BindMaterial on the recorder for posts and
    // rails.
    mesh->Material().ResolveState(state);
    SCOPED_TRACE(part);
    if (part == GuardrailBodyMaker::kPostPart) {
      ASSERT_EQ(recorder_.bound.size(), 1u);
      EXPECT_EQ(recorder_.bound[0], &rail.GetPostMaterial());
    } else if (part == GuardrailBodyMaker::kRailPart) {
      ASSERT_EQ(recorder_.bound.size(), 1u);
      EXPECT_EQ(recorder_.bound[0], &rail.GetRailMaterial());
    } else {
      // The bolts are plain grey metal.
      EXPECT_TRUE(recorder_.bound.empty());
    }
  }
  // Meshes may share a part number, and unique drops only neighbouring repeats, hence the sort: 0,
  // 2, 0 would become 0, 2. The expected list must therefore be in ascending order.
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  EXPECT_EQ(parts, (std::vector<int>{0, GuardrailBodyMaker::kPostPart,
                                     GuardrailBodyMaker::kRailPart}));
  // The box is the model's: below the ground to the post tops.
  EXPECT_NEAR(rail.GetBounds().max.y, Guardrail::kDefaultHeight, 0.01f);
  EXPECT_NEAR(rail.GetBounds().min.y, -8.0f, 0.01f);
}

TEST_F(GuardrailModelTest, TheWalkthroughCopyTakesBothMaterialsByPart) {
  Guardrail& rail = MakeRail();
  // The frame time is static to ResMgr, so the old value is kept and put back at the end.
  const uint32_t frameTime = ResMgr::CurrentFrameTime();
  ResMgr::SetCurrentFrameTime(7);
  std::vector<Resource*> list;
  rail.CollectResources(list);
  ASSERT_EQ(list.size(), 1u);
  // The collected resource is a separate copy, not the model the rail itself holds.
  EXPECT_NE(list[0], rail.GetModel());
  using Mapping = std::pair<const ObjectMaterial*, int>;
  EXPECT_EQ(recorder_.mapped,
            (std::vector<Mapping>{{&rail.GetPostMaterial(), GuardrailBodyMaker::kPostPart},
                                  {&rail.GetRailMaterial(), GuardrailBodyMaker::kRailPart}}));
  ResMgr::SetCurrentFrameTime(frameTime);
  table_.DestroyAll();
}

}  // namespace
