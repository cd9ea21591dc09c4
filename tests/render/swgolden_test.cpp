// Golden pictures of the software device: the two reference scenes (a
// textured ground with 200 plants; a house and a deck on the ground) drawn
// as 3-D view frames. The software device's pictures are exact: they are
// the same on every run and for every thread count, and the same as the
// golden pictures under tests/data/golden/ pixel for pixel
// (HORTANE_UPDATE_GOLDEN=1 writes them). Against the OpenGL device, which
// filters textures and lights per pixel where the software device takes
// the nearest texel of a level and lights per vertex, the pictures agree
// within a tolerance that a wrong transform or swapped channels break.
//
// The scenes are made here from meshes and textures of their own, so that
// work on the program's generated content leaves the golden pictures be;
// the house and the deck are the program's own builders' models.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "render/buildingmodel.h"
#include "render/deckmodel.h"
#include "render/devicetexture.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/swdevice.h"
#include "render/swrasterizer.h"
#include "render/texture.h"
#include "support/deckrailinglibrary.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr uint32_t kSky = 0xFF9DB8D6u;
constexpr float kGround = 2400.0f;  // the side of the square of ground
constexpr int kPlants = 200;

// A small integer hash for texel noise.
uint32_t Scramble(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

uint32_t Argb(int a, int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// A texture of the side given with every mip level, each texel from the
// function of its level coordinates (u, v in 0..1) and level.
std::unique_ptr<Texture> MakeTexture(const char* name, int side, bool alpha,
                                     const std::function<uint32_t(float, float, int)>& texel) {
  DeviceTexturePtr data = DeviceTexture::Create(side, side, 0, kFormatA8R8G8B8, kPoolManaged);
  for (int level = 0; level < data->LevelCount(); ++level) {
    const int w = data->Width(level);
    const int h = data->Height(level);
    auto* bits = reinterpret_cast<uint32_t*>(data->MutableBits(level));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bits[y * w + x] = texel((x + 0.5f) / w, (y + 0.5f) / h, level);
      }
    }
  }
  auto texture = std::make_unique<Texture>(QString::fromLatin1(name));
  texture->AttachD3DTexture(data);
  texture->SetHasAlpha(alpha);
  return texture;
}

// A small picture file for the deck's textures (read by name from the
// program folder).
QByteArray BoardsPicture(const QColor& colour, const QColor& seam) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < 16; y += 4)
    for (int x = 0; x < 16; ++x) image.setPixelColor(x, y, seam);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

float GroundHeight(float x, float z) {
  return 24.0f * std::sin(x / 310.0f) * std::cos(z / 420.0f);
}

// The textures and models of the two scenes.
struct Scenes {
  std::unique_ptr<Texture> grass, leaves, needles, roof, siding;
  Model ground{QStringLiteral("SwGoldenGround")};
  Model plants{QStringLiteral("SwGoldenPlants")};
  Model house{QStringLiteral("SwGoldenHouse")};
  Model deck{QStringLiteral("SwGoldenDeck")};
  Shape houseOutline;
};

void BuildTextures(Scenes& s) {
  // Grass: blades of noise over a coarse pattern of lighter and darker
  // patches, so that a texture mapped wrongly shows.
  s.grass = MakeTexture("swgolden-grass", 64, false, [](float u, float v, int level) {
    const uint32_t n = Scramble(static_cast<uint32_t>(u * 4096) * 7919u +
                                static_cast<uint32_t>(v * 4096) + static_cast<uint32_t>(level));
    const int patch = ((static_cast<int>(u * 4) + static_cast<int>(v * 4)) & 1) ? 18 : -12;
    const int noise = level < 3 ? static_cast<int>(n & 31) - 16 : 0;
    return Argb(255, 70 + patch + noise / 2, 128 + patch + noise, 52 + noise / 2);
  });
  // Leaves: a round crown with gaps, see-through outside.
  s.leaves = MakeTexture("swgolden-leaves", 32, true, [](float u, float v, int) {
    const float dx = u - 0.5f;
    const float dy = v - 0.55f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const uint32_t n =
        Scramble(static_cast<uint32_t>(u * 32) * 131u + static_cast<uint32_t>(v * 32));
    const bool leaf = r < 0.45f && (n & 7) != 0;
    const int shade = static_cast<int>(n >> 8 & 63);
    return Argb(leaf ? 255 : 0, 40 + shade / 2, 110 + shade, 35);
  });
  // Needles of the cone trees: dark green rows.
  s.needles = MakeTexture("swgolden-needles", 16, false, [](float, float v, int) {
    const bool row = static_cast<int>(v * 8) & 1;
    return Argb(255, 30, row ? 95 : 70, row ? 50 : 40);
  });
  // Roof shingles in courses, and siding boards: red-brown and cream.
  s.roof = MakeTexture("swgolden-roof", 32, false, [](float u, float v, int) {
    const int course = static_cast<int>(v * 8);
    const bool joint = static_cast<int>(u * 8 + (course & 1) * 0.5f) % 2 == 0 &&
                       std::fmod(u * 8 + (course & 1) * 0.5f, 1.0f) < 0.12f;
    const bool edge = std::fmod(v * 8, 1.0f) < 0.15f;
    return edge || joint ? Argb(255, 90, 40, 30) : Argb(255, 150, 62, 44);
  });
  s.siding = MakeTexture("swgolden-siding", 32, false, [](float, float v, int) {
    return std::fmod(v * 6, 1.0f) < 0.18f ? Argb(255, 175, 168, 140) : Argb(255, 232, 224, 190);
  });
}

