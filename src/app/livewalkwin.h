#pragma once
// LivewalkWin: the walkthrough's hold on the screen, the mouse and the
// keyboard.
//
// The hardware device draws through one OpenGL context made on the main
// view's window and presents into that window only, so the walkthrough is
// shown there: in a windowed walkthrough the view stays where it is; in a
// full-screen one the main window takes the whole screen (its bars are
// hidden by the walkthrough start) and the device is switched to its
// full-screen mode. The screen keeps its own resolution: the walkthrough
// size of the settings only decides when the desktop has that mode.
//
// While attached it takes the view's input before the main window's
// accelerators: every key goes to the controls (the walkthrough tool takes
// them all; keys with Ctrl fall through to the accelerators when no
// control took them) and every released key reaches them as a key-up, so
// that a walk stops when its key is let go. In full screen it also takes
// the mouse, the wheel and the system keys: the cursor is hidden, mouse
// moves reach the controls only while the program is active, and a key
// pressed with Alt (Alt+Tab, Alt+F4 ...) or F10 leaves full screen and
// minimises the program.

#include <QObject>
#include <QPointer>
#include <QSize>

class InputDispatcher;
class QWidget;
class QWindow;
class Viewport;

class LivewalkWin : public QObject {
 public:
  LivewalkWin();
  ~LivewalkWin() override;
  LivewalkWin(const LivewalkWin&) = delete;
  LivewalkWin& operator=(const LivewalkWin&) = delete;

  // Takes the view's input for the walkthrough (a second call changes
  // nothing) and the keyboard with it, at once and again once the start
  // has finished (its dialog closed, the bars hidden), so that Escape and
  // F1 act without a click into the view. Null arguments attach nothing.
  void Attach(QWidget* frame, Viewport* viewport, InputDispatcher* dispatcher);
  // Leaves full screen and gives the input back.
  void Detach();
  bool IsAttached() const { return viewport_ != nullptr; }

  // Full screen: the main window covers its screen and the device is in
  // its full-screen mode; "LivewalkWin: Setting size to %dx%d" is logged
  // with the size. Nothing when not attached or already full screen.
  void ShowAtLivewalkSize();
  // Back to the window as it was (maximised or not).
  void Hide();
  bool IsFullScreen() const { return fullScreen_; }

  // The key that makes a system key: pressed with Alt, or F10.
  static bool IsSystemKey(int qtKey, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HandleKey(QEvent* event);
  bool HandleMouse(QEvent* event);
  void LeaveForSystemKey(int virtualKey);
  // The main window active and the view's focus widget focused.
  void TakeKeyboard();

  QPointer<QWidget> frame_;
  QPointer<Viewport> viewport_;
  QPointer<QWidget> focus_;
  QPointer<QWindow> window_;
  InputDispatcher* dispatcher_ = nullptr;
  bool fullScreen_ = false;
  bool wasMaximized_ = false;
  int wheelRest_ = 0;
};
