// The rendering layer's object and scene renderers: what they answer about
// the view being drawn and a material's plan appearance, the deferred
// object entries and their order, the scene's overlays in world space, the
// registration, and a box drawn by the scene in the plan on the headless GL
// device and read back, with the model the rendering layer makes for it.
#include "render/scenerenderers.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/boxobj.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/viewmaterial.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/materialservices.h"
#include "render/rendercamera.h"
#include "render/terrainground.h"
#include "geometry/clipflags.h"
#include "support/fakeapp.h"
#include "support/glfixture.h"
#include "support/scenetools.h"

namespace {

// The plan camera of the main view: above the lot's centre looking straight
// down, x to the right and z up the screen, the whole lot shown with a 5%
// margin.
void PlanCamera(const BoundingBox& lot, float aspect, Camera* camera, Matrix4* projection) {
  const Point3 centre = lot.Center();
  const Point3 size = lot.Size();
  const float height = std::max(size.y, 0.0f) + 100.0f;
  const Point3 eye(centre.x, lot.max.y + height, centre.z);
  camera->LookAt(eye, Point3(centre.x, lot.min.y, centre.z), Point3(0.0f, 0.0f, 1.0f));
  float halfHeight = std::max(size.z * 0.5f, size.x * 0.5f / aspect);
  halfHeight = std::max(halfHeight * 1.05f, 1.0f);
  MakeOrthoMatrix(*projection, halfHeight, aspect, 1.0f, 2.0f * height + size.y);
}

const BoundingBox kLot(Point3(0, 0, 0), Point3(1000, 200, 1000));

// A plan context over the lot in a 64 x 64 viewport.
std::unique_ptr<RenderContext> PlanContext(int passKind = RenderContext::kPassView) {
  Camera camera;
  Matrix4 projection;
  PlanCamera(kLot, 1.0f, &camera, &projection);
  return std::make_unique<RenderContext>(camera, projection, ScreenRect(0, 0, 64, 64), 1.0f,
                                         passKind, nullptr);
}

class NullIdBuffer : public IdBuffer {
 public:
  uint32_t NextId() override { return ++id; }
  void DrawMesh(const VertexBuffer*, const IndexBuffer*, int, int, const RenderMaterial&,
                const Matrix4&, int) override {}
  uint32_t id = 0;
};

// What the deferred drawing of the recording objects did, in order.
std::vector<std::string> gDrawn;

// An object that records its deferred drawing and the device's grey flag
// at that moment; its own draw queues one deferred entry (fill and
// outline).
class RecordingObject : public Object {
 public:
  RecordingObject(int id, uint32_t serial, int classId = kClassAccessory)
      : Object(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }
  BoundingBox GetBounds() const override { return {Point3(400, 0, 400), Point3(600, 10, 600)}; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void Draw(RenderContext* context) override {
    GetObjectRenderer()->QueueDeferred(*context, 5.0f, *this, true, true);
  }
  void DrawOnTerrain(RenderContext&, bool deferred) override {
    gDrawn.push_back(name + (deferred ? " fill deferred" : " fill at once") + Grey());
  }
  void DrawFootprint(RenderContext&) override { gDrawn.push_back(name + " outline" + Grey()); }

  std::string name = "object";

 private:
  static std::string Grey() { return GetDevice()->GetGreyFlag() ? " grey" : ""; }
  int classId_;
};

class SceneRenderersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 64, 64));
    RegisterSceneRenderers();
    gDrawn.clear();
  }
  void TearDown() override {
    UnregisterSceneRenderers();
    SetDevice(previousDevice_);
  }

  // The world matrix last handed to the device before call `index` (the
  // identity when none was handed over since the calls were cleared).
  Matrix4 WorldBefore(size_t index) const {
    Matrix4 world;
    for (size_t i = 0; i < index && i < device_.calls.size(); ++i) {
      if (device_.calls[i].name == "SetTransforms") world = device_.calls[i].matrix;
    }
    return world;
  }
  size_t IndexOf(const std::string& name) const {
    for (size_t i = 0; i < device_.calls.size(); ++i) {
      if (device_.calls[i].name == name) return i;
    }
    return device_.calls.size();
  }

  FakeApp app_;
  NullDevice device_;
  Device* previousDevice_ = nullptr;
};

