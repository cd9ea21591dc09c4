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
#include "objects/plan/cadobject.h"
#include "objects/plan/planrender.h"

class PropRecordList;
template <class T>
class PropTable;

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

class CadRadialDim : public CadObject {
 public:
  static constexpr int kClassId = kClassCadRadialDim;
  static constexpr int kCommandId = 1589;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropArrow = 4;
  static constexpr int kPropArrowSize = 5;
  static constexpr int kPropLineStyle = 6;
  static constexpr int kPropEditPoints = 7;
  static constexpr int kPropTextGroup = 8;
  static constexpr int kPropText = 9;
  static constexpr int kPropFont = 10;
  static constexpr int kPropAlign = 11;
  static constexpr int kPropHeight = 12;
  static constexpr int kPropColour = 13;

  enum Align : int { kInline = 0, kHorizontal = 1 };

  // The sub-object id of the rim point.
  static constexpr int32_t kRimPoint = 1;

  CadRadialDim(int id, uint32_t serial);
  ~CadRadialDim() override;

  int GetClassId() const override { return kClassId; }

  void Draw(RenderContext* context) override;
  // Rebuilds when the program settings (the units) change.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  // The CadObject keys, "ArrowName", "ArrowSize", "LineStyle", "Text",
  // "Font", "TextAlign", "TextHeight", "TextColor", then the shape; a
  // "TextOffset" of older designs is read and dropped.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // In point-edit mode the circle through the rim point, the radius with
  // its length and the point handles; otherwise the selection rectangle.
  void DrawPlanOutline(RenderContext& context) override;
  void HitTest(PickContext& context) override;
  // The outline area is never picked.
  void PickShape(PickContext&) override {}
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  Matrix4 GetMatrix() const override { return shape_->xform; }
  void SetMatrix(const Matrix4& matrix) override;
  void BakeTransform(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }
  void CollectSnapPoints(SnapQuery&) override {}
  bool CanEditShape() const override { return false; }
  bool CanSplitAt(int32_t) const override { return false; }
  bool CanJoin(int32_t, const Object&, int32_t) const override { return false; }
  bool CanFillet() const override { return false; }
  bool CanChamfer() const override { return false; }
  bool CanOffset() const override { return false; }
  bool CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>&) const override {
    return false;
  }
  int32_t InsertSubObject(const Point3&, int32_t, std::vector<uint8_t>*) override { return -1; }
  void RestoreSubObject(const std::vector<uint8_t>&) override {}
  void DeleteSubObjects(const std::vector<int32_t>&,
                        std::vector<std::vector<uint8_t>>*) override {}
  // The point; for the rim point also the centre as it is now.
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const override;
  // Writes the point back; for the rim point a saved centre that differs
  // from the current one is written back too (a change).
  bool SetSubObjectInfo(const SubObjectInfo& info) override;
  // A pure move of the rim point snaps it onto the circles and arcs of the
  // scene: on one, the centre moves to that circle's centre.
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  void Rebuild() override;

  // A new dimension from the centre, the rim point and the text point and
  // the class's default list.
  void InitFromPoints(const Point3& centre, const Point3& rim, const Point3& textPoint);
  // The three points in the world; false when the shape has fewer.
  bool GetPoints(Point3* centre, Point3* rim, Point3* textPoint) const;
  void DrawDeferred(RenderContext& context, float opacity);

  float GetRadius() const { return radius_; }
  const QString& GetDisplayText() const { return displayText_; }
  const QString& GetTemplate() const { return text_; }
  const Point3& GetTextPos() const { return textPos_; }
  float GetTextAngle() const { return textAngle_; }
  const std::vector<Point3>& GetTextOutline() const { return textOutline_; }
  const std::vector<Point3>& GetLeaderPoints() const { return leader_; }
  const Matrix4& GetArrowMatrix() const { return arrowMatrix_; }
  bool IsFlipped() const { return flipped_; }
  int GetArrow() const { return arrow_; }
  float GetArrowSize() const { return arrowSize_; }
  int GetAlignment() const { return align_; }
  float GetTextHeight() const { return textHeight_; }
  uint32_t GetTextColour() const { return textColour_; }

  static PropRecordList& ClassPropList();
  // The dimension's own properties.
  static const PropTable<CadRadialDim>& Props();

 private:
  // The panel records of the dimension, or of the defaults when null.
  static void AddRecords(PropRecordList& list, const CadRadialDim* dim);

  std::unique_ptr<Shape> shape_;
  int arrow_ = 1;
  float arrowSize_ = 24.0f;
  QString text_;
  PlanLineStyle lineStyle_;
  int font_ = 0;
  int align_ = kHorizontal;
  float textHeight_ = 36.0f;
  uint32_t textColour_ = 0xFF000000u;

  // Derived by Rebuild.
  float radius_ = 0.0f;
  QString displayText_;
  Point3 textPos_;
  Point2 textSize_{1.0f, 1.0f};
  float textAngle_ = 0.0f;
  Matrix4 arrowMatrix_;
  std::vector<Point3> textOutline_;
  std::vector<Point3> leader_;
  bool flipped_ = false;
  float queuedOpacity_ = 1.0f;
};

class CreatorCadRadialDim final : public ClassCreator<CadRadialDim> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorCadRadialDim();
