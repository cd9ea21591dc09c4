#pragma once
// The mesh half of the lofter (geometry/profileloft.h): a cross-section
// whose material bands carry render materials, swept between two rails into
// meshes, optionally cut by solids. Pool walls, edgings and paths fill a
// LoftProfile and loft runs of their outline with it.
//
// Profile coordinates: x across the wall, 0 on the inner rail and -width on
// the outer rail; y the height above the caller's reference level.

#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "geometry/profileloft.h"
#include "geometry/vertex.h"
#include "render/rendermaterial.h"

class Mesh;
class PlanOutline;

// One material band of a profile: the faces between consecutive profile
// vertices first .. last, drawn with `material` (owned elsewhere; null
// bands make nothing). scale is u per inch of rail length, matrix the
// texture matrix of the planar mapping, mapping a LoftTextureMode value.
struct LoftSpan {
  const RenderMaterial* material = nullptr;
  int32_t first = 0;
  int32_t last = 0;
  float scale = 1.0f;
  Matrix4 matrix;
  int32_t mapping = static_cast<int32_t>(LoftTextureMode::kInnerLength);
};

// One wall cross-section with what the shell build needs around it.
struct LoftProfile {
  // The profile polyline; a crease is two consecutive vertices at one
  // place with different normals.
  std::vector<Vertex> vertices;
  // The material bands, in profile order.
  std::vector<LoftSpan> spans;
  // Where water falling over the edge runs (x, y, 0); empty unless flow is
  // wanted.
  std::vector<Point3> flowPath;
  // The polygon (x, y, u, v; zero normals) that closes the wall where this
  // profile meets another kind.
  std::vector<Vertex> capPolygon;
  // From the outer top of an overflow edge up to the reference level.
  std::vector<Vertex> overflowPolygon;
  // The material of the cap polygons.
  RenderMaterial material;

  void Clear();
};

// Lofts the profile between the rails and appends one or more meshes per
// band that holds faces, with the band's material (flags of the builder's
// ordinary meshes). clipSolids, when given and not empty, cut the faces
// (each solid keeps its default side). width 0 takes the profile's own
// width. runningLengths, when given, supplies the starting lengths and
// receives those at the end, so that strips lofted one after another run
// their textures on. Rails of fewer than two points, rails of different
// lengths and profiles of fewer than two vertices add nothing.
void LoftProfileMeshes(std::vector<Mesh*>& meshes, const std::vector<LoftSpan>& spans,
                       const std::vector<Vertex>& vertices, const std::vector<Point3>& inner,
                       const std::vector<Point3>& outer, const std::vector<uint8_t>& cornerFlags,
                       bool closed, const std::vector<const PolygonSolid*>* clipSolids,
                       float width, LoftRunningLengths* runningLengths);

// A plan prism as a solid that cuts mesh-builder polygons: the pieces the
// prism keeps by its default side (or the mode asked).
class PlanPrismSolid : public PolygonSolid {
 public:
  explicit PlanPrismSolid(const PlanOutline& prism) : prism_(prism) {}
  void Classify(const std::vector<Vertex>& polygon, std::vector<std::vector<Vertex>>& kept,
                std::vector<std::vector<Vertex>>* dropped, int keepMode) const override;

 private:
  const PlanOutline& prism_;
};
