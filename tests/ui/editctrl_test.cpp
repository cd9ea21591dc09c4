/*
 * Drives the widgets Edit, InPlaceEdit and IpEdit with made-up key, focus and clipboard events,
 * then checks their text, caret, limits and reports to the owner. The helpers send events straight
 * to the widget, so its handlers have run by the time a helper returns. Each fixture holds the
 * parent window by value and creates the field as its child. Reports arrive through sinks that
 * append to vectors, which the tests compare with the expected ids and flags. Deletion and hiding
 * may come later, so the tests run the event queue before checking them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <tuple>
#include <vector>

#include "ui/editctrl.h"

namespace {

// Sends one key press (and release) to the widget.
void Key(QWidget* widget, int key, const QString& text = QString(),
         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
}

// Types the characters one by one as the keyboard would.
void Type(QWidget* widget, const QString& text) {
  // Qt's key codes for Latin letters are the capitals' character codes, so 'a' is sent as Key_A
  // while the text keeps its lower case.
  for (QChar c : text) Key(widget, c.toUpper().unicode(), QString(c));
}

void FocusOut(QWidget* widget, Qt::FocusReason reason = Qt::MouseFocusReason) {
  QFocusEvent event(QEvent::FocusOut, reason);
  QCoreApplication::sendEvent(widget, &event);
}

// Goes through the field's own key handling, so the clipboard must be filled before the call.
void Paste(QWidget* widget) { Key(widget, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier); }

void RunDeferredDeletes() {
  // processEvents alone does not deliver deferred deletes, so they are sent explicitly; without
  // this a field released by deleteLater would still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// ---- Edit.

class EditTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(300, 100);
    // A fatal failure here makes gtest skip the test body, so no test runs on a field that was not
    // created. The id 42 comes back in the owner notifications.
    ASSERT_TRUE(edit_->Create(&parent_, QRect(10, 10, 200, 20), 42, QString()));
  }
  QWidget parent_;
  Edit* edit_ = new Edit;  // the parent takes it over
};

TEST_F(EditTest, PasteKeepsOneLineWithinTheLimitAndPutsTheCaretAtTheStart) {
  struct Case {
    const char* name;
    QString text;
    int selectionStart;  // the caret when the selection is empty
    int selectionLength;
    int limit;
    QString clipboard;
    QString expected;
  };
  // The limit applies to the whole result, not just the pasted part: XYZ at caret 1 of "abc" gives
  // "aXYZbc", which limit 5 cuts to "aXYZb".
  const std::vector<Case> cases = {
      {"two lines into an empty field", "", 0, 0, 100, "12\n34", "1234"},
      {"carriage returns go too", "", 0, 0, 100, "12\r\n34\r", "1234"},
      {"inserted at the caret, cut to the limit", "abc", 1, 0, 5, "XYZ", "aXYZb"},
      {"the selection is replaced", "hello", 1, 3, 100, "A", "hAo"},
      {"a text already over the limit is cut", "abcdefgh", 8, 0, 4, "Z", "abcd"},
      {"a clipboard of line breaks deletes the selection", "hello", 0, 2, 100, "\r\n", "llo"},
  };
  for (const Case& c : cases) {
    edit_->SetLimitText(c.limit);
    // The text is set before the selection or caret, because setText clears the selection and
    // moves the caret to the end.
    edit_->setText(c.text);
    if (c.selectionLength > 0)
      edit_->setSelection(c.selectionStart, c.selectionLength);
    else
      edit_->setCursorPosition(c.selectionStart);
    QGuiApplication::clipboard()->setText(c.clipboard);
    Paste(edit_);
    EXPECT_EQ(edit_->text(), c.expected) << c.name;
    EXPECT_EQ(edit_->cursorPosition(), 0) << c.name;
  }
}

TEST_F(EditTest, TypingStopsAtTheLimitButAProgramTextIsKeptWhole) {
  edit_->SetLimitText(4);
  Type(edit_, QStringLiteral("abcdef"));
  EXPECT_EQ(edit_->text(), QStringLiteral("abcd"));
  edit_->setText(QStringLiteral("a longer text"));
  EXPECT_EQ(edit_->text(), QStringLiteral("a longer text"));
}

TEST_F(EditTest, TellsTheOwnerOfChangesAndTheLossOfTheFocus) {
  std::vector<std::pair<int, int>> sent;
  // Set after Create, so the list holds only what the typing and the focus loss cause.
  edit_->SetNotifySink([&sent](int id, int code) { sent.emplace_back(id, code); });
  Type(edit_, QStringLiteral("x"));
  FocusOut(edit_);
  const std::vector<std::pair<int, int>> expected = {{42, Edit::kChange}, {42, Edit::kKillFocus}};
  EXPECT_EQ(sent, expected);
}

// ---- InPlaceEdit.

class InPlaceEditTest : public testing::Test {
 protected:
  void Open(const QString& text, const QRect& rect = QRect(20, 5, 60, 18)) {
    parent_.resize(200, 100);
    // A new field for each call, because an ended InPlaceEdit deletes itself.
    edit_ = new InPlaceEdit(text);
    edit_->SetEndSink([this](int id, bool cancelled, const QString& value) {
      ends_.emplace_back(id, cancelled, value);
    });
    ASSERT_TRUE(edit_->Create(&parent_, rect, 1000));
  }
  QWidget parent_;
  // Becomes null when the field is destroyed, which is how a test sees that it has gone.
  QPointer<InPlaceEdit> edit_;
  std::vector<std::tuple<int, bool, QString>> ends_;
};

TEST_F(InPlaceEditTest, EachWayOfLeavingEndsOnceAndTheFieldGoes) {
  struct Case {
    const char* name;
    int key;  // 0: a click elsewhere takes the focus
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"Return", Qt::Key_Return, false}, {"Enter", Qt::Key_Enter, false},
      {"Tab", Qt::Key_Tab, false},       {"Backtab", Qt::Key_Backtab, false},
      {"Escape", Qt::Key_Escape, true},  {"focus loss", 0, false},
  };
  for (const Case& c : cases) {
    ends_.clear();
    Open(QStringLiteral("Old"));
    Type(edit_, QStringLiteral("New"));  // replaces the selected text
    if (c.key != 0)
      Key(edit_, c.key);
    else
      FocusOut(edit_);
    // The field is still alive here because its deletion is deferred, so this reaches a field that
    // has already ended.
    FocusOut(edit_);  // a later focus change reports nothing more
    ASSERT_EQ(ends_.size(), 1u) << c.name;
    // Escape hands over the typed text too; only the cancelled flag tells the owner to discard it.
    EXPECT_EQ(ends_[0], std::make_tuple(1000, c.cancelled, QStringLiteral("New"))) << c.name;
    RunDeferredDeletes();
    EXPECT_TRUE(edit_.isNull()) << c.name;
  }
}

TEST_F(InPlaceEditTest, TheFieldsOwnMenuDoesNotEndEditing) {
  Open(QStringLiteral("Name"));
  // Qt gives this reason when a popup such as the context menu takes the focus, so the field must
  // tell it from a real departure.
  FocusOut(edit_, Qt::PopupFocusReason);
  EXPECT_TRUE(ends_.empty());
  EXPECT_FALSE(edit_->HasEnded());
}

TEST_F(InPlaceEditTest, CharactersOfNoFileNameAreRefusedTypedOrPasted) {
  Open(QString());
  Type(edit_, QStringLiteral("a:b/c*d?\"e<f>g|h\\i"));
  EXPECT_EQ(edit_->text(), QStringLiteral("abcd?efghi"));
  edit_->clear();
  // Only the first line is taken, less its colon. Edit differs here: it joins the lines, so
  // "12\n34" becomes "1234".
  QGuiApplication::clipboard()->setText(QStringLiteral("x:y\nsecond line"));
  Paste(edit_);
  EXPECT_EQ(edit_->text(), QStringLiteral("xy"));
}

TEST_F(InPlaceEditTest, ItsKeysNeverReachTheWindowsShortcuts) {
  Open(QStringLiteral("Name"));
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  const std::vector<Case> cases = {{Qt::Key_Delete, Qt::NoModifier},
                                   {Qt::Key_Return, Qt::NoModifier},
                                   {Qt::Key_Escape, Qt::NoModifier},
                                   {Qt::Key_Tab, Qt::NoModifier},
                                   {Qt::Key_Z, Qt::ControlModifier},
                                   {Qt::Key_S, Qt::ControlModifier}};
  for (const Case& c : cases) {
    QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers);
    // Qt events start out accepted, so without this the check would pass even if the field did
    // nothing.
    event.ignore();
    QCoreApplication::sendEvent(edit_, &event);
    EXPECT_TRUE(event.isAccepted()) << c.key;
  }
}

TEST_F(InPlaceEditTest, WidensToItsTextButNeverBeyondTheParent) {
  Open(QString(), QRect(20, 5, 30, 18));
  Type(edit_, QStringLiteral("wide"));
  const int afterShort = edit_->width();
  EXPECT_GE(afterShort, 30);
  Type(edit_, QString(80, u'W'));
  EXPECT_GT(edit_->width(), afterShort);
  // Opened at x 20 in a parent 200 wide, the field can grow to 180 at most; the 80 letters take it
  // there and further typing leaves its right edge in place.
  EXPECT_EQ(edit_->x() + edit_->width(), parent_.width());
  Type(edit_, QStringLiteral("WWW"));
  EXPECT_EQ(edit_->x() + edit_->width(), parent_.width());
}

TEST_F(InPlaceEditTest, OpensWithItsTextWhollySelected) {
  Open(QStringLiteral("Garden view"));
  EXPECT_EQ(edit_->selectedText(), QStringLiteral("Garden view"));
}

// ---- IpEdit.

class IpEditTest : public testing::Test {
 protected:
  void Open(const QString& text, bool numbersOnly) {
    parent_.resize(200, 100);
    // The same field is created again on each call, so Create has to reset the text, mode, limit
    // and closing state left by the previous use.
    ASSERT_TRUE(edit_->Create(&parent_, QRect(10, 10, 80, 18), 7, text,
                              QColor::fromRgb(IpEdit::kMaterialsListColour), numbersOnly));
  }
  QWidget parent_;
  IpEdit* edit_ = new IpEdit;  // child of the parent after Create
  std::vector<std::pair<int, bool>> ends_;
  void Listen() {
    edit_->SetEndSink([this](int id, bool accepted) { ends_.emplace_back(id, accepted); });
  }
};

TEST_F(IpEditTest, ReportsAcceptanceOrCancellationOnceAndCloses) {
  struct Case {
    const char* name;
    int key;  // 0: a click elsewhere takes the focus
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"Return", Qt::Key_Return, true},
      {"Escape", Qt::Key_Escape, false},
      {"focus loss", 0, true},
  };
  Listen();
  for (const Case& c : cases) {
    ends_.clear();
    Open(QStringLiteral("12"), true);
    Type(edit_, QStringLiteral("34"));
    QString seen;
    // Replaces the sink from Listen so that the text is read during the report: an owner must
    // still find the typed value there.
    edit_->SetEndSink([&](int id, bool accepted) {
      ends_.emplace_back(id, accepted);
      seen = edit_->text();
    });
    if (c.key != 0)
      Key(edit_, c.key);
    else
      FocusOut(edit_);
    FocusOut(edit_);
    ASSERT_EQ(ends_.size(), 1u) << c.name;
    EXPECT_EQ(ends_[0], std::make_pair(7, c.accepted)) << c.name;
    EXPECT_EQ(seen, QStringLiteral("34")) << c.name;
    EXPECT_TRUE(edit_->IsClosing()) << c.name;
    // IsClosing is already true, but the hiding may wait for the event queue.
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit_->isHidden()) << c.name;
  }
}

TEST_F(IpEditTest, AnOwnerThatClosesTheFieldInItsHandlerIsNotReportedTwice) {
  Open(QStringLiteral("5"), false);
  edit_->SetEndSink([this](int id, bool accepted) {
    ends_.emplace_back(id, accepted);
    // Closes the field while its own report is still running, and neither this nor the later focus
    // loss may cause a second one.
    edit_->Close();
  });
  Key(edit_, Qt::Key_Return);
  FocusOut(edit_);
  QCoreApplication::processEvents();
  EXPECT_EQ(ends_.size(), 1u);
  EXPECT_TRUE(edit_->isHidden());
}

TEST_F(IpEditTest, NumbersOnlyRefusesLettersButNotControlKeys) {
  struct Case {
    const char* name;
    QString typed;
    int backspaces;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"letters dropped", "12a.5x", 0, "12.5"},
      {"backspace passes", "987", 1, "98"},
      {"at most twelve characters", "1234567890123456", 0, "123456789012"},
  };
  for (const Case& c : cases) {
    Open(QString(), true);
    Type(edit_, c.typed);
    for (int i = 0; i < c.backspaces; ++i) Key(edit_, Qt::Key_Backspace);
    EXPECT_EQ(edit_->text(), c.expected) << c.name;
  }
}

TEST_F(IpEditTest, LimitsFollowTheMode) {
  Open(QStringLiteral("12345678901234567"), true);
  // The value given is kept whole even beyond the typing limit.
  EXPECT_EQ(edit_->text(), QStringLiteral("12345678901234567"));
  EXPECT_EQ(edit_->GetLimitText(), IpEdit::kNumberLimit);
  // Reopening in the other mode must replace the number limit, or names would be cut to the
  // shorter length.
  Open(QStringLiteral("Brick"), false);
  EXPECT_EQ(edit_->GetLimitText(), IpEdit::kTextLimit);
  Type(edit_, QStringLiteral("Stone 2"));
  EXPECT_EQ(edit_->text(), QStringLiteral("Stone 2"));
}

TEST_F(IpEditTest, PastedLettersAreRefusedInNumbersOnlyMode) {
  Open(QString(), true);
  // Letters are filtered out one by one and do not make the whole paste fail, so the digits 1, 2
  // and 3 remain.
  QGuiApplication::clipboard()->setText(QStringLiteral("1a2b3"));
  Paste(edit_);
  EXPECT_EQ(edit_->text(), QStringLiteral("123"));
}

TEST_F(IpEditTest, ReopeningReportsAgain) {
  Listen();
  Open(QStringLiteral("1"), true);
  Key(edit_, Qt::Key_Escape);
  Open(QStringLiteral("2"), true);
  // A closing flag left over from the Escape would suppress the second report.
  EXPECT_FALSE(edit_->IsClosing());
  Key(edit_, Qt::Key_Return);
  const std::vector<std::pair<int, bool>> expected = {{7, false}, {7, true}};
  EXPECT_EQ(ends_, expected);
  EXPECT_EQ(edit_->palette().color(QPalette::Base), QColor(220, 255, 230));
}

}  // namespace
