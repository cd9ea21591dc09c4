// The rotate and scale tools, the rotation angle of a drag and its gizmo.

#include "tools/rotatetool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/object.h"
#include "core/transformobj.h"
#include "geometry/angles.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "util/edition.h"
#include "util/framevalues.h"
#include "util/units.h"

namespace {

// String table ids of the labels that stand before the equals sign in the two readouts.
constexpr int kAngleTextId = 6569;
constexpr int kScaleTextId = 6532;
// The gizmo's radius: inches in the 3-D view, pixels elsewhere.
constexpr float kGizmoRadius3D = 120.0f;
constexpr float kGizmoRadiusPixels = 100.0f;
constexpr int kGizmoLineKind = 64;

// Where the view ray through the client point meets the horizontal plane at
// the height; false when it misses.
bool RayOnLevel(View& view, const QPoint& point, float height, Point3& out) {
  // The plane equation is y - height = 0, so the height enters negated. Only the segment between
  // the two ray ends is tested, so a level beyond its end counts as a miss.
  Point3 start, end;
  view.ClientToRay(ScreenPoint(point.x(), point.y()), start, end);
  const Plane plane(0.0f, 1.0f, 0.0f, -height);
  return IntersectSegmentPlane(start, end, plane, &out);
}

}  // namespace

// ---- The angle of a drag.

float SnapAngle(float angle, float step) {
  // The negated test also catches a NaN step. Angles are drawn to a step only when close to it:
  // with step 0.5, an angle of 1.04 becomes 1.0 only if 0.04 is below the tolerance, and otherwise
  // stays 1.04.
  if (!(step > 0.0f)) return angle;
  const float snapped = step * std::round(angle / step);
  return std::fabs(snapped - angle) < kAngleSnapTolerance ? snapped : angle;
}

// Both client points are projected onto the pivot's level, and the result is the angle from press
// to cursor about the pivot. The outputs start at the pivot, so a missing view or a missed ray
// leaves them there with angle 0.
float RotationAngle(View* view, const QPoint& cursor, const QPoint& press, const Point3& pivot,
                    Point3& start, Point3& current) {
  start = pivot;
  current = pivot;
  if (!view) return 0.0f;
  Point3 a, b;
  if (!RayOnLevel(*view, press, pivot.y, a) || !RayOnLevel(*view, cursor, pivot.y, b)) {
    return 0.0f;
  }
  start = a;
  current = b;
  const float from = AngleInGroundPlanePlus90(start - pivot);
  const float to = AngleInGroundPlanePlus90(current - pivot);
  // Snapping changes only the returned angle; the current point stays under the cursor, so the
  // gizmo can differ slightly from the applied turn.
  float angle = AngleDifference(from, to);
  const Settings* settings = GetSettings();
  if (settings && settings->angleSnap) angle = SnapAngle(angle, settings->angleSnapSize);
  return angle;
}

void DrawRotationGizmo(RenderContext& context, const Point3& pivot, const Point3& start,
                       const Point3& current) {
  const View* view = GetView();
  const bool perspective = view && view->GetActiveSlot() == View::kSlotPerspective;
  // Outside the perspective view the radius is converted from pixels, which keeps the gizmo the
  // same size on screen at any zoom.
  const float radius = perspective ? kGizmoRadius3D : context.FromPixels(kGizmoRadiusPixels);
  const Settings* settings = GetSettings();
  const uint32_t colour = settings ? settings->GetSelectedColor() : 0xFFFFFFFFu;

  const Point3 toStart = start - pivot;
  // The arm towards the press point is brought to the radius. An offset of (30, 40) has length 50,
  // so radius 100 doubles it to (60, 80). A press on the pivot has no direction, and the arm then
  // collapses to a point instead of dividing by zero.
  const float length = std::sqrt(toStart.x * toStart.x + toStart.z * toStart.z);
  Point3 startEnd = pivot;
  if (length > 0.00001f) {
    startEnd = pivot + Point3(toStart.x, 0.0f, toStart.z) * (radius / length);
  }
  // Two separate segments: the first ends on the radius, the second runs to the current point at
  // its full distance.
  const Point3 lines[4] = {pivot, startEnd, pivot, current};
  context.DrawLines(lines, 2, colour, kGizmoLineKind);
  context.DrawLines(lines + 2, 2, colour, kGizmoLineKind);

  // The pie between the two headings, closed through the pivot.
  const float from = AngleInGroundPlanePlus90(start - pivot);
  const float to = AngleInGroundPlanePlus90(current - pivot);
  std::vector<Point3> arc;
  // The smaller heading goes first whichever way the drag turns.
  MakeArcPoints(pivot, arc, std::min(from, to), std::max(from, to), radius, nullptr, 32, true);
  if (arc.size() >= 2) {
    arc.insert(arc.begin(), pivot);
    context.DrawPolyline3D(arc, colour, kGizmoLineKind, true);
  }
}

void ShowRotationFeedback(RenderContext& context, const Point3& pivot, const Point3& start,
                          const Point3& current, float angle) {
  if (IsPhotoEdition()) {
    PutToolHelpText(RotationReadout(angle));
    return;
  }
  DrawRotationGizmo(context, pivot, start, current);
}

