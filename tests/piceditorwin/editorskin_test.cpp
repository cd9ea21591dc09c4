// The editor's skin painter: the scheme table, the shading arithmetic, where
// frames, bars and tiles land, the background pattern's alignment across
// windows and the button face's state bands, on small pictures written into
// a temporary skin folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <vector>

#include "piceditor/window/editorskin.h"

namespace {

using dantrel::EditorSkin;
using dantrel::SkinTile;

constexpr uint32_t kGuard = 0xFF123456u;
constexpr int kBackGrey = 200;

QRgb Grey(int v) { return qRgb(v, v, v); }

// The pixel's colour without its alpha byte.
uint32_t ColourAt(const QImage& picture, int x, int y) {
  return picture.pixel(x, y) & 0x00FFFFFFu;
}

// The result of shading the skin's grey background with shade n (n < 128).
uint32_t DarkenedBack(int n) {
  const int v = kBackGrey * n >> 7;
  return Grey(v) & 0x00FFFFFFu;
}

SkinTile TileOf(int width, int height, std::vector<int> shades) {
  SkinTile tile;
  tile.width = width;
  tile.height = height;
  for (int n : shades) tile.pixels.push_back(0xFF000000u | uint32_t(n) << 8);
  return tile;
}

class EditorSkinTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Set A: each piece a different uniform shade, 20 + 10 i.
    const std::array<QSize, 8> sizesA = {QSize(1, 4), QSize(8, 8), QSize(4, 1), QSize(8, 8),
                                         QSize(1, 4), QSize(8, 8), QSize(4, 1), QSize(8, 8)};
    for (size_t i = 0; i < 8; ++i)
      WriteUniform(EditorSkin::kFrameSetAIds[i], sizesA[i], ShadeA(int(i)));
    WriteUniform(EditorSkin::kBarLeftId, QSize(16, 16), 32);
    WriteUniform(EditorSkin::kBarMiddleId, QSize(1, 16), 64);
    WriteUniform(EditorSkin::kBarRightId, QSize(16, 16), 96);
    WriteUniform(EditorSkin::kCheckBoxId, QSize(16, 16), 64);
    // Every scheme's background a uniform grey except brushed metal, which
    // carries a pattern that tells each texel apart.
    for (int scheme = 0; scheme < 8; ++scheme) {
      int id = 0;
      EditorSkin::GetSchemeResources(scheme, &id, nullptr);
      WriteUniform(id, QSize(256, 256), kBackGrey);
    }
    QImage pattern(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) pattern.setPixel(x, y, PatternAt(x, y));
    ASSERT_TRUE(pattern.save(Path(kPatternId)));
    // The button face: each state band its own colour, with magenta corners
    // on the normal band; the first band's rows told apart by their red.
    QImage face(7, 105, QImage::Format_RGB32);
    for (int y = 0; y < 105; ++y)
      for (int x = 0; x < 7; ++x)
        face.setPixel(x, y, y < 21 ? qRgb(y * 10, 40, 40) : BandColour(y / 21));
    face.setPixel(0, 0, qRgb(255, 0, 255));
    ASSERT_TRUE(face.save(Path(EditorSkin::kButtonFaceId)));
  }

  static int ShadeA(int i) { return 20 + 10 * i; }
  static QRgb BandColour(int band) { return qRgb(30 + 40 * band, 90, 160); }
  static QRgb PatternAt(int x, int y) { return qRgb(x, y, (x * 7 + y * 3) & 255); }
  static constexpr int kPatternId = 2071;  // tan, scheme 6

  QString Path(int id) const { return EditorSkin::PicturePath(folder_.path(), id); }
  void WriteUniform(int id, QSize size, int shade) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Grey(shade));
    ASSERT_TRUE(picture.save(Path(id)));
  }
  QImage Canvas(int width, int height) const {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(kGuard);
    return canvas;
  }

  QTemporaryDir folder_;
};

