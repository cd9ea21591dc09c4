#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"

// The picture editor's drawn pictures, all under dantrel/res:
// - the tool bar's button frame strip (four 32 x 30 cells: normal, hot,
//   pressed, disabled) and its icon strip (30 icons, a normal and a disabled
//   32 x 30 cell each), each with a grey mask whose red channel is the
//   coverage of the colour pixel at the same place;
// - the 20-pixel icon strip of the option panels' toggles (real alpha);
// - the small pictures of the check boxes, radio buttons, slider, spin
//   buttons, tooltips and about box, transparent where they hold the key
//   colour magenta;
// - the about picture, the program icon and the cursor pictures.

namespace {

const QRgb kDantrelArtKey = qRgb(255, 0, 255);
constexpr int kDantrelArtCellW = 32;
constexpr int kDantrelArtCellH = 30;
constexpr int kDantrelArtIconCount = 30;
constexpr double kDantrelArtPi = 3.14159265358979323846;

const QColor kDantrelArtInk(40, 48, 62);
const QColor kDantrelArtBlue(46, 111, 168);

QImage DantrelArtCanvas(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  return picture;
}

void DantrelArtBeginPaint(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPen DantrelArtPen(const QColor& colour, double width) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A marching-ants outline: black dashes on white.
void DantrelArtAnts(QPainter& p, const QPainterPath& path) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.6));
  p.drawPath(path);
  QPen dash(QColor(20, 20, 24), 1.6, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  dash.setDashPattern({2.0, 2.0});
  p.setPen(dash);
  p.drawPath(path);
}

// A curved arrow a quarter turn around (cx, cy); clockwise or not.
void DantrelArtTurnArrow(QPainter& p, double cx, double cy, double r, bool clockwise) {
  QPainterPath arc;
  const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
  // Qt angles run counter-clockwise from three o'clock.
  const double start = clockwise ? 160 : 20;
  const double sweep = clockwise ? -130 : 130;
  arc.arcMoveTo(box, start);
  arc.arcTo(box, start, sweep);
  p.setBrush(Qt::NoBrush);
  p.setPen(DantrelArtPen(kDantrelArtBlue, 2.4));
  p.drawPath(arc);
  const double end = (start + sweep) * kDantrelArtPi / 180.0;
  const QPointF tip(cx + r * std::cos(end), cy - r * std::sin(end));
  // The head points along the arc's direction at its end.
  const double dir = clockwise ? end - kDantrelArtPi / 2 : end + kDantrelArtPi / 2;
  const QPointF along(std::cos(dir), -std::sin(dir));
  const QPointF across(-along.y(), along.x());
  QPolygonF head;
  head << tip + along * 5.0 << tip + across * 4.0 << tip - across * 4.0;
  p.setPen(Qt::NoPen);
  p.setBrush(kDantrelArtBlue);
  p.drawPolygon(head);
}

// A small picture: sky, a hill and a sun, in the rectangle.
void DantrelArtPicture(QPainter& p, const QRectF& r) {
  p.setPen(DantrelArtPen(kDantrelArtInk, 1.0));
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(150, 198, 236));
  sky.setColorAt(1, QColor(222, 238, 250));
  p.setBrush(sky);
  p.drawRect(r);
  QPainterPath hill;
  hill.moveTo(r.left(), r.bottom());
  hill.lineTo(r.left(), r.top() + r.height() * 0.7);
  hill.quadTo(r.center().x(), r.top() + r.height() * 0.35, r.right(), r.top() + r.height() * 0.75);
  hill.lineTo(r.right(), r.bottom());
  hill.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(92, 150, 72));
  p.drawPath(hill);
  p.setBrush(QColor(246, 196, 60));
  p.drawEllipse(QPointF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.3),
                r.height() * 0.14, r.height() * 0.14);
  p.setBrush(Qt::NoBrush);
  p.setPen(DantrelArtPen(kDantrelArtInk, 1.0));
  p.drawRect(r);
}

// An eyedropper lying from the bottom-left (its tip near (tipX, tipY)) up
// to the right.
void DantrelArtEyedropper(QPainter& p, double tipX, double tipY, double size) {
  p.save();
  p.translate(tipX, tipY);
  p.scale(size / 30.0, size / 30.0);
  p.rotate(-45);
  // Drawn along +x from the tip.
  QPainterPath glass;
  glass.moveTo(0, 0);
  glass.lineTo(6, -2.2);
  glass.lineTo(20, -2.2);
  glass.lineTo(20, 2.2);
  glass.lineTo(6, 2.2);
  glass.closeSubpath();
  p.setPen(DantrelArtPen(kDantrelArtInk, 1.4));
  p.setBrush(QColor(214, 232, 246));
  p.drawPath(glass);
  p.setBrush(QColor(196, 40, 40));
  p.drawRoundedRect(QRectF(20, -4.5, 5, 9), 1, 1);
  p.drawRoundedRect(QRectF(25, -3.5, 8, 7), 3.5, 3.5);
  p.restore();
}

