// The road decal library's markings are made, decode as the program reads
// them, and are paint on a clear ground so that the paving shows round them.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

#include "content/contentgen.h"
#include "render/picturefile.h"
#include "support/fakeapp.h"

namespace {

// Generates the road decals into the fake app's data folder and checks each file by its pixels.
// The helper turns a file into an ARGB32 image, and the test then compares the size with a table
// and counts clear and painted texels. A file that can't be opened or decoded comes back as a null
// image, which the test rejects before it reads any pixel.
QImage Decode(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QImage picture;
  if (path.endsWith(QLatin1String(".tga"))) {
    if (!ReadTga(bytes, picture)) return {};
  } else {
    picture.loadFromData(bytes);
  }
  return picture.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(RoadDecalsTest, TheDecalsAreMadeAndTheMarkingsLeaveTheGroundClear) {
  FakeApp app;
  const QString data = app.programFolder + QStringLiteral("data/");
  ContentWriter out(data);
  GenerateRoadDecals(out);
  EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();

  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"Arrow Straight.tga", 128, 512}, {"Arrow Left.tga", 256, 512}, {"Arrow Right.tga", 256, 512},
      {"Stop.tga", 512, 256},           {"Slow.tga", 512, 256},       {"Only.tga", 512, 256},
      {"Bus.tga", 512, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = Decode(data + QStringLiteral("road/decal/") + QLatin1String(c.name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
    // The two counts leave out texels in between, such as half-transparent edges, so they needn't
    // add up to the total.
    int clear = 0;
    int paint = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb texel = picture.pixel(x, y);
        if (qAlpha(texel) == 0) ++clear;
        if (qAlpha(texel) == 255 && qRed(texel) > 200 && qGreen(texel) > 200) ++paint;
      }
    const int total = picture.width() * picture.height();
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // For a 128 by 512 arrow the total is 65536, so more than 21845 texels must be clear and the
    // paint must lie between 3276 and 49152.
    EXPECT_GT(clear, total / 3);
    // Enough paint to read, not a filled rectangle.
    EXPECT_GT(paint, total / 20);
    EXPECT_LT(paint, total * 3 / 4);
  }
}