TEST(EditorSkinSchemes, TableAnswersEveryIndex) {
  struct Case {
    int scheme, bitmap, name;
  };
  const Case cases[] = {{0, 2064, 6025}, {1, 2065, 6018}, {2, 2066, 6019}, {3, 2067, 6020},
                        {4, 2068, 6021}, {5, 2069, 6022}, {6, 2071, 6023}, {7, 2072, 6024},
                        {8, 2069, 6022}, {9, 2069, 6022}, {-1, 2069, 6022}, {1000, 2069, 6022}};
  for (const Case& c : cases) {
    int bitmap = 0, name = 0;
    EditorSkin::GetSchemeResources(c.scheme, &bitmap, &name);
    EXPECT_EQ(bitmap, c.bitmap) << c.scheme;
    EXPECT_EQ(name, c.name) << c.scheme;
    EXPECT_NE(bitmap, 2070) << c.scheme;
  }
  int bitmap = 0;
  EditorSkin::GetSchemeResources(3, &bitmap, nullptr);
  EXPECT_EQ(bitmap, 2067);
  int name = 0;
  EditorSkin::GetSchemeResources(3, nullptr, &name);
  EXPECT_EQ(name, 6020);
}

TEST(EditorSkinShade, ChannelArithmetic) {
  // Buffer pixel r 200, g 100, b 50 under each shade; the tile's red and
  // blue bytes are ignored.
  struct Case {
    int shade;
    int r, g, b;
  };
  const Case cases[] = {
      {128, 199, 99, 49},    // nearly unchanged
      {0, 0, 0, 0},          // black
      {64, 100, 50, 25},     // half
      {127, 198, 99, 49},    // just below the middle
      {160, 238, 151, 107},  // m 32: (223 c >> 8) + 64
      {200, 255, 215, 179},  // m 72: red clips
      {255, 255, 255, 255},  // m 127: every channel clips
  };
  for (const Case& c : cases) {
    SkinTile tile = TileOf(1, 1, {c.shade});
    tile.pixels[0] |= 0x00FF00FFu;
    uint32_t pixel = 0xFFC86432u;
    EditorSkin::ShadeTile(&pixel, tile, 0, 0, 1, 1);
    EXPECT_EQ(pixel, uint32_t(qRgb(c.r, c.g, c.b)) & 0x00FFFFFFu) << "shade " << c.shade;
  }
}

TEST(EditorSkinShade, StartOutsideSkipsAndEdgesCut) {
  const SkinTile tile = TileOf(2, 2, {0, 0, 0, 0});
  struct Case {
    int x, y;
    std::vector<int> blackened;  // indices into a 3 x 3 buffer
  };
  const Case cases[] = {
      {0, 0, {0, 1, 3, 4}},
      {2, 2, {8}},     // reaches past both edges: cut
      {2, 0, {2, 5}},  // past the right edge
      {-1, 0, {}},     // start outside: nothing, though part would fit
      {0, -1, {}},
      {3, 0, {}},
      {0, 3, {}},
  };
  for (const Case& c : cases) {
    // A guard row after the buffer catches writes past its end.
    std::vector<uint32_t> buffer(12, 0xFFFFFFFFu);
    EditorSkin::ShadeTile(buffer.data(), tile, c.x, c.y, 3, 3);
    for (int i = 0; i < 12; ++i) {
      const bool dark = std::find(c.blackened.begin(), c.blackened.end(), i) != c.blackened.end();
      EXPECT_EQ(buffer[size_t(i)], dark ? 0u : 0xFFFFFFFFu) << c.x << "," << c.y << " at " << i;
    }
  }
  std::vector<uint32_t> buffer(4, 0xFFFFFFFFu);
  EditorSkin::ShadeTile(buffer.data(), SkinTile{}, 0, 0, 2, 2);
  EXPECT_EQ(buffer, std::vector<uint32_t>(4, 0xFFFFFFFFu));
}

