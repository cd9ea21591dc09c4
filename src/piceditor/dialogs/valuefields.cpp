/*
 * Keeps a bound int or colour member in step with the controls that edit it, and saves the owning
 * dialog after an edit. Create stores the dialog and member pointers, which the other field
 * methods then work through. A number typed in the edit travels from focus loss through the leave
 * callback to parsing, clamping, the slider and the dialog's save; a colour arrives through the
 * dialog's commands, from the swatch or the eyedropper. The colour chooser is shared by all colour
 * fields.
 */
#include "piceditor/dialogs/valuefields.h"

#include <QColor>
#include <QColorDialog>
#include <QFocusEvent>
#include <algorithm>
#include <climits>

#include "piceditor/app/editorsettings.h"

namespace dantrel {

namespace {

// Empty until SetChooser installs one; Choose then falls back to QColorDialog.
ColorField::Chooser valueFieldsChooser;

// Red sits in the low byte: 0x000080FF gives red 255, green 128, blue 0.
QColor ValueFieldsToQColor(uint32_t colorRef) {
  return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

uint32_t ValueFieldsToColorRef(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
         static_cast<uint32_t>(color.blue()) << 16;
}

}  // namespace

// ---- DialogEdit ----------------------------------------------------------------------

DialogEdit::DialogEdit(QWidget* parent) : QLineEdit(parent) {}

// The check lets an edit without a handler be left, since calling an empty std::function throws.
void DialogEdit::CommitEntry() {
  if (onLeave_) onLeave_();
}

void DialogEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  CommitEntry();
}

// ---- ParseLeadingInt -----------------------------------------------------------------

int ParseLeadingInt(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  // For "  -12px" the blanks and sign are passed, the value goes 1, 12, the loop stops at p and
  // the result is -12. The cap sits one above INT_MAX so that -2147483648 can still be reached;
  // the final clamp brings a positive 2147483648 down to 2147483647.
  long long value = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Past the int range there is nothing more to learn.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ---- ValueField ----------------------------------------------------------------------

ValueField::ValueField() : slider_(&ControlSkin()) {}

// Members are destroyed in reverse order, so slider_ is gone before edit_; a late leave callback
// would reach a dead slider.
ValueField::~ValueField() {
  // The edit may still lose the focus while it goes; nothing is left to
  // take its entry.
  edit_.SetOnLeave({});
}

bool ValueField::Create(GlassDialog* dialog, int* member, const QRect& editRect, int editId,
                        QWidget* placeholder, int sliderId, int minimum, int maximum) {
  if (dialog == nullptr || member == nullptr) return false;
  dialog_ = dialog;
  member_ = member;
  minimum_ = minimum;
  // std::clamp needs its low bound not above its high one, so a range given as 10..5 becomes
  // 10..10.
  maximum_ = std::max(minimum, maximum);
  edit_.setParent(dialog);
  edit_.setGeometry(editRect);
  edit_.SetId(editId);
  edit_.SetOnLeave([this] { OnEditLeft(); });
  // setParent hides a widget, so it has to be shown again.
  edit_.show();
  if (placeholder == nullptr || !dialog->isAncestorOf(placeholder)) return false;
  return slider_.CreateFromPlaceholder(placeholder, sliderId, minimum_, maximum_);
}

void ValueField::Exchange(bool save) {
  if (member_ == nullptr) return;
  slider_.DDX(save, member_);
}

void ValueField::ShowValue() {
  if (member_ == nullptr) return;
  edit_.setText(QString::number(*member_));
}

// With a range of 0..100, "250" becomes 100 in the member, the edit and the slider.
void ValueField::OnEditLeft() {
  if (member_ == nullptr || dialog_ == nullptr) return;
  const int value = std::clamp(ParseLeadingInt(edit_.text()), minimum_, maximum_);
  *member_ = value;
  edit_.setText(QString::number(value));
  // The slider must move before the save, because Exchange(true) reads the member back from it.
  slider_.SetValue(value);
  dialog_->UpdateData(true);
}

// ---- ColorField ----------------------------------------------------------------------

ColorField::Chooser ColorField::SetChooser(Chooser chooser) {
  Chooser previous = std::move(valueFieldsChooser);
  valueFieldsChooser = std::move(chooser);
  return previous;
}

bool ColorField::Choose(QWidget* parent, uint32_t* color, std::array<uint32_t, 16>* custom) {
  if (valueFieldsChooser) return valueFieldsChooser(parent, color, custom);
  // Qt's custom colours are shared by the whole process, so they are loaded before the dialog is
  // built and read back once it closes. The count is held to the array's 16 entries.
  const int count = std::min<int>(QColorDialog::customCount(), 16);
  for (int i = 0; i < count; ++i)
    QColorDialog::setCustomColor(i, ValueFieldsToQColor((*custom)[i]));
  QColorDialog dialog(ValueFieldsToQColor(*color), parent);
  const bool ok = dialog.exec() == QDialog::Accepted;
  for (int i = 0; i < count; ++i)
    (*custom)[i] = ValueFieldsToColorRef(QColorDialog::customColor(i));
  if (ok) *color = ValueFieldsToColorRef(dialog.selectedColor());
  return ok;
}

ColorField::ColorField() = default;

ColorField::~ColorField() = default;

bool ColorField::Create(GlassDialog* dialog, uint32_t* member, EditorSettings* settings,
                        QWidget* placeholder, int swatchId) {
  if (dialog == nullptr || member == nullptr) return false;
  dialog_ = dialog;
  member_ = member;
  settings_ = settings;
  if (placeholder == nullptr || !dialog->isAncestorOf(placeholder)) return false;
  return swatch_.CreateOverPlaceholder(dialog, placeholder, swatchId, *member);
}

namespace {
// The eyedropper's picture in the main window's small icon strip.
constexpr int kColorFieldEyedropperIcon = 0;
}  // namespace

void ColorField::CreateEyedropper(const QRect& rect, int pickId) {
  if (dialog_ == nullptr) return;
  picker_ = std::make_unique<PickColor>(&ControlSkin(), dialog_);
  picker_->SetId(pickId);
  picker_->SetIconIndex(kColorFieldEyedropperIcon);
  picker_->setGeometry(rect);
  picker_->SetChecked(false);
  picker_->EndPicking();
  picker_->show();
}

// The null check here also covers both handlers below, which dereference the member unchecked.
bool ColorField::OnCommand(int id) {
  if (member_ == nullptr) return false;
  if (id == swatch_.Id()) {
    OnSwatchClicked();
    return true;
  }
  if (picker_ && id == picker_->Id()) {
    OnColorPicked();
    return true;
  }
  return false;
}

void ColorField::ShowValue() {
  if (member_ != nullptr) swatch_.SetColor(*member_);
}

void ColorField::OnSwatchClicked() {
  // The chooser works on copies, so cancelling leaves the member and the stored custom colours as
  // they were.
  uint32_t color = *member_;
  std::array<uint32_t, 16> custom{};
  if (settings_ != nullptr) custom = settings_->customColors;
  if (Choose(dialog_, &color, &custom)) {
    *member_ = color;
    swatch_.SetColor(color);
    if (settings_ != nullptr) settings_->SetCustomColors(custom);
  }
  // Runs after a cancel too.
  dialog_->UpdateData(true);
}

void ColorField::OnColorPicked() {
  *member_ = picker_->Color();
  swatch_.SetColor(*member_);
  dialog_->UpdateData(true);
}

}  // namespace dantrel
