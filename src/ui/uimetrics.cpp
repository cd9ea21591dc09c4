#include "ui/uimetrics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

UiMetrics Measure() {
  UiMetrics metrics;
  metrics.font = QFont(QStringLiteral("MS Shell Dlg"));
  metrics.font.setPointSize(8);
  const QFontMetrics font(metrics.font);
  metrics.fontHeight = std::max(1, font.height());
  metrics.charWidth = UiCharWidth(metrics.font);
  metrics.bx = std::max(1, font.averageCharWidth());
  metrics.by = std::max(1, font.height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const int dpi = static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
    if (dpi > 0) metrics.dpi = dpi;
  }
  return metrics;
}

}  // namespace

int UiCharWidth(const QFont& font) {
  const int alphabet = QFontMetrics(font).horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return std::max(1, (alphabet / 26 + 1) / 2);
}

const UiMetrics& GetUiMetrics() {
  static const UiMetrics metrics = Measure();
  return metrics;
}
