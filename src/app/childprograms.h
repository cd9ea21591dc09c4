#pragma once
// The programs of the suite cooperate only by starting one another. Every
// start that waits for the child goes through RunAndWait, and every answer
// comes back in a small result file whose first line the child writes: "1"
// for success, anything else (or no file) for failure.
//
// The edit-design exchange: the photo edition copies its design to a
// temporary file, starts its 3D designer (a design program that takes the
// hand-over as the full edition does) with "-editdesign <result file>
// <caller's name> <design copy>" and waits; the designer edits the copy,
// exports the walkthrough scene into it when it closes and writes the result
// file (WriteResultFile); the photo edition then reads the answer and takes
// the copy.

#include <QString>
#include <QStringList>

class CmdLine;
class QWidget;

// Starts the program with the arguments (a list, never a shell command
// line: nothing in an argument can change what runs, and there is no length
// limit to cut it at) and waits for it to end. While it runs the frame is
// minimised, the frame loop is suspended and no user input is handled; the
// window system's own events are still answered. The frame comes back as
// it was afterwards, and it cannot be closed meanwhile. The working folder
// is the child's current folder (empty: this process's).
//
// True when the program was started and has ended (whatever its exit code:
// the answer is in its result file); false when it could not be started.
bool RunAndWait(const QString& program, const QStringList& arguments, QWidget* frame,
                const QString& workingFolder = QString());

// The longest first line a result file reader takes.
inline constexpr int kResultLineMax = 260;

// The integer value of the first line of a result file (its first 260
// characters, leading blanks and a sign allowed, digits up to the first
// other character). The file may be UTF-16 with its byte-order mark (as
// WriteResultFile writes it), UTF-8 or plain text. A missing, unreadable
// or empty file, and a line that does not start with a number, give 0.
int ReadResultFile(const QString& path);

// Writes the answer of an exchange: the byte-order mark FF FE and then "1"
// (success) or "0" as little-endian UTF-16, without a line end. An existing
// file is replaced. False when the file cannot be created or written.
bool WriteResultFile(const QString& path, bool success);

// What the edit-design exchange needs to know of the program it hands the
// design to and of its caller.
struct EditDesignSetup {
  QString executable;       // the designer's executable; empty: none to run
  QString designExtension;  // the extension of the design copy (".hzp")
  QString callerName;       // this program's display name
  QString workingFolder;    // the child's current folder (the program folder)
  QWidget* frame = nullptr; // minimised while the full edition runs
};

// Hands a design to the full edition and waits for it. outCopy receives the
// path of the design copy: on true it exists, is writable and holds what
// the full edition exported, and belongs to the caller; on false the copy
// has been deleted and outCopy is empty. designPath may be empty (a new
// design). The result file is always deleted. When the full edition cannot
// be started (or none is configured), error 6138 "Error opening %s" names
// the executable; any answer but 1 fails without a message.
bool EditDesign(const EditDesignSetup& setup, const QString& designPath, QString& outCopy);

// The same with the application's set-up: its 3D designer's executable and
// design extension (none in the full edition, nor in a photo edition whose
// default.ini names no designer: 6138 is then reported), display name,
// program folder and main window.
bool EditDesign(const QString& designPath, QString& outCopy);

// The receiving side of the edit-design exchange. The caller names its
// exchange files inside the temporary folder of its custom-data folder
// (where EditDesign makes them); the result file and the design copy are
// the only files the receiver writes for it, so nothing else is taken: both
// must lie directly in that folder, be named as the temporary files are
// ("temp..."), and be neither a folder nor a link. The exchange folder is
// the caller's when the caller is an edition that hands designs over (the
// photo edition), else none.
QString EditDesignExchangeFolder(const QString& documentsFolder, const QString& callerName);
bool IsEditDesignExchangeFile(const QString& path, const QString& exchangeFolder);
// Keeps the hand-over of the command line when both files are exchange
// files of the folder; otherwise logs the refusal and drops it (result
// file, caller and design copy), so that nothing is written back and the
// program starts as usual, opening the design named as an ordinary design.
// True when the hand-over is kept.
bool CheckEditDesignExchange(CmdLine& cmdLine, const QString& exchangeFolder);
// Whether the handed design copy is one to open: an empty or missing copy
// starts a new design.
bool HasEditDesignContent(const QString& designCopy);
