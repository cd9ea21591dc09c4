/*
 * Draws the skin's panels, button and tab faces, rich text, icons and cursors with QPainter from
 * resource pictures that are loaded when a painter is made. Faces and shaded panels are composed
 * pixel by pixel in a 32-bit image and then drawn in one go, over either a copy of the target or
 * the flat skin colour. Small wrappers choose strip, state, text colour and offset and all end in
 * ComposeFace, which measures and draws its label with the rich text functions. GetSkinPainter
 * hands out the registered painter, or a default one made at the first request.
 */
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/appservices.h"
#include "util/edition.h"
#include "util/skinshade.h"

namespace {

// Resource pictures of the skin.
constexpr int kFramePieceIds[SkinPainter::kFramePieceCount] = {2076, 2077, 2074, 2072,
                                                               2071, 2073, 2075, 2078};
constexpr int kOverlayIds[] = {2023, 2068, 2070, 2039, 2068};
// A face picture holds its states one below the other at equal height. ComposeFace finds a state
// at state * height / kFaceStateCount, so the order of the states in the picture has to match the
// kFace values.
constexpr int kButtonFaceId = 2003;
constexpr int kSmallButtonFaceId = 2004;
constexpr int kBottomTabFaceId = 2210;
constexpr int kTopTabFaceId = 2211;
constexpr int kMainTabFaceId = 8343;
// A colour strip and its alpha strip are read at the same coordinates, so both pictures must keep
// the same layout.
constexpr int kToolbarStripId = 2096;
constexpr int kToolbarAlphaId = 2095;
constexpr int kInlineStripId = 2202;
constexpr int kInlineAlphaId = 2203;
constexpr int kCursorBaseId = 2230;
constexpr int kCursorBaseAlphaId = 2231;

// The face strips' heights (five states each); the metrics follow them.
constexpr int kButtonStripHeight = 105;
constexpr int kSmallButtonStripHeight = 90;

// Toolbar icons: 32 x 30 in 64-pixel slots. Inline icons: 40-pixel slots,
// drawn with their middle line 10 pixels below their top.
constexpr int kToolbarSlot = 64;
// The strip's cell of a command without a picture of its own (Hortane Photo).
constexpr int kUnknownCommandCell = 16;
// The icon fills only part of its slot: cell 2 is cut from x 128 to 159, and the rest of the slot
// up to 191 is never drawn.
constexpr QSize kToolbarIconSize(32, 30);
constexpr int kInlineSlot = 40;
constexpr int kInlineIconLine = 10;
// Plain text drawn in one go.
constexpr int kMaxTextRun = 1023;

// Cursors: 48 x 48 with the glyph centred at (16, 24); glyph pixels of
// coverage up to this leave the base.
constexpr int kCursorSize = 48;
constexpr QPoint kCursorGlyphCentre(16, 24);
constexpr int kCursorCoverageMin = 32;

// The faces' text colours.
constexpr QRgb kFaceText = SkinRgb(SkinColour::kText);
constexpr QRgb kMainTabText = SkinRgb(SkinColour::kTabText);

// Split rows of the faces.
constexpr int kButtonSplit = 9;
// A split row counts from the top of one state. When a face is taller than its state, this row and
// the one after it are repeated, so the rows above stay at the top edge and the rows below at the
// bottom edge.
constexpr int kSmallButtonSplit = 8;
// Splitting this near the top leaves almost the whole picture unstretched against the bottom edge.
constexpr int kBottomTabSplit = 1;

// Widths of the inline icons (height 20, except 56-59: 11 x 11).
constexpr int kInlineIconWidths[kInlineIconCount] = {
    20, 20, 18, 16, 20, 20, 20, 20, 20, 29,  // 0-9
    29, 3,  35, 30, 40, 23, 11, 40, 31, 30,  // 10-19
    17, 16, 11, 8,  16, 16, 16, 16, 19, 19,  // 20-29
    16, 16, 16, 16, 23, 23, 18, 18, 17, 17,  // 30-39
    29, 29, 19, 19, 16, 16, 15, 15, 27, 27,  // 40-49
    20, 20, 20, 20, 12, 12, 11, 11, 11, 11,  // 50-59
    29, 29, 40, 20, 20, 27, 27, 20, 20, 20,  // 60-69
};

// Tests for the transparent colour of the face strips. The top byte is masked off on both sides,
// so a key pixel counts whatever its alpha byte holds.
bool IsKey(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == (kSkinKeyColour & 0x00FFFFFFu); }

// Sets the fourth byte of every pixel: the composed images are opaque.
void MakeOpaque(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
  }
}

// The result is null when the size is empty or Qt cannot allocate the image, so callers test it
// before they touch its pixels.
QImage FilledImage(const QSize& size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  if (!image.isNull()) image.fill(colour);
  return image;
}

// A picture of the colour strip's rectangle with the blue of the alpha
// strip as its alpha; parts outside either strip stay transparent.
QImage CutWithAlpha(const Bitmap& colour, const Bitmap& alpha, const QRect& rect) {
  if (rect.isEmpty()) return {};
  QImage result(rect.size(), QImage::Format_ARGB32);
  // Start fully transparent: the loops below skip coordinates outside the strips and would
  // otherwise leave uninitialised pixels there.
  result.fill(0u);
  const uint32_t* c = colour.Pixels();
  const uint32_t* a = alpha.Pixels();
  if (!c || !a) return result;
  for (int y = 0; y < rect.height(); ++y) {
    const int sy = rect.y() + y;
    if (sy < 0 || sy >= colour.Height() || sy >= alpha.Height()) continue;
    auto* out = reinterpret_cast<uint32_t*>(result.scanLine(y));
    for (int x = 0; x < rect.width(); ++x) {
      const int sx = rect.x() + x;
      if (sx < 0 || sx >= colour.Width() || sx >= alpha.Width()) continue;
      // Each strip is indexed with its own width, since the two pictures need not be equally wide.
      const uint32_t coverage = a[static_cast<size_t>(sy) * alpha.Width() + sx] & 0xFF;
      out[x] = (c[static_cast<size_t>(sy) * colour.Width() + sx] & 0x00FFFFFFu) | (coverage << 24);
    }
  }
  return result;
}

