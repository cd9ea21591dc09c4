#pragma once
// A closed plan outline as a solid prism: a two-dimensional binary space
// partition of the outline's edges over x and z, with a bounding box whose
// height range the owner sets. It answers whether a plan point lies inside
// and is the solid that polylines and mesh polygons are clipped against
// (the clipping lives in polygonbsp.cpp).
//
// Each node holds the line of one edge, a*x + b*z + c, where (a, b) is the
// edge's unit normal (-dz, dx) for the edge direction (dx, dz). Distances
// below 0.001 lead to the left (negative) child, the others to the right.
// A walk that ends at a missing left child is inside, one that ends at a
// missing right child is outside. The negative side of an edge lies to its
// right when walking along it (x pointing right, z up), so the inside is
// the region to the right of the edges: reversing an outline swaps inside
// and outside.
//
// The tree is kept in one array of nodes (children by index), so copies are
// deep and nothing is freed recursively. The const calls keep no shared
// scratch state, so they may run on several threads at once.

#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

class Polyline;
struct Vertex;

class PlanOutline {
 public:
  // The modes of a clip: which side is kept.
  static constexpr int kKeepInside = 0;
  static constexpr int kKeepOutside = 1;
  // As a clip's mode argument: the outline's default mode.
  static constexpr int kDefaultMode = -1;

  // No tree, empty bounds, default mode 1 (keep outside).
  PlanOutline() = default;

  // Rebuilds the solid from the closed outline: its points are taken in
  // plan (x, z), simplified as a closed outline with tolerance 0.05, and
  // every edge longer than 0.001 is inserted in order, the first becoming
  // the root. The bounds span the kept edges' start points in x and z and
  // minimumY to maximumY in height. `mode` becomes the default mode
  // (non-zero: keep outside). An outline that leaves fewer than three
  // points, encloses no area or holds a non-finite coordinate builds no
  // tree (Contains is then false everywhere); the result tells whether a
  // solid was built.
  bool Build(const std::vector<Point3>& points, float minimumY, float maximumY, int mode);
  bool Build(const Polyline& polyline, float minimumY, float maximumY, int mode);

  // Deletes the tree and empties the bounds; the default mode stays.
  void Clear();

  // Whether the plan point (x, z) lies inside. False without a tree or
  // more than 0.001 outside the bounds; a point within 0.001 of an edge
  // goes to the negative side of every line it lies on.
  bool Contains(float x, float z) const;

  bool IsEmpty() const { return nodes_.empty(); }
  const BoundingBox& Bounds() const { return bounds_; }
  int DefaultMode() const { return defaultMode_; }
  int NodeCount() const { return static_cast<int>(nodes_.size()); }

  // ---- Clipping against the solid (polygonbsp.cpp).
  //
  // mode: kKeepOutside keeps what lies outside (where Contains is false),
  // kKeepInside what lies inside; kDefaultMode takes the default mode.
  // Anything on the line of an edge goes to the edge's outside in mode 1
  // and its inside in mode 0, so pieces running along the outline are kept
  // by both modes.

  // Appends the kept runs of the polyline to `output`. The polyline is
  // simplified (open, tolerance 0.1) first; one of fewer than two points
  // gives nothing. Afterwards runs over the whole output list are joined
  // where one ends exactly where another starts (the tree's cuts share
  // their points exactly, so a connected part comes back as one run) and
  // entries of fewer than two points are removed. Any mode above 0 keeps
  // outside.
  void ClipPolyline(const std::vector<Point3>& polyline, std::vector<std::vector<Point3>>& output,
                    int mode = kDefaultMode) const;

  // Appends the kept pieces of the closed polygon to `kept` and, when
  // `rejected` is given, the other pieces to it; together they cover the
  // polygon. A polygon of fewer than three vertices is dropped from both.
  // Any mode other than 0 (and kDefaultMode) keeps outside.
  void ClipPolygon(const std::vector<Vertex>& polygon, std::vector<std::vector<Vertex>>& kept,
                   std::vector<std::vector<Vertex>>* rejected, int mode = kDefaultMode) const;

  // One node of the partition: the line of the edge that created it (for a
  // piece of a split edge, the whole edge's line) and its children's
  // indices (-1 when missing).
  struct Node {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    int32_t left = -1;
    int32_t right = -1;

    float Distance(float x, float z) const { return a * x + b * z + c; }
  };
  const std::vector<Node>& Nodes() const { return nodes_; }

 private:
  // Pushes the segment down from the root and adds a node with `line`
  // wherever a piece of it reaches a missing child.
  void Insert(const Point2& start, const Point2& end, const Node& line);
  int32_t AddNode(const Node& line);

  std::vector<Node> nodes_;  // nodes_[0] is the root
  BoundingBox bounds_;
  uint8_t defaultMode_ = 1;
};

// The side of the plan segment start-end against a node's line, with the
// ends' distances: -2 when both ends lie on it (within 0.001), the common
// side when both agree or one end lies on it, 0 when the ends lie on
// opposite sides.
int ClassifySegmentToLine(const PlanOutline::Node& line, const Point2& start, const Point2& end,
                          float& distanceStart, float& distanceEnd);

// Where the segment start-end with those end distances crosses the line:
// end + (start - end) * (distanceEnd / (distanceEnd - distanceStart)).
Point2 LineCrossing(const Point2& start, const Point2& end, float distanceStart, float distanceEnd);