// A paint bucket tipping its paint down to the left; the drop ends near
// (dropX, dropY).
void DantrelArtBucket(QPainter& p, double dropX, double dropY, double size) {
  p.save();
  p.translate(dropX, dropY);
  p.scale(size / 30.0, size / 30.0);
  QPainterPath paint;
  paint.moveTo(2, -10);
  paint.cubicTo(-1, -6, 0, -2, 1, 0);
  paint.cubicTo(3, -2, 4, -6, 2, -10);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 110, 200));
  p.drawPath(paint);
  p.translate(16, -13);
  p.rotate(-30);
  QPainterPath body;
  body.moveTo(-8, -6);
  body.lineTo(8, -6);
  body.lineTo(6, 9);
  body.lineTo(-6, 9);
  body.closeSubpath();
  p.setPen(DantrelArtPen(kDantrelArtInk, 1.4));
  p.setBrush(QColor(228, 230, 236));
  p.drawPath(body);
  p.setBrush(QColor(40, 110, 200));
  p.drawEllipse(QRectF(-8, -8.5, 16, 5));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(-7, -15, 14, 14), 0, 180 * 16);
  p.restore();
}

// A magic wand from the bottom-left with a star at its tip (sx, sy).
void DantrelArtWand(QPainter& p, double sx, double sy, double size) {
  const double k = size / 30.0;
  p.setPen(DantrelArtPen(kDantrelArtInk, 3.2 * k));
  p.drawLine(QPointF(sx - 18 * k, sy + 18 * k), QPointF(sx - 3 * k, sy + 3 * k));
  p.setPen(DantrelArtPen(Qt::white, 1.2 * k));
  p.drawLine(QPointF(sx - 17 * k, sy + 17 * k), QPointF(sx - 12 * k, sy + 12 * k));
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double a = -kDantrelArtPi / 2 + i * kDantrelArtPi / 5;
    const double r = (i % 2 ? 2.6 : 6.5) * k;
    star << QPointF(sx + r * std::cos(a), sy + r * std::sin(a));
  }
  p.setPen(DantrelArtPen(QColor(150, 100, 0), 1.0 * k));
  p.setBrush(QColor(252, 206, 48));
  p.drawPolygon(star);
}

// A brush stroke with a round brush at its end.
void DantrelArtBrush(QPainter& p) {
  QPainterPath stroke;
  stroke.moveTo(4, 25);
  stroke.cubicTo(8, 18, 12, 26, 16, 19);
  p.setBrush(Qt::NoBrush);
  p.setPen(DantrelArtPen(QColor(208, 52, 52), 3.0));
  p.drawPath(stroke);
  p.save();
  p.translate(17, 17);
  p.rotate(-45);
  p.setPen(DantrelArtPen(kDantrelArtInk, 1.2));
  p.setBrush(QColor(208, 52, 52));
  QPainterPath tip;
  tip.moveTo(0, 0);
  tip.quadTo(2, -3, 5, -3);
  tip.lineTo(5, 3);
  tip.quadTo(2, 3, 0, 0);
  p.drawPath(tip);
  p.setBrush(QColor(196, 196, 204));
  p.drawRect(QRectF(5, -2.6, 4, 5.2));
  p.setBrush(QColor(176, 120, 60));
  p.drawRoundedRect(QRectF(9, -2, 12, 4), 2, 2);
  p.restore();
}

// A selection mode glyph for the selection toggles and cursors: 0 replace
// (one shape), 1 add (two shapes joined, plus), 2 subtract (a shape with a
// bite, minus); drawn in a 20 x 20 box at the origin.
void DantrelArtSelectionMode(QPainter& p, int mode) {
  QPainterPath shape;
  if (mode == 0) {
    shape.addRect(QRectF(3.5, 4.5, 13, 11));
  } else if (mode == 1) {
    QPainterPath a, b;
    a.addRect(QRectF(2.5, 3.5, 10, 9));
    b.addRect(QRectF(7.5, 7.5, 10, 9));
    shape = a.united(b);
  } else {
    QPainterPath a, b;
    a.addRect(QRectF(2.5, 3.5, 13, 12));
    b.addRect(QRectF(9.5, 9.5, 10, 10));
    shape = a.subtracted(b);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(180, 210, 240));
  p.drawPath(shape);
  DantrelArtAnts(p, shape);
  if (mode != 0) {
    p.setPen(DantrelArtPen(mode == 1 ? QColor(20, 130, 40) : QColor(190, 30, 30), 2.2));
    p.drawLine(QPointF(13, 16), QPointF(19, 16));
    if (mode == 1) p.drawLine(QPointF(16, 13), QPointF(16, 19));
  }
}

// Icons an SVG drawing of the design programs' tool bar already shows.
QString DantrelArtSvgFor(int index) {
  switch (index) {
    case 0: return QStringLiteral("000-undo");
    case 1: return QStringLiteral("001-redo");
    case 2: return QStringLiteral("005-cut");
    case 3: return QStringLiteral("006-copy");
    case 4: return QStringLiteral("007-paste");
    case 5: return QStringLiteral("068-open");
    case 6: return QStringLiteral("069-save");
    case 15: return QStringLiteral("012-pan");
    case 16: return QStringLiteral("010-zoom");
    case 17: return QStringLiteral("096-zoomrect");
    default: return QString();
  }
}

