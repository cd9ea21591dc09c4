#pragma once
// Whole-file reading and writing.
//
// Every save goes through WriteFileAtomically: the bytes are written to a
// temporary file beside the target, which is then renamed over the old file.
// A failed save leaves the old file as it was and is reported as a failure
// whose message names the cause (read-only, bad path, anything else).

#include <QByteArray>
#include <QString>

namespace platform {

enum class FileErrorCause {
  kNone,
  kReadOnly,  // the file (or its folder) may not be written
  kBadPath,   // empty name, missing folder, a folder where a file should be
  kInUse,     // any other failure: open, write, disk full, rename
  kNotFound,  // reading: no such file
  kTooLarge,  // reading: larger than the caller's limit
  kReadFailed,
};

// Writes the bytes to the file through a temporary file and a rename.
// Returns false on failure; *error (when given) receives the message to
// show (from the string table, naming the file) and *cause the reason.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileErrorCause* cause = nullptr);

// Reads a whole file, refusing files larger than maxBytes (also when the
// size is not known beforehand, as for pipes). Returns false on failure
// with *error and *cause as above.
bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* error = nullptr,
                   FileErrorCause* cause = nullptr);

// The message shown for a failure, naming the file.
QString FileErrorMessage(FileErrorCause cause, const QString& path);

}  // namespace platform
