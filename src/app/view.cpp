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

// ---- Keys.

int VirtualKeyFromQt(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  // Letters arrive as their capital, digits as themselves.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
  }
}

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
