/*
 * Places library models under the cursor for four accessory tools. Each tool names its object
 * class and default list, and the shared PlacePreview reads model and elevation from that list
 * through the virtual GetDefaultProps. Rocks have their own PlacePreview, since their set-up takes
 * a texture too.
 */
#include "tools/addlibrarytools.h"

#include "core/proprecord.h"
#include "objects/general/column.h"
#include "objects/water/poolaccessory.h"
#include "objects/water/rock.h"

void AddLibraryAccessoryTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that a model chosen in the options meanwhile
  // shows at the next move.
  const PropRecordList& defaults = *GetDefaultProps();
  static_cast<Accessory*>(preview_)->Setup(
      defaults.GetString(Accessory::kPropModel, QString()), point, Point3(0.0f, 0.0f, 0.0f),
      Point3(0.0f, 0.0f, 0.0f), defaults.GetFloat(Accessory::kPropElevation, 0.0f), false, true);
}

int AddColumnTool::GetObjectClassId() const { return Column::kClassId; }
PropRecordList* AddColumnTool::GetDefaultProps() { return &Column::ClassPropList(); }

int AddPartTool::GetObjectClassId() const { return PartObj::kClassId; }
PropRecordList* AddPartTool::GetDefaultProps() { return &PartObj::ClassPropList(); }

int AddPoolAccessoryTool::GetObjectClassId() const { return PoolAccessory::kClassId; }
PropRecordList* AddPoolAccessoryTool::GetDefaultProps() {
  return &PoolAccessory::ClassPropList();
}

int AddRockTool::GetObjectClassId() const { return Rock::kClassId; }
PropRecordList* AddRockTool::GetDefaultProps() { return &Rock::ClassPropList(); }

void AddRockTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  const PropRecordList& defaults = *GetDefaultProps();
  // The cast relies on preview_ being an object of the class that GetObjectClassId names, so the
  // two must be changed together.
  static_cast<Rock*>(preview_)->Setup(
      defaults.GetString(Accessory::kPropModel, QString()), point,
      defaults.GetFloat(Accessory::kPropElevation, 0.0f),
      defaults.GetString(Rock::kPropTexture, QString::fromLatin1(Rock::kDefaultTexture)));
}

// Static, because out keeps bare pointers to the creators after this returns; a second call would
// append the same four again.
void AppendLibraryToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddColumnTool column;
  static CreatorAddPartTool part;
  static CreatorAddPoolAccessoryTool poolAccessory;
  static CreatorAddRockTool rock;
  out.push_back(&column);
  out.push_back(&part);
  out.push_back(&poolAccessory);
  out.push_back(&rock);
}
