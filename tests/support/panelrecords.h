#pragma once
// Records for the panel tests: a title, an options group and single rows of
// the kinds whose rules the panels apply (check boxes standing in for rows
// whose kind does not matter, list boxes, toggles and buttons).

#include <QString>
#include <cstdint>

#include "core/proprecord.h"

inline PropRecord Title() {
  return PropRecord(2, QStringLiteral("Probe"), kUITitle, QString(), QString());
}
inline PropRecord Group() {
  return PropRecord(3, QStringLiteral("Options"), kUIGroup, QStringLiteral("1"), QString());
}
inline PropRecord Check(int32_t id, const char* value) {
  return PropRecord(id, QString::fromUtf8(value), kUICheckbox, QStringLiteral("Box"), QString());
}
// A list box: the label, then its items, comma-separated.
inline PropRecord List(int32_t id, const char* value, const char* labelAndItems) {
  return PropRecord(id, QString::fromUtf8(value), kUIListBox, QString::fromUtf8(labelAndItems),
                    QString());
}
inline PropRecord ToggleRow(int32_t id) {
  return PropRecord(id, QStringLiteral("Edit"), kUIToggle, QString(), QString());
}
inline PropRecord ButtonRow(int32_t id) {
  return PropRecord(id, QStringLiteral("Go..."), kUIButton, QString(), QString());
}