// Draws tool bar icon `index` in a 32 x 30 box at the origin.
void DantrelArtDrawIcon(QPainter& p, int index) {
  const QString svg = DantrelArtSvgFor(index);
  if (!svg.isEmpty()) {
    const QImage drawing =
        RenderSvg(QStringLiteral(":/icons/toolbar/%1.svg").arg(svg), kDantrelArtCellW,
                  kDantrelArtCellH);
    p.drawImage(0, 0, drawing);
    return;
  }
  switch (index) {
    case 7:   // rotate left
    case 8: {  // rotate right
      DantrelArtPicture(p, QRectF(10.5, 12.5, 11, 11));
      DantrelArtTurnArrow(p, 16, 15, 11, index == 8);
      break;
    }
    case 9: {  // colour and brightness: a sun over a colour disc
      const QPointF c(16, 15);
      const QColor hues[6] = {QColor(220, 50, 50),  QColor(240, 190, 40), QColor(80, 180, 60),
                              QColor(50, 170, 200), QColor(50, 80, 200),  QColor(170, 60, 190)};
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 6; ++i) {
        p.setBrush(hues[i]);
        p.drawPie(QRectF(c.x() - 9, c.y() - 9, 18, 18), i * 60 * 16, 60 * 16);
      }
      p.setPen(DantrelArtPen(QColor(60, 60, 60), 1.8));
      for (int i = 0; i < 8; ++i) {
        const double a = i * kDantrelArtPi / 4;
        p.drawLine(c + QPointF(11.5 * std::cos(a), 11.5 * std::sin(a)),
                   c + QPointF(14 * std::cos(a), 14 * std::sin(a)));
      }
      p.setBrush(Qt::white);
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.0));
      p.drawPie(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9), 90 * 16, 180 * 16);
      break;
    }
    case 10: {  // blur: a soft dot beside a sharp one fading away
      QRadialGradient soft(QPointF(16, 15), 12);
      soft.setColorAt(0, QColor(46, 111, 168, 255));
      soft.setColorAt(0.5, QColor(46, 111, 168, 150));
      soft.setColorAt(1, QColor(46, 111, 168, 0));
      p.setPen(Qt::NoPen);
      p.setBrush(soft);
      p.drawEllipse(QPointF(16, 15), 12, 12);
      break;
    }
    case 11: {  // replace colour: one swatch becomes another
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.2));
      p.setBrush(QColor(220, 60, 60));
      p.drawRect(QRectF(3.5, 4.5, 11, 11));
      p.setBrush(QColor(60, 150, 220));
      p.drawRect(QRectF(17.5, 14.5, 11, 11));
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.8));
      p.drawLine(QPointF(9, 19), QPointF(9, 24));
      p.drawLine(QPointF(9, 24), QPointF(14, 24));
      p.setBrush(kDantrelArtInk);
      p.drawPolygon(QPolygonF({QPointF(13, 21.5), QPointF(16.5, 24), QPointF(13, 26.5)}));
      break;
    }
    case 12: {  // rectangle select
      QPainterPath r;
      r.addRect(QRectF(4.5, 6.5, 23, 17));
      DantrelArtAnts(p, r);
      break;
    }
    case 13: {  // ellipse select
      QPainterPath e;
      e.addEllipse(QRectF(3.5, 5.5, 25, 19));
      DantrelArtAnts(p, e);
      break;
    }
    case 14: {  // freehand select
      QPainterPath f;
      f.moveTo(6, 12);
      f.cubicTo(6, 3, 22, 2, 26, 9);
      f.cubicTo(30, 16, 22, 17, 21, 22);
      f.cubicTo(20, 28, 8, 27, 6, 21);
      f.cubicTo(4, 17, 6, 15, 6, 12);
      DantrelArtAnts(p, f);
      break;
    }
    case 18: {  // fit on screen: a picture with arrows to the corners
      DantrelArtPicture(p, QRectF(9.5, 9.5, 13, 11));
      p.setPen(DantrelArtPen(kDantrelArtBlue, 1.8));
      const QPointF corners[4] = {QPointF(3, 3), QPointF(29, 3), QPointF(3, 27), QPointF(29, 27)};
      for (const QPointF& c : corners) {
        const double sx = c.x() < 16 ? 1 : -1, sy = c.y() < 15 ? 1 : -1;
        p.drawLine(c, c + QPointF(5 * sx, 0));
        p.drawLine(c, c + QPointF(0, 5 * sy));
        p.drawLine(c, c + QPointF(4 * sx, 4 * sy));
      }
      break;
    }
    case 19: {  // clone: a stamp over its print
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 60, 60, 170));
      p.drawRoundedRect(QRectF(5, 22, 22, 5), 2, 2);
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.3));
      p.setBrush(QColor(176, 120, 60));
      p.drawRoundedRect(QRectF(12, 3, 8, 9), 3, 3);
      p.drawRect(QRectF(14, 12, 4, 4));
      p.setBrush(QColor(120, 124, 136));
      p.drawRoundedRect(QRectF(6, 16, 20, 5), 1.5, 1.5);
      break;
    }
    case 20: {  // sharpen: a crisp diamond with a hard edge
      QPolygonF diamond({QPointF(16, 2), QPointF(28, 15), QPointF(16, 28), QPointF(4, 15)});
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.4));
      p.setBrush(QColor(120, 190, 240));
      p.drawPolygon(diamond);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 80, 140));
      p.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(28, 15), QPointF(16, 15)}));
      p.drawPolygon(QPolygonF({QPointF(16, 28), QPointF(4, 15), QPointF(16, 15)}));
      break;
    }
    case 21:  // fill
      DantrelArtBucket(p, 7, 27, 30);
      break;
    case 22: {  // erase: an eraser block over a wiped stroke
      p.setPen(DantrelArtPen(QColor(160, 160, 170), 1.5));
      p.drawLine(QPointF(3, 26), QPointF(28, 26));
      p.save();
      p.translate(16, 15);
      p.rotate(-35);
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.3));
      p.setBrush(QColor(236, 120, 150));
      p.drawRoundedRect(QRectF(-11, -5, 14, 10), 1.5, 1.5);
      p.setBrush(QColor(244, 244, 248));
      p.drawRoundedRect(QRectF(3, -5, 8, 10), 1.5, 1.5);
      p.restore();
      break;
    }
    case 23: {  // crop: two crop marks
      p.setPen(DantrelArtPen(kDantrelArtInk, 2.6));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(9, 2), QPointF(9, 21), QPointF(28, 21)}));
      p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(23, 8), QPointF(23, 27)}));
      break;
    }
    case 24: {  // polygon select
      QPainterPath poly;
      const QPointF points[5] = {QPointF(5, 8), QPointF(18, 4), QPointF(28, 14), QPointF(20, 26),
                                 QPointF(7, 22)};
      poly.moveTo(points[0]);
      for (int i = 1; i < 5; ++i) poly.lineTo(points[i]);
      poly.closeSubpath();
      DantrelArtAnts(p, poly);
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.0));
      p.setBrush(Qt::white);
      for (const QPointF& point : points) p.drawRect(QRectF(point.x() - 1.5, point.y() - 1.5, 3, 3));
      break;
    }
    case 25:  // draw
      DantrelArtBrush(p);
      break;
    case 26:  // flip horizontal
    case 27: {  // flip vertical
      p.save();
      if (index == 27) {
        p.translate(16, 15);
        p.rotate(90);
        p.translate(-16, -15);
      }
      p.setPen(DantrelArtPen(kDantrelArtInk, 1.3));
      p.setBrush(kDantrelArtBlue);
      p.drawPolygon(QPolygonF({QPointF(13, 6), QPointF(13, 24), QPointF(3, 24)}));
      p.setBrush(QColor(214, 232, 246));
      p.drawPolygon(QPolygonF({QPointF(19, 6), QPointF(19, 24), QPointF(29, 24)}));
      QPen axis(kDantrelArtInk, 1.2, Qt::DashLine);
      p.setPen(axis);
      p.drawLine(QPointF(16, 2), QPointF(16, 28));
      p.restore();
      break;
    }
    case 28:  // magic wand
      DantrelArtWand(p, 21, 9, 30);
      break;
    default:  // the spare icon: a plain picture
      DantrelArtPicture(p, QRectF(5.5, 6.5, 21, 17));
      break;
  }
}

