#pragma once
// The extrusion and lathe add tools: the outline (or the profile) is
// clicked point by point, two points at least, and finished open with a
// right click or closed on its first point. Points fall on the ground,
// paving, decks, stairs and pools; the preview lies at the height of the
// surface under the first point. The new object takes the options the tool
// shows.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;

class AddExtrusionTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddExtrusionTool;
  static constexpr int kCommandId = 1561;
  AddExtrusionTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddLatheTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddLatheTool;
  static constexpr int kCommandId = 1562;
  AddLatheTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddExtrusionTool final : public ClassCreator<AddExtrusionTool> {};
class CreatorAddLatheTool final : public ClassCreator<AddLatheTool> {};

void AppendExtrusionToolCreators(std::vector<ControlCreator*>& out);