TEST(EditorSkinShade, RunsTestEachStart) {
  const SkinTile tile = TileOf(1, 1, {0});
  std::vector<uint32_t> row(4, 0xFFFFFFFFu);
  EditorSkin::ShadeRunX(row.data(), tile, -2, 0, 4, 1, 4);
  EXPECT_EQ(row, (std::vector<uint32_t>{0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  std::vector<uint32_t> column(4, 0xFFFFFFFFu);
  EditorSkin::ShadeRunY(column.data(), tile, 0, 3, 1, 4, 3);
  EXPECT_EQ(column, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}));
}

TEST_F(EditorSkinTest, BoxFramePutsCornersAndEdgesInPlace) {
  EditorSkin skin(folder_.path(), 0);
  QImage canvas = Canvas(50, 40);
  {
    QPainter painter(&canvas);
    skin.PaintFrameA(painter, QRect(5, 5, 40, 30), QPoint(0, 0), 2);
  }
  // Piece index by position in the 40 x 30 frame (corner 8, edge 4).
  struct Probe {
    int x, y, piece;
  };
  const Probe probes[] = {
      {0, 0, 1},   {7, 7, 1},   {32, 0, 7},  {39, 7, 7},  {0, 22, 3},  {7, 29, 3},
      {32, 22, 5}, {39, 29, 5}, {8, 0, 0},   {31, 3, 0},  {8, 26, 4},  {31, 29, 4},
      {0, 8, 2},   {3, 21, 2},  {36, 8, 6},  {39, 21, 6},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(ColourAt(canvas, 5 + p.x, 5 + p.y), DarkenedBack(ShadeA(p.piece)))
        << p.x << "," << p.y;
  // Inside the frame the background is untouched; outside the rectangle
  // nothing is painted.
  for (const QPoint& inside : {QPoint(8, 4), QPoint(4, 8), QPoint(20, 15), QPoint(30, 25)})
    EXPECT_EQ(ColourAt(canvas, 5 + inside.x(), 5 + inside.y()), Grey(kBackGrey) & 0xFFFFFFu);
  for (const QPoint& outside : {QPoint(4, 4), QPoint(45, 20), QPoint(20, 35)})
    EXPECT_EQ(canvas.pixel(outside), kGuard);
  // The result is opaque.
  EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 255);
}

TEST_F(EditorSkinTest, EdgeKindsShadeTheTopRowOnly) {
  EditorSkin skin(folder_.path(), 0);
  struct Case {
    int kind, piece;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 4}}) {
    QImage canvas = Canvas(20, 10);
    {
      QPainter painter(&canvas);
      skin.PaintFrameA(painter, QRect(0, 0, 20, 10), QPoint(0, 0), c.kind);
    }
    for (int x : {0, 10, 19}) {
      EXPECT_EQ(ColourAt(canvas, x, 0), DarkenedBack(ShadeA(c.piece))) << c.kind;
      EXPECT_EQ(ColourAt(canvas, x, 3), DarkenedBack(ShadeA(c.piece))) << c.kind;
      EXPECT_EQ(ColourAt(canvas, x, 4), Grey(kBackGrey) & 0xFFFFFFu) << c.kind;
    }
  }
}

TEST_F(EditorSkinTest, FrameSmallerThanItsCornersStaysInside) {
  EditorSkin skin(folder_.path(), 0);
  for (const QSize size : {QSize(10, 6), QSize(3, 3), QSize(1, 1)}) {
    QImage canvas = Canvas(size.width() + 4, size.height() + 4);
    {
      QPainter painter(&canvas);
      skin.PaintFrameA(painter, QRect(QPoint(2, 2), size), QPoint(0, 0), 2);
    }
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        const bool inside = QRect(QPoint(2, 2), size).contains(x, y);
        if (!inside) EXPECT_EQ(canvas.pixel(x, y), kGuard) << x << "," << y;
      }
    // The top-left corner is always there.
    EXPECT_EQ(ColourAt(canvas, 2, 2), DarkenedBack(ShadeA(1)));
  }
}

TEST_F(EditorSkinTest, PatternContinuesAcrossWindows) {
  EditorSkin skin(folder_.path(), 6);
  ASSERT_EQ(skin.BackgroundId(), kPatternId);
  skin.SetMainOrigin(QPoint(100, 50));
  // Two windows side by side, and one above and left of the main window's
  // origin (the pattern wraps).
  for (const QPoint origin : {QPoint(130, 70), QPoint(180, 70), QPoint(40, 10)}) {
    QImage canvas = Canvas(50, 40);
    {
      QPainter painter(&canvas);
      skin.FillBackground(painter, canvas.rect(), origin);
    }
    for (int y = 0; y < 40; y += 3)
      for (int x = 0; x < 50; x += 7) {
        const int tx = ((origin.x() + x - 100) % 256 + 256) % 256;
        const int ty = ((origin.y() + y - 50) % 256 + 256) % 256;
        ASSERT_EQ(ColourAt(canvas, x, y), PatternAt(tx, ty) & 0xFFFFFFu)
            << origin.x() << "," << origin.y() << " at " << x << "," << y;
      }
  }
  // A frame painted at an offset inside a window shows the same pattern
  // where its centre is left alone.
  QImage canvas = Canvas(60, 60);
  {
    QPainter painter(&canvas);
    skin.PaintFrameA(painter, QRect(10, 10, 40, 40), QPoint(130, 70), 2);
  }
  EXPECT_EQ(ColourAt(canvas, 30, 30), PatternAt(130 + 30 - 100, 70 + 30 - 50) & 0xFFFFFFu);
}

