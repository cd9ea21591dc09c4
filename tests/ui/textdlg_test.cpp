// The text dialog: the design's line feeds show as lines and come back as
// single line feeds, carriage returns (also pasted ones) never reach the
// design, every other character comes back as it was, the whole text is
// selected at the start, Enter starts a new line and Escape cancels.

#include "ui/textdlg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "support/fakeapp.h"

namespace {

void Press(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
}

class TextDlgTest : public testing::Test {
 protected:
  FakeApp app;
};

TEST_F(TextDlgTest, TextsComeBackWithSingleLineFeeds) {
  struct Case {
    const char* name;
    QString given;  // the design's text
    int lines;      // shown in the field
    QString pasted;  // over the whole text, when not null
    QString back;   // after OK
  };
  const Case cases[] = {
      {"two lines", QStringLiteral("a\nb"), 2, QString(), QStringLiteral("a\nb")},
      {"carriage returns from the design", QStringLiteral("a\r\nb\r"), 2, QString(),
       QStringLiteral("a\nb")},
      {"no text at all", QString(), 1, QString(), QString()},
      {"an empty last line", QStringLiteral("a\n"), 2, QString(), QStringLiteral("a\n")},
      {"a carriage return pasted alone", QStringLiteral("x"), 1, QStringLiteral("a\rb"),
       QStringLiteral("ab")},
      {"pasted pairs", QStringLiteral("x"), 3, QStringLiteral("a\r\nb\r\nc"),
       QStringLiteral("a\nb\nc")},
      // A text the user did not touch comes back as it was, non-breaking
      // spaces and tabs included.
      {"non-breaking space and tab", QStringLiteral("10\u00A0m\tx\ny"), 2, QString(),
       QStringLiteral("10\u00A0m\tx\ny")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextDlg dialog(nullptr, c.given);
    dialog.show();
    if (!c.pasted.isNull()) {
      QGuiApplication::clipboard()->setText(c.pasted);
      dialog.GetEdit()->paste();
    }
    EXPECT_EQ(dialog.GetEdit()->document()->blockCount(), c.lines);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetText(), c.back);
  }
}

TEST_F(TextDlgTest, OpensWithTheWholeTextSelectedInTheField) {
  TextDlg dialog(nullptr, QStringLiteral("old\ntext"));
  dialog.show();
  const QTextCursor cursor = dialog.GetEdit()->textCursor();
  EXPECT_EQ(cursor.selectionStart(), 0);
  EXPECT_EQ(cursor.selectionEnd(), QStringLiteral("old\ntext").size());
  // Typing replaces it.
  dialog.GetEdit()->insertPlainText(QStringLiteral("new"));
  EXPECT_EQ(dialog.GetText(), QStringLiteral("new"));
}

TEST_F(TextDlgTest, EnterStartsANewLineAndEscapeCancels) {
  TextDlg dialog(nullptr, QStringLiteral("ab"));
  dialog.show();
  QPlainTextEdit* edit = dialog.GetEdit();
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(1);
  edit->setTextCursor(cursor);
  Press(edit, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.GetText(), QStringLiteral("a\nb"));

  Press(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
