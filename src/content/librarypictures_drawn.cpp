// The drawn library pictures with see-through parts: the compass rose laid
// on the ground as an overlay, the generic plant symbol of the plan views,
// the picture plants and pictures that stand upright in a scene, the leaf
// sprig of the hedge, and the sample logos.
//
// Everything is drawn with shapes only (no fonts, whose look would depend on
// the machine), on a transparent ground whose hidden colour is the
// picture's own main colour, so that filtering at the edges does not bring
// in a dark fringe. Upright subjects stand on the bottom edge, centred.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A transparent picture whose hidden colour is `ground`, ready for drawing.
QImage Canvas(int width, int height, const QColor& ground) {
  QImage picture(width, height, QImage::Format_ARGB32);
  QColor hidden = ground;
  hidden.setAlpha(0);
  picture.fill(hidden);
  return picture;
}

void Prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
}

QPointF Polar(const QPointF& centre, double radius, double angle) {
  return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

// A pointed leaf from `base` along `angle` (0 = up, clockwise), of the given
// length and width.
QPainterPath Leaf(const QPointF& base, double angle, double length, double width) {
  const QPointF tip = Polar(base, length, angle);
  const QPointF middle = Polar(base, length * 0.5, angle);
  const QPointF side = QPointF(std::cos(angle), std::sin(angle)) * (width / 2);
  QPainterPath path(base);
  path.quadTo(middle + side * 2, tip);
  path.quadTo(middle - side * 2, base);
  return path;
}

// ---- The compass rose.

// Eight points round a ring: the four long main points, each split into a
// dark and a light half, north in red, and a letter N drawn from strokes
// above the north point.
QImage CompassRose() {
  constexpr int kSide = 256;
  const QColor ink(40, 40, 40), paper(245, 242, 232), north(190, 40, 30);
  QImage picture = Canvas(kSide, kSide, ink);
  QPainter painter(&picture);
  Prepare(painter);
  const QPointF c(kSide / 2.0, kSide / 2.0 + 8);
  painter.setPen(QPen(ink, 4));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(c, 70, 70);
  painter.setPen(QPen(ink, 2));
  painter.drawEllipse(c, 62, 62);
  painter.setPen(Qt::NoPen);
  auto point = [&](double angle, double length, double width, const QColor& left,
                   const QColor& right) {
    const QPointF tip = Polar(c, length, angle);
    painter.setBrush(left);
    painter.drawPolygon(QPolygonF({c, Polar(c, width, angle - kPi / 4), tip}));
    painter.setBrush(right);
    painter.drawPolygon(QPolygonF({c, tip, Polar(c, width, angle + kPi / 4)}));
  };
  for (int i = 0; i < 4; ++i) point(kPi / 4 + i * kPi / 2, 64, 14, ink, paper);
  for (int i = 0; i < 4; ++i) {
    const bool isNorth = i == 0;
    point(i * kPi / 2, 104, 20, isNorth ? north : ink, isNorth ? north.lighter(150) : paper);
  }
  // Outline of the main points so the light halves read on a light ground.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 1.5));
  for (int i = 0; i < 4; ++i) {
    const double a = i * kPi / 2;
    painter.drawPolygon(QPolygonF({Polar(c, 20, a - kPi / 4), Polar(c, 104, a),
                                   Polar(c, 20, a + kPi / 4), c}));
  }
  // The letter N, above the north point.
  painter.setPen(QPen(north, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPolyline(QPolygonF({{119, 18}, {119, 3}, {137, 18}, {137, 3}}));
  painter.end();
  return picture;
}

// ---- The generic plant symbol.

// A plan-view canopy: a scalloped disc of green, a darker rim, branches
// from the trunk at the centre.
QImage PlantSymbol() {
  constexpr int kSide = 256;
  const QColor leaf(96, 150, 70), rim(40, 80, 36);
  QImage picture = Canvas(kSide, kSide, leaf);
  QPainter painter(&picture);
  Prepare(painter);
  const QPointF c(kSide / 2.0, kSide / 2.0);
  QPainterPath canopy;
  constexpr int kLobes = 10;
  for (int i = 0; i <= kLobes; ++i) {
    const double a0 = 2 * kPi * i / kLobes;
    const QPointF p = Polar(c, 112, a0);
    if (i == 0) {
      canopy.moveTo(p);
    } else {
      const double middle = a0 - kPi / kLobes;
      canopy.quadTo(Polar(c, 132, middle), p);
    }
  }
  QRadialGradient shade(c, 124);
  shade.setColorAt(0, leaf.lighter(125));
  shade.setColorAt(1, leaf.darker(120));
  painter.setBrush(shade);
  painter.setPen(QPen(rim, 5));
  painter.drawPath(canopy);
  painter.setPen(QPen(rim, 3, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < kLobes; ++i) {
    const double a = 2 * kPi * (i + 0.5) / kLobes;
    painter.drawLine(Polar(c, 14, a), Polar(c, 84, a));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(rim);
  painter.drawEllipse(c, 9, 9);
  painter.end();
  return picture;
}

// ---- Picture plants and pictures.

// A bottle palm: a smooth grey trunk swollen at its foot and a crown of
// arching fronds.
QImage BottlePalm() {
  constexpr int kW = 256, kH = 512;
  const QColor frond(70, 120, 50), trunk(150, 140, 120);
  QImage picture = Canvas(kW, kH, frond);
  QPainter painter(&picture);
  Prepare(painter);
  QPainterPath body;
  body.moveTo(108, 188);
  body.cubicTo(104, 300, 70, 420, 82, 520);
  body.lineTo(174, 520);
  body.cubicTo(186, 420, 152, 300, 148, 188);
  body.closeSubpath();
  QLinearGradient bark(80, 0, 176, 0);
  bark.setColorAt(0, trunk.darker(140));
  bark.setColorAt(0.45, trunk.lighter(115));
  bark.setColorAt(1, trunk.darker(160));
  painter.setBrush(bark);
  painter.drawPath(body);
  // Leaf-scar rings on the trunk.
  painter.setPen(QPen(trunk.darker(170), 1.5));
  for (int y = 200; y < 500; y += 14) {
    const double half = 20 + (y - 200) * 0.12 + (y > 380 ? (y - 380) * 0.25 : 0);
    painter.drawArc(QRectF(128 - half, y - 4, 2 * half, 8), 200 * 16, 140 * 16);
  }
  // The crown shaft and fronds.
  const QPointF top(128, 190);
  ContentRandom random(9201);
  for (int i = 0; i < 11; ++i) {
    const double angle = -kPi * 0.85 + kPi * 1.7 * i / 10 + (random.NextDouble() - 0.5) * 0.15;
    const double length = 100 + 30 * random.NextDouble();
    const QPointF tip = Polar(top, length, angle) + QPointF(0, length * 0.35);
    const QPointF bend = Polar(top, length * 0.6, angle) - QPointF(0, length * 0.15);
    QPainterPath rib(top);
    rib.quadTo(bend, tip);
    const QColor tone = frond.lighter(90 + random.NextInt(0, 30));
    painter.setPen(QPen(tone.darker(130), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rib);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone);
    for (int k = 2; k < 14; ++k) {
      const double t = k / 14.0;
      const QPointF p = rib.pointAtPercent(t);
      const double along = -rib.angleAtPercent(t) * kPi / 180 + kPi / 2;
      const double size = 30 * (1 - t * 0.6);
      painter.drawPath(Leaf(p, along - 0.9, size, 5));
      painter.drawPath(Leaf(p, along + 0.9, size, 5));
    }
  }
  painter.end();
  return picture;
}

// A low mound of zinnias: green leaves and round orange flowers.
QImage ZinniaMound() {
  constexpr int kSide = 256;
  const QColor green(64, 120, 48), orange(236, 120, 30);
  QImage picture = Canvas(kSide, kSide, green);
  QPainter painter(&picture);
  Prepare(painter);
  ContentRandom random(9202);
  painter.setBrush(green.darker(130));
  painter.drawEllipse(QRectF(36, 214, 184, 84));
  // Leaves fanning out of the mound.
  for (int i = 0; i < 70; ++i) {
    const QPointF base(128 + random.NextInt(-70, 70), 252 - random.NextInt(0, 40));
    const double angle = (random.NextDouble() - 0.5) * 2.4;
    painter.setBrush(green.lighter(80 + random.NextInt(0, 45)));
    painter.drawPath(Leaf(base, angle, 40 + random.NextInt(0, 40), 12));
  }
  // Flowers across the top of the mound.
  for (int i = 0; i < 16; ++i) {
    const double u = random.NextDouble();
    const double x = 40 + 176 * u;
    const double crown = 150 - 70 * std::sin(kPi * u);
    const QPointF c(x, crown + random.NextInt(-10, 30));
    const double r = 14 + random.NextInt(0, 8);
    const QColor petal = orange.lighter(90 + random.NextInt(0, 25));
    painter.setBrush(petal);
    for (int k = 0; k < 12; ++k) painter.drawPath(Leaf(c, 2 * kPi * k / 12, r, r * 0.5));
    painter.setBrush(QColor(120, 70, 20));
    painter.drawEllipse(c, r * 0.3, r * 0.3);
  }
  painter.end();
  return picture;
}

// A standing dog seen from the side.
QImage Dog() {
  constexpr int kSide = 256;
  const QColor coat(150, 100, 56), dark(90, 58, 32);
  QImage picture = Canvas(kSide, kSide, coat);
  QPainter painter(&picture);
  Prepare(painter);
  painter.translate(0, 40);  // the legs run past the bottom edge, cut flat
  auto leg = [&](double x, const QColor& colour) {
    painter.setBrush(colour);
    QPainterPath path;
    path.addRoundedRect(QRectF(x, 150, 18, 90), 8, 8);
    painter.drawPath(path);
  };
  leg(70, dark);
  leg(160, dark);
  // Tail.
  painter.setPen(QPen(coat.darker(115), 12, Qt::SolidLine, Qt::RoundCap));
  QPainterPath tail(QPointF(52, 124));
  tail.quadTo(24, 110, 30, 72);
  painter.drawPath(tail);
  painter.setPen(Qt::NoPen);
  QLinearGradient shade(0, 100, 0, 180);
  shade.setColorAt(0, coat.lighter(115));
  shade.setColorAt(1, coat.darker(125));
  painter.setBrush(shade);
  painter.drawEllipse(QRectF(44, 100, 150, 72));
  leg(86, coat);
  leg(176, coat);
  // Neck and head.
  painter.setBrush(coat);
  painter.drawPolygon(QPolygonF({{170, 118}, {196, 60}, {226, 78}, {200, 140}}));
  painter.drawEllipse(QRectF(180, 44, 56, 46));
  painter.drawRoundedRect(QRectF(214, 62, 38, 24), 10, 10);
  painter.setBrush(dark);
  painter.drawPath(Leaf({196, 52}, -2.6, 40, 18));
  painter.drawEllipse(QPointF(248, 68), 5, 5);
  painter.setBrush(QColor(20, 16, 12));
  painter.drawEllipse(QPointF(220, 60), 4, 4);
  painter.end();
  return picture;
}

// A broadleaf tree: a trunk forking into a rounded crown of leaf clumps.
QImage Tree() {
  constexpr int kW = 256, kH = 512;
  const QColor leaves(76, 122, 52), bark(96, 74, 54);
  QImage picture = Canvas(kW, kH, leaves);
  QPainter painter(&picture);
  Prepare(painter);
  painter.setPen(QPen(bark, 22, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(128, 510), QPointF(128, 300));
  painter.setPen(QPen(bark, 12, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(128, 330), QPointF(86, 220));
  painter.drawLine(QPointF(128, 320), QPointF(170, 210));
  painter.drawLine(QPointF(128, 300), QPointF(128, 170));
  painter.setPen(Qt::NoPen);
  ContentRandom random(9203);
  for (int i = 0; i < 90; ++i) {
    const double a = random.NextDouble() * 2 * kPi;
    const double r = std::sqrt(random.NextDouble());
    const QPointF c(128 + 92 * r * std::cos(a), 190 + 130 * r * std::sin(a));
    // Lighter towards the top left, where the light comes from.
    const double light = 0.5 + 0.5 * ((128 - c.x()) / 92 * 0.4 + (190 - c.y()) / 130 * 0.6);
    QColor tone = leaves.lighter(static_cast<int>(80 + 50 * std::clamp(light, 0.0, 1.0)));
    tone = tone.darker(100 + random.NextInt(0, 15));
    painter.setBrush(tone);
    const double size = 20 + random.NextInt(0, 16);
    painter.drawEllipse(c, size, size * 0.85);
  }
  painter.end();
  return picture;
}

// A juniper sprig for the hedge's leaf cards: a forking stem clad in small
// overlapping scales.
QImage JuniperSprig() {
  constexpr int kSide = 128;
  const QColor scale(60, 104, 70), stem(90, 74, 52);
  QImage picture = Canvas(kSide, kSide, scale);
  QPainter painter(&picture);
  Prepare(painter);
  struct Twig {
    QPointF from, to;
  };
  const Twig twigs[] = {{{64, 124}, {64, 8}},  {{64, 90}, {24, 50}}, {{64, 70}, {104, 34}},
                        {{64, 46}, {34, 18}},  {{64, 104}, {100, 80}}};
  painter.setPen(QPen(stem, 2.5));
  for (const Twig& twig : twigs) painter.drawLine(twig.from, twig.to);
  painter.setPen(Qt::NoPen);
  ContentRandom random(9204);
  for (const Twig& twig : twigs) {
    const QPointF along = twig.to - twig.from;
    const double length = std::hypot(along.x(), along.y());
    const double angle = std::atan2(along.x(), -along.y());
    for (double t = 0.1; t <= 1.0; t += 5.0 / length) {
      const QPointF p = twig.from + along * t;
      painter.setBrush(scale.lighter(85 + random.NextInt(0, 40)));
      painter.drawPath(Leaf(p, angle - 0.5, 9, 5));
      painter.drawPath(Leaf(p, angle + 0.5, 9, 5));
    }
  }
  painter.end();
  return picture;
}

// ---- Logos.

// A sample company logo: a leaf in a ring beside bars that stand for the
// company's name and motto.
QImage SampleLogo(int width, int height, bool opaque) {
  const QColor green(46, 120, 60), grey(90, 96, 90);
  QImage picture = Canvas(width, height, green);
  if (opaque) picture.fill(Qt::white);
  QPainter painter(&picture);
  Prepare(painter);
  painter.scale(width / 256.0, height / 128.0);
  painter.setPen(QPen(green, 6));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(64, 64), 48, 48);
  painter.setPen(Qt::NoPen);
  painter.setBrush(green);
  painter.drawPath(Leaf({48, 92}, 0.6, 70, 30));
  painter.setBrush(green.lighter(140));
  painter.drawPath(Leaf({52, 90}, -0.3, 46, 18));
  painter.setBrush(green);
  painter.drawRoundedRect(QRectF(124, 40, 116, 22), 6, 6);
  painter.setBrush(grey);
  painter.drawRoundedRect(QRectF(124, 74, 90, 12), 5, 5);
  painter.end();
  return picture;
}

}  // namespace

void GenerateDrawnLibraryPictures(ContentWriter& out) {
  out.WriteImage(QStringLiteral("overlay/compass.tga"), CompassRose(), true);
  out.WriteImage(QStringLiteral("symbol/plant/PlantSymbol61_C.tga"), PlantSymbol(), true);
  out.WriteImage(QStringLiteral("plant_picture/Bottle Palm.tga"), BottlePalm(), true);
  out.WriteImage(QStringLiteral("plant_picture/Orange Profusion Zinnia.tga"), ZinniaMound(), true);
  out.WriteImage(QStringLiteral("picture/dog6.tga"), Dog(), true);
  out.WriteImage(QStringLiteral("picture/tree12.tga"), Tree(), true);
  out.WriteImage(QStringLiteral("hedge/leaf/Juniper_leaf.tga"), JuniperSprig(), true);
  out.WriteImage(QStringLiteral("symbol/other/Sample Company Logo1.tga"),
                 SampleLogo(256, 128, false), true);
  // A company category "[#COMPANY]Sample Nursery" shows these two.
  out.WriteImage(QStringLiteral("logo/Sample Nursery.jpg"), SampleLogo(256, 128, true));
  out.WriteImage(QStringLiteral("logo/Sample Nursery_sm.tga"), SampleLogo(64, 32, false), true);
}
