// The photograph under a photo-edition design: the picture it shows for the
// settings' record, the design sized to it (and in which order), the
// rectangle's placement, its two sides and the image part of a padded
// texture, the texture matrix that maps ground points onto the picture,
// the passes it stays out of, and the references it holds. Draws are
// checked on the recording device; the design is a recording host.
#include "render/backpicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// The settings' record and the design's sizing, recording each call.
class RecordingHost : public BackPictureHost {
 public:
  bool IsEnabled() const override { return enabled; }
  QString PicturePath() const override { return path; }
  void SetPrintScales(float world, float paper) override {
    calls.push_back("scales");
    printWorld = world;
    printPaper = paper;
  }
  void SetDrawingSize(const Point2& size) override {
    calls.push_back("drawing");
    drawingSize = size;
  }
  // As the photo edition's settings give it: each axis kept to 32..18000.
  Point2 GetDrawingExtent() const override {
    const float scale = printWorld / printPaper;
    return Point2(std::clamp(drawingSize.x * scale, 32.0f, 18000.0f),
                  std::clamp(drawingSize.y * scale, 32.0f, 18000.0f));
  }
  void SetTerrainLot(const Point2& extent) override {
    calls.push_back("lot");
    lot = extent;
  }
  void ZoomViewsToTerrain() override { calls.push_back("zoom"); }
  void SetModified() override { calls.push_back("modified"); }

  bool enabled = true;
  QString path;
  float printWorld = 120.0f;
  float printPaper = 1.0f;
  Point2 drawingSize{25.0f, 25.0f};
  Point2 lot;
  std::vector<std::string> calls;
};

// The recording device, able to claim a restored background frame.
class StillFrameDevice : public NullDevice {
 public:
  int GetStillFramePass() const override { return stillFrame; }
  int stillFrame = 0;
};

QImage Solid(int width, int height, QRgb colour) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

Point2 UvOf(const Matrix4& m, const Point3& ground) {
  const Point3 p = TransformCoord(ground, m);
  return Point2(p.x, p.y);
}

class BackPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texture layer's fallback is 2:1, the default back picture 4:3.
    WritePicture("data/default/default.jpg", Solid(64, 32, 0xFF808080u), "JPG");
    WritePicture("data/default/default_backpicture.jpg", Solid(64, 48, 0xFF60A040u), "JPG");
    WritePicture("data/pics/wide.png", Solid(300, 150, 0xFF3060C0u), "PNG");
    WritePicture("data/pics/narrow.png", Solid(10, 100, 0xFFC06030u), "PNG");
    previousServices_ = SetRenderServices(&services_);
    previousDevice_ = SetDevice(&device);
    device.SetViewport(ScreenRect(0, 0, 200, 100));
    host = std::make_shared<RecordingHost>();
  }
  void TearDown() override {
    SetDevice(previousDevice_);
    SetRenderServices(previousServices_);
  }

  void WritePicture(const QString& relative, const QImage& picture, const char* format) {
    const QString path = app.programFolder + relative;
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(picture.save(path, format)) << relative.toStdString();
  }

  static const Mesh* OnlyMesh(const BackPicture& picture) {
    std::vector<Mesh*> meshes;
    picture.GetModel()->CollectMeshes(meshes);
    return meshes.size() == 1 ? meshes[0] : nullptr;
  }

  // A plan camera over the picture.
  static RenderContext PlanContext(int passKind) {
    Matrix4 view;
    Matrix4 projection;
    MakeLookAtMatrix(view, Point3(200, 1000, 99), Point3(200, 0, 100), Point3(0, 1, 0));
    PerspectiveFovMatrixLH(projection, 0.8f, 2.0f, 1.0f, 5000.0f);
    return RenderContext(view, projection, passKind);
  }

  FakeApp app;
  DefaultRenderServices services_;
  StillFrameDevice device;
  std::shared_ptr<RecordingHost> host;

 private:
  RenderServices* previousServices_ = nullptr;
  Device* previousDevice_ = nullptr;
};

