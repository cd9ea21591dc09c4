// The plan exported to a file: the picture's size for each quality and
// drawing shape, the line resolution and the file's dots per inch, the
// halving retry when the picture cannot be had (with its log lines), the
// sections rendered and where their cameras look, the file written at the
// render-to-file size (PNG, and PDF checked with qpdf), cancelling, and a
// file that cannot be written.
#include "app/printtofile.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "geometry/matrix4.h"
#include "platform/messagebox.h"
#include "render/devicetexture.h"
#include "render/nulldevice.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "testview.h"

namespace {

// The quality picks the long side, doubling from 2048 at 0 to 8192 at 2, and 9, past the known
// qualities, is expected to get the largest size. ExportPictureSize then gives that length to the
// drawing's longer side and scales the other by the aspect ratio.
TEST(PlanExportSize, LongSideAndPictureSize) {
  EXPECT_EQ(ExportLongSide(0), 2048);
  EXPECT_EQ(ExportLongSide(1), 4096);
  EXPECT_EQ(ExportLongSide(2), 8192);
  EXPECT_EQ(ExportLongSide(9), 8192);
  struct Case {
    float width, height;
    int longSide;
    QSize size;
  };
  // Only the width is made even: 17 x 11 keeps the odd height 1325, and 36 x 24 keeps 2731 (4096 *
  // 24 / 36 = 2730.7), while the widths 1325 and 683 drop by one.
  const Case cases[] = {
      {25, 25, 8192, QSize(8192, 8192)},
      {11, 17, 2048, QSize(1324, 2048)},  // 1325.2 rounds to 1325, made even
      {17, 11, 2048, QSize(2048, 1325)},
      {36, 24, 4096, QSize(4096, 2731)},
      {24, 36, 1024, QSize(682, 1024)},   // 682.7 rounds to 683, made even
      {0, 10, 2048, QSize(2048, 2048)},   // a drawing of no size counts as square
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // Only the ratio reaches the function, so the 0 x 10 drawing arrives as an aspect of 0 and
    // must come out square, not as a picture without width.
    EXPECT_EQ(ExportPictureSize(c.width / c.height, c.longSide), c.size);
  }
}

// The line resolution halves along with the long side, so lines keep the same share of the picture
// whichever size ends up being used. The file's dots per inch are a different number, worked out
// from the pixels written and the drawing's width in inches.
TEST(PlanExportSize, LineResolutionAndFileDpi) {
  for (const auto& [side, dpi] : {std::pair{8192, 1200}, {4096, 600}, {2048, 300}, {1024, 150}}) {
    EXPECT_EQ(ExportLineResolution(side), dpi);
  }
  // The quotient is cut, not rounded: 1024 / 25 = 40.96 gives 40 and 1000 / 11 = 90.9 gives 90. A
  // width of 0 inches gives 0 instead of a division by zero.
  EXPECT_EQ(ExportFileDpi(1024, 25.0f), 40);
  EXPECT_EQ(ExportFileDpi(1000, 11.0f), 90);
  EXPECT_EQ(ExportFileDpi(1000, 0.0f), 0);
}

// Renders a picture whose colour follows the section's place: red where
// the camera looks at the drawing's left half, blue at its right half.
class SectionDevice final : public NullDevice {
 public:
  // The picture is handed back through surface; the returned image is null on success as well as
  // on failure, so a caller has to look at the texture. The device state is noted on entry, which
  // lets the tests see how it was set while a section was drawn.
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surface) override {
    NullDevice::RenderOffscreen(request, surface);
    ++renders;
    flags.push_back(GetPictureOutput());
    resolutions.push_back(GetTextResolution());
    // Leaves after the counters but before the eye is noted or a texture is made, so a failed
    // section still counts in renders while eyes gets no entry for it.
    if (failAll) return QImage();
    // The camera's eye, from the view's inverse.
    Matrix4 inverse = request.view;
    inverse.Invert();
    // The view matrix takes world points into camera space, where the camera sits at the origin.
    // Taking the origin back through the inverse therefore gives the camera's place in the
    // drawing.
    const Point3 eye = TransformCoord(Point3(0, 0, 0), inverse);
    eyes.push_back(eye);
    auto texture = DeviceTexture::Create(request.width, request.height, 1, kFormatX8R8G8B8,
                                         kPoolScratch);
    // One flat colour for the whole section, chosen by its camera alone, so a pixel in the written
    // file tells which section it came from.
    const uint32_t colour = eye.x < splitX ? 0xFFFF0000u : 0xFF0000FFu;
    for (int y = 0; y < request.height; ++y) {
      // Rows are stepped by the texture's pitch in bytes, which need not equal width * 4; the
      // pixel pointer is formed only after the byte offset has been added.
      auto* row = reinterpret_cast<uint32_t*>(texture->MutableBits(0) +
                                              static_cast<size_t>(y) * texture->Pitch(0));
      std::fill(row, row + request.width, colour);
    }
    if (surface) *surface = texture;
    return QImage();
  }
  int renders = 0;
  bool failAll = false;
  // World x where red changes to blue; the fixture moves it to the middle of its drawing.
  float splitX = 0.0f;
  // Filled only by renders that did not fail, whereas flags and resolutions get an entry for
  // failed ones too. The indexes of the three lists agree only while failAll stays false.
  std::vector<Point3> eyes;
  std::vector<bool> flags;
  std::vector<int> resolutions;
};

