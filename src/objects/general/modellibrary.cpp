/*
 * Builds the property lists of library-placed accessories by rewriting the records that Accessory
 * itself produces. Both list builders start from a title, append the accessory's records and
 * finish with ApplyModelLibrary, which has to run last because it changes only what is already in
 * the list. The panel list shows the object's current model, the default list the library's
 * default one.
 */
#include "objects/general/modellibrary.h"

#include <vector>

#include "core/proprecord.h"
#include "platform/stringtable.h"

namespace {

constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"
constexpr int kModelLabelId = 6329;  // "Model"

QString Title(int formatId, const QString& word) {
  QString text = platform::LoadString(formatId);
  text.replace(QStringLiteral("%s"), word);
  return text;
}

bool IsSizeRecord(int id) {
  return id == Accessory::kPropWidth || id == Accessory::kPropDepth ||
         id == Accessory::kPropHeight;
}

PropRecord ResizedRecord(const PropRecord& record, const ModelLibrary& library) {
  if (record.type != kUIFloat) return record;
  const PropFloatOptions options = record.ParseFloatOptions();
  // The 0.0f is only a filler, because the value text is overwritten below. The permitted minimum
  // and maximum stay as they were; just the slider's upper end and the decimals come from the
  // library.
  PropRecord resized = PropRecord::InitFloat(
      record.id, options.kind, 0.0f, library.sizeDecimals, options.minimum, options.maximum,
      options.label, options.sliderMinimum, library.sliderMax, options.showNumberBox ? 1 : 0,
      options.hidden ? 1 : 0);
  // The value text stays as the accessory wrote it (sentinels included).
  resized.value = record.value;
  return resized;
}

}  // namespace

void ApplyModelLibrary(PropRecordList& list, const ModelLibrary& library, const QString& model,
                       int pickerParam) {
  // A copy, since the list is emptied and refilled while these records are read.
  const std::vector<PropRecord> records = list.Records();
  list.Clear();
  for (const PropRecord& record : records) {
    if (record.id == Accessory::kPropAlign) continue;
    if (record.id == Accessory::kPropModel) {
      list.Add(PropRecord::InitPicker(Accessory::kPropModel, model, kUIModel,
                                      platform::LoadString(kModelLabelId),
                                      QString::fromLatin1(library.folder), library.category,
                                      library.classId, pickerParam));
    } else if (IsSizeRecord(record.id)) {
      list.Add(ResizedRecord(record, library));
    } else {
      list.Add(record);
    }
  }
}

void GetModelLibraryProps(Accessory& accessory, PropRecordList& list,
                          const ModelLibrary& library) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kModelLibraryTitleId, Title(kEditFormatId, library.titleWord), kUITitle,
                        QString(), QString()));
  }
  // The qualified call bypasses virtual dispatch, so a GetProps override that leads here does not
  // call itself again.
  accessory.Accessory::GetProps(list);
  ApplyModelLibrary(list, library, accessory.GetModelName(), library.pickerParam);
}

void BuildModelLibraryDefaults(PropRecordList& list, const ModelLibrary& library) {
  list.Clear();
  list.Add(PropRecord(kModelLibraryTitleId, Title(kAddFormatId, library.titleWord), kUITitle,
                      QString(), QString()));
  const std::vector<PropRecord>& base = Accessory::ClassPropList().Records();
  // The accessory's own title is skipped when it comes first, as the list already has one.
  const size_t first = !base.empty() && base.front().id == Accessory::kPropTitle ? 1 : 0;
  for (size_t i = first; i < base.size(); ++i) list.Add(base[i]);
  ApplyModelLibrary(list, library, QString::fromLatin1(library.defaultModel), 0);
}
