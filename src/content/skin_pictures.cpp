/*
 * Paints scenes with QPainter and hands each finished image to the ContentWriter under a bitmap
 * resource path. One function paints the 480 x 300 splash; another walks a table that pairs a
 * resource id with a drawing function, painting the shared backdrop first and the entry's motif
 * over it. Both build their scenes from the same small drawing helpers, which work in plain pixel
 * coordinates with y growing downwards. Later shapes cover earlier ones, so the order of calls
 * decides what stands in front. Helpers leave their pen and brush set in the painter, so each
 * helper and motif sets its own before drawing.
 */
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <functional>

#include "content/contentgen.h"

// The larger program pictures: the splash shown while the program starts,
// and the side pictures of the wizards (195 x 363, one motif each over a
// common garden backdrop). All drawn with QPainter from plain shapes; the
// splash's product name needs the fonts of a GUI application and is left out
// without one.

void GenerateSkinPictures(ContentWriter& out);

namespace {

// The palette shared by the splash and the motifs; changing a colour here changes it in each
// picture that uses it, including the shades derived with lighter() and darker().
const QColor kInk(0x2B, 0x3A, 0x4A);
const QColor kLeaf(0x4F, 0x9A, 0x3C);
const QColor kDarkLeaf(0x2F, 0x6B, 0x2C);
const QColor kWater(0x6F, 0xB3, 0xE0);
const QColor kWood(0x9A, 0x6A, 0x3A);
const QColor kWall(0xF2, 0xEF, 0xE6);
const QColor kRoof(0xB8, 0x4A, 0x32);
const QColor kStone(0xC9, 0xC3, 0xB6);

// Fills r with sky down to the horizon and with rolling ground below it. The sky stops at a
// straight line while the ground's edge is a curve, so a thin strip between them can stay
// unpainted. Callers must therefore fill the image beforehand with the grass gradient's top
// colour, which makes that strip look like ground.
void Backdrop(QPainter& p, const QRectF& r, double horizon) {
  QLinearGradient sky(r.topLeft(), QPointF(r.left(), horizon));
  sky.setColorAt(0, QColor(0x8C, 0xC2, 0xEA));
  sky.setColorAt(1, QColor(0xE4, 0xF1, 0xFA));
  p.fillRect(QRectF(r.left(), r.top(), r.width(), horizon - r.top()), sky);
  QLinearGradient grass(QPointF(r.left(), horizon), r.bottomLeft());
  grass.setColorAt(0, QColor(0x9C, 0xCF, 0x6A));
  grass.setColorAt(1, QColor(0x5E, 0x9E, 0x3E));
  QPainterPath ground;
  ground.moveTo(r.left(), horizon + 6);
  // The edge starts 6 below the horizon, passes 2 below it at the curve's middle and ends 2 above
  // it on the right.
  ground.cubicTo(r.left() + r.width() * 0.3, horizon - 10, r.left() + r.width() * 0.6, horizon + 14,
                 r.right(), horizon - 2);
  ground.lineTo(r.bottomRight());
  ground.lineTo(r.bottomLeft());
  ground.closeSubpath();
  p.fillPath(ground, grass);
}

// (x, y) is the foot of the trunk, and everything scales with size. The trunk is 0.9 of size tall
// and the crown begins at 0.65, so they overlap without a gap; the crown's top lies at 1.65. A
// tree at y 250 with size 48 thus reaches up to about y 171.
void Tree(QPainter& p, double x, double y, double size) {
  p.setPen(Qt::NoPen);
  p.setBrush(kWood.darker(130));
  p.drawRect(QRectF(x - size * 0.08, y - size * 0.9, size * 0.16, size * 0.9));
  p.setBrush(kDarkLeaf);
  p.drawEllipse(QPointF(x, y - size * 1.15), size * 0.55, size * 0.5);
  p.setBrush(kLeaf);
  p.drawEllipse(QPointF(x - size * 0.15, y - size * 1.3), size * 0.3, size * 0.26);
}

// x is the middle of the bush and y roughly its ground line; the ellipse reaches 0.05 of size
// below y, which seats it in the grass or in a planter.
void Shrub(QPainter& p, double x, double y, double size, const QColor& flower) {
  p.setPen(Qt::NoPen);
  p.setBrush(kDarkLeaf);
  p.drawEllipse(QPointF(x, y - size * 0.4), size * 0.6, size * 0.45);
  p.setBrush(flower);
  // Five blossoms spread from 0.4 of size left of the middle to 0.4 right of it, alternating
  // between heights of 0.55 and 0.75.
  for (int i = 0; i < 5; ++i)
    p.drawEllipse(QPointF(x - size * 0.4 + i * size * 0.2, y - size * (0.55 + (i % 2) * 0.2)),
                  size * 0.08, size * 0.08);
}

// Unlike the plants, x is the left wall rather than the middle; y is the ground line, and the
// ridge lies w above it. With x 40, y 250 and w 115, the walls rise to y 181, the ridge to y 135,
// and the eaves run from about x 31 to x 164.
void House(QPainter& p, double x, double y, double w) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kWall);
  p.drawRect(QRectF(x, y - w * 0.6, w, w * 0.6));
  p.setBrush(kRoof);
  p.drawPolygon(QPolygonF({QPointF(x - w * 0.08, y - w * 0.6), QPointF(x + w / 2, y - w * 1.0),
                           QPointF(x + w * 1.08, y - w * 0.6)}));
  p.setBrush(kWood);
  p.drawRect(QRectF(x + w * 0.42, y - w * 0.3, w * 0.16, w * 0.3));
  p.setBrush(kWater.lighter(120));
  p.drawRect(QRectF(x + w * 0.12, y - w * 0.46, w * 0.18, w * 0.14));
  p.drawRect(QRectF(x + w * 0.7, y - w * 0.46, w * 0.18, w * 0.14));
}

