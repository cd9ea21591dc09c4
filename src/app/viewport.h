#pragma once
// The child window of the view in which the design is drawn, in plan and in
// perspective alike. It holds the device's window (a QWindow in a window
// container), makes the device, decides each frame whether a new frame must
// be drawn, draws it through the scene, and turns its mouse and key events
// into the input events of the application's controls.

#include <QCursor>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Camera;
class Device;
class InputDispatcher;
class QWindow;

class Viewport : public QWidget {
 public:
  // The smallest client rectangle reported.
  static constexpr int kMinClientSide = 8;
  // The colour a frame is cleared to before the scene draws: the
  // interface's background, which shows where the scene draws nothing.
  // Pictures of the view are cleared to it too.
  static constexpr uint32_t kClearColour = 0xFFDCDEE5u;

  explicit Viewport(QWidget* parent = nullptr);
  ~Viewport() override;
  Viewport(const Viewport&) = delete;
  Viewport& operator=(const Viewport&) = delete;

  // Makes the device on the viewport's window: the hardware device (the
  // software device when it is forced and exists). False, with a log line,
  // when none can be made. The viewport owns the device and deletes it
  // before its window.
  bool CreateDevice();
  // Tests: takes this device instead of making one.
  void AdoptDevice(std::unique_ptr<Device> device);
  Device* GetDevice() const;
  // The device's window.
  QWindow* DeviceWindow() const;

  // Called by View::Update each frame: a lost device in full-screen mode
  // returns to windowed mode.
  virtual void CheckDevice();
  // The frame loop's render decision; true when a frame was rendered.
  bool ShouldRender(uint32_t frameCounter);
  // Renders and presents one frame with the camera and projection.
  void RenderWithCamera(const Camera& camera, const Matrix4& projection);

  // The redraw flag: the program-wide request for a new frame (a still
  // frame loop runs its next pass at once).
  void SetRedraw();
  bool IsRedrawPending() const { return redraw_; }

  // The client rectangle of the active window; right and bottom at least 8.
  ScreenRect GetClientRect() const;
  ScreenPoint GetCursorPosClient() const;
  void SetCursorPosClient(const ScreenPoint& point);
  void CaptureMouse();
  void ReleaseMouse();
  // While dragging: moves the cursor to the opposite edge when it has left
  // the window; the jump, (0, 0) when none (and always under Wayland,
  // where the cursor cannot be moved).
  ScreenPoint WrapCursor(const ScreenPoint& point);
  void SetViewCursor(const QCursor& cursor);
  void HideViewCursor();
  // The walkthrough paint count: while above 0, paint events render even
  // during a walkthrough.
  void AdjustPaintCount(bool up);
  int GetPaintCount() const { return paintCount_; }

  // The widget that takes the keyboard focus for the view.
  QWidget* FocusWidget() const;
  bool HasViewFocus() const;
  void SetInputDispatcher(InputDispatcher* dispatcher);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool redraw_ = true;
  int64_t lastRenderedFrame_ = -1;
  int paintCount_ = 0;
};

// The step count of a wheel event: lines x delta / 120 (towards zero); the
// page-scroll setting (lines < 0) gives 10 in the wheel's direction.
// Fine wheels and touch pads send parts of a notch: `rest` keeps the part
// below one step for the next event (a turn the other way starts afresh).
int WheelSteps(int delta, int lines, int& rest);
