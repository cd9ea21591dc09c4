#pragma once
// Double-precision planes and boxes of the solid booleans, and the box tree
// that answers "where does this segment first hit the solid's surface".
//
// The tree holds copies of one solid's triangles in nested axis-aligned
// boxes. The solid booleans cast one segment per triangle of the other
// solid through it to tell inside from outside.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

// The side tolerance of the solid booleans: the float value 0.00001 taken
// into double arithmetic (9.99999975e-6).
inline constexpr double kCsgSideTolerance = static_cast<double>(0.00001f);

// The plane normal . p + d = 0 in doubles; normal . p + d is the signed
// distance of p (the normal is of unit length unless the plane comes from a
// degenerate triangle).
struct Plane3d {
  Point3d normal;
  double d = 0.0;

  // normal = (c - a) x (a - b), normalised when longer than 0.00001 (a
  // degenerate triangle keeps its short normal); d = -normal . a.
  static Plane3d FromPoints(const Point3d& a, const Point3d& b, const Point3d& c);
  // Normal and d negated.
  Plane3d Flipped() const { return {normal.Negated(), -d}; }
  double SignedDistance(const Point3d& p) const { return normal.Dot(p) + d; }
};

// An axis-aligned box in doubles. The empty box has minimum +9999999 and
// maximum -9999999 on every axis.
struct BoundingBox3d {
  Point3d min{kFarValue, kFarValue, kFarValue};
  Point3d max{-kFarValue, -kFarValue, -kFarValue};

  // Grows the box to contain p.
  void Extend(const Point3d& p);
  // Grows the box to contain the other box (an empty box adds nothing).
  void Extend(const BoundingBox3d& box);
  // Moves every face outwards by the margin.
  void Grow(double margin);
  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  // On each axis neither maximum lies below the other's minimum (touching
  // counts).
  bool Overlaps(const BoundingBox3d& box) const {
    return !(max.x < box.min.x || box.max.x < min.x || max.y < box.min.y || box.max.y < min.y ||
             max.z < box.min.z || box.max.z < min.z);
  }
  Point3d Size() const { return max - min; }
  Point3d Center() const { return (min + max) * 0.5; }
};

// True when the segment a-b crosses the plane; *crossing is then the
// crossing point. A segment with |normal . (b - a)| below 0.00001 (parallel
// to the plane) never crosses.
bool SegmentHitsPlane(const Point3d& a, const Point3d& b, const Plane3d& plane,
                      Point3d* crossing);

// True when p, taken to lie in the triangle's plane, is inside the triangle
// c0 c1 c2 or on one of its edges.
bool PointInTriangle3d(const Point3d& p, const Point3d& c0, const Point3d& c1,
                       const Point3d& c2);

// A box tree over copies of triangles: fill it with Reset, AddTriangle for
// every triangle, then Build. Triangles added after Build stay at the root
// (they are still found, only without the tree's help). Queries change
// per-record stamps, so one tree serves one thread at a time.
class CsgBoxTree {
 public:
  CsgBoxTree();
  ~CsgBoxTree();
  CsgBoxTree(const CsgBoxTree&) = delete;
  CsgBoxTree& operator=(const CsgBoxTree&) = delete;

  // Forgets every triangle and node.
  void Reset();
  void AddTriangle(const Point3d& a, const Point3d& b, const Point3d& c, const Plane3d& plane);
  // Makes room for that many triangles.
  void Reserve(size_t count);
  // Splits the records into boxes: a node with 8 or more records is split
  // across the axis that divides them most evenly through its box centre,
  // up to depth 16. Records across the split plane stay at the node; when
  // there are 8 or more of them they go to a third child of their own,
  // which is split in turn (a round solid leaves a ring of records across
  // every plane, and without this every segment would test every ring).
  void Build();

  // The nearest hit of the segment start-end with a stored triangle (hits
  // on edges count; a triangle is never hit by a segment whose projection
  // on its normal is below 0.00001, as one parallel to it). The
  // distance from start, the hit point and the hit triangle's plane are
  // written to the outputs that are given.
  // edgeDistance, when given, receives how far the hit point lies inside
  // the hit triangle from its nearest edge (0 on an edge): a hit close to an
  // edge may belong to the neighbouring triangle under rounding. With an
  // edge slack, points up to that far outside a triangle count as hits too
  // (with edgeDistance 0), so that no segment slips through the crack
  // between two triangles that share an edge.
  bool IntersectSegment(const Point3d& start, const Point3d& end, double* distance,
                        Point3d* point, Plane3d* plane, double* edgeDistance = nullptr,
                        double edgeSlack = 0.0);

  size_t TriangleCount() const { return records_.size(); }
  // The box around every record, grown by 0.1 (empty without records).
  const BoundingBox3d& RootBox() const { return nodes_.front().box; }
  // Shape of the built tree, for checks: number of nodes and the depth of
  // the deepest node (0 for a root that stayed a leaf).
  size_t NodeCount() const { return nodes_.size(); }
  int Depth() const;

 private:
  struct Record {
    Point3d corners[3];
    Plane3d plane;
    // The inside test of PointInTriangle3d with its products prepared:
    // edge[k] . p >= offset[k] for the three edges.
    Point3d edge[3];
    double offset[3];
    // 1 / |edge[k]|: turns edge[k] . p - offset[k] into a distance.
    double edgeScale[3];
    // The corners' lowest and highest coordinate per axis.
    double low[3];
    double high[3];
    uint32_t stamp = 0;
  };
  // A node's own records are order_[first, first + count).
  struct Node {
    BoundingBox3d box;
    uint32_t first = 0;
    uint32_t count = 0;
    int negative = -1;
    int positive = -1;
    int across = -1;  // the records across the split plane, when many
    double splitOffset = 0.0;  // the split plane is p[splitAxis] + splitOffset = 0
    int splitAxis = 0;
    int depth = 0;
  };
  // The part of the query segment from start + t0 * direction to
  // start + t1 * direction that reaches a node.
  struct Piece {
    int node;
    double t0;
    double t1;
  };

  void BuildNode(int node, int depth);
  // The side of a record against the plane p[axis] = value: -1 below,
  // +1 above, 0 across or on it.
  int RecordSide(const Record& record, int axis, double value) const;
  void TestRecord(uint32_t index, const Point3d& start, const Point3d& end);

  std::vector<Record> records_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> order_;
  // Records added since the last build; the root tests them.
  std::vector<uint32_t> late_;
  std::vector<Piece> stack_;
  uint32_t queryStamp_ = 0;
  // The best hit of the running query.
  double bestDistanceSquared_ = 0.0;
  Point3d bestPoint_;
  Plane3d bestPlane_;
  uint32_t bestRecord_ = 0;
  double edgeSlack_ = 0.0;
};
