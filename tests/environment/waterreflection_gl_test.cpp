// A reflecting pool drawn through the hardware device in the walkthrough:
// a red column stands in the water at the far side over a grey-blue floor,
// and the water shows the column mirrored in front of it and the floor
// through it. Compared with its golden picture, and checked where the column's
// mirror image must show.
//
// Every texture is the test's own (plain colours and a grey detail
// picture), so that the picture does not change with generated content, and
// the water's drift is held at one moment.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "render/environment/livewalkstate.h"
#include "render/gldevice.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "render/water.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const Point3 kEye(0, 80, -320);
const Point3 kTarget(0, 0, 60);
constexpr uint32_t kBackground = 0xFFDCDEE5u;

double FixedWaterTime() { return 4.0; }

void WriteSuiteFiles() {
  QImage grey(16, 16, QImage::Format_RGB32);
  grey.fill(QColor(128, 128, 128));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  grey.save(&buffer, "PNG");
  GlDeviceFixture::WriteProgramFile(QString::fromLatin1(kWaterDetailTexture).replace(u'\\', u'/'),
                                    bytes);
}

class WaterReflectionGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    Device().Settings().walkthroughRunning = true;
    Device().Settings().cameraMode = kViewModePerspective;
    previousClock_ = SetWaterClock(&FixedWaterTime);
    GetRenderServices()->GetTexture(QString::fromLatin1(kWaterDetailTexture))->ForceUnload();
    AddBox(BoundingBox(Point3(-200, -40, -200), Point3(200, -30, 200)),
           Color4(0.35f, 0.45f, 0.5f, 1));
    AddBox(BoundingBox(Point3(-40, -30, 120), Point3(40, 120, 200)), Color4(0.85f, 0.12f, 0.1f, 1));

    const std::vector<Point3> outline{
        {-150, 0, -150}, {150, 0, -150}, {150, 0, 150}, {-150, 0, 150}};
    const std::vector<std::vector<Point3>> polygons{outline};
    water_.Setup(24, 24, 0.0f, true, &polygons, &outline);
    std::vector<Vertex>& vertices = water_.Vertices()->Edit();
    for (int j = 0; j < 24; ++j)
      for (int i = 0; i < 24; ++i) {
        const float x = -160 + i * 320.0f / 23;
        const float z = -160 + j * 320.0f / 23;
        vertices[static_cast<size_t>(j) * 24 + i] = {x, 0, z, 0, 1, 0, x / 48, z / 48};
      }
    water_.SetLevel(0.0f);
    water_.UpdateBounds();
    water_.SetColour(Color4(0.3f, 0.5f, 0.6f, 0.85f));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    for (Mesh* mesh : meshes_) delete mesh;
    SetWaterClock(previousClock_);
    Device().Settings() = DeviceSettings();
  }

  void AddBox(const BoundingBox& box, const Color4& colour) {
    MeshBuilder builder(false);
    builder.AddBox(box, Matrix4(), 1.0f / 48.0f, true, true, 0.0f);
    builder.MakeMeshes(meshes_, RenderMaterial(colour, QString(), 0, 0, false), true);
  }

  void DrawScene(RenderContext& context) {
    for (Mesh* mesh : meshes_) mesh->Draw(context, Matrix4());
  }

  // The scene and the water, with the walkthrough's water state when
  // given; the projections of the points go to `screen`.
  QImage Draw(LivewalkState* state, int width, int height, const std::vector<Point3>& points,
              std::vector<Point2>* screen, const Point3& target = kTarget) {
    HwDevice& device = Device();
    device.SetBackBufferSize(width, height);
    if (state) state->SetSceneRenderer([this](RenderContext& c) { DrawScene(c); });
    OffscreenRequest request;
    request.width = width;
    request.height = height;
    request.aspect = static_cast<float>(width) / static_cast<float>(height);
    request.clearColour = kBackground;
    // Drawn as the walkthrough's view is, not as a picture.
    request.offscreenFlag = false;
    MakeLookAtMatrix(request.view, kEye, target, Point3(0, 1, 0));
    PerspectiveFovMatrixLH(request.projection, 60.0f * 0.017453292f, request.aspect, 10, 5000);
    Point3 sun(0.45f, -0.8f, 0.4f);
    sun.Normalize();
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.45f, 0.45f, 0.45f);
      device.SetLightDiffuse(0.65f, 0.65f, 0.65f);
      device.SetLightDir(sun);
      DrawScene(context);
      water_.Draw(context);
      context.FlushDeferred();
      if (screen) {
        screen->clear();
        for (const Point3& p : points) screen->push_back(context.Project(p));
      }
    };
    return device.RenderOffscreen(request, nullptr);
  }

  Water water_;
  std::vector<Mesh*> meshes_;

 private:
  WaterClock previousClock_ = nullptr;
};

