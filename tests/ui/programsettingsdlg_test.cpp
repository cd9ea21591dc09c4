// The program settings dialog: the backup interval kept within 1..60
// minutes (also at OK while the field still has the focus), the interval
// row following auto backup, hardware acceleration refused where no
// adapter exists and noted as taking effect at the next start elsewhere,
// every option stored with OK and none with Cancel, and the design told
// of a new unit system only when it changed.

#include "app/programsettingsdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/classes.h"
#include "core/scene.h"
#include "sceneviewfixture.h"
#include "settingsdlgfixture.h"

namespace {

// QLineEdit::setText does not emit editingFinished, so the signal is sent by hand to stand for the
// user leaving the field.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->editingFinished();
}

// Records the notifications a control receives.
class EventProbe : public TestTool {
 public:
  using TestTool::TestTool;
  // Keeps the code alone, in order of arrival, so that a test can compare the whole list and catch
  // an extra notification as well as a lacking one.
  void OnNotify(Control*, int code, void*, int) override { codes.push_back(code); }
  std::vector<int> codes;
};

using ProgramSettingsTest = SettingsDialogTest;

// A number out of range moves to the nearer limit, so -5 becomes 1 and 75 becomes 60, while text
// that is no number brings back the last good value.
TEST_F(ProgramSettingsTest, TheBackupIntervalIsKeptWithinItsLimits) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"0", "1"},   {"-5", "1"},  {"1", "1"},   {"60", "60"},
      {"75", "60"}, {"30", "30"}, {"abc", "30"},  // no number: the last value stays
  };
  // One dialog serves the whole table, so the order of the cases matters: "abc" shows 30 only
  // because the case before it typed 30.
  ProgramSettings dialog(nullptr, FullCard());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeAndLeave(dialog.GetIntervalEdit(), QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.GetIntervalEdit()->text(), QString::fromLatin1(c.shown));
    // The text and the number behind it must agree, or the field would show a clamped value while
    // another one was stored.
    EXPECT_EQ(dialog.GetBackupInterval(), QString::fromLatin1(c.shown).toInt());
  }
}

// No editingFinished is sent here, so the clamping done on leaving the field does not happen;
// accept has to read and limit the text itself.
TEST_F(ProgramSettingsTest, OkStoresTheClampedIntervalWhileTheFieldIsBeingEdited) {
  for (const auto& [typed, stored] : {std::pair{"75", 60}, std::pair{"0", 1}}) {
    SCOPED_TRACE(typed);
    ProgramSettings dialog(nullptr, FullCard());
    dialog.show();
    dialog.GetIntervalEdit()->setText(QString::fromLatin1(typed));
    dialog.accept();
    // Checked in both places: the settings in memory, which the running program uses, and the
    // profile, where the value is kept.
    EXPECT_EQ(settings.autoBackupFreq, stored);
    EXPECT_EQ(ProfileInt("AutoBackupFreq"), stored);
  }
}

TEST_F(ProgramSettingsTest, TheIntervalRowFollowsAutoBackup) {
  settings.autoBackupEnabled = false;
  ProgramSettings dialog(nullptr, FullCard());
  // The field, its label and the word for minutes are enabled and disabled together; a new widget
  // in this row belongs in this list too.
  const QWidget* row[] = {dialog.GetIntervalEdit(), dialog.GetIntervalLabel(),
                          dialog.GetMinutesLabel()};
  for (const QWidget* widget : row) EXPECT_FALSE(widget->isEnabled());
  // Clicked twice, so the row is seen to follow the box both ways and not only in the state it had
  // when the dialog was built.
  dialog.GetBackupBox()->click();
  for (const QWidget* widget : row) EXPECT_TRUE(widget->isEnabled());
  dialog.GetBackupBox()->click();
  for (const QWidget* widget : row) EXPECT_FALSE(widget->isEnabled());
}

