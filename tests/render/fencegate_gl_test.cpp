// A board fence with a turn and a gate set into its long run, drawn through
// the hardware device and compared with its golden picture: picket boards
// with gaps between them on two rails, posts at the ends, the corner and
// both sides of the opening, and a framed, braced gate leaf filling the
// opening, scaled down to the fence's post height.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/resource.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/shape.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencegate.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/scenerenderers.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr char kGolden[] = "fence_gate";
const QString kTexture = QStringLiteral("data\\deck_fence\\golden_fence.jpg");

// Pale wood with darker grain running up the boards.
QByteArray WoodPicture() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(196, 160, 112));
  for (int x = 0; x < 16; x += 5)
    for (int y = 0; y < 16; ++y) image.setPixelColor(x, y, QColor(150, 116, 76));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void AddBox(MeshBuilder& builder, const BoundingBox& box, const Matrix4& matrix = Matrix4()) {
  builder.AddBox(box, matrix, 1.0f / 36.0f, true, true, 0.0f);
}

// The part models the fence builder scales from (a board 6 wide and 72
// high, a post 3.5 square and 72 high, a rail 72 long along x), and a gate
// of one leaf 36 wide and 72 high centred on x = 0 and z = 0: two stiles,
// three rails, boards between the stiles and a diagonal brace. Each request
// gets a model of its own, as the model manager hands out instances.
class FenceModels : public ModelSource {
 public:
  FenceModels() : previous_(SetModelSource(this)) {}
  ~FenceModels() override { SetModelSource(previous_); }
  FenceModels(const FenceModels&) = delete;
  FenceModels& operator=(const FenceModels&) = delete;

  Model* GetModel(const QString& path, const QString&, bool) override {
    MeshBuilder builder(false);
    const QString key = path.toLower();
    if (key == QString::fromLatin1(Fence::kPostModel)) {
      AddBox(builder, BoundingBox({-1.75f, 0, -1.75f}, {1.75f, 72, 1.75f}));
    } else if (key == QString::fromLatin1(Fence::kRailModel)) {
      AddBox(builder, BoundingBox({0, -1.75f, -0.75f}, {72, 1.75f, 0.75f}));
    } else if (key == Fence::BoardModelPath(0).toLower()) {
      AddBox(builder, BoundingBox({-3, 0, -0.375f}, {3, 72, 0.375f}));
    } else if (key == QString::fromLatin1(FenceGate::kDefaultModel)) {
      BuildGateLeaf(builder);
    } else {
      return nullptr;
    }
    models_.push_back(std::make_unique<Model>(path + u'|' + QString::number(models_.size())));
    Model& model = *models_.back();
    model.MakeEmpty();
    model.RootPart()->AddBuiltMesh(builder, RenderMaterial(), true);
    return &model;
  }
  ResMgr* GetModelMgr() override { return &named_; }

 private:
  static void BuildGateLeaf(MeshBuilder& builder) {
    // The frame behind, the boards in front of it.
    for (float x : {-18.0f, 16.0f}) AddBox(builder, BoundingBox({x, 0, -1}, {x + 2, 72, 0}));
    for (float y : {4.0f, 34.0f, 64.0f}) AddBox(builder, BoundingBox({-16, y, -1}, {16, y + 4, 0}));
    const int boards = 6;
    const float width = 36.0f / boards;
    for (int i = 0; i < boards; ++i) {
      const float x = -18.0f + i * width;
      AddBox(builder, BoundingBox({x + 0.25f, 1, 0}, {x + width - 0.25f, 71, 0.75f}));
    }
    // The brace from the bottom rail at the hinge side up to the middle
    // rail at the latch side.
    const float rise = 30.0f;
    const float run = 32.0f;
    const float length = std::sqrt(rise * rise + run * run);
    const Matrix4 brace =
        Matrix4::RotationZ(std::atan2(rise, run)) * Matrix4::Translation(-16.0f, 6.0f, 0.0f);
    AddBox(builder, BoundingBox({0, -1.75f, -1}, {length, 1.75f, 0}), brace);
  }

  std::vector<std::unique_ptr<Model>> models_;
  ResMgr named_;
  ModelSource* previous_;
};

