#pragma once
// An object whose two shapes (an area and the line along it: the garden
// path's outline and direction, the path grader's outline and centre line)
// are edited as one set of sub-objects. Every point edit goes to the
// ShapePair the object names, which routes it to the shape the id belongs
// to; selection, restores and deletions reach both shapes.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/shapepair.h"

template <class Base>
class ShapePairEditing : public Base {
 public:
  using Base::Base;

  bool GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                              const ProjectionContext* view) override {
    return Shapes().GetSubObjectScreenRect(id, out, view);
  }
  void SelectSubObject(int32_t id, bool on) override { Shapes().SelectSubObject(id, on); }
  bool IsSubObjectSelected(int32_t id) const override { return Shapes().IsSubObjectSelected(id); }
  void ClearSubSelection() override { Shapes().ClearSubSelection(); }
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override {
    return Shapes().InsertSubObject(position, segmentId, saved);
  }
  void RestoreSubObject(const std::vector<uint8_t>& saved) override {
    Shapes().RestoreSubObject(saved);
  }
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override {
    Shapes().DeleteSubObjects(ids, saved);
  }
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override {
    Shapes().RestoreCurves(saved);
  }
  bool SetSubObjectInfo(const SubObjectInfo& info) override {
    return Shapes().SetSubObjectInfo(info);
  }
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const override {
    return Shapes().GetSubObjectInfo(id);
  }
  void GetSubObjectPosition(Point3& out, int32_t id) const override {
    Shapes().GetSubObjectPosition(out, id);
  }
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override {
    Shapes().TransformSubObject(start, matrix, out, handlesOnly);
  }

 protected:
  // The object's two shapes: the first owns the ids of shape 0.
  virtual ShapePair Shapes() const = 0;
};
