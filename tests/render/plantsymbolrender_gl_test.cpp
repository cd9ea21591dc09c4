// Plant symbols drawn in the plan through the headless device: symbols of
// one stencil level merge where they overlap (a later symbol's picture is
// not drawn over an earlier one's, only its soft-edged blend picture is),
// a symbol five feet higher covers the lower ones, and one picture of
// overlapping plants is kept as a golden picture. Also the symbol picture
// rendered from a model seen from above.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantsymbolmaker.h"
#include "objects/plants/renderplantsymbols.h"
#include "plants/plantsymbolfakes.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/plantsymbol_maker.h"
#include "render/gldevice.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/planrenderer.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "support/plainpictures.h"

namespace {

const QString kRedBush = QStringLiteral("data\\plant\\RedBush.qvm");
const QString kBlueBush = QStringLiteral("data\\plant\\BlueBush.qvm");
const QString kGreenBush = QStringLiteral("data\\plant\\GreenBush.qvm");

// A square picture of one opaque colour.
QByteArray SymbolTga(uint32_t rgb) {
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(QColor::fromRgb(rgb));
  return WriteTga(image, true);
}

// The plant-mass mask: opaque white to 0.72 of the radius, its alpha
// falling to 0 at the rim, nothing beyond.
QByteArray MaskTga() {
  QImage image(256, 256, QImage::Format_ARGB32);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f) / 128.0f;
      const float a = d <= 0.72f ? 1.0f : d >= 1.0f ? 0.0f : (1.0f - d) / 0.28f;
      image.setPixel(x, y, qRgba(255, 255, 255, static_cast<int>(a * 255.0f)));
    }
  }
  return WriteTga(image, true);
}

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/symbol/plant/RedBush.tga"),
                                    SymbolTga(0xD03030u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/symbol/plant/BlueBush.tga"),
                                    SymbolTga(0x3030D0u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/symbol/plant/GreenBush.tga"),
                                    SymbolTga(0x30B030u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/ui/plantmass_blend.tga"), MaskTga());
  // The model files themselves: only their names matter.
  for (const char* name : {"RedBush", "BlueBush", "GreenBush"}) {
    GlDeviceFixture::WriteProgramFile(QStringLiteral("data/plant/%1.qvm").arg(QLatin1String(name)),
                                      QByteArray("model"));
  }
}

class PlantSymbolRenderTest : public GlDeviceFixture {
 protected:
  static constexpr int kSide = 96;
  static constexpr float kLot = 192.0f;

  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    Device().Settings().cameraMode = kViewModePlan;
    // Bushes 60 wide and 30 high.
    for (const QString& model : {kRedBush, kBlueBush, kGreenBush}) models_.AddFile(model, 60, 30);
    InstallPlanRenderer();
    RegisterBodyMaker<PlantSymbolMaker>();
    table_ = std::make_unique<PlantSymbolTable>();
    renderer_ = table_->AddRenderer();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    table_.reset();
    UnregisterBodyMaker<PlantSymbolMaker>();
    UninstallPlanRenderer();
  }

  Plant* Add(const QString& model, float x, float z, float elevation = 0.0f) {
    Plant* plant = table_->AddPlant(model, Point3(x, 0.0f, z), elevation);
    renderer_->Enqueue(*plant);
    return plant;
  }

  // The lot seen from above, two inches a pixel, on black.
  QImage Picture() {
    HwDevice& device = Device();
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.clearColour = 0xFF000000u;
    MakeLookAtMatrix(request.view, Point3(96, 1000, 96), Point3(96, 0, 96), Point3(0, 0, 1));
    MakeOrthoMatrix(request.projection, kLot / 2, 1.0f, 1, 2000);
    request.draw = [&](RenderContext& context) {
      if (request_) request_(context);
      renderer_->Draw(&context);
      for (Probe& probe : probes_) probe.screen = context.Project(probe.world);
    };
    return device.RenderOffscreen(request, nullptr);
  }

  struct Probe {
    Point3 world;
    Point2 screen;
  };
  // The colours at the plan points (x, z).
  std::vector<QRgb> Colours(const std::vector<Point2>& points) {
    probes_.clear();
    for (const Point2& p : points) probes_.push_back({Point3(p.x, 0, p.y), Point2()});
    const QImage picture = Picture();
    std::vector<QRgb> out;
    for (const Probe& probe : probes_) {
      out.push_back(picture.pixel(static_cast<int>(probe.screen.x),
                                  static_cast<int>(probe.screen.y)));
    }
    return out;
  }

  BoxPlantModels models_;
  StubObjectScene scene_;
  std::unique_ptr<PlantSymbolTable> table_;
  RenderPlantSymbols* renderer_ = nullptr;
  std::vector<Probe> probes_;
  // Run in the picture's render before the symbols draw.
  std::function<void(RenderContext&)> request_;
};

// Red and blue channels of a pixel that shows both symbols mixed.
bool Mixed(QRgb pixel) { return qRed(pixel) > 60 && qBlue(pixel) > 60; }

TEST_F(PlantSymbolRenderTest, OverlappingSymbolsOfOneLevelMergeAndAHigherOneCovers) {
  // Red at x 40..100, blue at 80..140 and 10 inches higher, on one level:
  // blue is drawn after red.
  Add(kRedBush, 70, 96);
  Plant* blue = Add(kBlueBush, 110, 96, 10);
  // Red alone; blue's core over red (its blend picture is opaque there);
  // blue's soft rim over red lets red show through; blue alone.
  const std::vector<Point2> points = {{50, 96}, {100, 96}, {84, 96}, {136, 96}};
  std::vector<QRgb> colours = Colours(points);
  EXPECT_EQ(Hue(colours[0]), 'r');
  EXPECT_EQ(Hue(colours[1]), 'b');
  EXPECT_TRUE(Mixed(colours[2])) << std::hex << colours[2];
  EXPECT_EQ(Hue(colours[3]), 'b');
  EXPECT_EQ(NewGlErrors(), 0u);

  // Five feet higher, blue's whole picture covers red.
  blue->SetProp(Accessory::kPropElevation, QStringLiteral("60"));
  renderer_->Reposition(*blue);
  colours = Colours(points);
  EXPECT_EQ(Hue(colours[0]), 'r');
  EXPECT_EQ(Hue(colours[1]), 'b');
  EXPECT_EQ(Hue(colours[2]), 'b');
  EXPECT_LT(qRed(colours[2]), 0x50);
  EXPECT_EQ(Hue(colours[3]), 'b');
}

TEST_F(PlantSymbolRenderTest, OnlyThePlanViewsShowSymbols) {
  Add(kRedBush, 96, 96);
  Device().Settings().cameraMode = kViewModePerspective;
  EXPECT_EQ(Hue(Colours({{96, 96}})[0]), 'k');
  Device().Settings().cameraMode = kViewModePlan;
  EXPECT_EQ(Hue(Colours({{96, 96}})[0]), 'r');
}

TEST_F(PlantSymbolRenderTest, GoldenPictureOfPlantSymbolsInPlan) {
  // Two bushes of one level merging, and a third raised over the blue one.
  Add(kRedBush, 60, 80);
  Add(kBlueBush, 100, 90, 10);
  Add(kGreenBush, 125, 125, 60);
  EXPECT_TRUE(MatchesGoldenImage(Picture(), QStringLiteral("plant_symbols_plan")));
}

// A print renders the plan in sections, each through a camera that sees a
// small part of the lot: a symbol counts as shown only where its box meets
// the picture, and one that straddles the picture's edge still draws its
// part.
TEST_F(PlantSymbolRenderTest, OnlySymbolsThatMeetThePictureAreShown) {
  // The picture sees x and z from 0 to 192.
  const struct {
    const char* what;
    BoundingBox box;
    bool shown;
  } cases[] = {
      {"inside", BoundingBox({60, 0, 60}, {120, 30, 120}), true},
      {"over the left edge", BoundingBox({-50, 0, 60}, {10, 30, 120}), true},
      {"over the far corner", BoundingBox({180, 0, 180}, {240, 30, 240}), true},
      {"left of it", BoundingBox({-90, 0, 60}, {-30, 30, 120}), false},
      {"beyond the far side", BoundingBox({60, 0, 230}, {120, 30, 290}), false},
      {"far right of it", BoundingBox({5000, 0, 60}, {5060, 30, 120}), false},
  };
  std::vector<bool> shown;
  request_ = [&](RenderContext& context) {
    for (const auto& c : cases)
      shown.push_back(GetMaker<PlantSymbolMaker>()->IsOnScreen(context, c.box));
  };
  Picture();
  request_ = nullptr;
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(shown[i], cases[i].shown);
  }

  // A bush from x -50 to 10 shows its right part at the picture's left edge.
  Add(kRedBush, -20, 96);
  Add(kBlueBush, 300, 96);
  const std::vector<QRgb> colours = Colours({{4, 96}, {96, 96}});
  EXPECT_EQ(Hue(colours[0]), 'r');
  EXPECT_EQ(Hue(colours[1]), 'k');
}

