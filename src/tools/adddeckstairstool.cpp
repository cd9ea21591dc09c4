/*
 * Supplies the host placement base with the class id, property list and preview values of deck
 * stairs, and hands out the tool's one creator.
 */
#include "tools/adddeckstairstool.h"

#include "objects/buildings/deckstairs.h"

AddDeckStairsTool::AddDeckStairsTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddDeckStairsTool::GetObjectClassId() const { return DeckStairs::kClassId; }

PropRecordList* AddDeckStairsTool::GetDefaultProps() { return &DeckStairs::ClassPropList(); }

void AddDeckStairsTool::SetupPreview(Object& preview) {
  if (auto* stairs = dynamic_cast<DeckStairs*>(&preview)) stairs->ApplyDefaults(*GetDefaultProps());
}

void AppendDeckStairsToolCreators(std::vector<ControlCreator*>& out) {
  // The static outlives the call, so the stored pointer stays valid.
  static CreatorAddDeckStairsTool tool;
  out.push_back(&tool);
}
