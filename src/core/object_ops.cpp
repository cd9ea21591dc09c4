// The scene object base: picking, moving and turning, snapping, and the
// outline (sub-object) operations that the base answers through the
// object's shape.

#include <cmath>

#include "core/object.h"
#include "core/transformobj.h"
#include "geometry/shape.h"

namespace {

// The shape's own id: sub-object ids of the object's main outline carry
// no shape-number bits.
bool IsOwnShapeId(int32_t id) { return (id & kSubObjectShapeMask) == 0; }

// Only the first curve decides; later curves are not looked at. A shape with no curves counts as
// not open, so CanJoin refuses it too.
bool IsOpen(const Shape& shape) { return !shape.curves.empty() && !shape.curves[0]->closed; }

// Bounds included, on all three axes.
bool BoxContains(const BoundingBox& box, const Point3& p) {
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
         p.z >= box.min.z && p.z <= box.max.z;
}

// Replaces the target's curves and transform by copies of the source's; the
// target keeps its own options and id.
void CopyCurvesInto(Shape& target, const Shape& source) {
  // Copying a shape onto itself would change nothing, so its curves are left alone.
  if (&target == &source) return;
  // The source is const and keeps its curves; the target is given separate copies made here.
  CurveList copies;
  CopyCurves(copies, source.curves);
  target.xform = source.xform;
  target.SetCurves(copies);
}

}  // namespace

// ---- Picks through the shape.

void Object::PickPoints(PickContext& context) {
  if (const Shape* shape = GetShape()) shape->PickSubObjectInView(context, this);
}

void Object::PickShape(PickContext& context) {
  if (const Shape* shape = GetShape()) shape->Pick(context, this);
}

void Object::PickSegments(PickContext& context) {
  if (const Shape* shape = GetShape()) shape->PickSegment(context, this);
}

// The result is false without a shape, and out is then left unwritten, so callers must test the
// result before reading the rectangle.
bool Object::GetSubObjectScreenRect(int32_t id, ScreenRect& out, const ProjectionContext* view) {
  const Shape* shape = GetShape();
  return shape && shape->GetSubObjectScreenRect(id, out, view);
}

// An object with a shape draws its outline; one without falls back to its screen rectangle, drawn
// by the renderer.
void Object::DrawPlanOutline(RenderContext& context) {
  const bool highlighted = HasFlags(kObjectHighlighted);
  if (const Shape* shape = GetShape()) {
    ObjectScene* scene = GetObjectScene();
    const bool selected = IsSelected();
    // Handles need all three: a selected object, a scene, and that scene being in sub-object mode.
    const bool handles = selected && scene && scene->IsSubObjectMode();
    // The outline is lit when highlighted; -1 draws it white.
    shape->Draw(context, handles, selected, 1.0f, highlighted ? 1 : 0, -1);
    return;
  }
  // The rectangle fallback is skipped during an update; the shape branch above has no such test.
  if (IsUpdating()) return;
  ObjectRenderer* renderer = GetObjectRenderer();
  ScreenRect rect;
  if (renderer && GetScreenRect(rect, 0)) renderer->DrawRectOutline(context, rect, highlighted);
}

// ---- Transform records.

TranslateObj* Object::CreateTranslator() { return new TranslateObj(*this); }

// A record that is not a TranslateObj is ignored. The move starts from the matrix stored in the
// record, not the current one, so applying the same record twice gives the same placement.
void Object::ApplyTranslator(TransformObj& record) {
  const auto* move = dynamic_cast<const TranslateObj*>(&record);
  if (!move) return;
  Move(record.GetStartMatrix(), record.GetStartPoint(), move->GetOffset(), move->IsVertical(),
       true);
}

// Unlike ApplyTranslator, this takes a record of any kind: the failed cast only makes vertical
// false. The offset stored in the record is not used, just its start matrix and start point.
void Object::ApplyTranslatorMatrix(TransformObj& record) {
  const auto* move = dynamic_cast<const TranslateObj*>(&record);
  const bool vertical = move && move->IsVertical();
  Move(record.GetStartMatrix(), record.GetStartPoint(), Point3(), vertical, false);
}

// ---- Moving, turning and scaling.

void Object::Move(const Matrix4& start, const Point3&, const Point3& offset, bool, bool) {
  // Working from the start matrix keeps repeated calls during one drag from adding up: offsets of
  // 1 and then 3 along x end 3 from the start, not 4. The start point and both flags have no
  // effect in this version.
  Matrix4 matrix = start;
  matrix.AddTranslation(offset);
  SetMatrix(matrix);
}

void Object::Rotate(const Matrix4& start, const Point3& centre, const Point3&, float angle,
                    float addedAngle) {
  // The product reads left to right: the start placement, the centre brought to the origin, the
  // turn about Y, then the centre put back. Changing the order would turn the object about another
  // point. The two angles are simply summed.
  const Matrix4 matrix = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                         Matrix4::RotationY(angle + addedAngle) *
                         Matrix4::Translation(centre.x, centre.y, centre.z);
  SetMatrix(matrix);
}

