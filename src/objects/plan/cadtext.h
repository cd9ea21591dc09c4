#pragma once
// CadText: a block of one or more lines of text lying in the plan.
//
// The text has a position (the top-left corner of the block), a font, a
// style, a line height in scene units, an ARGB colour, a turn about the
// vertical axis and the alignment of its lines within the block. It is
// drawn as screen text at its projected position, so it keeps the look of
// its font at any zoom, and occupies a rotated rectangle in the plan (its
// footprint) for picking, selection and bounds.
//
// The block is as wide as the widest line and as high as all lines
// together, measured by the plan renderer in the text's font, style and
// height. In the text's own frame it runs from x = 0 to the width and from
// z = 0 down to minus the height.

#include <QString>
#include <vector>

#include "geometry/shape.h"
#include "objects/plan/cadobject.h"

class PropRecordList;
template <class T>
class PropTable;

class CadText : public CadObject {
 public:
  static constexpr int kClassId = kClassCadText;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropText = 4;
  static constexpr int kPropFont = 5;
  static constexpr int kPropAlign = 6;
  static constexpr int kPropStyle = 7;
  static constexpr int kPropHeight = 8;
  static constexpr int kPropColour = 9;
  static constexpr int kPropAngle = 10;

  // Limits of the height (scene units).
  static constexpr float kMinHeight = 1.0f;
  static constexpr float kMaxHeight = 2400.0f;

  // Styles and alignments.
  enum Style : int { kRegular = 0, kItalic = 1, kBold = 2, kBoldItalic = 3 };
  enum Align : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

  // An empty text at the origin: font 0, height 48, opaque black, left
  // aligned. Clears the object flag 0x40000.
  CadText(int id, uint32_t serial);
  ~CadText() override;

  int GetClassId() const override { return kClassId; }

  // DrawPlan at kPlanNoElevation, opacity 1.
  void Draw(RenderContext* context) override;
  // The CadObject keys, then "Pos", "Text" (line feeds kept), "Font" (the
  // family's name), "Align", "Style", "Height", "Color", "Angle". Loading
  // sets the text up as Setup does but keeps the loaded render priority.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // In the plan and top-down views only: a pick ray crossing the ground
  // plane inside the footprint hits the text there (part -1, sub-object 0).
  void HitTest(PickContext& context) override;
  // The footprint's screen rectangle; false in the perspective view.
  bool GetScreenRect(ScreenRect& out, int flag) override;

  // The position; the anchor and pivot are the centre of the bounds.
  void GetCenter(Point3& out) const override { out = pos_; }
  void GetAnchorPoint(Point3& out) const override;
  void GetPivotPoint(Point3& out) const override;
  // (Height, Height, Height).
  void GetScale(Point3& out) const override;
  // The angle in radians.
  float GetAngle() const override;

  // Position = start point + offset, on the ground (height 0).
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  // The start point turned about the pivot; the angle becomes the start
  // angle less the turn.
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
              float startAngle, float turn) override;
  // Uniform: the factor is 1 + the larger of the change's x and y, so
  // that the height stays within 1..2400; the position scales about the
  // pivot by the same factor.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& change) override;
  // The world matrix: scaling (block width, 1, height), the turn, the
  // position.
  Matrix4 GetMatrix() const override { return world_; }
  // Takes position, height and angle from the matrix. A mirroring matrix
  // keeps the text readable and in place: a left-right mirror moves the
  // anchor to the block's other end and swaps left and right alignment; a
  // top-bottom mirror moves the anchor to the block's other edge.
  void SetMatrix(const Matrix4& matrix) override;
  // SetMatrix with world x matrix.
  void BakeTransform(const Matrix4& matrix) override;

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The text panel, the photo text's too (its kind is its class).
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(GetClassId(), selection);
  }

  // The text at the projected position in screen pixels; nothing outside
  // the view or when the line height is 2 pixels or less. The colour's own
  // alpha is replaced by the opacity.
  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  // Measures the block, then rebuilds the world matrix, the bounds and the
  // footprint and re-files the object.
  void Rebuild() override;

  // Takes a new top render priority, stores the values (the font by name,
  // falling back to "Arial") and rebuilds.
  void Setup(const Point3& position, const QString& text, const QString& fontName, int style,
             uint32_t colour, float height, float angle, int alignment);

  const QString& GetText() const { return text_; }
  // Sets the text and rebuilds.
  void SetText(const QString& text);

  const Point3& GetPosition() const { return pos_; }
  int GetFont() const { return font_; }
  int GetStyle() const { return style_; }
  float GetHeight() const { return height_; }
  uint32_t GetColour() const { return colour_; }
  // Degrees.
  float GetAngleDegrees() const { return angle_; }
  int GetAlignment() const { return align_; }
  // The block's measured width and height (scene units).
  const Point2& GetBlockSize() const { return block_; }
  // The closed plan rectangle of the bounds.
  const Polyline& GetFootprint() const { return footprint_; }

  // The text add tool's default list: title "Add Text", group "Options",
  // text, font "Arial", style 0, alignment 0, height 48, angle 0, colour
  // opaque black. Built on first use.
  static PropRecordList& ClassPropList();
  // The text's own properties.
  static const PropTable<CadText>& Props();

 protected:
  // The records after the title (ids 3 to 10), for derived texts that make
  // their own title.
  void AddOptionRecords(PropRecordList& list);

  // Fields a derived text reads.
  float height_ = 48.0f;
  int style_ = kRegular;

 private:
  // Setup without the new render priority.
  void Store(const Point3& position, const QString& text, const QString& fontName, int style,
             uint32_t colour, float height, float angle, int alignment);

  int font_ = 0;
  Point3 pos_;
  float angle_ = 0.0f;  // degrees
  QString text_;
  uint32_t colour_ = 0xFF000000u;
  int align_ = kAlignLeft;
  Point2 block_;
  Polyline footprint_;
  Matrix4 world_;
};

using CreatorCadText = ListedClassCreator<CadText>;

ControlCreator* GetCreatorCadText();
