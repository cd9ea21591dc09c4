#pragma once
// "Set Smoothness": the smoothness, 0 to 100, with which a custom model's
// surface is smoothed, set with a slider or typed into a number field. The
// value confirmed with OK is remembered in the profile and proposed the next
// time; the caller reads GetSmoothness after OK and smooths with the angle
// smoothness / 100 x pi.
//
// Also the two helpers that the dialogs with a value slider share.

#include "ui/entrydlgs.h"

class QBoxLayout;
class QDialog;
class QLineEdit;
class Slider;

class SmoothnessDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4433;
  static constexpr int kHelpTopic = 712;
  static constexpr int kSliderId = 7133;
  static constexpr int kEditId = 7132;
  static constexpr int kMinimum = 0;
  static constexpr int kMaximum = 100;
  static constexpr int kDefault = 30;

  explicit SmoothnessDlg(QWidget* parent);
  ~SmoothnessDlg() override;

  int GetSmoothness() const { return smoothness_; }
  // The smoothing angle in radians for the smoothness.
  static float SmoothingAngle(int smoothness);

  // OK: the field corrected, then the value stored in the profile.
  void accept() override;

  Slider* GetSlider() const { return slider_; }
  QLineEdit* GetEdit() const { return edit_; }

 protected:
  void ValidateFields() override;

 private:
  // The slider's value taken, the field showing it.
  void OnSliderMoved();

  int smoothness_ = kDefault;
  Slider* slider_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

// A clamping slider of a dialog laid out in code: a child of the parent
// with the control id, the range and the value.
Slider* CreateDialogSlider(QWidget* parent, int id, int minimum, int maximum, int value);

// The layout of a dialog of one value: the explaining text (wrapped), then
// a row of the label, the slider and the number field. The row is
// answered, for the caller to add its own buttons to; the dialog's OK and
// Cancel go below.
QBoxLayout* LayOutValueDialog(QDialog* dialog, const QString& text, const QString& label,
                              Slider* slider, QLineEdit* edit, QWidget* buttons);

// A typed whole number as the slider dialogs correct it: the text's leading
// whole number (0 without one), at or below the minimum giving the minimum
// and at or above the maximum giving the maximum.
int ClampTypedInteger(const QString& text, int minimum, int maximum);
