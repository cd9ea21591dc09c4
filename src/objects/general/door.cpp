#include "objects/general/door.h"

#include "core/proprecord.h"
#include "core/scene.h"
#include "platform/stringtable.h"
#include "util/paths.h"
#include "util/strings.h"
#include "util/edition.h"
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
constexpr int kEnableBumpId = 9198;
constexpr int kBuildingCategoryId = 6064;
constexpr int kDoorItemId = 6078;

// The marker in model and symbol file names of garage doors.
constexpr QStringView kGarageMarker = u"Garage";

QString Text(int id) { return platform::LoadString(id); }

PropRecord ModelPicker(const QString& path, int param) {
  return PropRecord::InitPicker(WallObject::kPropModel, path, kUIModel, Text(kModelId),
                                Door::ModelFolder(), Text(kDoorsCategoryId), kClassDoor, param);
}

PropRecord Checkbox(int id, bool on, int labelId) {
  return PropRecord::InitInt(id, on ? 1 : 0, Text(labelId), kUICheckbox, QString(), 0);
}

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

void Door::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  const bool on = ParsePropInt(text) > 0;
  switch (propertyId) {
    case kPropFlipModel:
      SetMirrored(on);
      break;
    case kPropFlipHoriz:
      SetFlippedHorizontally(on);
      break;
    case kPropFlipVert:
      SetFlippedVertically(on);
      break;
    default:
      WallObject::SetProp(propertyId, text, blocks);
      return;
  }
  // Placed again with the new flags. In a wall the place comes from the
  // attachment, not from the matrix: a mirrored matrix's origin lies off
  // the attachment point, and searching the wall from there would move the
  // door along the wall.
  if (Host()) {
    FollowHost();
  } else {
    SetMatrix(GetMatrix());
  }
}

void Door::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  switch (propertyId) {
    case kPropFlipModel:
      out = PropIntText(IsMirrored() ? 1 : 0);
      return;
    case kPropFlipHoriz:
      out = PropIntText(IsFlippedHorizontally() ? 1 : 0);
      return;
    case kPropFlipVert:
      out = PropIntText(IsFlippedVertically() ? 1 : 0);
      return;
    default:
      WallObject::GetProp(propertyId, out, blocks);
  }
}

void Door::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropDoorTitle, FormatStringResource(kEditFormatId, kDoorNameId),
                        kUITitle, QString(), QString()));
  }
  WallObject::GetProps(list);
  list.Add(ModelPicker(GetPath(), 8));
  list.Add(Checkbox(kPropFlipModel, IsMirrored(), kFlipModelId));
  if (GetPlanSymbol()) {
    list.Add(Checkbox(kPropFlipHoriz, IsFlippedHorizontally(), kFlipSymbolHorizId));
    list.Add(Checkbox(kPropFlipVert, IsFlippedVertically(), kFlipSymbolVertId));
  }
  list.Add(Checkbox(kPropEnableBump, IsBumpEnabled(), kEnableBumpId));
}

void Door::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  QString name;
  GetAssetName(name);
  scene->AddToMaterialsList(kBuildingCategoryId, kDoorItemId, name, 1.0f, 0, 0);
}

void Door::InitAt(const Point3& position, const PropRecordList& defaults) {
  SetMirrored(defaults.GetBool(kPropFlipModel, false));
  SetFlippedHorizontally(defaults.GetBool(kPropFlipHoriz, false));
  SetFlippedVertically(defaults.GetBool(kPropFlipVert, false));
  WallObject::InitAt(position, defaults);
}

QString Door::GetDefaultSymbol(const QString& current) const {
  return ChoosePlanSymbol(GetModel() ? GetPath() : QString(), current);
}

QString Door::ChoosePlanSymbol(const QString& modelPath, const QString& current) {
  if (modelPath.isEmpty()) return current.isEmpty() ? DoorSymbol() : current;
  if (HasGarageMarker(FileBaseName(modelPath))) {
    return HasGarageMarker(current) ? current : GarageDoorSymbol();
  }
  return current.isEmpty() || HasGarageMarker(current) ? DoorSymbol() : current;
}

PropRecordList& Door::ClassPropList() {
  static PropRecordList lists[2];
  auto& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropDoorTitle, FormatStringResource(kAddFormatId, kDoorNameId),
                        kUITitle, QString(), QString()));
    const PropRecordList& base = WallObject::ClassPropList();
    for (int i = 1; i < base.Count(); ++i) list.Add(base.At(i));
    list.Add(ModelPicker(DefaultModel(), 0));
    // The base's symbol row takes the door's symbol in place.
    if (IsPhotoEdition()) list.SetValue(kPropSymbol, DoorSymbol());
    list.Add(Checkbox(kPropFlipModel, false, kFlipModelId));
    if (IsPhotoEdition()) {
      list.Add(Checkbox(kPropFlipHoriz, false, kFlipSymbolHorizId));
      list.Add(Checkbox(kPropFlipVert, false, kFlipSymbolVertId));
    }
  }
  return list;
}

void CreatorDoor::BuildPropList() {
  // The wall object's list first: the door's is built on it.
  GetCreatorWallObject()->BuildPropList();
  RegisterDefaultProps(kClassDoor, &Door::ClassPropList());
}

ControlCreator* GetCreatorDoor() {
  static CreatorDoor creator;
  return &creator;
}
