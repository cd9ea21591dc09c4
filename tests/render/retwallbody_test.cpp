// The retaining wall's body as the rendering layer builds it: the swept
// model with its cap and wall parts, the plan fill, the materials the parts
// bind and picking of the model.


#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectmaterial.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/retwallbody.h"
#include "render/bodies/bodymakers.h"
#include "render/fillmesh.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/scenerenderers.h"
#include "support/fakeapp.h"
#include "support/glfixture.h"

namespace {

// Records which object material each draw binds.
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
  void BindMaterial(ObjectMaterial& material, ShaderState&, const RenderMaterial&) override {
    bound.push_back(&material);
  }
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  void MapModel(ObjectMaterial& material, Model& model, int type) override {
    mapped.push_back({&material, &model, type});
  }

  struct Mapping {
    const ObjectMaterial* material;
    const Model* model;
    int type;
  };
  std::vector<const ObjectMaterial*> bound;
  std::vector<Mapping> mapped;
};

// The application's model manager as the rendering layer reaches it.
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

const std::vector<Point3> kStraight = {Point3(0, 0, 0), Point3(200, 0, 0)};
const std::vector<Point3> kEll = {Point3(0, 0, 0), Point3(200, 0, 0), Point3(200, 0, 150)};

class RetWallModelTest : public testing::Test {
 protected:
  // The walls live in a control table of their own, through which their
  // meshes' materials find them.
  void SetUp() override {
    previous_ = SetMaker<RetWallBodyMaker>(nullptr);
    RegisterBodyMaker<RetWallBodyMaker>();
    registry_.Register(GetCreatorRetWall());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<RetWallBodyMaker>();
    SetMaker<RetWallBodyMaker>(previous_);
  }

  RetWall& MakeWall(const std::vector<Point3>& points, bool closed, uint32_t capKind,
                    bool stepped = false, const std::vector<float>& heights = {}) {
    RetWall& wall = *static_cast<RetWall*>(table_.CreateControl(kClassRetWall));
    RetWallSettings settings;
    settings.copingType = capKind;
    settings.copingHeight = 2.0f;
    settings.stepped = stepped;
    wall.InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed,
                        settings);
    if (!heights.empty()) {
      Curve& curve = *wall.GetShape()->curves[0];
      for (size_t i = 0; i < heights.size(); ++i)
        curve.points[i].params[RetWall::kParamHeight] = heights[i];
      wall.Rebuild(true);
    }
    return wall;
  }

  static std::vector<Mesh*> Meshes(RetWall& wall) {
    std::vector<Mesh*> meshes;
    if (Model* model = wall.GetModel()) model->CollectMeshes(meshes);
    return meshes;
  }
  static std::vector<int> PartIds(RetWall& wall) {
    std::vector<int> ids;
    for (Mesh* mesh : Meshes(wall)) ids.push_back(mesh->Material().RenderClass());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  // The highest vertex of the meshes of the part id (-9999999 for none),
  // among the vertices whose x lies within [fromX, toX].
  static float TopOf(RetWall& wall, int partId, float fromX = -1e6f, float toX = 1e6f) {
    float top = -kFarValue;
    for (Mesh* mesh : Meshes(wall)) {
      if (mesh->Material().RenderClass() != partId || !mesh->Vertices()) continue;
      for (const Vertex& v : mesh->Vertices()->Items())
        if (v.x >= fromX && v.x <= toX) top = std::max(top, v.y);
    }
    return top;
  }

  FakeApp app_;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  RetWallBodyMaker* previous_ = nullptr;
};