// ---- Making and releasing.

TEST_F(BackPictureTest, MadeWithTheDefaultPictureAndItsOwnModelChangingNoSettings) {
  Texture* texture = services_.GetTexture(QString::fromLatin1(BackPicture::kDefaultPicture), false,
                                          true, true);
  ASSERT_NE(texture, nullptr);
  const int heldElsewhere = texture->GetUseCount();
  {
    BackPicture picture(host);
    BackPicture second(host);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(host->drawingSize.x, 25.0f);
    EXPECT_EQ(picture.GetTexture(), texture);
    EXPECT_GT(texture->GetUseCount(), heldElsewhere);
    ASSERT_NE(picture.GetModel(), nullptr);
    ASSERT_NE(second.GetModel(), nullptr);
    // Each numbered by the running number.
    EXPECT_TRUE(picture.GetModel()->GetName().startsWith(QStringLiteral("BackPicture")));
    EXPECT_NE(picture.GetModel(), second.GetModel());
    EXPECT_NE(picture.GetModel()->GetName(), second.GetModel()->GetName());
    EXPECT_NE(OnlyMesh(picture), nullptr);
  }
  // Every hold given back; the texture manager still has the texture.
  EXPECT_EQ(texture->GetUseCount(), heldElsewhere);
}

TEST_F(BackPictureTest, FactoryMakesBackPicturesUntilRemoved) {
  const SceneBackPictureFactory previous = SetSceneBackPictureFactory(nullptr);
  InstallBackPictureFactory(host);
  ASSERT_TRUE(GetSceneBackPictureFactory());
  std::unique_ptr<SceneBackPicture> made = GetSceneBackPictureFactory()();
  ASSERT_NE(dynamic_cast<BackPicture*>(made.get()), nullptr);
  made->ApplySettings();
  EXPECT_FALSE(host->calls.empty());
  made.reset();
  InstallBackPictureFactory(nullptr);
  EXPECT_FALSE(GetSceneBackPictureFactory());
  SetSceneBackPictureFactory(previous);
}

// ---- Applying the settings.

