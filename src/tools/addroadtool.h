#pragma once
// The road add tool: the user clicks the road's centre line and the road's
// outline is a band of the road width around it (the band tools' drawing
// and band building, addbandtools.h). The road runs a sidewalk along both
// sides and none across its two ends. Closing the line on its first point
// makes a ring road.

#include <vector>

#include "core/creator.h"
#include "tools/addbandtools.h"

class AddRoadTool : public BandTool {
 public:
  static constexpr int kClassId = kClassAddRoadTool;
  AddRoadTool(int id, uint32_t serial);
  // "Width" of the road's options.
  float GetBandWidth() override;
  Object* BuildBandObject(const std::vector<Point3>& outline, const std::vector<int>& outlineTypes,
                          const std::vector<Point3>& centre,
                          const std::vector<int>& centreTypes) override;
};

class CreatorAddRoadTool final : public ClassCreator<AddRoadTool> {};

void AppendAddRoadToolCreators(std::vector<ControlCreator*>& out);
