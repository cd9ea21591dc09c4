#pragma once
// Places street lights: one lamp post of the street light folder per
// click, set up from the street light defaults (model, elevation and the
// light's colour, range, beam, shadows and glow) at the model's own size
// with no turn. Everything else (the preview under the cursor, the
// surfaces it sits on, the click) is the accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddStreetLightTool : public ToolOfKind<AddAccessoryTool, kClassAddStreetLightTool, 1571> {
 public:

  AddStreetLightTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddStreetLightTool = ClassCreator<AddStreetLightTool>;

void AppendStreetLightToolCreators(std::vector<ControlCreator*>& out);
