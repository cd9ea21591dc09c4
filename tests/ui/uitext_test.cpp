// The text rows of the property panel: what the read-only row shows and
// that it never reports, when the one-line field reports (leaving it,
// Enter, Tab; clearing it), how a long text is shortened and edited in its
// dialog, and the plant names row with its dialog.
#include "ui/uitext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "support/fakeapp.h"
#include "ui/button.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/plantsearchdlgs.h"
#include "ui/textdlg.h"
#include "ui/uimetrics.h"

namespace {

// Holds the arguments of one OnControl call. The text is a copy, so it can still be checked after
// the row that sent it has moved on.
struct Report {
  int32_t id;
  QString text;
  bool final;
};

// A parent row that records the reports reaching it.
class RecordingParent : public QWidget, public UIControl {
 public:
  RecordingParent() : UIControl(nullptr, 1) { resize(400, 300); }
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
  // Reports are appended in the order they arrive and passed no further, so a test can check their
  // count as well as their content. Tests clear the list after a setup step whose reports should
  // not count.
  void OnControl(int32_t id, const QString& text, bool final) override {
    reports.push_back({id, text, final});
  }
  std::vector<Report> reports;
};

// Handling one event can post another, so a single pass might leave work behind. Three passes let
// such short chains run out.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The events go straight to the widget, so it needs neither real focus nor an active window. They
// carry a key code but no text, which is enough for Enter and Tab; a letter sent this way would
// type nothing into a line edit.
void Key(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Only the event is delivered: real focus does not move, and the widget need not have had it. It
// can therefore be sent again after a commit to look for a second report.
void LoseFocus(QWidget* widget) {
  QFocusEvent event(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(widget, &event);
}

// The position is in the widget's own coordinates. The button state names the left button on the
// press and no button on the release, because Qt gives the state as it is after the event. If the
// click opens a modal dialog, that dialog runs inside this call, so its DialogAnswer has to exist
// beforehand.
void Click(QWidget* widget, QPoint pos) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos),
                      QPointF(widget->mapToGlobal(pos)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
  Settle();
}

// Answers the next modal dialog of type D once it is up: `act` fills it
// and says whether to accept. Counts the dialogs seen.
template <typename D>
class DialogAnswer {
 public:
  // Create this before the call that opens the dialog. A modal dialog blocks its caller, and only
  // the timer firing in the dialog's own event loop gets a chance to answer it. The callback holds
  // a pointer to this object; the timer is a member, so the connection ends along with it.
  explicit DialogAnswer(std::function<bool(D&)> act) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  // Stays 0 when no dialog came up, so a test can also prove that nothing opened.
  int seen = 0;

 private:
  // Top-level widgets include hidden ones, hence the visibility check. At most one dialog is
  // answered per tick, and the loop is left at once because closing a dialog may change the set of
  // widgets being walked.
  void Poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<D*>(widget);
      if (!dialog || !dialog->isVisible()) continue;
      ++seen;
      if (act_(*dialog)) {
        dialog->accept();
      } else {
        dialog->reject();
      }
      return;
    }
  }
  // Returns true to accept the dialog and false to reject it.
  std::function<bool(D&)> act_;
  QTimer timer_;
};

class TextRowTest : public testing::Test {
 protected:
  // The third value is the right edge, not a width. The bottom of 500 leaves far more room than a
  // row takes, since the rows set their own height.
  UIRect Row() const { return {10, 5, 290, 500}; }

  // Declared before the parent so that it is built first and destroyed last. The rows are locals
  // of each test and are gone before either of them.
  FakeApp app_;
  RecordingParent parent_;
};

// ---- UIStatic.

