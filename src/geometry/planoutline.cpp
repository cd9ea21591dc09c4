/*
 * Turns a closed outline into a tree of edge lines and answers point queries by walking it. Build
 * flattens, simplifies and checks the points, then adds the edges in order. Insert cuts an edge
 * wherever it straddles the line of a node it meets, and Contains follows one child per node until
 * one is missing. Both send points on a line to the left, so building and querying agree on the
 * tolerance.
 */
#include "geometry/planoutline.h"

#include <cmath>

#include "geometry/clip.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"

namespace {

// Distances from a line within this count as on it.
constexpr float kOnLine = 0.001f;
// Edges of this length or shorter are left out of the tree.
constexpr float kShortestEdge = 0.001f;
// The simplification applied to the outline before the edges are taken.
constexpr float kSimplifyTolerance = 0.05f;
// Outlines enclosing no more than this (square units) are degenerate.
constexpr float kZeroArea = 0.00001f;

}  // namespace

// An end that merely touches the line does not cause a cut: distances -5 and 0.0005 give the sides
// -1 and 0, and the result is -1.
int ClassifySegmentToLine(const PlanOutline::Node& line, const Point2& start, const Point2& end,
                          float& distanceStart, float& distanceEnd) {
  distanceStart = line.Distance(start.x, start.y);
  distanceEnd = line.Distance(end.x, end.y);
  const int sideStart = CompareWithin(distanceStart, kOnLine);
  const int sideEnd = CompareWithin(distanceEnd, kOnLine);
  if (sideStart == 0 && sideEnd == 0) return -2;
  if (sideStart == sideEnd || sideEnd == 0) return sideStart;
  if (sideStart == 0) return sideEnd;
  return 0;
}

// The distances must differ, or the division is by zero. For -2 and 6 the factor is 6 / 8 = 0.75,
// three quarters of the way back from the end.
Point2 LineCrossing(const Point2& start, const Point2& end, float distanceStart,
                    float distanceEnd) {
  return end + (start - end) * (distanceEnd / (distanceEnd - distanceStart));
}

bool PlanOutline::Build(const Polyline& polyline, float minimumY, float maximumY, int mode) {
  return Build(polyline.points, minimumY, maximumY, mode);
}

bool PlanOutline::Build(const std::vector<Point3>& points, float minimumY, float maximumY,
                        int mode) {
  // Clearing first means that each failing return below leaves an empty outline.
  Clear();
  defaultMode_ = mode != 0 ? 1 : 0;

  std::vector<Point2> plan;
  ToPlanPoints(plan, points);
  for (const Point2& p : plan) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  }
  SimplifyPolyline2D(plan, true, nullptr, kSimplifyTolerance, kFarValue, nullptr);
  if (plan.size() < 3) return false;
  std::vector<Point3> simplified;
  simplified.reserve(plan.size());
  // The area function takes scene points, so the plan's y goes back into z.
  for (const Point2& p : plan) simplified.emplace_back(p.x, 0.0f, p.y);
  if (PolylineArea(simplified) <= kZeroArea) return false;

  const size_t n = plan.size();
  for (size_t j = 0; j < n; ++j) {
    const Point2& start = plan[j];
    const Point2& end = plan[(j + 1) % n];
    Point2 direction = end - start;
    if (direction.Normalize() <= kShortestEdge) continue;
    const Point2 normal = direction.Perpendicular();
    Node line;
    line.a = normal.x;
    line.b = normal.y;
    // For the edge (0, 0) to (10, 0) the normal is (0, 1) and c is 0, so the plan point (5, -3)
    // has distance -3 and lies on the inner side.
    line.c = -(normal.x * start.x + normal.y * start.y);
    if (nodes_.empty()) {
      AddNode(line);
    } else {
      Insert(start, end, line);
    }
    bounds_.Extend(Point3(start.x, 0.0f, start.y));
  }
  if (nodes_.empty()) return false;
  bounds_.min.y = minimumY;
  bounds_.max.y = maximumY;
  return true;
}

void PlanOutline::Clear() {
  nodes_.clear();
  bounds_.Clear();
}

int32_t PlanOutline::AddNode(const Node& line) {
  Node node = line;
  node.left = -1;
  node.right = -1;
  nodes_.push_back(node);
  return static_cast<int32_t>(nodes_.size() - 1);
}

// Works from an explicit list instead of recursion. The tree must already have a root, which is
// why Build adds the first edge itself. Each piece that ends in a new node stores the whole edge's
// line.
void PlanOutline::Insert(const Point2& start, const Point2& end, const Node& line) {
  // Pieces still to be pushed down: the node reached and the piece's ends.
  struct Piece {
    int32_t node;
    Point2 start;
    Point2 end;
  };
  std::vector<Piece> pending;
  pending.push_back({0, start, end});
  // Sends a piece to a child of the node, or ends it in a new node there.
  auto descend = [&](int32_t node, bool left, const Point2& s, const Point2& e) {
    int32_t child = left ? nodes_[node].left : nodes_[node].right;
    if (child >= 0) {
      pending.push_back({child, s, e});
      return;
    }
    // The new index is kept in a local before the parent is looked up, because AddNode may
    // reallocate the array and a reference taken earlier would dangle.
    const int32_t added = AddNode(line);
    (left ? nodes_[node].left : nodes_[node].right) = added;
  };
  while (!pending.empty()) {
    const Piece piece = pending.back();
    pending.pop_back();
    float dS = 0.0f;
    float dE = 0.0f;
    const int side = ClassifySegmentToLine(nodes_[piece.node], piece.start, piece.end, dS, dE);
    if (side == -2 || side == -1) {
      descend(piece.node, true, piece.start, piece.end);
    } else if (side == 1) {
      descend(piece.node, false, piece.start, piece.end);
    } else {
      // Side 0 means the ends lie more than the tolerance away on opposite sides, so the divisor
      // cannot be zero.
      const Point2 crossing = LineCrossing(piece.start, piece.end, dS, dE);
      const bool startNegative = dS < -kOnLine;
      // One half may now run against the edge's direction. This is harmless, since the ends serve
      // only to find the side and the stored line keeps its orientation.
      const Point2 negativeEnd = startNegative ? piece.start : piece.end;
      const Point2 positiveEnd = startNegative ? piece.end : piece.start;
      // The two pieces go into different subtrees: their order does not
      // change the tree.
      descend(piece.node, true, negativeEnd, crossing);
      descend(piece.node, false, crossing, positiveEnd);
    }
  }
}

bool PlanOutline::Contains(float x, float z) const {
  if (nodes_.empty()) return false;
  // A NaN coordinate passes these comparisons, but then goes right at each node and ends outside.
  if (x < bounds_.min.x - kOnLine || x > bounds_.max.x + kOnLine || z < bounds_.min.z - kOnLine ||
      z > bounds_.max.z + kOnLine) {
    return false;
  }
  int32_t node = 0;
  // Ends because a child is added after its parent and so has a higher index.
  for (;;) {
    const Node& n = nodes_[node];
    if (n.Distance(x, z) < kOnLine) {
      if (n.left < 0) return true;
      node = n.left;
    } else {
      if (n.right < 0) return false;
      node = n.right;
    }
  }
}
