/*
 * Shows text values of a panel as check boxes or drop-down lists and turns the user's choice back
 * into text. Each constructor creates the inner controls, connects their sinks and then takes the
 * start value without a report, so the parent hears nothing from a row under construction. A
 * user's choice runs from the sink to SetValueText and on to the parent's OnControl; the check
 * rows follow it with OnButton. The lists ignore a value equal to the present one, while the check
 * rows report each time. A report may delete the row, so members are used afterwards only behind a
 * QPointer check.
 */
#include "ui/uilists.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <climits>

#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/checkbox.h"
#include "ui/combobox.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/uimetrics.h"

namespace {

// Layout in dialog units.
constexpr int kLabelColumn = 60;   // x: the label column
constexpr int kColumnGap = 3;      // x: indent and column gap
constexpr int kRowGap = 2;         // y: gap between rows
constexpr int kCheckRowHeight = 8; // y: a check box row and the three-state row
constexpr int kListRowHeight = 11; // y: label and closed list
constexpr int kFontRowHeight = 12; // y: the font list's row
constexpr int kOpenListHeight = 200;  // y: a list when open
constexpr int kMinListWidth = 30;  // pixels

// The leading number of a value text, as C's atoi reads it: no number
// reads as 0; out-of-range numbers stop at the int limits.
int ReadInt(const QString& text) {
  const long long value = platform::ParseCInteger(text);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

QString FormatInt(int value) { return platform::CFormat("%d", value); }

void FillSkin(QWidget* widget) {
  QPainter painter(widget);
  GetSkinPainter()->FillBackground(painter, widget->rect());
}

// Where a list starts and how wide it is in a row of the given width.
int ListLeft() { return GetUiMetrics().DialogX(kLabelColumn); }
// The minimum can push the list past the row's right edge: with the list starting at 120, a row of
// 130 pixels still gets a list of 30.
int ListWidth(int rowWidth) { return std::max(rowWidth - ListLeft(), kMinListWidth); }

// The rectangle handed to a combo box: its field at the top, the open list
// below within the rest.
QRect ListRect(int rowWidth) {
  return QRect(ListLeft(), 0, ListWidth(rowWidth),
               GetUiMetrics().DialogY(kOpenListHeight));
}

}  // namespace

// ---- UICheckbox.

UICheckbox::UICheckbox(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                       const QString& caption, int xOffset, int width)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  const int height = metrics.DialogY(kCheckRowHeight);
  const int left = xOffset > 0 ? rect.left + xOffset : rect.left;
  if (xOffset > 0) {
    // Beside the previous control: back up by this row and the row gap.
    xOffset_ = xOffset;
    // A group's layout adds this to the running top. With a gap of 4 and a height of 16 it is -20,
    // which leads back to the top of the previous row if that row is equally high.
    yOffset_ = -metrics.DialogY(kRowGap) - height;
  }
  setGeometry(left, rect.top, std::max(0, width), height);

  int tooltipCommand = 0;
  const QString shown = ResolveCaption(caption, &tooltipCommand);
  box_ = new Checkbox(true);
  box_->Create(this, QRect(0, 0, std::max(0, width), height), kBoxId, shown);
  if (tooltipCommand != 0) box_->SetCommandToolTip(tooltipCommand);
  box_->SetCommandSink([this](int) { OnClick(); });

  // Needs box_, so it must stay after the box is created.
  SetValueText(value, true, false);
  show();
}

UICheckbox::~UICheckbox() = default;

int UICheckbox::GetState() const { return box_->GetState(); }

void UICheckbox::Toggle() {
  // Only a clear box turns on; a mixed one goes to "0" like a checked one.
  SetValueText(GetState() == Checkbox::kUnchecked ? QStringLiteral("1") : QStringLiteral("0"),
               true, true);
}

void UICheckbox::SetValueText(const QString& text, bool final, bool notify) {
  QString reported;
  // An empty text means a mixed value and is reported as empty. Otherwise any number above 0 is on
  // and is reported as "1": "2" checks the box, while "0", "-1" or a text without a number clears
  // it.
  if (text.isEmpty()) {
    box_->SetState(Checkbox::kIndeterminate);
  } else {
    const bool on = ReadInt(text) > 0;
    reported = on ? QStringLiteral("1") : QStringLiteral("0");
    box_->SetState(on ? Checkbox::kChecked : Checkbox::kUnchecked);
  }
  // Keeps the text as it was given, not the reported form, because Enable reads it back to restore
  // the state, the mixed one included.
  SetWindowText(text);
  update();
  // The report comes last, as the parent may delete this row while handling it.
  if (notify && GetParent()) GetParent()->OnControl(GetId(), reported, final);
}

