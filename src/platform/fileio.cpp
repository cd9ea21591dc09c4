#include "platform/fileio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace platform {
namespace {

// String-table ids of the failure messages (each takes the file name).
constexpr int kIdErrorWritingInUse = 6208;
constexpr int kIdErrorWritingBadPath = 7032;
constexpr int kIdErrorWritingReadOnly = 7033;
constexpr int kIdErrorOpening = 6138;
constexpr int kIdErrorWritingDiskFull = 9991;
constexpr int kIdErrorWritingNoPermission = 9992;
constexpr int kIdErrorWritingFailed = 9993;
constexpr int kIdErrorWritingReadOnlyFileSystem = 9989;

// The longest file name (one path component) the file systems take, in bytes.
constexpr qsizetype kMaxNameBytes = 255;
// The part of the file name that a temporary file's name keeps, in bytes:
// room for the dot, the tag, a process id, the random part and ".tmp".
constexpr qsizetype kTempStemBytes = 200;
constexpr int kRandomChars = 6;

// No whole-file read goes beyond this, whatever the caller's limit.
constexpr qint64 kMaxReadBytes = qint64(1) << 40;

// One write(2) call moves at most this much.
constexpr qint64 kMaxWriteChunk = qint64(1) << 30;

bool Fail(FileErrorCause why, const QString& path, QString* error, FileErrorCause* cause) {
  if (error) *error = FileErrorMessage(why, path);
  if (cause) *cause = why;
  return false;
}

bool Succeed(QString* error, FileErrorCause* cause) {
  if (error) error->clear();
  if (cause) *cause = FileErrorCause::kNone;
  return true;
}

// Why an existing file may not be replaced, or kNone. A file that carries
// no write permission at all is read-only (for the super-user too, who could
// otherwise overwrite anything); one that others may write but we may not
// (another user's file, an immutable file) is a matter of permission.
FileErrorCause CauseOfLockedFile(const QFileInfo& info) {
  constexpr QFile::Permissions kAnyWrite =
      QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (!(info.permissions() & kAnyWrite)) return FileErrorCause::kReadOnly;
  if (!info.isWritable()) {
    // A read-only mount refuses the writable file too; that is no matter of
    // the user's permission.
    if (IsOnReadOnlyFileSystem(info.absoluteFilePath()))
      return FileErrorCause::kReadOnlyFileSystem;
    return FileErrorCause::kNoPermission;
  }
  return FileErrorCause::kNone;
}

// The flags and free room of the file system holding path or, when path does
// not exist, its nearest existing folder. False when none can be asked.
bool FileSystemOf(const QString& path, struct statvfs* out) {
  QString place = QFileInfo(path).absoluteFilePath();
  for (int depth = 0; depth < 256 && !place.isEmpty(); ++depth) {
    if (::statvfs(QFile::encodeName(place).constData(), out) == 0) return true;
    if (errno != ENOENT && errno != ENOTDIR) return false;
    const QString parent = QFileInfo(place).absolutePath();
    if (parent == place) return false;
    place = parent;
  }
  return false;
}

// "." + the file name (cut to kTempStemBytes, never inside a character) +
// "~save-": the start of the names of this file's temporary files.
QString TempPrefix(const QString& fileName) {
  QString stem = fileName;
  while (stem.toUtf8().size() > kTempStemBytes) {
    stem.chop(1);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
  }
  return QStringLiteral(".") + stem + QStringLiteral("~save-");
}

QString RandomPart() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QString text;
  for (int i = 0; i < kRandomChars; ++i) {
    text += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
  }
  return text;
}

// The process id in a temporary file's name after the prefix ("<pid>-xxxxxx.tmp"),
// or 0 when the name is not one of ours.
pid_t ProcessOfTempName(QStringView rest) {
  static const QLatin1String kSuffix(".tmp");
  if (!rest.endsWith(kSuffix)) return 0;
  rest.chop(kSuffix.size());
  const qsizetype dash = rest.indexOf(u'-');
  if (dash <= 0 || rest.size() - dash - 1 != kRandomChars) return 0;
  const QStringView digits = rest.left(dash);
  if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) return 0;
  bool ok = false;
  const long value = digits.toLong(&ok);
  return ok && value > 0 ? static_cast<pid_t>(value) : 0;
}

bool ProcessIsGone(pid_t process) {
  if (process == getpid()) return false;
  return kill(process, 0) != 0 && errno == ESRCH;
}

