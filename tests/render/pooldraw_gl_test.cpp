// A pool cut into sloping ground, drawn through the hardware device as the
// scene draws it (the openings marked before the objects, the ground, then
// the pools' own pass and the deferred water), compared with its golden
// picture. The pool has no hole in the height field: only its stencil mark
// keeps the ground out. Inside the pool the picture shows the water over
// the finish, never the ground; outside it the ground.
//
// Every texture is the test's own, so that the picture does not change with
// generated content, and the water's drift is held at one moment.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/terrain/terrain.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/model.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/terrainrender.h"
#include "render/texture.h"
#include "render/water.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "support/plainpictures.h"
#include "terrain/terrainfield.h"
#include "terrain/terrainscene.h"
#include "waterpictures.h"

namespace {

constexpr char kGolden[] = "pool_slope";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kLot = 720.0f;
// The ground rises 1 in 8 towards +z.
constexpr float kSlope = 1.0f / 8.0f;

constexpr const char* kGroundTexture = "data\\test\\pool_ground.png";
constexpr const char* kFinishTexture = "data\\pool\\golden\\golden_finish.png";
constexpr const char* kWallTexture = "data\\pool\\golden\\golden_wall.png";
constexpr const char* kCopingTexture = "data\\pool\\golden\\golden_coping.png";
constexpr const char* kTileTexture = "data\\pool\\golden\\golden_tile.png";

// The ground's colour, and the water's tint.
const QColor kGround(92, 128, 62);
constexpr uint32_t kWaterTint = 0xFF2E7FC8u;

void WriteSuiteFiles() {
  const auto write = [](const char* path, const QByteArray& bytes) {
    GlDeviceFixture::WriteProgramFile(QString::fromLatin1(path).replace(u'\\', u'/'), bytes);
  };
  write(kGroundTexture, FleckedPng(kGround, QColor(70, 102, 46)));
  write(kFinishTexture, FleckedPng(QColor(196, 222, 236), QColor(150, 186, 210)));
  write(kWallTexture, FleckedPng(QColor(150, 146, 140), QColor(120, 116, 110)));
  write(kCopingTexture, FleckedPng(QColor(214, 204, 186), QColor(184, 174, 156)));
  write(kTileTexture, FleckedPng(QColor(40, 90, 160), QColor(230, 230, 235)));
  // The water's detail picture: grey 128, which leaves the tint as it is.
  write(kWaterDetailTexture, FleckedPng(QColor(128, 128, 128), QColor(140, 140, 140)));
  write(kDefaultWaterPicture, PngBytes(WaterSkyPicture()));
}

double FixedWaterTime() { return 12.5; }

// Draws models as the rendering layer does; everything else draws nothing.
class ModelRenderer : public ObjectRenderer {
 public:
  ModelRenderer() : previous_(SetObjectRenderer(this)) {}
  ~ModelRenderer() override { SetObjectRenderer(previous_); }
  bool IsBoxVisible(RenderContext& context, const BoundingBox& box) override {
    return context.IsBoxVisible(box, false);
  }
  int GetViewKind(RenderContext& context) const override { return context.ViewMode(); }
  int GetViewKind(IdBuffer&) const override { return kObjectViewPerspective; }
  float GetCameraHeight(RenderContext& context) const override {
    return context.EyePosition().y;
  }
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override {}
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect&, bool) override {}
  void DrawModel(RenderContext& context, Model& model) override { model.Draw(context); }
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}

 private:
  ObjectRenderer* previous_;
};

class PoolDrawGlTest : public GlDeviceFixture {
 protected:
  PoolDrawGlTest() : scene_(kLot, kLot) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previousTable_ = ControlTable::SetCurrent(&table_);
    registry_.Register(GetCreatorPool());
    InstallMaterialServices();
    RegisterBodyMaker<PoolBodyMaker>();
    renderer_ = std::make_unique<ModelRenderer>();
    previousDrawer_ = SetTerrainDrawer(&render_);
    previousClock_ = SetWaterClock(&FixedWaterTime);
    // A water detail picture of the program's name may be held from a test
    // without a device: read it again from this suite's file.
    GetRenderServices()->GetTexture(QString::fromLatin1(kWaterDetailTexture))->ForceUnload();
    GetRenderServices()->GetTexture(QString::fromLatin1(kDefaultWaterPicture))->ForceUnload();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
    SetTestHeights(scene_.terrain, [](float, float z) { return z * kSlope; });
    scene_.terrain.RefreshTileVertices();
    ClearScenePools();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    ClearScenePools();
    render_.Release(scene_.terrain);
    SetWaterClock(previousClock_);
    SetTerrainDrawer(previousDrawer_);
    table_.DestroyAll();
    renderer_.reset();
    UnregisterBodyMaker<PoolBodyMaker>();
    UninstallMaterialServices();
    ControlTable::SetCurrent(previousTable_);
  }

  // A 240 x 144 pool across the slope, with the test's materials.
  Pool& BuildPool() {
    auto& pool = *static_cast<Pool*>(table_.CreateControl(kClassPool));
    pool.SetPoolTerrain(&scene_.terrain);
    scene_.objects.push_back(&pool);
    const std::vector<Point3> corners{{240, 0, 300}, {480, 0, 300}, {480, 0, 444}, {240, 0, 444}};
    pool.InitFromPoints(corners, std::vector<int32_t>(corners.size(), kPointLine));
    pool.SetProp(Pool::kPropFinishMaterial, QString::fromLatin1(kFinishTexture));
    pool.SetProp(Pool::kPropWallMaterial, QString::fromLatin1(kWallTexture));
    pool.SetProp(Pool::kPropCopingMaterial, QString::fromLatin1(kCopingTexture));
    pool.SetProp(Pool::kPropTileMaterial, QString::fromLatin1(kTileTexture));
    pool.SetWaterColor(kWaterTint);
    pool.SetWaterTransp(35.0f);
    pool.Rebuild();
    GetScenePools(true);
    return pool;
  }

  struct Probe {
    Point3 world;
    Point2 screen;
  };
  // The scene's order of drawing: the openings are marked before the
  // objects, the ground draws, the pools draw in their own pass, the water
  // waits for the deferred list.
  QImage Draw(Pool& pool, const Point3& eye, const Point3& target, std::vector<Probe>* probes) {
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    request.clearColour = 0xFFDCDEE5u;
    // Drawn as the view is, not as a picture (pictures show water only in
    // the walkthrough).
    request.offscreenFlag = false;
    MakeLookAtMatrix(request.view, eye, target, Point3(0, 1, 0));
    PerspectiveFovMatrixLH(request.projection, 0.8f, request.aspect, 10, 10000);
    Point3 sun(0.45f, -0.8f, 0.4f);
    sun.Normalize();
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.45f, 0.45f, 0.45f);
      device.SetLightDiffuse(0.65f, 0.65f, 0.65f);
      device.SetTerrainLightDir(sun);
      device.SetLightDir(sun);
      pool.OnNotify(nullptr, MakeNotifyCode(Scene::kClassId, Scene::kEventRenderPass), &context,
                    4);
      render_.Draw(scene_.terrain, context);
      pool.Draw(&context);
      context.FlushDeferred();
      if (probes)
        for (Probe& probe : *probes) probe.screen = context.Project(probe.world);
    };
    return device.RenderOffscreen(request, nullptr);
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  TerrainScene scene_;
  TerrainRender render_;

 private:
  ControlTable* previousTable_ = nullptr;
  std::unique_ptr<ModelRenderer> renderer_;
  TerrainDrawer* previousDrawer_ = nullptr;
  WaterClock previousClock_ = nullptr;
};