TEST_F(RetWallModelTest, WallsAreSweptIntoWallFacesAndCapsThatSpanTheirLines) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    uint32_t capKind;
    std::vector<int> partIds;
  };
  const Case cases[] = {
      {"straight, bullnose", kStraight, RetWall::kCopingBullnose, {1, 10}},
      {"ell, flat", kEll, RetWall::kCopingFlat, {1, 10}},
      {"ell, no cap", kEll, RetWall::kCopingNone, {10}},
      {"straight, seamless", kStraight, RetWall::kCopingSeamless, {10}},
      {"ell, rough cut", kEll, RetWall::kCopingRoughCut, {1, 10, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetWall& wall = MakeWall(c.points, false, c.capKind);
    ASSERT_NE(wall.GetModel(), nullptr);
    EXPECT_EQ(PartIds(wall), c.partIds);
    // The wall's box is the model's: from the ground to the top of the
    // wall, along the whole path and one width across.
    const BoundingBox box = wall.GetBounds();
    EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
    EXPECT_NEAR(box.max.y, 60.0f, 0.5f);
    for (const Point3& p : c.points) {
      EXPECT_LE(box.min.x, p.x + 0.01f);
      EXPECT_GE(box.max.x, p.x - 0.01f);
      EXPECT_LE(box.min.z, p.z + 0.01f);
      EXPECT_GE(box.max.z, p.z - 0.01f);
    }
    const Point3 size = box.Size();
    EXPECT_GE(std::min(size.x, size.z), wall.GetWidth() - 0.01f);
  }
}

TEST_F(RetWallModelTest, TheCapSitsOnTheWallUnlessItIsSeamless) {
  // A cap of its own ends the wall faces at its underside; a seamless cap
  // is swept in the wall's material up to the top.
  RetWall& flat = MakeWall(kStraight, false, RetWall::kCopingFlat);
  EXPECT_NEAR(TopOf(flat, RetWallBodyMaker::kCapPart), 60.0f, 0.5f);
  EXPECT_NEAR(TopOf(flat, RetWallBodyMaker::kWallPart), 58.0f, 0.5f);
  RetWall& seamless = MakeWall(kStraight, false, RetWall::kCopingSeamless);
  EXPECT_NEAR(TopOf(seamless, RetWallBodyMaker::kWallPart), 60.0f, 0.5f);
  EXPECT_EQ(TopOf(seamless, RetWallBodyMaker::kCapPart), -kFarValue);
}

TEST_F(RetWallModelTest, SteppedWallsStandLevelAtEachPiecesHeight) {
  const std::vector<Point3> three = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(200, 0, 0)};
  RetWall& down = MakeWall(three, false, RetWall::kCopingNone, true, {60, 30, 30});
  ASSERT_EQ(down.GetLastSweep().runs.size(), 2u);
  EXPECT_NEAR(TopOf(down, RetWallBodyMaker::kWallPart, -1.0f, 99.0f), 60.0f, 0.5f);
  EXPECT_NEAR(TopOf(down, RetWallBodyMaker::kWallPart, 101.0f, 200.0f), 30.0f, 0.5f);
}

TEST_F(RetWallModelTest, ThePlanFillCoversTheFootprintBetweenTheFaces) {
  RetWall& wall = MakeWall(kEll, false, RetWall::kCopingBullnose);
  FillMesh* fill = wall.GetDraper();
  ASSERT_NE(fill, nullptr);
  ASSERT_TRUE(fill->IsFilled());
  EXPECT_GT(fill->TriangleCount(), 0);
  // The footprint lies on the side of the offset line.
  const Point3 mid = (wall.GetTopLine()[0] + wall.GetOffsetLine()[0]) * 0.5f;
  const Point3 along(mid.x + 100.0f, 0.0f, mid.z);
  EXPECT_TRUE(fill->ContainsPoint(along));
  EXPECT_FALSE(fill->ContainsPoint(Point3(100.0f, 0.0f, 75.0f)));
  EXPECT_FALSE(fill->ContainsPoint(Point3(100.0f, 0.0f, -75.0f)));
}

TEST_F(RetWallModelTest, AWallOfOnePointHasNoMeshesAndAnEmptyFill) {
  RetWall& wall = MakeWall({Point3(10, 0, 10)}, false, RetWall::kCopingBullnose);
  ASSERT_NE(wall.GetModel(), nullptr);
  EXPECT_TRUE(Meshes(wall).empty());
  ASSERT_NE(wall.GetDraper(), nullptr);
  EXPECT_FALSE(wall.GetDraper()->IsFilled() && wall.GetDraper()->TriangleCount() > 0);
  EXPECT_TRUE(wall.GetDraper()->Loops().empty());

  // A wall that loses its points loses its meshes too.
  RetWall& shrinking = MakeWall(kStraight, false, RetWall::kCopingBullnose);
  ASSERT_FALSE(Meshes(shrinking).empty());
  shrinking.GetShape()->curves[0]->points.resize(1);
  shrinking.Rebuild(true);
  EXPECT_TRUE(Meshes(shrinking).empty());
  EXPECT_TRUE(shrinking.GetDraper()->Loops().empty());
}

