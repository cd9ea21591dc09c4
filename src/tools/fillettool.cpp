#include "tools/fillettool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/commandhistory.h"
#include "core/object.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "render/rendercontext.h"
#include "tools/tooldialogs.h"
#include "util/appservices.h"

namespace {

// Radius (or bevel size) per pixel of horizontal drag.
constexpr float kRadiusPerPixel = 0.5f;

float RoundHalfAwayFromZero(float v) {
  return v < 0.0f ? std::ceil(v - 0.5f) : std::floor(v + 0.5f);
}

void RedrawView() {
  if (View* view = GetView()) view->SetRedraw();
}

// While dragging: a cursor that left the view comes back at the opposite
// edge; the press point jumps with it, so the drag's difference runs on.
void WrapDragCursor(QPoint& cursor, QPoint& press) {
  View* view = GetView();
  Viewport* viewport = view ? view->GetViewport() : nullptr;
  if (!viewport) return;
  const ScreenPoint jump = viewport->WrapCursor(ScreenPoint(cursor.x(), cursor.y()));
  cursor += QPoint(jump.x, jump.y);
  press += QPoint(jump.x, jump.y);
}

bool ShuttingDown() {
  const AppServices* app = GetAppServices();
  return app && app->IsShuttingDown();
}

}  // namespace

// ---- FilletTool.

FilletTool::FilletTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {
  // The scene's modified event refreshes the radius display.
  if (Scene* scene = GetScene()) scene->AddListener(this);
}

FilletTool::~FilletTool() {
  if (ShuttingDown()) return;
  // A drag still open when the tool goes (a switch from the menu, a lost
  // window) is abandoned: the outlines must not stay half edited and inside
  // an update that never ends.
  if (radiusDrag_) Restore();
  if (Scene* scene = GetScene()) scene->Flags().SetShowTangentHandles(true);
}

void FilletTool::SetCursorOverSelected() { SetAppCursor(kCursor); }

void FilletTool::Activate() {
  SubSelectTool::Activate();
  Scene* scene = GetScene();
  if (!scene) return;
  // Tangent handles are neither drawn nor picked while the tool is current.
  scene->Flags().SetShowTangentHandles(false);
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  allowed_ = std::all_of(selected.begin(), selected.end(), [this](const Object* object) {
    return object && CanRoundCorners(*object, bevel_);
  });
  RefreshArcs();
}

void FilletTool::RefreshArcs() {
  if (bevel_ || !allowed_) return;
  arcs_.clear();
  Scene* scene = GetScene();
  if (!scene) return;
  std::vector<Object*> selected;
  scene->CollectSelected(selected, false);
  for (Object* object : selected) {
    if (!object || object->IsHidden() || object->IsFrozen() || !object->IsShownInView()) continue;
    CollectObjectArcs(*object, arcs_);
  }
}

void FilletTool::OnNotify(Control* sender, int code, void* data, int size) {
  SubSelectTool::OnNotify(sender, code, data, size);
  const int modified = MakeNotifyCode(kClassScene, Scene::kEventModified);
  if (sender && sender == GetScene() && code == modified) RefreshArcs();
}

