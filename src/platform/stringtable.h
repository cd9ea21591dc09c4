#pragma once
// The program's string table: texts by number. The texts come from our own
// source file data/strings.txt, compiled into the programs.
//
// Source format: one entry a line, the number, a tab, the text. In the text
// "\n", "\t" and "\\" stand for a line break, a tab and a backslash. Blank
// lines and lines starting with '#' are ignored.

#include <QString>

namespace platform {

// The text of a string id; empty when the table has none.
QString LoadString(int id);
bool HasString(int id);

// Adds (or replaces) entries from text in the source format. Returns the
// number of entries read. Used at start-up and by tests.
int AddStrings(const QString& source);

}  // namespace platform
