// Flames of the walkthrough: what a fire reads of its definition, its
// flip-book, the quad it stands on, its flickering light and its drawing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>

#include "core/filemgr.h"
#include "geometry/matrix4.h"
#include "lightfixture.h"
#include "render/rendercontext.h"
#include "render/texture.h"

namespace {

constexpr float kPi = 3.14159265f;

// Adds a file manager for the flame pictures and a light definition for the fires to name. Tests
// pass their fire's definition as text to NewFire, which does not put it in the library.
class FireEffectTest : public LightFixture {
 protected:
  void SetUp() override {
    LightFixture::SetUp();
    previousFiles_ = SetSuperFileMgr(&files_);
    // FarDist and CastShadows are set to values the fire replaces on its light, so the light test
    // can tell the fire's settings from the definition's.
    Define("test_light", "Type=Light\r\nLightType=Point\r\nColor=1,0.5,0.2\r\nFarDist=50\r\n"
                         "CastShadows=1\r\n");
  }
  void TearDown() override {
    // The base clears the effects while files_ is still installed. The previous manager must be
    // back before files_, a member, is destroyed with the fixture.
    LightFixture::TearDown();
    SetSuperFileMgr(previousFiles_);
  }

  FireEffect* NewFire(const QByteArray& text, const Point3& at = Point3(),
                      const Control* owner = nullptr) {
    // The class id selects the creator, and the cast relies on that creator making a FireEffect.
    auto* fire = static_cast<FireEffect*>(table_->CreateControl(kClassFireEffect));
    // The owner is set before Setup so that it is known while the fire is being set up; the
    // light's direction is expected to follow the owner before the first step.
    fire->SetOwner(owner);
    fire->Setup(Definition(QStringLiteral("fire"), text), at, Point3(0, 1, 0));
    GetSceneEffectList().Add(fire);
    return fire;
  }

  // Numbered pictures data/effect/<stem>00.png ... of the program folder.
  void WriteFrames(const QString& stem, std::initializer_list<int> numbers) {
    // The parts are joined without a separator, so programFolder has to end in a slash.
    const QString folder = app_.programFolder + QStringLiteral("data/effect/");
    QDir().mkpath(folder);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(0xFFFF8000u);
    for (int n : numbers) {
      // The number is padded to two digits, so 3 becomes 03 as %02d expects. A failed save ends
      // this helper but not the calling test, which then sees too few frames.
      ASSERT_TRUE(picture.save(folder + stem + QStringLiteral("%1.png").arg(n, 2, 10,
                                                                            QLatin1Char('0'))));
    }
  }

  SuperFileMgr files_;

