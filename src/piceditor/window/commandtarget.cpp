/*
 * Finds the nearest CommandTarget by walking up the parent chain and calls it, at once for a send
 * or from a zero-delay timer for a post, which repeats the walk when it fires and so follows a
 * control that has changed parents.
 */
#include "piceditor/window/commandtarget.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dantrel {

CommandTarget* FindCommandTarget(QWidget* from) {
  for (QWidget* w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* target = dynamic_cast<CommandTarget*>(w)) return target;
  }
  return nullptr;
}

void SendCommand(QWidget* from, int id) {
  if (CommandTarget* target = FindCommandTarget(from)) target->OnControlCommand(id);
}

namespace {

// Delivers later to whichever target holds the control then, provided the
// control still exists.
template <class Deliver>
void CommandTargetPostLater(QWidget* from, Deliver deliver) {
  if (!from) return;
  QPointer<QWidget> guard(from);
  // The widget is also the timer's context, so Qt itself drops the call when the widget is
  // destroyed first.
  QTimer::singleShot(0, from, [guard, deliver] {
    if (!guard) return;
    if (CommandTarget* target = FindCommandTarget(guard)) deliver(target);
  });
}

}  // namespace

void PostCommand(QWidget* from, int id) {
  CommandTargetPostLater(from, [id](CommandTarget* t) { t->OnControlCommand(id); });
}

void PostSliderChanged(QWidget* from, int id) {
  CommandTargetPostLater(from, [id](CommandTarget* t) { t->OnSliderChanged(id); });
}

}  // namespace dantrel