// The sign is turned for display, matching the one KeyboardEntry applies: a typed 30 is stored as
// -30 degrees and reads as 30 again. The UTF-8 buffers are temporaries that last until the
// formatting is done, so their pointers must not be kept in variables beforehand.
QString RotationReadout(float angle) {
  const int decimals = IsPhotoEdition() ? 0 : 1;
  return platform::CFormat("%s = %s", platform::LoadString(kAngleTextId).toUtf8().constData(),
                           FormatValue(ValueKind::Angle, -angle * kRadiansToDegrees, decimals)
                               .toUtf8()
                               .constData());
}

QString ScaleReadout(float factor) {
  // A factor of 1.25 reads as 125.0%.
  return platform::CFormat("%s = %.1f%%",
                           platform::LoadString(kScaleTextId).toUtf8().constData(),
                           static_cast<double>(factor * 100.0f));
}

// Cursor and press move by the same jump, so their difference, which drives the drag, is kept.
// With cursor y 2, press y 300 and a jump of 700 they become 702 and 1000, still 298 apart.
void WrapDragCursor(QPoint& cursor, QPoint& press) {
  View* view = GetView();
  Viewport* viewport = view ? view->GetViewport() : nullptr;
  if (!viewport) return;
  const ScreenPoint jump = viewport->WrapCursor(ScreenPoint(cursor.x(), cursor.y()));
  cursor += QPoint(jump.x, jump.y);
  press += QPoint(jump.x, jump.y);
}

// ---- RotateTool.

RotateTool::RotateTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}

void RotateTool::SetCursorOverSelected() { SetAppCursor(kCursorOverSelected); }

std::unique_ptr<TransformObj> RotateTool::CreateTransformObj(Object& object) {
  return std::make_unique<RotateObj>(object);
}

Point3 RotateTool::GetPivot(Object& object) {
  Point3 pivot;
  object.GetPivotPoint(pivot);
  return pivot;
}

void RotateTool::ComputeTransform(TransformObj& record) {
  // Every record of a step gets the one angle: it is computed again only
  // for a new frame or a new cursor position, so that the last position
  // before a release is never lost to an angle kept from earlier in the
  // same frame.
  const uint32_t frame = GetFrameCounter();
  // The frame is part of the test because a view that moved can give another angle under a resting
  // cursor.
  if (!computed_ || computedFrame_ != frame || computedCursor_ != cursor_ ||
      computedPress_ != press_) {
    angle_ = RotationAngle(GetView(), cursor_, press_, pivot_, start_, current_);
    computed_ = true;
    computedFrame_ = frame;
    computedCursor_ = cursor_;
    computedPress_ = press_;
  }
  if (auto* rotate = dynamic_cast<RotateObj*>(&record)) rotate->SetAngle(angle_);
}

// A cancelled dialog returns false before any record is touched.
bool RotateTool::KeyboardEntry(Records& records) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  float radians = 0.0f;
  if (!dialogs || !dialogs->AskAngle(radians)) return false;
  for (const auto& record : records) {
    if (auto* rotate = dynamic_cast<RotateObj*>(record.get())) rotate->SetAngle(-radians);
  }
  return true;
}

void RotateTool::OnDragStep() { ShowReadout(RotationReadout(angle_)); }

void RotateTool::Draw(RenderContext* context) {
  TransformTool::Draw(context);
  // Drawn only during a running drag without navigation, and only once the start and current
  // points have been computed.
  if (context && captured_ && !pressed_ && navMode_ == NavigationMode::kNone && computed_ &&
      transforming_) {
    ShowRotationFeedback(*context, pivot_, start_, current_, angle_);
  }
}

// ---- ScaleTool.

ScaleTool::ScaleTool(int id, uint32_t serial) : ToolOfKindWithHelp(id, serial) {}

void ScaleTool::SetCursorOverSelected() { SetAppCursor(kCursorOverSelected); }

std::unique_ptr<TransformObj> ScaleTool::CreateTransformObj(Object& object) {
  return std::make_unique<ScaleObj>(object);
}

// Scaling works about the object's anchor point, whereas RotateTool uses the pivot point.
Point3 ScaleTool::GetPivot(Object& object) {
  Point3 pivot;
  object.GetAnchorPoint(pivot);
  return pivot;
}

void ScaleTool::ComputeTransform(TransformObj& record) {
  WrapDragCursor(cursor_, press_);
  // Client y grows downwards, so dragging up enlarges. Moving up by kPixelsPerDoubling gives
  // factor 2; moving down is stopped at kMinFactor.
  factor_ = std::max(kMinFactor,
                     1.0f + static_cast<float>(press_.y() - cursor_.y()) / kPixelsPerDoubling);
  // The record takes the change, not the factor: 1.5 is passed as 0.5 and 1 as 0, equally on the
  // three axes.
  const float change = factor_ - 1.0f;
  if (auto* scale = dynamic_cast<ScaleObj*>(&record)) scale->SetScale(Point3(change, change, change));
}

// The lower limit is written as a negated comparison so that a NaN entry also becomes kMinFactor.
bool ScaleTool::KeyboardEntry(Records& records) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  float factor = 1.0f;
  if (!dialogs || !dialogs->AskScale(factor)) return false;
  // An entry never shrinks below the smallest size a drag reaches (nor
  // collapses or turns an object inside out).
  if (!(factor >= kMinFactor)) factor = kMinFactor;
  const float change = factor - 1.0f;
  for (const auto& record : records) {
    if (auto* scale = dynamic_cast<ScaleObj*>(record.get())) {
      scale->SetScale(Point3(change, change, change));
    }
  }
  return true;
}

void ScaleTool::OnDragStep() { ShowReadout(ScaleReadout(factor_)); }
