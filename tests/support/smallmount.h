#pragma once
// A small file system of its own, for the tests of writers that must name
// a full disk or a read-only mount: a tmpfs of a few KB mounted on a folder
// in a mount namespace of the test's thread alone (nothing outside the test
// sees it). Mounting needs the privilege to make mount namespaces; without
// it Mounted() is false and the test skips.
//
// Fill() takes the last free byte of the disk; MakeReadOnly() remounts it
// read-only. The mount goes when the SmallMount does.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>

class SmallMount {
 public:
  explicit SmallMount(const QString& folder, int sizeKb = 64) : folder_(folder) {
    QDir().mkpath(folder);
    if (!OwnNamespace()) return;
    const QByteArray options = "size=" + QByteArray::number(sizeKb) + "k,mode=0755";
    mounted_ = ::mount("hortane-test", Name().constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallMount() {
    if (mounted_) ::umount2(Name().constData(), MNT_DETACH);
  }
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;

  bool Mounted() const { return mounted_; }
  QString Folder() const { return folder_; }

  // Writes a file there (before the disk is filled or made read-only).
  bool Put(const QString& name, const QByteArray& bytes) const {
    QFile file(folder_ + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }

  // Fills the disk with one file until no byte is left.
  bool Fill() const {
    const QByteArray name = QFile::encodeName(folder_ + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const QByteArray block(4096, 'x');
    int size = block.size();
    for (;;) {
      const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(size));
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == ENOSPC && size > 1) {
        size /= 2;  // the last partial block
        continue;
      }
      break;
    }
    ::close(fd);
    return true;
  }

  bool MakeReadOnly() const {
    return ::mount(nullptr, Name().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QByteArray Name() const { return QFile::encodeName(folder_); }

  // The test thread's own mount namespace, made once, whose mounts do not
  // travel back to the system's.
  static bool OwnNamespace() {
    static const bool made = [] {
      if (::unshare(CLONE_NEWNS) != 0) return false;
      return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return made;
  }

  QString folder_;
  bool mounted_ = false;
};
