#pragma once
// The property controls that choose among fixed values:
//
// - UICheckbox: one check box; value "1" or "0", empty = indeterminate.
// - UITriCheck: a label and three check boxes forming a bit mask (bit 0 the
//   first box); value "%d" of the mask.
// - UIListBox: a label and a drop-down list whose value is the chosen index
//   ("%d"); items may carry a small picture of the program's own.
// - UIListBoxString: a label and a drop-down list whose value is the chosen
//   text; an optional last "extra" entry stands for any other text, which it
//   then shows in the field.
// - UIFontListBox: the "Font" label and the list of the program's fonts;
//   value the face name.
//
// The empty value text means no value in all of them. A user's choice is
// reported through the control's own SetValueText with notify set, final
// set; values written by the panel (notify clear) are never reported.
// Check boxes and three-state rows also tell their parent OnButton (own id)
// after the value report.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "ui/uicontrol.h"

class BitmapComboBox;
class Checkbox;
class ComboBox;
class FontComboBox;
class Static;

// ---- UICheckbox.

class UICheckbox : public QWidget, public UIControl {
 public:
  // The inner box's control id.
  static constexpr int kBoxId = 1000;

  // A row of 8 vertical dialog units. With xOffset > 0 the box shares the
  // previous row, starting xOffset pixels right of the row's left; width is
  // the box's width in pixels. The caption is resolved as every caption of
  // buttons and check boxes (ResolveCaption), with its tooltip.
  UICheckbox(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
             const QString& caption, int xOffset, int width);
  ~UICheckbox() override;

  // The inner box's state: 0 checked, 1 unchecked, 2 indeterminate.
  int GetState() const;
  // Reports the opposite of the current state as a final, notifying edit:
  // "1" when unchecked, "0" when checked or indeterminate.
  void Toggle();

  Checkbox* GetBox() const { return box_; }

  // Empty: indeterminate, reported as empty; otherwise checked for a number
  // above 0 (reported "1"), else unchecked ("0"). The window text keeps the
  // given text. With notify the parent hears of it, also of the empty text.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  // Disabling disables the box only; enabling re-applies the window text.
  void Enable(bool on) override;
  bool IsEnabled() override;
  void GetLayoutOffset(int& dx, int& dy) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnClick();

  Checkbox* box_ = nullptr;
  int xOffset_ = 0;
  int yOffset_ = 0;
};

// ---- UITriCheck.

class UITriCheck : public QWidget, public UIControl {
 public:
  // The ids of the three boxes: kFirstBoxId + 0, 1, 2.
  static constexpr int kFirstBoxId = 1000;

  UITriCheck(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
             const QString& label, const QString& caption1, const QString& caption2,
             const QString& caption3);
  ~UITriCheck() override;

  // Box 0, 1 or 2 (null otherwise).
  Checkbox* GetBox(int index) const;
  Static* GetLabel() const { return label_; }

  // Empty: all boxes clear, reported as empty; otherwise the text read as
  // the mask, reported "%d"; box i is checked when the mask is above 0 and
  // has bit i.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnClick();

  Static* label_ = nullptr;
  Checkbox* boxes_[3] = {nullptr, nullptr, nullptr};
};

// ---- The rows of a label and a drop-down list of type List, enabled and
// disabled as one (made for the three list types below).

template <class List>
class UIListRow : public QWidget, public UIControl {
 public:
  static constexpr int kListId = 1000;

  List* GetList() const { return list_; }
  Static* GetLabel() const { return label_; }

  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override;

 protected:
  UIListRow(UIControl* parent, int32_t id);
  void paintEvent(QPaintEvent* event) override;

  Static* label_ = nullptr;
  List* list_ = nullptr;
};

extern template class UIListRow<BitmapComboBox>;
extern template class UIListRow<ComboBox>;
extern template class UIListRow<FontComboBox>;

// ---- UIListBox.

class UIListBox : public UIListRow<BitmapComboBox> {
 public:
  UIListBox(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
            const QString& label, const QStringList& items);
  ~UIListBox() override;

  // Replaces the items (each keeps its position as its value; a
  // "#GDIHANDLE#<n>#" text shows the picture the program registered as n);
  // the current index is clamped to the last item and selected again.
  void SetItems(const QStringList& items);
  // The current index (-1: none). It may lie beyond the items.
  int GetCurrentIndex() const { return current_; }

  // Empty: index -1, reported as empty; otherwise the leading number of the
  // text is the index, reported "%d". Only a changed index is reported
  // (with notify) and then selected.
  void SetValueText(const QString& text, bool final, bool notify) override;

 private:
  void Select(int index);

  int current_ = -1;
};

// ---- UIListBoxString.

class UIListBoxString : public UIListRow<ComboBox> {
 public:
  // extraEntry: the text of a last entry that stands for any other value
  // (empty: none).
  UIListBoxString(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
                  const QString& label, const QStringList& items, const QString& extraEntry);
  ~UIListBoxString() override;

  // Replaces the items (the extra entry stays last) and selects the value.
  void SetItems(const QStringList& items);
  // Stores the text as the value and selects it: the first item equal to it
  // ignoring case; an unknown text selects the extra entry showing the text,
  // or nothing without an extra entry.
  void SelectText(const QString& text);
  const QString& GetValue() const { return value_; }

  // A text other than the value (ignoring case) is selected and, with
  // notify, reported as it is.
  void SetValueText(const QString& text, bool final, bool notify) override;

 private:
  QString value_;
  QString extraEntry_;
  int current_ = -1;
};

// ---- UIFontListBox.

class UIFontListBox : public UIListRow<FontComboBox> {
 public:
  // The label's text: "Font".
  static constexpr int kLabelStringId = 6295;

  UIFontListBox(UIControl* parent, int32_t id, const UIRect& rect, const QString& value);
  ~UIFontListBox() override;

  // Stores the name and selects the first font equal to it ignoring case;
  // an empty or unknown name selects nothing.
  void SelectFont(const QString& name);
  const QString& GetFontName() const { return fontName_; }

  // A name other than the stored one (ignoring case) is first reported
  // (with notify), then selected.
  void SetValueText(const QString& text, bool final, bool notify) override;

 private:
  QString fontName_;
};