// The ground: a gently rolling grid over the square, the grass repeated
// every 20 feet.
void BuildGround(Scenes& s) {
  constexpr int kCells = 48;
  MeshBuilder builder(false);
  const float half = kGround / 2.0f;
  const float step = kGround / kCells;
  for (int r = 0; r <= kCells; ++r) {
    for (int c = 0; c <= kCells; ++c) {
      const float x = -half + c * step;
      const float z = -half + r * step;
      // The normal from the slope of the height.
      const float e = 1.0f;
      Point3 n(GroundHeight(x - e, z) - GroundHeight(x + e, z), 2.0f * e,
               GroundHeight(x, z - e) - GroundHeight(x, z + e));
      n.Normalize();
      builder.AddVertex(MakeVertex(Point3(x, GroundHeight(x, z), z), n, x / 240.0f, z / 240.0f));
    }
  }
  for (int r = 0; r < kCells; ++r) {
    for (int c = 0; c < kCells; ++c) {
      const uint32_t i = static_cast<uint32_t>(r * (kCells + 1) + c);
      const uint32_t below = i + kCells + 1;
      builder.AddQuadIndices(i, below, below + 1, i + 1);
    }
  }
  s.ground.MakeEmpty();
  auto* root = new Part(QString(), &s.ground);
  s.ground.SetRootPart(root);
  root->AddBuiltMesh(builder, RenderMaterial(Color4(1, 1, 1, 1), s.grass.get(), 0, 0, 0, false),
                     true);
}

// 200 plants in beds along the edges and across the middle: every third a
// cone tree, the others two crossed quads of leaves (both faces), each in a
// part of its own placed by its matrix, as the scene draws its plants.
void BuildPlants(Scenes& s) {
  s.plants.MakeEmpty();
  auto* root = new Part(QString(), &s.plants);
  s.plants.SetRootPart(root);
  const RenderMaterial leaves(Color4(1, 1, 1, 1), s.leaves.get(), 0, 0, 0, false);
  const RenderMaterial needles(Color4(1, 1, 1, 1), s.needles.get(), 0, 0, 0, false);
  const float half = kGround / 2.0f;
  for (int i = 0; i < kPlants; ++i) {
    const int bed = i % 5;
    const float t = static_cast<float>(i / 5) / static_cast<float>(kPlants / 5);
    float x = 0.0f;
    float z = 0.0f;
    switch (bed) {
      case 0: x = -half + 120 + t * 2160; z = -half + 120; break;
      case 1: x = -half + 120 + t * 2160; z = half - 120; break;
      case 2: x = -half + 120; z = -half + 240 + t * 1920; break;
      case 3: x = half - 120; z = -half + 240 + t * 1920; break;
      default: x = -600 + t * 1200; z = -200 + 160 * std::sin(t * 9.0f); break;
    }
    const float size =
        0.7f + 0.6f * static_cast<float>(Scramble(static_cast<uint32_t>(i)) % 100) / 100.0f;
    const float turn = static_cast<float>(i) * 0.7f;
    Matrix4 matrix;
    matrix.SetIdentity();
    matrix(0, 0) = size * std::cos(turn);
    matrix(0, 2) = -size * std::sin(turn);
    matrix(1, 1) = size;
    matrix(2, 0) = size * std::sin(turn);
    matrix(2, 2) = size * std::cos(turn);
    matrix(3, 0) = x;
    matrix(3, 1) = GroundHeight(x, z);
    matrix(3, 2) = z;
    auto* part = new Part(QStringLiteral("plant%1").arg(i), &s.plants);
    part->SetMatrix(matrix);
    root->AddChild(part);
    MeshBuilder builder(false);
    if (i % 3 == 0) {
      builder.AddCylinder(150.0f, 40.0f, 0.0f, false, true, 1.0f, 10, true, nullptr);
      part->AddBuiltMesh(builder, needles, true);
    } else {
      for (int k = 0; k < 2; ++k) {
        const float a = k * 1.5707963f;
        const Point3 side(70.0f * std::cos(a), 0.0f, 70.0f * std::sin(a));
        const Point3 n(-side.z / 70.0f, 0.0f, side.x / 70.0f);
        const Point3 top(0.0f, 130.0f, 0.0f);
        const Vertex a0 = MakeVertex(Point3() - side, n, 0, 1);
        const Vertex a1 = MakeVertex(side, n, 1, 1);
        const Vertex a2 = MakeVertex(side + top, n, 1, 0);
        const Vertex a3 = MakeVertex(Point3() - side + top, n, 0, 0);
        builder.AddQuadVertices(a0, a1, a2, a3);
        builder.AddQuadVertices(a3, a2, a1, a0);
      }
      part->AddBuiltMesh(builder, leaves, true);
    }
  }
}

