/*
 * Lets the user pick a whole number with a slider or a text field, with smoothness_ as the one
 * value behind both. The constructor seeds it from the profile; after that a slider move goes
 * through OnSliderMoved to the field, and a finished edit goes through ValidateFields to the
 * slider. The profile is written only in accept. The free helpers build and check such value
 * dialogs and keep no state.
 */
#include "app/smoothnessdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <numbers>

#include "platform/cformat.h"
#include "platform/profile.h"
#include "ui/slider.h"

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kKey = QStringLiteral("PolySmoothness");

}  // namespace

// Both bounds are tested in long long, before the cast, so the cast only sees values strictly
// between them. With 0 to 100, "250" gives 100 and an empty text gives 0.
int ClampTypedInteger(const QString& text, int minimum, int maximum) {
  const long long value = platform::ParseCInteger(QStringView(text).trimmed());
  if (value <= minimum) return minimum;
  if (value >= maximum) return maximum;
  return static_cast<int>(value);
}

Slider* CreateDialogSlider(QWidget* parent, int id, int minimum, int maximum, int value) {
  auto* slider = new Slider;
  slider->Create(parent, QRect(0, 0, 160, 24), id, true);
  slider->setMinimumSize(160, 24);
  // The range is set before the value so that the value is judged by this range.
  slider->SetRange(static_cast<float>(minimum), static_cast<float>(maximum));
  slider->SetValue(static_cast<float>(value));
  return slider;
}

QBoxLayout* LayOutValueDialog(QDialog* dialog, const QString& text, const QString& label,
                              Slider* slider, QLineEdit* edit, QWidget* buttons) {
  auto* explanation = new QLabel(text, dialog);
  explanation->setWordWrap(true);
  edit->setMaximumWidth(60);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(label, dialog));
  row->addWidget(slider, 1);
  row->addWidget(edit);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(explanation);
  layout->addLayout(row);
  layout->addWidget(buttons);
  // The row already belongs to the dialog's layout, so the caller may add to it but must not
  // delete it.
  return row;
}

SmoothnessDlg::SmoothnessDlg(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("SmoothnessDlg"));
  setWindowTitle(QStringLiteral("Set Smoothness"));
  // The profile is edited by hand at times: a stored value outside the
  // range is brought into it.
  smoothness_ = std::clamp(platform::GetProfile().GetProfileInt(kSection, kKey, kDefault),
                           kMinimum, kMaximum);

  slider_ = CreateDialogSlider(this, kSliderId, kMinimum, kMaximum, smoothness_);
  slider_->SetValueSink([this](int, float, bool) { OnSliderMoved(); });
  edit_ = new QLineEdit(platform::CFormat("%d", smoothness_), this);
  edit_->setObjectName(QStringLiteral("Smoothness"));
  // Runs on Enter or when the field loses focus, not per keystroke, so a half-typed number is left
  // alone.
  connect(edit_, &QLineEdit::editingFinished, this, [this] { ValidateFields(); });

  LayOutValueDialog(
      this,
      QStringLiteral("Set the desired smoothness. Use a larger amount for a smoother surface, or a "
                     "smaller amount for a sharper result. 30 works well for many shapes."),
      QStringLiteral("Smoothness:"), slider_, edit_, MakeButtons(true));
  SetItem(kSliderId, slider_);
  SetItem(kEditId, edit_);
}

SmoothnessDlg::~SmoothnessDlg() = default;

float SmoothnessDlg::SmoothingAngle(int smoothness) {
  // Dividing by a float keeps the fraction that integer division would drop: 30 gives 0.3 x pi,
  // about 0.942 radians or 54 degrees.
  return static_cast<float>(smoothness) / 100.0f * std::numbers::pi_v<float>;
}

void SmoothnessDlg::OnSliderMoved() {
  slider_->DDX(true, smoothness_);
  // setText does not emit editingFinished, so this does not lead back into ValidateFields.
  edit_->setText(platform::CFormat("%d", smoothness_));
}

void SmoothnessDlg::ValidateFields() {
  smoothness_ = ClampTypedInteger(edit_->text(), kMinimum, kMaximum);
  edit_->setText(platform::CFormat("%d", smoothness_));
  slider_->SetValue(static_cast<float>(smoothness_));
}

void SmoothnessDlg::accept() {
  BaseDialog::accept();
  // Written after the base call, so that a correction made there through ValidateFields is what
  // gets stored.
  platform::GetProfile().WriteProfileInt(kSection, kKey, smoothness_);
}