bool WriteAll(int fd, const char* data, qint64 size, int* error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min(size, kMaxWriteChunk)));
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    if (n == 0) {
      *error = EIO;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// Writes into a file that cannot be replaced (a device): opened as it is.
bool WriteInPlace(const QByteArray& name, const QByteArray& bytes, int* error) {
  const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  bool ok = WriteAll(fd, bytes.constData(), bytes.size(), error);
  if (::close(fd) != 0 && ok && errno != EINTR) {
    *error = errno;
    ok = false;
  }
  return ok;
}

// Writes into a new temporary file beside the target, flushes it to the disk
// and renames it over the target. The temporary file never stays behind.
bool WriteAndReplace(const QString& realPath, const QByteArray& bytes, int* error) {
  const QFileInfo target(realPath);
  const QString prefix = target.absolutePath() + u'/' + TempPrefix(target.fileName()) +
                         QString::number(getpid()) + u'-';
  // A file replaced keeps its permissions; a new one gets the usual ones.
  struct stat old;
  const QByteArray targetName = QFile::encodeName(realPath);
  const bool replacing = ::stat(targetName.constData(), &old) == 0;
  const mode_t mode = replacing ? (old.st_mode & 0777) : 0666;

  QByteArray tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tempName = QFile::encodeName(prefix + RandomPart() + QStringLiteral(".tmp"));
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = errno;
    return false;
  }
  // The creation mask may have narrowed the old permissions; not being able
  // to put them back is no reason to fail the save.
  if (replacing) (void)::fchmod(fd, mode);
  bool ok = WriteAll(fd, bytes.constData(), bytes.size(), error);
  // The data is on the disk before the name points at it, so that a crash
  // leaves the old or the complete new file. File systems that cannot sync
  // say so with EINVAL.
  if (ok && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    *error = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok && errno != EINTR) {
    *error = errno;
    ok = false;
  }
  if (ok && ::rename(tempName.constData(), targetName.constData()) != 0) {
    *error = errno;
    ok = false;
  }
  if (!ok) ::unlink(tempName.constData());
  return ok;
}

}  // namespace

FileErrorCause CauseOfWriteError(int error) {
  switch (error) {
    case 0: return FileErrorCause::kNone;
    case ENOSPC:
    case EDQUOT: return FileErrorCause::kDiskFull;
    case EROFS: return FileErrorCause::kReadOnlyFileSystem;
    case EACCES:
    case EPERM: return FileErrorCause::kNoPermission;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP:
    case EINVAL: return FileErrorCause::kBadPath;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return FileErrorCause::kInUse;
    default: return FileErrorCause::kWriteFailed;
  }
}

bool IsOnReadOnlyFileSystem(const QString& path) {
  struct statvfs info;
  return !path.isEmpty() && FileSystemOf(path, &info) && (info.f_flag & ST_RDONLY) != 0;
}

