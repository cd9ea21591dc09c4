#pragma once
// The swimming pool's add tool: the user clicks the pool's outline on the
// ground and on paving (three points at least, always closed); the new
// pool takes the type's default properties, which the tool's options panel
// edits, and gets coping on every edge.

#include <vector>

#include "core/creator.h"
#include "tools/addshapetools.h"

class AddPoolTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPoolTool;
  static constexpr int kCommandId = 1542;
  static constexpr int kCursor = 38;

  AddPoolTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPoolTool final : public ClassCreator<AddPoolTool> {};

void AppendAddPoolToolCreators(std::vector<ControlCreator*>& out);
