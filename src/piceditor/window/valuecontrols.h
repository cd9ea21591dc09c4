#pragma once
// The value controls of the editor's dialogs and option panels, all drawn
// with the editor skin:
//  - Toggle: a two-state button with an optional icon of the main window's
//    20-pixel icon strip; a click inverts it and posts its id as a command.
//  - PickColor: a toggle that, while on, picks a colour with the next left
//    click: a pixel of the picture when the click is over the canvas and
//    inside the picture, else the screen's pixel under the pointer.
//  - Slider: an integer slider with a thumb picture over the skin's track
//    and two spin buttons shown while the pointer rests over it.
//  - SpinButton: the slider's arrows; a click steps once on release,
//    holding repeats after 200 ms and then every 30 ms or so.
// A change reaches the window that holds the control through the
// CommandTarget calls (commands for toggles, slider notices for sliders).
//
// The controls read their pictures (icon strip, thumb, arrows) from one
// folder, the skin folder of the program unless set otherwise.

#include <QBasicTimer>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "piceditor/image/image.h"

namespace dantrel {

class EditorSkin;
class Slider;

// The folder the value controls read their pictures from (empty: the
// program's skin folder). Pictures already read stay as they are.
void SetValueControlPictureFolder(const QString& folder);
QString ValueControlPictureFolder();

// A millisecond clock (steady, wrapping at 32 bits).
using ValueControlClock = std::function<uint32_t()>;
uint32_t ValueControlNowMs();

class Toggle : public QWidget {
 public:
  // The main window's icon strip: icon i is the 20 x 20 square at x = 20 i.
  static constexpr int kIconStripId = 2095;
  // The caption of a button with an icon starts this far right.
  static constexpr int kIconCaptionLeft = 21;

  // copyBackground: the face is drawn over what lies under the button
  // instead of the background pattern.
  Toggle(const EditorSkin* skin, bool copyBackground, QWidget* parent = nullptr);

  void SetId(int id) { id_ = id; }
  int Id() const { return id_; }
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }
  // The icon of the strip, -1 for a text button.
  void SetIconIndex(int index);
  int IconIndex() const { return iconIndex_; }

  // Sets the on state; repaints when it changes.
  void SetChecked(bool on);
  bool IsChecked() const { return on_; }
  bool IsHover() const { return hover_; }

 protected:
  // After a click inverted the state: posts the id to the window.
  virtual void OnToggled();
  // The mouse capture went elsewhere while this button held it.
  virtual void OnCaptureLost();
  // True while this button believes it holds the capture but does not.
  bool CaptureWentElsewhere() const;

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

  const EditorSkin* skin_;

 private:
  void DrawItem(QImage* buffer);
  void FillUnder(QImage* buffer);

  bool hover_ = false;
  bool on_ = false;
  int iconIndex_ = -1;
  bool copyBackground_;
  int id_ = 0;
  QString caption_;
  Image iconStrip_;
};

class PickColor : public Toggle {
 public:
  // The cursor-table entry shown while picking.
  static constexpr int kPickCursor = 23;

  explicit PickColor(const EditorSkin* skin, QWidget* parent = nullptr);
  ~PickColor() override;

  // When the button is on: takes the mouse, shows the picking cursor and
  // repaints; when it is off, stops picking.
  void StartPicking();
  // Stops picking: releases the mouse and repaints.
  void EndPicking();
  // True while picking with the mouse held by some window; a pick whose
  // capture is gone ends here.
  bool IsPicking();

  // The colour picked (interface colour 0x00BBGGRR), 0 at first.
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t colorRef) { color_ = colorRef; }
  // The picture to pick from over the canvas; null: the document's picture.
  // Not owned.
  void SetSourcePicture(const Image* picture) { source_ = picture; }
  const Image* SourcePicture() const { return source_; }

  // Reads the screen's pixel at a global point as an interface colour;
  // nothing when the screen cannot be read there.
  using ScreenSampler = std::function<std::optional<uint32_t>(const QPoint& globalPoint)>;
  // Replaces the reader (empty: the platform's); gives the previous one.
  static ScreenSampler SetScreenSampler(ScreenSampler sampler);
  static std::optional<uint32_t> SampleScreen(const QPoint& globalPoint);

 protected:
  void OnToggled() override;
  void OnCaptureLost() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The click while picking, at a global point.
  void PickAt(const QPoint& globalPoint);
  // The picture colour under a global point when it lies on the canvas and
  // inside the picture.
  std::optional<uint32_t> PictureColorAt(const QPoint& globalPoint) const;

  bool picking_ = false;
  uint32_t color_ = 0;
  const Image* source_ = nullptr;
};

