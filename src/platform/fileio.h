#pragma once
// Whole-file reading and writing.
//
// Every save goes through WriteFileAtomically: the bytes are written to a
// temporary file beside the target, flushed to the disk, and renamed over
// the old file. A failed save leaves the old file as it was and is reported
// as a failure whose message names the real cause, taken from the error the
// system gave for the step that failed (disk full, read-only, no
// permission, bad path, in use).
//
// The temporary file is named after the target: "." + the file name +
// "~save-" + the writing process's id + "-" + six random characters +
// ".tmp". A save killed before its rename leaves such a file behind; the
// next save of the same file removes it, and so does RemoveLeftoverTempFiles
// (called when a design is opened), but only when the process that made it
// is gone.

#include <QByteArray>
#include <QString>

namespace platform {

enum class FileErrorCause {
  kNone,
  kReadOnly,  // the file or its folder carries no write permission
  kBadPath,   // empty name, missing folder, a folder where a file should be
  kInUse,     // the file is busy (locked, a running program, a mount point)
  kNotFound,  // reading: no such file
  kTooLarge,  // larger than the caller's limit (or the file system's)
  kReadFailed,
  kDiskFull,      // no space left on the device, or the user's quota is used up
  kNoPermission,  // the location may be written by others, not by this user
  kWriteFailed,   // any other failure of the device or the system
  kReadOnlyFileSystem,  // the file system is mounted read-only
};

// Writes the bytes to the file through a temporary file and a rename. A
// target that exists and is no regular file (a device, a pipe) is written
// in place: there is nothing to rename over. Returns false on failure;
// *error (when given) receives the message to show (from the string table,
// naming the file) and *cause the reason.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileErrorCause* cause = nullptr);

// Removes the temporary files that saves of this file left behind (see
// above) whose process no longer runs. Returns the number removed.
int RemoveLeftoverTempFiles(const QString& path);

// Reads a whole file, refusing files larger than maxBytes (also when the
// size is not known beforehand, as for pipes). Returns false on failure
// with *error and *cause as above.
bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error = nullptr,
                   FileErrorCause* cause = nullptr);

// The cause of a failed write from the system's error number (errno).
FileErrorCause CauseOfWriteError(int error);

// Why the file at path cannot be written, from the place alone, or kNone:
// a read-only mount, a missing folder (or a folder where the file should
// be), a folder or file without any write permission (read-only, for the
// super-user too), one this user may not write (no permission).
FileErrorCause CauseOfUnwritablePlace(const QString& path);

// The cause of a failed write of the file at path, from the error number
// the failing step gave (0 when the writer did not keep it) and from the
// place itself: a full disk or a busy file as the error says; else what the
// place tells (a read-only mount is named as such whatever the error said,
// as access checks answer "permission denied" there too); else the error's
// cause; and a failure nothing explains on a device without free space is a
// full disk.
FileErrorCause CauseOfFailedWrite(const QString& path, int error);

// True when the file system holding path (or its nearest existing folder)
// is mounted read-only.
bool IsOnReadOnlyFileSystem(const QString& path);

// The string-table id of the message of a failed write (each takes the
// file name), and of a failed read.
int WriteErrorMessageId(FileErrorCause cause);
// The message shown for a failure, naming the file: "Error opening" for the
// causes of reading (not found, too large, read failed), else the message of
// the failed write.
QString FileErrorMessage(FileErrorCause cause, const QString& path);

}  // namespace platform
