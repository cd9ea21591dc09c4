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
#include <vector>

#include "core/creator.h"
#include "core/panelrequest.h"
#include "objects/plan/labelbase.h"
#include "objects/plan/planrender.h"

class CadLabel : public LabelBase<CadLabel> {
 public:
  static constexpr int kClassId = kClassCadLabel;
  // The string line that names the label command ("Label").
  static constexpr int kNameId = 1591;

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

  // The annotation's keys, "ArrowName", "ArrowSize", "LineStyle", "Text",
  // "Font", "TextStyle", "TextAlign", "TextHeight", "TextColor",
  // "TextAngle", "TextOutline", "FillColor", "FillTransp", then the points'
  // shape. Loading ends with Rebuild.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // In the plan and top-down views: the leader within 8 pixels, the text
  // box as an area; a selected label by its screen rectangle.
  void HitTest(PickContext& context) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }

  // The text angle in radians.
  float GetAngle() const override;
  // The points turn about the pivot; the text angle becomes the start
  // angle less the turn.
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor, float startAngle,
              float turn) override;
  // A mirror swaps left and right alignment; the points take the matrix.
  void BakeTransform(const Matrix4& matrix) override;

  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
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
  float GetTextAngle() const { return textAngle_; }
  int GetAlignment() const { return align_; }
  int GetOutline() const { return outline_; }
  uint32_t GetFillColour() const { return fillColour_; }
  float GetFillTransparency() const { return fillTransparency_; }

  // ---- Derived by Rebuild.

  // The top-left corner of the text's first line.
  const Point3& GetTextAnchor() const { return anchor_; }
  // The padded text box (width, height).
  const Point2& GetBoxSize() const { return boxSize_; }
  // The frame's loop (empty without text).
  const std::vector<Point3>& GetFrameLoop() const { return frame_; }

  // The label's own properties.
  static const PropTable<CadLabel>& Props();

 private:
  friend class LabelBase<CadLabel>;

  // The panel records of the label, or of the defaults when null.
  static void AddRecords(PropRecordList& list, const CadLabel* label);

  float textAngle_ = 0.0f;  // degrees
  int align_ = 0;
  int outline_ = 0;
  uint32_t fillColour_ = 0xFFFFFFFFu;
  float fillTransparency_ = 100.0f;

  Point3 anchor_;
  Point2 boxSize_{1.0f, 1.0f};
  std::vector<Point3> frame_;
};

using CreatorCadLabel = ListedClassCreator<CadLabel>;

ControlCreator* GetCreatorCadLabel();
