#pragma once
// The mirror tool: the user defines a vertical mirror plane by two points of
// the ground plan (two clicks, or one click and a typed distance and angle)
// and the selected objects are copied, mirrored across that plane, in one
// undoable "Mirror" step. Shift holds the second point to multiples of 45
// degrees from the first. The tool then hands the scene back to the move
// tool on the next frame.

#include <vector>

#include "core/creator.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "tools/tool.h"

class ControlCreator;

// Holds `point` to the nearest multiple of 45 degrees about `origin` in the
// ground plan; the height is kept.
Point3 ConstrainToDiagonal(const Point3& point, const Point3& origin);
// The reflection in the vertical plane through a and b.
Matrix4 MirrorMatrix(const Point3& a, const Point3& b);

class MirrorTool : public ToolOfKindWithHelp<Tool, kClassMirrorTool, 1715, 621> {
 public:
  static constexpr int kCursor = 80;
  // A second point closer than this (logical pixels) to the first is ignored.
  static constexpr int kMinPixels = 8;

  MirrorTool(int id, uint32_t serial);
  ~MirrorTool() override;

  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;

  bool UsesSelection() override { return false; }
  void SetCursor() override;
  bool IsIdle() override { return false; }
  void Cancel() override;

  void AddPoint();
  void RemoveLastPoint();
  void Mirror();

  const Point3& GetCurrentPoint() const { return current_; }
  const std::vector<Point3>& GetPoints() const { return points_; }

 private:
  Point3 current_{0.0f, 0.0f, 0.0f};
  std::vector<Point3> points_;
  bool done_ = false;  // the mirror ran; the tool waits for its switch
};

using CreatorMirrorTool = ClassCreator<MirrorTool>;

// The creators of the mirror tool and the ruler origin tool.
void AppendMirrorToolCreators(std::vector<ControlCreator*>& out);
