/*
 * Turns clicks, cursor moves and typed distances into linear and radial plan dimensions, and
 * outline points into a 3-D dimension line. A press is picked to a scene point and given to the
 * tool's AddPoint, which filters it through AcceptPoint, stores it in points_ and, by the count,
 * creates, refreshes or finishes the preview. The first point's snap stays in saved_ and tells the
 * radial tool whether a centre click is still needed. The preview is the very object that Finish
 * adds to the scene, so until then the tool must destroy it when it is dropped.
 */
#include "tools/adddimtools.h"

#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "app/snapping.h"
#include "app/view.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/drawsink.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "objects/plan/caddim.h"
#include "objects/plan/cadradialdim.h"
#include "objects/plan/dimension.h"
#include "render/rendercontext.h"
#include "render/snapquery.h"
#include "tools/mirrortool.h"
#include "tools/placement.h"
#include "tools/typedentry.h"

namespace {

// Points are picked where the cursor is, with every snap kind but the
// fixed result, as the perspective view picks.
constexpr uint32_t kPickMask = 0;
// In two's complement -65 has every bit set except 64 (0x40).
constexpr int kPickSnapKinds = -65;
constexpr int kPickViewKind = 2;
// The snap kinds the tools read.
constexpr int kSnapEdge = 1;
constexpr int kSnapMidpoint = 8;
// The first point of a radial dimension always snaps to edges and arcs.
constexpr uint32_t kFirstRadialSnapKinds = 0x41;
// The point marker: 8 x 8 pixels.
constexpr float kMarkerHalf = 4.0f;
constexpr int kCircleSamples = 32;

ScreenPoint ToScreen(const QPoint& point) { return ScreenPoint(point.x(), point.y()); }

// Without settings the colour falls back to all bits set.
uint32_t AutoDimColour() {
  const Settings* settings = GetSettings();
  return settings ? settings->GetAutoDimColor() : 0xFFFFFFFFu;
}

// The plan circle about the centre through the rim point and its radius.
void DrawCircleAndRadius(RenderContext& context, const Point3& centre, const Point3& rim) {
  // Heights are left out of the radius: a centre (0, 5, 0) and a rim (3, 9, 4) give hypot(3, 4) =
  // 5.
  const float radius = std::hypot(rim.x - centre.x, rim.z - centre.z);
  std::vector<Point3> circle;
  MakeCirclePoints(centre, circle, radius, nullptr, kCircleSamples);
  const uint32_t colour = AutoDimColour();
  if (circle.size() >= 2) {
    context.DrawPlanCurve(circle.data(), static_cast<int>(circle.size()), true, true, colour);
  }
  const Point3 spoke[2] = {centre, rim};
  context.DrawPlanCurve(spoke, 2, false, true, colour);
  // A rim on the centre has no length to label. The label's segment is laid at height 0, whatever
  // the heights of the two points.
  if (radius > 0.0f) {
    context.LabelPolylineSegments({Point3(centre.x, 0.0f, centre.z), Point3(rim.x, 0.0f, rim.z)},
                                  kIdentityMatrix, false, true, colour, 1.0f);
  }
}

}  // namespace

// Copies the values out, so a kept snap does not change with later picks. Call it before anything
// picks again, or it describes the wrong point.
SavedSnap LatestSnap() {
  const SnapQuery& query = GetLastSnapQuery();
  SavedSnap saved;
  saved.kind = query.kind;
  saved.snapped = query.snapped;
  saved.segmentStart = query.segmentStart;
  saved.segmentEnd = query.segmentEnd;
  saved.arcCentre = query.arcCentre;
  saved.arcRadius = query.arcRadius;
  return saved;
}

// ---- What both tools share.

AddDimToolBase::AddDimToolBase(int id, uint32_t serial) : CreateTool(id, serial) {}

// Covers a tool that goes away in the middle of a dimension. An object already passed on by Finish
// is no longer held, so it is not touched here.
AddDimToolBase::~AddDimToolBase() { DropPreview(); }

