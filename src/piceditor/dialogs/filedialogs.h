#pragma once
// The editor's picture file dialogs. PreviewFileDialog is the file dialog
// with a panel below its file list showing the selected picture and its
// file name; PromptOpenPicture and PromptSavePicture ask for the picture to
// open or the name to save under.
//
// Filters are written in the "description|patterns|...||" form (patterns
// separated by ';'); NameFiltersOf turns them into the dialog's own name
// filters, which show each description as it stands.

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QLabel;

namespace dantrel {

class BitmapPreview;
class EditorSkin;

// The save dialog's filter; its entries are numbered from 1: TGA 1, BMP 2,
// JPEG 3, PNG 4, All Files 5.
extern const char kSavePictureFilter[];

// The open dialog's filter: the picture files (string 6005) with the four
// picture extensions, then all files (string 6000).
QString OpenPictureFilter();

// The dialog's name filters for a "description|patterns|...||" filter, one
// for each entry, in order. "*.*" matches every file, with or without an
// extension.
QStringList NameFiltersOf(const QString& filter);

// The save filter's entry for an extension (".tga" 1, ".bmp" 2, ".jpg" 3,
// ".png" 4, anything else 5), ignoring case.
int SaveFilterIndexOf(const QString& extension);

// How the save dialog opens on a proposed path.
struct SavePicturePlan {
  QString path;              // the proposed path, with ".tga" when forced
  QString offeredName;       // its file name without the extension
  QString folder;            // the folder the dialog opens in
  int filterIndex = 5;       // the save filter's entry, from 1
  QString defaultExtension;  // "*" followed by the extension
};
SavePicturePlan PlanSavePicture(const QString& path, bool forceTga);

// The suffix a file name typed without one receives, from a default
// extension text such as "*.jpg" ("jpg"); empty for "*".
QString DefaultSuffixOf(const QString& defaultExtension);

class PreviewFileDialog : public QFileDialog {
 public:
  // Control ids of the preview panel.
  static constexpr int kPreviewId = 2092;
  static constexpr int kNameTextId = 2091;

  // An open dialog (files must exist) or a save dialog (asks before
  // overwriting), with the default extension text ("*.jpg"), the offered
  // file name and the filter in the "|" form. The skin frames the preview
  // (null: the controls' shared skin).
  PreviewFileDialog(bool open, const QString& defaultExtension, const QString& fileName,
                    const QString& filter, QWidget* parent, const EditorSkin* skin);
  ~PreviewFileDialog() override;

  // Selects the filter entry numbered from 1; nothing for other numbers.
  void SetFilterIndex(int index);

  // The folder shown changed: the preview and the name line are cleared.
  void OnFolderChange();
  // The selected file changed: a picture file (".bmp", ".tga", ".jpg",
  // ".png") that loads is shown with its file name; anything else clears
  // the preview and the name line.
  void OnFileNameChange(const QString& path);

  const BitmapPreview& Preview() const { return *preview_; }
  QString NameText() const;

 private:
  BitmapPreview* preview_ = nullptr;
  QLabel* nameText_ = nullptr;
};

// Asks for a picture to open, starting in the folder of `path`. On OK the
// path becomes the chosen file and the result is true; otherwise the path
// becomes empty. A null owner means the application's active window.
bool PromptOpenPicture(QString& path, QWidget* owner, const EditorSkin* skin = nullptr);

// Asks where to save the picture, proposing `path` (its extension replaced
// by ".tga" when forceTga). On OK the path becomes the chosen file and the
// result is true; otherwise the path becomes empty.
bool PromptSavePicture(QString& path, QWidget* owner, bool forceTga,
                       const EditorSkin* skin = nullptr);

}  // namespace dantrel