QImage DantrelArtIcon(int index) {
  QImage icon = DantrelArtCanvas(kDantrelArtCellW, kDantrelArtCellH);
  QPainter p(&icon);
  DantrelArtBeginPaint(p);
  DantrelArtDrawIcon(p, index);
  p.end();
  return icon.convertToFormat(QImage::Format_ARGB32);
}

void DantrelArtWrite(ContentWriter& out, int id, const QImage& picture) {
  out.WriteImage(QStringLiteral("dantrel/") + BitmapResourcePath(id), picture);
}

// ---- Tool bar strips

void DantrelArtWriteToolbarStrips(ContentWriter& out) {
  // The button frames: nothing for the normal and disabled looks, so the
  // bar's pattern shows; a light raised face when hot, a darker sunken one
  // when pressed.
  CoveredPicture frames(4 * kDantrelArtCellW, kDantrelArtCellH, qRgb(0, 0, 0));
  struct Face {
    int cell;
    QColor top, bottom, rim;
    int alpha;
  };
  const Face faces[2] = {
      {1, QColor(255, 252, 242), QColor(226, 218, 198), QColor(150, 120, 60), 220},
      {2, QColor(168, 160, 146), QColor(214, 208, 196), QColor(80, 72, 60), 235},
  };
  for (const Face& face : faces) {
    QImage cell = DantrelArtCanvas(kDantrelArtCellW, kDantrelArtCellH);
    QPainter p(&cell);
    DantrelArtBeginPaint(p);
    QLinearGradient fill(0, 0, 0, kDantrelArtCellH);
    QColor top = face.top, bottom = face.bottom;
    top.setAlpha(face.alpha);
    bottom.setAlpha(face.alpha);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(face.rim, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, kDantrelArtCellW - 1.0, kDantrelArtCellH - 1.0), 4, 4);
    p.end();
    frames.Put(cell, face.cell * kDantrelArtCellW, 0);
  }
  DantrelArtWrite(out, 2061, frames.colour);
  DantrelArtWrite(out, 2060, frames.coverage);

  CoveredPicture icons(kDantrelArtIconCount * 2 * kDantrelArtCellW, kDantrelArtCellH,
                       qRgb(0, 0, 0));
  for (int index = 0; index < kDantrelArtIconCount; ++index) {
    const QImage icon = DantrelArtIcon(index);
    icons.Put(icon, index * 2 * kDantrelArtCellW, 0);
    icons.Put(DisabledToolbarIcon(icon), index * 2 * kDantrelArtCellW + kDantrelArtCellW, 0);
  }
  DantrelArtWrite(out, 2063, icons.colour);
  DantrelArtWrite(out, 2062, icons.coverage);
}

// The 20-pixel icons of the option panels' toggles: 0 the eyedropper, 1 to
// 3 the selection modes (replace, add, subtract), then the brush tools
// small (draw, fill, erase, clone).
void DantrelArtWriteSmallIcons(ContentWriter& out) {
  constexpr int kCount = 8;
  const int tools[kCount] = {-1, -1, -1, -1, 25, 21, 22, 19};
  QImage strip = DantrelArtCanvas(20 * kCount, 20);
  QPainter p(&strip);
  DantrelArtBeginPaint(p);
  for (int i = 0; i < kCount; ++i) {
    p.save();
    p.translate(20 * i, 0);
    p.setClipRect(QRect(0, 0, 20, 20));
    if (i == 0) {
      DantrelArtEyedropper(p, 3, 17, 20);
    } else if (i <= 3) {
      DantrelArtSelectionMode(p, i - 1);
    } else {
      p.translate(0, 0.625);
      p.scale(0.625, 0.625);
      DantrelArtDrawIcon(p, tools[i]);
    }
    p.restore();
  }
  p.end();
  DantrelArtWrite(out, 2095, strip.convertToFormat(QImage::Format_ARGB32));
}

