// The sample photographs of the background-picture library: every one is
// written, reads back as a full-size photograph with a sky above a house
// (not a flat or empty frame), two runs of the generator give the same
// bytes, and rendering one leaves the process's current device and render
// services as they were.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdlib>

#include "content/contentgen.h"
#include "render/device.h"
#include "render/nulldevice.h"
#include "render/renderservices.h"

namespace {

QString SamplePath(const QString& name) {
  return QStringLiteral("picture2/background/") + name + QStringLiteral(".jpg");
}

QByteArray Bytes(const QTemporaryDir& folder, const QString& relative) {
  QFile file(folder.path() + u'/' + relative);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mean colour of the rows from `top` to `bottom` (shares of the height)
// over the middle half of the width.
std::array<double, 3> MeanColour(const QImage& picture, double top, double bottom) {
  std::array<double, 3> sum = {0, 0, 0};
  int count = 0;
  const int y0 = static_cast<int>(top * picture.height());
  const int y1 = static_cast<int>(bottom * picture.height());
  for (int y = y0; y < y1; ++y) {
    for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x) {
      const QRgb p = picture.pixel(x, y);
      sum[0] += qRed(p);
      sum[1] += qGreen(p);
      sum[2] += qBlue(p);
      ++count;
    }
  }
  for (double& channel : sum) channel /= count;
  return sum;
}

class SamplePhotosTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (auto*& folder : folders_) {
      folder = new QTemporaryDir;
      ContentWriter out(folder->path());
      GenerateSamplePhotos(out);
      failures_.append(out.Failures());
    }
  }
  static void TearDownTestSuite() {
    for (auto*& folder : folders_) {
      delete folder;
      folder = nullptr;
    }
  }

  static inline std::array<QTemporaryDir*, 2> folders_ = {nullptr, nullptr};
  static inline QStringList failures_;
};

TEST_F(SamplePhotosTest, EachSampleIsAFullSizePhotographOfSkyAboveAHouse) {
  ASSERT_TRUE(failures_.isEmpty()) << failures_.join(u' ').toStdString();
  const QStringList names = SamplePhotoNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QImage picture = QImage::fromData(Bytes(*folders_[0], SamplePath(name)), "JPG");
    ASSERT_FALSE(picture.isNull()) << "missing or unreadable";
    EXPECT_EQ(picture.size(), QSize(kSamplePhotoWidth, kSamplePhotoHeight));
    // The top of the frame is sky (bluer than it is red, by day and at
    // dusk alike); the middle, where the house and garden stand, is
    // something else entirely.
    const auto sky = MeanColour(picture, 0.0, 0.08);
    const auto middle = MeanColour(picture, 0.45, 0.65);
    EXPECT_GT(sky[2], sky[0]) << "the top of the picture is not sky";
    const double apart = std::fabs(sky[0] - middle[0]) + std::fabs(sky[1] - middle[1]) +
                         std::fabs(sky[2] - middle[2]);
    EXPECT_GT(apart, 60.0) << "the house region looks like the sky";
  }
}

TEST_F(SamplePhotosTest, TwoRunsOfTheGeneratorGiveTheSameBytes) {
  for (const QString& name : SamplePhotoNames()) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray first = Bytes(*folders_[0], SamplePath(name));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first == Bytes(*folders_[1], SamplePath(name)));
  }
}

TEST(SamplePhotoRenderTest, LeavesTheCurrentDeviceAndRenderServicesAsTheyWere) {
  NullDevice device;
  Device* const before = SetDevice(&device);
  RenderServices* const services = GetRenderServices();
  const QImage picture = RenderSamplePhoto(0, 64, 48);
  EXPECT_EQ(picture.size(), QSize(64, 48));
  EXPECT_EQ(GetDevice(), &device);
  EXPECT_EQ(GetRenderServices(), services);
  // Out of range: nothing rendered, nothing changed.
  for (const int index : {-1, static_cast<int>(SamplePhotoNames().size())}) {
    EXPECT_TRUE(RenderSamplePhoto(index, 64, 48).isNull()) << index;
  }
  EXPECT_EQ(GetDevice(), &device);
  SetDevice(before);
}

}  // namespace
