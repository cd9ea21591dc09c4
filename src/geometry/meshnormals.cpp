/*
 * Rebuilds vertex normals in place, with one template serving both index widths. The normal fields
 * double as accumulators: they are zeroed, each usable face adds its direction to its three
 * corners, and a last optional pass scales the sums. Faces count equally whatever their area,
 * since each is brought to unit length before it is added.
 */
#include "geometry/meshnormals.h"

#include "geometry/point.h"

namespace {

Point3 NormalsPositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }

template <typename Index>
void Recompute(Vertex* vertices, size_t vertexCount, const Index* indices, size_t indexCount,
               const FaceNormalOptions& options) {
  for (size_t i = 0; i < vertexCount; ++i) vertices[i].nx = vertices[i].ny = vertices[i].nz = 0.0f;
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    const size_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const Point3 p0 = NormalsPositionOf(vertices[i0]);
    Point3 face = (NormalsPositionOf(vertices[i1]) - p0).Cross(NormalsPositionOf(vertices[i2]) - p0);
    // Normalize must stay first in this test: it also scales the face, which is needed when the
    // option is clear.
    if (face.Normalize() <= kSmallLength && options.skipDegenerateFaces) continue;
    for (size_t i : {i0, i1, i2}) {
      vertices[i].nx += face.x;
      vertices[i].ny += face.y;
      vertices[i].nz += face.z;
    }
  }
  if (!options.normalise) return;
  for (size_t i = 0; i < vertexCount; ++i) {
    Point3 n(vertices[i].nx, vertices[i].ny, vertices[i].nz);
    // Vertices that no face used, or whose faces cancel out, end up here.
    if (n.Normalize() < kSmallLength) n = Point3(0.0f, 1.0f, 0.0f);
    vertices[i].nx = n.x;
    vertices[i].ny = n.y;
    vertices[i].nz = n.z;
  }
}

}  // namespace

void RecomputeFaceNormals(Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                          size_t indexCount, const FaceNormalOptions& options) {
  Recompute(vertices, vertexCount, indices, indexCount, options);
}

void RecomputeFaceNormals(Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                          size_t indexCount, const FaceNormalOptions& options) {
  Recompute(vertices, vertexCount, indices, indexCount, options);
}
