#include "platform/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace platform {
namespace {

// String-table ids of the failure messages (each takes the file name).
constexpr int kIdErrorWritingInUse = 6208;
constexpr int kIdErrorWritingBadPath = 7032;
constexpr int kIdErrorWritingReadOnly = 7033;
constexpr int kIdErrorOpening = 6138;

// The longest file name (one path component) the file systems take, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

// No whole-file read goes beyond this, whatever the caller's limit.
constexpr qint64 kMaxReadBytes = qint64(1) << 40;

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

// A file counts as read-only when we may not write it or when it carries no
// write permission at all (the latter also holds for the super-user, who
// could otherwise overwrite anything, so a read-only file stays read-only).
bool IsReadOnlyFile(const QFileInfo& info) {
  constexpr QFile::Permissions kAnyWrite =
      QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  return !info.isWritable() || !(info.permissions() & kAnyWrite);
}

}  // namespace

QString FileErrorMessage(FileErrorCause cause, const QString& path) {
  int id = 0;
  switch (cause) {
    case FileErrorCause::kNone: return {};
    case FileErrorCause::kReadOnly: id = kIdErrorWritingReadOnly; break;
    case FileErrorCause::kBadPath: id = kIdErrorWritingBadPath; break;
    case FileErrorCause::kInUse: id = kIdErrorWritingInUse; break;
    case FileErrorCause::kNotFound:
    case FileErrorCause::kTooLarge:
    case FileErrorCause::kReadFailed: id = kIdErrorOpening; break;
  }
  QString format = LoadString(id);
  if (format.isEmpty()) return path;
  return FormatWithArg(format, path);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         FileErrorCause* cause) {
  if (path.isEmpty()) return Fail(FileErrorCause::kBadPath, path, error, cause);
  const QFileInfo target(path);
  if (target.fileName().isEmpty() || target.fileName().toUtf8().size() > kMaxNameBytes)
    return Fail(FileErrorCause::kBadPath, path, error, cause);
  if (target.exists()) {
    if (target.isDir()) return Fail(FileErrorCause::kBadPath, path, error, cause);
    if (IsReadOnlyFile(target)) return Fail(FileErrorCause::kReadOnly, path, error, cause);
  }
  const QFileInfo folder(target.absolutePath());
  if (!folder.exists() || !folder.isDir())
    return Fail(FileErrorCause::kBadPath, path, error, cause);

  QSaveFile file(path);
  file.setDirectWriteFallback(false);  // never fall back to overwriting in place
  if (!file.open(QIODevice::WriteOnly)) {
    // The temporary file is made in the target's folder.
    return Fail(folder.isWritable() ? FileErrorCause::kInUse : FileErrorCause::kReadOnly, path,
                error, cause);
  }
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return Fail(FileErrorCause::kInUse, path, error, cause);
  }
  if (!file.commit()) return Fail(FileErrorCause::kInUse, path, error, cause);
  return Succeed(error, cause);
}

bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error,
                   FileErrorCause* cause) {
  out->clear();
  maxBytes = std::clamp<qint64>(maxBytes, 0, kMaxReadBytes);
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return Fail(FileErrorCause::kNotFound, path, error, cause);
  if (info.isDir()) return Fail(FileErrorCause::kReadFailed, path, error, cause);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Fail(FileErrorCause::kReadFailed, path, error, cause);
  // The size is checked first for ordinary files; the read itself is bounded
  // too, for files whose size is not known beforehand.
  if (file.size() > maxBytes) return Fail(FileErrorCause::kTooLarge, path, error, cause);
  QByteArray bytes;
  constexpr qint64 kChunk = 1 << 20;
  for (;;) {
    const qint64 room = maxBytes + 1 - bytes.size();
    if (room <= 0) return Fail(FileErrorCause::kTooLarge, path, error, cause);
    QByteArray chunk = file.read(std::min(room, kChunk));
    if (chunk.isEmpty()) {
      if (file.error() != QFileDevice::NoError)
        return Fail(FileErrorCause::kReadFailed, path, error, cause);
      break;
    }
    bytes.append(chunk);
  }
  if (bytes.size() > maxBytes) return Fail(FileErrorCause::kTooLarge, path, error, cause);
  *out = std::move(bytes);
  return Succeed(error, cause);
}

}  // namespace platform
