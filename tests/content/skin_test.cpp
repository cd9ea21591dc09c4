// The skin of the owner-drawn controls, the inline icon strip, the cursors
// and the program icons: every picture is made at the size its reader
// expects, with the layout (states, slots, coverage, hot spots) that the
// drawing code relies on.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "content/contentgen.h"

namespace {

// Makes the whole skin once into a temporary folder, then reads the files back and checks them
// pixel by pixel. The suite set-up runs GenerateSkin and keeps the folder, the failure list and
// the list of written files in statics that the tests only read, so the tests can run in any
// order. Pictures are found by resource id through the same path functions for every test. The
// last test generates a second time into a folder of its own and compares the two sets of bytes.
const QRgb kMagenta = qRgb(255, 0, 255);

class SkinContentTest : public testing::Test {
 protected:
  // The writer is a local, so its failure and file lists are copied into statics before it goes.
  // If the folder can't be made, the fatal assertion returns here and nothing is generated.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder_->isValid());
    ContentWriter out(folder_->path());
    GenerateSkin(out);
    failures_ = out.Failures();
    written_ = out.Written();
  }
  // Destroying the QTemporaryDir also deletes the generated files, so this has to wait until the
  // last test has read them.
  static void TearDownTestSuite() { folder_.reset(); }

  static QString PathOf(const QString& relative) { return folder_->path() + u'/' + relative; }
  // QImage reports a missing or unreadable file as a null image, not as an error, so a test that
  // goes on to read pixels needs a check of its own first.
  static QImage Bitmap(int id) { return QImage(PathOf(BitmapResourcePath(id))); }

  static std::unique_ptr<QTemporaryDir> folder_;
  static QStringList failures_;
  static QStringList written_;
};

std::unique_ptr<QTemporaryDir> SkinContentTest::folder_;
QStringList SkinContentTest::failures_;
QStringList SkinContentTest::written_;

TEST_F(SkinContentTest, EveryBitmapIsMadeAtItsSize) {
  EXPECT_TRUE(failures_.isEmpty()) << failures_.join(u',').toStdString();
  struct Size {
    int id;
    int width;
    int height;
  };
  const Size sizes[] = {
      {2076, 1, 3},
      {2077, 5, 5},
      {2074, 3, 1},
      {2072, 5, 5},
      {2071, 1, 3},
      {2073, 5, 5},
      {2075, 3, 1},
      {2078, 5, 5},
      {2023, 123, 28},
      {2068, 122, 137},
      {2070, 86, 86},
      {2039, 122, 122},
      {2003, 7, 105},
      {2004, 7, 90},
      {2210, 21, 120},
      {2211, 21, 120},
      {8343, 21, 120},
      {2202, 2840, 20},
      {2203, 2840, 20},
      {2230, 48, 48},
      {2231, 48, 48},
      {2054, 1, 13},
      {8349, 8, 25},
      {8348, 8, 32},
      {8347, 41, 8},
      {2212, 10, 80},
      {2213, 10, 80},
      {8357, 16, 16},
      // The wizards' side pictures.
      {2049, 195, 363},
      {2030, 195, 363},
      {2245, 195, 363},
      {2053, 195, 363},
      {9189, 195, 363},
      {2124, 195, 363},
      {2051, 195, 363},
      {2052, 195, 363},
      {2097, 195, 363},
      {2249, 195, 363},
  };
  // A missing picture ends the test at once, while a wrong size is only recorded, so one run can
  // list several wrong sizes.
  for (const Size& size : sizes) {
    const QImage picture = Bitmap(size.id);
    ASSERT_FALSE(picture.isNull()) << size.id;
    EXPECT_EQ(picture.width(), size.width) << size.id;
    EXPECT_EQ(picture.height(), size.height) << size.id;
  }
  // The splash and the splitter pictures have no fixed size, only a shape.
  EXPECT_GT(Bitmap(2098).width(), Bitmap(2098).height());
  EXPECT_LE(Bitmap(8355).width(), Bitmap(8356).width());
}

