// The application's log lines and message boxes, and the unrecoverable
// error that ends the program after a crash backup of the design.
//
// While the application shuts down (or is on the fatal path) boxes answer
// Cancel without showing and nothing is logged.

#include <QDir>
#include <QWidget>

#include "app/app.h"
#include "app/fatal.h"
#include "app/screensaver.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/logfile.h"

namespace {

// One log message holds at most 4095 characters (a 4096-character buffer
// with its terminator); longer ones are cut.
constexpr qsizetype kLogMessageMax = 4095;

// The messages of a failed write.
constexpr int kIdWriteReadOnly = 7033;  // "Error writing %s. The file is read-only."
constexpr int kIdWriteBadPath = 7032;   // "Error writing %s. Make sure the path and ..."
constexpr int kIdWriteInUse = 6208;     // "Error writing %s. The file may be in use ..."
constexpr int kIdErrorCaption = 6056;   // "Error"

QString FormatId(int stringId, const QString& argument) {
  return platform::FormatWithArg(platform::LoadString(stringId), argument);
}

}  // namespace

void App::Log(const QString& message) {
  if (shuttingDown_) return;
  LogFile::Instance().WriteLine(message.left(kLogMessageMax));
}

int App::MessageBoxText(const QString& text, unsigned type, QWidget* owner) {
  if (shuttingDown_) return platform::kIdCancel;
  platform::MessageBoxRequest request;
  request.text = text;
  request.caption = displayName_;
  request.type = type;
  request.owner = owner;
  return platform::ShowMessageBox(request);
}

int App::MessageBoxId(int stringId, const QString& argument, unsigned type, QWidget* owner) {
  if (shuttingDown_) return platform::kIdCancel;
  return MessageBoxText(FormatId(stringId, argument), type, owner);
}

void App::ErrorMessage(int stringId, const QString& argument, QWidget* window) {
  if (shuttingDown_) return;
  LogFile::Instance().WriteLine(FormatId(stringId, argument).left(kLogMessageMax));
  MessageBoxId(stringId, argument, platform::kMbOk | platform::kMbIconError,
               window ? window : mainWindow_);
}

void App::WriteErrorMessage(const QString& path, QWidget* window) {
  // A path the user chose (absolute) is asked of the file system itself:
  // the program's file managers answer only for the folders they confine
  // paths to. So is every path before start-up made the managers.
  StdFileMgr disk;
  FileMgr* files = GetSuperFileMgr();
  if (!files || QDir::isAbsolutePath(path)) files = &disk;
  int id = kIdWriteInUse;
  if (files->IsReadOnly(path)) {
    id = kIdWriteReadOnly;
  } else if (files->IsWritable(path)) {
    id = kIdWriteBadPath;  // writable or missing: the path or name is wrong
  }
  ErrorMessage(id, path, window);
}

void App::FatalError(const QString& message) {
  // A second unrecoverable error during shutdown, or after the first one
  // has been reported, is ignored: the program is ending already.
  if (shuttingDown_) return;
  // One raised while the crash backup is written ends the program at once.
  EnterFatalPath();

  const QString backup = SaveCrashBackup(GetScene(), GetFolderPath(kFolderAutoBackup));
  if (!backup.isEmpty()) {
    LogFile::Instance().WriteLine(
        platform::CFormat("Backup saved to %s", backup.toUtf8().constData()));
  }

  // From here on no box, log line or deletion of the normal paths runs.
  shuttingDown_ = true;
  // The process ends without the destructors: the display may sleep again.
  if (screenSaver_) screenSaver_->ReleaseAll();

  if (!message.isEmpty()) {
    LogFile::Instance().WriteLine(message.left(kLogMessageMax));
    platform::ShowMessageBox(message, platform::LoadString(kIdErrorCaption),
                             platform::kMbOk | platform::kMbIconError);
  } else {
    LogFile::Instance().WriteLine(QStringLiteral("Terminating without message"));
  }

  if (!backup.isEmpty()) {
    platform::MessageBoxRequest request;
    request.text = platform::FormatWithArg(
        QStringLiteral("An unrecoverable error has occurred. A backup of your landscape has been "
                       "saved to\n%s"),
        backup);
    request.caption = QStringLiteral("Backup Saved");
    request.type = platform::kMbOk | platform::kMbIconError;
    request.owner = mainWindow_;
    platform::ShowMessageBox(request);
  }

  ExitAfterFatalError();
}

void ShowErrorMessage(int stringId, const QString& argument, QWidget* window) {
  if (App* app = App::Get()) {
    app->ErrorMessage(stringId, argument, window);
    return;
  }
  const QString text = platform::FormatWithArg(platform::LoadString(stringId), argument);
  GetAppServices()->Log(text);
  platform::MessageBoxRequest request;
  request.text = text;
  request.type = platform::kMbOk | platform::kMbIconError;
  request.owner = window;
  platform::ShowMessageBox(request);
}
