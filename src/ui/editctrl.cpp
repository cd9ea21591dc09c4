/*
 * Provides one-line text fields that control what a user may enter, while text set by the program
 * goes in unchecked. SingleLineEdit takes over typing, pasting and input-method commits and
 * applies AcceptChar and the length limit; derived fields replace AcceptChar or InsertPasted to
 * change the rules. Edit reports text and focus changes to its sink. InPlaceEdit and IpEdit end on
 * Return, Escape or loss of focus and use a flag to report only once; the first then deletes
 * itself, while the second hides and can be opened again through Create.
 */
#include "ui/editctrl.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <algorithm>

#include "ui/skinpainter.h"
#include "ui/uimetrics.h"
#include "util/units.h"

namespace {

// QLineEdit's own limit would cut a text the program sets; the limits of
// these fields are kept by SingleLineEdit instead.
constexpr int kWidgetMaxLength = 1 << 24;

// Covers line breaks and the tab as well as code 127, which the Delete key may send as its text.
bool IsControlChar(QChar c) { return c.unicode() < 32 || c.unicode() == 127; }

// A key press that types text rather than commanding the field.
bool IsTypedText(const QKeyEvent* event) {
  // Backspace, for one, carries a control character as its text and so counts as a command, as
  // does a letter pressed with Ctrl.
  const QString text = event->text();
  if (text.isEmpty()) return false;
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
  return std::none_of(text.begin(), text.end(), IsControlChar);
}

bool IsReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void SetDisabledTextColour(QLineEdit* edit) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text,
                   GetSkinPainter()->Colour(SkinColour::kDisabledText));
  edit->setPalette(palette);
}

}  // namespace

// ---- SingleLineEdit.

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent) {
  QLineEdit::setMaxLength(kWidgetMaxLength);
  // Text dropped from elsewhere could bring in line breaks and refused
  // characters; fields take text by typing and pasting only.
  setAcceptDrops(false);
  setFont(GetUiMetrics().font);
  SetDisabledTextColour(this);
}

// A negative limit becomes 0, which lets no further text in. Text already in the field is not cut.
void SingleLineEdit::SetLimitText(int limit) { limit_ = std::max(0, limit); }

bool SingleLineEdit::AcceptChar(QChar) const { return true; }

// The selection counts as free room because the insertion replaces it. With a limit of 10, 8
// characters present and 3 selected, 5 are kept and 5 more fit. The clamp to 0 matters when the
// program has set a longer text: left() with a negative count would return the whole string.
QString SingleLineEdit::FitToLimit(const QString& insert) const {
  const qsizetype kept = text().size() - selectedText().size();
  const qsizetype room = std::max<qsizetype>(0, limit_ - kept);
  return insert.left(room);
}

void SingleLineEdit::PasteFrom(QClipboard::Mode mode) {
  // Read-only has to be tested here, since InsertPasted changes the text through program calls.
  if (isReadOnly()) return;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  const QString clip = clipboard->text(mode);
  if (clip.isEmpty()) return;
  InsertPasted(clip);
}

void SingleLineEdit::InsertPasted(const QString& clip) {
  // A one-line field takes the first line.
  qsizetype end = 0;
  while (end < clip.size() && clip[end] != u'\r' && clip[end] != u'\n') ++end;
  // Refused characters are dropped before the limit is applied, so they use up no room.
  QString kept;
  for (qsizetype i = 0; i < end; ++i) {
    if (!IsControlChar(clip[i]) && AcceptChar(clip[i])) kept += clip[i];
  }
  kept = FitToLimit(kept);
  // With a selection the insertion runs even when nothing is left to insert, and so deletes the
  // selected text.
  if (kept.isEmpty() && !hasSelectedText()) return;
  insert(kept);
}