 private:
  SuperFileMgr* previousFiles_ = nullptr;
};

TEST_F(FireEffectTest, SetupReadsTheDefinitionAtThePlacement) {
  FireEffect* fire = NewFire("Type=Fire\r\nPos=0,2,1\r\nSize=8,20\r\nAlpha=0.5\r\nFacing=0\r\n"
                             "Texture=data\\effect\\flame.png\r\n",
                             Point3(10, 0, 5));
  // Pos is an offset added to the placement: (10, 0, 5) plus (0, 2, 1) gives (10, 2, 6).
  EXPECT_EQ(fire->GetPosition(), Point3(10, 2, 6));
  EXPECT_EQ(fire->GetWidth(), 8.0f);
  EXPECT_EQ(fire->GetHeight(), 20.0f);
  EXPECT_EQ(fire->GetAlpha(), 0.5f);
  EXPECT_FALSE(fire->IsFacing());
  EXPECT_EQ(fire->GetFrameCount(), 1);
  EXPECT_EQ(fire->GetLight(), nullptr);
  // The phase is random, so its range is checked and not a value.
  EXPECT_GE(fire->GetPhase(), 0.0f);
  EXPECT_LE(fire->GetPhase(), 1.0f);
}

TEST_F(FireEffectTest, FrameRatesOfOneASecondAtLeast) {
  struct Case {
    const char* fps;
    float interval;
  };
  // The interval is one second divided by the rate, with rates below 1 raised to 1. A missing
  // rate, 0 and 0.5 all give 1 s, and 0 never becomes a divisor.
  const Case cases[] = {{"", 1.0f}, {"TexAnimFps=0\r\n", 1.0f}, {"TexAnimFps=0.5\r\n", 1.0f},
                        {"TexAnimFps=1\r\n", 1.0f}, {"TexAnimFps=24\r\n", 1.0f / 24}};
  for (const Case& c : cases) {
    FireEffect* fire = NewFire(QByteArray("Type=Fire\r\n") + c.fps);
    EXPECT_FLOAT_EQ(fire->GetFrameInterval(), c.interval) << c.fps;
  }
}

TEST_F(FireEffectTest, ANumberedSeriesPlaysUpToItsFirstGap) {
  WriteFrames(QStringLiteral("whole"), {0, 1, 2, 3, 4, 5, 6, 7});
  // Number 3 is absent, so counting stops after 0, 1 and 2; the later pictures 4 to 7 are not
  // reached.
  WriteFrames(QStringLiteral("gap"), {0, 1, 2, 4, 5, 6, 7});
  struct Case {
    const char* texture;
    int frames;
  };
  const Case cases[] = {{"data\\effect\\whole%02d.png", 8},
                        {"data\\effect\\gap%02d.png", 3},
                        {"data\\effect\\none%02d.png", 1}};  // the default picture
  for (const Case& c : cases) {
    FireEffect* fire = NewFire(QByteArray("Type=Fire\r\nTexture=") + c.texture + "\r\n");
    EXPECT_EQ(fire->GetFrameCount(), c.frames) << c.texture;
  }
}

TEST_F(FireEffectTest, TheFlipBookAdvancesAsTheFireIsDrawn) {
  WriteFrames(QStringLiteral("loop"), {0, 1, 2});
  FireEffect* fire =
      NewFire("Type=Fire\r\nSize=10,20\r\nTexAnimFps=10\r\nTexture=data\\effect\\loop%02d.png\r\n");
  ASSERT_EQ(fire->GetFrameCount(), 3);
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(0, 10, -100), Point3(0, 10, 0), Point3(0, 1, 0));
  Matrix4 projection;
  MakePerspectiveMatrix(projection, 1.0f, 1.0f, 1.0f, 1000.0f);
  RenderContext context(view, projection);
  // Frames of 0.04 s: a picture every 0.1 s at the most (every third
  // frame), only while drawn.
  std::vector<int> shown;
  // The first draw, at 0.04 s, turns to picture 1 at once. At 0.08 and 0.12 s less than 0.1 s has
  // passed since then; at 0.16 s it is 0.12 s, so picture 2 follows. At 0.28 s the book wraps to
  // 0.
  for (int i = 0; i < 9; ++i) {
    FrameValuesWriter::AdvanceFrame(0.04f);
    fire->Render(context);
    shown.push_back(fire->GetCurrentFrame());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 2, 2, 2, 0, 0, 0}));
  // Another 0.8 s pass without a draw, time enough for eight pictures, and the frame stays where
  // it was.
  for (int i = 0; i < 20; ++i) FrameValuesWriter::AdvanceFrame(0.04f);
  EXPECT_EQ(fire->GetCurrentFrame(), 0);
  const std::vector<DeviceCall> fans = device_.CallsNamed("DrawFan24");
  ASSERT_FALSE(fans.empty());
  EXPECT_EQ(static_cast<int>(fans.back().floats[0]), FireEffect::kRenderKind);
}

