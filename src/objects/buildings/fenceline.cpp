/*
 * Finds where on a fence line a gate sits: it projects the point onto the first curve, lets the
 * scene's snapper correct the spot, and reports it as host, point id and fraction. Every failure
 * returns kFarValue and leaves the attachment and the nearest point unwritten.
 */
#include "objects/buildings/fenceline.h"

#include <algorithm>
#include <vector>

#include "core/control.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/wallhost.h"

float FindFenceLinePoint(Object& host, const Shape& outline, const Point3& point,
                         OutlineAttachment* attachment, int snapKinds, Point3* nearest) {
  std::vector<Point3> points;
  outline.GetFirstCurvePoints(points);
  if (points.size() < 2 || outline.curves.empty()) return kFarValue;
  Point3 onLine;
  float distance = kFarValue;
  int segment = 0;
  float t = 0.0f;
  NearestPointOnPolyline(onLine, point, points, false, &distance, &segment, &t);
  if (segment < 0) return kFarValue;

  SceneSnapper* snapper = GetSceneSnapper();
  if (snapper && snapKinds != 0 && snapper->IsSnapEnabled()) {
    const float tolerance = static_cast<float>(snapper->GetSnapTolerance());
    const uint32_t kinds = static_cast<uint32_t>(snapKinds) & snapper->GetEnabledSnapKinds();
    SnapQuery& query = snapper->BeginQuery(onLine, tolerance * tolerance, kinds, 0);
    Polyline candidates;
    candidates.SetPoints(points, false, nullptr);
    candidates.AddSnapCandidates(query);
    snapper->TestGrid(query);
    snapper->KeepAsLast(query);
    Point3 snapped;
    if (snapper->Result(query, snapped)) {
      // The snapped point, say one of the grid, need not lie on the line, so it is projected
      // again. The distance is then measured anew from the point asked about, not from the snapped
      // one.
      NearestPointOnPolyline(onLine, snapped, points, false, nullptr, &segment, &t);
      if (segment < 0) return kFarValue;
      distance = point.Distance(onLine);
    }
  }
  const auto& curvePoints = outline.curves[0]->points;
  if (static_cast<size_t>(segment) >= curvePoints.size()) return kFarValue;
  if (attachment) {
    attachment->position = std::clamp(t, 0.0f, 1.0f);
    attachment->host = ControlRef(&host);
    attachment->pointId = curvePoints[static_cast<size_t>(segment)].id;
  }
  if (nearest) *nearest = onLine;
  return distance;
}
