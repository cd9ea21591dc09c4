#pragma once
// The modeless progress dialog of long operations (high-resolution
// pictures, the test commands, preview rebuilds): a message line, a
// progress bar and a "Cancel" button. While it is shown its owner window
// is disabled; the caller keeps working and pumps the dialog's messages
// between steps.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/entrydlgs.h"

class Bitmap;
class QLabel;
class QPushButton;
class QTimer;

// The progress dialog's bar: the skin's inset frame with the fill picture
// stretched over the part done. Frequent positions cost little: a moved
// bar repaints at most every 100 ms, and a position held back is painted
// when that time is up.
class Progress : public QWidget {
 public:
  static constexpr int kFillPicture = 2054;
  static constexpr int kInset = 3;
  static constexpr uint32_t kRepaintPeriodMs = 100;

  explicit Progress(QWidget* parent);
  ~Progress() override;

  // The range runs from the low end to the high end (an end below the low
  // one is taken as the low one).
  void SetRange(int low, int high);
  void SetPos(int position);
  int GetLow() const { return low_; }
  int GetHigh() const { return high_; }
  int GetPos() const { return pos_; }
  // The position the bar showed when it was last painted.
  int GetPaintedPos() const { return paintedPos_; }

  // Milliseconds; the program's clock unless a test sets one.
  void SetClock(std::function<uint32_t()> clock) { clock_ = std::move(clock); }

  // The fill's rectangle in a client rectangle: from the inner left edge
  // (the client shrunk by the inset), the fill picture's width plus the
  // inner width times the part done, kept within the inner rectangle. An
  // empty range, or a position below it, is nothing done.
  static QRect FillRect(const QRect& client, int fillWidth, int low, int high, int pos);
  // Whether a moved bar repaints now, last painted at `lastPaint`.
  static bool RepaintDue(uint32_t now, uint32_t lastPaint);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t Now() const;

  std::unique_ptr<Bitmap> fill_;
  std::function<uint32_t()> clock_;
  QTimer* deferred_ = nullptr;
  int low_ = 0;
  int high_ = 100;
  int pos_ = 0;
  int paintedPos_ = 0;
  uint32_t lastPaint_ = 0;
  bool painted_ = false;
};

class ProgressDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4057;

  // owner: the window disabled while the dialog is shown; without one, the
  // window active when it is shown.
  explicit ProgressDlg(QWidget* owner = nullptr);
  // Re-enables the owner, when it was enabled before.
  ~ProgressDlg() override;
  ProgressDlg(const ProgressDlg&) = delete;
  ProgressDlg& operator=(const ProgressDlg&) = delete;

  // Shows the dialog with the title and disables the owner. With a cancel
  // flag it is cleared first, and the "Cancel" button (and Escape) sets it
  // as well as the dialog's own flag; without one the operation cannot be
  // cancelled and the button is hidden.
  void Show(const QString& title, bool* cancelFlag);
  // The bar runs from 0 to the maximum.
  void SetRange(int maximum);
  void SetPos(int position);
  // The message line, for example "Rendering section 1 of 4...".
  void SetMessage(const QString& text);
  QString Message() const;
  int Range() const;
  int Pos() const;
  Progress* GetBar() const { return bar_; }
  QPushButton* GetCancelButton() const { return cancel_; }

  // Lets the dialog (and the rest of the program) handle its pending
  // events; false when the dialog has been closed or cancelled.
  bool PumpMessages();
  bool IsCanceled() const { return canceled_; }
  // What the "Cancel" button does (nothing without a cancel flag).
  void Cancel();
  // Escape and the window's close button cancel too; the dialog stays up
  // until its owner ends the operation.
  void reject() override;
  // Enter does not end it either.
  void accept() override {}

 private:
  void ReleaseOwner();

  QPointer<QWidget> owner_;
  bool ownerDisabled_ = false;
  bool* cancelFlag_ = nullptr;
  bool canceled_ = false;
  QLabel* message_ = nullptr;
  Progress* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