TEST_F(TextRowTest, StaticPlacesItsValueAndNeverReports) {
  const int labelWidth = GetUiMetrics().DialogX(60);
  struct Case {
    const char* label;
    bool expectLabel;
    bool expectItalic;
    int expectValueX;
  };
  // Only a real label takes up the label column and pushes the value to the right. An empty label
  // leaves the value at 0, and "(italic)" acts as a marker: it creates no label, but makes the
  // value's font italic.
  const std::vector<Case> cases = {
      {"Area", true, false, labelWidth},
      {"", false, false, 0},
      {"(italic)", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UIStatic row(&parent_, 7, Row(), QStringLiteral("12 sq ft"), QString::fromLatin1(c.label),
                 Static::kStyleEndEllipsis);
    EXPECT_EQ(row.height(), GetUiMetrics().DialogY(8));
    EXPECT_EQ(row.GetLabel() != nullptr, c.expectLabel);
    EXPECT_EQ(row.IsItalic(), c.expectItalic);
    EXPECT_EQ(row.GetValueStatic()->font().italic(), c.expectItalic);
    EXPECT_EQ(row.GetValueStatic()->x(), c.expectValueX);
    // QRect::right() is left + width - 1, so 1 is added to get the true edge.
    EXPECT_EQ(row.GetValueStatic()->geometry().right() + 1, row.width());
    EXPECT_TRUE(row.GetValueStatic()->GetStyle() & Static::kStyleEndEllipsis);
    EXPECT_EQ(row.GetValueStatic()->GetText(), QStringLiteral("12 sq ft"));

    row.SetValueText(QStringLiteral("14 sq ft"), true, true);
    EXPECT_EQ(row.GetValueStatic()->GetText(), QStringLiteral("14 sq ft"));
    EXPECT_EQ(row.GetValueText(), QStringLiteral("14 sq ft"));
  }
  // The list is not cleared between cases, so this covers construction and the notifying
  // SetValueText call for all three labels.
  EXPECT_TRUE(parent_.reports.empty());
}

// ---- UIString.

TEST_F(TextRowTest, StringFieldReportsWhenLeftOrCommitted) {
  enum Leave { kFocus, kEnter, kTab };
  struct Case {
    const char* name;
    const char* value;  // the panel's value
    const char* typed;
    Leave leave;
    std::vector<QString> expect;  // reports reaching the row's parent
  };
  // A cleared field reports a line feed instead of an empty string, whichever way it is left.
  // Changes are compared without regard to letter case, so "Oak" to "OAK" reports nothing.
  const std::vector<Case> cases = {
      {"cleared and left: a line feed", "Oak", "", kFocus, {QStringLiteral("\n")}},
      {"cleared and Enter: a line feed", "Oak", "", kEnter, {QStringLiteral("\n")}},
      {"cleared and Tab: a line feed", "Oak", "", kTab, {QStringLiteral("\n")}},
      {"changed and left", "Oak", "Maple", kFocus, {QStringLiteral("Maple")}},
      {"changed and Enter", "Oak", "Maple", kEnter, {QStringLiteral("Maple")}},
      {"changed and Tab", "Oak", "Maple", kTab, {QStringLiteral("Maple")}},
      {"letter case only", "Oak", "OAK", kFocus, {}},
      {"unchanged", "Oak", "Oak", kEnter, {}},
      {"typed into an empty value", "", "Elm", kFocus, {QStringLiteral("Elm")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIString row(&parent_, 9, Row(), QString(), QStringLiteral("Name"));
    // Sets the text that later edits are compared with, without notifying. The list is then
    // emptied so that only the edit below is counted.
    row.SetValueText(QString::fromLatin1(c.value), true, false);
    parent_.reports.clear();
    UIStringEdit* edit = row.GetEdit();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.value));

    // QLineEdit::setText does not emit textEdited, so these cases pass only if the row compares
    // the text itself when the field is left or committed.
    edit->setText(QString::fromLatin1(c.typed));
    switch (c.leave) {
      case kFocus: LoseFocus(edit); break;
      case kEnter: Key(edit, Qt::Key_Return); break;
      case kTab: Key(edit, Qt::Key_Tab); break;
    }
    // Leaving after a commit adds nothing.
    if (c.leave != kFocus) LoseFocus(edit);

    // Stops the test on a mismatch, because the loop below indexes the reports by the expected
    // count.
    ASSERT_EQ(parent_.reports.size(), c.expect.size());
    for (size_t i = 0; i < c.expect.size(); ++i) {
      EXPECT_EQ(parent_.reports[i].id, 9);
      EXPECT_EQ(parent_.reports[i].text, c.expect[i]);
      EXPECT_TRUE(parent_.reports[i].final);
    }
  }
}

TEST_F(TextRowTest, StringFieldTakesPanelValuesSilently) {
  UIString row(&parent_, 9, Row(), QStringLiteral("Oak"), QStringLiteral("Name"));
  parent_.reports.clear();
  UIStringEdit* edit = row.GetEdit();
  EXPECT_EQ(edit->GetId(), UIString::kEditId);
  EXPECT_EQ(edit->x(), GetUiMetrics().DialogX(60));
  // The field cannot be reached through the Tab chain, although it does handle the Tab key itself,
  // as the test above shows.
  EXPECT_EQ(edit->focusPolicy() & Qt::TabFocus, 0);

  // A value written by the panel is shown and not reported back, and is
  // the text that later edits are compared with.
  row.SetValueText(QStringLiteral("Birch"), true, false);
  EXPECT_EQ(edit->text(), QStringLiteral("Birch"));
  // Were the comparison still made with "Oak", leaving the field now would report "Birch".
  LoseFocus(edit);
  EXPECT_TRUE(parent_.reports.empty());
  // The row's own notify path stays silent.
  row.SetValueText(QStringLiteral("Ash"), true, true);
  EXPECT_EQ(edit->text(), QStringLiteral("Birch"));
  EXPECT_TRUE(parent_.reports.empty());
}

// ---- UIText.

TEST_F(TextRowTest, LongTextIsShortenedForDisplayAndReportedInFull) {
  const QString fiveHundred(500, QLatin1Char('a'));
  const QString lateBreak = QString(300, QLatin1Char('b')) + QStringLiteral("\nsecond");
  struct Case {
    const char* name;
    QString text;
    QString shown;
  };
  // Text is cut at its first line feed and gets three dots, or else is cut at 299 characters with
  // no dots. In the late break case the line feed is at index 300, beyond the cut, so 299 letters
  // show and no dots are added. A leading line feed leaves only the dots.
  const std::vector<Case> cases = {
      {"two lines", QStringLiteral("First line\nSecond line"), QStringLiteral("First line...")},
      {"500 characters", fiveHundred, QString(299, QLatin1Char('a'))},
      {"line feed beyond the cut", lateBreak, QString(299, QLatin1Char('b'))},
      {"leading line feed", QStringLiteral("\nrest"), QStringLiteral("...")},
      {"short", QStringLiteral("Short"), QStringLiteral("Short")},
  };
  UIText row(&parent_, 11, Row(), QString());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent_.reports.clear();
    row.SetValueText(c.text, true, true);
    EXPECT_EQ(row.GetDisplay()->GetText(), c.shown);
    // Shortening affects the display alone; the stored value and the report keep the whole text.
    EXPECT_EQ(row.GetValueText(), c.text);
    ASSERT_EQ(parent_.reports.size(), 1u);
    EXPECT_EQ(parent_.reports[0].text, c.text);
    EXPECT_EQ(parent_.reports[0].id, 11);
  }
  parent_.reports.clear();
  row.SetValueText(QStringLiteral("quiet"), true, false);
  EXPECT_TRUE(parent_.reports.empty());
}

