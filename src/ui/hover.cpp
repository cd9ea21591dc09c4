#include "ui/hover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

bool IsHoverAllowed(const QWidget* widget) {
  if (!widget || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
  if (!QApplication::activeWindow()) return false;
  // A modal window blocks every window but its own (and those it holds).
  if (QWidget* modal = QApplication::activeModalWidget();
      modal && modal != widget->window() && !modal->isAncestorOf(widget))
    return false;
  // A mouse grab by the widget itself (or a part of it) is its own affair.
  if (QWidget* grabber = QWidget::mouseGrabber();
      grabber && grabber != widget && !widget->isAncestorOf(grabber))
    return false;
  return true;
}
