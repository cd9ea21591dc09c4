/*
 * Routes the two publish command ids to the publish dialog: the availability test builds on the
 * ownership test, and running a command repeats both before it reads the service configuration and
 * opens the dialog.
 */
#include "app/publishcommands.h"

#include "app/app.h"
#include "app/appwin.h"
#include "app/publishdlg.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"

namespace PublishCommands {

bool Handles(int commandId) {
  return commandId == Publish::kCmdPublishScreenShot || commandId == Publish::kCmdPublishDesign;
}

bool IsAvailable(int commandId) {
  if (!Handles(commandId)) return false;
  const AppServices* services = GetAppServices();
  // Missing services count as no walkthrough, so the command stays available.
  return !(services && services->IsWalkthroughRunning());
}

void Run(int commandId, AppWin& frame) {
  if (!IsAvailable(commandId)) return;
  // Without a configured service nothing is contacted.
  const Publish::ServiceConfig config = Publish::ProgramServiceConfig();
  if (!config.IsConfigured()) {
    const QString text = platform::LoadString(Publish::kIdNotConfigured);
    if (App* app = App::Get()) {
      app->MessageBoxText(text, platform::kMbOk | platform::kMbIconWarning, &frame);
    } else {
      platform::ShowMessageBox(text, QString(), platform::kMbOk | platform::kMbIconWarning);
    }
    AppLog("Publish: no publishing service is configured");
    return;
  }
  PublishDlg dialog(&frame, config);
  // Start has already told the user why when it returns false.
  if (!dialog.Start()) return;
  dialog.exec();
}

}  // namespace PublishCommands
