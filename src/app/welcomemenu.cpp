/*
 * Shows a modal start dialog in a loop and carries out the choice it ends with. Run asks the
 * registered maker for a new dialog on each turn and hands the choice to one of the functions in
 * Actions. An action that returns false, for example after a cancelled save prompt, brings the
 * dialog back. The maker is the state that registration, IsAvailable and Run share, so it has to
 * be set before Run can show anything.
 */
#include "app/welcomemenu.h"

#include <QMetaObject>
#include <QProcess>

#include "app/app.h"
#include "app/appwin.h"
#include "app/wizardlaunch.h"
#include "core/scene.h"

namespace WelcomeMenu {

namespace {

constexpr int kIdSavePrompt = 6205;   // "The landscape has been modified. ..."
constexpr int kIdErrorOpening = 6138;  // "Error opening %s"

IntroDialogMaker& Maker() {
  static IntroDialogMaker maker;
  return maker;
}

// A running walkthrough refuses before the prompt appears. The prompt comes before NewDocument, so
// that cancelling it leaves the design as it is.
bool NewDesign(AppWin&) {
  Scene* scene = GetScene();
  if (!scene || scene->IsWalkthroughRunning()) return false;
  if (!scene->Document().QuerySaveChanges(kIdSavePrompt)) return false;
  scene->Document().NewDocument();
  return true;
}

}  // namespace

IntroDialog::~IntroDialog() = default;

IntroDialogMaker SetIntroDialogMaker(IntroDialogMaker maker) {
  IntroDialogMaker previous = std::move(Maker());
  Maker() = std::move(maker);
  return previous;
}

Actions DefaultActions() {
  Actions actions;
  actions.newDesign = &NewDesign;
  actions.openDesign = [](AppWin& frame) { return frame.OpenDesign(); };
  actions.openSample = [](AppWin& frame) { return frame.OpenSample(); };
  actions.newWithWizard = [](AppWin& frame) { return WizardCommands::RunLandscapeWizard(frame); };
  actions.designOverPhoto = &StartPhotoEdition;
  return actions;
}

bool IsAvailable() { return static_cast<bool>(Maker()); }

void Run(AppWin& frame, const Actions& actions) {
  if (!Maker()) return;
  for (;;) {
    std::unique_ptr<IntroDialog> dialog = Maker()(frame);
    if (!dialog) return;
    const int choice = dialog->Exec();
    // Destroyed before the action runs, so that the dialog is not still there beside the action's
    // own prompts and windows.
    dialog.reset();
    // Stays true for a value outside Choice, such as 4, so closing the dialog ends the loop.
    bool done = true;
    switch (choice) {
      case kNewDesign: done = actions.newDesign(frame); break;
      case kOpenDesign: done = actions.openDesign(frame); break;
      case kOpenSample: done = actions.openSample(frame); break;
      case kNewWithWizard: done = actions.newWithWizard(frame); break;
      case kDesignOverPhoto: done = actions.designOverPhoto(frame); break;
      default: break;  // closed
    }
    if (done) break;
  }
  frame.update();
}

bool StartPhotoEdition(AppWin& frame) {
  Scene* scene = GetScene();
  App* app = App::Get();
  if (!scene || !app) return false;
  if (!scene->Document().QuerySaveChanges(kIdSavePrompt)) return false;
  // Nothing is left to save: closing afterwards asks nothing.
  scene->ClearModified();
  const QString program = app->PhotoExecutable();
  if (!QProcess::startDetached(program, {}, app->ProgramFolder())) {
    app->ErrorMessage(kIdErrorOpening, program, &frame);
    return false;
  }
  // Queued, so the frame closes from the event loop and not under Run, which still calls
  // frame.update(). With the frame as context, the call is dropped if the frame is destroyed
  // first.
  QMetaObject::invokeMethod(&frame, [&frame] { frame.close(); }, Qt::QueuedConnection);
  return true;
}

}  // namespace WelcomeMenu
