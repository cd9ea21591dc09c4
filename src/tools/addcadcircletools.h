#pragma once
// The plan circle, ellipse, arc and pie tools: outline add tools that take
// a fixed number of clicks and make a plan shape (a CadShape) from a curve
// they compute themselves, finishing on their own at the last click.
//
// Each reads how its clicks are meant from the creation options of its own
// kind's default list (CadCircle, CadEllipse, CadArc, CadPie), shown as the
// exclusive check boxes of its options panel; the new shape takes its
// material, line style and transparency from the same list.
//  - Circle: centre and a point on the radius, two points across a
//    diameter, or three points on the circle. Heights are ignored.
//  - Ellipse: the centre and a corner of the bounding rectangle, or two
//    opposite corners; Shift makes a circle.
//  - Arc and pie: centre, start and end (the sweep follows the way the
//    cursor turns round the centre), or start, end and a point on the edge.
//    A pie is the arc closed through its centre.
// Three clicks in a line (or a start on the centre) make nothing: the
// points stay until Backspace removes one.

#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "tools/addshapetools.h"

class ControlCreator;
class Curve;
class RenderContext;
class Shape;

// What the four share: the options panel of the kind, markers and the
// plain dimension lines of their drawing.
class CadCurveDragTool : public OutlineTool {
 public:
  CadCurveDragTool(int id, uint32_t serial, const OutlineToolRow& row);
  // The kind's own panel over the kind's list (exclusive creation rows).
  void ShowOptions() override;

  // The closed ellipse curve inscribed in the plan rectangle, at its
  // lowest height, facing up, ids from 1000.
  static void EllipseCurveOf(const BoundingBox& rect, Curve& out);
  // The open arc about the centre from angle a1 to a2 (a1 below a2;
  // headings with 0 on +z and pi/2 on +x).
  static void ArcCurveOf(const Point3& centre, float radius, float a1, float a2, Curve& out);

 protected:
  static void DrawPointMarker(RenderContext* context, const Point3& point);
  // The automatic dimensions along the open polyline, when they are on.
  static void DrawDimensionLine(RenderContext* context, const std::vector<Point3>& points);
};

class AddCadCircleTool : public CadCurveDragTool {
 public:
  static constexpr int kClassId = kClassAddCadCircleTool;
  enum Mode : int { kCentreRadius = 0, kTwoPoints = 1, kThreePoints = 2 };

  AddCadCircleTool(int id, uint32_t serial);

  // The mode of the options: the first creation option that is on (none:
  // three points).
  static int ReadMode();
  // Centre (height 0) and radius from the points in the options' mode,
  // which is remembered. False with too few points or three points in a
  // line.
  bool ComputeCircle(const std::vector<Point3>& points, Point3& centre, float& radius);
  int GetMode() const { return mode_; }

  // From the first point to the radius (mode 0), the cursor (mode 1), or
  // from the last point to the cursor (mode 2). The two-point modes keep
  // only the first point once a stored second one survives a creation.
  void UpdateRulerMarks() override;
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // A marker at every point; the dimensions along the points, or the
  // radius of the three-point circle.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  Object* BuildObject(const OutlineSetupPoints& setup) override;

 private:
  int mode_ = kCentreRadius;
};

class AddCadEllipseTool : public CadCurveDragTool {
 public:
  static constexpr int kClassId = kClassAddCadEllipseTool;

  AddCadEllipseTool(int id, uint32_t serial);

  // The plan rectangle of the ellipse from the first two points: around
  // the first point (centre mode) or between the two (two-corner mode);
  // Shift, read now, makes it square. Remembers the mode, the centre and
  // the full size. False with fewer than two points.
  bool ComputeEllipse(const std::vector<Point3>& points, BoundingBox& rect);
  bool IsCentreMode() const { return centreMode_; }
  const Point3& GetSize() const { return size_; }

  void UpdateRulerMarks() override;
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  // A marker at the centre in centre mode; both radii as dimensions.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;
  Object* BuildObject(const OutlineSetupPoints& setup) override;

 private:
  bool centreMode_ = true;
  Point3 centre_{0.0f, 0.0f, 0.0f};
  Point3 size_{0.0f, 0.0f, 0.0f};
  // The last preview's outline, for the dimensions.
  std::vector<Point3> outline_;
};

// The arc and the pie: three clicks, in either of two ways.
class ArcDragTool : public CadCurveDragTool {
 public:
  // An arc found from three points: its centre, radius and angles (a1
  // below a2).
  struct Arc {
    Point3 centre{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
  };

  ArcDragTool(int id, uint32_t serial, const OutlineToolRow& row, int kindClassId);

  // Start p0, end p1 and a point p2 on the edge: the arc of the circle
  // through them that passes p2. False for points in a line.
  static bool EdgeArc(const Point3& p0, const Point3& p1, const Point3& p2, Arc& out);
  // Centre c, start p1, end p2, turning the way the reversed flag says.
  // While previewing, the cursor's turn round the centre updates the flag
  // first: crossing the start direction (within about 26 degrees) sets it
  // to the way the end angle just moved. False for a start on the centre.
  bool CentreArc(const Point3& c, const Point3& p1, const Point3& p2, bool preview, Arc& out);
  // The way chosen in the options: centre, start and end unless "Start,
  // end, and edge points" is on.
  bool ReadCentreMode() const;

  bool IsCentreMode() const { return centreMode_; }
  bool IsReversed() const { return reversed_; }
  // The last preview's centre, radius and sweep (0 without an arc).
  const Point3& GetCentre() const { return centre_; }
  float GetRadius() const { return radius_; }
  float GetSweep() const { return sweep_; }

  // Markers at the first two points; the distance between them while
  // there are two; the diameter (edge way) or the sweep angle (centre way)
  // at the centre.
  void DrawPoints(RenderContext* context, Shape& shape, const std::vector<Point3>& points) override;

 protected:
  // The arc of the current way from the first three points (the flag of
  // the way is read from the options first); remembers centre, radius and
  // sweep when it is made.
  bool ComputeArc(const std::vector<Point3>& points, bool preview, Arc& out);
  // Forgets the last preview's centre, radius and sweep.
  void ResetPreview();

  int kindClassId_;
  bool centreMode_ = true;
  float previousEnd_ = 0.0f;
  int previousSide_ = 0;
  bool reversed_ = false;
  Point3 centre_{0.0f, 0.0f, 0.0f};
  float radius_ = 0.0f;
  float sweep_ = 0.0f;
};

class AddCadArcTool : public ArcDragTool {
 public:
  static constexpr int kClassId = kClassAddCadArcTool;
  AddCadArcTool(int id, uint32_t serial);
  // A straight line to the cursor, then the arc through it.
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddCadPieTool : public ArcDragTool {
 public:
  static constexpr int kClassId = kClassAddCadPieTool;
  AddCadPieTool(int id, uint32_t serial);
  // The pie's curve: empty below two points, the straight line with two,
  // with three the arc joined straight to its centre. False when empty.
  bool ComputePie(const std::vector<Point3>& points, bool preview, Curve& out);
  void BuildPreviewShape(Shape& shape, const std::vector<Point3>& points,
                         const std::vector<int>& curveTypes) override;
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddCadCircleTool final : public ClassCreator<AddCadCircleTool> {};
class CreatorAddCadEllipseTool final : public ClassCreator<AddCadEllipseTool> {};
class CreatorAddCadArcTool final : public ClassCreator<AddCadArcTool> {};
class CreatorAddCadPieTool final : public ClassCreator<AddCadPieTool> {};

void AppendCadCircleToolCreators(std::vector<ControlCreator*>& out);
