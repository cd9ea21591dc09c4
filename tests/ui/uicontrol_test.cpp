// What every panel control shares: reports that climb to the panel (and
// the empty text that never does), visibility with its hidden-for-good
// rule and the group layout that shows a control again, the place of a
// button or check box in its row, captions with their tooltip commands and
// the panel width option.
#include "ui/uicontrol.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "ui/propdlg.h"
#include "ui/uigroup.h"
#include "ui/uilists.h"
#include "ui/uimetrics.h"

namespace {

// A plain control with a widget.
class Row : public QWidget, public UIControl {
 public:
  // The two parents are separate: reports climb through the UIControl parent, while the QWidget
  // parent only places and owns the window.
  Row(UIControl* parent, int32_t id, QWidget* parentWnd)
      : QWidget(parentWnd), UIControl(parent, id) {}
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
};

// The top of a chain: notes the reports that reach it.
class Recorder : public Row {
 public:
  // Has no parent of either kind, so the chain ends here.
  Recorder() : Row(nullptr, 1, nullptr) {}
  struct Report {
    int32_t id;
    QString text;
    bool final;
  };
  // Keeps the report instead of passing it on, with the id as it arrived.
  void OnControl(int32_t id, const QString& text, bool final) override {
    reports.push_back({id, text, final});
  }
  std::vector<Report> reports;
};

TEST(UIControlTest, EditsClimbToTheTopButEmptyOrSilentTextsDoNot) {
  struct Case {
    const char* name;
    QString text;
    bool final;
    bool notify;
    bool reported;
  };
  // A report needs both notify and a text that is not empty. The final flag decides nothing; it is
  // only carried along.
  const std::vector<Case> cases = {
      {"final edit", QStringLiteral("7"), true, true, true},
      {"drag step", QStringLiteral("7.5"), false, true, true},
      {"written by the panel", QStringLiteral("8"), true, false, false},
      {"empty text", QString(), true, true, false},
      {"empty drag step", QString(), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder top;
    // Declared from the top down, so the leaf is destroyed first and no Qt parent tries to delete
    // a child that lives on the stack.
    Row middle(&top, 50, &top);
    Row leaf(&middle, 51, &middle);
    // Gives the leaf a text to replace, silently, so that the count of reports below starts at
    // zero.
    leaf.SetValueText(QStringLiteral("old"), true, false);
    leaf.SetValueText(c.text, c.final, c.notify);
    // The text is stored whether reported or not.
    EXPECT_EQ(leaf.GetValueText(), c.text);
    // Fatal on a mismatch, because reports[0] is read next.
    ASSERT_EQ(top.reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      // The leaf's own id, passed on unchanged by the middle.
      EXPECT_EQ(top.reports[0].id, 51);
      EXPECT_EQ(top.reports[0].text, c.text);
      EXPECT_EQ(top.reports[0].final, c.final);
    }
  }
  // Without a parent nothing is reported and nothing breaks.
  Row alone(nullptr, 3, nullptr);
  alone.SetValueText(QStringLiteral("x"), true, true);
  alone.OnControl(3, QStringLiteral("x"), true);
  EXPECT_EQ(alone.GetPanel(), nullptr);
}

class UIControlPanelTest : public ::testing::Test {
 protected:
  // The panel keeps working with the list it is given, so list is declared before it and destroyed
  // after it.
  UIControlPanelTest() : panel(&list, 0) { panel.Create(nullptr); }

  FakeApp app;
  PropRecordList list;
  PropDlg panel;
};

TEST_F(UIControlPanelTest, VisibilityRules) {
  struct Case {
    const char* name;
    bool startHidden;
    bool forGood;
    bool visible;
    bool force;
    bool hiddenFlag;    // after SetVisible
    bool hiddenAtOnce;  // the widget right after SetVisible
    bool hiddenAfterLayout;
  };
  // The flag and the widget can disagree until the next layout. An unforced show clears the flag
  // at once, but the widget stays hidden until Layout(). A row hidden for good has its flag set at
  // once, while its widget disappears only at Layout().
  const std::vector<Case> cases = {
      {"hide", false, false, false, false, true, true, true},
      {"show waits for the layout", true, false, true, false, false, true, false},
      {"forced show", true, false, true, true, false, false, false},
      {"hidden for good ignores a forced show", false, true, true, true, true, false, true},
      {"hidden for good ignores hiding too", false, true, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto group = std::make_unique<UIGroup>(&panel, 2, panel.GetOuterRect(), QStringLiteral("G"),
                                           false, true, QString());
    auto row = std::make_unique<Row>(group.get(), 10, group.get());
    group->AddChild(row.get());
    // A child widget counts as hidden until it is first shown, so without this isHidden() would be
    // true in every case.
    row->show();
    if (c.startHidden) row->SetVisible(false, false);
    if (c.forGood) {
      row->SetHiddenForGood(true);
      EXPECT_TRUE(row->IsHidden());
      EXPECT_TRUE(row->IsHiddenForGood());
    }
    row->SetVisible(c.visible, c.force);
    // IsHidden() is the control's own flag and isHidden() on the next line is Qt's state of the
    // widget; the names differ only in case.
    EXPECT_EQ(row->IsHidden(), c.hiddenFlag);
    EXPECT_EQ(row->isHidden(), c.hiddenAtOnce);
    group->Layout();
    EXPECT_EQ(row->isHidden(), c.hiddenAfterLayout);
    // The row is also a Qt child of the group. If the group went first, it would delete the row
    // and the unique_ptr would then delete it again.
    row.reset();
  }
}

TEST_F(UIControlPanelTest, HiddenForGoodCanBeLiftedButLeavesTheControlHidden) {
  Row row(&panel, 10, &panel);
  row.SetHiddenForGood(true);
  // Lifting the rule does not undo the hiding; it only lets SetVisible() work again.
  row.SetHiddenForGood(false);
  EXPECT_FALSE(row.IsHiddenForGood());
  EXPECT_TRUE(row.IsHidden());
  row.SetVisible(true, true);
  EXPECT_FALSE(row.IsHidden());
  EXPECT_FALSE(row.isHidden());
}

TEST_F(UIControlPanelTest, ControlsFindTheirPanelThroughTheirParents) {
  UIGroup group(&panel, 2, panel.GetOuterRect(), QStringLiteral("G"), false, true, QString());
  Row row(&group, 10, &group);
  EXPECT_EQ(row.GetPanel(), &panel);
  // The container is the panel's window, not the group in between.
  EXPECT_EQ(row.GetContainerWnd(), &panel);
  // A report from the row reaches the panel's record.
  list.Add(PropRecord(10, QStringLiteral("a"), kUIString, QString(), QString()));
  // Climbs from the row through the group to the panel, which stores the text in the record with
  // the same id, 10.
  row.SetValueText(QStringLiteral("b"), true, true);
  EXPECT_EQ(list.GetString(10, QString()), QStringLiteral("b"));
}

TEST_F(UIControlPanelTest, ColumnPlacement) {
  const int inner = panel.GetInnerRect().Width();
  const int gap = GetUiMetrics().DialogX(3);
  // The step from one column to the next. Adding one gap first lets each column end with a gap: an
  // inner width of 306 and a gap of 6 give a step of 156 and columns 150 wide, at 0 and at 156,
  // the second ending at 306.
  const int half = (inner + gap) / 2;
  struct Case {
    const char* name;
    int type;
    QString placement;
    int x;
    int width;
  };
  // The first number is the column, counted from 0, and the second the number of columns; "%50" is
  // a share of the inner width. A placement that can't be read, or that asks for no columns or
  // zero percent, gives the default: the whole row for a check box, the left half for a button.
  const std::vector<Case> cases = {
      {"check box, left half", kUICheckbox, QStringLiteral("0,2"), 0, half - gap},
      {"check box, right half", kUICheckbox, QStringLiteral("1,2"), half, half - gap},
      {"button, third of three", kUIButton, QStringLiteral("2,3"), 2 * ((inner + gap) / 3),
       (inner + gap) / 3 - gap},
      {"button, half the row", kUIButton, QStringLiteral("%50"), 0, inner * 50 / 100},
      {"toggle, whole row", kUIToggle, QStringLiteral("%100"), 0, inner},
      {"check box default", kUICheckbox, QString(), 0, inner},
      {"button default", kUIButton, QString(), 0, half - gap},
      {"one number", kUIButton, QStringLiteral("1"), 0, half - gap},
      {"words", kUICheckbox, QStringLiteral("left,right"), 0, inner},
      {"zero columns", kUIButton, QStringLiteral("1,0"), 0, half - gap},
      {"bare percent", kUIButton, QStringLiteral("%"), 0, half - gap},
      {"zero percent", kUICheckbox, QStringLiteral("%0"), 0, inner},
      {"percent of words", kUIButton, QStringLiteral("%abc"), 0, half - gap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A check box carries its placement in extra, because its label is the visible text; the other
    // types carry it in label.
    PropRecord record(1, QString(), c.type, QString(), QString());
    (c.type == kUICheckbox ? record.extra : record.label) = c.placement;
    int x = -1;
    int width = -1;
    // The second argument is the number of columns assumed when the record names none.
    panel.GetColumnPlacement(record, c.type == kUICheckbox ? 1 : 2, x, width);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(width, c.width);
  }
  // "1,2" sits half the inner width plus 1.5 dialog units to the right.
  EXPECT_EQ(half, (inner + gap) / 2);
}

TEST_F(UIControlPanelTest, CheckBoxesOfTwoColumnsShareARow) {
  PropRecordList rows;
  rows.Add(PropRecord(1, QStringLiteral("T"), kUITitle, QString(), QString()));
  rows.Add(PropRecord(2, QStringLiteral("G"), kUIGroup, QString(), QString()));
  rows.Add(
      PropRecord(3, QStringLiteral("1"), kUICheckbox, QStringLiteral("A"), QStringLiteral("0,2")));
  rows.Add(
      PropRecord(4, QStringLiteral("0"), kUICheckbox, QStringLiteral("B"), QStringLiteral("1,2")));
  // Names no column, so it starts a row of its own below the other two, at the left edge.
  rows.Add(PropRecord(5, QStringLiteral("0"), kUICheckbox, QStringLiteral("C"), QString()));
  PropDlg built(&rows, 0);
  ASSERT_TRUE(built.Create(nullptr));
  QWidget* first = built.FindControl(3)->GetWnd();
  QWidget* second = built.FindControl(4)->GetWnd();
  QWidget* third = built.FindControl(5)->GetWnd();
  const int gap = GetUiMetrics().DialogX(3);
  EXPECT_EQ(second->y(), first->y());
  EXPECT_EQ(second->x() - first->x(), (built.GetInnerRect().Width() + gap) / 2);
  EXPECT_GT(third->y(), first->y());
  EXPECT_EQ(third->x(), first->x());
}

TEST(UIControlCaptionTest, CaptionsAndTheirTooltipCommands) {
  struct Case {
    QString caption;
    QString shown;
    int command;
  };
  // "#" names a string only when nothing but digits follow it. A plain caption is matched against
  // the known ones without regard to case: "edit POINTS" finds 6286 but is shown as typed. Command
  // 0 means that there is none.
  const std::vector<Case> cases = {
      {QStringLiteral("#6286"), QStringLiteral("Edit Points"), 6286},
      {QStringLiteral("#6683"), QStringLiteral("Line Style..."), 6683},
      {QStringLiteral("edit POINTS"), QStringLiteral("edit POINTS"), 6286},
      {QStringLiteral("Improved water quality (slower)"),
       QStringLiteral("Improved water quality (slower)"), 8416},
      {QStringLiteral("line style..."), QStringLiteral("line style..."), 6683},
      {QStringLiteral("Apply"), QStringLiteral("Apply"), 0},
      {QStringLiteral("#"), QStringLiteral("#"), 0},
      {QStringLiteral("#12a"), QStringLiteral("#12a"), 0},
      {QStringLiteral("# 12"), QStringLiteral("# 12"), 0},
      {QString(), QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    // Starts at -1 to prove that 0 is written when no command is found.
    int command = -1;
    EXPECT_EQ(ResolveCaption(c.caption, &command), c.shown);
    EXPECT_EQ(command, c.command);
    // The command pointer may be left out; the text is the same.
    EXPECT_EQ(ResolveCaption(c.caption), c.shown);
  }
}

TEST(UIControlWidthTest, PanelWidthIsTheOptionWithinItsLimits) {
  platform::Profile& profile = platform::GetProfile();
  const QString section = QStringLiteral("Settings");
  const QString key = QStringLiteral("PropDlgWidth");
  // The odd default marks a key that is not stored, so that the end of the test can tell this from
  // a real width.
  const int saved = profile.GetProfileInt(section, key, -12345);
  struct Case {
    int stored;
    int units;
  };
  // The limits are 156 and 260, both allowed: 100 is raised to 156, 300 is lowered to 260, and a
  // negative width becomes 156.
  for (const Case& c :
       std::vector<Case>{{200, 200}, {156, 156}, {260, 260}, {100, 156}, {300, 260}, {-5, 156}}) {
    SCOPED_TRACE(c.stored);
    profile.WriteProfileInt(section, key, c.stored);
    // The option is read on each call, so the value written just before counts at once.
    EXPECT_EQ(PanelWidthUnits(), c.units);
  }
  // The profile is shared, so the old width is put back; if none was stored, 160 is written.
  profile.WriteProfileInt(section, key, saved == -12345 ? 160 : saved);
  EXPECT_EQ(PanelWidthUnits(), saved == -12345 ? 160 : saved);
}

}  // namespace
