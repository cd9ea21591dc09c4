// The panel fence's models as the rendering layer builds them from a panel
// model: the panel measured and fitted, one part per panel with copies of
// the panel's meshes, the last panel cut with its end post moved back, one
// post at each joint, post feet stretched to the ground, the pick shape
// raised by the elevation, and part materials reaching every copy and the
// design file.


#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/meshstorage.h"
#include "objects/buildings/panelfence.h"
#include "objects/buildings/panelfencebody.h"
#include "render/bodies/accessorymodel_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/materialoverrides.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

const QString kPanel = QStringLiteral("data\\panelfence\\Fence01.qvm");

RenderMaterial Textured(const char* texture) {
  return RenderMaterial(Color4(1, 1, 1, 1), QString::fromLatin1(texture), 0, 0, true);
}

// A closed box mesh from low to high.
Mesh* BoxMesh(const Point3& low, const Point3& high, const RenderMaterial& material) {
  MeshBuilder builder(false);
  builder.AddBox(BoundingBox(low, high), Matrix4(), 1.0f / 36.0f, true, true, 0.0f);
  return builder.MakeMesh(material, true).release();
}

// A panel 96 wide between the centres of its two 4-inch posts, 50 tall.
void BuildPanel(Model& model) {
  model.MakeEmpty();
  Part* root = model.RootPart();
  auto* start = new Part(QStringLiteral("post_a"), &model);
  start->AddMesh(BoxMesh(Point3(-2, 0, -2), Point3(2, 50, 2), Textured("data\\post.jpg")));
  root->AddChild(start);
  auto* end = new Part(QStringLiteral("post_b"), &model);
  end->AddMesh(BoxMesh(Point3(94, 0, -2), Point3(98, 50, 2), Textured("data\\post.jpg")));
  root->AddChild(end);
  auto* infill = new Part(QStringLiteral("panel"), &model);
  infill->AddMesh(BoxMesh(Point3(2, 4, -1), Point3(94, 46, 1), Textured("data\\boards.jpg")));
  root->AddChild(infill);
}

// The application's model cache: a new instance of the panel per call.
class CachedModels : public ModelSource {
 public:
  CachedModels() : panel_(kPanel) {
    BuildPanel(panel_);
    previous_ = SetModelSource(this);
  }
  ~CachedModels() override { SetModelSource(previous_); }
  CachedModels(const CachedModels&) = delete;
  CachedModels& operator=(const CachedModels&) = delete;

  Model* GetModel(const QString& path, const QString&, bool) override {
    if (path.compare(kPanel, Qt::CaseInsensitive) != 0) return nullptr;
    instances_.push_back(std::make_unique<Model>(path + u'|' + QString::number(++count_)));
    instances_.back()->CloneFrom(panel_);
    return instances_.back().get();
  }

 private:
  Model panel_;
  int count_ = 0;
  std::vector<std::unique_ptr<Model>> instances_;
  ModelSource* previous_ = nullptr;
};

class SlopedGround : public SurfaceHeightSource {
 public:
  SlopedGround() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
  ~SlopedGround() override { SetSurfaceHeightSource(previous_); }
  float SurfaceHeight(const Point3& p, int) const override { return p.x * slope; }
  float slope = 0.0f;

 private:
  const SurfaceHeightSource* previous_;
};

BoundingBox VertexBounds(const Mesh& mesh) {
  BoundingBox box;
  box.Clear();
  for (const Vertex& v : mesh.Vertices()->Items()) box.Extend(Point3(v.x, v.y, v.z));
  return box;
}

// The panel parts of a built fence model, in order.
std::vector<Part*> PanelParts(Model& fence) {
  Part* root = fence.RootPart();
  if (!root || root->Children().empty()) return {};
  return root->Children()[0]->Children();
}

// The post meshes of a panel part: those no wider than the posts and
// taller than 20 inches (the infill is wider).
int PostCount(const Part& part, float postWidth = 2.0f) {
  int posts = 0;
  for (const Mesh* mesh : part.Meshes()) {
    const Point3 size = VertexBounds(*mesh).Size();
    if (size.x <= postWidth + 0.01f && size.y > 20) ++posts;
  }
  return posts;
}

class PanelFenceBodyTest : public testing::Test {
 protected:
  PanelFenceBodyTest() {
    RegisterBodyMaker<AccessoryModelMaker>();
    RegisterBodyMaker<PanelFenceBodyMaker>();
  }
  ~PanelFenceBodyTest() override {
    UnregisterBodyMaker<PanelFenceBodyMaker>();
    UnregisterBodyMaker<AccessoryModelMaker>();
  }

  std::unique_ptr<PanelFence> MakeLine(const std::vector<Point3>& points) {
    auto fence = std::make_unique<PanelFence>(++nextId_, 1);
    fence->InitFromPoints(points, PanelFence::ClassPropList());
    return fence;
  }

  FakeApp app;
  StubObjectScene scene;
  CachedModels cache;
  SlopedGround ground;
  int nextId_ = 10;
};

TEST_F(PanelFenceBodyTest, TheModelIsMeasuredByItsPostsAndTakenAtItsOwnSize) {
  auto fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  EXPECT_FLOAT_EQ(fence->GetNativeWidth(), 96.0f);
  EXPECT_FLOAT_EQ(fence->GetNativeHeight(), 50.0f);
  EXPECT_FLOAT_EQ(fence->GetWidth(), 96.0f);
  EXPECT_FLOAT_EQ(fence->GetHeight(), 50.0f);
  EXPECT_NEAR(fence->GetPostWidth(), 4.0f, 0.01f);
  ASSERT_NE(fence->GetModel(), nullptr);
  const std::vector<Part*> panels = PanelParts(*fence->GetModel());
  ASSERT_EQ(panels.size(), 2u);
  // The first panel's start post is centred on the line's start.
  const BoundingBox first = VertexBounds(*panels[0]->Meshes()[0]);
  EXPECT_NEAR(first.min.x, -2.0f, 0.01f);
  EXPECT_NEAR(first.max.x, 2.0f, 0.01f);
  EXPECT_TRUE(fence->GetBounds().IsValid());
  EXPECT_NEAR(fence->GetBounds().max.x, 194.0f, 0.01f);
}

