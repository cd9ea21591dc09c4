/*
 * Deletes, renames and copies library items on disk, reading the state of the files anew on every
 * call and keeping none itself. Each of the three operations first resolves its paths and refuses
 * to change anything outside the custom-data folder, then asks before a file is deleted or
 * replaced. The item itself is handled before its own companion files: if that step fails, the
 * companions keep their place, and trouble with a companion does not change the result.
 */
#include "ui/artfileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/app.h"
#include "core/filemgr.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "ui/previewmgr.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace artfileops_detail {

constexpr int kIdDeleteQuestion = 6177;  // "Are you sure you want to delete %s?"
constexpr int kIdDeleteReadOnly = 7048;  // "Error deleting %s. The file is read-only."
constexpr int kIdDeleteError = 7049;     // "Error deleting %s"
constexpr int kIdRenameError = 6189;     // "Error renaming %s"
constexpr int kIdNameTaken = 6541;       // "A file with the name you entered already exists. ..."
constexpr int kIdWriteError = 6208;      // "Error writing %s. ..."
// The replace question; the text below serves while the table lacks it.
constexpr int kIdReplaceQuestion = 6702;
constexpr const char* kReplaceQuestion = "%s already exists. Do you want to replace it?";

QString Text(int id, const char* fallback = nullptr) {
  QString text = platform::LoadString(id);
  if (text.isEmpty() && fallback) text = QString::fromLatin1(fallback);
  return text;
}

// A Yes/No question with the argument; true on Yes.
bool AskYesNo(const QString& format, const QString& argument, QWidget* owner) {
  const unsigned type = platform::kMbYesNo | platform::kMbIconQuestion;
  const QString text = platform::FormatWithArg(format, argument);
  // An answer other than Yes counts as No. Without an App object the question goes straight to the
  // platform's message box.
  if (App* app = App::Get()) return app->MessageBoxText(text, type, owner) == platform::kIdYes;
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = type;
  request.owner = owner;
  return platform::ShowMessageBox(request) == platform::kIdYes;
}

void ShowWriteError(const QString& path, QWidget* owner) {
  if (App* app = App::Get()) {
    app->WriteErrorMessage(path, owner);
    return;
  }
  ShowErrorMessage(kIdWriteError, path, owner);
}

bool Exists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  // exists() follows links and is false for a link whose target is gone; isSymLink() still counts
  // that name as taken.
  return info.exists() || info.isSymLink();
}

// Folder of a real path with its trailing '/'.
QString FolderOf(const QString& fullPath) {
  return QFileInfo(fullPath).absolutePath() + QLatin1Char('/');
}

// The extension of a file name with its dot ("" without one).
QString ExtensionOf(const QString& fullPath) {
  const QString name = QFileInfo(fullPath).fileName();
  // Relies on the base name being the start of the file name: "oak.jpg" less the three characters
  // of "oak" leaves ".jpg".
  return name.mid(GetFileBaseName(fullPath).size());
}

bool IsInsideRoot(const QString& canonicalFolder) {
  const QString root = artfileops::CustomDataRoot();
  if (root.isEmpty() || canonicalFolder.isEmpty()) return false;
  // The added '/' keeps a neighbour out: with the root /data/custom, the folder /data/custom2 does
  // not match. Both paths have to be canonical, as plain text is compared.
  return canonicalFolder == root || canonicalFolder.startsWith(root + QLatin1Char('/'));
}

// Removes a file that is to be replaced; false when it stays.
bool RemoveReplaced(const QString& path) { return path.isEmpty() || QFile::remove(path); }

// Moves a companion file (information file, preview picture) over any file
// of the new name; a failure is not reported.
void MoveCompanion(const QString& from, const QString& to) {
  // QFile::rename does not overwrite, so a file of the new name goes first. With equal names that
  // would delete the file itself, hence the early return.
  if (!Exists(from) || from == to) return;
  if (Exists(to)) QFile::remove(to);
  QFile::rename(from, to);
}

}  // namespace artfileops_detail