TEST_F(SkinContentTest, FramePiecesHoldTheirExactShades) {
  struct Piece {
    int id;
    // Indexed as rows[y][x]. In piece 2077, for example, the pixel at x = 2, y = 1 must have the
    // shade 96.
    std::vector<std::vector<int>> rows;
  };
  const Piece pieces[] = {
      {2076, {{116}, {81}, {44}}},
      {2077,
       {{127, 125, 121, 118, 117},
        {125, 114, 96, 85, 81},
        {121, 96, 64, 47, 45},
        {118, 85, 47, 128, 128},
        {117, 81, 45, 128, 128}}},
      {2074, {{116, 81, 44}}},
      {2072,
       {{118, 88, 56, 128, 128},
        {123, 103, 86, 128, 128},
        {126, 119, 117, 133, 160},
        {127, 127, 129, 139, 151},
        {128, 128, 129, 131, 134}}},
      {2071, {{178}, {159}, {136}}},
      {2073,
       {{128, 128, 188, 162, 137},
        {128, 128, 193, 162, 136},
        {188, 193, 181, 154, 133},
        {162, 162, 154, 140, 130},
        {137, 136, 133, 130, 128}}},
      {2075, {{178, 159, 136}}},
      {2078,
       {{118, 123, 126, 127, 128},
        {88, 103, 119, 127, 128},
        {56, 86, 117, 129, 129},
        {128, 128, 133, 139, 131},
        {128, 128, 160, 151, 134}}},
  };
  for (const Piece& piece : pieces) {
    const QImage map = Bitmap(piece.id);
    // The size is asserted before the rows are indexed; a taller picture would otherwise read past
    // the end of the table. The width check inside the loop does the same for each row.
    ASSERT_EQ(map.height(), int(piece.rows.size())) << piece.id;
    for (int y = 0; y < map.height(); ++y) {
      ASSERT_EQ(map.width(), int(piece.rows[y].size())) << piece.id;
      for (int x = 0; x < map.width(); ++x)
        EXPECT_EQ(qGreen(map.pixel(x, y)), piece.rows[y][x]) << piece.id << " at " << x << "," << y;
    }
  }
}

TEST_F(SkinContentTest, OverlaysAreGreyShadeMapsNeutralWhereThePictureGoes) {
  struct Overlay {
    int id;
    // Bounds of the area the picture shows through. A left edge of -1 marks an overlay without
    // such an area.
    int pictureLeft, pictureTop, pictureRight, pictureBottom;
  };
  const Overlay overlays[] = {
      {2070, 5, 5, 81, 81}, {2068, 5, 5, 117, 117}, {2039, 5, 5, 117, 117}, {2023, -1, -1, -1, -1}};
  for (const Overlay& overlay : overlays) {
    const QImage map = Bitmap(overlay.id);
    bool darker = false, lighter = false;
    for (int y = 0; y < map.height(); ++y)
      for (int x = 0; x < map.width(); ++x) {
        const QRgb pixel = map.pixel(x, y);
        // Later checks read the green channel alone, which stands for the whole pixel only because
        // all three channels are equal.
        ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qBlue(pixel) == qGreen(pixel)) << overlay.id;
        darker |= qGreen(pixel) < 128;
        lighter |= qGreen(pixel) > 128;
      }
    EXPECT_TRUE(darker && lighter) << overlay.id << ": a frame has light and shadow";
    if (overlay.pictureLeft < 0) continue;
    // For overlay 2068 this gives (5 + 117) / 2 = 61 both ways. That picture is 122 by 137, so the
    // sampled point is the centre of the square window and not of the whole bitmap.
    const int cx = (overlay.pictureLeft + overlay.pictureRight) / 2;
    const int cy = (overlay.pictureTop + overlay.pictureBottom) / 2;
    EXPECT_EQ(qGreen(map.pixel(cx, cy)), 128) << overlay.id;
  }
}

