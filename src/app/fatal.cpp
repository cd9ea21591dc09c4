#include "app/fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/scene.h"
#include "util/logfile.h"

QString CrashBackupPath(const QString& autoBackupFolder) {
  return autoBackupFolder + QStringLiteral("$$$crash_backup") + QStringLiteral(".hzp");
}

QString SaveCrashBackup(Scene* scene, const QString& autoBackupFolder) {
  if (!scene || autoBackupFolder.isEmpty()) return {};
  // A design half read is no design; the untouched new design holds nothing.
  if (scene->GetChangeLockCount() > 0 || scene->Document().IsUntouched()) return {};
  const QString path = CrashBackupPath(autoBackupFolder);
  // Backup mode: no question about the AutoBackup folder, no error box; a
  // copy that leaves the design's path, marks and recent files alone.
  if (!scene->Document().Save(path, /*autoBackup=*/true, /*withThumbnail=*/false, /*copyOnly=*/true,
                   /*embedCustomData=*/false, /*addToRecent=*/false))
    return {};
  return path;
}

namespace {
std::atomic<bool> gOnFatalPath{false};
}  // namespace

void EnterFatalPath() {
  if (gOnFatalPath.exchange(true)) {
    LogFile::Instance().Close();
    std::_Exit(1);
  }
}

void ExitAfterFatalError() {
  LogFile::Instance().Close();
  std::fflush(nullptr);
  // Not exit(): static destructors may wait for threads that the error
  // left stuck (the toolkit's own included) and hang the program instead
  // of ending it. The application object lives in main, so exit() would
  // not run its shutdown either.
  std::_Exit(1);
}
