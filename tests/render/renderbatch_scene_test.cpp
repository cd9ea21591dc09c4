// The render batch in a scene object list on the recording device: objects
// whose geometry the batch took over are drawn by the batch and not again
// by themselves while the walkthrough runs, objects that could not hand
// their geometry over draw themselves, and the walkthrough's end, a later
// build and the software renderer leave every object drawing itself.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/renderbatch.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/batchgeometry.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"
#include "support/walkthroughscene.h"

namespace {

// A fan of `count` vertices inside a 2-inch box at the origin.
std::unique_ptr<Mesh> MakeMesh(int count, int kind) {
  std::vector<Vertex> vertices;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    vertices.push_back(Vertex{t * 2 - 1, t, 1 - t * 2, 0, 1, 0, t, t});
  }
  std::vector<uint16_t> indices;
  for (int i = 1; i + 1 < count; ++i) {
    indices.insert(indices.end(), {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
  }
  RenderMaterial material;
  material.SetShaderKind(kind, false);
  return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, count,
                                static_cast<int>(indices.size()), material, nullptr);
}

// How a placed thing hands its model to the batch.
enum class Handing { kModel, kBillboard };

// A placed library model: its own model (one part with one mesh) placed by
// the root matrix, drawn by itself (counted) unless the batch took it over.
class Placed : public Object {
 public:
  static constexpr int kClassId = kClassAccessory;
  Placed(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return model->GetBounds(false); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void Draw(RenderContext*) override { ++draws; }
  void AddToRenderBatch(RenderBatch& batch) override {
    if (handing == Handing::kBillboard) {
      batch.AddBillboard(*model);
    } else {
      batch.AddModel(*model);
    }
  }

  // Builds the model: `vertices` vertices (4 make a picture quad) of the
  // kind, at the position.
  void Build(const Point3& at, int vertices, int kind, Handing how) {
    handing = how;
    model = std::make_unique<Model>(QStringLiteral("placed"));
    model->MakeEmpty();
    auto* root = new Part(QStringLiteral("root"), model.get());
    root->SetMatrix(Matrix4::Translation(at.x, at.y, at.z));
    auto* part = new Part(QStringLiteral("body"), model.get());
    part->AddMesh(MakeMesh(vertices, kind).release());
    root->AddChild(part);
    model->SetRootPart(root);
  }
  Mesh& TheMesh() { return *model->RootPart()->Children()[0]->Meshes()[0]; }

  std::unique_ptr<Model> model;
  Handing handing = Handing::kModel;
  int draws = 0;
};

class RenderBatchSceneTest : public testing::Test {
 protected:
  RenderBatchSceneTest() : table(registry) {
    registry.Register(GetCreatorRenderBatch());
    registry.Register(&placedCreator);
    previousDevice_ = SetDevice(&device);
    previousTable_ = ControlTable::SetCurrent(&table);
    RegisterBodyMaker<RenderBatchMaker>();
    batch = static_cast<RenderBatch*>(table.CreateControl(kClassRenderBatch));
    list.Insert(batch);
    MakeLookAtMatrix(view_, Point3(0, 60, -600), Point3(0, 0, 0), Point3(0, 1, 0));
    MakePerspectiveMatrix(projection_, 1.0f, 1.0f, 1.0f, 100000.0f);
  }
  ~RenderBatchSceneTest() override {
    list.DeleteAll();
    UnregisterBodyMaker<RenderBatchMaker>();
    ControlTable::SetCurrent(previousTable_);
    SetDevice(previousDevice_);
  }

  Placed* Add(const Point3& at, int vertices = 12, int kind = 0, Handing how = Handing::kModel) {
    auto* placed = static_cast<Placed*>(table.CreateControl(kClassAccessory));
    placed->Build(at, vertices, kind, how);
    list.Insert(placed);
    return placed;
  }

  // One frame of the walkthrough: the list draws, then the deferred
  // entries. Returns the device's triangle draws.
  std::vector<DeviceCall> DrawFrame() {
    RenderContext context(view_, projection_);
    device.ClearCalls();
    list.DrawAll(&context);
    context.FlushDeferred();
    return device.CallsNamed("DrawIndexedList");
  }