// The registered painter belongs to whoever registered it; the default painter is owned here and
// deleted by DeleteDefaultPainter.
SkinPainter* registeredPainter = nullptr;
SkinPainter* defaultPainter = nullptr;

void DeleteDefaultPainter() {
  delete defaultPainter;
  // Cleared so that a later GetSkinPainter does not return the deleted object.
  defaultPainter = nullptr;
}

}  // namespace

// ---- Shade maps.

bool SkinImage::Load(int resourceId) {
  // The id is set and the old content dropped before loading. After a failure the image is empty
  // but still carries its id, and the drawing functions skip images without pixels.
  id = resourceId;
  width = height = 0;
  pixels.clear();
  const QImage picture = LoadResourceImage(resourceId);
  if (picture.isNull()) return false;
  width = picture.width();
  height = picture.height();
  pixels.resize(static_cast<size_t>(width) * height);
  // Rows are copied one at a time because the scan lines of a QImage may be padded, while the
  // pixel vector is packed. Four bytes are taken per pixel, so the picture has to be a 32-bit one.
  for (int y = 0; y < height; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * width], picture.constScanLine(y),
                static_cast<size_t>(width) * 4);
  }
  return true;
}

// Builds a shade map from plain numbers instead of a resource. A size that is not positive or does
// not match the number of shades gives an empty image with only the id set.
SkinImage SkinImage::FromShades(int id, int width, int height, const std::vector<int>& shades) {
  SkinImage image;
  image.id = id;
  if (width <= 0 || height <= 0 || shades.size() != static_cast<size_t>(width) * height)
    return image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(shades.size());
  for (int n : shades) {
    // The shade goes into all three colour bytes: 128 becomes 0xFF808080, and 300 is limited to
    // 255 and becomes 0xFFFFFFFF.
    const uint32_t v = static_cast<uint32_t>(std::clamp(n, 0, 255));
    image.pixels.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
  }
  return image;
}

// ---- Inline icons and rich text.

InlineIconInfo GetInlineIconInfo(int index) {
  // An index outside the table gives a default record; DrawInlineIcon and InlineIconImage take a
  // width of zero or less to mean that there is no icon.
  if (index < 0 || index >= kInlineIconCount) return {};
  InlineIconInfo info;
  info.width = kInlineIconWidths[index];
  info.height = index >= 56 && index <= 59 ? 11 : 20;
  // These two icons are drawn 10 pixels further left, over the end of the text before them. With a
  // width of 29 they move the pen on by only 19.
  info.xOffset = index == 9 || index == 10 ? -10 : 0;
  return info;
}

// Splits text into parts, each a run of plain text followed by at most one icon. "AB", the icon
// code, "12" and "C" give {"AB", 12} and {"C", -1}, where -1 means no icon follows. Two icons in a
// row give a part with an empty run.
std::vector<RichTextPart> ParseRichText(const QString& text) {
  std::vector<RichTextPart> parts;
  QString run;
  const qsizetype length = text.size();
  qsizetype i = 0;
  while (i < length) {
    const char16_t ch = text.at(i).unicode();
    if (ch != kInlineIconCode) {
      run.append(text.at(i));
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    int index = 0;
    // Every digit after the code is taken as part of the index, so text that follows an icon must
    // not begin with a digit: icon 1 followed by "5 mm" is read as icon 15 and " mm".
    while (j < length && text.at(j).unicode() >= u'0' && text.at(j).unicode() <= u'9') {
      // Anything past three digits is out of range anyway; keep it there.
      index = std::min(index * 10 + (text.at(j).unicode() - u'0'), 1000);
      ++j;
    }
    const bool hasDigits = j > i + 1;
    // A code without digits or with an index out of range disappears together with its digits. The
    // run is not closed then, so the text on both sides joins into one part.
    if (hasDigits && index < kInlineIconCount) {
      parts.push_back({run, index});
      run.clear();
    }
    i = j;
  }
  if (!run.isEmpty()) parts.push_back({run, -1});
  return parts;
}

// The counterpart of ParseRichText: the code and the decimal index, ready to be put into a label.
QString InlineIconText(int index) {
  return QString(QChar(kInlineIconCode)) + QString::number(index);
}

// ---- The painter.

SkinPainter::SkinPainter() {
  // Screen metrics are asked for only when a GUI application exists. Without one, or with a plain
  // QCoreApplication, the painter takes 96 dpi and the default dialog font.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const UiMetrics& metrics = GetUiMetrics();
    Init(metrics.dpi, metrics.font);
  } else {
    Init(96, DefaultUIFont());
  }
}

// A dpi of zero or less falls back to 96, so the scaled heights never come out as zero or
// negative.
SkinPainter::SkinPainter(int dpi, const QFont& uiFont) { Init(dpi > 0 ? dpi : 96, uiFont); }

SkinPainter::~SkinPainter() {
  // Unregister a painter that goes away, so GetSkinPainter falls back to the default one instead
  // of returning a dangling pointer.
  if (registeredPainter == this) registeredPainter = nullptr;
}

