/*
 * Collects an outline point by point from clicks, typed positions and Backspace, and draws it with
 * the cursor as a provisional last point. Mouse input goes through PickCursorPoint and then, for
 * clicks, AddPoint, which ignores the point, stores it or hands over to the derived tool's
 * CreateObject. The points and their curve types are parallel lists and must grow and shrink
 * together. Each pick also leaves a snap record, and the one behind the first point later supplies
 * a perpendicular to snap to. CreateFromShape skips the clicking and places an object made from a
 * finished shape.
 */
#include "tools/addshapetool.h"

#include <QGuiApplication>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/designfile.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/drawsink.h"
#include "geometry/shape.h"
#include "render/rendercontext.h"
#include "tools/mirrortool.h"
#include "tools/typedentry.h"

namespace {

// The blend kind of the tools' overlay lines.
constexpr int kLineKind = 64;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

// Squared distance in pixels between the screen projections of two points.
int64_t ScreenDistance2(const View& view, const Point3& a, const Point3& b) {
  const ScreenPoint pa = view.ProjectToScreen(a);
  const ScreenPoint pb = view.ProjectToScreen(b);
  // Widened before subtracting, so that neither the difference nor its square is limited to the
  // range of int.
  const int64_t dx = static_cast<int64_t>(pa.x) - pb.x;
  const int64_t dy = static_cast<int64_t>(pa.y) - pb.y;
  return dx * dx + dy * dy;
}

// Compares squares to avoid a root, and the limit itself is outside: with a reach of 8, an offset
// of (7, 0) gives 49 < 64 and is closer, while (8, 0) gives 64 and is not. Without a view nothing
// counts as close, so AddPoint then neither ignores a point nor closes the outline.
bool Closer(const View* view, const Point3& a, const Point3& b, int pixels) {
  if (view == nullptr) return false;
  const int64_t reach = ToolPixels(pixels);
  return ScreenDistance2(*view, a, b) < reach * reach;
}

void DrawMarker(RenderContext* context, const Point3& point, AppResources::InterfaceTexture which) {
  App* app = App::Get();
  Texture* picture = app ? app->Resources().GetInterfaceTexture(which) : nullptr;
  if (picture == nullptr) return;
  const float half = AddShapeTool::kMarkerSize * 0.5f;
  context->DrawBillboard(point, picture, half, half, kRenderKindScreenQuad, kWhite, 0.0f, true);
}

// The wait cursor for the length of a scope.
class WaitCursorScope {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
  // gives it on every early return, and copying is deleted because a copy would restore twice.
  WaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

}  // namespace

AddShapeTool::AddShapeTool(int id, uint32_t serial) : CreateTool(id, serial) {}

AddShapeTool::~AddShapeTool() { ClearToolRulerMarks(); }

// ---- Drawing and the frame.

void AddShapeTool::Draw(RenderContext* context) {
  if (context != nullptr) {
    if (points_.empty()) {
      DrawMarker(context, current_, AppResources::kTexCtrlPoint);
    } else {
      // The outline so far with the cursor as its last point.
      std::vector<Point3> points = points_;
      // Work on copies: the cursor point must not get into the stored outline just by being drawn.
      std::vector<int> types = curveTypes_;
      points.push_back(current_);
      types.push_back(GetNewPointCurveType());
      Shape preview(0);
      BuildPreviewShape(preview, points, types);
      if (points.size() >= 2) {
        const Settings* settings = GetSettings();
        const uint32_t colour = settings ? settings->GetAddShapeColor() : 0xFF000000u;
        context->DrawPolyline3D(preview.outline.points, colour, kLineKind, preview.outline.closed);
      }
      DrawPoints(context, preview, points);
    }
  }
  QString text;
  ShowHelpText(text);
  PutToolHelpText(text);
  Tool::Draw(context);
}

void AddShapeTool::DrawPoints(RenderContext* context, Shape& shape,
                              const std::vector<Point3>& points) {
  if (context == nullptr || points.empty()) return;
  for (size_t i = 1; i < points.size(); ++i)
    DrawMarker(context, points[i], AppResources::kTexCtrlPoint);
  DrawMarker(context, points.front(), AppResources::kTexFirstCtrlPoint);
  const Settings* settings = GetSettings();
  if (settings && settings->autoDim) shape.DrawAutoDims(*context, 1.0f, DrawsBearings());
}

void AddShapeTool::Update() {
  CreateTool::Update();
  // Only the newest point follows a changed option; earlier points keep the type they had. Calling
  // back() relies on both lists having the same length.
  if (!points_.empty()) curveTypes_.back() = GetNewPointCurveType();
  UpdateRulerMarks();
}

void AddShapeTool::UpdateRulerMarks() {
  ShowToolRulerMarks(points_.empty() ? nullptr : &points_.back(), current_);
}

// ---- Input.

Point3 AddShapeTool::PickCursorPoint(const QPoint& point) {
  View* view = GetView();
  if (view == nullptr) return current_;
  // A search that finds the snapping switched off leaves no record.
  lastSearch_ = SnapQuery();
  // The pick can call AddSnapReferences on this tool, which fills lastSearch_, so the record has
  // to be emptied before this call and not after it.
  Point3 picked = view->PickPoint(ToScreen(point), GetShapeFlags(), kPickSnapKinds, 0);
  // Applied after the pick, so with Shift held the 45 degree direction wins over the snapped
  // position.
  if (!points_.empty() && UsesAngleConstraint() && IsKeyDown(kKeyShift)) {
    picked = ConstrainToDiagonal(picked, points_.back());
  }
  return picked;
}

bool AddShapeTool::OnMouseMove(const QPoint& point) {
  if (Tool::OnMouseMove(point)) return true;
  current_ = PickCursorPoint(point);
  if (View* view = GetView()) view->SetRedraw();
  return true;
}

bool AddShapeTool::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  // Picked anew at the click, so that lastSearch_ belongs to this very point when AddPoint copies
  // it into firstSnap_.
  current_ = PickCursorPoint(point);
  AddPoint(current_, false);
  return true;
}

