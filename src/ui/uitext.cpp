/*
 * Builds the property-panel rows that show or edit text: a divider, a read-only value, a labelled
 * single-line edit, a text edited in a dialog, and a pair of plant names. Values come in through
 * SetValueText, where notify separates a change to be reported from a value that is only to be
 * shown. A typed edit goes from UIStringEdit::Commit through UIString::OnControl to the base
 * UIControl::SetValueText. The two dialog rows call their own SetValueText after OK, provided the
 * row still exists by then.
 */
#include "ui/uitext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <algorithm>

#include "ui/button.h"
#include "ui/fillbar.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/plantsearchdlgs.h"
#include "ui/textdlg.h"
#include "ui/uimetrics.h"

namespace {

const QChar kLineFeed = QLatin1Char('\n');

// A null parent gives a null widget, which Qt takes as a widget without a parent.
QWidget* ParentWidgetOf(UIControl* parent) { return parent ? parent->GetWnd() : nullptr; }

// Texts arriving from the user compare without regard to case.
bool SameText(const QString& a, const QString& b) {
  // Typing "Oak" over "oak" compares as 0, so a change of case alone is not reported by Commit or
  // OnEditNames.
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The width of the label column of a row.
int LabelWidth() { return GetUiMetrics().DialogX(60); }

}  // namespace

// ---------------------------------------------------------------------------
// UIDivider

UIDivider::UIDivider(UIControl* parent, int32_t id, const UIRect& rect)
    : QWidget(ParentWidgetOf(parent)), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  setGeometry(rect.left, rect.top, rect.Width() + metrics.DialogX(4) + 1, metrics.DialogY(3));
}

UIDivider::~UIDivider() = default;

void UIDivider::GetLayoutOffset(int& dx, int& dy) {
  // With three dialog units at 5 pixels, dx is 1 - 5 = -4, a shift to the left. The constructor's
  // extra width of four units and a pixel belongs with this shift, so change the two together.
  dx = 1 - GetUiMetrics().DialogX(3);
  dy = 0;
}

void UIDivider::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  {
    // The inner scope ends this painter before the finished buffer is drawn on the widget.
    // Painting into the buffer first keeps the bare background from showing without its line.
    QPainter painter(&buffer);
    const SkinPainter* skin = GetSkinPainter();
    skin->FillBackground(painter, buffer.rect());
    painter.setPen(skin->Colour(SkinColour::kDividerLine));
    const int y = height() / 2;
    painter.drawLine(0, y, width() - 1, y);
  }
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), buffer);
}

// ---------------------------------------------------------------------------
// UIStatic

UIStatic::UIStatic(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                   const QString& label, uint32_t formatFlags)
    : QWidget(ParentWidgetOf(parent)), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  const int height = metrics.DialogY(8);
  setGeometry(rect.left, rect.top, rect.Width(), height);
  // The label doubles as a switch: when it equals kItalicLabel it is not shown, no label control
  // is made and the value takes the full width in italics.
  italic_ = label == QLatin1String(kItalicLabel);
  int x = 0;
  if (!italic_ && !label.isEmpty()) {
    label_ = CreateUILabel(this, QRect(0, 0, LabelWidth(), height), label);
    x = LabelWidth();
  }
  value_ = new Static(false, true);
  // The width is held at 0 or more for rows narrower than the label column: a row of 50 pixels
  // with a label of 90 gives 0, not -40.
  value_->Create(this, QRect(x, 0, std::max(0, width() - x), height), 0, value);
  value_->SetStyle(formatFlags | Static::kStyleSunken);
  if (italic_) {
    // The 8-point dialog font in italics.
    QFont font = metrics.font;
    font.setPointSize(8);
    font.setItalic(true);
    value_->setFont(font);
  }
  SetWindowText(value);
}

UIStatic::~UIStatic() = default;

// Both flags are ignored, since the user cannot change this row and it has nothing to report.
void UIStatic::SetValueText(const QString& text, bool, bool) {
  value_->SetText(text);
  SetWindowText(text);
}

// In Qt a child disabled explicitly stays disabled when its parent is enabled again, so each part
// switched off here must also be switched on here. The label is missing for italic or unlabelled
// rows.
void UIStatic::Enable(bool on) {
  setEnabled(on);
  if (label_) label_->setEnabled(on);
  value_->setEnabled(on);
}

// ---------------------------------------------------------------------------
// UIStringEdit

UIStringEdit::UIStringEdit(UIControl* parent, int32_t id, const UIRect& rect,
                           const QString& value)
    : UIControl(parent, id) {
  Create(ParentWidgetOf(parent), rect.ToQRect(), id, value);
  // Not in the dialog's tab order: Tab is the box's own key (see event).
  setFocusPolicy(Qt::ClickFocus);
  // The box already has its text from Create. With notify set, this call leaves the box alone,
  // records the value in shown_ as the baseline for Commit and passes it to the base class.
  SetValueText(value, true, true);
}

