#pragma once
// What the tests that drive a whole program from outside share: the
// folder of the built programs, a driver script run beside the program
// under a watchdog, and the clean-up of the programs this process started.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// The folder of this test binary, where the programs are built beside it.
inline QString ProgramFolderOfTest() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
         u'/';
}

// Kills, by their ids, the programs named `comm` this process started.
inline void KillChildProgramsNamed(const QByteArray& comm) {
  const pid_t self = getpid();
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString& entry : entries) {
    bool isPid = false;
    const int pid = entry.toInt(&isPid);
    if (!isPid) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (comm) state ppid ..."
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QByteArray name = line.mid(open + 1, close - open - 1);
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (name != comm || rest.size() < 2 || rest[1].toInt() != self) continue;
    kill(pid, SIGKILL);
  }
}

// Writes the driver script `name` into the folder; its path, or empty
// when it cannot be written.
inline QString WriteDriverScript(const QString& folder, const QString& name,
                                 const QByteArray& text) {
  const QString path = folder + u'/' + name;
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write(text);
  script.close();
  return path;
}

// The driver's last lines: it leaves the program through File > Exit
// (Alt+F, then Up to the last item, which has no mnemonic when it names
// the caller, and Return), trying `attempts` times while the driver's
// shown() still finds the window. `attemptStart` are the lines of an
// attempt up to the Alt+F key. The driver ends well once the window is
// gone, else it fails with `failure`.
inline QByteArray DriverFileExit(int attempts, const QByteArray& attemptStart,
                                 const QByteArray& failure) {
  QByteArray text = "for attempt in";
  for (int attempt = 1; attempt <= attempts; ++attempt) text += ' ' + QByteArray::number(attempt);
  text += "; do\n" + attemptStart +
          "  sleep 0.5\n"
          "  xdotool key Up Return\n"
          "  j=0\n"
          "  while shown; do\n"
          "    j=$((j + 1)); [ $j -le 50 ] || break\n"
          "    sleep 0.1\n"
          "  done\n"
          "  shown || { echo 'driver: closed'; exit 0; }\n"
          "done\n"
          "fail '" + failure + "'\n";
  return text;
}

// A driver script (xdotool input) run beside the program while the test
// waits in the program's own loop. On the timeout the driver and the
// started programs named `child` are killed, so the program's wait ends.
class ScriptDriver {
 public:
  // False when the driver did not start.
  bool Start(const QString& script, const QStringList& args, int timeoutMs,
             const QByteArray& child) {
    driver_.setProcessChannelMode(QProcess::MergedChannels);
    driver_.start(QStringLiteral("/bin/sh"), QStringList{script} + args);
    if (!driver_.waitForStarted(30000)) return false;
    watchdog_.setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, [this, child] {
      timedOut_ = true;
      driver_.kill();
      KillChildProgramsNamed(child);
    });
    watchdog_.start(timeoutMs);
    return true;
  }

  // Stops the watchdog, waits for the driver's end and gives what it said.
  std::string Finish() {
    watchdog_.stop();
    if (!driver_.waitForFinished(30000)) driver_.kill();
    return driver_.readAll().toStdString();
  }

  bool TimedOut() const { return timedOut_; }
  int ExitCode() const { return driver_.exitCode(); }

 private:
  QProcess driver_;
  QTimer watchdog_;
  bool timedOut_ = false;
};
