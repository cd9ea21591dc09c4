#include "tools/addstreetlighttool.h"

#include "core/proprecord.h"
#include "objects/general/streetlight.h"

AddStreetLightTool::AddStreetLightTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddStreetLightTool::GetObjectClassId() const { return StreetLight::kClassId; }

PropRecordList* AddStreetLightTool::GetDefaultProps() { return &StreetLight::ClassPropList(); }

void AddStreetLightTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that options changed meanwhile show at the next
  // move.
  static_cast<Light*>(preview_)->SetupAt(point, *GetDefaultProps());
}

void AppendStreetLightToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddStreetLightTool tool;
  out.push_back(&tool);
}