bool AddShapeTool::OnRButtonUp(const QPoint& point) {
  if (Tool::OnRButtonUp(point)) return true;
  // A refused tool only waits for the switch it asked for.
  if (IsRefused()) return true;
  current_ = PickCursorPoint(point);
  AddPoint(current_, true);
  return true;
}

bool AddShapeTool::OnKeyDown(int key) {
  if (Tool::OnKeyDown(key)) return true;
  if (key == kKeyBack) {
    RemoveLastPoint();
    return true;
  }
  if (key != kKeyReturn) return false;
  // Enter counts as handled even when there is no point to measure from. A typed point is
  // therefore never the first one, and no stale snap record can reach firstSnap_.
  if (points_.empty() || IsRefused()) return true;
  Point3 typed;
  if (!AskPointAtAngleDistance(points_.back(), typed)) return true;
  current_ = typed;
  AddPoint(current_, false);
  return true;
}

void AddShapeTool::AddPoint(const Point3& point, bool finish) {
  View* view = GetView();
  if (view) view->SetRedraw();
  const size_t count = points_.size();
  // Tested before closing, so a click near both the last and the first point is ignored. Taking a
  // reach of 8 and 16 pixels, a click 10 pixels from the first point and far from the last gives
  // 100: not below 64, so with two points it becomes the third; with three points it is below 256
  // and closes the outline.
  const bool ignored =
      (count > 0 && Closer(view, point, points_.back(), kMinPointPixels)) ||
      (count == 2 && Closer(view, point, points_.front(), kMinPointPixels));
  if (!ignored) {
    if (count > 2 && Closer(view, point, points_.front(), kClosePixels)) {
      // On the first point: the outline closes there; the click itself is
      // not a point.
      CreateObject(true);
      return;
    }
    points_.push_back(point);
    curveTypes_.push_back(GetNewPointCurveType());
    if (count == 0) firstSnap_ = lastSearch_;
    OnPointAdded();
  }
  // OnPointAdded may already have created the object and emptied the points, as OutlineTool does
  // for some rows. This second call then finds too few points there and does nothing.
  if (finish) CreateObject(false);
}

void AddShapeTool::RemoveLastPoint() {
  if (!points_.empty()) {
    points_.pop_back();
    curveTypes_.pop_back();
  }
  if (View* view = GetView()) view->SetRedraw();
}

void AddShapeTool::ClearPoints() {
  points_.clear();
  curveTypes_.clear();
}

// ---- Snapping.

void AddShapeTool::AddSnapReferences(SnapQuery& query) {
  if (points_.size() > 2) query.TestPoints(points_);
  // The second point (and later ones) may leave the edge or midpoint the
  // first point was snapped to at a right angle. Not without points: the
  // first point is gone.
  if (!points_.empty() &&
      (firstSnap_.kind == SnapKind::Edge ||
       (firstSnap_.kind == SnapKind::Midpoint && points_.size() == 1))) {
    // After an edge snap this is offered for every later point, after a midpoint snap only for the
    // second.
    query.TestPerpendicular(firstSnap_.segmentStart, firstSnap_.segmentEnd, firstSnap_.snapped);
  }
  // The tool is asked last: this is the search's final record.
  lastSearch_ = query;
}

// ---- A ready outline.

void AddShapeTool::CreateFromShape(const Shape& shape, uint32_t value) {
  WaitCursorScope wait;
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return;
  Control* control = table->CreateControl(GetObjectClassId());
  if (control == nullptr) return;
  // The static_cast below depends on this check; a control of another kind goes back to the table
  // that made it.
  if (!control->IsKindOf(kClassObject)) {
    table->DestroyControl(control);
    return;
  }
  auto* object = static_cast<Object*>(control);
  object->InitFromShape(shape, static_cast<int>(value), GetDefaultProps());
  // On the ground plane and in view.
  Point3 centre;
  object->GetCenter(centre);
  Point3 target = centre;
  if (View* view = GetView()) target = view->PlaceInView(centre, 0.0f);
  // Only the height is overridden. A centre of (10, 5, 20) with a place in view at (100, 5, 50)
  // gives the target (100, 0, 50) and a move by (90, -5, 30).
  target.y = 0.0f;
  object->Move(object->GetMatrix(), centre, target - centre, false, true);
  AddObject(object, GetCommandId());
  // Points clicked before the shape was loaded are dropped, but only on success; the early returns
  // above keep them.
  ClearPoints();
}

// ---- Creators.

void AppendAddShapeToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddShapeTool base;
  out.push_back(&base);
}
