#pragma once
// The add-cylinder tool: two clicks give the new cylinder's plan circle and
// the cylinder is made at the second. As the options panel says, the first
// click is the centre and the second a point of the circle's bounding
// square ("Center and corner points"), or the two clicks are opposite
// corners of that square ("Two corner points"). The radius is measured in
// plan, whatever the heights of the clicks; the cylinder is twice as tall
// as its radius and stands on the surface under its centre.

#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "tools/addshapetools.h"

class AddCylinderTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddCylinderTool;

  AddCylinderTool(int id, uint32_t serial);

  // The circle of the first two points as the options say: the centre (at
  // height 0) and the plan radius are kept, and `square` receives the
  // square from centre - radius to centre + radius. False with fewer than
  // two points (nothing kept changes).
  bool ComputeCircle(const std::vector<Point3>& points, BoundingBox& square);

  // The circle drawn at the surface height under the first point.
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // The dimension and a line from the first point to the second (at the
  // surface height under the first), then a marker at every point.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  // While the circle has a radius: from its start (the centre, or the
  // first click in centre mode) to the corner of the square on the
  // cursor's side; otherwise none.
  void UpdateRulerMarks() override;
  // A cylinder set up at the centre (height 0) with the radius.
  Object* BuildObject(const OutlineSetupPoints& setup) override;

  bool IsCentreMode() const { return centreMode_; }
  const Point3& GetCentre() const { return centre_; }
  float GetRadius() const { return radius_; }

 private:
  bool centreMode_ = true;
  Point3 centre_{0.0f, 0.0f, 0.0f};
  float radius_ = 0.0f;
};

class CreatorAddCylinderTool final : public ClassCreator<AddCylinderTool> {};

void AppendCylinderToolCreators(std::vector<ControlCreator*>& out);
