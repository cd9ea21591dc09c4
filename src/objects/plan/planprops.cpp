/*
 * Builds the title and group records for annotation panels; OptionsGroup is Group with a caption
 * from the string table, always open.
 */
#include "objects/plan/planprops.h"

#include "platform/stringtable.h"

namespace planprops {

namespace {
constexpr int kOptionsId = 6229;  // "Options"
}  // namespace

void AddTitle(PropRecordList& list, int id, const QString& title) {
  if (list.IsEmpty()) list.Add(PropRecord(id, title, kUITitle, QString(), QString()));
}

// The open state travels as text in the record, 1 or 0.
PropRecord Group(int id, const QString& caption, bool open, const QString& className) {
  return PropRecord(id, caption, kUIGroup, open ? QStringLiteral("1") : QStringLiteral("0"),
                    className);
}

PropRecord OptionsGroup(int id, const QString& className) {
  return Group(id, platform::LoadString(kOptionsId), true, className);
}

}  // namespace planprops