void UICheckbox::OnClick() {
  // The box has advanced its own state; a click never leaves it mixed.
  const bool checked = box_->GetState() == Checkbox::kChecked;
  QPointer<UICheckbox> self(this);
  SetValueText(checked ? QStringLiteral("1") : QStringLiteral("0"), true, true);
  // The report may have rebuilt the panel.
  if (self && GetParent()) GetParent()->OnButton(GetId());
}

void UICheckbox::Enable(bool on) {
  // Only the inner box is switched, so IsEnabled must ask the box and not this widget.
  box_->setEnabled(on);
  // Enabled again, the box shows its value again.
  if (on) SetValueText(GetWindowText(), true, false);
}

bool UICheckbox::IsEnabled() { return box_->isEnabled(); }

void UICheckbox::GetLayoutOffset(int& dx, int& dy) {
  dx = xOffset_;
  dy = yOffset_;
}

void UICheckbox::paintEvent(QPaintEvent*) { FillSkin(this); }

// ---- UITriCheck.

UITriCheck::UITriCheck(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                       const QString& label, const QString& caption1, const QString& caption2,
                       const QString& caption3)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  // The width comes from the panel's units; only the position is taken from rect.
  const int width = std::max(0, metrics.DialogX(PanelWidthUnits() - 12));
  const int height = metrics.DialogY(kCheckRowHeight);
  setGeometry(rect.left, rect.top, width, height);

  const int labelWidth = metrics.DialogX(kLabelColumn - kColumnGap);
  label_ = CreateUILabel(this, QRect(0, 0, labelWidth, height), label);
  // The rest of the division stays unused at the right: a width of 252 with a label of 100 gives
  // three boxes of 50 and 2 spare pixels.
  const int boxWidth = std::max(0, (width - labelWidth) / 3);
  const QString captions[3] = {caption1, caption2, caption3};
  for (int i = 0; i < 3; ++i) {
    boxes_[i] = new Checkbox(true);
    boxes_[i]->Create(this, QRect(labelWidth + i * boxWidth, 0, boxWidth, height),
                      kFirstBoxId + i, captions[i]);
    boxes_[i]->SetCommandSink([this](int) { OnClick(); });
  }

  SetValueText(value, true, false);
  show();
}

UITriCheck::~UITriCheck() = default;

Checkbox* UITriCheck::GetBox(int index) const {
  return index >= 0 && index < 3 ? boxes_[index] : nullptr;
}

void UITriCheck::SetValueText(const QString& text, bool final, bool notify) {
  // The value is a bit mask with one bit per box, the first box being bit 0: "5" checks the first
  // and the third. An empty text keeps -2 here, which clears all three boxes, and is reported as
  // empty.
  int mask = -2;
  QString reported;
  if (!text.isEmpty()) {
    mask = ReadInt(text);
    reported = FormatInt(mask);
  }
  for (int i = 0; i < 3; ++i) {
    // The test for mask > 0 is needed because a negative number has high bits set: -2 would
    // otherwise check the second and third box.
    const bool on = mask > 0 && (mask & (1 << i)) != 0;
    boxes_[i]->SetState(on ? Checkbox::kChecked : Checkbox::kUnchecked);
  }
  // Stores the number as read, so "5abc" is kept as "5". Bits above the third survive here, but
  // the next click builds the mask from the boxes alone: "13" shows the first and third box, and
  // checking the second then gives "7".
  SetWindowText(reported);
  update();
  if (notify && GetParent()) GetParent()->OnControl(GetId(), reported, final);
}

void UITriCheck::OnClick() {
  // A mixed box counts as clear.
  int mask = 0;
  for (int i = 0; i < 3; ++i) {
    if (boxes_[i]->GetState() == Checkbox::kChecked) mask |= 1 << i;
  }
  QPointer<UITriCheck> self(this);
  // With all boxes clear this writes "0", never the empty text, so a click ends the state without
  // a value.
  SetValueText(FormatInt(mask), true, true);
  if (self && GetParent()) GetParent()->OnButton(GetId());
}

void UITriCheck::Enable(bool on) {
  // The label follows the boxes, which lets IsEnabled answer from the label alone.
  label_->setEnabled(on);
  for (Checkbox* box : boxes_) box->setEnabled(on);
  if (on) SetValueText(GetWindowText(), true, false);
}

bool UITriCheck::IsEnabled() { return label_->isEnabled(); }

void UITriCheck::paintEvent(QPaintEvent*) { FillSkin(this); }

// ---- UIListRow.

template <class List>
UIListRow<List>::UIListRow(UIControl* parent, int32_t id)
    : QWidget(parent ? parent->GetWnd() : nullptr), UIControl(parent, id) {}

// label_ and list_ are set by the derived constructors after this base is built, so Enable may be
// called only once those have run.
template <class List>
void UIListRow<List>::Enable(bool on) {
  setEnabled(on);
  label_->setEnabled(on);
  list_->setEnabled(on);
}