namespace artfileops {

using namespace artfileops_detail;

QString CustomDataRoot() {
  const QString folder = GetAppServices()->GetFolderPath(kFolderCustomData);
  if (folder.isEmpty()) return {};
  // canonicalFilePath() is empty for a missing folder, and IsInsideRoot then refuses every path.
  return QFileInfo(folder).canonicalFilePath();
}

bool IsUserItemPath(const QString& path) {
  const QString full = NormalizeDataPath(path);
  if (full.isEmpty()) return false;
  // The folder is made canonical, not the file: the file need not exist, and a link is judged by
  // where it lies, not by where it points.
  return IsInsideRoot(QFileInfo(QFileInfo(full).absolutePath()).canonicalFilePath());
}

QString CleanItemName(const QString& typed) {
  QString name = typed;
  name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  // Goes before the dots, since a separator can hide one: "/.oak" becomes ".oak" and then "oak".
  RemoveInvalidFileNameChars(name);
  // "." and ".." name folders, and a leading dot hides a file.
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  return name.trimmed();
}

QString FindFileNoCase(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return {};
  QString dir = folder;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  // On a file system that tells case apart, "oak.jpg" and "Oak.jpg" can both exist; the exact
  // spelling wins.
  if (Exists(dir + name)) return dir + name;
  const QStringList entries =
      QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir + entry;
  }
  return {};
}

QString InfoFileOf(const QString& itemPath) {
  const QString full = NormalizeDataPath(itemPath);
  if (full.isEmpty()) return {};
  const QString folder = FolderOf(full);
  const QString name = GetFileBaseName(full) + QStringLiteral(".inf");
  const QString found = FindFileNoCase(folder, name);
  return found.isEmpty() ? folder + name : found;
}

Result DeleteItem(const QString& path, QWidget* owner) {
  const QString full = NormalizeDataPath(path);
  if (!Exists(full) || !IsUserItemPath(full)) return Result::kRefused;
  if (!AskYesNo(Text(kIdDeleteQuestion), full, owner)) return Result::kCancelled;

  const QString info = InfoFileOf(full);
  if (!QFile::remove(full)) {
    const bool readOnly = !QFileInfo(full).isWritable();
    ShowErrorMessage(readOnly ? kIdDeleteReadOnly : kIdDeleteError, full, owner);
    return Result::kFailed;
  }
  AppLog("'%s' deleted", full.toUtf8().constData());
  // An item that is itself an .inf file has no second file to delete. If this removal fails, the
  // result is still kDone.
  if (info != full && Exists(info) && QFile::remove(info))
    AppLog("'%s' deleted", info.toUtf8().constData());
  return Result::kDone;
}

Result RenameItem(const QString& path, const QString& typedName, QWidget* owner,
                  QString* newPath) {
  const QString full = NormalizeDataPath(path);
  if (!Exists(full) || !IsUserItemPath(full)) return Result::kRefused;
  const QString name = CleanItemName(typedName);
  const QString base = GetFileBaseName(full);
  // A change of case alone, "Oak" for "oak", counts as no change. This also keeps the replace step
  // below from finding, and deleting, the item itself, because the search there ignores case.
  if (name.isEmpty() || name.compare(base, Qt::CaseInsensitive) == 0) return Result::kUnchanged;

  const QString folder = FolderOf(full);
  const QString extension = ExtensionOf(full);
  const QString target = folder + name + extension;
  const QString oldInfo = InfoFileOf(full);
  const bool hasInfo = Exists(oldInfo);
  const QString newInfo = folder + name + QStringLiteral(".inf");

  // What the new name would replace: another item of that name, and the
  // information file that describes it.
  const QString takenItem = FindFileNoCase(folder, name + extension);
  // A file in the way matters here just when this item brings its own information file to take
  // that name.
  const QString takenInfo =
      hasInfo ? FindFileNoCase(folder, name + QStringLiteral(".inf")) : QString();
  if (!takenItem.isEmpty() || !takenInfo.isEmpty()) {
    const QString shown = takenItem.isEmpty() ? takenInfo : takenItem;
    if (!AskYesNo(Text(kIdReplaceQuestion, kReplaceQuestion), shown, owner))
      return Result::kExists;
    if (!RemoveReplaced(takenItem)) {
      ShowErrorMessage(kIdRenameError, target, owner);
      return Result::kFailed;
    }
    RemoveReplaced(takenInfo);
  }

  if (!QFile::rename(full, target)) {
    // The name can still be taken, for example by a file created since the search; QFile::rename
    // then fails without touching it.
    if (Exists(target)) {
      ShowErrorMessage(kIdNameTaken, target, owner);
      return Result::kExists;
    }
    ShowErrorMessage(kIdRenameError, target, owner);
    return Result::kFailed;
  }

  if (hasInfo) MoveCompanion(oldInfo, newInfo);
  const QString oldPreview = NormalizeDataPath(GetPreviewFileName(full));
  if (Exists(oldPreview)) {
    // The picture stays in its folder; for the new name "oak" it becomes preview_oak.bmp.
    MoveCompanion(oldPreview, FolderOf(oldPreview) + QStringLiteral("preview_") + name +
                                  QStringLiteral(".bmp"));
  }
  if (newPath) *newPath = target;
  return Result::kDone;
}