TEST_F(PanelFenceBodyTest, TheLastPanelIsCutAndEachJointHasOnePost) {
  auto fence = MakeLine({{0, 0, 0}, {100, 0, 0}});
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("48"));
  EXPECT_NEAR(fence->GetPostWidth(), 2.0f, 0.01f);
  const std::vector<Part*> panels = PanelParts(*fence->GetModel());
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(PostCount(*panels[0]), 1);
  EXPECT_EQ(PostCount(*panels[1]), 1);
  EXPECT_EQ(PostCount(*panels[2]), 2);
  // The cut panel: its infill ends at the line's end, its end post stands
  // there.
  BoundingBox last;
  last.Clear();
  for (const Mesh* mesh : panels[2]->Meshes()) {
    const BoundingBox box = VertexBounds(*mesh);
    last.Extend(box.min);
    last.Extend(box.max);
  }
  EXPECT_NEAR(last.max.x, 101.0f, 0.01f);
  EXPECT_NEAR(last.min.x, 95.0f, 0.01f);
  for (const Mesh* mesh : panels[2]->Meshes()) {
    const BoundingBox box = VertexBounds(*mesh);
    if (box.Size().x > 2.01f) EXPECT_LE(box.max.x, 100.01f) << "the infill is cut";
  }
}

TEST_F(PanelFenceBodyTest, PanelsStepUpTheSlopeWithPostsDownToTheGround) {
  ground.slope = 0.1f;
  auto fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  const std::vector<Part*> panels = PanelParts(*fence->GetModel());
  ASSERT_EQ(panels.size(), 2u);
  // The higher panel stands at 19.2; its start post (the joint's post)
  // reaches the ground at the joint, 9.6.
  ASSERT_EQ(PostCount(*panels[1], 4.0f), 2);
  const BoundingBox post = VertexBounds(*panels[1]->Meshes()[0]);
  EXPECT_NEAR(post.min.y, 9.6f, 0.01f);
  EXPECT_NEAR(post.max.y, 19.2f + 50.0f, 0.01f);
  // The lower panel's end post is left out.
  EXPECT_EQ(PostCount(*panels[0], 4.0f), 1);
}

TEST_F(PanelFenceBodyTest, ThePickShapeAndTheFenceFloatAtTheElevation) {
  auto fence = MakeLine({{0, 0, 0}, {96, 0, 0}});
  fence->SetProp(PanelFence::kPropElevation, QStringLiteral("10"));
  fence->Update();
  Model* model = fence->GetModel();
  ASSERT_NE(model, nullptr);
  ASSERT_FALSE(model->RootPart()->Children().empty());
  EXPECT_FLOAT_EQ(model->RootPart()->Children()[0]->GetMatrix().GetTranslation().y, 10.0f);
  EXPECT_NEAR(fence->GetBounds().max.y, 60.0f, 0.01f);
}

TEST_F(PanelFenceBodyTest, PartMaterialsReachEveryCopyAndTheDesignFile) {
  auto fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  MaterialOverrides list;
  fence->GetPartMaterials(list);
  ASSERT_EQ(list.Count(), 3);
  MaterialOverrides edited = list;
  edited.EditEntries()[2].texture = QStringLiteral("data\\cedar.jpg");
  fence->SetPartMaterials(edited);
  ASSERT_TRUE(fence->HasPartMaterials());
  int cedar = 0;
  for (Part* panel : PanelParts(*fence->GetModel()))
    for (const Mesh* mesh : panel->Meshes())
      if (mesh->Material().TextureName() == QStringLiteral("data\\cedar.jpg")) ++cedar;
  EXPECT_EQ(cedar, 2) << "one infill per panel";

  const QStringList lines = SavedLines(*fence);
  EXPECT_TRUE(lines.contains(QStringLiteral("CustMats=1")));
  PanelFence copy(99, 1);
  LoadLines(copy, lines);
  EXPECT_TRUE(copy.HasPartMaterials());
  EXPECT_EQ(SavedLines(copy), lines);

  // A model picked again in the panel comes at its own size.
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("48"));
  fence->SetProp(PanelFence::kPropModel, kPanel);
  EXPECT_FLOAT_EQ(fence->GetWidth(), 96.0f);
}

TEST_F(PanelFenceBodyTest, AModelChangeIsUndoneWithItsSizesAndOverrides) {
  auto fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  fence->SetProp(PanelFence::kPropWidth, QStringLiteral("60"));
  fence->SetProp(PanelFence::kPropHeight, QStringLiteral("40"));
  // What the undo of a model change gives back: the earlier value.
  QString before;
  BlobList blocks;
  fence->GetProp(PanelFence::kPropModel, before, &blocks);
  fence->SetProp(PanelFence::kPropModel, kPanel);
  EXPECT_FLOAT_EQ(fence->GetWidth(), 96.0f);
  fence->SetProp(PanelFence::kPropModel, before, &blocks);
  EXPECT_FLOAT_EQ(fence->GetWidth(), 60.0f);
  EXPECT_FLOAT_EQ(fence->GetHeight(), 40.0f);
}

}  // namespace
