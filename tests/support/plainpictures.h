#pragma once
// Small pictures for the drawing tests and the reading of the colours they
// give: a picture, or a plain one of one colour, as PNG or JPEG bytes,
// a bump picture of ridges, and a pixel's dominant
// colour as one letter.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>

// A picture as the bytes of a PNG file.
inline QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A picture as the bytes of a JPEG file of the quality.
inline QByteArray JpegBytes(const QImage& image, int quality = 100) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", quality);
  return bytes;
}

// A bump picture of ridges, 16 x 16: the left half of every repeat leans
// towards +u, the right half towards -u (a tilt of 60 degrees each way).
inline QImage RidgeBumps() {
  QImage ridges(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ridges.setPixel(x, y, x < 8 ? qRgb(238, 128, 191) : qRgb(17, 128, 191));
  return ridges;
}

// With an alpha below 255 the picture keeps it.
inline QByteArray PlainPng(uint32_t rgb, int alpha = 255) {
  QImage image(8, 8, alpha < 255 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QColor colour = QColor::fromRgb(rgb);
  colour.setAlpha(alpha);
  image.fill(colour);
  return PngBytes(image);
}

// 'r', 'g' or 'b' where one channel leads the others by more than 40, 'k'
// for a near black, else '?'.
inline char Hue(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (r > g + 40 && r > b + 40) return 'r';
  if (g > r + 40 && g > b + 40) return 'g';
  if (b > r + 40 && b > g + 40) return 'b';
  if (r < 24 && g < 24 && b < 24) return 'k';
  return '?';
}
