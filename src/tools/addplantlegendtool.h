#pragma once
// The plant legend add tool: the new legend, built from the legend
// defaults, follows the cursor over the ground and is added where the user
// clicks. With Ctrl held the tool stays, and a copy of the legend just
// added follows the cursor for the next one.

#include <vector>

#include "core/control.h"
#include "tools/placementtools.h"

class AddCadPlantLegendTool
    : public ToolOfKind<PreviewPlacementTool, kClassAddCadPlantLegendTool, 1593> {
 public:

  AddCadPlantLegendTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  // Adds the preview; with Ctrl held a copy of it becomes the next preview.
  bool OnLButtonDown(const QPoint& point) override;
  // As every preview tool; a legend that cannot be made ends the tool.
  void UpdatePreview(const QPoint& point) override;
  // CadPlantLegend::SetupAt at the point.
  void PlacePreview(const Point3& point) override;
  void BeforeAdd(Object& preview) override;

 private:
  // The legend handed to the undo history by the last click.
  ControlRef added_;
};

using CreatorAddCadPlantLegendTool = ClassCreator<AddCadPlantLegendTool>;

void AppendPlantLegendToolCreators(std::vector<ControlCreator*>& out);
