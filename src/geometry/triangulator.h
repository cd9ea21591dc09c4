#pragma once
// Delaunay triangulation of points in plan (x and z), by incremental
// insertion into a quad-edge subdivision inside an enclosing triangle, with
// point location by walking and edge flips, in double precision. Heights (y)
// are carried through untouched.
//
// Points are inserted along a space-filling curve, so that each walk starts
// next to the point it looks for whatever order the caller gives them in;
// the output refers to the caller's indices. Triangles and hull edges are
// read from the faces of the subdivision once each, with no packed keys, so
// there is no limit on the number of points.
//
// A point that does not take part is reported in Skipped(): a point within
// 0.000001 in x and z of one already in the triangulation (the earlier index
// is kept), a point with a coordinate that is not finite, and one that could
// not be located. Its index stays reserved; no triangle uses it.
//
// Contour refinement: triangulating height samples along contour lines makes
// flat triangles between the samples of one line and triangles that bridge
// two lines with nothing in between. With contour numbers given, triangles
// that join a line to itself across a gap are filled with extra points whose
// heights are interpolated from the nearest samples of the lines involved;
// the caller triangulates the enlarged point list again.

#include <vector>

#include "geometry/point.h"

struct BoundingBox;

enum class SkippedPointReason {
  Duplicate,  // within 0.000001 in x and z of another point (sameAs)
  NotFinite,  // x or z is infinite or NaN
  Unlocated,  // the point location failed (numerically hopeless input)
};

struct SkippedPoint {
  int index = 0;
  SkippedPointReason reason = SkippedPointReason::Duplicate;
  int sameAs = -1;  // for a duplicate, the index that stands for both
};

struct PointTriangulatorOptions {
  // One number per point: the contour line each point lies on. When given,
  // the triangles are refined after triangulation (see above).
  const std::vector<int>* contourNumbers = nullptr;
  // The spacing of the refinement points: the contour map passes 8 x the
  // smaller terrain cell size. Refinement is refused unless it is > 0.
  float refineSpacing = 0.0f;
  // Receives the convex hull's edges, two point indices each (the smaller
  // first), when given.
  std::vector<int>* hullEdges = nullptr;
};

class PointTriangulator {
 public:
  // Triangulates the points (bounds is a box around them; points outside it
  // are handled all the same). The triangles are written to `triangles`,
  // three point indices each, counter-clockwise seen with x to the right and
  // z up, starting at the largest index. Contour refinement appends to
  // `points`.
  PointTriangulator(const BoundingBox& bounds, std::vector<Point3>& points,
                    std::vector<int>& triangles, const PointTriangulatorOptions& options = {});

  // The points left out of the triangulation, in increasing index order.
  const std::vector<SkippedPoint>& Skipped() const { return skipped_; }
  // How many points the contour refinement appended.
  int RefinedPoints() const { return refinedPoints_; }

 private:
  std::vector<SkippedPoint> skipped_;
  int refinedPoints_ = 0;
};

// The contour refinement on its own: for the triangles of the first
// points.size() points (as made by PointTriangulator), appends the
// interpolated points to `points`. Returns how many were appended; nothing is
// done when spacing is not > 0 or the contour numbers do not cover the points.
// At most 16,777,216 points are appended: a triangle whose fill would pass
// that is left unrefined.
int RefineContourTriangles(std::vector<Point3>& points, const std::vector<int>& contourNumbers,
                           const std::vector<int>& triangles, float spacing);
