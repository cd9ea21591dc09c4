#pragma once
// The plan boolean of two outlines: add (union), subtract (the first minus
// the second) and intersect. An operand is a list of closed curves lying in
// the ground plane, placed by a matrix; the engine works on the curves' x
// and z.
//
// The crossings are found on flattened rings (straight segments stay one
// edge, curved segments are sampled 80 times), but the result is made of
// the curves themselves: each curve is split exactly at its crossings and
// every result point is a curve point of one operand, with its tangent
// handles and its per-point parameters, so the result keeps the operands'
// Bezier segments. The rings are linked vertex lists with the crossings
// inserted, labelled entry or exit and traced (several contours per
// operand).
//
// A crossing that falls on or next to a ring vertex cannot be labelled.
// The search is then repeated with the first operand's rings nudged by a
// small amount; only the rings move, so the result points keep the
// operands' positions. Three failed searches make the run fail.

#include <cstdint>
#include <vector>

#include "geometry/curve.h"
#include "geometry/point.h"

struct Matrix4;

// The operations.
enum BooleanOperation : int {
  kBooleanAdd = 0,
  kBooleanSubtract = 1,
  kBooleanIntersect = 2,
};

// One result outline: the outer curve first, then its holes (the outer
// facing up, the holes facing down). The caller takes the curves over.
// `rings` holds, per curve, the flattened plan polygon (x, z) that the
// clipping produced for it; it measures the result without re-flattening
// the split curves.
struct CurveGroup {
  CurveList curves;
  std::vector<std::vector<Point2>> rings;
};

class PolygonBoolean {
 public:
  // Appends the result to groups. True on success (possibly with no
  // groups, e.g. an intersection of disjoint outlines); false when an
  // operand is empty, holds an open curve or a curve of fewer than 2
  // points or a coordinate (after its transform) that is not finite, when
  // every search ended on a degenerate crossing, when the operands cross
  // more often than the run's limit, or when the trace went wrong. On false
  // nothing is appended.
  bool Run(std::vector<CurveGroup>& groups, const CurveList& first, const CurveList& second,
           int operation, const Matrix4& firstTransform, const Matrix4& secondTransform);

  // The flattened plan ring of a curve as the engine clips it: one vertex
  // per straight segment, 80 per curved one, points closer than 0.1 to
  // their neighbour dropped. The ring does not repeat its first point.
  static void FlattenRing(const Curve& curve, std::vector<Point2>& out);

  // How many searches the last run needed (1 without a degenerate
  // crossing).
  int Attempts() const { return attempts_; }

  // The most crossings a run takes before it gives up: each costs a record
  // and two ring points, so outlines from a file that cross each other
  // millions of times end the run instead of filling the memory.
  static constexpr size_t kDefaultMaxCrossings = size_t{1} << 22;
  void SetMaxCrossings(size_t limit) { maxCrossings_ = limit; }

 private:
  int attempts_ = 0;
  size_t maxCrossings_ = kDefaultMaxCrossings;
};

// The plan area of a group: the outer ring's area less its holes'.
double CurveGroupArea(const CurveGroup& group);

// The signed plan area of a ring (positive for counter-clockwise in x, z).
double RingArea(const std::vector<Point2>& ring);
