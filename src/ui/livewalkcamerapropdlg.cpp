#include "ui/livewalkcamerapropdlg.h"

#include "core/panelrequest.h"
#include "core/scene.h"
#include "objects/general/livewalkcamera.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/checkbox.h"
#include "ui/uilists.h"
#include "ui/uipickers.h"

namespace {

// "Edit Points" and the curve type; no material rows, no point commands.
constexpr ShapePropDlg::Ids kCameraIds{-1, -1, LivewalkCamera::kPropEditPoints,
                                       LivewalkCamera::kPropCurveType, -1};

constexpr int32_t kFirstPointRow = LivewalkCamera::kPropElevation;
constexpr int32_t kLastPointRow = LivewalkCamera::kPropAccelerate;

// Shows or hides the row (at once); true when that changed anything.
bool CameraShowRow(UIControl* row, bool visible) {
  if (!row || row->IsHidden() != visible) return false;
  row->SetVisible(visible, true);
  return true;
}

}  // namespace

LivewalkCameraPropDlg::LivewalkCameraPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kCameraIds, kListHelpId) {}

LivewalkCameraPropDlg::LivewalkCameraPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kCameraIds, kSelectionHelpId) {}

LivewalkCameraPropDlg::~LivewalkCameraPropDlg() = default;

QString LivewalkCameraPropDlg::ViewText(const Point3& eye, float heading, float tilt) {
  return platform::CFormat("%f,%f,%f,%f,%f", static_cast<double>(eye.x),
                           static_cast<double>(eye.y), static_cast<double>(eye.z),
                           static_cast<double>(heading), static_cast<double>(tilt));
}

void LivewalkCameraPropDlg::OnButton(int32_t id) { ShapePropDlg::OnButton(id); }

void LivewalkCameraPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  Scene* scene = GetScene();
  const bool sub = EditingPointsNow();
  auto* view = dynamic_cast<UICamera*>(FindControl(LivewalkCamera::kPropCamera));

  // One path: the view from its single selected point or its preview
  // position, and the camera model there too. While the path is being
  // changed outside point editing the model keeps to the preview.
  bool oneCamera = false;
  if (!IsListForm() && GetSelection().size() == 1) {
    if (auto* camera = dynamic_cast<LivewalkCamera*>(GetSelection().front())) {
      oneCamera = true;
      const int point = camera->GetSingleSelectedPoint();
      float heading = 0.0f;
      float tilt = 0.0f;
      const Point3 eye = camera->GetCameraPose(point, &heading, &tilt);
      if (view) view->SetValueText(ViewText(eye, heading, tilt), true, false);
      camera->PlaceModel(!camera->IsUpdating() || sub ? point : -1);
    }
  }

  size_t selectedPoints = 0;
  if (sub && scene) {
    std::vector<SubObjectRef> points;
    scene->Selection().CollectSubSelection(points);
    selectedPoints = points.size();
  }
  const bool some = selectedPoints > 0;

  // The label follows point editing; the elevation row still shows the
  // mode of the last refresh.
  UIControl* elevation = FindControl(kFirstPointRow);
  if (view && elevation && elevation->IsHidden() == sub) {
    view->SetLabel(platform::LoadString(sub ? kPointViewLabel : kPathViewLabel));
  }

  EnableControls(some, kFirstPointRow, kLastPointRow);
  EnableControls(!some, LivewalkCamera::kPropPreview, LivewalkCamera::kPropPreview);
  if (view) view->Enable(!IsListForm() && (!sub || selectedPoints == 1));

  bool changed = false;
  for (int32_t id = kFirstPointRow; id <= kLastPointRow; ++id) {
    changed = CameraShowRow(FindControl(id), sub) || changed;
  }
  changed = CameraShowRow(FindControl(LivewalkCamera::kPropPreview), oneCamera && !sub) || changed;

  // A cut jumps to the next point: no speed to travel at or to build up.
  if (some) {
    auto* cut = dynamic_cast<UICheckbox*>(FindControl(LivewalkCamera::kPropCut));
    const bool cutOn = cut && cut->GetState() == Checkbox::kChecked;
    EnableControls(!cutOn, LivewalkCamera::kPropSpeed, LivewalkCamera::kPropSpeed);
    EnableControls(!cutOn, LivewalkCamera::kPropAccelerate, LivewalkCamera::kPropAccelerate);
  }

  if (changed) Layout();
}

PropDlg* MakeLivewalkCameraPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList)
    return new LivewalkCameraPropDlg(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new LivewalkCameraPropDlg(request.objects);
}