TEST_F(BackPictureTest, ApplyingAPictureSizesTheDesignToIt) {
  struct Case {
    const char* path;
    const char* texture;
    Point2 drawing;
    Point2 lot;
  };
  const std::vector<Case> cases = {
      // No path: the default picture, 4:3.
      {"", "data\\default\\default_backpicture.jpg", {800.0f / 3.0f, 200}, {800.0f / 3.0f, 200}},
      {"data\\pics\\wide.png", "data\\pics\\wide.png", {400, 200}, {400, 200}},
      // The lot keeps a usable width; the picture keeps its own.
      {"data\\pics\\narrow.png", "data\\pics\\narrow.png", {20, 200}, {32, 200}},
      // A picture that cannot be read shows the texture layer's fallback,
      // sized by that picture (2:1).
      {"data\\pics\\missing.png", "data\\pics\\missing.png", {400, 200}, {400, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host = std::make_shared<RecordingHost>();
    host->path = QString::fromLatin1(c.path);
    BackPicture picture(host);
    picture.ApplySettings();
    const std::vector<std::string> order = {"scales", "drawing", "lot", "zoom", "modified"};
    EXPECT_EQ(host->calls, order);
    EXPECT_EQ(host->printWorld, 1.0f);
    EXPECT_EQ(host->printPaper, 1.0f);
    EXPECT_NEAR(host->drawingSize.x, c.drawing.x, 1e-3f);
    EXPECT_NEAR(host->drawingSize.y, c.drawing.y, 1e-3f);
    EXPECT_NEAR(host->lot.x, c.lot.x, 1e-3f);
    EXPECT_NEAR(host->lot.y, c.lot.y, 1e-3f);
    const Point3 size = picture.GetSize();
    EXPECT_NEAR(size.x, c.drawing.x, 1e-3f);
    EXPECT_EQ(size.y, 0.0f);
    EXPECT_EQ(size.z, 200.0f);
    ASSERT_NE(picture.GetTexture(), nullptr);
    EXPECT_EQ(picture.GetTexture()->GetName().toLower(), QString::fromLatin1(c.texture));
  }
}

TEST_F(BackPictureTest, SettingTheSamePictureAgainRebuildsAndResizes) {
  host->path = QStringLiteral("data\\pics\\wide.png");
  BackPicture picture(host);
  picture.ApplySettings();
  Texture* texture = picture.GetTexture();
  const int uses = texture->GetUseCount();
  const Mesh* before = OnlyMesh(picture);
  ASSERT_NE(before, nullptr);
  host->calls.clear();
  host->drawingSize = Point2(1, 1);
  picture.ApplySettings();
  EXPECT_EQ(host->calls.size(), 5u);
  EXPECT_EQ(host->drawingSize.x, 400.0f);
  EXPECT_EQ(picture.GetTexture(), texture);
  EXPECT_EQ(texture->GetUseCount(), uses);
  // Still one rectangle, made afresh.
  EXPECT_NE(OnlyMesh(picture), nullptr);
}

// ---- The rectangle.

TEST_F(BackPictureTest, RectangleShowsOnlyTheImagePartOnBothSides) {
  host->path = QStringLiteral("data\\pics\\wide.png");
  BackPicture picture(host);
  picture.ApplySettings();
  const Texture* texture = picture.GetTexture();
  ASSERT_EQ(texture->TextureWidth(), 512);
  ASSERT_EQ(texture->TextureHeight(), 256);
  const float uMin = (1.0f - 300.0f / 512.0f) / 2, uMax = 1.0f - uMin;
  const float vMin = (1.0f - 150.0f / 256.0f) / 2, vMax = 1.0f - vMin;

  const Mesh* mesh = OnlyMesh(picture);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 8);
  EXPECT_EQ(mesh->TriangleCount(), 4);
  EXPECT_EQ(mesh->Material().RenderKind(), BackPicture::kRenderKind);
  EXPECT_EQ(mesh->Material().GetTexture(), texture);
  EXPECT_EQ(mesh->TransparencyMode(), 0);

  const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
  const std::vector<uint16_t>& indices = mesh->Indices()->Items();
  ASSERT_EQ(indices.size(), 12u);
  // Per triangle: whether it faces up (seen from above it runs clockwise,
  // as the top side's first triangle does), and then where the image's
  // left and top edges lie on it.
  const auto faces_up = [&](int t) {
    const Vertex& a = vertices[indices[3 * t]];
    const Vertex& b = vertices[indices[3 * t + 1]];
    const Vertex& c = vertices[indices[3 * t + 2]];
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x) < 0;
  };
  int up = 0, down = 0;
  for (int t = 0; t < 4; ++t) {
    const bool top = faces_up(t);
    (top ? up : down)++;
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = vertices[indices[3 * t + k]];
      SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << v.x << "," << v.z);
      EXPECT_EQ(v.y, 0.0f);
      EXPECT_EQ(v.ny, 1.0f);
      // The image's top edge at z = +0.5 on both sides.
      EXPECT_NEAR(v.v, v.z > 0 ? vMin : vMax, 1e-6f);
      // Its left edge at x = -0.5 from above, mirrored below.
      const bool left = top ? v.x < 0 : v.x > 0;
      EXPECT_NEAR(v.u, left ? uMin : uMax, 1e-6f);
    }
  }
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 2);
}

