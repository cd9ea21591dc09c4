#pragma once
// Plan 2-d trees for nearest-point searches.
//
// PlanKdTree is the shared machinery: points with an integer id, levels
// splitting on the first and second coordinate in turn, the first at the
// root. It stays fast however the points arrive. Points added in sorted order
// (contour lines come sorted) would make a plain insertion tree a chain as
// deep as the point count; a tree kept balanced by size alone still cuts the
// plane into long thin strips, and a search must then look into many of
// them. So the points live in a few static trees, each built around the
// medians of its points, of sizes that at least halve from one to the next
// (at most log2 n + 1 trees): an insertion makes a tree of one point and
// merges trees of comparable size, rebuilding them as one (O(log^2 n)
// amortised). A search visits the trees largest first, skipping any whose
// box is farther than the best point found. When many points have arrived
// since the trees were last joined (a sixteenth of the largest tree or more),
// the next search first joins all of them into one tree: filling and then
// searching is the common pattern, and one tree is searched fastest.
//
// Because a search may reorganise the trees, a tree must not be searched on
// two threads at once (all users run on the user-interface thread). Among
// points at the same distance from the query, the one with the smallest id
// wins, whatever the shape of the trees.
//
// KdTree2 is the plan tree of bare Point2 positions on top of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/point.h"

struct Point3;

class PlanKdTree {
 public:
  struct Entry {
    float a = 0.0f;  // first coordinate (split at even depths)
    float b = 0.0f;  // second coordinate
    int32_t id = 0;
  };
  struct Hit {
    Entry entry;
    double distanceSquared = 0.0;
  };

  // Adds one point. Equal ids are allowed; the tie rule then picks either.
  void Insert(const Entry& entry);
  // Adds many points as one tree (merged with the others as Insert does).
  void InsertMany(const std::vector<Entry>& entries);
  void Clear();

  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  // Levels on the longest path from a root to a leaf (0 when empty).
  int Depth() const;

  // The stored point nearest to (a, b); none when the tree is empty.
  std::optional<Hit> Nearest(float a, float b) const;

 private:
  // A static tree over entries_[begin, end): the entry at the middle of a
  // range splits it, smaller coordinates before it, larger after it.
  struct Block {
    uint32_t begin = 0;
    uint32_t end = 0;
    float minA = 0.0f, minB = 0.0f, maxA = 0.0f, maxB = 0.0f;
  };

  void MergeBlocks();
  void JoinAllBlocks() const;
  void Build(uint32_t begin, uint32_t end, int depth) const;
  void CloseBlock(Block& block) const;
  void Search(uint32_t begin, uint32_t end, int depth, float a, float b, Hit& best,
              bool& found) const;

  // Mutable: a search may join the trees (the points stay the same).
  mutable std::vector<Entry> entries_;
  mutable std::vector<Block> blocks_;  // largest first
};

// The point of a KdTree2 nearest to a query.
struct KdTree2Hit {
  Point2 point;
  int index = 0;  // insertion order of the point (0 for the first added)
  float distance = 0.0f;
};

// A plan 2-d tree of Point2 positions (levels split on x, then y). Points are
// never removed singly; equal points may be added more than once.
class KdTree2 {
 public:
  void Insert(const Point2& point);
  // Inserts (x, z) of each point; with clear set the tree is emptied first.
  void Build(const std::vector<Point3>& points, bool clear);
  void Clear();

  bool Empty() const { return tree_.Empty(); }
  size_t Size() const { return tree_.Size(); }
  int Depth() const { return tree_.Depth(); }

  // The nearest stored point; none when the tree is empty. Among equally
  // near points the earliest inserted wins.
  std::optional<KdTree2Hit> Nearest(const Point2& query) const;
  // The distance to the nearest stored point, written to *nearest when
  // given. An empty tree gives kFarValue and leaves *nearest unchanged.
  float FindNearest(const Point2& query, Point2* nearest = nullptr) const;

 private:
  PlanKdTree tree_;
  int32_t next_ = 0;
};