void SkinPainter::Init(int dpi, const QFont& uiFont) {
  framePieces_.resize(kFramePieceCount);
  // The pieces are later picked by the kFrame values, so the ids must stand in the order of that
  // enumeration.
  for (int i = 0; i < kFramePieceCount; ++i) framePieces_[i].Load(kFramePieceIds[i]);
  for (int id : kOverlayIds) {
    overlays_.emplace_back();
    overlays_.back().Load(id);
  }
  backgroundBrush_ = QBrush(Colour(SkinColour::kBackground));
  // The bitmaps are created even if a picture cannot be loaded. The drawing code can therefore
  // dereference these pointers without a test and only has to check for missing pixels.
  buttonFace_ = std::make_unique<Bitmap>(kButtonFaceId, QString(), 0);
  smallButtonFace_ = std::make_unique<Bitmap>(kSmallButtonFaceId, QString(), 0);
  bottomTabFace_ = std::make_unique<Bitmap>(kBottomTabFaceId, QString(), 0);
  topTabFace_ = std::make_unique<Bitmap>(kTopTabFaceId, QString(), 0);
  mainTabFace_ = std::make_unique<Bitmap>(kMainTabFaceId, QString(), 0);
  toolbarStrip_ = std::make_unique<Bitmap>(kToolbarStripId, QString(), 0);
  toolbarAlpha_ = std::make_unique<Bitmap>(kToolbarAlphaId, QString(), 0);
  inlineStrip_ = std::make_unique<Bitmap>(kInlineStripId, QString(), 0);
  inlineAlpha_ = std::make_unique<Bitmap>(kInlineAlphaId, QString(), 0);
  cursorBase_ = std::make_unique<Bitmap>(kCursorBaseId, QString(), 0);
  cursorBaseAlpha_ = std::make_unique<Bitmap>(kCursorBaseAlphaId, QString(), 0);
  uiFont_ = uiFont;
  dpi_ = dpi;
  // The heights come from the constants rather than from the loaded pictures, so controls get
  // their size even when a picture is missing.
  buttonHeight_ = ScaledStateHeight(kButtonStripHeight, dpi);
  smallButtonHeight_ = ScaledStateHeight(kSmallButtonStripHeight, dpi);
  smallButtonWidth_ = SmallButtonWidthFor(CharWidthOf(uiFont));
}

int SkinPainter::ScaledStateHeight(int stripHeight, int dpi) {
  // Takes one state's height at 96 dpi and scales it, rounding up. The button strip gives 105 / 5
  // = 21: at 96 dpi (2016 + 95) / 96 = 21, at 120 dpi (2520 + 95) / 96 = 27, where the exact value
  // is 26.25.
  return (stripHeight / kFaceStateCount * dpi + 95) / 96;
}

// Three and a half character widths, rounded down: 6 gives 84 / 4 = 21 and 7 gives 98 / 4 = 24.
// Multiplying first keeps the half.
int SkinPainter::SmallButtonWidthFor(int charWidth) { return charWidth * 14 / 4; }

int SkinPainter::CharWidthOf(const QFont& font) {
  return UiCharWidth(font);
}

QFont SkinPainter::DefaultUIFont() {
  // The dialog font (mapped to its free counterpart by the font
  // substitutes), as the main window's dialog units use it.
  QFont font(QStringLiteral("MS Shell Dlg"));
  font.setPointSize(8);
  return font;
}

// ---- Colours and plain drawing.

void SkinPainter::FillBackground(QPainter& painter, const QRect& rect) const {
  painter.fillRect(rect, backgroundBrush_);
}

// Supplies the background brush for a kind of control and, for message boxes, dialogs and static
// texts, also sets up the painter and the window that are passed in. Either pointer may be null.
// Other kinds get the field brush, and their painter and window stay as they are.
QBrush SkinPainter::OnCtlColor(QPainter* painter, QWidget* window, CtlColorKind kind) const {
  if (kind != CtlColorKind::kMessageBox && kind != CtlColorKind::kDialog &&
      kind != CtlColorKind::kStatic) {
    return QBrush(Colour(SkinColour::kFieldBackground));
  }
  if (painter) {
    // The pen and background mode are left set for the drawing that the caller does next; nothing
    // is saved or restored here.
    painter->setPen(Colour(SkinColour::kText));
    painter->setBackgroundMode(Qt::TransparentMode);
  }
  if (window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, Colour(SkinColour::kText));
    palette.setColor(QPalette::Text, Colour(SkinColour::kText));
    palette.setBrush(QPalette::Window, backgroundBrush_);
    window->setPalette(palette);
  }
  return backgroundBrush_;
}

// Only the window background and its text change. The palette is copied, altered and set back, so
// the window's other colours survive.
void SkinPainter::ApplyDialogColours(QWidget& window) const {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Colour(SkinColour::kBackground));
  palette.setColor(QPalette::WindowText, Colour(SkinColour::kText));
  window.setPalette(palette);
}

// A one-pixel pen draws the right and bottom lines just outside the rectangle: a 10 x 10 rectangle
// gets an 11 x 11 outline. A caller that must stay inside an area passes a rectangle one pixel
// smaller each way.
void SkinPainter::DrawFocusRect(QPainter& painter, const QRect& rect) const {
  painter.save();
  // Antialiasing would smear the one-pixel dots over neighbouring pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Colour(SkinColour::kFocus), 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect);
  painter.restore();
}

void SkinPainter::DrawSunkenFrame(QPainter& painter, const QRect& rect) const {
  const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
  if (w <= 0 || h <= 0) return;
  const QColor dark = Colour(SkinColour::kSunkenDark);
  const QColor light = Colour(SkinColour::kSunkenLight);
  // Top and left stop one short of the far corners; bottom and right are
  // drawn over the whole side.
  painter.fillRect(QRect(x, y, w - 1, 1), dark);
  // The order matters at the corners. The light sides come last and own the top right and bottom
  // left pixels, so a frame one pixel wide ends up wholly light.
  painter.fillRect(QRect(x, y, 1, h - 1), dark);
  painter.fillRect(QRect(x + w - 1, y, 1, h), light);
  painter.fillRect(QRect(x, y + h - 1, w, 1), light);
}

// ---- Shading.

uint32_t SkinPainter::ShadePixel(uint32_t pixel, int shade) {
  return ShadeSkinPixel(pixel, shade);
}

