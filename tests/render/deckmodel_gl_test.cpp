// A generated deck drawn through the hardware device and compared with its
// golden picture: an L of six corners 30 inches up, railed all round but
// one edge, with skirting, corner trims and the framing seen below.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <vector>

#include "geometry/shape.h"
#include "render/deckmodel.h"
#include "render/model.h"
#include "render/part.h"
#include "support/deckrailinglibrary.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr char kGolden[] = "deck_l_railed";

QByteArray Picture(const QColor& colour, const QColor& stripe) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < 16; y += 4)
    for (int x = 0; x < 16; ++x) image.setPixelColor(x, y, stripe);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class DeckModelGlTest : public GlDeviceFixture {
 protected:
  // The pictures have names of their own: textures of the program's names
  // may already be cached from tests without a hardware device.
  static void SetUpTestSuite() {
    MakeDevice(
        [] {
          WriteProgramFile(QStringLiteral("data/deck_fence/golden_wood.jpg"),
                           Picture(QColor(150, 105, 60), QColor(120, 80, 45)));
          WriteProgramFile(QStringLiteral("data/deck_fence/golden_lattice.jpg"),
                           Picture(QColor(225, 220, 205), QColor(140, 135, 120)));
        },
        320, 240);
  }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    model_.MakeEmpty();
  }
  void TearDown() override {
    if (device_ != nullptr && device_->InScene()) device_->EndFrame(nullptr);
    model_.SetRootPart(new Part(QString(), &model_));
  }

  // The L: 240 x 192 with a 96 x 96 notch, centred on the origin; the edge
  // from the first corner has no railing.
  void BuildDeck() {
    const float corners[6][2] = {{0, 0}, {0, 192}, {144, 192}, {144, 96}, {240, 96}, {240, 0}};
    DeckBuildInput input;
    DeckRailLine line;
    for (int i = 0; i < 6; ++i) {
      const Point3 p(corners[i][0] - 120.0f, 0.0f, corners[i][1] - 96.0f);
      input.outline.push_back(p);
      input.attributes.push_back(CurveSampleInfo{MakeSubObjectId(0, 0, i), 0.0f, 0});
      line.points.push_back(p);
      line.railing.push_back(i == 0 ? 0 : 1);
      line.posts.push_back(1);
    }
    input.railLines.push_back(line);
    DeckBuildSettings& s = input.settings;
    s.elevation = 30.0f;
    s.addSkirting = true;
    s.deckingTexture = s.frameTexture = s.fasciaTexture = s.railPostTexture = s.topRailTexture =
        s.bottomRailTexture = QStringLiteral("data\\deck_fence\\golden_wood.jpg");
    s.skirtingTexture = QStringLiteral("data\\deck_fence\\golden_lattice.jpg");
    input.ground = [](const Point3&) { return 0.0f; };
    DeckBuilder builder;
    builder.Build(input, model_);
  }

  QImage Draw() {
    GoldenView view;
    view.eye = Point3(-330.0f, 260.0f, -420.0f);
    view.target = Point3(0.0f, 20.0f, 0.0f);
    view.width = 320;
    view.height = 240;
    return RenderGoldenImage(Device(), model_, view);
  }

  DeckRailingLibrary library_;
  Model model_{QStringLiteral("Deck1")};
};

TEST_F(DeckModelGlTest, TheDeckLooksAsItsGoldenPicture) {
  BuildDeck();
  const QImage picture = Draw();
  EXPECT_EQ(NewGlErrors(), 0u);
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

}  // namespace
