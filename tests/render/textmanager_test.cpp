// The text manager's font table (sharing, sizes, purging fonts unused for
// 10 seconds), text measurement, and view text laid out and drawn through a
// recording device and through the headless OpenGL device.
//
// The faces are reached through Qt's font database, which needs a GUI
// application; the tests skip without one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/resource.h"
#include "render/font.h"
#include "render/rendercontext.h"
#include "render/textmanager.h"
#include "support/fakeapp.h"
#include "glyphfans.h"
#include "support/glfixture.h"

namespace {

}  // namespace

// Follows text from a font request to pixels. TextMgr finds or makes a font by face, size and
// style, stamps it with the current frame time and drops stale ones; those fonts then measure the
// text and lay it out for RenderContext::DrawText3D. ViewTextTest reads glyph positions from the
// quads a FanDevice records, while GlTextTest draws with OpenGL and reads the picture. Frame time,
// device and text manager are shared by the whole process, so they are set before fonts are
// requested and put back after each test.
class TextMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFonts()) GTEST_SKIP() << "the font database needs a GUI application";
    ResMgr::SetCurrentFrameTime(1000);
  }
  void TearDown() override { ResMgr::SetCurrentFrameTime(0); }

  FakeApp app_;
  TextMgr mgr_;
};

TEST_F(TextMgrTest, EqualRequestsShareOneFont) {
  Font* font = mgr_.GetFont(0, 12, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(mgr_.GetFont(0, 12, 0), font);
  EXPECT_EQ(mgr_.FontCount(), 1);
  // Any difference of face, size or style makes another font.
  EXPECT_NE(mgr_.GetFont(1, 12, 0), font);
  EXPECT_NE(mgr_.GetFont(0, 13, 0), font);
  // Each of these three requests differs from the first in one argument, so the table grows from 1
  // to 4 fonts.
  EXPECT_NE(mgr_.GetFont(0, 12, 2), font);
  EXPECT_EQ(mgr_.FontCount(), 4);
  // Sizes below 1 ask for size 1.
  Font* one = mgr_.GetFont(0, 1, 0);
  EXPECT_EQ(mgr_.GetFont(0, 0, 0), one);
  EXPECT_EQ(mgr_.GetFont(0, -3, 0), one);
  EXPECT_EQ(one->PixelSize(), 1);
}

TEST_F(TextMgrTest, FractionalSizesUseTheTruncatedFontButMeasureWithTheWholeSize) {
  const float width = mgr_.TextWidth(QStringLiteral("Lawn"), 0, 12.9f, 0);
  EXPECT_EQ(mgr_.FontCount(), 1);
  // A request for 12 finds the font made for 12.9, so the count stays at 1.
  Font* font = mgr_.GetFont(0, 12, 0);
  EXPECT_EQ(mgr_.FontCount(), 1);
  EXPECT_FLOAT_EQ(width, Font::MeasureString(QStringLiteral("Lawn"), font, 12.9f));
  EXPECT_GT(width, Font::MeasureString(QStringLiteral("Lawn"), font, 12.0f));
}

TEST_F(TextMgrTest, FontsUnusedForMoreThanTenSecondsGoAtTheNextRequest) {
  struct Case {
    uint32_t later;  // frame time of the next request
    bool kept;
  } cases[] = {{5000, true}, {11000, true}, {11001, false}, {60000, false}};
  // The font is stamped 1000. At 11000 its age is exactly 10000 and it stays; at 11001 it is 10001
  // and it goes. A new manager for each case keeps the counts apart.
  for (const Case& item : cases) {
    TextMgr mgr;
    ResMgr::SetCurrentFrameTime(1000);
    mgr.GetFont(0, 12, 0);
    ResMgr::SetCurrentFrameTime(item.later);
    // Another size is asked for, since a request for 12 could stamp the old font anew. The new
    // font stands last in the table whether or not the old one went.
    mgr.GetFont(0, 20, 0);
    ASSERT_EQ(mgr.FontCount(), item.kept ? 2 : 1) << item.later;
    EXPECT_EQ(mgr.EntryAt(mgr.FontCount() - 1).size, 20);
    EXPECT_EQ(mgr.EntryAt(mgr.FontCount() - 1).lastUse, item.later);
  }
  // A font asked for again is stamped again and stays.
  TextMgr mgr;
  ResMgr::SetCurrentFrameTime(1000);
  mgr.GetFont(0, 12, 0);
  ResMgr::SetCurrentFrameTime(9000);
  mgr.GetFont(0, 12, 0);
  ResMgr::SetCurrentFrameTime(15000);
  // The age is 15000 - 9000 = 6000. Without the second stamp it would be 14000 and the font would
  // go.
  mgr.GetFont(0, 20, 0);
  EXPECT_EQ(mgr.FontCount(), 2);
}

TEST_F(TextMgrTest, PurgeKeepsTheOrderOfTheFontsLeft) {
  // The stamps belong to sizes 10, 11, 12 and 13 in turn. A limit of 2500 takes out the second and
  // the fourth, and closing the gaps must leave 10 before 12.
  const uint32_t stamps[] = {3000, 1000, 4000, 2000};
  for (int i = 0; i < 4; ++i) {
    ResMgr::SetCurrentFrameTime(stamps[i]);
    // AddFont takes the size last, where GetFont takes it second.
    mgr_.AddFont(0, 0, 10 + i);
  }
  EXPECT_EQ(mgr_.PurgeFonts(2500), 2);
  EXPECT_EQ(mgr_.EntryAt(0).size, 10);
  EXPECT_EQ(mgr_.EntryAt(1).size, 12);
  EXPECT_EQ(mgr_.PurgeFonts(0xFFFFFFFFu), 0);
}

TEST_F(TextMgrTest, MeasureTextGivesTheWidestLineAndTheHeightOfAllLines) {
  Font* font = mgr_.GetFont(0, 20, 0);
  struct Case {
    QString text;
    QString widest;
    int lines;
  } cases[] = {
      {QString(), QString(), 0},
      {QStringLiteral("Pond"), QStringLiteral("Pond"), 1},
      {QStringLiteral("Pond\nRaised bed"), QStringLiteral("Raised bed"), 2},
      {QStringLiteral("Raised bed\n\nPond\n"), QStringLiteral("Raised bed"), 3},
  };
  for (const Case& item : cases) {
    const TextExtent extent = mgr_.MeasureText(item.text, 0, 20.5f, 0);
    EXPECT_FLOAT_EQ(extent.width, Font::MeasureString(item.widest, font, 20.5f)) << item.lines;
    // LineHeight is a factor of the size, not a number of pixels. An empty line between others
    // counts but a newline at the end adds none, which makes 3 lines of the last case.
    EXPECT_FLOAT_EQ(extent.height, 20.5f * font->LineHeight() * item.lines) << item.lines;
  }
}

// ---- View text through a recording device.

class ViewTextTest : public TextMgrTest {
 protected:
  void SetUp() override {
    TextMgrTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it is checked here before the
    // device and manager are replaced.
    if (IsSkipped()) return;
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 640, 480));
    previousMgr_ = SetTextMgr(&mgr_);
  }
  void TearDown() override {
    // TearDown runs after a skip as well. Nothing was saved then, and restoring would install null
    // pointers.
    if (!IsSkipped()) {
      SetTextMgr(previousMgr_);
      SetDevice(previous_);
    }
    TextMgrTest::TearDown();
  }

  // The pen of the first glyph of each fan: its corner 0 less A along u
  // and the ink top along v (upright text).
  Point2 PenOf(const std::vector<QuadVertex>& quad, const GlyphMetrics& glyph, float m) {
    return Point2(quad[0].x - glyph.abcA, quad[0].y - glyph.inkTop * m);
  }

  FanDevice device_;
  Device* previous_ = nullptr;
  TextMgr* previousMgr_ = nullptr;
};