// ---- Keyed pictures

// An ARGB drawing laid over `under` where it covers more than a little;
// the key colour where it covers nothing or almost nothing. A colour that
// would read as the key is moved off it.
QImage DantrelArtKeyed(const QImage& drawing, const QColor& under) {
  const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32);
  QImage keyed(argb.size(), QImage::Format_RGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb pixel = argb.pixel(x, y);
      const int a = qAlpha(pixel);
      if (a < 64) {
        keyed.setPixel(x, y, kDantrelArtKey);
        continue;
      }
      auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a)) / 255; };
      QRgb rgb = qRgb(mix(qRed(pixel), under.red()), mix(qGreen(pixel), under.green()),
                      mix(qBlue(pixel), under.blue()));
      if ((rgb & 0x00CCCCCC) == 0x00CC00CC) rgb ^= 0x00000400;  // green nudged off the key
      keyed.setPixel(x, y, rgb);
    }
  }
  return keyed;
}

// The check box and radio button marks, drawn on the light inside of
// their box tiles: checked, unchecked (nothing), indeterminate, disabled.
void DantrelArtWriteChecks(ContentWriter& out) {
  const QColor inside(236, 234, 228);
  const QColor mark(30, 60, 110);
  const QColor grey(150, 150, 150);
  enum { kChecked, kUnchecked, kIndeterminate, kDisabled };
  const int checkIds[4] = {2016, 2020, 2019, 2017};
  const int radioIds[4] = {2036, 2040, 2039, 2037};
  for (int state = 0; state < 4; ++state) {
    QImage check = DantrelArtCanvas(16, 16);
    QImage radio = DantrelArtCanvas(16, 16);
    QPainter pc(&check), pr(&radio);
    DantrelArtBeginPaint(pc);
    DantrelArtBeginPaint(pr);
    switch (state) {
      case kChecked:
        pc.setPen(DantrelArtPen(mark, 2.4));
        pc.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12, 4.5)}));
        pr.setPen(Qt::NoPen);
        pr.setBrush(mark);
        pr.drawEllipse(QPointF(7.5, 7.5), 3.2, 3.2);
        break;
      case kIndeterminate:
        pc.setPen(Qt::NoPen);
        pc.setBrush(QColor(110, 120, 140));
        pc.drawRect(QRectF(4, 4, 8, 8));
        pr.setPen(Qt::NoPen);
        pr.setBrush(QColor(110, 120, 140));
        pr.drawEllipse(QPointF(7.5, 7.5), 2.2, 2.2);
        break;
      case kDisabled:
        pc.setPen(Qt::NoPen);
        pc.setBrush(QColor(200, 200, 200));
        pc.drawRect(QRectF(2, 2, 12, 12));
        pc.setPen(DantrelArtPen(grey, 1.6));
        pc.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        pr.setPen(Qt::NoPen);
        pr.setBrush(QColor(200, 200, 200));
        pr.drawEllipse(QPointF(7.5, 7.5), 4.8, 4.8);
        break;
      default:
        break;  // unchecked: the box tile alone
    }
    pc.end();
    pr.end();
    DantrelArtWrite(out, checkIds[state], DantrelArtKeyed(check, inside));
    DantrelArtWrite(out, radioIds[state], DantrelArtKeyed(radio, inside));
  }
}

