#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include "content/contentgen.h"
#include "render/picturefile.h"

namespace {

// The interface pictures the programs read from data/ui, with the size
// their readers rely on and whether the reader needs an alpha channel.
struct UiPicture {
  const char* name;
  int width;
  int height;
  bool alpha;
};

const UiPicture kPictures[] = {
    {"CtrlPoint.tga", 16, 16, true},
    {"grayctrlpoint.tga", 16, 16, true},
    {"SelCtrlPoint.tga", 16, 16, true},
    {"lockedctrlpoint.tga", 16, 16, true},
    {"sellockedctrlpoint.tga", 16, 16, true},
    {"FirstCtrlPoint.tga", 16, 16, true},
    {"tanpoint.tga", 16, 16, true},
    {"SelTri.tga", 32, 32, true},
    {"scalehandle.tga", 32, 32, true},
    // The handles are drawn at half this picture's height: 16 pixels, the
    // size of their 8-pixel hit radius.
    {"rotatehandle.tga", 32, 32, true},
    {"rotate_tool.tga", 64, 64, true},
    {"linetype_solid.tga", 32, 32, true},
    {"linetype_dot.tga", 32, 32, true},
    {"linetype_dash.tga", 32, 32, true},
    {"linetype_dotdash.tga", 32, 64, true},
    {"linetype_dotdotdash.tga", 32, 64, true},
    {"selline.bmp", 8, 16, false},
    {"litline.bmp", 8, 16, false},
    {"selline_sw.bmp", 8, 16, false},
    {"litline_sw.bmp", 8, 16, false},
    {"snaps.tga", 128, 64, true},
    {"navwheel.tga", 512, 512, true},
    {"navwheel_mask.tga", 64, 64, false},
    {"compass2.tga", 256, 256, true},
    {"lwcam_arrow.tga", 32, 32, true},
    {"lwcam_arrow_stop.tga", 32, 32, true},
    {"lwcam_cut.tga", 32, 32, true},
    {"lw_help.tga", 512, 512, true},
    {"lw_help_panorama.tga", 512, 256, true},
    // Centred by its width at the top of the view: no transparent margin.
    {"lw_f1help.tga", 256, 32, true},
    {"plantmass_blend.tga", 256, 256, true},
    {"corona_garden_point.bmp", 64, 64, false},
};

class UiContentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ContentWriter out(dir_.path());
    GenerateUi(out);
    failures_ = out.Failures();
    written_ = out.Written();
  }

  QByteArray Bytes(const QString& name) const {
    QFile file(dir_.path() + QStringLiteral("/ui/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Decodes a picture the way the programs do: our TGA reader for .tga,
  // the picture loader otherwise. ARGB32, or null.
  QImage Load(const QString& name) const {
    const QByteArray bytes = Bytes(name);
    QImage picture;
    if (name.endsWith(QLatin1String(".tga"))) {
      if (!ReadTga(bytes, picture)) return QImage();
    } else {
      picture = QImage::fromData(bytes);
    }
    return picture.convertToFormat(QImage::Format_ARGB32);
  }

  QTemporaryDir dir_;
  QStringList failures_;
  QStringList written_;
};

TEST_F(UiContentTest, EveryPictureDecodesWithItsSizeAndAlpha) {
  EXPECT_TRUE(failures_.isEmpty()) << failures_.join(u',').toStdString();
  for (const UiPicture& row : kPictures) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromLatin1(row.name);
    EXPECT_TRUE(written_.contains(QStringLiteral("ui/") + name));
    const QByteArray bytes = Bytes(name);
    ASSERT_FALSE(bytes.isEmpty());
    const QImage picture = Load(name);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), row.width);
    EXPECT_EQ(picture.height(), row.height);
    // Some devices take only power-of-two textures, and these are not padded.
    EXPECT_EQ(picture.width() & (picture.width() - 1), 0);
    EXPECT_EQ(picture.height() & (picture.height() - 1), 0);
    if (name.endsWith(QLatin1String(".tga"))) {
      // Byte 16 of the header is the texel depth: 32 with alpha, 24 without.
      EXPECT_EQ(static_cast<uint8_t>(bytes.at(16)), row.alpha ? 32 : 24);
    }
    if (row.alpha && name != QLatin1String("linetype_solid.tga")) {
      // The alpha carries the picture's shape: some texels show, some are
      // see-through.
      bool seen = false, seeThrough = false;
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          const int a = qAlpha(picture.pixel(x, y));
          seen |= a >= 128;
          seeThrough |= a < 255;
        }
      }
      EXPECT_TRUE(seen);
      EXPECT_TRUE(seeThrough);
    }
  }
}

