#pragma once
// The file dialogs: one function per kind of file the user picks. Each
// shows an open or save dialog with its own filter, starts in the folder
// remembered for that kind of file ("LastDir_" + kind in the profile),
// checks that a file chosen for saving can be written, remembers the folder
// (and for the model import and the picture output the filter) for next
// time, and hands back the full path.
//
// Every Prompt function returns true with the chosen path in `path`, or
// false with `path` emptied (cancel, or a file that cannot be written: the
// user has then been told). `path` holds the current file on the way in
// where the dialog starts from one. Without a parent the dialogs belong to
// the main window.
//
// Filters are written as the program stores them: pairs of a description
// and its patterns, each followed by '|', the whole closed by a second '|'
// ("Shape files (*.shp)|*.shp|All files (*.*)|*.*||"); patterns within an
// entry are separated by ';'. The dialogs show them in the toolkit's form.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

// What a file dialog is asked to show.
struct FileDialogRequest {
  bool save = false;
  // The dialog with a preview of the selected file (PreviewFileDialog).
  bool preview = false;
  // Empty: the standard title.
  QString title;
  QString filter;
  // The start folder and the name the file box starts with.
  QString folder;
  QString fileName;
  // The entry of the filter selected at first, 1-based.
  int filterIndex = 1;
  QWidget* parent = nullptr;
};

// How a file dialog ended.
struct FileDialogAnswer {
  bool accepted = false;
  QString path;
  // The entry of the filter selected when the dialog closed, 1-based.
  int filterIndex = 1;
};

// Shows the dialog modally. Tests register a runner that answers instead
// (SetFileDialogRunner returns the previous one; an empty runner restores
// the real dialogs).
using FileDialogRunner = std::function<FileDialogAnswer(const FileDialogRequest&)>;
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

// ---- Filters.

struct FileFilterEntry {
  QString description;
  QStringList patterns;  // "*.bmp", "*.jpg" ...
};

// The entries of a stored filter text, in order; an entry without its
// pattern field is dropped.
std::vector<FileFilterEntry> ParseFileFilter(const QString& filter);
// The entries as the toolkit's dialogs name them: the description without
// its parenthesised list, then the patterns in parentheses separated by
// blanks ("*.*" becomes "*", which matches names without a point too).
QStringList ToolkitNameFilters(const QString& filter);
// The extension of the entry's last pattern (from its last point on, ".*"
// for "*.*"); empty for an entry that does not exist.
QString FilterEntryExtension(const QString& filter, int index);

// The filter of the picture extensions with the description text (6140
// "Picture files" or 6045 "Bitmap files"), then "All files".
QString PictureFilter(int descriptionId);
// The five picture-output entries: BMP, JPEG, TGA, PNG, PDF.
QString PictureOutputFilter();
// The open-design filter: the program's designs, an older edition's
// designs, all files; in the photo edition its own designs (".hzq") and
// all files only.
QString OpenDesignFilter();

// ---- The dialogs.

bool PromptOpenSampleDesign(QString& path, QWidget* parent = nullptr);
bool PromptOpenDesign(QString& path, QWidget* parent = nullptr);
// Starts with the name of the design in `path`; a write failure is shown
// with the message that names its cause.
bool PromptSaveDesign(QString& path, QWidget* parent = nullptr);
// Importing a model: SketchUp, 3DS and, with ownModels, the program's own
// model files.
bool PromptOpenModel(const QString& initialName, QString& path, QWidget* parent = nullptr,
                     bool ownModels = false);
// Saving a model or a plant; an empty folder: the models' remembered folder.
bool PromptModelFile(QString& path, const QString& folder, QWidget* parent = nullptr);
bool PromptShapeFile(QString& path, const QString& folder, QWidget* parent = nullptr);
bool PromptStyleFile(QString& path, const QString& folder, QWidget* parent = nullptr);
// The AVI entry is selected at first when `path` is an AVI file.
bool PromptMovieFile(QString& path, QWidget* parent = nullptr);
bool PromptSavePriceList(QString& path, QWidget* parent = nullptr);
bool PromptOpenPriceList(QString& path, QWidget* parent = nullptr);
bool PromptMaterialListFile(QString& path, QWidget* parent = nullptr);
bool PromptExcelFile(QString& path, QWidget* parent = nullptr);
bool PromptOpenImportPicture(const QString& initialName, QString& path, QWidget* parent = nullptr);
bool PromptOpenPicture(QString& path, QWidget* parent = nullptr);
// Render to file and screenshots: a name without an extension takes the
// selected entry's.
bool PromptPictureOutputFile(QString& path, QWidget* parent = nullptr);
// Saving a picture from the wizards: TGA files only with tga, else the
// picture extensions.
bool PromptPictureFile(QString& path, const QString& folder, bool tga, QWidget* parent = nullptr);
