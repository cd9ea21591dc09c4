#pragma once
// Makers of the records a property table's rows of class T make themselves
// (PropRow::Record), shared by several rows and classes. A row's maker is a
// function without state: what a shared maker needs of its own (an id, a
// label) are template arguments.

#include <QString>
#include <algorithm>
#include <cstddef>

#include "core/proprecord.h"

// A text given as a template argument.
template <size_t N>
struct RecordText {
  constexpr RecordText(const char (&text)[N]) { std::copy_n(text, N, value); }
  // The empty text gives the null string.
  QString Get() const { return N > 1 ? QString::fromLatin1(value) : QString(); }
  char value[N];
};

// Which panels show a record: the object's and the defaults' alike, the
// object's only, or the defaults' only.
enum class RecordShown { kBoth, kObject, kDefaults };

// A record of fixed texts (value, type, label, no extra).
template <class T, int kId, int kType, RecordText kValue, RecordText kLabel = "",
          RecordShown kShown = RecordShown::kBoth>
PropRecord FixedRecord(const T* object) {
  if ((object && kShown == RecordShown::kDefaults) || (!object && kShown == RecordShown::kObject))
    return PropRecord();
  return PropRecord(kId, kValue.Get(), kType, kLabel.Get(), QString());
}
