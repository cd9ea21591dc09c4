#pragma once
// The program's single-line edit fields.
//
// - Edit: the ordinary text field, framed by the skin's sunken frame
//   instead of a system border. A paste keeps to one line: line breaks
//   are removed and the text limit is respected.
// - InPlaceEdit: a short-lived field opened over a list item to rename it.
//   It selects its text, widens as the user types (up to the parent's
//   width), refuses characters that cannot stand in file names, reports the
//   end of editing once and deletes itself.
// - IpEdit: a short-lived field over a cell of the materials list, with its
//   own background colour and optionally numbers only. When it loses the
//   focus it reports acceptance (Return, a click elsewhere) or cancellation
//   (Escape) and closes; the owner keeps the object and reads its text.
//
// All three are QLineEdits that take the text limit, typed characters and
// pasted text through one place (SingleLineEdit), so that a paste, an
// input-method commit or a middle-click can't bring in what typing could not.

#include <QClipboard>
#include <QColor>
#include <QLineEdit>
#include <QString>
#include <functional>

#include "ui/skincolours.h"

class QRect;

class SingleLineEdit : public QLineEdit {
 public:
  // The text limit of a field unless one is set.
  static constexpr int kDefaultTextLimit = 30000;

  explicit SingleLineEdit(QWidget* parent = nullptr);

  int GetId() const { return id_; }
  // The most characters that typing and pasting may make the text; a text
  // set by the program may be longer and is kept whole.
  void SetLimitText(int limit);
  int GetLimitText() const { return limit_; }

  // Inserts the clipboard's text (of that mode) as a paste would.
  void PasteFrom(QClipboard::Mode mode);

 protected:
  // Whether a typed (or pasted) character may enter the text; control
  // characters never reach this.
  virtual bool AcceptChar(QChar c) const;
  // A paste of that clipboard text. The default keeps the first line, drops
  // refused characters, replaces the selection and stops at the limit, the
  // caret after the inserted text.
  virtual void InsertPasted(const QString& clip);
  // The part of the text that fits the limit in place of the selection.
  QString FitToLimit(const QString& insert) const;

  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

  int id_ = 0;

 private:
  int limit_ = kDefaultTextLimit;
};

class Edit : public SingleLineEdit {
 public:
  Edit();

  // Makes the field a visible child of the parent in the rectangle (parent
  // coordinates) with the control id, the UI font and the text. False
  // without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& text);

  // What the field tells its owner: the text changed by the user, the
  // focus came or went. Sent with the control id.
  enum Notify { kSetFocus = 0x100, kKillFocus = 0x200, kChange = 0x300 };
  using NotifySink = std::function<void(int id, int code)>;
  void SetNotifySink(NotifySink sink) { sink_ = std::move(sink); }

 protected:
  // The clipboard text without line breaks replaces the selection; the
  // result is cut to the limit and becomes the text, the caret at its start.
  void InsertPasted(const QString& clip) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  NotifySink sink_;
};

class InPlaceEdit : public SingleLineEdit {
 public:
  // The notification code that tells the owner that editing has ended.
  static constexpr int kEndCode = 512;

  explicit InPlaceEdit(const QString& initialText);

  // Opens the field as a child of the parent (the list) in the rectangle
  // with the control id: UI font, the initial text wholly selected and
  // scrolled into view, the keyboard focus. False without a parent. The
  // object deletes itself once editing has ended; the owner only forgets it.
  bool Create(QWidget* parent, const QRect& rect, int id);

  // Editing ended: with Escape (cancelled), or with Return, Tab or the loss
  // of the focus; the text as it stands. Called once, then the field goes.
  using EndSink = std::function<void(int id, bool cancelled, const QString& text)>;
  void SetEndSink(EndSink sink) { sink_ = std::move(sink); }

  bool IsCancelled() const { return cancelled_; }
  bool HasEnded() const { return ended_; }

  // The characters a name may not hold.
  static bool IsForbiddenChar(QChar c);

 protected:
  bool AcceptChar(QChar c) const override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Return, Tab or Escape: the focus goes to the parent, which ends editing.
  void Leave(bool cancelled);
  void End();
  // Widens the field to its text's extent + 6, within the parent's width.
  void FitWidth();

  QString initialText_;
  bool cancelled_ = false;
  bool ended_ = false;
  EndSink sink_;
};

class IpEdit : public SingleLineEdit {
 public:
  static constexpr int kNumberLimit = 12;
  static constexpr int kTextLimit = 1024;
  // The colour the materials list gives its cell fields, as the skin gives
  // it.
  static constexpr QRgb kMaterialsListColour = SkinRgb(SkinColour::kMaterialsListField);

  IpEdit();

  // Opens the field as a visible child of the parent in the rectangle with
  // the control id, the UI font, the text wholly selected and the keyboard
  // focus; the limit is 12 characters with numbers only, else 1024. Can be
  // called again to reopen the field. False without a parent.
  bool Create(QWidget* parent, const QRect& rect, int id, const QString& text,
              const QColor& background, bool numbersOnly);

  // The end of editing, once per opening: accepted (Return, a click
  // elsewhere) or cancelled (Escape). The owner reads text() in it; it may
  // call Close but must not delete the field there (deleteLater is fine).
  using EndSink = std::function<void(int id, bool accepted)>;
  void SetEndSink(EndSink sink) { sink_ = std::move(sink); }

  // Hides the field; later focus changes report nothing.
  void Close();

  bool IsClosing() const { return closing_; }
  bool IsNumbersOnly() const { return numbersOnly_; }
  QColor BackgroundColour() const { return background_; }

 protected:
  bool AcceptChar(QChar c) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Leave(bool cancelled);
  void Finish();

  bool cancelled_ = false;
  bool numbersOnly_ = false;
  bool closing_ = false;
  QColor background_;
  EndSink sink_;
};
