/*
 * Turns characters into textured screen quads. Creating a Font makes two raw typefaces, one at the
 * drawing size and one at the reference height, and measures characters 0 to 255 with both.
 * DrawGlyph then looks a character up, rasterises it into the current atlas the first time its ink
 * is needed, and issues a four-vertex fan. The records, the atlases and the next free cell are
 * shared by the calls on a Font, so even measuring text can add to it. MeasureString works in
 * advances normalised to the reference height, whereas InkWidth and DrawGlyph work in whole pixels
 * of the drawing size.
 */
#include "render/font.h"

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "render/device.h"
#include "render/texture.h"

namespace {

// One pointer for the whole process. A Font reads it only while it is being created, so a later
// change leaves existing fonts as they are.
FontNameLookup gFontNameLookup = nullptr;

// 28-byte pre-transformed vertex: position in pixels, depth, 1/w, colour,
// texture coordinates.
struct FontScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(FontScreenVertex) == 28);

// The cast gives null both without an application object and with a plain QCoreApplication.
bool HasGuiApplication() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The glyph of one character, or none (0) when the text gives no single
// glyph.
quint32 GlyphIndex(const QRawFont& font, char16_t c) {
  const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(c)));
  // Callers pass single UTF-16 units, so a character outside the basic plane arrives as two
  // surrogates, each looked up alone.
  return indexes.size() == 1 ? indexes.front() : 0;
}

// A and C are signed because ink may start left of the pen or reach past the advance, as slanted
// letters do.
struct AbcWidths {
  int32_t a = 0;
  uint32_t b = 0;
  int32_t c = 0;
};

// A, B and C of the character in whole pixels: the advance rounded, the ink
// spanning the whole pixels its outline touches.
AbcWidths MeasureAbc(const QRawFont& font, char16_t c) {
  AbcWidths widths;
  if (!font.isValid()) return widths;
  // Control characters the face does not map (a carriage return left in a
  // line) are blank and take no room.
  const quint32 glyph = GlyphIndex(font, c);
  if (glyph == 0 && c < 0x20) return widths;
  // Other unmapped characters go on with glyph 0, the face's missing-glyph shape, and take its
  // width.
  const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph});
  const int advance = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances.front().x()));
  const QRectF box = font.boundingRect(glyph);
  // Without ink, as for a space, the whole advance goes into C and B stays 0, which DrawGlyph
  // tests to skip the character.
  if (box.width() <= 0.0 || box.height() <= 0.0) {
    widths.c = advance;
    return widths;
  }
  // Ink from -0.3 to 7.2 with a rounded advance of 9 gives left -1 and right 8, so A = -1, B = 9
  // and C = 1; the three add up to the advance again.
  const int left = static_cast<int>(std::floor(box.left()));
  const int right = static_cast<int>(std::ceil(box.right()));
  widths.a = left;
  widths.b = static_cast<uint32_t>(right - left);
  widths.c = advance - right;
  return widths;
}

}  // namespace

FontNameLookup SetFontNameLookup(FontNameLookup lookup) {
  const FontNameLookup previous = gFontNameLookup;
  gFontNameLookup = lookup;
  return previous;
}

