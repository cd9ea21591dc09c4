#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "content/contentgen.h"

// The inline icons (the pictures that texts and small buttons show inside a
// line: mouse buttons and keys of the help bar, the point and corner
// commands, the slider's thumb and arrows ...), the cursors and the program
// icons, all rasterised from the SVG drawings of data/icons.
//
// The inline icons live in one strip of 70 slots, 40 pixels apart, 20
// pixels high; each icon has its own width and starts at the left of its
// slot, except the two mouse icons, which start 10 pixels before their slot
// so that they can reach back over the word before them. A second strip of
// the same layout holds each pixel's coverage in its blue channel.

void GenerateSkinIcons(ContentWriter& out);

namespace {

struct InlineIcon {
  int width;
  int height;
  int offset;        // where the icon starts, relative to its slot
  const char* file;  // the drawing in data/icons/inline, or nullptr
  int greyOf;        // the icon this one is the disabled look of, or -1
};

constexpr int kInlineCount = 70;
constexpr int kInlineSlot = 40;
constexpr int kInlineHeight = 20;
constexpr int kInlineStripWidth = 2840;

const InlineIcon kInlineIcons[kInlineCount] = {
    {20, 20, 0, "00-bullet", -1},
    {20, 20, 0, "01-dropdown", -1},
    {18, 20, 0, "02-hide", -1},
    {16, 20, 0, "03-lock", -1},
    {20, 20, 0, "04-curve-line", -1},
    {20, 20, 0, "05-curve-spline", -1},
    {20, 20, 0, "06-curve-bezier", -1},
    {20, 20, 0, "07-curve-corner", -1},
    {20, 20, 0, "08-ruler-origin", -1},
    {29, 20, -10, "09-mouse-left", -1},
    {29, 20, -10, "10-mouse-right", -1},
    {3, 20, 0, "11-bar", -1},
    {35, 20, 0, "12-key-shift", -1},
    {30, 20, 0, "13-key-ctrl", -1},
    {40, 20, 0, "14-key-enter", -1},
    {23, 20, 0, "15-key-f1", -1},
    {11, 20, 0, "16-plus", -1},
    {40, 20, 0, "17-key-back-left", -1},
    {31, 20, 0, "18-key-back-right", -1},
    {30, 20, 0, "19-key-esc", -1},
    {17, 20, 0, "20-mouse-wheel", -1},
    {16, 20, 0, "21-arrow-up", -1},
    {11, 20, 0, "22-minus", -1},
    {8, 20, 0, "23-dot", -1},
    {16, 20, 0, "24-insert-points", -1},
    {16, 20, 0, nullptr, 24},
    {16, 20, 0, "26-delete-points", -1},
    {16, 20, 0, nullptr, 26},
    {19, 20, 0, "28-split", -1},
    {19, 20, 0, nullptr, 28},
    {16, 20, 0, "30-help", -1},
    {16, 20, 0, nullptr, 30},
    {16, 20, 0, "32-edit-points", -1},
    {16, 20, 0, nullptr, 32},
    {23, 20, 0, "34-join", -1},
    {23, 20, 0, nullptr, 34},
    {18, 20, 0, "36-roof-type", -1},
    {18, 20, 0, nullptr, 36},
    {17, 20, 0, "38-edit-border", -1},
    {17, 20, 0, nullptr, 38},
    {29, 20, 0, "40-edit-coping", -1},
    {29, 20, 0, nullptr, 40},
    {19, 20, 0, "42-edit-depths", -1},
    {19, 20, 0, nullptr, 42},
    {16, 20, 0, "44-line-style", -1},
    {16, 20, 0, nullptr, 44},
    {15, 20, 0, "46-toggle-railing", -1},
    {15, 20, 0, nullptr, 46},
    {27, 20, 0, "48-edit-sidewalk", -1},
    {27, 20, 0, nullptr, 48},
    {20, 20, 0, "50-round-corners", -1},
    {20, 20, 0, nullptr, 50},
    {20, 20, 0, "52-bevel-corners", -1},
    {20, 20, 0, nullptr, 52},
    {12, 20, 0, "54-slider-thumb", -1},
    {12, 20, 0, nullptr, 54},
    {11, 11, 0, "56-arrow-right", -1},
    {11, 11, 0, "57-arrow-right-pressed", -1},
    {11, 11, 0, "58-arrow-left", -1},
    {11, 11, 0, "59-arrow-left-pressed", -1},
    {29, 20, 0, "60-edit-edges", -1},
    {29, 20, 0, nullptr, 60},
    {40, 20, 0, "62-key-space", -1},
    {20, 20, 0, "63-calculate", -1},
    {20, 20, 0, nullptr, 63},
    {27, 20, 0, "65-edit-border-band", -1},
    {27, 20, 0, nullptr, 65},
    {20, 20, 0, "67-corner-miter", -1},
    {20, 20, 0, "68-corner-square-left", -1},
    {20, 20, 0, "69-corner-square-right", -1},
};

// The disabled look of an icon: its shapes in a pale grey, a little fainter.
QImage Greyed(const QImage& icon) {
  QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int a = qAlpha(line[x]);
      if (a == 0) continue;
      const int value = 150 + qGray(line[x]) * 80 / 255;
      line[x] = qRgba(value, value, value, (a * 3 + 3) / 4);
    }
  }
  return grey;
}