// ---- Blend pictures.

// Level 0 of the texture registered under the name.
std::vector<uint32_t> Texels(const QString& name, int* side) {
  Texture* texture = GetRenderServices()->GetTexture(name, true, true, false);
  int pitch = 0;
  const uint8_t* bits = texture->LockLevel(1, &pitch, 0);
  *side = texture->TextureWidth();
  std::vector<uint32_t> out;
  for (int y = 0; bits && y < *side; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * pitch);
    out.insert(out.end(), row, row + *side);
  }
  if (bits) texture->UnlockLevel(0);
  return out;
}

TEST_F(PlantSymbolRenderTest, TheBlendPictureFadesTheSymbolByThePlantMassAndIsShared) {
  Plant* first = Add(kRedBush, 60, 60);
  const QString name = QStringLiteral("data\\symbol\\plant\\RedBush_$$$BLEND.tga");
  ASSERT_NE(first->GetBlendPicture(), nullptr);
  int side = 0;
  std::vector<uint32_t> texels = Texels(name, &side);
  ASSERT_EQ(side, 256);
  // Alpha = the symbol's 255 x the mask's alpha / 256, the colour kept.
  const QImage mask = [] {
    QImage picture;
    ReadTga(MaskTga(), picture);
    return picture;
  }();
  for (const QPoint& p : {QPoint(128, 128), QPoint(0, 0), QPoint(128, 240), QPoint(20, 128)}) {
    const uint32_t texel = texels[static_cast<size_t>(p.y()) * 256 + p.x()];
    EXPECT_EQ(texel >> 24, (255u * qAlpha(mask.pixel(p))) / 256u) << p.x() << "," << p.y();
    if ((texel >> 24) > 0) EXPECT_EQ(texel & 0xFFFFFFu, 0xD03030u);
  }

  // A second plant of the same symbol takes the same picture as it is ...
  Texture* blend = GetRenderServices()->GetTexture(name, true, true, false);
  int pitch = 0;
  uint8_t* bits = blend->LockLevel(0, &pitch, 0);
  ASSERT_NE(bits, nullptr);
  reinterpret_cast<uint32_t*>(bits)[0] = 0x12345678u;
  blend->UnlockLevel(0);
  Plant* second = Add(kRedBush, 130, 130);
  EXPECT_EQ(Texels(name, &side)[0], 0x12345678u);
  // ... and one made again for a reloaded symbol picture is made anew.
  second->UpdateBlendPicture(true);
  EXPECT_EQ(Texels(name, &side)[0], 0x00D03030u);
  EXPECT_NE(first->GetBlendPicture(), nullptr);
}

