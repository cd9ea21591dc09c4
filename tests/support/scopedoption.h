#pragma once
// Sets a record of a default-property list for the length of a test and
// puts the old value back after it.

#include <QString>

#include "core/proprecord.h"

class ScopedOption {
 public:
  ScopedOption(PropRecordList& list, int id, const QString& value)
      : list_(list), id_(id), old_(list.GetString(id, QString())) {
    list_.SetValue(id_, value);
  }
  ~ScopedOption() { list_.SetValue(id_, old_); }
  ScopedOption(const ScopedOption&) = delete;
  ScopedOption& operator=(const ScopedOption&) = delete;

 private:
  PropRecordList& list_;
  int id_;
  QString old_;
};
