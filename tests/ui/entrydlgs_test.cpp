// The value-entry dialogs: typed values read in the user's units, clamped
// and written back when the field is left and again at OK; the move
// dialog's two modes; the angle and distance dialog's angles, bearings
// turned by the design's north and its remembered mode; the viewpoint
// dialogs' proposed names, replacing, deleting, renaming, restoring (also
// during a walkthrough) and closing.

#include "ui/entrydlgs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "sceneviewfixture.h"
#include "syntheticinput.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/angles.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/editctrl.h"
#include "ui/listctrl.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

// Pi / 180.
constexpr float kDegreesToRadians = 0.017453292f;

// Typing a text and leaving the field.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
  // setText alone does not emit editingFinished, which Qt sends when the field loses the focus or
  // Return is pressed. The signal is emitted by hand, so no focus or visible window is needed.
  edit->setText(text);
  emit edit->editingFinished();
}

// Records the help requests in their order and counts the repaints, so that tests can check what a
// dialog asked of its frame.
class HelpFrame : public SceneFrame {
 public:
  void ShowHelpTopic(int topic) override { topics.push_back(topic); }
  void RepaintNow() override { ++repaints; }
  std::vector<int> topics;
  int repaints = 0;
};

class EntryDlgsTest : public testing::Test {
 protected:
  EntryDlgsTest() { previousFrame_ = SetSceneFrame(&frame); }
  // The earlier frame is put back before the member `frame` is destroyed, so no pointer to a dead
  // object stays registered.
  ~EntryDlgsTest() override { SetSceneFrame(previousFrame_); }

  FakeApp app;
  Settings settings;
  HelpFrame frame;

 private:
  SceneFrame* previousFrame_ = nullptr;
};

// ---- The single-value dialogs.

using DistanceFactory = std::function<std::unique_ptr<DistanceEntryDlg>()>;

// The tables hold factories instead of dialogs because a dialog writes its first text while it is
// built. It must therefore be created after the units of its case are set.
DistanceFactory Offset() {
  return [] { return std::make_unique<OffsetDlg>(nullptr); };
}
DistanceFactory Bevel() {
  return [] { return std::make_unique<ChamferDlg>(nullptr); };
}
DistanceFactory Round() {
  return [] { return std::make_unique<FilletDlg>(nullptr); };
}
DistanceFactory Overlay(float measured) {
  return [measured] { return std::make_unique<ResizeOverlayDlg>(nullptr, measured); };
}

