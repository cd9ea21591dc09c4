#pragma once
// The pond tool: the user draws the pond's outline on the terrain, always
// closed; the options set before drawing (depth, water, rocks, materials)
// are the new pond's, and rocks run along every edge.

#include <vector>

#include "core/creator.h"
#include "tools/addshapetools.h"

class AddPondTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPondTool;
  AddPondTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPondTool final : public ClassCreator<AddPondTool> {};

void AppendPondToolCreators(std::vector<ControlCreator*>& out);