// Shades the buffer in place, each pixel by the shade at the matching spot of the image. The image
// is clipped at the right and bottom, but a start left of or above the buffer draws nothing at
// all.
void SkinPainter::ShadeImage(uint32_t* buffer, int bufferWidth, int bufferHeight,
                             const SkinImage& image, int x, int y) {
  if (!buffer || x < 0 || y < 0 || x >= bufferWidth || y >= bufferHeight) return;
  if (image.pixels.empty()) return;
  const int w = std::min(image.width, bufferWidth - x);
  const int h = std::min(image.height, bufferHeight - y);
  for (int row = 0; row < h; ++row) {
    // The buffer is taken as packed rows of exactly bufferWidth pixels. A 32-bit QImage meets
    // this, because its rows need no padding.
    uint32_t* out = buffer + static_cast<size_t>(y + row) * bufferWidth + x;
    for (int col = 0; col < w; ++col) out[col] = ShadePixel(out[col], image.ShadeAt(col, row));
  }
}

// Repeats the image at a step of one pixel, which suits pieces one pixel wide. A wider piece would
// overlap itself and shade the same pixels several times. A count of zero or less draws nothing.
void SkinPainter::ShadeImageAcross(uint32_t* buffer, int bufferWidth, int bufferHeight,
                                   const SkinImage& image, int x, int y, int count) {
  for (int i = 0; i < count; ++i) ShadeImage(buffer, bufferWidth, bufferHeight, image, x + i, y);
}

// The same downwards, meant for pieces one pixel high.
void SkinPainter::ShadeImageDown(uint32_t* buffer, int bufferWidth, int bufferHeight,
                                 const SkinImage& image, int x, int y, int count) {
  for (int i = 0; i < count; ++i) ShadeImage(buffer, bufferWidth, bufferHeight, image, x, y + i);
}

// Returns the first overlay with this id, or null. The pointer refers to an element of overlays_,
// so it holds only as long as that vector is not changed. An overlay whose picture failed to load
// is still found, but it is empty.
const SkinImage* SkinPainter::FindImage(int resourceId) const {
  for (const SkinImage& image : overlays_) {
    if (image.id == resourceId) return &image;
  }
  return nullptr;
}

// Copies what is already painted under a rectangle, so that a face or shade can be composed over
// it. The result has the size of the rectangle and stays in the skin colour wherever the target
// cannot be read.
QImage SkinPainter::GrabTarget(QPainter& painter, const QRect& rect) const {
  QImage result = FilledImage(rect.size(), kSkinBackground);
  if (result.isNull()) return result;
  QPaintDevice* device = painter.device();
  if (!device) return result;
  QImage source;
  if (device->devType() == QInternal::Image) {
    source = *static_cast<QImage*>(device);
  } else if (device->devType() == QInternal::Pixmap) {
    source = static_cast<QPixmap*>(device)->toImage();
  } else {
    return result;  // a window's pixels cannot be read back
  }
  // The rectangle is in the painter's coordinates and the pixels are in the device's. With a
  // painter scaled by 2, a 10 x 10 rectangle reads 20 x 20 pixels, which are shrunk back to 10 x
  // 10 below. A rotated area is no upright rectangle, so it is not read.
  const QTransform transform = painter.deviceTransform();
  if (transform.isRotating()) return result;
  const QRect area = transform.mapRect(QRectF(rect)).toAlignedRect();
  QImage part = source.copy(area);
  if (part.size() != rect.size())
    part = part.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Outside the target the skin colour stays.
  const QRect inside = QRect(QPoint(0, 0), source.size()).intersected(area);
  QPainter copy(&result);
  // Source mode replaces the skin colour instead of blending the copied pixels with it.
  copy.setCompositionMode(QPainter::CompositionMode_Source);
  // An area wholly inside the target is copied, scaled if needed. One that sticks out is copied
  // only when unscaled, and only its overlap: for a 20-pixel area starting at x -5, the overlap
  // begins at 0 and lands at x 5 of the result.
  if (inside == area) {
    copy.drawImage(0, 0, part);
  } else if (!inside.isEmpty() && area.width() == rect.width() &&
             area.height() == rect.height()) {
    copy.drawImage(inside.topLeft() - area.topLeft(),
                   part.copy(QRect(inside.topLeft() - area.topLeft(), inside.size())));
  }
  copy.end();
  result = result.convertToFormat(QImage::Format_RGB32);
  MakeOpaque(result);
  return result;
}

// Shades the image onto a copy of the target or onto the flat skin colour and draws the result at
// topLeft. A null or empty image draws nothing, so the result of FindImage can be passed on
// untested.
void SkinPainter::DrawImage(QPainter& painter, const SkinImage* image, QPoint topLeft,
                            bool copyBackground) const {
  if (!image || image->pixels.empty()) return;
  const QRect rect(topLeft, QSize(image->width, image->height));
  QImage surface =
      copyBackground ? GrabTarget(painter, rect) : FilledImage(rect.size(), kSkinBackground);
  if (surface.isNull()) return;
  ShadeImage(reinterpret_cast<uint32_t*>(surface.bits()), surface.width(), surface.height(),
             *image, 0, 0);
  // Shading writes raw 32-bit values; Qt expects the top byte of an RGB32 pixel to be 0xFF.
  MakeOpaque(surface);
  painter.drawImage(topLeft, surface);
}

// ---- Panels.

