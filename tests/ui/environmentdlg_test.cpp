// The environment settings dialog: the sound volume held at full while the
// dialog is open and given back by Cancel, the design's ambient sound found
// by its name, the preview and value texts following the controls, the
// sound buttons without a sound device, and the values stored with OK only.
// Also the Settings and View menus' dialog commands, which open their
// dialogs over the main window.

#include "app/environmentdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "app/appwin.h"
#include "app/settings.h"
#include "core/scene.h"
#include "objects/terrain/terrain.h"
#include "sceneviewfixture.h"
#include "support/scenecmdfixture.h"
#include "dialoginput.h"
#include "ui/slider.h"

namespace {

// The values serve as ids of the time buttons, as settings.timeOfDay and as indices into
// timeOfDayPresets, so their order must stay as it is: kNoon is 2 and kEvening is 5.
enum Time { kSunrise, kMorning, kNoon, kAfternoon, kSunset, kEvening };

// Each test starts from a noon design with the "Default" sound and the volume at 40, values that
// the expectations below repeat as plain numbers.
class EnvironmentTest : public SceneViewFixture<> {
 protected:
  EnvironmentTest() {
    MakeScene(false);
    // The position in this list is the index the tests expect: "country.wav" is 3 and "frogs.wav"
    // is 4. A sound put in before them shifts both.
    settings.ambientSounds = {QStringLiteral("None"), QStringLiteral("Default"),
                              QStringLiteral("bird chimes.wav"), QStringLiteral("country.wav"),
                              QStringLiteral("frogs.wav")};
    settings.ambientSound = QStringLiteral("Default");
    settings.soundVolume = 40;
    settings.timeOfDay = kNoon;
  }
  // Clicks the button instead of only checking it, so that the dialog reacts as it does to a user.
  // The time must be the id of a button, since button() gives null for an unknown id.
  static void ChooseTime(EnvironmentSettings& dialog, int time) {
    dialog.GetTimeButtons()->button(time)->click();
  }
};

TEST_F(EnvironmentTest, TheVolumeIsFullWhileOpenAndOnlyOkKeepsTheSliders) {
  struct Case {
    const char* name;
    bool ok;
    int stored;
  };
  const Case cases[] = {{"cancel", false, 40}, {"ok", true, 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The OK case leaves 65 behind, so the opening value is set again for each case.
    settings.soundVolume = 40;
    {
      // The inner block ends the dialog's life before the last check of the loop, which shows that
      // the destructor does not change the volume again once the dialog has been answered.
      EnvironmentSettings dialog(nullptr);
      EXPECT_EQ(settings.soundVolume, 100);
      // The dialog keeps the design's 40 for its slider while the setting itself stands at 100.
      EXPECT_EQ(dialog.GetVolume(), 40);
      MoveSliderTo(dialog.GetVolumeSlider(), 65.0f);
      EXPECT_EQ(dialog.GetVolumeText()->text(), QStringLiteral("65"));
      // Moving the slider changes only the dialog's own value and text; the 65 reaches the setting
      // with accept().
      EXPECT_EQ(settings.soundVolume, 100);
      c.ok ? dialog.accept() : dialog.reject();
      EXPECT_EQ(settings.soundVolume, c.stored);
    }
    EXPECT_EQ(settings.soundVolume, c.stored);
  }
  // A dialog that goes without an answer gives the volume back too.
  { EnvironmentSettings dialog(nullptr); }
  // The 65 comes from the OK case, which therefore has to be the last in the table: the unanswered
  // dialog opened on 65, raised it to 100 and gave 65 back.
  EXPECT_EQ(settings.soundVolume, 65);
}

TEST_F(EnvironmentTest, TheDesignsAmbientSoundIsFoundByItsName) {
  struct Case {
    const char* stored;
    int index;
  };
  // The match leaves out the folder, the extension and the case of letters: the path ending in
  // COUNTRY.wav finds "country.wav" at 3, and "Frogs" finds "frogs.wav" at 4. A name that matches
  // nothing gives 0, the "None" entry.
  const Case cases[] = {{"country.wav", 3},
                        {"data\\sound\\ambient\\COUNTRY.wav", 3},
                        {"Frogs", 4},
                        {"default", 1},
                        {"None", 0},
                        {"gone.wav", 0},  // no longer in the list
                        {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    settings.ambientSound = QString::fromLatin1(c.stored);
    EnvironmentSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetSoundIndex(), c.index);
    EXPECT_EQ(dialog.GetSoundCombo()->currentIndex(), c.index);
  }
  EnvironmentSettings dialog(nullptr);
  QStringList shown;
  for (int i = 0; i < dialog.GetSoundCombo()->count(); ++i) {
    shown << dialog.GetSoundCombo()->itemText(i);
  }
  // The combo shows the names without ".wav", while the settings list keeps the full file names,
  // so the shown text cannot stand in for the stored name.
  EXPECT_EQ(shown, (QStringList{"None", "Default", "bird chimes", "country", "frogs"}));
}

TEST_F(EnvironmentTest, ThePreviewAndTheSoundFollowTheTimeOfDay) {
  EnvironmentSettings dialog(nullptr);
  EXPECT_EQ(dialog.GetPreviewPath(), QStringLiteral("data\\skybox\\preview\\preview_noon.bmp"));
  EXPECT_EQ(dialog.GetSelectedSound(), settings.timeOfDayPresets[kNoon].sound);
  ChooseTime(dialog, kEvening);
  EXPECT_EQ(dialog.GetTimeOfDay(), kEvening);
  EXPECT_EQ(dialog.GetPreviewPath(),
            QStringLiteral("data\\skybox\\preview\\preview_evening.bmp"));
  // "Default" is the sound of the time chosen here, not of the design's.
  EXPECT_EQ(dialog.GetSelectedSound(), settings.timeOfDayPresets[kEvening].sound);
  // Entry 4 names a file of its own, so the time of day no longer decides the sound, and the full
  // file name comes back, not the shorter text of the combo.
  dialog.GetSoundCombo()->setCurrentIndex(4);
  EXPECT_EQ(dialog.GetSelectedSound(), QStringLiteral("frogs.wav"));
  EXPECT_EQ(settings.timeOfDay, kNoon);  // nothing stored yet
}

TEST_F(EnvironmentTest, AmountsShowAsNoneToHigh) {
  const char* const names[] = {"None", "Low", "Medium", "High"};
  EnvironmentSettings dialog(nullptr);
  // The two sliders run in opposite directions, so texts swapped between them would show: at
  // amount 1 the wind reads "Low" and the wildlife "Medium".
  for (int amount = 0; amount <= 3; ++amount) {
    SCOPED_TRACE(amount);
    MoveSliderTo(dialog.GetWindSlider(), static_cast<float>(amount));
    MoveSliderTo(dialog.GetWildlifeSlider(), static_cast<float>(3 - amount));
    EXPECT_EQ(dialog.GetWindText()->text(), QString::fromLatin1(names[amount]));
    EXPECT_EQ(dialog.GetWildlifeText()->text(), QString::fromLatin1(names[3 - amount]));
  }
}

TEST_F(EnvironmentTest, WithoutASoundDeviceNothingCanBePlayed) {
  EnvironmentSettings dialog(nullptr);
  // The fixture's "Default" already stands at index 1, so the first pass changes nothing and
  // checks the buttons as the dialog opened them. The other passes switch to "None" and to a named
  // file.
  for (int index : {1, 0, 3}) {
    SCOPED_TRACE(index);
    dialog.GetSoundCombo()->setCurrentIndex(index);
    EXPECT_FALSE(dialog.GetPlayButton()->isEnabled());
    EXPECT_FALSE(dialog.GetStopButton()->isEnabled());
    // isHidden() is asked because the dialog is never shown: isVisible() would be false for both
    // buttons and could not tell them apart.
    EXPECT_FALSE(dialog.GetPlayButton()->isHidden());
    EXPECT_TRUE(dialog.GetStopButton()->isHidden());
  }
}

TEST_F(EnvironmentTest, OkStoresTheValuesAndCancelNone) {
  settings.windAmt = 2;
  settings.wildlifeAmt = 2;
  settings.fireEnabled = true;
  // Cancel has to come first: it leaves the opening values and the unmodified scene for the OK
  // pass, whereas an OK before it would already have changed both.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    EnvironmentSettings dialog(nullptr);
    ChooseTime(dialog, kSunset);
    MoveSliderTo(dialog.GetWindSlider(), 0.0f);
    MoveSliderTo(dialog.GetWildlifeSlider(), 3.0f);
    // The box opens checked from fireEnabled, so one click clears it, and OK stores false.
    dialog.GetFireBox()->click();
    dialog.GetSoundCombo()->setCurrentIndex(2);
    ok ? dialog.accept() : dialog.reject();
    EXPECT_EQ(settings.timeOfDay, ok ? kSunset : kNoon);
    EXPECT_EQ(settings.windAmt, ok ? 0 : 2);
    EXPECT_EQ(settings.wildlifeAmt, ok ? 3 : 2);
    EXPECT_EQ(settings.fireEnabled, !ok);
    EXPECT_EQ(settings.ambientSound, ok ? QStringLiteral("bird chimes.wav")
                                        : QStringLiteral("Default"));
    EXPECT_EQ(scene->IsModified(), ok);
  }
}

TEST_F(EnvironmentTest, DesignValuesOutsideTheirRangesOpenWithinThem) {
  settings.timeOfDay = 9;
  settings.windAmt = -4;
  settings.wildlifeAmt = 12;
  EnvironmentSettings dialog(nullptr);
  // A time outside the range falls back to morning and not to the nearest end, which for 9 would
  // be evening. The amounts do go to the nearest end: -4 becomes 0 and 12 becomes 3.
  EXPECT_EQ(dialog.GetTimeOfDay(), kMorning);
  EXPECT_EQ(dialog.GetWind(), 0);
  EXPECT_EQ(dialog.GetWildlife(), 3);
  EXPECT_EQ(dialog.GetWindText()->text(), QStringLiteral("None"));
  EXPECT_EQ(dialog.GetWildlifeText()->text(), QStringLiteral("High"));
}

// ---- The ground follows a new time of day.

class EnvironmentTerrainTest : public SceneCommandTest {
 protected:
  EnvironmentTerrainTest() {
    StartScene({&terrainCreator});
    terrain = static_cast<Terrain*>(table.CreateControl(kClassTerrain));
    TerrainSizing sizing;
    sizing.lotX = 400.0f;
    sizing.lotZ = 200.0f;
    terrain->SetLotSize(sizing);
    scene->AddObject(*terrain, true);
    settings.timeOfDay = kNoon;
    // The rebuild the terrain's update runs: it notes what it was given
    // and leaves the heights clean, as the real one does.
    rebuilds.clear();
    Terrain::SetRebuildHook([](Terrain& t, const ScreenRect& dirty) {
      rebuilds.push_back(dirty);
      t.ClearDirtyHeights();
    });
  }
  // The hook is set on the class and would outlive this test. It is taken away before the base
  // fixture tears down, so that nothing done there is noted.
  void TearDown() override {
    Terrain::SetRebuildHook(nullptr);
    SceneCommandTest::TearDown();
  }

