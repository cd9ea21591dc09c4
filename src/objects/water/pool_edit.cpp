// Outline and depth editing, moving and picking of the pool.
//
// The pool has two editable shapes: the outline (shape id 0) and the depth
// profile (shape id 1). The panel sets the edit mode; GetShape offers the
// shape the mode edits, and the sub-object operations reach the shape that
// an id's shape bits name, so that a depth point stays a depth point
// whatever the mode says.
#include <algorithm>
#include <cmath>

#include "geometry/box.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "geometry/shapepair.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"

namespace {

// The lowest and highest Height a pool can be lifted to.
constexpr float kMinHeight = 0.0f;
constexpr float kMaxHeight = 600.0f;
// Within 8 pixels on screen (squared).
constexpr float kOutlinePickPixels = 64.0f;
constexpr float kNoPick = 9999999.0f;
// Pick kinds that take no water hit.
constexpr int kPickKindNoWaterA = 3;
constexpr int kPickKindNoWaterB = 5;
constexpr int kPerspectivePick = 1;

// The edge values the edge tools step through: coping on or off while
// coping is edited, plain coping and the three infinity edges otherwise.
constexpr float kCopingFirst = 0.0f, kCopingLast = 1.0f;
constexpr float kEdgeFirst = 1.0f, kEdgeLast = 4.0f;

}  // namespace

// ---- Edit modes and the shapes.

void Pool::SetEditMode(int32_t mode) {
  if (mode == editMode_) return;
  editMode_ = mode;
  ResetInformation();
}

Shape* Pool::GetShape() const {
  return editMode_ == kEditDepthPoints ? depthProfile_.get() : outline_.get();
}

ShapePair Pool::EditedShapes() const { return ShapePair(*outline_, *depthProfile_); }

bool Pool::GetScreenRect(ScreenRect& out, int) { return outline_->GetScreenRect(out, nullptr); }

// ---- Sub-objects: routed by the id's shape bits.

bool Pool::GetSubObjectScreenRect(int32_t id, ScreenRect& out, const ProjectionContext* view) {
  return EditedShapes().GetSubObjectScreenRect(id, out, view);
}

void Pool::SelectSubObject(int32_t id, bool on) { EditedShapes().SelectSubObject(id, on); }

bool Pool::IsSubObjectSelected(int32_t id) const { return EditedShapes().IsSubObjectSelected(id); }

void Pool::ClearSubSelection() { EditedShapes().ClearSubSelection(); }

int32_t Pool::InsertSubObject(const Point3& position, int32_t segmentId,
                              std::vector<uint8_t>* saved) {
  return EditedShapes().InsertSubObject(position, segmentId, saved);
}

void Pool::RestoreSubObject(const std::vector<uint8_t>& saved) {
  EditedShapes().RestoreSubObject(saved);
}

void Pool::DeleteSubObjects(const std::vector<int32_t>& ids,
                            std::vector<std::vector<uint8_t>>* saved) {
  EditedShapes().DeleteSubObjects(ids, saved);
}

void Pool::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  EditedShapes().RestoreCurves(saved);
}

bool Pool::SetSubObjectInfo(const SubObjectInfo& info) {
  return EditedShapes().SetSubObjectInfo(info);
}

std::unique_ptr<SubObjectInfo> Pool::GetSubObjectInfo(int32_t id) const {
  return EditedShapes().GetSubObjectInfo(id);
}

void Pool::GetSubObjectPosition(Point3& out, int32_t id) const {
  EditedShapes().GetSubObjectPosition(out, id);
}

void Pool::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                              bool handlesOnly) {
  EditedShapes().TransformSubObject(start, matrix, out, handlesOnly);
}

// The edge tools step the edge kind (parameter 1 of the outline point that
// starts the edge); depth points have no edges.
int Pool::CycleEdgeValue(int valueIndex, int32_t id) {
  if (SubObjectShapeId(id) != kOutlineShapeId) return 0;
  const bool coping = editMode_ == kEditCopingEdges;
  return static_cast<int>(outline_->CyclePointParam(
      valueIndex, id, coping ? kCopingFirst : kEdgeFirst, coping ? kCopingLast : kEdgeLast));
}

// ---- Moving.