void SkinPainter::ShadePanel(uint32_t* buffer, int w, int h, const std::vector<SkinImage>& pieces,
                             int kind, int a, int b) {
  // The cases below index the pieces without further checks, so an incomplete set leaves the plain
  // fill.
  if (!buffer || pieces.size() < static_cast<size_t>(kFramePieceCount)) return;
  switch (kind) {
    case kPanelTopShade:
      ShadeImageAcross(buffer, w, h, pieces[kFrameTop], 0, 0, w);
      break;
    case kPanelBottomShade:
      ShadeImageAcross(buffer, w, h, pieces[kFrameBottom], 0, 0, w);
      break;
    case kPanelInset:
      // For the inset kind, a is the size of a corner piece and b the thickness of an edge piece.
      // The corners come first and the edges fill the gaps between them.
      ShadeImage(buffer, w, h, pieces[kFrameTopLeft], 0, 0);
      ShadeImage(buffer, w, h, pieces[kFrameTopRight], w - a, 0);
      ShadeImage(buffer, w, h, pieces[kFrameBottomLeft], 0, h - a);
      ShadeImage(buffer, w, h, pieces[kFrameBottomRight], w - a, h - a);
      // With a width of 100 and corners of 10, the edge runs from x 10 for 80 steps and ends at
      // 89, where the right corner begins. On a panel narrower than two corners the count is
      // negative and the edge is left out.
      ShadeImageAcross(buffer, w, h, pieces[kFrameTop], a, 0, w - 2 * a);
      ShadeImageAcross(buffer, w, h, pieces[kFrameBottom], a, h - b, w - 2 * a);
      ShadeImageDown(buffer, w, h, pieces[kFrameLeft], 0, a, h - 2 * a);
      ShadeImageDown(buffer, w, h, pieces[kFrameRight], w - b, a, h - 2 * a);
      break;
    default:
      break;  // the plain fill
  }
}

// Fills a surface with the skin colour, shades it by kind and draws it at the rectangle. The
// pieces are a parameter, so another set than the painter's own can be used; its corner and edge
// sizes must be passed along with it.
void SkinPainter::PaintPanel(QPainter& painter, const QRect& rect,
                             const std::vector<SkinImage>& pieces, int kind, int cornerSize,
                             int edgeSize) const {
  const int w = rect.width(), h = rect.height();
  if (w <= 0 || h <= 0) return;
  QImage surface = FilledImage(rect.size(), kSkinBackground);
  // Empty rectangles have returned already, so a null surface here means that the image could not
  // be allocated.
  if (surface.isNull()) {
    AppLog("Error %XH creating DIB section (%d x %d)", 0u, w, h);
    return;
  }
  ShadePanel(reinterpret_cast<uint32_t*>(surface.bits()), w, h, pieces, kind, cornerSize,
             edgeSize);
  MakeOpaque(surface);
  painter.drawImage(rect.topLeft(), surface);
}

// Paints a panel with the painter's own frame pieces and their sizes. Despite the name, nothing is
// created that outlives the call.
void SkinPainter::CreateDibSection(QPainter& painter, const QRect& rect, int kind) const {
  PaintPanel(painter, rect, framePieces_, kind, kCornerSize, kEdgeSize);
}

// ---- Faces.

QImage SkinPainter::ComposeFace(const QSize& size, const QString& text, int state,
                                const QColor& textColour, QPoint textOffset,
                                const QImage* background, const Bitmap& strip,
                                int splitRow) const {
  const int W = size.width(), H = size.height();
  const int E = strip.Width();
  // The two end slices need up to E - 1 columns between them; narrower faces are not drawn. The
  // separate test for a positive width counts when the strip is missing and E is 0.
  if (W < E - 1 || H < 2 || W <= 0) return {};
  QImage surface;
  // A background of another size is not stretched; the skin colour takes its place.
  if (background && background->size() == size) {
    surface = background->convertToFormat(QImage::Format_RGB32);
  } else {
    surface = FilledImage(size, kSkinBackground);
  }
  if (surface.isNull()) return {};

  const int F = strip.Height() / kFaceStateCount;
  const uint32_t* pixels = strip.Pixels();
  // Without a usable strip or state the surface keeps its background, and the text below is still
  // drawn.
  if (pixels && E > 0 && F >= 2 && state >= 0 && state < kFaceStateCount) {
    // The state fitted to the height: rows around the split row stretched.
    const int s = state * F;
    // Limited to F - 2 because the stretching also reads the row after the split row, which must
    // belong to the same state.
    const int d = std::clamp(splitRow, 0, F - 2);
    std::vector<uint32_t> work(static_cast<size_t>(E) * H, kSkinKeyColour);
    auto copyRow = [&](int stripRow, int workRow) {
      if (workRow < 0 || workRow >= H) return;
      std::memcpy(&work[static_cast<size_t>(workRow) * E],
                  &pixels[static_cast<size_t>(stripRow) * E], static_cast<size_t>(E) * 4);
    };
    // Example with F = 21, H = 25 and d = 9, so g = 4 and l = 2: rows 0-9 are copied, rows 10-11
    // repeat strip row 9, rows 12-13 repeat strip row 10, and rows 14-24 take strip rows 10-20. An
    // odd surplus gives the extra row to the lower half.
    if (H > F) {
      const int g = H - F, l = g / 2;
      for (int r = 0; r <= d; ++r) copyRow(s + r, r);
      for (int r = 0; r < l; ++r) copyRow(s + d, d + 1 + r);
      for (int r = 0; r < g - l; ++r) copyRow(s + d + 1, d + 1 + l + r);
      const int tail = F - d - 1;
      for (int r = 0; r < tail; ++r) copyRow(s + d + 1 + r, H - tail + r);
    } else {
      // When the face is shorter than the state, copyRow drops the rows past H, so the bottom of
      // the picture is cut off and nothing is squeezed.
      for (int r = 0; r < F; ++r) copyRow(s + r, r);
    }

    // The width in three slices, magenta leaving the surface beneath.
    const int k = (E - 1) / 2;
    auto put = [&](uint32_t* row, int x, uint32_t pixel) {
      if (x >= 0 && x < W && !IsKey(pixel)) row[x] = pixel | 0xFF000000u;
    };
    for (int y = 0; y < H; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(surface.scanLine(y));
      const uint32_t* in = &work[static_cast<size_t>(y) * E];
      // For E = 21, k is 10: columns 0-9 form the left end, column 10 is repeated across the
      // middle and columns 11-20 form the right end. At the smallest width of 20 the middle is
      // empty and the two ends meet.
      for (int x = 0; x < k; ++x) put(row, x, in[x]);
      for (int x = k; x < W - k; ++x) put(row, x, in[k]);
      for (int i = 0; i < k; ++i) put(row, W - k + i, in[k + 1 + i]);
    }
  }

  if (!text.isEmpty()) {
    const QSize measured = MeasureRichText(text);
    // Text and icons centre on the same middle line, shifted by the offset. Each half is rounded
    // down on its own: a text 31 wide in a face 100 wide starts at 50 - 15 = 35.
    const int x = W / 2 + textOffset.x() - measured.width() / 2;
    const int y = textOffset.y() + H / 2 - measured.height() / 2;
    QPainter painter(&surface);
    DrawRichText(painter, text, x, y, textOffset.y() + H / 2, textColour);
  }
  return surface;
}