FileErrorCause CauseOfUnwritablePlace(const QString& path) {
  if (path.isEmpty()) return FileErrorCause::kBadPath;
  if (IsOnReadOnlyFileSystem(path)) return FileErrorCause::kReadOnlyFileSystem;
  const QFileInfo target(QFileInfo(path).absoluteFilePath());
  const QByteArray folderName = QFile::encodeName(target.absolutePath());
  struct stat folder;
  if (target.fileName().isEmpty() || ::stat(folderName.constData(), &folder) != 0 ||
      !S_ISDIR(folder.st_mode))
    return FileErrorCause::kBadPath;
  // No write permission at all: read-only, for the super-user too.
  if ((folder.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FileErrorCause::kReadOnly;
  if (::access(folderName.constData(), W_OK) != 0 && errno == EACCES)
    return FileErrorCause::kNoPermission;
  if (target.isDir()) return FileErrorCause::kBadPath;
  if (target.exists()) return CauseOfLockedFile(target);
  return FileErrorCause::kNone;
}

FileErrorCause CauseOfFailedWrite(const QString& path, int error) {
  const FileErrorCause said = CauseOfWriteError(error);
  if (said == FileErrorCause::kDiskFull || said == FileErrorCause::kInUse) return said;
  // What the place tells is surer than the error: a read-only mount answers
  // "permission denied" to an access check too.
  const FileErrorCause place = CauseOfUnwritablePlace(path);
  if (place != FileErrorCause::kNone) return place;
  if (said != FileErrorCause::kNone && said != FileErrorCause::kWriteFailed) return said;
  // A failure the error does not explain, on a device with no room left.
  struct statvfs system;
  if (FileSystemOf(path, &system) && system.f_blocks != 0 && system.f_bavail == 0)
    return FileErrorCause::kDiskFull;
  return FileErrorCause::kWriteFailed;
}

int WriteErrorMessageId(FileErrorCause cause) {
  switch (cause) {
    case FileErrorCause::kNone: return 0;
    case FileErrorCause::kReadOnly: return kIdErrorWritingReadOnly;
    case FileErrorCause::kBadPath: return kIdErrorWritingBadPath;
    case FileErrorCause::kInUse: return kIdErrorWritingInUse;
    case FileErrorCause::kDiskFull: return kIdErrorWritingDiskFull;
    case FileErrorCause::kNoPermission: return kIdErrorWritingNoPermission;
    case FileErrorCause::kReadOnlyFileSystem: return kIdErrorWritingReadOnlyFileSystem;
    case FileErrorCause::kNotFound:
    case FileErrorCause::kTooLarge:
    case FileErrorCause::kReadFailed:
    case FileErrorCause::kWriteFailed: return kIdErrorWritingFailed;
  }
  return kIdErrorWritingFailed;
}

QString FileErrorMessage(FileErrorCause cause, const QString& path) {
  int id = 0;
  switch (cause) {
    case FileErrorCause::kNone: return {};
    case FileErrorCause::kNotFound:
    case FileErrorCause::kTooLarge:
    case FileErrorCause::kReadFailed: id = kIdErrorOpening; break;
    default: id = WriteErrorMessageId(cause); break;
  }
  QString format = LoadString(id);
  if (format.isEmpty()) return path;
  return FormatWithArg(format, path);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         FileErrorCause* cause) {
  if (path.isEmpty()) return Fail(FileErrorCause::kBadPath, path, error, cause);
  const QFileInfo given(path);
  if (given.fileName().isEmpty() || given.fileName().toUtf8().size() > kMaxNameBytes)
    return Fail(FileErrorCause::kBadPath, path, error, cause);
  // A link is followed: the file it names is replaced, the link stays.
  QString real = given.absoluteFilePath();
  if (given.isSymLink()) {
    real = given.exists() ? given.canonicalFilePath() : given.symLinkTarget();
  }
  const QFileInfo target(real);
  if (target.fileName().isEmpty() || target.fileName().toUtf8().size() > kMaxNameBytes)
    return Fail(FileErrorCause::kBadPath, path, error, cause);

  struct stat info;
  const QByteArray name = QFile::encodeName(real);
  if (::stat(name.constData(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Fail(FileErrorCause::kBadPath, path, error, cause);
    const FileErrorCause locked = CauseOfLockedFile(target);
    if (locked != FileErrorCause::kNone) return Fail(locked, path, error, cause);
    if (S_ISCHR(info.st_mode)) {
      int failure = 0;
      if (!WriteInPlace(name, bytes, &failure))
        return Fail(CauseOfWriteError(failure), path, error, cause);
      return Succeed(error, cause);
    }
    // Pipes, sockets and block devices are no place for a file, and renaming
    // over them would replace the node itself.
    if (!S_ISREG(info.st_mode)) return Fail(FileErrorCause::kBadPath, path, error, cause);
  }

  struct stat folder;
  const QByteArray folderName = QFile::encodeName(target.absolutePath());
  if (::stat(folderName.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
    return Fail(FileErrorCause::kBadPath, path, error, cause);
  // A folder without any write permission is read-only, for the super-user
  // too, as a file is.
  if ((folder.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Fail(FileErrorCause::kReadOnly, path, error, cause);

  RemoveLeftoverTempFiles(real);
  int failure = 0;
  if (!WriteAndReplace(real, bytes, &failure))
    return Fail(CauseOfFailedWrite(real, failure), path, error, cause);
  return Succeed(error, cause);
}

int RemoveLeftoverTempFiles(const QString& path) {
  if (path.isEmpty()) return 0;
  const QFileInfo target(path);
  if (target.fileName().isEmpty()) return 0;
  const QString prefix = TempPrefix(target.fileName());
  const QDir folder(target.absolutePath());
  int removed = 0;
  const QStringList names =
      folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : names) {
    if (!entry.startsWith(prefix)) continue;
    const pid_t process = ProcessOfTempName(QStringView(entry).mid(prefix.size()));
    if (process == 0 || !ProcessIsGone(process)) continue;
    if (QFile::remove(folder.filePath(entry))) ++removed;
  }
  return removed;
}

bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error,
                   FileErrorCause* cause) {
  out->clear();
  maxBytes = std::clamp<qint64>(maxBytes, 0, kMaxReadBytes);
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return Fail(FileErrorCause::kNotFound, path, error, cause);
  if (info.isDir()) return Fail(FileErrorCause::kReadFailed, path, error, cause);
  QFile file(path);
  // Unbuffered: the bytes go from the system straight into their block.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return Fail(FileErrorCause::kReadFailed, path, error, cause);
  // The size is checked first for ordinary files; the read itself is bounded
  // too, for files whose size is not known beforehand.
  const qint64 known = file.size();
  if (known > maxBytes) return Fail(FileErrorCause::kTooLarge, path, error, cause);
  // An ordinary file is read in one piece into a block of its size, with
  // room for the look past its end that finds it ended: no block grows and
  // no byte is copied. What the size did not tell (a device, a pipe, a
  // file that grew since) follows a chunk at a time; a file that shrank
  // since ends where its bytes end.
  constexpr qint64 kChunk = 1 << 16;
  QByteArray bytes;
  bytes.reserve(known + kChunk);
  qint64 filled = 0;
  for (;;) {
    const qint64 room = maxBytes + 1 - filled;
    if (room <= 0) return Fail(FileErrorCause::kTooLarge, path, error, cause);
    const qint64 wanted = std::min(room, filled < known ? known - filled : kChunk);
    bytes.resize(filled + wanted);
    const qint64 n = file.read(bytes.data() + filled, wanted);
    if (n < 0 || (n == 0 && file.error() != QFileDevice::NoError))
      return Fail(FileErrorCause::kReadFailed, path, error, cause);
    if (n == 0) break;
    filled += n;
  }
  bytes.truncate(filled);
  if (bytes.size() > maxBytes) return Fail(FileErrorCause::kTooLarge, path, error, cause);
  *out = std::move(bytes);
  return Succeed(error, cause);
}

}  // namespace platform
