#include <QColor>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include "content/contentgen.h"

// The main window's bar pictures: the icon strip that every toolbar, the
// object lists and the tool cursors cut their 32 x 30 glyphs from, its
// coverage strip, the button frames of the three kinds of bar with their
// coverage, the bar backgrounds and the logo.
//
// A colour picture and its coverage picture go together: the coverage
// picture is grey, its blue channel telling how much of the colour pixel at
// the same place is laid over what lies beneath (0 none, 255 all). The
// colour pixels keep their plain, unmultiplied colour; where nothing is
// covered they hold the skin background, so a reader that ignores the
// coverage still sees a clean panel.

namespace {

constexpr int kIconCount = 137;
constexpr int kSlotWidth = 64;
constexpr int kIconWidth = 32;
constexpr int kIconHeight = 30;

constexpr int kIconStripId = 2096;
constexpr int kIconCoverageId = 2095;
constexpr int kLogoId = 2250;
constexpr int kLogoCoverageId = 2251;
constexpr int kLogoWidth = 96;
constexpr int kLogoHeight = 36;

const QRgb kSkinBackground = qRgb(220, 222, 229);

void WriteCoveredPicture(ContentWriter& out, const CoveredPicture& picture, int colourId,
                         int coverageId) {
  out.WriteImage(BitmapResourcePath(colourId), picture.colour);
  out.WriteImage(BitmapResourcePath(coverageId), picture.coverage);
}

// The drawings of data/icons/toolbar, by icon index: each file is named
// "NNN-name.svg" with its three-digit index. An index without a drawing,
// or with two, is a failure.
QVector<QString> FindIconDrawings(ContentWriter& out) {
  QVector<QString> drawings(kIconCount);
  const QDir folder(QStringLiteral(":/icons/toolbar"));
  const QStringList names =
      folder.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    if (name.size() < 5 || name.at(3) != u'-') continue;
    bool ok = false;
    const int index = name.left(3).toInt(&ok);
    if (!ok || index < 0 || index >= kIconCount) continue;
    if (!drawings[index].isEmpty()) {
      out.Fail(QStringLiteral("toolbar icon %1 drawn twice").arg(index));
      continue;
    }
    drawings[index] = folder.filePath(name);
  }
  for (int index = 0; index < kIconCount; ++index) {
    if (drawings[index].isEmpty())
      out.Fail(QStringLiteral("toolbar icon %1 has no drawing").arg(index));
  }
  return drawings;
}

// The icon strip: slot i holds the normal icon at x = i * 64 and the
// disabled one 32 pixels to its right.
void MakeIconStrip(ContentWriter& out) {
  const QVector<QString> drawings = FindIconDrawings(out);
  CoveredPicture strip(kIconCount * kSlotWidth, kIconHeight, kSkinBackground);
  for (int index = 0; index < kIconCount; ++index) {
    if (drawings[index].isEmpty()) continue;
    const QImage icon = RenderSvg(drawings[index], kIconWidth, kIconHeight);
    if (icon.isNull()) {
      out.Fail(drawings[index]);
      continue;
    }
    strip.Put(icon, index * kSlotWidth, 0);
    strip.Put(DisabledToolbarIcon(icon), index * kSlotWidth + kIconWidth, 0);
  }
  WriteCoveredPicture(out, strip, kIconStripId, kIconCoverageId);
}

// The button frames: four state rows stacked (normal, hover, pressed or
// checked, disabled). A bar stretches each row to its button's width by
// repeating the middle column, so the corners stay within the side columns.
struct FrameKind {
  int colourId;
  int coverageId;
  int width;
  int rowHeight;
};

const FrameKind kFrameKinds[] = {
    {8345, 8344, 11, 60},  // horizontal bars with labels
    {8353, 8352, 9, 36},   // horizontal bars without labels
    {2094, 2093, 9, 36},   // the vertical navigation bar
};

// Fill top, fill bottom and edge of the hover and pressed faces; the normal
// and disabled rows stay clear so that the bar background shows through.
struct FrameFace {
  QColor top;
  QColor bottom;
  QColor edge;
};

