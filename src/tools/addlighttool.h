#pragma once
// Places landscape lights: one fixture of the light folder per click, set
// up from the landscape light's options (model, elevation and the light's
// colour, range, beam, shadows, area of influence and glow) at the model's
// own size with no turn. Everything else (the preview under the cursor,
// the surfaces it sits on, the click) is the accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddLightTool : public ToolOfKind<AddAccessoryTool, kClassAddLightTool, 1517> {
 public:

  AddLightTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddLightTool = ClassCreator<AddLightTool>;

void AppendLightToolCreators(std::vector<ControlCreator*>& out);
