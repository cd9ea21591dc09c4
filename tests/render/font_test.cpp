// Fonts of the view text: metrics of the installed faces ("Arial" comes out
// as Liberation Sans, whose widths are Arial's), the glyph atlas filling and
// opening further atlases, and the quads a glyph draws.
//
// The faces are reached through Qt's font database, which needs a GUI
// application; the tests skip without one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "render/font.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "glyphfans.h"

namespace {

// Liberation Sans: 2048 units to the em, ascent 1854 and descent 434, so a
// cell height of 150 pixels is an em of 150 * 2048 / 2288 pixels.
constexpr double kUnitsPerCellHeight = 2288.0;

}  // namespace

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFonts()) GTEST_SKIP() << "the font database needs a GUI application";
    ResMgr::SetCurrentFrameTime(1000);
  }

  FakeApp app_;
};

// Widths at the 150-pixel reference are whole pixels / 150; advances in
// font units of Liberation Sans (the same as Arial's).
TEST_F(FontTest, ReferenceAdvancesComeFromTheFaceAtCellHeight150) {
  Font font(0, 12, 0);
  struct Case {
    char16_t c;
    int units;
  } cases[] = {{u'H', 1479}, {u'o', 1139}, {u' ', 569}, {u'i', 455}, {u'W', 1933}, {u'1', 1139}};
  for (const Case& item : cases) {
    const double expected = std::round(item.units * 150.0 / kUnitsPerCellHeight) / 150.0;
    EXPECT_NEAR(font.GetGlyph(item.c).advance, expected, 0.5 / 150.0)
        << "character " << static_cast<int>(item.c);
  }
  // Cell height 150 plus the external leading (67 units, 4.4 pixels).
  EXPECT_NEAR(font.LineHeight(), 154.0 / 150.0, 0.5 / 150.0);
}

TEST_F(FontTest, MeasureStringScalesTheReferenceWidthsBySize) {
  Font font(0, 18, 0);
  // "Hortane": 3.557 em; at a cell height of 100 pixels, 100 * 2048 / 2288
  // pixels to the em.
  EXPECT_NEAR(Font::MeasureString(QStringLiteral("Hortane"), &font, 100.0f),
              3.557 * 100.0 * 2048.0 / kUnitsPerCellHeight, 1.0);
  // The font's own size plays no part: only the size given.
  Font small(0, 9, 0);
  EXPECT_FLOAT_EQ(Font::MeasureString(QStringLiteral("Hortane"), &small, 37.5f),
                  Font::MeasureString(QStringLiteral("Hortane"), &font, 37.5f));
  EXPECT_EQ(Font::MeasureString(QString(), &font, 100.0f), 0.0f);
  EXPECT_EQ(Font::MeasureString(QStringLiteral("x"), nullptr, 100.0f), 0.0f);
  // Bold is wider.
  Font bold(0, 18, 2);
  EXPECT_GT(Font::MeasureString(QStringLiteral("Hortane"), &bold, 100.0f),
            Font::MeasureString(QStringLiteral("Hortane"), &font, 100.0f) + 5.0f);
}

TEST_F(FontTest, PixelWidthsAreWholePixelsAtTheFontsSize) {
  Font font(0, 40, 0);
  const double em = 40.0 * 2048.0 / kUnitsPerCellHeight;
  for (const char16_t c : {u'H', u'o', u'W', u'j', u'.'}) {
    const GlyphMetrics& glyph = font.GetGlyph(c);
    EXPECT_GT(glyph.abcB, 0u) << static_cast<int>(c);
    const int advance = glyph.abcA + static_cast<int>(glyph.abcB) + glyph.abcC;
    EXPECT_NEAR(advance, glyph.advance * 150.0 * em / (150.0 * 2048.0 / kUnitsPerCellHeight), 1.0)
        << static_cast<int>(c);
  }
  // The ink of an H sits inside its advance; a j reaches left of its pen.
  const GlyphMetrics& h = font.GetGlyph(u'H');
  EXPECT_GT(h.abcA, 0);
  EXPECT_GT(h.abcC, 0);
  EXPECT_LE(font.GetGlyph(u'j').abcA, 0);
  // A space has no ink: all of its advance is C.
  const GlyphMetrics& space = font.GetGlyph(u' ');
  EXPECT_EQ(space.abcA, 0);
  EXPECT_EQ(space.abcB, 0u);
  EXPECT_EQ(space.abcC, static_cast<int>(std::lround(569.0 * em / 2048.0)));
  // InkWidth adds A + B + C.
  const GlyphMetrics& o = font.GetGlyph(u'o');
  EXPECT_EQ(Font::InkWidth(QStringLiteral("Ho "), &font),
            h.abcA + static_cast<int>(h.abcB) + h.abcC + o.abcA + static_cast<int>(o.abcB) +
                o.abcC + space.abcC);
  EXPECT_EQ(Font::InkWidth(QString(), &font), 0);
}

