// The view's pictures on the headless GL device: a red square seen from
// the Top-Down camera rendered off-screen and compared pixel by pixel, the
// sizes a request is fitted to, the anti-aliasing passes and their sample
// offsets, the alpha channel, cancelling, screenshots written to files, the
// design file's thumbnail, the printed picture's place on the page, and the
// progress dialog.
#include "app/view_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "render/gldevice.h"
#include "render/picturefile.h"
#include "render/rendercontext.h"
#include "render/scenerenderers.h"
#include "render/texture.h"
#include "support/fulldisk.h"
#include "support/glfixture.h"
#include "support/scenetools.h"

namespace {

// The Top-Down camera looks down from 100 inches: the picture shows 200
// inches from top to bottom. The square's sides lie on the centres of
// pixels 16 and 47 of a 64 x 64 picture (-48.4375 = (16.5 / 64 * 2 - 1) *
// 100), so sub-pixel jitter moves them across those pixels.
constexpr float kCameraHeight = 100.0f;
// Each pixel of a 64 x 64 picture covers 200 / 64 = 3.125 inches. The far side checks out the same
// way: pixel 47 has its centre at (47.5 / 64 * 2 - 1) * 100 = 48.4375. Changing the camera height
// or the picture size moves the sides off these pixel centres.
constexpr float kHalfSide = 48.4375f;
constexpr uint32_t kRed = 0xFF0000u;
// Where nothing is drawn the picture shows the view's background, as the
// screen does.
constexpr uint32_t kBackground = Viewport::kClearColour & 0xFFFFFFu;

// Drops the alpha byte, so that colour comparisons hold whatever the alpha is; the tests check
// alpha apart from it with qAlpha.
uint32_t Rgb(QRgb pixel) { return pixel & 0xFFFFFFu; }

// A flat red square on the ground, unlit, both sides drawn.
class RedSquare : public Object {
 public:
  RedSquare(int id, uint32_t serial, int classId) : Object(id, serial), classId_(classId) {
    SetFlags(kObjectUser, true);
  }
  int GetClassId() const override { return classId_; }
  // The box is flat: both corners have y = 0, because the square lies on the ground.
  BoundingBox GetBounds() const override {
    return {Point3(-kHalfSide, 0, -kHalfSide), Point3(kHalfSide, 0, kHalfSide)};
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}

  // Builds its texture and buffers on the first draw, when a device is certain to be there, and
  // reuses them afterwards. The matrices, light, colour and buffers are set again on each draw, so
  // a changed colour shows in the very next picture.
  void Draw(RenderContext* context) override {
    ::Device* device = GetDevice();
    // The texture stands for all three resources: they are made together here and dropped together
    // in Release, so testing one of them is enough.
    if (!white_) {
      // One opaque white texel, so that the colour seen comes from the diffuse colour set below
      // and not from the texture.
      DeviceTexturePtr data = DeviceTexture::Create(1, 1, 1, kFormatA8R8G8B8, kPoolManaged);
      *reinterpret_cast<uint32_t*>(data->MutableBits(0)) = 0xFFFFFFFFu;
      white_ = std::make_unique<Texture>(QStringLiteral("view-output-white"));
      white_->AttachD3DTexture(data);
      vertices_ = std::make_unique<VertexBuffer>(4);
      Vertex* v = vertices_->EditData();
      // Corners 0 and 1 lie at positive z, 2 and 3 at negative z, with x alternating. The texture
      // coordinates follow the index bits: corner 2 is binary 10, which gives u = 0 and v = 1.
      const float xs[4] = {-kHalfSide, kHalfSide, -kHalfSide, kHalfSide};
      const float zs[4] = {kHalfSide, kHalfSide, -kHalfSide, -kHalfSide};
      for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = 0.0f;
        v[i].z = zs[i];
        v[i].nx = 0.0f;
        v[i].ny = 1.0f;
        v[i].nz = 0.0f;
        v[i].u = static_cast<float>(i & 1);
        v[i].v = static_cast<float>(i >> 1);
      }
      // Two triangles cover the square and the same two follow with a pair of corners swapped: 0,
      // 1, 2 becomes 0, 2, 1. One of the windings faces the camera whatever side is culled.
      const uint16_t bothSides[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
      indices_ = std::make_unique<IndexBuffer>(bothSides, 12);
    }
    context->SetWorldMatrix(kIdentityMatrix);
    const Matrix4 identity;
    device->SetModelUV(identity, identity);
    // Full ambient and no diffuse light keep the normals and the light's direction out of the
    // result, so the tests can expect exact colour values such as 255, 0, 0.
    device->SetLightAmbient(1, 1, 1);
    device->SetLightDiffuse(0, 0, 0);
    device->SetDiffuseColor(colour[0], colour[1], colour[2], 1);
    device->SetTexture0(white_.get());
    device->SetRenderKind(0);
    device->SetStream32(vertices_.get());
    device->SetIndices(indices_.get());
    // The 12 indices make four triangles over the four corners.
    device->DrawIndexedList(0, 0, 4, 4);
  }

