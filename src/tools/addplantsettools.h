#pragma once
// The plant row and plant fill add tools. A row's line is clicked point by
// point on the ground (two points at least), open, or closed by clicking
// the first point again; a fill's outline (three points at least) is
// always closed. Both show their type's options, whose values the new
// object takes.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddPlantRowTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPlantRowTool;
  static constexpr int kCommandId = 1565;
  AddPlantRowTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddPlantFillTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPlantFillTool;
  static constexpr int kCommandId = 1564;
  AddPlantFillTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPlantRowTool final : public ClassCreator<AddPlantRowTool> {};
class CreatorAddPlantFillTool final : public ClassCreator<AddPlantFillTool> {};

void AppendPlantSetToolCreators(std::vector<ControlCreator*>& out);