TEST_F(FireEffectTest, TheFlameFacesTheCameraAndLeansBackAsItLooksDown) {
  FireEffect* fire = NewFire("Type=Fire\r\nSize=10,20\r\n", Point3(5, 0, 7));
  FireEffect::Vertex quad[4];
  // A level camera looking along +z: the flame stands upright across x.
  fire->BuildQuad(fire->QuadMatrix(Point3(0, 0, 1), nullptr, nullptr), false, quad);
  // Corners run from lower left to upper left, upper right and lower right. A width of 10 centred
  // on x 5 spans 0 to 10, and v is 1 at the foot because picture rows count downwards.
  EXPECT_NEAR(quad[0].x, 0.0f, 1e-4f);
  EXPECT_NEAR(quad[0].y, 0.0f, 1e-4f);
  EXPECT_NEAR(quad[1].y, 20.0f, 1e-4f);
  EXPECT_NEAR(quad[2].x, 10.0f, 1e-4f);
  EXPECT_NEAR(quad[2].z, 7.0f, 1e-4f);
  EXPECT_EQ(quad[0].u, 0.0f);
  EXPECT_EQ(quad[0].v, 1.0f);
  EXPECT_EQ(quad[2].u, 1.0f);
  EXPECT_EQ(quad[2].v, 0.0f);

  // Straight from above, looking along +z on the ground: tilted by 45
  // degrees, the foot stays on the position.
  fire->BuildQuad(fire->QuadMatrix(Point3(0, -1, 0.0001f), nullptr, nullptr), false, quad);
  // The tiny z in the camera direction gives a view from above a heading, which an exact (0, -1,
  // 0) lacks. Corners 0 and 3 are the foot, 1 and 2 the tip; at 45 degrees the height of 20 splits
  // into about 14.14 up and 14.14 along z.
  const Point3 foot((quad[0].x + quad[3].x) / 2, (quad[0].y + quad[3].y) / 2,
                    (quad[0].z + quad[3].z) / 2);
  const Point3 tip((quad[1].x + quad[2].x) / 2, (quad[1].y + quad[2].y) / 2,
                   (quad[1].z + quad[2].z) / 2);
  EXPECT_NEAR((foot - Point3(5, 0, 7)).Length(), 0.0f, 1e-3f);
  EXPECT_NEAR(tip.y - foot.y, 20.0f * std::cos(kPi / 4), 1e-3f);
  EXPECT_NEAR(std::fabs(tip.z - foot.z), 20.0f * std::sin(kPi / 4), 1e-3f);

  // The heading follows the camera: looking along +x, the flame spans z.
  fire->BuildQuad(fire->QuadMatrix(Point3(1, 0, 0), nullptr, nullptr), false, quad);
  // The quad now lies in the plane x = 5. The absolute value leaves open which way along z the
  // corners run.
  EXPECT_NEAR(quad[0].x, 5.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(quad[2].z - quad[0].z), 10.0f, 1e-4f);

  // Reversed corners for a mirrored view.
  FireEffect::Vertex reversed[4];
  fire->BuildQuad(fire->QuadMatrix(Point3(0, 0, 1), nullptr, nullptr), true, reversed);
  fire->BuildQuad(fire->QuadMatrix(Point3(0, 0, 1), nullptr, nullptr), false, quad);
  // The corners come in the opposite order with their texture coordinates attached, so the winding
  // changes while each point keeps its part of the picture.
  EXPECT_EQ(reversed[0].x, quad[3].x);
  EXPECT_EQ(reversed[3].v, quad[0].v);
}

