/*
 * Ties the host placement tool to curb ramps by giving it their class id, default list and
 * starting values, and registers one shared creator.
 */
#include "tools/addcurbramptool.h"

#include "objects/paving/curbramp.h"

AddCurbRampTool::AddCurbRampTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddCurbRampTool::GetObjectClassId() const { return CurbRamp::kClassId; }

PropRecordList* AddCurbRampTool::GetDefaultProps() { return &CurbRamp::ClassPropList(); }

void AddCurbRampTool::SetupPreview(Object& preview) {
  // The cast below is unchecked, so a preview of another kind is left as it is.
  if (!preview.IsKindOf(kClassCurbRamp)) return;
  static_cast<CurbRamp&>(preview).InitDefaults();
}

void AppendAddCurbRampToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddCurbRampTool tool;
  out.push_back(&tool);
}
