#pragma once
// Pictures the water drawing tests write into the program folder: the sky
// the water reflects, and a flecked ground or liner texture.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "support/plainpictures.h"

// The water's picture (the sky it reflects): pale blue, lighter towards
// the middle, where the water seen from above reads it.
inline QImage WaterSkyPicture() {
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int edge = std::max(std::abs(2 * x - 15), std::abs(2 * y - 15));
      image.setPixelColor(x, y, QColor(190 - 5 * edge, 220 - 4 * edge, 245 - 2 * edge));
    }
  return image;
}

// A 16 x 16 PNG picture of the base colour with flecks of the other.
inline QByteArray FleckedPng(const QColor& base, const QColor& fleck) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(base);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x * 7 + y * 11) % 13 == 0) image.setPixelColor(x, y, fleck);
  return PngBytes(image);
}
