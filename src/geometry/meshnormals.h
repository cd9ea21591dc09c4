#pragma once
// Vertex normals from the faces of a triangle list.

#include <cstddef>
#include <cstdint>

#include "geometry/vertex.h"

struct FaceNormalOptions {
  // Faces whose cross product is no longer than 0.00001 add nothing; when
  // clear they add that short, unscaled cross product as it is.
  bool skipDegenerateFaces = false;
  // Scales each summed normal to unit length; a sum shorter than 0.00001
  // becomes straight up (0, 1, 0). When clear the sums stay as they are.
  bool normalise = true;
};

// Sets the normal of each of the vertexCount vertices to the sum of the
// unit face normals of the triangles that use it (every three indices make
// a triangle, (b - a) x (c - a) its normal; a trailing partial triangle and
// any triangle naming a vertex at or past vertexCount are skipped).
void RecomputeFaceNormals(Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                          size_t indexCount, const FaceNormalOptions& options);
void RecomputeFaceNormals(Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                          size_t indexCount, const FaceNormalOptions& options);
