#pragma once
// The pool decking add tool: the decking's closed outline is clicked point
// by point on the ground (three points at least); the preview follows the
// ground. The new decking takes the decking's options, which the tool
// shows.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddPoolDeckingTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPoolDeckingTool;
  static constexpr int kCommandId = 1543;
  AddPoolDeckingTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPoolDeckingTool final : public ClassCreator<AddPoolDeckingTool> {};

void AppendAddPoolDeckingToolCreators(std::vector<ControlCreator*>& out);
