#include "app/progressdlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "ui/bitmap.h"
#include "ui/skinpainter.h"
#include "util/timer.h"

// ---- Progress.

Progress::Progress(QWidget* parent)
    : QWidget(parent), fill_(std::make_unique<Bitmap>(kFillPicture, QString(), 0)) {
  setObjectName(QStringLiteral("Progress"));
  setMinimumHeight(15);
  setAttribute(Qt::WA_OpaquePaintEvent);
  deferred_ = new QTimer(this);
  deferred_->setSingleShot(true);
  connect(deferred_, &QTimer::timeout, this, [this] { update(); });
}

Progress::~Progress() = default;

uint32_t Progress::Now() const { return clock_ ? clock_() : GetTimeMs(); }

void Progress::SetRange(int low, int high) {
  low_ = low;
  high_ = std::max(low, high);
  update();
}

bool Progress::RepaintDue(uint32_t now, uint32_t lastPaint) {
  return now - lastPaint >= kRepaintPeriodMs;
}

void Progress::SetPos(int position) {
  if (position == pos_) return;
  pos_ = position;
  const uint32_t now = Now();
  if (!painted_ || RepaintDue(now, lastPaint_)) {
    deferred_->stop();
    update();
  } else if (!deferred_->isActive()) {
    // The last position of a quick run still reaches the screen.
    deferred_->start(int(kRepaintPeriodMs - (now - lastPaint_)));
  }
}

QRect Progress::FillRect(const QRect& client, int fillWidth, int low, int high, int pos) {
  const QRect inner = client.adjusted(kInset, kInset, -kInset, -kInset);
  if (inner.isEmpty()) return QRect();
  double fraction = 0.0;
  if (high > low) {
    fraction = std::clamp((double(pos) - low) / (double(high) - low), 0.0, 1.0);
  }
  const int width = std::min<long long>(
      inner.width(), std::max(0, fillWidth) + static_cast<long long>(inner.width() * fraction));
  return QRect(inner.left(), inner.top(), width, inner.height());
}

void Progress::paintEvent(QPaintEvent*) {
  lastPaint_ = Now();
  paintedPos_ = pos_;
  painted_ = true;
  QPainter p(this);
  if (SkinPainter* skin = GetSkinPainter()) {
    skin->CreateDibSection(p, rect(), SkinPainter::kPanelInset);
  } else {
    p.fillRect(rect(), QColor(220, 222, 229));
  }
  const QRect fill = FillRect(rect(), fill_->Width(), low_, high_, pos_);
  if (fill.isEmpty()) return;
  if (!fill_->IsEmpty()) {
    fill_->StretchDraw(p, fill);
  } else {
    p.fillRect(fill, QColor(58, 140, 52));
  }
}

// ---- ProgressDlg.

// The dialog is a window of its own, not a child of the owner: disabling
// the owner would otherwise disable the dialog and its "Cancel" button with
// it. It stays above the owner through its transient parent.
ProgressDlg::ProgressDlg(QWidget* owner) : BaseDialog(nullptr, 0), owner_(owner) {
  setObjectName(QStringLiteral("ProgressDlg"));
  setModal(false);
  message_ = new QLabel(QStringLiteral("Processing..."), this);
  message_->setMinimumWidth(280);
  bar_ = new Progress(this);
  bar_->SetRange(0, 100);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
}

ProgressDlg::~ProgressDlg() { ReleaseOwner(); }

void ProgressDlg::Show(const QString& title, bool* cancelFlag) {
  // A flag left set by an earlier run must not stop this one at once.
  cancelFlag_ = cancelFlag;
  canceled_ = false;
  if (cancelFlag_) *cancelFlag_ = false;
  cancel_->setVisible(cancelFlag_ != nullptr);
  setWindowTitle(title);
  if (!owner_) {
    QWidget* active = QApplication::activeWindow();
    if (active != this) owner_ = active;
  }
  if (owner_) {
    QWidget* window = owner_->window();
    winId();  // makes the window handle
    if (windowHandle() && window->windowHandle()) {
      windowHandle()->setTransientParent(window->windowHandle());
    }
    // Only a window that was enabled is enabled again afterwards.
    if (!ownerDisabled_ && owner_->isEnabled()) {
      owner_->setEnabled(false);
      ownerDisabled_ = true;
    }
  }
  show();
  raise();
}

void ProgressDlg::SetRange(int maximum) { bar_->SetRange(0, maximum > 0 ? maximum : 0); }

void ProgressDlg::SetPos(int position) { bar_->SetPos(position); }

void ProgressDlg::SetMessage(const QString& text) { message_->setText(text); }

QString ProgressDlg::Message() const { return message_->text(); }

int ProgressDlg::Range() const { return bar_->GetHigh(); }

int ProgressDlg::Pos() const { return bar_->GetPos(); }

bool ProgressDlg::PumpMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !canceled_ && isVisible();
}

void ProgressDlg::Cancel() {
  // An operation without a flag cannot be cancelled.
  if (cancelFlag_ == nullptr) return;
  canceled_ = true;
  *cancelFlag_ = true;
}

void ProgressDlg::reject() {
  // The dialog stays up until its owner ends the operation.
  Cancel();
}

void ProgressDlg::ReleaseOwner() {
  if (ownerDisabled_ && owner_) owner_->setEnabled(true);
  ownerDisabled_ = false;
}
