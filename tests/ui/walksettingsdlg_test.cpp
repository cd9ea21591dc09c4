// The walkthrough settings dialog: the camera modes need a walkthrough
// camera, the rows that belong to a mode show with it at once, the
// resolution follows full screen (and is stored even without it, with the
// desktop's own size stored as 0 x 0), the shadow choice on the software
// renderer, the camera found by its stored name, every option stored with
// OK and none with Cancel.

#include "app/walksettingsdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>

#include "core/classes.h"
#include "core/scene.h"
#include "sceneviewfixture.h"
#include "settingsdlgfixture.h"

namespace {

// The cameras the test's lister hands out.
std::vector<WalkCameraEntry> gCameras;
// The dialog takes its lister as a plain function pointer, which cannot carry a fixture with it;
// that is why the list is a global.
std::vector<WalkCameraEntry> ListCameras() { return gCameras; }

QSize Desktop() { return QGuiApplication::primaryScreen()->geometry().size(); }

class LivewalkSettingsTest : public SceneViewFixture<SettingsDialogTest> {
 protected:
  // Registers creators for a walkthrough camera and for a box, so the tests can make controls of
  // the right and of the wrong class. The lister is global to the dialog class, so the earlier one
  // is kept for the destructor to restore.
  LivewalkSettingsTest() {
    registry.Register(&cameraCreator);
    registry.Register(&otherCreator);
    previousLister_ = LivewalkSettings::SetCameraLister(&ListCameras);
    gCameras.clear();
    const QSize desktop = Desktop();
    hardware = FullCard();
    // The order matters: in the resolution list, index 0 is 640 x 480 and index 1 is the desktop's
    // size, and the tests choose by index.
    hardware.displayModes = {{640, 480}, {desktop.width(), desktop.height()}};
  }
  ~LivewalkSettingsTest() override {
    gCameras.clear();
    LivewalkSettings::SetCameraLister(previousLister_);
  }

  // Walkthrough cameras of these names, in this order.
  void AddCameras(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // Each entry refers to a real control, because the dialog looks the camera up again when it
      // stores its name. The name lives only in the list entry; the control is not given it.
      Control* camera = table.CreateControl(kClassLivewalkCamera);
      gCameras.push_back({QString::fromLatin1(name), camera->GetRef()});
    }
  }

  static void ChooseMode(LivewalkSettings& dialog, int mode) {
    // A click runs the same handling as the user's choice, so the rows that depend on the mode are
    // updated too.
    dialog.GetModeButton(mode)->click();
  }

  ClassIdCreator<AnyObj> cameraCreator{kClassLivewalkCamera};
  ClassIdCreator<AnyObj> otherCreator{kClassBoxObj};
  GraphicsFacts hardware;

 private:
  LivewalkSettings::CameraLister previousLister_ = nullptr;
};

TEST_F(LivewalkSettingsTest, WithoutCamerasOnlyTheStandardModeIsOffered) {
  // Whatever mode was stored, the dialog falls back to the standard one when the lister returns
  // nothing. OK then writes that back, so a stored 1 or 2 does not survive.
  for (int stored : {0, 1, 2}) {
    SCOPED_TRACE(stored);
    settings.lwType = stored;
    LivewalkSettings dialog(nullptr, hardware);
    EXPECT_TRUE(dialog.GetModeButton(LivewalkSettings::kModeStandard)->isChecked());
    EXPECT_FALSE(dialog.GetModeButton(LivewalkSettings::kModeCamera)->isEnabled());
    EXPECT_FALSE(dialog.GetModeButton(LivewalkSettings::kModePanorama)->isEnabled());
    EXPECT_TRUE(dialog.GetCameraCombo()->isHidden());
    EXPECT_TRUE(dialog.GetCameraLabel()->isHidden());
    EXPECT_EQ(dialog.GetCameraMode(), LivewalkSettings::kModeStandard);
    dialog.accept();
    EXPECT_EQ(settings.lwType, LivewalkSettings::kModeStandard);
  }
}

