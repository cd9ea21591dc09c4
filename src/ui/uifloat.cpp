#include "ui/uifloat.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/cformat.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/uimetrics.h"
#include "util/units.h"

namespace {

// A value text as a number: what the text starts with, 0 when it does not
// start with a number. A "nan" reads as no number either, so that it can't
// slip past the bounds.
float ReadNumber(const QString& text) {
  const double value = platform::ParseCDouble(text);
  return std::isnan(value) ? 0.0f : static_cast<float>(value);
}

QString NumberText(float value) { return platform::CFormat("%f", static_cast<double>(value)); }

}  // namespace

// ---- UIFloat.

UIFloat::UIFloat(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                 float minimum, float maximum, float sliderMinimum, float sliderMaximum,
                 int decimals, const QString& label, int kind, bool showNumberBox)
    : QWidget(parent ? parent->GetWnd() : nullptr),
      UIControl(parent, id),
      minimum_(minimum),
      maximum_(maximum),
      decimals_(decimals),
      showNumberBox_(showNumberBox) {
  const UiMetrics& m = GetUiMetrics();
  setGeometry(rect.left, rect.top, rect.Width(), kRowHeight);
  // The skin background behind the label and between the parts.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, GetSkinPainter()->Colour(SkinColour::kBackground));
  setPalette(palette);
  setAutoFillBackground(true);
  show();

  const int labelWidth = m.DialogX(60);
  label_ = CreateUILabel(this, QRect(0, m.DialogY(1), labelWidth, kRowHeight - m.DialogY(1)),
                         label);

  // The slider takes what the label and the box leave, but never less than
  // 30 pixels.
  const int rowWidth = rect.Width();
  const int boxSpace = showNumberBox_ ? m.DialogX(1 + 28) : 0;
  const int sliderRight = labelWidth + std::max(rowWidth - labelWidth - boxSpace, 30);
  const UIRect sliderRect{labelWidth, 0, sliderRight, kRowHeight};

  UIRect boxRect{0, 0, 1, 1};
  if (showNumberBox_) {
    boxRect = UIRect{sliderRight + m.DialogX(3), m.DialogY(1), rowWidth - m.DialogX(1),
                     m.DialogY(1) + m.DialogY(8)};
  }
  edit_ = new UIFloatEdit(this, kEditId, boxRect, value, minimum, maximum, decimals, kind);
  if (!showNumberBox_) edit_->SetVisible(false, true);
  slider_ = new UISlider(this, kSliderId, sliderRect, edit_, sliderMinimum, sliderMaximum);
}

UIFloat::~UIFloat() {
  // The parts go before the row's widget base tears down its children, so
  // that no report of theirs reaches a half-destroyed row.
  delete slider_;
  slider_ = nullptr;
  delete edit_;
  edit_ = nullptr;
}

void UIFloat::SetValueText(const QString& text, bool final, bool notify) {
  if (edit_) edit_->SetValueText(text, final, false);
  if (slider_) slider_->SetValueText(text, final, false);
  UIControl::SetValueText(text, final, notify);
}

void UIFloat::OnControl(int32_t id, const QString& text, bool final) {
  if (id != kEditId) return;
  // The box reports once while the row is still being built, before the
  // slider exists; the slider then takes its first place from the box.
  if (slider_) slider_->SetValueText(text, final, false);
  UIControl::SetValueText(text, final, true);
}

void UIFloat::Enable(bool on) {
  setEnabled(on);
  if (label_) label_->setEnabled(on);
  if (edit_) edit_->Enable(on);
  if (slider_) slider_->Enable(on);
}

bool UIFloat::IsEnabled() { return isEnabled(); }

// ---- UIFloatEdit.

UIFloatEdit::UIFloatEdit(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                         float minimum, float maximum, int decimals, int kind)
    : UIControl(parent, id), kind_(kind), minimum_(minimum), maximum_(maximum),
      decimals_(decimals) {
  const UiMetrics& m = GetUiMetrics();
  Create(parent ? parent->GetWnd() : nullptr,
         QRect(rect.left, rect.top, rect.Width(), m.DialogY(8)), id, QString());
  SetValueText(value, true, true);
  if (parent) parent->RegisterFocus(this);
}

UIFloatEdit::~UIFloatEdit() = default;

float UIFloatEdit::Clamp(float value) const {
  if (value <= minimum_) value = minimum_;
  if (value >= maximum_) value = maximum_;
  return value;
}

void UIFloatEdit::SetValueText(const QString& text, bool final, bool notify) {
  if (text.isEmpty()) {
    shownText_.clear();
    setText(QString());
    repaint();
    return;
  }
  value_ = Clamp(ReadNumber(text));
  shownText_ = FormatValue(static_cast<ValueKind>(kind_), value_, decimals_);
  setText(shownText_);
  // The whole text selected, the caret at its end and so in view. A box
  // without the focus shows no selection (a line edit draws it whether
  // focused or not): the text is selected when the box takes the focus.
  if (hasFocus())
    selectAll();
  else
    deselect();
  repaint();

  if (GetParent() && notify) {
    const QString report = GetValueText();
    if (!report.isEmpty()) GetParent()->OnControl(GetId(), report, final);
  }
}