template <class List>
bool UIListRow<List>::IsEnabled() {
  return isEnabled();
}

template <class List>
void UIListRow<List>::paintEvent(QPaintEvent*) {
  FillSkin(this);
}

// The template's bodies are in this source file, so each list type needs its instantiation here; a
// row with a new list type would otherwise fail to link.
template class UIListRow<BitmapComboBox>;
template class UIListRow<ComboBox>;
template class UIListRow<FontComboBox>;

// ---- UIListBox.

UIListBox::UIListBox(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                     const QString& label, const QStringList& items)
    : UIListRow(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  const int height = metrics.DialogY(kListRowHeight);
  setGeometry(rect.left, rect.top, std::max(0, rect.Width()), height);

  label_ = CreateUILabel(this, QRect(0, 0, ListLeft(), height), label);
  list_ = new BitmapComboBox(metrics.fontHeight);
  list_->Create(this, ListRect(rect.Width()), kListId);
  // The semicolon keeps the index apart from items that begin with digits: item 2 named "10 mm"
  // gives "2;10 mm" and reads as 2, where "210 mm" would read as 210.
  list_->SetSelChangeSink([this](int, int index) {
    // The index travels with the item's text; SetValueText reads the index.
    SetValueText(platform::CFormat("%d;", index) + list_->itemText(index), true, true);
  });

  SetItems(items);
  SetValueText(value, true, false);
  show();
}

UIListBox::~UIListBox() = default;

void UIListBox::SetItems(const QStringList& items) {
  // The earlier update state is saved and put back, so a caller that has already switched updates
  // off keeps them off.
  const bool updates = list_->updatesEnabled();
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (int i = 0; i < items.size(); ++i) list_->AddChoiceItem(items[i], i);

  // The open list scrolls across the widest item and opens at least that
  // wide plus its scroll bar.
  const QFontMetrics fontMetrics(GetUiMetrics().font);
  const int quarter = GetUiMetrics().charWidth / 4;
  int widest = 0;
  for (int i = 0; i < list_->count(); ++i) {
    widest = std::max(widest, fontMetrics.horizontalAdvance(list_->itemText(i)) + quarter +
                                  list_->GetTextIndent());
  }
  list_->SetHorizontalExtent(widest);
  // With a widest item of 120 and a scroll bar of 17 the open list is 120 + 17 + 1 = 138 pixels
  // wide.
  list_->SetDroppedWidth(widest + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1);

  // A shorter list pulls the selection back to its last item: index 4 becomes 2 with three items,
  // and an empty list gives -1.
  current_ = std::min(current_, static_cast<int>(list_->count()) - 1);
  Select(current_);
  list_->setUpdatesEnabled(updates);
  list_->update();
}

void UIListBox::Select(int index) {
  // An index outside the list shows no selection, though current_ still holds the number that was
  // asked for.
  list_->setCurrentIndex(index >= 0 && index < list_->count() ? index : -1);
  list_->update();
}

void UIListBox::SetValueText(const QString& text, bool final, bool notify) {
  int index = -1;
  QString reported;
  if (!text.isEmpty()) {
    index = ReadInt(text);
    reported = FormatInt(index);
  }
  // Compares the numbers and not the texts, so "2" after "2;Red" changes nothing. This also stops
  // the loop when the parent answers a report by writing the same value back, which is why
  // current_ is set before the report.
  if (index == current_) return;
  current_ = index;
  SetWindowText(reported);
  QPointer<UIListBox> self(this);
  if (notify && GetParent()) GetParent()->OnControl(GetId(), reported, final);
  if (self) Select(index);
}

// ---- UIListBoxString.

