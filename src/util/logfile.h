#pragma once
// The program's diagnostic log: temp/log.txt in the custom-data folder
// (the photo edition's temp/log_photo.txt),
// UTF-16 little-endian with a byte-order mark, one "hh:mm:ss text" line per
// message, CR LF line ends. No levels, no rotation.

#include <QString>
#include <cstdio>

class LogFile {
 public:
  static LogFile& Instance();

  // (Re)opens the log: a new, empty log, or with append the existing one
  // (which gets a byte-order mark only when it is created). A log that
  // cannot be opened stays closed and every later line is dropped.
  void Open(bool append);

  // Appends one time-stamped line and, outside the walkthrough, flushes it.
  void WriteLine(const QString& text);

  void Close();

  bool IsOpen() const { return file_ != nullptr; }

  // The log's path: custom-data folder + "temp/log.txt" ("temp/log_photo.txt"
  // in the photo edition).
  static QString Path();

  ~LogFile();

 private:
  LogFile() = default;
  std::FILE* file_ = nullptr;
};