TEST_F(LivewalkSettingsTest, TheRowsOfAModeShowWithItAtOnce) {
  AddCameras({"Path"});
  LivewalkSettings dialog(nullptr, hardware);
  struct Case {
    int mode;
    bool cameraRow;
  };
  // One dialog passes through all the modes, in an order that makes the camera row change at every
  // step after the first.
  const Case cases[] = {
      {LivewalkSettings::kModePanorama, true},
      {LivewalkSettings::kModeStandard, false},
      {LivewalkSettings::kModeCamera, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ChooseMode(dialog, c.mode);
    EXPECT_EQ(dialog.GetCameraMode(), c.mode);
    // The dialog is never shown, so `isVisible` would be false for every row. `isHidden` tells
    // whether the row itself was switched off.
    EXPECT_EQ(dialog.GetCameraCombo()->isHidden(), !c.cameraRow);
    EXPECT_EQ(dialog.GetCameraLabel()->isHidden(), !c.cameraRow);
    EXPECT_EQ(dialog.GetInvertBox()->isHidden(), c.cameraRow);
    EXPECT_EQ(dialog.GetAutoLevelBox()->isHidden(), c.cameraRow);
  }
}

TEST_F(LivewalkSettingsTest, TheResolutionFollowsFullScreenButIsStoredEitherWay) {
  settings.fullScreenLivewalk = true;
  settings.fullScreenRes = QSize(640, 480);
  LivewalkSettings dialog(nullptr, hardware);
  EXPECT_EQ(dialog.GetResolutionCombo()->currentText(), QStringLiteral("640 x 480"));
  EXPECT_TRUE(dialog.GetResolutionCombo()->isEnabled());
  dialog.GetFullScreenBox()->click();
  EXPECT_FALSE(dialog.GetResolutionCombo()->isEnabled());
  EXPECT_FALSE(dialog.GetResolutionLabel()->isEnabled());
  dialog.GetFullScreenBox()->click();
  EXPECT_TRUE(dialog.GetResolutionLabel()->isEnabled());
  // The third click leaves full screen off, with the resolution list disabled, for the rest of the
  // test.
  dialog.GetFullScreenBox()->click();

  // The desktop's own size is stored as 0 x 0.
  dialog.GetResolutionCombo()->setCurrentIndex(1);
  // The size chosen in the disabled list is stored all the same, together with full screen being
  // off.
  dialog.accept();
  EXPECT_FALSE(settings.fullScreenLivewalk);
  EXPECT_EQ(ProfileInt("FullScreenLivewalk"), 0);
  EXPECT_EQ(settings.fullScreenRes, QSize(0, 0));
}

TEST_F(LivewalkSettingsTest, TheStoredResolutionIsShownAsTheDesktopCanTakeIt) {
  const QSize desktop = Desktop();
  const QString desktopText = QStringLiteral("%1 x %2").arg(desktop.width()).arg(desktop.height());
  // 0 x 0 stands for the desktop's size when read, just as it does when stored. A size beyond the
  // desktop is shown as the desktop's, so the list always has a matching entry.
  const std::pair<QSize, QString> cases[] = {
      {QSize(0, 0), desktopText},
      {QSize(640, 480), QStringLiteral("640 x 480")},
      // Larger than the desktop: the desktop's size.
      {desktop + QSize(100, 100), desktopText},
  };
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(shown.toStdString());
    settings.fullScreenRes = stored;
    LivewalkSettings dialog(nullptr, hardware);
    EXPECT_EQ(dialog.GetResolutionCombo()->currentText(), shown);
  }
}

TEST_F(LivewalkSettingsTest, ShadowQualityNeedsAHardwareDevice) {
  // The stored quality is the index in the list: 3 selects the last of the four entries, and
  // choosing entry 1 stores 1.
  settings.shadowQuality = 3;
  {
    LivewalkSettings dialog(nullptr, hardware);
    QComboBox* combo = dialog.GetShadowCombo();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), Text(7011));
    EXPECT_EQ(combo->currentText(), Text(7008));
    combo->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(settings.shadowQuality, 1);
  }
  // Set to 3 again because the first dialog left 1 behind. Without an adapter the list has a
  // single disabled entry, and OK replaces the stored 3 with 0.
  settings.shadowQuality = 3;
  LivewalkSettings dialog(nullptr, NoAdapter());
  QComboBox* combo = dialog.GetShadowCombo();
  EXPECT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->currentText(), Text(7012));
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(dialog.GetShadowLabel()->isEnabled());
  dialog.accept();
  EXPECT_EQ(settings.shadowQuality, 0);
}