// The slider thumb, the spin arrows, the help icon and the close marks.
void DantrelArtWriteSmallPictures(ContentWriter& out) {
  const QColor face(214, 210, 200);
  {
    QImage thumb = DantrelArtCanvas(16, 16);
    QPainter p(&thumb);
    DantrelArtBeginPaint(p);
    QRadialGradient shine(QPointF(6, 5), 9);
    shine.setColorAt(0, QColor(255, 255, 255));
    shine.setColorAt(1, QColor(150, 156, 170));
    p.setPen(DantrelArtPen(QColor(60, 64, 76), 1.2));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.end();
    DantrelArtWrite(out, 2041, DantrelArtKeyed(thumb, face));
  }
  // Left arrow normal 2057, pressed 2056; right arrow normal 2059, pressed
  // 2058. A pressed arrow sits darker and one pixel lower right.
  struct Spin {
    int id;
    bool right, pressed;
  };
  const Spin spins[4] = {{2057, false, false}, {2056, false, true}, {2059, true, false},
                         {2058, true, true}};
  for (const Spin& spin : spins) {
    QImage arrow = DantrelArtCanvas(11, 11);
    QPainter p(&arrow);
    DantrelArtBeginPaint(p);
    p.setPen(DantrelArtPen(QColor(70, 70, 80), 1.0));
    p.setBrush(spin.pressed ? QColor(170, 166, 156) : QColor(240, 238, 232));
    p.drawRoundedRect(QRectF(0.5, 0.5, 10, 10), 2, 2);
    const double d = spin.pressed ? 1 : 0;
    QPolygonF head;
    if (spin.right)
      head << QPointF(4 + d, 2.5 + d) << QPointF(8 + d, 5.5 + d) << QPointF(4 + d, 8.5 + d);
    else
      head << QPointF(7 + d, 2.5 + d) << QPointF(3 + d, 5.5 + d) << QPointF(7 + d, 8.5 + d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 44));
    p.drawPolygon(head);
    p.end();
    DantrelArtWrite(out, spin.id, DantrelArtKeyed(arrow, face));
  }
  {
    // The help icon: a blue disc with a white question mark.
    QImage help = DantrelArtCanvas(16, 16);
    QPainter p(&help);
    DantrelArtBeginPaint(p);
    p.setPen(DantrelArtPen(QColor(20, 60, 120), 1.0));
    p.setBrush(QColor(46, 111, 200));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPainterPath mark;
    mark.moveTo(5.2, 6.0);
    mark.cubicTo(5.2, 2.8, 10.8, 2.8, 10.8, 5.8);
    mark.cubicTo(10.8, 7.8, 8, 7.8, 8, 10.0);
    p.setPen(DantrelArtPen(Qt::white, 1.9));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.6), 1.2, 1.2);
    p.end();
    DantrelArtWrite(out, 2023, DantrelArtKeyed(help, QColor(246, 242, 242)));
  }
  // The close marks: a grey cross (2094), and a red disc with a white
  // cross while the mouse is over it (2093).
  for (int hot = 0; hot < 2; ++hot) {
    QImage close = DantrelArtCanvas(14, 14);
    QPainter p(&close);
    DantrelArtBeginPaint(p);
    if (hot) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 40, 40));
      p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    }
    p.setPen(DantrelArtPen(hot ? Qt::white : QColor(90, 90, 96), 2.0));
    p.drawLine(QPointF(4, 4), QPointF(10, 10));
    p.drawLine(QPointF(10, 4), QPointF(4, 10));
    p.end();
    DantrelArtWrite(out, hot ? 2093 : 2094, DantrelArtKeyed(close, QColor(236, 232, 222)));
  }
}

// ---- The about picture

// A painted garden at dusk: a warm sky, rolling hills laid down in soft
// brush dabs, flowers in the foreground, the program's name over it and a
// calm band at the bottom where the box writes the version.
QImage DantrelArtAboutPicture() {
  const int width = 530, height = 348;
  QImage picture(width, height, QImage::Format_RGB32);
  QPainter p(&picture);
  DantrelArtBeginPaint(p);
  QLinearGradient sky(0, 0, 0, 230);
  sky.setColorAt(0, QColor(58, 76, 140));
  sky.setColorAt(0.55, QColor(196, 132, 150));
  sky.setColorAt(1, QColor(246, 196, 140));
  p.fillRect(picture.rect(), sky);

  ContentRandom random(0xDA27E1u);
  // Brush dabs: short, wide, translucent strokes of a colour near `base`.
  auto dabs = [&](const QColor& base, double top, double bottom, int count, double length) {
    for (int i = 0; i < count; ++i) {
      const double x = random.NextDouble() * (width + 40) - 20;
      const double y = top + random.NextDouble() * (bottom - top);
      const double vary = 0.85 + 0.3 * random.NextDouble();
      QColor c = QColor::fromRgbF(float(std::min(1.0, base.redF() * vary)),
                                  float(std::min(1.0, base.greenF() * vary)),
                                  float(std::min(1.0, base.blueF() * vary)), 0.35f);
      p.setPen(QPen(c, 4 + 5 * random.NextDouble(), Qt::SolidLine, Qt::RoundCap));
      const double angle = (random.NextDouble() - 0.5) * 0.5;
      p.drawLine(QPointF(x, y), QPointF(x + length * std::cos(angle), y + length * std::sin(angle)));
    }
  };
  dabs(QColor(250, 214, 170), 120, 220, 160, 30);
  // Three hills, far to near, each filled and then dabbed over.
  const QColor hills[3] = {QColor(112, 120, 160), QColor(84, 128, 96), QColor(56, 100, 62)};
  for (int h = 0; h < 3; ++h) {
    const double base = 190 + h * 34;
    QPainterPath hill;
    hill.moveTo(0, height);
    hill.lineTo(0, base);
    for (int x = 0; x <= width; x += 10) {
      const double y = base - 22 * std::sin(x / (70.0 + 30 * h) + h * 1.7) -
                       10 * std::sin(x / 23.0 + h);
      hill.lineTo(x, y);
    }
    hill.lineTo(width, height);
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(hills[h]);
    p.drawPath(hill);
    p.save();
    p.setClipPath(hill);
    dabs(hills[h].lighter(118), base - 40, height, 260, 18);
    p.restore();
  }
  // Flowers along the front.
  const QColor petals[4] = {QColor(236, 90, 100), QColor(250, 200, 70), QColor(240, 240, 250),
                            QColor(190, 110, 210)};
  for (int i = 0; i < 70; ++i) {
    const double x = random.NextDouble() * width;
    const double y = 262 + random.NextDouble() * 40;
    const double r = 3 + 3 * random.NextDouble();
    p.setPen(QPen(QColor(40, 80, 40), 1.5));
    p.drawLine(QPointF(x, y), QPointF(x + 2, y + 14));
    p.setPen(Qt::NoPen);
    p.setBrush(petals[random.NextInt(0, 3)]);
    for (int k = 0; k < 5; ++k) {
      const double a = k * 2 * kDantrelArtPi / 5;
      p.drawEllipse(QPointF(x + r * std::cos(a), y + r * std::sin(a)), r * 0.8, r * 0.8);
    }
    p.setBrush(QColor(250, 230, 120));
    p.drawEllipse(QPointF(x, y), r * 0.5, r * 0.5);
  }
  // The calm band at the bottom for the version text, its top edge softened.
  QLinearGradient band(0, 312, 0, 322);
  band.setColorAt(0, QColor(244, 240, 230, 0));
  band.setColorAt(1, QColor(244, 240, 230));
  p.fillRect(QRect(0, 312, width, 10), band);
  p.fillRect(QRect(0, 322, width, height - 322), QColor(244, 240, 230));
  // The name, in a light serif face with a soft shadow.
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(72);
  font.setItalic(true);
  font.setBold(true);
  QPainterPath name;
  name.addText(0, 0, font, QStringLiteral("Dantrel"));
  const QRectF bounds = name.boundingRect();
  name.translate(width / 2.0 - bounds.center().x(), 92 - bounds.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 40, 90));
  p.drawPath(name.translated(3, 3));
  QLinearGradient ink(0, 50, 0, 130);
  ink.setColorAt(0, QColor(255, 250, 236));
  ink.setColorAt(1, QColor(250, 216, 160));
  p.setBrush(ink);
  p.setPen(QPen(QColor(70, 40, 60), 1.5));
  p.drawPath(name);
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(16);
  QPainterPath subtitle;
  subtitle.addText(0, 0, small, QStringLiteral("picture editor"));
  const QRectF sb = subtitle.boundingRect();
  subtitle.translate(width / 2.0 - sb.center().x(), 146 - sb.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 248, 236));
  p.drawPath(subtitle);
  // A quiet corner for the close mark.
  p.setBrush(QColor(40, 52, 100, 120));
  p.drawRoundedRect(QRectF(510, 0, 20, 20), 4, 4);
  p.end();
  return picture;
}

