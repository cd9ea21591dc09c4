#pragma once
// CadRadialDim: the radius of a circle or arc labelled in the plan.
//
// An arrow points at a point on the rim, a leader runs from there to a
// label, and the label shows the radius, formatted as a length, through a
// template (by default "R <>"). The geometry is one open curve of exactly
// three points: the centre, the rim point (where the arrow's tip sits) and
// the text point (where the leader ends and the label sits). Dragging the
// rim point onto a circle or arc of another object moves the centre to that
// circle's centre. Like the linear dimension it listens to the scene and
// re-formats its text when the units change, and draws through the render
// context's deferred list.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/dimensionbase.h"
#include "objects/plan/planrender.h"

// The sub-object record of a radial dimension's point: the point, and for
// the rim point the centre point as it was, so that an undone drag that
// re-centred the dimension puts the centre back too.
struct CRDSubObjectInfo : ShapeSubObjectInfo {
  // The saved centre; flag 1 while it holds nothing.
  CurvePoint centre;
  int32_t centreFlag = 1;
  CRDSubObjectInfo() = default;
  explicit CRDSubObjectInfo(const ShapeSubObjectInfo& info) : ShapeSubObjectInfo(info) {}
};

class CadRadialDim : public DimensionBase<CadRadialDim> {
 public:
  static constexpr int kClassId = kClassCadRadialDim;
  static constexpr int kCommandId = 1589;
  // What the titles name; the template of the tool's defaults.
  static constexpr const char* kTitleName = "Radial Dimension";
  static constexpr const char* kDefaultTemplate = "R <>";

  // Property ids after the base's.
  static constexpr int kPropHeight = 12;
  static constexpr int kPropColour = 13;

  enum Align : int { kInline = 0, kHorizontal = 1 };

  // The sub-object id of the rim point.
  static constexpr int32_t kRimPoint = 1;

  CadRadialDim(int id, uint32_t serial);
  ~CadRadialDim() override;

  int GetClassId() const override { return kClassId; }

  // In point-edit mode the circle through the rim point, the radius with
  // its length and the point handles; otherwise the selection rectangle.
  void DrawPlanOutline(RenderContext& context) override;
  // The outline area is never picked.
  void PickShape(PickContext&) override {}
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  void RestoreSubObject(const std::vector<uint8_t>&) override {}
  // The point; for the rim point also the centre as it is now.
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const override;
  // Writes the point back; for the rim point a saved centre that differs
  // from the current one is written back too (a change).
  bool SetSubObjectInfo(const SubObjectInfo& info) override;
  // A pure move of the rim point snaps it onto the circles and arcs of the
  // scene: on one, the centre moves to that circle's centre.
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;

  void Rebuild() override;

  // A new dimension from the centre, the rim point and the text point and
  // the class's default list.
  void InitFromPoints(const Point3& centre, const Point3& rim, const Point3& textPoint);
  // The three points in the world; false when the shape has fewer.
  bool GetPoints(Point3* centre, Point3* rim, Point3* textPoint) const;
  void DrawDeferred(RenderContext& context, float opacity);

  float GetRadius() const { return radius_; }
  const Point3& GetTextPos() const { return textPos_; }
  const std::vector<Point3>& GetTextOutline() const { return textBox_; }
  const std::vector<Point3>& GetLeaderPoints() const { return leader_; }
  const Matrix4& GetArrowMatrix() const { return arrowMatrix_; }
  bool IsFlipped() const { return flipped_; }

  // The dimension's own properties, saved under "ArrowName", "ArrowSize",
  // "LineStyle", "Text", "Font", "TextAlign", "TextHeight" and "TextColor";
  // a "TextOffset" of older designs is read and dropped.
  static const PropTable<CadRadialDim>& Props();

 private:
  // Derived by Rebuild.
  float radius_ = 0.0f;
  Point3 textPos_;
  Point2 textSize_{1.0f, 1.0f};
  Matrix4 arrowMatrix_;
  std::vector<Point3> leader_;
  bool flipped_ = false;
};

using CreatorCadRadialDim = ListedClassCreator<CadRadialDim>;

ControlCreator* GetCreatorCadRadialDim();