TEST_F(EditorSkinTest, ControlColourAlignsToTheWindow) {
  EditorSkin skin(folder_.path(), 6);
  skin.SetMainOrigin(QPoint(0, 0));
  QWidget window;
  window.setGeometry(70, 30, 40, 40);
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  struct Case {
    int kind;
    bool pattern;
  };
  for (const Case& c : {Case{EditorSkin::kCtlDialog, true}, Case{EditorSkin::kCtlStatic, true},
                        Case{EditorSkin::kCtlMsgBox, true}, Case{EditorSkin::kCtlEdit, false},
                        Case{EditorSkin::kCtlButton, false}}) {
    QImage canvas = Canvas(8, 8);
    {
      QPainter painter(&canvas);
      painter.fillRect(canvas.rect(), skin.OnCtlColor(&window, c.kind));
    }
    const uint32_t expected =
        c.pattern ? PatternAt((origin.x() + 5) & 255, (origin.y() + 3) & 255) & 0xFFFFFFu
                  : 0xFFFFFFu;
    EXPECT_EQ(ColourAt(canvas, 5, 3), expected) << c.kind;
  }
}

TEST_F(EditorSkinTest, ButtonStatesPickTheirBand) {
  EditorSkin skin(folder_.path(), 0);
  using Draw = void (EditorSkin::*)(QPainter&, const QRect&, const QString&, bool,
                                    const QPoint&) const;
  struct Case {
    Draw draw;
    int band;
  };
  const Case cases[] = {{&EditorSkin::DrawButtonPressed, 1},
                        {&EditorSkin::DrawButtonHot, 2},
                        {&EditorSkin::DrawButtonDisabled, 4}};
  for (const Case& c : cases) {
    QImage canvas = Canvas(30, 21);
    {
      QPainter painter(&canvas);
      (skin.*c.draw)(painter, canvas.rect(), QString(), false, QPoint(0, 0));
    }
    for (const QPoint p : {QPoint(0, 0), QPoint(15, 10), QPoint(29, 20)})
      EXPECT_EQ(ColourAt(canvas, p.x(), p.y()), BandColour(c.band) & 0xFFFFFFu) << c.band;
  }
  // The normal band: its magenta corner shows the background.
  QImage canvas = Canvas(30, 21);
  {
    QPainter painter(&canvas);
    skin.DrawButtonNormal(painter, canvas.rect(), QString(), false, QPoint(0, 0));
  }
  EXPECT_EQ(ColourAt(canvas, 0, 0), Grey(kBackGrey) & 0xFFFFFFu);
  EXPECT_EQ(ColourAt(canvas, 15, 5), uint32_t(qRgb(50, 40, 40)) & 0xFFFFFFu);
}

TEST_F(EditorSkinTest, TallButtonStretchesTheSplitRows) {
  EditorSkin skin(folder_.path(), 0);
  QImage canvas = Canvas(20, 40);
  {
    QPainter painter(&canvas);
    skin.DrawButtonNormal(painter, canvas.rect(), QString(), false, QPoint(0, 0));
  }
  // Face rows 0..9 on top, row 9 over 9 more rows, row 10 over 10, then
  // rows 10..20.
  for (int y = 0; y < 40; ++y) {
    int row;
    if (y < 10) row = y;
    else if (y < 19) row = 9;
    else if (y < 29) row = 10;
    else row = y - 19;
    EXPECT_EQ(qRed(canvas.pixel(10, y)), row * 10) << "row " << y;
  }
  // A short button uses the face's top rows; too small a one draws nothing.
  QImage low = Canvas(20, 6);
  {
    QPainter painter(&low);
    skin.DrawButtonNormal(painter, low.rect(), QString(), false, QPoint(0, 0));
  }
  EXPECT_EQ(qRed(low.pixel(10, 5)), 50);
  for (const QSize size : {QSize(5, 20), QSize(20, 1)}) {
    QImage tiny = Canvas(size.width(), size.height());
    {
      QPainter painter(&tiny);
      skin.DrawButtonHot(painter, tiny.rect(), QString(), false, QPoint(0, 0));
    }
    EXPECT_EQ(tiny.pixel(0, 0), kGuard);
  }
}

