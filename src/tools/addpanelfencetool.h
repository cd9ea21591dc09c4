#pragma once
// The add-panel-fence tool: draws the fence line point by point on the
// ground and on paving (Shift holds a segment to 45-degree steps); the
// right click ends the line, and closing it repeats the first point. The
// new fence takes the model and elevation of the tool's options and the
// panel's own size.

#include <vector>

#include "core/creator.h"
#include "tools/addshapetools.h"

class AddPanelFenceTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPanelFenceTool;
  static constexpr int kCommandId = 1598;

  AddPanelFenceTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPanelFenceTool final : public ClassCreator<AddPanelFenceTool> {};

void AppendAddPanelFenceToolCreators(std::vector<ControlCreator*>& out);
