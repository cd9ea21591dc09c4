/*
 * Runs one model import from the source path to a finished model and puts the other outcomes into
 * a message box. A SketchUp file gets a progress dialog, which the importer drives through a thin
 * adapter; other files are imported with a null progress pointer. The caller owns a returned
 * model, and null means the user has already been told.
 */
#include "app/modelimportcmd.h"

#include <QFileInfo>

#include "app/app.h"
#include "app/progressdlg.h"
#include "platform/messagebox.h"
#include "render/importskp.h"
#include "render/model.h"
#include "render/modelimport.h"
#include "util/appservices.h"

namespace {

// The progress dialog as the importers see it.
class DialogProgress : public ImportProgress {
 public:
  explicit DialogProgress(QWidget* owner) : dialog_(owner) {}
  void Show(const QString& title, bool* cancelFlag) override { dialog_.Show(title, cancelFlag); }
  void SetRange(int maximum) override { dialog_.SetRange(maximum); }
  void SetPos(int position) override { dialog_.SetPos(position); }
  void SetMessage(const QString& text) override { dialog_.SetMessage(text); }
  void PumpMessages() override { dialog_.PumpMessages(); }

 private:
  ProgressDlg dialog_;
};

void ShowBox(const QString& text, unsigned type, QWidget* owner) {
  if (App* app = App::Get()) {
    app->MessageBoxText(text, type, owner);
    return;
  }
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = platform::kMbOk | type;
  request.owner = owner;
  platform::ShowMessageBox(request);
}

}  // namespace

std::unique_ptr<Model> RunModelImport(const QString& sourcePath, QWidget* owner) {
  // Only the text after the last dot counts, in either case: "garden.v2.SKP" is taken as SketchUp.
  const bool sketchUp =
      QFileInfo(sourcePath).suffix().compare(QStringLiteral("skp"), Qt::CaseInsensitive) == 0;
  std::unique_ptr<DialogProgress> progress;
  if (sketchUp) progress = std::make_unique<DialogProgress>(owner);
  ModelImportResult result = ImportModelFile(sourcePath, MakeImportDestination(), progress.get());
  // The progress dialog is destroyed before a box opens, so the two never show together.
  progress.reset();
  if (result.model) return std::move(result.model);
  if (result.canceled) {
    ShowBox(result.message, platform::kMbIconInformation, owner);
  } else {
    GetAppServices()->Log(result.message);
    ShowBox(result.message, platform::kMbIconError, owner);
  }
  return nullptr;
}