// ---- Cursors

enum class DantrelArtGlyph { kNone, kRect, kPoly, kLasso, kWand, kNearStart, kDot };

// A cross-hair centred on (15, 15), black with a white rim, with a small
// glyph to its lower right and a plus or minus (mode 1 add, 2 subtract).
QImage DantrelArtCrossCursor(DantrelArtGlyph glyph, int mode) {
  QImage picture = DantrelArtCanvas(32, 32);
  QPainter p(&picture);
  DantrelArtBeginPaint(p);
  const QLineF arms[4] = {QLineF(15.5, 3, 15.5, 12), QLineF(15.5, 19, 15.5, 28),
                          QLineF(3, 15.5, 12, 15.5), QLineF(19, 15.5, 28, 15.5)};
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::FlatCap));
  for (const QLineF& arm : arms) p.drawLine(arm);
  p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
  for (const QLineF& arm : arms) p.drawLine(arm);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRect(QRectF(15, 15, 1, 1));
  p.translate(18, 18);
  p.setBrush(Qt::NoBrush);
  switch (glyph) {
    case DantrelArtGlyph::kRect: {
      QPainterPath r;
      r.addRect(QRectF(1.5, 1.5, 8, 6));
      DantrelArtAnts(p, r);
      break;
    }
    case DantrelArtGlyph::kPoly: {
      QPainterPath r;
      r.moveTo(1.5, 3);
      r.lineTo(7, 1.5);
      r.lineTo(10, 6);
      r.lineTo(4, 9);
      r.closeSubpath();
      DantrelArtAnts(p, r);
      break;
    }
    case DantrelArtGlyph::kLasso: {
      QPainterPath r;
      r.addEllipse(QRectF(1.5, 1.5, 9, 6));
      r.moveTo(3, 7);
      r.quadTo(2, 10, 5, 11);
      DantrelArtAnts(p, r);
      break;
    }
    case DantrelArtGlyph::kWand:
      DantrelArtWand(p, 8, 3, 12);
      break;
    case DantrelArtGlyph::kNearStart:
      p.setPen(QPen(Qt::white, 3));
      p.drawEllipse(QRectF(-7.5, -7.5, 9, 9));
      p.setPen(QPen(Qt::black, 1.2));
      p.drawEllipse(QRectF(-7.5, -7.5, 9, 9));
      break;
    case DantrelArtGlyph::kDot:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(2, 2, 5, 5));
      break;
    case DantrelArtGlyph::kNone:
      break;
  }
  if (mode != 0) {
    p.resetTransform();
    const QColor colour = mode == 1 ? QColor(20, 130, 40) : QColor(190, 30, 30);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(20, 7), QPointF(28, 7));
    if (mode == 1) p.drawLine(QPointF(24, 3), QPointF(24, 11));
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(20.5, 7), QPointF(27.5, 7));
    if (mode == 1) p.drawLine(QPointF(24, 3.5), QPointF(24, 10.5));
  }
  p.end();
  return picture;
}

// A double-headed arrow through (15.5, 15.5) at the angle (degrees, 0 =
// left to right); with `both`, a second one across it (the move cursor).
QImage DantrelArtArrowsCursor(double angle, bool both) {
  QImage picture = DantrelArtCanvas(32, 32);
  QPainter p(&picture);
  DantrelArtBeginPaint(p);
  p.translate(15.5, 15.5);
  for (int k = 0; k < (both ? 2 : 1); ++k) {
    p.save();
    p.rotate(angle + 90 * k);
    QPolygonF arrow({QPointF(-13, 0), QPointF(-8, -5), QPointF(-8, -2), QPointF(8, -2),
                     QPointF(8, -5), QPointF(13, 0), QPointF(8, 5), QPointF(8, 2),
                     QPointF(-8, 2), QPointF(-8, 5)});
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.restore();
  }
  if (both) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(-2, -2, 4, 4));
  }
  p.end();
  return picture;
}