QImage RenderInline(int index) {
  const InlineIcon& icon = kInlineIcons[index];
  if (icon.greyOf >= 0) return Greyed(RenderInline(icon.greyOf));
  return RenderSvg(QStringLiteral(":/icons/inline/%1.svg").arg(QLatin1String(icon.file)),
                   icon.width, icon.height);
}

void WriteInlineStrips(ContentWriter& out) {
  QImage colour(kInlineStripWidth, kInlineHeight, QImage::Format_RGB32);
  colour.fill(Qt::black);
  QImage alpha(kInlineStripWidth, kInlineHeight, QImage::Format_RGB32);
  alpha.fill(Qt::black);
  for (int index = 0; index < kInlineCount; ++index) {
    const QImage icon = RenderInline(index).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
      out.Fail(QStringLiteral("inline icon %1").arg(index));
      continue;
    }
    const int left = index * kInlineSlot + kInlineIcons[index].offset;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) {
        const QRgb pixel = icon.pixel(x, y);
        const int a = qAlpha(pixel);
        if (a == 0) continue;
        colour.setPixel(left + x, y, qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        alpha.setPixel(left + x, y, qRgb(a, a, a));
      }
  }
  out.WriteImage(BitmapResourcePath(2202), colour);
  out.WriteImage(BitmapResourcePath(2203), alpha);
}

// ---- Cursors

struct CursorPicture {
  int id;
  const char* file;
  int hotX;
  int hotY;
};

// The cursors of the design programs that are not made from an icon strip:
// move, camera elevation, the two splitter drags, zoom, the arrows of the
// edge tools (edge under the pointer, fillet, chamfer) and of point editing
// (over a point, inserting a point).
const CursorPicture kCursors[] = {
    {3174, "move", 16, 16},
    {3394, "elevation", 16, 16},
    {3395, "split-horizontal", 16, 16},
    {3396, "split-vertical", 16, 16},
    {3400, "zoom", 12, 12},
    {3391, "edge", 2, 2},
    {3392, "fillet", 2, 2},
    {3393, "chamfer", 2, 2},
    {3397, "point", 2, 2},
    {3398, "insert-point", 2, 2},
};

void WriteCursors(ContentWriter& out) {
  for (const CursorPicture& cursor : kCursors) {
    QImage picture =
        RenderSvg(QStringLiteral(":/icons/cursor/%1.svg").arg(QLatin1String(cursor.file)), 32, 32);
    if (picture.isNull()) {
      out.Fail(CursorResourcePath(cursor.id));
      continue;
    }
    picture.setText(QStringLiteral("HotSpotX"), QString::number(cursor.hotX));
    picture.setText(QStringLiteral("HotSpotY"), QString::number(cursor.hotY));
    out.WriteImage(CursorResourcePath(cursor.id), picture);
  }

  // The base of the composite tool cursors: an arrow in the top-left corner
  // of a 48 x 48 picture, its coverage in a second picture's blue channel.
  const QImage arrow = RenderSvg(QStringLiteral(":/icons/cursor/arrow.svg"), 32, 32);
  if (arrow.isNull()) {
    out.Fail(BitmapResourcePath(2230));
    return;
  }
  QImage colour(48, 48, QImage::Format_RGB32);
  colour.fill(Qt::black);
  QImage alpha(48, 48, QImage::Format_RGB32);
  alpha.fill(Qt::black);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb pixel = arrow.pixel(x, y);
      const int a = qAlpha(pixel);
      if (a == 0) continue;
      colour.setPixel(x, y, qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
      alpha.setPixel(x, y, qRgb(a, a, a));
    }
  out.WriteImage(BitmapResourcePath(2230), colour);
  out.WriteImage(BitmapResourcePath(2231), alpha);
}

// ---- Program icons

void WriteProgramIcons(ContentWriter& out) {
  const char* const names[] = {"hortane-pro", "hortane-photo", "dantrel"};
  const int sizes[] = {16, 32, 48, 64, 128, 256};
  for (const char* name : names) {
    for (int size : sizes) {
      const QString path =
          QStringLiteral("res/program/%1-%2.png").arg(QLatin1String(name)).arg(size);
      const QImage icon =
          RenderSvg(QStringLiteral(":/icons/program/%1.svg").arg(QLatin1String(name)), size, size);
      if (icon.isNull()) {
        out.Fail(path);
        continue;
      }
      out.WriteImage(path, icon);
    }
  }
}

}  // namespace

void GenerateSkinIcons(ContentWriter& out) {
  WriteInlineStrips(out);
  WriteCursors(out);
  WriteProgramIcons(out);
}