// What a click on the box does depends on the device the program is running on. Without an adapter
// the tick is taken back; otherwise the new state is kept, though it only takes effect later.
// Exactly one message tells the user which of the two happened.
TEST_F(ProgramSettingsTest, HardwareAccelerationFollowsTheDevice) {
  GraphicsFacts softwareByChoice;
  softwareByChoice.softwareChosen = true;
  struct Case {
    const char* name;
    GraphicsFacts facts;
    bool tickedAtFirst;
    bool tickedAfterClick;
    int message;
    // False in all three cases. Even where the box ends up ticked, the program is still drawing
    // with the software renderer, so there are no card settings to open yet.
    bool graphicsButtonAfter;
  };
  const Case cases[] = {
      // No adapter: the box will not stay ticked.
      {"no adapter", NoAdapter(), false, false, ProgramSettings::kIdNoAdapter, false},
      // The hardware device: clearing it takes effect at the next start.
      {"hardware", FullCard(), true, false, ProgramSettings::kIdNextStart, false},
      // The software renderer was asked for: ticking it is kept for the next start.
      {"software by choice", softwareByChoice, false, true, ProgramSettings::kIdNextStart, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is shared by the cases; without clearing it the exact comparison below would also
    // see the messages of earlier clicks.
    boxes.clear();
    ProgramSettings dialog(nullptr, c.facts);
    EXPECT_EQ(dialog.GetHardwareBox()->isChecked(), c.tickedAtFirst);
    EXPECT_EQ(dialog.GetGraphicsButton()->isEnabled(), c.tickedAtFirst);
    dialog.GetHardwareBox()->click();
    EXPECT_EQ(dialog.GetHardwareBox()->isChecked(), c.tickedAfterClick);
    EXPECT_EQ(dialog.GetHardwareAcceleration(), c.tickedAfterClick);
    // Compares the whole list, so a second message box for the same click would fail too.
    EXPECT_EQ(boxes, QStringList{Text(c.message)});
    EXPECT_EQ(dialog.GetGraphicsButton()->isEnabled(), c.graphicsButtonAfter);
  }
}

TEST_F(ProgramSettingsTest, ClearingHardwareAccelerationIsStoredForTheNextStart) {
  ProgramSettings dialog(nullptr, FullCard());
  dialog.show();
  dialog.GetHardwareBox()->click();
  dialog.accept();
  // The choice is stored although the running device does not change; the stored value is what the
  // next start goes by.
  EXPECT_FALSE(settings.hwAccelAllowed);
  EXPECT_EQ(ProfileInt("HWAccelAllowed"), 0);
}

// The label goes by whether hardware drawing is supported, not by whether it is in use: the idle
// card starts from the facts for no adapter, yet its name is shown once hardwareSupported is set.
TEST_F(ProgramSettingsTest, TheCardIsNamedOnlyWhenItCanDrawInHardware) {
  GraphicsFacts couldDraw = NoAdapter();
  couldDraw.hardwareSupported = true;
  couldDraw.cardName = QStringLiteral("Idle Card");
  const QString fallback =
      QStringLiteral("No compatible hardware accelerator found.\nUsing software renderer.");
  const std::pair<GraphicsFacts, QString> cases[] = {
      {FullCard(), QStringLiteral("Test Card 3000")},
      {couldDraw, QStringLiteral("Idle Card")},
      {NoAdapter(), fallback},
  };
  for (const auto& [facts, text] : cases) {
    ProgramSettings dialog(nullptr, facts);
    EXPECT_EQ(dialog.GetCardLabel()->text(), text);
  }
}

TEST_F(ProgramSettingsTest, OkStoresEveryOptionAndCancelNone) {
  settings.autoBackupEnabled = true;
  settings.highlighting = true;
  settings.reverseZoom = false;
  // Cancel comes first on purpose. It must leave the settings and the profile untouched, so the OK
  // pass starts from the same values; in the other order the stored options would upset the checks
  // for Cancel.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ProgramSettings dialog(nullptr, FullCard());
    dialog.show();
    dialog.GetBackupBox()->click();
    dialog.GetHighlightBox()->click();
    dialog.GetReverseZoomBox()->click();
    TypeAndLeave(dialog.GetIntervalEdit(), QStringLiteral("25"));
    ok ? dialog.accept() : dialog.reject();
    // Each box is clicked once, so OK turns it over: backup and highlighting go from true to
    // false, reverse zoom from false to true. After Cancel the starting values stand, with the
    // interval still at 10.
    EXPECT_EQ(settings.autoBackupEnabled, !ok);
    EXPECT_EQ(settings.highlighting, !ok);
    EXPECT_EQ(settings.reverseZoom, ok);
    EXPECT_EQ(settings.autoBackupFreq, ok ? 25 : 10);
    // ProfileInt gives -1 here for an entry that was never written, which tells "not stored" apart
    // from a stored 0.
    EXPECT_EQ(ProfileInt("AutoBackupEnabled"), ok ? 0 : -1);
    EXPECT_EQ(ProfileInt("Highlighting"), ok ? 0 : -1);
    EXPECT_EQ(ProfileInt("ReverseZoom"), ok ? 1 : -1);
    EXPECT_EQ(ProfileInt("AutoBackupFreq"), ok ? 25 : -1);
  }
}