TEST_F(BackPictureTest, TextureMatrixMatchesTheDrawnRectangle) {
  host->path = QStringLiteral("data\\pics\\wide.png");
  BackPicture picture(host);
  picture.ApplySettings();
  const float su = 300.0f / 512.0f, sv = 150.0f / 256.0f;
  const float uMin = (1.0f - su) / 2, vMin = (1.0f - sv) / 2;
  Matrix4 m;
  picture.GetTextureMatrix(m);
  struct Case {
    Point3 ground;
    Point2 uv;  // within the image
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 1}},       // the picture's bottom-left corner
      {{400, 0, 200}, {1, 0}},   // its top-right corner
      {{0, 0, 200}, {0, 0}},     // its top-left corner
      {{100, 0, 50}, {0.25f, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ground.x << "," << c.ground.z);
    const Point2 uv = UvOf(m, c.ground);
    EXPECT_NEAR(uv.x, uMin + c.uv.x * su, 1e-5f);
    EXPECT_NEAR(uv.y, vMin + c.uv.y * sv, 1e-5f);
  }
}

// ---- Drawing.

TEST_F(BackPictureTest, DrawnFlatFromTheOriginInOrdinaryPassesOnly) {
  host->path = QStringLiteral("data\\pics\\wide.png");
  BackPicture picture(host);
  picture.ApplySettings();
  struct Case {
    const char* name;
    int passKind;
    bool enabled;
    int stillFrame;
    bool drawn;
  };
  const std::vector<Case> cases = {
      {"ordinary view", RenderContext::kPassView, true, 0, true},
      {"capturing a still frame", RenderContext::kPassView, true, 1, true},
      {"unmirrored water pass", 1, true, 0, false},
      {"mirrored water pass", 2, true, 0, false},
      {"shadow-map pass", 3, true, 0, false},
      {"switch off", RenderContext::kPassView, false, 0, false},
      {"restored background", RenderContext::kPassView, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->enabled = c.enabled;
    device.stillFrame = c.stillFrame;
    RenderContext context = PlanContext(c.passKind);
    device.ClearCalls();
    picture.Draw(context);
    context.FlushDeferred();
    const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
    // The depth the picture wrote goes back to the far end over the whole
    // viewport, after the picture is drawn: it never hides what the photo
    // objects draw over it through their own cameras.
    const std::vector<DeviceCall> clears = device.CallsNamed("ClearRect");
    ASSERT_EQ(clears.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const ScreenRect& viewport = context.ViewportRect();
    EXPECT_EQ(clears[0].ints[0], viewport.left);
    EXPECT_EQ(clears[0].ints[1], viewport.top);
    EXPECT_EQ(clears[0].ints[2], viewport.right);
    EXPECT_EQ(clears[0].ints[3], viewport.bottom);
    EXPECT_EQ(clears[0].floats[0], 0.0f) << "the stencil is left as it was";
    const std::vector<DeviceCall>& calls = device.calls;
    const auto drawAt = std::find_if(calls.begin(), calls.end(), [](const DeviceCall& call) {
      return call.name == "DrawIndexedList";
    });
    const auto clearAt = std::find_if(calls.begin(), calls.end(), [](const DeviceCall& call) {
      return call.name == "ClearRect";
    });
    EXPECT_LT(drawAt - calls.begin(), clearAt - calls.begin()) << "the depth is cleared first";
    EXPECT_EQ(draws[0].floats[0], static_cast<float>(BackPicture::kRenderKind));
    const Matrix4& world = draws[0].matrix;
    const Point3 low = TransformCoord(Point3(-0.5f, 0, -0.5f), world);
    const Point3 high = TransformCoord(Point3(0.5f, 0, 0.5f), world);
    EXPECT_NEAR(low.x, 0.0f, 1e-3f);
    EXPECT_NEAR(low.z, 0.0f, 1e-3f);
    EXPECT_NEAR(high.x, 400.0f, 1e-3f);
    EXPECT_NEAR(high.z, 200.0f, 1e-3f);
    EXPECT_NEAR(high.y, 0.0f, 1e-6f);
  }
}

}  // namespace