TEST_F(TextRowTest, TextDialogOkReportsItsTextCancelReportsNothing) {
  UIText row(&parent_, 11, Row(), QStringLiteral("old\ntext"));
  EXPECT_TRUE(parent_.reports.empty());
  {
    QString seenText;
    // The enclosing block ends this answer and its timer before the second dialog opens, so the
    // two cannot both respond to it.
    DialogAnswer<TextDlg> answer([&](TextDlg& dialog) {
      seenText = dialog.GetText();
      dialog.GetEdit()->setPlainText(QStringLiteral("new\r\ntext"));
      return true;
    });
    // A click on the display opens the dialog as the button does.
    Click(row.GetDisplay(), QPoint(3, 3));
    EXPECT_EQ(answer.seen, 1);
    EXPECT_EQ(seenText, QStringLiteral("old\ntext"));
  }
  ASSERT_EQ(parent_.reports.size(), 1u);
  // The carriage return put into the dialog is gone: line breaks are reported as a single line
  // feed.
  EXPECT_EQ(parent_.reports[0].text, QStringLiteral("new\ntext"));
  EXPECT_TRUE(parent_.reports[0].final);
  EXPECT_EQ(row.GetDisplay()->GetText(), QStringLiteral("new..."));

  parent_.reports.clear();
  {
    DialogAnswer<TextDlg> answer([](TextDlg& dialog) {
      dialog.GetEdit()->setPlainText(QStringLiteral("thrown away"));
      return false;
    });
    row.EditText();
    EXPECT_EQ(answer.seen, 1);
  }
  EXPECT_TRUE(parent_.reports.empty());
  EXPECT_EQ(row.GetValueText(), QStringLiteral("new\ntext"));
}

// ---- UIPlantNames.

