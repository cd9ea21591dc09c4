/*
 * Sweeps a ring of vertices along a path to form a textured tube, then cuts it up for 16-bit
 * indices. BuildTubeVertices places a scaled, turned copy of one template ring at each path point,
 * joins neighbouring rings with triangles and computes the normals last. BuildTubeMesh slices that
 * finished result, so both copies of a ring shared by two pieces carry the same normals.
 */
#include "geometry/tubemesh.h"

#include <algorithm>

#include "geometry/matrix4.h"
#include "geometry/meshnormals.h"

namespace {

// 2 pi as the tube has always stepped round its rings.
constexpr float kFullTurn = 6.2831854820251465f;

// The number of vertices 16-bit indices reach.
constexpr size_t kIndexLimit = 65536;

}  // namespace

bool BuildTubeVertices(const std::vector<Point3>& path, int sides, const std::vector<float>& radii,
                       std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
  vertices.clear();
  indices.clear();
  const size_t n = path.size();
  if (n < 2 || sides < 1 || radii.size() != n) return false;
  const uint32_t ring = static_cast<uint32_t>(sides) + 1;

  // The ring template: (-1, 0, 0) turned about z, and the seam vertex that
  // repeats the first position with u = 1.
  std::vector<Vertex> templateRing(ring);
  const float step = kFullTurn / static_cast<float>(sides);
  for (int k = 0; k < sides; ++k) {
    Matrix4 turn;
    turn.RotateZ(-static_cast<float>(k) * step);
    const Point3 p = Point3::Transform(Point3(-1.0f, 0.0f, 0.0f), turn);
    templateRing[k] = Vertex{p.x, p.y, p.z, 0, 0, 0,
                             static_cast<float>(k) / static_cast<float>(sides), 0.0f};
  }
  templateRing[sides] = templateRing[0];
  // With 4 sides u runs 0, 0.25, 0.5, 0.75, 1; without the extra vertex the last segment would run
  // from 0.75 back to 0.
  templateRing[sides].u = 1.0f;

  vertices.reserve(n * ring);
  indices.reserve(static_cast<size_t>(sides) * (n - 1) * 6);
  for (size_t i = 0; i < n; ++i) {
    // The last point has no successor and takes the direction of the segment before it, which
    // exists because n is at least 2.
    Point3 d = i + 1 < n ? path[i + 1] - path[i] : path[i] - path[i - 1];
    // Coinciding points give no usable direction, so their ring faces along z.
    if (d.Normalize() <= kSmallLength) d = Point3(0.0f, 0.0f, 1.0f);
    Matrix4 facing;
    MakeFacingMatrix(facing, path[i], path[i] + d, Point3(0.0f, 1.0f, 0.0f));
    const Matrix4 m = Matrix4::Scaling(radii[i], radii[i], 1.0f) * facing;
    const float v = static_cast<float>(i) / static_cast<float>(n - 1);
    for (const Vertex& t : templateRing) {
      const Point3 p = Point3::Transform(Point3(t.x, t.y, t.z), m);
      vertices.push_back(Vertex{p.x, p.y, p.z, 0, 0, 0, t.u, v});
    }
    if (i + 1 == n) break;
    const uint32_t first = static_cast<uint32_t>(i) * ring;
    for (int k = 0; k < sides; ++k) {
      const uint32_t x = first + static_cast<uint32_t>(k);
      // With 4 sides a ring has 5 vertices, and the first segment gives triangles 0, 5, 1 and 1,
      // 5, 6.
      indices.insert(indices.end(), {x, x + ring, x + 1, x + 1, x + ring, x + ring + 1});
    }
  }
  // Faces too small to have a direction add nothing to their corners.
  FaceNormalOptions options;
  options.skipDegenerateFaces = true;
  RecomputeFaceNormals(vertices.data(), vertices.size(), indices.data(), indices.size(), options);
  return true;
}

bool BuildTubeMesh(const std::vector<Point3>& path, int sides, const std::vector<float>& radii,
                   std::vector<TubeMeshPiece>& pieces) {
  pieces.clear();
  // At 32766 sides a ring has 32767 vertices and two fit in a piece. With only one per piece, end
  // would equal start and the loop below would not advance.
  if (sides > 32766) return false;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  if (!BuildTubeVertices(path, sides, radii, vertices, indices)) return false;

  const size_t ring = static_cast<size_t>(sides) + 1;
  const size_t rings = path.size();
  const size_t ringsPerPiece = kIndexLimit / ring;  // at least 2 here
  const size_t trianglesPerStep = static_cast<size_t>(sides) * 2;
  size_t start = 0;
  while (start + 1 < rings) {
    // With 4 sides a piece holds 13107 rings, so a path of 20000 points gives rings 0 to 13106 and
    // 13106 to 19999.
    const size_t end = std::min(rings - 1, start + ringsPerPiece - 1);
    TubeMeshPiece piece;
    piece.firstRing = static_cast<int32_t>(start);
    piece.vertices.assign(vertices.begin() + static_cast<ptrdiff_t>(start * ring),
                          vertices.begin() + static_cast<ptrdiff_t>((end + 1) * ring));
    const size_t base = start * ring;
    // The indices were written ring step by ring step, so a piece's triangles form one unbroken
    // range.
    const size_t from = start * trianglesPerStep * 3;
    const size_t to = end * trianglesPerStep * 3;
    piece.indices.reserve(to - from);
    for (size_t k = from; k < to; ++k) {
      // Taking off the piece's first vertex brings the index within 16 bits, since the piece has
      // at most 65536 vertices.
      piece.indices.push_back(static_cast<uint16_t>(indices[k] - base));
    }
    pieces.push_back(std::move(piece));
    start = end;
  }
  return true;
}