class ProgramSettingsUnitTest : public SceneViewFixture<SettingsDialogTest> {
 protected:
  // Sets up a scene with a listener that records what it is told. The probe's creator must be
  // registered before the table is asked for a control of that class, or the cast to EventProbe
  // would not hold.
  ProgramSettingsUnitTest() {
    registry.Register(&probeCreator);
    MakeScene(false);
    MakeView();
    probe = static_cast<EventProbe*>(table.CreateControl(kClassAddLivewalkCameraTool));
    scene->AddListener(probe);
  }

  // The probe borrows the id of a tool class, so the table can create it like any other control;
  // only the id is borrowed, not the tool's behaviour.
  ClassIdCreator<EventProbe> probeCreator{kClassAddLivewalkCameraTool};
  EventProbe* probe = nullptr;
};

TEST_F(ProgramSettingsUnitTest, TheDesignIsToldOnlyOfANewUnitSystem) {
  // The code joins the scene's class and the event, so a notification from another class with the
  // same event number would not match.
  const int settingsChanged = MakeNotifyCode(kClassScene, Scene::kEventSettingsChanged);
  struct Case {
    const char* name;
    bool metricBefore;
    bool pickMetric;
    bool notified;
  };
  const Case cases[] = {
      {"English to metric", false, true, true},
      {"metric to English", true, false, true},
      {"metric kept", true, true, false},
      {"English kept", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.metric = c.metricBefore;
    // The scene and the probe live through all the cases, so the notifications and the redraw
    // request of the case before must be cleared first.
    probe->codes.clear();
    scene->ClearRedraw();
    ProgramSettings dialog(nullptr, FullCard());
    // The dialog has to open on the current unit system, because the "kept" cases click the button
    // that is already checked and must count as no change.
    EXPECT_EQ(dialog.GetMetricButton()->isChecked(), c.metricBefore);
    (c.pickMetric ? dialog.GetMetricButton() : dialog.GetEnglishButton())->click();
    dialog.accept();
    EXPECT_EQ(settings.metric, c.pickMetric);
    // A change gives exactly one notification and, in the next check, a redraw; picking the same
    // system again gives neither, which spares the design a needless update.
    EXPECT_EQ(probe->codes, c.notified ? std::vector<int>{settingsChanged} : std::vector<int>{});
    EXPECT_EQ(scene->IsRedrawRequested(), c.notified);
    if (c.notified) EXPECT_EQ(ProfileInt("Metric"), c.pickMetric ? 1 : 0);
  }
}

// The Settings menu's item opens the dialog over the main window; OK
// stores, also while a walkthrough runs.
using ProgramSettingsCommandTest = SettingsCommandTest;

TEST_F(ProgramSettingsCommandTest, TheMenuItemOpensTheDialog) {
  for (const bool walkthrough : {false, true}) {
    SCOPED_TRACE(walkthrough);
    scene->Flags().SetWalkthroughRunning(walkthrough);
    // Put back to false in each pass, since the one click below turns the option over and the
    // check expects true both times.
    settings.reverseZoom = false;
    EXPECT_TRUE(frame->IsCommandAvailable(ProgramSettings::kCommand));
    // The callback plays the user: it gets the opened dialog, clicks and accepts. The returned
    // name shows which dialog the command opened.
    EXPECT_EQ(RunCommand(ProgramSettings::kCommand,
                         [](QDialog& d) {
                           static_cast<ProgramSettings&>(d).GetReverseZoomBox()->click();
                           d.accept();
                         }),
              QStringLiteral("ProgramSettings"));
    EXPECT_TRUE(settings.reverseZoom);
  }
  // The second pass leaves the flag set, so it is cleared before the fixture takes the scene down.
  scene->Flags().SetWalkthroughRunning(false);
}

}  // namespace