// From the downhill side, where the shell stands out of the ground.
const Point3 kEye(150, 150, 140);
const Point3 kTarget(370, 30, 380);

TEST_F(PoolDrawGlTest, APoolCutIntoSlopingGroundLooksAsItsGoldenPicture) {
  Pool& pool = BuildPool();
  ASSERT_TRUE(pool.HasWater());
  // The top follows the highest ground along the outline.
  EXPECT_NEAR(pool.TopLevel(), 444 * kSlope, 0.1f);
  const QImage picture = Draw(pool, kEye, kTarget, nullptr);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

// On level ground, which lies above the water all across the pool and
// level with the pool's top, every pixel inside the pool is water over the
// finish: bluer than it is green. The ground never shows there; outside the
// pool it does.
TEST_F(PoolDrawGlTest, NoGroundShowsInsideThePool) {
  SetTestHeights(scene_.terrain, [](float, float) { return 0.0f; });
  scene_.terrain.RefreshTileVertices();
  Pool& pool = BuildPool();
  ASSERT_FLOAT_EQ(pool.TopLevel(), 0.0f);
  const float level = pool.WaterLevel();
  std::vector<Probe> probes;
  // Inside the coping and the walls by a margin.
  for (float x = 280; x <= 440; x += 20)
    for (float z = 330; z <= 414; z += 14) probes.push_back({Point3(x, level, z), Point2()});
  const size_t inside = probes.size();
  // The ground in front of and beside the pool.
  for (const Point3& p : {Point3(600, 0, 380), Point3(330, 0, 250), Point3(560, 0, 460)})
    probes.push_back({p, Point2()});

  const QImage picture = Draw(pool, kEye, kTarget, &probes);
  ASSERT_FALSE(picture.isNull());
  std::string wrong;
  for (size_t k = 0; k < probes.size(); ++k) {
    const Probe& probe = probes[k];
    const int x = static_cast<int>(probe.screen.x);
    const int y = static_cast<int>(probe.screen.y);
    ASSERT_TRUE(picture.rect().contains(x, y)) << probe.world.x << ", " << probe.world.z;
    const QColor pixel = picture.pixelColor(x, y);
    const bool water = pixel.blue() > pixel.green() + 10;
    const bool ground = pixel.green() > pixel.blue() + 20 && pixel.green() > pixel.red();
    if (k < inside && !water)
      wrong += "no water at " + std::to_string(probe.world.x) + ", " +
               std::to_string(probe.world.z) + "\n";
    if (k >= inside && !ground)
      wrong += "no ground at " + std::to_string(probe.world.x) + ", " +
               std::to_string(probe.world.z) + "\n";
  }
  EXPECT_TRUE(wrong.empty()) << wrong;
  EXPECT_EQ(NewGlErrors(), 0u);
}

// A see-through water lets the finish show; with the water at 100 there is
// none at all, and the pool shows its finish with no ground in it still.
TEST_F(PoolDrawGlTest, WithoutWaterThePoolStillKeepsTheGroundOut) {
  Pool& pool = BuildPool();
  pool.SetProp(Pool::kPropTransparency, QStringLiteral("100"));
  ASSERT_FALSE(pool.HasWater());
  std::vector<Probe> probes{{Point3(360, pool.WaterLevel(), 372), Point2()}};
  const QImage picture = Draw(pool, kEye, kTarget, &probes);
  ASSERT_FALSE(picture.isNull());
  const QColor pixel = picture.pixelColor(static_cast<int>(probes[0].screen.x),
                                          static_cast<int>(probes[0].screen.y));
  EXPECT_FALSE(pixel.green() > pixel.blue() + 20) << "ground in the pool: " << pixel.red() << ","
                                                   << pixel.green() << "," << pixel.blue();
}

}  // namespace