TEST_F(EditorSkinTest, PressedCaptionMovesRightAndDown) {
  EditorSkin skin(folder_.path(), 0);
  auto inkBox = [&](bool pressed) {
    QImage canvas = Canvas(60, 30);
    {
      QPainter painter(&canvas);
      if (pressed) skin.DrawButtonPressed(painter, canvas.rect(), QStringLiteral("OK"), false, {});
      else skin.DrawButtonHot(painter, canvas.rect(), QStringLiteral("OK"), false, {});
    }
    QRect box;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        if (qGreen(canvas.pixel(x, y)) < 40) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect normal = inkBox(false), pressed = inkBox(true);
  ASSERT_FALSE(normal.isEmpty());
  EXPECT_EQ(pressed.topLeft() - normal.topLeft(), QPoint(2, 2));
}

TEST_F(EditorSkinTest, CopiedBackgroundKeepsThePictureUnderTheFace) {
  EditorSkin skin(folder_.path(), 0);
  QImage canvas = Canvas(30, 21);
  {
    QPainter painter(&canvas);
    skin.DrawButtonNormal(painter, QRect(0, 0, 30, 21), QString(), true, QPoint(0, 0));
  }
  // The magenta corner shows what was there before.
  EXPECT_EQ(canvas.pixel(0, 0), kGuard);
}

TEST_F(EditorSkinTest, BarShadesACentredBand) {
  EditorSkin skin(folder_.path(), 0);
  QImage target(60, 30, QImage::Format_RGB32);
  target.fill(Grey(kBackGrey));
  skin.PaintBar(target, target.rect());
  const int top = 15 - 8;
  for (int y = 0; y < 30; ++y) {
    const bool band = y >= top && y < top + 16;
    struct Probe {
      int x, shade;
    };
    for (const Probe p : {Probe{0, 32}, Probe{15, 32}, Probe{16, 64}, Probe{43, 64},
                          Probe{44, 96}, Probe{59, 96}})
      EXPECT_EQ(ColourAt(target, p.x, y),
                band ? DarkenedBack(p.shade) : Grey(kBackGrey) & 0xFFFFFFu)
          << p.x << "," << y;
  }
}

TEST_F(EditorSkinTest, TilesByIdAndMissingPictures) {
  EditorSkin skin(folder_.path(), 0);
  const SkinTile* check = skin.FindTile(EditorSkin::kCheckBoxId);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->width, 16);
  EXPECT_EQ(skin.FindTile(9999), nullptr);
  QImage canvas = Canvas(30, 30);
  {
    QPainter painter(&canvas);
    skin.PaintTile(painter, check, QPoint(4, 6), QPoint(0, 0));
    skin.PaintTile(painter, nullptr, QPoint(0, 0), QPoint(0, 0));
    // The radio button's picture is not in the folder: nothing drawn.
    skin.PaintTile(painter, skin.FindTile(EditorSkin::kRadioButtonId), QPoint(0, 0), {});
  }
  EXPECT_EQ(canvas.pixel(3, 6), kGuard);
  EXPECT_EQ(ColourAt(canvas, 4, 6), DarkenedBack(64));
  EXPECT_EQ(ColourAt(canvas, 19, 21), DarkenedBack(64));
  EXPECT_EQ(canvas.pixel(20, 21), kGuard);
  EXPECT_EQ(canvas.pixel(0, 0), kGuard);

  // A skin without its folder paints plain surfaces and no frames.
  EditorSkin bare(QString(), 5);
  QImage plain = Canvas(20, 20);
  {
    QPainter painter(&plain);
    bare.PaintFrameB(painter, plain.rect(), QPoint(0, 0), 2);
    bare.DrawButtonNormal(painter, plain.rect(), QStringLiteral("x"), false, {});
  }
  EXPECT_NE(plain.pixel(0, 0), kGuard);
  EXPECT_EQ(plain.pixel(0, 0), plain.pixel(10, 10));
}

}  // namespace