TEST_F(FontTest, SizesAreClampedAndLargeOnesMagnified) {
  struct Case {
    int requested;
    int pixelSize;
    float magnification;
  } cases[] = {{-5, 1, -5.0f}, {0, 1, 0.0f}, {1, 1, 1.0f}, {2, 2, 1.0f},
               {12, 12, 1.0f}, {299, 299, 1.0f}, {300, 300, 1.0f}, {400, 300, 4.0f / 3.0f}};
  for (const Case& item : cases) {
    Font font(0, item.requested, 0);
    EXPECT_EQ(font.PixelSize(), item.pixelSize) << item.requested;
    EXPECT_FLOAT_EQ(font.Magnification(), item.magnification) << item.requested;
  }
}

TEST_F(FontTest, AtlasCellsHoldTheWidestCharacter) {
  for (const int size : {1, 12, 40, 150, 300}) {
    Font font(0, size, 0);
    uint32_t widest = 0;
    for (int c = 0; c < 256; ++c) widest = std::max(widest, font.GetGlyph(char16_t(c)).abcB);
    EXPECT_EQ(font.CellSize(), static_cast<int>(std::max<uint32_t>(widest, size)) + 2) << size;
    int atlas = 128;
    while (atlas < 2 * font.CellSize() && atlas < 1024) atlas *= 2;
    EXPECT_EQ(font.AtlasSize(), atlas) << size;
    EXPECT_EQ(font.CellsPerRow(), atlas / font.CellSize()) << size;
    EXPECT_EQ(font.CellsPerColumn(), font.CellsPerRow()) << size;
    EXPECT_EQ(font.NextCell(), -1) << size;
    EXPECT_EQ(font.AtlasCount(), 0) << size;
  }
}

TEST_F(FontTest, RenderedGlyphIsWhiteWithItsInkInTheAtlas) {
  Font font(0, 40, 0);
  GlyphMetrics& h = font.GetGlyph(u'H');
  const int right = font.RenderGlyph(h, u'H');
  ASSERT_EQ(font.AtlasCount(), 1);
  Texture* atlas = font.Atlas(0);
  EXPECT_EQ(h.texture, atlas);
  EXPECT_EQ(right, h.inkRight);
  EXPECT_EQ(font.NextCell(), 1);
  // The ink box is the glyph's black box, drawn with its pen at (1, 1).
  EXPECT_NEAR(h.inkRight - h.inkLeft, static_cast<int>(h.abcB), 1);
  EXPECT_NEAR(h.inkLeft, 1 + h.abcA, 1);
  EXPECT_GT(h.inkBottom - h.inkTop, 20);
  const float size = static_cast<float>(font.AtlasSize());
  EXPECT_FLOAT_EQ(h.texLeft, h.inkLeft / size);
  EXPECT_FLOAT_EQ(h.texBottom, h.inkBottom / size);

  // Inside the ink: opaque white somewhere; outside: transparent white.
  int pitch = 0;
  const uint8_t* bits = atlas->LockLevel(1, &pitch, 0);
  auto texel = [&](int x, int y) {
    uint32_t value;
    std::memcpy(&value, bits + y * pitch + x * 4, 4);
    return value;
  };
  uint32_t strongest = 0;
  for (int y = h.inkTop; y < h.inkBottom; ++y)
    for (int x = h.inkLeft; x < h.inkRight; ++x) strongest = std::max(strongest, texel(x, y) >> 24);
  EXPECT_GT(strongest, 0xF0u);
  EXPECT_EQ(texel(h.inkLeft, h.inkTop) & 0x00FFFFFFu, 0x00FFFFFFu);
  // Just outside the box at most a faint fringe (alpha up to 0x40).
  for (int y = h.inkTop; y < h.inkBottom; ++y) {
    EXPECT_LE(texel(h.inkLeft - 1, y) >> 24, 0x40u) << y;
    EXPECT_LE(texel(h.inkRight, y) >> 24, 0x40u) << y;
  }
  for (int x = h.inkLeft; x < h.inkRight; ++x) {
    EXPECT_LE(texel(x, h.inkTop - 1) >> 24, 0x40u) << x;
    EXPECT_LE(texel(x, h.inkBottom) >> 24, 0x40u) << x;
  }
  EXPECT_EQ(texel(font.AtlasSize() - 1, font.AtlasSize() - 1), 0x00FFFFFFu);
  atlas->UnlockLevel(0);
}

