#pragma once
// The number row of a property panel: a label, a slider and a number box
// side by side, showing one numeric property (a length, an angle, a count).
//
// - UIFloatEdit: the number box. It shows the value formatted in the user's
//   units and reads typed text back into internal units, kept within its
//   minimum and maximum. Typed text is committed when the box loses the
//   focus, or with Enter or Tab, which then move the focus to the next
//   number box of the panel. Its value text is "%f" of the value in
//   internal units, or empty when it has none.
// - UISlider: the slider. Its own range is 0 to 100; it maps that track to
//   a range of values that may be narrower than what the box accepts. A
//   drag hands every noticeable change to the box as an intermediate value
//   and closes with one final value at the release.
// - UIFloat: the row. It keeps the box and the slider in step and reports
//   the box's value to the panel under the property's id.

#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui/editctrl.h"
#include "ui/slider.h"
#include "ui/uicontrol.h"

class Static;
class UIFloatEdit;
class UISlider;

class UIFloat : public QWidget, public UIControl {
 public:
  // The fixed ids of the inner parts.
  static constexpr int32_t kEditId = 100;
  static constexpr int32_t kSliderId = 101;
  // The row's height in pixels.
  static constexpr int kRowHeight = 20;

  // `kind` is a ValueKind (src/util/units.h) as an integer; without
  // showNumberBox the box exists but stays hidden and the slider takes its
  // place.
  UIFloat(UIControl* parent, int32_t id, const UIRect& rect, const QString& value, float minimum,
          float maximum, float sliderMinimum, float sliderMaximum, int decimals,
          const QString& label, int kind, bool showNumberBox);
  ~UIFloat() override;

  using UIControl::GetId;
  using UIControl::GetValueText;

  QWidget* GetWnd() override { return this; }
  // Writes the text into the box and the slider without their reports,
  // then stores it as the row's text, reporting it only with notify.
  void SetValueText(const QString& text, bool final, bool notify) override;
  // A report of the box moves the slider and is passed on as the row's own
  // value; reports of other parts are dropped.
  void OnControl(int32_t id, const QString& text, bool final) override;
  void Enable(bool on) override;
  bool IsEnabled() override;

  Static* GetLabel() const { return label_; }
  UIFloatEdit* GetNumberBox() const { return edit_; }
  UISlider* GetSlider() const { return slider_; }
  float GetMinimum() const { return minimum_; }
  float GetMaximum() const { return maximum_; }
  int GetDecimals() const { return decimals_; }
  bool ShowsNumberBox() const { return showNumberBox_; }

 private:
  Static* label_ = nullptr;
  UIFloatEdit* edit_ = nullptr;
  UISlider* slider_ = nullptr;
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  int decimals_ = 0;
  bool showNumberBox_ = true;
};

class UIFloatEdit : public Edit, public UIControl {
 public:
  // The box at the rectangle's left, top and right; its height is one
  // edit-box height. Writes the value (reporting it) and registers itself
  // in the panel's focus order.
  UIFloatEdit(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
              float minimum, float maximum, int decimals, int kind);
  ~UIFloatEdit() override;

  using UIControl::GetId;
  using UIControl::GetValueText;

  QWidget* GetWnd() override { return this; }
  // An empty text clears the box (no value, never reported). Any other
  // text is read as a number (0 when it is none), kept within minimum and
  // maximum, shown formatted and wholly selected, and with notify reported
  // to the parent as "%f" of the value with the final flag.
  void SetValueText(const QString& text, bool final, bool notify) override;
  // "%f" of the value, or empty when the box has no value.
  void GetValueText(QString& out) override;
  bool IsTabStop() override { return true; }
  void SetFocus() override;
  void Enable(bool on) override;
  bool IsEnabled() override;
  // The window text is the box's text.
  QString GetWindowText() const override;
  void SetWindowText(const QString& text) override;

  int GetKind() const { return kind_; }
  // The text the box last wrote itself; empty when it has no value.
  const QString& GetShownText() const { return shownText_; }
  float GetValue() const { return value_; }
  float GetMinimum() const { return minimum_; }
  float GetMaximum() const { return maximum_; }
  int GetDecimals() const { return decimals_; }

  // Commits what the user typed: nothing when it equals the shown text
  // (ignoring case); otherwise the text is read in the kind's units, kept
  // within the bounds and written with a final report. Text that is not a
  // value (blank, no number, too large for a float) changes nothing: the box
  // shows the kept value again, tells the user beside the box and answers
  // false.
  bool CommitTypedText();
  // What the box last told the user about a refused text; empty when the
  // last commit was accepted.
  const QString& GetRefusal() const { return refusal_; }

 protected:
  // Enter and Tab (which Qt would otherwise take for focus moves) commit
  // and move the focus to the next number box; after a refused text the
  // focus stays, so that the user can type again.
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // A click into a box that did not have the focus selects the whole text.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The value within the bounds; the maximum wins when the minimum is
  // above it.
  float Clamp(float value) const;

  // Puts the kept value back into the box and tells the user why the typed
  // text was not taken.
  void Refuse(const QString& typed);

  int kind_ = 0;
  QString shownText_;
  QString refusal_;
  float value_ = 0.0f;
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  int decimals_ = 0;
};

class UISlider : public Slider, public UIControl {
 public:
  // Values per slider step below this count as no range: the scale is 1.
  static constexpr float kMinimumScale = 0.00001f;
  // Intermediate values closer than this to the box's value are not handed
  // on.
  static constexpr float kMinimumChange = 0.00001f;

  // A slider of range 0 to 100 that stands for sliderMinimum..sliderMaximum,
  // placed at the buddy's value (position 0 when the buddy has none).
  UISlider(UIControl* parent, int32_t id, const UIRect& rect, UIFloatEdit* buddy,
           float sliderMinimum, float sliderMaximum);

  using UIControl::GetId;
  using UIControl::GetValueText;

  QWidget* GetWnd() override { return this; }
  // Moves the thumb to the value of the text (position 0 for an empty
  // text); never reports.
  void SetValueText(const QString& text, bool final, bool notify) override;
  void Enable(bool on) override;
  bool IsEnabled() override;

  // A change made by the user at slider position `position`: intermediate
  // during a drag or a spin repeat, clear for the change that closes it.
  void OnSliderChange(float position, bool intermediate);

  float GetScale() const { return scale_; }
  float GetOffset() const { return offset_; }
  UIFloatEdit* GetBuddy() const { return buddy_; }

 protected:
  void OnValueChanged(float value, bool tracking) override;

 private:
  UIFloatEdit* buddy_ = nullptr;
  float scale_ = 1.0f;
  float offset_ = 0.0f;
};