void SingleLineEdit::keyPressEvent(QKeyEvent* event) {
  // Tested first because a paste key usually holds Ctrl and would otherwise go to QLineEdit's own
  // paste, past the filter.
  if (event->matches(QKeySequence::Paste)) {
    PasteFrom(QClipboard::Clipboard);
    event->accept();
    return;
  }
  if (IsTypedText(event) && !isReadOnly()) {
    const QString typed = event->text();
    QString kept;
    for (QChar c : typed) {
      if (AcceptChar(c)) kept += c;
    }
    kept = FitToLimit(kept);
    event->accept();
    // An unchanged text goes on as the original event and gets QLineEdit's normal key handling. A
    // shortened one is inserted directly. When nothing is left the key is swallowed, and a
    // selection stays as it is.
    if (kept == typed) {
      QLineEdit::keyPressEvent(event);
    } else if (!kept.isEmpty()) {
      insert(kept);
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void SingleLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  // Without a commit string the text is still being composed, so it passes unfiltered; the check
  // comes when it is committed.
  if (commit.isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QString kept;
  for (QChar c : commit) {
    if (!IsControlChar(c) && AcceptChar(c)) kept += c;
  }
  kept = FitToLimit(kept);
  // The filtered text travels in a new event with the same preedit text, attributes and
  // replacement range. The original is accepted separately below, as QLineEdit never sees it.
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  event->accept();
}

void SingleLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (event->button() == Qt::MiddleButton && clipboard && clipboard->supportsSelection() &&
      !isReadOnly()) {
    // Dropping the selection first makes the paste insert at the cursor instead of replacing the
    // selected text.
    deselect();
    PasteFrom(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void SingleLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // The menu's Paste goes through the field's own paste.
  for (QAction* action : menu->actions()) {
    // The disconnect succeeds only for an action that was wired to QLineEdit::paste, so the entry
    // is found without looking at its label.
    if (QObject::disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
      connect(action, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
  }
  // popup() returns while the menu is still open, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}

// ---- Edit.

Edit::Edit() {
  // The skin's one-pixel frame replaces the system's border.
  setFrame(false);
  // The margins keep the text clear of the one-pixel frame that paintEvent draws.
  setTextMargins(1, 1, 1, 1);
  // The signal also fires when the program sets a text, so setText reaches the sink as well.
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (sink_) sink_(id_, kChange);
  });
}

bool Edit::Create(QWidget* parent, const QRect& rect, int id, const QString& text) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  // Set before setText, whose change report carries this id.
  id_ = id;
  setFont(GetUiMetrics().font);
  setText(text);
  show();
  return true;
}

// Joins all pasted lines and cuts the combined text, not just the pasted part. With a limit of 10,
// pasting 123456 after the second letter of abcdefgh gives ab123456cd.
void Edit::InsertPasted(const QString& clip) {
  QString line = clip;
  line.remove(u'\n');
  line.remove(u'\r');
  QString result = text();
  // selectionStart() is -1 without a selection, hence the cursor position. The removal below then
  // takes out nothing.
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  result.remove(start, selectedText().size());
  result.insert(start, line);
  if (result.size() > GetLimitText()) result.truncate(GetLimitText());
  setText(result);
  setCursorPosition(0);
}

void Edit::paintEvent(QPaintEvent* event) {
  // The field paints itself first, so that the frame ends up on top.
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  GetSkinPainter()->DrawSunkenFrame(painter, rect());
}

void Edit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (sink_) sink_(id_, kSetFocus);
}

void Edit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (sink_) sink_(id_, kKillFocus);
}

// ---- InPlaceEdit.

InPlaceEdit::InPlaceEdit(const QString& initialText) : initialText_(initialText) {
  setFrame(false);
  setTextMargins(1, 1, 1, 1);
}

bool InPlaceEdit::IsForbiddenChar(QChar c) {
  static const QString kForbidden = QStringLiteral("\"*/:<>\\|\t");
  return kForbidden.contains(c);
}

bool InPlaceEdit::AcceptChar(QChar c) const { return !IsForbiddenChar(c); }

bool InPlaceEdit::Create(QWidget* parent, const QRect& rect, int id) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  setFont(GetUiMetrics().font);
  setText(initialText_);
  show();
  // Focus is requested once the field is visible. Selecting the whole text lets the first typed
  // character replace it.
  setFocus(Qt::OtherFocusReason);
  selectAll();
  return true;
}

bool InPlaceEdit::event(QEvent* event) {
  // An ended field only waits for its deletion, so it claims no more keys.
  if (ended_) return QLineEdit::event(event);
  if (event->type() == QEvent::ShortcutOverride) {
    // Return, Escape, Tab, Delete and every Ctrl combination belong to the
    // field: neither dialog keys nor the main window's accelerators see them.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsReturnKey(key->key()) || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete ||
        (key->modifiers() & Qt::ControlModifier)) {
      // In Qt an accepted ShortcutOverride makes the key arrive as a normal key press instead of
      // triggering a shortcut.
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    // Tab ends editing as Return does instead of moving the focus on.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Caught here because QWidget's event handler uses Tab to move the focus before keyPressEvent
    // would see it.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      Leave(false);
      return true;
    }
  }
  return SingleLineEdit::event(event);
}

void InPlaceEdit::keyPressEvent(QKeyEvent* event) {
  if (ended_) return;
  if (IsReturnKey(event->key()) || event->key() == Qt::Key_Escape) {
    event->accept();
    Leave(event->key() == Qt::Key_Escape);
    return;
  }
  SingleLineEdit::keyPressEvent(event);
  // Runs after the key has been handled, so it measures the new text.
  FitWidth();
}