void Object::Scale(const Matrix4& start, const Point3& centre, const Point3&, const Point3& scale,
                   const Point3& addedScale) {
  // The factors are added, not multiplied: a scale of 1 with an added 0.5 gives 1.5. The neutral
  // added value is therefore 0, not 1.
  const Point3 factor = scale + addedScale;
  // Scaling comes after the start matrix, so it stretches along the axes of the space the object
  // is placed in, not its own turned axes. The centre stays fixed.
  const Matrix4 matrix = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                         Matrix4::Scaling(factor.x, factor.y, factor.z) *
                         Matrix4::Translation(centre.x, centre.y, centre.z);
  SetMatrix(matrix);
}

// ---- Snapping.

void Object::CollectSnapPoints(SnapQuery& query) {
  Shape* shape = GetShape();
  ObjectScene* scene = GetObjectScene();
  if (!shape || !scene) return;
  Point3 cursor;
  const Shape* excluded = nullptr;
  uint32_t options = 0;
  scene->ReadSnapQuery(query, cursor, excluded, options);
  // The shape the query excludes must offer no candidates, or it could snap to itself.
  if (shape == excluded) return;

  // The plan rectangle of the bounds grown by a quarter of their size on
  // each side.
  BoundingBox area = GetBounds();
  // The size is taken before either corner moves, so both sides grow by the same margin. Bounds
  // from x = 0 to 8 have size 8 and margin 2, giving -2 to 10.
  const Point3 size = area.Size();
  area.min = Point3(area.min.x - size.x * 0.25f, 0.0f, area.min.z - size.z * 0.25f);
  area.max = Point3(area.max.x + size.x * 0.25f, 0.0f, area.max.z + size.z * 0.25f);
  // Height is 0 in both the area and the tested point, so only x and z decide. This cheap test
  // comes before any candidates are gathered.
  if (!BoxContains(area, Point3(cursor.x, 0.0f, cursor.z))) return;

  shape->AddSnapCandidates(query);
  // Arcs are tested in addition to the candidates above, and only when the query's options carry
  // this bit.
  if ((options & 0x40) != 0) {
    std::vector<ArcRecord> arcs;
    shape->CollectArcs(this, arcs);
    for (const ArcRecord& arc : arcs) {
      scene->TestSnapRadius(query, arc.centre, arc.radius, arc.startAngle, arc.endAngle);
    }
  }
}

// Without a scene the point passes through unchanged and the result is false, so out is usable
// either way.
bool Object::SnapPoint(Point3& out, const Point3& point, int mode) {
  if (ObjectScene* scene = GetObjectScene()) return scene->SnapPoint(out, point, mode);
  out = point;
  return false;
}

// The matrix goes into the curves themselves; the object's own matrix is not changed here, so a
// caller that bakes it must deal with that separately.
void Object::BakeTransform(const Matrix4& matrix) {
  Shape* shape = GetShape();
  if (!shape) return;
  shape->TransformCurves(matrix);
  std::vector<Object*> attached;
  TransferAttached(attached, -1);
  for (Object* object : attached) {
    // The list may hold null entries, which are skipped.
    if (object) object->Flip();
  }
}

// ---- The outline and its points.

bool Object::CanEditShape() const { return GetShape() != nullptr; }

// The second GetShape call is dereferenced unchecked, which relies on CanEditShape being true only
// when there is a shape.
bool Object::CanEditSubObjects() const { return CanEditShape() && GetShape()->CountPoints() > 0; }

void Object::SelectSubObject(int32_t id, bool on) {
  if (Shape* shape = GetShape()) shape->SelectSubObject(id, on);
}

bool Object::IsSubObjectSelected(int32_t id) const {
  const Shape* shape = GetShape();
  return shape && shape->IsPointSelected(id);
}

int Object::GetSubObjectCount() const {
  const Shape* shape = GetShape();
  return shape ? shape->CountPoints() : 0;
}

// Without a shape the list is left as it was, not cleared.
void Object::ListSubObjects(std::vector<int32_t>& out) const {
  if (const Shape* shape = GetShape()) shape->ListSubObjects(out);
}

// An outline offers points only; the types with other kinds of sub-object
// answer for themselves.
int Object::GetSubObjectKind() const { return 0; }

bool Object::TestSubObjectPair(int32_t first, int32_t second) const {
  const Shape* shape = GetShape();
  return shape && shape->IsAdjacentPoint(first, second);
}

// This does a trial split into local lists and accepts the id only if ids fall on both sides. Ids
// that carry shape-number bits are refused before that.
bool Object::CanSplitAt(int32_t id) const {
  const Shape* shape = GetShape();
  if (!shape || !IsOwnShapeId(id)) return false;
  std::vector<int32_t> after;
  std::vector<int32_t> before;
  shape->SplitIds(id, after, before);
  return !after.empty() && !before.empty();
}

