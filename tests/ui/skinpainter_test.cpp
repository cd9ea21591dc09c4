/*
 * Checks the skin painter by feeding it generated pictures whose colours say where each pixel came
 * from, then reading single pixels of what it drew. The fixture writes those pictures as PNG
 * resources into the fake application's folder and only then builds a painter, so the expected
 * values in the tests come from the same small colour functions that made the files. Shading
 * arithmetic, rich-text parsing, the icon table, metrics and registration need no pictures and are
 * tested without the fixture. Drawing tests put their QPainter in an inner block, which ends it
 * before the target image is read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/scopededition.h"
#include "support/fakeapp.h"
#include "ui/bitmap.h"
#include "ui/skinpainter.h"

namespace {

// The key colour of the face strips: the painter replaces it by either the target's own pixels or
// the skin colour.
constexpr QRgb kMagenta = 0xFFFF00FFu;
constexpr QRgb kWhite = 0xFFFFFFFFu;
// Red is 200 here, which a shade of 64 turns into exactly 100; the overlay test relies on that.
constexpr QRgb kRed = 0xFFC80000u;

// Uniform shade of each frame piece, so that a pixel tells which piece
// shaded it.
enum : int {
  // Values below 128 darken and values above it lighten, so the top, top-left, left, bottom-left
  // and top-right pieces darken while the bottom, bottom-right and right ones lighten.
  kShadeTop = 60, kShadeTopLeft = 40, kShadeLeft = 100, kShadeBottomLeft = 110,
  kShadeBottom = 150, kShadeBottomRight = 190, kShadeRight = 230, kShadeTopRight = 80,
};
// The pieces run counter-clockwise from the top edge: top, top left, left, bottom left, bottom,
// bottom right, right, top right. The three arrays here share this order and are read with one
// index, so an entry moved in one must move in the others.
constexpr int kPieceShades[8] = {kShadeTop,    kShadeTopLeft,     kShadeLeft,  kShadeBottomLeft,
                                 kShadeBottom, kShadeBottomRight, kShadeRight, kShadeTopRight};
// The resource numbers do not ascend in piece order; each one belongs to the piece at the same
// index above.
constexpr int kPieceIds[8] = {2076, 2077, 2074, 2072, 2071, 2073, 2075, 2078};
// Corners are 5 x 5. The top and bottom edges are one column, 3 high, and the side edges one row,
// 3 wide; the painter repeats them to fill the space between the corners.
constexpr QSize kPieceSizes[8] = {{1, 3}, {5, 5}, {3, 1}, {5, 5}, {1, 3}, {5, 5}, {3, 1}, {5, 5}};

// Face strips: state s, row r, column c is RGB(40 s + 1, tag + r, 10 c);
// the first pixel of every state is magenta.
struct StripDef {
  // The height covers five states stacked from top to bottom, so one state is height / 5 rows: 21,
  // 18 or 24 for the strips below. The tag is the green value of a state's first row.
  int id, width, height, tag;
};
// The tags lie far enough apart that the strips share no green value: 0 to 20, 30 to 47, 60 to 83,
// 90 to 113 and 120 to 143. A pixel drawn from the wrong strip therefore cannot match by chance.
constexpr StripDef kButtonStrip{2003, 7, 105, 0};
constexpr StripDef kSmallButtonStrip{2004, 7, 90, 30};
constexpr StripDef kBottomTabStrip{2210, 21, 120, 60};
constexpr StripDef kTopTabStrip{2211, 21, 120, 90};
constexpr StripDef kMainTabStrip{8343, 21, 120, 120};

// Gives the colour expected at a place in a strip, counted within one state. State 2, row 5,
// column 3 of the button strip is RGB(81, 5, 30). Red is at least 1, so no strip pixel is pure
// black, which lets the arrow test tell its arrow from the face.
QRgb StripPixel(const StripDef& strip, int state, int row, int column) {
  return qRgb(40 * state + 1, strip.tag + row, 10 * column);
}

// Builds a whole strip from StripPixel, so the files and the expectations cannot drift apart. For
// the 105-row strip f is 21, and rows 0, 21, 42, 63 and 84 start with a magenta pixel.
QImage MakeStrip(const StripDef& strip) {
  QImage image(strip.width, strip.height, QImage::Format_RGB32);
  const int f = strip.height / 5;
  for (int y = 0; y < strip.height; ++y)
    for (int x = 0; x < strip.width; ++x)
      image.setPixel(x, y, y % f == 0 && x == 0 ? kMagenta : StripPixel(strip, y / f, y % f, x));
  return image;
}

// QImage leaves new pixels uninitialised, so the fill is what gives the untouched parts of a
// target a known colour.
QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Inline icon i: RGB(3 i, 100, 200) over its own width, covered fully;
// the rest of its slot uncovered.
QRgb InlineColour(int index) { return qRgb(3 * index, 100, 200); }
// Toolbar icon i: RGB(250, i, 0); coverage by column in the slot: 255
// below 10, 33 below 20, 32 from there on.
QRgb ToolbarColour(int index) { return qRgb(250, index, 0); }
// The steps at 33 and 32 stand on either side of the limit for cursors, where 33 still shows the
// glyph and 32 leaves the base. Pictures for commands blend in proportion instead. The argument is
// a column inside the 32-pixel icon; SetUp gives the rest of the slot 0.
int ToolbarCoverage(int column) { return column < 10 ? 255 : column < 20 ? 33 : 32; }

// Gives each test a fresh painter over the generated resources. Tests that need the expected
// colour of a pixel compute it with StripPixel, InlineColour, ToolbarColour or ShadePixel.
class SkinPainterTest : public testing::Test {
 protected:
  // Writes the resources first and builds the painter last. A failed assertion inside Save only
  // leaves Save, but googletest then skips the test body, so no test runs on a partial set of
  // pictures.
  void SetUp() override {
    // QImage::save creates no directories, so the folder has to exist before the first Save.
    ASSERT_TRUE(QDir().mkpath(app_.ProgramFolder() + "data/res"));
    for (int i = 0; i < 8; ++i) {
      // Only green carries the shade.
      Save(kPieceIds[i], Filled(kPieceSizes[i].width(), kPieceSizes[i].height(),
                                qRgb(0, kPieceShades[i], 255)));
    }
    // A small overlay, 3 x 2, whose shade of 64 halves a colour. Red and blue hold 9 so that
    // reading the wrong channel gives a much darker result.
    Save(2068, Filled(3, 2, qRgb(9, 64, 9)));
    for (const StripDef& strip :
         {kButtonStrip, kSmallButtonStrip, kBottomTabStrip, kTopTabStrip, kMainTabStrip})
      Save(strip.id, MakeStrip(strip));

    // Colour and coverage are separate pictures of the same size. The 2840 columns make 71 slots
    // of 40, one more than the 70 valid icons; slot 70 has an info of size 0 and so stays
    // uncovered.
    QImage inlineColour(2840, 20, QImage::Format_RGB32);
    QImage inlineAlpha(2840, 20, QImage::Format_RGB32);
    for (int x = 0; x < 2840; ++x) {
      const int index = x / 40;
      const InlineIconInfo info = GetInlineIconInfo(index);
      for (int y = 0; y < 20; ++y) {
        // Icons start at the left edge of their slot; the horizontal offset in the table is not
        // built into the strip. The colour fills the slot beyond the icon too, so a painter that
        // ignored the coverage would paint too much and fail.
        const bool covered = x % 40 < info.width && y < info.height;
        inlineColour.setPixel(x, y, InlineColour(index));
        inlineAlpha.setPixel(x, y, covered ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
      }
    }
    Save(2202, inlineColour);
    Save(2203, inlineAlpha);

    // The toolbar strip has 137 cells of 64 columns, of which the icon takes the left 32.
    QImage toolbarColour(8768, 30, QImage::Format_RGB32);
    QImage toolbarAlpha(8768, 30, QImage::Format_RGB32);
    for (int x = 0; x < 8768; ++x) {
      // For x = 89 the cell is 1 and the column 25, which gives coverage 32; x = 100 is column 36
      // of the same cell and gets 0.
      const int a = x % 64 < 32 ? ToolbarCoverage(x % 64) : 0;
      for (int y = 0; y < 30; ++y) {
        toolbarColour.setPixel(x, y, ToolbarColour(x / 64));
        // Coverage is written to the blue channel alone, as in the cursor base below, so reading
        // it from red or green would give nothing but 0.
        toolbarAlpha.setPixel(x, y, qRgb(0, 0, a));
      }
    }
    Save(2096, toolbarColour);
    Save(2095, toolbarAlpha);

    // The cursor base: blue, visible (alpha 200) in its top-left 10 x 10.
    QImage baseAlpha = Filled(48, 48, qRgb(0, 0, 0));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) baseAlpha.setPixel(x, y, qRgb(0, 0, 200));
    // The blue fills the whole base, also where its coverage is 0. That is why the cursor tests
    // expect blue with alpha 0 outside the 10 x 10 corner.
    Save(2230, Filled(48, 48, qRgb(0, 0, 255)));
    Save(2231, baseAlpha);

    // At 96 dpi a face keeps the height its state has in the strip.
    painter_ = std::make_unique<SkinPainter>(96, SkinPainter::DefaultUIFont());
  }

  // PNG is lossless, which the exact pixel comparisons depend on.
  void Save(int id, const QImage& image) {
    ASSERT_TRUE(image.save(ResourceImagePath(id), "PNG")) << id;
  }

  FakeApp app_;
  // Declared after the application so that it is destroyed before it: members go in reverse order.
  std::unique_ptr<SkinPainter> painter_;
};

// ---- Shading.

TEST(SkinShadeTest, ShadeValuesDarkenBelowAndLightenAbove128) {
  struct Case {
    int v, n, expected;
  };
  // Up to 127 the expected values are (v * n) / 128 rounded down: 255 with 127 gives 253. From 128
  // on, with d = n - 128, they are (((255 - d) * v) >> 8) + 2 d, capped at 255. At n = 128 this is
  // (255 * 200) >> 8 = 199, hence the loss of one.
  const std::vector<Case> cases = {
      {200, 128, 199},  // 128 leaves a pixel nearly as it was
      {0, 128, 0},
      {255, 128, 254},
      {200, 0, 0},      // 0 makes black
      {100, 64, 50},    // in proportion below 128
      {255, 127, 253},
      {100, 255, 255},  // ((128 v) >> 8) + 254, capped
      {0, 255, 254},
      {10, 200, 151},   // ((183 * 10) >> 8) + 144
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "v " << c.v << " n " << c.n);
    // Each channel on its own; the fourth byte becomes 0.
    const uint32_t pixel = 0xFF000000u | (c.v << 16) | (c.v << 8) | 7u;
    const uint32_t out = SkinPainter::ShadePixel(pixel, c.n);
    EXPECT_EQ((out >> 16) & 0xFF, static_cast<uint32_t>(c.expected));
    EXPECT_EQ((out >> 8) & 0xFF, static_cast<uint32_t>(c.expected));
    // The blue byte is 7 whatever the case's value is. Its expectation comes from a pixel with 7
    // in all three channels, so a carry or mix-up from the neighbouring green shows up as a
    // difference.
    EXPECT_EQ(out & 0xFF, SkinPainter::ShadePixel(0xFF070707u, c.n) & 0xFF);
    EXPECT_EQ(out >> 24, 0u);
  }
}

// Shading by 0 makes a pixel black and clears its fourth byte, so the touched pixels read exactly
// 0. The 2 x 2 image at (2, 1) in a 3 x 2 buffer keeps only its first pixel. At x = -1 its second
// column would still overlap the buffer, yet nothing is drawn: a start outside rejects the whole
// image instead of cutting it.
TEST(SkinShadeTest, ShadeImageClipsRightAndBottomButNotAStartOutside) {
  const SkinImage image = SkinImage::FromShades(1, 2, 2, {0, 0, 0, 0});
  constexpr uint32_t kGrey = 0x00808080u;
  struct Case {
    const char* what;
    int x, y;
    std::vector<QPoint> black;
  };
  const std::vector<Case> cases = {
      {"inside", 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"clipped at the right and bottom", 2, 1, {{2, 1}}},
      {"start left of the buffer", -1, 0, {}},
      {"start below the buffer", 0, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> buffer(3 * 2, kGrey);
    SkinPainter::ShadeImage(buffer.data(), 3, 2, image, c.x, c.y);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        bool black = false;
        for (const QPoint& p : c.black) black = black || p == QPoint(x, y);
        EXPECT_EQ(buffer[y * 3 + x], black ? 0u : kGrey) << x << "," << y;
      }
    }
  }
}

// ---- Panels.

std::vector<SkinImage> UniformPieces(const int (&shades)[8]) {
  // Makes the pieces in memory, with the ids and sizes SetUp gives the files, so panel shading can
  // be tested without loading anything. The array reference parameter accepts exactly eight
  // shades.
  std::vector<SkinImage> pieces;
  for (int i = 0; i < 8; ++i) {
    const QSize size = kPieceSizes[i];
    pieces.push_back(SkinImage::FromShades(
        kPieceIds[i], size.width(), size.height(),
        std::vector<int>(static_cast<size_t>(size.width() * size.height()), shades[i])));
  }
  return pieces;
}

// At 12 x 11 the 5-pixel corners leave columns 5 and 6 for the top and bottom edges and row 5
// alone for the sides. The probes sit on both sides of each border: (6, 2) is the last pixel of
// the top edge and (5, 3) is already untouched ground.
TEST(SkinPanelTest, InsetFramePiecesLandAtTheCornersAndEdges) {
  constexpr uint32_t kGround = 0x00C8C8C8u;
  const std::vector<SkinImage> pieces = UniformPieces(kPieceShades);
  constexpr int w = 12, h = 11;
  std::vector<uint32_t> buffer(w * h, kGround);
  // The last two arguments match the pieces: corners of 5 pixels and edges 3 thick.
  SkinPainter::ShadePanel(buffer.data(), w, h, pieces, SkinPainter::kPanelInset, 5, 3);
  struct Probe {
    int x, y, shade;  // 0: untouched
  };
  const std::vector<Probe> probes = {
      {0, 0, kShadeTopLeft},      {4, 4, kShadeTopLeft},      {5, 0, kShadeTop},
      {6, 2, kShadeTop},          {5, 3, 0},                  {7, 0, kShadeTopRight},
      {11, 4, kShadeTopRight},    {0, 5, kShadeLeft},         {2, 5, kShadeLeft},
      {3, 5, 0},                  {0, 6, kShadeBottomLeft},   {4, 10, kShadeBottomLeft},
      {5, 8, kShadeBottom},       {6, 10, kShadeBottom},      {5, 7, 0},
      {7, 6, kShadeBottomRight},  {11, 10, kShadeBottomRight}, {9, 5, kShadeRight},
      {11, 5, kShadeRight},       {8, 5, 0},
  };
  for (const Probe& p : probes) {
    const uint32_t expected = p.shade ? SkinPainter::ShadePixel(kGround, p.shade) : kGround;
    EXPECT_EQ(buffer[p.y * w + p.x], expected) << p.x << "," << p.y;
  }
}

// In 8 x 8 the corners cover columns 0 to 4 and 3 to 7, and rows likewise, so they overlap in
// columns and rows 3 and 4. No length is left for the edges, and a negative one must not draw.
TEST(SkinPanelTest, SmallInsetPanelOverlapsItsCornersAndHasNoEdges) {
  const int shades[8] = {255, 64, 255, 64, 255, 64, 255, 64};  // edges would show as light
  const std::vector<SkinImage> pieces = UniformPieces(shades);
  constexpr uint32_t kGround = 0x00C8C8C8u;  // 200; each corner halves it
  std::vector<uint32_t> buffer(8 * 8, kGround);
  SkinPainter::ShadePanel(buffer.data(), 8, 8, pieces, SkinPainter::kPanelInset, 5, 3);
  struct Probe {
    int x, y, value;
  };
  // Overlapping corners shade one after the other: (0, 0) lies in one corner and gets 100, (3, 0)
  // in two and gets 50, and (3, 3) in all four, going 100, 50, 25 and, rounded down, 12.
  const std::vector<Probe> probes = {
      {0, 0, 100}, {3, 0, 50}, {5, 0, 100}, {3, 3, 12}, {5, 5, 100}, {7, 7, 100}, {0, 7, 100},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(buffer[p.y * 8 + p.x] & 0xFF, static_cast<uint32_t>(p.value)) << p.x << "," << p.y;
}

// The bottom shade also goes to rows 0 to 2, not to the end of the panel; the two kinds differ
// only in the piece they use. The one-column piece is repeated over the full width of 6, and a
// kind with no meaning, 5, leaves the buffer alone.
TEST(SkinPanelTest, OtherKindsShadeOnlyTheTopRowsOrNothing) {
  const std::vector<SkinImage> pieces = UniformPieces(kPieceShades);
  constexpr uint32_t kGround = 0x00C8C8C8u;
  struct Case {
    int kind, shade;
  };
  for (const Case& c : std::vector<Case>{{SkinPainter::kPanelTopShade, kShadeTop},
                                         {SkinPainter::kPanelBottomShade, kShadeBottom},
                                         {5, 0}}) {
    SCOPED_TRACE(c.kind);
    std::vector<uint32_t> buffer(6 * 5, kGround);
    SkinPainter::ShadePanel(buffer.data(), 6, 5, pieces, c.kind, 5, 3);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool shaded = c.shade != 0 && y < 3;
        EXPECT_EQ(buffer[y * 6 + x], shaded ? SkinPainter::ShadePixel(kGround, c.shade) : kGround)
            << x << "," << y;
      }
    }
  }
}

TEST_F(SkinPainterTest, PanelIsPaintedAtItsRectangleFromTheLoadedPieces) {
  QImage target = Filled(20, 20, kWhite);
  {
    QPainter painter(&target);
    // The panel covers x 3 to 14 and y 4 to 14. Its top edge begins at x = 3 + 5 = 8, and the
    // three white probes below lie just outside it.
    painter_->CreateDibSection(painter, QRect(3, 4, 12, 11), SkinPainter::kPanelInset);
  }
  const uint32_t ground = kSkinBackground;
  // ShadePixel clears the fourth byte while QImage::pixel reports an opaque one, so the byte is
  // put back before comparing.
  auto shaded = [&](int n) { return SkinPainter::ShadePixel(ground, n) | 0xFF000000u; };
  EXPECT_EQ(target.pixel(3, 4), shaded(kShadeTopLeft));
  EXPECT_EQ(target.pixel(14, 14), shaded(kShadeBottomRight));
  EXPECT_EQ(target.pixel(8, 4), shaded(kShadeTop));
  EXPECT_EQ(target.pixel(8, 9), kSkinBackground);
  EXPECT_EQ(target.pixel(2, 4), kWhite);
  EXPECT_EQ(target.pixel(15, 14), kWhite);
  EXPECT_EQ(target.pixel(14, 15), kWhite);
}

TEST_F(SkinPainterTest, OverlayImagesShadeOverTheTargetOrTheSkinColour) {
  ASSERT_NE(painter_->FindImage(2068), nullptr);
  EXPECT_EQ(painter_->FindImage(2068)->width, 3);
  EXPECT_EQ(painter_->FindImage(4321), nullptr);
  struct Case {
    bool copy;
    QRgb expected;
  };
  // With copy the shade falls on the target, so red goes from 200 to 100. Without it the painter
  // starts from the skin colour, and the target's red has no influence on the result.
  for (const Case& c : std::vector<Case>{{false, qRgb(110, 111, 114)}, {true, qRgb(100, 0, 0)}}) {
    SCOPED_TRACE(c.copy);
    QImage target = Filled(6, 4, kRed);
    {
      QPainter painter(&target);
      painter_->DrawImage(painter, painter_->FindImage(2068), QPoint(2, 1), c.copy);
      // A null image must be ignored: it is what FindImage returns for an id with no picture.
      painter_->DrawImage(painter, nullptr, QPoint(0, 0), c.copy);
    }
    EXPECT_EQ(target.pixel(2, 1), c.expected);
    EXPECT_EQ(target.pixel(4, 2), c.expected);
    EXPECT_EQ(target.pixel(1, 1), kRed);
    EXPECT_EQ(target.pixel(5, 1), kRed);
    EXPECT_EQ(target.pixel(2, 3), kRed);
  }
}

// ---- Faces.

TEST_F(SkinPainterTest, FaceHeightKeepsTheEndsAndStretchesAroundTheSplitRow) {
  struct Case {
    int height;
    std::vector<std::pair<int, int>> rows;  // face row -> strip row of the state
  };
  // Splitting at row 9 repeats rows 9 and 10 to fill a taller face. Of the extra rows half,
  // rounded down, go to row 9 and the others to row 10: height 25 has 4 extra, so strip row 9
  // fills face rows 9 to 11 and row 10 fills 12 to 14. Column 3 is probed, well away from the
  // magenta in column 0.
  const std::vector<Case> cases = {
      {21, {{0, 0}, {9, 9}, {10, 10}, {20, 20}}},
      {22, {{9, 9}, {10, 10}, {11, 10}, {21, 20}}},  // one extra row: the row below the split
      {23, {{9, 9}, {10, 9}, {11, 10}, {12, 10}, {22, 20}}},
      {25, {{10, 9}, {11, 9}, {12, 10}, {13, 10}, {14, 10}, {15, 11}, {24, 20}}},
      {15, {{0, 0}, {9, 9}, {14, 14}}},  // lower than a state: the bottom falls away
  };
  for (int state = 0; state < 5; ++state) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "state " << state << " height " << c.height);
      const QImage face = painter_->ComposeFace(QSize(7, c.height), QString(), state, Qt::black,
                                                {0, 0}, nullptr, painter_->ButtonFace(), 9);
      ASSERT_EQ(face.size(), QSize(7, c.height));
      for (const auto& [faceRow, stripRow] : c.rows)
        EXPECT_EQ(face.pixel(3, faceRow), StripPixel(kButtonStrip, state, stripRow, 3))
            << "row " << faceRow;
    }
  }
}

TEST_F(SkinPainterTest, FaceWidthStretchesTheMiddleColumn) {
  struct Case {
    int width;
    std::vector<std::pair<int, int>> columns;  // face column -> strip column
  };
  // A 7-column strip has side slices of 3 and a middle column, 3, which is repeated. At width 20
  // it fills face columns 3 to 16 and the right slice starts at 17. At width 6 the middle
  // disappears and strip column 4 follows column 2 directly.
  const std::vector<Case> cases = {
      {7, {{1, 1}, {3, 3}, {6, 6}}},
      {20, {{2, 2}, {3, 3}, {10, 3}, {16, 3}, {17, 4}, {19, 6}}},
      {6, {{2, 2}, {3, 4}, {5, 6}}},  // narrower than the strip: the side slices only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const QImage face = painter_->ComposeFace(QSize(c.width, 21), QString(), 2, Qt::black, {0, 0},
                                              nullptr, painter_->ButtonFace(), 9);
    ASSERT_EQ(face.width(), c.width);
    for (const auto& [faceColumn, stripColumn] : c.columns)
      EXPECT_EQ(face.pixel(faceColumn, 5), StripPixel(kButtonStrip, 2, 5, stripColumn))
          << "column " << faceColumn;
  }
}

TEST_F(SkinPainterTest, FaceTooSmallDrawsNothing) {
  struct Case {
    QSize size;
    bool drawn;
  };
  // The limits are a width of 6, which holds the two side slices, and a height of 2. Anything
  // smaller is skipped whole, so the target stays white.
  const std::vector<Case> cases = {
      {{6, 21}, true}, {{5, 21}, false}, {{7, 2}, true}, {{7, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
    QImage target = Filled(10, 30, kWhite);
    {
      QPainter painter(&target);
      painter_->DrawButtonNormal(painter, QRect(QPoint(0, 0), c.size), QString(), false);
    }
    // Pixel (1, 0) is used because (0, 0) is the magenta corner, which shows a background and not
    // the face.
    EXPECT_EQ(target.pixel(1, 0) != kWhite, c.drawn);
  }
}

TEST_F(SkinPainterTest, MagentaShowsTheTargetOrTheSkinColour) {
  struct Case {
    bool copy;
    QRgb expected;
  };
  for (const Case& c : std::vector<Case>{{true, kRed}, {false, kSkinBackground}}) {
    SCOPED_TRACE(c.copy);
    QImage target = Filled(30, 30, kRed);
    {
      QPainter painter(&target);
      // Under the translation the face's corner lands on target pixel (10, 5). Reading the
      // background at the untranslated (0, 0) would go unnoticed with a plain red target, but
      // drawing there would not.
      painter.translate(10, 5);  // the background is read where the face lands
      painter_->DrawButtonNormal(painter, QRect(0, 0, 7, 21), QString(), c.copy);
    }
    EXPECT_EQ(target.pixel(10, 5), c.expected);  // the magenta corner
    EXPECT_EQ(target.pixel(11, 5), StripPixel(kButtonStrip, 0, 0, 1));
    EXPECT_EQ(target.pixel(9, 5), kRed);
  }
}

TEST_F(SkinPainterTest, NamedFacesPickTheirStripAndState) {
  using Draw = void (SkinPainter::*)(QPainter&, const QRect&, const QString&) const;
  using DrawCopy = void (SkinPainter::*)(QPainter&, const QRect&, const QString&, bool) const;
  struct Case {
    const char* what;
    std::function<void(const SkinPainter&, QPainter&, const QRect&)> draw;
    StripDef strip;
    int state;
  };
  // These two adapters give the button methods, which take a copy flag, and the tab methods, which
  // do not, one common call signature. The flag is fixed to true, so both kinds are expected to
  // keep the target under magenta.
  auto copy = [](DrawCopy f) {
    return [f](const SkinPainter& s, QPainter& p, const QRect& r) { (s.*f)(p, r, QString(), true); };
  };
  auto tab = [](Draw f) {
    return [f](const SkinPainter& s, QPainter& p, const QRect& r) { (s.*f)(p, r, QString()); };
  };
  // Buttons use the states 0 normal, 1 pressed, 2 hot, 3 checked and 4 disabled. Tabs use 0
  // normal, 1 selected and 2 hot, and the bottom strip has 3 for its menu tab. The table holds
  // this order, so changing a state number in the painter must be matched here.
  const std::vector<Case> cases = {
      {"button normal", copy(&SkinPainter::DrawButtonNormal), kButtonStrip, 0},
      {"button pressed", copy(&SkinPainter::DrawButtonPressed), kButtonStrip, 1},
      {"button hot", copy(&SkinPainter::DrawButtonHot), kButtonStrip, 2},
      {"button checked", copy(&SkinPainter::DrawButtonChecked), kButtonStrip, 3},
      {"button disabled", copy(&SkinPainter::DrawButtonDisabled), kButtonStrip, 4},
      {"small normal", copy(&SkinPainter::DrawSmallButtonNormal), kSmallButtonStrip, 0},
      {"small pressed", copy(&SkinPainter::DrawSmallButtonPressed), kSmallButtonStrip, 1},
      {"small hot", copy(&SkinPainter::DrawSmallButtonHot), kSmallButtonStrip, 2},
      {"small checked", copy(&SkinPainter::DrawSmallButtonChecked), kSmallButtonStrip, 3},
      {"small disabled", copy(&SkinPainter::DrawSmallButtonDisabled), kSmallButtonStrip, 4},
      {"main selected", tab(&SkinPainter::DrawMainTabSelected), kMainTabStrip, 1},
      {"main normal", tab(&SkinPainter::DrawMainTabNormal), kMainTabStrip, 0},
      {"main hot", tab(&SkinPainter::DrawMainTabHot), kMainTabStrip, 2},
      {"top selected", tab(&SkinPainter::DrawTopTabSelected), kTopTabStrip, 1},
      {"top normal", tab(&SkinPainter::DrawTopTabNormal), kTopTabStrip, 0},
      {"top hot", tab(&SkinPainter::DrawTopTabHot), kTopTabStrip, 2},
      {"bottom selected", tab(&SkinPainter::DrawBottomTabSelected), kBottomTabStrip, 1},
      {"bottom normal", tab(&SkinPainter::DrawBottomTabNormal), kBottomTabStrip, 0},
      {"bottom hot", tab(&SkinPainter::DrawBottomTabHot), kBottomTabStrip, 2},
      {"bottom menu", tab(&SkinPainter::DrawBottomTabMenu), kBottomTabStrip, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage target = Filled(40, 40, kRed);
    {
      QPainter painter(&target);
      // Drawn at the strip's own size, so no row or column is stretched and face pixel (3, 5) is
      // strip pixel (3, 5) of the state.
      c.draw(*painter_, painter, QRect(0, 0, c.strip.width, c.strip.height / 5));
    }
    EXPECT_EQ(target.pixel(3, 5), StripPixel(c.strip, c.state, 5, 3));
    // Magenta shows what was there: all of these copy the background.
    EXPECT_EQ(target.pixel(0, 0), kRed);
  }
}

TEST_F(SkinPainterTest, BottomTabMenuDrawsItsArrowAtTheRightEnd) {
  QImage target = Filled(40, 30, kWhite);
  {
    QPainter painter(&target);
    painter_->DrawBottomTabMenu(painter, QRect(0, 0, 30, 24), QString());
  }
  // c = 12, r = 30: rows of 5, 3 and 1 pixels ending at r - 4.
  struct Row {
    int y, from, to;
  };
  for (const Row& row : std::vector<Row>{{11, 22, 26}, {12, 23, 25}, {13, 24, 24}}) {
    // One pixel more is read at each end of the row, so an arrow that is too wide fails as well as
    // one that is too narrow.
    for (int x = row.from - 1; x <= row.to + 1; ++x) {
      const bool inside = x >= row.from && x <= row.to;
      EXPECT_EQ(target.pixel(x, row.y) == qRgb(0, 0, 0), inside) << x << "," << row.y;
    }
  }
}

TEST_F(SkinPainterTest, FaceTextMovesWithItsOffset) {
  // A strip of one grey without magenta: any pixel of the face that is not this grey must belong
  // to the text.
  const Bitmap plain(Filled(7, 105, qRgb(200, 200, 200)));
  auto textBox = [&](QPoint offset) {
    const QImage face = painter_->ComposeFace(QSize(60, 21), QStringLiteral("Hg"), 0, Qt::black,
                                              offset, nullptr, plain, 9);
    // Starts empty and grows by uniting one-pixel rectangles, which leaves the tight box around
    // the drawn glyphs.
    QRect box;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x)
        if (face.pixel(x, y) != qRgb(200, 200, 200)) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect normal = textBox({0, 0});
  ASSERT_FALSE(normal.isEmpty());
  // The whole box has to move, unchanged in size. In a face 60 wide the short text has room for
  // the 5 pixels to the left without being cut.
  EXPECT_EQ(textBox({1, 1}), normal.translated(1, 1));
  EXPECT_EQ(textBox({-5, 0}), normal.translated(-5, 0));
  // Centred: the text's extent lies around the middle of the face.
  const QSize measured = painter_->MeasureRichText(QStringLiteral("Hg"));
  // Drawn glyph pixels need not fill the measured advance evenly, so the centre gets a tolerance.
  EXPECT_NEAR(normal.center().x(), 30, 2 + measured.width() / 4);
}

// ---- Inline icons and text.

TEST(SkinRichTextTest, IconCodesSplitTheText) {
  const QString code{QChar(kInlineIconCode)};
  struct Case {
    const char* what;
    QString text;
    std::vector<RichTextPart> parts;
  };
  // A part is a piece of text and the icon after it, or -1 for none. All digits after a code are
  // read as one number: "12b" is icon 12 and then "b". A number outside 0 to 69 is dropped with
  // its code, and the text around it joins into one part; the long number must not wrap into a
  // valid index. A code without digits vanishes alone, so "-1" stays as text.
  const std::vector<Case> cases = {
      {"empty", QString(), {}},
      {"plain", "abc", {{"abc", -1}}},
      {"icon only", code + "5", {{"", 5}}},
      {"text around", "a" + code + "12b", {{"a", 12}, {"b", -1}}},
      {"last valid index", "a" + code + "69", {{"a", 69}}},
      {"first valid index", code + "0x", {{"", 0}, {"x", -1}}},
      {"leading zeros", code + "007", {{"", 7}}},
      {"out of range", "a" + code + "70b", {{"ab", -1}}},
      {"far out of range", "a" + code + "99999999999b", {{"ab", -1}}},
      {"no digits", "a" + code + "-1b", {{"a-1b", -1}}},
      {"two codes", code + code + "3x" + code + "4", {{"", 3}, {"x", 4}}},
      {"digits after the number end it", code + "2 7", {{"", 2}, {" 7", -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseRichText(c.text), c.parts);
  }
  EXPECT_EQ(InlineIconText(42), code + "42");
}

// Samples both sides of the places where the sizes change. Indices outside the table, 70 and -1,
// answer a size of 0, which lets callers measure and draw them as nothing.
TEST(SkinRichTextTest, InlineIconTable) {
  struct Case {
    int index;
    InlineIconInfo info;
  };
  const std::vector<Case> cases = {
      {0, {20, 20, 0}},  {9, {29, 20, -10}}, {10, {29, 20, -10}}, {11, {3, 20, 0}},
      {23, {8, 20, 0}},  {56, {11, 11, 0}},  {59, {11, 11, 0}},   {60, {29, 20, 0}},
      {62, {40, 20, 0}}, {69, {20, 20, 0}},  {70, {0, 0, 0}},     {-1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const InlineIconInfo info = GetInlineIconInfo(c.index);
    EXPECT_EQ(info.width, c.info.width) << c.index;
    EXPECT_EQ(info.height, c.info.height) << c.index;
    EXPECT_EQ(info.xOffset, c.info.xOffset) << c.index;
  }
}

TEST_F(SkinPainterTest, MeasureCountsIconWidthsWithoutOffsets) {
  const QFontMetrics metrics(painter_->UIFont());
  const int ab = metrics.horizontalAdvance(QStringLiteral("ab"));
  const int a = metrics.horizontalAdvance(QStringLiteral("a"));
  const int b = metrics.horizontalAdvance(QStringLiteral("b"));
  struct Case {
    QString text;
    int width;
  };
  // Icon 9 counts its full 29 although it is drawn 10 to the left, and the invalid icon 70 counts
  // 0. The expected "a" and "b" are measured apart because the icon splits the text; as one string
  // the font could space them differently.
  const std::vector<Case> cases = {
      {InlineIconText(3), 16},
      {InlineIconText(9), 29},
      {InlineIconText(70), 0},
      {"ab" + InlineIconText(12), ab + 35},
      {"a" + InlineIconText(56) + "b", a + b + 11},  // measured part by part
  };
  for (const Case& c : cases) {
    const QSize size = painter_->MeasureRichText(c.text);
    EXPECT_EQ(size.width(), c.width) << c.text.toStdString();
    // Icons do not raise the height: it stays the font's even with a 20-pixel icon in the text.
    EXPECT_EQ(size.height(), metrics.height());
  }
}

TEST_F(SkinPainterTest, RichTextPlacesIconsOnTheIconLine) {
  const int ab = QFontMetrics(painter_->UIFont()).horizontalAdvance(QStringLiteral("ab"));
  struct Case {
    const char* what;
    QString text;
    int x;
    int iconLeft, iconWidth, icon;
  };
  // With the icon line at 15 an icon covers rows 5 to 24. Icon 9 asked for at x = 30 starts at 20
  // because of its offset of -10, whereas icon 3 has no offset and starts at the end of the text
  // before it.
  const std::vector<Case> cases = {
      {"icon alone", InlineIconText(3), 10, 10, 16, 3},
      {"after text", "ab" + InlineIconText(3), 10, 10 + ab, 16, 3},
      {"drawn 10 to the left", InlineIconText(9), 30, 20, 29, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QImage target = Filled(100, 40, kWhite);
    {
      QPainter painter(&target);
      painter_->DrawRichText(painter, c.text, c.x, 0, 15, Qt::black);
    }
    // Top at the icon line - 10; uncovered parts of the slot leave the target.
    EXPECT_EQ(target.pixel(c.iconLeft, 5), InlineColour(c.icon));
    EXPECT_EQ(target.pixel(c.iconLeft + c.iconWidth - 1, 24), InlineColour(c.icon));
    EXPECT_EQ(target.pixel(c.iconLeft + c.iconWidth, 5), kWhite);
    EXPECT_EQ(target.pixel(c.iconLeft, 4), kWhite);
    EXPECT_EQ(target.pixel(c.iconLeft, 25), kWhite);
  }
}

TEST_F(SkinPainterTest, InlineIconIsCentredInItsRectangle) {
  struct Case {
    int index;
    QRect rect;
    QRect icon;
  };
  // Each half is rounded down before subtracting. For the 11-pixel icon in a width of 40 this is
  // 20 - 5 = 15, where (40 - 11) / 2 would give 14. In the last case it is 5 + 7 - 8 = 4 and 5 + 7
  // - 10 = 2, so the icon sticks out of its rectangle and is not clipped.
  const std::vector<Case> cases = {
      {2, QRect(0, 0, 40, 30), QRect(11, 5, 18, 20)},
      {56, QRect(0, 0, 40, 30), QRect(15, 10, 11, 11)},
      {3, QRect(5, 5, 15, 15), QRect(4, 2, 16, 20)},  // larger: halves taken separately
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    QImage target = Filled(50, 40, kWhite);
    {
      QPainter painter(&target);
      painter_->DrawInlineIcon(painter, c.rect, c.index);
      // An index past the table must leave no mark; it is drawn over the valid icon, so any trace
      // would show in the full comparison below.
      painter_->DrawInlineIcon(painter, c.rect, 70);
    }
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x)
        ASSERT_EQ(target.pixel(x, y), c.icon.contains(x, y) ? InlineColour(c.index) : kWhite)
            << x << "," << y;
  }
}

// ---- Command pictures and cursors.

TEST_F(SkinPainterTest, CommandBitmapBlendsTheToolbarIconOverTheFill) {
  // Without a lookup no command has a picture, and the same holds for a name the lookup answers
  // with -1.
  EXPECT_EQ(painter_->MakeCommandBitmap(QStringLiteral("Move"), kWhite), nullptr);
  painter_->SetCommandIconLookup(
      [](const QString& name) { return name == QLatin1String("Move") ? 1 : -1; });
  EXPECT_EQ(painter_->MakeCommandBitmap(QStringLiteral("Nothing"), kWhite), nullptr);

  struct Case {
    QRgb fill;
    int column;
    QRgb expected;
  };
  // The values fit (a * icon + (256 - a) * fill) >> 8. Green at coverage 32 over white is (32 * 1
  // + 224 * 255) >> 8 = 223. Full coverage still lets 1/256 of the fill through: red stays 250
  // over white but drops to 249 over the skin colour.
  const std::vector<Case> cases = {
      {kWhite, 0, qRgb(250, 1, 0)},     // full coverage
      {kWhite, 25, qRgb(254, 223, 223)},  // coverage 32
      {0, 0, qRgb(249, 1, 0)},          // 0: over the skin colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fill << " column " << c.column);
    const std::unique_ptr<Bitmap> bitmap = painter_->MakeCommandBitmap(QStringLiteral("Move"), c.fill);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Size(), QSize(32, 30));
    EXPECT_EQ(bitmap->Image().pixel(c.column, 29), c.expected);
  }
}

// Hortane Photo shows the strip's general picture (cell 16) for a command
// the installed lookup does not know; without a lookup there is none.
TEST_F(SkinPainterTest, ThePhotoEditionsCommandWithoutAPictureShowsCellSixteen) {
  ScopedEdition photo(Edition::Photo);
  EXPECT_EQ(painter_->MakeCommandBitmap(QStringLiteral("Nothing"), kWhite), nullptr);
  // Installing a lookup is what turns the general picture on, since the same call returned null
  // just before.
  painter_->SetCommandIconLookup(
      [](const QString& name) { return name == QLatin1String("Move") ? 1 : -1; });
  const std::unique_ptr<Bitmap> unknown =
      painter_->MakeCommandBitmap(QStringLiteral("Nothing"), kWhite);
  ASSERT_NE(unknown, nullptr);
  // Over white, full coverage gives the icon's colour back exactly, so the green value names the
  // cell: 16 here and 1 for the known command.
  EXPECT_EQ(unknown->Image().pixel(0, 29), ToolbarColour(16));
  const std::unique_ptr<Bitmap> known = painter_->MakeCommandBitmap(QStringLiteral("Move"), kWhite);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->Image().pixel(0, 29), ToolbarColour(1));
}

TEST_F(SkinPainterTest, CursorsPlaceTheGlyphOverTheArrowBase) {
  struct Probe {
    const char* what;
    QPoint at;
    QRgb expected;
  };
  struct Case {
    const char* what;
    std::function<QImage()> make;
    std::vector<Probe> probes;
  };
  // A glyph pixel with coverage above 32 replaces the base, alpha included, and is not blended
  // with it: (5, 9) lies in the visible corner of the base and still shows the pure glyph. The
  // inline icon is cut from 10 columns before its slot, so cursor columns 2 to 11 come from the
  // end of slot 8 and the icon itself begins at column 12.
  const std::vector<Case> cases = {
      {"toolbar icon 1: 32 x 30 at (0, 9)",
       [&] { return painter_->MakeToolbarIconImage(1); },
       {{"base", {5, 5}, qRgba(0, 0, 255, 200)},
        {"glyph, full coverage", {5, 9}, qRgba(250, 1, 0, 255)},
        {"glyph, coverage 33", {15, 20}, qRgba(250, 1, 0, 33)},
        {"glyph, coverage 32 leaves the base", {25, 20}, qRgba(0, 0, 255, 0)},
        {"below the glyph", {5, 39}, qRgba(0, 0, 255, 0)}}},
      {"inline icon 9: cut 10 left of its slot, at (2, 14)",
       [&] { return painter_->MakeButtonIconImage(9); },
       {{"uncovered part from the slot before", {11, 14}, qRgba(0, 0, 255, 0)},
        {"the icon's first column", {12, 14}, qRgba(27, 100, 200, 255)},
        {"the icon's last row", {12, 33}, qRgba(27, 100, 200, 255)},
        {"below", {12, 34}, qRgba(0, 0, 255, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage cursor = c.make();
    ASSERT_EQ(cursor.size(), QSize(48, 48));
    // Reading blue where alpha is 0 works only if the image keeps its colours unpremultiplied; a
    // premultiplied one would have lost them.
    for (const Probe& p : c.probes) EXPECT_EQ(cursor.pixel(p.at), p.expected) << p.what;
  }
  EXPECT_FALSE(painter_->MakeToolbarIcon(1).pixmap().isNull());
}

// ---- Colours and metrics.

TEST_F(SkinPainterTest, ColourRequestsOfDialogKindsGetTheSkinBrush) {
  struct Case {
    CtlColorKind kind;
    bool skinned;
  };
  const std::vector<Case> cases = {
      {CtlColorKind::kMessageBox, true}, {CtlColorKind::kDialog, true},
      {CtlColorKind::kStatic, true},     {CtlColorKind::kEdit, false},
      {CtlColorKind::kListBox, false},   {CtlColorKind::kButton, false},
      {CtlColorKind::kScrollBar, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    QImage image = Filled(2, 2, kWhite);
    QPainter painter(&image);
    // Red pen, opaque background and red palette text are set first so that a change by the
    // painter, and equally the lack of one for the other kinds, can be seen.
    painter.setPen(Qt::red);
    painter.setBackgroundMode(Qt::OpaqueMode);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    window.setPalette(palette);
    const QBrush brush = painter_->OnCtlColor(&painter, &window, c.kind);
    // Kinds that are not skinned still get a usable brush, a white one, but painter and window
    // keep their settings.
    EXPECT_EQ(brush.color().rgb(), c.skinned ? kSkinBackground : kWhite);
    EXPECT_EQ(painter.pen().color() == QColor(Qt::black), c.skinned);
    EXPECT_EQ(painter.backgroundMode() == Qt::TransparentMode, c.skinned);
    EXPECT_EQ(window.palette().color(QPalette::WindowText) == QColor(Qt::black), c.skinned);
  }
}

TEST_F(SkinPainterTest, SunkenFrameIsDarkTopLeftAndLightBottomRight) {
  QImage target = Filled(8, 7, kWhite);
  {
    QPainter painter(&target);
    painter_->DrawSunkenFrame(painter, QRect(1, 1, 5, 4));
  }
  // The rectangle spans x 1 to 5 and y 1 to 4. The light lines take both shared corners, (5, 1)
  // and (1, 4), so the dark ones stop one pixel short. The four conditions below give no pixel two
  // different colours.
  const QRgb dark = qRgb(73, 52, 36), light = qRgb(255, 228, 187);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 8; ++x) {
      QRgb expected = kWhite;
      if (x == 5 && y >= 1 && y <= 4) expected = light;
      if (y == 4 && x >= 1 && x <= 5) expected = light;
      if (y == 1 && x >= 1 && x <= 4) expected = dark;
      if (x == 1 && y >= 1 && y <= 3) expected = dark;
      EXPECT_EQ(target.pixel(x, y), expected) << x << "," << y;
    }
  }
}

// The controls' one focus rectangle: dots along the edges only (the inside
// and the outside keep their pixels), whatever the caller's pen, brush and
// antialiasing, which it gets back unchanged.
TEST_F(SkinPainterTest, FocusRectIsADottedOutlineThatKeepsThePaintersState) {
  for (bool antialiased : {false, true}) {
    SCOPED_TRACE(antialiased);
    QImage target = Filled(12, 9, kWhite);
    // The outline runs along x + width and y + height, one pixel beyond QRect's right() of 8 and
    // bottom() of 5, as QPainter::drawRect does with a thin pen. A caller that wants the dots
    // inside its area has to pass a rectangle one smaller each way.
    const QRect outline(2, 1, 7, 5);  // edges x = 2 and 9, y = 1 and 6
    {
      QPainter painter(&target);
      painter.setRenderHint(QPainter::Antialiasing, antialiased);
      // A thick red pen and a green brush would leave coloured or filled pixels if the painter
      // used the caller's settings.
      painter.setPen(QPen(Qt::red, 3));
      painter.setBrush(Qt::green);
      painter_->DrawFocusRect(painter, outline);
      EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
      EXPECT_EQ(painter.pen().width(), 3);
      EXPECT_EQ(painter.brush().color(), QColor(Qt::green));
      EXPECT_EQ(painter.testRenderHint(QPainter::Antialiasing), antialiased);
    }
    int dots = 0, gaps = 0;
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        // These edges have 24 pixels in all, of which the counts below ask for at least 5 dots and
        // 5 gaps without fixing the pattern.
        const bool edge = ((x == 2 || x == 9) && y >= 1 && y <= 6) ||
                          ((y == 1 || y == 6) && x >= 2 && x <= 9);
        const QRgb pixel = target.pixel(x, y);
        if (!edge) {
          EXPECT_EQ(pixel, kWhite) << x << "," << y;
          continue;
        }
        // Only whole black dots and untouched gaps: no grey, no fill.
        EXPECT_TRUE(pixel == kWhite || pixel == SkinRgb(SkinColour::kFocus)) << x << "," << y;
        (pixel == kWhite ? gaps : dots) += 1;
      }
    }
    // Dotted, not solid, not missing.
    EXPECT_GT(dots, 4);
    EXPECT_GT(gaps, 4);
  }
}

TEST_F(SkinPainterTest, DialogColoursAreTheSkinsBackgroundAndText) {
  QWidget window;
  QPalette palette = window.palette();
  // Red is none of the expected colours, so each role shows whether it was replaced or left alone.
  palette.setColor(QPalette::Window, Qt::red);
  palette.setColor(QPalette::WindowText, Qt::red);
  palette.setColor(QPalette::Base, Qt::red);
  window.setPalette(palette);
  painter_->ApplyDialogColours(window);
  EXPECT_EQ(window.palette().color(QPalette::Window).rgb(), kSkinBackground);
  EXPECT_EQ(window.palette().color(QPalette::WindowText).rgb(), SkinRgb(SkinColour::kText));
  // Only the window's own colours: its fields keep theirs.
  EXPECT_EQ(window.palette().color(QPalette::Base), QColor(Qt::red));
}

// Every role has an opaque colour in the table, and the painter answers it.
TEST_F(SkinPainterTest, EveryRoleHasAnOpaqueColour) {
  // Running up to kCount covers a newly added role without a change here, as long as the roles
  // stay numbered from 0 without holes and kCount stays last.
  for (int i = 0; i < static_cast<int>(SkinColour::kCount); ++i) {
    const auto role = static_cast<SkinColour>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(qAlpha(SkinRgb(role)), 255);
    EXPECT_EQ(painter_->Colour(role).rgba(), SkinRgb(role));
  }
}

TEST(SkinMetricsTest, ButtonHeightsFollowTheScreenDpi) {
  struct Case {
    int dpi, button, small;
  };
  // The input is the height of the whole strip; a fifth of it is scaled by dpi / 96 and rounded
  // up. At 120 dpi 21 becomes 26.25 and then 27, which rounding to the nearest would make 26.
  for (const Case& c : std::vector<Case>{{96, 21, 18}, {144, 32, 27}, {120, 27, 23}}) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(SkinPainter::ScaledStateHeight(105, c.dpi), c.button);
    EXPECT_EQ(SkinPainter::ScaledStateHeight(90, c.dpi), c.small);
  }
  // The width is 14/4 of the character width, rounded down: 7 gives 24.5 and so 24.
  EXPECT_EQ(SkinPainter::SmallButtonWidthFor(6), 21);
  EXPECT_EQ(SkinPainter::SmallButtonWidthFor(7), 24);
}

TEST_F(SkinPainterTest, PainterPublishesItsMetrics) {
  QFont wide = SkinPainter::DefaultUIFont();
  wide.setPointSize(16);
  struct Case {
    int dpi;
    QFont font;
    int button, small;
  };
  // Dpi and font change together in the second case: the heights follow the dpi, from strips of
  // 105 and 90 rows, and the small button's width follows the font.
  for (const Case& c : std::vector<Case>{{96, SkinPainter::DefaultUIFont(), 21, 18},
                                         {144, wide, 32, 27}}) {
    SCOPED_TRACE(c.dpi);
    const SkinPainter painter(c.dpi, c.font);
    EXPECT_EQ(painter.GetButtonHeight(), c.button);
    EXPECT_EQ(painter.GetSmallButtonHeight(), c.small);
    EXPECT_EQ(painter.GetSmallButtonWidth(), SkinPainter::CharWidthOf(c.font) * 14 / 4);
  }
}

TEST(SkinPainterRegistryTest, RegisteredPainterWinsOverTheDefault) {
  SkinPainter* fallback = GetSkinPainter();
  ASSERT_NE(fallback, nullptr);
  {
    // The registry keeps a plain pointer and does not own the painter, which lives on the stack
    // here. Its destruction at the end of the block has to clear the registration, or the next
    // call would return a dangling pointer; the same default object as before must come back.
    SkinPainter mine(96, SkinPainter::DefaultUIFont());
    SetSkinPainter(&mine);
    EXPECT_EQ(GetSkinPainter(), &mine);
  }
  // A painter going away unregisters itself.
  EXPECT_EQ(GetSkinPainter(), fallback);
}

}  // namespace