  // The square's colour (red unless a test changes it).
  static inline float colour[3] = {1, 0, 0};

  // Frees what Draw made. It must run while the device still exists, so the suite's teardown calls
  // it before deleting the view that owns the device. A later Draw would build everything again.
  void Release() {
    white_.reset();
    vertices_.reset();
    indices_.reset();
  }

 private:
  int classId_;
  std::unique_ptr<Texture> white_;
  std::unique_ptr<VertexBuffer> vertices_;
  std::unique_ptr<IndexBuffer> indices_;
};

// Presses the "Cancel" button of the progress dialog that is up.
void PressCancelOfOpenDialog() {
  // Runs as a timer callback while a rendering is in progress, so it has no pointer to the dialog
  // and looks it up by object name among the visible windows. If no such dialog is up, nothing is
  // pressed.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() != QLatin1String("ProgressDlg") || !widget->isVisible()) continue;
    if (auto* button = widget->findChild<QPushButton*>(QStringLiteral("Cancel"))) button->click();
  }
}

class ViewOutputTest : public GlDeviceFixture {
 protected:
  // Makes one device, view and scene for the whole suite. Without a device it returns at once and
  // leaves the other pointers null, which the teardown relies on. The creators are registered
  // before the table makes objects from them.
  static void SetUpTestSuite() {
    MakeDevice(nullptr, 64, 64);
    if (device_ == nullptr) return;
    settings_ = new Settings;
    view_ = new View;
    view_->resize(200, 200);
    // The view owns the device from here on.
    view_->AdoptDevice(std::unique_ptr<::Device>(device_));
    RegisterSceneRenderers();
    registry_ = new CreatorRegistry;
    registry_->Register(GetCreatorScene());
    // Accessory objects are created as RedSquare through this creator, which is what makes the
    // static_cast of the created accessory below valid.
    squares_ = new ClassIdCreator<RedSquare>(kClassAccessory);
    registry_->Register(squares_);
    table_ = new ControlTable(*registry_);
    // The table becomes the current one for the suite; the one it replaces is kept, to be put back
    // in the teardown.
    previousTable_ = ControlTable::SetCurrent(table_);
    scene_ = static_cast<Scene*>(table_->CreateControl(kClassScene));
    square_ = static_cast<RedSquare*>(table_->CreateControl(kClassAccessory));
    scene_->AddObject(*square_, true);
  }

  // Undoes the setup from the inside out: first the square's device resources, then the objects,
  // the table and the creators, and last the view with the device. A null table means the setup
  // stopped early; the deletes after the block then act on null pointers, which does nothing.
  static void TearDownTestSuite() {
    if (table_ != nullptr) {
      square_->Release();
      table_->DestroyAll();
      ControlTable::SetCurrent(previousTable_);
      delete table_;
      delete squares_;
      delete registry_;
      UnregisterSceneRenderers();
    }
    delete view_;  // and the device with it
    view_ = nullptr;
    // The pointer would dangle now that the view has deleted the device, so it is cleared before
    // DropDevice runs.
    device_ = nullptr;
    delete settings_;
    settings_ = nullptr;
    DropDevice();
  }

