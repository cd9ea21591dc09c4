// The scene's overlays: what is drawn over the view after the objects.

#include "core/sceneoverlays.h"

#include <algorithm>
#include <utility>

#include "core/scene.h"
#include "geometry/pickcontext.h"

namespace {

// At most this many points go to one screen polyline call.
constexpr size_t kOverlayPolylineRun = 1000;

}  // namespace

void SceneOverlays::AddMarkerLine(const PickContext& context, const Point3& end, uint32_t colour) {
  if (markerLines_.size() > 3999999) return;
  markerLines_.push_back({context.origin, colour});
  markerLines_.push_back({end, colour});
}

void SceneOverlays::ClearMarkerLines() {
  markerLines_.clear();
  scene_.SetRedraw();
}

void SceneOverlays::AddScreenPolyline(std::vector<Point2> points) {
  if (points.size() >= 2) polylines_.push_back(std::move(points));
}

void SceneOverlays::AddBox(const BoundingBox& box, uint32_t colour) {
  boxes_.push_back(box);
  boxColours_.push_back(colour);
}

void SceneOverlays::ClearBoxes() {
  boxes_.clear();
  boxColours_.clear();
}

void SceneOverlays::AddSelectionCounts(int triangles, int vertices) {
  selTriangles_ += triangles;
  selVertices_ += vertices;
}

void SceneOverlays::ResetSelectionCounts() {
  selTriangles_ = 0;
  selVertices_ = 0;
}

void SceneOverlays::Draw(RenderContext& context, SceneRenderer& renderer) {
  // The pick lines are drawn once.
  if (!markerLines_.empty()) {
    renderer.DrawMarkerLines(context, markerLines_.data(), static_cast<int>(markerLines_.size()));
    markerLines_.clear();
  }
  // Long polylines go in runs, each starting at the last point of the run
  // before, so that the line stays unbroken.
  for (const std::vector<Point2>& line : polylines_) {
    for (size_t start = 0; start + 1 < line.size(); start += kOverlayPolylineRun - 1) {
      const size_t count = std::min(kOverlayPolylineRun, line.size() - start);
      renderer.DrawScreenPolyline(context, line.data() + start, static_cast<int>(count));
    }
  }
  for (size_t i = 0; i < boxes_.size(); ++i) {
    renderer.DrawBoxEdges(context, boxes_[i], boxColours_[i]);
  }
  if (!statusText_.isEmpty()) renderer.DrawScreenText(context, 10, 10, statusText_);
}
