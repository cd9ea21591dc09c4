#pragma once
// The dimension add tools.
//
// AddCadDimTool adds a linear plan dimension from three clicks: the start
// and end of the measured segment and a label point that sets how far the
// dimension line stands off it, on the cursor's side. AddCadRadialDimTool
// adds a radial dimension from a point on a circle, the circle's centre and
// a label point, or, when the first click snaps onto an existing arc or
// circle, from that click and a label point alone. Both show the dimension
// under construction as soon as it can be drawn, hold Shift for 45-degree
// steps, take the next point by angle and distance on Enter, count a right
// press as a click, and offer a snap along the edge the first point snapped
// onto. AddDimensionTool adds the 3-D dimension line by its points on the
// ground and on paving.

#include <QPoint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "tools/addshapetools.h"
#include "tools/createtool.h"

class CadDim;
class CadRadialDim;
class ControlCreator;

// The part of a snap result the dimension tools keep from the first point.
struct SavedSnap {
  int kind = 0;  // 0 none, 1 edge, 2 grid, 4 point, 8 midpoint, 16 line, 64 arc
  Point3 snapped;
  Point3 segmentStart;
  Point3 segmentEnd;
  Point3 arcCentre;
  float arcRadius = 0.0f;
};

// The scene's latest snap result (kind 0 without snapping).
SavedSnap LatestSnap();

// Shared by both tools: the entered points, the cursor point, the snap of
// the first point and the preview object.
class AddDimToolBase : public CreateTool {
 public:
  // A second click closer than this (pixels) to the first is ignored.
  static constexpr int kMinClickPixels = 8;

  AddDimToolBase(int id, uint32_t serial);
  ~AddDimToolBase() override;

  bool OnLButtonDown(const QPoint& point) override;
  // A right press counts as a click.
  bool OnRButtonDown(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  // Enter: the next point by angle and distance (with a point entered).
  bool OnKeyDown(int key) override;
  void AddSnapReferences(SnapQuery& query) override;

  void Cancel() override;

  virtual void AddPoint(const Point3& point) = 0;
  virtual void UpdatePreview() = 0;
  // Takes the preview as it stands, clears the entered points and adds the
  // dimension to the scene.
  void Finish();

  const std::vector<Point3>& GetPoints() const { return points_; }
  const Point3& GetCurrentPoint() const { return current_; }
  const SavedSnap& GetSavedSnap() const { return saved_; }

 protected:
  // The cursor's point (every snap kind but the fixed result); held to
  // 45-degree steps from the last point with Shift.
  Point3 PickCursor(const QPoint& point);
  // The 8-pixel rule for the second point and the Shift constraint; false
  // when the click is ignored.
  bool AcceptPoint(Point3& point);
  // Draws an 8 x 8 pixel point marker.
  static void DrawMarker(RenderContext& context, const Point3& point);
  // The preview while it is alive, null once it is gone.
  Object* LivePreview() const;
  // Holds a new preview, brings it up to date and opens its update.
  void HoldPreview(Object* preview);
  // Ends and destroys the preview (unless the program is closing) and
  // forgets it.
  void DropPreview();

  Object* previewObject_ = nullptr;
  ControlRef previewRef_;
  std::vector<Point3> points_;
  Point3 current_;
  QPoint cursor_;
  bool hasCursor_ = false;
  SavedSnap saved_;
};

class AddCadDimTool : public ToolOfKind<AddDimToolBase, kClassAddCadDimTool, 1588> {
 public:
  static constexpr int kCursor = 42;

  AddCadDimTool(int id, uint32_t serial);
  ~AddCadDimTool() override;

  void SetCursor() override;
  void Draw(RenderContext* context) override;
  void ShowOptions() override;
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;

  // Appends the point: the first makes the preview, the second moves it,
  // the third adds the dimension.
  void AddPoint(const Point3& point) override;
  // The four dimension points from the entered points and the cursor.
  void UpdatePreview() override;
  void CreatePreview();

  CadDim* GetPreview() const;
  // The four points of a dimension from the measured segment p0-p1 and the
  // label point: the dimension line on the label point's side, as far off
  // the segment as the label point.
  static std::vector<Point3> DimensionPoints(const Point3& p0, const Point3& p1,
                                             const Point3& label);
};

class AddCadRadialDimTool : public ToolOfKind<AddDimToolBase, kClassAddCadRadialDimTool, 1589> {
 public:
  static constexpr int kCursor = 58;

  AddCadRadialDimTool(int id, uint32_t serial);
  ~AddCadRadialDimTool() override;

  void SetCursor() override;
  void Draw(RenderContext* context) override;
  // Drops a preview that no longer has enough points.
  void Update() override;
  // Collects the arcs and circles of the shown, unlocked objects.
  void Activate() override;
  // Backspace removes the last point.
  bool OnKeyDown(int key) override;
  void AddSnapReferences(SnapQuery& query) override;
  void ShowOptions() override;
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;

  void AddPoint(const Point3& point) override;
  void UpdatePreview() override;
  void CreatePreview();
  void RemoveLastPoint();

  CadRadialDim* GetPreview() const;
  const std::vector<ArcRecord>& GetArcs() const { return arcs_; }

 private:
  bool ArcSnapped() const { return saved_.kind == 64; }
  // The points the preview needs: one after an arc snap, else two.
  size_t NeededPoints() const { return ArcSnapped() ? 1 : 2; }

  std::vector<ArcRecord> arcs_;
};

// The 3-D dimension line: two points at least, closed by clicking the
// first point again (which repeats it).
class AddDimensionTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddDimensionTool;
  static constexpr int kCommandId = 1507;
  AddDimensionTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class CreatorAddCadDimTool final : public ClassCreator<AddCadDimTool> {};
class CreatorAddCadRadialDimTool final : public ClassCreator<AddCadRadialDimTool> {};
class CreatorAddDimensionTool final : public ClassCreator<AddDimensionTool> {};

void AppendDimensionToolCreators(std::vector<ControlCreator*>& out);
