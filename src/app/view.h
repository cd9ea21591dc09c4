#pragma once
// The 3-D view of the main window: a widget that holds the device's window,
// feeds the view's mouse and key events to the application's dispatchers
// and draws the scene when something invalidated it.
//
// This first view shows the design from one fixed camera over the lot; the
// view modes, cameras, navigation and rulers come with the views.

#include <QWidget>
#include <cstdint>
#include <memory>

class Device;
class InputDispatcher;
class QWindow;
class RenderContext;

class View : public QWidget {
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  // Makes the hardware device on the view's window (the view owns it and
  // deletes it before its window). Until a software device exists, asking
  // for the software renderer logs that and makes the hardware device too.
  // False (with a log line) when no device can be made.
  bool CreateDevice();
  Device* GetDevice() const;

  // 0 plan, 1 top-down, 2 perspective.
  int GetMode() const { return mode_; }

  // Marks the view for redraw at the next frame.
  void SetRedraw() { dirty_ = true; }
  bool IsRedrawPending() const { return dirty_; }

  // An embedded document active in place in the view (never on Linux).
  bool HasInPlaceItem() const { return false; }

  // The widget that takes the keyboard focus for the view (the frame's
  // accelerators act only while it has it).
  QWidget* FocusWidget() const;
  bool HasViewFocus() const;

  // Render-suspend count: while above 0 the view does not render.
  void SuspendRendering() { ++suspend_; }
  void ResumeRendering() {
    if (suspend_ > 0) --suspend_;
  }

  // The frame loop's render decision: renders (App::Render) when the view
  // and its device exist, rendering is not suspended, the view was marked
  // for redraw, the frame counter changed since the last rendered frame and
  // the device is not lost. Answers whether it rendered.
  bool ShouldRender(uint32_t frameCounter);

  // Draws the scene with the view's camera and presents it (the view's part
  // of App::Render).
  void DrawFrame();

  // The pixel size of the drawing area, at least 8 x 8.
  QSize ClientSize() const;

  // The application's input dispatcher, which gets the mouse and key
  // events of the view (not owned; null: events go nowhere).
  void SetInputDispatcher(InputDispatcher* dispatcher);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int mode_ = 0;
  int suspend_ = 0;
  bool dirty_ = true;
  uint32_t lastRenderedFrame_ = UINT32_MAX;
  QSize lastRenderedSize_;  // a view whose size changed is drawn again
  int settleFrames_ = 0;    // frames still to draw after a size change
};

// The key code the controls receive for a Qt key (keypad: the key came
// from the numeric keypad): the Windows virtual-key numbering that tools
// and the walkthrough test against, letters as their capital. 0 for keys
// that have none.
int VirtualKeyFromQt(int key, bool keypad);

// The program's view, or null.
View* GetView();
View* SetView(View* view);