// ---- Symbol pictures rendered from above.

class BoxModel {
 public:
  // A box `width` wide and deep and 30 high standing on its origin.
  explicit BoxModel(float width) : model(QStringLiteral("box%1").arg(width)) {
    model.MakeEmpty();
    MeshBuilder builder(false);
    const float r = width / 2.0f;
    builder.AddBox(BoundingBox({-r, 0, -r}, {r, 30, r}), Matrix4(), 1.0f / 36.0f, true, true,
                   0.0f);
    model.RootPart()->AddBuiltMesh(builder, RenderMaterial(), true);
  }
  Model model;
};

TEST_F(PlantSymbolRenderTest, AModelSeenFromAboveGivesAPictureSizedByItsWidth) {
  const struct {
    float width;
    int side;
  } cases[] = {{40.0f, 256}, {43.0f, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    BoxModel box(c.width);
    const Matrix4 placed = Matrix4::Translation(500.0f, 0.0f, 300.0f);
    box.model.SetRootMatrix(placed);
    const QString file = app_->CustomDataFolder() + QStringLiteral("symbol/cache/box.tga");
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(GetMaker<PlantSymbolMaker>()->RenderModelFromAbove(box.model, file));
    // The model is back where it was.
    EXPECT_TRUE(box.model.RootPart()->GetMatrix().NearlyEquals(placed, 0.0001f));

    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    QImage picture;
    ASSERT_TRUE(ReadTga(read.readAll(), picture));
    EXPECT_EQ(picture.width(), c.side);
    EXPECT_EQ(picture.height(), c.side);
    // The box fills the middle; the margin around it is transparent.
    EXPECT_EQ(qAlpha(picture.pixel(c.side / 2, c.side / 2)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(c.side - 1, c.side / 2)), 0);
  }
}

TEST(SymbolPictureTest, TheOpaquePartIsCutOutAboutTheCentreAndScaled) {
  EXPECT_EQ(SymbolPictureSide(40.0f, 40.0f), 256);
  EXPECT_EQ(SymbolPictureSide(42.0f, 10.0f), 256);
  EXPECT_EQ(SymbolPictureSide(10.0f, 43.0f), 512);

  // A grey block right of the centre on black: the square about the
  // centre that holds it reaches 8 pixels past its far edge.
  QImage rendered(1024, 1024, QImage::Format_RGB32);
  rendered.fill(Qt::black);
  for (int y = 462; y < 562; ++y)
    for (int x = 512; x < 760; ++x) rendered.setPixel(x, y, qRgb(120, 120, 120));
  const QImage picture = FinishSymbolPicture(rendered, 256);
  ASSERT_EQ(picture.size(), QSize(256, 256));
  // Half-side 760 + 8 - 512 = 256: the square 256..768 scaled by 1/2, the
  // block at 128..252 across and 103..153 down.
  EXPECT_EQ(qAlpha(picture.pixel(200, 128)), 255);
  EXPECT_EQ(qAlpha(picture.pixel(60, 128)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(200, 40)), 0);
  // The colours were lifted a little.
  EXPECT_GT(qRed(picture.pixel(200, 128)), 120);

  // Nothing opaque: the whole render is taken.
  QImage black(1024, 1024, QImage::Format_RGB32);
  black.fill(Qt::black);
  const QImage empty = FinishSymbolPicture(black, 256);
  ASSERT_EQ(empty.size(), QSize(256, 256));
  EXPECT_EQ(qAlpha(empty.pixel(128, 128)), 0);
}

}  // namespace
