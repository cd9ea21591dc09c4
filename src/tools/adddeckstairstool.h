#pragma once
// The add tool of deck stairs: a preview of new stairs takes the nearest
// place on the edge of a deck under the cursor (or, over the ground, on the
// nearest deck), and a click hangs the stairs there. The tool refuses to
// start while no deck is shown.

#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "tools/placementhost.h"

class AddDeckStairsTool : public ToolOfKind<HostPlacementTool, kClassAddDeckStairsTool, 1506> {
 public:
  // "Deck".
  static constexpr int kHostNameId = 6439;

  AddDeckStairsTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  int GetHostClassId() const override { return kClassDeck; }
  std::vector<int> GetHostCheckNameIds() const override { return {kHostNameId}; }
  // The add tool's options as the new stairs' values.
  void SetupPreview(Object& preview) override;
};

using CreatorAddDeckStairsTool = ClassCreator<AddDeckStairsTool>;

void AppendDeckStairsToolCreators(std::vector<ControlCreator*>& out);
