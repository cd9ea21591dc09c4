/*
 * Asks the user for file names through one shared path. Each Prompt function builds a
 * FileDialogRequest with a filter and start folder and passes it to Ask, which runs it through
 * RunFileDialog, either with an installed runner or with a Qt dialog. Save prompts then check that
 * the file can be written, and most prompts remember the chosen folder by kind only after
 * everything has succeeded. Filters are kept as "description|patterns|" strings and translated for
 * Qt just before use. On cancel or failure the caller's path is emptied and the answer is false.
 */
#include "app/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/frameloop.h"
#include "app/previewfiledialog.h"
#include "app/settings.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"

namespace {

// Filter descriptions, titles and messages.
constexpr int kIdAllFiles = 5201;           // "All files"
constexpr int kIdOpenToImport = 5365;       // "Open File to Import"
constexpr int kIdPictureFiles = 6140;       // "Picture files"
constexpr int kIdBitmapFiles = 6045;        // "Bitmap files"
constexpr int kIdSampleLandscapes = 7001;   // "Sample Landscapes"
constexpr int kIdStyleFiles = 7015;         // "Style files"
constexpr int kIdOwnModelFiles = 6108;      // "Quorvane Model Files"
constexpr int kId3dsFiles = 6058;           // "3DS Files"
constexpr int kIdSketchUpFiles = 6062;      // "SketchUp Files"
constexpr int kIdFiles = 7061;              // "files"
constexpr int kIdAviFiles = 6136;           // "AVI Files"
constexpr int kIdWmvFiles = 7192;           // "WMV Files - Recommended"
constexpr int kIdPriceListFiles = 6151;     // "Price List files"
constexpr int kIdMaterialListFiles = 6117;  // "Exported material list files"
constexpr int kIdExcelFiles = 8435;         // "Excel files"
constexpr int kIdWriteInUse = 6208;         // "Error writing %s. The file may be in use ..."

// The design files of the edition before this one.
constexpr char kOlderEditionName[] = "Hortane Designer";
constexpr char kOlderEditionExtension[] = ".hzd";

// The one runner shared by SetFileDialogRunner and RunFileDialog. It starts out empty, which means
// that the Qt dialogs are used.
FileDialogRunner& Runner() {
  static FileDialogRunner runner;
  return runner;
}

QString Text(int id) { return platform::LoadString(id); }

// "Description (*.ext)|*.ext|".
QString Entry(const QString& description, const QString& extension) {
  // The closing bar lets entries be joined end to end. AllFilesEntry must come last, because its
  // double bar ends the list and ParseFileFilter stops there.
  return description + QStringLiteral(" (*") + extension + QStringLiteral(")|*") + extension + u'|';
}

// "All files (*.*)|*.*||".
QString AllFilesEntry() { return Text(kIdAllFiles) + QStringLiteral(" (*.*)|*.*||"); }

// One kind of file of its own and all files.
QString SimpleFilter(int descriptionId, const QString& extension) {
  return Entry(Text(descriptionId), extension) + AllFilesEntry();
}

// The program's designs, named after the program.
QString DesignEntry() {
  return Entry(DesignProgramName() + u' ' + Text(kIdFiles), DesignFileExtension());
}

// The result keeps its dot, and only the last one counts: "plan.old.txt" gives ".txt". Taking the
// file name first keeps a dot in a folder name from being mistaken for an extension.
QString Extension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot >= 0 ? name.mid(dot) : QString();
}

// The folder of a chosen file, ending in '/': what the folder memory keeps.
QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath() + u'/'; }

// Name and extension of the current file.
QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }

// Falls back to the main window, or to null when there is no application object.
QWidget* ParentOr(QWidget* parent) {
  if (parent) return parent;
  App* app = App::Get();
  return app ? app->MainWindow() : nullptr;
}

// The dialog's answer after the common steps: the path on OK (a save
// dialog's name without an extension given the default one), else false
// with the path emptied.
bool Ask(FileDialogRequest request, QString& path, const QString& defaultExtension,
         int* filterIndex = nullptr) {
  // The request is taken by value, so filling in the parent does not change the caller's copy.
  request.parent = ParentOr(request.parent);
  const FileDialogAnswer answer = RunFileDialog(request);
  if (!answer.accepted || answer.path.isEmpty()) {
    // The name the caller passed in is lost on cancel, so a caller that still needs it must keep
    // its own copy.
    path.clear();
    return false;
  }
  path = answer.path;
  // The default extension is given without its dot: "garden" with "lst" becomes "garden.lst",
  // while "garden.txt" stays as typed. An empty default leaves the name alone.
  if (request.save && !defaultExtension.isEmpty() && Extension(path).isEmpty()) {
    path += u'.' + defaultExtension;
  }
  // Written only on OK, so callers set a starting value of their own.
  if (filterIndex) *filterIndex = answer.filterIndex;
  return true;
}

