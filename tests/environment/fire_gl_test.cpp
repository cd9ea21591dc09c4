// A lit fire at night through the headless hardware device: the flame's
// flip-book on its camera-facing quad and the glow of its light, drawn
// through the effect list and the deferred list as the walkthrough draws
// them, compared with its golden picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <memory>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/textkv.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "render/environment/corona.h"
#include "render/environment/effect.h"
#include "render/environment/fireeffect.h"
#include "render/environment/lighteffect.h"
#include "render/rendercontext.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "util/framevalues.h"

namespace {

// The picture is square to match the aspect of 1.0 that Frame() gives both the request and the
// projection. Changing either side changes that ratio and the size of the picture compared with
// the golden one.
constexpr int kWidth = 96;
constexpr int kHeight = 96;
constexpr const char* kGolden = "fire_at_night";

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A teardrop flame, white-yellow at its core, leaning a little each frame.
QImage Flame(int frame) {
  // A new QImage holds undefined pixels, so it is cleared to transparent first; what lies outside
  // the drop then keeps an alpha of zero.
  QImage image(32, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath drop;
  // Only the tip moves: x is 13 in frame 0 and 19 in frame 1, while the curves' lower points stay
  // put. The path starts and ends at the tip, which closes the drop.
  const double lean = frame == 0 ? -3.0 : 3.0;
  drop.moveTo(16 + lean, 2);
  drop.cubicTo(22, 24, 30, 40, 24, 56);
  drop.cubicTo(20, 64, 12, 64, 8, 56);
  drop.cubicTo(2, 40, 10, 24, 16 + lean, 2);
  // The heat is centred low, at y 50 with a radius of 30. The tip at y 2 lies about 48 away,
  // beyond the radius, and so takes the outermost red.
  QRadialGradient heat(QPointF(16, 50), 30);
  heat.setColorAt(0.0, QColor(255, 250, 210, 255));
  heat.setColorAt(0.4, QColor(255, 190, 40, 240));
  heat.setColorAt(1.0, QColor(210, 40, 0, 120));
  p.fillPath(drop, heat);
  return image;
}

QImage Glow() {
  // This format has no alpha, so the glow fades to black instead of to transparent. The radius of
  // 16 reaches the middle of each side and leaves the corners black.
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  QRadialGradient glow(QPointF(16, 16), 16);
  glow.setColorAt(0.0, QColor(255, 255, 255));
  glow.setColorAt(0.4, QColor(120, 120, 120));
  glow.setColorAt(1.0, QColor(0, 0, 0));
  p.fillRect(image.rect(), glow);
  return image;
}

void WriteSuiteFiles() {
  // The numbers 00 and 01 fill the %02d of the fire's Texture line. The series ends there, which
  // gives the two frames the test asserts.
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/effect/glflame00.png"),
                                    Encode(Flame(0), "PNG"));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/effect/glflame01.png"),
                                    Encode(Flame(1), "PNG"));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/ui/corona_garden_point.bmp"),
                                    Encode(Glow(), "BMP"));
}

bool NothingInTheWay(const Point3&, const Point3&, const ControlRef&, float) { return true; }
EffectConditions Dusk() { return EffectConditions{false, true}; }

EffectDefinition Definition(const QString& name, const QByteArray& text) {
  EffectDefinition definition;
  MemStream stream;
  // A text that cannot be loaded leaves the definition as constructed. The name is set after
  // loading, so the argument decides it in either case.
  if (stream.LoadBytes(text.constData(), static_cast<uint32_t>(text.size()), kOpenRead,
                       kTextUtf16)) {
    definition.LoadStream(stream);
  }
  definition.SetName(name);
  return definition;
}

class FireGlTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    // A skipped test has saved no previous globals. TearDown makes the same check, since it would
    // otherwise install the null pointers these members start with.
    if (IsSkipped()) return;
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    registry_.Register(GetCreatorLightEffect());
    registry_.Register(GetCreatorFireEffect());
    previousTable_ = ControlTable::SetCurrent(&table_);
    previousConditions_ = SetEffectConditionSource(&Dusk);
    previousOcclusion_ = SetCoronaOcclusionTest(&NothingInTheWay);
    seed_ = GetRandomSeed();
    // The seed and the reset clock make each run repeat the same random numbers and times, without
    // which the picture could not be compared with a stored one.
    SetRandomSeed(3);
    FrameValuesWriter::Reset();
    GetSceneEffectLibrary().Clear();
    // The fire finds its light by the name glfirelight, so both definitions are in the library
    // before the test adds the fire.
    GetSceneEffectLibrary().Add(Definition(
        QStringLiteral("glfire"), "Type=Fire\r\nTexture=data\\effect\\glflame%02d.png\r\n"
                                  "Size=40,80\r\nTexAnimFps=8\r\nLightEffect=glfirelight\r\n"));
    GetSceneEffectLibrary().Add(Definition(
        QStringLiteral("glfirelight"), "Type=Light\r\nLightType=Point\r\nColor=1,0.6,0.25\r\n"
                                       "FarDist=100\r\nCoronaTex=corona_garden_point.bmp\r\n"));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The effects go first, while the table, the conditions and the file manager they were made
    // with are still installed.
    GetSceneEffectList().Clear();
    GetSceneEffectLibrary().Clear();
    table_.ProcessControlDeletions();
    FrameValuesWriter::Reset();
    SetRandomSeed(seed_);
    SetCoronaOcclusionTest(previousOcclusion_);
    SetEffectConditionSource(previousConditions_);
    ControlTable::SetCurrent(previousTable_);
    SetSuperFileMgr(previousFiles_);
    // The manager is destroyed after the previous one is back in place, so the global pointer does
    // not refer to a deleted object.
    files_.reset();
  }

  // One walkthrough frame: the effects step, then draw through the
  // deferred list into an off-screen picture.
  QImage Frame() {
    FrameValuesWriter::AdvanceFrame(0.05f);
    GetSceneEffectList().Update();
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.aspect = 1.0f;
    request.clearColour = 0xFF101828u;
    request.offscreenFlag = false;
    // From about 160 units away, a view angle of 0.8 covers roughly 2 * 160 * tan(0.4), or 135
    // units, so the flame of 80 fits in the picture.
    MakeLookAtMatrix(request.view, Point3(0, 45, -160), Point3(0, 35, 0), Point3(0, 1, 0));
    PerspectiveFovMatrixLH(request.projection, 0.8f, 1.0f, 10, 5000);
    request.draw = [](RenderContext& context) {
      // Drawing the list queues the flame in the deferred list; without the flush after it, the
      // flame would be missing from the picture.
      GetSceneEffectList().Draw(context);
      context.FlushDeferred();
    };
    return device.RenderOffscreen(request, nullptr);
  }

  // Declared before table_, which takes it in its initializer, and therefore also destroyed after
  // it.
  CreatorRegistry registry_;
  ControlTable table_{registry_};

 private:
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  EffectConditionSource previousConditions_ = nullptr;
  CoronaOcclusionTest previousOcclusion_ = nullptr;
  uint32_t seed_ = 0;
};

TEST_F(FireGlTest, AFireAtNightLooksAsItsGoldenPicture) {
  Effect* made = AddSceneEffect(QStringLiteral("glfire"), Point3(), Point3(0, 1, 0), nullptr);
  ASSERT_NE(made, nullptr);
  auto* fire = static_cast<FireEffect*>(made);
  // A series whose pictures are not found falls back to one default picture, so a count of 2 shows
  // that the written files were read.
  ASSERT_EQ(fire->GetFrameCount(), 2);
  LightEffect* light = fire->GetLight();
  ASSERT_NE(light, nullptr);
  // The glow fades in over its first frames.
  QImage picture;
  // Each pass steps the clock by 0.05 s, 0.2 s in all, and the last picture is the one compared.
  for (int i = 0; i < 4; ++i) picture = Frame();
  ASSERT_NE(light->GetCorona(), nullptr);
  EXPECT_GT(light->GetCorona()->GetIntensity(), 0.0f);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

}  // namespace
