/*
 * Supplies the host placement base with the gate's class id and property list, fills a new preview
 * from the options, and hands out the tool's creator.
 */
#include "tools/addfencegatetool.h"

#include <QString>

#include "core/proprecord.h"
#include "objects/buildings/fencegate.h"

AddFenceGateTool::AddFenceGateTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddFenceGateTool::GetObjectClassId() const { return FenceGate::kClassId; }

PropRecordList* AddFenceGateTool::GetDefaultProps() { return &FenceGate::ClassPropList(); }

void AddFenceGateTool::SetupPreview(Object& preview) {
  auto* gate = dynamic_cast<FenceGate*>(&preview);
  // A preview of another type is left as it is.
  if (!gate) return;
  const PropRecordList& options = *GetDefaultProps();
  // The second arguments are the values for options that are not set, such as a width of 36.
  const QString path = options.GetString(FenceGate::kPropModel,
                                         QString::fromLatin1(FenceGate::kDefaultModel));
  const float width = options.GetFloat(FenceGate::kPropWidth, 36.0f);
  const float angle = options.GetFloat(FenceGate::kPropOpenAngle, 0.0f);
  const bool hinge = options.GetBool(FenceGate::kPropSwitchHingeSide, false);
  // The origin is only a start; placement moves the gate along the fence.
  gate->Setup(path, Point3(0.0f, 0.0f, 0.0f), width, angle, hinge);
}

void AppendAddFenceGateToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddFenceGateTool tool;
  out.push_back(&tool);
}
