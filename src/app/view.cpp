#include "app/view.h"

#include <QSize>

#include "app/settings.h"
#include "app/viewport.h"
#include "geometry/clipflags.h"
#include "render/device.h"
#include "render/model.h"
#include "render/rendercontext.h"
#include "util/edition.h"

namespace {

View* gView = nullptr;

// The main view's camera changes as the models count them, so that a
// model's cached screen rectangle follows the camera.
class MainViewCameraChanges final : public ModelViewInfo {
 public:
  uint32_t CameraChangeCount() const override {
    const View* view = GetView();
    return view ? view->GetCameraChangeCount() : 0;
  }
};

MainViewCameraChanges gCameraChanges;

// The plan grid as the design's settings show it: "ShowGrid" on the
// screen, "PrintGrid" in pictures and prints.
bool DescribePlanGrid(bool printing, PlanGrid& grid) {
  const Settings* settings = GetSettings();
  if (!settings || !(printing ? settings->printGrid : settings->showGrid)) return false;
  grid.size = settings->gridSize;
  grid.majorLines = settings->gridMajorLines;
  grid.colour = settings->gridColor;
  grid.majorColour = settings->gridMajorColor;
  grid.printing = printing;
  return true;
}

}  // namespace

// ---- The view.

View::View(QWidget* parent) : QWidget(parent) {
  if (gView == nullptr) gView = this;
  // The geometry code projects through the main view; the first view is it.
  if (GetMainView() == nullptr) SetMainView(this);
  if (GetMainView() == this) {
    if (GetModelViewInfo() == nullptr) SetModelViewInfo(&gCameraChanges);
    // The scene draws the grid the main view's settings show.
    GetRenderContextSettings().planGrid = DescribePlanGrid;
  }
  // The photo edition's plan is the finished picture: it is always lit
  // like the perspective view.
  envMapInPlan_ =
      IsPhotoEdition() || ReadOptionInt(QStringLiteral("EnvMapInPlan"), 0) > 0;
  CreateChildren();
}

View::~View() {
  if (GetMainView() == this) {
    SetMainView(nullptr);
    if (GetModelViewInfo() == &gCameraChanges) SetModelViewInfo(nullptr);
    GetRenderContextSettings().planGrid = nullptr;
  }
  if (gView == this) gView = nullptr;
  // The children (the viewport with its device first of all) go with the
  // widget; nothing may reach this view while they do.
}

int View::ShownPlanSlot() { return IsPhotoEdition() ? kSlotPlan : kSlotTopDown; }

float View::MinDistance() { return IsPhotoEdition() ? kPhotoMinDistance : kMinDistance; }

bool View::CreateDevice() { return viewport_ != nullptr && viewport_->CreateDevice(); }

Device* View::GetDevice() const { return viewport_ ? viewport_->GetDevice() : nullptr; }

void View::AdoptDevice(std::unique_ptr<Device> device) {
  if (viewport_) viewport_->AdoptDevice(std::move(device));
}

bool View::ShouldRender(uint32_t frameCounter) {
  return viewport_ != nullptr && viewport_->ShouldRender(frameCounter);
}

void View::SetRedraw() {
  if (viewport_) viewport_->SetRedraw();
}

bool View::IsRedrawPending() const { return viewport_ && viewport_->IsRedrawPending(); }

QWidget* View::FocusWidget() const {
  return viewport_ ? viewport_->FocusWidget() : const_cast<View*>(this);
}

bool View::HasViewFocus() const { return viewport_ && viewport_->HasViewFocus(); }

void View::SetInputDispatcher(InputDispatcher* dispatcher) {
  if (viewport_) viewport_->SetInputDispatcher(dispatcher);
}

QSize View::ClientSize() const {
  if (!viewport_) return QSize(Viewport::kMinClientSide, Viewport::kMinClientSide);
  const ScreenRect rect = viewport_->GetClientRect();
  return QSize(rect.right - rect.left, rect.bottom - rect.top);
}

View* GetView() { return gView; }

View* SetView(View* view) {
  View* previous = gView;
  gView = view;
  return previous;
}
