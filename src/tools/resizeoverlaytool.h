#pragma once
// The resize overlay tool brings ground overlays (pictures such as a
// scanned site plan laid on the terrain) to true scale: the user picks two
// points on the overlay whose real distance is known, types that distance,
// and every selected overlay is scaled by the ratio of the typed distance to
// the measured one, in one undoable "Resize Overlay" step.
//
// The points are picked as the mirror tool picks them: a left click (or a
// right click without dragging) at the snapped point under the cursor, Shift
// holding the second point to multiples of 45 degrees from the first, Enter
// for a typed distance and direction, Backspace to take the last point back.
// While the first point is held, the second can snap perpendicular to the
// edge on which the first point snapped. After the dialog (OK or Cancel) the
// scene goes back to the move tool.
//
// An overlay's two plan dimensions are its width and length properties.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/creator.h"
#include "geometry/point.h"
#include "render/snapquery.h"
#include "tools/tool.h"

class ControlCreator;
class Object;
class RenderContext;

// The property ids of an overlay's plan width and length (inches).
inline constexpr int kOverlayWidthProp = 37;
inline constexpr int kOverlayLengthProp = 38;
// The range an overlay's plan dimensions are held to.
inline constexpr float kOverlayMinSize = 12.0f;
inline constexpr float kOverlayMaxSize = 18000.0f;

// The overlay's width and length; (0, 0) for an object that is not an
// overlay. Only reads the overlay.
std::pair<float, float> GetOverlaySize(const Object& overlay);
// Sets the overlay's width and length, each held to 12..18000; the overlay
// rebuilds once. Nothing for an object that is not an overlay.
void SetOverlaySize(Object& overlay, float width, float length);

// New plan sizes for overlays: every size scaled by typed / measured (a
// measured distance below 0.00001 counts as 1). Do sets the new sizes, Undo
// the sizes before.
class ResizeOverlayCmd : public Cmd {
 public:
  static constexpr int kNameId = 1813;  // "Resize Overlay"

  ResizeOverlayCmd(const std::vector<Object*>& targets, float typed, float measured);

  void Do() override;
  void Undo() override;

  // One entry per target, at the target's index ({0, 0} for a target that
  // is not an overlay).
  const std::vector<std::pair<float, float>>& SizesBefore() const { return before_; }
  const std::vector<std::pair<float, float>>& SizesAfter() const { return after_; }

 private:
  void Apply(const std::vector<std::pair<float, float>>& sizes);

  std::vector<ControlRef> targets_;
  std::vector<std::pair<float, float>> before_;
  std::vector<std::pair<float, float>> after_;
};

class ResizeOverlayTool : public ToolOfKind<Tool, kClassResizeOverlayTool, 1813> {
 public:
  static constexpr int kCursor = 88;
  // A point closer than this (logical pixels) to the last one is ignored.
  static constexpr int kMinPixels = 8;
  // The point pick: the first object hit along the ray, else the ground;
  // every snap kind but the arc.
  static constexpr uint32_t kPickMask = 0x10000u;
  static constexpr int kSnapFlags = -65;
  // The point markers (pixels).
  static constexpr float kMarkerSize = 8.0f;

  ResizeOverlayTool(int id, uint32_t serial);
  // Ends the ruler marks (unless the program is closing).
  ~ResizeOverlayTool() override;

  // ---- Control.
  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;

  // ---- Tool.
  // Takes the selected overlays (hidden ones included).
  void Activate() override;
  bool UsesSelection() override { return false; }
  bool IsIdle() override { return false; }
  void SetCursor() override;
  // Tool::Cancel, then back to the move tool on the next frame.
  void Cancel() override;
  // While one point is held after a snap to an edge (or to a midpoint), the
  // foot of the perpendicular from that point to the edge's direction.
  void AddSnapReferences(SnapQuery& query) override;

  // Appends a measuring point (unless it lies within kMinPixels of the last
  // one on screen) and resizes when two are held.
  void AddPoint(const Point3& point);
  void RemoveLastPoint();
  // The distance dialog and, on OK, the command; then the tool ends.
  void Resize();

  const std::vector<Point3>& GetPoints() const { return points_; }
  const Point3& GetCurrentPoint() const { return current_; }
  // The snap of the search that placed the first point.
  const SnapQuery& GetSnapRecord() const { return snap_; }
  // The targets that still exist in the scene.
  std::vector<Object*> GetTargets() const;

 private:
  // The current point from the cursor: pick, snap, Shift constraint.
  void PickCurrent(const QPoint& point);

  std::vector<ControlRef> targets_;
  std::vector<Point3> points_;
  Point3 current_{0.0f, 0.0f, 0.0f};
  SnapQuery snap_;
  // The last snap search run while this tool was current (the scene hands
  // its query to AddSnapReferences last, so this is the search's result).
  SnapQuery lastSearch_;
  bool done_ = false;  // the dialog ran; the tool waits for its switch
};

using CreatorResizeOverlayTool = ClassCreator<ResizeOverlayTool>;

void AppendResizeOverlayToolCreators(std::vector<ControlCreator*>& out);
