#pragma once
// "Custom Video Bit Rate": asks for a video bit rate that the movie
// dialog's list does not offer, in kilobits per second. A text with an "M"
// (any case) is read in megabits per second; the value is kept within the
// caller's limits and written back as a whole number when the field is
// left and at OK.

#include <QString>

#include "ui/entrydlgs.h"

class QLineEdit;

class CustomBitrateDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 8575;
  static constexpr int kEditId = 8574;
  // The limits the movie dialog asks with.
  static constexpr int kMovieLowerLimit = 24;
  static constexpr int kMovieUpperLimit = 20000;

  // The field starts with "%d" of the current bit rate.
  CustomBitrateDlg(QWidget* parent, int bitrate, int lowerLimit, int upperLimit);
  ~CustomBitrateDlg() override;

  // The value text as the dialog last took it from the field (at OK: the
  // corrected one).
  const QString& GetValueText() const { return value_; }
  // The value text read as a whole number.
  int GetBitrate() const;

  QLineEdit* GetEdit() const { return edit_; }

  // A typed text as the dialog corrects it: its leading whole number (0
  // without one), times 1000 when the text holds an "M" or "m", limited to
  // the lower and upper limits.
  static int NormaliseBitrate(const QString& text, int lowerLimit, int upperLimit);

 protected:
  void ValidateFields() override;

 private:
  QLineEdit* edit_ = nullptr;
  int lowerLimit_ = 0;
  int upperLimit_ = 0;
  QString value_;
};