  // The tests share one view, device and settings, so the values they depend on are set afresh
  // each time: camera, target limit, picture size, quality, gamma, walkthrough and log.
  void SetUp() override {
    GlDeviceFixture::SetUp();
    // A skip inside the base class only returns from the base SetUp, so this one has to stop by
    // itself before it touches a view that may not exist.
    if (IsSkipped()) return;
    view_->SetSlotCamera(View::kSlotTopDown, Point3(0, kCameraHeight, 0), Point3(0, 0, 0), false);
    device_->LimitTargetSide(0);
    settings_->renderToFileRes = QSize(64, 64);
    settings_->renderToFileQuality = 0;
    settings_->gamma = false;
    app_->walkthrough = false;
    app_->logLines.clear();
    ASSERT_TRUE(folder_.isValid());
  }

  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there may be no device.
    if (device_ != nullptr) device_->LimitTargetSide(0);
  }

  View& TheView() { return *view_; }
  bool Logged(const QString& line) const { return app_->logLines.contains(line); }
  // Matches only the beginning of a line, for messages whose end, such as the size of the render
  // target, depends on the device.
  bool LoggedStart(const QString& start) const {
    for (const QString& line : app_->logLines) {
      if (line.startsWith(start)) return true;
    }
    return false;
  }
  QString PathOf(const QString& name) const { return folder_.path() + u'/' + name; }

  static inline Settings* settings_ = nullptr;
  static inline View* view_ = nullptr;
  static inline CreatorRegistry* registry_ = nullptr;
  static inline ClassIdCreator<RedSquare>* squares_ = nullptr;
  static inline ControlTable* table_ = nullptr;
  static inline ControlTable* previousTable_ = nullptr;
  static inline Scene* scene_ = nullptr;
  static inline RedSquare* square_ = nullptr;
  QTemporaryDir folder_;
};

// ---- Pictures of the design.

