#include "objects/paving/curb.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "core/propidnumbering.h"
#include "objects/paving/pavingprops.h"
#include "platform/stringtable.h"
#include "util/edition.h"

namespace {

constexpr int kNameId = 8303;            // "Curb"
constexpr int kMaterialId = 6227;        // "Material"
constexpr int kJointTypeId = 7249;       // "Joint type"
constexpr int kJointItemsId = 8438;      // "None,Expansion"
constexpr int kCurbTypeId = 7251;        // "Curb type"
constexpr int kCurbItemsId = 8439;       // "Standard,Standard w/Gutter,Rounded"
constexpr int kWidthId = 6425;           // "Width"
constexpr int kRoadCategoryId = 7238;    // "Road"
constexpr int kMaterialsItemId = 8203;   // "Curb"
constexpr int kLengthValueKind = 1;

QString Text(int id) { return platform::LoadString(id); }

PropRecord ListBox(int id, int index, int labelId, int itemsId) {
  return PropRecord::InitIndex(id, index, kUIListBox,
                               Text(labelId) + QLatin1Char(',') + Text(itemsId), QString(), 0);
}

// The list index a record holds (0 when it holds none).
int IndexOf(const PropRecord& record) {
  bool ok = false;
  const int value = record.value.trimmed().toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

Curb::Curb(int id, uint32_t serial) : Sidewalk(id, serial) { curbType_ = kDefaultCurbType; }

void Curb::ToCurbRecords(const PropRecordList& sidewalk, PropRecordList& out) {
  // The curb width's value travels to the "Width" row.
  const PropRecord* curbWidth = sidewalk.Get(kPropCurbWidth);
  for (const PropRecord& record : sidewalk.Records()) {
    const int id = record.id;
    // The sidewalk material's block records of the photo edition go too.
    int blockStart = 0;
    int offset = 0;
    const bool walkBlock = PropIdNumbering::DecodeBlockRecordId(id, blockStart, offset) &&
                           blockStart == kPropWalkMaterial;
    if (id == kPropTitle || (id >= kPropWalkGroup && id <= kPropJointLineStyle) ||
        id == kPropCurbWidth || walkBlock)
      continue;
    if (id == kPropCurbGroup) {
      out.Add(paving::Group(kPropCurbGroup, Text(kMaterialId), false, record.extra));
    } else if (id == kPropJointType) {
      out.Add(ListBox(kPropJointType, IndexOf(record), kJointTypeId, kJointItemsId));
    } else if (id == kPropCurbType) {
      out.Add(ListBox(kPropCurbType, IndexOf(record), kCurbTypeId, kCurbItemsId));
    } else if (id == kPropWidth) {
      const float value = curbWidth ? paving::ParsedFloat(curbWidth->value, kDefaultCurbWidth)
                                    : kDefaultCurbWidth;
      out.Add(paving::LengthRecord(kPropCurbWidth, value, 1, 2.0f, 36.0f, Text(kWidthId), 2.0f,
                                   36.0f));
    } else {
      out.Add(record);
    }
  }
}

void Curb::GetProps(PropRecordList& list) {
  paving::AddTitle(list, kPropCurbTitle, false, Text(kNameId));
  // The sidewalk's records without its title (the list is not empty).
  PropRecordList own;
  own.Add(PropRecord(kPropCurbTitle, QString(), kUITitle, QString(), QString()));
  AddSidewalkProps(own);
  PropRecordList shown;
  ToCurbRecords(own, shown);
  for (const PropRecord& record : shown.Records())
    if (record.id != kPropCurbTitle) list.Add(record);
}

void Curb::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(Text(kRoadCategoryId), Text(kMaterialsItemId),
                                               GetCurbMaterial().GetMainMaterial().GetTextureName(),
                                               OutlineLength(), kLengthValueKind);
}

void Curb::InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                          bool closed) {
  Sidewalk::InitFromPoints(points, kinds, closed, ClassPropList());
}

PropRecordList& Curb::ClassPropList() {
  // One list for each edition: the photo edition numbers its blocks its own way.
  static PropRecordList lists[2];
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (!list.IsEmpty()) return list;
  paving::AddTitle(list, kPropTitle, true, Text(kNameId));
  PropRecordList sidewalk = Sidewalk::ClassPropList();
  // A new curb is a standard one: list index 0.
  sidewalk.SetValue(kPropCurbType, QStringLiteral("0"));
  // The photo edition's curb list offers only "None,Expansion": a new curb
  // gets an expansion joint there, not the sidewalk's third kind.
  if (IsPhotoEdition()) sidewalk.SetValue(kPropJointType, QStringLiteral("1"));
  ToCurbRecords(sidewalk, list);
  // Its groups are a curb's.
  for (int id : {kPropCurbGroup, kPropOptionsGroup}) {
    if (const PropRecord* group = list.Get(id)) {
      PropRecord own = *group;
      own.extra = QStringLiteral("Curb");
      list.Add(own);
    }
  }
  return list;
}

namespace {
CreatorCurb gCurbCreator;
}  // namespace

ControlCreator* GetCreatorCurb() { return &gCurbCreator; }
