/*
 * Carries out edits on two shapes as if they were one, holding no state beyond the two references,
 * so changes land directly in the owner's shapes. Queries and point edits go to the one shape
 * picked by an id or by the id inside a record. Selection changes and curve restores reach both
 * shapes, while a saved point record, passed without an id, is offered to each in turn.
 */
#include "geometry/shapepair.h"

bool ShapePair::GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                                       const ProjectionContext* view) const {
  return ShapeOfId(id).GetSubObjectScreenRect(id, out, view);
}

void ShapePair::SelectSubObject(int32_t id, bool on) {
  first_.SelectSubObject(id, on);
  second_.SelectSubObject(id, on);
}

bool ShapePair::IsSubObjectSelected(int32_t id) const { return ShapeOfId(id).IsPointSelected(id); }

void ShapePair::ClearSubSelection() {
  first_.ClearSelection();
  second_.ClearSelection();
}

int32_t ShapePair::InsertSubObject(const Point3& position, int32_t segmentId,
                                   std::vector<uint8_t>* saved) {
  return ShapeOfId(segmentId).InsertPointNear(position, segmentId, saved);
}

void ShapePair::RestoreSubObject(const std::vector<uint8_t>& saved) {
  if (!first_.RestoreSubObject(saved)) second_.RestoreSubObject(saved);
}

void ShapePair::DeleteSubObjects(const std::vector<int32_t>& ids,
                                 std::vector<std::vector<uint8_t>>* saved) {
  std::vector<int32_t> firstIds;
  std::vector<int32_t> secondIds;
  // Ids keep their relative order within each shape's list.
  for (const int32_t id : ids) (SubObjectShapeId(id) == 0 ? firstIds : secondIds).push_back(id);
  if (!firstIds.empty()) first_.DeletePoints(firstIds, saved);
  if (!secondIds.empty()) {
    // Collected apart and then appended, so the first shape's records stay in front; with a null
    // saved, neither shape is asked for records.
    std::vector<std::vector<uint8_t>> more;
    second_.DeletePoints(secondIds, saved ? &more : nullptr);
    if (saved) saved->insert(saved->end(), more.begin(), more.end());
  }
}

void ShapePair::RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) {
  first_.RestoreCurves(saved);
  second_.RestoreCurves(saved);
}

bool ShapePair::SetSubObjectInfo(const SubObjectInfo& info) {
  const auto* record = dynamic_cast<const ShapeSubObjectInfo*>(&info);
  // The null test must come first, because a record of another kind casts to null and has no id to
  // route by.
  return record && ShapeOfId(record->id).SetSubObjectInfo(*record);
}

std::unique_ptr<SubObjectInfo> ShapePair::GetSubObjectInfo(int32_t id) const {
  return ShapeOfId(id).GetSubObjectInfo(id);
}

void ShapePair::GetSubObjectPosition(Point3& out, int32_t id) const {
  out = Point3();
  ShapeOfId(id).GetSubObjectPosition(out, id);
}

void ShapePair::TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                   SubObjectInfo& out, bool handlesOnly) {
  const auto* from = dynamic_cast<const ShapeSubObjectInfo*>(&start);
  auto* to = dynamic_cast<ShapeSubObjectInfo*>(&out);
  // The start record's id alone picks the shape; the id in the output record is not consulted.
  if (from && to) ShapeOfId(from->id).TransformSubObject(matrix, *from, *to, handlesOnly);
}

void SetLineAcrossBox(Shape& shape, const BoundingBox& box) {
  if (!box.IsValid()) {
    shape.SetFromPoints(kIdentityMatrix, {}, {}, false);
    return;
  }
  // A box with x from -1 to 9 and z from 2 to 6 gives middle 4 and the points (-1, 0, 4) and (9,
  // 0, 4).
  const float middle = (box.min.z + box.max.z) * 0.5f;
  shape.SetFromPoints(kIdentityMatrix,
                      {Point3(box.min.x, 0.0f, middle), Point3(box.max.x, 0.0f, middle)},
                      {kPointSpline, kPointSpline}, false);
}
