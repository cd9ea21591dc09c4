#pragma once
// Places plants: one plant of the plant library per click, from the plant
// class's defaults (model or picture, elevation, tilt, flips and facing),
// at the size the plant's age gives it. The preview under the cursor also
// sits on ponds, streams and pools, so that plants can stand in water.
// Everything else (the preview, the click, Ctrl for the next plant) is the
// accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddPlantTool : public ToolOfKind<AddAccessoryTool, kClassAddPlantTool, 1525> {
 public:
  // The accessory tool's surfaces and the water surfaces.
  static constexpr uint32_t kPlantPickFlags = 0x40008;

  AddPlantTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  uint32_t GetPickFlags() const override { return kPlantPickFlags; }
  void PlacePreview(const Point3& point) override;
};

using CreatorAddPlantTool = ClassCreator<AddPlantTool>;

void AppendAddPlantToolCreators(std::vector<ControlCreator*>& out);
