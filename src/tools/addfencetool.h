#pragma once
// The add-fence tool: the clicked points are the fence line, always made of
// straight pieces; closing the line repeats the first point. The options
// set before drawing (style, stepping, sides) are the new fence's.

#include <vector>

#include "tools/addshapetools.h"

class AddFenceTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddFenceTool;
  AddFenceTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddFenceTool final : public ClassCreator<AddFenceTool> {};

void AppendFenceToolCreators(std::vector<ControlCreator*>& out);
