/*
 * Builds two property lists for a photo text: one from a live object's values, one of defaults
 * shared by the whole class. Both end with the same height record, which differs only in the value
 * passed in.
 */
#include "objects/photo/phototext.h"

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "objects/photo/photoshaperecords.h"
#include "platform/stringtable.h"
#include "util/units.h"

using namespace photo_records;

namespace {

// The height as a plain number of photo units.
PropRecord HeightRecord(float value) {
  return PropRecord::InitFloat(CadText::kPropHeight, static_cast<int>(ValueKind::Number), value, 0,
                               PhotoText::kMinPhotoHeight, PhotoText::kMaxPhotoHeight,
                               platform::LoadString(kHeightId), PhotoText::kMinPhotoHeight,
                               PhotoText::kMaxPhotoHeight, 1, 0);
}

}  // namespace

PhotoText::PhotoText(int id, uint32_t serial) : CadText(id, serial) {}

PhotoText::~PhotoText() = default;

void PhotoText::GetProps(PropRecordList& list) {
  // A list that already holds records gets no title, only the records appended below.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Title(kEditFormatId, kTextNameId), kUITitle, QString(),
                        QString()));
  }
  AddOptionRecords(list);
  list.Add(HeightRecord(GetHeight()));
}

PropRecordList& PhotoText::ClassPropList() {
  static PropRecordList list;
  // Filled on the first call only; later calls return the same list by reference, so a caller's
  // changes to it persist.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, Title(kAddFormatId, kTextNameId), kUITitle, QString(),
                        QString()));
    const std::vector<PropRecord>& text = CadText::ClassPropList().Records();
    // Starts at 1 to leave out the plan list's first record, whose place the title added above
    // takes.
    for (size_t i = 1; i < text.size(); ++i) list.Add(text[i]);
    list.Add(HeightRecord(kDefaultPhotoHeight));
  }
  return list;
}

ControlCreator* GetCreatorPhotoText() {
  static CreatorPhotoText creator;
  return &creator;
}
