/*
 * Drives number rows, each with a label, a slider and a number box, on a parent that records what
 * they report. A typical test builds a row with Make, which drops the reports of the build, acts
 * on the row, and compares the recorded reports with an exact list. Typed text and slider changes
 * are expected to arrive as the row's id, a value text and a final flag, while values written
 * without notify stay silent. Rows built in a loop stay alive on one shared panel, so the recorded
 * lists have to be cleared between cases.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/cformat.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "ui/statics.h"
#include "ui/uicontrol.h"
#include "ui/uifloat.h"
#include "ui/uimetrics.h"

namespace {

// Compared field by field, so an EXPECT_EQ on whole vectors checks the number of reports, their
// order and their exact text: "20" and "20.000000" are different reports.
struct Report {
  int32_t id;
  QString text;
  bool final;
  bool operator==(const Report& other) const {
    return id == other.id && text == other.text && final == other.final;
  }
};

// Used by gtest to print the reports when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << "{" << r.id << ", \"" << r.text.toStdString() << "\", "
             << (r.final ? "final" : "intermediate") << "}";
}

// Stands in for the panel: records what reaches it from the rows.
class Recorder : public QWidget, public UIControl {
 public:
  Recorder() : UIControl(nullptr, 1) {
    resize(700, 200);
    other = new QLineEdit(this);
    other->setGeometry(600, 150, 80, 20);
  }

  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
  void OnControl(int32_t id, const QString& text, bool final) override {
    reports.push_back({id, text, final});
  }
  void RegisterFocus(UIControl* control) override { registered.push_back(control); }
  // Only recorded, no focus is moved here, so a test reads from the list which box asked to move
  // on.
  void FocusNext(UIControl* control) override { focusNext.push_back(control); }

  std::vector<Report> reports;
  std::vector<UIControl*> registered;
  std::vector<UIControl*> focusNext;
  QLineEdit* other = nullptr;  // somewhere else to put the focus
};

// The box range 0..50 is narrower than the slider range 0..100, so slider positions above 50 must
// be clamped by the box. With 0..100 the position on the track and the value are the same number.
struct RowArgs {
  QString value = QStringLiteral("10");
  float minimum = 0.0f;
  float maximum = 50.0f;
  float sliderMinimum = 0.0f;
  float sliderMaximum = 100.0f;
  int decimals = 1;
  int kind = 0;
  bool show = true;
  int width = 400;
};

constexpr int32_t kRowId = 77;

// Goes straight to the widget and is handled before sendEvent returns, so results can be checked
// at once.
void SendKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  // The held buttons are the state after the event: none after a release, but the left one during
  // a move, which is what makes the move a drag. A move itself names no button as its cause.
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// A row on a recording parent, in an active window so that focus works.
class UIFloatTest : public testing::Test {
 protected:
  void SetUp() override {
    // The panel has to be on screen as well as active: isVisible() on a number box is true only if
    // its ancestors are visible too.
    panel_.show();
    QApplication::setActiveWindow(&panel_);
  }
  // Runs before the fixture's members are destroyed, so the rows and the panel still exist when
  // the window stops being active.
  void TearDown() override { QApplication::setActiveWindow(nullptr); }

  // Builds a row; the report of the initial value (which the real panel
  // ignores while it builds) is cleared unless asked for.
  UIFloat* Make(const RowArgs& a, bool keepBuildReports = false) {
    // Each row starts 24 pixels below the one before, counted from the rows already built: tops at
    // 4, 28, 52. The rectangle is a.width wide, and its bottom of 1000 is only room, since a row
    // is expected to be 20 high.
    rows_.push_back(std::make_unique<UIFloat>(
        &panel_, kRowId, UIRect{6, 4 + 24 * static_cast<int>(rows_.size()), 6 + a.width, 1000},
        a.value, a.minimum, a.maximum, a.sliderMinimum, a.sliderMaximum, a.decimals,
        QStringLiteral("Height"), a.kind, a.show));
    if (!keepBuildReports) panel_.reports.clear();
    return rows_.back().get();
  }

  FakeApp app_;
  Recorder panel_;
  // Declared after the panel, so the rows go first and never outlive what they report to.
  std::vector<std::unique_ptr<UIFloat>> rows_;
};

// ---- Building.

TEST_F(UIFloatTest, PlacesLabelSliderAndBoxInTheRow) {
  const UiMetrics& m = GetUiMetrics();
  struct Case {
    const char* name;
    int width;
    bool show;
  };
  // In the narrow row only 10 pixels are left after the label, and taking off the box's space
  // makes that less still, so the floor of 30 wins and the slider reaches past the row's right
  // edge.
  const std::vector<Case> cases = {
      {"with the number box", 400, true},
      {"box hidden: the slider takes its place", 400, false},
      {"narrow row: the slider keeps 30 pixels", m.DialogX(60) + 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowArgs args;
    args.width = c.width;
    args.show = c.show;
    UIFloat* row = Make(args);
    EXPECT_EQ(row->height(), 20);
    EXPECT_EQ(row->width(), c.width);
    EXPECT_EQ(row->GetLabel()->GetText(), QStringLiteral("Height"));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge where
    // the next part starts.
    EXPECT_EQ(row->GetLabel()->geometry().right() + 1, m.DialogX(60));

    const QRect slider = row->GetSlider()->geometry();
    const int boxSpace = c.show ? m.DialogX(29) : 0;
    EXPECT_EQ(slider.left(), m.DialogX(60));
    EXPECT_EQ(slider.width(), std::max(c.width - m.DialogX(60) - boxSpace, 30));
    EXPECT_EQ(slider.height(), 20);

    UIFloatEdit* box = row->GetNumberBox();
    EXPECT_EQ(box->isVisible(), c.show);
    EXPECT_EQ(box->IsHidden(), !c.show);
    // Box edges follow from the row width only where the slider was not held at its 30 pixel
    // floor. The box then fills the 29 units kept for it, less 3 on its left and 1 on its right.
    if (c.show && c.width == 400) {
      EXPECT_EQ(box->geometry().left(), slider.right() + 1 + m.DialogX(3));
      EXPECT_EQ(box->geometry().right() + 1, c.width - m.DialogX(1));
      EXPECT_EQ(box->geometry().top(), m.DialogY(1));
      EXPECT_EQ(box->height(), m.DialogY(8));
    }
    EXPECT_EQ(row->GetNumberBox()->GetId(), UIFloat::kEditId);
    EXPECT_EQ(row->GetSlider()->GetId(), UIFloat::kSliderId);
  }
}

TEST_F(UIFloatTest, EmptyValueShowsNothingAndReportsNothing) {
  RowArgs args;
  args.value = QString();
  args.sliderMinimum = 20.0f;  // position 0 is not value 0 here
  UIFloat* row = Make(args, /*keepBuildReports=*/true);
  EXPECT_TRUE(panel_.reports.empty());
  EXPECT_TRUE(row->GetNumberBox()->text().isEmpty());
  EXPECT_TRUE(row->GetNumberBox()->GetValueText().isEmpty());
  // Value 0 on a 20..100 slider would be position (0 - 20) / 0.8 = -25, so a 0 here shows that the
  // thumb was put at the start of the track and not mapped from a number.
  EXPECT_EQ(row->GetSlider()->GetValue(), 0.0f);

  // A value, then "no value" again (the selection now differs), even with
  // notify set.
  row->SetValueText(QStringLiteral("30"), true, false);
  row->SetValueText(QString(), true, true);
  EXPECT_TRUE(row->GetNumberBox()->text().isEmpty());
  EXPECT_TRUE(row->GetNumberBox()->GetValueText().isEmpty());
  EXPECT_EQ(row->GetSlider()->GetValue(), 0.0f);
  EXPECT_TRUE(panel_.reports.empty());
}

