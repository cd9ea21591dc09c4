// Titles and groups of the property panel: the open state a group keeps in
// the profile, the header that opens and closes it inside a panel, groups
// without a header, the stacking of rows, and where the title puts its
// text and icon.
#include "ui/uigroup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/profile.h"
#include "support/fakeapp.h"
#include "ui/button.h"
#include "ui/propdlg.h"
#include "ui/skinpainter.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "ui/uimetrics.h"
#include "ui/uitext.h"

namespace {

const QString kSettings = QStringLiteral("Settings");

// Runs several rounds because an event handled in one round may post another.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A full click, press and release, with the posted work done before it returns, so that a test can
// read heights and states at once.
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

// A profile of its own for each test, so that group states never leak.
class ScopedProfile {
 public:
  // The old name is saved here, before the body sets the new one; the destructor needs it to
  // switch back.
  ScopedProfile() : previous_(platform::GetProfile().DisplayName()) {
    // The counter is static, so it goes on counting from test to test and each instance gets a
    // name of its own in this run.
    static int run = 0;
    platform::SetProfileName(QStringLiteral("Hortane Group Test %1").arg(++run));
  }
  ~ScopedProfile() { platform::SetProfileName(previous_); }

 private:
  QString previous_;
};

// A panel that takes controls made outside the factory, as a panel's
// build adds them.
class TestPanel : public PropDlg {
 public:
  TestPanel() : PropDlg(nullptr, 0) { resize(400, 2000); }
  using PropDlg::AddBuiltControl;
};

// A row of a fixed height with a chosen layout offset.
class FixedRow : public QWidget, public UIControl {
 public:
  // The parent control's widget becomes the Qt parent and deletes the row, which is why tests
  // create rows with new and never delete them.
  FixedRow(UIControl* parent, int height, int dx = 0, int dy = 0)
      : QWidget(parent->GetWnd()), UIControl(parent, 50), dx_(dx), dy_(dy) {
    resize(80, height);
  }
  QWidget* GetWnd() override { return this; }
  void Enable(bool on) override { setEnabled(on); }
  bool IsEnabled() override { return isEnabled(); }
  // The group adds this to the place the row would get by stacking; a negative dy lifts the row up
  // beside an earlier one.
  void GetLayoutOffset(int& dx, int& dy) override {
    dx = dx_;
    dy = dy_;
  }

 private:
  int dx_;
  int dy_;
};

// Converts dialog units by hand: a horizontal unit is a quarter of bx, a vertical one an eighth of
// by. The bottom at 1000 units is only room, since the layout sets the height from the rows.
UIRect OuterRect() {
  const UiMetrics& m = GetUiMetrics();
  return {m.DialogX(3) + 2, m.DialogY(2) + 1, (160 - 3) * m.bx / 4 - 1, 1000 * m.by / 8 - 1};
}

class GroupTest : public testing::Test {
 protected:
  UIGroup* MakeGroup(const QString& caption, bool foldable, bool open, const QString& suffix) {
    auto* group = new UIGroup(&panel_, 20, OuterRect(), caption, foldable, open, suffix);
    panel_.AddBuiltControl(group);
    return group;
  }
  // The number used for "nothing stored" counts as absent even if it was written, so it must stay
  // different from the 0 and 1 that groups store.
  std::optional<int> Stored(const QString& key) {
    const int missing = -12345;
    const int value = platform::GetProfile().GetProfileInt(kSettings, key, missing);
    if (value == missing) return std::nullopt;
    return value;
  }