TEST_F(SceneRenderersTest, RegistrationIsOnceAndLeavesOtherRegistrationsAlone) {
  ObjectRenderer* objects = GetObjectRenderer();
  SceneRenderer* scene = &GetSceneRenderer();
  GeomModelMaker* models = GetMaker<GeomModelMaker>();
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(models, nullptr) << "primitives get their models from the rendering layer";
  SceneRenderer none;
  EXPECT_NE(typeid(*scene), typeid(none)) << "the default scene renderer is still in place";
  RegisterSceneRenderers();
  EXPECT_EQ(GetObjectRenderer(), objects);
  EXPECT_EQ(&GetSceneRenderer(), scene);
  EXPECT_EQ(GetMaker<GeomModelMaker>(), models);

  UnregisterSceneRenderers();
  EXPECT_EQ(GetObjectRenderer(), nullptr);
  EXPECT_EQ(typeid(GetSceneRenderer()), typeid(none));
  EXPECT_EQ(GetMaker<GeomModelMaker>(), nullptr);

  // Someone else's registration survives ours being taken back.
  RegisterSceneRenderers();
  SetSceneRenderer(&none);
  UnregisterSceneRenderers();
  EXPECT_EQ(&GetSceneRenderer(), &none);
  SetSceneRenderer(nullptr);
}

TEST_F(SceneRenderersTest, ViewKindFollowsTheViewBeingDrawn) {
  ObjectRenderer& renderer = *GetObjectRenderer();
  NullIdBuffer ids;
  struct Case {
    int cameraMode;
    int expected;
  };
  for (const Case& c : {Case{0, kObjectViewPlan}, Case{1, 1}, Case{2, kObjectViewPerspective}}) {
    SCOPED_TRACE(c.cameraMode);
    device_.Settings().cameraMode = c.cameraMode;
    auto context = PlanContext();
    EXPECT_EQ(renderer.GetViewKind(*context), c.expected);
    EXPECT_EQ(renderer.GetViewKind(ids), c.expected);
  }
  SetDevice(nullptr);
  EXPECT_EQ(renderer.GetViewKind(ids), kObjectViewPerspective);
  SetDevice(&device_);
}

TEST_F(SceneRenderersTest, BoxVisibilityIsDecidedInWorldSpace) {
  ObjectRenderer& renderer = *GetObjectRenderer();
  auto context = PlanContext();
  struct Case {
    const char* what;
    BoundingBox box;
    bool visible;
  };
  const Case cases[] = {
      {"inside the lot", {Point3(400, 0, 400), Point3(600, 50, 600)}, true},
      {"over the lot's edge", {Point3(-100, 0, 450), Point3(100, 10, 550)}, true},
      {"beside the lot", {Point3(3000, 0, 400), Point3(3200, 10, 600)}, false},
      {"behind the lot", {Point3(400, 0, -3000), Point3(600, 10, -2800)}, false},
      {"far below the ground", {Point3(400, -9000, 400), Point3(600, -8000, 600)}, false},
  };
  // Whatever world matrix the last drawer left, object bounds are world
  // boxes.
  for (const Matrix4& world : {Matrix4(), Matrix4::Translation(5000, 0, 0)}) {
    context->SetWorldMatrix(world);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(renderer.IsBoxVisible(*context, c.box), c.visible);
    }
  }
}

TEST_F(SceneRenderersTest, CameraHeightIsTheEyeHeight) {
  auto context = PlanContext();
  // The plan camera stands 300 above the lot's top.
  EXPECT_NEAR(GetObjectRenderer()->GetCameraHeight(*context), 500.0f, 1e-3f);
}

