#pragma once
// A text given as a template argument. A property table's row of a record
// the class makes (PropRow::Record) takes a function without state: a
// maker shared by several rows takes its label this way.

#include <QString>
#include <algorithm>
#include <cstddef>

template <size_t N>
struct RecordText {
  constexpr RecordText(const char (&text)[N]) { std::copy_n(text, N, value); }
  // The empty text gives the null string.
  QString Get() const { return N > 1 ? QString::fromLatin1(value) : QString(); }
  char value[N];
};
