#pragma once
// CadLabel: the leader label of the plan. A leader line runs through the
// points the user clicked, an arrow sits on its first point and a block of
// text is centred on its last point, optionally framed (rectangle, rounded
// rectangle or circle) and filled with a colour.
//
// The leader stops where it meets the frame around the text, drawn or not;
// an empty text leaves only the leader and its arrow. The text is drawn as
// screen text at its projected anchor, so it keeps the look of its font at
// any zoom; the text angle turns the block and its frame about the last
// point (degrees, counted the other way round from the turn of the points).
//
// Everything derived (leader, arrow placement, text box, frame, bounds) is
// worked out by Rebuild; colours and the fill transparency are read only by
// the drawing, so changing them does not rebuild.

#include <QString>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/panelrequest.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/planrender.h"

class BlobList;
class PropRecordList;
class Shape;
template <class T>
class PropTable;

class CadLabel : public CadObject {
 public:
  static constexpr int kClassId = kClassCadLabel;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropArrow = 4;
  static constexpr int kPropArrowSize = 5;
  static constexpr int kPropLineStyle = 6;
  static constexpr int kPropEditPoints = 7;
  static constexpr int kPropCurveType = 8;
  static constexpr int kPropTextGroup = 9;
  static constexpr int kPropText = 10;
  static constexpr int kPropFont = 11;
  static constexpr int kPropAlign = 12;
  static constexpr int kPropStyle = 13;
  static constexpr int kPropHeight = 14;
  static constexpr int kPropTextColour = 15;
  static constexpr int kPropAngle = 16;
  static constexpr int kPropOutline = 17;
  static constexpr int kPropFillGroup = 18;
  static constexpr int kPropFillColour = 19;
  static constexpr int kPropFillTransparency = 20;

  // The fill goes into the object-id buffer only below this transparency.
  static constexpr float kIdTransparencyLimit = 30.0f;

  // Arrow 1, arrow size 24, the default line style, the text "TEXT" in
  // font 0, 36 high, opaque black, left aligned, no outline, an opaque
  // white fill that is fully transparent; no points.
  CadLabel(int id, uint32_t serial);
  ~CadLabel() override;

  int GetClassId() const override { return kClassId; }

  // DrawPlan where the label lies, fully opaque.
  void Draw(RenderContext* context) override;
  // In point-edit mode the points and their handles; otherwise the screen
  // rectangle grown by 2 pixels.
  void DrawPlanOutline(RenderContext& context) override;
  // The annotation's keys, "ArrowName", "ArrowSize", "LineStyle", "Text",
  // "Font", "TextStyle", "TextAlign", "TextHeight", "TextColor",
  // "TextAngle", "TextOutline", "FillColor", "FillTransp", then the points'
  // shape. Loading ends with Rebuild.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // In the plan and top-down views: the leader within 8 pixels, the text
  // box as an area; a selected label by its screen rectangle.
  void HitTest(PickContext& context) override;
  // The bounds projected; false in the perspective view.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }

  // The text angle in radians.
  float GetAngle() const override;
  // The points turn about the pivot; the text angle becomes the start
  // angle less the turn.
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor, float startAngle,
              float turn) override;
  // The points' transform; setting it rebuilds.
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  // A mirror swaps left and right alignment; the points take the matrix.
  void BakeTransform(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }
  // The reshaping outline tools (fillet, join, boolean) do not apply; the
  // points stay editable.
  bool CanEditShape() const override { return false; }
  bool CanEditSubObjects() const override;

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  // Nothing here: the id buffer takes only textured fills, and the label
  // is picked by its own hit test.
  void AddFillToBatch(IdBuffer& buffer, float elevation) override {}
  void Rebuild() override;

  // Sets a new label up from the drawn points and their curve types with
  // the values of the default list (the class list when null); keeps the
  // default render priority; rebuilds.
  void ApplyDefaults(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                     const PropRecordList* defaults);

  // ---- State.

  const QString& GetText() const { return text_; }
  // Sets the text and rebuilds.
  void SetText(const QString& text);
  int GetArrow() const { return arrow_; }
  float GetArrowSize() const { return arrowSize_; }
  const PlanLineStyle& GetLineStyle() const { return lineStyle_; }
  int GetFont() const { return font_; }
  float GetTextAngle() const { return textAngle_; }
  uint32_t GetTextColour() const { return textColour_; }
  int GetTextStyle() const { return textStyle_; }
  float GetTextHeight() const { return textHeight_; }
  int GetAlignment() const { return align_; }
  int GetOutline() const { return outline_; }
  uint32_t GetFillColour() const { return fillColour_; }
  float GetFillTransparency() const { return fillTransparency_; }

  // ---- Derived by Rebuild.

  // The top-left corner of the text's first line.
  const Point3& GetTextAnchor() const { return anchor_; }
  // The padded text box (width, height).
  const Point2& GetBoxSize() const { return boxSize_; }
  // The leader as drawn (cut at the frame and at a closed arrow).
  const std::vector<Point3>& GetDisplayedLeader() const { return displayed_; }
  const Matrix4& GetArrowMatrix() const { return arrowMatrix_; }
  // The frame's loop (empty without text).
  const std::vector<Point3>& GetFrameLoop() const { return frame_; }

  // The label tool's default list, built on first use.
  static PropRecordList& ClassPropList();
  // The label's own properties.
  static const PropTable<CadLabel>& Props();

 private:
  // The panel records of the label, or of the defaults when null.
  static void AddRecords(PropRecordList& list, const CadLabel* label);

  std::unique_ptr<Shape> shape_;
  int arrow_ = 1;
  float arrowSize_ = 24.0f;
  PlanLineStyle lineStyle_;
  QString text_;
  int font_ = 0;
  float textAngle_ = 0.0f;  // degrees
  uint32_t textColour_ = 0xFF000000u;
  int textStyle_ = 0;
  float textHeight_ = 36.0f;
  int align_ = 0;
  int outline_ = 0;
  uint32_t fillColour_ = 0xFFFFFFFFu;
  float fillTransparency_ = 100.0f;

  Point3 anchor_;
  Point2 boxSize_{1.0f, 1.0f};
  Matrix4 arrowMatrix_;
  std::vector<Point3> displayed_;
  std::vector<Point3> frame_;
};

class CreatorCadLabel final : public ClassCreator<CadLabel> {
 public:
  // Registers the label tool's default properties.
  void BuildPropList() override;
};

ControlCreator* GetCreatorCadLabel();