TEST_F(ViewTextTest, DrawsInOnePassOfScreenQuads) {
  RenderContext context;
  device_.ClearCalls();
  context.DrawText3D(100, 50, QStringLiteral("Fern"), 0, 18, 0, 0, 0xFFFFFFFFu, 0.0f);
  std::vector<std::string> names;
  for (const DeviceCall& call : device_.calls) {
    // (The first use of the font makes its atlas.)
    if (call.name != "DrawFan28" && call.name != "SetTexture0" && call.name != "CreateTexture")
      names.push_back(call.name);
  }
  const std::vector<std::string> expected = {"SetRenderKind", "SetDiffuseColor", "BeginPass",
                                             "EndPass"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(device_.CallsNamed("SetRenderKind")[0].ints[0], 62);
  EXPECT_EQ(device_.fans.size(), 4u);
  for (const DeviceCall& fan : device_.CallsNamed("DrawFan28")) EXPECT_EQ(fan.floats[0], 62.0f);
  // The pass ends with texture 0 unbound.
  ASSERT_EQ(device_.calls.back().name, "SetTexture0");
  // The list of names left SetTexture0 out, so the unbinding is checked on the last recorded call.
  EXPECT_EQ(device_.calls.back().buffer, nullptr);
}

TEST_F(ViewTextTest, LineSpansItsMeasuredWidth) {
  RenderContext context;
  Font* font = mgr_.GetFont(0, 18, 0);
  const QString text = QStringLiteral("HHHH");
  context.DrawText3D(100.0f, 50.0f, text, 0, 18.7f, 0, 0, 0xFFFFFFFFu, 0.0f);
  ASSERT_EQ(device_.fans.size(), 4u);
  const GlyphMetrics& h = font->GetGlyph(u'H');
  const float width = Font::MeasureString(text, font, 18.7f);
  const float ink = static_cast<float>(Font::InkWidth(text, font));
  // The advance adds A, the whole part of B, and C. The measured width less the ink width is
  // shared among the three gaps between four glyphs: 6 spare pixels would widen each step by 2.
  const float step = static_cast<float>(h.abcA + static_cast<int>(h.abcB) + h.abcC) +
                     (width - ink) / 3.0f;
  for (int i = 0; i < 4; ++i) {
    const Point2 pen = PenOf(device_.fans[static_cast<size_t>(i)], h, 1.0f);
    // Each pen is rounded from the exact sum and not from the pen before it, so errors do not pile
    // up. A step of 13.4 gives 100, 113, 127 and 140.
    EXPECT_EQ(pen.x, std::round(100.0f + step * i)) << i;
    EXPECT_EQ(pen.y, 50.0f) << i;
  }
}

TEST_F(ViewTextTest, AlignedLinesStartWithinTheWidestOneStepApart) {
  Font* font = mgr_.GetFont(0, 24, 0);
  const GlyphMetrics& a = font->GetGlyph(u'W');
  const GlyphMetrics& b = font->GetGlyph(u'H');
  // The second line is the wider one, so the first has room to move: widths of 40 and 30 would
  // give offsets of 0, 5 and 10. The unlisted alignment 7 acts like 0.
  const float wideWidth = Font::MeasureString(QStringLiteral("HH"), font, 24.0f);
  const float narrowWidth = Font::MeasureString(QStringLiteral("W"), font, 24.0f);
  const float lineStep = 24.0f * font->LineHeight();
  struct Case {
    int alignment;
    float offset;  // of the one-character first line
  } cases[] = {{0, 0.0f},
               {1, (wideWidth - narrowWidth) / 2.0f},
               {2, wideWidth - narrowWidth},
               {7, 0.0f}};
  for (const Case& item : cases) {
    RenderContext context;
    device_.fans.clear();
    context.DrawText3D(200.0f, 100.0f, QStringLiteral("W\nHH"), 0, 24.0f, 0, item.alignment,
                       0xFFFFFFFFu, 0.0f);
    // Fans come line by line: 0 is the W, 1 and 2 are the two H of the second line.
    ASSERT_EQ(device_.fans.size(), 3u);
    const Point2 first = PenOf(device_.fans[0], a, 1.0f);
    const Point2 second = PenOf(device_.fans[1], b, 1.0f);
    EXPECT_EQ(first.x, std::round(200.0f + item.offset)) << item.alignment;
    EXPECT_EQ(first.y, 100.0f) << item.alignment;
    EXPECT_EQ(second.x, 200.0f) << item.alignment;
    EXPECT_EQ(second.y, std::round(100.0f + lineStep)) << item.alignment;
  }
}

TEST_F(ViewTextTest, TurnedTextRunsAlongItsAngleAndLinesStayPerpendicular) {
  Font* font = mgr_.GetFont(0, 20, 0);
  const GlyphMetrics& h = font->GetGlyph(u'H');
  const float advance = static_cast<float>(h.abcA + static_cast<int>(h.abcB) + h.abcC);
  const float width = Font::MeasureString(QStringLiteral("HH"), font, 20.0f);
  // Two glyphs have one gap, which takes all the spare width, so the step comes to width -
  // advance.
  const float step = advance + (width - 2.0f * advance);
  {
    RenderContext context;
    context.DrawText3D(300.0f, 200.0f, QStringLiteral("HH\nH"), 0, 20.0f, 0, 0, 0xFFFFFFFFu,
                       static_cast<float>(M_PI / 2));
    ASSERT_EQ(device_.fans.size(), 3u);
    // u = (0, 1), v = (-1, 0): the second glyph lies below the first, the
    // second line to the left.
    const QuadVertex& first = device_.fans[0][0];
    const QuadVertex& second = device_.fans[1][0];
    const QuadVertex& third = device_.fans[2][0];
    EXPECT_NEAR(second.x, first.x, 1e-3);
    // Corners are compared here, not pens. All three glyphs are H, so the offset from pen to
    // corner cancels and the difference of the rounded pens remains.
    EXPECT_NEAR(second.y - first.y, std::round(200.0f + step) - 200.0f, 1e-3);
    EXPECT_NEAR(first.x - third.x, std::round(300.0f) - std::round(300.0f - 20.0f * font->LineHeight()), 1e-3);
    // The quad turns with the text: its first edge runs down the screen.
    EXPECT_NEAR(device_.fans[0][1].x, first.x, 1e-3);
    EXPECT_GT(device_.fans[0][1].y, first.y);
  }
  // An off-screen render of another shape than its viewport: the lines
  // move by the line step scaled by aspect / viewport aspect.
  device_.fans.clear();
  {
    RenderContext context(Camera(), Matrix4(), ScreenRect(0, 0, 400, 100), 1.0f,
                          RenderContext::kPassView, nullptr);
    context.DrawText3D(50.0f, 20.0f, QStringLiteral("H\nH"), 0, 20.0f, 0, 0, 0xFFFFFFFFu, 0.0f);
    ASSERT_EQ(device_.fans.size(), 2u);
    // The aspect is 1 and the viewport's is 400 / 100 = 4, hence the factor 1 / 4.
    const float lineStep = 20.0f * font->LineHeight() * (1.0f / 4.0f);
    EXPECT_NEAR(device_.fans[1][0].y - device_.fans[0][0].y,
                std::round(20.0f + lineStep) - 20.0f, 1e-3);
    // The glyphs are squeezed along the lines as much.
    EXPECT_NEAR(device_.fans[0][3].y - device_.fans[0][0].y, (h.inkBottom - h.inkTop) * 0.25f,
                1e-3);
  }
}

TEST_F(ViewTextTest, GreyFlagKeepsTheAlpha) {
  RenderContext context;
  struct Case {
    bool grey;
    uint32_t colour;
    // The top byte is the alpha and passes unchanged, 80 staying 80. Pure red and pure green both
    // end at 7F, so the grey is not weighted by colour.
    uint32_t drawn;
  } cases[] = {{false, 0x80FF0000u, 0x80FF0000u}, {true, 0x80FF0000u, 0x807F7F7Fu},
               {true, 0xFF00FF00u, 0xFF7F7F7Fu}};
  for (const Case& item : cases) {
    device_.fans.clear();
    // The context exists before the flag changes, so the flag has to take effect at the draw.
    device_.SetGreyFlag(item.grey);
    context.DrawText3D(10, 10, QStringLiteral("ab"), 0, 16, 0, 0, item.colour, 0.0f);
    ASSERT_EQ(device_.fans.size(), 2u);
    for (const auto& fan : device_.fans)
      for (const QuadVertex& vertex : fan) EXPECT_EQ(vertex.colour, item.drawn);
  }
  device_.SetGreyFlag(false);
}

// ---- Read back from the headless OpenGL device.

class GlTextTest : public GlDeviceFixture {
 protected:
  // One device serves the whole suite. Both static functions ask for fonts, so DropDevice runs
  // only where MakeDevice was called.
  static void SetUpTestSuite() {
    if (HaveFonts()) MakeDevice(nullptr, 128, 64);
  }
  static void TearDownTestSuite() {
    if (HaveFonts()) DropDevice();
  }
  void SetUp() override {
    if (!HaveFonts()) GTEST_SKIP() << "the font database needs a GUI application";
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    previousMgr_ = SetTextMgr(&mgr_);
  }
  void TearDown() override {
    // A test that leaves early may have its frame still open. It is ended here because the next
    // test draws on the same device.
    if (device_ != nullptr && device_->InScene()) device_->EndFrame(nullptr);
    if (HaveFonts() && device_ != nullptr) SetTextMgr(previousMgr_);
  }

  TextMgr mgr_;
  TextMgr* previousMgr_ = nullptr;
};

TEST_F(GlTextTest, TextPixelsAppearWhereTheGlyphsAreLaidOut) {
  HwDevice& device = Device();
  // The viewport covers the whole 128 x 64 back buffer, so text positions are pixel positions in
  // the picture.
  device.SetViewport(ScreenRect(0, 0, 128, 64));
  ASSERT_TRUE(device.BeginFrame(0xFF000000u));
  {
    RenderContext context;
    context.DrawText3D(10.0f, 8.0f, QStringLiteral("HI\nL"), 0, 24.0f, 0, 0, 0xFFFFFFFFu, 0.0f);
  }
  device.EndFrame(nullptr);
  EXPECT_EQ(NewGlErrors(), 0u);
  const QImage picture = device.ReadBackBuffer();
  ASSERT_EQ(picture.size(), QSize(128, 64));

  // The boxes the glyphs are laid out in.
  Font* font = mgr_.GetFont(0, 24, 0);
  struct Box {
    int left, top, right, bottom;
  };
  std::vector<Box> boxes;
  const float width = Font::MeasureString(QStringLiteral("HI"), font, 24.0f);
  const float ink = static_cast<float>(Font::InkWidth(QStringLiteral("HI"), font));
  const GlyphMetrics& h = font->GetGlyph(u'H');
  const GlyphMetrics& i = font->GetGlyph(u'I');
  const GlyphMetrics& l = font->GetGlyph(u'L');
  const float hAdvance = static_cast<float>(h.abcA + static_cast<int>(h.abcB) + h.abcC);
  const int iPen = static_cast<int>(std::round(10.0f + hAdvance + (width - ink)));
  const int lTop = static_cast<int>(std::round(8.0f + 24.0f * font->LineHeight()));
  // A box starts A to the right of the pen and is as wide as the ink, its right and bottom bounds
  // exclusive. With a pen of 10, A of 2 and ink from 1 to 13 it runs from 12 to 24.
  boxes.push_back({10 + h.abcA, 8 + h.inkTop, 10 + h.abcA + h.inkRight - h.inkLeft,
                   8 + h.inkBottom});
  boxes.push_back({iPen + i.abcA, 8 + i.inkTop, iPen + i.abcA + i.inkRight - i.inkLeft,
                   8 + i.inkBottom});
  boxes.push_back({10 + l.abcA, lTop + l.inkTop, 10 + l.abcA + l.inkRight - l.inkLeft,
                   lTop + l.inkBottom});

  int inside = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int level = qGray(picture.pixel(x, y));
      bool inBox = false;
      for (const Box& box : boxes)
        inBox = inBox || (x >= box.left && x < box.right && y >= box.top && y < box.bottom);
      // Outside the boxes, levels up to 7 pass as black. Inside, only levels above 200 count, so
      // softened glyph edges neither fail nor help.
      if (!inBox) {
        EXPECT_LT(level, 8) << "stray text pixel at " << x << ", " << y;
      } else if (level > 200) {
        ++inside;
      }
    }
  }
  // The stems of H, I and L are solid white.
  EXPECT_GT(inside, 60);
  // Each box is counted alone, because two glyphs could reach the total above while the third is
  // missing.
  for (const Box& box : boxes) {
    int lit = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) lit += qGray(picture.pixel(x, y)) > 200;
    EXPECT_GT(lit, 10) << box.left << ", " << box.top;
  }
}
