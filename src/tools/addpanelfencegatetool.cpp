/*
 * Supplies the host placement with the gate class and its option list, and copies four options
 * into the preview it is given to set up.
 */
#include "tools/addpanelfencegatetool.h"

#include <QString>

#include "core/proprecord.h"
#include "objects/buildings/panelfencegate.h"

AddPanelFenceGateTool::AddPanelFenceGateTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddPanelFenceGateTool::GetObjectClassId() const { return PanelFenceGate::kClassId; }

PropRecordList* AddPanelFenceGateTool::GetDefaultProps() {
  return &PanelFenceGate::ClassPropList();
}

void AddPanelFenceGateTool::SetupPreview(Object& preview) {
  // A preview of another class makes the cast null and is left as it was.
  auto* gate = dynamic_cast<PanelFenceGate*>(&preview);
  if (!gate) return;
  const PropRecordList& options = *GetDefaultProps();
  const QString path = options.GetString(PanelFenceGate::kPropModel,
                                         QString::fromLatin1(PanelFenceGate::kDefaultModel));
  // A missing width record reads as 0, the same value that leaves the width to the model. A stored
  // width of 90 is passed on as 90.
  const float width = options.GetFloat(PanelFenceGate::kPropWidth, 0.0f);
  const float angle = options.GetFloat(PanelFenceGate::kPropOpenAngle, 0.0f);
  const bool hinge = options.GetBool(PanelFenceGate::kPropSwitchHingeSide, false);
  gate->Setup(path, width, angle, hinge);
}

void AppendAddPanelFenceGateToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPanelFenceGateTool tool;
  out.push_back(&tool);
}