// Makes the same size test as ComposeFace before anything else, so the target is not read back for
// a face that would not be drawn.
void SkinPainter::DrawFace(QPainter& painter, const QRect& rect, const QString& text, int state,
                           const QColor& textColour, QPoint textOffset, bool copyBackground,
                           const Bitmap& strip, int splitRow) const {
  if (rect.width() < strip.Width() - 1 || rect.height() < 2 || rect.width() <= 0) return;
  QImage background;
  if (copyBackground) background = GrabTarget(painter, rect);
  const QImage face = ComposeFace(rect.size(), text, state, textColour, textOffset,
                                  copyBackground ? &background : nullptr, strip, splitRow);
  if (!face.isNull()) painter.drawImage(rect.topLeft(), face);
}

// Gives the wrappers below one common order of arguments and turns the QRgb text colour into a
// QColor.
void SkinPainter::DrawNamedFace(QPainter& p, const QRect& r, const QString& text,
                                const Bitmap& strip, int state, QRgb colour, QPoint offset,
                                int splitRow, bool copy) const {
  DrawFace(p, r, text, state, QColor::fromRgb(colour), offset, copy, strip, splitRow);
}

void SkinPainter::DrawButtonNormal(QPainter& p, const QRect& r, const QString& text,
                                   bool copy) const {
  DrawNamedFace(p, r, text, *buttonFace_, kFaceNormal, kFaceText, {0, 0}, kButtonSplit, copy);
}
void SkinPainter::DrawButtonPressed(QPainter& p, const QRect& r, const QString& text,
                                    bool copy) const {
  // The label moves one pixel right and down while the button is pressed.
  DrawNamedFace(p, r, text, *buttonFace_, kFacePressed, kFaceText, {1, 1}, kButtonSplit, copy);
}
void SkinPainter::DrawButtonHot(QPainter& p, const QRect& r, const QString& text,
                                bool copy) const {
  DrawNamedFace(p, r, text, *buttonFace_, kFaceHot, kFaceText, {0, 0}, kButtonSplit, copy);
}
void SkinPainter::DrawButtonChecked(QPainter& p, const QRect& r, const QString& text,
                                    bool copy) const {
  DrawNamedFace(p, r, text, *buttonFace_, kFaceChecked, kFaceText, {0, 0}, kButtonSplit, copy);
}
void SkinPainter::DrawButtonDisabled(QPainter& p, const QRect& r, const QString& text,
                                     bool copy) const {
  DrawNamedFace(p, r, text, *buttonFace_, kFaceDisabled, kSkinDisabledText, {0, 0},
                kButtonSplit, copy);
}
void SkinPainter::DrawSmallButtonNormal(QPainter& p, const QRect& r, const QString& text,
                                        bool copy) const {
  // Small buttons keep their label one pixel above the middle in each state, so it does not move
  // when pressed.
  DrawNamedFace(p, r, text, *smallButtonFace_, kFaceNormal, kFaceText, {0, -1}, kSmallButtonSplit,
                copy);
}
void SkinPainter::DrawSmallButtonPressed(QPainter& p, const QRect& r, const QString& text,
                                         bool copy) const {
  DrawNamedFace(p, r, text, *smallButtonFace_, kFacePressed, kFaceText, {0, -1},
                kSmallButtonSplit, copy);
}
void SkinPainter::DrawSmallButtonHot(QPainter& p, const QRect& r, const QString& text,
                                     bool copy) const {
  DrawNamedFace(p, r, text, *smallButtonFace_, kFaceHot, kFaceText, {0, -1}, kSmallButtonSplit,
                copy);
}
void SkinPainter::DrawSmallButtonChecked(QPainter& p, const QRect& r, const QString& text,
                                         bool copy) const {
  DrawNamedFace(p, r, text, *smallButtonFace_, kFaceChecked, kFaceText, {0, -1},
                kSmallButtonSplit, copy);
}
void SkinPainter::DrawSmallButtonDisabled(QPainter& p, const QRect& r, const QString& text,
                                          bool copy) const {
  DrawNamedFace(p, r, text, *smallButtonFace_, kFaceDisabled, kSkinDisabledText, {0, -1},
                kSmallButtonSplit, copy);
}
void SkinPainter::DrawButtonFace(QPainter& p, const QRect& r, const QString& text, int state,
                                 bool small, bool copy) const {
  using Draw = void (SkinPainter::*)(QPainter&, const QRect&, const QString&, bool) const;
  // The columns are indexed by state, so they must follow the order of the kFace values; the
  // second row holds the small buttons.
  static constexpr Draw kFaces[2][kFaceStateCount] = {
      {&SkinPainter::DrawButtonNormal, &SkinPainter::DrawButtonPressed,
       &SkinPainter::DrawButtonHot, &SkinPainter::DrawButtonChecked,
       &SkinPainter::DrawButtonDisabled},
      {&SkinPainter::DrawSmallButtonNormal, &SkinPainter::DrawSmallButtonPressed,
       &SkinPainter::DrawSmallButtonHot, &SkinPainter::DrawSmallButtonChecked,
       &SkinPainter::DrawSmallButtonDisabled}};
  // An unknown state is drawn as normal, which also keeps the table index in range.
  if (state < 0 || state >= kFaceStateCount) state = kFaceNormal;
  (this->*kFaces[small ? 1 : 0][state])(p, r, text, copy);
}

