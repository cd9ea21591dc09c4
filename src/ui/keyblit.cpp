/*
 * Copies a bitmap to a painter with one colour left out, and asks the application object about
 * mouse buttons and open popups; those two queries answer false when no suitable application
 * object runs.
 */
#include "ui/keyblit.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QWidget>

void DrawBitmapWithKey(QPainter& painter, const QImage& bitmap, int x, int y, QRect sourceRect,
                       QRgb key) {
  const QRect source = sourceRect.intersected(bitmap.rect());
  if (source.isEmpty()) return;
  // A masked copy: key pixels become transparent, all others opaque; the
  // bitmap itself is left unchanged.
  QImage masked = bitmap.copy(source).convertToFormat(QImage::Format_ARGB32);
  const QRgb keyRgb = key & RGB_MASK;
  for (int row = 0; row < masked.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
    for (int col = 0; col < masked.width(); ++col) {
      const QRgb rgb = line[col] & RGB_MASK;
      line[col] = rgb == keyRgb ? 0u : (rgb | 0xFF000000u);
    }
  }
  // Clipping may move the source's corner, and the target moves with it: a source starting at -3
  // drawn at x 10 puts bitmap column 0 at 13.
  painter.drawImage(
      QPoint(x + source.left() - sourceRect.left(), y + source.top() - sourceRect.top()), masked);
}

bool IsSecondaryButtonDown() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return (QGuiApplication::mouseButtons() & Qt::RightButton) != 0;
}

bool HasVisiblePopup() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return true;
  const QWidgetList windows = QApplication::topLevelWidgets();
  // A modeless dialog is neither the active popup nor the active modal widget, hence the search.
  for (const QWidget* w : windows) {
    if (w->isVisible() && qobject_cast<const QDialog*>(w)) return true;
  }
  return false;
}
