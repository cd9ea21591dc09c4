#pragma once
// Editing a picture in the picture editor and taking the edited copy back.
//
// The editor is started with an argument list, never a command line:
// "-exec", the result file, the caller's display name, the target folder,
// the target picture path and a temporary ".tga" copy of the picture. It
// writes the path it saved the picture under into the result file.
//
// Where the edited picture goes: a picture of the user's custom data is
// edited where it is (a design's own custom data goes back into the custom
// data tree); any other picture is never changed in place: its edited copy
// goes into the custom-data folder, below the picture's folder inside the
// data folder (or at the top for a picture from anywhere else) and a
// "Custom" folder, a JPEG picture as a BMP. The copy keeps the source's
// library description (a ".inf" file beside it).

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class ResourceInfo;
class PreviewMgr;

// The folder the editor saves into and the path it is to save under (real
// paths, the folder without its trailing separator).
struct PictureEditTarget {
  QString folder;
  QString path;
};

// The target of a picture (a stored or real path). False for a picture
// directly in the program's data folder and for a path that cannot be
// resolved.
bool ChoosePictureEditTarget(const QString& picturePath, PictureEditTarget& target);

struct EditPictureSetup {
  QString editor;          // the picture editor's executable
  QString callerName;      // this program's display name
  QString workingFolder;   // the editor's current folder (the program folder)
  QWidget* frame = nullptr;
  ResourceInfo* resourceInfo = nullptr;  // where the source's description is found
  PreviewMgr* previews = nullptr;        // the copy's preview is made again here
  // Starts the program and waits for it: false when it could not be
  // started. Empty: RunAndWait.
  std::function<bool(const QString& program, const QStringList& arguments, QWidget* frame,
                     const QString& workingFolder)>
      run;
  // Force-unloads the textures of the edited file (they reload on use).
  std::function<void(const QString& path)> reloadTextures;
};

// The whole hand-off. The picture name may carry texture options after a
// '*' or '|'. Answers the real path of the edited picture, or an empty text
// when nothing was saved or the hand-off failed (error 6138 "Error opening
// %s" when the editor cannot be started).
QString EditPictureFile(const EditPictureSetup& setup, const QString& pictureName, bool symbol);
