#pragma once
// The picking tree of one mesh: axis-aligned boxes over the mesh's
// triangles, each interior node split in two at its box centre along one
// world axis. It answers where a segment first meets the mesh, with the hit
// point, distance, interpolated normal and texture coordinates.
//
// The tree stores vertex indices, not positions: every build and every
// query is handed the mesh's vertex and index arrays (the mesh's CPU
// copies). They are held in module-wide variables for the duration of one
// call only, so builds and queries are not reentrant (main thread only, one
// call at a time across all trees). The tree never changes after its build;
// a change of the mesh's vertices or indices needs a new build.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ptrvector.h"
#include "geometry/box.h"
#include "geometry/point.h"

struct Vertex;
struct TriangleTreeBuildItem;

// One triangle of the tree.
struct TriangleRecord {
  uint16_t index[3] = {0, 0, 0};  // into the mesh's vertex array
  uint16_t stamp = 0;             // the last query that tested the triangle
  Point3 normal;                  // unit plane normal (left short when degenerate)
  float d = 0.0f;                 // normal . p + d = 0 on the triangle's plane
};

class TriangleTreeNode {
 public:
  TriangleTreeNode();
  ~TriangleTreeNode();
  TriangleTreeNode(const TriangleTreeNode&) = delete;
  TriangleTreeNode& operator=(const TriangleTreeNode&) = delete;

  // Tests the node's own triangles (those of the runs that the node's part
  // of the segment reaches) against the query segment, in list order; true
  // when one of them became the best hit. Only during
  // TriangleTree::IntersectRay.
  bool IntersectTriangles(const Point3& start, const Point3& direction, float length,
                          bool firstHitOnly);

  bool IsLeaf() const { return !front && !back; }

  BoundingBox box;
  // The records live in one block owned by the tree (see TriangleTree).
  PtrVector<TriangleRecord> triangles{false};
  std::unique_ptr<TriangleTreeNode> back;
  std::unique_ptr<TriangleTreeNode> front;
  // The plane is coordinate(axis) + d = 0: d is minus the split coordinate.
  float d = 0.0f;
  int32_t axis = 0;  // 0 x, 1 y, 2 z
  // For a long list of triangles: the list positions ordered by place
  // (runOrder), and the box of each run of kRunLength positions in that
  // order (their vertices' box grown by 0.02, around the grown triangles).
  // A query tests only the triangles of the runs its segment reaches, in
  // list order. Both empty for short lists.
  std::vector<uint32_t> runOrder;
  std::vector<BoundingBox> runBoxes;
  static constexpr size_t kRunLength = 8;

 private:
  friend class TriangleTree;

  // Builds the node over the triangles [begin, end) of one of the build's
  // two scratch tables; `other` is the same stretch of the other table,
  // where a split sorts them. Sets the box from the triangles' vertices
  // (grown by 0.1) and splits the node while it holds 8 triangles or more
  // and is less than 16 deep.
  void Build(TriangleTreeBuildItem* begin, TriangleTreeBuildItem* end, TriangleTreeBuildItem* other,
             int depth);

  // For each axis, the triangles wholly in front of (coordinate > split)
  // and wholly behind the plane through the split point; triangles
  // touching or crossing the plane (within 0.00001) count in neither.
  static void CountSides(const TriangleTreeBuildItem* begin, const TriangleTreeBuildItem* end,
                         const Point3& split, int front[3], int back[3]);

  // Makes the records of the triangles that stay in this node, in order.
  void Keep(const TriangleTreeBuildItem* begin, const TriangleTreeBuildItem* end);
};

class TriangleTree {
 public:
  TriangleTree();
  ~TriangleTree();
  TriangleTree(const TriangleTree&) = delete;
  TriangleTree& operator=(const TriangleTree&) = delete;

  // Deletes every node and triangle record.
  void Clear();

  // Replaces any old tree by one over the mesh: three indices per triangle
  // (a trailing incomplete triple is ignored, and so is a triangle with an
  // index outside the vertex array).
  void Build(const Vertex* vertices, const uint16_t* indices, int vertexCount, int indexCount);

  // The segment start + direction * t, 0 <= t <= length, against the mesh
  // (direction of unit length). Hits count only on the side a triangle's
  // normal (B - A) x (C - A) faces, on the triangle grown by 0.01 at each
  // corner. With firstHitOnly the answer is the first hit met as the nodes
  // are taken from a stack (a node's own triangles before its children; of
  // a segment crossing its plane, the far side's child first), not
  // necessarily the nearest. Without it, the nearest hit; of equally near
  // ones, the one a first-hit query would meet first. Every output is
  // optional and written only on a hit. The arrays must be those of the
  // build: a vertex array shorter than the build's answers no hit.
  bool IntersectRay(const Vertex* vertices, const uint16_t* indices, int vertexCount,
                    int indexCount, const Point3& start, const Point3& direction, float length,
                    Point3* point, float* distance, Point3* normal, bool firstHitOnly, Point2* uv);

  bool IsBuilt() const { return root_ != nullptr; }
  const TriangleTreeNode* Root() const { return root_.get(); }

  // Statistics of the last build and queries: the deepest node depth
  // reached by the last build, and the triangle tests made since the
  // counter was last reset.
  static int DeepestDepth();
  static int64_t TrianglesTested();
  static void ResetTrianglesTested();

 private:
  std::unique_ptr<TriangleTreeNode> root_;
  // Every triangle record, in the order of the nodes that hold them.
  std::unique_ptr<TriangleRecord[]> records_;
  size_t recordCount_ = 0;
  int builtVertexCount_ = 0;
  // The running numbers whose low bits the triangles' stamps may hold (see
  // IntersectRay).
  uint32_t stampBase_ = 0;
  uint32_t stampLast_ = 0;
  bool stampBaseKnown_ = false;
};