UIStringEdit::~UIStringEdit() = default;

void UIStringEdit::SetValueText(const QString& text, bool final, bool notify) {
  shown_ = text;
  // A report carries the box's own text; a value from outside is shown.
  if (!notify && this->text() != text) setText(text);
  UIControl::SetValueText(text, final, notify);
}

// Reports the box's text only if it differs from shown_, the last value set or reported. Enter,
// Tab and loss of focus all end here, so one edit can commit twice; the second call finds no
// difference and returns.
void UIStringEdit::Commit(bool lineFeedForEmpty) {
  const QString current = text();
  if (SameText(current, shown_)) return;
  // A clearing already reported shows as the line feed it was sent as.
  if (current.isEmpty() && shown_ == QString(kLineFeed)) return;
  // Clearing "Oak" sends a line feed and stores it in shown_, while the box itself stays empty.
  // When focus then leaves, the empty box meets a shown_ of one line feed and the check above
  // stops a second report.
  if (current.isEmpty() && lineFeedForEmpty) {
    SetValueText(QString(kLineFeed), true, true);
  } else {
    SetValueText(current, true, true);
  }
}

bool UIStringEdit::event(QEvent* event) {
  // Tab is caught here because QWidget::event would use it to move the focus before a key handler
  // saw it. Enter commits and still goes on to Edit::event; Tab with Ctrl or Alt goes on without a
  // commit.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // A cleared box applies the empty text, as leaving it does.
        Commit(true);
        break;
      case Qt::Key_Tab:
        // The box takes Tab itself: it commits and keeps the focus.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
          Commit(true);
          event->accept();
          return true;
        }
        break;
      default:
        break;
    }
  }
  return Edit::event(event);
}

void UIStringEdit::focusOutEvent(QFocusEvent* event) {
  Edit::focusOutEvent(event);
  Commit(true);
}

// ---------------------------------------------------------------------------
// UIString

UIString::UIString(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                   const QString& label)
    : QWidget(ParentWidgetOf(parent)), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  setGeometry(rect.left, rect.top, rect.Width(), metrics.DialogY(8 + 2));
  label_ = CreateUILabel(this, QRect(0, metrics.DialogY(1), LabelWidth(), metrics.DialogY(8)),
                         label);
  UIRect box;
  box.left = LabelWidth();
  box.top = metrics.DialogY(1);
  // The box keeps at least 10 pixels even when the label column fills the row, and may then reach
  // past the row's right edge.
  box.right = box.left + std::max(width() - LabelWidth(), 10);
  box.bottom = box.top + metrics.DialogY(8);
  // The box's constructor already sends its value with notify set, before edit_ is assigned.
  // Whatever that call can reach in this row, OnControl included, must not use edit_.
  edit_ = new UIStringEdit(this, kEditId, box, value);
  SetWindowText(value);
}

UIString::~UIString() = default;

// Shows a value from outside; a call with notify set changes nothing, so callers must pass false
// to update the box.
void UIString::SetValueText(const QString& text, bool final, bool notify) {
  // The row's own reports take the default path from OnControl.
  if (notify) return;
  edit_->SetValueText(text, final, false);
  SetWindowText(text);
}

void UIString::OnControl(int32_t id, const QString& text, bool final) {
  if (id != kEditId) return;
  // The base version is named explicitly: a plain SetValueText call would reach the override
  // above, return at its notify check and lose the edit.
  UIControl::SetValueText(text, final, true);
}

void UIString::Enable(bool on) {
  setEnabled(on);
  if (label_) label_->setEnabled(on);
  edit_->setEnabled(on);
}

// ---------------------------------------------------------------------------
// UIText

UIText::UIText(UIControl* parent, int32_t id, const UIRect& rect, const QString& value)
    : QWidget(ParentWidgetOf(parent)), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  const int height = metrics.DialogY(12);
  setGeometry(rect.left, rect.top, rect.Width(), height);
  const int buttonWidth = metrics.DialogX(18);
  // For a row of 200 pixels, a gap of 5 and a button of 27, the display gets 168 and the button
  // starts at 173, ending at the right edge.
  const int displayWidth = std::max(width() - metrics.DialogX(3) - buttonWidth, 10);
  display_ = new Static(false, true);
  display_->Create(this, QRect(0, 0, displayWidth, height), 0, QString());
  display_->installEventFilter(this);
  button_ = new Button;
  button_->Create(this, QRect(metrics.DialogX(3) + displayWidth, 0, buttonWidth, height),
                  kButtonId, QStringLiteral("..."));
  button_->SetCommandSink([this](int command) {
    if (command == kButtonId) EditText();
  });
  SetValueText(value, true, false);
}

UIText::~UIText() = default;

