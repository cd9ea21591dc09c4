#pragma once
// The add-panel-gate tool: sets a gate of the tool's options into the panel
// fence under the cursor (or the nearest panel fence from anywhere else).
// The preview slides along the fence line and a click adds it there;
// without any visible panel fence the tool does not start.

#include <vector>

#include "core/creator.h"
#include "tools/placementhost.h"

class AddPanelFenceGateTool
    : public ToolOfKind<HostPlacementTool, kClassAddPanelFenceGateTool, 1599> {
 public:
  // "Panel Fence".
  static constexpr int kHostNameId = 8339;

  AddPanelFenceGateTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  int GetHostClassId() const override { return kClassPanelFence; }
  std::vector<int> GetHostCheckNameIds() const override { return {kHostNameId}; }
  // Objects hidden by their flag are left out of the host pick.
  int GetHostPickKind() const override { return 1; }
  // The model, open angle and hinge side of the options; the width of the
  // options when they have one, else the model's own.
  void SetupPreview(Object& preview) override;
};

using CreatorAddPanelFenceGateTool = ClassCreator<AddPanelFenceGateTool>;

void AppendAddPanelFenceGateToolCreators(std::vector<ControlCreator*>& out);
