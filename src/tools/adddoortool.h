#pragma once
// The add-door tool: sets a door of the add tool's options into the wall
// of a house nearest the cursor.

#include <vector>

#include "core/creator.h"
#include "tools/placementhost.h"

class AddDoorTool : public ToolOfKind<AddWallObjectTool, kClassAddDoorTool, 1508> {
 public:

  AddDoorTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

using CreatorAddDoorTool = ClassCreator<AddDoorTool>;

void AppendAddDoorToolCreators(std::vector<ControlCreator*>& out);