UIListBoxString::UIListBoxString(UIControl* parent, int32_t id, const UIRect& rect,
                                 const QString& value, const QString& label,
                                 const QStringList& items, const QString& extraEntry)
    : UIListRow(parent, id), extraEntry_(extraEntry) {
  const UiMetrics& metrics = GetUiMetrics();
  const int height = metrics.DialogY(kListRowHeight);
  setGeometry(rect.left, rect.top, std::max(0, rect.Width()), height);

  label_ = CreateUILabel(this, QRect(0, 0, ListLeft(), height), label);

  // The widest text the list may show, the extra entry included.
  const QFontMetrics fontMetrics(metrics.font);
  int widest = extraEntry.isEmpty() ? 0 : fontMetrics.horizontalAdvance(extraEntry);
  for (const QString& item : items) widest = std::max(widest, fontMetrics.horizontalAdvance(item));

  list_ = new ComboBox;
  list_->Create(this, ListRect(rect.Width()), kListId);
  const int width = ListWidth(rect.Width());
  // The field's width decides: a scroll bar is allowed only when the widest text does not fit into
  // it.
  list_->view()->setHorizontalScrollBarPolicy(width < widest ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
  list_->SetHorizontalExtent(widest);
  list_->SetDroppedWidth(widest + 4 * 2 + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  list_->SetSelChangeSink([this](int, int index) {
    if (index >= 0 && index < list_->count()) SetValueText(list_->itemText(index), true, true);
  });

  SetItems(items);
  SetValueText(value, true, false);
  show();
}

UIListBoxString::~UIListBoxString() = default;

void UIListBoxString::SetItems(const QStringList& items) {
  // The extra entry must stay the last one, since SelectText finds it at count - 1.
  QStringList all = items;
  if (!extraEntry_.isEmpty()) all.append(extraEntry_);
  const bool updates = list_->updatesEnabled();
  list_->setUpdatesEnabled(false);
  list_->SetItems(all, -1);
  // The new items start without a selection, so the kept value is looked up again. A text that was
  // unknown to the old items may now match one.
  SelectText(value_);
  list_->setUpdatesEnabled(updates);
  list_->update();
}

void UIListBoxString::SelectText(const QString& text) {
  // The text is stored even if no item matches. SetItems passes value_ itself, which makes this a
  // harmless assignment to itself.
  value_ = text;
  SetWindowText(text);
  if (text.isEmpty()) {
    current_ = -1;
    list_->setCurrentIndex(-1);
    list_->SetCustomText(QString());
    return;
  }
  const int count = list_->count();
  const bool hasExtra = !extraEntry_.isEmpty();
  for (int i = 0; i < count; ++i) {
    // Case is ignored and the first match wins, so a later duplicate can't be selected through its
    // text.
    if (list_->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      current_ = i;
      list_->setCurrentIndex(i);
      // An ordinary match removes an unknown text that the extra entry showed before; a match on
      // the extra entry leaves its custom text alone.
      if (hasExtra && i != count - 1) list_->SetCustomText(QString());
      list_->update();
      return;
    }
  }
  // With the items "A" and "B" and the extra entry "Other", the text "C" selects index 2, which
  // then shows "C".
  if (hasExtra && count > 0) {
    // The extra entry stands for the unknown text and shows it.
    current_ = count - 1;
    list_->setCurrentIndex(current_);
    list_->SetCustomText(text);
  } else {
    current_ = -1;
    list_->setCurrentIndex(-1);
    list_->update();
  }
}

void UIListBoxString::SetValueText(const QString& text, bool final, bool notify) {
  if (text.compare(value_, Qt::CaseInsensitive) == 0) return;
  SelectText(text);
  // The row is already up to date here and nothing follows the report, so no QPointer is needed.
  if (notify && GetParent()) GetParent()->OnControl(GetId(), text, final);
}

// ---- UIFontListBox.

UIFontListBox::UIFontListBox(UIControl* parent, int32_t id, const UIRect& rect,
                             const QString& value)
    : UIListRow(parent, id) {
  const UiMetrics& metrics = GetUiMetrics();
  setGeometry(rect.left, rect.top, std::max(0, rect.Width()),
              metrics.DialogY(kFontRowHeight));

  label_ = CreateUILabel(this, QRect(0, 0, ListLeft(), metrics.DialogY(kListRowHeight)),
                         platform::LoadString(kLabelStringId));
  list_ = new FontComboBox;
  list_->Create(this, ListRect(rect.Width()), kListId);
  list_->SetSelChangeSink([this](int, int index) {
    if (index >= 0 && index < list_->count()) SetValueText(list_->itemText(index), true, true);
  });

  if (value.compare(fontName_, Qt::CaseInsensitive) != 0) SelectFont(value);
  show();
}

UIFontListBox::~UIFontListBox() = default;

void UIFontListBox::SelectFont(const QString& name) {
  fontName_ = name;
  SetWindowText(name);
  // A font that is not in the list leaves nothing selected, but fontName_ and the window text keep
  // its name.
  int found = -1;
  if (!name.isEmpty()) {
    for (int i = 0; i < list_->count() && found < 0; ++i) {
      if (list_->itemText(i).compare(name, Qt::CaseInsensitive) == 0) found = i;
    }
  }
  list_->setCurrentIndex(found);
  list_->update();
}

void UIFontListBox::SetValueText(const QString& text, bool final, bool notify) {
  if (text.compare(fontName_, Qt::CaseInsensitive) == 0) return;
  QPointer<UIFontListBox> self(this);
  // The parent is told first, while fontName_ still holds the old name; the new one is taken over
  // only if the row outlives the report.
  if (notify && GetParent()) GetParent()->OnControl(GetId(), text, final);
  if (self) SelectFont(text);
}
