#include "ui/uimetrics.h"

#include <QCoreApplication>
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

namespace {

bool gMeasured = false;

void ForgetMetrics() { gMeasured = false; }

}  // namespace

const UiMetrics& GetUiMetrics() {
  static UiMetrics metrics;
  if (!gMeasured) {
    metrics = Measure();
    gMeasured = true;
    // The measures belong to the application that took them, with its
    // fonts, font substitutes and screen: when it ends, the next one (a
    // process may run several in turn) measures its own. The record stays
    // where it is, so that a reference taken earlier never dangles.
    qAddPostRoutine(&ForgetMetrics);
  }
  return metrics;
}
