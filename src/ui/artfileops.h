#pragma once
// File operations on the user's own library items: delete, rename and copy
// an item together with its information file (".inf" of the same base
// name) and its cached preview picture.
//
// Every operation acts only inside the user's custom-data folder. The test
// compares real (canonical) folders, so neither a name with ".." nor a link
// leading out of the folder passes; items of the delivered data folders are
// refused. Names typed by the user lose path separators, the characters a
// file name cannot hold and leading dots before they are used.
//
// Questions and errors go through the program's message boxes
// (platform::SetMessageBoxHandler answers them in tests): a delete asks
// first; a rename or a copy that would replace a file asks whether to
// replace it, and a "No" leaves every file as it was.

#include <QString>

class QWidget;

namespace artfileops {

enum class Result {
  kDone,       // the files were changed
  kUnchanged,  // nothing to do (same name, empty name)
  kCancelled,  // the user answered No
  kRefused,    // outside the custom-data folder, or a missing item
  kExists,     // the new name is taken and the user kept the old file
  kFailed,     // the file system refused; the error was shown
};

// The real custom-data folder (canonical, no trailing separator); empty
// when it does not exist.
QString CustomDataRoot();

// Whether the path (stored or real) names a place inside the custom-data
// folder: its folder, made canonical, lies in the canonical custom-data
// folder. A missing folder is not inside.
bool IsUserItemPath(const QString& path);

// A name typed or pasted for an item: separators, the characters a file
// name cannot hold and control characters removed, leading dots removed,
// surrounding white space removed. May come back empty.
QString CleanItemName(const QString& typed);

// The existing file of the folder whose name equals the name ignoring
// case (the exact name first), or an empty text.
QString FindFileNoCase(const QString& folder, const QString& name);

// The information file of an item: the same folder and base name with the
// extension ".inf" (found ignoring case); the exact expected path when
// none exists.
QString InfoFileOf(const QString& itemPath);

// Asks (string 6177) and deletes the item and its information file; logs
// each deleted file. The preview picture stays. Read-only: error 7048;
// other failures: 7049.
Result DeleteItem(const QString& path, QWidget* owner);

// Renames the item within its folder to the cleaned name, keeping its
// extension; the information file and the preview picture follow it. When
// a file of the new name (or its information file) exists, asks whether
// to replace it. *newPath receives the item's new full path on success.
// Failures other than a kept name show error 6189.
Result RenameItem(const QString& path, const QString& typedName, QWidget* owner,
                  QString* newPath = nullptr);

// Copies a library item (a file of the data folders) into a folder of
// the custom-data folder, under the cleaned name (the source's name when
// empty) with the source's extension, together with the item's own
// information file. Asks before replacing. *newPath receives the copy's
// full path on success.
Result CopyItem(const QString& source, const QString& destinationFolder, const QString& name,
                QWidget* owner, QString* newPath = nullptr);

}  // namespace artfileops