// A copy of every mesh of the model under one part of the picture, placed
// with its part's world matrix.
void CopyPlacedMeshes(Model& source, Model& picture, Part& root) {
  std::vector<Part*> pending{source.RootPart()};
  while (!pending.empty()) {
    Part* part = pending.back();
    pending.pop_back();
    for (Part* child : part->Children()) pending.push_back(child);
    Matrix4 world;
    if (part->Meshes().empty() || !source.GetPartWorldMatrix(part, world)) continue;
    auto* copy = new Part(QString(), &picture);
    copy->SetMatrix(world);
    for (const Mesh* mesh : part->Meshes()) copy->AddMesh(mesh->Clone().release());
    root.AddChild(copy);
  }
}

class FenceGateGlTest : public GlDeviceFixture {
 protected:
  // The texture has a name of its own: textures of the program's names may
  // already be cached from tests without a hardware device.
  static void SetUpTestSuite() {
    MakeDevice(
        [] { WriteProgramFile(QStringLiteral("data/deck_fence/golden_fence.jpg"), WoodPicture()); },
        320, 240);
  }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    previousTable_ = ControlTable::SetCurrent(&table_);
    registry_.Register(GetCreatorScene());
    registry_.Register(GetCreatorFence());
    registry_.Register(GetCreatorFenceGate());
    scene_ = static_cast<Scene*>(table_.CreateControl(kClassScene));
    models_ = std::make_unique<FenceModels>();
    InstallMaterialServices();
    RegisterSceneRenderers();
    picture_.MakeEmpty();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (device_->InScene()) device_->EndFrame(nullptr);
    picture_.SetRootPart(new Part(QString(), &picture_));
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UninstallMaterialServices();
    // The fence's part models go back before their source does.
    UnregisterSceneRenderers();
    models_.reset();
  }

  // A picket fence 48 high from (-120, 0) to (72, 0), turning to (72, 120),
  // with the default gate 36 wide set into the middle of its long run.
  void BuildScene() {
    auto* fence = static_cast<Fence*>(table_.CreateControl(kClassFence));
    const std::vector<Point3> points{{-120, 0, 0}, {72, 0, 0}, {72, 0, 120}};
    Shape line;
    line.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), 0), false);
    fence->InitFromShape(line, kClassFence, nullptr);
    const std::pair<int, const char*> values[] = {
        {Fence::kPropPostHeight, "48"},  {Fence::kPropBoardWidth, "3.5"},
        {Fence::kPropBoardHeight, "44"}, {Fence::kPropBoardSpacing, "2.5"},
        {Fence::kPropBoardOffset, "3"},  {Fence::kPropNumRails, "2"},
        {Fence::kPropRailOffset, "8"},   {Fence::kPropBoardStyle, "0"},
    };
    for (const auto& [id, value] : values) fence->SetProp(id, QString::fromLatin1(value));
    fence->SetProp(Fence::kPropTexture, kTexture);
    scene_->AddObject(*fence, true);
    fence->Update();

    auto* gate = static_cast<FenceGate*>(table_.CreateControl(kClassFenceGate));
    gate->Setup(QString::fromLatin1(FenceGate::kDefaultModel), Point3(), 36.0f, 0.0f, false);
    gate->AttachTo(Point3(-24, 0, -6), 0, FenceGate::kNothingFound, nullptr);
    scene_->AddObject(*gate, true);
    scene_->GetObjectList().UpdateAll();
    scene_->GetObjectList().ClearTransientFlags();
    ASSERT_EQ(gate->GetHost(), fence);
    ASSERT_EQ(fence->GetGates().size(), 1u);
    ASSERT_FALSE(fence->NeedsRebuild());
    ASSERT_NE(fence->GetModel(), nullptr);
    ASSERT_NE(gate->GetModel(), nullptr);

    auto* root = new Part(QString(), &picture_);
    CopyPlacedMeshes(*fence->GetModel(), picture_, *root);
    CopyPlacedMeshes(*gate->GetModel(), picture_, *root);
    picture_.SetRootPart(root);
  }

  QImage Draw() {
    GoldenView view;
    view.eye = Point3(-170.0f, 100.0f, -175.0f);
    view.target = Point3(-18.0f, 22.0f, 30.0f);
    view.width = 320;
    view.height = 240;
    return RenderGoldenImage(Device(), picture_, view);
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  Scene* scene_ = nullptr;
  std::unique_ptr<FenceModels> models_;
  Model picture_{QStringLiteral("FenceGate")};
};

TEST_F(FenceGateGlTest, TheFenceWithItsGateLooksAsItsGoldenPicture) {
  BuildScene();
  const QImage picture = Draw();
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

}  // namespace
