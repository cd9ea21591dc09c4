#pragma once
// Controls that change a value by pointer and by auto-repeat:
//
// - Slider: a horizontal value slider with a groove, a thumb and two small
//   arrow buttons (SliderSpinButton) that appear while the pointer is over
//   it. The settings dialogs exchange its value with an int; the property
//   panels' number rows derive from it.
// - SliderSpinButton: the slider's arrow button (left one step down, right
//   one step up), repeating while held.
// - SpinButton: a picture push button that reports its command at once and
//   then repeats while held (the scroll buttons of the tab strips).
//
// A change made by the user is a continuous edit: every intermediate value
// of a drag or of a repeat is reported with final false, and the edit is
// closed by exactly one report with final true. Values written by the owner
// (Slider::SetValue, DDX loading) are never reported back. A disabled
// control takes no input and reports nothing new.
//
// Reports reach the owner through std::function sinks, called at once on
// the interface thread: Slider::SetValueSink (id, value, final) from the
// base Slider::OnValueChanged, SpinButton::SetCommandSink (id) at the press
// and at every repeat.

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class Bitmap;
class QTimer;
class Slider;

// The millisecond clock that the repeating controls time their steps with
// (GetTimeMs unless a caller gives another, as tests do).
using ControlClock = std::function<uint32_t()>;

// The arrow button of a slider: a hidden child of the slider, shown by the
// slider's hover rule. A press takes the focus and starts the repeat: after
// 200 ms one step (intermediate), then one every 30 ms, and one more step
// (final) at the release or when the mouse is lost. A short click therefore
// makes exactly one step, final.
class SliderSpinButton : public QWidget {
 public:
  // Milliseconds before the first repeated step, and between steps.
  static constexpr uint32_t kFirstDelayMs = 200;
  static constexpr int kRepeatPeriodMs = 30;

  // The inline icon of the arrow (56 right, 58 left); the pressed arrow is
  // the icon that follows it.
  explicit SliderSpinButton(int iconId);
  ~SliderSpinButton() override;

  // Makes the button a hidden child of the slider in the rectangle (slider
  // coordinates) with the control id (1 steps down, 2 steps up).
  bool Create(Slider* slider, const QRect& rect, int id);

  int GetId() const { return id_; }
  int GetIconId() const { return iconId_; }
  bool IsPressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Press();
  void OnRepeatTimer();
  // Ends the press: the closing step (step) or, without it, a closing
  // report of the value when the repeat has already reported steps.
  void EndPress(bool step);

  Slider* slider_ = nullptr;
  QTimer* repeatTimer_ = nullptr;
  int iconId_ = 0;
  int id_ = 0;
  bool pressed_ = false;
  bool repeated_ = false;  // the current press has made intermediate steps
  uint32_t lastTime_ = 0;  // the time of the press or of the last step
};

class Slider : public QWidget {
 public:
  static constexpr int kLeftSpinId = 1;   // steps down
  static constexpr int kRightSpinId = 2;  // steps up
  static constexpr int kHoverPeriodMs = 100;
  // The thumb travels between these insets from the client's left and
  // right edges; the value maps linearly onto that span.
  static constexpr int kTrackInsetLeft = 16;
  static constexpr int kTrackInsetRight = 17;
  // Inline icons: thumb, disabled thumb, right and left arrows.
  static constexpr int kThumbIcon = 54;
  static constexpr int kDisabledThumbIcon = 55;
  static constexpr int kRightArrowIcon = 56;
  static constexpr int kLeftArrowIcon = 58;
  // The App's cursor of a slider drag.
  static constexpr int kDragCursor = 5;

  Slider();
  ~Slider() override;

  // Makes the slider a visible child of the parent in the rectangle
  // (parent coordinates) with the control id, its arrow buttons hidden, and
  // starts the hover check. With clamp, SetValue keeps the value within the
  // range. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, bool clamp = true);
  // Puts a clamping slider in the place of a placeholder widget of a dialog
  // (its geometry within its parent) with the control id, sets the range
  // and hides and disables the placeholder. The range is set even when the
  // slider cannot be created (a placeholder without a parent).
  bool CreateFromPlaceholder(QWidget* placeholder, int id, float minimum, float maximum);