// (cx, cy) is the corner where the three visible faces meet, and the cube reaches s from it to
// each side, up and down. The solid form shades the three faces differently; the other draws only
// their nine edges without a fill, so the backdrop shows through.
void Cube(QPainter& p, double cx, double cy, double s, bool solid) {
  // The corners run back, right, front, left; the side faces and edges below pick them by these
  // indices.
  const QPointF top[4] = {{cx, cy - s}, {cx + s, cy - s / 2}, {cx, cy}, {cx - s, cy - s / 2}};
  p.setPen(QPen(kInk, 1.8));
  if (solid) {
    p.setBrush(QColor(0xD8, 0xE4, 0xF2));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(0x9F, 0xB8, 0xD6));
    p.drawPolygon(QPolygonF({top[3], top[2], QPointF(cx, cy + s), QPointF(cx - s, cy + s / 2)}));
    p.setBrush(QColor(0x6F, 0x8F, 0xB8));
    p.drawPolygon(QPolygonF({top[2], top[1], QPointF(cx + s, cy + s / 2), QPointF(cx, cy + s)}));
  } else {
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(top, 4);
    p.drawLine(top[3], QPointF(cx - s, cy + s / 2));
    p.drawLine(top[2], QPointF(cx, cy + s));
    p.drawLine(top[1], QPointF(cx + s, cy + s / 2));
    p.drawPolyline(
        QPolygonF({QPointF(cx - s, cy + s / 2), QPointF(cx, cy + s), QPointF(cx + s, cy + s / 2)}));
  }
}

// The arrow points right and has a fixed size: the tail is at x - 14, the head begins at x and the
// tip is at x + 16. With x 45 the tip is at 61, short of an object whose left edge is at 80.
void ArrowIn(QPainter& p, double x, double y) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0x8A, 0x2A));
  p.drawPolygon(
      QPolygonF({QPointF(x - 14, y - 8), QPointF(x, y - 8), QPointF(x, y - 16), QPointF(x + 16, y),
                 QPointF(x, y + 16), QPointF(x, y + 8), QPointF(x - 14, y + 8)}));
}

using Motif = std::function<void(QPainter&)>;

// The id chooses the output path; the motif draws in the coordinates of the whole picture, over
// the finished backdrop.
struct WizardPicture {
  int id;
  Motif motif;
};

constexpr double kW = 195, kH = 363, kHorizon = 200;