TEST_F(SkinContentTest, FaceStripsStackFiveStatesWithMagentaWhereTransparent) {
  struct Strip {
    int id;
    // One fifth of the bitmap's height: strip 2003 has 5 states of 21 rows, 105 in all.
    int stateHeight;
    bool roundTop;           // upper corners magenta in every drawn state
    bool roundBottom;        // lower corners magenta in every drawn state
    std::vector<int> empty;  // states that are entirely magenta
  };
  const Strip strips[] = {
      {2003, 21, true, true, {}},  {2004, 18, true, true, {}},         {2210, 24, false, true, {}},
      {2211, 24, true, false, {}}, {8343, 24, true, false, {0, 3, 4}},
  };
  for (const Strip& strip : strips) {
    const QImage image = Bitmap(strip.id);
    ASSERT_EQ(image.height(), strip.stateHeight * 5) << strip.id;
    const int w = image.width();
    for (int state = 0; state < 5; ++state) {
      // Both rows belong to the state. State 2 of strip 2003 covers rows 42 to 62.
      const int top = state * strip.stateHeight, bottom = top + strip.stateHeight - 1;
      const bool empty =
          std::find(strip.empty.begin(), strip.empty.end(), state) != strip.empty.end();
      int magenta = 0;
      for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < w; ++x) magenta += image.pixel(x, y) == kMagenta;
      // An empty state must be magenta in all its pixels. The checks below expect a drawn face, so
      // they are skipped for it.
      if (empty) {
        EXPECT_EQ(magenta, w * strip.stateHeight) << strip.id << " state " << state;
        continue;
      }
      // Guards against a state that was left blank, which would still pass the round-corner
      // checks.
      EXPECT_NE(image.pixel(w / 2, (top + bottom) / 2), kMagenta) << strip.id << " " << state;
      for (int x : {0, w - 1}) {
        // Comparing with the flag tests both directions: a round corner must be magenta and a
        // square one must not be.
        EXPECT_EQ(image.pixel(x, top) == kMagenta, strip.roundTop) << strip.id << " " << state;
        EXPECT_EQ(image.pixel(x, bottom) == kMagenta, strip.roundBottom)
            << strip.id << " " << state;
      }
    }
  }
  // The states look different: pressed, hot and disabled are not the
  // normal face again.
  for (int id : {2003, 2004, 2210, 2211}) {
    const QImage image = Bitmap(id);
    // Samples the middle column at the middle row of each state. In strip 2003 that is x = 3 with
    // row 10 for the normal face, against rows 31, 52 and 94 for states 1, 2 and 4. Strip 8343 is
    // not in the list because its states 0 and 4 are both solid magenta and would compare equal.
    const int f = image.height() / 5, x = image.width() / 2;
    for (int state : {1, 2, 4})
      EXPECT_NE(image.pixel(x, f / 2), image.pixel(x, state * f + f / 2)) << id << " " << state;
  }
}

// The inline icons: width, height and where each starts relative to its
// 40-pixel slot.
struct InlineBox {
  int width;
  int height;
  int offset;
};

// Valid for indexes 0 to 69 only; the table is read without a range check. Its entries have to
// follow the order of the icons in the strip.
InlineBox BoxOf(int index) {
  static const int widths[70] = {20, 20, 18, 16, 20, 20, 20, 20, 20, 29, 29, 3,  35, 30,
                                 40, 23, 11, 40, 31, 30, 17, 16, 11, 8,  16, 16, 16, 16,
                                 19, 19, 16, 16, 16, 16, 23, 23, 18, 18, 17, 17, 29, 29,
                                 19, 19, 16, 16, 15, 15, 27, 27, 20, 20, 20, 20, 12, 12,
                                 11, 11, 11, 11, 29, 29, 40, 20, 20, 27, 27, 20, 20, 20};
  // These four are 11 by 11 pixels and lie against the top of the strip; the others use its full
  // height of 20.
  const bool small = index >= 56 && index <= 59;
  return {widths[index], small ? 11 : 20, (index == 9 || index == 10) ? -10 : 0};
}