TEST_F(SceneRenderersTest, TheAppearanceIsTheMaterialsOwnPlanLook) {
  // Plan appearances as designs carry them, read into a material with the
  // custom-view, transparency and line-style options, or with the
  // transparency option off.
  constexpr uint32_t kAllOptions = ViewMaterial::kOptionCustomView |
                                   ViewMaterial::kOptionTransparency |
                                   ViewMaterial::kOptionLineStyle;
  struct Case {
    const char* what;
    QStringList lines;
    uint32_t options;
    bool fillOn;
    float transparency;
    bool hasOutline;
  };
  const std::vector<Case> cases = {
      {"no plan appearance of its own", {"PlanView=0"}, kAllOptions, false, 0, true},
      {"see-through with a dashed outline",
       {"PlanView=1", "CustomView=1", "PlanTransp=40", "PlanLineStyle=3,2.0000,1,4278190080"},
       kAllOptions, true, 40, true},
      {"opaque without an outline",
       {"PlanView=1", "CustomView=1", "PlanTransp=0", "PlanLineStyle=0,1.0000,1,4278190080"},
       kAllOptions, true, 0, false},
      {"read but not switched on",
       {"PlanView=1", "CustomView=0", "PlanTransp=60", "PlanLineStyle=1,1.0000,1,4278190080"},
       kAllOptions, false, 60, true},
      {"beyond fully transparent", {"PlanView=1", "CustomView=1", "PlanTransp=250"},
       kAllOptions, true, 100, true},
      {"no transparency option", {"PlanView=1", "CustomView=1", "PlanTransp=40"},
       ViewMaterial::kOptionCustomView | ViewMaterial::kOptionLineStyle, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewMaterial material;
    material.Init(4, QString(), QString(), QString(), QString(), 0, c.options);
    DynMemStream memory;
    for (const QString& line : c.lines) memory.WriteLine(line);
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    material.Load(reader);
    const PlanAppearance plan = GetObjectRenderer()->DescribeAppearance(material);
    EXPECT_EQ(plan.fillOn, c.fillOn);
    EXPECT_FLOAT_EQ(plan.transparency, c.transparency);
    EXPECT_EQ(plan.hasOutline, c.hasOutline);
  }
}

TEST_F(SceneRenderersTest, DeferredObjectsDrawFarthestFirstWithTheirGreyFlag) {
  ObjectRenderer& renderer = *GetObjectRenderer();
  auto context = PlanContext();
  RecordingObject low(1, 1), high(2, 2), other(3, 3);
  low.name = "low";
  high.name = "high";
  other.name = "other";
  // A lower object has the larger key (eye height less a smaller offset).
  renderer.QueueDeferred(*context, 490.0f, high, true, false);
  device_.SetGreyFlag(true);
  renderer.QueueDeferred(*context, 500.0f, low, false, true);
  device_.SetGreyFlag(false);
  renderer.QueueDeferred(*context, 490.0f, other, true, true);
  EXPECT_TRUE(gDrawn.empty()) << "drawn before the flush";
  EXPECT_EQ(context->DeferredCount(), 3u);

  GetSceneRenderer().FlushDeferred(*context);
  const std::vector<std::string> expected = {"low outline grey", "high fill deferred",
                                             "other fill deferred", "other outline"};
  EXPECT_EQ(gDrawn, expected);
  EXPECT_EQ(context->DeferredCount(), 0u);
  EXPECT_FALSE(device_.GetGreyFlag());
}

TEST_F(SceneRenderersTest, TheSceneFlushesWhatItsObjectsDeferred) {
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  ClassIdCreator<RecordingObject> creator(kClassAccessory);
  registry.Register(&creator);
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  auto* object = static_cast<RecordingObject*>(table.CreateControl(kClassAccessory));
  scene->AddObject(*object, true);

  auto context = PlanContext();
  scene->Render(*context);
  const std::vector<std::string> expected = {"object fill deferred", "object outline"};
  EXPECT_EQ(gDrawn, expected);
  EXPECT_EQ(context->DeferredCount(), 0u);

  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

TEST_F(SceneRenderersTest, PassQuestionsFollowTheDeviceAndThePass) {
  SceneRenderer& renderer = GetSceneRenderer();
  struct Case {
    bool offscreen;
    int passKind;
    bool toScreen;
  };
  for (const Case& c : {Case{false, RenderContext::kPassView, true},
                        Case{true, RenderContext::kPassView, false},
                        Case{false, RenderContext::kPassReflection, false},
                        Case{false, RenderContext::kPassShadow, false}}) {
    SCOPED_TRACE(testing::Message() << c.offscreen << " " << c.passKind);
    device_.SetOffscreen(c.offscreen);
    auto context = PlanContext(c.passKind);
    EXPECT_EQ(renderer.IsOffscreen(*context), c.offscreen);
    EXPECT_EQ(renderer.DrawsToScreen(*context), c.toScreen);
    EXPECT_FALSE(renderer.IsIdPass(*context));
    EXPECT_FALSE(renderer.IsOverlayCheck(*context));
  }
  device_.SetOffscreen(false);
}

TEST_F(SceneRenderersTest, MarkerLinesAndBoxesAreDrawnInWorldSpace) {
  SceneRenderer& renderer = GetSceneRenderer();
  auto context = PlanContext();
  const Matrix4 left = Matrix4::Translation(7, 0, 0);
  const MarkerVertex vertices[5] = {{Point3(1, 2, 3), 0xFFFF0000u},
                                    {Point3(4, 5, 6), 0xFFFF0000u},
                                    {Point3(7, 8, 9), 0xFFFFFFFFu},
                                    {Point3(10, 11, 12), 0xFFFFFFFFu},
                                    {Point3(13, 14, 15), 0xFF00FF00u}};
  struct Case {
    const char* what;
    int count;
    int drawn;
  };
  for (const Case& c : {Case{"two lines", 4, 4}, Case{"an unpaired end is dropped", 5, 4},
                        Case{"a lone vertex", 1, 0}}) {
    SCOPED_TRACE(c.what);
    device_.ClearCalls();
    context->SetWorldMatrix(Matrix4());
    context->SetWorldMatrix(left);
    renderer.DrawMarkerLines(*context, vertices, c.count);
    const std::vector<DeviceCall> draws = device_.CallsNamed("DrawLineList");
    if (c.drawn == 0) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].ints[0], c.drawn);
    for (int i = 0; i < c.drawn; ++i) {
      EXPECT_EQ(draws[0].lines[i].x, vertices[i].point.x);
      EXPECT_EQ(draws[0].lines[i].z, vertices[i].point.z);
      EXPECT_EQ(draws[0].lines[i].colour, vertices[i].colour);
    }
    EXPECT_EQ(draws[0].floats[0], 64.0f);
    EXPECT_EQ(WorldBefore(IndexOf("DrawLineList")), Matrix4());
    EXPECT_EQ(context->WorldMatrix(), left) << "the drawer's world matrix is put back";
  }

  device_.ClearCalls();
  context->SetWorldMatrix(Matrix4());
  context->SetWorldMatrix(left);
  renderer.DrawBoxEdges(*context, BoundingBox(Point3(0, 0, 0), Point3(1, 2, 3)), 0xFF00FF00u);
  const std::vector<DeviceCall> edges = device_.CallsNamed("DrawLineList");
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].ints[0], 24);
  EXPECT_EQ(edges[0].lines[0].colour, 0xFF00FF00u);
  EXPECT_EQ(WorldBefore(IndexOf("DrawLineList")), Matrix4());
  EXPECT_EQ(context->WorldMatrix(), left);
}