  int GetId() const { return id_; }
  float GetValue() const { return value_; }
  float GetMinimum() const { return minimum_; }
  float GetMaximum() const { return maximum_; }
  float GetStep() const { return step_; }
  bool IsClamping() const { return clamp_; }
  bool IsDragging() const { return dragging_; }
  // The range keeps the current value as it is (the thumb is drawn at the
  // nearer end while the value lies outside).
  void SetRange(float minimum, float maximum);
  void SetStep(float step) { step_ = step; }

  // Writes the value without reporting it. With clamp it is kept within
  // [minimum, maximum] (the maximum wins when the minimum exceeds it). A
  // changed value repaints at once; a value that is not a number is ignored.
  void SetValue(float value);

  // Exchanges the value with a dialog's int: saving rounds half away from
  // zero (limited to the int range), loading is SetValue.
  void DDX(bool save, int& value);

  // One step of the arrow button with that control id (2 up, any other
  // down) through SetValue, then reported with the tracking flag.
  void Step(int spinId, bool tracking);

  using ValueSink = std::function<void(int id, float value, bool final)>;
  void SetValueSink(ValueSink sink) { sink_ = std::move(sink); }

  void SetClock(ControlClock clock);
  uint32_t Now() const;

  // The value a press or drag at client x stands for (clamped to the
  // range whatever the clamp flag).
  float ValueAtX(int x) const;
  // The rectangle the thumb icon is drawn in.
  QRect ThumbRect() const;

  SliderSpinButton* LeftSpinButton() const { return leftSpin_; }
  SliderSpinButton* RightSpinButton() const { return rightSpin_; }
  bool SpinButtonsShown() const { return spinShown_; }

 protected:
  // Every change made by the user: tracking while the value still moves
  // (drag, repeat), clear for the change that closes the edit. The base
  // reports to the value sink with final = !tracking.
  virtual void OnValueChanged(float value, bool tracking);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class SliderSpinButton;

  void MoveValueTo(int x);
  // Ends the drag and closes the edit with one final report.
  void FinishDrag();
  void OnHoverTimer();
  void ShowSpinButtons(bool show);
  void PlaceSpinButtons();

  float value_ = 0.0f;
  float minimum_ = 0.0f;
  float maximum_ = 100.0f;
  bool dragging_ = false;
  SliderSpinButton* rightSpin_ = nullptr;  // children of the slider
  SliderSpinButton* leftSpin_ = nullptr;
  bool clamp_ = true;
  QTimer* hoverTimer_ = nullptr;
  bool spinShown_ = false;
  float step_ = 1.0f;
  int id_ = 0;
  ValueSink sink_;
  ControlClock clock_;
};

// A picture push button whose picture holds four rows of equal height:
// normal, pressed, (unused), disabled. A press reports the command at once,
// again after 300 ms and then every 50 ms while the button is held, whether
// or not the pointer stays over it; the release or the loss of the mouse
// ends the repeat.
class SpinButton : public QWidget {
 public:
  static constexpr uint32_t kFirstDelayMs = 300;
  static constexpr uint32_t kRepeatDelayMs = 50;
  static constexpr int kTimerPeriodMs = 50;

  // The picture's resource id.
  explicit SpinButton(int bitmapId);
  ~SpinButton() override;

  // Makes the button a visible child of the parent in the rectangle with
  // the control id. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id);

  int GetId() const { return id_; }
  bool IsPressed() const { return pressed_; }
  const Bitmap& GetBitmap() const { return *bitmap_; }

  using CommandSink = std::function<void(int id)>;
  void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }
  void SetClock(ControlClock clock) { clock_ = std::move(clock); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  uint32_t Now() const;
  void Press();
  void RepeatIfDue();
  void EndPress();

  std::unique_ptr<Bitmap> bitmap_;
  QTimer* repeatTimer_ = nullptr;
  uint32_t nextRepeat_ = 0;
  int id_ = 0;
  bool pressed_ = false;
  CommandSink sink_;
  ControlClock clock_;
};
