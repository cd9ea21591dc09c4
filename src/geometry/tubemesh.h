#pragma once
// A tube around a path: rings of `sides` segments (plus a repeated seam
// vertex) with a radius per path point, open at both ends. The jet of the
// jumping-jet water feature is drawn with it.
//
// Meshes index their vertices with 16 bits, so a tube of more than 65536
// vertices is cut into several pieces of whole rings; neighbouring pieces
// share the ring where they meet, so the tube stays closed along its length
// and its texture runs on without a jump.

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "geometry/vertex.h"

// One mesh's worth of a tube.
struct TubeMeshPiece {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  // The first path point whose ring this piece holds.
  int32_t firstRing = 0;
};

// The whole tube with 32-bit indices: n x (sides + 1) vertices, ring i
// starting at i x (sides + 1), and sides x (n - 1) x 2 triangles. Texture u
// runs 0..1 round each ring (k / sides), v from 0 at the first point to 1 at
// the last. Normals are recomputed from the triangles. False, leaving the
// lists empty, for fewer than two points, fewer than one side or a radius
// count other than the point count.
bool BuildTubeVertices(const std::vector<Point3>& path, int sides, const std::vector<float>& radii,
                       std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);

// The tube in pieces that 16-bit indices can address (one piece when it
// fits). False, leaving the list empty, where BuildTubeVertices fails or a
// single pair of rings would not fit (sides above 32766).
bool BuildTubeMesh(const std::vector<Point3>& path, int sides, const std::vector<float>& radii,
                   std::vector<TubeMeshPiece>& pieces);
