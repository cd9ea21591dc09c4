/*
 * Generates the toolbar bitmaps once into a temporary folder, then checks the files pixel by pixel
 * in every test. Pictures are found by numeric id through a table that gives their expected size
 * and, where there is one, the partner picture holding their coverage. The icon strip is also
 * checked against the SVG drawings in the resources, tied together by the index that starts each
 * file name. The tests only read the shared folder and result lists, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "content/contentgen.h"

namespace {

constexpr int kIconCount = 137;
// Twice kCellWidth: the normal icon fills the left half of a slot and the disabled one the right
// half. Icon 3 has its normal cell in columns 192 to 223 and its disabled cell in 224 to 255.
constexpr int kSlot = 64;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 30;
const QRgb kSkinBackground = qRgb(220, 222, 229);

// The bar pictures as the bars read them: a colour picture and the picture
// whose blue channel is its coverage, or a plain background (no coverage).
struct BarPicture {
  const char* what;
  int colourId;
  int coverageId;  // 0 when the picture has none
  int width;
  // Also selects rows for the button frame test: a height of 240 or 144 marks a picture of four
  // stacked states that must have a coverage picture.
  int height;
};

const BarPicture kBarPictures[] = {
    {"icon strip", 2096, 2095, kIconCount * kSlot, kCellHeight},
    {"labelled button frame", 8345, 8344, 11, 240},
    {"unlabelled button frame", 8353, 8352, 9, 144},
    {"vertical bar button frame", 2094, 2093, 9, 144},
    {"labelled bar background", 8346, 0, 8, 67},
    {"unlabelled bar background", 8350, 0, 8, 43},
    {"logo", 2250, 2251, 96, 36},
};

// The weights add up to 1000, so the result stays within 0 to 255 and is rounded down.
int Luminance(QRgb p) { return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000; }
// Spread between the strongest and weakest channel: 0 only for an exact grey, 9 for
// kSkinBackground.
int Saturation(QRgb p) {
  return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
}

// What one 32 x 30 cell of the icon strip shows.
struct CellLook {
  int covered = 0;         // pixels with at least half coverage
  int maxSaturation = 0;   // over covered pixels
  int contrast = 0;        // luminance range over covered pixels
};

class ToolbarIconsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    ContentWriter out(dir_->path());
    GenerateToolbarIcons(out);
    // The writer is local to this function, so its lists are copied for the tests to read later.
    failures_ = new QStringList(out.Failures());
    written_ = new QStringList(out.Written());
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete failures_;
    delete written_;
  }

  // A missing or undecodable file gives a null image, which callers must check for. RGB32 forces
  // alpha to 255, so comparing whole pixels compares colour alone.
  static QImage Load(int id) {
    const QString path = dir_->path() + u'/' + BitmapResourcePath(id);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  // Reads both pictures at the same coordinates, so they must be equal in size and reach at least
  // kCellWidth columns past `left`.
  static CellLook Look(const QImage& colour, const QImage& coverage, int left) {
    CellLook look;
    int darkest = 255, lightest = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = left; x < left + kCellWidth; ++x) {
        if (qBlue(coverage.pixel(x, y)) < 128) continue;
        const QRgb p = colour.pixel(x, y);
        ++look.covered;
        look.maxSaturation = std::max(look.maxSaturation, Saturation(p));
        darkest = std::min(darkest, Luminance(p));
        lightest = std::max(lightest, Luminance(p));
      }
    }
    // With nothing covered, the two extremes still hold their starting values and would give -255.
    look.contrast = look.covered ? lightest - darkest : 0;
    return look;
  }

  static QTemporaryDir* dir_;
  static QStringList* failures_;
  static QStringList* written_;
};

QTemporaryDir* ToolbarIconsTest::dir_ = nullptr;
QStringList* ToolbarIconsTest::failures_ = nullptr;
QStringList* ToolbarIconsTest::written_ = nullptr;

TEST_F(ToolbarIconsTest, EveryBarPictureHasItsSizeAndAGreyCoveragePicture) {
  EXPECT_TRUE(failures_->isEmpty()) << failures_->join(u',').toStdString();
  for (const BarPicture& row : kBarPictures) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(written_->contains(BitmapResourcePath(row.colourId)));
    const QImage colour = Load(row.colourId);
    ASSERT_FALSE(colour.isNull());
    EXPECT_EQ(colour.size(), QSize(row.width, row.height));
    if (row.coverageId == 0) {
      // A background is stretched sideways across the bar: every column is
      // the same, or the bar would show stripes.
      for (int y = 0; y < colour.height(); ++y)
        for (int x = 1; x < colour.width(); ++x)
          ASSERT_EQ(colour.pixel(x, y), colour.pixel(0, y)) << x << "," << y;
      continue;
    }
    EXPECT_TRUE(written_->contains(BitmapResourcePath(row.coverageId)));
    const QImage coverage = Load(row.coverageId);
    // Must stop the test on a mismatch, as the loop below reads both pictures with one pair of
    // coordinates. A coverage picture that failed to load is caught here too.
    ASSERT_EQ(coverage.size(), colour.size());
    int covered = 0;
    for (int y = 0; y < coverage.height(); ++y) {
      for (int x = 0; x < coverage.width(); ++x) {
        const QRgb c = coverage.pixel(x, y);
        ASSERT_TRUE(qRed(c) == qBlue(c) && qGreen(c) == qBlue(c)) << x << "," << y;
        if (qBlue(c) > 0) ++covered;
        // Where nothing is covered the colour picture is a clean panel.
        else
          ASSERT_EQ(colour.pixel(x, y) & 0xffffff, kSkinBackground & 0xffffff) << x << "," << y;
      }
    }
    EXPECT_GT(covered, 0);
  }
}

TEST_F(ToolbarIconsTest, EveryIconIndexHasOneDrawing) {
  QMap<int, QString> drawings;
  const QDir folder(QStringLiteral(":/icons/toolbar"));
  for (const QString& name : folder.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
    bool ok = false;
    const int index = name.left(3).toInt(&ok);
    // Accepts names such as "003-x.svg": a number in the first three characters, a dash and
    // something after it. The length test comes before at(3), which must not read past the end.
    if (!ok || name.size() < 5 || name.at(3) != u'-') continue;
    EXPECT_FALSE(drawings.contains(index)) << name.toStdString();
    drawings.insert(index, folder.filePath(name));
  }
  for (int index = 0; index < kIconCount; ++index) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(drawings.contains(index));
    EXPECT_FALSE(RenderSvg(drawings.value(index), kCellWidth, kCellHeight).isNull());
  }
  // The map is sorted, so its last key is the highest index. With 0 to 136 already proven present,
  // this catches a surplus drawing numbered 137 or above.
  EXPECT_EQ(drawings.lastKey(), kIconCount - 1);
}

TEST_F(ToolbarIconsTest, EverySlotHoldsANormalAndAGreyerDisabledIcon) {
  const QImage colour = Load(2096);
  const QImage coverage = Load(2095);
  ASSERT_EQ(colour.width(), kIconCount * kSlot);
  ASSERT_EQ(coverage.size(), colour.size());
  for (int index = 0; index < kIconCount; ++index) {
    SCOPED_TRACE(index);
    const int left = index * kSlot;
    const CellLook normal = Look(colour, coverage, left);
    const CellLook disabled = Look(colour, coverage, left + kCellWidth);
    // Large enough to read as an icon, small enough to leave the cell's
    // edges to the button face.
    EXPECT_GT(normal.covered, 60);
    // The limit is 864 of the cell's 960 pixels.
    EXPECT_LT(normal.covered, kCellWidth * kCellHeight * 9 / 10);
    EXPECT_GT(disabled.covered, 30);
    EXPECT_EQ(disabled.maxSaturation, 0);
    // A normal icon of one flat tone has contrast 0, which nothing can be below; the floor of 1
    // lets a disabled icon that is equally flat pass.
    EXPECT_LT(disabled.contrast, std::max(normal.contrast, 1));

    // Needed for a flat grey icon: two identical cells of that kind would pass all the checks
    // above.
    bool differs = false;
    for (int y = 0; y < kCellHeight && !differs; ++y)
      for (int x = 0; x < kCellWidth && !differs; ++x)
        differs = colour.pixel(left + x, y) != colour.pixel(left + kCellWidth + x, y) ||
                  coverage.pixel(left + x, y) != coverage.pixel(left + kCellWidth + x, y);
    EXPECT_TRUE(differs);
  }
}

TEST_F(ToolbarIconsTest, CoverageOfAnIconIsItsDrawingsAlphaAtItsSlot) {
  const QImage coverage = Load(2095);
  const QDir folder(QStringLiteral(":/icons/toolbar"));
  // The first and last index are included, so a drift in slot position along the strip shows up.
  for (int index : {0, 3, 68, 136}) {
    SCOPED_TRACE(index);
    const QStringList names =
        folder.entryList({QString::asprintf("%03d-*.svg", index)}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    // Rendered at exactly the cell size, so drawing and strip compare pixel for pixel without
    // scaling. Only the normal half of the slot is compared.
    const QImage drawing = RenderSvg(folder.filePath(names.first()), kCellWidth, kCellHeight);
    ASSERT_FALSE(drawing.isNull());
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        ASSERT_EQ(qBlue(coverage.pixel(index * kSlot + x, y)), qAlpha(drawing.pixel(x, y)))
            << x << "," << y;
  }
}

// The four state rows of a button frame: normal and disabled leave the bar
// background alone; hover and pressed show a face that differs between the
// two and whose stretched middle column carries the edge at top and bottom.
TEST_F(ToolbarIconsTest, ButtonFramesShowHoverAndPressedFaces) {
  for (const BarPicture& row : kBarPictures) {
    if (row.height != 240 && row.height != 144) continue;
    SCOPED_TRACE(row.what);
    const QImage colour = Load(row.colourId);
    const QImage coverage = Load(row.coverageId);
    ASSERT_EQ(colour.size(), QSize(row.width, row.height));
    // Height of one state row: 60 for the 240 frame, whose states start at 0, 60, 120 and 180, and
    // 36 for the 144 frames.
    const int h = row.height / 4;
    const int middle = row.width / 2;
    // Counts pixels with any coverage at all, so a single faint pixel in the normal or disabled
    // row fails the test.
    auto covered = [&](int state) {
      int n = 0;
      for (int y = state * h; y < (state + 1) * h; ++y)
        for (int x = 0; x < row.width; ++x) n += qBlue(coverage.pixel(x, y)) > 0;
      return n;
    };
    EXPECT_EQ(covered(0), 0);
    EXPECT_EQ(covered(3), 0);
    for (int state : {1, 2}) {
      SCOPED_TRACE(state);
      // Leaves just under a tenth of the face free to be uncovered: an 11 x 60 state needs more
      // than 594 of its 660 pixels.
      EXPECT_GT(covered(state), row.width * h * 9 / 10);
      EXPECT_EQ(qBlue(coverage.pixel(middle, state * h)), 255);
      EXPECT_EQ(qBlue(coverage.pixel(middle, state * h + h - 1)), 255);
    }
    // Compares the centre pixels of the hover and pressed rows, which are rows 90 and 150 in the
    // 240 frame.
    EXPECT_NE(colour.pixel(middle, h + h / 2), colour.pixel(middle, 2 * h + h / 2));
  }
}

}  // namespace