TEST_F(SkinContentTest, InlineIconsStayInsideTheirOwnBoxes) {
  const QImage colour = Bitmap(2202);
  const QImage alpha = Bitmap(2203);
  ASSERT_EQ(alpha.size(), colour.size());
  // Which icon (if any) may cover each pixel of the strip.
  std::vector<int> owner(size_t(alpha.width() * alpha.height()), -1);
  // Claims each icon's box in the owner map and counts the covered pixels inside it. Icon 9 starts
  // at 9 * 40 - 10 = 350 and is 29 wide, so it claims columns 350 to 378.
  for (int index = 0; index < 70; ++index) {
    const InlineBox box = BoxOf(index);
    const int left = index * 40 + box.offset;
    int covered = 0;
    for (int y = 0; y < box.height; ++y)
      for (int x = left; x < left + box.width; ++x) {
        // A pixel claimed twice means the width table lets one icon's box run into the next, and
        // drawing one would show part of the other.
        ASSERT_EQ(owner[size_t(y * alpha.width() + x)], -1) << "boxes " << index << " overlap";
        owner[size_t(y * alpha.width() + x)] = index;
        covered += qBlue(alpha.pixel(x, y)) > 0;
      }
    EXPECT_GT(covered, 0) << "icon " << index << " is drawn";
  }
  // The strip is 2840 pixels wide, which is 71 slots, while only 70 boxes are claimed. The last
  // slot therefore has to be without coverage as well.
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x) {
      const QRgb pixel = alpha.pixel(x, y);
      ASSERT_TRUE(qRed(pixel) == qBlue(pixel) && qGreen(pixel) == qBlue(pixel)) << x << "," << y;
      if (owner[size_t(y * alpha.width() + x)] < 0) {
        ASSERT_EQ(qBlue(pixel), 0) << "coverage outside every icon at " << x << "," << y;
      }
    }
  // The two mouse icons reach back before their slots.
  for (int index : {9, 10}) {
    int before = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = index * 40 - 10; x < index * 40; ++x) before += qBlue(alpha.pixel(x, y)) > 0;
    EXPECT_GT(before, 0) << index;
  }
}

TEST_F(SkinContentTest, DisabledInlineIconsAreGreyVersionsOfTheirEnabledOnes) {
  const QImage colour = Bitmap(2202);
  const QImage alpha = Bitmap(2203);
  // Each pair is an enabled icon followed by its disabled twin. None of them has a shifted box, so
  // the loops below can leave out the offset.
  const int pairs[][2] = {{24, 25}, {26, 27}, {28, 29}, {30, 31}, {32, 33}, {34, 35}, {36, 37},
                          {38, 39}, {40, 41}, {42, 43}, {44, 45}, {46, 47}, {48, 49}, {50, 51},
                          {52, 53}, {54, 55}, {60, 61}, {63, 64}, {65, 66}};
  for (const auto& pair : pairs) {
    const InlineBox box = BoxOf(pair[0]);
    bool enabledHasColour = false;
    for (int y = 0; y < box.height; ++y)
      for (int x = 0; x < box.width; ++x) {
        const QRgb on = colour.pixel(pair[0] * 40 + x, y);
        const QRgb off = colour.pixel(pair[1] * 40 + x, y);
        const int onCover = qBlue(alpha.pixel(pair[0] * 40 + x, y));
        const int offCover = qBlue(alpha.pixel(pair[1] * 40 + x, y));
        // Only covered against uncovered is compared; the strength of the coverage may differ
        // between the two.
        EXPECT_EQ(onCover > 0, offCover > 0) << pair[1] << " has the shape of " << pair[0];
        // The colour of an uncovered pixel is never seen, so it is not held to be grey.
        if (offCover > 0) {
          ASSERT_TRUE(qRed(off) == qGreen(off) && qGreen(off) == qBlue(off)) << pair[1];
        }
        if (onCover > 0 && (qRed(on) != qGreen(on) || qGreen(on) != qBlue(on)))
          enabledHasColour = true;
      }
    // Icon 44 may be grey even when enabled; every other enabled icon needs at least one coloured
    // pixel.
    EXPECT_TRUE(enabledHasColour || pair[0] == 44) << pair[0];
  }
}

