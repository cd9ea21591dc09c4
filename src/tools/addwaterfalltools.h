#pragma once
// Places waterfalls and jumping jets, one per click, from the class's
// defaults. A waterfall takes the model and elevation of its options at
// the model's own size with no turn; a jet takes the nozzle's tilt,
// elevation, on and off times, start delay, flow rate and colour. Its arc
// is traced at once. Everything else (the preview under the cursor, the
// surfaces it sits on, the click) is the accessory tool's.

#include <vector>

#include "core/creator.h"
#include "tools/placementtools.h"

class ControlCreator;

class AddWaterfallTool : public ToolOfKind<AddAccessoryTool, kClassAddWaterfallTool, 1539> {
 public:

  AddWaterfallTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

class AddJumpingJetTool : public ToolOfKind<AddAccessoryTool, kClassAddJumpingJetTool, 1516> {
 public:

  AddJumpingJetTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddWaterfallTool = ClassCreator<AddWaterfallTool>;
using CreatorAddJumpingJetTool = ClassCreator<AddJumpingJetTool>;

void AppendWaterfallToolCreators(std::vector<ControlCreator*>& out);
