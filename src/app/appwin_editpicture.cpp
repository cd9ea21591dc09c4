// AppWin::EditPicture: the hand-off of a picture to the picture editor.

#include "app/appwin_editpicture.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/app.h"
#include "app/appwin.h"
#include "app/childprograms.h"
#include "core/resourceinfo.h"
#include "platform/textfile.h"
#include "render/picturetools.h"
#include "ui/previewmgr.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kStringErrorOpening = 6138;  // "Error opening %s"

// An empty folder stays empty, so an unset folder does not turn into "/", the root of the file
// system.
QString WithSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The folder must end in a slash, or "C:/App/data" would also match "C:/App/database/". An empty
// folder matches nothing, although every string starts with the empty string.
bool StartsWithFolder(const QString& path, const QString& folder) {
  return !folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive);
}

// The file name of the edited copy: a JPEG picture is saved as a BMP.
QString CopyFileName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  // "Door.JPG" becomes "Door.bmp"; the 4 characters cut off are the extension with its dot.
  if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
    name = name.left(name.size() - 4) + QStringLiteral(".bmp");
  return name;
}

// The first line of the editor's result file (at most 260 characters); empty
// when there is none.
QString ReadResultLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The read is bounded, with four bytes allowed for each character, so an unexpectedly large file
  // is not loaded whole.
  const QByteArray bytes = file.read(4 + kResultLineMax * 4 + 4);
  const QStringList lines = platform::SplitLines(platform::DecodeText(bytes));
  // The cut comes before the trim, so leading blanks count towards the limit. A line of blanks
  // gives an empty string, which EditPictureFile takes as nothing saved.
  return lines.isEmpty() ? QString() : lines.first().left(kResultLineMax).trimmed();
}

// Gives the copy the source picture's library description, unless a ".inf"
// file of the copy's name is already there.
void CopyDescription(ResourceInfo* info, const QString& source, const QString& copy) {
  if (info == nullptr) return;
  const ResourceFolder* entry = nullptr;
  const ResourceItem* item = info->FindFile(source, kFilePicture, &entry);
  if (item == nullptr || entry == nullptr || item->values.empty()) return;
  // Only the last extension is replaced: "a.b.bmp" gets "a.b.inf" in the same folder.
  const QFileInfo copyInfo(copy);
  const QString infPath = copyInfo.absolutePath() + QLatin1Char('/') + copyInfo.completeBaseName() +
                          QStringLiteral(".inf");
  if (QFileInfo::exists(infPath)) return;
  // The file describes one picture, so the source's folder entry is rebuilt with this item alone.
  ResourceFolder single;
  single.folder = entry->folder;
  single.kind = entry->kind;
  single.columns = entry->columns;
  single.items.push_back(*item);
  if (!ResourceInfo::WriteItemInfo(infPath, single))
    AppLog("Error writing %s", infPath.toUtf8().constData());
}

}  // namespace

