/*
 * Loads the skin's pictures once from a folder and paints frames, tiles, the slider track and
 * buttons from them. Most painting goes through an off-screen 32-bit buffer: fill it with the
 * aligned background, shade tiles into it or lay a button face over it, force its alpha to opaque,
 * then draw it in one step. The background brush and the main window's screen origin are shared
 * state, so SetMainOrigin has to be current before anything is painted or patterns will not meet
 * across windows. Missing pictures leave empty tiles that the painting code skips.
 */
#include "piceditor/window/editorskin.h"

#include "util/skinshade.h"

#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <algorithm>

#include "piceditor/app/app.h"
#include "util/appservices.h"

namespace dantrel {

namespace {

// The alpha byte is 0 because pixels are compared with it only after their own alpha has been
// masked off.
const QRgb kEditorSkinMagenta = 0x00FF00FFu;
// The background's stand-in while its picture is missing.
const QRgb kEditorSkinPlainBack = 0xFFC0C0C0u;

// Buffers handed to the screen are opaque whatever the shading left in the
// alpha byte.
void EditorSkinMakeOpaque(QImage& buffer) {
  for (int y = 0; y < buffer.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(buffer.scanLine(y));
    for (int x = 0; x < buffer.width(); ++x) row[x] |= 0xFF000000u;
  }
}

// Rows of 32-bit pixels have no padding in a QImage, which lets ShadeTile step from row to row by
// the width alone.
uint32_t* EditorSkinBits(QImage& buffer) { return reinterpret_cast<uint32_t*>(buffer.bits()); }

// A 32-bit buffer of the size, or a null picture (logged) when it cannot be
// made.
QImage EditorSkinBuffer(int width, int height) {
  // A new QImage holds undefined pixels, so the caller must fill the whole buffer before shading,
  // and must test for a null result first.
  QImage buffer;
  if (width > 0 && height > 0) buffer = QImage(width, height, QImage::Format_RGB32);
  if (buffer.isNull()) {
    if (App* app = App::Instance())
      app->Log("Error %XH creating DIB section (%d x %d)", 8u, width, height);
  }
  return buffer;
}

// The pixels of the painter's picture under the rectangle (in the painter's
// coordinates), when the painter draws on a picture.
QImage EditorSkinGrab(QPainter& painter, const QRect& rect) {
  // A painter on a widget fails this cast and yields a null picture; PaintButton then falls back
  // to the aligned background.
  auto* image = dynamic_cast<QImage*>(painter.device());
  if (!image || !painter.transform().isAffine()) return {};
  // A scaling painter gives a rectangle of another size: at scale 2 an 80 x 24 button maps to 160
  // x 48. PaintButton rejects such a copy by comparing sizes.
  const QRect onDevice = painter.transform().mapRect(rect);
  return image->copy(onDevice).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// PaintFrame picks pieces by index, so the order matters in all three sets: here 2030 at index 0
// runs along the top and 2025 at index 4 along the bottom.
const std::array<int, 8> EditorSkin::kFrameSetAIds = {2030, 2031, 2028, 2026,
                                                      2025, 2027, 2029, 2032};
const std::array<int, 8> EditorSkin::kFrameSetBIds = {2053, 2054, 2051, 2049,
                                                      2048, 2050, 2052, 2055};
const std::array<int, 8> EditorSkin::kFrameSetCIds = {2084, 2085, 2082, 2080,
                                                      2079, 2081, 2083, 2086};

// The folder must be settled before the first LoadPicture call, since every load below reads
// folder_.
EditorSkin::EditorSkin(const QString& pictureFolder, int scheme)
    : folder_(pictureFolder), dialogFont_(QStringLiteral("MS Shell Dlg"), 8) {
  if (!folder_.isEmpty() && !folder_.endsWith(u'/')) folder_ += u'/';
  buttonFace_ = LoadPicture(kButtonFaceId);
  int bitmapId = 0;
  GetSchemeResources(scheme, &bitmapId, nullptr);
  SetBackground(bitmapId);
  for (size_t i = 0; i < 8; ++i) {
    frameSetA_[i] = LoadTile(kFrameSetAIds[i]);
    frameSetB_[i] = LoadTile(kFrameSetBIds[i]);
    frameSetC_[i] = LoadTile(kFrameSetCIds[i]);
  }
  barTiles_ = {LoadTile(kBarLeftId), LoadTile(kBarMiddleId), LoadTile(kBarRightId)};
  // An entry is added even when its picture is missing, so FindTile can return a tile of zero
  // size.
  for (int id : {kSwatchFrameId, kCheckBoxId, kRadioButtonId}) imageTiles_.push_back(LoadTile(id));
}

QString EditorSkin::DefaultPictureFolder() {
  const QString program = GetAppServices()->ProgramFolder();
  // An empty folder makes LoadPicture return at once. The program folder is joined without a
  // separator, so it has to end in a slash itself.
  if (program.isEmpty()) return {};
  return program + QStringLiteral("data/dantrel/res/");
}

// Accepts a folder with or without its final slash; an empty folder gives a bare relative name
// such as "2088.png".
QString EditorSkin::PicturePath(const QString& folder, int id) {
  QString path = folder;
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  return path + QStringLiteral("%1.png").arg(id);
}

void EditorSkin::GetSchemeResources(int scheme, int* bitmapId, int* nameId) {
  struct Entry {
    int bitmap;
    int name;
  };
  // Index 5 (brushed metal) also answers every index out of range.
  static const Entry kSchemes[kSchemeCount] = {{2064, 6025}, {2065, 6018}, {2066, 6019},
                                               {2067, 6020}, {2068, 6021}, {2069, 6022},
                                               {2071, 6023}, {2072, 6024}};
  // Scheme 6 gives 2071 and 6023, while -1 and 8 both fall back to entry 5 and give 2069 and 6022.
  // The bitmap ids skip 2070, so they can't be computed from the index.
  const Entry& entry = scheme >= 0 && scheme < kSchemeCount ? kSchemes[scheme] : kSchemes[5];
  if (bitmapId) *bitmapId = entry.bitmap;
  if (nameId) *nameId = entry.name;
}

QImage EditorSkin::LoadPicture(int id) const {
  if (folder_.isEmpty()) return {};
  QImage picture(PicturePath(folder_, id));
  if (picture.isNull()) return {};
  // The tile, row-copy and shading code reads pixels as uint32_t, which holds only for a 32-bit
  // format, whatever the file was stored in.
  return picture.convertToFormat(QImage::Format_RGB32);
}

SkinTile EditorSkin::LoadTile(int id) const {
  SkinTile tile;
  // Set before loading, so a tile whose picture is missing still carries its id.
  tile.id = id;
  const QImage picture = LoadPicture(id);
  if (picture.isNull()) return tile;
  tile.width = picture.width();
  tile.height = picture.height();
  tile.pixels.reserve(size_t(tile.width) * size_t(tile.height));
  for (int y = 0; y < tile.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    tile.pixels.insert(tile.pixels.end(), row, row + tile.width);
  }
  return tile;
}

// The id is stored even when the picture can't be loaded; BackgroundId alone therefore doesn't
// show that a texture is in use.
void EditorSkin::SetBackground(int bitmapId) {
  backgroundId_ = bitmapId;
  background_ = LoadPicture(bitmapId);
  backgroundBrush_ = background_.isNull() ? QBrush(QColor::fromRgb(kEditorSkinPlainBack))
                                          : QBrush(background_);
}

QBrush EditorSkin::AlignBrush(const QPoint& origin) const {
  QBrush brush = backgroundBrush_;
  // With the main window at (100, 50) and a surface at (130, 70) the shift is (-30, -20): the
  // surface's pixel (0, 0) shows pattern pixel (30, 20), just what the main window has at that
  // screen point.
  const QPoint shift = mainOrigin_ - origin;
  brush.setTransform(QTransform::fromTranslate(shift.x(), shift.y()));
  return brush;
}

void EditorSkin::FillBackground(QPainter& painter, const QRect& rect,
                                const QPoint& origin) const {
  // The rectangle is in the surface's own coordinates and origin is that surface's place on the
  // screen; the rectangle's corner must not be added to origin here.
  painter.fillRect(rect, AlignBrush(origin));
}

void EditorSkin::FillBuffer(QImage& buffer, const QPoint& origin) const {
  if (buffer.isNull()) return;
  QPainter painter(&buffer);
  // Source mode replaces the buffer's undefined pixels instead of blending with them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(buffer.rect(), AlignBrush(origin));
}

void EditorSkin::ShadeTile(uint32_t* buffer, const SkinTile& tile, int x, int y, int width,
                           int height) {
  // A start left of or above the buffer drops the whole tile; only the right and bottom edges
  // clip. An 8-wide tile at x = 12 in a 15-wide buffer shades 3 columns.
  if (!buffer || x < 0 || y < 0 || x >= width || y >= height) return;
  if (tile.height <= 0 || tile.width <= 0) return;
  if (tile.pixels.size() < size_t(tile.width) * size_t(tile.height)) return;
  const int rows = std::min(tile.height, height - y);
  const int columns = std::min(tile.width, width - x);
  for (int j = 0; j < rows; ++j) {
    const uint32_t* shades = tile.pixels.data() + size_t(j) * size_t(tile.width);
    uint32_t* out = buffer + size_t(y + j) * size_t(width) + size_t(x);
    for (int i = 0; i < columns; ++i) {
      // The green byte is the shade: 0xFFA0A0A0 gives 160, which lightens. Since the result has
      // alpha 0, callers run EditorSkinMakeOpaque before drawing the buffer.
      out[i] = ShadeSkinPixel(out[i], int((shades[i] >> 8) & 0xFFu));
    }
  }
}

// The step is one pixel whatever the tile's width, so a wider tile shades overlapped columns more
// than once. A zero or negative count, as for a box narrower than its two corners, draws nothing.
void EditorSkin::ShadeRunX(uint32_t* buffer, const SkinTile& tile, int x, int y, int width,
                           int height, int count) {
  for (int k = 0; k < count; ++k) ShadeTile(buffer, tile, x + k, y, width, height);
}

void EditorSkin::ShadeRunY(uint32_t* buffer, const SkinTile& tile, int x, int y, int width,
                           int height, int count) {
  for (int k = 0; k < count; ++k) ShadeTile(buffer, tile, x, y + k, width, height);
}

// The pointer refers into imageTiles_, which is filled only in the constructor, so it must not be
// kept beyond the skin's life.
const SkinTile* EditorSkin::FindTile(int id) const {
  for (const SkinTile& tile : imageTiles_)
    if (tile.id == id) return &tile;
  return nullptr;
}

void EditorSkin::PaintFrame(QPainter& painter, const QRect& rect, const QPoint& origin,
                            const std::array<SkinTile, 8>& set, int kind, int corner,
                            int edge) const {
  const int w = rect.width(), h = rect.height();
  QImage buffer = EditorSkinBuffer(w, h);
  if (buffer.isNull()) return;
  // The buffer's origin on the screen is the rectangle's.
  FillBuffer(buffer, origin + rect.topLeft());
  uint32_t* bits = EditorSkinBits(buffer);
  if (kind == 0) {
    ShadeRunX(bits, set[0], 0, 0, w, h, w);
  } else if (kind == 1) {
    // The bottom-edge tile starts at row 0 of the rectangle, so the caller places the rectangle
    // where the edge should appear.
    ShadeRunX(bits, set[4], 0, 0, w, h, w);
  } else if (kind == 2) {
    // With corner 8 and edge 4 in a 100 x 60 box, the right corners start at x = 92, the bottom
    // edge runs 84 columns from (8, 56) and the right edge 44 rows from (96, 8). These sizes come
    // from the caller, not the tiles, so they must suit the pictures.
    ShadeTile(bits, set[1], 0, 0, w, h);
    ShadeTile(bits, set[7], w - corner, 0, w, h);
    ShadeTile(bits, set[3], 0, h - corner, w, h);
    ShadeTile(bits, set[5], w - corner, h - corner, w, h);
    ShadeRunX(bits, set[0], corner, 0, w, h, w - 2 * corner);
    ShadeRunX(bits, set[4], corner, h - edge, w, h, w - 2 * corner);
    ShadeRunY(bits, set[2], 0, corner, w, h, h - 2 * corner);
    ShadeRunY(bits, set[6], w - edge, corner, w, h, h - 2 * corner);
  }
  EditorSkinMakeOpaque(buffer);
  painter.drawImage(rect.topLeft(), buffer);
}

void EditorSkin::PaintFrameA(QPainter& painter, const QRect& rect, const QPoint& origin,
                             int kind) const {
  // Corner size and edge thickness are tied to the pictures of the set; replacing pictures with
  // others of a different size means changing these numbers too.
  PaintFrame(painter, rect, origin, frameSetA_, kind, 8, 4);
}

void EditorSkin::PaintFrameB(QPainter& painter, const QRect& rect, const QPoint& origin,
                             int kind) const {
  PaintFrame(painter, rect, origin, frameSetB_, kind, 5, 3);
}

void EditorSkin::PaintFrameC(QPainter& painter, const QRect& rect, const QPoint& origin,
                             int kind) const {
  PaintFrame(painter, rect, origin, frameSetC_, kind, 5, 3);
}

void EditorSkin::PaintTile(QPainter& painter, const SkinTile* tile, const QPoint& pos,
                           const QPoint& origin) const {
  // Covers both answers FindTile can give for a missing picture: null, and a tile of zero size.
  if (!tile || tile->width <= 0 || tile->height <= 0) return;
  QImage buffer = EditorSkinBuffer(tile->width, tile->height);
  if (buffer.isNull()) return;
  FillBuffer(buffer, origin + pos);
  ShadeTile(EditorSkinBits(buffer), *tile, 0, 0, tile->width, tile->height);
  EditorSkinMakeOpaque(buffer);
  painter.drawImage(pos, buffer);
}

void EditorSkin::PaintBar(QImage& target, const QRect& rect) const {
  const SkinTile& left = barTiles_[0];
  const SkinTile& middle = barTiles_[1];
  const SkinTile& right = barTiles_[2];
  const QRect area = rect.intersected(target.rect());
  if (area.isEmpty() || left.height <= 0) return;
  const int w = area.width(), h = area.height();
  // ShadeTile needs tightly packed 32-bit rows of the area's own width, which the target picture
  // may not have, so the shading is done on a copy.
  QImage buffer = target.copy(area).convertToFormat(QImage::Format_RGB32);
  if (buffer.isNull()) return;
  uint32_t* bits = EditorSkinBits(buffer);
  ShadeTile(bits, left, 0, 0, w, h);
  int x = left.width;
  // A zero width would never advance x and the loop would not end.
  if (middle.width > 0) {
    for (; x < w - right.width; x += middle.width) ShadeTile(bits, middle, x, 0, w, h);
  }
  // The end tile follows the last middle tile rather than the right edge. With w = 100, end tiles
  // 5 wide and a middle tile 4 wide, x stops at 97 and 3 columns of the end tile remain visible.
  ShadeTile(bits, right, x, 0, w, h);
  EditorSkinMakeOpaque(buffer);
  // The band as high as the end tile, centred in the rectangle.
  const int band = std::min(left.height, h);
  // QRect::bottom() is the last row inside, hence the + 1: an area of rows 10 to 39 has its centre
  // at 25, and a 10-high tile starts at 20.
  const int top = (area.top() + area.bottom() + 1) / 2 - left.height / 2;
  QPainter painter(&target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(area.left(), top), buffer, QRect(0, 0, w, band));
}

// Builds the face in two stretches: first one state's strip to the full height, then its middle
// column across the width. Magenta is removed between the two, so the background shows through the
// stretched parts as well.
void EditorSkin::PaintButton(QPainter& painter, const QRect& rect, const QString& text,
                             int state, const QColor& textColor, const QPoint& offset,
                             bool copyBackground, const QPoint& origin, const QImage& face,
                             int split) const {
  const int e = face.width();
  const int f = face.height() / kButtonStates;
  const int w = rect.width(), h = rect.height();
  // A missing face has zero size and stops here. The width must hold both end pieces, which
  // together take at most e - 1 columns.
  if (f <= 0 || e <= 0 || w < e - 1 || h < 2) return;
  if (state < 0 || state >= kButtonStates) return;
  // Row split + 1 is read as well when stretching, so split may not be the last row.
  split = std::clamp(split, 0, f - 2);
  const QImage stateImage = face.copy(0, state * f, e, f).convertToFormat(QImage::Format_RGB32);

  // The column: the state image, its split rows stretched over the extra
  // height.
  QImage column;
  if (h > f) {
    column = QImage(e, h, QImage::Format_RGB32);
    // With f = 21, h = 30 and split = 9, l is 4: rows 0 to 9, four more of row 9, five of row 10,
    // then rows 10 to 20, which makes 10 + 4 + 5 + 11 = 30.
    const int l = (h - f) / 2;
    auto copyRow = [&](int from, int to) {
      std::copy_n(reinterpret_cast<const uint32_t*>(stateImage.constScanLine(from)), e,
                  reinterpret_cast<uint32_t*>(column.scanLine(to)));
    };
    int y = 0;
    for (int r = 0; r <= split; ++r) copyRow(r, y++);
    for (int k = 0; k < l; ++k) copyRow(split, y++);
    for (int k = 0; k < h - f - l; ++k) copyRow(split + 1, y++);
    for (int r = split + 1; r < f; ++r) copyRow(r, y++);
  } else {
    // The strip is not shrunk for a lower button; it is drawn from the top and the buffer cuts off
    // its bottom rows.
    column = stateImage;
  }
  // Magenta is transparent.
  QImage keyed = column.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      row[x] = (row[x] & 0x00FFFFFFu) == kEditorSkinMagenta ? 0u : (row[x] | 0xFF000000u);
  }

  QImage buffer;
  if (copyBackground) buffer = EditorSkinGrab(painter, rect);
  // One test for three cases: no copy was asked for, the grab failed, or it came back in another
  // size.
  if (buffer.size() != QSize(w, h)) {
    buffer = EditorSkinBuffer(w, h);
    if (buffer.isNull()) return;
    FillBuffer(buffer, origin + rect.topLeft());
  }
  {
    // The enclosing block ends this painter before EditorSkinMakeOpaque writes to the same pixels.
    QPainter back(&buffer);
    // A 21-wide face gives g = 10: columns 0 to 9 on the left, column 10 repeated, columns 11 to
    // 20 on the right. On an 80-wide button the middle fills x = 10 to 69.
    const int g = (e - 1) / 2;
    back.drawImage(QPoint(0, 0), keyed, QRect(0, 0, g, keyed.height()));
    if (w - 2 * g > 0) {
      const QImage middle = keyed.copy(g, 0, 1, keyed.height());
      for (int x = g; x < w - g; ++x) back.drawImage(QPoint(x, 0), middle);
    }
    back.drawImage(QPoint(w - g, 0), keyed, QRect(g + 1, 0, g, keyed.height()));
    if (!text.isEmpty()) {
      back.setPen(textColor);
      back.setFont(dialogFont_);
      // The offset moves the whole text rectangle without shrinking it, so the buffer's edge may
      // cut long text on a pressed button.
      back.drawText(QRect(offset.x(), offset.y(), w, h),
                    Qt::AlignCenter | Qt::TextSingleLine, text);
    }
  }
  EditorSkinMakeOpaque(buffer);
  painter.drawImage(rect.topLeft(), buffer);
}

void EditorSkin::DrawButtonNormal(QPainter& painter, const QRect& rect, const QString& text,
                                  bool copyBackground, const QPoint& origin) const {
  PaintButton(painter, rect, text, kNormal, EnabledTextColor(), QPoint(0, 0), copyBackground,
              origin, buttonFace_, kButtonSplitRow);
}

void EditorSkin::DrawButtonPressed(QPainter& painter, const QRect& rect, const QString& text,
                                   bool copyBackground, const QPoint& origin) const {
  PaintButton(painter, rect, text, kPressed, EnabledTextColor(), PressedTextOffset(),
              copyBackground, origin, buttonFace_, kButtonSplitRow);
}

void EditorSkin::DrawButtonHot(QPainter& painter, const QRect& rect, const QString& text,
                               bool copyBackground, const QPoint& origin) const {
  PaintButton(painter, rect, text, kHot, EnabledTextColor(), QPoint(0, 0), copyBackground,
              origin, buttonFace_, kButtonSplitRow);
}

void EditorSkin::DrawButtonDisabled(QPainter& painter, const QRect& rect, const QString& text,
                                    bool copyBackground, const QPoint& origin) const {
  // Disabled is strip 4 of the face; none of these four methods draws strip 3.
  PaintButton(painter, rect, text, kDisabled, DisabledTextColor(), QPoint(0, 0), copyBackground,
              origin, buttonFace_, kButtonSplitRow);
}

QBrush EditorSkin::OnCtlColor(const QWidget* window, int kind) const {
  if (kind == kCtlMsgBox || kind == kCtlDialog || kind == kCtlStatic) {
    // The brush fits the window's position at this moment, so it has to be asked for again once
    // the window has moved relative to the main window. Without a window the pattern starts
    // unshifted.
    if (window) return AlignBrush(window->mapToGlobal(QPoint(0, 0)));
    return AlignBrush(mainOrigin_);
  }
  return QBrush(Qt::white);
}

}  // namespace dantrel
