#pragma once
// The design program's command line: a design file to open and a few
// switches for testing, screen recording and the hand-over from the photo
// edition. Parsing only records; the effects happen where the recorded
// values are read (start-up, the frame, the devices, the settings).
//
// Arguments arrive already split (by the shell or by the starting program's
// argument list). They are taken as they are: no quote is removed or added,
// nothing is expanded, and a path is never run through a shell.

#include <QString>
#include <QStringList>

class CmdLine {
 public:
  // Longest design path kept (in UTF-16 units); longer text is cut.
  static constexpr int kMaxDesignPath = 4095;

  // Records one argument. isSwitch: the argument had a leading '-' or '/',
  // which the caller has already removed. Switches are compared without
  // regard to case; unknown switches are ignored. isLast is not used.
  void ParseParam(const QString& param, bool isSwitch, bool isLast);

  // True when an argument counts as a switch: a leading '-', or a leading
  // '/' followed by a switch this program knows ("/software"). Any other
  // argument with a leading '/' is an absolute path, a plain argument.
  static bool IsSwitchArgument(const QString& argument);

  // Edit-design mode: started by the photo edition with "editdesign", a
  // result file and the design to edit.
  bool IsEditDesignMode() const { return !resultFile.isEmpty() && !editDesignFile.isEmpty(); }
  // Whether the frame keeps its Test menu ("testmenu", never in author mode).
  bool ShowTestMenu() const { return testMenu && !authorMode; }

  // The design file to open at start-up (empty = none).
  QString designFile;
  // What a plain argument must contain to name the design to open: the
  // edition's design extension (".hzp"; ".hzq" in the photo edition).
  QString designExtension = QStringLiteral(".hzp");

  // The hand-back data of "editdesign": the result file to write on closing,
  // the display name of the calling program and the handed-over design.
  QString resultFile;
  QString callerName;
  QString editDesignFile;

  bool testMenu = false;             // "testmenu"
  bool softwareDevice = false;       // "software"
  bool windowedWalkthrough = false;  // "window"
  bool frameStats = false;           // "fps" or "stats"
  bool appendLog = false;            // "appendlog"
  bool testBump = false;             // "testbump"
  bool statsOption = false;          // "stats"
  bool authorMode = false;           // "author=<width>x<height>", both at least 100
  int authorWidth = 100;
  int authorHeight = 100;

  // 0: plain arguments name the design; 1, 2, 3: the next plain argument is
  // the result file, the caller's name, the design to edit ("editdesign").
  int plainArgumentState = 0;

 private:
  void ParseAuthor(const QString& value);
};

// Parses the arguments as QCoreApplication::arguments() gives them: the
// program's own path first (skipped), then the arguments in order. Pure: it
// touches nothing but the returned record. designExtension is the edition's
// design extension, which a plain argument must contain to be opened.
CmdLine ParseCommandLine(const QStringList& programAndArguments,
                         const QString& designExtension = QStringLiteral(".hzp"));