// The cursor is remembered even when there is no view to pick in; the last current point is then
// returned unchanged.
Point3 AddDimToolBase::PickCursor(const QPoint& point) {
  cursor_ = point;
  hasCursor_ = true;
  View* view = GetView();
  if (view == nullptr) return current_;
  Point3 picked = view->PickPoint(ToScreen(point), kPickMask, kPickSnapKinds, kPickViewKind);
  if (IsKeyDown(kKeyShift) && !points_.empty()) picked = ConstrainToDiagonal(picked, points_.back());
  return picked;
}

// Callers must not store the point when this returns false. The distance is measured on the point
// as passed in, before Shift moves it, and only for the second point.
bool AddDimToolBase::AcceptPoint(Point3& point) {
  View* view = GetView();
  if (view) view->SetRedraw();
  if (points_.size() == 1 && view) {
    const ScreenPoint a = view->ProjectToScreen(points_.front());
    const ScreenPoint b = view->ProjectToScreen(point);
    // The differences are widened before they are squared, since a point projected far off the
    // screen could overflow an int.
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dy = static_cast<int64_t>(a.y) - b.y;
    const int64_t reach = ToolPixels(kMinClickPixels);
    // Squares are compared to avoid a root. With a reach of 8, an offset of (5, 6) gives 61 < 64
    // and is ignored, while (0, 8) gives 64 and counts.
    if (dx * dx + dy * dy < reach * reach) return false;
  }
  // OnLButtonDown passes its pick without the Shift constraint, so it is applied here and the
  // stored point agrees with the preview.
  if (IsKeyDown(kKeyShift) && !points_.empty()) point = ConstrainToDiagonal(point, points_.back());
  return true;
}

bool AddDimToolBase::OnLButtonDown(const QPoint& point) {
  if (CreateTool::OnLButtonDown(point)) return true;
  // A refused tool still consumes the press, without adding a point.
  if (IsRefused()) return true;
  View* view = GetView();
  current_ = view ? view->PickPoint(ToScreen(point), kPickMask, kPickSnapKinds, kPickViewKind)
                  : current_;
  cursor_ = point;
  hasCursor_ = true;
  AddPoint(current_);
  return true;
}

bool AddDimToolBase::OnRButtonDown(const QPoint& point) { return OnLButtonDown(point); }

bool AddDimToolBase::OnMouseMove(const QPoint& point) {
  if (CreateTool::OnMouseMove(point)) return true;
  cursor_ = point;
  hasCursor_ = true;
  // UpdatePreview does the picking from cursor_, so the cursor must be stored first.
  UpdatePreview();
  if (View* view = GetView()) view->SetRedraw();
  return true;
}

bool AddDimToolBase::OnKeyDown(int key) {
  if (CreateTool::OnKeyDown(key)) return true;
  if (key != kKeyReturn) return false;
  Point3 typed;
  // An angle and distance need a point to start from, so nothing is asked before the first click.
  // Enter counts as handled either way.
  if (!points_.empty() && !IsRefused() && AskPointAtAngleDistance(points_.back(), typed)) {
    current_ = typed;
    AddPoint(current_);
  }
  return true;
}

// A first point snapped to an edge gives the reference for all later points, one snapped to a
// midpoint only while the second is awaited.
void AddDimToolBase::AddSnapReferences(SnapQuery& query) {
  // Along the edge the first point snapped onto (and its extension).
  if (saved_.kind == kSnapEdge || (saved_.kind == kSnapMidpoint && points_.size() == 1)) {
    query.TestPerpendicular(saved_.segmentStart, saved_.segmentEnd, saved_.snapped);
  }
}

void AddDimToolBase::DrawMarker(RenderContext& context, const Point3& point) {
  App* app = App::Get();
  if (Texture* marker =
          app ? app->Resources().GetInterfaceTexture(AppResources::kTexCtrlPoint) : nullptr) {
    context.DrawBillboard(point, marker, kMarkerHalf, kMarkerHalf, kRenderKindScreenQuad,
                          0xFFFFFFFFu, 0.0f, true);
  }
}

// The raw pointer could outlive its object, so it is returned only while the reference still
// yields the same control.
Object* AddDimToolBase::LivePreview() const {
  if (previewObject_ == nullptr) return nullptr;
  const Control* live = previewRef_.Get();
  return live == static_cast<const Control*>(previewObject_) ? previewObject_ : nullptr;
}

