#include "tools/addlighttool.h"

#include "core/proprecord.h"
#include "objects/general/light.h"

AddLightTool::AddLightTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddLightTool::GetObjectClassId() const { return Light::kClassId; }

PropRecordList* AddLightTool::GetDefaultProps() { return &Light::ClassPropList(); }

void AddLightTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read on every move, so that options changed meanwhile show at the next
  // move.
  static_cast<Light*>(preview_)->SetupAt(point, *GetDefaultProps());
}

void AppendLightToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddLightTool tool;
  out.push_back(&tool);
}
