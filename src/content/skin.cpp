#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "content/contentgen.h"

// The skin of the owner-drawn controls: the shade maps of the inset panel
// frame and of the preview frames, the face strips of buttons and tabs, and
// the small bar pictures (help bar, tab strip, splitter, progress fill,
// scroll buttons, tooltip help mark).
//
// Shade maps are grey pictures read through their green channel: 128 leaves
// the pixel beneath as it is, lower values darken it, higher ones lighten
// it. Face strips are colour pictures of five states stacked from the top
// (normal, pressed, hot, checked, disabled); pure magenta is transparent.

// The inline icons, the cursors and the program icons (skin_icons.cpp); the
// splash picture and the wizards' side pictures (skin_pictures.cpp); the
// start-up dialogs' pictures (dialog_pictures.cpp).
void GenerateSkinIcons(ContentWriter& out);
void GenerateSkinPictures(ContentWriter& out);
void GenerateDialogPictures(ContentWriter& out);

namespace {

const QRgb kMagenta = qRgb(255, 0, 255);
const QColor kBackground(220, 222, 229);

// ---- Shade maps

QImage ShadeMap(int width, int height, int fill = 128) {
  QImage map(width, height, QImage::Format_RGB32);
  map.fill(qRgb(fill, fill, fill));
  return map;
}

void SetShade(QImage& map, int x, int y, int shade) {
  if (x < 0 || y < 0 || x >= map.width() || y >= map.height()) return;
  shade = std::clamp(shade, 0, 255);
  map.setPixel(x, y, qRgb(shade, shade, shade));
}

// The inset frame of every skinned panel: a soft shadow along the top and
// left, a light rim along the bottom and right. Rows from the top, values
// from the left.
struct FramePiece {
  int id;
  std::vector<std::vector<int>> rows;
};

// clang-format off
const FramePiece kFramePieces[] = {
    {2076, {{116}, {81}, {44}}},  // top edge
    {2077, {{127, 125, 121, 118, 117},  // top-left corner
            {125, 114,  96,  85,  81},
            {121,  96,  64,  47,  45},
            {118,  85,  47, 128, 128},
            {117,  81,  45, 128, 128}}},
    {2074, {{116, 81, 44}}},  // left edge
    {2072, {{118,  88,  56, 128, 128},  // bottom-left corner
            {123, 103,  86, 128, 128},
            {126, 119, 117, 133, 160},
            {127, 127, 129, 139, 151},
            {128, 128, 129, 131, 134}}},
    {2071, {{178}, {159}, {136}}},  // bottom edge
    {2073, {{128, 128, 188, 162, 137},  // bottom-right corner
            {128, 128, 193, 162, 136},
            {188, 193, 181, 154, 133},
            {162, 162, 154, 140, 130},
            {137, 136, 133, 130, 128}}},
    {2075, {{178, 159, 136}}},  // right edge
    {2078, {{118, 123, 126, 127, 128},  // top-right corner
            { 88, 103, 119, 127, 128},
            { 56,  86, 117, 129, 129},
            {128, 128, 133, 139, 131},
            {128, 128, 160, 151, 134}}},
};
// clang-format on

void WriteFramePieces(ContentWriter& out) {
  for (const FramePiece& piece : kFramePieces) {
    const int height = static_cast<int>(piece.rows.size());
    const int width = static_cast<int>(piece.rows.front().size());
    QImage map = ShadeMap(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetShade(map, x, y, piece.rows[size_t(y)][size_t(x)]);
    out.WriteImage(BitmapResourcePath(piece.id), map);
  }
}

// A raised bevel of `width` pixels around the rectangle: light on the top
// and left, shadow on the bottom and right, fading inwards.
void RaisedBevel(QImage& map, const QRect& r, int width, int light, int dark) {
  for (int i = 0; i < width; ++i) {
    const int fade = width > 1 ? i * 100 / (width - 1) : 0;
    const int l = light + (128 - light) * fade / 100;
    const int d = dark + (128 - dark) * fade / 100;
    const int left = r.left() + i, top = r.top() + i;
    const int right = r.right() - i, bottom = r.bottom() - i;
    for (int x = left; x <= right; ++x) {
      SetShade(map, x, top, l);
      SetShade(map, x, bottom, d);
    }
    for (int y = top; y <= bottom; ++y) {
      SetShade(map, left, y, l);
      SetShade(map, right, y, d);
    }
  }
}

// A one-pixel sunken rim just outside the rectangle (where a picture sits).
void SunkenRim(QImage& map, const QRect& inner) {
  const QRect r = inner.adjusted(-1, -1, 1, 1);
  for (int x = r.left(); x <= r.right(); ++x) {
    SetShade(map, x, r.top(), 70);
    SetShade(map, x, r.bottom(), 185);
  }
  for (int y = r.top(); y <= r.bottom(); ++y) {
    SetShade(map, r.left(), y, 70);
    SetShade(map, r.right(), y, 185);
  }
}

// A preview frame: raised border, the picture's place (neutral, the picture
// covers it) behind a sunken rim, and an optional name band below it.
QImage PreviewFrame(int width, int height, const QRect& picture, const QRect& name) {
  QImage map = ShadeMap(width, height, 134);
  RaisedBevel(map, QRect(0, 0, width, height), 3, 200, 70);
  for (int y = picture.top(); y <= picture.bottom(); ++y)
    for (int x = picture.left(); x <= picture.right(); ++x) SetShade(map, x, y, 128);
  SunkenRim(map, picture);
  if (!name.isNull()) {
    for (int y = name.top(); y <= name.bottom(); ++y)
      for (int x = name.left(); x <= name.right(); ++x) SetShade(map, x, y, 150);
    SunkenRim(map, name);
  }
  return map;
}

void WriteOverlays(ContentWriter& out) {
  // The colour row: a soft raised band over the whole row.
  QImage row = ShadeMap(123, 28);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 123; ++x) SetShade(row, x, y, 140 - y);
  RaisedBevel(row, QRect(0, 0, 123, 28), 2, 175, 96);
  out.WriteImage(BitmapResourcePath(2023), row);

  out.WriteImage(BitmapResourcePath(2070), PreviewFrame(86, 86, QRect(5, 5, 76, 76), QRect()));
  out.WriteImage(BitmapResourcePath(2068),
                 PreviewFrame(122, 137, QRect(5, 5, 112, 112), QRect(5, 117, 112, 16)));
  out.WriteImage(BitmapResourcePath(2039), PreviewFrame(122, 122, QRect(5, 5, 112, 112), QRect()));
}

// ---- Face strips

QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                          a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

struct FaceLook {
  QColor top;
  QColor bottom;
  QColor border;
  QColor shine;  // the light line inside the top border
};

// The five states of a button face, from the top of a strip.
const FaceLook kButtonLooks[5] = {
    {QColor(252, 252, 253), QColor(226, 229, 237), QColor(150, 158, 176), QColor(255, 255, 255)},
    {QColor(196, 205, 221), QColor(219, 225, 236), QColor(104, 117, 142), QColor(180, 190, 208)},
    {QColor(255, 250, 238), QColor(244, 224, 182), QColor(206, 160, 74), QColor(255, 255, 255)},
    {QColor(214, 229, 247), QColor(184, 207, 236), QColor(86, 126, 180), QColor(236, 244, 253)},
    {QColor(238, 239, 242), QColor(232, 233, 237), QColor(190, 194, 203), QColor(246, 246, 248)},
};

enum Corners { kCornersAll, kCornersTop, kCornersBottom };

// Is (x, y) outside a rounded corner of `radius` of a w x h face?
bool OutsideCorner(int x, int y, int w, int h, int radius, Corners corners) {
  if (radius <= 0) return false;
  const bool top = corners != kCornersBottom, bottom = corners != kCornersTop;
  double cx = -1, cy = -1;
  if (x < radius && y < radius && top) cx = radius, cy = radius;
  if (x >= w - radius && y < radius && top) cx = w - radius, cy = radius;
  if (x < radius && y >= h - radius && bottom) cx = radius, cy = h - radius;
  if (x >= w - radius && y >= h - radius && bottom) cx = w - radius, cy = h - radius;
  if (cx < 0) return false;
  const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  const double r = radius - 0.5;
  return dx * dx + dy * dy > r * r;
}

// One state of a face: a vertical gradient in a one-pixel border with a
// shine line under the top edge; rounded corners are magenta.
void PaintFace(QImage& strip, int top, int height, const FaceLook& look, int radius,
               Corners corners, bool openTop = false, bool openBottom = false) {
  const int w = strip.width();
  for (int y = 0; y < height; ++y) {
    const QColor fill = Mix(look.top, look.bottom, height > 1 ? double(y) / (height - 1) : 0);
    for (int x = 0; x < w; ++x) {
      QRgb pixel = fill.rgb();
      const bool edgeX = x == 0 || x == w - 1;
      const bool edgeTop = y == 0 && !openTop;
      const bool edgeBottom = y == height - 1 && !openBottom;
      if (edgeX || edgeTop || edgeBottom) {
        pixel = look.border.rgb();
      } else if (y == 1 && !openTop) {
        pixel = look.shine.rgb();
      }
      if (OutsideCorner(x, y, w, height, radius, corners)) pixel = kMagenta;
      strip.setPixel(x, top + y, pixel);
    }
  }
  // The border follows the rounding: the first pixel inside each corner
  // curve takes the border colour.
  if (radius > 1) {
    for (int y = 0; y < height; ++y)
      for (int x = 1; x < w - 1; ++x) {
        if (strip.pixel(x, top + y) == kMagenta) continue;
        const bool nearMagenta = strip.pixel(x - 1, top + y) == kMagenta ||
                                 strip.pixel(x + 1, top + y) == kMagenta ||
                                 (y > 0 && strip.pixel(x, top + y - 1) == kMagenta) ||
                                 (y < height - 1 && strip.pixel(x, top + y + 1) == kMagenta);
        if (nearMagenta) strip.setPixel(x, top + y, look.border.rgb());
      }
  }
}

QImage FaceStrip(int width, int stateHeight) {
  QImage strip(width, stateHeight * 5, QImage::Format_RGB32);
  strip.fill(kMagenta);
  return strip;
}

void WriteFaceStrips(ContentWriter& out) {
  // Push buttons and small buttons: all four corners slightly rounded.
  for (const auto& [id, height] : {std::pair{2003, 21}, std::pair{2004, 18}}) {
    QImage strip = FaceStrip(7, height);
    for (int state = 0; state < 5; ++state)
      PaintFace(strip, state * height, height, kButtonLooks[state], 1, kCornersAll);
    out.WriteImage(BitmapResourcePath(id), strip);
  }

  // Tabs of the light strips. The bottom tabs hang from a bar above them:
  // open at the top, rounded below; the top tabs stand on a bar below them.
  const FaceLook tabLooks[5] = {
      {QColor(214, 217, 226), QColor(200, 204, 215), QColor(150, 158, 176), QColor(226, 228, 234)},
      {QColor(250, 251, 253), QColor(232, 234, 240), QColor(120, 130, 150), QColor(255, 255, 255)},
      {QColor(238, 232, 216), QColor(226, 214, 186), QColor(196, 160, 90), QColor(248, 244, 232)},
      {QColor(250, 251, 253), QColor(232, 234, 240), QColor(120, 130, 150), QColor(255, 255, 255)},
      {QColor(226, 227, 231), QColor(218, 219, 224), QColor(186, 190, 198), QColor(232, 233, 236)},
  };
  QImage bottom = FaceStrip(21, 24);
  QImage top = FaceStrip(21, 24);
  for (int state = 0; state < 5; ++state) {
    PaintFace(bottom, state * 24, 24, tabLooks[state], 4, kCornersBottom, true, false);
    PaintFace(top, state * 24, 24, tabLooks[state], 4, kCornersTop, false, true);
  }
  // The selected tab with a menu: a faint divider before the drop-down part
  // that the arrow is drawn into at the right end.
  for (int y = 3 * 24 + 4; y < 4 * 24 - 4; ++y) bottom.setPixel(11, y, qRgb(170, 176, 190));
  out.WriteImage(BitmapResourcePath(2210), bottom);
  out.WriteImage(BitmapResourcePath(2211), top);

  // The main tabs sit on the dark strip of the main window: an unselected
  // tab has no face (states 0, 3 and 4 stay magenta); the selected tab is as
  // light as the panel below it, the hot one a lighter shade of the strip
  // (its text is white).
  QImage main = FaceStrip(21, 24);
  PaintFace(main, 24, 24,
            {QColor(246, 247, 250), kBackground, QColor(52, 70, 92), QColor(255, 255, 255)}, 4,
            kCornersTop, false, true);
  PaintFace(
      main, 48, 24,
      {QColor(112, 138, 168), QColor(82, 106, 134), QColor(44, 60, 80), QColor(140, 164, 192)}, 4,
      kCornersTop, false, true);
  out.WriteImage(BitmapResourcePath(8343), main);
}

// ---- Bar pictures

QImage VerticalGradient(int width, int height, const QColor& top, const QColor& bottom) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const QRgb c = Mix(top, bottom, height > 1 ? double(y) / (height - 1) : 0).rgb();
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, c);
  }
  return picture;
}