void SkinPainter::DrawMainTabSelected(QPainter& p, const QRect& r, const QString& text) const {
  // Tabs have no selected state of their own in the strips; the pressed one serves for it.
  DrawNamedFace(p, r, text, *mainTabFace_, kFacePressed, kFaceText, {0, 0}, kButtonSplit, true);
}
void SkinPainter::DrawMainTabNormal(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *mainTabFace_, kFaceNormal, kMainTabText, {0, 0}, kButtonSplit, true);
}
void SkinPainter::DrawMainTabHot(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *mainTabFace_, kFaceHot, kMainTabText, {0, 0}, kButtonSplit, true);
}
void SkinPainter::DrawTopTabSelected(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *topTabFace_, kFacePressed, kFaceText, {0, 0}, kButtonSplit, true);
}
void SkinPainter::DrawTopTabNormal(QPainter& p, const QRect& r, const QString& text) const {
  // The label of a tab that is not selected sits two pixels lower than that of the selected one,
  // so it moves up when the tab is chosen. Bottom tabs mirror this with an offset of -2.
  DrawNamedFace(p, r, text, *topTabFace_, kFaceNormal, kFaceText, {0, 2}, kButtonSplit, true);
}
void SkinPainter::DrawTopTabHot(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *topTabFace_, kFaceHot, kFaceText, {0, 2}, kButtonSplit, true);
}
void SkinPainter::DrawBottomTabSelected(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *bottomTabFace_, kFacePressed, kFaceText, {0, 0}, kBottomTabSplit,
                true);
}
void SkinPainter::DrawBottomTabNormal(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *bottomTabFace_, kFaceNormal, kFaceText, {0, -2}, kBottomTabSplit,
                true);
}
void SkinPainter::DrawBottomTabHot(QPainter& p, const QRect& r, const QString& text) const {
  DrawNamedFace(p, r, text, *bottomTabFace_, kFaceHot, kFaceText, {0, -2}, kBottomTabSplit, true);
}
void SkinPainter::DrawBottomTabMenu(QPainter& p, const QRect& r, const QString& text) const {
  // The label moves five pixels left to make room for the arrow at the right edge.
  DrawNamedFace(p, r, text, *bottomTabFace_, kFaceChecked, kFaceText, {-5, 0}, kBottomTabSplit,
                true);
  // The drop-down arrow: rows of 5, 3 and 1 pixels, pointing down, ending
  // 3 pixels in from the right edge.
  const int c = (r.top() + r.top() + r.height()) / 2;
  // Computed by hand because QRect::right() is one less. With right = 100 the arrow's top row
  // covers x 92-96, the next 93-95 and the tip 94, leaving 97-99 free.
  const int right = r.left() + r.width();
  const QColor mark = Colour(SkinColour::kMark);
  p.fillRect(QRect(right - 8, c - 1, 5, 1), mark);
  p.fillRect(QRect(right - 7, c, 3, 1), mark);
  p.fillRect(QRect(right - 6, c + 1, 1, 1), mark);
}

// ---- Text with inline icons.

QImage SkinPainter::InlineIconImage(int index) const {
  const InlineIconInfo info = GetInlineIconInfo(index);
  // The result is null for an unknown index or when either strip is missing; callers then draw no
  // picture.
  if (info.width <= 0 || inlineStrip_->IsEmpty() || inlineAlpha_->IsEmpty()) return {};
  return CutWithAlpha(*inlineStrip_, *inlineAlpha_,
                      QRect(index * kInlineSlot, 0, info.width, info.height));
}

// Here y is the top of the text line, while iconLineY is the line the icons are placed by, so the
// two can be set independently. The painter's font, pen and background mode are restored at the
// end.
void SkinPainter::DrawRichText(QPainter& painter, const QString& text, int x, int y,
                               int iconLineY, const QColor& colour) const {
  const std::vector<RichTextPart> parts = ParseRichText(text);
  if (parts.empty()) return;
  painter.save();
  painter.setFont(uiFont_);
  painter.setPen(colour);
  painter.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(uiFont_);
  for (const RichTextPart& part : parts) {
    if (!part.text.isEmpty()) {
      // MeasureRichText cuts runs at the same length; the two must stay alike or centred text
      // would be placed by a wrong width.
      const QString run = part.text.left(kMaxTextRun);
      // drawText takes the baseline, so the ascent is added to the top of the line.
      painter.drawText(QPoint(x, y + metrics.ascent()), run);
      x += metrics.horizontalAdvance(run);
    }
    if (part.icon >= 0) {
      const InlineIconInfo info = GetInlineIconInfo(part.icon);
      const QImage icon = InlineIconImage(part.icon);
      if (!icon.isNull()) painter.drawImage(QPoint(x + info.xOffset, iconLineY - kInlineIconLine), icon);
      // The pen moves on even when the icon's picture is missing, so the text after it keeps its
      // place.
      x += info.xOffset + info.width;
    }
  }
  painter.restore();
}

// The height is that of the font alone; icons taller than the text do not enlarge it.
QSize SkinPainter::MeasureRichText(const QString& text) const {
  const QFontMetrics metrics(uiFont_);
  int width = 0;
  for (const RichTextPart& part : ParseRichText(text)) {
    if (!part.text.isEmpty()) width += metrics.horizontalAdvance(part.text.left(kMaxTextRun));
    if (part.icon >= 0) width += GetInlineIconInfo(part.icon).width;
  }
  return QSize(width, metrics.height());
}

// Centres a single icon in the rectangle without text. Each half is rounded down on its own: a
// 16-pixel icon in 21 pixels starts at 10 - 8 = 2.
void SkinPainter::DrawInlineIcon(QPainter& painter, const QRect& rect, int index) const {
  const InlineIconInfo info = GetInlineIconInfo(index);
  if (info.width <= 0) return;
  const QImage icon = InlineIconImage(index);
  if (icon.isNull()) return;
  const int left = rect.left() + (rect.width() / 2 - info.width / 2);
  const int top = rect.top() + (rect.height() / 2 - info.height / 2);
  painter.drawImage(QPoint(left, top), icon);
}