void DrawFrameFace(QImage& row, const FrameFace& face) {
  QPainter painter(&row);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, row.width() - 1.0, row.height() - 1.0);
  QLinearGradient fill(0, 0, 0, row.height());
  fill.setColorAt(0, face.top);
  fill.setColorAt(1, face.bottom);
  painter.setPen(QPen(face.edge, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 3, 3);
}

void MakeFrames(ContentWriter& out) {
  const FrameFace hover{QColor(252, 253, 255, 235), QColor(214, 228, 245, 235),
                        QColor(120, 150, 190)};
  const FrameFace pressed{QColor(176, 196, 222, 240), QColor(206, 220, 238, 240),
                          QColor(82, 108, 145)};
  for (const FrameKind& kind : kFrameKinds) {
    CoveredPicture frame(kind.width, kind.rowHeight * 4, kSkinBackground);
    const FrameFace* faces[4] = {nullptr, &hover, &pressed, nullptr};
    for (int state = 0; state < 4; ++state) {
      if (!faces[state]) continue;
      QImage row(kind.width, kind.rowHeight, QImage::Format_ARGB32_Premultiplied);
      row.fill(Qt::transparent);
      DrawFrameFace(row, *faces[state]);
      frame.Put(row.convertToFormat(QImage::Format_ARGB32), 0, state * kind.rowHeight);
    }
    WriteCoveredPicture(out, frame, kind.colourId, kind.coverageId);
  }
}

// The horizontal bar backgrounds, 8 wide (stretched across the bar) and as
// high as the bar: a soft light grey-blue gradient with a light line at the
// top and a darker one closing the bar at the bottom.
void MakeBackground(ContentWriter& out, int id, int height) {
  QImage picture(8, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const double t = height > 1 ? double(y) / (height - 1) : 0.0;
    QRgb rgb = qRgb(int(240 - 26 * t), int(242 - 24 * t), int(247 - 19 * t));
    if (y == 0) rgb = qRgb(252, 253, 255);
    if (y == height - 2) rgb = qRgb(184, 192, 203);
    if (y == height - 1) rgb = qRgb(243, 245, 246);
    for (int x = 0; x < 8; ++x) picture.setPixel(x, y, rgb);
  }
  out.WriteImage(BitmapResourcePath(id), picture);
}

// The logo that a main tool bar may show at its end, with its coverage.
void MakeLogo(ContentWriter& out) {
  const QImage drawing =
      RenderSvg(QStringLiteral(":/icons/toolbar/logo.svg"), kLogoWidth, kLogoHeight);
  if (drawing.isNull()) {
    out.Fail(QStringLiteral("toolbar logo drawing"));
    return;
  }
  CoveredPicture logo(kLogoWidth, kLogoHeight, kSkinBackground);
  logo.Put(drawing, 0, 0);
  WriteCoveredPicture(out, logo, kLogoId, kLogoCoverageId);
}

}  // namespace

// The disabled look of an icon: the same shape in grey, lighter and with
// less contrast, and a little more see-through, so that it reads as
// unavailable on any bar background.
CoveredPicture::CoveredPicture(int width, int height, QRgb background)
    : colour(width, height, QImage::Format_RGB32),
      coverage(width, height, QImage::Format_RGB32) {
  colour.fill(background);
  coverage.fill(qRgb(0, 0, 0));
}

void CoveredPicture::Put(const QImage& drawing, int left, int top) {
  const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const int a = qAlpha(row[x]);
      if (a == 0) continue;
      colour.setPixel(left + x, top + y, qRgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
      coverage.setPixel(left + x, top + y, qRgb(a, a, a));
    }
  }
}

QImage DisabledToolbarIcon(const QImage& icon) {
  QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const QRgb p = row[x];
      const int luminance = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
      const int value = 150 + luminance * 80 / 255;
      row[x] = qRgba(value, value, value, qAlpha(p) * 3 / 4);
    }
  }
  return grey;
}


void GenerateToolbarIcons(ContentWriter& out) {
  MakeIconStrip(out);
  MakeFrames(out);
  MakeBackground(out, 8346, 67);  // horizontal bars with labels
  MakeBackground(out, 8350, 43);  // horizontal bars without labels
  MakeLogo(out);
}
