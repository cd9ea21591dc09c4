// The board fence's models as the rendering layer builds them: one mesh of
// posts, rails and boards per bay, made of the part models placed as the
// layout says and raised by the elevation, the fence's texture on them,
// and the simplified pick model along the post tops.

#include "render/bodies/fence_maker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencebody.h"
#include "render/bodies/bodymakers.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// Part models as boxes of the sizes the fence builder scales from.
class PartModels : public ModelSource {
 public:
  PartModels() : previous_(SetModelSource(this)) {
    Add(Fence::BoardModelPath(0), BoundingBox({-3, 0, -0.375f}, {3, 72, 0.375f}));
    Add(Fence::BoardModelPath(2), BoundingBox({-3, 0, -0.375f}, {3, 72, 0.375f}));
    Add(QString::fromLatin1(Fence::kPostModel),
        BoundingBox({-1.75f, 0, -1.75f}, {1.75f, 72, 1.75f}));
    Add(QString::fromLatin1(Fence::kRailModel),
        BoundingBox({0, -1.75f, -0.75f}, {72, 1.75f, 0.75f}));
  }
  ~PartModels() override { SetModelSource(previous_); }

  Model* GetModel(const QString& path, const QString&, bool) override {
    ++requests;
    auto found = models_.find(path.toLower());
    return found == models_.end() ? nullptr : found->second.get();
  }
  ResMgr* GetModelMgr() override { return &named; }

  ResMgr named;
  int requests = 0;

 private:
  void Add(const QString& path, const BoundingBox& box) {
    auto model = std::make_unique<Model>(path);
    model->MakeEmpty();
    MeshBuilder builder(false);
    builder.AddBox(box, Matrix4(), 1.0f / 36.0f, true, true, 0.0f);
    model->RootPart()->AddBuiltMesh(builder, RenderMaterial(), true);
    models_[path.toLower()] = std::move(model);
  }

  std::map<QString, std::unique_ptr<Model>> models_;
  ModelSource* previous_;
};

constexpr size_t kBoxTriangles = 12;

size_t Triangles(const Mesh& mesh) { return mesh.IndexCount() / 3; }

class FenceModelTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMaker<FenceBodyMaker>(nullptr);
    RegisterBodyMaker<FenceBodyMaker>();
    registry_.Register(GetCreatorFence());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<FenceBodyMaker>();
    SetMaker<FenceBodyMaker>(previous_);
  }

  // A fence with the class's values, its style not read.
  Fence& MakeFence(const std::vector<Point3>& points) {
    auto& fence = *static_cast<Fence*>(table_.CreateControl(kClassFence));
    Shape line;
    line.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), 0), false);
    fence.InitFromShape(line, kClassFence, nullptr);
    return fence;
  }

  FakeApp app_;
  PartModels parts_;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  FenceBodyMaker* previous_ = nullptr;
};

TEST_F(FenceModelTest, EachBayIsOneMeshOfItsPlacedParts) {
  Fence& fence = MakeFence({{0, 0, 0}, {192, 0, 0}, {192, 0, 100}});
  fence.SetProp(Fence::kPropElevation, QStringLiteral("10"));
  fence.SetProp(Fence::kPropTexture, QStringLiteral("data\\deck_fence\\wood12.jpg"));
  fence.Update();
  Model* model = fence.GetModel();
  ASSERT_NE(model, nullptr);
  Part* root = model->RootPart();
  ASSERT_EQ(root->Children().size(), 1u);
  const Part* bays = root->Children()[0];
  EXPECT_FLOAT_EQ(bays->GetMatrix().GetTranslation().y, 10.0f);
  const FenceLayout& layout = fence.GetLayout();
  ASSERT_EQ(bays->Meshes().size(), layout.parts.size());
  for (size_t i = 0; i < layout.parts.size(); ++i) {
    const FenceSpanParts& parts = layout.parts[i];
    const size_t pieces = parts.posts.size() + parts.rails.size() + parts.boards.size();
    EXPECT_EQ(Triangles(*bays->Meshes()[i]), pieces * kBoxTriangles) << "bay " << i;
    const Texture* texture = bays->Meshes()[i]->Material().GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetName().contains(QStringLiteral("wood12.jpg"), Qt::CaseInsensitive));
  }
  // The model's box is the layout's, raised by the elevation.
  const BoundingBox box = model->GetBounds(true);
  EXPECT_NEAR(box.max.y, 82.0f, 0.01f);
  EXPECT_NEAR(box.min.y, 10.0f, 0.01f);

  // A rebuild replaces the parts: one rail less in every bay.
  fence.SetProp(Fence::kPropNumRails, QStringLiteral("1"));
  fence.Update();
  size_t rails = 0;
  for (const FenceSpanParts& parts : fence.GetLayout().parts) rails += parts.rails.size();
  EXPECT_EQ(rails, fence.GetLayout().parts.size());
  // The part models were loaded once.
  EXPECT_EQ(parts_.requests, 3);
}

