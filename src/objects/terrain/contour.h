#pragma once
// Contour: a contour line drawn by the user, an open or closed curve at one
// elevation. A line does not change the terrain by itself: the scene's
// contour map (contourmap.h) gathers the points of every contour line and
// builds the ground between them. A line may ask for a terrace, a second
// ring of points beside it TerraceHeight higher, so that the ground steps up
// right next to the line. In the plan a line can carry a text label (its
// elevation by default) set into a gap of the line.
//
// The outline is one curve; its points are edited through the Object
// sub-object slots that forward to the shape.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class PropRecordList;
template <class T>
class PropTable;

// Where the label gap of a line lies and what is drawn either side of it.
struct ContourLabelLayout {
  std::vector<Point3> lineBefore;  // the line up to the gap
  std::vector<Point3> lineAfter;   // the line after the gap
  Point3 anchor;                   // the centre of the gap
  float angle = 0.0f;              // the gap's direction in the ground plane (radians)
};

// Cuts a gap of `gapLength` into the line (the first point repeated at the
// end for a closed line is the caller's) at `offsetPercent` of its plan
// length; a gap running past the end is moved back towards the start (not
// before it). An empty line gives empty lists.
ContourLabelLayout LayoutContourLabel(const std::vector<Point3>& line, float offsetPercent,
                                      float gapLength);

class Contour : public Object {
 public:
  static constexpr int kClassId = kClassContour;
  static constexpr uint32_t kRenderPriority = 0x06000000u;
  // Cleared from the object defaults: no shadows either way, no type
  // capability.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x40000;
  static constexpr int32_t kVersion = 100;
  static constexpr uint32_t kDefaultTextColour = 0xFF643232u;
  static constexpr uint32_t kLineColour = 0xFF643232u;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropElevation = 4;
  static constexpr int kPropTerrace = 5;
  static constexpr int kPropTerraceHeight = 6;
  static constexpr int kPropRevTerrace = 7;
  static constexpr int kPropLineStyle = 8;
  static constexpr int kPropClosed = 9;
  static constexpr int kPropEditPoints = 10;
  static constexpr int kPropShapeOptions = 11;
  static constexpr int kPropCurveType = 12;
  // The label options: kept in files and reached through SetProp and
  // GetProp in both editions; Hortane Photo also lists them, under their
  // own group, in the panel and the add tool's defaults.
  static constexpr int kPropLabelGroup = 13;
  static constexpr int kPropAddLabel = 14;
  static constexpr int kPropShowUnits = 15;
  static constexpr int kPropText = 16;
  static constexpr int kPropFont = 17;
  static constexpr int kPropTextStyle = 18;
  static constexpr int kPropTextHeight = 19;
  static constexpr int kPropTextOffset = 20;
  static constexpr int kPropTextColor = 21;

  // Rebuild kinds: the label and drawing only, or the shape, elevation or
  // terrace changed (the terrain follows).
  static constexpr int kRebuildLabel = 0;
  static constexpr int kRebuildLabelOnly = 1;
  static constexpr int kRebuildShape = 2;

  // A vertical move ending this close to 0 snaps to 0.
  static constexpr float kElevationSnap = 6.0f;

  Contour(int id, uint32_t serial);
  ~Contour() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext* context) override;
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The outline, and outside the plan view the label above its anchor.
  void DrawPlanOutline(RenderContext& context) override;
  // Picked on its line in a ray pick.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // Entering or leaving the scene rebuilds the contour ground.
  void AddToIndex() override;
  void RemoveFromIndex() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int EndUpdate() override;
  bool ShowsSelectionOutline() const override;
  // The centre of the bounds at the elevation.
  void GetAnchor(Point3& out) const override;
  // A vertical drag edits the elevation; any other drag moves the line.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  Matrix4 GetMatrix() const override { return outline_->xform; }
  void SetMatrix(const Matrix4& matrix) override;
  bool CanLift() const override { return true; }
  Shape* GetShape() const override { return outline_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- The contour's own.

  // The add tool's set-up: the options of the class's default list, one
  // curve through the points.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed);
  void Rebuild(int kind);
  // Appends the line's flattened points that lie inside the box (inclusive)
  // at the elevation with the next group number, then, for a terrace, the
  // points of the ring beside it at elevation + terrace height with the
  // number after. The counter is raised for every group made.
  void CollectPoints(const BoundingBox& box, std::vector<Point3>& points, std::vector<int>& groups,
                     int& counter) const;

  float GetElevation() const { return elevation_; }
  float GetTerraceHeight() const { return terraceHeight_; }
  bool HasTerrace() const { return terrace_; }
  bool IsTerraceReversed() const { return revTerrace_; }
  bool AddsLabel() const { return addLabel_; }
  bool ShowsUnits() const { return showUnits_; }
  const QString& GetText() const { return text_; }
  // The label's face as asked for (saved as it stands) and its index in
  // the program's font list, found from that name only to measure and draw.
  const QString& GetFontName() const { return fontName_; }
  int GetFont() const;
  int GetTextStyle() const { return textStyle_; }
  float GetTextHeight() const { return textHeight_; }
  float GetTextOffset() const { return textOffset_; }
  uint32_t GetTextColor() const { return textColor_; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }
  const QString& GetLabelText() const { return labelText_; }
  const Point2& GetLabelSize() const { return labelSize_; }
  const Point3& GetLabelPos() const { return labelPos_; }
  const Point3& GetLabelAnchor() const { return labelAnchor_; }
  float GetLabelAngle() const { return labelAngle_; }
  const std::vector<Point3>& LineBefore() const { return lineBefore_; }
  const std::vector<Point3>& LineAfter() const { return lineAfter_; }
  bool IsClosed() const;

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The line's own properties.
  static const PropTable<Contour>& Props();

 private:
  // The panel records of the line, or of the defaults when null.
  static void AddRecords(PropRecordList& list, const Contour* contour);
  void LayoutLabel();

  std::unique_ptr<Shape> outline_;
  BoundingBox bounds_;
  float elevation_ = 0.0f;
  float terraceHeight_ = 0.0f;
  ViewMaterial::LineStyle lineStyle_;
  bool terrace_ = false;
  bool revTerrace_ = false;
  bool addLabel_ = true;
  bool showUnits_ = true;
  QString text_;
  float textOffset_ = 0.0f;
  QString fontName_ = QStringLiteral("Arial");
  // The installed face the label was laid out with (-1 before the first
  // layout): the face is looked up once per layout, not per frame.
  int labelFont_ = -1;
  uint32_t textColor_ = kDefaultTextColour;
  float textHeight_ = 36.0f;
  int textStyle_ = 0;
  QString labelText_;
  Point2 labelSize_{1.0f, 1.0f};
  Point3 labelPos_;
  Point3 labelAnchor_;
  float labelAngle_ = 0.0f;
  std::vector<Point3> lineBefore_;
  std::vector<Point3> lineAfter_;
};

using CreatorContour = ListedClassCreator<Contour>;

ControlCreator* GetCreatorContour();
