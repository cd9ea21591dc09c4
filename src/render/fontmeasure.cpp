/*
 * Measures a font through QFontMetrics, for a given paint device or for the screen, both ways
 * ending in the same calculation.
 */
#include "render/fontmeasure.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QString>

namespace {

int Measure(const QFontMetrics& metrics, int* averageWidth) {
  // For an extent of 620 the steps are 620 / 26 = 23, 23 + 1 = 24 and 24 / 2 = 12.
  if (averageWidth != nullptr) {
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    *averageWidth = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
  }
  return metrics.height();
}

}  // namespace

int GetFontHeightAndCharWidth(const QPaintDevice* device, const QFont& font, int* averageWidth) {
  if (device == nullptr) return GetFontHeightAndCharWidthOnScreen(font, averageWidth);
  // QFontMetrics takes a non-const device but only reads its resolution.
  return Measure(QFontMetrics(font, const_cast<QPaintDevice*>(device)), averageWidth);
}

int GetFontHeightAndCharWidthOnScreen(const QFont& font, int* averageWidth) {
  return Measure(QFontMetrics(font), averageWidth);
}