  // Static because the hook's lambda captures nothing and so cannot reach a member of the fixture.
  // It keeps its contents from test to test, hence the clear() in the constructor.
  static inline std::vector<ScreenRect> rebuilds;
  Settings settings;
  CreatorTerrain terrainCreator;
  Terrain* terrain = nullptr;
};

TEST_F(EnvironmentTerrainTest, OnlyANewTimeOfDayRebuildsTheWholeGround) {
  struct Case {
    const char* name;
    int time;
    bool ok;
    bool rebuilt;
  };
  const Case cases[] = {{"same time", kNoon, true, false},
                        {"new time, cancelled", kEvening, false, false},
                        {"new time", kEvening, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.timeOfDay = kNoon;
    rebuilds.clear();
    // Dirty heights left from adding the terrain or from the case before must not be taken for the
    // work of this dialog.
    terrain->ClearDirtyHeights();
    EnvironmentSettings dialog(nullptr);
    dialog.GetTimeButtons()->button(c.time)->click();
    c.ok ? dialog.accept() : dialog.reject();
    if (c.rebuilt) {
      ASSERT_EQ(rebuilds.size(), 1u);
      EXPECT_EQ(rebuilds[0], terrain->GridBounds());
    } else {
      EXPECT_TRUE(rebuilds.empty());
    }
    // An empty rectangle means no heights are waiting. After a rebuild the hook has cleared them;
    // in the other cases none were marked in the first place.
    EXPECT_EQ(terrain->DirtyHeights(), ScreenRect());
  }
}

// ---- The menu commands.

class SettingsDialogCommandTest : public EnvironmentTest {
 protected:
  SettingsDialogCommandTest() {
    MakeView();
    frame = std::make_unique<AppWin>();
  }
  // The window goes first, while the view and the scene of the base fixtures still exist.
  ~SettingsDialogCommandTest() override { frame.reset(); }
  std::unique_ptr<AppWin> frame;
};

TEST_F(SettingsDialogCommandTest, EachCommandOpensItsDialogOverTheMainWindow) {
  struct Case {
    int command;
    const char* dialog;
  };
  const Case cases[] = {{1013, "EnvironmentSettings"},
                        {1037, "SnapSettings"},
                        {1028, "GrowthDlg"},
                        {4082, "FovDlg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    EXPECT_TRUE(frame->IsCommandAvailable(c.command));
    QString opened;
    QWidget* parent = nullptr;
    // OnCommand() returns only when its modal dialog is closed, so the timer is set beforehand and
    // fires in the dialog's own event loop. The captured locals are still alive then. If the
    // active modal widget is no dialog, the name stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = dialog->objectName();
        parent = dialog->parentWidget();
        // Closing the dialog here is what lets OnCommand() return.
        dialog->reject();
      }
    });
    EXPECT_TRUE(frame->OnCommand(c.command));
    EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
    EXPECT_EQ(parent, frame.get());
  }
}

}  // namespace
