#pragma once
// The pool seat and pool stairs add tools: the user draws the seat's or the
// top step's outline (closed, at least three points) on the ground or on
// paving, normally inside a pool; the new seat or stairs take the options
// set before drawing and find their pool as they are built.

#include <vector>

#include "core/creator.h"
#include "tools/addshapetools.h"

class AddPoolSeatTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPoolSeatTool;
  AddPoolSeatTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddPoolStairsTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPoolStairsTool;
  AddPoolStairsTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddPoolSeatTool final : public ClassCreator<AddPoolSeatTool> {};
class CreatorAddPoolStairsTool final : public ClassCreator<AddPoolStairsTool> {};

void AppendPoolSeatToolCreators(std::vector<ControlCreator*>& out);