class PlanExport : public testing::Test {
 protected:
  // Puts a test view, its recording device and a message box handler in place of the current ones,
  // keeping the former values so that the destructor can put them back.
  PlanExport() {
    auto device = std::make_unique<SectionDevice>();
    // The unique_ptr is moved into MakeTestView below, so this plain pointer is what the tests use
    // to reach the recorder afterwards. It does not own the device.
    device_ = device.get();
    previousView_ = GetView();
    view_ = MakeTestView(320, 240, std::move(device));
    SetView(view_.get());
    previousDevice_ = SetDevice(device_);
    // 25 x 25 inches at 1" = 10': 3000 design inches square.
    settings_.drawingSize = Point2(25.0f, 25.0f);
    // Quality 0 means a long side of 2048, which keeps the tests small; the file itself is written
    // at the 256 x 256 set next.
    settings_.renderToFileQuality = 0;
    settings_.renderToFileRes = QSize(256, 256);
    // Half of the 3000 design inches, so the left two of the four section columns come out red and
    // the right two blue.
    device_->splitX = 1500.0f;
    // Answers OK at once, so no real box waits for a user, and keeps the text so that a test can
    // check both what was said and that nothing was said.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      asked_ << r.text;
      return platform::kIdOk;
    });
  }
  ~PlanExport() override {
    // The makers installed by the halving test capture that test's local variables by reference,
    // so they must not stay installed once the test body has returned.
    SetExportPictureMaker(nullptr);
    platform::SetMessageBoxHandler(previousHandler_);
    // The former device becomes current again before the view is destroyed, because the test
    // device was moved into the making of that view.
    SetDevice(previousDevice_);
    view_.reset();
    SetView(previousView_);
  }
  QString PathOf(const QString& name) const { return folder_.path() + u'/' + name; }
  // Hidden files are listed too, so a temporary file left behind by an export would also show up.
  QStringList Files() const {
    return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  FakeApp app_;
  Settings settings_;
  SectionDevice* device_ = nullptr;
  std::unique_ptr<View> view_;
  View* previousView_ = nullptr;
  Device* previousDevice_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
  QStringList asked_;
  QTemporaryDir folder_;
};

