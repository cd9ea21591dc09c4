#pragma once
// What the panels of the plan annotations share: their title, group and
// options group records.

#include <QString>

#include "core/proprecord.h"

namespace planprops {

// The panel's title, added to a list that is still empty (the panel of a
// selection has its own).
void AddTitle(PropRecordList& list, int id, const QString& title);
// A group heading, open or closed, of the class (its name).
PropRecord Group(int id, const QString& caption, bool open, const QString& className);
// The open "Options" group of the class.
PropRecord OptionsGroup(int id, const QString& className);

}  // namespace planprops
