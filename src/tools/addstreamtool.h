#pragma once
// The stream tool: the user clicks the stream's centre line and the new
// stream's outline is a band of the stream's default width around it, with
// rocks along every edge. The band and its preview are the band tools'.

#include <vector>

#include "core/creator.h"
#include "tools/addbandtools.h"

class AddStreamTool : public BandTool {
 public:
  static constexpr int kClassId = kClassAddStreamTool;
  AddStreamTool(int id, uint32_t serial);
  // "Width" of the stream's default list.
  float GetBandWidth() override;
  Object* BuildBandObject(const std::vector<Point3>& outline, const std::vector<int>& outlineTypes,
                          const std::vector<Point3>& centre,
                          const std::vector<int>& centreTypes) override;
};

class CreatorAddStreamTool final : public ClassCreator<AddStreamTool> {};

void AppendStreamToolCreators(std::vector<ControlCreator*>& out);
