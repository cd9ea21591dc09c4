#pragma once
// The add-ramp tool: two clicks are opposite corners of the ramp's plan
// rectangle (Shift makes it a square), drawn and previewed like the box;
// the ramp's two heights come from its options panel.

#include <vector>

#include "tools/addshapetools.h"

class AddRampTool : public RectDragTool {
 public:
  static constexpr int kClassId = kClassAddRampTool;
  AddRampTool(int id, uint32_t serial);
  // The rectangle at the surface height under the first point.
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // One marker at the cursor until the first click; then the dimensions.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  // A ramp centred on the rectangle at the surface height under the first
  // point: width the x and length the z extent, the heights from the ramp
  // type's default list.
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddRampTool final : public ClassCreator<AddRampTool> {};

void AppendRampToolCreators(std::vector<ControlCreator*>& out);
