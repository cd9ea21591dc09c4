#pragma once
// The pool wall add tool: the wall's path is clicked point by point (two
// points at least), open or closed by clicking the first point again, on
// the ground and on paving; the preview follows the same surfaces. The new
// wall takes the wall's options, which the tool shows.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddPoolWallTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPoolWallTool;
  static constexpr int kCommandId = 1544;
  AddPoolWallTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPoolWallTool final : public ClassCreator<AddPoolWallTool> {};

void AppendAddPoolWallToolCreators(std::vector<ControlCreator*>& out);