// The model manager deletes its models whatever their use count when the
// application shuts down, so the held part models must be let go of first;
// the fences' own models keep their meshes, and the next build loads the
// parts again.
TEST_F(FenceModelTest, ReleasedPartModelsAreNoLongerHeld) {
  Fence& fence = MakeFence({{0, 0, 0}, {192, 0, 0}});
  fence.Update();
  ASSERT_NE(fence.GetModel(), nullptr);
  Model* post = parts_.GetModel(QString::fromLatin1(Fence::kPostModel), QString(), false);
  Model* rail = parts_.GetModel(QString::fromLatin1(Fence::kRailModel), QString(), false);
  ASSERT_NE(post, nullptr);
  ASSERT_NE(rail, nullptr);
  EXPECT_GT(post->GetUseCount(), 0);
  EXPECT_GT(rail->GetUseCount(), 0);

  ReleaseFenceParts();
  EXPECT_EQ(post->GetUseCount(), 0);
  EXPECT_EQ(rail->GetUseCount(), 0);
  std::vector<Mesh*> meshes;
  fence.GetModel()->CollectMeshes(meshes);
  ASSERT_FALSE(meshes.empty());
  EXPECT_GT(Triangles(*meshes[0]), 0u);

  const int requests = parts_.requests;
  fence.SetProp(Fence::kPropNumRails, QStringLiteral("1"));
  fence.Update();
  EXPECT_GT(parts_.requests, requests);
  EXPECT_GT(post->GetUseCount(), 0);
}

// The maker builds fence after fence with one builder: each fence's bays
// hold its own parts only, and a fence built again after another comes out
// as it did before, vertex for vertex.
TEST_F(FenceModelTest, FencesBuiltInTurnHoldOnlyTheirOwnParts) {
  Fence& longer = MakeFence({{0, 0, 0}, {384, 0, 0}, {384, 0, 200}});
  Fence& shorter = MakeFence({{0, 0, 500}, {96, 0, 500}});
  const auto bays = [](Fence& fence) {
    fence.SetMatrix(fence.GetMatrix());  // builds the fence again
    std::vector<std::vector<Vertex>> meshes;
    if (!fence.GetModel()) return meshes;
    const Part* root = fence.GetModel()->RootPart();
    if (root->Children().empty()) return meshes;
    for (const Mesh* mesh : root->Children()[0]->Meshes()) {
      const Vertex* data = mesh->Vertices()->Data();
      meshes.emplace_back(data, data + mesh->VertexCount());
    }
    return meshes;
  };
  const std::vector<std::vector<Vertex>> first = bays(longer);
  for (Fence* fence : {&shorter, &longer}) {
    SCOPED_TRACE(fence == &longer ? "built again" : "the other fence");
    const std::vector<std::vector<Vertex>> built = bays(*fence);
    const FenceLayout& layout = fence->GetLayout();
    ASSERT_EQ(built.size(), layout.parts.size());
    for (size_t i = 0; i < built.size(); ++i) {
      const FenceSpanParts& parts = layout.parts[i];
      const size_t pieces = parts.posts.size() + parts.rails.size() + parts.boards.size();
      EXPECT_EQ(built[i].size(), pieces * 24) << "bay " << i;  // a box: 24 vertices
    }
    if (fence != &longer) continue;
    ASSERT_EQ(built.size(), first.size());
    for (size_t i = 0; i < built.size(); ++i)
      EXPECT_EQ(std::memcmp(built[i].data(), first[i].data(), built[i].size() * sizeof(Vertex)), 0)
          << "bay " << i;
  }
}

TEST_F(FenceModelTest, ThePickModelFollowsThePostTops) {
  Fence& fence = MakeFence({{0, 0, 0}, {192, 0, 0}});
  fence.SetProp(Fence::kPropPostHeight, QStringLiteral("48"));
  fence.Update();
  ASSERT_NE(fence.GetModel(), nullptr);
  // Both faces and the top strip of each of the two bays.
  std::vector<Mesh*> meshes;
  auto* pick = static_cast<Model*>(parts_.named.Find(fence.GetPickModelName()));
  ASSERT_NE(pick, nullptr);
  pick->CollectMeshes(meshes);
  size_t triangles = 0;
  for (Mesh* mesh : meshes) triangles += Triangles(*mesh);
  EXPECT_EQ(triangles, 12u);
  EXPECT_NEAR(pick->GetBounds(true).max.y, 48.0f, 0.01f);
}

}  // namespace

namespace {

TEST_F(FenceModelTest, BoardStylesOutsideTheListGiveTheSquareBoard) {
  Model* square = parts_.GetModel(Fence::BoardModelPath(0), QString(), false);
  Model* dogEar = parts_.GetModel(Fence::BoardModelPath(2), QString(), false);
  EXPECT_EQ(GetFenceBoardModel(0), square);
  EXPECT_EQ(GetFenceBoardModel(2), dogEar);
  EXPECT_EQ(GetFenceBoardModel(7), square);
  EXPECT_EQ(GetFenceBoardModel(-1), square);
  // A style whose file gives no model has none.
  EXPECT_EQ(GetFenceBoardModel(3), nullptr);
}

}  // namespace
