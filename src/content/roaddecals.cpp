// The road decal library (data/road/decal) beside its default picture, the
// accessible-parking sign (surfaces.cpp): arrows and words, white paint on a
// clear ground (TGA with alpha) so that the paving shows round them.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>

#include "content/contentgen.h"

namespace {

const QColor kPaint(246, 246, 240);

QImage Clear(int width, int height) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  return picture;
}

// A little wear: scattered specks of the paint knocked back, the same for
// every run.
void Weather(QImage& picture, uint64_t seed) {
  ContentRandom random(seed);
  const int specks = picture.width() * picture.height() / 90;
  for (int i = 0; i < specks; ++i) {
    const int x = random.NextInt(0, picture.width() - 1);
    const int y = random.NextInt(0, picture.height() - 1);
    QColor colour = picture.pixelColor(x, y);
    if (colour.alpha() == 0) continue;
    colour.setAlpha(colour.alpha() * 3 / 5);
    picture.setPixelColor(x, y, colour);
  }
}

// An arrow pointing up the picture (the direction of travel), with an
// optional branch turning left (-1) or right (1).
QImage Arrow(int width, int height, int branch) {
  QImage picture = Clear(width, height);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kPaint);
  const double cx = width * (branch == 0 ? 0.5 : 0.5 - branch * 0.12);
  const double shaft = width * 0.12;
  const double head = width * 0.36;
  const double headLength = height * 0.22;
  QPainterPath straight;
  straight.moveTo(cx, height * 0.04);
  straight.lineTo(cx + head / 2, height * 0.04 + headLength);
  straight.lineTo(cx + shaft / 2, height * 0.04 + headLength);
  straight.lineTo(cx + shaft / 2, height * 0.96);
  straight.lineTo(cx - shaft / 2, height * 0.96);
  straight.lineTo(cx - shaft / 2, height * 0.04 + headLength);
  straight.lineTo(cx - head / 2, height * 0.04 + headLength);
  straight.closeSubpath();
  painter.drawPath(straight);
  if (branch != 0) {
    // A curved branch leaving the shaft at mid height and ending in a head
    // pointing sideways.
    const double sign = branch;
    const double startY = height * 0.62;
    const double endX = cx + sign * width * 0.30;
    const double endY = height * 0.40;
    QPainterPath curve;
    curve.moveTo(cx, startY);
    curve.cubicTo(cx, endY, cx + sign * width * 0.1, endY, endX, endY);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kPaint, shaft, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(curve);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPaint);
    QPainterPath tip;
    tip.moveTo(endX + sign * width * 0.16, endY);
    tip.lineTo(endX, endY - head / 2);
    tip.lineTo(endX, endY + head / 2);
    tip.closeSubpath();
    painter.drawPath(tip);
  }
  painter.end();
  return picture;
}

// A word painted tall and narrow, as pavement lettering is (read from a
// low angle it looks right).
QImage Word(const QString& text, int width, int height) {
  QImage picture = Clear(width, height);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(height / 2);
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF box = path.boundingRect();
  if (box.width() > 0 && box.height() > 0) {
    QTransform fit;
    fit.translate(width * 0.05, height * 0.05);
    fit.scale(width * 0.9 / box.width(), height * 0.9 / box.height());
    fit.translate(-box.left(), -box.top());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPaint);
    painter.drawPath(fit.map(path));
  }
  painter.end();
  return picture;
}

void WriteDecal(ContentWriter& out, const QString& name, const QImage& picture, uint64_t seed) {
  QImage weathered = picture.convertToFormat(QImage::Format_ARGB32);
  Weather(weathered, seed);
  out.WriteImage(QStringLiteral("road/decal/") + name, weathered, true);
}

}  // namespace

void GenerateRoadDecals(ContentWriter& out) {
  WriteDecal(out, QStringLiteral("Arrow Straight.tga"), Arrow(128, 512, 0), 0x5EA2);
  WriteDecal(out, QStringLiteral("Arrow Left.tga"), Arrow(256, 512, -1), 0x5EA3);
  WriteDecal(out, QStringLiteral("Arrow Right.tga"), Arrow(256, 512, 1), 0x5EA4);
  WriteDecal(out, QStringLiteral("Stop.tga"), Word(QStringLiteral("STOP"), 512, 256), 0x5EA5);
  WriteDecal(out, QStringLiteral("Slow.tga"), Word(QStringLiteral("SLOW"), 512, 256), 0x5EA6);
  WriteDecal(out, QStringLiteral("Only.tga"), Word(QStringLiteral("ONLY"), 512, 256), 0x5EA7);
  WriteDecal(out, QStringLiteral("Bus.tga"), Word(QStringLiteral("BUS"), 512, 256), 0x5EA8);
}
