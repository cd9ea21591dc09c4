/*
 * Gives overlays and road decals a preview that stays current on the ground while the cursor
 * moves. The base tool wraps the ordinary preview move in an end and reopening of the preview's
 * update, with the terrain refresh between them. The two concrete tools supply the class, its
 * option list and the set-up at a point.
 */
#include "tools/addoverlaytools.h"

#include "app/view.h"
#include "core/object.h"
#include "objects/paving/roaddecal.h"
#include "objects/terrain/overlay.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

// ---- The shared move.

OverlayPlacementTool::OverlayPlacementTool(int id, uint32_t serial)
    : PreviewPlacementTool(id, serial) {}

void OverlayPlacementTool::UpdatePreview(const QPoint& point) {
  if (!IsArmed()) return;
  PreviewPlacementTool::UpdatePreview(point);
  Object* preview = GetPreview();
  if (preview == nullptr) return;
  // The terrain must be refreshed after this call and before the update reopens, or it would paint
  // a preview that is still being changed.
  preview->EndUpdate();
  // The plan view draws the preview itself; the top-down and perspective
  // views show it through the terrain's painting.
  const View* view = GetView();
  // With no view at all the terrain is updated as well; only an active plan slot skips it.
  if (view == nullptr || view->GetActiveSlot() != View::kSlotPlan) {
    if (Terrain* terrain = FindSceneTerrain()) terrain->Update();
  }
  preview->BeginUpdate(kPreviewUpdateKind);
}

// ---- Overlay.

AddOverlayTool::AddOverlayTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddOverlayTool::GetObjectClassId() const { return Overlay::kClassId; }

PropRecordList* AddOverlayTool::GetDefaultProps() { return &Overlay::ClassPropList(); }

void AddOverlayTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  static_cast<Overlay*>(preview_)->InitAt(point, GetDefaultProps());
}

// ---- Road decal.

AddRoadDecalTool::AddRoadDecalTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddRoadDecalTool::GetObjectClassId() const { return RoadDecal::kClassId; }

PropRecordList* AddRoadDecalTool::GetDefaultProps() { return &RoadDecal::ClassPropList(); }

void AddRoadDecalTool::PlacePreview(const Point3& point) {
  // Unlike the overlay, the decal is handed just the point, so the list from GetDefaultProps plays
  // no part in this call.
  if (preview_ == nullptr) return;
  static_cast<RoadDecal*>(preview_)->InitAt(point);
}

void AppendOverlayToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddOverlayTool overlay;
  static CreatorAddRoadDecalTool decal;
  out.push_back(&overlay);
  out.push_back(&decal);
}
