// Activation: the program renders only while it is the active
// application, and a full-screen walkthrough leaves full screen when the
// user switches away and returns to it when the user comes back.
//
// The application's state change only posts the work to the frame (a
// queued call); the work runs once the window system has finished
// activating or deactivating.
//
// A screen-saver request arriving through the window menu has no
// counterpart here: the walkthrough, a panorama and a movie being written
// keep the display awake through the application's screen-saver blocker,
// which inhibits the session's screen saver.

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include "app/app.h"
#include "app/appwin.h"
#include "app/frameloop.h"
#include "app/screensaver.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "render/device.h"
#include "util/appservices.h"
#include "util/timer.h"

namespace {

// A deactivation this soon after entering full screen is a side effect of
// the mode switch and is undone.
constexpr uint32_t kFullscreenGraceMs = 3000;

// The "FullScreenLivewalk" option; the settings object comes with the
// views, until then the walkthrough runs in the window.
bool FullScreenWalkthrough() { return false; }

}  // namespace

void AppWin::KeepDisplayAwake(bool on) {
  App* app = App::Get();
  ScreenSaverBlocker* blocker = app ? app->GetScreenSaverBlocker() : nullptr;
  if (!blocker) return;
  if (on) {
    blocker->Acquire();
  } else {
    blocker->Release();
  }
}

void AppWin::OnApplicationStateChanged(bool active) {
  if (GetDevice() && GetScene() && view_) {
    // The queued work follows the state the application is in when it runs,
    // not the one that was announced: a quick switch away and back (or a
    // change handled directly while the device was being made again) would
    // otherwise leave the program inactive, drawing nothing, while it is
    // in fact the active application.
    QMetaObject::invokeMethod(
        this,
        [this] {
          QGuiApplication::applicationState() == Qt::ApplicationActive ? OnActivated()
                                                                       : OnDeactivated();
        },
        Qt::QueuedConnection);
    return;
  }
  // Early in start-up and while shutting down only the flag follows.
  SetApplicationActive(active);
}

void AppWin::OnActivated() {
  SetApplicationActive(true);
  Scene* scene = GetScene();
  if (scene && scene->IsWalkthroughRunning() && FullScreenWalkthrough()) {
    AppLog("AppWin::OnActivated: activated during the walkthrough");
    if (QApplication::activeModalWidget()) {
      AppLog("Activating, but not setting fullscreen (dialog active)");
      return;
    }
    Device* device = GetDevice();
    if (device && !device->IsFullscreen()) {
      setWindowState(windowState() & ~Qt::WindowMinimized);
      QWidget* active = QApplication::activeWindow();
      AppLog("Returning to fullscreen mode. Active window=%u",
             active ? static_cast<unsigned>(active->winId()) : 0u);
      device->SetFullscreen(true);
    }
    return;
  }
  if (view_) view_->SetRedraw();
  InvalidateFrame();
  repaint();
  if (IsApplicationActive() && scene && scene->GetObjectList().LockCount() <= 0 &&
      scene->GetChangeLockCount() <= 0) {
    UpdateTitleAndMenus();
  }
}

void AppWin::OnDeactivated() {
  SetApplicationActive(false);
  Device* device = GetDevice();
  if (device) device->OnDeactivated();
  Scene* scene = GetScene();
  if (!scene || !scene->IsWalkthroughRunning()) return;
  AppLog("AppWin::OnDeactivated: deactivated during the walkthrough");
  if (!device || !device->IsFullscreen()) return;
  const uint32_t since = GetTimeMs() - device->FullscreenSince();
  if (since <= kFullscreenGraceMs) {
    AppLog("Resetting activation (time since fullscreen=%d)", static_cast<int>(since));
    // The walkthrough draws in the view: make it active again.
    activateWindow();
    if (view_) view_->setFocus();
    return;
  }
  device->SetFullscreen(false);
  setWindowState(windowState() | Qt::WindowMinimized);
}

int AppWin::GetWalkthroughType() const {
  const Settings* settings = GetSettings();
  return settings ? settings->lwType : 0;
}

bool AppWin::IsFullScreenWalkthrough() const {
  const Settings* settings = GetSettings();
  return settings && settings->fullScreenLivewalk;
}
