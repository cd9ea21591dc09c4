#pragma once
// What the scene draws over the view after the objects: the pick marker
// lines, screen polylines, boxes with their colours, the message text, the
// selection's triangle and vertex counts (statistics overlay), and the two
// controls the plan drawing calls on (the auxiliary control drawn first when
// updates are immediate, the symbol holder drawn after the overlays). The
// scene owns one (Scene::Overlays).

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/scenehooks.h"
#include "geometry/box.h"
#include "geometry/point.h"

class RenderContext;
class Scene;
struct PickContext;

class SceneOverlays {
 public:
  explicit SceneOverlays(Scene& scene) : scene_(scene) {}
  SceneOverlays(const SceneOverlays&) = delete;
  SceneOverlays& operator=(const SceneOverlays&) = delete;

  // Appends a line from the pick ray's start to the end point; nothing when
  // the list already holds 4,000,000 vertices.
  void AddMarkerLine(const PickContext& context, const Point3& end, uint32_t colour);
  // Empties the marker lines and asks the view to redraw.
  void ClearMarkerLines();
  const std::vector<MarkerVertex>& MarkerLines() const { return markerLines_; }
  // Screen polylines, boxes with their colours and the message text, drawn
  // over the view.
  void AddScreenPolyline(std::vector<Point2> points);
  void ClearScreenPolylines() { polylines_.clear(); }
  void AddBox(const BoundingBox& box, uint32_t colour);
  void ClearBoxes();
  const std::vector<BoundingBox>& Boxes() const { return boxes_; }
  void SetStatusText(const QString& text) { statusText_ = text; }
  const QString& GetStatusText() const { return statusText_; }
  // The selection's triangle and vertex counts (statistics overlay), reset
  // by every frame update.
  void AddSelectionCounts(int triangles, int vertices);
  void ResetSelectionCounts();
  int GetSelectionTriangles() const { return selTriangles_; }
  int GetSelectionVertices() const { return selVertices_; }
  // The control drawn first in the plan when updates are immediate, and
  // the symbol holder drawn after the overlays (null: none).
  void SetAuxDrawControl(Control* control) { auxDraw_.Set(control); }
  Control* GetAuxDrawControl() const { return auxDraw_.Get(); }
  void SetSymbolHolder(Control* control) { symbolHolder_.Set(control); }
  Control* GetSymbolHolder() const { return symbolHolder_.Get(); }

  // Draws the marker lines (once: they are emptied after), the polylines,
  // the boxes and the message text through the renderer.
  void Draw(RenderContext& context, SceneRenderer& renderer);

 private:
  Scene& scene_;
  std::vector<MarkerVertex> markerLines_;
  std::vector<std::vector<Point2>> polylines_;
  std::vector<BoundingBox> boxes_;
  std::vector<uint32_t> boxColours_;
  QString statusText_;
  int selTriangles_ = 0;
  int selVertices_ = 0;
  ControlRef auxDraw_;
  ControlRef symbolHolder_;
};
