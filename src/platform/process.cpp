/*
 * Starts programs through QProcess, detached or waited for, and reports failure in the return
 * value itself.
 */
#include "platform/process.h"

#include <QProcess>

namespace platform {

int64_t StartDetached(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) {
  qint64 pid = 0;
  if (!QProcess::startDetached(program, arguments, workingFolder, &pid)) return 0;
  return pid;
}

int RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
               const QString& workingFolder) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  // The child's output goes straight to this process's own stdout and stderr.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted()) return -1;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    // kill() does not wait, so the child is reaped here before process is destroyed.
    process.waitForFinished();
    return -1;
  }
  // The exit code means nothing after a crash.
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

}  // namespace platform
