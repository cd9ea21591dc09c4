#pragma once
// Rows of a property panel that show or edit texts:
//  - UIDivider: a horizontal line across the whole group;
//  - UIStatic: a read-only value with an optional label (or in italics);
//  - UIString: a label and a one-line edit box (UIStringEdit);
//  - UIText: a long text shown on one line, edited in the text dialog;
//  - UIPlantNames: a plant's two names (of the four lines of its value),
//    edited in the plant names dialog.

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui/editctrl.h"
#include "ui/skincolours.h"
#include "ui/uicontrol.h"

class Button;
class Groupbox;
class Static;

class UIDivider : public QWidget, public UIControl {
 public:
  // The line's colour (the skin's).
  static constexpr QRgb kLineColour = SkinRgb(SkinColour::kDividerLine);

  UIDivider(UIControl* parent, int32_t id, const UIRect& rect);
  ~UIDivider() override;

  // UIControl.
  QWidget* GetWnd() override { return this; }
  void Enable(bool) override {}
  bool IsEnabled() override { return true; }
  // Starts one pixel from the group's left edge.
  void GetLayoutOffset(int& dx, int& dy) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class UIStatic : public QWidget, public UIControl {
 public:
  // The label that shows the value in italics without a label.
  static constexpr const char* kItalicLabel = "(italic)";

  // formatFlags: the value static's style bits (Static::kStyle...).
  UIStatic(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
           const QString& label, uint32_t formatFlags);
  ~UIStatic() override;

  Static* GetLabel() const { return label_; }
  Static* GetValueStatic() const { return value_; }
  bool IsItalic() const { return italic_; }

  // UIControl. Shows the text; never reports.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 private:
  Static* label_ = nullptr;
  Static* value_ = nullptr;
  bool italic_ = false;
};

// The edit box of a text row. A changed text is reported when the box
// loses the focus and on Enter or Tab; an empty text is reported as "\n",
// so that clearing the box reaches the panel however the edit ends.
class UIStringEdit : public Edit, public UIControl {
 public:
  UIStringEdit(UIControl* parent, int32_t id, const UIRect& rect, const QString& value);
  ~UIStringEdit() override;

  // The edit box's id and the control's are the same.
  using UIControl::GetId;

  // The text last set or reported.
  const QString& GetShownText() const { return shown_; }

  // UIControl.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }

 protected:
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Reports the box's text when it differs from the shown text (ignoring
  // case); lineFeedForEmpty: an empty text is reported as "\n".
  void Commit(bool lineFeedForEmpty);

  QString shown_;
};

class UIString : public QWidget, public UIControl {
 public:
  static constexpr int kEditId = 100;

  UIString(UIControl* parent, int32_t id, const UIRect& rect, const QString& value,
           const QString& label);
  ~UIString() override;

  UIStringEdit* GetEdit() const { return edit_; }
  Static* GetLabel() const { return label_; }

  // UIControl. A value from the panel goes to the edit box; the row's own
  // reports come from the box through OnControl.
  void SetValueText(const QString& text, bool final, bool notify) override;
  void OnControl(int32_t id, const QString& text, bool final) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 private:
  Static* label_ = nullptr;
  UIStringEdit* edit_ = nullptr;
};

class UIText : public QWidget, public UIControl {
 public:
  static constexpr int kButtonId = 100;
  // The most characters of the text that the row shows.
  static constexpr int kMaxShown = 299;

  UIText(UIControl* parent, int32_t id, const UIRect& rect, const QString& value);
  ~UIText() override;

  const QString& GetFullText() const { return text_; }
  // What the row shows of a text: its first 299 characters, "..." from the
  // first line feed on.
  static QString DisplayText(const QString& text);
  Static* GetDisplay() const { return display_; }
  Button* GetButton() const { return button_; }

  // Opens the text dialog with the full text; OK sets and reports its text.
  void EditText();

  // UIControl.
  using UIControl::GetValueText;
  void SetValueText(const QString& text, bool final, bool notify) override;
  void GetValueText(QString& out) override { out = text_; }
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text_;
  Static* display_ = nullptr;
  Button* button_ = nullptr;
};

class UIPlantNames : public QWidget, public UIControl {
 public:
  static constexpr int kEditButtonId = 1000;
  static constexpr int kHeight = 42;

  UIPlantNames(UIControl* parent, int32_t id, const UIRect& rect, const QString& value);
  ~UIPlantNames() override;

  Static* GetFirstLine() const { return first_; }
  Static* GetSecondLine() const { return second_; }
  Button* GetEditButton() const { return button_; }

  // The edit button: with a value of exactly four lines, the plant names
  // dialog edits the first two; OK reports the new value when it differs
  // (ignoring case). Nothing otherwise.
  void OnEditNames();

  // UIControl.
  void SetValueText(const QString& text, bool final, bool notify) override;
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override;
  bool IsEnabled() override { return isEnabled(); }

 private:
  QFont firstFont_;
  QFont secondFont_;
  Groupbox* frame_ = nullptr;
  Static* first_ = nullptr;
  Static* second_ = nullptr;
  Button* button_ = nullptr;
};
