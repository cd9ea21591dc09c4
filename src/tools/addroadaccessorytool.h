#pragma once
// Places road accessories: one library model of the road accessory folder
// per click, from the road accessory defaults (model and elevation), at the
// model's own size with no turn and not aligned to the terrain. Everything
// else (the preview under the cursor, the surfaces it sits on, the click)
// is the accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddRoadAccessoryTool : public ToolOfKind<AddAccessoryTool, kClassAddRoadAccessoryTool, 1572> {
 public:

  AddRoadAccessoryTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddRoadAccessoryTool = ClassCreator<AddRoadAccessoryTool>;

void AppendRoadAccessoryToolCreators(std::vector<ControlCreator*>& out);
