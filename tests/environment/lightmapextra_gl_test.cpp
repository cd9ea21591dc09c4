// The light-by-light pass of a lightmapped mesh, baked and drawn through the
// headless hardware device. A folded sheet whose vertex normals turn from up
// to down cannot be charted by all lights together, so the bake charts it
// once per light into the extra geometry; the base pass then gives it only
// the ambient light and the second pass adds the spot light above it,
// weighed by each vertex's normal against its direction to the light.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <memory>

#include "core/controltable.h"
#include "geometry/matrix4.h"
#include "render/environment/effect.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightmapdata.h"
#include "render/environment/lightbake.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/glfixture.h"

namespace {

constexpr int kSide = 64;
constexpr float kAmbient = 0.2f;

// No shadows anywhere.
class NoShadows final : public LightShadowSource {
 public:
  float Shadow(const Point3&, float, const LightEffect*) override { return 0.0f; }
};

class LightmapExtraGlTest : public GlDeviceFixture {
 public:
  static void SetUpTestSuite() { MakeDevice(nullptr, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

 protected:
  // Two quads side by side, 120 x 60 inches on the ground, sharing their
  // middle edge: normals up in the left and middle columns, down in the
  // right one.
  static Mesh* FoldedSheet() {
    std::vector<Vertex> vertices;
    for (float z : {-30.0f, 30.0f}) {
      for (float x : {-60.0f, 0.0f, 60.0f}) {
        const float ny = x > 30.0f ? -1.0f : 1.0f;
        vertices.push_back(Vertex{x, 0.0f, z, 0.0f, ny, 0.0f, 0.0f, 0.0f});
      }
    }
    const std::vector<uint16_t> indices = {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2};
    const RenderMaterial white(Color4(1.0f, 1.0f, 1.0f, 1.0f), QString(), 0, 0, false);
    return new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                    static_cast<int>(indices.size()), white, nullptr);
  }

  // The sheet seen from straight above; the sun gives no light, so only
  // the ambient light and the lightmap's local light show.
  QImage DrawFromAbove(Mesh& mesh) {
    HwDevice& device = Device();
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.aspect = 1.0f;
    request.clearColour = 0xFF000000u;
    request.offscreenFlag = false;
    MakeLookAtMatrix(request.view, Point3(0, 300, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    OrthoMatrixLH(request.projection, 140.0f, 140.0f, 1.0f, 1000.0f);
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(kAmbient, kAmbient, kAmbient);
      device.SetLightDiffuse(0.0f, 0.0f, 0.0f);
      device.SetLightDir(Point3(0, -1, 0));
      mesh.Draw(context, Matrix4());
      context.FlushDeferred();
    };
    return device.RenderOffscreen(request, nullptr);
  }
};

TEST_F(LightmapExtraGlTest, PiecesChartedLightByLightAreLitInTheSecondPass) {
  // The effect list owns nothing here: without a control table nothing is
  // queued for deletion when the light is taken out again.
  ASSERT_EQ(ControlTable::Current(), nullptr);
  auto spot = std::make_unique<LightEffect>(-1, 0);
  spot->Init(LightEffect::kSpot, Point3(-30, 100, 0), Point3(0, -1, 0), Point3(1, 1, 1),
             2.6f, 3.0f, 0.0f, 1000.0f, false, false);
  GetSceneEffectList().Add(spot.get());

  const LightmapDataFactory previousFactory = GetLightmapDataFactory();
  RegisterLightmapData();
  Model model(QStringLiteral("FoldedSheet"));
  model.MakeEmpty();
  Mesh* mesh = FoldedSheet();
  model.RootPart()->AddMesh(mesh);
  LightmapManager manager(-1, 0);
  LightingSetup setup;
  setup.shadowQuality = 1;
  setup.ambientColour = Point3(kAmbient, kAmbient, kAmbient);
  manager.SetLighting(setup);
  NoShadows noShadows;
  manager.SetShadowSource(&noShadows);
  const bool built = manager.Build(QStringLiteral("Lighting"), &model);
  GetSceneEffectList().Remove(spot.get());
  SetLightmapDataFactory(previousFactory);
  ASSERT_TRUE(built);

  const auto* lightmap = dynamic_cast<const MeshLightmap*>(mesh->Lightmap());
  ASSERT_NE(lightmap, nullptr);
  ASSERT_FALSE(lightmap->HasNoExtraPass());
  // The spot's vertices point at it.
  bool towardsSpot = false;
  for (const LightmapExtraVertex& v : lightmap->ExtraVertices()) {
    if (v.x == -60.0f && v.z == -30.0f && v.ly > 0.5f && v.lx > 0.0f) towardsSpot = true;
  }
  EXPECT_TRUE(towardsSpot);
  EXPECT_TRUE(lightmap->ExtraColours().empty());

  const QImage picture = DrawFromAbove(*mesh);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  // Left quad, under the spot with normals up: lit by it. Right edge,
  // normals down: the ambient light only. Outside the sheet: the clear
  // colour.
  const int ambient = static_cast<int>(kAmbient * 255.0f);
  const auto grey = [&](float x, float z) {
    const int column = static_cast<int>((x + 70.0f) / 140.0f * kSide);
    const int row = static_cast<int>((70.0f - z) / 140.0f * kSide);
    return QColor(picture.pixel(std::min(column, kSide - 1), std::min(row, kSide - 1))).green();
  };
  EXPECT_GT(grey(-40.0f, 0.0f), ambient + 100);
  EXPECT_NEAR(grey(58.0f, 0.0f), ambient, 25);
  EXPECT_LT(grey(0.0f, 50.0f), 10);
}

}  // namespace