class SpinButton : public QWidget {
 public:
  // The repeat timer's period and the hold before the first repeat.
  static constexpr int kRepeatTimerMs = 30;
  static constexpr uint32_t kFirstRepeatMs = 200;
  static constexpr uint32_t kRepeatBackdateMs = 170;

  SpinButton(int normalPictureId, int pressedPictureId);
  // Becomes a hidden child of the slider at the rectangle with the id.
  bool Create(Slider* slider, const QRect& rect, int id);

  int Id() const { return id_; }
  bool IsPressed() const { return pressed_; }
  // Replaces the clock (empty: the steady clock).
  void SetClock(ValueControlClock clock) { clock_ = std::move(clock); }
  // One beat of the repeat timer.
  void OnRepeatTimer();
  bool IsRepeatTimerRunning() const { return timer_.isActive(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  uint32_t Now() const { return clock_ ? clock_() : ValueControlNowMs(); }
  void Release();

  Slider* slider_ = nullptr;
  bool pressed_ = false;
  uint32_t lastStep_ = 0;
  int normalId_;
  int pressedId_;
  QImage normal_;
  QImage pressedPicture_;
  QBasicTimer timer_;
  int id_ = 0;
  ValueControlClock clock_;
};

class Slider : public QWidget {
 public:
  static constexpr int kThumbId = 2041;
  static constexpr int kLeftSpinId = 1;
  static constexpr int kRightSpinId = 2;
  static constexpr int kSpinWidth = 11;
  static constexpr int kHoverTimerMs = 100;
  // The track runs from this far in from the left edge to as far in from
  // the right edge plus one.
  static constexpr int kTrackInset = 16;

  explicit Slider(const EditorSkin* skin);
  ~Slider() override;

  // Takes the place of the placeholder (a child of the dialog): same
  // rectangle, the id given, values clamped to minimum ... maximum; the
  // placeholder is hidden and disabled. False without a placeholder or a
  // window to hold the slider.
  bool CreateFromPlaceholder(QWidget* placeholder, int id, int minimum, int maximum);

  int Id() const { return id_; }
  int Value() const { return value_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  // The amount a spin button moves the value.
  void SetStep(int step) { step_ = step; }

  // Stores the value (clamped) and repaints when it changes; no notice.
  void SetValue(int value);
  // save: the int receives the value; else the int becomes the value.
  void DDX(bool save, int* value);
  // The value under a client x, as a drag sets it; notices a change.
  void TrackToPoint(int x);
  // The value moved by one step up (right spin button) or down (any other
  // id); the notice goes out whether or not the value moved.
  void Step(int spinId, bool notify);
  // Tells the window that the value moved.
  virtual void OnValueChanged();

  // The value a client x stands for on a slider of that client width.
  static int ValueAtPoint(int x, int width, int minimum, int maximum);
  // The client x of the thumb's centre. A slider whose range is empty
  // shows its thumb at the start of the track.
  static int ThumbCentreX(int width, int value, int minimum, int maximum);

  // One beat of the hover timer: shows the spin buttons while the pointer
  // is over an enabled slider, hides them otherwise, while no window holds
  // the mouse and no drag is on.
  void OnHoverTimer();
  bool SpinsShown() const { return spinsShown_; }
  bool IsDragging() const { return dragging_; }
  SpinButton* LeftSpin() { return &leftSpin_; }
  SpinButton* RightSpin() { return &rightSpin_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Clamped(int value) const;
  void LayoutSpinButtons();
  void EndDrag();

  const EditorSkin* skin_;
  int id_ = 0;
  int value_ = 0;
  int minimum_ = 0;
  int maximum_ = 100;
  bool dragging_ = false;
  QImage thumb_;
  SpinButton rightSpin_;
  SpinButton leftSpin_;
  bool clamp_ = true;
  QBasicTimer timer_;
  bool spinsShown_ = false;
  int step_ = 1;
};

}  // namespace dantrel