// Draws the whole colour picture at its own size, centred, and neither scaled nor clipped. Parts
// that the alpha picture does not cover stay transparent.
void SkinPainter::DrawCentredBitmap(QPainter& painter, const QRect& rect, const Bitmap& colour,
                                    const Bitmap& alpha) const {
  if (colour.IsEmpty()) return;
  const QImage picture = CutWithAlpha(colour, alpha, QRect(QPoint(0, 0), colour.Size()));
  const int left = rect.left() + (rect.width() / 2 - colour.Width() / 2);
  const int top = rect.top() + (rect.height() / 2 - colour.Height() / 2);
  painter.drawImage(QPoint(left, top), picture);
}

// ---- Command pictures and cursors.

std::unique_ptr<Bitmap> SkinPainter::MakeCommandBitmap(const QString& commandName,
                                                       QRgb fill) const {
  // Without an installed lookup the index stays -1 and no bitmap is made in either edition,
  // because the general picture also requires a lookup.
  int index = commandIconLookup_ ? commandIconLookup_(commandName) : -1;
  // Hortane Photo shows a general picture for a command the map does not
  // know; Hortane Pro shows none.
  if (index < 0 && commandIconLookup_ && IsPhotoEdition()) index = kUnknownCommandCell;
  if (index < 0) return nullptr;
  auto bitmap = std::make_unique<Bitmap>(kToolbarIconSize.width(), kToolbarIconSize.height());
  // A fill of exactly 0 stands for the skin background. Black therefore has to be passed as
  // 0xFF000000; other values may leave the top byte out, since it is set here.
  bitmap->Image().fill(fill == 0 ? kSkinBackground : (fill | 0xFF000000u));
  toolbarStrip_->AlphaBlendTo(*bitmap, QPoint(0, 0),
                              QRect(QPoint(index * kToolbarSlot, 0), kToolbarIconSize),
                              *toolbarAlpha_, QPoint(0, 0), 255);
  return bitmap;
}

// Lays a glyph cut from a strip over the arrow base and returns the 48 x 48 picture. If the strips
// have no pixels at stripX, the cut is transparent and the base remains unchanged.
QImage SkinPainter::ComposeCursorImage(QSize glyph, int stripX, const Bitmap& colour,
                                       const Bitmap& alpha) const {
  // The arrow base with its own alpha (transparent where it is missing).
  QImage cursor = CutWithAlpha(*cursorBase_, *cursorBaseAlpha_,
                               QRect(0, 0, kCursorSize, kCursorSize));
  if (cursor.isNull()) {
    cursor = QImage(kCursorSize, kCursorSize, QImage::Format_ARGB32);
    cursor.fill(0u);
  }
  const QImage cut = CutWithAlpha(colour, alpha, QRect(QPoint(stripX, 0), glyph));
  if (cut.isNull()) return cursor;
  // A 32 x 30 toolbar icon starts at (16 - 16, 24 - 15) = (0, 9). Larger glyphs may start at
  // negative coordinates, which the loops below skip.
  const QPoint origin(kCursorGlyphCentre.x() - glyph.width() / 2,
                      kCursorGlyphCentre.y() - glyph.height() / 2);
  for (int y = 0; y < cut.height(); ++y) {
    const int cy = origin.y() + y;
    if (cy < 0 || cy >= kCursorSize) continue;
    const auto* in = reinterpret_cast<const uint32_t*>(cut.constScanLine(y));
    auto* out = reinterpret_cast<uint32_t*>(cursor.scanLine(cy));
    for (int x = 0; x < cut.width(); ++x) {
      const int cx = origin.x() + x;
      if (cx < 0 || cx >= kCursorSize) continue;
      // A glyph pixel replaces the base pixel together with its alpha and is not blended with it.
      // Faint pixels are left out, so they do not punch nearly transparent holes into the arrow.
      if (static_cast<int>(in[x] >> 24) > kCursorCoverageMin) out[cx] = in[x];
    }
  }
  return cursor;
}

QCursor SkinPainter::ComposeCursor(QSize glyph, int stripX, const Bitmap& colour,
                                   const Bitmap& alpha) const {
  // The hot spot is the top left pixel of the picture.
  return QCursor(QPixmap::fromImage(ComposeCursorImage(glyph, stripX, colour, alpha)), 0, 0);
}

// The picture of the toolbar cursor as an image, so that it can be used without making a QCursor.
QImage SkinPainter::MakeToolbarIconImage(int index) const {
  return ComposeCursorImage(kToolbarIconSize, index * kToolbarSlot, *toolbarStrip_,
                            *toolbarAlpha_);
}

QImage SkinPainter::MakeButtonIconImage(int index) const {
  const InlineIconInfo info = GetInlineIconInfo(index);
  return ComposeCursorImage(QSize(info.width, info.height), index * kInlineSlot + info.xOffset,
                            *inlineStrip_, *inlineAlpha_);
}

QCursor SkinPainter::MakeToolbarIcon(int index) const {
  return QCursor(QPixmap::fromImage(MakeToolbarIconImage(index)), 0, 0);
}

QCursor SkinPainter::MakeButtonIcon(int index) const {
  return QCursor(QPixmap::fromImage(MakeButtonIconImage(index)), 0, 0);
}

// ---- The program's painter.

SkinPainter* GetSkinPainter() {
  // A registered painter takes precedence even if the default one exists already; the default is
  // kept and is returned again once the registration ends.
  if (registeredPainter) return registeredPainter;
  if (!defaultPainter) {
    defaultPainter = new SkinPainter();
    // Freed with the application object, while fonts still work.
    if (QCoreApplication::instance()) qAddPostRoutine(DeleteDefaultPainter);
  }
  return defaultPainter;
}

// Ownership stays with the caller. Null removes the registration, and the destructor of a
// registered painter does the same.
void SetSkinPainter(SkinPainter* painter) { registeredPainter = painter; }