// How much redder than grey a colour is.
int Redness(const QColor& c) { return c.red() - (c.green() + c.blue()) / 2; }

TEST_F(WaterReflectionGlTest, TheWaterShowsTheColumnMirroredInFrontOfIt) {
  // The column's front face 60 above the water, mirrored; and a place of
  // the water where nothing stands above it to mirror.
  const std::vector<Point3> points{Point3(0, -60, 120), Point3(-120, -60, 100)};
  std::vector<Point2> screen;
  const QImage plain = Draw(nullptr, kWidth, kHeight, points, &screen);
  ASSERT_FALSE(plain.isNull());
  for (const Point2& p : screen)
    ASSERT_TRUE(plain.rect().contains(static_cast<int>(p.x), static_cast<int>(p.y)));
  const auto at = [&](const QImage& image, int k) {
    return image.pixelColor(static_cast<int>(screen[k].x), static_cast<int>(screen[k].y));
  };
  EXPECT_LT(Redness(at(plain, 0)), Redness(at(plain, 1)) + 8) << "the plain water mirrors nothing";

  LivewalkState state;
  const QImage picture = Draw(&state, kWidth, kHeight, points, &screen);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(state.HasDepthSurface());
  EXPECT_EQ(state.TargetWidth(), kWidth);
  EXPECT_EQ(state.TargetHeight(), kHeight);
  Matrix4 view;
  MakeLookAtMatrix(view, kEye, kTarget, Point3(0, 1, 0));
  EXPECT_EQ(state.GetMatrix(), view);
  const QColor mirror = at(picture, 0);
  const QColor open = at(picture, 1);
  EXPECT_GT(Redness(mirror), Redness(open) + 15)
      << mirror.red() << "," << mirror.green() << "," << mirror.blue() << " against " << open.red()
      << "," << open.green() << "," << open.blue();
  EXPECT_TRUE(MatchesGoldenImage(picture, QStringLiteral("water_reflection")));

  // A new viewport size makes the targets again at that size.
  const QImage larger = Draw(&state, 200, 150, points, nullptr);
  ASSERT_FALSE(larger.isNull());
  EXPECT_EQ(state.TargetWidth(), 200);
  EXPECT_EQ(state.TargetHeight(), 150);
  EXPECT_TRUE(state.HasDepthSurface());
  EXPECT_EQ(NewGlErrors(), 0u);
  Device().SetBackBufferSize(kWidth, kHeight);
}

// The passes draw only the part of their pictures the water reads: with the
// view turned so that the water lies to its left, the mirror image (read
// from the reflection picture mirrored left to right) still shows.
TEST_F(WaterReflectionGlTest, TheReflectionShowsWhenTheWaterLiesToOneSide) {
  // The column's front face mirrored, near its right edge; open water to
  // the right of it.
  const std::vector<Point3> points{Point3(30, -60, 120), Point3(120, -60, 100)};
  std::vector<Point2> screen;
  LivewalkState state;
  const QImage picture = Draw(&state, kWidth, kHeight, points, &screen, Point3(240, 0, 60));
  ASSERT_FALSE(picture.isNull());
  for (const Point2& p : screen)
    ASSERT_TRUE(picture.rect().contains(static_cast<int>(p.x), static_cast<int>(p.y)));
  const auto at = [&](int k) {
    return picture.pixelColor(static_cast<int>(screen[k].x), static_cast<int>(screen[k].y));
  };
  EXPECT_GT(Redness(at(0)), Redness(at(1)) + 15);
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
