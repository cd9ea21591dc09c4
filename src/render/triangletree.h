#pragma once
// The picking tree of one mesh: a hierarchy of axis-aligned boxes over the
// mesh's triangles. It answers where a segment first meets the mesh, with
// the hit point, distance, interpolated normal and texture coordinates.
//
// Every part of the tree has a box around the vertices of all the
// triangles below it. A part of 8 triangles or more is split in two across
// the longest side of the box of its triangles' centres, at the middle of
// that side: each triangle goes to the half on its centre's side, so no
// triangle is kept above the leaves and every triangle is stored exactly
// once. The halves' boxes may overlap. Two levels of halves make one node
// of up to four parts, which halves the steps from the top to a leaf. A
// query enters a part only when its segment meets the part's box; seeking
// the nearest hit it takes the nearest box first and passes over every box
// that begins beyond the best hit found so far.
//
// The tree keeps a copy of each triangle's corners in leaf order, so that a
// leaf's triangles lie together in memory; the vertex array handed to a
// query is read only for the normal and texture coordinates of the hit.
// The tree never changes after its build: a change of the mesh's vertices
// or indices needs a new build. Builds and queries run on the main thread
// only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

struct Vertex;

class TriangleTree {
 public:
  // Parts of fewer triangles stay leaves; so do parts this deep, and parts
  // whose triangles' centres all coincide.
  static constexpr uint32_t kLeafTriangles = 8;
  static constexpr int kMaxDepth = 16;
  // The count of a slot that holds an inner node.
  static constexpr uint32_t kInner = 0xFFFFFFFFu;

  // A part of the tree: its box (the vertices of its triangles, grown on
  // every side by BoxGrowth, more than a triangle grows in the hit test),
  // and either an inner node or a leaf's run of triangles.
  struct Slot {
    BoundingBox box;
    uint32_t index = 0;  // an inner node's place in Nodes(), or a leaf's first triangle
    uint32_t count = 0;  // a leaf's number of triangles, or kInner

    bool IsLeaf() const { return count != kInner; }
  };

  // An inner node: up to four parts (unused ones are empty leaves). They
  // are the halves of a split and, where a half was split again, that
  // half's halves. Two cache lines.
  static constexpr int kWidth = 4;
  struct alignas(64) Node {
    Slot child[kWidth];
  };

  // A triangle's corners, as in the mesh.
  struct Triangle {
    Point3 corner[3];
  };

  TriangleTree();
  ~TriangleTree();
  TriangleTree(const TriangleTree&) = delete;
  TriangleTree& operator=(const TriangleTree&) = delete;

  // Forgets every node and triangle.
  void Clear();

  // Replaces any old tree by one over the mesh: three indices per triangle
  // (a trailing incomplete triple is ignored, and so is a triangle with an
  // index outside the vertex array).
  void Build(const Vertex* vertices, const uint16_t* indices, int vertexCount, int indexCount);

  // The segment start + direction * t, 0 <= t <= length, against the mesh
  // (direction of unit length). Hits count only on the side a triangle's
  // normal (B - A) x (C - A) faces, on the triangle grown by 0.01 at each
  // corner.
  //
  // With firstHitOnly the answer is the first hit met in the tree's order:
  // at each inner node, its parts by how far their boxes' centres lie along
  // the direction, the farthest first (the later part of equals first), and
  // a leaf's triangles in mesh order; not necessarily the nearest. Without it, the nearest hit; of equally near ones, the one a
  // first-hit query would meet first. Every output is optional and written
  // only on a hit. The vertex array must be that of the build: one shorter
  // than the build's answers no hit. Each query takes one number of the
  // application's running counter.
  bool IntersectRay(const Vertex* vertices, const uint16_t* indices, int vertexCount,
                    int indexCount, const Point3& start, const Point3& direction, float length,
                    Point3* point, float* distance, Point3* normal, bool firstHitOnly, Point2* uv);

  bool IsBuilt() const { return built_; }
  // The whole tree (an empty leaf before the first build), its inner nodes,
  // and its triangles in leaf order with their vertex indices.
  const Slot& Root() const { return root_; }
  const std::vector<Node>& Nodes() const { return nodes_; }
  const std::vector<Triangle>& Triangles() const { return triangles_; }
  const std::array<uint16_t, 3>& TriangleIndices(size_t triangle) const {
    return indices_[triangle];
  }

  // How far a box reaches beyond its vertices along an axis whose
  // coordinates reach the magnitude: 0.02, and a little more far from the
  // origin where float steps grow.
  static float BoxGrowth(float magnitude);

  // Statistics: the deepest depth of the halving reached by the last build
  // (0 for a tree that is one leaf; a node holds two levels of it), and the triangle tests made since the counter
  // was last reset.
  static int DeepestDepth();
  static int64_t TrianglesTested();
  static void ResetTrianglesTested();

 private:
  Slot root_;
  std::vector<Node> nodes_;
  std::vector<Triangle> triangles_;
  std::vector<std::array<uint16_t, 3>> indices_;
  int builtVertexCount_ = 0;
  bool built_ = false;
};