// ---- A box's screen rectangle: its model's, in the main view.

// The main view: the plan camera over the lot in a 64 x 64 viewport, or a
// perspective camera; its camera changes counted as the view counts them.
class LotMainView : public MainViewSource, public ModelViewInfo {
 public:
  LotMainView() {
    previousView_ = SetMainView(this);
    previousInfo_ = SetModelViewInfo(this);
    LookAtLot(kLot);
  }
  ~LotMainView() override {
    SetModelViewInfo(previousInfo_);
    SetMainView(previousView_);
  }
  // Straight down on the box, showing it all.
  void LookAtLot(const BoundingBox& lot) {
    Camera camera;
    Matrix4 projection;
    PlanCamera(lot, 1.0f, &camera, &projection);
    Set(camera.View(), projection);
    slot = 1;
  }
  void LookFrom(const Point3& eye, const Point3& target) {
    Camera camera;
    camera.LookAt(eye, target, Point3(0, 1, 0));
    Matrix4 projection;
    MakePerspectiveMatrix(projection, 1.0f, 1.0f, 6.0f, 48000.0f);
    Set(camera.View(), projection);
    slot = 2;
  }
  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return projection_; }
  uint32_t CameraChangeCount() const override { return changes_; }

  int slot = 1;

 private:
  void Set(const Matrix4& view, const Matrix4& projection) {
    projection_.viewport = ScreenRect(0, 0, 64, 64);
    projection_.view = view;
    projection_.projection = projection;
    projection_.viewProjection = view * projection;
    ++changes_;
  }
  ProjectionContext projection_;
  uint32_t changes_ = 0;
  MainViewSource* previousView_ = nullptr;
  ModelViewInfo* previousInfo_ = nullptr;
};

