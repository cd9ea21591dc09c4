/*
 * Supplies the accessory tool with the road accessory's class and defaults, and sets up the
 * preview from those defaults at each new point.
 */
#include "tools/addroadaccessorytool.h"

#include "core/proprecord.h"
#include "objects/general/roadaccessory.h"

AddRoadAccessoryTool::AddRoadAccessoryTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddRoadAccessoryTool::GetObjectClassId() const { return RoadAccessory::kClassId; }

PropRecordList* AddRoadAccessoryTool::GetDefaultProps() {
  return &RoadAccessory::ClassPropList();
}

void AddRoadAccessoryTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that a model chosen in the options meanwhile
  // shows at the next move.
  const PropRecordList& defaults = *GetDefaultProps();
  // Both zero vectors and the two flags are fixed, so only the model, the point and the elevation
  // vary between calls; an elevation absent from the defaults counts as 0.
  static_cast<Accessory*>(preview_)->Setup(
      defaults.GetString(Accessory::kPropModel, QString()), point, Point3(0.0f, 0.0f, 0.0f),
      Point3(0.0f, 0.0f, 0.0f), defaults.GetFloat(Accessory::kPropElevation, 0.0f), false, true);
}

void AppendRoadAccessoryToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddRoadAccessoryTool tool;
  out.push_back(&tool);
}