// Returns false with an empty target when the path or the services are missing, or when the
// picture lies directly in the program's data folder.
bool ChoosePictureEditTarget(const QString& picturePath, PictureEditTarget& target) {
  target = {};
  const QString real = NormalizeDataPath(picturePath);
  if (real.isEmpty()) return false;
  AppServices* services = GetAppServices();
  if (services == nullptr) return false;
  const QString custom = WithSlash(services->GetFolderPath(kFolderCustomData));
  const QString program = WithSlash(services->ProgramFolder());
  const QString folder = WithSlash(QFileInfo(real).absolutePath());

  QString targetFolder;
  if (StartsWithFolder(folder, custom)) {
    // The custom data a design carries ("scene/custom<n>/<n>/...") goes
    // back into the custom-data tree itself.
    static const QRegularExpression kSceneData(
        QStringLiteral("^scene/custom[0-9]+/[0-9]+(/|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // With custom data in "C:/Custom/", the folder "C:/Custom/scene/custom2/7/Wood/" leaves
    // "scene/custom2/7/Wood/" here. The match covers "scene/custom2/7/", so the target folder is
    // "C:/Custom/Wood/". The target path still names the picture itself.
    const QString inside = folder.mid(custom.size());
    const QRegularExpressionMatch match = kSceneData.match(inside);
    targetFolder = match.hasMatch() ? custom + inside.mid(match.capturedLength()) : folder;
    target.path = real;
  } else {
    // Stays empty for a picture outside both trees, whose copy then goes straight into "Custom/"
    // under the custom data.
    QString below;  // the picture's folder inside the data folder
    if (StartsWithFolder(folder, program + QStringLiteral("data/"))) {
      // The 5 is the length of "data/": "C:/App/data/Textures/Wood/" gives "Textures/Wood/", and
      // the copy goes to "Textures/Wood/Custom/" under the custom data.
      below = folder.mid(program.size() + 5);
      if (below.isEmpty()) return false;
    }
    // Never edited in place: the copy goes into the user's own data.
    targetFolder = custom + below + QStringLiteral("Custom/");
    target.path = targetFolder + CopyFileName(real);
  }
  target.folder = targetFolder;
  // Done last, because the target path above is joined from the folder with its slash.
  RemoveTrailingBackslash(target.folder);
  return true;
}

// Returns the path of the picture the editor saved, or an empty string when nothing was saved or a
// step failed.
QString EditPictureFile(const EditPictureSetup& setup, const QString& pictureName, bool symbol) {
  if (pictureName.isEmpty()) return {};
  const QString source = NormalizeDataPath(SplitEntryPath(pictureName));
  PictureEditTarget target;
  if (source.isEmpty() || !ChoosePictureEditTarget(source, target)) return {};
  CreateFolderPath(target.folder + QLatin1Char('/'));

  // The editor is handed a temporary TGA conversion, not the source file.
  const QString picture = MakeTempFileName(QStringLiteral(".tga"));
  if (!ConvertPictureFile(picture, source, nullptr)) {
    QFile::remove(picture);
    return {};
  }
  const QString resultFile = MakeTempFileName(QStringLiteral(".tmp"));
  const QStringList arguments{QStringLiteral("-exec"), resultFile, setup.callerName,
                              target.folder, target.path, picture};
  // Either call must block until the editor is finished, since the result file is read and deleted
  // right after it.
  const bool started =
      setup.run ? setup.run(setup.editor, arguments, setup.frame, setup.workingFolder)
                : RunAndWait(setup.editor, arguments, setup.frame, setup.workingFolder);
  if (!started) {
    ShowErrorMessage(kStringErrorOpening, setup.editor, setup.frame);
    QFile::remove(resultFile);
    return {};
  }
  const QString saved = ReadResultLine(resultFile);
  QFile::remove(resultFile);
  QFile::remove(picture);
  if (saved.isEmpty()) return {};
  // Only a picture the editor really saved is taken.
  const QString copy = NormalizeDataPath(saved);
  // The path comes from the editor and may differ from the suggested target, so the steps below
  // use this one.
  if (copy.isEmpty() || !QFileInfo(copy).isFile()) return {};

  CopyDescription(setup.resourceInfo, source, copy);
  if (setup.reloadTextures) setup.reloadTextures(copy);
  if (setup.previews) {
    if (symbol)
      setup.previews->RefreshSymbolPreview(copy);
    else
      setup.previews->RefreshPreview(copy);
  }
  return copy;
}

// Fills the setup from the running application. The lambda's app pointer is used during the
// EditPictureFile call, while the application still exists.
QString AppWin::EditPicture(const QString& pictureName, bool symbol) {
  App* app = App::Get();
  if (app == nullptr) return {};
  EditPictureSetup setup;
  setup.editor = app->PicEditorExecutable();
  setup.callerName = app->DisplayName();
  setup.workingFolder = app->ProgramFolder();
  setup.frame = this;
  setup.resourceInfo = app->GetResourceInfo();
  setup.previews = GetPreviewMgr();
  setup.reloadTextures = [app](const QString& path) {
    app->Resources().UnloadTexturesOfFile(path);
  };
  return EditPictureFile(setup, pictureName, symbol);
}
