// Shadow maps drawn through the headless hardware device: a box standing on
// the ground casts its shadow away from the sun and below a spot light. The
// ground's shadow amounts, looked up point by point as the lightmap build
// does, make a small picture compared with its golden one; plain checks of
// the picture keep a wrong one from being blessed.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "geometry/box.h"
#include "render/environment/shadowmap.h"
#include "render/gldevice.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr char kGolden[] = "shadowed_box";
constexpr int kPicture = 48;
// The ground shown: x and z from -120 to 120 inches.
constexpr float kGround = 120.0f;
// The box: 40 inches on a side, 40 high, on the ground at the origin.
const BoundingBox kBox(Point3(-20.0f, 0.0f, -20.0f), Point3(20.0f, 40.0f, 20.0f));

class ShadowGlTest : public GlDeviceFixture {
 public:
  static void SetUpTestSuite() { MakeDevice(); }
  static void TearDownTestSuite() { DropDevice(); }

 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    MeshBuilder builder(false);
    builder.AddBox(kBox, Matrix4(), 1.0f, true, true, 0.0f);
    Part* part = new Part(QStringLiteral("box"), &model_);
    part->AddMesh(builder.MakeMesh(RenderMaterial(), true).release());
    model_.RootPart()->AddChild(part);
  }

  std::unique_ptr<ShadowMapRenderer> Renderer() {
    return MakeDeviceShadowRenderer([this](RenderContext& context) { model_.DrawShadow(context); });
  }

  // The shadow on the ground point (x, z), lifted as lit points are.
  static float GroundShadow(ShadowMapCache& cache, float x, float z, float cosine,
                            const ShadowLight* light = nullptr) {
    return cache.Shadow(Point3(x, 0.5f, z), cosine, light);
  }

  Model model_{QStringLiteral("ShadowBox")};
};

// The ground plane as the terrain of the spot light's reach.
bool HitsGround(const Point3& from, const Point3& to, float* distance) {
  if (from.y <= 0.0f || to.y >= 0.0f) return false;
  *distance = (to - from).Length() * from.y / (from.y - to.y);
  return true;
}

TEST_F(ShadowGlTest, TheBoxShadowsTheGroundAwayFromTheSun) {
  Point3 sun(0.6f, -0.7f, 0.35f);
  sun.Normalize();
  const BoundingBox lit(Point3(-kGround, 0.0f, -kGround), Point3(kGround, 40.0f, kGround));
  ShadowMapCache cache(sun, lit, Renderer(), HitsGround);
  const float cosine = -sun.y;

  QImage picture(kPicture, kPicture, QImage::Format_RGB32);
  for (int row = 0; row < kPicture; ++row) {
    for (int column = 0; column < kPicture; ++column) {
      const float x = -kGround + (column + 0.5f) * (2.0f * kGround / kPicture);
      const float z = kGround - (row + 0.5f) * (2.0f * kGround / kPicture);
      const float shadow = GroundShadow(cache, x, z, cosine);
      const int grey = static_cast<int>(std::lround(230.0f - 160.0f * shadow));
      picture.setPixel(column, row, qRgb(grey, grey, grey));
    }
  }
  EXPECT_FALSE(cache.Failed());
  EXPECT_EQ(NewGlErrors(), 0u);

  // Beyond the box, along the sunlight: shadowed. On the sun's side and
  // to the side: lit. The box's top (a caster itself) is not.
  const float reach = 40.0f / -sun.y;  // the top's shadow lies this far along the light
  EXPECT_NEAR(GroundShadow(cache, 25.0f + sun.x * 10.0f, sun.z * 10.0f, cosine), 1.0f, 0.01f);
  EXPECT_NEAR(GroundShadow(cache, sun.x * reach * 0.8f, sun.z * reach * 0.8f, cosine), 1.0f,
              0.01f);
  EXPECT_NEAR(GroundShadow(cache, -60.0f, -40.0f, cosine), 0.0f, 0.01f);
  EXPECT_NEAR(GroundShadow(cache, 0.0f, -90.0f, cosine), 0.0f, 0.01f);
  EXPECT_NEAR(cache.Shadow(Point3(0.0f, 40.5f, 0.0f), 1.0f), 0.0f, 0.01f);

  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

TEST_F(ShadowGlTest, ASpotLightAboveTheBoxShadowsTheGroundBelowIt) {
  const BoundingBox lit(Point3(-kGround, 0.0f, -kGround), Point3(kGround, 40.0f, kGround));
  ShadowMapCache cache(Point3(0.0f, -1.0f, 0.0f), lit, Renderer(), HitsGround);
  ShadowLight spot;
  spot.owner = &spot;
  spot.position = Point3(-10.0f, 100.0f, 0.0f);
  spot.direction = Point3(0.0f, -1.0f, 0.0f);
  spot.coneAngle = 2.0f;
  spot.farDistance = 300.0f;
  spot.castsShadows = true;
  // Below the light, just beyond the box's +x side: the box hides it.
  EXPECT_NEAR(GroundShadow(cache, 28.0f, 0.0f, 1.0f, &spot), 1.0f, 0.01f);
  // On the light's side of the box, and far to the side: lit.
  EXPECT_NEAR(GroundShadow(cache, -40.0f, 0.0f, 1.0f, &spot), 0.0f, 0.01f);
  EXPECT_NEAR(GroundShadow(cache, 0.0f, 80.0f, 1.0f, &spot), 0.0f, 0.01f);
  ASSERT_EQ(cache.LocalMapCount(), 1u);
  EXPECT_TRUE(cache.LocalMap(0).HasDepth());
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
