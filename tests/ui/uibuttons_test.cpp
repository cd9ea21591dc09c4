// The command controls of the property panel driven by synthetic input:
// buttons and toggles (captions, clicks, states, their place in a row), the
// curve-type choice, the point-command strip (what it posts to the main
// window, what the selected points allow, what it shows of the scene), the
// tab-bar row and the shape options button.
#include "ui/uibuttons.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "platform/stringtable.h"
#include "support/panelscene.h"
#include "support/scopededition.h"
#include "tools/fillettool.h"
#include "ui/propdlg.h"
#include "ui/shapeoptionsbutton.h"
#include "ui/skinpainter.h"
#include "ui/tabbar.h"
#include "ui/uimetrics.h"

namespace {

using Event = UIEvent;

Event Press(int32_t id) { return PressEvent(id); }
Event Report(int32_t id, const char* text) { return ReportEvent(id, text); }

// Sends the press and the release straight to the widget, so the handlers have run when this
// returns, but whatever they posted is still queued; call Settle() before checking that. A
// negative x stands for the centre of the widget, hence the default point.
void Click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
  if (at.x() < 0) at = widget->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  // The release names the left button as its cause but lists no button as held, because Qt reports
  // the state after the event.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Several passes let events posted while handling earlier ones be delivered as well.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The order is left, top, right, bottom, so the row is 300 wide and 20 high. The controls below
// take only its position and set their own size.
UIRect Row() { return {10, 20, 310, 40}; }

// Two vertical dialog units in pixels. Expected positions are computed from it, so they follow the
// metrics in use.
int RowGap() { return GetUiMetrics().DialogY(2); }

// app is declared before parent, so it is there before the parent is built and outlives it.
class ButtonRowTest : public ::testing::Test {
 protected:
  FakeApp app;
  RecordingParent parent;
};

// ---- Buttons and toggles.

TEST_F(ButtonRowTest, CaptionNamingAStringShowsItAndItsCommandTooltip) {
  UIButton button(&parent, 5, Row(), QStringLiteral("#1084"), 0, 100, 0);
  UIToggle toggle(&parent, 6, Row(), UIToggle::kOff, QStringLiteral("#1084"), 0, 100, 0);
  const QString text = platform::LoadString(1084);
  // Without this check a missing string would make the comparisons below pass on two empty texts.
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(button.GetCaption(), text);
  EXPECT_EQ(toggle.GetText(), text);
  // A control without a tooltip returns null, as the curve-type toggles without tips show further
  // down.
  EXPECT_NE(button.GetToolTip(), nullptr);
  EXPECT_NE(toggle.GetToolTip(), nullptr);

  // A caption set later resolves the same way; a plain one stays.
  button.SetValueText(QStringLiteral("#7256"), true, false);
  EXPECT_EQ(button.GetCaption(), platform::LoadString(7256));
  toggle.SetValueText(QStringLiteral("Plain"), true, false);
  EXPECT_EQ(toggle.GetText(), QStringLiteral("Plain"));
  // Both captions were set with the last argument false, so neither write may be reported.
  EXPECT_TRUE(parent.events.empty());
}

TEST_F(ButtonRowTest, ClicksReachTheParentAfterTheClickAndLeaveTheToggleStateToThePanel) {
  UIButton button(&parent, 5, Row(), QStringLiteral("Go"), 0, 100, 0);
  UIToggle toggle(&parent, 6, {10, 60, 310, 80}, UIToggle::kOff, QStringLiteral("Mode"), 0, 100,
                  1);
  Click(&button);
  Click(&toggle);
  // Posted: nothing yet inside the click.
  EXPECT_TRUE(parent.events.empty());
  Settle();
  // The posted presses keep the order of the clicks, button first.
  EXPECT_EQ(parent.events, (std::vector<Event>{Press(5), Press(6)}));
  // The toggle looks flipped; its state is the panel's to set.
  EXPECT_TRUE(toggle.IsChecked());
  EXPECT_EQ(toggle.GetState(), UIToggle::kOff);
}

TEST_F(ButtonRowTest, ToggleStatesEnableAndCheck) {
  struct Case {
    int state;
    bool enabled;
    bool checked;
  };
  const Case cases[] = {{UIToggle::kDisabled, false, false},
                        {UIToggle::kOff, true, false},
                        {UIToggle::kOn, true, true}};
  // Starts switched on, so that the first case, kDisabled, is a real change of state.
  UIToggle toggle(&parent, 6, Row(), UIToggle::kOn, QStringLiteral("Mode"), 0, 100, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    toggle.SetState(c.state);
    EXPECT_EQ(toggle.GetState(), c.state);
    EXPECT_EQ(toggle.IsEnabled(), c.enabled);
    // Only an enabled toggle has its check mark compared; the checked value in the kDisabled case
    // has no effect.
    if (c.enabled) EXPECT_EQ(toggle.IsChecked(), c.checked);
  }
}

// An x offset of 0 starts a new row. With a positive one the control goes back up by its own
// height and the row gap, to stand beside the previous control: a height of 24 and a gap of 3
// would give a dy of -27.
TEST_F(ButtonRowTest, LaterColumnsShareThePreviousRow) {
  SkinPainter* skin = GetSkinPainter();
  struct Case {
    int xOffset;
    int variant;
    int height;
  };
  const Case cases[] = {{0, 0, skin->GetButtonHeight()},
                        {120, 0, skin->GetButtonHeight()},
                        {120, 1, skin->GetSmallButtonHeight()}};
  for (const Case& c : cases) {
    // Joins offset and variant in one number: offset 120 with variant 1 is traced as 1201.
    SCOPED_TRACE(c.xOffset * 10 + c.variant);
    UIButton button(&parent, 5, Row(), QStringLiteral("Go"), c.xOffset, 90, c.variant);
    UIToggle toggle(&parent, 6, Row(), UIToggle::kOff, QStringLiteral("On"), c.xOffset, 90,
                    c.variant);
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (UIControl* control : {static_cast<UIControl*>(&button), static_cast<UIControl*>(&toggle)}) {
      // Starting from -1 proves that both values are written, even where 0 is expected.
      int dx = -1;
      int dy = -1;
      control->GetLayoutOffset(dx, dy);
      EXPECT_EQ(dx, c.xOffset);
      EXPECT_EQ(dy, c.xOffset > 0 ? -c.height - RowGap() : 0);
      // The width is the 90 passed in and the height is that of the skin's button variant; the
      // right and bottom of Row() play no part.
      EXPECT_EQ(control->GetWnd()->geometry(), QRect(Row().left + c.xOffset, Row().top, 90, c.height));
    }
  }
}

// ---- The curve-type choice.

TEST_F(ButtonRowTest, CurveTypeShowsItsValueAsOneToggle) {
  struct Case {
    const char* value;
    int on;          // the toggle on, -1: none
    const char* reported;
  };
  // The value is the index of the toggle, from 0 to 3. Other texts switch all four off but are
  // still kept and reported as written: "7" checks nothing and reads back as "7".
  const Case cases[] = {{"1", 1, "1"}, {"3", 3, "3"}, {"", -1, ""}, {"7", -1, "7"},
                        {"-1", -1, "-1"}};
  // The text before the first comma is the row's label and the four after it are the tips of the
  // toggles. The last argument asks for the command strip, the one before it for Split and Join in
  // that strip.
  UICurveType row(&parent, 8, Row(), QStringLiteral("0"), QStringLiteral("Type,a,b,c,d"), false,
                  true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    parent.events.clear();
    // The last argument is false, as when the panel fills in a value.
    row.SetValueText(QString::fromUtf8(c.value), true, false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row.GetToggle(i)->IsChecked(), i == c.on) << i;
    EXPECT_EQ(row.GetValueText(), QString::fromUtf8(c.reported));
    // Written by the panel: never reported.
    EXPECT_TRUE(parent.events.empty());
    // Reported, even when empty.
    row.SetValueText(QString::fromUtf8(c.value), true, true);
    // The text is the same as in the first write, so an unchanged value is not filtered out. The
    // empty one is reported too, unlike that of a plain control.
    EXPECT_EQ(parent.events, (std::vector<Event>{Report(8, c.reported)}));
  }
}

TEST_F(ButtonRowTest, ClickingACurveTypeReportsItThenPresses) {
  UICurveType row(&parent, 8, Row(), QStringLiteral("0"), QStringLiteral("Type,a,b,c,d"), false,
                  true);
  EXPECT_EQ(row.GetLabel()->GetText(), QStringLiteral("Type"));
  Click(row.GetToggle(1));
  Settle();
  // The value comes before the press, so the parent already knows the new type when it is told of
  // the click.
  EXPECT_EQ(parent.events, (std::vector<Event>{Report(8, "1"), Press(8)}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(row.GetToggle(i)->IsChecked(), i == 1) << i;
  // Clicking the toggle that is on keeps it on.
  parent.events.clear();
  Click(row.GetToggle(1));
  Settle();
  EXPECT_TRUE(row.GetToggle(1)->IsChecked());
  // A click that changes nothing still sends both events again.
  EXPECT_EQ(parent.events, (std::vector<Event>{Report(8, "1"), Press(8)}));
}

TEST_F(ButtonRowTest, CurveTypeOfAnOptionsPanelOffersTwoTypesAndNoCommands) {
  // Without a strip the second last argument limits the row to its first two types.
  UICurveType options(&parent, 8, Row(), QStringLiteral("1"), QStringLiteral("Type,a,b,c,d"),
                      true, false);
  EXPECT_EQ(options.GetCommands(), nullptr);
  // With no strip above it the row is exactly one button high.
  EXPECT_EQ(options.GetWnd()->height(), GetSkinPainter()->GetButtonHeight());
  for (bool on : {false, true}) {
    options.Enable(on);
    EXPECT_EQ(options.GetToggle(0)->isEnabled(), on);
    EXPECT_EQ(options.GetToggle(1)->isEnabled(), on);
    // Enabling the row must not bring back the two types that are not offered.
    for (int i = 2; i < 4; ++i) {
      EXPECT_TRUE(options.GetToggle(i)->isHidden());
      EXPECT_FALSE(options.GetToggle(i)->isEnabled());
    }
  }

  for (bool splitJoin : {false, true}) {
    SCOPED_TRACE(splitJoin);
    // Here the strip is present, so the same flag no longer hides any type and only decides
    // whether the strip has Split and Join. The label's expected top adds 1 because
    // QRect::bottom() is the last row of pixels inside the rectangle.
    UICurveType selection(&parent, 8, Row(), QStringLiteral("0"), QStringLiteral("Type"),
                          splitJoin, true);
    ASSERT_NE(selection.GetCommands(), nullptr);
    EXPECT_EQ(selection.GetCommands()->HasSplitJoin(), splitJoin);
    // The strip sits above the row: the label starts below it.
    EXPECT_EQ(selection.GetLabel()->geometry().top(), selection.GetCommands()->geometry().bottom() + 1 + RowGap());
    EXPECT_EQ(selection.GetToggle(3)->isHidden(), false);
    // A label without tips gives toggles without tooltips.
    EXPECT_EQ(selection.GetToggle(0)->GetToolTip(), nullptr);
  }
}

// Enable() passes on to the strip. The chosen type survives being disabled, and no report may come
// of it, or the panel would take the change of state for an edit.
TEST_F(ButtonRowTest, EnablingTheCurveTypeKeepsItsValueSilently) {
  UICurveType row(&parent, 8, Row(), QStringLiteral("2"), QStringLiteral("Type,a,b,c,d"), false,
                  true);
  row.Enable(false);
  EXPECT_FALSE(row.IsEnabled());
  EXPECT_FALSE(row.GetCommands()->IsEnabled());
  row.Enable(true);
  EXPECT_TRUE(row.IsEnabled());
  EXPECT_TRUE(row.GetCommands()->IsEnabled());
  EXPECT_TRUE(row.GetToggle(2)->IsChecked());
  EXPECT_TRUE(parent.events.empty());
}

// ---- The point-command strip.

class PointCommandsTest : public PanelSceneTest {
 protected:
  // Registers both corner tools, which TogglesShowTheInsertModeAndTheCornerTool makes current by
  // their class.
  PointCommandsTest() {
    registry.Register(&filletCreator);
    registry.Register(&chamferCreator);
  }
  // Deletes the panel while the creators and the scene of the base fixture still exist.
  ~PointCommandsTest() override { panel.reset(); }

  // A strip inside a panel over the probes.
  UICurveCmds* StripOver(const std::vector<PanelProbe*>& probes, bool splitJoin = true) {
    // Replaces the panel of an earlier call, so only the strip returned last may be used.
    panel.reset(PropDlg::PropDlgForSelection(std::vector<Object*>(probes.begin(), probes.end())));
    panel->resize(400, 400);
    return new UICurveCmds(panel.get(), 30, Row(), splitJoin);
  }

  // The registry is given the addresses of the creators, so they are members rather than locals of
  // the constructor.
  ClassCreator<FilletTool> filletCreator;
  ClassCreator<ChamferTool> chamferCreator;
  std::unique_ptr<PropDlg> panel;
};

TEST_F(PointCommandsTest, PartsPostTheirMainWindowCommands) {
  // One strip serves the whole table, and the order of its rows matters: the second click on Round
  // Corners gives 1701 only because the first left it switched on. The same holds for Bevel
  // Corners.
  UICurveCmds* strip = StripOver({NewProbe({})});
  struct Case {
    int part;
    int command;
  };
  // Round and Bevel Corners post their tool while switched on, the move
  // tool when switched off again.
  const Case cases[] = {{UICurveCmds::kDeletePoints, 1004}, {UICurveCmds::kRoundCorners, 1710},
                        {UICurveCmds::kRoundCorners, 1701}, {UICurveCmds::kBevelCorners, 1711},
                        {UICurveCmds::kBevelCorners, 1701}, {UICurveCmds::kSplitObject, 1083},
                        {UICurveCmds::kJoinObjects, 1085}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    // Cleared for each click, so the comparison below also proves that exactly one command was
    // posted.
    commands.clear();
    Click(strip->GetPart(c.part));
    Settle();
    EXPECT_EQ(commands, std::vector<int>{c.command});
  }
}

// Delete needs at least one point, Split exactly one that its object can split at, and Join
// exactly two that can be joined.
TEST_F(PointCommandsTest, TheSelectedPointsDecideWhatCanBeDone) {
  PanelProbe* open = NewProbe({});
  PanelProbe* other = NewProbe({});
  // Only open can be split, at point 2, and only open lists a point to join, point 0. The other
  // probe keeps its defaults.
  open->splitPoints = {2};
  open->joinPoints = {0};
  struct Case {
    const char* name;
    UIPointSelection points;
    bool remove;
    bool split;
    bool join;
  };
  // The two join cases hold the same points in opposite order. Only the pair that starts with
  // point 0 of open enables Join, so the order of the selection counts.
  const std::vector<Case> cases = {
      {"nothing", {}, false, false, false},
      {"one point that splits", {{open, 2}}, true, true, false},
      {"one point that does not", {{open, 1}}, true, false, false},
      {"two points of two objects that join", {{open, 0}, {other, 3}}, true, false, true},
      {"two points of one object", {{open, 0}, {open, 2}}, true, false, false},
      {"two points in the wrong order", {{other, 3}, {open, 0}}, true, false, false},
      {"three points", {{open, 0}, {open, 2}, {other, 3}}, true, false, false},
  };
  UICurveCmds* strip = StripOver({open, other});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The strip is not rebuilt between cases, so each update must also switch off what the
    // previous one allowed.
    strip->UpdateForSelection(c.points);
    // Insert does not depend on the points and stays available with none selected.
    EXPECT_TRUE(strip->GetPart(UICurveCmds::kInsertPoints)->isEnabled());
    EXPECT_EQ(strip->GetPart(UICurveCmds::kDeletePoints)->isEnabled(), c.remove);
    EXPECT_EQ(strip->GetPart(UICurveCmds::kSplitObject)->isEnabled(), c.split);
    EXPECT_EQ(strip->GetPart(UICurveCmds::kJoinObjects)->isEnabled(), c.join);
  }
}

TEST_F(PointCommandsTest, CornersNeedEverySelectedObjectToAllowThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, bool>> objects;  // can fillet, can bevel
    bool round;
    bool bevel;
  };
  // The last case is a rule of its own: a check that every object allows corners would hold for an
  // empty list, yet both parts must be off there.
  const std::vector<Case> cases = {
      {"all can", {{true, true}, {true, true}}, true, true},
      {"one cannot round", {{true, true}, {false, true}}, false, true},
      {"one cannot bevel", {{true, false}, {true, true}}, true, false},
      {"no objects", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PanelProbe*> probes;
    // Makes one probe for each pair. Its answers are set before the strip is built and asked.
    for (auto [fillet, bevel] : c.objects) {
      probes.push_back(NewProbe({}));
      probes.back()->canFillet = fillet;
      probes.back()->canBevel = bevel;
    }
    UICurveCmds* strip = StripOver(probes);
    // No point is selected, and the corner parts can still be enabled: they depend on the objects
    // alone.
    strip->UpdateForSelection({});
    EXPECT_EQ(strip->GetPart(UICurveCmds::kRoundCorners)->isEnabled(), c.round);
    EXPECT_EQ(strip->GetPart(UICurveCmds::kBevelCorners)->isEnabled(), c.bevel);
  }
}

TEST_F(PointCommandsTest, TogglesShowTheInsertModeAndTheCornerTool) {
  // Built without Split and Join, whose parts are then null instead of disabled.
  UICurveCmds* strip = StripOver({NewProbe({})}, false);
  EXPECT_FALSE(strip->HasSplitJoin());
  EXPECT_EQ(strip->GetPart(UICurveCmds::kSplitObject), nullptr);
  Toggle* insert = strip->GetToggle(UICurveCmds::kInsertPoints);

  // Outside point editing the insert toggle does not stick.
  Click(insert);
  Settle();
  EXPECT_FALSE(scene->Flags().IsInsertPointsMode());
  EXPECT_FALSE(insert->IsChecked());

  // Sub-object mode is the point editing meant above; with it on, the same click takes effect.
  scene->Flags().SetSubObjectMode(true);
  Click(insert);
  Settle();
  EXPECT_TRUE(scene->Flags().IsInsertPointsMode());
  EXPECT_TRUE(insert->IsChecked());
  Click(insert);
  Settle();
  EXPECT_FALSE(scene->Flags().IsInsertPointsMode());

  struct Case {
    int tool;
    bool round;
    bool bevel;
  };
  // The rotate tool comes last, after a case that checked Bevel, so it also proves that a toggle
  // goes off again.
  const Case cases[] = {{kClassFilletTool, true, false},
                        {kClassChamferTool, false, true},
                        {kClassRotateTool, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    scene->SetTool(c.tool);
    // Stops here if the tool did not become current, since the toggles would then be compared with
    // the wrong one.
    ASSERT_EQ(scene->Tools().GetCurrentToolClass(), c.tool);
    // The tool was changed from outside the strip, so the toggles are brought up to date by this
    // call.
    strip->RefreshToggles();
    EXPECT_EQ(strip->GetToggle(UICurveCmds::kRoundCorners)->IsChecked(), c.round);
    EXPECT_EQ(strip->GetToggle(UICurveCmds::kBevelCorners)->IsChecked(), c.bevel);
  }
}

// The loops rely on the part ids running without a gap from kInsertPoints to kJoinObjects.
TEST_F(PointCommandsTest, EnablingTheStripCoversEveryPart) {
  UICurveCmds* strip = StripOver({NewProbe({})});
  strip->Enable(false);
  EXPECT_FALSE(strip->IsEnabled());
  for (int id = UICurveCmds::kInsertPoints; id <= UICurveCmds::kJoinObjects; ++id)
    EXPECT_FALSE(strip->GetPart(id)->isEnabled()) << id;
  // Switches on every part, even Delete and Split with no point selected. Narrowing them to the
  // selection is the work of UpdateForSelection().
  strip->Enable(true);
  for (int id = UICurveCmds::kInsertPoints; id <= UICurveCmds::kJoinObjects; ++id)
    EXPECT_TRUE(strip->GetPart(id)->isEnabled()) << id;
}

// Hortane Photo keeps the point commands only: one row of Insert and
// Delete points, whatever the record asks, and Delete needs two points.
TEST_F(PointCommandsTest, ThePhotoEditionsStripIsOneRowOfPointCommands) {
  // Set first, because both the static GetRowHeight() and the strips built below must see this
  // edition.
  ScopedEdition photo(Edition::Photo);
  PanelProbe* probe = NewProbe({});
  for (bool splitJoin : {false, true}) {
    SCOPED_TRACE(splitJoin);
    // The row height includes the gap that follows the strip; the strip's own height, checked
    // below, does not.
    EXPECT_EQ(UICurveCmds::GetRowHeight(splitJoin), RowGap() + GetSkinPainter()->GetButtonHeight());
    UICurveCmds* strip = StripOver({probe}, splitJoin);
    EXPECT_FALSE(strip->HasSplitJoin());
    // These parts are not created at all, so code that uses GetPart() must expect null here.
    for (int id = UICurveCmds::kRoundCorners; id <= UICurveCmds::kJoinObjects; ++id)
      EXPECT_EQ(strip->GetPart(id), nullptr) << id;
    EXPECT_EQ(strip->height(), GetSkinPainter()->GetButtonHeight());
  }
  UICurveCmds* strip = StripOver({probe});
  // One point is enough for Delete in the other tests of the strip; here it takes two.
  const struct {
    const char* name;
    UIPointSelection points;
    bool remove;
  } cases[] = {
      {"one point", {{probe, 1}}, false},
      {"two points", {{probe, 1}, {probe, 2}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    strip->UpdateForSelection(c.points);
    EXPECT_TRUE(strip->GetPart(UICurveCmds::kInsertPoints)->isEnabled());
    EXPECT_EQ(strip->GetPart(UICurveCmds::kDeletePoints)->isEnabled(), c.remove);
  }
  // Enable() has to pass over the parts this edition lacks.
  strip->Enable(false);
  EXPECT_FALSE(strip->GetPart(UICurveCmds::kDeletePoints)->isEnabled());
  strip->Enable(true);
  EXPECT_TRUE(strip->IsEnabled());

  // The curve-type row makes room for the one row.
  UICurveType row(panel.get(), 8, Row(), QStringLiteral("0"), QStringLiteral("Type"), true, true);
  // With buttons 24 high and a gap of 3, the strip's share is 27 and the whole row 51.
  EXPECT_EQ(row.GetWnd()->height(), UICurveCmds::GetRowHeight(true) +
                                        GetSkinPainter()->GetButtonHeight());
}

// ---- The tab-bar row.

TEST_F(ButtonRowTest, TabClicksPressTheRowAfterTheClick) {
  const std::vector<int32_t> tabs = {7255, 7256, 7257};
  UITabBar row(&parent, 12, Row(), QString(), tabs);
  TabBar* bar = row.GetTabBar();
  ASSERT_EQ(bar->GetTabs().size(), 3u);
  for (size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(bar->GetTabs()[i].id, tabs[i]);
    // Only the first line of the string is the tab's text; what follows a line break is dropped.
    EXPECT_EQ(bar->GetTabs()[i].text, platform::LoadString(tabs[i]).section(u'\n', 0, 0));
  }
  EXPECT_EQ(bar->GetCurSel(), 0);
  // A child is visible only when its parent is. The parent has not been shown yet, so the second
  // half of the condition carries the check.
  EXPECT_TRUE(row.isVisible() || !parent.isVisible());

  int dx = 0;
  int dy = -1;
  row.GetLayoutOffset(dx, dy);
  // Moves the row left by three dialog units less one pixel: if they make 6 pixels, dx is -5.
  EXPECT_EQ(dx, 1 - GetUiMetrics().DialogX(3));
  EXPECT_EQ(dy, 0);

  // Shown and settled before the search below, so that the tabs are hit at their final places.
  parent.show();
  Settle();
  int hit = -1;
  QPoint at;
  // Walks left from the right edge at half height and stops at the first point on tab 2. The
  // position stays in at for the click, so the test needs no fixed tab widths.
  for (int x = bar->width() - 1; x >= 0 && hit != 2; --x) {
    at = QPoint(x, bar->height() / 2);
    hit = bar->HitTest(at);
  }
  ASSERT_EQ(hit, 2);
  Click(bar, at);
  // The press is posted, as with the buttons, so nothing has arrived inside the click.
  EXPECT_TRUE(parent.events.empty());
  Settle();
  EXPECT_EQ(bar->GetCurSel(), 2);
  EXPECT_EQ(parent.events, std::vector<Event>{Press(12)});

  // Commands beyond 16 bits are not the strip's.
  EXPECT_FALSE(row.OnCommand(0x10000));
  // The bar is a widget of its own, so the row has to pass the state on to it.
  row.Enable(false);
  EXPECT_FALSE(bar->isEnabled());
}

// ---- The shape options button.

class ScriptedOptionsButton : public ShapeOptionsButton {
 public:
  // The item id that RunMenu() returns as the user's choice; set it before the click that opens
  // the menu.
  int answer = 0;
  std::vector<std::pair<QString, bool>> shown;  // the menu's items: text, enabled

 protected:
  // Takes the place of the real popup, which would wait for a user. It notes each item with its
  // state and returns at once. The notes are never cleared, so a second menu would add to them.
  int RunMenu(QMenu& menu, const QPoint&) override {
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) shown.emplace_back(action->text(), action->isEnabled());
    }
    return answer;
  }
};

class ShapeOptionsTest : public PanelSceneTest {};

TEST_F(ShapeOptionsTest, WithNothingSelectedOnlyPasteCanBeOffered) {
  RecordingParent parent;
  ScriptedOptionsButton button;
  ASSERT_TRUE(button.Create(&parent, QRect(0, 0, 120, 20), 25));
  EXPECT_EQ(button.GetToggle()->GetText(), platform::LoadString(8325));
  // RunMenu() returns this without looking at the item's state, so the command is checked whatever
  // the clipboard holds.
  button.answer = ShapeOptionsButton::kPasteShape;
  parent.show();
  Click(button.GetToggle());
  Settle();
  // Separators are left out of the count. The assertion also protects the indexed reads below.
  ASSERT_EQ(button.shown.size(), 4u);
  EXPECT_EQ(button.shown[0], std::make_pair(platform::LoadString(6319), false));
  EXPECT_EQ(button.shown[1], std::make_pair(platform::LoadString(6367), false));
  EXPECT_EQ(button.shown[2], std::make_pair(platform::LoadString(8311), false));
  EXPECT_EQ(button.shown[3].first, platform::LoadString(8312));
  // Compared with the clipboard itself rather than a fixed value, as its contents are not set
  // here.
  EXPECT_EQ(button.shown[3].second, scene->Clipboard().HasObjects());
  // The chosen item runs its command; the toggle does not stay pressed.
  EXPECT_EQ(commands, std::vector<int>{ShapeOptionsButton::kPasteShapeCommand});
  EXPECT_FALSE(button.GetToggle()->IsChecked());
}

TEST_F(ShapeOptionsTest, ItemsForwardTheirCommandsAndAHiddenButtonShowsNoMenu) {
  RecordingParent parent;
  ScriptedOptionsButton button;
  ASSERT_TRUE(button.Create(&parent, QRect(0, 0, 120, 20), 25));
  const std::pair<int, int> items[] = {{ShapeOptionsButton::kLoadShape, 1040},
                                       {ShapeOptionsButton::kSaveShape, 1041},
                                       {ShapeOptionsButton::kCopyShape, 1087},
                                       {ShapeOptionsButton::kPasteShape, 1088}};
  for (auto [item, command] : items) {
    commands.clear();
    // Called directly, without a menu, so shown must still be empty at the end of the test. The
    // parent is never shown either, which keeps the button off the screen.
    button.OnMenuCommand(item);
    Settle();
    EXPECT_EQ(commands, std::vector<int>{command});
  }
  // Not shown on the screen: no menu.
  button.ShowMenu(QPoint(ShapeOptionsButton::kBelowButton, ShapeOptionsButton::kBelowButton));
  EXPECT_TRUE(button.shown.empty());
}

TEST_F(ShapeOptionsTest, DisablingTheButtonDisablesItsToggle) {
  RecordingParent parent;
  // The last two arguments are the x offset in the row and the width.
  UIShapeOptions row(&parent, 16, Row(), 150, 140);
  int dx = 0;
  int dy = 0;
  row.GetLayoutOffset(dx, dy);
  EXPECT_EQ(dx, 150);
  // The rule of later columns again: back up by one button and the gap, to share the row above.
  EXPECT_EQ(dy, -GetSkinPainter()->GetButtonHeight() - RowGap());
  ShapeOptionsButton* button = row.GetOptionsButton();
  EXPECT_TRUE(button->IsEnabled());
  row.Enable(false);
  EXPECT_FALSE(row.IsEnabled());
  EXPECT_FALSE(button->IsEnabled());
  // The state goes down two levels, from the row to the button and on to the toggle inside it.
  EXPECT_FALSE(button->GetToggle()->isEnabled());
  row.Enable(true);
  EXPECT_TRUE(button->IsEnabled());
}

TEST_F(ShapeOptionsTest, AButtonWithoutParentTakesTheFatalPath) {
  ShapeOptionsButton button;
  // Create() returns false after the error. The message is collected in fatalErrors, so the test
  // goes on and can read it.
  EXPECT_FALSE(button.Create(nullptr, QRect(0, 0, 10, 10), 1));
  EXPECT_EQ(app.fatalErrors, QStringList{QStringLiteral("Error creating ShapeOptionsButton window")});
}

}  // namespace
