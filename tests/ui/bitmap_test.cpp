/*
 * Checks Bitmap against small pictures whose colours are known in advance, so that loading,
 * copying, blending and drawing can be compared pixel by pixel. Tests that load something first
 * save a PNG below the program folder of the fixture's FakeApp and then ask for it by resource id
 * or by path. The operations write into a destination bitmap or through a painter, so the
 * table-driven tests build new pictures for every case and no result leaks into the next one.
 * Several tests also watch HasPixelCopy, because a Bitmap can hold an editable pixel copy beside
 * its image and the two differ until PutPixels is called.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/filemgr.h"
#include "support/fakeapp.h"
#include "ui/bitmap.h"

namespace {

// The alpha byte is 0xFF because QImage::pixel reports RGB32 pixels as opaque; without it the
// comparisons below would fail.
constexpr QRgb kMagenta = 0xFFFF00FFu;

// A picture whose every pixel tells where it is: red = x, green = y.
QImage Numbered(int width, int height) {
  // qRgb keeps the low eight bits of each part, so positions stay unique only up to 256 pixels a
  // side.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x, y, 7));
  return image;
}

// For ARGB32 the fill stores the colour with its alpha byte as given, which the blend test uses to
// plant 0x80. For RGB32 the pixels read back as opaque.
QImage Filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  image.fill(colour);
  return image;
}

// Gives every test its own FakeApp, whose program folder is where the resource and picture files
// of these tests are written.
class BitmapTest : public testing::Test {
 protected:
  // Saves a resource picture into the program folder.
  void WriteResource(int id, const QImage& picture) {
    // The folder string is joined without a separator, so it has to end in a slash. A failed
    // ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(QDir().mkpath(app_.ProgramFolder() + "data/res"));
    // PNG is lossless, so the exact magenta survives saving; a lossy format could shift it off the
    // key.
    ASSERT_TRUE(picture.save(ResourceImagePath(id), "PNG"));
  }

  FakeApp app_;
};

// The middle pixel of three is the key colour. The plain loader hands it on as an ordinary colour
// in RGB32, while the transparent loader returns ARGB32 with alpha 0 there and 255 at its
// neighbours.
TEST_F(BitmapTest, ResourcePicturesKeepOrDropTheMagentaKey) {
  QImage picture = Filled(3, 1, qRgb(10, 20, 30));
  picture.setPixel(1, 0, kMagenta);
  WriteResource(4001, picture);

  EXPECT_EQ(ResourceImagePath(4001), app_.ProgramFolder() + "data/res/4001.png");
  const QImage keyed = LoadResourceImage(4001);
  ASSERT_EQ(keyed.format(), QImage::Format_RGB32);
  EXPECT_EQ(keyed.pixel(1, 0), kMagenta);
  EXPECT_EQ(keyed.pixel(0, 0), qRgb(10, 20, 30));

  const QImage clear = LoadResourceImageTransparent(4001);
  ASSERT_EQ(clear.format(), QImage::Format_ARGB32);
  // Only the alpha is compared, which leaves the colour beneath a transparent pixel open.
  EXPECT_EQ(qAlpha(clear.pixel(1, 0)), 0);
  EXPECT_EQ(clear.pixel(0, 0), qRgba(10, 20, 30, 255));
  EXPECT_EQ(clear.pixel(2, 0), qRgba(10, 20, 30, 255));

  // No picture was saved under 4999, and both loaders answer that with a null image.
  EXPECT_TRUE(LoadResourceImage(4999).isNull());
  EXPECT_TRUE(LoadResourceImageTransparent(4999).isNull());
}

// The text format passed in is combined with the single-line flag, so 5 comes back as 5 |
// kTextSingleLine. A missing picture gives an empty bitmap that still reports the id it was asked
// for.
TEST_F(BitmapTest, ResourceConstructorAddsSingleLineAndKeepsTheIdWhenMissing) {
  WriteResource(4002, Filled(4, 2, qRgb(1, 2, 3)));
  const Bitmap loaded(4002, QStringLiteral("Caption"), 5);
  EXPECT_EQ(loaded.Size(), QSize(4, 2));
  EXPECT_EQ(loaded.TextFormat(), 5u | Bitmap::kTextSingleLine);
  EXPECT_EQ(loaded.ResourceId(), 4002);
  EXPECT_EQ(loaded.Name(), QStringLiteral("Caption"));

  const Bitmap missing(4998, QString(), 0);
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(missing.ResourceId(), 4998);
  EXPECT_EQ(Bitmap(3, 3).TextFormat(), Bitmap::kDefaultTextFormat);
}

// GetPixels makes the copy on its first call. PutPixels writes it into the image, and its argument
// tells whether the copy is then dropped (true) or kept (false).
TEST_F(BitmapTest, PixelCopyIsMadeOnDemandAndWrittenBackOnRequest) {
  Bitmap bitmap(Filled(2, 2, qRgb(5, 5, 5)));
  // Nothing to write back yet.
  bitmap.PutPixels(true);
  EXPECT_FALSE(bitmap.HasPixelCopy());
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(5, 5, 5));

  uint32_t* pixels = bitmap.GetPixels();
  ASSERT_NE(pixels, nullptr);
  // The second call must return the same block, or edits made through an earlier pointer would be
  // lost.
  EXPECT_EQ(bitmap.GetPixels(), pixels);
  // Pixels run row by row, so index 3 of a 2 x 2 picture is (1, 1). The mask leaves out the top
  // byte, which is not part of what is checked.
  EXPECT_EQ(pixels[3] & 0xFFFFFFu, 0x050505u);
  pixels[3] = 0x00112233u;
  EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(5, 5, 5));  // not yet written back
  bitmap.PutPixels(false);
  EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(0x11, 0x22, 0x33));
  EXPECT_TRUE(bitmap.HasPixelCopy());
  bitmap.PutPixels(true);
  EXPECT_FALSE(bitmap.HasPixelCopy());
  // An empty bitmap has no pixels to copy and gives null, so callers have to test the pointer.
  EXPECT_EQ(Bitmap().GetPixels(), nullptr);
}

// The source is 6 x 5 and the destination 8 x 6. A rectangle reaching past either one is cut, and
// the cut moves the other side along. With the destination point at (-1, -2), a 3 x 3 block loses
// its first column and first two rows, so source pixel (1, 2) lands on (0, 0) and 2 x 1 pixels
// change.
TEST_F(BitmapTest, CopyToCopiesOnlyTheOverlapOfBothBitmaps) {
  constexpr QRgb kOld = 0xFF010203u;
  struct Case {
    const char* what;
    QRect source;
    QPoint at;
    QRect changed;   // in the destination
    QPoint origin;   // source pixel that lands on changed.topLeft()
  };
  const std::vector<Case> cases = {
      {"inside", QRect(1, 1, 3, 2), QPoint(2, 3), QRect(2, 3, 3, 2), QPoint(1, 1)},
      {"source past its right and bottom", QRect(4, 3, 5, 5), QPoint(0, 0), QRect(0, 0, 2, 2),
       QPoint(4, 3)},
      {"source before its left", QRect(-2, 0, 4, 1), QPoint(0, 0), QRect(2, 0, 2, 1),
       QPoint(0, 0)},
      {"destination past its edge", QRect(0, 0, 4, 4), QPoint(6, 5), QRect(6, 5, 2, 1),
       QPoint(0, 0)},
      {"destination point negative", QRect(0, 0, 3, 3), QPoint(-1, -2), QRect(0, 0, 2, 1),
       QPoint(1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bitmap source(Numbered(6, 5));
    Bitmap destination(Filled(8, 6, kOld));
    source.CopyTo(destination, c.at, c.source);
    // The copy must not leave the destination with a pixel copy that could later be written over
    // its image.
    EXPECT_FALSE(destination.HasPixelCopy());
    const QImage& out = destination.Image();
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) {
        const QPoint p(x, y);
        // In the "destination past its edge" case the pixel (7, 5) lies one column right of the
        // changed area's corner (6, 5), so source pixel (1, 0) is expected there. Everything
        // outside the area keeps the old colour.
        const QRgb expected =
            c.changed.contains(p)
                ? qRgb(c.origin.x() + x - c.changed.x(), c.origin.y() + y - c.changed.y(), 7)
                : kOld;
        ASSERT_EQ(out.pixel(p), expected) << x << "," << y;
      }
    }
  }
}

// The expected values fit d + ((s - d) * m >> 8), where m is 255 at full coverage and opacity and
// 1 at none. 255 over 0 gives 255 * 255 >> 8 = 254, and 0 over 100 without coverage gives 100 +
// (-100 >> 8) = 99.
TEST_F(BitmapTest, AlphaBlendFollowsTheCoverageRule) {
  struct Case {
    int s, d, coverage, opacity, expected;
  };
  const std::vector<Case> cases = {
      {255, 0, 255, 255, 254},   // full coverage keeps 1/256 of the old value
      {0, 255, 255, 255, 0},
      {200, 100, 128, 255, 150},
      {200, 100, 255, 128, 150},
      {200, 100, 0, 255, 100},   // no coverage: m = 1
      {0, 100, 0, 255, 99},      // the arithmetic shift rounds down
      {10, 10, 255, 255, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << " over " << c.d << " a " << c.coverage << " A "
                                    << c.opacity);
    const Bitmap source(Filled(1, 1, qRgb(c.s, c.s / 2, 0)));
    // The coverage is put in the blue byte alone, so a blend reading red or green would see 0 and
    // miss the expected values.
    const Bitmap alpha(Filled(1, 1, qRgb(0, 0, c.coverage)));
    // The fourth byte of the destination survives.
    Bitmap destination(Filled(1, 1, qRgba(c.d, c.d, 0, 0x80), QImage::Format_ARGB32));
    source.AlphaBlendTo(destination, QPoint(0, 0), QRect(0, 0, 1, 1), alpha, QPoint(0, 0),
                        c.opacity);
    const QRgb out = destination.Image().pixel(0, 0);
    EXPECT_EQ(qRed(out), c.expected);
    EXPECT_EQ(qAlpha(out), 0x80);
    EXPECT_FALSE(destination.HasPixelCopy());
    // The source and the alpha bitmap keep the pixel copies made for the blend although they are
    // const, while the destination has written its own back and dropped it.
    EXPECT_TRUE(source.HasPixelCopy());
    EXPECT_TRUE(alpha.HasPixelCopy());
  }
}

// The offset moves the picture inside a fixed area, and columns pushed out of that area are lost
// instead of drawn beside it.
TEST_F(BitmapTest, AlphaBlendOffsetShiftsThePictureWithinTheArea) {
  constexpr QRgb kOld = 0xFF000000u;
  struct Case {
    const char* what;
    QPoint offset;
    // Destination column (area-relative) of source column 0, and the area
    // columns that receive a picture column.
    int firstColumn, lastColumn, shift;
  };
  // Area: 10 x 1 at destination (1, 0); source row 0, columns 0..9.
  const std::vector<Case> cases = {
      {"no offset", QPoint(0, 0), 0, 9, 0},
      {"two right", QPoint(2, 0), 2, 9, 2},
      {"three left", QPoint(-3, 0), 0, 6, -3},
      {"one down: nothing stays in a one-row area", QPoint(0, 1), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Source column j is red 10 + 20 j.
    QImage picture(10, 1, QImage::Format_RGB32);
    for (int j = 0; j < 10; ++j) picture.setPixel(j, 0, qRgb(10 + 20 * j, 0, 0));
    const Bitmap source(picture);
    const Bitmap alpha(Filled(10, 1, qRgb(0, 0, 255)));
    Bitmap destination(Filled(12, 2, kOld));
    source.AlphaBlendTo(destination, QPoint(1, 0), QRect(0, 0, 10, 1), alpha, c.offset, 255);
    for (int x = 0; x < 12; ++x) {
      const int column = x - 1;
      const bool receives = column >= c.firstColumn && column <= c.lastColumn;
      // The ground is black, so the blend reduces to s * 255 >> 8. Three left, area column 0 shows
      // source column 3 with red 70, which gives 17850 >> 8 = 69.
      const int red = receives ? (10 + 20 * (column - c.shift)) * 255 >> 8 : 0;
      EXPECT_EQ(qRed(destination.Image().pixel(x, 0)), red) << "column " << x;
      // The second row lies below the one-row area, so a picture moved one down must not spill
      // into it.
      EXPECT_EQ(destination.Image().pixel(x, 1), kOld) << "column " << x;
    }
  }
}

// All four operations are aimed at the same 60 x 20 area, inside a larger target with a margin on
// each side. Without a name the area must be pure picture; with one, some pixels inside may change
// but none outside.
TEST_F(BitmapTest, EveryDrawingOperationWritesTheCaptionInsideItsArea) {
  constexpr QRgb kGround = 0xFF808080u;
  constexpr QRgb kPicture = 0xFFFFFFFFu;
  using Draw = std::function<void(const Bitmap&, QPainter&)>;
  const QPoint at(4, 3);
  const QRect area(at, QSize(60, 20));
  struct Case {
    const char* what;
    Draw draw;
  };
  const std::vector<Case> cases = {
      {"Draw", [&](const Bitmap& b, QPainter& p) { b.Draw(p, at); }},
      {"DrawFrom", [&](const Bitmap& b, QPainter& p) { b.DrawFrom(p, area); }},
      {"StretchDraw", [&](const Bitmap& b, QPainter& p) { b.StretchDraw(p, area); }},
      {"DrawWithCaption", [&](const Bitmap& b, QPainter& p) { b.DrawWithCaption(p, at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap plain(Filled(60, 20, kPicture));
    QImage withoutCaption = Filled(80, 30, kGround);
    {
      // The inner scope ends the painter before the image is read.
      QPainter painter(&withoutCaption);
      c.draw(plain, painter);
    }
    Bitmap captioned(Filled(60, 20, kPicture));
    captioned.SetName(QStringLiteral("Wide"));
    QImage withCaption = Filled(80, 30, kGround);
    {
      QPainter painter(&withCaption);
      c.draw(captioned, painter);
    }
    // Glyph shapes depend on the font, so the test only asks that at least one pixel inside the
    // area differs.
    int inside = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 80; ++x) {
        const QPoint p(x, y);
        const QRgb expected = area.contains(p) ? kPicture : kGround;
        ASSERT_EQ(withoutCaption.pixel(p), expected) << x << "," << y;
        if (!area.contains(p)) {
          ASSERT_EQ(withCaption.pixel(p), kGround) << x << "," << y;
        } else if (withCaption.pixel(p) != kPicture) {
          ++inside;
        }
      }
    }
    EXPECT_GT(inside, 0) << "no caption drawn";
  }
}

// The picture covers columns 1 to 3 of the target. Its magenta middle falls on column 2, where the
// ground has to show through.
TEST_F(BitmapTest, DrawWithCaptionLeavesMagentaTransparent) {
  QImage picture = Filled(3, 1, qRgb(0, 0, 200));
  picture.setPixel(1, 0, kMagenta);
  const Bitmap bitmap(picture);
  QImage target = Filled(5, 1, qRgb(9, 9, 9));
  {
    QPainter painter(&target);
    bitmap.DrawWithCaption(painter, QPoint(1, 0));
  }
  EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 200));
  EXPECT_EQ(target.pixel(2, 0), qRgb(9, 9, 9));
  EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 200));
  EXPECT_EQ(target.pixel(4, 0), qRgb(9, 9, 9));
}

TEST_F(BitmapTest, StretchDrawRepeatsPixelsWithoutSmoothing) {
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 0, 255));
  const Bitmap bitmap(picture);
  QImage target = Filled(4, 2, qRgb(0, 0, 0));
  {
    QPainter painter(&target);
    // Smoothing is switched on beforehand to show that StretchDraw gives hard edges even when the
    // caller's painter asks for blending. Each source pixel becomes a 2 x 2 block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    bitmap.StretchDraw(painter, QRect(0, 0, 4, 2));
  }
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.pixel(x, y), x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
  }
}

TEST_F(BitmapTest, PictureFileGivesColourAndAlphaAsGrey) {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(10, 20, 30, 255));
  picture.setPixel(1, 0, qRgba(40, 50, 60, 100));
  ASSERT_TRUE(QDir().mkpath(app_.ProgramFolder() + "data/pics"));
  ASSERT_TRUE(picture.save(app_.ProgramFolder() + "data/pics/p.png", "PNG"));
  SuperFileMgr files;
  SuperFileMgr* previous = SetSuperFileMgr(&files);

  std::unique_ptr<Bitmap> alpha;
  // The path uses backslashes and is relative to the program folder, while the file was saved with
  // forward slashes; the bitmap has to find it all the same.
  const Bitmap bitmap(QStringLiteral("data\\pics\\p.png"), &alpha);
  ASSERT_EQ(bitmap.Size(), QSize(2, 1));
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(10, 20, 30));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->Image().pixel(0, 0), qRgb(255, 255, 255));
  // The file's alpha becomes a grey level in a second bitmap, so alpha 100 reads as (100, 100,
  // 100).
  EXPECT_EQ(alpha->Image().pixel(1, 0), qRgb(100, 100, 100));

  // The pointer starts out filled, so the null below proves that a failed load clears it.
  std::unique_ptr<Bitmap> noAlpha = std::make_unique<Bitmap>(1, 1);
  const Bitmap missing(QStringLiteral("data\\pics\\none.png"), &noAlpha);
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(noAlpha, nullptr);
  SetSuperFileMgr(previous);
}

}  // namespace