TEST_F(SkinContentTest, CursorsCarryTheirHotSpotsInsideThePicture) {
  for (int id : {3174, 3391, 3392, 3393, 3394, 3395, 3396, 3397, 3398, 3400}) {
    const QImage cursor(PathOf(CursorResourcePath(id)));
    ASSERT_FALSE(cursor.isNull()) << id;
    EXPECT_EQ(cursor.size(), QSize(32, 32)) << id;
    EXPECT_TRUE(cursor.hasAlphaChannel()) << id;
    bool okX = false, okY = false;
    const int x = cursor.text(QStringLiteral("HotSpotX")).toInt(&okX);
    const int y = cursor.text(QStringLiteral("HotSpotY")).toInt(&okY);
    // A missing or non-numeric text entry converts to 0, which would look like a valid hot spot,
    // so the conversion flags are checked before the values are used.
    ASSERT_TRUE(okX && okY) << id;
    EXPECT_TRUE(x >= 0 && x < 32 && y >= 0 && y < 32) << id;
    // Something is drawn near the hot spot, and the corners stay clear.
    int near = 0;
    // Counts drawn pixels in a 7 by 7 window, clipped to the picture. For a hot spot at (0, 0)
    // only 16 pixels remain.
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < 32 && py < 32) near += qAlpha(cursor.pixel(px, py)) > 0;
      }
    EXPECT_GT(near, 0) << id;
    EXPECT_EQ(qAlpha(cursor.pixel(31, 0)), 0) << id;
  }
  // The composite cursor base: an arrow in the top-left corner only.
  const QImage alpha = Bitmap(2231);
  EXPECT_GT(qBlue(alpha.pixel(3, 5)), 128);
  // Walks the lower right quarter of the 48 by 48 coverage map, which must be empty.
  for (int y = 24; y < 48; ++y)
    for (int x = 24; x < 48; ++x) ASSERT_EQ(qBlue(alpha.pixel(x, y)), 0) << x << "," << y;
}

TEST_F(SkinContentTest, ProgramIconsAtEverySize) {
  for (const char* name : {"hortane-pro", "hortane-photo", "dantrel"})
    for (int size : {16, 32, 48, 64, 128, 256}) {
      const QString path =
          QStringLiteral("res/program/%1-%2.png").arg(QLatin1String(name)).arg(size);
      const QImage icon(PathOf(path));
      ASSERT_FALSE(icon.isNull()) << path.toStdString();
      EXPECT_EQ(icon.size(), QSize(size, size)) << path.toStdString();
      EXPECT_TRUE(icon.hasAlphaChannel()) << path.toStdString();
      // The corner must be fully clear and the centre fully opaque, so an icon that is blank or
      // fills its whole square fails.
      EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "rounded corner of " << path.toStdString();
      EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << path.toStdString();
    }
}

TEST_F(SkinContentTest, TwoRunsWriteTheSameBytes) {
  QTemporaryDir again;
  ASSERT_TRUE(again.isValid());
  ContentWriter out(again.path());
  GenerateSkin(out);
  // List equality includes the order, so the files must also be written in the same sequence.
  ASSERT_EQ(out.Written(), written_);
  for (const QString& relative : written_) {
    // The two PathOf calls differ: the fixture's points into the first folder, the writer's into
    // the second.
    QFile first(PathOf(relative)), second(out.PathOf(relative));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's path and not the contents
    // of both files.
    EXPECT_TRUE(first.readAll() == second.readAll()) << relative.toStdString();
  }
}

}  // namespace