// Each id appears once here and differs from the splash's 2098, so that no picture takes another's
// path. The order of the entries only sets the order of writing.
const WizardPicture kWizardPictures[] = {
    {2049,  // landscape
     [](QPainter& p) {
       p.setPen(Qt::NoPen);
       p.setBrush(kStone);
       QPainterPath path;
       path.moveTo(80, kH);
       // The walk narrows from 50 pixels at the lower edge to 12 at y 215, which makes it seem to
       // lead away.
       path.cubicTo(90, 300, 130, 260, 110, 215);
       path.lineTo(122, 215);
       path.cubicTo(150, 260, 120, 300, 130, kH);
       path.closeSubpath();
       p.drawPath(path);
       Tree(p, 40, 250, 48);
       Tree(p, 160, 236, 36);
       Shrub(p, 60, 320, 36, QColor(0xE0, 0x5A, 0x8A));
       Shrub(p, 160, 330, 40, QColor(0xF4, 0xC5, 0x42));
     }},
    {2030,  // house
     [](QPainter& p) {
       House(p, 40, 250, 115);
       Shrub(p, 30, 262, 30, QColor(0xE0, 0x5A, 0x8A));
       Shrub(p, 170, 262, 30, QColor(0xF4, 0xC5, 0x42));
     }},
    {2245,  // deck
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1.2));
       p.setBrush(kWood.lighter(120));
       p.drawPolygon(
           QPolygonF({QPointF(25, 250), QPointF(170, 250), QPointF(185, 300), QPointF(10, 300)}));
       // The outline already draws both ends, so only the seven inner joints are needed. The far
       // edge is 145 wide and the near one 175, so the joints fan out; the middle one (t = 0.5) is
       // upright at x 97.5.
       for (int i = 1; i < 8; ++i) {
         const double t = i / 8.0;
         p.drawLine(QPointF(25 + 145 * t, 250), QPointF(10 + 175 * t, 300));
       }
       p.setPen(QPen(kWood.darker(140), 3));
       p.drawLine(QPointF(25, 215), QPointF(170, 215));
       // Both ends count here: seven posts, about 24.2 apart, from x 25 to x 170.
       for (int i = 0; i <= 6; ++i)
         p.drawLine(QPointF(25 + i * 145 / 6.0, 215), QPointF(25 + i * 145 / 6.0, 250));
     }},
    {2053,  // pond
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1));
       p.setBrush(kStone);
       p.drawEllipse(QRectF(18, 240, 160, 80));
       // The water sits inside the stone ellipse and leaves a rim of 12 pixels at the sides and 10
       // above and below.
       p.setBrush(kWater);
       p.drawEllipse(QRectF(30, 250, 136, 60));
       p.setBrush(kLeaf);
       p.drawEllipse(QRectF(70, 270, 20, 8));
       p.drawEllipse(QRectF(110, 282, 16, 7));
       Shrub(p, 170, 250, 34, QColor(0xB0, 0x7A, 0xE0));
     }},
    {9189,  // accents: a planter with flowers and a lamp
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1.2));
       p.setBrush(QColor(0xC4, 0x6E, 0x3C));
       p.drawPolygon(
           QPolygonF({QPointF(45, 260), QPointF(115, 260), QPointF(105, 310), QPointF(55, 310)}));
       // Drawn after the planter so that the bush hides the middle of its upper rim.
       Shrub(p, 80, 262, 44, QColor(0xE0, 0x5A, 0x8A));
       p.setPen(QPen(kInk, 3));
       p.drawLine(QPointF(155, 310), QPointF(155, 200));
       p.setPen(QPen(kInk, 1));
       p.setBrush(QColor(0xFF, 0xE8, 0x9A));
       p.drawRect(QRectF(145, 185, 20, 20));
     }},
    {2124,  // swimming pool
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1));
       p.setBrush(kStone.lighter(110));
       p.drawPolygon(
           QPolygonF({QPointF(35, 235), QPointF(160, 235), QPointF(185, 315), QPointF(10, 315)}));
       // The inset is 10 at the far corners and 15 at the near ones, in keeping with the
       // perspective of the surround.
       p.setBrush(QColor(0x4F, 0xA8, 0xE0));
       p.drawPolygon(
           QPolygonF({QPointF(45, 243), QPointF(150, 243), QPointF(170, 305), QPointF(25, 305)}));
       p.setPen(QPen(QColor(255, 255, 255, 160), 2));
       p.drawLine(QPointF(60, 265), QPointF(100, 265));
       p.drawLine(QPointF(90, 285), QPointF(140, 285));
     }},
    {2051,  // model import
     [](QPainter& p) {
       Cube(p, 120, 265, 40, true);
       ArrowIn(p, 45, 265);
     }},
    {8597,  // 3D design: a deck with a table brought in over the photograph
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1.2));
       p.setBrush(kWood.lighter(115));
       p.drawPolygon(
           QPolygonF({QPointF(30, 270), QPointF(165, 270), QPointF(180, 315), QPointF(15, 315)}));
       p.setPen(QPen(kWood.darker(140), 1));
       for (int i = 1; i < 6; ++i) {
         const double t = i / 6.0;
         p.drawLine(QPointF(30 + 135 * t, 270), QPointF(15 + 165 * t, 315));
       }
       Cube(p, 100, 250, 22, false);
       ArrowIn(p, 40, 225);
     }},
    {2052,  // picture import
     [](QPainter& p) {
       p.setPen(QPen(kInk, 2));
       p.setBrush(kWall);
       p.drawRect(QRectF(80, 225, 90, 75));
       p.setPen(Qt::NoPen);
       p.setBrush(kWater.lighter(115));
       // Leaves a 6 pixel border of the frame on all sides; the hills below end at its lower edge,
       // y 294.
       p.drawRect(QRectF(86, 231, 78, 63));
       p.setBrush(kLeaf);
       p.drawPolygon(QPolygonF({QPointF(86, 294), QPointF(110, 262), QPointF(130, 280),
                                QPointF(145, 268), QPointF(164, 294)}));
       p.setBrush(QColor(0xF4, 0xC5, 0x42));
       p.drawEllipse(QPointF(148, 245), 7, 7);
       ArrowIn(p, 45, 262);
     }},
    {2097,  // model creation
     [](QPainter& p) {
       Cube(p, 95, 262, 44, false);
       p.setPen(QPen(kInk, 1));
       p.setBrush(QColor(0xF4, 0xC5, 0x42));
       p.drawPolygon(QPolygonF({QPointF(150, 205), QPointF(162, 215), QPointF(130, 262),
                                QPointF(118, 270), QPointF(120, 254)}));
     }},
    {2249,  // plant creation
     [](QPainter& p) {
       p.setPen(QPen(kInk, 1.2));
       p.setBrush(QColor(0xC4, 0x6E, 0x3C));
       p.drawPolygon(
           QPolygonF({QPointF(70, 290), QPointF(125, 290), QPointF(118, 330), QPointF(77, 330)}));
       p.setPen(QPen(kDarkLeaf, 3));
       p.drawLine(QPointF(97, 290), QPointF(97, 215));
       p.setPen(Qt::NoPen);
       p.setBrush(kLeaf);
       p.drawEllipse(QRectF(62, 238, 36, 16));
       p.drawEllipse(QRectF(97, 222, 36, 16));
       p.drawEllipse(QRectF(66, 262, 30, 14));
       p.setBrush(QColor(0xE0, 0x5A, 0x8A));
       p.drawEllipse(QPointF(97, 208), 10, 10);
       p.setBrush(QColor(0xF4, 0xC5, 0x42));
       p.drawEllipse(QPointF(97, 208), 4, 4);
     }},
};

