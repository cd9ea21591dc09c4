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
#include "objects/plan/cadobject.h"
#include "objects/plan/planrender.h"

class PropRecordList;
template <class T>
class PropTable;

class CadDim : public CadObject {
 public:
  static constexpr int kClassId = kClassCadDim;
  // The add tool's command; it also names the undo step of the addition.
  static constexpr int kCommandId = 1588;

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
  static constexpr int kPropOffset = 12;
  static constexpr int kPropHeight = 13;
  static constexpr int kPropColour = 14;

  enum Align : int { kInline = 0, kAbove = 1, kBelow = 2, kHorizontal = 3 };

  // Defaults of the table; registers the dimension as a listener of the
  // scene. Clears the object flag 0x40000.
  CadDim(int id, uint32_t serial);
  ~CadDim() override;

  int GetClassId() const override { return kClassId; }

  // DrawPlan at height 0, opacity 1.
  void Draw(RenderContext* context) override;
  // Rebuilds when the program settings were accepted.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  // The CadObject keys, "ArrowName", "ArrowSize", "LineStyle", "Text",
  // "Font", "TextAlign", "TextOffset", "TextHeight", "TextColor", "Len0",
  // "Len1", then the shape. Loading ends with Rebuild.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void DrawPlanOutline(RenderContext& context) override;
  // The flush of the deferred list draws the dimension (DrawDeferred).
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // The point shape's transform; setting it rebuilds.
  Matrix4 GetMatrix() const override { return shape_->xform; }
  void SetMatrix(const Matrix4& matrix) override;
  // The points are transformed (Shape::TransformCurves), then rebuilt.
  void BakeTransform(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }
  bool CanEditShape() const override { return false; }
  bool CanSplitAt(int32_t) const override { return false; }
  bool CanJoin(int32_t, const Object&, int32_t) const override { return false; }
  bool CanFillet() const override { return false; }
  bool CanChamfer() const override { return false; }
  bool CanOffset() const override { return false; }
  bool CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>&) const override {
    return false;
  }
  // Points are moved, never added or removed.
  int32_t InsertSubObject(const Point3&, int32_t, std::vector<uint8_t>*) override { return -1; }
  void DeleteSubObjects(const std::vector<int32_t>&,
                        std::vector<std::vector<uint8_t>>*) override {}
  // A dimension offers no snap points to other objects.
  void CollectSnapPoints(SnapQuery&) override {}
  // The base move of the selected points, during which the rebuilds do
  // not snap.
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Queues the deferred drawing when the bounds are visible; the height is
  // not used.
  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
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
  const QString& GetDisplayText() const { return displayText_; }
  const QString& GetTemplate() const { return text_; }
  const Point3& GetTextAnchor() const { return anchor_; }
  float GetTextAngle() const { return textAngle_; }
  const std::vector<Point3>& GetTextBox() const { return textBox_; }
  const std::vector<Point3>& GetSegments() const { return segments_; }
  const Matrix4& GetArrowMatrix(int end) const { return arrowMatrix_[end != 0 ? 1 : 0]; }
  bool HasTightArrows() const { return tightArrows_; }
  bool HasTightText() const { return tightText_; }
  int GetArrow() const { return arrow_; }
  float GetArrowSize() const { return arrowSize_; }
  int GetAlignment() const { return align_; }
  float GetTextHeight() const { return textHeight_; }
  uint32_t GetTextColour() const { return textColour_; }
  const PlanLineStyle& GetLineStyle() const { return lineStyle_; }
  float GetLen0() const { return len0_; }
  float GetLen1() const { return len1_; }

  // The add tool's default list (built on first use; the creator registers
  // it as the "CadDim" defaults).
  static PropRecordList& ClassPropList();
  // The dimension's own properties.
  static const PropTable<CadDim>& Props();

 private:
  // The panel records of the dimension, or of the defaults when null.
  static void AddRecords(PropRecordList& list, const CadDim* dim);
  void ClearDerived();

  std::unique_ptr<Shape> shape_;
  int arrow_ = 1;
  float arrowSize_ = 24.0f;
  QString text_;
  PlanLineStyle lineStyle_;
  int font_ = 0;
  int align_ = kAbove;
  float offset_ = 0.0f;
  float textHeight_ = 36.0f;
  uint32_t textColour_ = 0xFF000000u;
  float len0_ = 0.0f;
  float len1_ = 0.0f;

  // Derived by Rebuild.
  float length_ = 0.0f;
  QString displayText_;
  Point3 anchor_;
  Point2 textSize_;
  float textAngle_ = 0.0f;
  Matrix4 arrowMatrix_[2];
  std::vector<Point3> textBox_;
  std::vector<Point3> segments_;
  bool tightArrows_ = false;
  bool tightText_ = false;

  // Set while the selected points are moved: the rebuilds then do not snap.
  bool moving_ = false;
  // The opacity of the queued drawing.
  float queuedOpacity_ = 1.0f;
};

class CreatorCadDim final : public ClassCreator<CadDim> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorCadDim();
