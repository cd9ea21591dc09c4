#pragma once
// Places fountains: one model of the fountain library per click, from the
// fountain defaults (model and elevation), at the model's own size with no
// turn, its water built at once. Everything else (the preview under the
// cursor, the surfaces it sits on, the click) is the accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddFountainTool : public ToolOfKind<AddAccessoryTool, kClassAddFountainTool, 1512> {
 public:

  AddFountainTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddFountainTool = ClassCreator<AddFountainTool>;

void AppendFountainToolCreators(std::vector<ControlCreator*>& out);
