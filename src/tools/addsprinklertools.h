#pragma once
// The sprinkler tools. The head tool places one sprinkler head per click
// (Ctrl keeps the tool for more), set up from the head's own defaults;
// everything else (the preview under the cursor, the surfaces it sits on,
// the click) is the accessory tool's. The line tool draws a pipe run point
// by point on the terrain, open only, two points at least; the new line
// takes the line's options, which the tool shows.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddSprinklerHeadTool : public ToolOfKind<AddAccessoryTool, kClassAddSprinklerHeadTool, 1534> {
 public:

  AddSprinklerHeadTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  // SprinklerHead::SetupAt at the point: the head reads its own defaults.
  void PlacePreview(const Point3& point) override;
};

class AddSprinklerLineTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddSprinklerLineTool;
  static constexpr int kCommandId = 1535;

  AddSprinklerLineTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

using CreatorAddSprinklerHeadTool = ClassCreator<AddSprinklerHeadTool>;
using CreatorAddSprinklerLineTool = ClassCreator<AddSprinklerLineTool>;

void AppendSprinklerToolCreators(std::vector<ControlCreator*>& out);