void UIFloatEdit::GetValueText(QString& out) {
  out = shownText_.isEmpty() ? QString() : NumberText(value_);
}

void UIFloatEdit::SetFocus() {
  setFocus(Qt::OtherFocusReason);
  selectAll();
}

void UIFloatEdit::Enable(bool on) { setEnabled(on); }

bool UIFloatEdit::IsEnabled() { return isEnabled(); }

QString UIFloatEdit::GetWindowText() const { return text(); }

void UIFloatEdit::SetWindowText(const QString& text) { setText(text); }

bool UIFloatEdit::CommitTypedText() {
  const QString typed = text();
  if (typed.compare(shownText_, Qt::CaseInsensitive) == 0) return true;
  float value = 0.0f;
  if (!TryParseValue(static_cast<ValueKind>(kind_), typed, value)) {
    Refuse(typed);
    return false;
  }
  refusal_.clear();
  SetValueText(NumberText(Clamp(value)), true, true);
  return true;
}

void UIFloatEdit::Refuse(const QString& typed) {
  const QString shown = typed.trimmed();
  if (shown.isEmpty()) {
    refusal_ = shownText_.isEmpty()
                   ? QStringLiteral("Please type a value.")
                   : QStringLiteral("Please type a value. %1 is kept.").arg(shownText_);
  } else {
    const QString what = shown.size() > 40 ? shown.left(40) + QStringLiteral("...") : shown;
    refusal_ = shownText_.isEmpty()
                   ? QStringLiteral("\"%1\" is not a value.").arg(what)
                   : QStringLiteral("\"%1\" is not a value. %2 is kept.").arg(what, shownText_);
  }
  setText(shownText_);
  if (hasFocus()) selectAll();
  repaint();
  QToolTip::showText(mapToGlobal(QPoint(0, height())), refusal_, this, QRect(), 4000);
}

bool UIFloatEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Enter and Tab belong to the box, not to a window's shortcuts.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      event->accept();
      // The report may lead the panel to rebuild and delete this box.
      QPointer<UIFloatEdit> alive(this);
      const bool taken = CommitTypedText();
      if (alive && taken) FocusNext(this);
      return true;
    }
  }
  return Edit::event(event);
}

void UIFloatEdit::focusOutEvent(QFocusEvent* event) {
  Edit::focusOutEvent(event);
  // The box's own context menu takes the focus only for a moment.
  if (event->reason() == Qt::PopupFocusReason) return;
  CommitTypedText();
}

void UIFloatEdit::mousePressEvent(QMouseEvent* event) {
  const bool hadFocus = hasFocus();
  Edit::mousePressEvent(event);
  if (!hadFocus && event->button() == Qt::LeftButton) selectAll();
}

// ---- UISlider.

UISlider::UISlider(UIControl* parent, int32_t id, const UIRect& rect, UIFloatEdit* buddy,
                   float sliderMinimum, float sliderMaximum)
    : UIControl(parent, id), buddy_(buddy) {
  scale_ = (sliderMaximum - sliderMinimum) / 100.0f;
  offset_ = sliderMinimum;
  if (!(std::fabs(scale_) >= kMinimumScale)) scale_ = 1.0f;  // also a scale that is not a number

  Create(parent ? parent->GetWnd() : nullptr, rect.ToQRect(), id, false);
  SetRange(0.0f, 100.0f);
  // About one unit of value per arrow step.
  SetStep(1.0f / scale_ + 0.01f);
  SetValueText(buddy_ ? buddy_->GetValueText() : QString(), true, false);
}

void UISlider::SetValueText(const QString& text, bool, bool) {
  SetValue(text.isEmpty() ? 0.0f : (ReadNumber(text) - offset_) / scale_);
}

void UISlider::Enable(bool on) { setEnabled(on); }

bool UISlider::IsEnabled() { return isEnabled(); }

void UISlider::OnValueChanged(float value, bool tracking) { OnSliderChange(value, tracking); }

void UISlider::OnSliderChange(float position, bool intermediate) {
  if (!buddy_) return;
  const float value = scale_ * position + offset_;
  const QString text = FormatValue(ValueKind::Number, value, buddy_->GetDecimals());
  if (intermediate && std::fabs(ReadNumber(buddy_->GetValueText()) - value) < kMinimumChange) {
    return;
  }
  // The report may lead the panel to rebuild and delete the row.
  QPointer<UIFloatEdit> buddy(buddy_);
  buddy_->SetValueText(text, !intermediate, true);
  if (buddy && !buddy->IsHidden()) buddy->SetFocus();
}