TEST_F(SceneRenderersTest, ABoxIsFramedByItsModelWhereverTheViewAndTheBoxGo) {
  CreatorRegistry registry;
  registry.Register(GetCreatorBoxObj());
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  LotMainView view;

  // The 200-inch box at x 200..400, z 600..800 of the lot, which the plan
  // camera shows 1050 inches over 64 pixels: pixels 13..26 both ways.
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  box->InitAt(Point3(300, 0, 700), 200, 200);
  ScreenRect rect;
  ASSERT_TRUE(box->GetScreenRect(rect, 0)) << "a box has no screen rectangle";
  EXPECT_NEAR(rect.left, 13, 1);
  EXPECT_NEAR(rect.right, 26, 1);
  EXPECT_NEAR(rect.top, 13, 1);
  EXPECT_NEAR(rect.bottom, 26, 1);

  // Moved to the lot's right half: the rectangle follows the box.
  box->Move(box->GetMatrix(), Point3(300, 0, 700), Point3(500, 0, 0), false, false);
  ASSERT_TRUE(box->GetScreenRect(rect, 0));
  EXPECT_NEAR(rect.left, 44, 1);
  EXPECT_NEAR(rect.right, 57, 1);

  // The view closes in on the box: the rectangle follows the camera.
  view.LookAtLot(BoundingBox(Point3(700, 0, 600), Point3(900, 200, 800)));
  ASSERT_TRUE(box->GetScreenRect(rect, 0));
  EXPECT_LT(rect.left, 13);
  EXPECT_GT(rect.right, 50);

  // Seen in perspective from the south the box still has a rectangle.
  view.LookFrom(Point3(800, 300, -600), Point3(800, 0, 700));
  ASSERT_TRUE(box->GetScreenRect(rect, 0));
  EXPECT_LT(rect.left, rect.right);
  EXPECT_LT(rect.top, rect.bottom);

  // Looking away, the box shows nowhere.
  view.LookFrom(Point3(800, 300, -600), Point3(5000, 0, 400));
  EXPECT_FALSE(box->GetScreenRect(rect, 0));

  // Without the rendering layer a box has no model and so no rectangle.
  UnregisterSceneRenderers();
  auto* bare = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  bare->InitAt(Point3(300, 0, 700), 200, 200);
  view.LookAtLot(kLot);
  EXPECT_FALSE(bare->GetScreenRect(rect, 0));
  RegisterSceneRenderers();

  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

// ---- The plan grid, drawn by the terrain.

// The grid source of the settings: shown on the screen, and in pictures
// when printing is asked for; records what it was asked.
struct GridSource {
  bool onScreen = true;
  bool inPictures = false;
  std::vector<bool> asked;
};

TEST_F(SceneRenderersTest, TheTerrainsDrawingObjectDrawsTheGridOfTheSettingsOverTheGround) {
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  for (ControlCreator* creator : SystemStandInCreators()) {
    if (creator->GetClassId() != kClassTerrain) registry.Register(creator);
  }
  registry.Register(GetCreatorSizedTerrain());
  registry.Register(GetCreatorRenderTerrain2());
  TestToolCreator moveTool{kClassMoveTool};
  registry.Register(&moveTool);
  ClassIdCreator<RecordingObject> creator(kClassAccessory);
  registry.Register(&creator);
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  Terrain::SetDefaultSizing(TerrainSizing{1200.0f, 1200.0f, 6.0f, 256, false});
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  scene->Init(true);
  auto* object = static_cast<RecordingObject*>(table.CreateControl(kClassAccessory));
  scene->AddObject(*object, true);
  scene->FlushPendingObjects();
  auto* terrain = static_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  ASSERT_FALSE(scene->GetObjectList().RenderOrder().empty());
  EXPECT_TRUE(scene->GetObjectList().RenderOrder().front()->IsKindOf(kClassTerrain))
      << "something is drawn under the ground";

  GridSource source;
  GetRenderContextSettings().planGrid = [&source](bool printing, PlanGrid& grid) {
    source.asked.push_back(printing);
    grid.size = 120.0f;
    grid.majorLines = 5;
    grid.printing = printing;
    return printing ? source.inPictures : source.onScreen;
  };
  struct Case {
    const char* what;
    bool offscreen;
    bool picture;
    int passKind;
    bool terrainInRefraction;
    bool onScreen;
    bool inPictures;
    bool drawn;
    bool printing;  // what the settings were asked for, when drawn or asked
    bool masking = false;  // the picture renderer's masking pass
  };
  constexpr int kView = RenderContext::kPassView;
  const Case cases[] = {
      {"shown on the screen", false, false, kView, true, true, false, true, false},
      {"hidden on the screen", false, false, kView, true, false, true, false, false},
      {"a picture with the grid", true, false, kView, true, false, true, true, true},
      {"a picture without it", true, false, kView, true, true, false, false, true},
      {"picture output with the grid", false, true, kView, true, false, true, true, true},
      {"picture output without it", false, true, kView, true, true, false, false, true},
      {"a reflection", false, false, RenderContext::kPassReflection, true, true, false, true, false},
      {"a refraction through the ground", false, false, RenderContext::kPassRefraction, true, true,
       false, true, false},
      {"a refraction the ground stays out of", false, false, RenderContext::kPassRefraction, false,
       true, true, false, false},
      {"a shadow pass", false, false, RenderContext::kPassShadow, true, true, true, false, false},
      {"the masking pass of a picture", true, false, kView, true, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_.SetOffscreen(c.offscreen);
    device_.SetPictureOutput(c.picture);
    device_.Settings().cameraMode = 1;
    terrain->SetRefractionDraw(c.terrainInRefraction ? 1 : 0);
    const bool masking = c.masking;
    SetTerrainDrawSettingsSource([masking](TerrainDrawSettings& s) { s.maskingPass = masking; });
    source = GridSource{c.onScreen, c.inPictures, {}};
    device_.ClearCalls();
    auto context = PlanContext(c.passKind);
    scene->Render(*context);
    const std::vector<DeviceCall> lines = device_.CallsNamed("DrawLineList");
    EXPECT_EQ(!lines.empty(), c.drawn);
    // The settings are asked only in the passes that may show the grid.
    const bool asks = c.passKind != RenderContext::kPassShadow && !c.masking &&
                      (c.passKind != RenderContext::kPassRefraction || c.terrainInRefraction);
    EXPECT_EQ(source.asked, asks ? std::vector<bool>{c.printing} : std::vector<bool>{});
    if (c.drawn) {
      // Over the terrain's lot, 1200 x 1200 in 120-inch cells.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].lines.size(), 2u * (11 + 11));
      // After the ground's sheet, so that the sheet does not cover it.
      EXPECT_LT(IndexOf("DrawIndexedList"), IndexOf("DrawLineList"));
    }
  }
  device_.SetOffscreen(false);
  device_.SetPictureOutput(false);
  GetRenderContextSettings().planGrid = nullptr;
  SetTerrainDrawSettingsSource(nullptr);

  table.DestroyAll();
  ControlTable::SetCurrent(previous);
  Terrain::SetDefaultSizing(TerrainSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false});
}

// ---- A box drawn by the scene in the plan, on the GL device.

// A box with the drawable model of its generated mesh.
class ModelledBox : public BoxObj {
 public:
  ModelledBox(int id, uint32_t serial) : BoxObj(id, serial) {}
  // Made from the box's mesh as it stands (the box is not changed after).
  Model* GetModel() const override {
    if (!model_ && !GetMesh().vertices.empty()) {
      const GeomMesh& mesh = GetMesh();
      model_ = std::make_unique<Model>(GetModelName());
      model_->MakeEmpty();
      Part* part = new Part(mesh.partName, model_.get());
      part->AddMesh(new ::Mesh(mesh.vertices.data(), mesh.indices.data(), 0,
                             static_cast<int>(mesh.vertices.size()),
                             static_cast<int>(mesh.indices.size()),
                             RenderMaterial(Color4(0.8f, 0.1f, 0.1f, 1), QString(), 0, 0, false),
                             nullptr));
      model_->RootPart()->AddChild(part);
      model_->SetRootMatrix(GetMatrix());
    }
    return model_.get();
  }

 private:
  mutable std::unique_ptr<Model> model_;
};

class ScenePlanDrawingTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(nullptr, 64, 64); }
  static void TearDownTestSuite() { DropDevice(); }
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    RegisterSceneRenderers();
  }
  void TearDown() override { UnregisterSceneRenderers(); }

  // The scene drawn in the plan over the lot, as the main view draws it.
  QImage DrawPlan(Scene& scene) {
    HwDevice& device = Device();
    device.SetClearColourFlag(true);
    device.Settings().cameraMode = kObjectViewPlan;
    device.SetViewport(ScreenRect(0, 0, 64, 64));
    EXPECT_TRUE(device.BeginFrame(kBackground));
    Camera camera;
    Matrix4 projection;
    PlanCamera(kLot, 1.0f, &camera, &projection);
    {
      RenderContext context(camera, projection, ScreenRect(0, 0, 64, 64), 1.0f,
                            RenderContext::kPassView, nullptr);
      scene.Render(context);
      context.FlushDeferred();
      device.EndFrame(&context);
    }
    return device.ReadBackBuffer();
  }

  static constexpr uint32_t kBackground = 0xFFDCDEE5u;
};