// Cuts to kMaxShown characters first, then at the first line feed, so "Oak\nOld" shows as
// "Oak...". Dots mark only a line feed found within that length; a long single line is cut without
// them.
QString UIText::DisplayText(const QString& text) {
  QString shown = text.left(kMaxShown);
  const qsizetype lineFeed = shown.indexOf(kLineFeed);
  if (lineFeed >= 0) shown = shown.left(lineFeed) + QStringLiteral("...");
  return shown;
}

void UIText::SetValueText(const QString& text, bool final, bool notify) {
  const bool changed = text != text_;
  text_ = text;
  display_->SetText(DisplayText(text));
  SetWindowText(text);
  // The parent gets the full text, not the shortened display. text_ is set beforehand, so a parent
  // that reads the row during the call finds the new value.
  if (notify && GetParent()) GetParent()->OnControl(GetId(), text, final);
  if (changed) update();
}

void UIText::EditText() {
  if (!isEnabled()) return;
  TextDlg dialog(window(), text_);
  // The panel may rebuild its controls while the dialog runs.
  QPointer<UIText> self(this);
  // exec runs its own event loop, in which this row may be deleted. The pointer clears itself in
  // that case, so it must be tested before any member is used.
  if (dialog.exec() != QDialog::Accepted || !self) return;
  SetValueText(dialog.GetText(), true, true);
}

bool UIText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == display_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The row may be gone when EditText returns, so nothing after this call may touch a member.
    EditText();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void UIText::Enable(bool on) {
  setEnabled(on);
  display_->setEnabled(on);
  button_->setEnabled(on);
}

// ---------------------------------------------------------------------------
// UIPlantNames

UIPlantNames::UIPlantNames(UIControl* parent, int32_t id, const UIRect& rect,
                           const QString& value)
    : QWidget(ParentWidgetOf(parent)), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  const SkinPainter* skin = GetSkinPainter();
  setGeometry(rect.left, rect.top, rect.Width(), kHeight);
  frame_ = new Groupbox;
  frame_->Create(this, QRect(0, 0, width(), kHeight), 0, QString());

  const int buttonWidth = skin->GetSmallButtonWidth();
  const int buttonLeft = width() - metrics.DialogX(3) - buttonWidth;
  button_ = new Button(false, true);
  button_->Create(this, QRect(buttonLeft, 3, buttonWidth, skin->GetSmallButtonHeight()),
                  kEditButtonId, QStringLiteral("..."));
  button_->SetCommandSink([this](int command) {
    if (command == kEditButtonId) OnEditNames();
  });

  firstFont_ = QFont(QStringLiteral("Arial"));
  firstFont_.setPointSize(9);
  secondFont_ = firstFont_;
  secondFont_.setItalic(true);
  first_ = new Static;
  // The first line ends where the button begins; the second lies lower and runs to 3 pixels from
  // the right edge.
  first_->Create(this, QRect(6, 3, std::max(0, buttonLeft - 6), 15), 0, QString());
  first_->SetStyle(Static::kStyleEndEllipsis);
  first_->setFont(firstFont_);
  second_ = new Static;
  second_->Create(this, QRect(6, 21, std::max(0, width() - 3 - 6), 15), 0, QString());
  second_->SetStyle(Static::kStyleEndEllipsis);
  second_->setFont(secondFont_);
  SetValueText(value, true, false);
}

UIPlantNames::~UIPlantNames() = default;

// Only the first two lines are shown, but the whole text goes to the base class, so the defaults
// in lines three and four are kept for OnEditNames. QStringList::value gives an empty string for a
// missing line, so a short or empty text is accepted.
void UIPlantNames::SetValueText(const QString& text, bool final, bool notify) {
  const QStringList parts = text.split(kLineFeed);
  first_->SetText(parts.value(0));
  second_->SetText(parts.value(1));
  first_->update();
  second_->update();
  UIControl::SetValueText(text, final, notify);
}

void UIPlantNames::OnEditNames() {
  const QString old = GetValueText();
  const QStringList parts = old.split(kLineFeed);
  // Common and botanical name, then the two defaults.
  if (parts.size() != 4) return;
  PlantNamesDlg dialog(parts[0], parts[1], parts[2], parts[3], window());
  QPointer<UIPlantNames> self(this);
  if (dialog.exec() != QDialog::Accepted || !self) return;
  // The defaults are put back unchanged to keep the text at four parts, without which the next
  // click would do nothing. Changing the first name of "Oak\nQuercus\nOak\nQuercus" to "Red oak"
  // gives "Red oak\nQuercus\nOak\nQuercus".
  const QString value = dialog.GetCommonName() + kLineFeed + dialog.GetBotanicalName() + kLineFeed +
                        parts[2] + kLineFeed + parts[3];
  if (!SameText(value, old)) SetValueText(value, true, true);
}

void UIPlantNames::Enable(bool on) {
  setEnabled(on);
  frame_->setEnabled(on);
  first_->setEnabled(on);
  second_->setEnabled(on);
  button_->setEnabled(on);
}
