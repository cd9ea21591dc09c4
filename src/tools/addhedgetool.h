#pragma once
// The hedge add tool: the hedge's line is clicked point by point (two
// points at least) and is always open, on the ground and on paving; the
// preview follows the same surfaces. The new hedge takes the hedge's
// options, which the tool shows.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddHedgeTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddHedgeTool;
  static constexpr int kCommandId = 1513;
  AddHedgeTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddHedgeTool final : public ClassCreator<AddHedgeTool> {};

void AppendAddHedgeToolCreators(std::vector<ControlCreator*>& out);
