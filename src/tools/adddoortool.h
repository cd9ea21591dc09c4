#pragma once
// The add-door tool: sets a door of the add tool's options into the wall
// of a house nearest the cursor.

#include <vector>

#include "core/creator.h"
#include "tools/placementhost.h"

class AddDoorTool : public AddWallObjectTool {
 public:
  static constexpr int kClassId = kClassAddDoorTool;
  static constexpr int kCommandId = 1508;

  AddDoorTool(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

using CreatorAddDoorTool = ClassCreator<AddDoorTool>;

void AppendAddDoorToolCreators(std::vector<ControlCreator*>& out);
