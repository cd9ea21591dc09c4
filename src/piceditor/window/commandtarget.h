#pragma once
// How Dantrel's controls talk to the window that holds them. A click on a
// button, a swatch or a toggle reaches the nearest enclosing window that is
// a CommandTarget as a command with the control's id; a slider's change of
// value arrives as a slider notice with its id. "Send" delivers at once,
// "post" after the current event has been handled (a window deleted in
// between receives nothing).

class QWidget;

namespace dantrel {

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  // A command from a child control (a click, a pick, a menu item).
  virtual void OnControlCommand(int id) = 0;
  // A slider moved (while dragging, stepping, or at the end of a drag).
  virtual void OnSliderChanged(int /*id*/) {}
};

// The nearest ancestor of the widget (not the widget itself) that is a
// CommandTarget, or null.
CommandTarget* FindCommandTarget(QWidget* from);

void SendCommand(QWidget* from, int id);
void PostCommand(QWidget* from, int id);
void PostSliderChanged(QWidget* from, int id);

}  // namespace dantrel
