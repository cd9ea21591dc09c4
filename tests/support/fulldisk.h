#pragma once
// A disk that is full, for the tests of writers: while a FullDisk lives, no
// file of the process grows beyond a few bytes. A write past that fails
// with EFBIG (the signal the system would send for it is ignored meanwhile),
// as a write on a full disk fails; files already on disk stay as they are.
// It works for the super-user too, whom read-only folders do not stop.

#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>

class FullDisk {
 public:
  explicit FullDisk(rlim_t roomBytes = 16) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = std::min(roomBytes, saved_.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

// The names of the files in a folder, sorted: a failed write must leave no
// temporary file behind.
inline QStringList FilesIn(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  names.sort();
  return names;
}
