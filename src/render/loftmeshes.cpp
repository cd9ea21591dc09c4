/*
 * Turns a cross-section with material bands into meshes by sweeping it between two rails. The
 * spans become plain geometry segments, the lofter fills one builder per segment, and each builder
 * is then paired by index with its span again to get the material. PlanPrismSolid lets a plan
 * outline act as one of the cutting solids.
 */
#include "render/loftmeshes.h"

#include <memory>

#include "geometry/meshstorage.h"
#include "geometry/planoutline.h"
#include "render/mesh.h"

void LoftProfile::Clear() {
  vertices.clear();
  spans.clear();
  flowPath.clear();
  capPolygon.clear();
  overflowPolygon.clear();
  material = RenderMaterial();
}

// Keeps just a reference to the outline, so the outline must outlive this solid.
void PlanPrismSolid::Classify(const std::vector<Vertex>& polygon,
                              std::vector<std::vector<Vertex>>& kept,
                              std::vector<std::vector<Vertex>>* dropped, int keepMode) const {
  prism_.ClipPolygon(polygon, kept, dropped, keepMode);
}

void LoftProfileMeshes(std::vector<Mesh*>& meshes, const std::vector<LoftSpan>& spans,
                       const std::vector<Vertex>& vertices, const std::vector<Point3>& inner,
                       const std::vector<Point3>& outer, const std::vector<uint8_t>& cornerFlags,
                       bool closed, const std::vector<const PolygonSolid*>* clipSolids,
                       float width, LoftRunningLengths* runningLengths) {
  std::vector<LoftSegment> segments;
  segments.reserve(spans.size());
  for (const LoftSpan& span : spans) {
    LoftSegment segment;
    segment.firstVertex = span.first;
    segment.lastVertex = span.last;
    segment.textureScale = span.scale;
    segment.textureMatrix = span.matrix;
    segment.textureMode = span.mapping;
    segments.push_back(segment);
  }
  std::vector<std::unique_ptr<MeshBuilder>> builders;
  // A failed loft returns before any mesh is appended. The running lengths are handled here, ahead
  // of the material test below, so a band without material still takes part in the sweep.
  if (!LoftProfileAlongPath(builders, segments, vertices, inner, outer, cornerFlags, closed, width,
                            runningLengths)) {
    return;
  }
  for (size_t s = 0; s < builders.size() && s < spans.size(); ++s) {
    MeshBuilder& builder = *builders[s];
    if (builder.TriangleCount() == 0 || !spans[s].material) continue;
    if (clipSolids && !clipSolids->empty()) {
      // The -1 leaves each solid on its default side.
      builder.MakeMeshesClipped(meshes, *spans[s].material, *clipSolids, true, -1);
    } else {
      builder.MakeMeshes(meshes, *spans[s].material, true);
    }
  }
}