// Only the id lists are worked out; the shape is const and stays whole. The first list receives
// what CanSplitAt calls after, the second what it calls before.
void Object::SplitAt(int32_t id, std::vector<int32_t>& first, std::vector<int32_t>& second) {
  if (const Shape* shape = GetShape()) {
    shape->SplitIds(id, first, second);
  } else {
    // Clearing keeps ids from an earlier call from being taken for a result.
    first.clear();
    second.clear();
  }
}

bool Object::CanJoin(int32_t id, const Object& other, int32_t otherId) const {
  const Shape* shape = GetShape();
  const Shape* otherShape = other.GetShape();
  // The shapes are compared rather than the objects, so an outline cannot be joined to itself.
  if (!shape || !otherShape || shape == otherShape) return false;
  if (!IsOpen(*shape) || !IsOpen(*otherShape)) return false;
  return shape->CanJoin(id, *otherShape, otherId);
}

bool Object::CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>& items) const {
  const Shape* shape = GetShape();
  return shape && shape->CanDeleteSubObjects(items);
}

void Object::ClearSubSelection() {
  if (Shape* shape = GetShape()) shape->ClearSelection();
}

// Returns -1 when there is no shape, and saved is then left untouched.
int32_t Object::InsertSubObject(const Point3& position, int32_t segmentId,
                                std::vector<uint8_t>* saved) {
  Shape* shape = GetShape();
  return shape ? shape->InsertPointNear(position, segmentId, saved) : -1;
}

void Object::RestoreSubObject(const std::vector<uint8_t>& saved) {
  if (Shape* shape = GetShape()) shape->RestoreSubObject(saved);
}

void Object::DeleteSubObjects(const std::vector<int32_t>& ids,
                              std::vector<std::vector<uint8_t>>* saved) {
  if (Shape* shape = GetShape()) shape->DeletePoints(ids, saved);
}

void Object::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  if (Shape* shape = GetShape()) shape->RestoreCurves(saved);
}

bool Object::SetSubObjectInfo(const SubObjectInfo& info) {
  Shape* shape = GetShape();
  // Casting the address gives null for another kind of record instead of throwing, so such a
  // record is refused with false.
  const auto* record = dynamic_cast<const ShapeSubObjectInfo*>(&info);
  return shape && record && shape->SetSubObjectInfo(*record);
}

std::unique_ptr<SubObjectInfo> Object::GetSubObjectInfo(int32_t id) const {
  const Shape* shape = GetShape();
  if (!shape) return nullptr;
  return shape->GetSubObjectInfo(id);
}

void Object::GetSubObjectPosition(Point3& out, int32_t id) const {
  // The point is reset first, so a caller never reads a stale position when there is no shape.
  out = Point3();
  if (const Shape* shape = GetShape()) shape->GetSubObjectPosition(out, id);
}

bool Object::GetSegmentPoint(int32_t first, int32_t second, Point3& out) const {
  out = Point3();
  const Shape* shape = GetShape();
  return shape && shape->GetSegmentMidpoint(first, second, out);
}

void Object::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                SubObjectInfo& out, bool handlesOnly) {
  Shape* shape = GetShape();
  const auto* from = dynamic_cast<const ShapeSubObjectInfo*>(&start);
  auto* to = dynamic_cast<ShapeSubObjectInfo*>(&out);
  // Both records must be of the shape's kind; otherwise out stays as it was. The start record is
  // const, so a drag can transform it again and again without drift.
  if (shape && from && to) shape->TransformSubObject(matrix, *from, *to, handlesOnly);
}

int Object::CycleEdgeValue(int valueIndex, int32_t id) {
  Shape* shape = GetShape();
  if (!shape) return 0;
  // The cast drops any fraction of the returned value. A result of 0 also stands for having no
  // shape.
  return static_cast<int>(shape->CyclePointParam(valueIndex, id, 0.0f, 1.0f));
}

void Object::SetShape(const Shape& shape, float offset, bool keepIfTiny, bool) {
  Shape* own = GetShape();
  if (!own) return;
  CopyCurvesInto(*own, shape);
  // The curves have already been replaced here; only the shift is skipped. With keepIfTiny an
  // offset of 0.000005 is dropped, while without it ShiftOutline runs even for 0.
  if (keepIfTiny && std::fabs(offset) < 0.00001f) return;
  own->ShiftOutline(offset);
}

void Object::SetShapeOffset(const Shape& shape, float offset) {
  Shape* own = GetShape();
  if (!own) return;
  CopyCurvesInto(*own, shape);
  // Only an exact zero skips the shift, so an offset of 0.000005 is still applied, unlike in
  // SetShape with keepIfTiny.
  if (offset != 0.0f) own->ShiftOutline(offset);
}

void Object::FilletCorners(float value, bool relative, bool bevel, int radiusIndex) {
  // Bevelling asks the bevel rule: outlines whose corners cannot be rounded
  // (buildings, fences) can still be bevelled.
  if (bevel ? !CanChamfer() : !CanFillet()) return;
  // One call serves both rounding and bevelling, so the flag must be passed on. A refusal above is
  // silent: the caller gets no result to test.
  if (Shape* shape = GetShape()) shape->RoundCorners(value, relative, bevel, radiusIndex);
}