TEST_F(FontTest, FullAtlasMakesTheNextGlyphOpenAnother) {
  Font font(0, 200, 0);
  const int cells = font.CellsPerRow() * font.CellsPerColumn();
  ASSERT_GE(cells, 1);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOP");
  ASSERT_LT(cells, letters.size());
  std::vector<std::pair<int, int>> corners;
  for (int i = 0; i < cells; ++i) {
    GlyphMetrics& glyph = font.GetGlyph(letters[i].unicode());
    font.RenderGlyph(glyph, letters[i].unicode());
    EXPECT_EQ(glyph.texture, font.Atlas(0));
    // Each glyph has a cell of its own.
    const int cellX = static_cast<int>(glyph.texLeft * font.AtlasSize()) / font.CellSize();
    const int cellY = static_cast<int>(glyph.texTop * font.AtlasSize()) / font.CellSize();
    EXPECT_EQ(cellX, i % font.CellsPerRow());
    EXPECT_EQ(cellY, i / font.CellsPerRow());
  }
  EXPECT_EQ(font.AtlasCount(), 1);
  EXPECT_EQ(font.NextCell(), -1);

  GlyphMetrics& next = font.GetGlyph(letters[cells].unicode());
  font.RenderGlyph(next, letters[cells].unicode());
  ASSERT_EQ(font.AtlasCount(), 2);
  EXPECT_EQ(next.texture, font.Atlas(1));
  EXPECT_EQ(font.NextCell(), cells == 1 ? -1 : 1);
  // The glyphs of the full atlas stay where they are.
  EXPECT_EQ(font.GetGlyph(letters[0].unicode()).texture, font.Atlas(0));
}

TEST_F(FontTest, CharacterAbove255IsMeasuredOnFirstUseAndSharesTheAtlas) {
  Font font(0, 24, 0);
  GlyphMetrics& a = font.GetGlyph(u'a');
  font.RenderGlyph(a, u'a');
  EXPECT_EQ(font.ExtraGlyphCount(), 0);
  GlyphMetrics& euro = font.GetGlyph(u'\u20AC');
  EXPECT_EQ(font.ExtraGlyphCount(), 1);
  EXPECT_EQ(&font.GetGlyph(u'\u20AC'), &euro);
  EXPECT_EQ(font.ExtraGlyphCount(), 1);
  EXPECT_EQ(euro.texture, nullptr);
  EXPECT_GT(euro.abcB, 0u);
  EXPECT_NEAR(euro.advance, std::round(1139.0 * 150.0 / kUnitsPerCellHeight) / 150.0, 0.5 / 150.0);
  font.RenderGlyph(euro, u'\u20AC');
  EXPECT_EQ(euro.texture, font.Atlas(0));
  EXPECT_EQ(font.AtlasCount(), 1);
  EXPECT_EQ(font.NextCell(), 2);
}