// Widens the field to the text plus 6 pixels, but not past the parent's right edge. At x 10 with a
// text of 100 in a parent 90 wide, right is min(116, 90) and the width becomes 80.
void InPlaceEdit::FitWidth() {
  const QWidget* parent = parentWidget();
  if (!parent) return;
  const int extent = QFontMetrics(font()).horizontalAdvance(text());
  if (width() >= extent + 6) return;
  const int right = std::min(x() + extent + 6, parent->width());
  resize(std::max(0, right - x()), height());
}

void InPlaceEdit::Leave(bool cancelled) {
  // Must be set before the focus moves: that can call focusOutEvent at once, and End there reports
  // this value.
  cancelled_ = cancelled;
  if (QWidget* parent = parentWidget()) parent->setFocus(Qt::OtherFocusReason);
  // Without an active window no focus change arrives: end here.
  if (!ended_) End();
}

void InPlaceEdit::focusOutEvent(QFocusEvent* event) {
  SingleLineEdit::focusOutEvent(event);
  // The field's own context menu takes the focus for a moment only.
  if (event->reason() == Qt::PopupFocusReason) return;
  if (!ended_) End();
}

void InPlaceEdit::End() {
  // Set before hide(), because hiding a focused field takes its focus away and would bring End in
  // again. The deletion is deferred since the field's own event handler may still be running.
  ended_ = true;
  hide();
  if (sink_) sink_(id_, cancelled_, text());
  deleteLater();
}

void InPlaceEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  painter.setPen(GetSkinPainter()->Colour(SkinColour::kFieldFrame));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
  // reduced to keep it inside.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- IpEdit.

IpEdit::IpEdit() { setFrame(false); }

bool IpEdit::Create(QWidget* parent, const QRect& rect, int id, const QString& text,
                    const QColor& background, bool numbersOnly) {
  if (!parent) return false;
  setParent(parent);
  setGeometry(rect);
  id_ = id;
  numbersOnly_ = numbersOnly;
  // Create also reopens a field used before, so what the last session left in these flags is
  // cleared before the focus arrives.
  cancelled_ = false;
  closing_ = false;
  background_ = background;
  QPalette palette = this->palette();
  // Active and inactive get the same colours, so the field looks alike when its window is in the
  // background.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, background);
    palette.setColor(group, QPalette::Text, GetSkinPainter()->Colour(SkinColour::kText));
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, background);
  setPalette(palette);
  setFont(GetUiMetrics().font);
  SetLimitText(numbersOnly ? kNumberLimit : kTextLimit);
  setText(text);
  show();
  setFocus(Qt::OtherFocusReason);
  selectAll();
  return true;
}

bool IpEdit::AcceptChar(QChar c) const { return !numbersOnly_ || IsNumberChar(c); }

void IpEdit::keyPressEvent(QKeyEvent* event) {
  // Once closing, Return and Escape no longer end anything and go on as ordinary keys.
  if (!closing_ && (IsReturnKey(event->key()) || event->key() == Qt::Key_Escape)) {
    event->accept();
    Leave(event->key() == Qt::Key_Escape);
    return;
  }
  SingleLineEdit::keyPressEvent(event);
}

void IpEdit::Leave(bool cancelled) {
  // As in InPlaceEdit, the flag comes before the focus change, which can run Finish straight away.
  cancelled_ = cancelled;
  if (QWidget* parent = parentWidget()) parent->setFocus(Qt::OtherFocusReason);
  if (!closing_) Finish();
}

void IpEdit::focusOutEvent(QFocusEvent* event) {
  SingleLineEdit::focusOutEvent(event);
  if (closing_ || event->reason() == Qt::PopupFocusReason) return;
  Finish();
}

void IpEdit::Finish() {
  const bool accepted = !cancelled_;
  // Whatever the owner does in its handler, the field reports only once.
  closing_ = true;
  if (sink_) sink_(id_, accepted);
  // Cleared for the next session; accepted already holds this one's result.
  cancelled_ = false;
  // Closed (or reopened) by the owner in its handler: nothing more to do.
  if (!closing_ || isHidden()) return;
  // The hiding waits for the event loop and checks closing_ again, so a field reopened in the
  // meantime stays visible.
  QMetaObject::invokeMethod(
      this, [this] {
        if (closing_) hide();
      },
      Qt::QueuedConnection);
}

void IpEdit::Close() {
  // Set before hide(), so the loss of focus it causes doesn't call Finish. Closing therefore
  // reports nothing to the sink.
  closing_ = true;
  hide();
}