// A house of 50 x 34 feet with a hip roof, and a deck of 20 x 16 feet at
// 30 inches along its back, railed on its three open sides.
bool BuildHouseAndDeck(Scenes& s) {
  s.houseOutline.curves.clear();
  s.houseOutline.segmentData = true;
  auto curve = std::make_unique<Curve>();
  const float corners[4][2] = {{-300, -204}, {-300, 204}, {300, 204}, {300, -204}};
  for (const auto& corner : corners) {
    const Point3 p(corner[0], 0.0f, corner[1]);
    curve->points.push_back(CurvePoint(p, p, p, kPointLine));
  }
  curve->closed = true;
  curve->RenumberFrom(1000);
  s.houseOutline.curves.push_back(std::move(curve));
  s.house.MakeEmpty();
  if (!BuildBuildingModel(nullptr, s.house, s.houseOutline, 30.0f, s.roof.get(), s.siding.get(),
                          0xFFFFFFFFu, 108.0f, 0.0f, 12.0f, 4.0f, 4.0f, 0.0f)) {
    return false;
  }

  const float deck[4][2] = {{-120, 204}, {-120, 396}, {120, 396}, {120, 204}};
  DeckBuildInput input;
  DeckRailLine line;
  for (int i = 0; i < 4; ++i) {
    const Point3 p(deck[i][0], 0.0f, deck[i][1]);
    input.outline.push_back(p);
    input.attributes.push_back(CurveSampleInfo{MakeSubObjectId(0, 0, i), 0.0f, 0});
    line.points.push_back(p);
    // The edge along the house has no railing.
    line.railing.push_back(i == 3 ? 0 : 1);
    line.posts.push_back(1);
  }
  input.railLines.push_back(line);
  DeckBuildSettings& d = input.settings;
  d.elevation = 30.0f;
  d.addSkirting = true;
  d.deckingTexture = d.frameTexture = d.fasciaTexture = d.railPostTexture = d.topRailTexture =
      d.bottomRailTexture = QStringLiteral("data\\deck_fence\\swgolden_boards.jpg");
  d.skirtingTexture = QStringLiteral("data\\deck_fence\\swgolden_skirting.jpg");
  input.ground = [](const Point3&) { return 0.0f; };
  s.deck.MakeEmpty();
  DeckBuilder builder;
  builder.Build(input, s.deck);
  return true;
}

// A reference scene: what it draws and where it is seen from.
struct SceneCase {
  const char* name;  // of the golden picture
  Point3 eye;
  Point3 target;
  std::vector<Model*> (*models)(Scenes&);
};

const SceneCase kScenes[] = {
    {"sw_terrain_plants", Point3(-1000.0f, 330.0f, -1150.0f), Point3(150.0f, 0.0f, 100.0f),
     [](Scenes& s) { return std::vector<Model*>{&s.ground, &s.plants}; }},
    {"sw_house_deck", Point3(430.0f, 210.0f, 700.0f), Point3(-20.0f, 60.0f, 180.0f),
     [](Scenes& s) { return std::vector<Model*>{&s.ground, &s.house, &s.deck}; }},
};

