#pragma once
// Synthetic input for widget tests: keys, typing, a paste, mouse presses
// and moves sent straight to a widget, the deferred deletions run, and a
// counter of a widget's paints.

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace synthetic {

// One key press and its release.
inline void Key(QWidget* widget, int key, const QString& text = QString(),
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
}

// The characters one by one as the keyboard would type them.
inline void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) Key(widget, c.toUpper().unicode(), QString(c));
}

// Ctrl+V.
inline void Paste(QWidget* widget) {
  Key(widget, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
}

// A mouse event of the type at the point (widget coordinates); a move
// carries no button.
inline void Mouse(QWidget* widget, QEvent::Type type, QPoint p,
                  Qt::MouseButton button = Qt::LeftButton) {
  const bool move = type == QEvent::MouseMove;
  QMouseEvent event(type, QPointF(p), QPointF(widget->mapToGlobal(p)), move ? Qt::NoButton : button,
                    move ? Qt::MouseButtons() : Qt::MouseButtons(button), Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// A press and a release at the point.
inline void Click(QWidget* widget, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(widget, QEvent::MouseButtonPress, p, button);
  Mouse(widget, QEvent::MouseButtonRelease, p, button);
}

// Runs the deletions that deleteLater asked for.
inline void RunDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Counts the paint events that reach the widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

}  // namespace synthetic
