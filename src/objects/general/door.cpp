/*
 * Adds a door's model library, three flips and choice of plan symbol to the wall object. One
 * property table describes the flips and serves reading, writing, panel records, defaults and
 * set-up, while the flag values themselves stay in the wall object. Ids the table does not take
 * are passed on to the wall object. The default list is built on top of the wall object's list,
 * which therefore has to be complete first.
 */
#include "objects/general/door.h"

#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace {

// String ids.
constexpr int kEditFormatId = 6445;
constexpr int kAddFormatId = 6438;
constexpr int kDoorNameId = 6443;
constexpr int kModelId = 6329;
constexpr int kDoorsCategoryId = 5310;
constexpr int kFlipModelId = 8585;
constexpr int kFlipSymbolHorizId = 6692;
constexpr int kFlipSymbolVertId = 6693;
constexpr int kBuildingCategoryId = 6064;
constexpr int kDoorItemId = 6078;

// The marker in model and symbol file names of garage doors.
constexpr QStringView kGarageMarker = u"Garage";

QString Text(int id) { return platform::LoadString(id); }

// The edit panel and the add tool both build their model row here, so folder, category and class
// agree; only the path and param differ.
PropRecord ModelPicker(const QString& path, int param) {
  return PropRecord::InitPicker(WallObject::kPropModel, path, kUIModel, Text(kModelId),
                                Door::ModelFolder(), Text(kDoorsCategoryId), kClassDoor, param);
}

// Case does not matter, and the marker may stand anywhere in the text.
bool HasGarageMarker(QStringView text) { return FindSubstringNoCase(text, kGarageMarker) >= 0; }

}  // namespace

Door::Door(int id, uint32_t serial) : WallObject(id, serial) {
  SetSizeLimits(kMinSize, kMaxDoorSize);
}

QString Door::DefaultModel() { return QStringLiteral("data\\building\\door\\door26.qvm"); }
QString Door::ModelFolder() { return QStringLiteral("data\\building\\door\\"); }
QString Door::DoorSymbol() { return QStringLiteral("data\\symbol\\other\\Door2.sym"); }
QString Door::GarageDoorSymbol() {
  return QStringLiteral("data\\symbol\\other\\Garage Door1.sym");
}

const PropTable<Door>& Door::Props() {
  using Row = PropRow<Door>;
  // Placed again with the new flags. In a wall the place comes from the
  // attachment, not from the matrix: a mirrored matrix's origin lies off
  // the attachment point, and searching the wall from there would move the
  // door along the wall.
  static constexpr auto kPlaceAgain = [](Door& door) {
    if (door.Host()) {
      door.FollowHost();
    } else {
      // Without a host there is no attachment to go by, so the present matrix is simply set again.
      door.SetMatrix(door.GetMatrix());
    }
  };
  // The wall object keeps and saves the three flags.
  static const PropTable<Door> table({
      Row::Flag(
          kPropFlipModel, nullptr, [](const Door& door) { return door.IsMirrored(); },
          [](Door& door, bool on) { door.SetMirrored(on); })
          .Panel(PropPanel::Check(kFlipModelId))
          .Changed(kPlaceAgain),
      Row::Flag(
          kPropFlipHoriz, nullptr, [](const Door& door) { return door.IsFlippedHorizontally(); },
          [](Door& door, bool on) { door.SetFlippedHorizontally(on); })
          .Panel(PropPanel::Check(kFlipSymbolHorizId))
          .Changed(kPlaceAgain),
      Row::Flag(
          kPropFlipVert, nullptr, [](const Door& door) { return door.IsFlippedVertically(); },
          [](Door& door, bool on) { door.SetFlippedVertically(on); })
          .Panel(PropPanel::Check(kFlipSymbolVertId))
          .Changed(kPlaceAgain),
  });
  return table;
}

void Door::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  // The table holds ids 12 to 14 only; the rest, the title's 11 included, go to the wall object.
  if (!Props().Set(*this, propertyId, text)) WallObject::SetProp(propertyId, text, blocks);
}

