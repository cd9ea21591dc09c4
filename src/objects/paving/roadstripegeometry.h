#pragma once
// The road stripe's band: the path cut into dashes and each dash laid on
// the ground as a strip of triangles one inch above it. Plain values only;
// the rendering layer turns the triangles into the stripe's mesh.

#include <memory>
#include <vector>

#include "geometry/curve.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

// The ground a stripe lies on: its sampling step and its height and unit
// normal under a plan position.
class StripeGround {
 public:
  virtual ~StripeGround();
  virtual float Step() const = 0;
  virtual float Height(const Point3& p, Point3* normal) const = 0;
};

// The registered terrain; without one, level ground at height 0 sampled
// every 36 inches.
const StripeGround& TerrainStripeGround();

// Spacing up to this makes the stripe continuous.
inline constexpr float kStripeContinuousSpacing = 0.00001f;

// The pieces of the curve that are painted: dashes `length` long with
// `spacing` left out between them, the last dash as long as what remains.
// With spacing up to kStripeContinuousSpacing (or a length that is not
// above it) the whole curve is one piece.
std::vector<std::unique_ptr<Curve>> SplitStripeDashes(const Curve& curve, float length,
                                                      float spacing);

// Triangles of the stripe's mesh, three vertices each.
struct StripeTriangles {
  std::vector<Vertex> vertices;
  size_t TriangleCount() const { return vertices.size() / 3; }
};

// Appends the strip of one dash `width` wide centred on the piece: rows
// across it no further apart than the ground's step, dropped where they
// lie in line with their neighbours; a pair of rows on level ground is one
// quad, otherwise each cell is two triangles. Every point lies one inch
// above the ground along its normal; u runs along the edges (36 inches a
// unit), v across (0 on the left edge, 1 on the right).
void BuildStripeDash(const Curve& piece, float width, const StripeGround& ground,
                     StripeTriangles& out);