  FakeApp app_;
  // Stands between the app and the panel, so the profile is switched before the panel is built and
  // switched back after it is gone.
  ScopedProfile profile_;
  TestPanel panel_;
};

// ---- The open state in the profile.

TEST_F(GroupTest, OpenStateIsReadBackUnderCaptionAndSuffix) {
  struct Case {
    const char* name;
    bool foldable;
    bool open;             // the record's state
    const char* suffix;
    std::optional<int> stored;  // under "UIGroup_Size_" + suffix before the build
    bool expectOpen;
    const char* expectKey;
  };
  // A stored value counts only if the group can fold and has a suffix; otherwise the key is empty.
  // Without a suffix the 1 stored under "UIGroup_Size_" is ignored and the group stays closed, as
  // its record says. A group that cannot fold is open even though both its record and the stored 0
  // say closed.
  const std::vector<Case> cases = {
      {"nothing stored: the record's state", true, true, "X", std::nullopt, true, "UIGroup_Size_X"},
      {"stored closed beats the record", true, true, "X", 0, false, "UIGroup_Size_X"},
      {"any non-zero value is open", true, false, "X", 7, true, "UIGroup_Size_X"},
      {"no suffix: no key, nothing read", true, false, "", 1, false, ""},
      {"not foldable: always open, no key", false, false, "X", 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suffix = QString::fromLatin1(c.suffix);
    const QString key = QStringLiteral("UIGroup_Size_") + suffix;
    // Written before the group is built, because the state is checked right after construction.
    if (c.stored) platform::GetProfile().WriteProfileInt(kSettings, key, *c.stored);
    UIGroup group(&panel_, 20, OuterRect(), QStringLiteral("Size"), c.foldable, c.open, suffix);
    EXPECT_EQ(group.IsOpen(), c.expectOpen);
    EXPECT_EQ(group.GetProfileKey(), QString::fromLatin1(c.expectKey));
    // Only a foldable group has a header, and its check mark must agree with the open state.
    if (group.GetHeader()) {
      EXPECT_EQ(group.GetHeader()->IsChecked(), c.expectOpen);
    }
    // Clean slate for the next case.
    platform::GetProfile().WriteProfileInt(kSettings, key, -12345);
  }
}

TEST_F(GroupTest, StateSurvivesARebuildOfThePanel) {
  {
    // Each block destroys its group before the next is built, so the state can only pass on
    // through the profile. All three records disagree with what was stored last: closed against 1,
    // then open against 0.
    UIGroup group(&panel_, 20, OuterRect(), QStringLiteral("Size"), true, false, "X");
    ASSERT_FALSE(group.IsOpen());
    group.SetOpen(true);
    // SetOpen stores the state at once; it does not wait for the group to be destroyed.
    EXPECT_EQ(Stored(QStringLiteral("UIGroup_Size_X")), 1);
  }
  {
    UIGroup group(&panel_, 20, OuterRect(), QStringLiteral("Size"), true, false, "X");
    EXPECT_TRUE(group.IsOpen());
    group.SetOpen(false);
    EXPECT_EQ(Stored(QStringLiteral("UIGroup_Size_X")), 0);
  }
  UIGroup group(&panel_, 20, OuterRect(), QStringLiteral("Size"), true, true, "X");
  EXPECT_FALSE(group.IsOpen());
  // Another caption or suffix is another key.
  UIGroup other(&panel_, 21, OuterRect(), QStringLiteral("Size"), true, true, "Y");
  EXPECT_TRUE(other.IsOpen());
}

// ---- The header.

TEST_F(GroupTest, HeaderClickTogglesAndRemembersTheGroup) {
  panel_.AddBuiltControl(new UITitle(&panel_, 1, {2, 1, 300, 500}, QStringLiteral("T"), 0, false));
  UIGroup* first = MakeGroup(QStringLiteral("Size"), true, true, "A");
  UIGroup* second = MakeGroup(QStringLiteral("Colour"), true, true, "B");
  // Remembers the other group first, so that finding the second one later proves that the click
  // changed it.
  panel_.SetRememberedGroup(first);
  Toggle* header = second->GetHeader();
  // Must stop the test here, since the header is used on the next line.
  ASSERT_NE(header, nullptr);
  const int headerHeight = header->height();

  Click(header, QPoint(5, 5));
  EXPECT_FALSE(second->IsOpen());
  EXPECT_FALSE(header->IsChecked());
  EXPECT_EQ(panel_.GetRememberedGroup(), second);
  EXPECT_EQ(Stored(QStringLiteral("UIGroup_Colour_B")), 0);
  // The panel laid the group out again: only the header is left.
  EXPECT_EQ(second->height(), headerHeight);
  EXPECT_TRUE(first->IsOpen());

  // Set back again, so that opening is shown to remember the group just as closing did.
  panel_.SetRememberedGroup(first);
  Click(header, QPoint(5, 5));
  EXPECT_TRUE(second->IsOpen());
  EXPECT_TRUE(header->IsChecked());
  EXPECT_EQ(panel_.GetRememberedGroup(), second);
  EXPECT_EQ(Stored(QStringLiteral("UIGroup_Colour_B")), 1);
  // Taller than the header even without rows, because an open group still has its gaps.
  EXPECT_GT(second->height(), headerHeight);
}

TEST_F(GroupTest, GroupWithoutHeaderStaysOpenAndDrawsNoFrame) {
  UIGroup* plain = MakeGroup(QStringLiteral("Size"), false, false, "X");
  // Foldable but without a suffix, so its state is not kept in the profile.
  UIGroup* framed = MakeGroup(QStringLiteral("Colour"), true, true, QString());
  EXPECT_EQ(plain->GetHeader(), nullptr);
  EXPECT_TRUE(plain->IsOpen());

  // All three ways to fold the group are tried, and none may change its state, the remembered
  // group or the profile. The command with the group's own id, 20, is still answered as handled.
  plain->SetOpen(false);
  plain->SetOpenAndLayout(false);
  EXPECT_TRUE(plain->OnCommand(20));
  EXPECT_TRUE(plain->IsOpen());
  EXPECT_EQ(panel_.GetRememberedGroup(), nullptr);
  EXPECT_FALSE(Stored(QStringLiteral("UIGroup_Size_X")).has_value());
  // Another command is not the group's.
  EXPECT_FALSE(framed->OnCommand(21));
  EXPECT_TRUE(framed->IsOpen());

  // Both groups get a row 40 high, so there is a body below the header for the frame to run along.
  for (UIGroup* group : {plain, framed}) {
    auto* row = new FixedRow(group, 40);
    // The row goes to two owners of order: AddChild makes it part of the group's stacking,
    // AddBuiltControl makes it known to the panel.
    group->AddChild(row);
    panel_.AddBuiltControl(row);
    group->Layout();
  }
  // The frame's left edge runs down from half the header height.
  const int y = GetSkinPainter()->GetSmallButtonHeight() / 2 + 2;
  // Column 0 is the group's left edge: frame colour in the foldable group, plain background in the
  // other.
  EXPECT_EQ(framed->grab().toImage().pixel(0, y), UIGroup::kFrameColour);
  EXPECT_EQ(plain->grab().toImage().pixel(0, y), kSkinBackground);
}

// ---- Layout.

TEST_F(GroupTest, LayoutStacksVisibleRowsWithTheirOffsets) {
  const UiMetrics& m = GetUiMetrics();
  const int gap = m.DialogY(2);
  const int x = m.DialogX(3);
  // No header, so the stacking starts one gap below the group's top edge.
  UIGroup* group = MakeGroup(QStringLiteral("Rows"), false, true, QString());
  auto* first = new FixedRow(group, 20);
  // The second column of the first row.
  auto* beside = new FixedRow(group, 20, 40, -(20 + gap));
  auto* hidden = new FixedRow(group, 30);
  auto* gone = new FixedRow(group, 30);
  auto* divider = new UIDivider(group, 24, {0, 0, 100, 100});
  auto* last = new FixedRow(group, 10);
  for (UIControl* row : std::vector<UIControl*>{first, beside, hidden, gone, divider, last}) {
    group->AddChild(row);
    panel_.AddBuiltControl(row);
  }
  hidden->SetVisible(false, false);
  gone->SetHiddenForGood(true);
  group->Layout();

  EXPECT_EQ(first->pos(), QPoint(x, gap));
  EXPECT_EQ(beside->pos(), QPoint(x + 40, gap));
  // The divider starts one pixel from the group's left edge.
  const int dividerTop = gap + 20 + gap;
  EXPECT_EQ(divider->pos(), QPoint(1, dividerTop));
  const int lastTop = dividerTop + divider->height() + gap;
  EXPECT_EQ(last->pos(), QPoint(x, lastTop));
  // The last row is 10 high and has a gap below it as well.
  EXPECT_EQ(group->height(), lastTop + 10 + gap);
  EXPECT_TRUE(hidden->isHidden());
  EXPECT_TRUE(gone->isHidden());
  EXPECT_FALSE(first->isHidden());

  // A hidden row comes back at the next layout.
  hidden->SetVisible(true, false);
  // Making the row visible only notes the wish here; the widget stays hidden until the layout
  // runs.
  EXPECT_TRUE(hidden->isHidden());
  group->Layout();
  EXPECT_FALSE(hidden->isHidden());
  // It comes back in its own place in the order, where the divider stood, and not at the end.
  EXPECT_EQ(hidden->pos(), QPoint(x, dividerTop));
}

TEST_F(GroupTest, ClosedGroupHidesItsRowsAndKeepsItsHeader) {
  // Without a suffix nothing is read from the profile, so the closed state comes from the
  // argument.
  UIGroup* group = MakeGroup(QStringLiteral("Size"), true, false, QString());
  auto* row = new FixedRow(group, 20);
  group->AddChild(row);
  panel_.AddBuiltControl(row);
  group->Layout();
  EXPECT_TRUE(row->isHidden());
  // The header alone, with no gap added below it.
  EXPECT_EQ(group->height(), group->GetHeader()->height());

  group->SetOpen(true);
  group->Layout();
  EXPECT_FALSE(row->isHidden());
  // Rows start one gap below the header, where a group without one starts them a gap below its
  // top.
  EXPECT_EQ(row->y(), group->GetHeader()->height() + GetUiMetrics().DialogY(2));
}

// ---- Title.

class TitleTest : public testing::Test {
 protected:
  // The lookup sits on the painter that other tests share, so it is removed even if a test stopped
  // early.
  ~TitleTest() override { GetSkinPainter()->SetCommandIconLookup(nullptr); }
  FakeApp app_;
  TestPanel panel_;
};

TEST_F(TitleTest, IconShowsOnlyWhenItAndTheTextFit) {
  const QString text = QStringLiteral("Deck Properties");
  const int textWidth = QFontMetrics(UITitle::TitleFont()).horizontalAdvance(text);
  // The text moves right by the icon's width when an icon is drawn, and starts at 2 when not.
  const int iconLeft = GetUiMetrics().DialogX(2) + UITitle::kIconWidth;
  struct Case {
    const char* name;
    bool classHasIcon;
    int width;
    bool expectIcon;
  };
  // The smallest width that holds the text, the icon and 2 pixels; one pixel less drops the icon
  // and keeps the text.
  const int fits = textWidth + UITitle::kIconWidth + 2;
  const std::vector<Case> cases = {
      {"wide, with icon", true, fits + 100, true},
      {"exactly fits", true, fits, true},
      {"one pixel short", true, fits - 1, false},
      {"class without icon", false, fits + 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool hasIcon = c.classHasIcon;
    // The flag is copied into the lookup, which stays installed after this pass of the loop. An
    // index of 0 is a valid icon, and -1 means none.
    GetSkinPainter()->SetCommandIconLookup([hasIcon](const QString&) { return hasIcon ? 0 : -1; });
    UITitle title(&panel_, 1, {2, 1, 2 + c.width, 500}, text, 0, true);
    EXPECT_EQ(title.width(), c.width);
    EXPECT_EQ(title.ShowsIcon(), c.expectIcon);
    EXPECT_EQ(title.TextLeft(), c.expectIcon ? iconLeft : 2);
  }
}

TEST_F(TitleTest, HeightFollowsTheFontAndHelpButtonSitsAtTheRight) {
  UITitle title(&panel_, 1, {2, 1, 300, 500}, QStringLiteral("Panel"), 0, true);
  const int textHeight = QFontMetrics(UITitle::TitleFont()).height();
  // The font decides only above 30 pixels: a text height of 20 gives 36, one of 40 gives 46.
  EXPECT_EQ(title.height(), std::max(textHeight, 30) + 6);
  ASSERT_NE(title.GetHelpButton(), nullptr);
  EXPECT_EQ(title.GetHelpButton()->geometry().right() + 1, title.width() - 3);
  EXPECT_TRUE(title.IsEnabled());
  // A later value changes the window text, not the drawn title.
  title.SetValueText(QStringLiteral("Other"), true, false);
  // Two texts are kept apart: the title given at the build, which is drawn, and the value, which
  // can change later.
  EXPECT_EQ(title.GetTitle(), QStringLiteral("Panel"));
  EXPECT_EQ(title.GetValueText(), QStringLiteral("Other"));

  UITitle bare(&panel_, 1, {2, 1, 300, 500}, QStringLiteral("Panel"), 0, false);
  EXPECT_EQ(bare.GetHelpButton(), nullptr);
}

}  // namespace