// The tab strip's scroll buttons: four rows of 10 x 20 (normal, pressed,
// unused, disabled) with the arrow pointing left or right, magenta around.
QImage ScrollButton(bool right) {
  QImage strip(10, 80, QImage::Format_RGB32);
  strip.fill(kMagenta);
  const QColor arrows[4] = {QColor(40, 52, 66), QColor(20, 30, 44), QColor(40, 52, 66),
                            QColor(160, 166, 176)};
  for (int row = 0; row < 4; ++row) {
    const int top = row * 20;
    if (row == 1) {
      for (int y = top + 3; y < top + 17; ++y)
        for (int x = 0; x < 10; ++x) strip.setPixel(x, y, qRgb(196, 205, 221));
    }
    const int shift = row == 1 ? 1 : 0;
    // A solid triangle 4 pixels deep, 7 rows high, centred.
    for (int i = 0; i < 4; ++i) {
      const int x = right ? 3 + i + shift : 6 - i + shift;
      for (int y = top + 7 + i + shift; y <= top + 13 - i + shift; ++y)
        strip.setPixel(x, y, arrows[row].rgb());
    }
  }
  return strip;
}

void WriteBarPictures(ContentWriter& out) {
  // The help bar (white text on it) and its progress fill.
  out.WriteImage(BitmapResourcePath(8349),
                 VerticalGradient(8, 25, QColor(74, 92, 114), QColor(46, 60, 78)));
  out.WriteImage(BitmapResourcePath(2054),
                 VerticalGradient(1, 13, QColor(150, 214, 120), QColor(58, 140, 52)));
  // The dark strip behind the main tabs and beside the bars.
  out.WriteImage(BitmapResourcePath(8348),
                 VerticalGradient(8, 32, QColor(70, 90, 114), QColor(40, 54, 72)));
  // The vertical toolbar's background: light, shaded across its width.
  {
    QImage bar(41, 8, QImage::Format_RGB32);
    for (int x = 0; x < 41; ++x) {
      const QRgb c = Mix(QColor(236, 238, 243), QColor(212, 216, 225), x / 40.0).rgb();
      for (int y = 0; y < 8; ++y) bar.setPixel(x, y, c);
    }
    for (int y = 0; y < 8; ++y) bar.setPixel(40, y, qRgb(170, 176, 190));
    out.WriteImage(BitmapResourcePath(8347), bar);
  }
  // The splitter bar beside the property panel and its grip of dots.
  {
    QImage splitter(8, 8, QImage::Format_RGB32);
    const int shades[8] = {246, 236, 228, 224, 222, 220, 212, 188};
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y)
        splitter.setPixel(x, y,
                          Mix(kBackground, QColor(shades[x], shades[x], shades[x]), 0.6).rgb());
    out.WriteImage(BitmapResourcePath(8356), splitter);
    QImage grip(4, 24, QImage::Format_RGB32);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 4; ++x) grip.setPixel(x, y, splitter.pixel(2 + x, 0));
    for (int y = 1; y < 24; y += 4) {
      grip.setPixel(1, y, qRgb(120, 128, 144));
      grip.setPixel(2, y + 1, qRgb(255, 255, 255));
    }
    out.WriteImage(BitmapResourcePath(8355), grip);
  }
  out.WriteImage(BitmapResourcePath(2213), ScrollButton(false));
  out.WriteImage(BitmapResourcePath(2212), ScrollButton(true));

  // The help mark of a tooltip's footer: a blue disc with a question mark.
  {
    QImage mark(16, 16, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 66, 120), 1));
    p.setBrush(QColor(58, 120, 194));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QPen ink(Qt::white, 1.8);
    ink.setCapStyle(Qt::RoundCap);
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(5.6, 6.0);
    hook.arcTo(QRectF(5.6, 3.6, 4.8, 4.8), 180, -250);
    hook.quadTo(8, 8.8, 8, 10);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.4), 1.0, 1.0);
    p.end();
    out.WriteImage(BitmapResourcePath(8357), mark.convertToFormat(QImage::Format_ARGB32));
  }
}

}  // namespace

void GenerateSkin(ContentWriter& out) {
  WriteFramePieces(out);
  WriteOverlays(out);
  WriteFaceStrips(out);
  WriteBarPictures(out);
  GenerateSkinIcons(out);
  GenerateSkinPictures(out);
  GenerateDialogPictures(out);
}
