#pragma once
// Fonts of the text drawn through the device.
//
// Text in the 3-D and plan views (labels, dimensions, tool read-outs, the
// view's statistics) is not painted on the window: each character is
// rasterised once into a cell of a square texture (the glyph atlas) and then
// drawn as a textured screen quad, like every other overlay. A Font holds
// one typeface at one size and style: its character metrics, the records of
// its characters and its atlas textures. Fonts are made and shared by the
// text manager (textmanager.h).
//
// Metrics are measured twice: at the font's own pixel size (the glyphs as
// drawn) and at a reference height of 150 pixels (the layout widths of
// MeasureString, scaled by the text size), so that layouts do not depend on
// the rounding of small sizes. A height is the height of the character cell
// (ascent plus descent), not of the em square.
//
// The typefaces come from the system's font configuration through Qt; they
// need a GUI application object. Without one every metric is 0 and nothing
// is drawn.

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/point.h"

class QRawFont;
class Texture;

// The application's list of font names as the rendering layer reaches it:
// the application registers its lookup; without one every index names
// "Arial". Returns the previous lookup.
using FontNameLookup = QString (*)(int index);
FontNameLookup SetFontNameLookup(FontNameLookup lookup);
// The name of the face of that index; "Arial" when the lookup gives none.
QString GetFontName(int index);

// Makes `font` the typeface of the face index at the height (pixels of the
// character cell; a negative height is the em size), bold for styles 2 and
// 3, italic for styles 1 and 3, antialiased. False when no such typeface can
// be made (no GUI application, no face); `font` is then invalid.
bool CreateFontByIndex(QRawFont& font, int face, int height, int style);

// One character of a font.
struct GlyphMetrics {
  // The atlas holding the drawn glyph; null until it is first drawn.
  Texture* texture = nullptr;
  // Texture rectangle of the ink (atlas pixels / atlas size).
  float texLeft = 9999999.0f;
  float texTop = 9999999.0f;
  float texRight = -9999999.0f;
  float texBottom = -9999999.0f;
  // Ink rectangle, pixels from the cell's top-left corner; right and bottom
  // exclusive.
  int32_t inkLeft = 2147483647;
  int32_t inkTop = 2147483647;
  int32_t inkRight = -2147483647;
  int32_t inkBottom = -2147483647;
  // Widths at the font's pixel size: A the space before the ink, B the ink
  // width (0 for a character without ink), C the space after it; A + B + C
  // is the advance.
  int32_t abcA = 0;
  uint32_t abcB = 0;
  int32_t abcC = 0;
  // The advance at the 150-pixel reference height, / 150.
  float advance = 0.0f;
};

class Font {
 public:
  static constexpr int kReferenceHeight = 150;
  static constexpr int kMaxPixelSize = 300;
  static constexpr int kMaxCellSize = 1022;

  // Face index, requested size (pixels), style (0 regular, 1 italic,
  // 2 bold, 3 bold italic). The pixel size is the request clamped to
  // 1 ... 300; larger requests draw magnified.
  Font(int face, int requestedSize, int style);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The record of the character: 0 ... 255 from the fixed table, others
  // measured on their first request.
  GlyphMetrics& GetGlyph(char16_t c);

  // Draws the character into the next atlas cell (opening a new atlas when
  // the last is full) and fills the record's texture and rectangles.
  // Returns the right edge of the ink in cell pixels.
  int RenderGlyph(GlyphMetrics& glyph, char16_t c);

  // Draws the character as a screen quad with its pen (top left of the
  // line) at `pen`, text direction u and line direction v, in the colour.
  // `lastTexture` is the atlas bound last (in/out). Returns the advance in
  // pixels of the pixel-size font (not magnified).
  float DrawGlyph(char16_t c, const Point2& pen, const Point2& u, const Point2& v,
                  uint32_t colour, Texture** lastTexture);

  // The layout width of the text at the size: the sum of the characters'
  // normalised advances x size; 0 for an empty text or no font.
  static float MeasureString(const QString& text, Font* font, float size);
  // The sum of A + B + C of the characters at the font's pixel size; 0 for
  // an empty text or no font.
  static int InkWidth(const QString& text, Font* font);

  int Face() const { return face_; }
  int RequestedSize() const { return requestedSize_; }
  int PixelSize() const { return pixelSize_; }
  int Style() const { return style_; }
  // (Cell height + external leading) of the reference font / 150.
  float LineHeight() const { return lineHeight_; }
  float Magnification() const { return magnification_; }
  int AtlasSize() const { return atlasSize_; }
  int CellSize() const { return cellSize_; }
  int CellsPerRow() const { return cellsPerRow_; }
  int CellsPerColumn() const { return cellsPerColumn_; }
  // The next free cell of the last atlas; -1 when the next glyph opens a
  // new atlas.
  int NextCell() const { return nextCell_; }
  int AtlasCount() const { return static_cast<int>(atlases_.size()); }
  Texture* Atlas(int index) const { return atlases_[static_cast<size_t>(index)].get(); }
  // Records of characters above 255 made so far.
  int ExtraGlyphCount() const { return static_cast<int>(extraGlyphs_.size()); }

 private:
  void MeasureGlyph(GlyphMetrics& glyph, char16_t c) const;
  // The ink box of the cell at (x, y) of the last atlas, in atlas pixels.
  void FindGlyphBounds(int x, int y, int* left, int* top, int* right, int* bottom);

  int face_;
  int requestedSize_;
  int pixelSize_;
  float lineHeight_ = 0.0f;
  float magnification_ = 1.0f;
  int style_;
  GlyphMetrics glyphs_[256];
  std::vector<std::unique_ptr<GlyphMetrics>> extraGlyphs_;
  std::unordered_map<char16_t, size_t> extraIndex_;
  std::vector<std::unique_ptr<Texture>> atlases_;
  int atlasSize_ = 128;
  int nextCell_ = -1;
  int cellSize_ = 3;
  int cellsPerRow_ = 1;
  int cellsPerColumn_ = 1;
  // The typefaces at the pixel size and at the reference height, made at
  // creation and kept for the characters measured and drawn later.
  std::unique_ptr<QRawFont> pixelFont_;
  std::unique_ptr<QRawFont> referenceFont_;
  // The pixel-size baseline below the cell's top.
  int ascent_ = 0;
};