TEST_F(PlanExport, WritesThePictureAtTheFileSize) {
  const QString path = PathOf(QStringLiteral("plan.png"));
  const int slotBefore = view_->GetActiveSlot();
  // The null argument is the progress dialog; an export has to run without one. The cancelling
  // test passes a real dialog in the same place.
  ASSERT_TRUE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown), path, nullptr, true));
  // 2048 x 2048 in 4 x 4 sections, at the line resolution of 2048.
  ASSERT_EQ(device_->renders, 16);
  // Both settings must be in force during every one of the 16 renders, not just the first: picture
  // output on, and 300, the line resolution that belongs to 2048.
  for (size_t i = 0; i < device_->flags.size(); ++i) {
    EXPECT_TRUE(device_->flags[i]);
    EXPECT_EQ(device_->resolutions[i], 300);
  }
  // After the export the device is back to picture output off and a text resolution of 96, so
  // later drawing on the same device does not inherit the export's settings.
  EXPECT_FALSE(device_->GetPictureOutput());
  EXPECT_EQ(device_->GetTextResolution(), 96);
  // The first section looks at the top-left corner of the drawing.
  const float k = 3000.0f / 2048.0f;
  // With k about 1.465 design inches to the pixel, the centre of a 512 pixel section plus half a
  // pixel is 256.5 * k = 375.7. The eye is expected at x 375.7, at the same height, and at z 3000
  // - 375.7 = 2624.3, since z falls as the picture's rows go down.
  EXPECT_NEAR(device_->eyes[0].x, 256.5f * k, 0.05f);
  EXPECT_NEAR(device_->eyes[0].z, 3000.0f - 256.5f * k, 0.05f);
  EXPECT_NEAR(device_->eyes[0].y, 256.5f * k, 0.05f);
  // The last section starts at pixel 1536, three sections of 512 in, so its eye is at 1792.5 * k =
  // 2625.7.
  EXPECT_NEAR(device_->eyes[15].x, (1536 + 256.5f) * k, 0.05f);

  const QImage picture(path);
  ASSERT_EQ(picture.size(), QSize(256, 256));
  // The file is the 2048 picture reduced eight to one, so x = 10 comes from about pixel 80, in the
  // first section column, and x = 245 from about 1960, in the fourth. Their cameras stand at x
  // 375.7 and 2625.7, on either side of 1500. The second sample shows that the row makes no
  // difference.
  EXPECT_EQ(picture.pixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(picture.pixel(10, 245) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(picture.pixel(245, 10) & 0xFFFFFFu, 0x0000FFu);
  // The export works through the user's own view, so the slot that was active must be active again
  // and no step may remain in the view's history.
  EXPECT_EQ(view_->GetActiveSlot(), slotBefore);
  EXPECT_EQ(view_->GetHistoryDepth(), 0);
  EXPECT_TRUE(asked_.isEmpty());
}

TEST_F(PlanExport, APdfHoldsThePictureAtItsResolution) {
  settings_.renderToFileRes = QSize(500, 500);  // 500 / 25 = 20 dots per inch
  const QString path = PathOf(QStringLiteral("plan.pdf"));
  ASSERT_TRUE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotPlan), path, nullptr, false));
  QProcess qpdf;
  qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  // This fails as well when qpdf cannot be started, so the test needs that program on the search
  // path.
  ASSERT_TRUE(qpdf.waitForFinished(60000));
  EXPECT_EQ(qpdf.exitCode(), 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // 25 inches: 1800 points.
  EXPECT_TRUE(bytes.contains("1800")) << "the page is the picture at 20 dots per inch";
}

// The resolution here is fixed instead of being taken from the drawing. By the drawing's width it
// would be 360 / 25, cut to 14 dots per inch, and the page would be over 1800 points wide, so the
// page box tells the two rules apart.
TEST_F(PlanExport, ThePhotoEditionWritesItsPdfAt72DotsPerInch) {
  ScopedEdition edition(Edition::Photo);
  settings_.renderToFileRes = QSize(360, 360);
  const QString path = PathOf(QStringLiteral("photo.pdf"));
  ASSERT_TRUE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotPlan), path, nullptr, false));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // 360 pixels at 72 dots per inch: 5 inches, 360 points, whatever the
  // 25-inch drawing.
  const QRegularExpressionMatch box =
      QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"))
          .match(QString::fromLatin1(bytes));
  // The two captures are the page's width and height, as the pattern accepts only a box whose
  // first corner is 0 0. One point of tolerance allows for rounding in the writer.
  ASSERT_TRUE(box.hasMatch());
  EXPECT_NEAR(box.captured(1).toDouble(), 360.0, 1.0);
  EXPECT_NEAR(box.captured(2).toDouble(), 360.0, 1.0);
}