TEST_F(TextRowTest, PlantNamesShowTwoLinesAndEditOnlyFourLineValues) {
  struct Case {
    const char* name;
    QString value;
    QString first;
    QString second;
    bool offersDialog;
  };
  // Only the first two lines are ever shown, and missing ones show as empty. The dialog is offered
  // only when all four lines are present.
  const std::vector<Case> cases = {
      {"four lines", QStringLiteral("Red Oak\nQuercus rubra\nOak\nQuercus"),
       QStringLiteral("Red Oak"), QStringLiteral("Quercus rubra"), true},
      {"three lines", QStringLiteral("Red Oak\nQuercus rubra\nOak"), QStringLiteral("Red Oak"),
       QStringLiteral("Quercus rubra"), false},
      {"one line", QStringLiteral("Red Oak"), QStringLiteral("Red Oak"), QString(), false},
      {"empty", QString(), QString(), QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIPlantNames row(&parent_, 13, Row(), c.value);
    EXPECT_EQ(row.height(), UIPlantNames::kHeight);
    EXPECT_EQ(row.GetFirstLine()->GetText(), c.first);
    EXPECT_EQ(row.GetSecondLine()->GetText(), c.second);
    EXPECT_TRUE(parent_.reports.empty());

    // Also needed in the cases that expect no dialog: one opened by mistake would be counted and
    // closed instead of blocking the test.
    DialogAnswer<PlantNamesDlg> answer([](PlantNamesDlg&) { return false; });
    Click(row.GetEditButton(), QPoint(3, 3));
    EXPECT_EQ(answer.seen, c.offersDialog ? 1 : 0);
    EXPECT_TRUE(parent_.reports.empty());
  }
}

TEST_F(TextRowTest, PlantNamesDialogKeepsTheDefaultsAndIgnoresCaseOnlyChanges) {
  const QString value = QStringLiteral("Red Oak\nQuercus rubra\nOak\nQuercus");
  struct Case {
    const char* name;
    QString first;
    QString second;
    QString expect;  // empty: nothing reported
  };
  // The last two lines, "Oak" and "Quercus", are carried over unchanged from the old value. A line
  // break pasted into a name becomes a space; if kept, "Red\nMaple" would make five lines and push
  // the defaults out of place.
  const std::vector<Case> cases = {
      {"renamed", QStringLiteral("Scarlet Oak"), QStringLiteral("Q. coccinea"),
       QStringLiteral("Scarlet Oak\nQ. coccinea\nOak\nQuercus")},
      {"letter case only", QStringLiteral("RED OAK"), QStringLiteral("quercus rubra"), QString()},
      {"a pasted line break stays inside its name", QStringLiteral("Red\nMaple"),
       QStringLiteral("Acer rubrum"), QStringLiteral("Red Maple\nAcer rubrum\nOak\nQuercus")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIPlantNames row(&parent_, 13, Row(), value);
    parent_.reports.clear();
    QString shownFirst;
    DialogAnswer<PlantNamesDlg> answer([&](PlantNamesDlg& dialog) {
      // Read before the edits are overwritten, to show that the dialog opened with the row's
      // current name.
      shownFirst = dialog.GetCommonName();
      dialog.GetCommonEdit()->setText(c.first);
      dialog.GetBotanicalEdit()->setText(c.second);
      return true;
    });
    row.OnEditNames();
    EXPECT_EQ(answer.seen, 1);
    EXPECT_EQ(shownFirst, QStringLiteral("Red Oak"));
    // The dialog was accepted here, yet a change of letter case alone must not produce a report.
    if (c.expect.isEmpty()) {
      EXPECT_TRUE(parent_.reports.empty());
      continue;
    }
    ASSERT_EQ(parent_.reports.size(), 1u);
    EXPECT_EQ(parent_.reports[0].text, c.expect);
    EXPECT_TRUE(parent_.reports[0].final);
  }
}

// ---- UIDivider.

TEST_F(TextRowTest, DividerSpansTheGroupAndTakesNoPart) {
  const UiMetrics& m = GetUiMetrics();
  UIDivider divider(&parent_, 24, {m.DialogX(6) + 2, 0, 200, 500});
  int dx = 0;
  // Starts at a value other than 0 to prove that the call sets dy and does not merely leave it
  // alone.
  int dy = 5;
  divider.GetLayoutOffset(dx, dy);
  EXPECT_EQ(dx, 1 - m.DialogX(3));
  EXPECT_EQ(dy, 0);
  // The width runs from the row's left edge to the right edge at 200, plus DialogX(4) + 1. If
  // DialogX(6) were 12 and DialogX(4) were 8, that would be 200 - 14 + 8 + 1 = 195.
  EXPECT_EQ(divider.width(), 200 - (m.DialogX(6) + 2) + m.DialogX(4) + 1);
  EXPECT_EQ(divider.height(), m.DialogY(3));
  // Disabling has no effect on a divider; it still says it is enabled.
  divider.Enable(false);
  EXPECT_TRUE(divider.IsEnabled());
  // Rendering through grab() works without showing the window. The centre pixel must lie on the
  // drawn line.
  const QImage face = divider.grab().toImage();
  EXPECT_EQ(face.pixel(divider.width() / 2, divider.height() / 2), UIDivider::kLineColour);
}

}  // namespace
