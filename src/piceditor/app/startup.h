#pragma once
// Dantrel's start-up values that need no window: the command line, the
// document path a handed-off picture takes, the start folder, the help
// file's place, and the result file that tells a design program which
// picture was saved.

#include <QString>
#include <QStringList>

namespace dantrel {

// The command line. A design program hands a picture over with the switch
// "exec" followed by five arguments: result file, its display name, target
// folder, target picture path and the picture to open (a temporary copy).
// Used alone, a picture file named on the command line is opened.
struct CmdLine {
  QString resultFile;
  QString callerName;
  QString targetFolder;
  QString targetPath;
  QString openPath;
  // 0 outside the hand-off list, else the slot (5..9) the next plain
  // argument fills.
  int position = 0;

  // One argument. A switch is given without its first character: "exec"
  // (any case) starts the hand-off list wherever it stands; other switches
  // are ignored. A plain argument outside the list that names a picture
  // file becomes both openPath and targetPath (the last one wins).
  void ParseParam(const QString& param, bool isSwitch);
  // Parses the arguments (without the program's own path), each as it
  // stands - nothing is split or joined - then settles the values.
  void Parse(const QStringList& arguments);
  // After parsing: the result file and caller name are both kept or both
  // cleared; the target folder gets its final separator.
  void Settle();

  // True when the argument is a switch: it begins with '-', or it is
  // "/exec" (any case) and names nothing on disk; any other argument that
  // begins with '/' is an absolute path and stays a plain argument.
  static bool IsSwitch(const QString& argument);
  // Parses the process's arguments (the first, the program, is skipped).
  static CmdLine FromProcessArguments(const QStringList& arguments);
};

// The document path of a picture opened for a design program: the target
// path when its folder is the target folder (same text, any case) or an
// existing folder inside it; otherwise the target folder + the target's
// file name.
QString HandOffDocumentPath(const QString& targetFolder, const QString& targetPath);

// Records the process's current folder, with its separator, as the start
// folder relative paths are read against, and returns it.
QString SettleStartFolder();

// The folders a result file may lie in: the system's temporary folder, and
// the folder of the picture handed over when that picture is a temporary
// copy named as the design programs name it ("temp<n>_<m>.tga") - the
// design programs make the result file next to it.
QStringList ResultFileFolders(const QString& openPath);

// True when the path may be written as a result file: its folder is one of
// the given folders (canonical paths), its name is a temporary name as the
// design programs make it ("temp<n>_<m>.tmp"), and it is neither a folder
// nor a link. A refusal is logged.
bool IsAcceptableResultFile(const QString& path, const QStringList& folders);

// At the close that ends the program: when the result file is named, the
// document path is not "Untitled" and the document is not modified, the
// result file is written - byte-order mark FF FE and the document path in
// UTF-16 little-endian, no terminator and no line end. True when it was
// written or nothing was due; false (with a log line) when the path is
// refused or the file cannot be written.
bool WriteResultFile(const QString& resultFile, const QString& documentPath, bool modified,
                     const QStringList& folders);

}  // namespace dantrel
