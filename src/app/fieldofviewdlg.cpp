/*
 * Keeps a whole-degree field of view in step between a slider, a number field and the design's
 * setting. Slider moves, typed values and Reset all pass through Exchange, which calls Apply when
 * the value differs from the last one applied. Apply computes the camera from the opening eye each
 * time, so repeated changes do not add up errors.
 */
#include "app/fieldofviewdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "app/smoothnessdlg.h"
#include "app/view.h"
#include "geometry/angles.h"
#include "platform/cformat.h"
#include "ui/slider.h"

FovDlg::FovDlg(View* view, QWidget* parent) : BaseDialog(parent, kHelpTopic), view_(view) {
  setObjectName(QStringLiteral("FovDlg"));
  setWindowTitle(QStringLiteral("Field of View"));
  // A value that is not a number (a damaged design) reads as the default.
  if (const Settings* settings = GetSettings(); settings && std::isfinite(settings->perspFov)) {
    // The limits come before the cast because converting a float too large for an int is
    // undefined. The fraction is dropped: 62.7 becomes 62.
    fov_ = static_cast<int>(std::clamp(settings->perspFov, -1000.0f, 1000.0f));
  }
  openingFov_ = appliedFov_ = fov_;
  if (view_) openingEye_ = view_->GetSlot(view_->GetActiveSlot()).eye;

  slider_ = CreateDialogSlider(this, kSliderId, kMinimum, kMaximum, fov_);
  slider_->SetValueSink([this](int, float, bool) { Exchange(true); });
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("Fov"));
  connect(edit_, &QLineEdit::editingFinished, this, [this] { ValidateFields(); });
  reset_ = new QPushButton(QStringLiteral("Reset"), this);
  reset_->setAutoDefault(false);
  connect(reset_, &QPushButton::clicked, this, [this] { Reset(); });

  QBoxLayout* row = LayOutValueDialog(
      this,
      QStringLiteral("The Field of View determines how many degrees the camera sees in the "
                     "Perspective and Livewalk Walkthrough views. The default is 60 degrees, but "
                     "you can change it if desired."),
      QStringLiteral("Field of view:"), slider_, edit_, MakeButtons(true));
  row->addWidget(reset_);
  SetItem(kSliderId, slider_);
  SetItem(kEditId, edit_);
  SetItem(kResetId, reset_);
  Exchange(false);
}

FovDlg::~FovDlg() = default;

// Both branches meet at 1 for no change. Widening by 30 degrees gives 1 / (tan 15 + 1), about
// 0.79; narrowing by 30 gives tan 30 + 1, about 1.58.
float FovDlg::DistanceFactor(float delta) {
  if (delta > 0.0f) return 1.0f / (std::tan(delta * 0.5f * kDegreesToRadians) + 1.0f);
  return std::tan(-delta * kDegreesToRadians) + 1.0f;
}

void FovDlg::Exchange(bool save) {
  if (save) {
    slider_->DDX(true, fov_);
  } else {
    slider_->SetValue(static_cast<float>(fov_));
  }
  edit_->setText(platform::CFormat("%d", fov_));
  // Skips the camera work when the value is already applied, as when the constructor first fills
  // the controls.
  if (fov_ != appliedFov_) Apply();
}

void FovDlg::Apply() {
  if (Settings* settings = GetSettings()) settings->perspFov = static_cast<float>(fov_);
  appliedFov_ = fov_;
  if (!view_ || view_->GetActiveSlot() != View::kSlotPerspective) {
    // The plan and top-down views draw without a field of view.
    return;
  }
  const float k = DistanceFactor(static_cast<float>(fov_ - openingFov_));
  const Point3 target = view_->GetSlot(View::kSlotPerspective).target;
  const Point3 v = target - openingEye_;
  // v runs from the opening eye to the current target, so a factor of 1 lands exactly on the
  // opening eye.
  view_->SetCameraEye(target - v * k, true);
  view_->SetRedraw();
  view_->update();
}

void FovDlg::Reset() {
  fov_ = kDefault;
  Exchange(false);
}

void FovDlg::ValidateFields() {
  fov_ = ClampTypedInteger(edit_->text(), kMinimum, kMaximum);
  Exchange(false);
}

void FovDlg::reject() {
  // Apply is called directly, without refreshing controls that are about to close.
  fov_ = openingFov_;
  Apply();
  BaseDialog::reject();
}