// Gives each table entry a fresh image and painter, so no pen, brush or pixel carries over from
// one picture to the next.
void WriteWizardPictures(ContentWriter& out) {
  for (const WizardPicture& wizard : kWizardPictures) {
    QImage picture(int(kW), int(kH), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the backdrop may leave a strip under the horizon
    // bare; this colour equals the top of its grass gradient.
    picture.fill(QColor(0x9C, 0xCF, 0x6A));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    Backdrop(p, QRectF(0, 0, kW, kH), kHorizon);
    wizard.motif(p);
    // Painting must be finished before the image is handed on; the painter's destructor would run
    // only after the write.
    p.end();
    out.WriteImage(BitmapResourcePath(wizard.id), picture);
  }
}

void WriteSplash(ContentWriter& out) {
  const QRectF r(0, 0, 480, 300);
  QImage picture(int(r.width()), int(r.height()), QImage::Format_RGB32);
  picture.fill(QColor(0x9C, 0xCF, 0x6A));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  Backdrop(p, r, 200);
  House(p, 290, 232, 110);
  Tree(p, 430, 240, 50);
  Tree(p, 250, 236, 34);
  Shrub(p, 300, 262, 30, QColor(0xE0, 0x5A, 0x8A));
  Shrub(p, 380, 266, 34, QColor(0xF4, 0xC5, 0x42));
  // A band for the name, then a thin frame round the whole picture.
  p.fillRect(QRectF(0, 30, 240, 70), QColor(255, 255, 255, 200));
  // Covers the lowest 4 rows of the band, y 96 to 100; the text box below ends at y 96 to keep
  // clear of it.
  p.fillRect(QRectF(0, 96, 240, 4), kDarkLeaf);
  // The cast gives null both for a plain QCoreApplication and when there is no application object
  // at all.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kDarkLeaf);
    p.drawText(QRectF(20, 30, 220, 66), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Hortane Pro"));
  }
  p.setPen(QPen(kInk, 2));
  p.setBrush(Qt::NoBrush);
  // The 2 pixel pen is centred on its path, so moving the path in by 1 keeps the whole frame
  // inside the picture.
  p.drawRect(r.adjusted(1, 1, -1, -1));
  p.end();
  out.WriteImage(BitmapResourcePath(2098), picture);
}

}  // namespace

// The two steps share no state and could run in either order. For the splash to carry its name,
// the GUI application object must exist before this call.
void GenerateSkinPictures(ContentWriter& out) {
  WriteSplash(out);
  WriteWizardPictures(out);
}