// An open hand, its palm over (15, 15).
QImage DantrelArtHandCursor() {
  QImage picture = DantrelArtCanvas(32, 32);
  QPainter p(&picture);
  DantrelArtBeginPaint(p);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(9, 12, 14, 13), 5, 5);
  const double fingers[4][2] = {{9.5, 5}, {13.5, 3}, {17.5, 4}, {21, 7}};
  for (const auto& f : fingers) hand.addRoundedRect(QRectF(f[0], f[1], 3.6, 14), 1.8, 1.8);
  hand.addRoundedRect(QRectF(4, 14, 9, 3.6), 1.8, 1.8);
  hand = hand.simplified();
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  p.end();
  return picture;
}

// A magnifier whose lens is centred on (15, 15).
QImage DantrelArtZoomCursor() {
  QImage picture = DantrelArtCanvas(32, 32);
  QPainter p(&picture);
  DantrelArtBeginPaint(p);
  p.setPen(QPen(Qt::black, 4.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(21, 21), QPointF(28, 28));
  p.setPen(QPen(Qt::black, 1.4));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(15, 15), 7.5, 7.5);
  p.setPen(QPen(Qt::black, 1.4));
  p.drawLine(QPointF(11.5, 15), QPointF(18.5, 15));
  p.drawLine(QPointF(15, 11.5), QPointF(15, 18.5));
  p.end();
  return picture;
}

QImage DantrelArtToolCursor(int which) {
  QImage picture = DantrelArtCanvas(32, 32);
  QPainter p(&picture);
  DantrelArtBeginPaint(p);
  if (which == 0)
    DantrelArtEyedropper(p, 1, 30, 30);
  else
    DantrelArtBucket(p, 2, 29, 28);
  p.end();
  return picture;
}

void DantrelArtWriteCursors(ContentWriter& out) {
  struct Cursor {
    int id;
    int hotX, hotY;
    QImage picture;
  };
  using G = DantrelArtGlyph;
  const Cursor cursors[] = {
      {3007, 15, 15, DantrelArtCrossCursor(G::kDot, 0)},
      {3006, 15, 15, DantrelArtCrossCursor(G::kNone, 0)},
      {3047, 15, 15, DantrelArtCrossCursor(G::kRect, 0)},
      {3048, 15, 15, DantrelArtCrossCursor(G::kRect, 1)},
      {3049, 15, 15, DantrelArtCrossCursor(G::kRect, 2)},
      {2078, 15, 15, DantrelArtArrowsCursor(0, true)},
      {3023, 15, 15, DantrelArtCrossCursor(G::kPoly, 0)},
      {3026, 15, 15, DantrelArtCrossCursor(G::kPoly, 1)},
      {3025, 15, 15, DantrelArtCrossCursor(G::kPoly, 2)},
      {3024, 15, 15, DantrelArtCrossCursor(G::kNearStart, 0)},
      {3019, 15, 15, DantrelArtCrossCursor(G::kLasso, 0)},
      {3022, 15, 15, DantrelArtCrossCursor(G::kLasso, 1)},
      {3021, 15, 15, DantrelArtCrossCursor(G::kLasso, 2)},
      {3014, 15, 15, DantrelArtHandCursor()},
      {3040, 15, 15, DantrelArtZoomCursor()},
      {2075, 15, 15, DantrelArtArrowsCursor(0, true)},
      {2076, 15, 15, DantrelArtArrowsCursor(90, false)},
      {3041, 15, 15, DantrelArtArrowsCursor(0, false)},
      {3042, 15, 15, DantrelArtArrowsCursor(45, false)},
      {3043, 15, 15, DantrelArtArrowsCursor(-45, false)},
      {3015, 1, 30, DantrelArtToolCursor(0)},
      {3044, 15, 15, DantrelArtCrossCursor(G::kWand, 0)},
      {3045, 15, 15, DantrelArtCrossCursor(G::kWand, 1)},
      {3046, 15, 15, DantrelArtCrossCursor(G::kWand, 2)},
      {3050, 2, 29, DantrelArtToolCursor(1)},
  };
  for (const Cursor& cursor : cursors) {
    QImage picture = cursor.picture.convertToFormat(QImage::Format_ARGB32);
    picture.setText(QStringLiteral("HotSpotX"), QString::number(cursor.hotX));
    picture.setText(QStringLiteral("HotSpotY"), QString::number(cursor.hotY));
    out.WriteImage(QStringLiteral("dantrel/") + CursorResourcePath(cursor.id), picture);
  }
}

}  // namespace

void GenerateDantrelArt(ContentWriter& out) {
  DantrelArtWriteToolbarStrips(out);
  DantrelArtWriteSmallIcons(out);
  DantrelArtWriteChecks(out);
  DantrelArtWriteSmallPictures(out);
  DantrelArtWrite(out, 2087, DantrelArtAboutPicture());
  // The program icon, from the program's own drawing.
  const QImage icon = RenderSvg(QStringLiteral(":/icons/program/dantrel.svg"), 256, 256);
  if (icon.isNull())
    out.Fail(QStringLiteral("dantrel/") + BitmapResourcePath(500));
  else
    DantrelArtWrite(out, 500, icon.convertToFormat(QImage::Format_ARGB32));
  DantrelArtWriteCursors(out);
}