// How far two pictures of one scene lie apart, measured over blocks of
// 10 x 10 pixels: the two devices sample and light textures differently
// pixel by pixel, but over a block their colours agree, while a wrong
// transform, a wrong winding, a missing texture or swapped channels move
// whole blocks.
struct Closeness {
  double meanDifference = 0.0;  // mean absolute channel difference of the blocks, 0..255
  double farShare = 0.0;        // blocks with a channel more than kFar apart
};
constexpr int kBlock = 10;
constexpr int kFar = 24;

// The mean colour (r, g, b) of every block, row by row.
std::vector<std::array<double, 3>> BlockMeans(const QImage& picture) {
  const QImage x = picture.convertToFormat(QImage::Format_RGB32);
  std::vector<std::array<double, 3>> means;
  for (int by = 0; by + kBlock <= x.height(); by += kBlock) {
    for (int bx = 0; bx + kBlock <= x.width(); bx += kBlock) {
      std::array<double, 3> sum = {0.0, 0.0, 0.0};
      for (int y = by; y < by + kBlock; ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(y));
        for (int col = bx; col < bx + kBlock; ++col) {
          sum[0] += qRed(p[col]);
          sum[1] += qGreen(p[col]);
          sum[2] += qBlue(p[col]);
        }
      }
      for (double& channel : sum) channel /= kBlock * kBlock;
      means.push_back(sum);
    }
  }
  return means;
}

Closeness Compare(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return {255.0, 1.0};
  const auto x = BlockMeans(a);
  const auto y = BlockMeans(b);
  double sum = 0.0;
  int far = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double worst = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double d = std::fabs(x[i][c] - y[i][c]);
      sum += d;
      worst = std::max(worst, d);
    }
    if (worst > kFar) ++far;
  }
  Closeness close;
  close.meanDifference = sum / (3.0 * static_cast<double>(x.size()));
  close.farShare = static_cast<double>(far) / static_cast<double>(x.size());
  return close;
}

// The thresholds of the software device against the OpenGL one.
constexpr double kMaxMeanDifference = 4.0;
constexpr double kMaxFarShare = 0.05;

bool Close(const Closeness& c) {
  return c.meanDifference <= kMaxMeanDifference && c.farShare <= kMaxFarShare;
}

// The share of pixels that are not the sky.
double DrawnShare(const QImage& picture) {
  const QImage x = picture.convertToFormat(QImage::Format_RGB32);
  int drawn = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) drawn += (p[col] & 0xFFFFFFu) != (kSky & 0xFFFFFFu);
  }
  return static_cast<double>(drawn) / (static_cast<double>(x.width()) * x.height());
}

int AllThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

int DifferingPixels(const QImage& a, const QImage& b) {
  return CompareGoldenImages(a, b, 0).differing;
}