// A save dialog's check that the chosen file can be written: the in-use
// message, the path emptied and false when it cannot.
bool CheckWritable(QString& path, QWidget* parent) {
  // Runs after Ask, so the name tested already has its default extension.
  StdFileMgr disk;
  if (disk.IsWritable(path)) return true;
  ShowErrorMessage(kIdWriteInUse, path, ParentOr(parent));
  path.clear();
  return false;
}

// Leaves the title, file name and filter index at their defaults; callers that need them set them
// on the result.
FileDialogRequest OpenRequest(const QString& filter, const QString& folder, bool preview,
                              QWidget* parent) {
  FileDialogRequest request;
  request.filter = filter;
  request.folder = folder;
  request.preview = preview;
  request.parent = parent;
  return request;
}

// An open request with the save flag and a suggested name added.
FileDialogRequest SaveRequest(const QString& filter, const QString& folder, const QString& fileName,
                              bool preview, QWidget* parent) {
  FileDialogRequest request = OpenRequest(filter, folder, preview, parent);
  request.save = true;
  request.fileName = fileName;
  return request;
}

// A save dialog with the write check that remembers its folder under the
// kind (none: -1).
bool AskSave(const FileDialogRequest& request, QString& path, const QString& defaultExtension,
             int kind) {
  // The order matters: the folder is remembered only once the file has proved writable, so a
  // failed attempt does not move the next dialog's start folder.
  if (!Ask(request, path, defaultExtension)) return false;
  if (!CheckWritable(path, request.parent)) return false;
  if (kind >= 0) Settings::SetLastDir(kind, FolderOf(path));
  return true;
}

// The folder remembered for the kind; the kind's own folder when the
// remembered one has gone since.
QString StartFolder(int kind) {
  // A remembered folder may have been deleted or been on a drive that is now absent, hence the
  // test before it is used.
  const QString remembered = Settings::GetLastDir(kind);
  if (QFileInfo(remembered).isDir()) return remembered;
  return GetAppServices()->GetFolderPath(kind);
}

// The given folder, else the kind's remembered one made a real path.
QString FolderOrRemembered(const QString& folder, int kind) {
  if (!folder.isEmpty()) return folder;
  const QString remembered = StartFolder(kind);
  // When no real path can be made of it, the remembered folder is used as it is.
  const QString real = NormalizeDataPath(remembered);
  return real.isEmpty() ? remembered : real;
}

}  // namespace

// ---- Running a dialog.

FileDialogRunner SetFileDialogRunner(FileDialogRunner runner) {
  // The old runner is returned so that the caller can put it back later. The moved-from one is
  // given its new value straight away.
  FileDialogRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

FileDialogAnswer RunFileDialog(const FileDialogRequest& request) {
  // An installed runner gets the request whole, with the filter still in its stored form, and no
  // Qt dialog is created.
  if (Runner()) return Runner()(request);
  const QStringList filters = ToolkitNameFilters(request.filter);
  // The dialogs are the toolkit's own, not the desktop's, so that the
  // preview can sit beside the list.
  std::unique_ptr<QFileDialog> dialog;
  // The two kinds of dialog take their filter differently: the preview dialog gets the stored
  // string, the plain one the translated list.
  if (request.preview) {
    auto preview = std::make_unique<PreviewFileDialog>(request.parent);
    preview->SetStoredFilter(request.filter);
    dialog = std::move(preview);
  } else {
    dialog = std::make_unique<QFileDialog>(request.parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilters(filters);
  }
  dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile lets a save dialog accept a name that does not exist yet; an open dialog takes only
  // existing files.
  dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.title.isEmpty()) dialog->setWindowTitle(request.title);
  // Filter indexes count from 1, so 2 selects filters[1]. An index of 0 or one past the end leaves
  // the dialog's own choice.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog->selectNameFilter(filters.at(request.filterIndex - 1));
  }
  if (!request.folder.isEmpty()) dialog->setDirectory(request.folder);
  if (!request.fileName.isEmpty()) dialog->selectFile(request.fileName);

  FileDialogAnswer answer;
  {
    // The block limits the suspender to the time the dialog is running; it is released as soon as
    // exec returns.
    FrameSuspender suspend;
    answer.accepted = dialog->exec() == QDialog::Accepted;
  }
  const QStringList chosen = dialog->selectedFiles();
  if (answer.accepted && !chosen.isEmpty()) answer.path = chosen.front();
  // Turns the position back into an index from 1. A filter that is not found gives -1 + 1 = 0,
  // which is raised to 1.
  answer.filterIndex =
      std::max<int>(1, static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1);
  return answer;
}