TEST_F(ViewOutputTest, RendersTheDesignSeenFromTheCamera) {
  // The arguments are width, height, quality and progress dialog, then the flags for alpha and for
  // the gamma table. Both flags are off here, so the plain colours are expected.
  const QImage picture = TheView().RenderHighRes(64, 64, 0, nullptr, false, false, 0);
  ASSERT_EQ(picture.size(), QSize(64, 64));
  EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
  struct Spot {
    int x, y;
    uint32_t rgb;
  };
  // The spots keep off pixels 16 and 47, whose centres lie right on the square's sides and could
  // fall either way. Pixels 17 and 46 are the first ones surely inside, 15 and 48 the first ones
  // surely outside.
  for (const Spot& s :
       {Spot{32, 32, kRed}, Spot{17, 17, kRed}, Spot{46, 46, kRed}, Spot{17, 46, kRed},
        Spot{15, 32, kBackground}, Spot{48, 32, kBackground}, Spot{32, 15, kBackground},
        Spot{0, 0, kBackground}, Spot{63, 63, kBackground}}) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    EXPECT_EQ(Rgb(picture.pixel(s.x, s.y)), s.rgb);
    EXPECT_EQ(qAlpha(picture.pixel(s.x, s.y)), 255) << "no alpha asked for";
  }
  EXPECT_TRUE(
      LoggedStart(QStringLiteral("Rendering high-res: width=64, height=64, render target=")));
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(ViewOutputTest, PassesFollowTheQualityAndAverageExactly) {
  // The expected pass counts are taken from the offset table itself: quality 1 uses half of it,
  // rounded down, and quality 2 all of it.
  const int offsets = static_cast<int>(HighResSampleOffsets().size());
  // The perspective camera (60 degrees) sees the same 200 inches across
  // from this height.
  const float perspectiveHeight = kCameraHeight / std::tan(30.0f * 0.017453292f);
  struct Case {
    int slot;
    int quality;
    int passes;
    bool edgeMixed;  // the square's side shows partly covered pixels
  };
  // Quality 2 renders at twice the size and filters down, which blurs
  // every edge anyway; quality 0 renders once without jitter.
  const Case cases[] = {
      {View::kSlotTopDown, 0, 1, false},
      {View::kSlotTopDown, 1, offsets / 2, true},
      {View::kSlotTopDown, 2, offsets, true},
      {View::kSlotPerspective, 1, offsets / 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", quality " << c.quality);
    // Half of the 200 inches divided by the tangent of half the 60 degrees: 100 / 0.577 gives a
    // height of about 173.2 inches. Both cameras thus put the square's sides on the same pixels,
    // and one set of expectations serves both.
    const float height = c.slot == View::kSlotPerspective ? perspectiveHeight : kCameraHeight;
    TheView().SetSlotCamera(c.slot, Point3(0, height, 0), Point3(0, 0, 0), false);
    bool canceled = false;
    // Each case gets a new dialog, so the range, position and message checked below can only come
    // from its own rendering.
    ProgressDlg dialog;
    dialog.Show(QStringLiteral("Pictures"), &canceled);
    const QImage picture = TheView().RenderHighRes(64, 64, c.quality, &dialog, false, false, 0);
    ASSERT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(dialog.Range(), c.passes);
    EXPECT_EQ(dialog.Pos(), c.passes);
    EXPECT_EQ(dialog.Message(), QStringLiteral("Rendering section %1 of %1...").arg(c.passes));
    // What every pass saw alike comes out unchanged.
    EXPECT_EQ(Rgb(picture.pixel(32, 32)), kRed);
    // Pixel 20 lies four pixels inside the left side and pixel 61 fourteen outside the right one,
    // farther than jitter or filtering reaches. Comparing for equality shows that averaging equal
    // samples loses nothing to rounding.
    EXPECT_EQ(Rgb(picture.pixel(20, 32)), kRed);
    EXPECT_EQ(Rgb(picture.pixel(2, 2)), kBackground);
    EXPECT_EQ(Rgb(picture.pixel(61, 32)), kBackground);
    if (c.edgeMixed) {
      // Between the square's red and the background.
      const QRgb edge = picture.pixel(16, 32);
      // Mixing in red raises the background's red and lowers its green. The bounds are strict, so
      // an edge pixel that is purely one colour or the other fails.
      EXPECT_GT(qRed(edge), qRed(kBackground));
      EXPECT_LT(qRed(edge), 255);
      EXPECT_GT(qGreen(edge), 0);
      EXPECT_LT(qGreen(edge), qGreen(kBackground));
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(ViewOutputTest, TheGammaTableColoursThePicture) {
  const QImage picture = TheView().RenderHighRes(64, 64, 0, nullptr, false, true, 0);
  const uint8_t* table = device_->GammaTable();
  ASSERT_EQ(picture.size(), QSize(64, 64));
  // The square's channels are 255, 0 and 0, and each is looked up on its own, so the red one
  // becomes table[255] and the other two table[0]. qRgb also sets alpha to 255, so the whole pixel
  // is compared.
  EXPECT_EQ(picture.pixel(32, 32), qRgb(table[255], table[0], table[0]));
  EXPECT_EQ(picture.pixel(2, 2), qRgb(table[qRed(kBackground)], table[qGreen(kBackground)],
                                      table[qBlue(kBackground)]));
}

TEST_F(ViewOutputTest, RequestsAreFittedIntoTheRenderTarget) {
  struct Case {
    const char* what;
    int width, height;
    int targetLimit;  // 0: none; 600 leaves targets of 512
    QSize result;
    bool pointSampledByTwo;  // rendered at half the size and doubled
  };
  // The tiny request is raised to 32 x 32. With targets of 512, a request of 1024 x 256 is
  // rendered as 512 x 128 and doubled, so the caller still gets the size asked for.
  const Case cases[] = {
      {"tiny request", 10, 10, 0, QSize(32, 32), false},
      {"wide beyond the target", 1024, 256, 600, QSize(1024, 256), true},
      {"tall beyond the target", 256, 1024, 600, QSize(256, 1024), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_->logLines.clear();
    device_->LimitTargetSide(c.targetLimit);
    const QImage picture = TheView().RenderHighRes(c.width, c.height, 0, nullptr, false, false, 0);
    ASSERT_EQ(picture.size(), c.result);
    EXPECT_TRUE(
        LoggedStart(QStringLiteral("Rendering high-res: width=%1, height=%2, render target=")
                        .arg(c.width)
                        .arg(c.height)));
    // With the limit set the target size is known and the whole line can be compared. The width
    // and height in it are the requested ones, not the halved ones.
    if (c.targetLimit != 0) {
      EXPECT_TRUE(
          Logged(QStringLiteral("Rendering high-res: width=%1, height=%2, render target=512")
                     .arg(c.width)
                     .arg(c.height)));
    }
    const QPoint centre(c.result.width() / 2, c.result.height() / 2);
    EXPECT_EQ(Rgb(picture.pixel(centre)), kRed);
    // The top row lies about 100 inches from the centre and the square ends at 48.4375, so this
    // corner is background whatever the picture's width.
    EXPECT_EQ(Rgb(picture.pixel(0, 0)), kBackground);
    if (c.pointSampledByTwo) {
      // Every rendered pixel became a 2 x 2 block, the square's sides too.
      int mismatches = 0;
      // Steps by two from zero, so that each pair (0 and 1, 2 and 3) lies within one block; pairs
      // starting at odd positions would straddle two blocks. The column checked below runs across
      // the square's upper and lower sides.
      for (int x = 0; x + 1 < c.result.width(); x += 2) {
        if (picture.pixel(x, centre.y()) != picture.pixel(x + 1, centre.y())) ++mismatches;
      }
      for (int y = 0; y + 1 < c.result.height(); y += 2) {
        if (picture.pixel(centre.x(), y) != picture.pixel(centre.x(), y + 1)) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(ViewOutputTest, WithAlphaOnlyTheExactBackgroundIsTransparent) {
  // Surfaces close to the mask's magenta in red and blue are still drawn.
  struct Case {
    float r, g, b;
  };
  // White equals magenta in red and blue and differs in green alone. The last colour is closer
  // still: its green of 0.05 is only about 13 of 255, yet the surface must stay opaque.
  for (const Case& c : {Case{1, 1, 1}, Case{1, 0.5f, 1}, Case{0.99f, 0.05f, 0.99f}}) {
    RedSquare::colour[0] = c.r;
    RedSquare::colour[1] = c.g;
    RedSquare::colour[2] = c.b;
    const QImage picture = TheView().RenderHighRes(64, 64, 0, nullptr, true, false, 0);
    ASSERT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(picture.pixel(32, 32)), 255) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(qAlpha(picture.pixel(5, 5)), 0);
  }
  // The colour is static and outlives the test, so red is put back for the tests that follow.
  RedSquare::colour[0] = 1;
  RedSquare::colour[1] = 0;
  RedSquare::colour[2] = 0;
}

TEST_F(ViewOutputTest, WithAlphaWhatWasNotDrawnIsTransparentWithASoftEdge) {
  const QImage picture = TheView().RenderHighRes(64, 64, 0, nullptr, true, false, 0);
  ASSERT_EQ(picture.size(), QSize(64, 64));
  EXPECT_EQ(picture.pixel(32, 32), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(picture.pixel(5, 5)), 0);
  EXPECT_EQ(Rgb(picture.pixel(5, 5)), kBackground)
      << "the colour of the picture, not the mask's";
  // Across the square's left side the alpha rises without a step: the
  // blur leaves values between the two on both sides of the edge.
  int between = 0;
  // Walks along the middle row from clear background to well inside the square and compares each
  // pixel with its left neighbour, so a single dip in alpha fails. Only values strictly between 0
  // and 255 count towards the soft edge.
  for (int x = 5; x < 32; ++x) {
    const int alpha = qAlpha(picture.pixel(x, 32));
    EXPECT_LE(qAlpha(picture.pixel(x - 1, 32)), alpha) << x;
    if (alpha > 0 && alpha < 255) ++between;
  }
  EXPECT_GE(between, 2);
  // The settings the mask pass forced are back.
  EXPECT_FALSE(settings_->renderingHighRes);
  EXPECT_FALSE(device_->GetPictureOutput());
  EXPECT_EQ(device_->GetTextResolution(), 96);
}

TEST_F(ViewOutputTest, SampleOffsetsStartAtTheCentreAndStaySpaced) {
  const std::vector<Point2>& offsets = HighResSampleOffsets();
  // Stops the test here if the table is too short, because the second offset is read below without
  // another check.
  ASSERT_GE(offsets.size(), 3u);
  EXPECT_EQ(offsets[0].x, 0.0f);
  EXPECT_EQ(offsets[0].y, 0.0f);
  // The generator started from seed 0: its first candidate lies too near
  // the first point, its second joins.
  EXPECT_NEAR(offsets[1].x, 0.1481521f, 1e-6);
  EXPECT_NEAR(offsets[1].y, -0.4256264f, 1e-6);
  for (size_t i = 1; i < offsets.size(); ++i) {
    SCOPED_TRACE(i);
    // Offsets are in pixels, so half a pixel either way keeps a sample within the pixel it belongs
    // to.
    EXPECT_GE(offsets[i].x, -0.5f);
    EXPECT_LE(offsets[i].x, 0.5f);
    EXPECT_GE(offsets[i].y, -0.5f);
    EXPECT_LE(offsets[i].y, 0.5f);
    // Starting at i + 1 visits each pair once. The squared distance is compared with 0.35 * 0.35 =
    // 0.1225, which saves taking the root.
    for (size_t j = i + 1; j < offsets.size(); ++j) {
      const float dx = offsets[i].x - offsets[j].x, dy = offsets[i].y - offsets[j].y;
      EXPECT_GE(dx * dx + dy * dy, 0.35f * 0.35f) << "offsets " << i << " and " << j;
    }
  }
}

TEST_F(ViewOutputTest, CancellingStopsTheRenderingAndWritesNoFile) {
  // Directly: the dialog's cancel ends the rendering after the pass.
  {
    bool canceled = false;
    ProgressDlg dialog;
    dialog.Show(QStringLiteral("Pictures"), &canceled);
    // Cancelled before the rendering starts. Quality 1 has passes left after the first, so there
    // is something to stop, and the caller learns of it through a null image.
    dialog.Cancel();
    EXPECT_TRUE(TheView().RenderHighRes(64, 64, 1, &dialog, false, false, 0).isNull());
    EXPECT_TRUE(Logged(QStringLiteral("Rendering high-res canceled")));
  }
  // From the screenshot's own dialog: its "Cancel" button pressed while the
  // first pass renders.
  app_->logLines.clear();
  const QString path = PathOf(QStringLiteral("canceled.png"));
  // A zero timer fires only when events are processed. No dialog is up yet, so the callback waits
  // until TakeScreenshot has shown its own and handles messages.
  QTimer::singleShot(0, &PressCancelOfOpenDialog);
  EXPECT_FALSE(TheView().TakeScreenshot(path));
  EXPECT_TRUE(Logged(QStringLiteral("Rendering high-res canceled")));
  EXPECT_TRUE(Logged(QStringLiteral("Screen shot canceled by user")));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(TheView().isEnabled()) << "the dialog gave its owner back";
}

// ---- Screenshots.

TEST_F(ViewOutputTest, ScreenshotsKeepAlphaInTgaFilesOnly) {
  struct Case {
    const char* name;
    bool alpha;
  };
  // The extension decides whether alpha is kept, in capitals or small letters. The picture's size
  // comes from the settings made in SetUp, 64 x 64.
  for (const Case& c : {Case{"shot.TGA", true}, Case{"shot.tga", true}, Case{"shot.png", false},
                        Case{"shot.bmp", false}}) {
    SCOPED_TRACE(c.name);
    app_->logLines.clear();
    const QString path = PathOf(QString::fromLatin1(c.name));
    ASSERT_TRUE(TheView().TakeScreenshot(path));
    EXPECT_TRUE(Logged(QStringLiteral("Screen shot written successfully to ") + path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QImage picture;
    // TGA files are read back with the program's own reader; for the others Qt recognises the
    // format from the bytes, which also shows that the content is a real picture.
    if (QString::fromLatin1(c.name).endsWith(QLatin1String(".tga"), Qt::CaseInsensitive)) {
      ASSERT_TRUE(ReadTga(bytes, picture));
    } else {
      picture = QImage::fromData(bytes);
    }
    ASSERT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(Rgb(picture.pixel(32, 32)), kRed);
    EXPECT_EQ(qAlpha(picture.pixel(32, 32)), 255);
    // This pixel is background: transparent where alpha is kept, opaque in the formats written
    // without it.
    EXPECT_EQ(qAlpha(picture.pixel(3, 3)), c.alpha ? 0 : 255);
    // Removed at once, so that no later case can read a picture left by an earlier one.
    QFile::remove(path);
  }
}

TEST_F(ViewOutputTest, AFailedWriteIsReportedWithItsCauseAndKeepsTheOldPicture) {
  // A folder that cannot be made: its name is taken by a file.
  QFile blocker(PathOf(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // An older picture where the new one goes, on a disk that is full.
  QFile older(PathOf(QStringLiteral("older.png")));
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write("old picture");
  older.close();
  // A picture name that leads to a device whose disk is always full.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), PathOf(QStringLiteral("full.png"))));

  struct Case {
    const char* name;
    bool fullDisk;
    const char* message;
  };
  // Each case fails for another reason and must show its own message: a folder that cannot be
  // made, a full disk under an existing picture, and a target whose writes report that there is no
  // space left.
  for (const Case& c :
       {Case{"file/shot.png", false,
             "Error writing %1. Make sure the path and filename are correct."},
        Case{"older.png", true,
             "Error writing %1. The file may be in use or the disk may be full."},
        Case{"full.png", false, "Error writing %1. The disk is full."}}) {
    SCOPED_TRACE(c.name);
    app_->logLines.clear();
    const QString path = PathOf(QString::fromLatin1(c.name));
    QStringList shown;
    // Takes the place of the real message box, which would wait for a user: it notes the text and
    // answers OK. The handler refers to the local list, so the previous one has to be back before
    // the list goes out of scope.
    platform::MessageBoxHandler previous =
        platform::SetMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
          shown.append(request.text);
          return platform::kIdOk;
        });
    {
      // The optional holds a FullDisk only for the case that asks for one, and the block ends it
      // right after the screenshot, before the results are looked at.
      std::optional<FullDisk> full;
      if (c.fullDisk) full.emplace();
      EXPECT_FALSE(TheView().TakeScreenshot(path)) << "a failed screenshot reports failure";
    }
    platform::SetMessageBoxHandler(previous);
    EXPECT_TRUE(Logged(QStringLiteral("Error writing screen shot")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QString::fromLatin1(c.message).arg(path));
  }
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("old picture"));
  // The folder must hold just the three files made above; a half-written or temporary file left
  // behind would show up here.
  EXPECT_EQ(FilesIn(folder_.path()),
            QStringList({QStringLiteral("file"), QStringLiteral("full.png"),
                         QStringLiteral("older.png")}));
}

// ---- The design file's thumbnail.

TEST_F(ViewOutputTest, TheThumbnailIsABitmapBlobOfTheDesign) {
  // Writes the thumbnail to memory and reads it back. The writer lives in its own block, so it is
  // gone before the stream is rewound for the reader.
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    TheView().WriteThumbnail(writer);
  }
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  // Starts with a letter, so that the terminator found in its place proves ReadRaw wrote to the
  // buffer.
  char16_t value[8] = {u'x'};
  ASSERT_TRUE(reader.ReadRaw(QStringLiteral("[Thumbnail]"), value, 8));
  EXPECT_EQ(value[0], u'\0') << "the header has no value";
  std::vector<uint8_t> bytes;
  ASSERT_GT(reader.ReadBlob(bytes), 0u);
  const QByteArray file(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qsizetype>(bytes.size()));
  EXPECT_TRUE(file.startsWith("BM"));
  const QImage picture = QImage::fromData(file, "BMP");
  // The thumbnail has its own fixed size; the 64 x 64 set for pictures written to files does not
  // affect it.
  ASSERT_EQ(picture.size(), QSize(128, 128));
  EXPECT_EQ(Rgb(picture.pixel(64, 64)), kRed);
  EXPECT_EQ(Rgb(picture.pixel(2, 2)), kBackground);
}

// ---- Printing.

TEST(ViewPrintTest, ThePictureFillsThePageKeepingItsShape) {
  struct Case {
    QSize picture;
    QSize page;
    QRect expected;
  };
  // The picture is scaled to the full width first, and to the full height if that is too high,
  // then centred. For 300 x 100 on 1000 x 300, full width would need a height of 333, so the
  // height becomes 300, the width 900 and the left margin 50. For 3 x 2 on 100 x 100, the height
  // 66.7 rounds to 67 and the margin 16.5 is cut to 16. A zero side gives an empty rectangle.
  const Case cases[] = {
      {QSize(200, 100), QSize(1000, 1000), QRect(0, 250, 1000, 500)},      // full width
      {QSize(100, 200), QSize(1000, 1000), QRect(250, 0, 500, 1000)},      // full height
      {QSize(300, 100), QSize(1000, 300), QRect(50, 0, 900, 300)},         // too high at full width
      {QSize(50, 70), QSize(500, 700), QRect(0, 0, 500, 700)},             // the same shape
      {QSize(3, 2), QSize(100, 100), QRect(0, 16, 100, 67)},               // rounded to pixels
      {QSize(4000, 3000), QSize(4960, 7016), QRect(0, 1648, 4960, 3720)},  // A4 at 600 dpi
      {QSize(0, 10), QSize(100, 100), QRect()},
      {QSize(10, 10), QSize(100, 0), QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " on "
                                    << c.page.width() << "x" << c.page.height());
    EXPECT_EQ(View::PrintPictureRect(c.picture, c.page), c.expected);
  }
}

TEST_F(ViewOutputTest, PicturesThatCannotBePrintedAreRefusedOrReported) {
  const QString garbage = PathOf(QStringLiteral("broken.png"));
  {
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
  }
  struct Case {
    const char* what;
    QString path;
    bool walkthrough;
    bool reported;
  };
  // The walkthrough case uses the same broken file that is reported in the next case, so its
  // silence shows that the walkthrough is checked before the file is read. An empty path is also
  // passed over without a message.
  const Case cases[] = {
      {"no path", QString(), false, false},
      {"during the walkthrough", garbage, true, false},
      {"unreadable file", garbage, false, true},
      {"missing file", PathOf(QStringLiteral("missing.jpg")), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app_->walkthrough = c.walkthrough;
    QStringList shown;
    platform::MessageBoxHandler previous =
        platform::SetMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
          shown.append(request.text);
          return platform::kIdOk;
        });
    TheView().PrintPicture(c.path);
    platform::SetMessageBoxHandler(previous);
    if (c.reported) {
      ASSERT_EQ(shown.size(), 1);
      EXPECT_EQ(shown[0], QStringLiteral("Error reading %1. Invalid format?").arg(c.path));
    } else {
      EXPECT_TRUE(shown.isEmpty());
    }
  }
  app_->walkthrough = false;
}

// ---- The progress dialog.

TEST(ProgressDlgTest, DisablesItsOwnerAndReportsTheCancel) {
  QWidget owner;
  bool canceled = false;
  {
    // The dialog lives in a block of its own because its destruction is what enables the owner
    // again, which is checked after the block.
    ProgressDlg dialog(&owner);
    dialog.Show(QStringLiteral("Rendering..."), &canceled);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(dialog.isEnabled()) << "its own button stays usable";
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rendering..."));
    dialog.SetRange(5);
    dialog.SetPos(3);
    EXPECT_EQ(dialog.Range(), 5);
    EXPECT_EQ(dialog.Pos(), 3);
    // PumpMessages returns true as long as work may go on and false once cancelled, so a rendering
    // loop can use the result to decide whether to continue.
    EXPECT_TRUE(dialog.PumpMessages());
    EXPECT_FALSE(dialog.IsCanceled());

    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Cancel"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
    // The click is handled before the call returns, so the caller's flag can be checked on the
    // next line without running an event loop.
    button->click();
    EXPECT_TRUE(canceled);
    EXPECT_TRUE(dialog.IsCanceled());
    EXPECT_FALSE(dialog.PumpMessages());
  }
  EXPECT_TRUE(owner.isEnabled());

  // Closed by other means (Escape, the window's close button): cancelled.
  canceled = false;
  ProgressDlg dialog;
  dialog.Show(QStringLiteral("Rendering..."), &canceled);
  // QDialog itself calls reject when Escape is pressed, so calling it directly takes the same path
  // without a key event.
  dialog.reject();
  EXPECT_TRUE(canceled);
}

}  // namespace