int FilletTool::PickArcHandle(const QPoint& point) const {
  const View* view = GetView();
  if (!view) return -1;
  const ProjectionContext& projection = view->Projection();
  for (size_t i = 0; i < arcs_.size(); ++i) {
    const ArcRecord& arc = arcs_[i];
    const Point3 handle = arc.centre + Point3(arc.radius, 0.0f, 0.0f);
    Point2 screen;
    if (ProjectPointToScreen(kIdentityMatrix, projection.view, projection.projection,
                             projection.viewProjection, handle, screen,
                             projection.viewport) != 0) {
      continue;
    }
    const long x = std::lround(screen.x);
    const long y = std::lround(screen.y);
    if (point.x() >= x - kHandleSlack && point.x() < x + kHandleSlack &&
        point.y() >= y - kHandleSlack && point.y() < y + kHandleSlack) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// ---- Backups.

bool FilletTool::MakeBackups() {
  ClearBackups();
  Scene* scene = GetScene();
  if (!scene) return false;
  std::vector<SubObjectRef> items;
  scene->Selection().CollectSubSelection(items);
  if (items.empty()) return false;
  std::vector<Object*> objects;
  for (const SubObjectRef& item : items) objects.push_back(item.first);
  MakeShapeBackups(objects, backups_, placements_);
  return !backups_.empty();
}

void FilletTool::ClearBackups() {
  backups_.clear();
  placements_.clear();
}

void FilletTool::Restore() {
  ApplyFillet(backups_, placements_, 0.0f, true, bevel_, kDragUpdateKind);
  if (radiusDrag_) {
    for (const auto& backup : backups_) {
      if (Object* object = backup->GetObject()) object->EndUpdate();
    }
    radiusDrag_ = false;
  }
  ClearBackups();
  RedrawView();
}

// ---- Input.

bool FilletTool::OnLButtonDown(const QPoint& point) {
  if (captured_) return true;
  SubSelectTool::OnLButtonDown(point);
  ClearBackups();
  radius_ = 0.0f;
  // The built-in navigation took the press.
  if (!captured_ || !pressed_ || navMode_ != NavigationMode::kNone) return true;
  Scene* scene = GetScene();
  if (!allowed_ || !scene) return true;

  const bool ctrl = IsKeyDown(kKeyControl) || scene->Flags().IsInsertPointsMode();
  const bool shift = IsKeyDown(kKeyShift);

  std::vector<SubObjectHit> hits;
  bool segment = false;
  const int arc = PickArcHandle(point);
  if (arc >= 0) {
    const ArcRecord& record = arcs_[static_cast<size_t>(arc)];
    for (int32_t id : record.ids) hits.push_back({record.object, id, 0.0f, record.centre});
  } else if (!shift) {
    PickSubObjects(point, hits, nullptr, nullptr, &segment, !ctrl);
  }
  int selected = 0;
  int unselected = 0;
  for (const SubObjectHit& hit : hits) {
    if (hit.object && hit.object->IsSubObjectSelected(hit.id)) {
      ++selected;
    } else {
      ++unselected;
    }
  }

  // A press on points not yet selected selects them first (added with
  // Shift), as one recorded selection step; the press then drags them.
  const bool keep = segment ? selected > 1 : selected > 0;
  if (unselected > 0 && !keep) {
    std::vector<SubObjectRef> before;
    scene->Selection().CollectSubSelection(before);
    if (!shift) scene->Selection().DeselectSubObjects(nullptr);
    for (const SubObjectHit& hit : hits) {
      if (hit.object) hit.object->SelectSubObject(hit.id, true);
    }
    scene->MarkChanged();
    scene->Selection().SubSelectObjects(before);
    selected = static_cast<int>(hits.size());
    pressed_ = false;
  }
  if (selected != 0) MakeBackups();
  return true;
}

bool FilletTool::OnMouseMove(const QPoint& point) {
  const bool handled = SubSelectTool::OnMouseMove(point);
  if (navMode_ != NavigationMode::kNone) return handled;
  if (!captured_) {
    if (!IsKeyDown(kKeyShift) && PickArcHandle(cursor_) >= 0) SetCursorOverSelected();
    return handled;
  }
  if (!dragging_ || backups_.empty()) return true;

  // The press drags the radius, not a band.
  SetCursorOverSelected();
  pressed_ = false;
  band_.Reset();
  if (!radiusDrag_) {
    // One update for the whole drag: the objects rebuild in full once, at
    // the release.
    for (const auto& backup : backups_) {
      if (Object* object = backup->GetObject()) object->BeginUpdate(kDragUpdateKind);
    }
  }
  WrapDragCursor(cursor_, press_);
  radius_ = RoundHalfAwayFromZero(static_cast<float>(cursor_.x() - press_.x()) * kRadiusPerPixel);
  ApplyFillet(backups_, {}, radius_, true, bevel_, kDragUpdateKind);
  radiusDrag_ = true;
  RedrawView();
  return true;
}

bool FilletTool::OnLButtonUp(const QPoint& point) {
  if (captured_ && !backups_.empty() && radiusDrag_) {
    for (const auto& backup : backups_) {
      if (Object* object = backup->GetObject()) object->EndUpdate();
    }
    radiusDrag_ = false;
    // The command takes the backups over; its Do applies the same change
    // again from them.
    auto cmd = std::make_unique<FilletCmd>(std::move(backups_), placements_, radius_, true, bevel_);
    ClearBackups();
    ExecuteCmd(std::move(cmd));
  }
  ClearBackups();
  return SubSelectTool::OnLButtonUp(point);
}

bool FilletTool::OnKeyDown(int key) {
  if (SubSelectTool::OnKeyDown(key)) return true;
  if (key != kKeyReturn || captured_ || radiusDrag_ || !allowed_) return false;
  ClearBackups();
  Scene* scene = GetScene();
  if (!scene) return true;
  std::vector<SubObjectRef> items;
  scene->Selection().CollectSubSelection(items);
  if (items.empty()) return true;
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  float distance = 0.0f;
  if (!dialogs || !dialogs->AskFilletDistance(bevel_, distance)) return true;
  // The outlines as they are after the dialog.
  if (!MakeBackups()) return true;
  auto cmd =
      std::make_unique<FilletCmd>(std::move(backups_), placements_, distance, false, bevel_);
  ClearBackups();
  ExecuteCmd(std::move(cmd));
  return true;
}

void FilletTool::Cancel() {
  if (captured_ && (!backups_.empty() || !placements_.empty())) Restore();
  ClearBackups();
  radiusDrag_ = false;
  RefreshArcs();
  SubSelectTool::Cancel();
}

// ---- Update and drawing.

void FilletTool::Update() {
  SubSelectTool::Update();
  if (!radiusDrag_) return;
  // The outlines change on every step of the drag: the radius display
  // follows. The design's modified mark waits for the command, so that an
  // abandoned drag leaves the design unmodified.
  RefreshArcs();
}

void FilletTool::Draw(RenderContext* context) {
  SubSelectTool::Draw(context);
  if (!context || arcs_.empty()) return;
  const Settings* settings = GetSettings();
  if (!settings || !settings->autoDim) return;
  if (GetSceneRenderer().IsOffscreen(*context)) return;
  for (const ArcRecord& arc : arcs_) context->DrawRadiusGizmo(arc.centre, arc.radius);
}

// ---- ChamferTool.

ChamferTool::ChamferTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {
  bevel_ = true;
}

void ChamferTool::SetCursorOverSelected() { SetAppCursor(kCursor); }

// ---- Creators.

void AppendFilletToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorFilletTool fillet;
  static CreatorChamferTool chamfer;
  out.push_back(&fillet);
  out.push_back(&chamfer);
}