// ---- Filters.

std::vector<FileFilterEntry> ParseFileFilter(const QString& filter) {
  // Splitting gives descriptions and patterns in turn. "A (*.a)|*.a||" becomes "A (*.a)", "*.a",
  // "", "", and the empty description at position 2 ends the loop. A last description without a
  // pattern field is ignored.
  const QStringList fields = filter.split(u'|');
  std::vector<FileFilterEntry> entries;
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].isEmpty()) break;  // the closing "||"
    FileFilterEntry entry;
    entry.description = fields[i];
    for (const QString& pattern : fields[i + 1].split(u';', Qt::SkipEmptyParts)) {
      // Patterns may be separated by "; " with a space, as PictureFilter writes them.
      const QString trimmed = pattern.trimmed();
      if (!trimmed.isEmpty()) entry.patterns << trimmed;
    }
    // An entry without patterns is left out, which is why FilterEntryExtension can take the last
    // pattern without a check.
    if (!entry.patterns.isEmpty()) entries.push_back(std::move(entry));
  }
  return entries;
}

// Rewrites each entry in Qt's form, with the patterns in parentheses and separated by spaces:
// "JPEG (*.jpg;*.jpeg)" with its patterns becomes "JPEG (*.jpg *.jpeg)".
QStringList ToolkitNameFilters(const QString& filter) {
  QStringList names;
  for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
    QString description = entry.description;
    const qsizetype open = description.lastIndexOf(u'(');
    // The old parenthesised part is cut because the patterns are added again below. A description
    // that starts with its only parenthesis is kept, as cutting it would leave nothing.
    if (open > 0 && description.endsWith(u')')) description = description.left(open);
    QStringList patterns;
    for (const QString& pattern : entry.patterns) {
      // Qt takes "*.*" literally and would hide names without a dot, so it is replaced by "*".
      patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    names << description.trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return names;
}

// The index counts from 1, and one outside the list gives an empty string. With several patterns
// the last one decides: entry 2 of PictureOutputFilter gives ".jpeg".
QString FilterEntryExtension(const QString& filter, int index) {
  const std::vector<FileFilterEntry> entries = ParseFileFilter(filter);
  if (index < 1 || index > static_cast<int>(entries.size())) return QString();
  const QString& pattern = entries[static_cast<size_t>(index - 1)].patterns.back();
  const qsizetype dot = pattern.lastIndexOf(u'.');
  return dot >= 0 ? pattern.mid(dot) : QString();
}

// The patterns appear twice, once in the visible description and once as the field that
// ParseFileFilter reads.
QString PictureFilter(int descriptionId) {
  QStringList patterns;
  for (const char* extension : kPictureExtensions) {
    patterns << u'*' + QString::fromLatin1(extension);
  }
  return Text(descriptionId) + QStringLiteral(" (") + patterns.join(u';') + QStringLiteral(")|") +
         patterns.join(QStringLiteral("; ")) + u'|' + AllFilesEntry();
}

// The order of these entries is tied to the extension table in PromptPictureOutputFile; change
// both together.
QString PictureOutputFilter() {
  return QStringLiteral(
      "BMP (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|TGA (*.tga)|*.tga|PNG (*.png)|*.png|"
      "PDF (*.pdf)|*.pdf||");
}

QString OpenDesignFilter() {
  // The photo edition opens only its own designs.
  if (IsPhotoEdition()) return DesignEntry() + AllFilesEntry();
  return DesignEntry() +
         Entry(QString::fromLatin1(kOlderEditionName) + QStringLiteral(" files"),
               QString::fromLatin1(kOlderEditionExtension)) +
         AllFilesEntry();
}

// ---- The dialogs.

bool PromptOpenSampleDesign(QString& path, QWidget* parent) {
  // The sample designs' folder is not remembered.
  return Ask(OpenRequest(SimpleFilter(kIdSampleLandscapes, DesignFileExtension()),
                         StartFolder(kFolderSampleScene), true, parent),
             path, QString());
}

// Shares its remembered folder with PromptSaveDesign, so opening a design also sets where the next
// save starts.
bool PromptOpenDesign(QString& path, QWidget* parent) {
  if (!Ask(OpenRequest(OpenDesignFilter(), StartFolder(kFolderScene), true, parent), path,
           QString())) {
    return false;
  }
  Settings::SetLastDir(kFolderScene, FolderOf(path));
  return true;
}

bool PromptSaveDesign(QString& path, QWidget* parent) {
  const FileDialogRequest request = SaveRequest(
      DesignEntry() + AllFilesEntry(), StartFolder(kFolderScene), NameOf(path), true, parent);
  // Ask adds the dot itself, so the one in DesignFileExtension is cut off here.
  if (!Ask(request, path, DesignFileExtension().mid(1))) return false;
  StdFileMgr disk;
  // Does the steps of AskSave by hand, because a design that cannot be written gets the
  // application's more exact message when there is an application object.
  if (!disk.IsWritable(path)) {
    // The message that names the cause: read-only, a bad name, in use.
    if (App* app = App::Get()) {
      app->WriteErrorMessage(path, ParentOr(parent));
    } else {
      ShowErrorMessage(kIdWriteInUse, path, ParentOr(parent));
    }
    path.clear();
    return false;
  }
  Settings::SetLastDir(kFolderScene, FolderOf(path));
  return true;
}

bool PromptOpenModel(const QString& initialName, QString& path, QWidget* parent, bool ownModels) {
  QString filter = Entry(Text(kIdSketchUpFiles), QStringLiteral(".skp")) +
                   Entry(Text(kId3dsFiles), QStringLiteral(".3ds"));
  // The own format takes third place when it is offered; otherwise third place is "All files".
  if (ownModels) filter += Entry(Text(kIdOwnModelFiles), QStringLiteral(".qvm"));
  filter += AllFilesEntry();
  FileDialogRequest request = OpenRequest(filter, StartFolder(kFolderModel), true, parent);
  request.fileName = initialName;
  request.title = Text(kIdOpenToImport);
  // Without the own format there is no third entry to come back to.
  request.filterIndex = Settings::GetFilterIndex(kFolderModel, 1);
  // A remembered 3 becomes 2 here, so the dialog opens on the 3DS entry.
  if (!ownModels) request.filterIndex = std::min(request.filterIndex, 2);
  int index = 1;
  if (!Ask(request, path, QString(), &index)) {
    AppLog("PromptOpenModel failed: %XH", 0u);
    return false;
  }
  // Folder and filter are remembered together, and only after a file was chosen.
  Settings::SetLastDir(kFolderModel, FolderOf(path));
  Settings::SetFilterIndex(kFolderModel, index);
  return true;
}

// A given folder wins over the remembered one, and the name part of the incoming path is suggested
// as the file name.
bool PromptModelFile(QString& path, const QString& folder, QWidget* parent) {
  return AskSave(
      SaveRequest(Entry(QStringLiteral("Model files"), QStringLiteral(".qvm")) + AllFilesEntry(),
                  FolderOrRemembered(folder, kFolderModel), NameOf(path), false, parent),
      path, QStringLiteral("qvm"), kFolderModel);
}

// Suggests no name: the incoming path is not read, only replaced.
bool PromptShapeFile(QString& path, const QString& folder, QWidget* parent) {
  return AskSave(
      SaveRequest(Entry(QStringLiteral("Shape files"), QStringLiteral(".shp")) + AllFilesEntry(),
                  FolderOrRemembered(folder, kFolderShape), QString(), false, parent),
      path, QStringLiteral("shp"), kFolderShape);
}

bool PromptStyleFile(QString& path, const QString& folder, QWidget* parent) {
  // The kind -1 means the folder is not remembered. It is used as given, and an empty one leaves
  // the dialog in its own starting directory.
  return AskSave(SaveRequest(SimpleFilter(kIdStyleFiles, QStringLiteral(".sty")), folder, QString(),
                             false, parent),
                 path, QStringLiteral("sty"), -1);
}

bool PromptMovieFile(QString& path, QWidget* parent) {
  // Read first, because Ask replaces the path. An AVI path selects entry 2 and the default
  // extension "avi"; any other path selects entry 1 and "wmv".
  const bool avi = GetFileType(path) == kFileAvi;
  FileDialogRequest request =
      SaveRequest(Entry(Text(kIdWmvFiles), QStringLiteral(".wmv")) +
                      Entry(Text(kIdAviFiles), QStringLiteral(".avi")) + AllFilesEntry(),
                  StartFolder(kFolderMovie), QString(), true, parent);
  request.filterIndex = avi ? 2 : 1;
  return AskSave(request, path, avi ? QStringLiteral("avi") : QStringLiteral("wmv"), kFolderMovie);
}

bool PromptSavePriceList(QString& path, QWidget* parent) {
  // The incoming path is passed whole as the suggested name, not cut down to its last part as
  // PromptModelFile does.
  return AskSave(SaveRequest(SimpleFilter(kIdPriceListFiles, QStringLiteral(".lst")),
                             StartFolder(kFolderPriceList), path, false, parent),
                 path, QStringLiteral("lst"), kFolderPriceList);
}

bool PromptOpenPriceList(QString& path, QWidget* parent) {
  if (!Ask(OpenRequest(SimpleFilter(kIdPriceListFiles, QStringLiteral(".lst")),
                       StartFolder(kFolderPriceList), false, parent),
           path, QString())) {
    return false;
  }
  Settings::SetLastDir(kFolderPriceList, FolderOf(path));
  return true;
}

bool PromptMaterialListFile(QString& path, QWidget* parent) {
  return AskSave(SaveRequest(SimpleFilter(kIdMaterialListFiles, QStringLiteral(".txt")),
                             StartFolder(kFolderMatList), path, false, parent),
                 path, QStringLiteral("txt"), kFolderMatList);
}

bool PromptExcelFile(QString& path, QWidget* parent) {
  // The spreadsheet writer makes workbooks of the current format.
  return AskSave(SaveRequest(SimpleFilter(kIdExcelFiles, QStringLiteral(".xlsx")),
                             StartFolder(kFolderPlantLegend), path, false, parent),
                 path, QStringLiteral("xlsx"), kFolderPlantLegend);
}

// Remembers its folder under the picture kind, apart from PromptOpenPicture, which uses the
// screenshot kind.
bool PromptOpenImportPicture(const QString& initialName, QString& path, QWidget* parent) {
  FileDialogRequest request =
      OpenRequest(PictureFilter(kIdPictureFiles), StartFolder(kFolderPicture), true, parent);
  request.fileName = initialName;
  request.title = Text(kIdOpenToImport);
  if (!Ask(request, path, QString())) {
    AppLog("PromptOpenImportPicture failed: %XH", 0u);
    return false;
  }
  Settings::SetLastDir(kFolderPicture, FolderOf(path));
  return true;
}

// Shares the screenshot folder with PromptPictureOutputFile, so a picture just written is found
// where this dialog opens.
bool PromptOpenPicture(QString& path, QWidget* parent) {
  if (!Ask(OpenRequest(PictureFilter(kIdBitmapFiles), StartFolder(kFolderScreenshot), true, parent),
           path, QString())) {
    return false;
  }
  Settings::SetLastDir(kFolderScreenshot, FolderOf(path));
  return true;
}

bool PromptPictureOutputFile(QString& path, QWidget* parent) {
  FileDialogRequest request =
      SaveRequest(PictureOutputFilter(), StartFolder(kFolderScreenshot), QString(), true, parent);
  request.filterIndex = Settings::GetFilterIndex(kFolderScreenshot, 1);
  int index = 1;
  // No default extension is passed, because the right one depends on the filter the user picks and
  // is added below.
  if (!Ask(request, path, QString(), &index)) return false;
  if (Extension(path).isEmpty()) {
    // Slot 0 only fills the place before the first filter, since indexes count from 1: filter 3
    // gives ".tga". An index outside 1 to 5 falls back to ".bmp".
    static const char* const kExtensions[] = {".bmp", ".bmp", ".jpg", ".tga", ".png", ".pdf"};
    path += QString::fromLatin1(index >= 1 && index <= 5 ? kExtensions[index] : ".bmp");
  }
  // Comes after the extension is added, so that the final name is the one tested, and before the
  // folder and filter are remembered.
  if (!CheckWritable(path, request.parent)) return false;
  Settings::SetLastDir(kFolderScreenshot, FolderOf(path));
  Settings::SetFilterIndex(kFolderScreenshot, index);
  return true;
}

bool PromptPictureFile(QString& path, const QString& folder, bool tga, QWidget* parent) {
  const QString filter = tga ? QStringLiteral("Picture Files (*.tga)|*.tga|All Files (*.*)|*.*||")
                             : PictureFilter(kIdBitmapFiles);
  // The caller supplies the folder, so it is not remembered; the tga flag sets both the filter and
  // the default extension.
  return AskSave(SaveRequest(filter, folder, NameOf(path), true, parent), path,
                 tga ? QStringLiteral("tga") : QStringLiteral("bmp"), -1);
}