Result CopyItem(const QString& source, const QString& destinationFolder, const QString& name,
                QWidget* owner, QString* newPath) {
  // The source, too, must be a file of the data folders.
  const QString from = NormalizeConfinedPath(source);
  SuperFileMgr* files = GetSuperFileMgr();
  const bool onDisk = QFileInfo(from).isFile();
  // The source is either a file on disk, used through from, or one found through the file manager,
  // used through source as it was passed.
  if (from.isEmpty() || (!onDisk && !(files && files->Exists(source)))) return Result::kRefused;

  // The destination: an existing folder inside the custom-data folder.
  const QString folderFull = NormalizeDataPath(destinationFolder);
  if (folderFull.isEmpty()) return Result::kRefused;
  const QString folderCanonical = QFileInfo(folderFull).canonicalFilePath();
  if (!QFileInfo(folderFull).isDir() || !IsInsideRoot(folderCanonical)) return Result::kRefused;
  // The canonical folder that passed the test is also the one written to, so links in the given
  // path are already resolved.
  const QString folder = folderCanonical + QLatin1Char('/');

  QString cleaned = CleanItemName(name);
  if (cleaned.isEmpty()) cleaned = CleanItemName(GetFileBaseName(from));
  if (cleaned.isEmpty()) return Result::kUnchanged;
  const QString extension = ExtensionOf(from);
  const QString target = folder + cleaned + extension;
  // Without this, copying a file onto itself would offer to replace it and then delete the source.
  // A missing target has an empty canonical path and so does not match.
  if (onDisk && QFileInfo(from).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
    return Result::kUnchanged;

  // The item's own information file goes with it (the shared one of a
  // delivered folder describes many items and stays).
  const QString sourceInfo =
      onDisk ? FindFileNoCase(FolderOf(from), GetFileBaseName(from) + QStringLiteral(".inf"))
             : QString();
  const QString targetInfo = folder + cleaned + QStringLiteral(".inf");
  const QString takenItem = FindFileNoCase(folder, cleaned + extension);
  const QString takenInfo =
      sourceInfo.isEmpty() ? QString() : FindFileNoCase(folder, cleaned + QStringLiteral(".inf"));
  if (!takenItem.isEmpty() || !takenInfo.isEmpty()) {
    const QString shown = takenItem.isEmpty() ? takenInfo : takenItem;
    if (!AskYesNo(Text(kIdReplaceQuestion, kReplaceQuestion), shown, owner))
      return Result::kExists;
    if (!RemoveReplaced(takenItem)) {
      ShowWriteError(takenItem, owner);
      return Result::kFailed;
    }
    RemoveReplaced(takenInfo);
  }

  // files is not null here when it is used: a source that is not on disk got past the first test
  // through it.
  const bool copied = onDisk ? QFile::copy(from, target) : files->Copy(target, source, true);
  if (!copied) {
    ShowWriteError(target, owner);
    return Result::kFailed;
  }
  // A failed copy of the information file is not reported; the item's copy decides the result.
  if (!sourceInfo.isEmpty()) QFile::copy(sourceInfo, targetInfo);
  if (newPath) *newPath = target;
  return Result::kDone;
}

}  // namespace artfileops