TEST_F(UIFloatTest, BuildingReportsTheClampedValueOnce) {
  RowArgs args;
  args.value = QStringLiteral("80");
  UIFloat* row = Make(args, /*keepBuildReports=*/true);
  // 80 is clamped to 50 and reported with six decimals, once and as final. The slider follows the
  // clamped value here, while a value written later leaves it at the number in the text.
  const std::vector<Report> expected = {{kRowId, QStringLiteral("50.000000"), true}};
  EXPECT_EQ(panel_.reports, expected);
  EXPECT_EQ(row->GetSlider()->GetValue(), 50.0f);
}

// ---- Values written by the panel.

TEST_F(UIFloatTest, WrittenValuesAreClampedShownAndNeverReported) {
  struct Case {
    const char* name;
    float minimum, maximum;
    const char* text;
    const char* shown;
    const char* valueText;
    float sliderPosition;  // slider range 0..100: the text's own number
  };
  // The box rounds to one decimal for display but keeps the value: 12.26 shows "12.3" and reads
  // back "12.260000". With the minimum above the maximum the result is the maximum, as when the
  // lower limit is applied first: 7 is raised to 10, then cut to 5. The other order would end at
  // 10.
  const std::vector<Case> cases = {
      {"inside the range", 0, 50, "12.26", "12.3", "12.260000", 12.26f},
      {"on the minimum", 2, 50, "2", "2", "2.000000", 2},
      {"below the minimum", 2, 50, "-7", "2", "2.000000", -7},
      {"above the maximum", 0, 50, "500", "50", "50.000000", 500},
      {"not a number reads as 0", 0, 50, "abc", "0", "0.000000", 0},
      {"not a number, then clamped", 3, 50, "abc", "3", "3.000000", 0},
      {"nan reads as 0", -5, 50, "nan", "0", "0.000000", 0},
      {"infinity becomes the maximum", 0, 50, "inf", "50", "50.000000", 100},
      {"minimum above maximum, low value", 10, 5, "0", "5", "5.000000", 0},
      {"minimum above maximum, between", 10, 5, "7", "5", "5.000000", 7},
      {"minimum above maximum, high value", 10, 5, "20", "5", "5.000000", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowArgs args;
    args.minimum = c.minimum;
    args.maximum = c.maximum;
    // 4 is in none of the expected columns, so a row that ignored the write would fail at the box
    // or at the slider.
    args.value = QStringLiteral("4");
    UIFloat* row = Make(args);
    row->SetValueText(QString::fromUtf8(c.text), true, false);
    UIFloatEdit* box = row->GetNumberBox();
    EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(box->GetShownText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(box->GetValueText(), QString::fromUtf8(c.valueText));
    // A box without the focus shows no selection.
    EXPECT_TRUE(box->selectedText().isEmpty());
    // Only the "inf" row has 100 here, which marks it for the looser check: the thumb must be at
    // the end of the track or past it, with no exact number.
    if (c.sliderPosition == 100) {
      // "inf": far past the end of the track.
      EXPECT_GE(row->GetSlider()->GetValue(), 100.0f);
    } else {
      EXPECT_FLOAT_EQ(row->GetSlider()->GetValue(), c.sliderPosition);
    }
    EXPECT_TRUE(panel_.reports.empty());
  }
}

TEST_F(UIFloatTest, WrittenValueWithNotifyIsReportedAsTheRowsOwn) {
  UIFloat* row = Make(RowArgs{});
  row->SetValueText(QStringLiteral("20"), true, true);
  // The text goes out as it was written, not formatted to "20.000000" like a value from the box,
  // and under the row's id, not the box's.
  const std::vector<Report> expected = {{kRowId, QStringLiteral("20"), true}};
  EXPECT_EQ(panel_.reports, expected);
  EXPECT_EQ(row->GetNumberBox()->text(), QStringLiteral("20"));
}

TEST_F(UIFloatTest, ValueKindsFormatThroughTheRow) {
  struct Case {
    int kind;
    bool metric;
    const char* value;
    int decimals;
    const char* shown;
  };
  // The values are in inches, square inches or cubic inches where a size is meant: 66 / 12 is
  // 5'-6" and 66 * 0.0254 is 1.68 m, 1440 / 144 is 10 sq ft, 1728 / 231 is 7.48 gallons. Degrees,
  // seconds and speed keep their number, and 44.5 with no decimals rounds up to 45.
  const std::vector<Case> cases = {
      {0, false, "2.5", 2, "2.5"},
      {1, false, "66", 2, "5'-6\""},
      {1, true, "66", 2, "1.68 m"},
      {2, true, "0.5", 2, "13 mm"},
      {3, false, "44.5", 0, "45\u00B0"},
      {4, false, "1.5", 1, "1.5 s"},
      {5, false, "10", 2, "10 f/s"},
      {6, false, "1440", 2, "10 sq ft"},
      {7, false, "1728", 2, "1 cu ft"},
      {8, false, "1728", 2, "7.48 gals."},
      {8, true, "1728", 2, "28.32 L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.metric ? " metric" : ""));
    // Must be set before the row is built, since the shown text is read right after Make with no
    // call between.
    ScopedMetric metric(app_, c.metric);
    RowArgs args;
    args.kind = c.kind;
    args.decimals = c.decimals;
    // The default maximum of 50 would clamp the larger values, such as 1728.
    args.maximum = 100000.0f;
    args.value = QString::fromUtf8(c.value);
    UIFloat* row = Make(args);
    EXPECT_EQ(row->GetNumberBox()->text(), QString::fromUtf8(c.shown));
    // The value text stays in internal units whatever the kind.
    EXPECT_FLOAT_EQ(row->GetNumberBox()->GetValueText().toFloat(),
                    QString::fromUtf8(c.value).toFloat());
  }
}

// ---- Typing.

TEST_F(UIFloatTest, TypedTextIsCommittedByEnterTabAndFocusLoss) {
  enum How { kEnter, kTab, kFocusLoss };
  struct Case {
    const char* name;
    int kind;
    bool metric;
    const char* start;
    const char* typed;
    How how;
    const char* report;  // null: no report
    const char* shown;
  };
  // With a range of 1..50, 500 becomes 50 and -3 becomes 1. 2'6 is 2 * 12 + 6 = 30 inches and is
  // shown again in the row's own form. Text that differs from the shown text only in case counts
  // as unchanged: no report, and "1.5 S" stays as typed.
  const std::vector<Case> cases = {
      {"above the maximum + Enter", 0, false, "5", "500", kEnter, "50.000000", "50"},
      {"below the minimum + Tab", 0, false, "5", "-3", kTab, "1.000000", "1"},
      {"plain number on focus loss", 0, false, "5", "7.26", kFocusLoss, "7.260000", "7.3"},
      {"feet and inches", 1, false, "12", "2'6", kEnter, "30.000000", "2'-6\""},
      {"speed is a length per 12", 5, false, "1", "5", kEnter, "5.000000", "5 f/s"},
      {"same text in another case", 4, false, "1.5", "1.5 S", kFocusLoss, nullptr, "1.5 S"},
      {"same text + Enter", 0, false, "5", "5", kEnter, nullptr, "5"},
      {"no value and nothing typed", 0, false, "", "", kFocusLoss, nullptr, ""},
      {"no value, then typed", 0, false, "", "3", kTab, "3.000000", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMetric metric(app_, c.metric);
    RowArgs args;
    args.kind = c.kind;
    args.minimum = 1.0f;
    args.value = QString::fromUtf8(c.start);
    UIFloat* row = Make(args);
    UIFloatEdit* box = row->GetNumberBox();
    // The previous case's box may still have the focus and then loses it here. Reports are not
    // cleared after this line, so a second commit from that box would fail this case.
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    panel_.focusNext.clear();

    box->setText(QString::fromUtf8(c.typed));
    if (c.how == kEnter) SendKey(box, Qt::Key_Return);
    if (c.how == kTab) SendKey(box, Qt::Key_Tab);
    if (c.how == kFocusLoss) panel_.other->setFocus();

    std::vector<Report> expected;
    if (c.report) expected.push_back({kRowId, QString::fromUtf8(c.report), true});
    EXPECT_EQ(panel_.reports, expected);
    EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    if (c.report) {
      // The slider range is 0..100, so the position must equal the reported value, already
      // clamped.
      EXPECT_FLOAT_EQ(row->GetSlider()->GetValue(), QString::fromUtf8(c.report).toFloat());
    }
    // Enter and Tab move on to the next number box; a plain loss of the
    // focus does not.
    const std::vector<UIControl*> next =
        c.how == kFocusLoss ? std::vector<UIControl*>{} : std::vector<UIControl*>{box};
    EXPECT_EQ(panel_.focusNext, next);
    panel_.reports.clear();
  }
}

// Text that is not a value never replaces the value: the box shows the kept
// value again, reports nothing, says why, and after Enter or Tab keeps the
// focus so that the user can type again.
TEST_F(UIFloatTest, TextThatIsNoValueKeepsTheOldValueAndTellsTheUser) {
  enum How { kEnter, kTab, kFocusLoss };
  struct Case {
    const char* name;
    int kind;
    const char* start;
    const char* typed;
    How how;
    const char* shown;
  };
  // 1e40 is beyond the largest float, about 3.4e38, and is refused, not clamped to the maximum. An
  // emptied box is refused as well when it had a value, so typing cannot take a row back to "no
  // value". 12 inches show as 1'.
  const std::vector<Case> cases = {
      {"letters + Enter", 0, "5", "abc", kEnter, "5"},
      {"letters on focus loss", 0, "5", "abc", kFocusLoss, "5"},
      {"too large for a float", 0, "5", "1e40", kEnter, "5"},
      {"emptied box + Tab", 0, "5", "", kTab, "5"},
      {"blanks only", 0, "5", "   ", kEnter, "5"},
      {"a sign alone", 0, "5", "-", kEnter, "5"},
      {"not a length", 1, "12", "abc", kEnter, "1'"},
      {"an exponent is no length", 1, "12", "1e40", kFocusLoss, "1'"},
      {"no value stays no value", 0, "", "abc", kEnter, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMetric metric(app_, false);
    RowArgs args;
    args.kind = c.kind;
    args.minimum = 1.0f;
    args.value = QString::fromUtf8(c.start);
    UIFloat* row = Make(args);
    UIFloatEdit* box = row->GetNumberBox();
    // Both are taken before typing: the number and its text must come through a refusal unchanged.
    const float before = box->GetValue();
    const QString valueBefore = box->GetValueText();
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    // Cleared after the box has the focus, so whatever the previous row's box sent on losing it is
    // not counted.
    panel_.focusNext.clear();
    panel_.reports.clear();

    box->setText(QString::fromUtf8(c.typed));
    if (c.how == kEnter) SendKey(box, Qt::Key_Return);
    if (c.how == kTab) SendKey(box, Qt::Key_Tab);
    if (c.how == kFocusLoss) panel_.other->setFocus();

    EXPECT_TRUE(panel_.reports.empty());
    EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(box->GetValueText(), valueBefore);
    EXPECT_FLOAT_EQ(box->GetValue(), before);
    EXPECT_FALSE(box->GetRefusal().isEmpty());
    // The message has to name the value that was kept; a row without one has nothing to look for.
    if (*c.shown) {
      EXPECT_TRUE(box->GetRefusal().contains(QString::fromUtf8(c.shown)));
    }
    // Holds for Enter and Tab too: a refused text does not ask for the next box.
    EXPECT_TRUE(panel_.focusNext.empty());

    // A good value afterwards is taken, and the refusal is forgotten.
    box->setFocus();
    box->setText(QStringLiteral("7"));
    SendKey(box, Qt::Key_Return);
    EXPECT_FALSE(panel_.reports.empty());
    EXPECT_TRUE(box->GetRefusal().isEmpty());
    panel_.reports.clear();
  }
}

TEST_F(UIFloatTest, EnterCommitsOnceWhenTheFocusThenLeaves) {
  UIFloat* row = Make(RowArgs{});
  UIFloatEdit* box = row->GetNumberBox();
  box->setFocus();
  box->setText(QStringLiteral("20"));
  SendKey(box, Qt::Key_Enter);  // the keypad's Enter
  panel_.other->setFocus();
  // The Enter commits, and the loss of the focus then finds nothing new, so there is one report
  // and not two.
  const std::vector<Report> expected = {{kRowId, QStringLiteral("20.000000"), true}};
  EXPECT_EQ(panel_.reports, expected);
}

TEST_F(UIFloatTest, OnlyTheFocusedBoxShowsItsTextSelected) {
  UIFloat* row = Make(RowArgs{});
  UIFloatEdit* box = row->GetNumberBox();
  // Built and written while another control has the focus: nothing drawn
  // highlighted.
  panel_.other->setFocus();
  row->SetValueText(QStringLiteral("12"), true, false);
  EXPECT_TRUE(box->selectedText().isEmpty());
  // The focus moved into the box (Tab, Enter or the slider) selects all of
  // it; a value written while it has the focus stays selected whole.
  box->SetFocus();
  EXPECT_EQ(box->selectedText(), box->text());
  row->SetValueText(QStringLiteral("30"), true, false);
  EXPECT_EQ(box->selectedText(), box->text());
  // Leaving the box takes the highlight away.
  panel_.other->setFocus();
  EXPECT_TRUE(box->selectedText().isEmpty());
}

TEST_F(UIFloatTest, ClickIntoAnUnfocusedBoxSelectsAllOfIt) {
  UIFloat* row = Make(RowArgs{});
  UIFloatEdit* box = row->GetNumberBox();
  const QPoint inside(3, box->height() / 2);

  panel_.other->setFocus();
  // Starts with nothing selected, so a selection found later must come from the click.
  box->deselect();
  SendMouse(box, QEvent::MouseButtonPress, inside);
  // The release is part of the check: it must not undo the selection made by the press.
  SendMouse(box, QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(box->selectedText(), QStringLiteral("10"));

  // A click into the box that has the focus places the caret as usual.
  box->setFocus();
  // Clears what taking the focus may have selected, since this click must end with no selection.
  box->deselect();
  SendMouse(box, QEvent::MouseButtonPress, inside);
  SendMouse(box, QEvent::MouseButtonRelease, inside);
  EXPECT_TRUE(box->selectedText().isEmpty());
}

TEST_F(UIFloatTest, DeletingARowWithTypedTextReportsNothing) {
  UIFloat* row = Make(RowArgs{});
  // A QPointer becomes null when its widget is deleted, which shows below that the box went with
  // its row.
  QPointer<UIFloatEdit> box = row->GetNumberBox();
  box->setFocus();
  // Typed but not committed. A focus loss would commit this text, and deleting the row must not
  // count as one.
  box->setText(QStringLiteral("33"));
  rows_.clear();
  EXPECT_TRUE(box.isNull());
  EXPECT_TRUE(panel_.reports.empty());
}

// ---- Focus order.

TEST_F(UIFloatTest, EveryNumberBoxRegistersForFocusEvenWhenHidden) {
  RowArgs hidden;
  hidden.show = false;
  UIFloat* first = Make(hidden);
  UIFloat* second = Make(RowArgs{});
  // The boxes are listed in the order the rows were built, and they register during the build,
  // since nothing else has been called yet.
  const std::vector<UIControl*> expected = {first->GetNumberBox(), second->GetNumberBox()};
  EXPECT_EQ(panel_.registered, expected);

  // What the panel's Tab order looks at: the hidden box is marked hidden,
  // both are tab stops.
  EXPECT_TRUE(first->GetNumberBox()->IsHidden());
  EXPECT_FALSE(second->GetNumberBox()->IsHidden());
  EXPECT_TRUE(first->GetNumberBox()->IsTabStop());
  second->GetNumberBox()->SetFocus();
  EXPECT_TRUE(second->GetNumberBox()->hasFocus());
}

// ---- Slider.

TEST_F(UIFloatTest, SliderMapsItsTrackToTheSliderRange) {
  struct Case {
    const char* name;
    float sliderMinimum, sliderMaximum;
    float scale, offset;
  };
  // The track is always 0..100, so the scale is (maximum - minimum) / 100 and the offset is the
  // minimum: -10..10 gives 0.2 and -10, a reversed 100..0 gives -1 and 100. A range of no or
  // almost no width falls back to scale 1, which keeps the division below from blowing up.
  const std::vector<Case> cases = {
      {"0 to 200", 0, 200, 2, 0},
      {"-10 to 10", -10, 10, 0.2f, -10},
      {"zero width uses scale 1", 5, 5, 1, 5},
      {"too narrow uses scale 1", 5, 5.0005f, 1, 5},
      {"reversed range", 100, 0, -1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowArgs args;
    args.sliderMinimum = c.sliderMinimum;
    args.sliderMaximum = c.sliderMaximum;
    // Wide enough that the box clamps nothing, so each report shows the mapping alone.
    args.minimum = -1000;
    args.maximum = 1000;
    args.value = QStringLiteral("8");
    UIFloat* row = Make(args);
    UISlider* slider = row->GetSlider();
    EXPECT_FLOAT_EQ(slider->GetScale(), c.scale);
    EXPECT_FLOAT_EQ(slider->GetOffset(), c.offset);
    // Without clamping the thumb may stand outside 0..100, as for a written 500 or -7.
    EXPECT_FALSE(slider->IsClamping());
    EXPECT_FLOAT_EQ(slider->GetMinimum(), 0);
    EXPECT_FLOAT_EQ(slider->GetMaximum(), 100);
    // One step is worth slightly more than 1 in value: at scale 2 it is 0.51 positions, or 1.02.
    // The reversed range gets a negative step, -0.99.
    EXPECT_FLOAT_EQ(slider->GetStep(), 1 / c.scale + 0.01f);
    EXPECT_FLOAT_EQ(slider->GetValue(), (8 - c.offset) / c.scale);

    // A user change at position 3 stands for scale * 3 + offset.
    slider->OnSliderChange(3, false);
    const std::vector<Report> expected = {
        {kRowId, platform::CFormat("%f", static_cast<double>(c.scale * 3 + c.offset)), true}};
    EXPECT_EQ(panel_.reports, expected);
    panel_.reports.clear();
  }
}

TEST_F(UIFloatTest, SliderChangesReachThePanelThroughTheBox) {
  struct Step {
    float position;
    bool intermediate;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Report> expected;
    float sliderAfter;
  };
  const QString k10 = QStringLiteral("10.000000");
  const QString k12 = QStringLiteral("12.000000");
  // An intermediate change is dropped if it is within 0.00001 of the box's value; a final one is
  // reported even when nothing changed, so that a drag ends with a final report. The comparison
  // uses the position before rounding: 10.00002 is far enough from 10 to be reported, yet its text
  // rounds to "10.000000".
  const std::vector<Case> cases = {
      {"intermediate at the box's value", {{10, true}}, {}, 10},
      {"intermediate change below 0.00001", {{10.000005f, true}}, {}, 10},
      {"intermediate change of 0.00002", {{10.00002f, true}}, {{kRowId, k10, false}}, 10},
      {"intermediate change", {{12, true}}, {{kRowId, k12, false}}, 12},
      {"repeated intermediate", {{12, true}, {12, true}}, {{kRowId, k12, false}}, 12},
      {"final after an unchanged drag",
       {{12, true}, {12, false}},
       {{kRowId, k12, false}, {kRowId, k12, true}},
       12},
      {"final at the box's value", {{10, false}}, {{kRowId, k10, true}}, 10},
      {"rounded to the box's decimals",
       {{12.34f, true}},
       {{kRowId, QStringLiteral("12.300000"), false}},
       12.3f},
      {"clamped by the box", {{80, true}}, {{kRowId, QStringLiteral("50.000000"), false}}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIFloat* row = Make(RowArgs{});  // value 10, box 0..50, one decimal
    for (const Step& s : c.steps) row->GetSlider()->OnSliderChange(s.position, s.intermediate);
    EXPECT_EQ(panel_.reports, c.expected);
    // The row puts the thumb back on the value the box took: 12.34 ends at 12.3, and 80 at 50.
    EXPECT_FLOAT_EQ(row->GetSlider()->GetValue(), c.sliderAfter);
    panel_.reports.clear();
  }
}

TEST_F(UIFloatTest, DraggingTheSliderReportsLiveThenOnceFinal) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show ? "box shown" : "box hidden");
    RowArgs args;
    args.show = show;
    // The box range now covers the whole track, and values are rounded to whole numbers, so the
    // report may differ from the thumb by up to a half.
    args.maximum = 100;
    args.decimals = 0;
    UIFloat* row = Make(args);
    UISlider* slider = row->GetSlider();
    // Takes the focus away first, so that the focus found at the end was given by the drag.
    panel_.other->setFocus();

    // Positions on the slider's own 0..100 track.
    auto xFor = [slider](float position) {
      const int span = slider->width() - Slider::kTrackInsetLeft - Slider::kTrackInsetRight;
      return Slider::kTrackInsetLeft + static_cast<int>(position * span / 100.0f + 0.5f);
    };
    const int y = slider->height() / 2;
    const int x = xFor(40);
    SendMouse(slider, QEvent::MouseButtonPress, QPoint(x, y));
    SendMouse(slider, QEvent::MouseMove, QPoint(x, y));
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(x, y));

    // Live reports while the thumb moves (the row snaps the thumb to the
    // box's rounded value, so the same place may be reported again), then
    // exactly one final report at the release.
    ASSERT_GE(panel_.reports.size(), 2u);
    // Goes over all reports but the last, which is the final one. Their texts must agree, since
    // press, move and release are at the same pixel.
    for (size_t i = 0; i + 1 < panel_.reports.size(); ++i) {
      EXPECT_FALSE(panel_.reports[i].final) << i;
      EXPECT_EQ(panel_.reports[i].text, panel_.reports.back().text);
    }
    EXPECT_TRUE(panel_.reports.back().final);
    EXPECT_NEAR(panel_.reports.back().text.toFloat(), slider->ValueAtX(x), 0.5f);
    // The box takes the keyboard focus unless it is hidden.
    EXPECT_EQ(row->GetNumberBox()->hasFocus(), show);
    panel_.reports.clear();
  }
}

// ---- Enabling.

TEST_F(UIFloatTest, EnableReachesEveryPart) {
  UIFloat* row = Make(RowArgs{});
  // Disabling comes first, so the second pass has to bring each part back.
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "enabled" : "disabled");
    row->Enable(on);
    EXPECT_EQ(row->IsEnabled(), on);
    EXPECT_EQ(row->GetLabel()->isEnabled(), on);
    EXPECT_EQ(row->GetNumberBox()->IsEnabled(), on);
    EXPECT_EQ(row->GetSlider()->IsEnabled(), on);
  }
}

}  // namespace
