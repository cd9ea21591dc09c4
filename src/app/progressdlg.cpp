#include "app/progressdlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

// The dialog is a window of its own, not a child of the owner: disabling
// the owner would otherwise disable the dialog and its "Cancel" button with
// it. It stays above the owner through its transient parent.
ProgressDlg::ProgressDlg(QWidget* owner) : QDialog(nullptr), owner_(owner) {
  setObjectName(QStringLiteral("ProgressDlg"));
  setModal(false);
  message_ = new QLabel(this);
  message_->setMinimumWidth(280);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
}

ProgressDlg::~ProgressDlg() { ReleaseOwner(); }

void ProgressDlg::Show(const QString& title, bool* cancelFlag) {
  cancelFlag_ = cancelFlag;
  setWindowTitle(title);
  if (owner_) {
    QWidget* window = owner_->window();
    winId();  // makes the window handle
    if (windowHandle() && window->windowHandle()) {
      windowHandle()->setTransientParent(window->windowHandle());
    }
    if (!ownerDisabled_ && owner_->isEnabled()) {
      owner_->setEnabled(false);
      ownerDisabled_ = true;
    }
  }
  show();
  raise();
}

void ProgressDlg::SetRange(int maximum) { bar_->setRange(0, maximum > 0 ? maximum : 0); }

void ProgressDlg::SetPos(int position) { bar_->setValue(position); }

void ProgressDlg::SetMessage(const QString& text) { message_->setText(text); }

QString ProgressDlg::Message() const { return message_->text(); }

int ProgressDlg::Range() const { return bar_->maximum(); }

int ProgressDlg::Pos() const { return bar_->value(); }

bool ProgressDlg::PumpMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !canceled_ && isVisible();
}

void ProgressDlg::Cancel() {
  canceled_ = true;
  if (cancelFlag_ != nullptr) *cancelFlag_ = true;
}

void ProgressDlg::reject() {
  // The dialog stays up until its owner ends the operation.
  Cancel();
}

void ProgressDlg::ReleaseOwner() {
  if (ownerDisabled_ && owner_) owner_->setEnabled(true);
  ownerDisabled_ = false;
}
