#pragma once
// CadDim: the linear dimension of the plan.
//
// Two extension lines rise from two base points on the measured object; a
// dimension line runs between their ends with an arrow at each end, and a
// text shows the measured length in the design's units through a template
// ("<>" stands for the length). The four points are the first four points
// of the one open curve of its point shape:
//   0  base of the first extension line
//   1  first end of the dimension line
//   2  second end of the dimension line
//   3  base of the second extension line
// The measured length is the distance from point 1 to point 2. With d the
// unit direction from point 1 to point 2 and n its quarter turn about the
// vertical (-d.z, d.y, d.x), the signed extension lengths Len0 and Len1
// keep point 0 = point 1 + n Len0 and point 3 = point 2 + n Len1.
//
// Every rebuild re-measures and keeps the points consistent: dragging a
// dimension-line end carries its base point along, dragging a base point
// only changes its extension length. The dimension listens to the scene and
// rebuilds when the program settings change, so a switch between imperial
// and metric units re-formats its text.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/dimensionbase.h"
#include "objects/plan/planrender.h"

class CadDim : public DimensionBase<CadDim> {
 public:
  static constexpr int kClassId = kClassCadDim;
  // The add tool's command; it also names the undo step of the addition.
  static constexpr int kCommandId = 1588;
  // What the titles name; the template of the tool's defaults.
  static constexpr const char* kTitleName = "Linear Dimension";
  static constexpr const char* kDefaultTemplate = "<>";

  // Property ids after the base's.
  static constexpr int kPropOffset = 12;
  static constexpr int kPropHeight = 13;
  static constexpr int kPropColour = 14;

  enum Align : int { kInline = 0, kAbove = 1, kBelow = 2, kHorizontal = 3 };

  // Defaults of the table, the text above the line.
  CadDim(int id, uint32_t serial);
  ~CadDim() override;

  int GetClassId() const override { return kClassId; }

  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // The base move of the selected points, during which the rebuilds do
  // not snap.
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;

  // The measure, the constraints on the points, the text box, the arrows
  // and the line pieces; then re-filing.
  void Rebuild() override;

  // A new dimension from at least four points and the class's default
  // list; Len0 and Len1 from the points. Fewer than four points are
  // refused (false, nothing changes).
  bool InitFromPoints(const std::vector<Point3>& points);
  // The drawing itself: the line pieces, both arrows and the text, every
  // alpha replaced by opacity x 255.
  void DrawDeferred(RenderContext& context, float opacity);

  // ---- What the rebuild made and the stored values.
  // The four points in the world (fewer when the shape has fewer).
  std::vector<Point3> GetPoints() const;
  float GetLength() const { return length_; }
  const Point3& GetTextAnchor() const { return anchor_; }
  const std::vector<Point3>& GetTextBox() const { return textBox_; }
  const std::vector<Point3>& GetSegments() const { return segments_; }
  const Matrix4& GetArrowMatrix(int end) const { return arrowMatrix_[end != 0 ? 1 : 0]; }
  bool HasTightArrows() const { return tightArrows_; }
  bool HasTightText() const { return tightText_; }
  float GetLen0() const { return len0_; }
  float GetLen1() const { return len1_; }

  // The dimension's own properties, saved under "ArrowName", "ArrowSize",
  // "LineStyle", "Text", "Font", "TextAlign", "TextOffset", "TextHeight",
  // "TextColor", "Len0" and "Len1".
  static const PropTable<CadDim>& Props();

 private:
  void ClearDerived();

  float offset_ = 0.0f;
  float len0_ = 0.0f;
  float len1_ = 0.0f;

  // Derived by Rebuild.
  float length_ = 0.0f;
  Point3 anchor_;
  Point2 textSize_;
  Matrix4 arrowMatrix_[2];
  std::vector<Point3> segments_;
  bool tightArrows_ = false;
  bool tightText_ = false;

  // Set while the selected points are moved: the rebuilds then do not snap.
  bool moving_ = false;
};

using CreatorCadDim = ListedClassCreator<CadDim>;

ControlCreator* GetCreatorCadDim();