// The export begins at the size the quality asks for and halves both sides each time the maker
// returns null. Everything after that has to follow the size really obtained, not the one first
// wanted.
TEST_F(PlanExport, HalvesThePictureUntilItCanBeHad) {
  settings_.renderToFileQuality = 2;
  std::vector<QSize> asked;
  SetExportPictureMaker([&](int width, int height) -> std::shared_ptr<DeviceTexture> {
    asked.emplace_back(width, height);
    // Refuses 8192 and 4096 and grants 2048, which gives two failures and then a success.
    if (width > 2048) return nullptr;
    return DeviceTexture::Create(width, height, 1, kFormatX8R8G8B8, kPoolScratch);
  });
  ASSERT_TRUE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown),
                          PathOf(QStringLiteral("plan.bmp")), nullptr, true));
  EXPECT_EQ(asked, (std::vector<QSize>{QSize(8192, 8192), QSize(4096, 4096), QSize(2048, 2048)}));
  EXPECT_EQ(app_.logLines.filter(QStringLiteral("Attempt to create dest texture")),
            (QStringList{QStringLiteral("Attempt to create dest texture 8192x8192 failed. "
                                        "Reducing size and trying again."),
                         QStringLiteral("Attempt to create dest texture 4096x4096 failed. "
                                        "Reducing size and trying again.")}));
  EXPECT_EQ(device_->renders, 16) << "the sections of 2048";
  // 300 belongs to 2048; a resolution taken from the quality instead would be 1200 and would not
  // suit the smaller picture.
  EXPECT_EQ(device_->resolutions.front(), 300) << "the line resolution of the size used";

  // No size at all: logged, nothing written, no message.
  asked.clear();
  SetExportPictureMaker([&](int width, int height) -> std::shared_ptr<DeviceTexture> {
    asked.emplace_back(width, height);
    return nullptr;
  });
  EXPECT_FALSE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown),
                           PathOf(QStringLiteral("none.png")), nullptr, true));
  // Four refusals, at 8192, 4096, 2048 and 1024, end the attempts; the export does not go on to
  // 512.
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_TRUE(app_.logLines.contains(QStringLiteral("PrintToFile: error creating texture.")));
  EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("none.png"))));
  EXPECT_TRUE(asked_.isEmpty());
}

// A section that yields no picture does not end the export: the remaining sections are still tried
// and the file is still written at its full size, with success reported.
TEST_F(PlanExport, FailedSectionsAreLeftOut) {
  device_->failAll = true;
  const QString path = PathOf(QStringLiteral("blank.png"));
  EXPECT_TRUE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown), path, nullptr, true));
  EXPECT_EQ(device_->renders, 16);
  EXPECT_EQ(QImage(path).size(), QSize(256, 256));
}

TEST_F(PlanExport, CancelledWritesNothing) {
  const QString path = PathOf(QStringLiteral("plan.png"));
  bool cancelled = false;
  ProgressDlg dialog;
  dialog.Show(QStringLiteral("Export"), &cancelled);
  // Cancel has to come after Show, because Show clears the flag it is given.
  dialog.Cancel();
  EXPECT_FALSE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown), path, &dialog, true));
  // The cancel is noticed before the first section is rendered, so no rendering is wasted and no
  // file is begun.
  EXPECT_EQ(device_->renders, 0);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_EQ(view_->GetHistoryDepth(), 0);
}

TEST_F(PlanExport, AFileThatCannotBeWrittenIsReported) {
  // A folder stands where the file should go.
  const QString path = PathOf(QStringLiteral("taken.png"));
  ASSERT_TRUE(QDir().mkpath(path));
  // Here the fault lies in the target alone, so the export must return false and also tell the
  // user, unlike a cancel or a texture that cannot be had, which stay without a message.
  EXPECT_FALSE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown), path, nullptr, true));
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0], QStringLiteral("Error writing %1. The file may be in use or the disk may "
                                      "be full.")
                           .arg(path));
}

// A size of -5 x 900000 is not used even in part: the picture is written at its own 2048 x 2048,
// not scaled to whichever of the two numbers looks usable.
TEST_F(PlanExport, ADamagedFileSizeWritesThePictureSize) {
  settings_.renderToFileRes = QSize(-5, 900000);
  const QString path = PathOf(QStringLiteral("plan.png"));
  EXPECT_TRUE(PrintToFile(PrintPlanToFile(nullptr, View::kSlotTopDown), path, nullptr, true));
  EXPECT_EQ(QImage(path).size(), QSize(2048, 2048));
}

}  // namespace