bool Pool::CanLift() const { return CanMoveVertically(); }
bool Pool::CanMoveVertically() const { return editMode_ == kEditNone; }
bool Pool::CanMoveSubObjectsVertically() const { return editMode_ == kEditDepthPoints; }
bool Pool::HasSubObjectHeights() const { return CanMoveSubObjectsVertically(); }

float Pool::LiftedHeight(float anchorHeight, float offset, bool snap, const BoundingBox& bounds) {
  float height = anchorHeight + offset;
  // A height that is no number keeps the pool on the ground.
  if (!std::isfinite(height)) height = kMinHeight;
  height = std::clamp(height, kMinHeight, kMaxHeight);
  if (snap && std::fabs(height) < bounds.SnapTolerance()) height = kMinHeight;
  return height;
}

void Pool::Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
                bool snap) {
  if (vertical) {
    height_ = LiftedHeight(anchor.y, offset.y, snap, bounds_);
    Rebuild();
    return;
  }
  Object::Move(start, anchor, offset, vertical, snap);
}

Matrix4 Pool::GetMatrix() const { return outline_->xform; }

void Pool::SetMatrix(const Matrix4& matrix) {
  outline_->xform = matrix;
  depthProfile_->xform = matrix;
  Rebuild();
}

void Pool::GetAnchor(Point3& out) const {
  const Point3 centre = bounds_.Center();
  out = Point3(centre.x, height_, centre.z);
}

void Pool::BakeTransform(const Matrix4& matrix) {
  // Both shapes take the matrix once, whichever of them the mode edits.
  depthProfile_->TransformCurves(matrix);
  outline_->TransformCurves(matrix);
  Rebuild();
}

// ---- Picking.

void Pool::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;

  const bool hasModel = model_ && bodyMaker_ && bodyMaker_ == GetMaker<PoolBodyMaker>();
  BoundingBox box = bounds_;
  BoundingBox modelBox;
  if (hasModel && bodyMaker_->GetModelBounds(*model_, modelBox) && modelBox.IsValid()) {
    box.Extend(modelBox.min);
    box.Extend(modelBox.max);
  }
  if (!box.IsValid() || !IntersectRayBox(box, context.origin, context.direction, context.range))
    return;

  // The water: the pick segment, carried on past its end far enough to
  // reach the water under the coping, against the water's plane.
  const float down = std::max(-context.direction.y, 0.01f);
  const float extension = (copingHeight_ + 2.0f) / down + 12.0f;
  const Point3 far = context.end + context.direction * extension;
  const Plane water(0.0f, 1.0f, 0.0f, -waterLevel_);
  Point3 onWater;
  if (innerOutline_.size() >= 3 && IntersectSegmentPlane(context.origin, far, water, &onWater) &&
      IsPointInPlanPolygon(innerOutline_, Point2(onWater.x, onWater.z))) {
    const float distance = (onWater - context.origin).Length();
    context.LimitSecondRange(distance - extension);
    if (context.viewKind != kPickKindNoWaterA && context.viewKind != kPickKindNoWaterB &&
        distance <= context.range + 0.01f) {
      const int kind = (context.flags & PickContext::kWater) ? PickContext::kWaterKind : 0;
      context.ReportHit(this, onWater, Point3(0.0f, 1.0f, 0.0f), distance, -1, kind);
    }
  }

  // The outline, in the perspective view.
  if (context.viewKind == kPerspectivePick) {
    Point3 onOutline;
    int segment = 0;
    const float distance =
        outline_->outline.PickDistance(context, onOutline, segment, kOutlinePickPixels);
    if (distance < kNoPick)
      context.ReportHit(this, onOutline, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }

  // The model.
  if (hasModel) {
    const float before = context.bestDistance;
    bodyMaker_->PickModel(*model_, context, *this);
    if (context.bestDistance < before) context.ReportObject(this);
  }
}

// ---- Life cycle.

void Pool::Select(bool on) {
  if (on != IsSelected()) ResetInformation();
  Object::Select(on);
}

void Pool::BeginUpdate(int flags) {
  Object::BeginUpdate(flags);
  ResetInformation();
}

int Pool::EndUpdate() {
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void Pool::AddToIndex() {
  Object::AddToIndex();
  // A pool read for an opened design is built by the update pass.
  if (!BuildLeftToOpen()) Rebuild();
}
