#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <algorithm>

#include "content/contentgen.h"

// The pictures of the frameless start-up dialogs: the welcome dialog's
// background (580 x 480, its links are drawn over the light card on the
// right), the about box (530 x 348, the version is drawn in its bottom
// band), the close box in its two states (14 x 14) and the tick of the
// welcome dialog's start-up switch (12 x 12 over the magenta key). Titles
// need the fonts of a GUI application and are left out without one.

void GenerateDialogPictures(ContentWriter& out);

namespace {

const QColor kBorder(0x3C, 0x4B, 0x5C);
const QColor kCard(0xF7, 0xF8, 0xF3);
const QColor kGreen(0x3E, 0x8A, 0x3A);
const QColor kDeepGreen(0x25, 0x5E, 0x27);
const QColor kBloom(0xE8, 0x8A, 0x3C);
const QColor kKey(0xFF, 0x00, 0xFF);

// A lawn under a sky, with rows of rounded plants along a curved path.
void GardenPanel(QPainter& p, const QRectF& r) {
  QLinearGradient sky(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.45));
  sky.setColorAt(0.0, QColor(0x8C, 0xC4, 0xEC));
  sky.setColorAt(1.0, QColor(0xDD, 0xEE, 0xF7));
  p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.45), sky);
  QLinearGradient lawn(QPointF(r.left(), r.top() + r.height() * 0.45), r.bottomLeft());
  lawn.setColorAt(0.0, QColor(0x9B, 0xCE, 0x6C));
  lawn.setColorAt(1.0, QColor(0x5E, 0xA0, 0x45));
  p.fillRect(QRectF(r.left(), r.top() + r.height() * 0.45, r.width(), r.height() * 0.55), lawn);

  QPainterPath path;
  path.moveTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.45);
  path.cubicTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.65,
               r.left() + r.width() * 0.9, r.top() + r.height() * 0.8,
               r.left() + r.width() * 0.35, r.bottom());
  p.setPen(QPen(QColor(0xE6, 0xD9, 0xB8), r.width() * 0.12, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);

  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    const double t = i / 5.0;
    const double y = r.top() + r.height() * (0.5 + 0.45 * t);
    const double size = std::min(r.width(), r.height() * 0.5) * (0.08 + 0.08 * t);
    for (double x : {r.left() + r.width() * 0.12, r.left() + r.width() * 0.86}) {
      p.setBrush(kDeepGreen);
      p.drawEllipse(QPointF(x, y), size, size * 0.8);
      p.setBrush(kGreen);
      p.drawEllipse(QPointF(x - size * 0.2, y - size * 0.2), size * 0.6, size * 0.5);
      if (i % 2 == 0) {
        p.setBrush(kBloom);
        p.drawEllipse(QPointF(x + size * 0.3, y - size * 0.3), size * 0.18, size * 0.18);
      }
    }
  }
}

void Title(QPainter& p, const QRectF& r, const QString& text, int pixels) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kDeepGreen);
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

QImage WelcomeBackground() {
  QImage picture(580, 480, QImage::Format_RGB32);
  picture.fill(kCard);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  GardenPanel(p, QRectF(0, 0, 150, 480));
  // The card the links are drawn on, and a marker before each link row.
  p.setPen(QPen(QColor(0xD4, 0xD8, 0xCC), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(165.5, 120.5, 400, 300), 8, 8);
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 6; ++row) {
    const double y = 150.5 + 49 * row;
    p.setBrush(row == 4 ? QColor(0x4A, 0x7F, 0xB5) : kGreen);
    p.drawEllipse(QPointF(200, y), 9, 9);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(197, y - 4), QPointF(203, y), QPointF(197, y + 4)}));
  }
  p.fillRect(QRectF(150, 0, 430, 4), kGreen);
  Title(p, QRectF(175, 40, 380, 50), QStringLiteral("Welcome to Hortane Pro"), 26);
  p.setPen(QPen(kBorder, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1, 1, 578, 478));
  p.end();
  return picture;
}

QImage AboutBackground() {
  QImage picture(530, 348, QImage::Format_RGB32);
  picture.fill(kCard);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  GardenPanel(p, QRectF(0, 0, 530, 300));
  p.fillRect(QRectF(0, 300, 530, 48), kCard);
  p.fillRect(QRectF(0, 298, 530, 3), kGreen);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 215));
  p.drawRoundedRect(QRectF(120, 40, 290, 84), 10, 10);
  Title(p, QRectF(140, 46, 260, 44), QStringLiteral("Hortane Pro"), 34);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(kBorder);
    p.drawText(QRectF(140, 90, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Garden design in 3D, by Quorvane"));
  }
  p.setPen(QPen(kBorder, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1, 1, 528, 346));
  p.end();
  return picture;
}

QImage CloseBox(bool hot) {
  QImage picture(14, 14, QImage::Format_RGB32);
  picture.fill(hot ? QColor(0xC8, 0x3C, 0x32) : QColor(0x8A, 0x90, 0x98));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(10, 10));
  p.drawLine(QPointF(10, 4), QPointF(4, 10));
  p.end();
  return picture;
}

// Drawn without smoothing, so that every pixel is either the key or the
// tick's own colour.
QImage Tick() {
  QImage picture(12, 12, QImage::Format_RGB32);
  picture.fill(kKey);
  QPainter p(&picture);
  p.setPen(QPen(kDeepGreen, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(QPolygon({QPoint(2, 6), QPoint(5, 9), QPoint(10, 2)}));
  p.end();
  return picture;
}

}  // namespace

void GenerateDialogPictures(ContentWriter& out) {
  out.WriteImage(BitmapResourcePath(2238), WelcomeBackground());
  out.WriteImage(BitmapResourcePath(2000), AboutBackground());
  out.WriteImage(BitmapResourcePath(2225), CloseBox(false));
  out.WriteImage(BitmapResourcePath(2224), CloseBox(true));
  out.WriteImage(BitmapResourcePath(8354), Tick());
}
