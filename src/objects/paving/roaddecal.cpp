/*
 * Builds the property lists and the materials-list line of a picture decal on top of the overlay
 * it derives from. Both lists, one for a placed decal and one of class defaults, start as the
 * overlay's records and pass through one replacement step, which swaps in the decal's picker and
 * size records and keeps the rest in order. The placed decal supplies its current texture and
 * sizes; the class list uses the constants, and InitAt hands that list to the overlay.
 */
#include "objects/paving/roaddecal.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "core/propidnumbering.h"
#include "objects/paving/pavingprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/units.h"
#include "util/edition.h"

namespace {

constexpr int kEditFormatId = 6445;        // "Edit %s"
constexpr int kAddFormatId = 6438;         // "Add %s"
constexpr int kNameId = 8302;              // "Road Decal"
constexpr int kPickerFlagsId = 8102;       // "Road Decals"
constexpr int kWidthId = 6425;             // "Width"
constexpr int kLengthId = 6310;            // "Length"
constexpr int kMaterialsCategoryId = 7238; // "Road"
constexpr int kMaterialsItemId = 8202;     // "Road Decal"

QString Title(int formatId) {
  return platform::FormatWithArg(platform::LoadString(formatId), platform::LoadString(kNameId));
}

// The panel takes values down to 3 although the slider starts at 6; the slider stops at 600
// whatever the overlay's maximum is.
PropRecord DecalSizeRecord(int id, int labelId, float value) {
  return PropRecord::InitFloat(id, static_cast<int>(ValueKind::Length), value, 0,
                               RoadDecal::kMinPanelSize, Overlay::kMaxSize,
                               platform::LoadString(labelId), RoadDecal::kSliderMin,
                               RoadDecal::kSliderMax, 1, 0);
}

// The overlay's records with the decal's picker and sizes in their places.
void ReplaceDecalRecords(const PropRecordList& from, PropRecordList& into, const PropRecord& picker,
                         float width, float length) {
  const int planPicture =
      PropIdNumbering::BlockRecordId(Overlay::kPropMaterial, PropIdNumbering::kPlanMaterial);
  for (const PropRecord& record : from.Records()) {
    if (record.id == planPicture) {
      // The photo edition's plan appearance is chosen from the decals too.
      PropRecord plan = picker;
      // The copy of the picker keeps the overlay record's own id and value, so an edit still goes
      // to the plan picture and the record shows the picture set there.
      plan.id = planPicture;
      plan.value = record.value;
      plan.param = 1;
      into.Add(plan);
      continue;
    }
    switch (record.id) {
      case Overlay::kPropMaterial: into.Add(picker); break;
      case Overlay::kPropWidth:
        into.Add(DecalSizeRecord(Overlay::kPropWidth, kWidthId, width));
        break;
      case Overlay::kPropLength:
        into.Add(DecalSizeRecord(Overlay::kPropLength, kLengthId, length));
        break;
      default: into.Add(record); break;
    }
  }
}

}  // namespace

RoadDecal::RoadDecal(int id, uint32_t serial) : Overlay(id, serial, kClassId) {}

RoadDecal::~RoadDecal() = default;

void RoadDecal::InitAt(const Point3& position) { Overlay::InitAt(position, &ClassPropList()); }

void RoadDecal::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropDecalTitle, Title(kEditFormatId));
  // The overlay works on a copy that already holds the title. Clearing the caller's list before
  // the refill keeps the title, and whatever else it held, from appearing twice.
  PropRecordList overlay = list;
  Overlay::GetProps(overlay);
  list.Clear();
  ReplaceDecalRecords(overlay, list,
                      PickerRecord(TextureName(), kPictureFolder, kPickerFlagsId, kClassId),
                      GetWidth(), GetLength());
}

void RoadDecal::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(platform::LoadString(kMaterialsCategoryId),
                                               platform::LoadString(kMaterialsItemId),
                                               TextureName(), 1.0f, 0);
}

PropRecordList& RoadDecal::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  // Filled on the first call in each edition and shared from then on, so a change made through the
  // returned reference lasts.
  if (list.IsEmpty()) {
    paving::AddTitle(list, kPropDecalTitle, Title(kAddFormatId));
    PropRecordList overlay;
    for (const PropRecord& record : Overlay::ClassPropList().Records()) {
      // The decal's own title is already in the list; letting the overlay's through would give
      // two.
      if (record.id != kPropOverlayTitle) overlay.Add(record);
    }
    ReplaceDecalRecords(overlay, list,
                        PickerRecord(QString::fromLatin1(kDefaultPicture), kPictureFolder,
                                     kPickerFlagsId, kClassId),
                        kDefaultSize, kDefaultSize);
  }
  return list;
}

ControlCreator* GetCreatorRoadDecal() {
  static CreatorRoadDecal creator;
  return &creator;
}