QString GetFontName(int index) {
  if (gFontNameLookup != nullptr) {
    const QString name = gFontNameLookup(index);
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("Arial");
}

bool CreateFontByIndex(QRawFont& font, int face, int height, int style) {
  // Cleared first, so a failing return leaves the caller an invalid typeface rather than its
  // earlier one.
  font = QRawFont();
  if (!HasGuiApplication() || height == 0) return false;
  QFont request(GetFontName(face));
  request.setWeight(style == 2 || style == 3 ? QFont::Bold : QFont::Normal);
  request.setItalic(style == 1 || style == 3);
  // Outlines as designed: the widths must not depend on the hinting set up
  // on the machine.
  request.setHintingPreference(QFont::PreferNoHinting);
  request.setStyleStrategy(
      QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  // This size only serves to resolve the face; the wanted size is set on the raw font below.
  request.setPixelSize(100);
  QRawFont raw = QRawFont::fromFont(request);
  if (!raw.isValid()) return false;
  qreal em = -height;
  if (height > 0) {
    // A cell height: the em size whose ascent plus descent is the height.
    const qreal unitsPerEm = raw.unitsPerEm();
    // At a pixel size equal to the units per em, ascent and descent come out in design units. With
    // 1000 units per em and a cell of 1200, a height of 150 gives an em of 150 x 1000 / 1200 =
    // 125.
    raw.setPixelSize(unitsPerEm);
    const qreal cell = raw.ascent() + raw.descent();
    // The negated comparison also rejects NaN, so the division below has a positive divisor.
    if (!(cell > 0.0)) return false;
    em = height * unitsPerEm / cell;
  }
  raw.setPixelSize(em);
  font = raw;
  return font.isValid();
}

// ---- Font.

Font::Font(int face, int requestedSize, int style)
    : face_(face),
      requestedSize_(requestedSize),
      pixelSize_(requestedSize < 2 ? 1 : requestedSize < kMaxPixelSize ? requestedSize : kMaxPixelSize),
      style_(style),
      pixelFont_(std::make_unique<QRawFont>()),
      referenceFont_(std::make_unique<QRawFont>()) {
  // A failure is not reported from here: the typeface stays invalid and MeasureAbc returns zeros
  // for it.
  CreateFontByIndex(*referenceFont_, face_, kReferenceHeight, style_);
  CreateFontByIndex(*pixelFont_, face_, pixelSize_, style_);

  // Layout widths and the line height from the reference font.
  constexpr float kPerReference = 1.0f / kReferenceHeight;
  for (int c = 0; c < 256; ++c) {
    const AbcWidths widths = MeasureAbc(*referenceFont_, static_cast<char16_t>(c));
    // An advance of 75 pixels at the reference height is stored as 0.5, which MeasureString
    // multiplies by the text size.
    glyphs_[c].advance =
        static_cast<float>(widths.a + static_cast<int32_t>(widths.b) + widths.c) * kPerReference;
  }
  if (referenceFont_->isValid()) {
    const long cell = std::lround(referenceFont_->ascent() + referenceFont_->descent());
    // Negative leading counts as none, so the line height is at least the cell height.
    const long leading = std::max(0L, std::lround(referenceFont_->leading()));
    lineHeight_ = static_cast<float>(cell + leading) * kPerReference;
  }
  // A request of 600 is rasterised at 300 and drawn with a magnification of 2.
  magnification_ = requestedSize_ == pixelSize_
                       ? 1.0f
                       : static_cast<float>(requestedSize_) / static_cast<float>(pixelSize_);

  // The widths as drawn, and the cell that holds the widest of them.
  uint32_t widest = 0;
  for (int c = 0; c < 256; ++c) {
    const AbcWidths widths = MeasureAbc(*pixelFont_, static_cast<char16_t>(c));
    glyphs_[c].abcA = widths.a;
    glyphs_[c].abcB = widths.b;
    glyphs_[c].abcC = widths.c;
    widest = std::max(widest, widths.b);
  }
  // The 2 extra pixels cover the pen offset of 1 in RenderGlyph and one pixel on the far side.
  // With a pixel size of 20 and a widest ink of 25 the cell is 27, and a 128-pixel atlas would
  // hold 4 x 4 of them.
  cellSize_ = static_cast<int>(std::max<uint32_t>(widest, static_cast<uint32_t>(pixelSize_))) + 2;
  if (cellSize_ > kMaxCellSize - 1) cellSize_ = kMaxCellSize;
  atlasSize_ = PickTextureSize(2 * cellSize_, 128, 1024);
  cellsPerRow_ = cellsPerColumn_ = atlasSize_ / cellSize_;
  if (pixelFont_->isValid()) ascent_ = static_cast<int>(std::lround(pixelFont_->ascent()));
}

Font::~Font() = default;

void Font::MeasureGlyph(GlyphMetrics& glyph, char16_t c) const {
  const AbcWidths widths = MeasureAbc(*pixelFont_, c);
  glyph.abcA = widths.a;
  glyph.abcB = widths.b;
  glyph.abcC = widths.c;
  const AbcWidths reference = MeasureAbc(*referenceFont_, c);
  glyph.advance = static_cast<float>(reference.a + static_cast<int32_t>(reference.b) + reference.c) *
                  (1.0f / kReferenceHeight);
}

GlyphMetrics& Font::GetGlyph(char16_t c) {
  if (c < 256) return glyphs_[c];
  const auto found = extraIndex_.find(c);
  if (found != extraIndex_.end()) return *extraGlyphs_[found->second];
  // The vector holds pointers, so its growth moves those and not the records; references handed
  // out earlier stay good.
  extraGlyphs_.push_back(std::make_unique<GlyphMetrics>());
  extraIndex_.emplace(c, extraGlyphs_.size() - 1);
  GlyphMetrics& glyph = *extraGlyphs_.back();
  MeasureGlyph(glyph, c);
  return glyph;
}

int Font::RenderGlyph(GlyphMetrics& glyph, char16_t c) {
  // 1-2. The atlas being filled, a new one when the last is full.
  if (nextCell_ == -1) {
    auto atlas = std::make_unique<Texture>(QString());
    atlas->CreateBlank(atlasSize_, atlasSize_, 1, kFormatA8R8G8B8);
    // Unused texels are white with zero alpha, so filtering at a glyph's edge brings in no dark
    // fringe.
    atlas->FillColour(0x00FFFFFFu, true);
    atlases_.push_back(std::move(atlas));
    nextCell_ = 0;
  }
  // Only the last atlas is filled. Earlier ones stay alive because glyph records still point at
  // them.
  Texture* atlas = atlases_.back().get();
  glyph.texture = atlas;

  // 3-5. The character in white on black in a cell of its own, its pen at
  // (1, 1) from the cell's top left.
  QImage cell(cellSize_, cellSize_, QImage::Format_ARGB32_Premultiplied);
  // On opaque black the antialiased coverage shows as brightness, which step 7 turns into alpha.
  cell.fill(0xFF000000u);
  const quint32 index = pixelFont_->isValid() ? GlyphIndex(*pixelFont_, c) : 0;
  if (pixelFont_->isValid() && (index != 0 || c >= 0x20)) {
    QGlyphRun run;
    run.setRawFont(*pixelFont_);
    run.setGlyphIndexes({index});
    run.setPositions({QPointF(0.0, 0.0)});
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    // A glyph run is placed by its baseline, so the ascent is added to bring the top of the line
    // to 1.
    painter.drawGlyphRun(QPointF(1.0, 1.0 + ascent_), run);
  }
  // Cells fill row by row: with 4 per row, cell 5 is column 1, row 1. Dividing by cellsPerColumn_
  // works because the constructor sets both counts equal.
  const int column = nextCell_ % cellsPerRow_;
  const int row = nextCell_ / cellsPerColumn_;
  const int x = column * cellSize_;
  const int y = row * cellSize_;

  // 6. Into the atlas.
  {
    int pitch = 0;
    uint8_t* bits = atlas->LockLevel(0, &pitch, 0);
    const int width = std::min(cellSize_, atlasSize_ - x);
    const int height = std::min(cellSize_, atlasSize_ - y);
    // Copied line by line because the atlas pitch need not equal the cell's own line length.
    for (int line = 0; line < height; ++line) {
      std::memcpy(bits + static_cast<ptrdiff_t>(y + line) * pitch + static_cast<ptrdiff_t>(x) * 4,
                  cell.constScanLine(line), static_cast<size_t>(width) * 4);
    }
    atlas->UnlockLevel(0);
  }
  // 7. White with the glyph's brightness as alpha.
  atlas->MakeAlphaFromLuminance(ScreenRect(x, y, x + cellSize_, y + cellSize_));

  // 8-9. The ink.
  int left = 0, top = 0, right = 0, bottom = 0;
  FindGlyphBounds(x, y, &left, &top, &right, &bottom);
  glyph.inkLeft = left - x;
  glyph.inkTop = top - y;
  glyph.inkRight = right - x;
  glyph.inkBottom = bottom - y;
  const float scale = 1.0f / static_cast<float>(atlasSize_);
  glyph.texLeft = static_cast<float>(left) * scale;
  glyph.texTop = static_cast<float>(top) * scale;
  glyph.texRight = static_cast<float>(right) * scale;
  glyph.texBottom = static_cast<float>(bottom) * scale;

  // 10. The next cell.
  if (++nextCell_ >= cellsPerRow_ * cellsPerColumn_) nextCell_ = -1;
  return glyph.inkRight;
}

void Font::FindGlyphBounds(int x, int y, int* left, int* top, int* right, int* bottom) {
  Texture* atlas = atlases_.back().get();
  int pitch = 0;
  const uint8_t* bits = atlas->LockLevel(1, &pitch, 0);
  int minX = 2147483647, minY = 2147483647, maxX = -2147483647, maxY = -2147483647;
  const int endX = std::min(x + cellSize_, atlasSize_);
  const int endY = std::min(y + cellSize_, atlasSize_);
  for (int row = y; row < endY; ++row) {
    const auto* texels =
        reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(row) * pitch);
    for (int column = x; column < endX; ++column) {
      // The whole ARGB word is compared, so alpha decides: white at alpha 0x40 counts as ink, at
      // 0x3F it does not. Fainter antialiasing stays outside the ink box.
      if (texels[column] <= 0x40000000u) continue;
      minX = std::min(minX, column);
      maxX = std::max(maxX, column);
      minY = std::min(minY, row);
      maxY = std::max(maxY, row);
    }
  }
  atlas->UnlockLevel(0);
  // No texel counted as ink, so an empty box at the cell's corner replaces the extreme starting
  // values.
  if (maxX < minX) {
    *left = *right = x;
    *top = *bottom = y;
    return;
  }
  *left = minX;
  *top = minY;
  *right = maxX + 1;
  *bottom = maxY + 1;
}

float Font::DrawGlyph(char16_t c, const Point2& pen, const Point2& u, const Point2& v,
                      uint32_t colour, Texture** lastTexture) {
  Device* device = GetDevice();
  GlyphMetrics& glyph = GetGlyph(c);
  const float advance =
      static_cast<float>(glyph.abcA + static_cast<int32_t>(glyph.abcB) + glyph.abcC);
  // Characters without ink leave before an atlas cell is spent on them. Without a device the
  // advance is still returned, so callers can move the pen.
  if (glyph.abcB == 0 || device == nullptr) return advance;
  if (glyph.texture == nullptr) {
    // The atlas about to be written may be the one bound, so it is unbound first; clearing the
    // caller's record as well forces the bind below.
    device->SetTexture0(nullptr);
    RenderGlyph(glyph, c);
    if (lastTexture) *lastTexture = nullptr;
  }
  // Whole pixels: texel and pixel centres then meet, and the glyph comes
  // out as sharp as it was rasterised. (The device maps pixel positions to
  // its target itself, with pixel centres at half pixels.)
  const Point2 snapped(std::round(pen.x), std::round(pen.y));
  const float width = static_cast<float>(glyph.inkRight - glyph.inkLeft) * magnification_;
  const float height = static_cast<float>(glyph.inkBottom - glyph.inkTop) * magnification_;
  const Point2 corner0 =
      snapped + u * static_cast<float>(glyph.abcA) + v * (static_cast<float>(glyph.inkTop) * magnification_);
  const Point2 corner1 = corner0 + u * width;
  const Point2 corner2 = corner1 + v * height;
  const Point2 corner3 = corner0 + v * height;
  // The corners run round the quad, so the fan covers it with two triangles. Depth and 1/w are 1
  // because the positions are already in pixels.
  const FontScreenVertex vertices[4] = {
      {corner0.x, corner0.y, 1.0f, 1.0f, colour, glyph.texLeft, glyph.texTop},
      {corner1.x, corner1.y, 1.0f, 1.0f, colour, glyph.texRight, glyph.texTop},
      {corner2.x, corner2.y, 1.0f, 1.0f, colour, glyph.texRight, glyph.texBottom},
      {corner3.x, corner3.y, 1.0f, 1.0f, colour, glyph.texLeft, glyph.texBottom},
  };
  // A caller that keeps lastTexture across a string binds only when the atlas changes; one that
  // passes null binds for each glyph drawn.
  if (lastTexture == nullptr || *lastTexture != glyph.texture) {
    device->SetTexture0(glyph.texture);
    if (lastTexture) *lastTexture = glyph.texture;
  }
  device->DrawFan28(vertices, 4);
  return advance;
}

float Font::MeasureString(const QString& text, Font* font, float size) {
  if (font == nullptr || text.isEmpty()) return 0.0f;
  float sum = 0.0f;
  // Each UTF-16 unit adds its own advance, without kerning. A character above 255 may gain a
  // record here, but no atlas cell.
  for (const QChar c : text) sum += font->GetGlyph(c.unicode()).advance;
  return sum * size;
}

int Font::InkWidth(const QString& text, Font* font) {
  if (font == nullptr || text.isEmpty()) return 0;
  int sum = 0;
  for (const QChar c : text) {
    const GlyphMetrics& glyph = font->GetGlyph(c.unicode());
    // Advances are rounded at the drawing size here, so the sum can differ from MeasureString,
    // which rounds at the reference height.
    sum += glyph.abcA + static_cast<int32_t>(glyph.abcB) + glyph.abcC;
  }
  return sum;
}
