/*
 * Checks tooltips from their texts to their behaviour on screen. The table tests look up title,
 * body and help topic by command id, the markup tests split such texts into lines of plain and
 * bold runs, and the window tests send mouse events to an owner widget and run the event loop
 * until the tooltip's timers have done their work. The string table is shared by the tests, so one
 * that replaces existing strings has to put them back, while the others use ids of their own.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "ui/tooltip.h"
#include "util/strings.h"

namespace {

// ---- The table

TEST(ToolTipTable, LooksUpTitlesBodiesAndHelpIds) {
  // Texts come back with their markup untouched: the bold tags and the "<#1>" mark stay in, for
  // ParseToolTipMarkup to handle later. A help id of 0 means that there is no topic.
  struct Case {
    int key;
    const char* title;
    const char* body;
    int helpId;
  };
  const std::vector<Case> cases = {
      {57643, "Undo (Ctrl+Z)", "Undo your last action or selection.", 630},
      {57603, "Save (Ctrl+S)",
       "Save the landscape to a disk file.\nFiles are backed up automatically when the "
       "<b>Auto Backup </b>feature is enabled.",
       665},
      {1003, "Bring to Front (<b>Ctrl+F</b>)",
       "Draw the selected objects on top of other objects.\nFor finer control, use the "
       "<b>Bring Forward </b>command (<b>F </b> key).",
       0},
      {6316, "Line Style", "Edit the line color, width, and other options.", 0},
      {6286, "Edit Points",
       "Edit the points that define this object's shape.\nWhen you are finished editing "
       "points, click Edit Points again to leave point editing mode.",
       641},
      {9313, "Edit Coping<#1>", "Toggle pool coping on/off per edge.", 746},
      {8445, "Calculate",
       "Calculate information about the selected pool.\nThe calculated values are "
       "approximate. Please see the help for details.",
       747},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Starts at a value no row uses, so an expected 0 proves that the lookup wrote it.
    int helpId = -1;
    QString title;
    EXPECT_EQ(GetToolTipText(c.key, &helpId, &title), QString::fromUtf8(c.body));
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(helpId, c.helpId);
  }
}

TEST(ToolTipTable, RowsWithoutHelpLinkStillHaveTexts) {
  for (int key : {1008, 1566}) {
    SCOPED_TRACE(key);
    int helpId = -1;
    QString title;
    EXPECT_FALSE(GetToolTipText(key, &helpId, &title).isEmpty());
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(helpId, 0);
  }
}

TEST(ToolTipTable, UnknownKeysGiveEmptyResults) {
  for (int key : {0, -1, 1001, 99999}) {
    SCOPED_TRACE(key);
    // Both outputs start with leftovers, because an unknown key must clear them instead of leaving
    // the previous tool's title and topic in place.
    int helpId = 5;
    QString title = QStringLiteral("stale");
    EXPECT_TRUE(GetToolTipText(key, &helpId, &title).isEmpty());
    EXPECT_EQ(helpId, 0);
    EXPECT_TRUE(title.isEmpty());
  }
}

TEST(ToolTipTable, IsBuiltOnceFromTheStringsOfTheFirstLookup) {
  // This lookup makes sure the table is built before the strings change. Without it, a run of this
  // test alone would build the table from the changed strings.
  ASSERT_FALSE(GetToolTipText(57644).isEmpty());
  const QString oldTitle = platform::LoadString(57644);
  const QString oldBody = platform::LoadString(9001);
  // Replaces the strings behind the row. A table built from them would give the title "Changed
  // (X)" and the body "Changed body".
  platform::AddStrings(QStringLiteral("57644\tChanged\n9001\t(X)\\nChanged body\n"));
  QString title;
  const QString body = GetToolTipText(57644, nullptr, &title);
  // In the input of AddStrings a real line break ends an entry, so breaks inside a text have to be
  // written as a backslash and an n. The old strings were loaded with real breaks and must be
  // converted back before they are added again.
  const QString lineBreak = QStringLiteral("\\n");
  platform::AddStrings(QStringLiteral("57644\t") + QString(oldTitle).replace(QChar(u'\n'), lineBreak) +
                       QStringLiteral("\n9001\t") + QString(oldBody).replace(QChar(u'\n'), lineBreak) +
                       QStringLiteral("\n"));
  EXPECT_EQ(title, QStringLiteral("Redo (Ctrl+Shift+Z)"));
  EXPECT_EQ(body, QStringLiteral("Redo your last undone action or selection."));
}

// Hortane Photo has a table of its own: its editing commands and add tools
// with the topics of its help; the full edition's other commands have no
// tooltip there.
TEST(ToolTipTable, ThePhotoEditionHasItsOwnRows) {
  // The lookups below follow the edition that is set, even if the other edition's table has
  // already been built. Undo, for example, now leads to topic 266 instead of 630.
  ScopedEdition edition(Edition::Photo);
  const struct {
    int key;
    int help;
    int lines;
  } rows[] = {
      {57643, 266, 1}, {1704, 256, 2}, {1003, 261, 2}, {1549, 237, 2},
      {1551, 235, 4},  {8606, 0, 2},   {1999, 287, 1}, {1048, 281, 1},
  };
  for (const auto& row : rows) {
    int help = -1;
    const QString body = GetToolTipText(row.key, &help);
    EXPECT_EQ(help, row.help) << row.key;
    // Counts breaks plus one, so a body of four lines holds three breaks.
    EXPECT_EQ(body.count(u'\n') + 1, row.lines) << row.key;
  }
  // The rotate tool's text leaves out the vertical axis.
  EXPECT_FALSE(GetToolTipText(1704).contains(QStringLiteral("vertical axis")));
  // Full-edition add tools and commands: nothing.
  for (int key : {1558, 1518, 1714, 1056}) {
    int help = -1;
    EXPECT_TRUE(GetToolTipText(key, &help).isEmpty()) << key;
    EXPECT_EQ(help, 0) << key;
  }
}

TEST(ToolTipTable, IsTheSourceOfTheTooltipStringKind) {
  // Connects the tooltip table to the general string lookup, where kind 3 then returns the body of
  // a command's tooltip.
  RegisterToolTipTextSource();
  EXPECT_EQ(GetResourceStringLine(3, 57643), QStringLiteral("Undo your last action or selection."));
  EXPECT_TRUE(GetResourceStringLine(3, 0).isEmpty());
}

// Rows made from strings that only this test defines.
TEST(ToolTipTable, MakesRowsFromTheStringTable) {
  // The doubled backslash puts a break inside a text, while the plain one ends the entry.
  platform::AddStrings(QStringLiteral(
      "99101\tTitle\\nStatus line\n"
      "99102\t(Ctrl+Q)\\n\\nBody after two breaks\n"
      "99103\tPlain body (not a shortcut)\n"
      "99104\t(unclosed\\nbody\n"
      "99105\t(Ctrl+Y)\n"
      "99106\t(<b>F</b>)\\nMarked\n"));
  struct Case {
    int key;
    int bodyId;
    const char* title;
    const char* body;
  };
  // The title is the first line of the key's string, so "Status line" is dropped. If the first
  // line of the body string is entirely in parentheses, it is a shortcut: it moves to the end of
  // the title and the breaks after it are removed. An unclosed parenthesis, or one later in the
  // line, stays in the body. A missing string just leaves its part empty.
  const std::vector<Case> cases = {
      {99101, 99102, "Title (Ctrl+Q)", "Body after two breaks"},
      {99101, 99103, "Title", "Plain body (not a shortcut)"},
      {99101, 99104, "Title", "(unclosed\nbody"},
      {99101, 99105, "Title (Ctrl+Y)", ""},
      {99101, 99106, "Title (<b>F</b>)", "Marked"},
      {99101, 0, "Title", ""},          // no body string
      {99101, 99199, "Title", ""},      // a body id without text
      {99198, 99103, "", "Plain body (not a shortcut)"},  // a key without text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << "/" << c.bodyId);
    // The help id is passed through unchanged.
    const ToolTipInfo info = MakeToolTipInfo(c.key, c.bodyId, 17);
    EXPECT_EQ(info.commandId, c.key);
    EXPECT_EQ(info.helpId, 17);
    EXPECT_EQ(info.title, QString::fromUtf8(c.title));
    EXPECT_EQ(info.body, QString::fromUtf8(c.body));
  }
}

// ---- Markup

TEST(ToolTipMarkup, SplitsLinesAndRuns) {
  using Lines = std::vector<ToolTipLine>;
  auto run = [](const char* text, bool bold) { return ToolTipRun{QString::fromUtf8(text), bold}; };
  struct Case {
    const char* text;
    bool startBold;
    Lines expected;
  };
  // Empty text has no lines at all, but a break at the end adds an empty one. Bold carries on over
  // a break. Neighbouring runs of the same weight are joined, so "a<b></b>b" becomes one run "ab".
  // Help marks such as "<#1>" vanish, while unknown or unclosed tags stay as text. Starting in
  // bold makes "<b>" change nothing, and the first "</b>" still ends it, which leaves the closing
  // parenthesis plain.
  const std::vector<Case> cases = {
      {"", false, {}},
      {"plain", false, {{run("plain", false)}}},
      {"one\ntwo", false, {{run("one", false)}, {run("two", false)}}},
      {"a\n\nb", false, {{run("a", false)}, {}, {run("b", false)}}},
      {"end\n", false, {{run("end", false)}, {}}},
      {"when the <b>Auto Backup </b>feature",
       false,
       {{run("when the ", false), run("Auto Backup ", true), run("feature", false)}}},
      {"<b>bold\nstill</b> plain",
       false,
       {{run("bold", true)}, {run("still", true), run(" plain", false)}}},
      {"<B>Upper</B>", false, {{run("Upper", true)}}},
      {"<b></b>", false, {{}}},
      {"a<b></b>b", false, {{run("ab", false)}}},
      {"Edit Coping<#1>", false, {{run("Edit Coping", false)}}},
      {"x <#2> y", false, {{run("x  y", false)}}},
      {"a < b <c> <#open", false, {{run("a < b <c> <#open", false)}}},
      {"Title (<b>Ctrl+F</b>)", true, {{run("Title (Ctrl+F", true), run(")", false)}}},
      {"line\r\nnext", false, {{run("line", false)}, {run("next", false)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseToolTipMarkup(QString::fromUtf8(c.text), c.startBold), c.expected);
  }
}

// ---- The tooltip window

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // handling any events.
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The condition never holds, so events and timers keep running for the whole time. Used to show
// that something does not happen.
void Spin(int ms) {
  WaitFor([] { return false; }, ms);
}

// Milliseconds the pointer must rest on a tool before its tooltip appears. Kept short so that the
// tests run quickly.
constexpr int kInitial = 30;
// Milliseconds the tooltip stays up after the pointer has left its tool.
constexpr int kHide = 60;

// An owner 300 x 40 with two anchors (hidden child windows) side by side,
// the tools "A" (help 630) over 0..99 and "B" (no help) over 100..199; the
// rest of the owner has no tool.
class ToolTipWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    owner_.resize(300, 40);
    anchorA_->setGeometry(0, 0, 100, 40);
    anchorB_->setGeometry(100, 0, 100, 40);
    // Hidden anchors still mark their areas, since the tooltip goes by their geometry and the
    // events are sent to the owner directly.
    anchorA_->hide();
    anchorB_->hide();
    tip_->SetShowCondition([this] { return allowed_; });
    // The third delay is the time after which the tooltip goes away by itself. Ten seconds keeps
    // it out of the way of the other tests.
    tip_->SetDelays(kInitial, kHide, 10000);
    tip_->SetHelpLinkSink([this](int helpId) { opened_.push_back(helpId); });
    // Tools are numbered in the order they are added, so A is 0 and B is 1 throughout these tests.
    tip_->AddTool(630, QStringLiteral("A (Ctrl+A)"), QStringLiteral("Body of A"), anchorA_);
    tip_->AddTool(0, QStringLiteral("B"), QStringLiteral("Body of <b>B</b>"), anchorB_, true);
  }

  // Sends to the owner at half its height, so x alone decides the tool: 50 is on A, 150 on B and
  // 250 on neither.
  void Mouse(QEvent::Type type, int x) {
    const QPointF local(x, 20);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    QMouseEvent event(type, local, owner_.mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&owner_, &event);
  }
  void Move(int x) { Mouse(QEvent::MouseMove, x); }
  void LeaveOwner() {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&owner_, &leave);
  }
  // Takes a point in the tooltip's own coordinates and sends the press and the release that make
  // up a click.
  void ClickTip(QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons buttons =
          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
      QMouseEvent event(type, QPointF(at), tip_->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(tip_, &event);
    }
  }
  // Runs the event loop for up to two seconds, so the show timer gets its chance to fire.
  bool Shown(int index) {
    return WaitFor([&] { return tip_->ShownTool() == index; });
  }

  FakeApp app_;
  QWidget owner_;
  // The anchors and the tooltip are children of owner_, which deletes them. It has to be declared
  // before them, since members are created in order of declaration.
  QWidget* anchorA_ = new QWidget(&owner_);
  QWidget* anchorB_ = new QWidget(&owner_);
  ToolTip* tip_ = new ToolTip(&owner_);  // the owner's child
  bool allowed_ = true;
  std::vector<int> opened_;
};

TEST_F(ToolTipWidgetTest, FindsTheToolUnderThePointer) {
  struct Case {
    int x;
    int tool;
  };
  // The cases sit on both sides of each edge: 99 is the last column of A, 100 the first of B, and
  // 200 the first without a tool.
  for (const Case& c : std::vector<Case>{{0, 0}, {99, 0}, {100, 1}, {199, 1}, {200, -1}, {299, -1}}) {
    EXPECT_EQ(tip_->ToolAt(QPoint(c.x, 20)), c.tool) << c.x;
  }
  // A tool over the whole owner yields to the anchors.
  tip_->AddTool(0, QStringLiteral("Owner"), QStringLiteral("Everywhere else"));
  EXPECT_EQ(tip_->ToolAt(QPoint(50, 20)), 0);
  // The tool without an anchor became number 2 and takes what the anchors leave free. At 350 the
  // point is beyond the owner's width of 300, so not even that tool applies.
  EXPECT_EQ(tip_->ToolAt(QPoint(250, 20)), 2);
  EXPECT_EQ(tip_->ToolAt(QPoint(350, 20)), -1);
}

TEST_F(ToolTipWidgetTest, FooterOnlyWithAHelpTopic) {
  struct Case {
    int tool;
    bool footer;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {1, false}}) {
    SCOPED_TRACE(c.tool);
    // Shows the tool directly, with no pointer or delay involved.
    tip_->ShowTool(c.tool);
    EXPECT_EQ(tip_->HasFooter(), c.footer);
    EXPECT_EQ(tip_->width(), ToolTip::kWidth);
    if (c.footer) {
      EXPECT_TRUE(tip_->rect().contains(tip_->LinkRect()));
    }
  }
}

TEST_F(ToolTipWidgetTest, LongTextsWrapInsideTheWidth) {
  tip_->AddTool(1, QStringLiteral("T"), QStringLiteral("word ").repeated(60));
  tip_->ShowTool(0);
  const int shortHeight = tip_->height();
  tip_->ShowTool(2);
  EXPECT_EQ(tip_->width(), ToolTip::kWidth);
  // Tools 0 and 2 both have a help topic and therefore a footer, so the extra height comes from
  // the 300 characters of body text wrapping onto more lines.
  EXPECT_GT(tip_->height(), shortHeight + 40);
  EXPECT_TRUE(tip_->rect().contains(tip_->LinkRect()));
}

TEST_F(ToolTipWidgetTest, LinkClickDeliversTheTopicAndCloses) {
  tip_->ShowTool(0);
  // Four pixels past the corner of the link. Such a click must neither open the topic nor close
  // the tooltip.
  ClickTip(tip_->LinkRect().bottomRight() + QPoint(4, 4));  // beside the link
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(tip_->isVisible());
  ClickTip(tip_->LinkRect().center());
  EXPECT_EQ(opened_, std::vector<int>{630});
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(ToolTipWidgetTest, ShowsAfterTheDelayAndHidesAfterLeaving) {
  Move(50);
  // The event loop has not run since the move, so the show timer cannot have fired yet.
  EXPECT_FALSE(tip_->isVisible());  // not before the delay
  ASSERT_TRUE(Shown(0));
  // The tooltip sits below the anchor.
  EXPECT_GE(tip_->y(), owner_.mapToGlobal(QPoint(0, 40)).y());

  // Moving to the next tool while one is up switches at once.
  Move(150);
  // Checked without waiting: once a tooltip is up, the next tool takes over with no new delay.
  EXPECT_EQ(tip_->ShownTool(), 1);

  // Leaving all tools: still up for the grace time, then gone.
  Move(250);
  EXPECT_TRUE(tip_->isVisible());
  EXPECT_TRUE(WaitFor([&] { return !tip_->isVisible(); }));
}

TEST_F(ToolTipWidgetTest, StaysWhileThePointerIsOnTheTooltip) {
  Move(50);
  ASSERT_TRUE(Shown(0));
  // Leaving the owner starts the grace time of 60 ms. Entering the tooltip must stop it, which the
  // wait of three times that long proves, and leaving the tooltip starts it again.
  LeaveOwner();
  QEnterEvent enter(QPointF(5, 5), tip_->mapToGlobal(QPointF(5, 5)), tip_->mapToGlobal(QPointF(5, 5)));
  QCoreApplication::sendEvent(tip_, &enter);
  Spin(kHide * 3);
  EXPECT_TRUE(tip_->isVisible());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(tip_, &leave);
  EXPECT_TRUE(WaitFor([&] { return !tip_->isVisible(); }));
}

TEST_F(ToolTipWidgetTest, AClickOnTheToolKeepsItAwayUntilThePointerLeaves) {
  Move(50);
  ASSERT_TRUE(Shown(0));
  Mouse(QEvent::MouseButtonPress, 50);
  EXPECT_FALSE(tip_->isVisible());
  Mouse(QEvent::MouseButtonRelease, 50);
  // Still on tool A, so the click keeps holding the tooltip back even after four times the show
  // delay. Moving to 250, off every tool, lifts this and the next visit to A shows it again.
  Move(55);
  Spin(kInitial * 4);
  EXPECT_FALSE(tip_->isVisible());
  Move(250);
  Move(50);
  EXPECT_TRUE(Shown(0));
}

TEST_F(ToolTipWidgetTest, PointerLeavingBeforeTheDelayShowsNothing) {
  Move(50);
  // Leaving has to cancel the pending show timer, or the tooltip would appear with the pointer
  // already gone.
  LeaveOwner();
  Spin(kInitial * 4);
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(ToolTipWidgetTest, NothingShowsWhileNotAllowed) {
  allowed_ = false;
  Move(50);
  // Waits well past the show delay, so the condition and not the timer is what keeps the tooltip
  // away.
  Spin(kInitial * 4);
  EXPECT_FALSE(tip_->isVisible());
  allowed_ = true;
  Move(150);
  EXPECT_TRUE(Shown(1));
}

TEST_F(ToolTipWidgetTest, GoesAwayByItselfAndNotAgainOnTheSameTool) {
  // Shortens the third delay so that the tooltip runs out while the pointer is still on its tool.
  // A further move on the same tool must then not bring it back.
  tip_->SetDelays(kInitial, kHide, 150);
  Move(50);
  ASSERT_TRUE(Shown(0));
  EXPECT_TRUE(WaitFor([&] { return !tip_->isVisible(); }));
  Move(60);
  Spin(kInitial * 4);
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(ToolTipWidgetTest, HidingTheOwnerHidesTheTooltip) {
  // The owner has to be visible first, so that hiding it below is a real change.
  owner_.show();
  tip_->ShowTool(0);
  owner_.hide();
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(ToolTipWidgetTest, CommandToolsComeFromTheTable) {
  // Clears the fixture's own tools, so numbering starts at 0 again.
  tip_->RemoveAllTools();
  EXPECT_TRUE(tip_->AddCommandTool(57643));
  EXPECT_TRUE(tip_->AddCommandTool(1003));
  // A command without a text is logged and adds no tool, so the numbers of the others stay without
  // gaps.
  EXPECT_FALSE(tip_->AddCommandTool(4242));
  EXPECT_EQ(tip_->ToolCount(), 2);
  EXPECT_TRUE(app_.logLines.contains(QStringLiteral("ToolTip text is missing for 4242")));
  tip_->ShowTool(0);
  EXPECT_TRUE(tip_->HasFooter());
  ClickTip(tip_->LinkRect().center());
  EXPECT_EQ(opened_, std::vector<int>{630});
  tip_->ShowTool(1);
  // Command 1003 has help id 0 in the table and therefore no link.
  EXPECT_FALSE(tip_->HasFooter());
}

TEST(ToolTipWithoutOwner, LogsAndNeverShows) {
  // Has to exist before the tooltip, whose constructor already writes to the log.
  FakeApp app;
  ToolTip tip(nullptr);
  EXPECT_TRUE(app.logLines.contains(QStringLiteral("Error creating tooltip.")));
  // Adding a tool must still be possible without an owner, but no point leads to it.
  tip.AddTool(1, QStringLiteral("T"), QStringLiteral("B"));
  EXPECT_EQ(tip.ToolAt(QPoint(0, 0)), -1);
}

}  // namespace