TEST_F(LivewalkSettingsTest, TheStoredCameraNameSelectsItsCamera) {
  AddCameras({"Front Path", "Pond Loop", "Side Gate"});
  // The position in the list is found by comparing names without regard to case, so "side gate"
  // selects index 2. A name that matches nothing, or an empty one, ends at index 0 instead of
  // leaving the list without a selection.
  const std::pair<const char*, int> cases[] = {
      {"Pond Loop", 1},
      {"side gate", 2},     // any case
      {"Torn Down", 0},     // gone: the first camera
      {"", 0},
  };
  for (const auto& [stored, index] : cases) {
    SCOPED_TRACE(stored);
    settings.lwCameraName = QString::fromLatin1(stored);
    LivewalkSettings dialog(nullptr, hardware);
    EXPECT_EQ(dialog.GetCameraCombo()->count(), 3);
    EXPECT_EQ(dialog.GetCameraCombo()->currentIndex(), index);
  }
}

TEST_F(LivewalkSettingsTest, OkStoresTheModeAndTheCameraName) {
  AddCameras({"Front Path", "Pond Loop"});
  // Not a walkthrough camera, and a camera deleted while the dialog is open.
  Control* other = table.CreateControl(kClassBoxObj);
  // This becomes index 2, after the two real cameras, and the doomed camera below becomes index 3;
  // the cases refer to them by these numbers.
  gCameras.push_back({QStringLiteral("Not A Camera"), other->GetRef()});
  Control* doomed = table.CreateControl(kClassLivewalkCamera);
  gCameras.push_back({QStringLiteral("Doomed"), doomed->GetRef()});
  struct Case {
    const char* name;
    int mode;
    int camera;
    QString stored;
  };
  const QString kept = QStringLiteral("Kept Name");
  // The name is stored only in the two modes that use a camera. If the chosen entry no longer
  // leads to a walkthrough camera, an empty name is stored instead of the old one, while the mode
  // is stored as chosen.
  const Case cases[] = {
      {"camera mode", LivewalkSettings::kModeCamera, 1, QStringLiteral("Pond Loop")},
      {"panorama", LivewalkSettings::kModePanorama, 0, QStringLiteral("Front Path")},
      {"standard: name untouched", LivewalkSettings::kModeStandard, 1, kept},
      {"not a camera", LivewalkSettings::kModeCamera, 2, QString()},
      {"deleted camera", LivewalkSettings::kModeCamera, 3, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a known name, which tells a name left alone from one that was
    // overwritten with an empty string.
    settings.lwCameraName = kept;
    settings.lwType = LivewalkSettings::kModeStandard;
    LivewalkSettings dialog(nullptr, hardware);
    ChooseMode(dialog, c.mode);
    dialog.GetCameraCombo()->setCurrentIndex(c.camera);
    // The camera is destroyed after the dialog has listed it and it has been selected, so the
    // lookup on OK meets a reference to a control that is gone. Clearing the pointer prevents a
    // second destruction. This case has to stay last, as the control does not come back.
    if (c.camera == 3 && doomed) {
      table.DestroyControl(doomed);
      doomed = nullptr;
    }
    dialog.accept();
    EXPECT_EQ(settings.lwType, c.mode);
    EXPECT_EQ(settings.lwCameraName, c.stored);
  }
}

TEST_F(LivewalkSettingsTest, OkStoresTheMouseOptionsAndCancelNothing) {
  settings.lwViewInverted = false;
  settings.lwViewAutoLevel = false;
  settings.shadowQuality = 2;
  settings.fullScreenRes = QSize(640, 480);
  // Cancel has to run first: it must find the settings as set above and the profile without these
  // keys, which `ProfileInt` reports as -1. After OK the keys exist and read 1.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    LivewalkSettings dialog(nullptr, hardware);
    dialog.show();
    dialog.GetInvertBox()->click();
    dialog.GetAutoLevelBox()->click();
    dialog.GetShadowCombo()->setCurrentIndex(0);
    dialog.GetResolutionCombo()->setCurrentIndex(1);
    ok ? dialog.accept() : dialog.reject();
    EXPECT_EQ(settings.lwViewInverted, ok);
    EXPECT_EQ(settings.lwViewAutoLevel, ok);
    EXPECT_EQ(ProfileInt("LWViewInverted"), ok ? 1 : -1);
    EXPECT_EQ(ProfileInt("LWViewAutoLevel"), ok ? 1 : -1);
    EXPECT_EQ(settings.shadowQuality, ok ? 0 : 2);
    // Index 1 is the desktop's size, so OK stores 0 x 0, while Cancel leaves 640 x 480.
    EXPECT_EQ(settings.fullScreenRes, ok ? QSize(0, 0) : QSize(640, 480));
  }
}

