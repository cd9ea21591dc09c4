#pragma once
// The add tools of the rectangle terrain modifiers: a height grid or a
// height map over a rectangle given by two corners on the terrain. The
// first click sets a corner, the second corner follows the cursor and a
// second click (or a right click, or Enter) adds the object when the two
// corners lie at least 32 pixels apart on screen; Backspace forgets the
// corners. Ctrl or Shift make the rectangle a square. A height grid's sides
// are kept to 60..6000 while the corner moves; a height map's are not.

#include <QPoint>
#include <vector>

#include "core/creator.h"
#include "geometry/point.h"
#include "tools/createtool.h"

class Object;

class AddTerrainRectTool : public CreateTool {
 public:
  // The second corner must lie this far from the first on screen (logical
  // pixels), and a new corner farther than kCornerPixels from the last.
  static constexpr int kMinPixels = 32;
  static constexpr int kCornerPixels = 8;

  AddTerrainRectTool(int id, uint32_t serial);
  // Takes the rulers' marks away.
  ~AddTerrainRectTool() override;

  // The point marker at the cursor, or the rectangle on the ground.
  void Draw(RenderContext* context) override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  // Enter adds the object; Backspace forgets the corners.
  bool OnKeyDown(int key) override;
  void Cancel() override;

  // The second corner held by the tool's rules (square, size limits).
  virtual void ConstrainCorner() = 0;
  // Adds the object when two corners lie far enough apart on screen.
  void Finish();
  void AddCornerPoint(const Point3& point);
  void ClearCornerPoints();
  // The lengths of the rectangle's +x and +z sides, when automatic
  // dimensions are on.
  void DrawAutoDims(RenderContext& context) const;

  const Point3& GetCurrentPoint() const { return current_; }
  const std::vector<Point3>& GetCorners() const { return corners_; }
  // For the tests: the corners as the tool holds them.
  void SetCorners(const std::vector<Point3>& corners) { corners_ = corners; }

 protected:
  // The new object set up from the corners; null when it cannot be made.
  virtual Object* CreateObject(const Point3& first, const Point3& second) = 0;

  Point3 current_;
  std::vector<Point3> corners_;

 private:
  void PickCurrent(const QPoint& point);
};

class AddHeightGridTool : public ToolOfKind<AddTerrainRectTool, kClassAddHeightGridTool, 1514> {
 public:

  AddHeightGridTool(int id, uint32_t serial);
  void ShowOptions() override;
  int GetObjectClassId() const override { return kClassHeightGrid; }
  PropRecordList* GetDefaultProps() override;
  void ConstrainCorner() override;

 protected:
  Object* CreateObject(const Point3& first, const Point3& second) override;
};

class AddHeightMapTool : public ToolOfKind<AddTerrainRectTool, kClassAddHeightMapTool, 1515> {
 public:

  AddHeightMapTool(int id, uint32_t serial);
  void ShowOptions() override;
  int GetObjectClassId() const override { return kClassHeightMap; }
  PropRecordList* GetDefaultProps() override;
  void ConstrainCorner() override;

 protected:
  Object* CreateObject(const Point3& first, const Point3& second) override;
};

class CreatorAddHeightGridTool final : public ClassCreator<AddHeightGridTool> {};
class CreatorAddHeightMapTool final : public ClassCreator<AddHeightMapTool> {};

void AppendTerrainRectToolCreators(std::vector<ControlCreator*>& out);