void AddDimToolBase::HoldPreview(Object* preview) {
  previewObject_ = preview;
  if (preview == nullptr) return;
  // The reference must be set before UpdatePreview, which finds the object through LivePreview and
  // would otherwise see none. The update opened below is closed by Finish.
  previewRef_.Set(preview);
  UpdatePreview();
  preview->BeginUpdate(0);
}

void AddDimToolBase::DropPreview() {
  if (Object* live = PreviewToDestroy(previewObject_, previewRef_)) DestroyPreviewObject(*live);
  // Both members are cleared even if there was nothing to destroy, so LivePreview gives null from
  // here on.
  previewObject_ = nullptr;
  previewRef_ = ControlRef();
}

// The last refresh needs points_ and saved_, so it runs before they are cleared. The tool lets go
// of the object before adding it, so that a later DropPreview cannot destroy it. If the preview
// has gone, the points are still cleared but nothing is added.
void AddDimToolBase::Finish() {
  UpdatePreview();
  Object* preview = LivePreview();
  points_.clear();
  saved_ = SavedSnap();
  previewObject_ = nullptr;
  previewRef_ = ControlRef();
  if (preview == nullptr) return;
  preview->EndUpdate();
  AddObject(preview, GetCommandId());
}

void AddDimToolBase::Cancel() {
  DropPreview();
  points_.clear();
  CreateTool::Cancel();
}

// ---- The linear dimension.

AddCadDimTool::AddCadDimTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

AddCadDimTool::~AddCadDimTool() = default;

void AddCadDimTool::SetCursor() {
  SetAppCursor(kCursor);
}

// The cast holds because CreatePreview is this tool's only source of a preview and makes a CadDim.
CadDim* AddCadDimTool::GetPreview() const { return static_cast<CadDim*>(LivePreview()); }

int AddCadDimTool::GetObjectClassId() const { return kClassCadDim; }

PropRecordList* AddCadDimTool::GetDefaultProps() { return &CadDim::ClassPropList(); }

void AddCadDimTool::ShowOptions() {
  ShowOptionsPanel(PanelRequest::ForList(kClassCadDim, &CadDim::ClassPropList(), kClassCadDim));
}

// Moves the segment sideways by the label's distance from it. For p0 (0, 0, 0), p1 (10, 0, 0) and
// label (4, 0, 3) the foot is (4, 0, 0), the distance 3 and n (0, 0, 1), so the result is (0, 0,
// 0), (0, 0, 3), (10, 0, 3), (10, 0, 0).
std::vector<Point3> AddCadDimTool::DimensionPoints(const Point3& p0, const Point3& p1,
                                                   const Point3& label) {
  Point3 foot;
  ClosestPointOnSegment(foot, label, p0, p1);
  const float distance = Point3::Distance(foot, label);
  const Point3 along = p1 - p0;
  Point3 n(-along.z, along.y, along.x);
  n.Normalize();
  const Point3 toLabel = label - p0;
  // The dimension line lies on the label point's side.
  const float side = along.z * toLabel.x - along.x * toLabel.z > 0.0f ? -1.0f : 1.0f;
  const Point3 offset = n * (distance * side);
  return {p0, p0 + offset, p1 + offset, p1};
}

void AddCadDimTool::UpdatePreview() {
  if (IsRefused()) return;
  // This also runs before the first point, so the marker follows the cursor. With three points
  // stored the picking stops.
  if (hasCursor_ && points_.size() < 3) current_ = PickCursor(cursor_);
  CadDim* preview = GetPreview();
  if (preview == nullptr || points_.empty()) return;
  std::vector<Point3> corners;
  if (points_.size() == 1) {
    // Without a second point there is no label yet, so each end is doubled and the dimension line
    // lies on the segment itself.
    corners = {points_[0], points_[0], current_, current_};
  } else {
    corners = DimensionPoints(points_[0], points_[1], points_.size() >= 3 ? points_[2] : current_);
  }
  preview->InitFromPoints(corners);
}

void AddCadDimTool::CreatePreview() {
  if (GetPreview() != nullptr) return;
  HoldPreview(CreateObjectOf<CadDim>(kClassCadDim));
}