  FakeApp app;
  NullDevice device;
  CreatorRegistry registry;
  ClassCreator<Placed> placedCreator;
  ControlTable table;
  WalkthroughScene scene;
  SceneObjectList& list = scene.list;
  RenderBatch* batch = nullptr;

 private:
  Matrix4 view_;
  Matrix4 projection_;
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
};

TEST_F(RenderBatchSceneTest, ObjectsTakenOverAreDrawnByTheBatchAndNotAgain) {
  // Two alike models (merged into one draw), a picture card as a
  // billboard, a hidden one, and one whose light maps are not ready.
  Placed* first = Add(Point3(0, 0, 0));
  Placed* second = Add(Point3(40, 0, 0));
  Placed* card = Add(Point3(-40, 0, 0), 4, 23, Handing::kBillboard);
  Placed* hidden = Add(Point3(0, 0, 40));
  hidden->SetLayer(WalkthroughScene::kHiddenLayer);
  Placed* unready = Add(Point3(0, 0, -40));
  unready->TheMesh().SetSkinWeights(std::vector<SkinWeight>(12));
  list.UpdateVisibilityAll();

  list.LivewalkReadyAll();
  for (Placed* taken : {first, second, card})
    EXPECT_TRUE(taken->HasFlags(kObjectNoWalkthroughDraw));
  for (Placed* kept : {hidden, unready}) EXPECT_FALSE(kept->HasFlags(kObjectNoWalkthroughDraw));

  scene.walkthrough = true;
  const std::vector<DeviceCall> draws = DrawFrame();
  EXPECT_EQ(first->draws + second->draws + card->draws, 0);
  EXPECT_EQ(hidden->draws, 0);
  EXPECT_EQ(unready->draws, 1);
  // The merged pair in world space, and the billboard mesh.
  ASSERT_EQ(draws.size(), 2u);
  for (const DeviceCall& call : draws) EXPECT_EQ(call.matrix, Matrix4());
  EXPECT_EQ(draws[0].ints[2] + draws[1].ints[2], 24 + 4);

  // The end of the walkthrough: every object draws itself again.
  list.LivewalkEndAll();
  for (Placed* placed : {first, second, card, hidden, unready}) {
    EXPECT_FALSE(placed->HasFlags(kObjectNoWalkthroughDraw));
  }
  scene.walkthrough = false;
  EXPECT_TRUE(DrawFrame().empty());
  EXPECT_EQ(first->draws + second->draws + card->draws + unready->draws, 5);
}

TEST_F(RenderBatchSceneTest, ALaterBuildGivesBackObjectsItNoLongerTakes) {
  Placed* placed = Add(Point3(0, 0, 0));
  list.UpdateVisibilityAll();
  list.LivewalkReadyAll();
  ASSERT_TRUE(placed->HasFlags(kObjectNoWalkthroughDraw));

  // Hidden at the next start: not batched, and once shown again during the
  // walk it draws itself instead of vanishing.
  placed->SetLayer(WalkthroughScene::kHiddenLayer);
  list.UpdateVisibilityAll();
  list.LivewalkReadyAll();
  EXPECT_FALSE(placed->HasFlags(kObjectNoWalkthroughDraw));
  placed->SetLayer(0);
  scene.walkthrough = true;
  EXPECT_TRUE(DrawFrame().empty());
  EXPECT_EQ(placed->draws, 1);
}

TEST_F(RenderBatchSceneTest, TheSoftwareRendererDrawsEveryObjectOneByOne) {
  device.SetLowEnd(true);
  std::vector<Placed*> placed = {Add(Point3(0, 0, 0)), Add(Point3(40, 0, 0)),
                                 Add(Point3(-40, 0, 0), 4, 23, Handing::kBillboard)};
  list.UpdateVisibilityAll();
  list.LivewalkReadyAll();
  EXPECT_FALSE(batch->IsBuilt());
  scene.walkthrough = true;
  EXPECT_TRUE(DrawFrame().empty());
  for (Placed* p : placed) {
    EXPECT_FALSE(p->HasFlags(kObjectNoWalkthroughDraw));
    EXPECT_EQ(p->draws, 1);
  }
}

}  // namespace