TEST_F(FontTest, DrawGlyphDrawsASnappedQuadOfTheInk) {
  FanDevice device;
  Device* previous = SetDevice(&device);
  struct Case {
    int size;
    Point2 u;
    Point2 v;
  } cases[] = {
      {24, Point2(1, 0), Point2(0, 1)},
      {400, Point2(1, 0), Point2(0, 1)},  // magnified quad, unmagnified advance
      {24, Point2(0, 1), Point2(-1, 0)},  // turned a quarter
  };
  for (const Case& item : cases) {
    Font font(0, item.size, 0);
    device.fans.clear();
    device.ClearCalls();
    Texture* last = nullptr;
    const float advance =
        font.DrawGlyph(u'H', Point2(10.4f, 20.6f), item.u, item.v, 0xFF102030u, &last);
    const GlyphMetrics& h = font.GetGlyph(u'H');
    EXPECT_EQ(advance, static_cast<float>(h.abcA + static_cast<int>(h.abcB) + h.abcC));
    ASSERT_EQ(device.fans.size(), 1u);
    const std::vector<QuadVertex>& quad = device.fans[0];
    ASSERT_EQ(quad.size(), 4u);
    const float m = font.Magnification();
    const Point2 corner0 = Point2(10, 21) + item.u * static_cast<float>(h.abcA) +
                           item.v * (static_cast<float>(h.inkTop) * m);
    const float w = static_cast<float>(h.inkRight - h.inkLeft) * m;
    const float ht = static_cast<float>(h.inkBottom - h.inkTop) * m;
    const Point2 expected[4] = {corner0, corner0 + item.u * w, corner0 + item.u * w + item.v * ht,
                                corner0 + item.v * ht};
    const float us[4] = {h.texLeft, h.texRight, h.texRight, h.texLeft};
    const float vs[4] = {h.texTop, h.texTop, h.texBottom, h.texBottom};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(quad[i].x, expected[i].x, 1e-3) << item.size << " corner " << i;
      EXPECT_NEAR(quad[i].y, expected[i].y, 1e-3) << item.size << " corner " << i;
      EXPECT_EQ(quad[i].z, 1.0f);
      EXPECT_EQ(quad[i].rhw, 1.0f);
      EXPECT_EQ(quad[i].colour, 0xFF102030u);
      EXPECT_EQ(quad[i].u, us[i]);
      EXPECT_EQ(quad[i].v, vs[i]);
    }
    // The first draw rasterises the glyph with no texture bound, then binds
    // its atlas.
    const std::vector<DeviceCall> binds = device.CallsNamed("SetTexture0");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].buffer, nullptr);
    EXPECT_EQ(binds[1].buffer, font.Atlas(0));
    EXPECT_EQ(last, font.Atlas(0));
    EXPECT_EQ(device.fans[0][0].x, quad[0].x);
  }
  SetDevice(previous);
}

TEST_F(FontTest, SecondGlyphOfTheBoundAtlasBindsNothingAndSpacesDrawNothing) {
  FanDevice device;
  Device* previous = SetDevice(&device);
  Font font(0, 20, 0);
  Texture* last = nullptr;
  font.DrawGlyph(u'a', Point2(0, 0), Point2(1, 0), Point2(0, 1), 0xFFFFFFFFu, &last);
  device.ClearCalls();
  device.fans.clear();
  font.DrawGlyph(u'b', Point2(10, 0), Point2(1, 0), Point2(0, 1), 0xFFFFFFFFu, &last);
  // Rendering b unbinds texture 0 and forgets the last atlas; then binds it.
  EXPECT_EQ(device.CallsNamed("SetTexture0").size(), 2u);
  device.ClearCalls();
  font.DrawGlyph(u'a', Point2(20, 0), Point2(1, 0), Point2(0, 1), 0xFFFFFFFFu, &last);
  EXPECT_TRUE(device.CallsNamed("SetTexture0").empty());
  EXPECT_EQ(device.CallsNamed("DrawFan28").size(), 1u);

  device.ClearCalls();
  const float advance =
      font.DrawGlyph(u' ', Point2(30, 0), Point2(1, 0), Point2(0, 1), 0xFFFFFFFFu, &last);
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(advance, static_cast<float>(font.GetGlyph(u' ').abcC));
  EXPECT_GT(advance, 0.0f);
  EXPECT_EQ(font.GetGlyph(u' ').texture, nullptr);
  SetDevice(previous);
}

TEST_F(FontTest, FaceIndicesNameFacesThroughTheRegisteredLookup) {
  EXPECT_EQ(GetFontName(0), QStringLiteral("Arial"));
  FontNameLookup previous = SetFontNameLookup([](int index) {
    return index == 1 ? QStringLiteral("MS Shell Dlg") : QString();
  });
  EXPECT_EQ(GetFontName(1), QStringLiteral("MS Shell Dlg"));
  EXPECT_EQ(GetFontName(7), QStringLiteral("Arial"));
  // The dialog face resolves to one of the installed faces.
  Font dialog(1, 18, 0);
  EXPECT_GT(dialog.GetGlyph(u'H').advance, 0.5f);
  EXPECT_GT(dialog.GetGlyph(u'H').abcB, 0u);
  EXPECT_GE(dialog.LineHeight(), 1.0f);
  SetFontNameLookup(previous);
}
