#pragma once
// The modeless progress dialog of long operations (high-resolution
// pictures, the test commands, preview rebuilds): a message line, a
// progress bar and a "Cancel" button. While it is shown its owner window
// is disabled; the caller keeps working and pumps the dialog's messages
// between steps.

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressDlg : public QDialog {
 public:
  // owner: the window disabled while the dialog is shown (null: none).
  explicit ProgressDlg(QWidget* owner = nullptr);
  // Re-enables the owner.
  ~ProgressDlg() override;
  ProgressDlg(const ProgressDlg&) = delete;
  ProgressDlg& operator=(const ProgressDlg&) = delete;

  // Shows the dialog with the title and disables the owner. The "Cancel"
  // button sets *cancelFlag (when given) as well as the dialog's own flag.
  void Show(const QString& title, bool* cancelFlag);
  // The bar runs from 0 to the maximum.
  void SetRange(int maximum);
  void SetPos(int position);
  // The message line, for example "Rendering section 1 of 4...".
  void SetMessage(const QString& text);
  QString Message() const;
  int Range() const;
  int Pos() const;

  // Lets the dialog (and the rest of the program) handle its pending
  // events; false when the dialog has been closed or cancelled.
  bool PumpMessages();
  bool IsCanceled() const { return canceled_; }
  // What the "Cancel" button does.
  void Cancel();
  // Escape and the window's close button cancel too; the dialog stays up
  // until its owner ends the operation.
  void reject() override;

 private:
  void ReleaseOwner();

  QPointer<QWidget> owner_;
  bool ownerDisabled_ = false;
  bool* cancelFlag_ = nullptr;
  bool canceled_ = false;
  QLabel* message_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