TEST_F(EntryDlgsTest, DistancesAreClampedAndRewrittenWhenTheFieldIsLeft) {
  struct Case {
    const char* name;
    DistanceFactory make;
    bool metric;
    const char* typed;
    float inches;  // the value after leaving the field
    int decimals;  // of the rewritten text
  };
  // Limits are in inches: a bevel or corner runs from 0 to 18000, an offset from -18000 to 18000,
  // an overlay from 1 to 18000. Text without a number reads as 0. A unit that is typed wins over
  // the user's system: 3' is 36 inches in metric too.
  const Case cases[] = {
      {"bevel below zero", Bevel(), false, "-5", 0.0f, 2},
      {"bevel beyond the maximum", Bevel(), false, "20000\"", 18000.0f, 2},
      {"round corners without a number", Round(), false, "wide", 0.0f, 2},
      {"round corners in feet and inches", Round(), false, "1'6\"", 18.0f, 2},
      {"offset inward", Offset(), false, "-2'", -24.0f, 2},
      {"offset beyond the inward limit", Offset(), false, "-2000'", -18000.0f, 2},
      {"offset in metres", Offset(), true, "1 m", 39.370079f, 2},
      {"offset in the other system", Offset(), true, "3'", 36.0f, 2},
      {"overlay of zero", Overlay(100.0f), false, "0", 1.0f, 1},
      {"overlay beyond the maximum", Overlay(100.0f), false, "2000'", 18000.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The units must be in force before the dialog is made and until its text has been compared,
    // since both the dialog and FormatValue depend on them.
    ScopedMetric units(app, c.metric);
    std::unique_ptr<DistanceEntryDlg> dialog = c.make();
    TypeAndLeave(dialog->GetEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog->GetEdit()->text(), FormatValue(ValueKind::Length, c.inches, c.decimals));
    // Metric texts show whole centimetres.
    EXPECT_NEAR(dialog->GetDistance(), c.inches, c.metric ? 0.2f : 0.01f);
  }
}

TEST_F(EntryDlgsTest, OkValidatesAFieldThatWasNeverLeft) {
  struct Case {
    const char* name;
    DistanceFactory make;
    const char* typed;
    float inches;
  };
  const Case cases[] = {
      {"bevel", Bevel(), "-5", 0.0f},
      {"offset", Offset(), "20000\"", 18000.0f},
      {"overlay", Overlay(10.0f), "0.5\"", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DistanceEntryDlg> dialog = c.make();
    // setText does not emit editingFinished, so the value is still out of range when accept() is
    // called. It must be corrected there and not merely refused: the dialog closes as accepted.
    dialog->GetEdit()->setText(QString::fromUtf8(c.typed));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(dialog->GetDistance(), c.inches);
  }
}

TEST_F(EntryDlgsTest, DialogsStartFromTheirInitialValues) {
  for (bool metric : {false, true}) {
    SCOPED_TRACE(metric ? "metric" : "imperial");
    ScopedMetric units(app, metric);
    EXPECT_EQ(OffsetDlg(nullptr).GetEdit()->text(), FormatValue(ValueKind::Length, 0.0f, 2));
    EXPECT_EQ(ScaleDlg(nullptr).GetEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(RotateDlg(nullptr).GetEdit()->text(), FormatValue(ValueKind::Angle, 0.0f, 1));
    // The overlay dialog shows the measured distance with one decimal
    // (whole centimetres in metric).
    ResizeOverlayDlg overlay(nullptr, 66.25f);
    EXPECT_EQ(overlay.GetEdit()->text(), FormatValue(ValueKind::Length, 66.25f, 1));
    // The distance is read back from the shown text, not kept from the constructor: 66.25 inches
    // are 168.3 cm, shown as 168 cm, which is 66.14 inches.
    EXPECT_NEAR(overlay.GetDistance(), 66.25f, 0.2f);
    TranslateDlg move(nullptr, true);
    // Starting from 1 shows that GetXY really writes its zeros.
    float x = 1.0f;
    float y = 1.0f;
    move.GetXY(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(move.GetZ(), 0.0f);
  }
}

TEST_F(EntryDlgsTest, ScaleIsClampedToFiveAndTwoThousandPercent) {
  struct Case {
    const char* typed;
    const char* shown;
    float factor;
  };
  // Text without a number reads as 0 and is raised to 5 percent. The text keeps one decimal and
  // the factor follows it: 12.34 becomes 12.3 and answers 0.123, not 0.1234.
  const Case cases[] = {
      {"1", "5", 0.05f},    {"5000", "2000", 20.0f},   {"large", "5", 0.05f},
      {"150", "150", 1.5f}, {"12.34", "12.3", 0.123f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScaleDlg dialog(nullptr);
    TypeAndLeave(dialog.GetEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog.GetEdit()->text(), QString::fromUtf8(c.shown));
    EXPECT_NEAR(dialog.GetScale(), c.factor, 0.0001f);
  }
}

TEST_F(EntryDlgsTest, RotateAnswersRadiansOfTheAngleBroughtIntoHalfATurn) {
  struct Case {
    const char* typed;
    float degrees;
  };
  // The answer lies from -180 up to but not including 180 degrees: 370 - 360 = 10, -190 + 360 =
  // 170, and 180 itself becomes -180. Text without a number is 0.
  const Case cases[] = {
      {"370", 10.0f},   {"-190", 170.0f}, {"45\u00B0", 45.0f},
      {"180", -180.0f}, {"-30", -30.0f},  {"none", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RotateDlg dialog(nullptr);
    TypeAndLeave(dialog.GetEdit(), QString::fromUtf8(c.typed));
    EXPECT_NEAR(dialog.GetAngle(), c.degrees * kDegreesToRadians, 0.00001f);
    // The field keeps the typed angle (no limits), with the degree sign.
    EXPECT_TRUE(dialog.GetEdit()->text().endsWith(QChar(0x00B0)));
  }
}

// ---- The move dialog.

TEST_F(EntryDlgsTest, MoveClampsPlanAndElevationDistancesSeparately) {
  // 2000 feet are 24000 inches and stop at the plan limit of 18000. 400 feet are 4800 inches and
  // stop at the lower elevation limit of 3600. The plan limit holds in both directions, as y
  // shows.
  TranslateDlg dialog(nullptr, true);
  TypeAndLeave(dialog.GetXEdit(), QStringLiteral("2000'"));
  TypeAndLeave(dialog.GetYEdit(), QStringLiteral("-2000'"));
  TypeAndLeave(dialog.GetZEdit(), QStringLiteral("400'"));
  EXPECT_EQ(dialog.GetXEdit()->text(), FormatValue(ValueKind::Length, 18000.0f, 1));
  EXPECT_EQ(dialog.GetZEdit()->text(), FormatValue(ValueKind::Length, 3600.0f, 1));
  float x = 0.0f;
  float y = 0.0f;
  dialog.GetXY(x, y);
  EXPECT_FLOAT_EQ(x, 18000.0f);
  EXPECT_FLOAT_EQ(y, -18000.0f);
  EXPECT_FLOAT_EQ(dialog.GetZ(), 3600.0f);
}

TEST_F(EntryDlgsTest, MoveModesShowTheirFieldsAndKeepTheTexts) {
  TranslateDlg dialog(nullptr, true);
  TypeAndLeave(dialog.GetXEdit(), QStringLiteral("3'"));
  EXPECT_EQ(dialog.GetMode(), TranslateDlg::kModePosition);
  // isHidden is asked because the dialog is never shown: isVisible would be false for both groups,
  // while isHidden tells which one was hidden on purpose.
  EXPECT_FALSE(dialog.GetPositionGroup()->isHidden());
  EXPECT_TRUE(dialog.GetElevationGroup()->isHidden());

  dialog.GetElevationButton()->click();
  EXPECT_EQ(dialog.GetMode(), TranslateDlg::kModeElevation);
  EXPECT_TRUE(dialog.GetPositionGroup()->isHidden());
  EXPECT_FALSE(dialog.GetElevationGroup()->isHidden());

  dialog.GetPositionButton()->click();
  EXPECT_EQ(dialog.GetMode(), TranslateDlg::kModePosition);
  EXPECT_FALSE(dialog.GetPositionGroup()->isHidden());
  float x = 0.0f;
  float y = 0.0f;
  // Changing to the elevation and back must not clear the plan fields: the 3 feet typed at the
  // start are still there.
  dialog.GetXY(x, y);
  EXPECT_FLOAT_EQ(x, 36.0f);
}

TEST_F(EntryDlgsTest, MoveWithoutElevationStaysInThePositionMode) {
  TranslateDlg dialog(nullptr, false);
  EXPECT_FALSE(dialog.GetElevationButton()->isEnabled());
  // A click on a disabled button has no effect, so the mode is also set directly. SetMode itself
  // has to refuse the elevation.
  dialog.GetElevationButton()->click();
  dialog.SetMode(TranslateDlg::kModeElevation);
  EXPECT_EQ(dialog.GetMode(), TranslateDlg::kModePosition);
  EXPECT_TRUE(dialog.GetElevationGroup()->isHidden());
}

// Tab goes through the move dialog as it reads: the two modes above, then
// the fields, then the buttons.
TEST_F(EntryDlgsTest, MoveTabOrderFollowsTheLayout) {
  TranslateDlg dialog(nullptr, true);
  auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  const std::vector<QWidget*> expected = {dialog.GetPositionButton(), dialog.GetElevationButton(),
                                          dialog.GetXEdit(), dialog.GetYEdit(),
                                          dialog.GetZEdit(), ok};
  std::vector<QWidget*> chain;
  // The focus chain is a ring, so the walk starts at the dialog and stops on coming back to it. It
  // also passes labels, groups and other widgets, which is why it keeps just the expected ones, in
  // the order met.
  for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
    if (std::find(expected.begin(), expected.end(), w) != expected.end()) chain.push_back(w);
  }
  EXPECT_EQ(chain, expected);
}

// ---- The angle and distance dialog.

class AngleDistTest : public EntryDlgsTest {
 protected:
  // The mode outlives a dialog through the profile, so it is set before each test; otherwise the
  // result would depend on the tests run earlier.
  AngleDistTest() { StoreMode(AngleDistDlg::kModeAngle); }
  static void StoreMode(int mode) {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("AngleDistDlg"), mode);
  }
  static int StoredMode() {
    // The default of -1 is no mode used here, so a missing entry cannot pass for a stored one.
    return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                QStringLiteral("AngleDistDlg"), -1);
  }
};

TEST_F(AngleDistTest, DirectionsAreAnglesFromEastOrBearingsTurnedByTheNorth) {
  struct Case {
    const char* typed;
    float north;    // the design's compass angle
    float degrees;  // GetAngle
  };
  // A plain angle a gives 90 - a, brought into 0 to 360: 120 gives -30, so 330. An empty text
  // reads as 0 and gives 90. A bearing is first taken from north: S 10 E is 180 - 10 = 170 and S
  // 30 W is 180 + 30 = 210. The compass angle is then added: N 45 W is 315, and 315 + 60 = 375
  // comes back as 15.
  const Case cases[] = {
      // Plain angles ignore the north.
      {"45", 30.0f, 45.0f},
      {"120", 30.0f, 330.0f},
      {"0", 30.0f, 90.0f},
      {"-90", 30.0f, 180.0f},
      {"", 0.0f, 90.0f},
      // Bearings in either letter case, after blanks and tabs.
      {"N45E", 0.0f, 45.0f},
      {"s 10 e", 0.0f, 170.0f},
      {"s 10 e", 30.0f, 200.0f},
      {" \tS 30 W", 10.0f, 220.0f},
      {"N 42 35' 16\" W", 0.0f, 360.0f - (42.0f + 35.0f / 60.0f + 16.0f / 3600.0f)},
      {"N 45 W", 60.0f, 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    settings.compassAngle = c.north;
    AngleDistDlg dialog(nullptr);
    dialog.GetDirectionEdit()->setText(QString::fromUtf8(c.typed));
    EXPECT_NEAR(dialog.GetAngle(), c.degrees, 0.001f);
    dialog.accept();
    // OK rewrites the text; what it reads as does not change.
    EXPECT_NEAR(dialog.GetAngle(), c.degrees, 0.01f);
  }
}

TEST_F(AngleDistTest, LeavingTheDirectionShowsItInItsNormalForm) {
  struct Case {
    const char* typed;
    QString shown;
  };
  // Plain angles are rounded to whole degrees, so 44.6 shows 45. A bearing shows its minutes with
  // two digits. A second number is taken as minutes, and a word starting with N but holding no
  // number is 0 degrees, without an east or west letter.
  const Case cases[] = {
      {"45", QStringLiteral("45\u00B0")},
      {"  44.6 degrees", QStringLiteral("45\u00B0")},
      {"north", QStringLiteral("N 0\u00B00'0\"")},
      {"n45e", QStringLiteral("N 45\u00B00'0\" E")},
      {"s 10 e", QStringLiteral("S 10\u00B00'0\" E")},
      {"S 30 30 W", QStringLiteral("S 30\u00B030'0\" W")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AngleDistDlg dialog(nullptr);
    TypeAndLeave(dialog.GetDirectionEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog.GetDirectionEdit()->text(), c.shown);
  }
}

TEST_F(AngleDistTest, DistanceStaysBetweenATenthOfAnInchAndFifteenHundredFeet) {
  struct Case {
    const char* typed;
    float inches;
  };
  // Zero and negative distances are raised to 0.1, so no zero length is answered. 2000 feet are
  // 24000 inches and stop at 18000, while 12'6" is 144 + 6 = 150. Three decimals are shown, so the
  // tenth of an inch survives the rewriting.
  const Case cases[] = {{"0", 0.1f}, {"2000'", 18000.0f}, {"12'6\"", 150.0f}, {"-3'", 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    AngleDistDlg dialog(nullptr);
    TypeAndLeave(dialog.GetDistanceEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog.GetDistanceEdit()->text(), FormatValue(ValueKind::Length, c.inches, 3));
    EXPECT_NEAR(dialog.GetDistance(), c.inches, 0.001f);
  }
  // OK corrects a distance that was never left.
  AngleDistDlg dialog(nullptr);
  dialog.GetDistanceEdit()->setText(QStringLiteral("0"));
  // accept() has to apply the minimum itself, since no editingFinished was emitted.
  dialog.accept();
  EXPECT_FLOAT_EQ(dialog.GetDistance(), 0.1f);
}

TEST_F(AngleDistTest, TheModeConfirmedWithOkIsTheNextOpeningsMode) {
  {
    AngleDistDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetMode(), AngleDistDlg::kModeAngle);
    EXPECT_TRUE(dialog.GetAngleButton()->isChecked());
    // The label changes with the mode. isHidden is used since the dialog is not shown in this
    // test.
    EXPECT_FALSE(dialog.GetAngleLabel()->isHidden());
    EXPECT_TRUE(dialog.GetBearingLabel()->isHidden());
    dialog.GetBearingButton()->click();
    EXPECT_EQ(dialog.GetMode(), AngleDistDlg::kModeBearing);
    EXPECT_TRUE(dialog.GetAngleLabel()->isHidden());
    EXPECT_FALSE(dialog.GetBearingLabel()->isHidden());
    // Not yet stored: only OK stores it.
    EXPECT_EQ(StoredMode(), AngleDistDlg::kModeAngle);
    dialog.accept();
  }
  EXPECT_EQ(StoredMode(), AngleDistDlg::kModeBearing);
  {
    AngleDistDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetMode(), AngleDistDlg::kModeBearing);
    EXPECT_TRUE(dialog.GetBearingButton()->isChecked());
    dialog.GetAngleButton()->click();
    // The mode was changed to angles before cancelling. The next dialog must still open with
    // bearings, the last mode confirmed with OK.
    dialog.reject();
  }
  EXPECT_EQ(AngleDistDlg(nullptr).GetMode(), AngleDistDlg::kModeBearing);
  // A damaged stored value opens in the angle mode.
  StoreMode(7);
  EXPECT_EQ(AngleDistDlg(nullptr).GetMode(), AngleDistDlg::kModeAngle);
}

TEST_F(AngleDistTest, HelpButtonAndF1OpenTheHelpTopic) {
  AngleDistDlg dialog(nullptr);
  auto* help = dialog.findChild<QPushButton*>(QStringLiteral("Help"));
  ASSERT_NE(help, nullptr);
  help->click();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // Sent straight to the dialog, so the key needs neither focus nor an active window and has been
  // handled when the call returns. The topic is then expected twice, once from the button and once
  // from F1.
  QCoreApplication::sendEvent(&dialog, &f1);
  EXPECT_EQ(frame.topics, (std::vector<int>{AngleDistDlg::kHelpTopic, AngleDistDlg::kHelpTopic}));
  // The value dialogs have no help.
  EXPECT_EQ(RotateDlg(nullptr).findChild<QPushButton*>(QStringLiteral("Help")), nullptr);
}

// ---- The viewpoint name dialog.

TEST_F(EntryDlgsTest, ABlankViewpointNameCannotBeConfirmed) {
  ViewNameDlg dialog(nullptr, QStringLiteral("  Porch  "));
  EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
  EXPECT_EQ(dialog.GetName(), QStringLiteral("Porch"));

  // The dialog must be shown, because the checks below take staying visible as the sign that it
  // refused to close.
  dialog.show();
  dialog.GetEdit()->setText(QStringLiteral("   "));
  EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
  // Disabling the OK button does not stop a direct call, so accept() has to refuse a blank name
  // itself.
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  // Neither does Enter in the field.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog.GetEdit(), &enter);
  EXPECT_TRUE(dialog.isVisible());

  // A name typed afterwards can be confirmed again.
  dialog.GetEdit()->setText(QStringLiteral(" Deck "));
  EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetName(), QStringLiteral("Deck"));

  // Escape cancels, whatever the name.
  ViewNameDlg cancelled(nullptr, QStringLiteral("   "));
  cancelled.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes to the edit field, where the user would press it. Cancelling must work even
  // though the blank name keeps OK disabled.
  QCoreApplication::sendEvent(cancelled.GetEdit(), &escape);
  EXPECT_FALSE(cancelled.isVisible());
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// ---- The saved viewpoints.

// The name dialog answered by the test: the name to give, or cancel.
class ScriptedViewsDlg : public EditViewsDlg {
 public:
  using EditViewsDlg::EditViewsDlg;
  bool answer = true;
  QString name;          // empty: take the proposed one
  QStringList proposed;  // every name the dialog was asked with

 protected:
  // Takes the place of the modal name dialog, so Save() runs through without an event loop. The
  // parameter brings the proposed name in and carries the chosen one out; false means cancelled.
  // The proposal is recorded first, so cancelled requests are recorded too.
  bool AskName(QString& proposedName) override {
    proposed.append(proposedName);
    if (!answer) return false;
    if (!name.isEmpty()) proposedName = name;
    return true;
  }
};

class EditViewsTest : public SceneViewFixture<EntryDlgsTest> {
 protected:
  EditViewsTest() {
    MakeScene(true);
    MakeView();
  }

  // Saved views put into the view with the design left unmodified.
  void Give(const std::vector<SavedView>& views) {
    view->SetSavedViews(views);
    // Cleared after the views are set, so that a modified flag seen later comes from the dialog
    // under test.
    scene->ClearModified();
  }
  // The camera is the same for each entry, so entries differ only by name and slot, and a camera
  // replaced by Save is easy to tell apart.
  static SavedView Named(const QString& name, int slot = View::kSlotPerspective) {
    return SavedView{slot, {10, 100, 20}, {10, 0, 400}, name};
  }
  static QString Proposal(int slot, int number) {
    // Builds the expected name from the same string table as the program, so the test does not
    // depend on the wording. The first line of the view's string replaces %s and the number
    // replaces %d.
    return platform::LoadString(7158)
        .replace(QStringLiteral("%s"),
                 platform::LoadString(5100 + slot).section(QLatin1Char('\n'), 0, 0))
        .replace(QStringLiteral("%d"), QString::number(number));
  }
};

TEST_F(EditViewsTest, SaveProposesTheFirstFreeNumberOfTheActiveView) {
  // The proposal names the active view, so the top-down view is made active before any dialog is
  // created.
  view->SetActiveSlot(View::kSlotTopDown, true);
  struct Case {
    const char* name;
    std::vector<SavedView> views;
    QString proposed;
  };
  std::vector<SavedView> all;
  for (int n = 1; n <= 99; ++n) all.push_back(Named(Proposal(View::kSlotTopDown, n)));
  // Names are compared without regard to case, so an upper-case number 1 counts as taken and 3 is
  // the first free one. When 1 to 99 are in use the search ends at 99, a name that exists already.
  const Case cases[] = {
      {"none saved", {}, Proposal(View::kSlotTopDown, 1)},
      {"1 and 2 taken, any case",
       {Named(Proposal(View::kSlotTopDown, 1).toUpper()), Named(Proposal(View::kSlotTopDown, 2))},
       Proposal(View::kSlotTopDown, 3)},
      {"another view's names do not count",
       {Named(Proposal(View::kSlotPerspective, 1))},
       Proposal(View::kSlotTopDown, 1)},
      {"all 99 taken", all, Proposal(View::kSlotTopDown, 99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Give(c.views);
    ScriptedViewsDlg dialog(view.get(), nullptr);
    EXPECT_EQ(dialog.ProposedName(), c.proposed);
  }
  // With a selection, the selected viewpoint's name.
  Give({Named(QStringLiteral("Porch")), Named(QStringLiteral("Deck"))});
  ScriptedViewsDlg dialog(view.get(), nullptr);
  // A selection comes before the search for a free number, so saving again proposes to replace the
  // selected viewpoint.
  dialog.Select(1);
  EXPECT_EQ(dialog.ProposedName(), QStringLiteral("Deck"));
}

TEST_F(EditViewsTest, SaveAppendsOrReplacesByNameAndSelects) {
  Give({Named(QStringLiteral("Porch")), Named(QStringLiteral("Deck"))});
  // This camera differs from the one in Named, so the checks below can tell that Save took the
  // current camera of the view.
  view->SetSlotCamera(View::kSlotPerspective, {1, 60, 2}, {3, 0, 300}, true);
  ScriptedViewsDlg dialog(view.get(), nullptr);

  dialog.name = QStringLiteral("PORCH");
  // PORCH matches Porch without regard to case: the entry is replaced at index 0, the count stays
  // 2, and both the new spelling and the new camera are taken over.
  dialog.Save();
  ASSERT_EQ(dialog.GetViews().size(), 2u);
  EXPECT_EQ(dialog.GetSelected(), 0);
  EXPECT_EQ(dialog.GetViews()[0].name, QStringLiteral("PORCH"));
  EXPECT_EQ(dialog.GetViews()[0].eye, Point3(1, 60, 2));
  EXPECT_EQ(dialog.GetViews()[0].at, Point3(3, 0, 300));
  EXPECT_EQ(dialog.GetList()->item(0)->text(), QStringLiteral("PORCH"));

  dialog.name = QStringLiteral("Pond");
  // No entry has this name, so it is appended at index 2 and selected, which also enables Restore.
  dialog.Save();
  ASSERT_EQ(dialog.GetViews().size(), 3u);
  EXPECT_EQ(dialog.GetSelected(), 2);
  EXPECT_EQ(dialog.GetList()->currentRow(), 2);
  EXPECT_TRUE(dialog.GetRestoreButton()->isEnabled());

  // Cancelled: nothing changes.
  dialog.answer = false;
  dialog.Save();
  EXPECT_EQ(dialog.GetViews().size(), 3u);
  // The working copy reaches the view only when the dialog closes.
  EXPECT_EQ(view->GetSavedViews().size(), 2u);
  // Closing hands the working copy to the view, which now has three entries, and marks the design
  // as modified.
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(view->GetSavedViews().size(), 3u);
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(EditViewsTest, SelectionDrivesTheButtonsAndTheViewType) {
  Give({Named(QStringLiteral("Plan one"), View::kSlotPlan), Named(QStringLiteral("Walk"))});
  ScriptedViewsDlg dialog(view.get(), nullptr);
  // -1 stands for no selection. Restore and Delete need an entry to work on, so both are disabled
  // until one is chosen.
  EXPECT_EQ(dialog.GetSelected(), -1);
  EXPECT_FALSE(dialog.GetRestoreButton()->isEnabled());
  EXPECT_FALSE(dialog.GetDeleteButton()->isEnabled());
  EXPECT_TRUE(dialog.GetInfo()->text().isEmpty());

  dialog.GetList()->setCurrentRow(0);
  EXPECT_EQ(dialog.GetSelected(), 0);
  EXPECT_TRUE(dialog.GetRestoreButton()->isEnabled());
  const QString plan = platform::LoadString(5100).section(QLatin1Char('\n'), 0, 0);
  // The information text is string 7157 with the view's name put in for %s. Strings from 5100 on
  // may have several lines, of which the first is the name.
  EXPECT_EQ(dialog.GetInfo()->text(),
            platform::LoadString(7157).replace(QStringLiteral("%s"), plan));
  // Clearing the list's selection keeps the index.
  dialog.GetList()->clearSelection();
  EXPECT_EQ(dialog.GetSelected(), 0);
}

TEST_F(EditViewsTest, DeleteSelectsTheEntryBeforeOrNothing) {
  Give({Named(QStringLiteral("A")), Named(QStringLiteral("B")), Named(QStringLiteral("C"))});
  ScriptedViewsDlg dialog(view.get(), nullptr);
  dialog.Select(2);
  // Deleting C at index 2 selects index 1, the entry before it. Deleting A at index 0 leaves no
  // entry before, so the selection stays at 0, now B. After B the list is empty and the selection
  // is -1.
  dialog.Delete();
  EXPECT_EQ(dialog.GetSelected(), 1);
  EXPECT_EQ(dialog.GetList()->count(), 2);
  dialog.Select(0);
  dialog.Delete();
  EXPECT_EQ(dialog.GetSelected(), 0);
  EXPECT_EQ(dialog.GetViews()[0].name, QStringLiteral("B"));
  dialog.Delete();
  EXPECT_EQ(dialog.GetSelected(), -1);
  EXPECT_TRUE(dialog.GetViews().empty());
  EXPECT_FALSE(dialog.GetRestoreButton()->isEnabled());
  EXPECT_FALSE(dialog.GetDeleteButton()->isEnabled());
  dialog.Delete();  // nothing left: harmless
  EXPECT_TRUE(dialog.GetViews().empty());
}

TEST_F(EditViewsTest, RenameTakesOnlyANewNonEmptyName) {
  struct Case {
    const char* typed;
    QString name;
  };
  // Blanks around a name are cut off, and a name left empty keeps the old one. PORCH differs from
  // the entry's own name just by case and is no new name here, whereas Save takes over such a
  // spelling.
  const Case cases[] = {
      {"  Back yard ", QStringLiteral("Back yard")},
      {"   ", QStringLiteral("Porch")},
      {"PORCH", QStringLiteral("Porch")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Give({Named(QStringLiteral("Porch"))});
    ScriptedViewsDlg dialog(view.get(), nullptr);
    dialog.show();
    ListCtrl* list = dialog.GetList();
    // The first click selects the item, a second one opens the edit in
    // place over it; Return ends the edit, not the dialog.
    const QPoint first(10, ListCtrl::kRowHeight / 2);
    // The point lies in the middle of the first row, in the viewport's coordinates. Two separate
    // clicks are needed because the first one only selects.
    synthetic::Click(list->viewport(), first);
    EXPECT_EQ(dialog.GetSelected(), 0);
    synthetic::Click(list->viewport(), first);
    InPlaceEdit* edit = list->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    synthetic::Type(edit, QString::fromUtf8(c.typed));
    synthetic::Key(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetViews()[0].name, c.name);
    EXPECT_EQ(list->GetItemText(0), c.name);
    // Deletions put off with deleteLater are carried out within the round, before the next dialog
    // is made.
    synthetic::RunDeferredDeletes();
  }
}

TEST_F(EditViewsTest, ClosingInAnyWayKeepsTheChangesAndAnUnchangedListIsNoChange) {
  Give({Named(QStringLiteral("Porch"))});
  {
    ScriptedViewsDlg dialog(view.get(), nullptr);
    // Nothing is discarded here: even reject() ends as accepted. The list is unchanged, so the
    // design must not be marked as modified.
    dialog.reject();  // Escape
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(scene->IsModified());
  {
    ScriptedViewsDlg dialog(view.get(), nullptr);
    dialog.Select(0);
    dialog.Delete();
    // Escape after a deletion still hands over the shorter list: there is no way to leave this
    // dialog and drop the changes.
    dialog.reject();
  }
  EXPECT_TRUE(view->GetSavedViews().empty());
  EXPECT_TRUE(scene->IsModified());
}

TEST_F(EditViewsTest, RestorePutsTheCameraIntoTheView) {
  const SavedView perspective{
      View::kSlotPerspective, {50, 70, -20}, {60, 10, 300}, QStringLiteral("Walk")};
  const SavedView top{View::kSlotTopDown, {100, 900, 200}, {100, 0, 201}, QStringLiteral("Top")};
  const SavedView plan{View::kSlotPlan, {-100, 800, 50}, {-100, 0, 51}, QStringLiteral("Plan")};
  // A plan viewpoint comes back in the plan slot the edition shows: the
  // top-down view in the full edition, the plan in the photo edition.
  for (const Edition edition : {Edition::Pro, Edition::Photo}) {
    // The edition is global state. It is set before the viewpoint is restored, since it decides
    // the target slot, and goes back to Pro after the loops so that later tests are not affected.
    SetCurrentEdition(edition);
    const int planSlot = edition == Edition::Photo ? View::kSlotPlan : View::kSlotTopDown;
    for (const SavedView& saved : {perspective, top, plan}) {
      SCOPED_TRACE(saved.name.toStdString() + (edition == Edition::Photo ? " photo" : " pro"));
      Give({saved});
      ScriptedViewsDlg dialog(view.get(), nullptr);
      dialog.Select(0);
      // The frame counts across the whole loop, so the number before the call is kept and exactly
      // one more repaint is expected.
      const int repaints = frame.repaints;
      dialog.Restore();
      // A perspective viewpoint keeps its slot. The top-down and plan viewpoints both go to the
      // single plan slot of the edition, with eye and target unchanged.
      const int slot = saved.view == View::kSlotPerspective ? saved.view : planSlot;
      EXPECT_EQ(view->GetActiveSlot(), slot);
      EXPECT_TRUE(view->GetSlot(slot).eye.IsNear(saved.eye, 0.001f));
      EXPECT_TRUE(view->GetSlot(slot).target.IsNear(saved.at, 0.001f));
      EXPECT_EQ(frame.repaints, repaints + 1);
      EXPECT_FALSE(dialog.result() == QDialog::Accepted);  // the dialog stays open
    }
  }
  SetCurrentEdition(Edition::Pro);
}

TEST_F(EditViewsTest, DuringAWalkthroughEveryViewpointBecomesAPerspectiveCamera) {
  app.walkthrough = true;
  // With a factor of 1 the heights are not scaled, so the saved eye at 800 must come back as it
  // is.
  settings.perspFov = 90.0f;  // k = 1 / tan(45 degrees) = 1
  const SavedView plan{View::kSlotPlan, {-100, 800, 50}, {-100, 0, 51}, QStringLiteral("Plan")};
  Give({plan});
  ScriptedViewsDlg dialog(view.get(), nullptr);
  // There is no help button during a walkthrough.
  EXPECT_TRUE(dialog.GetHelpButton()->isHidden());
  dialog.Select(0);
  dialog.Restore();
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPerspective);
  const CameraSlot& camera = view->GetSlot(View::kSlotPerspective);
  EXPECT_TRUE(camera.eye.IsNear(Point3(-100, 800, 50), 0.01f));
  // Looking along the plan camera's heading (+z), 85 degrees down at most.
  const Point3 look = camera.target - camera.eye;
  // The saved camera looks down 800 for a step of 1 in plan, about 89.9 degrees, which is cut to
  // 85. The target is then set 10 units from the eye along that direction. ElevationAngle is
  // positive for looking down.
  EXPECT_NEAR(look.Length(), 10.0f, 0.001f);
  EXPECT_NEAR(ElevationAngle(look), 85.0f * kDegreesToRadians, 0.0001f);
  EXPECT_NEAR(look.x, 0.0f, 0.0001f);
  // At such a steep angle the heading is easily lost. The small plan component must still point
  // towards +z, as in the saved camera.
  EXPECT_GT(look.z, 0.0f);
}

TEST(EditViewsCamera, WalkthroughHeightsScaleWithTheFieldOfView) {
  struct Case {
    float fov;
    float k;
  };
  // k = 1 / tan(fov / 2), never below 0.1.
  const Case cases[] = {{90.0f, 1.0f}, {60.0f, 1.7320508f}, {179.0f, 0.1f}};
  const SavedView top{View::kSlotTopDown, {0, 100, 0}, {300, 40, 400}, QStringLiteral("Top")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fov);
    // The conversion is static and takes the field of view as a parameter, so it needs no dialog,
    // view or settings.
    const SavedView out = EditViewsDlg::WalkthroughCamera(top, c.fov);
    EXPECT_EQ(out.view, View::kSlotPerspective);
    // The eye height grows with the factor: at 60 degrees 100 becomes 173.2.
    EXPECT_NEAR(out.eye.y, 100.0f * c.k, 0.001f);
    const Point3 look = out.at - out.eye;
    // The heading of the saved camera: towards (3, 4) in the plan.
    EXPECT_NEAR(look.x / look.z, 0.75f, 0.0001f);
    // The pitch of the scaled camera.
    const Point3 scaled(300.0f, (40.0f - 100.0f) * c.k, 400.0f);
    EXPECT_NEAR(ElevationAngle(look), ElevationAngle(scaled), 0.0001f);
  }
}

}  // namespace