void Door::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) WallObject::GetProp(propertyId, out, blocks);
}

void Door::GetProps(PropRecordList& list) {
  // The title goes in ahead of the wall object's records, and only into an empty list, so a list
  // that already has rows gets no second heading.
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropDoorTitle, FormatStringResource(kEditFormatId, kDoorNameId),
                        kUITitle, QString(), QString()));
  }
  WallObject::GetProps(list);
  list.Add(ModelPicker(GetPath(), 8));
  // First and last id of a range; the same id twice adds just that one row.
  Props().AddRecords(*this, list, kPropFlipModel, kPropFlipModel);
  // The symbol's flips with a plan symbol only.
  if (GetPlanSymbol()) Props().AddRecords(*this, list, kPropFlipHoriz, kPropFlipVert);
  AddBumpRecord(list);
}

void Door::AddToMaterialsList() {
  Scene* scene = GetScene();
  // A door outside a scene has no materials list to add to.
  if (!scene) return;
  QString name;
  GetAssetName(name);
  scene->Materials().AddToMaterialsList(kBuildingCategoryId, kDoorItemId, name, 1.0f, 0, 0);
}

void Door::InitAt(const Point3& position, const PropRecordList& defaults) {
  // Reset comes first so that a flip missing from the defaults ends up off. Both steps precede the
  // wall object's set-up, which then finds the flips already in place.
  Props().Reset(*this);
  Props().ApplyDefaults(*this, defaults);
  WallObject::InitAt(position, defaults);
}

QString Door::GetDefaultSymbol(const QString& current) const {
  // Without a loaded model the path is passed as empty, which lets a symbol already chosen stand.
  return ChoosePlanSymbol(GetModel() ? GetPath() : QString(), current);
}

QString Door::ChoosePlanSymbol(const QString& modelPath, const QString& current) {
  if (modelPath.isEmpty()) return current.isEmpty() ? DoorSymbol() : current;
  // Only the file name decides for the model, so a folder called Garage does not make a garage
  // door. A garage model keeps a symbol with the marker and replaces any other, an empty one
  // included.
  if (HasGarageMarker(FileBaseName(modelPath))) {
    return HasGarageMarker(current) ? current : GarageDoorSymbol();
  }
  // The reverse case: for door26.qvm, a current "Garage Door1.sym" gives way to Door2.sym, while
  // another symbol without the marker stays.
  return current.isEmpty() || HasGarageMarker(current) ? DoorSymbol() : current;
}

PropRecordList& Door::ClassPropList() {
  // One list per edition, since their records differ; each is filled the first time its edition
  // asks.
  static PropRecordList lists[2];
  auto& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropDoorTitle, FormatStringResource(kAddFormatId, kDoorNameId),
                        kUITitle, QString(), QString()));
    const PropRecordList& base = WallObject::ClassPropList();
    // Starts at 1 because the door's own title, added above, takes the place of the base list's
    // first record.
    for (int i = 1; i < base.Count(); ++i) list.Add(base.At(i));
    list.Add(ModelPicker(DefaultModel(), 0));
    // The base's symbol row takes the door's symbol in place.
    if (IsPhotoEdition()) list.SetValue(kPropSymbol, DoorSymbol());
    Props().AddDefaultRecords(list, kPropFlipModel, kPropFlipModel);
    if (IsPhotoEdition()) Props().AddDefaultRecords(list, kPropFlipHoriz, kPropFlipVert);
  }
  return list;
}

void CreatorDoor::BuildPropList() {
  // The wall object's list first: the door's is built on it.
  GetCreatorWallObject()->BuildPropList();
  // The door's list copies the base records once, when first built, so records added to the base
  // later would not reach it. The registered address stays valid because the list is static.
  RegisterDefaultProps(kClassDoor, &Door::ClassPropList());
}

ControlCreator* GetCreatorDoor() {
  static CreatorDoor creator;
  return &creator;
}