// The walkthrough command: the dialog first, the walkthrough after its OK
// only; never a second dialog, and none while a walkthrough runs.
int gStarts = 0;
// Takes the place of the real start and only counts. It returns true, as a start that succeeded
// would.
bool CountStart(Scene&) {
  ++gStarts;
  return true;
}

class LivewalkCommandTest : public SettingsCommandTest {
 protected:
  LivewalkCommandTest() {
    // The starter is shared by the whole program, so the one found here is put back in the
    // destructor.
    previousStarter_ = SceneWalkthrough::SetLivewalkStarter(&CountStart);
    gStarts = 0;
  }
  ~LivewalkCommandTest() override { SceneWalkthrough::SetLivewalkStarter(previousStarter_); }

  // Gives the name of the dialog that the command opened, or an empty string if none did. The
  // callback receives the open dialog and has to close it.
  QString RunWalkCommand(const std::function<void(QDialog&)>& end) {
    return RunCommand(LivewalkSettings::kCommand, end);
  }

 private:
  SceneWalkthrough::LivewalkStarter previousStarter_ = nullptr;
};

TEST_F(LivewalkCommandTest, OkStartsTheWalkthroughAndCancelDoesNot) {
  EXPECT_TRUE(frame->IsCommandAvailable(LivewalkSettings::kCommand));
  EXPECT_EQ(RunWalkCommand([](QDialog& d) { d.reject(); }), QStringLiteral("LivewalkSettings"));
  EXPECT_EQ(gStarts, 0);

  bool nested = false;
  EXPECT_EQ(RunWalkCommand([&](QDialog& d) {
              // The shortcut again while the dialog is open opens no other
              // (one that did open is closed here).
              QTimer::singleShot(0, [&] {
                auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (modal && modal != &d) {
                  nested = true;
                  modal->reject();
                }
              });
              frame->OnCommand(LivewalkSettings::kCommand);
              // Normally no second dialog opens, so the timer is still waiting. It has to run now,
              // while the dialog it refers to is still open; it then finds that dialog as the
              // active one and does nothing.
              QApplication::processEvents();
              d.accept();
            }),
            QStringLiteral("LivewalkSettings"));
  EXPECT_FALSE(nested);
  // The repeated command must not start a walkthrough either, so the count is exactly 1, from the
  // OK.
  EXPECT_EQ(gStarts, 1);
}

TEST_F(LivewalkCommandTest, NoDialogWhileAWalkthroughRuns) {
  scene->Flags().SetWalkthroughRunning(true);
  // The empty name shows that no dialog opened, so the callback had nothing to close.
  EXPECT_EQ(RunWalkCommand([](QDialog& d) { d.reject(); }), QString());
  EXPECT_EQ(gStarts, 0);
  scene->Flags().SetWalkthroughRunning(false);
}

}  // namespace
