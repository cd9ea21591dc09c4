#include "app/moviecommands.h"

#include "app/appwin.h"
#include "app/createmoviedlg.h"
#include "app/settings.h"
#include "core/classes.h"
#include "core/object.h"
#include "core/scene.h"

namespace MovieCommands {

bool Handles(int commandId) { return commandId == CreateMovieDlg::kCommand; }

bool IsAvailable(int commandId) {
  if (commandId != CreateMovieDlg::kCommand) return false;
  const Scene* scene = GetScene();
  return scene && GetSettings() && !scene->IsWalkthroughRunning() &&
         !scene->Walkthrough().IsRecordingMovie();
}

void Run(int commandId, AppWin& frame) {
  if (!IsAvailable(commandId)) return;
  CreateMovieDlg dialog(&frame);
  if (dialog.exec() != QDialog::Accepted) return;
  Object* camera = dialog.GetCamera();
  if (!camera || !camera->IsKindOf(kClassLivewalkCamera)) return;
  // The dialog may have let the design go (its environment settings run
  // the scene's update); ask for the scene again.
  if (Scene* scene = GetScene()) {
    scene->Walkthrough().StartMovieRecording(dialog.GetFileName(), &dialog.GetOptions(), camera);
  }
}

}  // namespace MovieCommands
