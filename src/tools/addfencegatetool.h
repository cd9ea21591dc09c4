#pragma once
// The add-gate tool: sets a gate of the tool's options into the board
// fence nearest the cursor. The preview slides along the fence under the
// cursor (or the nearest fence from anywhere else) and a click adds it
// there; without any visible fence the tool does not start.

#include <vector>

#include "core/creator.h"
#include "tools/placementhost.h"

class AddFenceGateTool : public ToolOfKind<HostPlacementTool, kClassAddFenceGateTool, 1511> {
 public:
  // "Fence".
  static constexpr int kHostNameId = 6446;

  AddFenceGateTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  int GetHostClassId() const override { return kClassFence; }
  std::vector<int> GetHostCheckNameIds() const override { return {kHostNameId}; }
  // Objects hidden by their flag are left out of the host pick.
  int GetHostPickKind() const override { return 1; }
  // The model, width, open angle and hinge side of the options.
  void SetupPreview(Object& preview) override;
};

using CreatorAddFenceGateTool = ClassCreator<AddFenceGateTool>;

void AppendAddFenceGateToolCreators(std::vector<ControlCreator*>& out);