TEST_F(UiContentTest, MarkersShowInTheMiddleAndNotInTheCorners) {
  for (const char* name :
       {"CtrlPoint.tga", "grayctrlpoint.tga", "SelCtrlPoint.tga", "lockedctrlpoint.tga",
        "sellockedctrlpoint.tga", "FirstCtrlPoint.tga", "tanpoint.tga"}) {
    SCOPED_TRACE(name);
    const QImage picture = Load(QString::fromLatin1(name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(qAlpha(picture.pixel(8, 8)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(15, 15)), 0);
  }
  // The states differ from each other.
  EXPECT_NE(Load(QStringLiteral("CtrlPoint.tga")), Load(QStringLiteral("SelCtrlPoint.tga")));
  EXPECT_NE(Load(QStringLiteral("CtrlPoint.tga")), Load(QStringLiteral("lockedctrlpoint.tga")));
  EXPECT_NE(Load(QStringLiteral("CtrlPoint.tga")), Load(QStringLiteral("grayctrlpoint.tga")));
}

// The lines are drawn with an alpha test: their patterns are white and cut
// sharply (every texel fully shown or fully hidden), and each kind has its
// own share of shown rows down the pattern.
TEST_F(UiContentTest, LineTypesAreSharpWhitePatternsAlongTheRows) {
  struct Case {
    const char* name;
    int shownRows;
  } cases[] = {{"linetype_solid.tga", 32},
               {"linetype_dot.tga", 16},
               {"linetype_dash.tga", 22},
               {"linetype_dotdash.tga", 42},
               {"linetype_dotdotdash.tga", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = Load(QString::fromLatin1(c.name));
    ASSERT_FALSE(picture.isNull());
    int shown = 0;
    for (int y = 0; y < picture.height(); ++y) {
      const QRgb first = picture.pixel(0, y);
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb texel = picture.pixel(x, y);
        EXPECT_EQ(texel, first) << "row " << y << " is not the same across the line";
        EXPECT_TRUE(qAlpha(texel) == 0 || qAlpha(texel) == 255);
        if (qAlpha(texel) == 255) {
          EXPECT_EQ(texel, 0xFFFFFFFFu);
        }
      }
      if (qAlpha(first) == 255) ++shown;
    }
    EXPECT_EQ(shown, c.shownRows);
  }
}

TEST_F(UiContentTest, OutlinePatternsAlternateAlongTheRows) {
  for (const char* name : {"selline.bmp", "litline.bmp", "selline_sw.bmp", "litline_sw.bmp"}) {
    SCOPED_TRACE(name);
    const QImage picture = Load(QString::fromLatin1(name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(0, 0), picture.pixel(7, 0));
    EXPECT_NE(picture.pixel(0, 0), picture.pixel(0, 15));
  }
}

// Each snap kind's tip is cut out of the picture by its rectangle (right
// and bottom exclusive): the tip fills its rectangle and nothing shows
// outside the rectangles.
TEST_F(UiContentTest, SnapTipsFillTheirRectangles) {
  const QRect rects[] = {
      QRect(QPoint(0, 0), QPoint(44, 19)),    QRect(QPoint(48, 0), QPoint(88, 19)),
      QRect(QPoint(62, 23), QPoint(106, 42)), QRect(QPoint(0, 23), QPoint(58, 42)),
      QRect(QPoint(0, 44), QPoint(81, 63)),   QRect(QPoint(82, 44), QPoint(126, 63))};
  const QImage picture = Load(QStringLiteral("snaps.tga"));
  ASSERT_FALSE(picture.isNull());
  for (const QRect& r : rects) {
    SCOPED_TRACE(r.left());
    EXPECT_EQ(qAlpha(picture.pixel(r.center())), 255);
    EXPECT_EQ(qAlpha(picture.pixel(r.left() + 1, r.center().y())), 255);
    EXPECT_EQ(qAlpha(picture.pixel(r.right() - 1, r.center().y())), 255);
    // The middle row holds the word: more than one colour.
    QSet<QRgb> colours;
    for (int x = r.left() + 2; x < r.right() - 1; ++x)
      colours.insert(picture.pixel(x, r.center().y()));
    EXPECT_GT(colours.size(), 1);
  }
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      bool inside = false;
      for (const QRect& r : rects) inside |= r.contains(x, y);
      if (!inside) {
        EXPECT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
      }
    }
  }
}

// The wheel's hit test reads the mask's low byte and accepts values within
// 15 of 128 (pan), 32 (orbit), 96 (elevation) and 64 (dolly). The mask must
// hold only those values or 0, each sector in its place, and the wheel's
// picture must show where the mask names a sector.
TEST_F(UiContentTest, NavWheelMaskNamesFourSectorsWhereTheWheelShows) {
  const QImage mask = Load(QStringLiteral("navwheel_mask.tga"));
  const QImage wheel = Load(QStringLiteral("navwheel.tga"));
  ASSERT_FALSE(mask.isNull());
  ASSERT_FALSE(wheel.isNull());
  QSet<int> values;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int v = mask.pixel(x, y) & 0xFF;
      values.insert(v);
      if (v == 0) continue;
      // Every screen pixel of the texel shows a drawn sector.
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(qAlpha(wheel.pixel(2 * x + k % 2, 2 * y + k / 2)), 128) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(values, (QSet<int>{0, 32, 64, 96, 128}));
  // The sectors: left pan, top orbit, right elevation, bottom dolly; the
  // hub and the corners name none.
  EXPECT_EQ(mask.pixel(5, 32) & 0xFF, 128u);
  EXPECT_EQ(mask.pixel(32, 5) & 0xFF, 32u);
  EXPECT_EQ(mask.pixel(58, 32) & 0xFF, 96u);
  EXPECT_EQ(mask.pixel(32, 58) & 0xFF, 64u);
  EXPECT_EQ(mask.pixel(32, 32) & 0xFF, 0u);
  EXPECT_EQ(mask.pixel(0, 0) & 0xFF, 0u);
  // Nine cells of 128 x 128: states 0-8 are drawn, the rest is empty; the
  // hover and active cells differ from the idle one.
  auto cell = [&](int state) { return wheel.copy((state % 4) * 128, (state / 4) * 128, 128, 128); };
  for (int state = 0; state <= 8; ++state) {
    SCOPED_TRACE(state);
    EXPECT_GE(qAlpha(cell(state).pixel(64, 64)), 128);
    if (state > 0) {
      EXPECT_NE(cell(state), cell(0));
    }
  }
  // Hovering or pressing a sector lights that sector: states 1-4 and 5-8
  // are pan, orbit, elevation, dolly.
  const QPoint inSector[] = {{5, 32}, {32, 5}, {58, 32}, {32, 58}};
  for (int s = 0; s < 4; ++s) {
    const QPoint at = inSector[s] * 2;
    EXPECT_NE(cell(1 + s).pixel(at), cell(0).pixel(at)) << "hover " << s;
    EXPECT_NE(cell(5 + s).pixel(at), cell(0).pixel(at)) << "active " << s;
    EXPECT_EQ(cell(1 + s).pixel(inSector[(s + 1) % 4] * 2),
              cell(0).pixel(inSector[(s + 1) % 4] * 2));
  }
  EXPECT_EQ(qAlpha(wheel.pixel(128 + 64, 256 + 64)), 0);
  EXPECT_NE(cell(1), cell(5));
}

TEST_F(UiContentTest, TwoRunsWriteTheSameBytes) {
  QTemporaryDir second;
  ASSERT_TRUE(second.isValid());
  ContentWriter out(second.path());
  GenerateUi(out);
  for (const UiPicture& row : kPictures) {
    SCOPED_TRACE(row.name);
    QFile file(second.path() + QStringLiteral("/ui/") + QString::fromLatin1(row.name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Bytes(QString::fromLatin1(row.name)));
  }
}

}  // namespace
