#pragma once
// The sidewalk and curb add tools: a path of at least two points on the
// ground and paving, open or closed as the user finishes it; the options
// set before drawing are the new object's.

#include <vector>

#include "tools/addshapetools.h"

class AddSidewalkTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddSidewalkTool;
  AddSidewalkTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddCurbTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddCurbTool;
  AddCurbTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddSidewalkTool final : public ClassCreator<AddSidewalkTool> {};
class CreatorAddCurbTool final : public ClassCreator<AddCurbTool> {};

void AppendSidewalkToolCreators(std::vector<ControlCreator*>& out);