TEST_F(RetWallModelTest, CapPartsBindTheCapMaterialAndWallPartsTheWallMaterial) {
  BindingRecorder recorder;
  MaterialServices* previous = SetMaterialServices(&recorder);
  RetWall& wall = MakeWall(kEll, false, RetWall::kCopingBullnose);
  const ObjectMaterial* cap = &wall.GetCapMaterial().GetMainMaterial();
  const ObjectMaterial* body = &wall.GetWallMaterial();
  int capMeshes = 0;
  int wallMeshes = 0;
  for (Mesh* mesh : Meshes(wall)) {
    recorder.bound.clear();
    ShaderState state;
    mesh->Material().ResolveState(state);
    ASSERT_EQ(recorder.bound.size(), 1u);
    const int id = mesh->Material().RenderClass();
    if (id == RetWallBodyMaker::kCapPart || id == RetWallBodyMaker::kRoughCapPart) {
      EXPECT_EQ(recorder.bound[0], cap);
      ++capMeshes;
    } else {
      EXPECT_EQ(id, RetWallBodyMaker::kWallPart);
      EXPECT_EQ(recorder.bound[0], body);
      ++wallMeshes;
    }
  }
  EXPECT_GT(capMeshes, 0);
  EXPECT_GT(wallMeshes, 0);
  // A part of another id binds neither.
  recorder.bound.clear();
  RenderMaterial other;
  other.SetRenderClass(3);
  ShaderState state;
  wall.BindPartMaterial(&state, &other);
  EXPECT_TRUE(recorder.bound.empty());
  SetMaterialServices(previous);
}