TEST_F(FireEffectTest, AFlameGrowsAndTurnsWithItsOwner) {
  LampOwner* owner = NewOwner();
  owner->matrix = Matrix4::Scaling(3, 3, 3) * Matrix4::Translation(100, 0, 0);
  FireEffect* fire = NewFire("Type=Fire\r\nSize=10,20\r\n", Point3(100, 0, 0), owner);
  Matrix4 ownerMatrix = owner->GetMatrix();
  FireEffect::Vertex quad[4];
  fire->BuildQuad(fire->QuadMatrix(Point3(0, 0, 1), &ownerMatrix, nullptr), false, quad);
  // The owner's scale of 3 turns 10 by 20 into 30 by 60. The foot stays centred on x 100, so the
  // owner's translation is not added again to the fire's own position.
  EXPECT_NEAR(quad[2].x - quad[1].x, 30.0f, 1e-3f);
  EXPECT_NEAR(quad[1].y - quad[0].y, 60.0f, 1e-3f);
  EXPECT_NEAR((quad[0].x + quad[3].x) / 2, 100.0f, 1e-3f);

  // Fixed to its owner (not facing): the quad turns with the owner and
  // stays at the fire's place.
  FireEffect* fixed = NewFire("Type=Fire\r\nSize=10,20\r\nFacing=0\r\n", Point3(100, 0, 0),
                              owner);
  ownerMatrix = Matrix4::RotationY(kPi / 2) * Matrix4::Translation(100, 0, 0);
  // Starts as true so that the check below proves QuadMatrix writes false for an owner that is
  // turned but not mirrored.
  bool mirrored = true;
  fixed->BuildQuad(fixed->QuadMatrix(Point3(0, 0, 1), &ownerMatrix, &mirrored), false, quad);
  EXPECT_FALSE(mirrored);
  EXPECT_NEAR((quad[0].x + quad[3].x) / 2, 100.0f, 1e-3f);
  EXPECT_NEAR((quad[0].z + quad[3].z) / 2, 0.0f, 1e-3f);
  // The quarter turn carries the width from x to z: corners 0 and 3 share an x and lie 10 apart in
  // z. This owner matrix has no scale, so the size is the definition's.
  EXPECT_NEAR(std::fabs(quad[3].z - quad[0].z), 10.0f, 1e-3f);
  EXPECT_NEAR(quad[3].x - quad[0].x, 0.0f, 1e-3f);
  // A negative scale on one axis reverses handedness, which is what the mirrored flag reports.
  Matrix4 mirror = Matrix4::Scaling(-1, 1, 1);
  fixed->QuadMatrix(Point3(0, 0, 1), &mirror, &mirrored);
  EXPECT_TRUE(mirrored);
}

