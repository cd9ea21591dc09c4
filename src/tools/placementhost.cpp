/*
 * Runs the add tools whose object needs a host. Mouse moves and presses go to the CreateTool base
 * first; those it does not take reach UpdatePreview, which makes the preview when there is none,
 * refreshes it from the defaults and searches for a host along the cursor's ray. A press then
 * hands an attached preview to AddObject, and the next update while armed makes a new one. The
 * derived tools supply the object class, the defaults and the set-up.
 */
#include "tools/placementhost.h"

#include <QString>

#include "app/view.h"
#include "core/object.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/buildings/buildinglight.h"
#include "objects/general/wallobject.h"
#include "objects/general/window.h"
#include "tools/placement.h"

// ---- The shared protocol.

HostPlacementTool::HostPlacementTool(int id, uint32_t serial) : CreateTool(id, serial) {}

HostPlacementTool::~HostPlacementTool() {
  // Works from the stored pointer and reference alone: the derived part of the tool is already
  // gone here, so its overrides can no longer be reached.
  Object* preview = PreviewToDestroy(preview_, previewRef_);
  preview_ = nullptr;
  if (preview != nullptr) DestroyPreviewObject(*preview);
}

bool HostPlacementTool::IsArmed() const { return IsSelectionSaved() && !IsRefused(); }

void HostPlacementTool::Draw(RenderContext* context) {
  if (context != nullptr && preview_ != nullptr && preview_->IsAttached()) {
    preview_->Draw(context);
  }
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  CreateTool::Draw(context);
}

void HostPlacementTool::Activate() {
  CreateTool::Activate();
  if (IsRefused()) return;
  CheckHosts(GetHostCheckClassIds(), GetHostCheckNameIds());
}

void HostPlacementTool::SetCursor() {
  const bool hosted = preview_ != nullptr && preview_->GetHost() != nullptr;
  SetAppCursor(hosted ? kCursorAddObject : kCursorNoHost);
}

void HostPlacementTool::ShowOptions() {
  ShowOptionsPanel(
      PanelRequest::ForList(GetObjectClassId(), GetDefaultProps(), GetObjectClassId()));
}

bool HostPlacementTool::OnMouseMove(const QPoint& point) {
  if (CreateTool::OnMouseMove(point)) return true;
  UpdatePreview(point);
  if (View* view = GetView()) view->SetRedraw();
  return true;
}

bool HostPlacementTool::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  // Places the preview at the press point itself, so a press with no move before it can still
  // create, attach and add an object in one go.
  UpdatePreview(point);
  if (preview_ == nullptr || !preview_->IsAttached()) return true;
  Object* preview = preview_;
  preview->EndUpdate();
  // From here the undo history owns the object.
  preview_ = nullptr;
  previewRef_ = ControlRef();
  AddObject(preview, GetCommandId());
  return true;
}

void HostPlacementTool::UpdatePreview(const QPoint& point) {
  if (!IsArmed()) return;
  // Stored before CreatePreview, which already places the new preview at this point.
  trackPoint_ = point;
  if (preview_ == nullptr) CreatePreview();
  PlacePreview();
  SetCursor();
}

void HostPlacementTool::CreatePreview() {
  if (preview_ != nullptr) return;
  preview_ = CreatePreviewObject(GetObjectClassId());
  if (preview_ == nullptr) return;
  previewRef_ = preview_->GetRef();
  // Just one of the two placings in this method runs, chosen by PlacesBeforeUpdate; UpdatePreview
  // then places the new preview once more, inside its update.
  if (PlacesBeforeUpdate()) PlacePreview();
  preview_->BeginUpdate(kPreviewUpdateKind);
  if (!PlacesBeforeUpdate()) PlacePreview();
}

void HostPlacementTool::PlacePreview() {
  if (preview_ == nullptr) return;
  // The set-up must come before the host search: it puts a wall object back at the origin, which
  // would undo a position found earlier.
  SetupPreview(*preview_);
  TrackHost(trackPoint_);
}

void HostPlacementTool::TrackHost(const QPoint& point) {
  View* view = GetView();
  Scene* scene = GetScene();
  if (view == nullptr || scene == nullptr || preview_ == nullptr) return;
  Point3 start;
  Point3 end;
  view->ClientToRay(ScreenPoint(point.x(), point.y()), start, end);
  AttachAlong(*scene, *preview_, start, end, GetHostClassId(), GetHostPickKind());
}

// ---- Wall objects.

AddWallObjectTool::AddWallObjectTool(int id, uint32_t serial) : HostPlacementTool(id, serial) {}

// The cast is unchecked, so a derived tool's GetObjectClassId must name a WallObject class, and
// GetDefaultProps must not return null.
void AddWallObjectTool::SetupPreview(Object& preview) {
  // At the origin: the wall search gives the place.
  static_cast<WallObject&>(preview).InitAt(Point3(0.0f, 0.0f, 0.0f), *GetDefaultProps());
}

AddWindowTool::AddWindowTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddWindowTool::GetObjectClassId() const { return Window::kClassId; }

PropRecordList* AddWindowTool::GetDefaultProps() { return &Window::ClassPropList(); }

AddBuildingLightTool::AddBuildingLightTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddBuildingLightTool::GetObjectClassId() const { return BuildingLight::kClassId; }

PropRecordList* AddBuildingLightTool::GetDefaultProps() {
  return &BuildingLight::ClassPropList();
}

// ---- Creators.

void AppendHostPlacementToolCreators(std::vector<ControlCreator*>& out) {
  // Static, so the pointers handed out stay valid after the function returns.
  static CreatorAddWindowTool window;
  out.push_back(&window);
  static CreatorAddBuildingLightTool light;
  out.push_back(&light);
}
