#pragma once
// What the shared utilities need of the application object. The utilities
// sit below the application in the layering, so they reach it only through
// this interface: the application registers its implementation at start-up
// (SetAppServices), tests register a small fake. Without a registration the
// base class answers as a program without an application object would.

#include <QString>
#include <cstdint>

// The kinds of the application's user folders.
enum FolderKind : int {
  kFolderMaterial = 0,
  kFolderPicture = 1,
  kFolderScreenshot = 2,
  kFolderMovie = 3,
  kFolderScene = 4,
  kFolderSampleScene = 5,
  kFolderModel = 6,
  kFolderMatList = 7,
  kFolderPriceList = 8,
  kFolderCustomData = 9,
  kFolderPersonal = 10,
  kFolderShape = 11,
  kFolderSymbol = 12,
  kFolderCommonData = 13,
  kFolderAutoBackup = 14,
  kFolderPlantLegend = 15,
  kFolderProductLegend = 16,
  kFolderGenericText = 17,
  kFolderKindCount = 18,
};

class AppServices {
 public:
  virtual ~AppServices();

  // The folder that holds the data folder: an absolute real path ending
  // in '/'. Empty without an application.
  virtual QString ProgramFolder() const;

  // The path of a user folder (FolderKind), absolute, ending in '/'.
  // Empty without an application.
  virtual QString GetFolderPath(int kind) const;

  // The application's running number: increased by one before each use,
  // shared by every naming function.
  virtual uint32_t NextRunningNumber();

  // True once the program has begun to shut down or has taken the fatal
  // path; log lines and message boxes are suppressed then.
  virtual bool IsShuttingDown() const;

  // True while the walkthrough runs (the log is not flushed per line then).
  virtual bool IsWalkthroughRunning() const;

  // The unit system switch ("Metric" in the settings).
  virtual bool IsMetric() const;

  // One line in the program's log (nothing while shutting down).
  virtual void Log(const QString& message);

  // The application's shared string table: index of the text (added when
  // new; 0 for an empty text), and the text of an index.
  virtual int InternString(const QString& text);
  virtual QString GetInternedString(int index) const;

  // Reports an unrecoverable error (log, message, crash backup) and ends the
  // program with exit code 1. It returns only when a fatal error is already
  // being reported (and in tests' fakes), so callers go on with a safe
  // answer (none, false) after the call.
  virtual void FatalError(const QString& message);

  // The same with the text of a string id formatted with the argument.
  void FatalErrorId(int stringId, const QString& argument);
};

// The registered services; never null.
AppServices* GetAppServices();

// Registers the application's services (null restores the default) and
// returns the previous registration.
AppServices* SetAppServices(AppServices* services);

// printf-style front end of AppServices::Log, formatted in the C locale
// into at most 4095 characters; "%s" takes UTF-8.
void AppLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
