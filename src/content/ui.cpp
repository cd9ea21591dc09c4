#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"

// The interface pictures of data/ui: point markers, the move tool's
// handles, the rotation pie, line-type and outline patterns, the snap tips,
// the navigation wheel and its sector mask, the compass, the walkthrough
// help panels, the camera-path sprites and two soft masks (plant-mass edge,
// light glow). Every size is a power of two. Everything is drawn with QPainter from shapes only (no fonts), so
// the pictures are the same on every machine.
//
// One small palette keeps the set consistent: a dark slate ink for outlines
// and glyphs, white and a light grey for plain states, a warm orange for
// "selected", a green for the first point and a light cyan for tangents.

namespace {

const QColor kInk(0x1E, 0x2A, 0x33);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kGrey(0x9A, 0xA3, 0xA8);
const QColor kAccent(0xEE, 0x6A, 0x2C);
const QColor kFirst(0x3F, 0xA3, 0x4D);
const QColor kTangent(0xA7, 0xFB, 0xFF);
const QColor kTipFill(0xFF, 0xF6, 0xCC);
const QColor kWheelBase(0x2C, 0x3A, 0x46);
const QColor kWheelHover(0x4A, 0x67, 0x7E);
const QColor kWheelActive(0x2F, 0x8F, 0xD8);

constexpr double kPi = 3.14159265358979323846;

QImage Blank(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  return picture;
}

void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// ---- Letters drawn as strokes on a 4 x 6 grid (y down), for the words of
// the snap tips, the walkthrough help and the compass's N.

struct Glyph {
  char letter;
  std::vector<std::vector<QPointF>> strokes;
};

const std::vector<Glyph>& Glyphs() {
  static const std::vector<Glyph> glyphs = {
      {'A', {{{0, 6}, {0, 2}, {2, 0}, {4, 2}, {4, 6}}, {{0, 4}, {4, 4}}}},
      {'B',
       {{{0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}}}},
      {'C', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}}},
      {'D', {{{0, 0}, {0, 6}, {2.5, 6}, {4, 4.5}, {4, 1.5}, {2.5, 0}, {0, 0}}}},
      {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
      {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}}},
      {'G',
       {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.2}, {2.4, 3.2}}}},
      {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
      {'I', {{{1, 0}, {3, 0}}, {{2, 0}, {2, 6}}, {{1, 6}, {3, 6}}}},
      {'J', {{{4, 0}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
      {'K', {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.5}}, {{1.3, 2.7}, {4, 6}}}},
      {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
      {'M', {{{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}}},
      {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
      {'O', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
      {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}}},
      {'Q',
       {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}},
        {{2.5, 4.5}, {4.2, 6.2}}}},
      {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
      {'S',
       {{{4, 1},
         {3, 0},
         {1, 0},
         {0, 1},
         {0, 2},
         {1, 3},
         {3, 3},
         {4, 4},
         {4, 5},
         {3, 6},
         {1, 6},
         {0, 5}}}},
      {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
      {'U', {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}}},
      {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
      {'W', {{{0, 0}, {1, 6}, {2, 3}, {3, 6}, {4, 0}}}},
      {'X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}}},
      {'Y', {{{0, 0}, {2, 3}, {4, 0}}, {{2, 3}, {2, 6}}}},
      {'Z', {{{0, 0}, {4, 0}, {0, 6}, {4, 6}}}},
      {'1', {{{1, 1}, {2, 0}, {2, 6}}, {{1, 6}, {3, 6}}}},
      {'5', {{{4, 0}, {0, 0}, {0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
      {'6', {{{3.5, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
      {'+', {{{0, 3}, {4, 3}}, {{2, 1}, {2, 5}}}},
      {'-', {{{0.5, 3}, {3.5, 3}}}},
      {'/', {{{0.5, 6}, {3.5, 0}}}},
      {',', {{{2, 5.5}, {1.4, 7}}}},
  };
  return glyphs;
}

// Draws upper-case `text` with its top-left at `origin`; one grid unit is
// `sx` by `sy` pixels, letters `advance` pixels apart. Characters without a
// glyph (the space) only advance.
void DrawStrokeText(QPainter& p, const QString& text, QPointF origin, double sx, double sy,
                    double advance) {
  for (const QChar c : text) {
    for (const Glyph& glyph : Glyphs()) {
      if (glyph.letter != c.toLatin1()) continue;
      for (const auto& stroke : glyph.strokes) {
        QPainterPath path;
        for (size_t i = 0; i < stroke.size(); ++i) {
          const QPointF at(origin.x() + stroke[i].x() * sx, origin.y() + stroke[i].y() * sy);
          if (i == 0) {
            path.moveTo(at);
          } else {
            path.lineTo(at);
          }
        }
        p.drawPath(path);
      }
    }
    origin.rx() += advance;
  }
}

double StrokeTextWidth(const QString& text, double sx, double advance) {
  return text.isEmpty() ? 0 : (text.size() - 1) * advance + 4 * sx;
}

// A filled arrow head with its tip at `tip`, pointing along `angle`
// (radians, screen coordinates, 0 = right, positive = clockwise).
void ArrowHead(QPainter& p, QPointF tip, double angle, double length, double halfWidth) {
  const QPointF d(std::cos(angle), std::sin(angle));
  const QPointF n(-d.y(), d.x());
  const QPointF base = tip - d * length;
  p.drawPolygon(QPolygonF{tip, base + n * halfWidth, base - n * halfWidth});
}

// ---- Point markers (16 x 16, drawn 8 x 8 or 4 x 4 on screen, so every
// line is two texels wide).

enum class MarkerShape { kSquare, kCircle, kLockedSquare };

QImage Marker(MarkerShape shape, const QColor& fill) {
  QImage picture = Blank(16, 16);
  QPainter p(&picture);
  Smooth(p);
  p.setPen(QPen(kInk, 2.0));
  p.setBrush(fill);
  const QRectF box(2, 2, 12, 12);
  if (shape == MarkerShape::kCircle) {
    p.drawEllipse(box);
  } else {
    p.drawRoundedRect(box, 2, 2);
  }
  if (shape == MarkerShape::kLockedSquare) {
    // A locked point carries a solid ink core: it reads as "pinned".
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(6, 6, 4, 4));
  }
  return picture;
}

// The selected-face fill: a see-through orange with denser diagonal stripes.
QImage SelectedFacePattern() {
  QImage picture = Blank(32, 32);
  QPainter p(&picture);
  Smooth(p);
  QColor base = kAccent;
  base.setAlpha(150);
  p.fillRect(picture.rect(), base);
  QColor stripe = kAccent.darker(115);
  stripe.setAlpha(210);
  p.setPen(QPen(stripe, 4.0));
  // Stripes at 45 degrees that continue across the tile's edges.
  for (int k = -32; k <= 64; k += 16) p.drawLine(QLineF(k, 32, k + 32, 0));
  return picture;
}

// ---- The move tool's handles (32 x 32, drawn at half the height).

QImage HandleDisc() {
  QImage picture = Blank(32, 32);
  QPainter p(&picture);
  Smooth(p);
  p.setPen(QPen(kInk, 2.5));
  p.setBrush(kPaper);
  p.drawEllipse(QRectF(2, 2, 28, 28));
  return picture;
}

QImage ScaleHandle() {
  QImage picture = HandleDisc();
  QPainter p(&picture);
  Smooth(p);
  p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(kInk);
  // A double arrow along the diagonal (bottom-left to top-right).
  p.drawLine(QLineF(11.5, 20.5, 20.5, 11.5));
  p.setPen(Qt::NoPen);
  ArrowHead(p, QPointF(23.5, 8.5), -kPi / 4, 7.5, 4.5);
  ArrowHead(p, QPointF(8.5, 23.5), 3 * kPi / 4, 7.5, 4.5);
  return picture;
}

QImage RotateHandle() {
  QImage picture = HandleDisc();
  QPainter p(&picture);
  Smooth(p);
  // Three quarters of a circle with an arrow head at its end.
  p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  const QRectF arc(9, 9, 14, 14);
  p.drawArc(arc, 90 * 16, 270 * 16);  // from the top, counter-clockwise to the right
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // The arc ends at the circle's right point (23, 16) heading up.
  ArrowHead(p, QPointF(23, 9.5), -kPi / 2, 7.0, 4.5);
  return picture;
}

// The fill of the rotation pie: see-through orange with fine rings, tiled
// by the pie's texture coordinates.
QImage RotatePieFill() {
  QImage picture = Blank(64, 64);
  QPainter p(&picture);
  Smooth(p);
  QColor base = kAccent;
  base.setAlpha(96);
  p.fillRect(picture.rect(), base);
  QColor line = kAccent;
  line.setAlpha(170);
  p.setPen(QPen(line, 2.0));
  for (int k = -64; k <= 128; k += 16) p.drawLine(QLineF(k, 64, k + 64, 0));
  return picture;
}

// ---- Line-type patterns: white (the style colour tints them), the
// pattern running down the rows (along the line), alpha cut sharply
// because the lines are drawn with an alpha test. `runs` alternate
// visible and gap lengths in rows, summing to the height.

QImage LineTypePattern(int height, const std::vector<int>& runs) {
  QImage picture = Blank(32, height);
  int row = 0;
  bool visible = true;
  for (const int run : runs) {
    for (int i = 0; i < run && row < height; ++i, ++row) {
      if (!visible) continue;
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, row, 0xFFFFFFFFu);
    }
    visible = !visible;
  }
  return picture;
}

// ---- Outline patterns: marching dashes along the rows (one repeat every
// ten screen pixels), no alpha; the outline colour tints them.

QImage OutlinePattern(const QColor& on, const QColor& off) {
  QImage picture(8, 16, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    const QColor colour = y < 8 ? on : off;
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, colour.rgb());
  }
  return picture;
}

// ---- Snap tips: one rounded label per snap kind, in the rectangles the
// snap code cuts out of the picture (left, top, right, bottom; right and
// bottom exclusive).

struct SnapTip {
  int left, top, right, bottom;
  const char* word;
};

const SnapTip kSnapTips[] = {
    {0, 0, 45, 20, "EDGE"},      {48, 0, 89, 20, "GRID"},          {62, 23, 107, 43, "POINT"},
    {0, 23, 59, 43, "MIDPOINT"}, {0, 44, 82, 64, "PERPENDICULAR"}, {82, 44, 127, 64, "ARC"},
};

QImage SnapTips() {
  QImage picture = Blank(128, 64);
  QPainter p(&picture);
  Smooth(p);
  constexpr double kSx = 1.05, kSy = 1.25, kAdvance = 5.7;
  for (const SnapTip& tip : kSnapTips) {
    const QRectF box(tip.left + 0.5, tip.top + 0.5, tip.right - tip.left - 1.0,
                     tip.bottom - tip.top - 1.0);
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kTipFill);
    p.drawRoundedRect(box, 3, 3);
    const QString word = QString::fromLatin1(tip.word);
    const double width = StrokeTextWidth(word, kSx, kAdvance);
    const QPointF origin(box.center().x() - width / 2, box.center().y() - 3 * kSy);
    p.setPen(QPen(kInk, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    DrawStrokeText(p, word, origin, kSx, kSy, kAdvance);
  }
  return picture;
}

// ---- The navigation wheel: a ring of four sectors around a hub, in a
// 128 x 128 cell. Top orbit, right elevation, bottom dolly, left pan.

enum Sector { kNone = 0, kPan = 1, kOrbit = 2, kElevation = 3, kDolly = 4 };

constexpr double kWheelOuter = 60.0;
constexpr double kWheelInner = 21.0;
constexpr double kWheelGapDeg = 2.2;  // half the angular gap between sectors

// The sector under a point of the cell (cell coordinates, centre 64, 64).
// The mask's sectors lie a little inside the drawn wedges, so that every
// texel that names a sector is drawn solid in the picture.
Sector SectorAt(double x, double y) {
  const double dx = x - 64.0, dy = y - 64.0;
  const double r = std::hypot(dx, dy);
  if (r < kWheelInner + 1.5 || r > kWheelOuter - 1.5) return kNone;
  // Degrees from the nearest diagonal; the wedges end kWheelGapDeg short of it.
  const double angle = std::atan2(std::fabs(dy), std::fabs(dx)) * 180.0 / kPi;  // 0..90
  if (std::fabs(angle - 45.0) < kWheelGapDeg + 2.0) return kNone;
  if (std::fabs(dy) > std::fabs(dx)) return dy < 0 ? kOrbit : kDolly;
  return dx < 0 ? kPan : kElevation;
}

// The sector's wedge, a ring piece centred on its axis (angles in degrees,
// Qt's counter-clockwise convention).
QPainterPath SectorPath(QPointF c, double centreAngle) {
  const double gapDeg = kWheelGapDeg;
  QPainterPath path;
  const QRectF outer(c.x() - kWheelOuter, c.y() - kWheelOuter, 2 * kWheelOuter, 2 * kWheelOuter);
  const QRectF inner(c.x() - kWheelInner, c.y() - kWheelInner, 2 * kWheelInner, 2 * kWheelInner);
  const double start = centreAngle - 45 + gapDeg;
  const double sweep = 90 - 2 * gapDeg;
  path.arcMoveTo(outer, start);
  path.arcTo(outer, start, sweep);
  path.arcTo(inner, start + sweep, -sweep);
  path.closeSubpath();
  return path;
}

void DrawSectorGlyph(QPainter& p, QPointF c, Sector sector) {
  const double d = (kWheelOuter + kWheelInner) / 2;  // distance of the glyph from the centre
  QPointF g = c;
  switch (sector) {
    case kOrbit:
      g.ry() -= d;
      break;
    case kDolly:
      g.ry() += d;
      break;
    case kPan:
      g.rx() -= d;
      break;
    case kElevation:
      g.rx() += d;
      break;
    case kNone:
      return;
  }
  // Glyphs are drawn about (0, 0) on a 24-pixel grid and scaled up.
  p.save();
  p.translate(g);
  p.scale(1.3, 1.3);
  p.setPen(QPen(kPaper, 2.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  p.setBrush(kPaper);
  switch (sector) {
    case kOrbit: {  // an arc with an arrow at each end: around the scene
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(-9, -4, 18, 12), 30 * 16, 120 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kPaper);
      ArrowHead(p, QPointF(9.5, 3.5), kPi * 0.40, 5, 3.4);
      ArrowHead(p, QPointF(-9.5, 3.5), kPi * 0.60, 5, 3.4);
      break;
    }
    case kDolly: {  // an arrow along a receding floor: toward and away
      p.setPen(QPen(kPaper, 1.6));
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(QPolygonF{{-4, -7}, {4, -7}, {9, 8}, {-9, 8}});
      p.setPen(QPen(kPaper, 2.2, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(QLineF(0, -1, 0, 5));
      p.setPen(Qt::NoPen);
      p.setBrush(kPaper);
      ArrowHead(p, QPointF(0, -4.5), -kPi / 2, 4.5, 3.4);
      break;
    }
    case kPan: {  // four arrows: sideways in every direction
      p.drawLine(QLineF(-5, 0, 5, 0));
      p.drawLine(QLineF(0, -5, 0, 5));
      p.setPen(Qt::NoPen);
      ArrowHead(p, QPointF(9, 0), 0, 4.5, 3.2);
      ArrowHead(p, QPointF(-9, 0), kPi, 4.5, 3.2);
      ArrowHead(p, QPointF(0, -9), -kPi / 2, 4.5, 3.2);
      ArrowHead(p, QPointF(0, 9), kPi / 2, 4.5, 3.2);
      break;
    }
    case kElevation: {  // straight up from a ground line
      p.drawLine(QLineF(0, -4, 0, 5));
      p.setPen(Qt::NoPen);
      ArrowHead(p, QPointF(0, -9), -kPi / 2, 5.5, 3.8);
      p.drawRect(QRectF(-6, 6, 12, 2));
      break;
    }
    case kNone:
      break;
  }
  p.restore();
}

// One cell: every sector in its base colour, `lit` in `litColour`.
void DrawWheelCell(QPainter& p, QPointF origin, Sector lit, const QColor& litColour) {
  const QPointF c = origin + QPointF(64, 64);
  // A soft dark halo so the wheel reads on bright and dark scenes alike.
  QRadialGradient halo(c, kWheelOuter + 4);
  halo.setColorAt(0.85, QColor(0, 0, 0, 70));
  halo.setColorAt(1.0, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(c, kWheelOuter + 4, kWheelOuter + 4);
  const struct {
    Sector sector;
    double angle;
  } wedges[] = {{kElevation, 0}, {kOrbit, 90}, {kPan, 180}, {kDolly, 270}};
  for (const auto& w : wedges) {
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 110), 1.0));
    p.setBrush(w.sector == lit ? litColour : kWheelBase);
    p.drawPath(SectorPath(c, w.angle));
    DrawSectorGlyph(p, c, w.sector);
  }
  // The hub.
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 110), 1.0));
  p.setBrush(kWheelBase.darker(120));
  p.drawEllipse(c, kWheelInner - 2, kWheelInner - 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kPaper);
  p.drawEllipse(c, 3.0, 3.0);
}

// States 0 (idle), 1-4 (hover pan, orbit, elevation, dolly) and 5-8 (the
// same sectors active) in 128 x 128 cells, four to a row.
QImage NavWheel() {
  QImage picture = Blank(512, 512);
  QPainter p(&picture);
  Smooth(p);
  const Sector bySlot[] = {kNone, kPan, kOrbit, kElevation, kDolly};
  for (int state = 0; state <= 8; ++state) {
    const QPointF origin((state % 4) * 128, (state / 4) * 128);
    const Sector lit = state == 0 ? kNone : bySlot[(state - 1) % 4 + 1];
    DrawWheelCell(p, origin, lit, state <= 4 ? kWheelHover : kWheelActive);
  }
  return picture;
}

// The sector mask: one texel per 2 x 2 pixels of the cell, the sector's
// value in every colour byte (128 pan, 32 orbit, 96 elevation, 64 dolly,
// 0 none). Never smoothed: a blended edge would name another sector.
QImage NavWheelMask() {
  QImage picture(64, 64, QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      int value = 0;
      switch (SectorAt(2 * x + 1.0, 2 * y + 1.0)) {
        case kPan:
          value = 128;
          break;
        case kOrbit:
          value = 32;
          break;
        case kElevation:
          value = 96;
          break;
        case kDolly:
          value = 64;
          break;
        case kNone:
          break;
      }
      picture.setPixel(x, y, qRgba(value, value, value, 255));
    }
  }
  return picture;
}

// ---- The compass: a north needle in a ring, north at the top of the
// picture, an N above the needle.

QImage Compass() {
  QImage picture = Blank(256, 256);
  QPainter p(&picture);
  Smooth(p);
  const QPointF c(128, 140);
  // Ring with a light, see-through face.
  p.setPen(QPen(kInk, 5.0));
  p.setBrush(QColor(0xFF, 0xFF, 0xFF, 170));
  p.drawEllipse(c, 96, 96);
  // Ticks at the four quarters.
  p.setPen(QPen(kInk, 4.0, Qt::SolidLine, Qt::FlatCap));
  for (int k = 0; k < 4; ++k) {
    const double a = k * kPi / 2;
    const QPointF d(std::cos(a), std::sin(a));
    p.drawLine(QLineF(c + d * 80, c + d * 94));
  }
  // The needle: north half in two tones, south half light.
  const QPointF north(c.x(), c.y() - 84), south(c.x(), c.y() + 84);
  const QPointF left(c.x() - 22, c.y()), right(c.x() + 22, c.y());
  p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kAccent);
  p.drawPolygon(QPolygonF{north, right, c});
  p.setBrush(kAccent.darker(135));
  p.drawPolygon(QPolygonF{north, left, c});
  p.setBrush(kPaper);
  p.drawPolygon(QPolygonF{south, left, c});
  p.setBrush(kGrey);
  p.drawPolygon(QPolygonF{south, right, c});
  p.setBrush(kInk);
  p.drawEllipse(c, 6, 6);
  // N above the ring.
  p.setPen(QPen(kInk, 6.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  DrawStrokeText(p, QStringLiteral("N"), QPointF(128 - 2 * 4.5, 8), 4.5, 3.5, 0);
  return picture;
}

// ---- Plan sprites of the walkthrough camera path (drawn 10 x 10 and
// 15 x 15, pointing to the top of the picture).

QImage PathArrow(bool hold) {
  QImage picture = Blank(32, 32);
  QPainter p(&picture);
  Smooth(p);
  p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kAccent);
  p.drawPolygon(QPolygonF{{16, 3}, {28, 25}, {16, 19}, {4, 25}});
  if (hold) {
    // A bar across the arrow's tail: the camera stops at the next point.
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(5, 26, 22, 4), 1.5, 1.5);
  }
  return picture;
}

QImage PathCut() {
  QImage picture = Blank(32, 32);
  QPainter p(&picture);
  Smooth(p);
  p.setPen(QPen(kInk, 2.5));
  p.setBrush(kPaper);
  p.drawEllipse(QRectF(3, 3, 26, 26));
  p.setPen(QPen(kAccent.darker(120), 4.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QLineF(10.5, 10.5, 21.5, 21.5));
  p.drawLine(QLineF(21.5, 10.5, 10.5, 21.5));
  return picture;
}

// ---- Soft round masks: the plant-mass edge blend (white, alpha falling
// off toward the rim) and the light glow (additive: brightness is the
// glow, black is nothing).

QImage PlantMassBlend() {
  QImage picture = Blank(256, 256);
  QPainter p(&picture);
  Smooth(p);
  QRadialGradient fade(QPointF(128, 128), 128);
  fade.setColorAt(0.0, QColor(255, 255, 255, 255));
  fade.setColorAt(0.72, QColor(255, 255, 255, 255));
  fade.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(fade);
  p.drawRect(picture.rect());
  return picture;
}

QImage CoronaGlow() {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter p(&picture);
  Smooth(p);
  QRadialGradient glow(QPointF(32, 32), 32);
  glow.setColorAt(0.0, QColor(255, 255, 255));
  glow.setColorAt(0.15, QColor(255, 250, 225));
  glow.setColorAt(0.45, QColor(120, 110, 80));
  glow.setColorAt(1.0, QColor(0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawRect(picture.rect());
  return picture;
}

// ---- Walkthrough help: a dark see-through panel with a title and rows
// of key and action, drawn at its own size over the view; and the small
// hint that tells the user about F1.

struct HelpRow {
  const char* keys;
  const char* action;
};

constexpr double kHelpSx = 1.5, kHelpSy = 1.5, kHelpAdvance = 8.0;

void HelpPanel(QPainter& p, const QRectF& box) {
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 150), 1.5));
  p.setBrush(QColor(kInk.red(), kInk.green(), kInk.blue(), 215));
  p.drawRoundedRect(box, 8, 8);
}

// The panel sits in the top-left corner of a power-of-two picture (some
// devices take only such sizes); the rest stays transparent.
QImage HelpPicture(const char* title, const std::vector<HelpRow>& rows, int canvasWidth,
                   int canvasHeight) {
  constexpr int kWidth = 384, kRowHeight = 18, kTop = 44;
  const int height = kTop + static_cast<int>(rows.size()) * kRowHeight + 12;
  QImage picture = Blank(canvasWidth, canvasHeight);
  QPainter p(&picture);
  Smooth(p);
  HelpPanel(p, QRectF(1, 1, kWidth - 2, height - 2));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kTipFill, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  DrawStrokeText(p, QString::fromLatin1(title), QPointF(16, 14), 2.0, 2.0, 11.0);
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 90), 1.0));
  p.drawLine(QLineF(14, 34.5, kWidth - 14, 34.5));
  for (size_t i = 0; i < rows.size(); ++i) {
    const double y = kTop + i * kRowHeight;
    p.setPen(QPen(kTangent, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    DrawStrokeText(p, QString::fromLatin1(rows[i].keys), QPointF(16, y), kHelpSx, kHelpSy,
                   kHelpAdvance);
    p.setPen(QPen(kPaper, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    DrawStrokeText(p, QString::fromLatin1(rows[i].action), QPointF(176, y), kHelpSx, kHelpSy,
                   kHelpAdvance);
  }
  return picture;
}

QImage WalkHelp() {
  return HelpPicture("WALKTHROUGH",
                     {{"UP, W", "WALK FORWARD"},
                      {"DOWN, S", "WALK BACK"},
                      {"A, D", "STEP SIDEWAYS"},
                      {"LEFT, RIGHT", "TURN"},
                      {"MOUSE", "LOOK AROUND"},
                      {"RIGHT BUTTON", "WALK FORWARD"},
                      {"+, -", "HIGHER, LOWER"},
                      {"CLICK", "FEED THE FISH"},
                      {"F5", "SCREEN SHOT"},
                      {"V, F6", "VIEWPOINTS"},
                      {"F1", "HIDE THIS HELP"},
                      {"ESC", "END WALKTHROUGH"}},
                     512, 512);
}

QImage PanoramaHelp() {
  return HelpPicture("PANORAMA",
                     {{"MOUSE", "LOOK AROUND"},
                      {"ARROW KEYS", "LOOK AROUND"},
                      {"W, A, S, D", "LOOK AROUND"},
                      {"F5", "SCREEN SHOT"},
                      {"F1", "HIDE THIS HELP"},
                      {"ESC", "END PANORAMA"}},
                     512, 256);
}

QImage F1Hint() {
  QImage picture = Blank(256, 32);
  QPainter p(&picture);
  Smooth(p);
  HelpPanel(p, QRectF(1, 1, 254, 30));
  const QString text = QStringLiteral("PRESS F1 FOR HELP");
  const double width = StrokeTextWidth(text, kHelpSx, kHelpAdvance);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kPaper, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  DrawStrokeText(p, text, QPointF(128 - width / 2, 16 - 3 * kHelpSy), kHelpSx, kHelpSy,
                 kHelpAdvance);
  return picture;
}

}  // namespace

void GenerateUi(ContentWriter& out) {
  // Point markers.
  out.WriteImage("ui/CtrlPoint.tga", Marker(MarkerShape::kSquare, kPaper), true);
  out.WriteImage("ui/grayctrlpoint.tga", Marker(MarkerShape::kSquare, kGrey), true);
  out.WriteImage("ui/SelCtrlPoint.tga", Marker(MarkerShape::kSquare, kAccent), true);
  out.WriteImage("ui/lockedctrlpoint.tga", Marker(MarkerShape::kLockedSquare, kPaper), true);
  out.WriteImage("ui/sellockedctrlpoint.tga", Marker(MarkerShape::kLockedSquare, kAccent), true);
  out.WriteImage("ui/FirstCtrlPoint.tga", Marker(MarkerShape::kSquare, kFirst), true);
  out.WriteImage("ui/tanpoint.tga", Marker(MarkerShape::kCircle, kTangent), true);
  out.WriteImage("ui/SelTri.tga", SelectedFacePattern(), true);

  // Handles and the rotation pie.
  out.WriteImage("ui/scalehandle.tga", ScaleHandle(), true);
  out.WriteImage("ui/rotatehandle.tga", RotateHandle(), true);
  out.WriteImage("ui/rotate_tool.tga", RotatePieFill(), true);

  // Line types: one repeat per line width (solid, dot), per two widths
  // (dash) and per ten widths (the dash-dot kinds).
  out.WriteImage("ui/linetype_solid.tga", LineTypePattern(32, {32}), true);
  out.WriteImage("ui/linetype_dot.tga", LineTypePattern(32, {16, 16}), true);
  out.WriteImage("ui/linetype_dash.tga", LineTypePattern(32, {22, 10}), true);
  out.WriteImage("ui/linetype_dotdash.tga", LineTypePattern(64, {34, 11, 8, 11}), true);
  out.WriteImage("ui/linetype_dotdotdash.tga", LineTypePattern(64, {28, 8, 6, 8, 6, 8}), true);

  // Selection and highlight outlines, for both devices.
  const QColor dark(0x30, 0x30, 0x30), mid(0x90, 0x90, 0x90);
  out.WriteImage("ui/selline.bmp", OutlinePattern(kPaper, dark));
  out.WriteImage("ui/selline_sw.bmp", OutlinePattern(kPaper, dark));
  out.WriteImage("ui/litline.bmp", OutlinePattern(kPaper, mid));
  out.WriteImage("ui/litline_sw.bmp", OutlinePattern(kPaper, mid));

  out.WriteImage("ui/snaps.tga", SnapTips(), true);

  out.WriteImage("ui/navwheel.tga", NavWheel(), true);
  out.WriteImage("ui/navwheel_mask.tga", NavWheelMask(), false);

  out.WriteImage("ui/compass2.tga", Compass(), true);

  out.WriteImage("ui/lwcam_arrow.tga", PathArrow(false), true);
  out.WriteImage("ui/lwcam_arrow_stop.tga", PathArrow(true), true);
  out.WriteImage("ui/lwcam_cut.tga", PathCut(), true);

  out.WriteImage("ui/lw_help.tga", WalkHelp(), true);
  out.WriteImage("ui/lw_help_panorama.tga", PanoramaHelp(), true);
  out.WriteImage("ui/lw_f1help.tga", F1Hint(), true);

  out.WriteImage("ui/plantmass_blend.tga", PlantMassBlend(), true);
  out.WriteImage("ui/corona_garden_point.bmp", CoronaGlow());
}
