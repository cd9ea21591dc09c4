#pragma once
// An object's two shapes edited as one set of sub-objects: the first shape
// owns the ids whose shape bits are 0, the second every other id (an area
// and the line along it, say). Selection, insertion, deletion and the undo
// records are routed to the shape an id belongs to; the selection is
// cleared on both.
//
// ShapePair is a view: it holds references to shapes its owner keeps and
// is made where it is used.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"

struct ProjectionContext;

class ShapePair {
 public:
  ShapePair(Shape& first, Shape& second) : first_(first), second_(second) {}

  // The shape that owns the id.
  Shape& ShapeOfId(int32_t id) const { return SubObjectShapeId(id) == 0 ? first_ : second_; }

  bool GetSubObjectScreenRect(int32_t id, ScreenRect& out, const ProjectionContext* view) const;
  // Each shape takes only ids of its own.
  void SelectSubObject(int32_t id, bool on);
  bool IsSubObjectSelected(int32_t id) const;
  void ClearSubSelection();
  // The new point's id, or -1.
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved);
  // The first shape that takes the record restores it.
  void RestoreSubObject(const std::vector<uint8_t>& saved);
  // The first shape's records come before the second's.
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved);
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved);
  // False for a record that is no shape's.
  bool SetSubObjectInfo(const SubObjectInfo& info);
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const;
  // The origin when the id names no point.
  void GetSubObjectPosition(Point3& out, int32_t id) const;
  // Nothing happens unless both records are shape records.
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly);

 private:
  Shape& first_;
  Shape& second_;
};

// Makes the shape an open line of two spline points at height 0 across the
// box, from its least x to its largest at the middle of its z range: the
// default line along an area. An invalid box leaves the shape without
// points.
void SetLineAcrossBox(Shape& shape, const BoundingBox& box);