void AddCadDimTool::AddPoint(const Point3& point) {
  Point3 accepted = point;
  if (!AcceptPoint(accepted)) return;
  points_.push_back(accepted);
  // The snap must be taken before CreatePreview, which refreshes the preview and so picks again at
  // the cursor.
  if (points_.size() == 1) saved_ = LatestSnap();
  if (points_.size() == 1) {
    CreatePreview();
  } else if (points_.size() == 2) {
    UpdatePreview();
  } else {
    Finish();
  }
}

void AddCadDimTool::Draw(RenderContext* context) {
  if (context) {
    if (CadDim* preview = GetPreview()) {
      preview->DrawDeferred(*context, 1.0f);
    } else {
      // The marker stands in only until there is a preview to draw.
      DrawMarker(*context, current_);
    }
  }
  CreateTool::Draw(context);
}

// ---- The radial dimension.

AddCadRadialDimTool::AddCadRadialDimTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

AddCadRadialDimTool::~AddCadRadialDimTool() = default;

void AddCadRadialDimTool::SetCursor() {
  SetAppCursor(kCursor);
}

CadRadialDim* AddCadRadialDimTool::GetPreview() const {
  return static_cast<CadRadialDim*>(LivePreview());
}

int AddCadRadialDimTool::GetObjectClassId() const { return kClassCadRadialDim; }

PropRecordList* AddCadRadialDimTool::GetDefaultProps() { return &CadRadialDim::ClassPropList(); }

void AddCadRadialDimTool::ShowOptions() {
  ShowOptionsPanel(PanelRequest::ForList(kClassCadRadialDim, &CadRadialDim::ClassPropList(),
                                         kClassCadRadialDim));
}

// The arcs are a snapshot: objects added, changed or hidden later are not reflected until the tool
// is activated again. The old list is cleared before the scene check, so no stale arcs remain
// without a scene.
void AddCadRadialDimTool::Activate() {
  CreateTool::Activate();
  saved_ = SavedSnap();
  arcs_.clear();
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  const int viewKind = scene->GetActiveViewKind();
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    if (object == nullptr || object->IsHidden() || object->IsFrozen()) continue;
    if (!object->IsShownInView(viewKind)) continue;
    if (const Shape* shape = object->GetShape()) shape->CollectArcs(object, arcs_);
  }
}

// Arcs are offered only for the first point; later points get the shared edge reference.
void AddCadRadialDimTool::AddSnapReferences(SnapQuery& query) {
  if (points_.empty()) {
    for (const ArcRecord& arc : arcs_) {
      query.TestRadius(arc.centre, arc.radius, arc.startAngle, arc.endAngle);
    }
    return;
  }
  AddDimToolBase::AddSnapReferences(query);
}

void AddCadRadialDimTool::UpdatePreview() {
  if (IsRefused()) return;
  if (points_.size() >= 3) {
    current_ = points_[2];
  } else if (!points_.empty()) {
    if (hasCursor_) current_ = PickCursor(cursor_);
  } else if (hasCursor_) {
    // The first point always snaps to edges and to the collected arcs.
    Settings* settings = GetSettings();
    bool wasOn = true;
    uint32_t kinds = 0;
    if (settings) {
      wasOn = settings->snapEnabled;
      kinds = settings->snapTypes;
      // The user's kinds count only if snapping was on. Kinds of 8 become 0x49 when it was on and
      // 0x41 when it was off.
      settings->snapTypes = (wasOn ? kinds : 0u) | kFirstRadialSnapKinds;
      settings->snapEnabled = true;
    }
    current_ = PickCursor(cursor_);
    // The override may last only for the one pick above; an exit added in between would leave the
    // user's settings changed.
    if (settings) {
      settings->snapEnabled = wasOn;
      settings->snapTypes = kinds;
    }
  }
  CadRadialDim* preview = GetPreview();
  if (preview == nullptr) return;
  // The order is centre, rim, label. An arc snap supplies the centre and the rim; otherwise the
  // first click is the rim and the second the centre.
  if (ArcSnapped()) {
    preview->InitFromPoints(saved_.arcCentre, saved_.snapped, current_);
  } else if (points_.size() >= 2) {
    preview->InitFromPoints(points_[1], points_[0], current_);
  }
}

void AddCadRadialDimTool::CreatePreview() {
  if (GetPreview() != nullptr) {
    UpdatePreview();
    return;
  }
  HoldPreview(CreateObjectOf<CadRadialDim>(kClassCadRadialDim));
}

