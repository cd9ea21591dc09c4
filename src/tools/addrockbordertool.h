#pragma once
// The rock border add tool: the border's line is clicked point by point
// (two points at least), open, or closed by clicking the first point
// again, on the ground and on paving; the preview follows the same
// surfaces. The new border takes the rock border's options, which the tool
// shows.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddRockBorderTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddRockBorderTool;
  static constexpr int kCommandId = 1531;
  AddRockBorderTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddRockBorderTool final : public ClassCreator<AddRockBorderTool> {};

void AppendAddRockBorderToolCreators(std::vector<ControlCreator*>& out);