TEST_F(FireEffectTest, TheFiresLightFlickersWithinItsBand) {
  LampOwner* owner = NewOwner();
  owner->matrix = Matrix4::RotationY(kPi / 2);
  FireEffect* fire = NewFire("Type=Fire\r\nSize=10,24\r\nLightEffect=test_light\r\n",
                             Point3(0, 5, 0), owner);
  LightEffect* light = fire->GetLight();
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(GetSceneEffectList().Contains(light));
  // The light is in the scene's list in its own right and has no owner, although its fire has one.
  EXPECT_TRUE(light->GetOwner().IsNone());
  EXPECT_EQ(light->GetPosition(), Point3(0, 5, 0));
  EXPECT_FLOAT_EQ(light->GetNearDistance(), 1.0f);
  // The far distance is 48, twice the flame's height of 24, and not the 50 of the light's
  // definition; the definition's CastShadows=1 is overridden as well.
  EXPECT_FLOAT_EQ(light->GetFarDistance(), 48.0f);
  EXPECT_FALSE(light->CastsShadows());
  // Down the owner's -z, turned with it.
  const Point3 expected = TransformNormal(Point3(0, 0, -1), owner->matrix);
  EXPECT_NEAR((light->GetDirection() - expected).Length(), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(fire->GetBaseLightIntensity(), 0.4f);

  // Both start at the far end of the range, so the first reading replaces them.
  float lowest = 1.0f, highest = 0.0f;
  // The 400 steps cover 5.2 s, more than 20 periods of the slower sine. With a base of 0.4 the
  // band runs from 0.264 to 0.396, and a spread above 0.05 shows that the light really varies.
  for (int i = 0; i < 400; ++i) {
    FrameValuesWriter::AdvanceFrame(0.013f);
    EXPECT_TRUE(fire->Step());
    lowest = std::min(lowest, light->GetIntensity());
    highest = std::max(highest, light->GetIntensity());
  }
  EXPECT_GE(lowest, 0.66f * 0.4f - 1e-6f);
  EXPECT_LE(highest, 0.99f * 0.4f + 1e-6f);
  EXPECT_GT(highest - lowest, 0.05f);

  // The flicker formula itself.
  EXPECT_FLOAT_EQ(FireEffect::Flicker(0.0f), 1.0f);
  // Two sines, each shifted to 0..1, are added and the sum is cut at 1. At 0.1 s the sum is about
  // 1.14 and gives 1; at 0.37 s it is about 0.27 and passes unchanged.
  for (float t : {0.1f, 0.37f, 1.0f, 2.5f}) {
    const float f = (std::sin(28 * t) + 1) / 2 + (std::sin(32 * t) + 1) / 2;
    EXPECT_FLOAT_EQ(FireEffect::Flicker(t), std::min(f, 1.0f)) << t;
  }

  // Its glow follows the lamp's wish.
  EXPECT_TRUE(fire->GetLightCorona());
  fire->SetLightCorona(false);
  EXPECT_FALSE(light->AddsCorona());
  EXPECT_FALSE(fire->GetLightCorona());
}

TEST_F(FireEffectTest, AFireWithoutItsLightCarriesOn) {
  struct Case {
    const char* what;
    const char* light;
    bool byDay;
  };
  const Case cases[] = {{"a missing definition", "LightEffect=no_such_light\r\n", false},
                        {"a light by day", "LightEffect=test_light\r\n", true}};
  for (const Case& c : cases) {
    // Set before the fire is made, because setting up the fire is when its light is made or
    // refused.
    daylight = c.byDay;
    FireEffect* fire = NewFire(QByteArray("Type=Fire\r\nSize=4,8\r\n") + c.light);
    EXPECT_EQ(fire->GetLight(), nullptr) << c.what;
    EXPECT_FALSE(fire->GetLightCorona()) << c.what;
    // Asking for a glow without a light must be accepted and must not stop the next step.
    fire->SetLightCorona(true);
    EXPECT_TRUE(fire->Step()) << c.what;
  }
  EXPECT_TRUE(app_.logLines.join('\n').contains(QStringLiteral("no_such_light")));

  // The light deleted before the fire: the fire steps on alone.
  daylight = false;
  FireEffect* fire = NewFire("Type=Fire\r\nLightEffect=test_light\r\n");
  ASSERT_NE(fire->GetLight(), nullptr);
  // Once the light leaves the list, the fire reports null for it instead of an old pointer, and
  // Step has to cope with that.
  GetSceneEffectList().Remove(fire->GetLight());
  EXPECT_EQ(fire->GetLight(), nullptr);
  EXPECT_TRUE(fire->Step());
}

TEST_F(FireEffectTest, DrawnDeferredByDistanceExceptOnInactiveLayers) {
  FireEffect* fire = NewFire("Type=Fire\r\nSize=10,20\r\n", Point3(0, 0, 30));
  Matrix4 view;
  MakeLookAtMatrix(view, Point3(0, 0, -10), Point3(0, 0, 0), Point3(0, 1, 0));
  Matrix4 projection;
  MakePerspectiveMatrix(projection, 1.0f, 1.0f, 1.0f, 1000.0f);
  RenderContext context(view, projection);
  // Draw queues the flame; the device call comes with the flush further down.
  fire->Draw(&context);
  ASSERT_EQ(context.DeferredCount(), 1u);
  // The grey flag marks an inactive layer: this second Draw queues nothing, so the count stays at
  // 1. The flag is lowered again before the flush.
  device_.SetGreyFlag(true);
  fire->Draw(&context);
  device_.SetGreyFlag(false);
  EXPECT_EQ(context.DeferredCount(), 1u);
  // Earlier calls are dropped so that the one fan counted below comes from the flush.
  device_.ClearCalls();
  context.FlushDeferred();
  EXPECT_EQ(device_.CallsNamed("DrawFan24").size(), 1u);
  // A depth of 1 after the flush shows that each matrix pushed while drawing was popped again.
  EXPECT_EQ(context.MatrixStackDepth(), 1u);
}

}  // namespace
