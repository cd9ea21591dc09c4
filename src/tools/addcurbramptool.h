#pragma once
// The add-curb-ramp tool: cuts a ramp of the tool's width into the
// sidewalk, curb or road edge nearest the cursor. The preview slides along
// the sidewalk or curb under the cursor (or the nearest host from anywhere
// else) and a click adds it there; without any visible sidewalk, road or
// curb the tool does not start.

#include <vector>

#include "core/creator.h"
#include "tools/placementhost.h"

class AddCurbRampTool : public ToolOfKind<HostPlacementTool, kClassAddCurbRampTool, 1568> {
 public:
  // "Sidewalk", "Road", "Curb".
  static constexpr int kSidewalkNameId = 8304;
  static constexpr int kRoadNameId = 8300;
  static constexpr int kCurbNameId = 8303;

  AddCurbRampTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  // Sidewalks (curbs among them) are picked as hosts; a road is reached
  // through the search from the point under the cursor.
  int GetHostClassId() const override { return kClassSidewalk; }
  std::vector<int> GetHostCheckClassIds() const override {
    return {kClassSidewalk, kClassRoad, kClassCurb};
  }
  std::vector<int> GetHostCheckNameIds() const override {
    return {kSidewalkNameId, kRoadNameId, kCurbNameId};
  }
  // The width of the options.
  void SetupPreview(Object& preview) override;
};

using CreatorAddCurbRampTool = ClassCreator<AddCurbRampTool>;

void AppendAddCurbRampToolCreators(std::vector<ControlCreator*>& out);
