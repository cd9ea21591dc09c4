#pragma once
// The model library of a kind placed as an accessory from a folder of its
// own (landscape, street and pool lights, road accessories, fountains): its
// title record, its model picker, and the panel and default lists made of
// the base kind's records with that picker on the model row.

#include <QString>
#include <cstddef>
#include <vector>

#include "core/proprecord.h"
#include "objects/general/accessory.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace modellibrary {

// (Not the general library's ModelLibrary of columns, parts and pool
// accessories: these kinds keep their base kind's records and alignment.)
struct Library {
  int titleId;           // id of the title record
  int nameStringId;      // the kind's name in the string table
  const char* folder;
  int categoryStringId;  // the library's category in the string table
  int classId;
};

inline constexpr int kEditFormatId = 6445;  // "Edit %s"
inline constexpr int kAddFormatId = 6438;   // "Add %s"
inline constexpr int kModelLabelId = 6329;  // "Model"
// The picker's options value that offers "Edit Materials..." in the panel;
// the default list's picker offers no options.
inline constexpr int kPanelPickerParam = 16;
inline constexpr int kDefaultsPickerParam = 0;

// The title record: "Edit %s" or "Add %s" (by its format) with the kind's
// name.
inline PropRecord TitleRecord(const Library& library, int formatId) {
  return PropRecord(library.titleId, FormatStringResource(formatId, library.nameStringId),
                    kUITitle, QString(), QString());
}

inline PropRecord Picker(const Library& library, const QString& value, int param) {
  return PropRecord::InitPicker(Accessory::kPropModel, value, kUIModel,
                                platform::LoadString(kModelLabelId),
                                QString::fromLatin1(library.folder),
                                platform::LoadString(library.categoryStringId), library.classId,
                                param);
}

// Copies the records from `first` on into the list, the model record
// replaced by the picker.
inline void AppendWithPicker(PropRecordList& list, const std::vector<PropRecord>& records,
                             size_t first, const PropRecord& picker) {
  for (size_t i = first; i < records.size(); ++i) {
    list.Add(records[i].id == Accessory::kPropModel ? picker : records[i]);
  }
}

// The panel: the "Edit %s" title when the list is empty, then what
// `addRows` adds to the list's records (the list is not empty: the base
// kind's rows come without their own title), the model row swapped for the
// library's picker on `model`.
template <class AddRows>
void PanelRecords(PropRecordList& list, const Library& library, const QString& model,
                  AddRows&& addRows) {
  if (list.IsEmpty()) list.Add(TitleRecord(library, kEditFormatId));
  PropRecordList rows;
  for (const PropRecord& record : list.Records()) rows.Add(record);
  addRows(rows);
  list.Clear();
  AppendWithPicker(list, rows.Records(), 0, Picker(library, model, kPanelPickerParam));
}

// The default list: the "Add %s" title, then the base kind's defaults after
// their title (the record `baseTitleId`), the library's picker on the
// default model.
inline void DefaultRecords(PropRecordList& list, const Library& library,
                           const PropRecordList& base, int baseTitleId, const char* defaultModel) {
  list.Add(TitleRecord(library, kAddFormatId));
  const std::vector<PropRecord>& records = base.Records();
  const size_t first = !records.empty() && records.front().id == baseTitleId ? 1 : 0;
  AppendWithPicker(list, records, first,
                   Picker(library, QString::fromLatin1(defaultModel), kDefaultsPickerParam));
}

}  // namespace modellibrary