TEST_F(RetWallModelTest, TheModelIsNamedInTheManagerAndCopiedOncePerListingPass) {
  ModelManager manager;
  BindingRecorder recorder;
  MaterialServices* previous = SetMaterialServices(&recorder);
  RetWall& wall = MakeWall(kEll, false, RetWall::kCopingRoughCut);
  ASSERT_NE(wall.GetModel(), nullptr);
  EXPECT_EQ(manager.models.Find(ResMgr::MakeKey(wall.GetModelName())), wall.GetModel());

  const uint32_t frameTime = ResMgr::CurrentFrameTime();
  ResMgr::SetCurrentFrameTime(7);
  std::vector<Resource*> list;
  wall.CollectResources(list);
  ASSERT_EQ(list.size(), 1u);
  auto* copy = dynamic_cast<Model*>(list[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, wall.GetModel());
  std::vector<Mesh*> copied;
  copy->CollectMeshes(copied);
  EXPECT_EQ(copied.size(), Meshes(wall).size());
  // The copy's meshes take the two materials by part.
  const ObjectMaterial* cap = &wall.GetCapMaterial().GetMainMaterial();
  const ObjectMaterial* body = &wall.GetWallMaterial();
  ASSERT_EQ(recorder.mapped.size(), 3u);
  for (const BindingRecorder::Mapping& m : recorder.mapped) {
    EXPECT_EQ(m.model, copy);
    EXPECT_EQ(m.material, m.type == RetWallBodyMaker::kWallPart ? body : cap) << m.type;
  }

  // Asked again in the same pass: listed once, not copied again.
  wall.CollectResources(list);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(recorder.mapped.size(), 3u);
  // The next pass has its own copy.
  ResMgr::SetCurrentFrameTime(8);
  std::vector<Resource*> next;
  wall.CollectResources(next);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NE(next[0], copy);

  ResMgr::SetCurrentFrameTime(frameTime);
  SetMaterialServices(previous);
  // The walls give their models back while the manager is there.
  table_.DestroyAll();
}

TEST_F(RetWallModelTest, ARayThroughTheWallPicksItAtItsFace) {
  RetWall& wall = MakeWall(kStraight, false, RetWall::kCopingBullnose);
  const BoundingBox box = wall.GetBounds();
  struct Case {
    float x, y;
    bool hit;
  };
  const Case cases[] = {{100, 30, true}, {100, 80, false}, {250, 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    PickContext context;
    context.Init(Point3(c.x, c.y, -500), Point3(c.x, c.y, 500), PickContext::kEverything, nullptr,
                 nullptr, nullptr, 1);
    wall.HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(context.hitObject, &wall);
    // The face along the path (the body lies on its far side, only the
    // cap's nose reaches out towards the ray's origin).
    EXPECT_NEAR(context.hitPoint.z, 0.0f, 0.01f);
    EXPECT_LT(box.min.z, 0.0f);
  }
}

// ---- Drawing on the headless device.

class RetWallDrawingTest : public GlDeviceFixture {
 protected:
  RetWallDrawingTest() { registry_.Register(GetCreatorRetWall()); }
  static void SetUpTestSuite() { MakeDevice(nullptr, 64, 64); }
  static void TearDownTestSuite() { DropDevice(); }
  // The walls' materials find their walls through the current table.
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    previousTable_ = ControlTable::SetCurrent(&table_);
    InstallMaterialServices();
    RegisterSceneRenderers();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UninstallMaterialServices();
    UnregisterSceneRenderers();
  }

  // The wall alone drawn in a view from straight above the square of 1000
  // inches from the origin (x to the right, z up the screen, 64 pixels for
  // 1000 inches), in the camera mode of the view kind.
  QImage Draw(RetWall& wall, int cameraMode) {
    HwDevice& device = Device();
    device.SetClearColourFlag(true);
    device.Settings().cameraMode = cameraMode;
    device.SetViewport(ScreenRect(0, 0, 64, 64));
    EXPECT_TRUE(device.BeginFrame(kBackground));
    Camera camera;
    camera.LookAt(Point3(500, 1000, 500), Point3(500, 0, 500), Point3(0, 0, 1));
    Matrix4 projection;
    MakeOrthoMatrix(projection, 500.0f, 1.0f, 1.0f, 2000.0f);
    {
      RenderContext context(camera, projection, ScreenRect(0, 0, 64, 64), 1.0f,
                            RenderContext::kPassView, nullptr);
      wall.Draw(&context);
      context.FlushDeferred();
      device.EndFrame(&context);
    }
    return device.ReadBackBuffer();
  }

  RetWall& MakeWall(const std::vector<Point3>& points, float width) {
    RetWall& wall = *static_cast<RetWall*>(table_.CreateControl(kClassRetWall));
    RetWallSettings settings;
    settings.width = width;
    wall.InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), false, settings);
    return wall;
  }

  static bool IsBackground(QRgb pixel) { return (pixel & 0xFFFFFFu) == (kBackground & 0xFFFFFFu); }
  static constexpr uint32_t kBackground = 0xFFDCDEE5u;

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
};

TEST_F(RetWallDrawingTest, TheWallShowsAlongItsPathInPlanAndFromAbove) {
  // A wall across the middle, 100 inches thick: its footprint is about six
  // pixels tall on one side of the path at z = 500 (screen row 32).
  RetWall& wall = MakeWall({Point3(100, 0, 500), Point3(900, 0, 500)}, 100.0f);
  const BoundingBox box = wall.GetBounds();
  const float midZ = (box.min.z + box.max.z) * 0.5f;
  const int row = static_cast<int>((1000.0f - midZ) * 64.0f / 1000.0f);
  for (int mode : {kObjectViewPlan, kObjectViewPerspective}) {
    SCOPED_TRACE(mode);
    const QImage picture = Draw(wall, mode);
    for (int x : {16, 32, 48}) EXPECT_FALSE(IsBackground(picture.pixel(x, row))) << x;
    // Beyond its ends and far off its sides nothing is drawn.
    for (int x : {2, 61}) EXPECT_TRUE(IsBackground(picture.pixel(x, row))) << x;
    for (int y : {8, 56}) EXPECT_TRUE(IsBackground(picture.pixel(32, y))) << y;
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(RetWallDrawingTest, AWallWithoutSegmentsDrawsNothing) {
  RetWall& wall = MakeWall({Point3(500, 0, 500)}, 100.0f);
  const QImage picture = Draw(wall, kObjectViewPlan);
  for (int y = 0; y < 64; y += 4)
    for (int x = 0; x < 64; x += 4) ASSERT_TRUE(IsBackground(picture.pixel(x, y))) << x << "," << y;
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
