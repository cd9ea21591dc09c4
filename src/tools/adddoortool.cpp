/*
 * Gives the wall placement base the class id and property list of doors, and hands out the tool's
 * creator.
 */
#include "tools/adddoortool.h"

#include "objects/general/door.h"

AddDoorTool::AddDoorTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddDoorTool::GetObjectClassId() const { return Door::kClassId; }

PropRecordList* AddDoorTool::GetDefaultProps() { return &Door::ClassPropList(); }

void AppendAddDoorToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddDoorTool door;
  out.push_back(&door);
}
