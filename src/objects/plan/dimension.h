#pragma once
// Dimension: the 3-D dimension line ("3D Dimension").
//
// A polyline through points picked on the ground, hovering at a chosen
// elevation above the highest ground under its points, with an arrowhead at
// both ends of every segment and every segment labelled with its length. In
// the perspective view a post rises from the ground under each point to
// 6 units above the line. It is a scene object of its own (not a plan
// annotation): it shows in every view, follows the ground when the terrain
// under it changes, and draws through the render context's deferred list.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"

class PropRecordList;
template <class T>
class PropTable;

class Dimension : public Object {
 public:
  static constexpr int kClassId = kClassDimension;
  static constexpr int kCommandId = 1507;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropLineColour = 4;
  static constexpr int kPropTextColour = 5;
  static constexpr int kPropElevation = 6;
  static constexpr int kPropEditPoints = 7;
  static constexpr int kPropShapeOptions = 8;
  static constexpr int kPropCurveCommands = 9;
  static constexpr int kPropInfoGroup = 10;
  static constexpr int kPropTotalLength = 11;

  static constexpr float kMaxElevation = 360.0f;
  static constexpr uint32_t kDefaultLineColour = 0xFFFFFF00u;
  // The posts end this far above the line.
  static constexpr float kPostOverhang = 6.0f;
  // Arrowheads: 6 units long in the perspective view, 16 pixels in the plan.
  static constexpr float kPerspectiveArrow = 6.0f;
  static constexpr float kPlanArrowPixels = 16.0f;
  // While rendering for output the plan arrowheads are this share of an
  // inch long.
  static constexpr float kOutputArrowInches = 0.1f;

  // Yellow lines, white labels, 48 above the ground. Clears the object
  // flags 0x2, 0x4, 0x20000 and 0x40000.
  Dimension(int id, uint32_t serial);
  ~Dimension() override;

  int GetClassId() const override { return kClassId; }

  // Nothing while the walkthrough runs, while the device renders
  // off-screen or when the bounds are out of view; otherwise the drawing is
  // queued on the deferred list.
  void Draw(RenderContext* context) override;
  // Rebuilds when the scene re-filed something under it (mark 0x4000).
  void Update() override;
  // The Object keys, "LineColor", "TextColor", "Elevation", then the
  // shape; loading rebuilds.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The point handles in point-edit mode, else the screen rectangle.
  void DrawPlanOutline(RenderContext& context) override;
  // The flush of the deferred list draws the line (DrawDeferred).
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  void HitTest(PickContext& context) override;
  // The screen rectangle of the ground points and the post tops.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // The first curve of the shape, open, every point a line point; colours
  // and elevation from the list when given.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  BoundingBox GetBounds() const override { return bounds_; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int EndUpdate() override;
  // The centre of the bounds at the height of the elevation.
  void GetAnchor(Point3& out) const override;
  // A vertical move sets the elevation (0 to 360) from the anchor's; any
  // other moves the points in plan.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool flag2) override;
  Matrix4 GetMatrix() const override { return shape_->xform; }
  void SetMatrix(const Matrix4& matrix) override;
  void BakeTransform(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // A new line through the points with the class's default colours and
  // elevation.
  void InitFromPoints(const std::vector<Point3>& points);
  // Ground heights, the line height, the posts and the bounds; re-files.
  void Rebuild();
  void DrawDeferred(RenderContext& context);

  uint32_t GetLineColour() const { return lineColour_; }
  uint32_t GetTextColour() const { return textColour_; }
  float GetElevation() const { return elevation_; }
  // The highest ground under the points (-9999999 without points).
  float GetTop() const { return top_; }
  const std::vector<Point3>& GetGroundPoints() const { return groundPoints_; }
  const std::vector<Point3>& GetPostTops() const { return postTops_; }
  // The points at the line's height.
  std::vector<Point3> GetLinePoints() const;

  static PropRecordList& ClassPropList();
  // The colours and the elevation.
  static const PropTable<Dimension>& Props();

 private:
  std::unique_ptr<Shape> shape_;
  uint32_t lineColour_ = kDefaultLineColour;
  uint32_t textColour_ = 0xFFFFFFFFu;
  float elevation_ = 48.0f;
  BoundingBox bounds_;
  std::vector<Point3> groundPoints_;
  std::vector<Point3> postTops_;
  float top_ = -kFarValue;
};

using CreatorDimension = ListedClassCreator<Dimension>;

ControlCreator* GetCreatorDimension();