uint32_t Rgb(QRgb pixel) { return pixel & 0xFFFFFFu; }

TEST_F(ScenePlanDrawingTest, ABoxShowsWhereItStandsAndNowhereElse) {
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  ClassCreator<ModelledBox> boxes;
  registry.Register(&boxes);
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));

  // Empty, the plan is all background.
  const QImage empty = DrawPlan(*scene);
  EXPECT_EQ(Rgb(empty.pixel(20, 20)), kBackground & 0xFFFFFFu);

  // A 200-inch box in the lot's left far quarter: x 200..400, z 600..800.
  // With 1050 inches over 64 pixels it covers about pixels 13..26 across
  // and, z running up the screen, 13..26 down.
  auto* box = static_cast<ModelledBox*>(table.CreateControl(kClassBoxObj));
  box->InitAt(Point3(300, 0, 700), 200, 200);
  scene->AddObject(*box, true);
  ASSERT_NE(box->GetModel(), nullptr);
  const QImage picture = DrawPlan(*scene);
  EXPECT_NE(Rgb(picture.pixel(20, 20)), kBackground & 0xFFFFFFu) << "the box is missing";
  struct Spot {
    int x, y;
  };
  for (const Spot& s : {Spot{44, 20}, Spot{20, 44}, Spot{44, 44}, Spot{32, 32}, Spot{2, 2},
                        Spot{20, 8}, Spot{8, 20}}) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    EXPECT_EQ(Rgb(picture.pixel(s.x, s.y)), kBackground & 0xFFFFFFu);
  }
  EXPECT_EQ(NewGlErrors(), 0u);

  table.DestroyAll();
  ControlTable::SetCurrent(previous);
}

