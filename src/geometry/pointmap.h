#pragma once
// Point maps that merge points closer than 0.00001 on every axis, and the
// nearest-point index built on one.
//
// "Closer than the tolerance" is not transitive (a ~ b and b ~ c with a and c
// apart), so no ordered container may be keyed by it: a tree ordered that way
// finds or misses a key depending on its shape. PointMap keeps a hash of
// tolerance cells instead and tests the candidates of the neighbouring cells
// with the exact tolerance test, like the vertex welding maps. A point is
// merged with the earliest-added key it is equal to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/kdtree2.h"
#include "geometry/point.h"
#include "geometry/vertex.h"

// The tolerance test of point keys: 0.00001 on x, y and z.
// Less is the lexicographic order with that tolerance (x, then y, then z). It
// is not a strict weak order: never sort with it or key an ordered container
// by it. Same is what the maps use.
struct ComparePoints {
  static constexpr float kTolerance = 0.00001f;
  static bool Less(const Point3& a, const Point3& b);
  // Neither precedes the other: within the tolerance on all three axes (a
  // NaN coordinate equals only a NaN).
  static bool Same(const Point3& a, const Point3& b);
};

// A map from points to 32-bit values under ComparePoints::Same. Keys are
// kept in the order they were added.
class PointMap {
 public:
  PointMap();
  virtual ~PointMap();
  PointMap(const PointMap&) = default;
  PointMap& operator=(const PointMap&) = default;

  // The position of the earliest-added key equal to p, or none.
  std::optional<size_t> FindKey(const Point3& p) const;
  // The value stored for p's key, or none.
  std::optional<int32_t> Find(const Point3& p) const;
  // Adds p with the value unless an equal key is there. Returns the key's
  // value (the old one for an existing key) and whether p was added.
  std::pair<int32_t, bool> Insert(const Point3& p, int32_t value);

  size_t Size() const { return keys_.size(); }
  bool Empty() const { return keys_.empty(); }
  Point3 Key(size_t position) const;
  int32_t Value(size_t position) const { return values_[position]; }
  void Clear();

 private:
  VertexWelder welder_;
  std::vector<Vertex> keys_;  // position in x, y, z; the rest unused
  std::vector<int32_t> values_;
};

// The stored point of a PointIndex nearest in plan to a query.
struct PointIndexHit {
  Point3 point;
  int index = 0;
  float distance = 0.0f;  // plan distance (x and z)
};

// Distinct points numbered in the order they were first added, with a plan
// tree (x and z) for nearest-point searches; the points' heights play no part
// in the search. Plan positions are given as a Point2 holding the scene z in
// its y.
class PointIndex {
 public:
  PointIndex();
  ~PointIndex();

  // The index of p: an existing point within 0.00001 on every axis keeps its
  // index, otherwise p is stored with the next one.
  int Add(const Point3& p);
  // Adds each point in order; with clear set the index is emptied first, so
  // the points are numbered from 0.
  void AddPoints(const std::vector<Point3>& points, bool clear);
  void Clear();

  int Count() const { return static_cast<int>(map_.Size()); }
  Point3 PointAt(int index) const { return map_.Key(static_cast<size_t>(index)); }
  int Depth() const { return tree_.Depth(); }

  // The nearest stored point in plan, or none when the index is empty. Among
  // equally near points the lowest index wins.
  std::optional<PointIndexHit> Nearest(const Point2& plan) const;
  // The plan distance to the nearest point, which is written to *nearest
  // when given. An empty index gives kFarValue and leaves *nearest unchanged.
  float FindNearest(const Point2& plan, Point3* nearest = nullptr) const;
  // The height (y) of the nearest point in plan, or none when empty.
  std::optional<float> HeightAt(const Point2& plan) const;

 private:
  PointMap map_;  // value = index = key position
  PlanKdTree tree_;
};