// After an arc snap the first point makes the preview and the second finishes. Otherwise the
// second makes it and the third finishes, and a lone first point shows only the circle from Draw.
// The snap is saved first because ArcSnapped reads it.
void AddCadRadialDimTool::AddPoint(const Point3& point) {
  Point3 accepted = point;
  if (!AcceptPoint(accepted)) return;
  points_.push_back(accepted);
  if (points_.size() == 1) saved_ = LatestSnap();
  if (!ArcSnapped()) {
    if (points_.size() >= 3) {
      Finish();
    } else if (points_.size() == 2) {
      CreatePreview();
    }
  } else if (points_.size() >= 2) {
    Finish();
  } else {
    CreatePreview();
  }
}

// Only the point goes here; Update then drops the preview and forgets the snap if too few points
// are left.
void AddCadRadialDimTool::RemoveLastPoint() {
  if (!points_.empty()) points_.pop_back();
  if (View* view = GetView()) view->SetRedraw();
}

// Without an arc, going from two points to one drops the preview; with an arc, going from one to
// none does. The snap is reset last, because NeededPoints depends on it.
void AddCadRadialDimTool::Update() {
  CreateTool::Update();
  if (points_.size() >= NeededPoints()) return;
  if (GetPreview() != nullptr) {
    DropPreview();
    if (View* view = GetView()) view->SetRedraw();
  }
  if (points_.empty()) saved_ = SavedSnap();
}

bool AddCadRadialDimTool::OnKeyDown(int key) {
  if (key == kKeyBack && !IsRefused()) {
    RemoveLastPoint();
    return true;
  }
  return AddDimToolBase::OnKeyDown(key);
}

void AddCadRadialDimTool::Draw(RenderContext* context) {
  if (context) {
    if (ArcSnapped()) {
      // Before the first click no rim point is fixed, so the radius is drawn along x from the
      // arc's centre.
      const Point3 rim =
          saved_.arcCentre + Point3(saved_.arcRadius, 0.0f, 0.0f);
      DrawCircleAndRadius(*context, saved_.arcCentre, points_.empty() ? rim : saved_.snapped);
    } else if (!points_.empty()) {
      // Until the centre is clicked, the cursor's point stands in for it and the circle changes
      // with the cursor.
      const Point3& centre = points_.size() >= 2 ? points_[1] : current_;
      DrawCircleAndRadius(*context, centre, points_[0]);
      for (const Point3& point : points_) DrawMarker(*context, point);
    }
    DrawMarker(*context, current_);
    if (CadRadialDim* preview = GetPreview()) preview->DrawDeferred(*context, 1.0f);
  }
  CreateTool::Draw(context);
}

// ---- The 3-D dimension line.

namespace {

constexpr uint32_t kPickPaving = 0x20000;
constexpr int kDimensionCursor = 42;

// The row below keeps this function's address, so the list is not fetched while the table is being
// initialised.
PropRecordList& DimensionList() { return Dimension::ClassPropList(); }

// At least 2 points are needed. There is no curve list (nullptr, 0), and a closed line repeats its
// first point, so BuildObject needs the points alone.
const OutlineToolRow kDimensionRow = {
    kClassAddDimensionTool, AddDimensionTool::kCommandId, kDimensionCursor, kClassDimension,
    &DimensionList, &DimensionList, kClassDimension, PanelRequest::kOwnPanelId, kPickPaving,
    OutlinePreview::kPaving, nullptr, 0, 2, OutlineSetup::kLoopByRepetition, true, false};

}  // namespace

AddDimensionTool::AddDimensionTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kDimensionRow) {}

Object* AddDimensionTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* dimension = CreateObjectOf<Dimension>(kClassDimension);
  if (dimension == nullptr) return nullptr;
  dimension->InitFromPoints(setup.points);
  return dimension;
}

void AppendDimensionToolCreators(std::vector<ControlCreator*>& out) {
  // The statics outlive the call, so the list can hold their addresses.
  static CreatorAddCadDimTool linear;
  static CreatorAddCadRadialDimTool radial;
  static CreatorAddDimensionTool line;
  out.push_back(&linear);
  out.push_back(&radial);
  out.push_back(&line);
}