// A box as the program makes it: its model comes from the rendering
// layer's model maker, is drawn with the box's own material, and follows
// the box's size and placement.
TEST_F(ScenePlanDrawingTest, ABoxDrawsItsOwnModelWhichFollowsItsChanges) {
  InstallMaterialServices();
  CreatorRegistry registry;
  registry.Register(GetCreatorScene());
  registry.Register(GetCreatorBoxObj());
  ControlTable table(registry);
  ControlTable* previous = ControlTable::SetCurrent(&table);
  auto* scene = static_cast<Scene*>(table.CreateControl(kClassScene));

  // The box of the test above: pixels 13..26 both ways.
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  box->InitAt(Point3(300, 0, 700), 200, 200);
  scene->AddObject(*box, true);
  Model* model = box->GetModel();
  ASSERT_NE(model, nullptr) << "a box has a model once the renderers are registered";
  EXPECT_EQ(model->GetName(), box->GetModelName());
  ASSERT_NE(model->FindPart(QStringLiteral("Box")), nullptr);
  std::vector<::Mesh*> meshes;
  model->CollectMeshes(meshes);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->Material().Owner(), box->GetRef()) << "the box binds its own material";
  const QImage first = DrawPlan(*scene);
  EXPECT_NE(Rgb(first.pixel(20, 20)), kBackground & 0xFFFFFFu) << "the box is missing";
  EXPECT_EQ(Rgb(first.pixel(44, 20)), kBackground & 0xFFFFFFu);

  // Twice as wide (x 100..500, pixels 7..33) and then moved to the lot's
  // right half (x 600..1000, pixels 39..64): the same model, remade and
  // placed again.
  box->SetProp(BoxObj::kPropWidth, QStringLiteral("400"));
  EXPECT_EQ(box->GetModel(), model);
  const QImage wider = DrawPlan(*scene);
  EXPECT_NE(Rgb(wider.pixel(30, 20)), kBackground & 0xFFFFFFu) << "the model kept the old size";
  box->Move(box->GetMatrix(), Point3(300, 0, 700), Point3(500, 0, 0), false, false);
  const QImage moved = DrawPlan(*scene);
  EXPECT_EQ(Rgb(moved.pixel(20, 20)), kBackground & 0xFFFFFFu) << "the model stayed behind";
  EXPECT_NE(Rgb(moved.pixel(50, 20)), kBackground & 0xFFFFFFu) << "the model did not follow";
  EXPECT_EQ(NewGlErrors(), 0u);

  table.DestroyAll();
  ControlTable::SetCurrent(previous);
  UninstallMaterialServices();
}

}  // namespace