class SwGoldenTest : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() {
    // The OpenGL device, when the machine can make one (its cases skip
    // otherwise), with the deck's pictures in the program folder.
    MakeDevice(
        [] {
          WriteProgramFile(QStringLiteral("data/deck_fence/swgolden_boards.jpg"),
                           BoardsPicture(QColor(156, 112, 70), QColor(104, 72, 44)));
          WriteProgramFile(QStringLiteral("data/deck_fence/swgolden_skirting.jpg"),
                           BoardsPicture(QColor(222, 216, 200), QColor(120, 116, 104)));
        },
        kWidth, kHeight);
    sw_ = new SwDevice;
    if (!sw_->Init(nullptr, nullptr)) {
      delete sw_;
      sw_ = nullptr;
      return;
    }
    sw_->SetBackBufferSize(kWidth, kHeight);
    library_ = new DeckRailingLibrary;
    scenes_ = new Scenes;
    BuildTextures(*scenes_);
    BuildGround(*scenes_);
    BuildPlants(*scenes_);
    built_ = BuildHouseAndDeck(*scenes_);
  }
  static void TearDownTestSuite() {
    delete scenes_;
    scenes_ = nullptr;
    delete library_;
    library_ = nullptr;
    delete sw_;
    sw_ = nullptr;
    DropDevice();
  }

  void SetUp() override {
    if (sw_ == nullptr) GTEST_SKIP() << "the software device could not be started";
    ASSERT_TRUE(built_) << "the house could not be built";
  }
  void TearDown() override {
    for (::Device* device : {static_cast<::Device*>(sw_), static_cast<::Device*>(device_)}) {
      if (device != nullptr && device->InScene()) device->EndFrame(nullptr);
    }
    if (sw_ != nullptr) sw_->Rasterizer().SetThreadCount(AllThreads());
  }

  // One 3-D view frame of the scene on the device, read back.
  static QImage Draw(::Device& device, const SceneCase& scene) {
    SetDevice(&device);
    device.Settings().cameraMode = kViewModePerspective;
    device.SetClearColourFlag(true);
    const ScreenRect viewport(0, 0, kWidth, kHeight);
    device.SetViewport(viewport);
    device.SetDefaultStates();
    if (!device.BeginFrame(kSky)) return {};
    Camera camera;
    camera.LookAt(scene.eye, scene.target, Point3(0.0f, 1.0f, 0.0f));
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    Matrix4 projection;
    MakePerspectiveMatrix(projection, 1.0471976f, aspect, 6.0f, 48000.0f);
    {
      RenderContext context(camera, projection, viewport, aspect, RenderContext::kPassView,
                            nullptr);
      // The afternoon sun from behind the viewer's left.
      Point3 sun(0.45f, -0.8f, 0.4f);
      sun.Normalize();
      context.SetLights(sun, Point3(0.35f, 0.35f, 0.35f), Point3(0.75f, 0.75f, 0.75f), sun);
      for (Model* model : scene.models(*scenes_)) model->Draw(context);
      context.FlushDeferred();
      device.EndFrame(&context);
    }
    if (auto* software = dynamic_cast<SwDevice*>(&device)) return software->ReadBackBuffer();
    if (auto* hardware = dynamic_cast<HwDevice*>(&device)) return hardware->ReadBackBuffer();
    return {};
  }

  static QImage DrawSoftware(const SceneCase& scene, int threads) {
    sw_->Rasterizer().SetThreadCount(threads);
    return Draw(*sw_, scene);
  }

  static inline SwDevice* sw_ = nullptr;
  static inline DeckRailingLibrary* library_ = nullptr;
  static inline Scenes* scenes_ = nullptr;
  static inline bool built_ = false;
};

TEST_F(SwGoldenTest, EachSceneDrawsTheSamePixelsOnEveryRunAndForAnyThreadCount) {
  const int many = std::max(4, AllThreads());
  for (const SceneCase& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const QImage first = DrawSoftware(scene, 1);
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
    // The scene fills most of the picture, so that equal pictures say
    // something.
    EXPECT_GT(DrawnShare(first), 0.5);
    EXPECT_EQ(DifferingPixels(DrawSoftware(scene, 1), first), 0);
    EXPECT_EQ(DifferingPixels(DrawSoftware(scene, many), first), 0) << many << " threads";
    EXPECT_EQ(DifferingPixels(DrawSoftware(scene, 3), first), 0) << "3 threads";
  }
}

TEST_F(SwGoldenTest, EachSceneMatchesItsGoldenPicturePixelForPixel) {
  GoldenTolerance exact;
  exact.channel = 0;
  exact.share = 0.0;
  for (const SceneCase& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    EXPECT_TRUE(MatchesGoldenImage(DrawSoftware(scene, AllThreads()),
                                   QString::fromLatin1(scene.name), exact));
  }
}

TEST_F(SwGoldenTest, EachSceneLiesCloseToTheOpenGlPicture) {
  if (device_ == nullptr) GTEST_SKIP() << "no OpenGL device: " << skipReason_.toStdString();
  for (const SceneCase& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const QImage software = DrawSoftware(scene, AllThreads());
    const QImage hardware = Draw(*device_, scene);
    ASSERT_FALSE(hardware.isNull());
    const Closeness close = Compare(software, hardware);
    EXPECT_TRUE(Close(close)) << "mean channel difference " << close.meanDifference
                              << ", share of blocks more than " << kFar << " apart "
                              << close.farShare;
    // The measure tells the right picture from one with red and blue
    // swapped, and from ones mirrored either way (a wrong transform).
    const QImage wrong[] = {software.rgbSwapped(), software.mirrored(true, false),
                            software.mirrored(false, true)};
    for (const QImage& picture : wrong) {
      const Closeness far = Compare(picture, hardware);
      EXPECT_FALSE(Close(far)) << "mean " << far.meanDifference << ", share " << far.farShare;
    }
  }
  SetDevice(sw_);
}

}  // namespace
