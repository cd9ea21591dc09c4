#pragma once
// The add tools of ground overlays and road decals: the new picture follows
// the cursor over the terrain and a left click places it (the preview
// placement of placementtools.h). The preview lives in the scene list, so
// the terrain paints it like any overlay; outside the plan view every move
// repaints the ground at once so that the picture follows the cursor there
// too.

#include <QPoint>
#include <cstdint>
#include <vector>

#include "tools/placementtools.h"

class OverlayPlacementTool : public PreviewPlacementTool {
 public:
  // The terrain under the cursor.
  static constexpr uint32_t kPickFlags = 0x10000;

  OverlayPlacementTool(int id, uint32_t serial);

  uint32_t GetPickFlags() const override { return kPickFlags; }
  bool KeepsPreviewInScene() const override { return true; }
  // The shared move, then the finished placement shown: the preview's
  // update ends (its bounds and ground painting follow), the terrain
  // repaints unless the plan view is active, and the update opens again.
  void UpdatePreview(const QPoint& point) override;
};

class AddOverlayTool : public ToolOfKind<OverlayPlacementTool, kClassAddOverlayTool, 1519> {
 public:

  AddOverlayTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

class AddRoadDecalTool : public ToolOfKind<OverlayPlacementTool, kClassAddRoadDecalTool, 1573> {
 public:

  AddRoadDecalTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddOverlayTool = ClassCreator<AddOverlayTool>;
using CreatorAddRoadDecalTool = ClassCreator<AddRoadDecalTool>;

void AppendOverlayToolCreators(std::vector<ControlCreator*>& out);
