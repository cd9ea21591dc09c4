#pragma once
// Small pictures for the drawing tests and the reading of the colours they
// give: a picture, or a plain one of one colour, as PNG bytes, and a pixel's dominant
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
