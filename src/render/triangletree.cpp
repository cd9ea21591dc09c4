#include "render/triangletree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "util/appservices.h"

namespace {

constexpr float kBaseGrowth = 0.02f;        // the triangles' growth of 0.01 and a margin
constexpr float kRelativeGrowth = 4e-6f;    // about 32 float steps of the coordinate
constexpr float kSegmentBoxGrowth = 0.01f;  // the segment box of the triangle test

int g_deepestDepth = 0;         // of the last build
int64_t g_trianglesTested = 0;  // since the last reset

// One triangle of a build: the box of its vertices (a NaN coordinate takes
// no part, as in BoundingBox::Extend), its centre, and its place in the
// mesh's list of kept triangles.
struct BuildItem {
  float lo[3];
  float hi[3];
  float centre[3];
  uint32_t triangle;
};

// The box of a run of items and the box of their centres.
struct ItemBounds {
  float lo[3] = {INFINITY, INFINITY, INFINITY};
  float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  float centreLo[3] = {INFINITY, INFINITY, INFINITY};
  float centreHi[3] = {-INFINITY, -INFINITY, -INFINITY};

  void Add(const BuildItem& item) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = item.lo[a] < lo[a] ? item.lo[a] : lo[a];
      hi[a] = item.hi[a] > hi[a] ? item.hi[a] : hi[a];
      centreLo[a] = item.centre[a] < centreLo[a] ? item.centre[a] : centreLo[a];
      centreHi[a] = item.centre[a] > centreHi[a] ? item.centre[a] : centreHi[a];
    }
  }
};

BoundingBox GrownBox(const float lo[3], const float hi[3]) {
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2])) return BoundingBox();
  float low[3];
  float high[3];
  for (int a = 0; a < 3; ++a) {
    const float growth = TriangleTree::BoxGrowth(std::max(std::fabs(lo[a]), std::fabs(hi[a])));
    low[a] = lo[a] - growth;
    high[a] = hi[a] + growth;
  }
  return BoundingBox(Point3(low[0], low[1], low[2]), Point3(high[0], high[1], high[2]));
}

// A split of a build: its two halves.
struct Halves {
  TriangleTree::Slot low;
  TriangleTree::Slot high;
};

// A build: the items in two tables (a part sorts its stretch of one into
// the other), and the halves and triangles that it makes.
class Builder {
 public:
  Builder(std::vector<Halves>& nodes, std::vector<TriangleTree::Triangle>& triangles,
          std::vector<std::array<uint16_t, 3>>& indices,
          const std::vector<TriangleTree::Triangle>& meshTriangles,
          const std::vector<std::array<uint16_t, 3>>& meshIndices)
      : nodes_(nodes),
        triangles_(triangles),
        indices_(indices),
        meshTriangles_(meshTriangles),
        meshIndices_(meshIndices) {}

  // The part over items[0, count) (scratch: the same stretch of the other
  // table), whose bounds are given.
  TriangleTree::Slot Build(BuildItem* items, BuildItem* scratch, size_t count,
                           const ItemBounds& bounds, int depth) {
    g_deepestDepth = std::max(g_deepestDepth, depth);
    TriangleTree::Slot slot;
    slot.box = GrownBox(bounds.lo, bounds.hi);

    // The longest side of the centres' box (the lower axis on a tie).
    int axis = -1;
    float longest = 0.0f;
    for (int a = 0; a < 3; ++a) {
      const float side = bounds.centreHi[a] - bounds.centreLo[a];
      if (side > longest) {
        axis = a;
        longest = side;
      }
    }
    size_t lowCount = 0;
    float split = 0.0f;
    if (count >= TriangleTree::kLeafTriangles && depth < TriangleTree::kMaxDepth && axis >= 0) {
      split = (bounds.centreLo[axis] + bounds.centreHi[axis]) * 0.5f;
      for (size_t i = 0; i < count; ++i) lowCount += items[i].centre[axis] < split;
    }
    if (lowCount == 0 || lowCount == count) {
      slot.index = static_cast<uint32_t>(triangles_.size());
      slot.count = static_cast<uint32_t>(count);
      for (size_t i = 0; i < count; ++i) {
        triangles_.push_back(meshTriangles_[items[i].triangle]);
        indices_.push_back(meshIndices_[items[i].triangle]);
      }
      return slot;
    }

    // Low centres first, then high ones, each part in its old order, so
    // that every leaf lists its triangles in mesh order.
    ItemBounds lowBounds;
    ItemBounds highBounds;
    size_t low = 0;
    size_t high = lowCount;
    for (size_t i = 0; i < count; ++i) {
      const BuildItem& item = items[i];
      if (item.centre[axis] < split) {
        lowBounds.Add(item);
        scratch[low++] = item;
      } else {
        highBounds.Add(item);
        scratch[high++] = item;
      }
    }
    const auto index = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    const TriangleTree::Slot lowSlot = Build(scratch, items, lowCount, lowBounds, depth + 1);
    const TriangleTree::Slot highSlot =
        Build(scratch + lowCount, items + lowCount, count - lowCount, highBounds, depth + 1);
    nodes_[index] = Halves{lowSlot, highSlot};
    slot.index = index;
    slot.count = TriangleTree::kInner;
    return slot;
  }

 private:
  std::vector<Halves>& nodes_;
  std::vector<TriangleTree::Triangle>& triangles_;
  std::vector<std::array<uint16_t, 3>>& indices_;
  const std::vector<TriangleTree::Triangle>& meshTriangles_;
  const std::vector<std::array<uint16_t, 3>>& meshIndices_;
};

// Makes the nodes of up to four parts from the halves, each node followed
// by the subtree of its first part; returns the slot of the part.
TriangleTree::Slot Collapse(const TriangleTree::Slot& part, const std::vector<Halves>& halves,
                            std::vector<TriangleTree::Node>& nodes) {
  if (part.IsLeaf()) return part;
  TriangleTree::Slot children[TriangleTree::kWidth];
  int count = 0;
  const Halves& split = halves[part.index];
  for (const TriangleTree::Slot* half : {&split.low, &split.high}) {
    if (half->IsLeaf()) {
      children[count++] = *half;
    } else {
      children[count++] = halves[half->index].low;
      children[count++] = halves[half->index].high;
    }
  }
  const auto index = static_cast<uint32_t>(nodes.size());
  nodes.emplace_back();
  for (int k = 0; k < count; ++k) {
    const TriangleTree::Slot slot = Collapse(children[k], halves, nodes);
    nodes[index].child[k] = slot;
  }
  TriangleTree::Slot slot = part;
  slot.index = index;
  return slot;
}

// The query segment, ready for box tests. A direction component of 0 is
// taken as a tiny one of the same sign, which keeps the test free of
// branches and divisions by zero and only lets a box through that the
// segment touches or all but touches.
struct Segment {
  Segment(const Point3& from, const Point3& direction, float length) : length(length) {
    const float o[3] = {from.x, from.y, from.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int a = 0; a < 3; ++a) {
      start[a] = o[a];
      forward[a] = d[a];
      const float along = d[a] == 0.0f ? std::copysign(1e-30f, d[a]) : d[a];
      inverse[a] = 1.0f / along;
      lowIsNear[a] = !(inverse[a] < 0.0f);
    }
#if defined(__SSE2__)
    start4 = _mm_setr_ps(start[0], start[1], start[2], 0.0f);
    inverse4 = _mm_setr_ps(inverse[0], inverse[1], inverse[2], 0.0f);
    const auto lane = [this](int a) { return lowIsNear[a] ? -1 : 0; };
    lowIsNear4 = _mm_castsi128_ps(_mm_setr_epi32(lane(0), lane(1), lane(2), 0));
#endif
  }

  // Whether the segment meets the box lo..hi; tEnter receives where it
  // enters it (0 when it starts inside). An empty box is never met.
  bool Meets(const float lo[3], const float hi[3], float& tEnter) const {
    float t0 = 0.0f;
    float t1 = length;
    for (int a = 0; a < 3; ++a) {
      const float tLo = (lo[a] - start[a]) * inverse[a];
      const float tHi = (hi[a] - start[a]) * inverse[a];
      const float tNear = lowIsNear[a] ? tLo : tHi;
      const float tFar = lowIsNear[a] ? tHi : tLo;
      t0 = tNear > t0 ? tNear : t0;
      t1 = tFar < t1 ? tFar : t1;
    }
    if (!(t0 <= t1)) return false;
    tEnter = t0;
    return true;
  }
  bool Meets(const BoundingBox& box, float& tEnter) const {
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    return Meets(lo, hi, tEnter);
  }

  // Meets for the four parts of a node at once: a bit for each part met,
  // and where the segment enters each. The same operations as Meets, part
  // by part, so the same answers. centres receives how far each part's
  // box centre lies along the direction (as the direction's dot product
  // with min + max).
  int MeetsParts(const TriangleTree::Node& node, float tEnter[TriangleTree::kWidth],
                 float centres[TriangleTree::kWidth]) const {
#if defined(__SSE2__)
    // Each part's box read as two overlapping runs of four floats, min.x
    // to max.x and min.z to max.z, turned into one lane per part.
    static_assert(sizeof(TriangleTree::Slot) == 32 && offsetof(TriangleTree::Slot, box) == 0,
                  "a slot starts with its box's six floats");
    constexpr int kStride = sizeof(TriangleTree::Slot) / sizeof(float);
    const float* c = &node.child[0].box.min.x;
    __m128 x0 = _mm_load_ps(c);
    __m128 x1 = _mm_load_ps(c + kStride);
    __m128 x2 = _mm_load_ps(c + 2 * kStride);
    __m128 x3 = _mm_load_ps(c + 3 * kStride);
    _MM_TRANSPOSE4_PS(x0, x1, x2, x3);  // min.x, min.y, min.z, max.x
    __m128 z0 = _mm_loadu_ps(c + 2);
    __m128 z1 = _mm_loadu_ps(c + kStride + 2);
    __m128 z2 = _mm_loadu_ps(c + 2 * kStride + 2);
    __m128 z3 = _mm_loadu_ps(c + 3 * kStride + 2);
    _MM_TRANSPOSE4_PS(z0, z1, z2, z3);  // min.z, max.x, max.y, max.z
    const __m128 lo[3] = {x0, x1, x2};
    const __m128 hi[3] = {z1, z2, z3};
    __m128 t0 = _mm_setzero_ps();
    __m128 t1 = _mm_set1_ps(length);
    for (int a = 0; a < 3; ++a) {
      const __m128 from = _mm_set1_ps(start[a]);
      const __m128 scale = _mm_set1_ps(inverse[a]);
      const __m128 tLo = _mm_mul_ps(_mm_sub_ps(lo[a], from), scale);
      const __m128 tHi = _mm_mul_ps(_mm_sub_ps(hi[a], from), scale);
      const __m128 tNear = lowIsNear[a] ? tLo : tHi;
      const __m128 tFar = lowIsNear[a] ? tHi : tLo;
      t0 = _mm_max_ps(tNear, t0);  // tNear > t0 ? tNear : t0
      t1 = _mm_min_ps(tFar, t1);   // tFar < t1 ? tFar : t1
    }
    _mm_storeu_ps(tEnter, t0);
    // x * X + y * Y + z * Z, summed in that order as Point3::Dot does.
    __m128 dot = _mm_mul_ps(_mm_set1_ps(forward[0]), _mm_add_ps(lo[0], hi[0]));
    dot = _mm_add_ps(dot, _mm_mul_ps(_mm_set1_ps(forward[1]), _mm_add_ps(lo[1], hi[1])));
    dot = _mm_add_ps(dot, _mm_mul_ps(_mm_set1_ps(forward[2]), _mm_add_ps(lo[2], hi[2])));
    _mm_storeu_ps(centres, dot);
    return _mm_movemask_ps(_mm_cmple_ps(t0, t1));
#else
    const Point3 direction(forward[0], forward[1], forward[2]);
    int met = 0;
    for (int k = 0; k < TriangleTree::kWidth; ++k) {
      const BoundingBox& box = node.child[k].box;
      if (Meets(box, tEnter[k])) met |= 1 << k;
      centres[k] = direction.Dot(box.min + box.max);
    }
    return met;
#endif
  }

  float start[3];
  float forward[3];  // the direction
  float inverse[3];
  bool lowIsNear[3];
  float length;
#if defined(__SSE2__)
  // start, inverse and lowIsNear in the first three lanes.
  __m128 start4;
  __m128 inverse4;
  __m128 lowIsNear4;
#endif
};

// Whether the segment meets the box of the triangle's corners, grown as the
// tree's boxes are (a quick test before the triangle test).
bool MeetsTriangleBox(const Segment& segment, const TriangleTree::Triangle& t, float& tEnter) {
#if defined(__SSE2__)
  // The same operations on the three axes at once (lane 3 is left over),
  // and the slab test's steps from x to z in the same order, so the same
  // answers. The corners are read within the triangle's 36 bytes.
  static_assert(sizeof(TriangleTree::Triangle) == 36, "three corners of three floats");
  const float* f = &t.corner[0].x;
  const __m128 a = _mm_loadu_ps(f);                   // x0 y0 z0 x1
  const __m128 b = _mm_loadu_ps(f + 3);               // x1 y1 z1 x2
  const __m128 cHigh = _mm_loadu_ps(f + 5);           // z1 x2 y2 z2
  const __m128 c = _mm_shuffle_ps(cHigh, cHigh, _MM_SHUFFLE(0, 3, 2, 1));  // x2 y2 z2 z1
  const __m128 low = _mm_min_ps(_mm_min_ps(c, b), a);   // std::min(a, std::min(b, c))
  const __m128 high = _mm_max_ps(_mm_max_ps(c, b), a);  // std::max(a, std::max(b, c))
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 magnitude = _mm_max_ps(_mm_andnot_ps(sign, high), _mm_andnot_ps(sign, low));
  const __m128 growth = _mm_add_ps(_mm_set1_ps(kBaseGrowth),
                                   _mm_mul_ps(_mm_set1_ps(kRelativeGrowth), magnitude));
  const __m128 tLo = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(low, growth), segment.start4),
                                segment.inverse4);
  const __m128 tHi = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(high, growth), segment.start4),
                                segment.inverse4);
  const __m128 nearMask = segment.lowIsNear4;
  const __m128 tNear = _mm_or_ps(_mm_and_ps(nearMask, tLo), _mm_andnot_ps(nearMask, tHi));
  const __m128 tFar = _mm_or_ps(_mm_and_ps(nearMask, tHi), _mm_andnot_ps(nearMask, tLo));
  __m128 t0 = _mm_max_ss(tNear, _mm_setzero_ps());
  __m128 t1 = _mm_min_ss(tFar, _mm_set_ss(segment.length));
  t0 = _mm_max_ss(_mm_shuffle_ps(tNear, tNear, _MM_SHUFFLE(3, 2, 1, 1)), t0);
  t1 = _mm_min_ss(_mm_shuffle_ps(tFar, tFar, _MM_SHUFFLE(3, 2, 1, 1)), t1);
  t0 = _mm_max_ss(_mm_shuffle_ps(tNear, tNear, _MM_SHUFFLE(3, 2, 1, 2)), t0);
  t1 = _mm_min_ss(_mm_shuffle_ps(tFar, tFar, _MM_SHUFFLE(3, 2, 1, 2)), t1);
  const float enter = _mm_cvtss_f32(t0);
  if (!(enter <= _mm_cvtss_f32(t1))) return false;
  tEnter = enter;
  return true;
#else
  float lo[3];
  float hi[3];
  const Point3& a = t.corner[0];
  const Point3& b = t.corner[1];
  const Point3& c = t.corner[2];
  const float xs[3] = {a.x, b.x, c.x};
  const float ys[3] = {a.y, b.y, c.y};
  const float zs[3] = {a.z, b.z, c.z};
  const float* axes[3] = {xs, ys, zs};
  for (int k = 0; k < 3; ++k) {
    const float* v = axes[k];
    const float low = std::min(v[0], std::min(v[1], v[2]));
    const float high = std::max(v[0], std::max(v[1], v[2]));
    const float growth = kBaseGrowth + kRelativeGrowth * std::max(std::fabs(low), std::fabs(high));
    lo[k] = low - growth;
    hi[k] = high + growth;
  }
  return segment.Meets(lo, hi, tEnter);
#endif
}

}  // namespace

TriangleTree::TriangleTree() = default;
TriangleTree::~TriangleTree() = default;

float TriangleTree::BoxGrowth(float magnitude) {
  return kBaseGrowth + kRelativeGrowth * (std::isfinite(magnitude) ? magnitude : 0.0f);
}

void TriangleTree::Clear() {
  root_ = Slot();
  std::vector<Node>().swap(nodes_);
  std::vector<Triangle>().swap(triangles_);
  std::vector<std::array<uint16_t, 3>>().swap(indices_);
  builtVertexCount_ = 0;
  built_ = false;
}

void TriangleTree::Build(const Vertex* vertices, const uint16_t* indices, int vertexCount,
                         int indexCount) {
  Clear();
  built_ = true;
  g_deepestDepth = 0;
  const int usableVertices = vertices ? std::max(vertexCount, 0) : 0;
  const int usableIndices = indices ? std::max(indexCount, 0) : 0;
  builtVertexCount_ = usableVertices;

  // The triangles with all three indices inside the vertex array, in mesh
  // order.
  const size_t tripleCount = static_cast<size_t>(usableIndices / 3);
  std::vector<Triangle> kept;
  std::vector<std::array<uint16_t, 3>> keptIndices;
  std::vector<BuildItem> items;
  kept.reserve(tripleCount);
  keptIndices.reserve(tripleCount);
  items.reserve(tripleCount);
  ItemBounds bounds;
  for (size_t i = 0; i < tripleCount; ++i) {
    const uint16_t* triple = indices + 3 * i;
    if (triple[0] >= usableVertices || triple[1] >= usableVertices ||
        triple[2] >= usableVertices) {
      continue;
    }
    Triangle t;
    BuildItem item{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}, {}, 0};
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = vertices[triple[k]];
      t.corner[k] = Point3(v.x, v.y, v.z);
      const float c[3] = {v.x, v.y, v.z};
      for (int a = 0; a < 3; ++a) {
        if (c[a] < item.lo[a]) item.lo[a] = c[a];  // a NaN is passed over
        if (c[a] > item.hi[a]) item.hi[a] = c[a];
      }
    }
    for (int a = 0; a < 3; ++a) item.centre[a] = (item.lo[a] + item.hi[a]) * 0.5f;
    item.triangle = static_cast<uint32_t>(kept.size());
    kept.push_back(t);
    keptIndices.push_back({triple[0], triple[1], triple[2]});
    items.push_back(item);
    bounds.Add(item);
  }

  std::vector<BuildItem> scratch(items.size());
  std::vector<Halves> halves;
  halves.reserve(items.size() / 4 + 1);
  triangles_.reserve(items.size());
  indices_.reserve(items.size());
  const Slot top = Builder(halves, triangles_, indices_, kept, keptIndices)
                       .Build(items.data(), scratch.data(), items.size(), bounds, 0);
  nodes_.reserve(halves.size() / 2 + 1);
  root_ = Collapse(top, halves, nodes_);
  nodes_.shrink_to_fit();
}

bool TriangleTree::IntersectRay(const Vertex* vertices, const uint16_t*, int vertexCount, int,
                                const Point3& start, const Point3& direction, float length,
                                Point3* point, float* distance, Point3* normal, bool firstHitOnly,
                                Point2* uv) {
  GetAppServices()->NextRunningNumber();
  const int usableVertices = vertices ? std::max(vertexCount, 0) : 0;
  if (!built_ || usableVertices < builtVertexCount_) return false;

  const Segment segment(start, direction, length);
  const Point3 end = start + direction * length;
  const Point3 grow(kSegmentBoxGrowth, kSegmentBoxGrowth, kSegmentBoxGrowth);
  BoundingBox segmentBox;
  segmentBox.Extend(start);
  segmentBox.Extend(end);
  segmentBox.min = segmentBox.min - grow;
  segmentBox.max = segmentBox.max + grow;

  // The best hit: its squared distance, and its place in the order of a
  // first-hit query (the leaf's key, then the position in the leaf), which
  // decides between equally near hits.
  float bestSquared = kFarDistanceSquared;
  float bestDistance = kFarValue;
  uint64_t bestKey = UINT64_MAX;
  uint32_t bestPosition = UINT32_MAX;
  uint32_t bestTriangle = 0;
  Point3 bestPoint;
  Point2 bestWeights;

  struct Entry {
    uint32_t index;
    uint32_t count;
    float tEnter;
    // Three bits a level from the top: the part's place in the order of a
    // first-hit query (1 for the first).
    uint64_t key;
    int depth;
  };
  // Asks for the memory that a part holds, while the walk goes on.
  const auto prefetch = [this](const Entry& entry) {
    const char* at = entry.count == kInner
                         ? reinterpret_cast<const char*>(&nodes_[entry.index])
                         : reinterpret_cast<const char*>(triangles_.data() + entry.index);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
    // A leaf's run of triangles may reach over more lines.
    if (entry.count != kInner && entry.count > 3) {
      const char* last = at + entry.count * sizeof(Triangle) - 1;
      for (const char* line = at + 128; line <= last; line += 64) __builtin_prefetch(line);
    }
  };
  // Each entry taken pushes at most four parts one level deeper; a node
  // holds two levels of halving.
  Entry stack[kWidth * (kMaxDepth / 2 + 2)];
  int top = 0;
  float rootEnter = 0.0f;
  if (!segment.Meets(root_.box, rootEnter)) return false;
  stack[top++] = {root_.index, root_.count, rootEnter, 0, 0};

  // Boxes beyond the best hit are passed over only past a margin for
  // rounding, which grows with the coordinates.
  const float startSize = std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z);
  const auto beyondBest = [&](float tEnter) {
    return !firstHitOnly && bestDistance < kFarValue &&
           tEnter > bestDistance + 0.05f + 0.00001f * (startSize + bestDistance);
  };

  while (top > 0) {
    const Entry entry = stack[--top];
    if (beyondBest(entry.tEnter)) continue;

    if (entry.count != kInner) {
      bool stop = false;
      for (uint32_t i = 0; i < entry.count; ++i) {
        const uint32_t index = entry.index + i;
        const Triangle& t = triangles_[index];
        float tTriangle = 0.0f;
        if (!MeetsTriangleBox(segment, t, tTriangle) || beyondBest(tTriangle)) continue;
        ++g_trianglesTested;
        Point3 hit;
        Point2 weights;
        if (!IntersectRayTrianglePadded(start, direction, length, t.corner[0], t.corner[1],
                                        t.corner[2], segmentBox, &hit, &weights)) {
          continue;
        }
        const float squared = start.DistanceSquared(hit);
        const bool better =
            squared < bestSquared ||
            (squared == bestSquared &&
             (entry.key < bestKey || (entry.key == bestKey && i < bestPosition)));
        if (!better) continue;
        bestSquared = squared;
        bestDistance = std::sqrt(squared);
        bestKey = entry.key;
        bestPosition = i;
        bestTriangle = index;
        bestPoint = hit;
        bestWeights = weights;
        if (firstHitOnly) {
          stop = true;
          break;
        }
      }
      if (stop) break;
      continue;
    }

    const Node& node = nodes_[entry.index];
    // The parts the segment meets, with where it enters them and how far
    // their centres lie along the direction.
    Entry parts[kWidth];
    float along[kWidth];
    int met = 0;
    float enters[kWidth];
    float centres[kWidth];
    for (int metParts = segment.MeetsParts(node, enters, centres); metParts != 0;
         metParts &= metParts - 1) {
      const int k = __builtin_ctz(static_cast<unsigned>(metParts));
      const float tEnter = enters[k];
      if (beyondBest(tEnter)) continue;
      const Slot& child = node.child[k];
      parts[met] = {child.index, child.count, tEnter, 0, entry.depth + 1};
      along[met] = centres[k];
      ++met;
    }
    if (met == 0) continue;
    // The order of a first-hit query, farthest along first (of equals the
    // later part), gives each part its key.
    int order[kWidth];
    for (int k = 0; k < met; ++k) {
      int at = k;
      while (at > 0 && !(along[order[at - 1]] > along[k])) {
        order[at] = order[at - 1];
        --at;
      }
      order[at] = k;
    }
    const int shift = 61 - 3 * (entry.depth + 1);
    for (int rank = 0; rank < met; ++rank) {
      parts[order[rank]].key = entry.key | (uint64_t(rank + 1) << shift);
    }
    // A first-hit query takes them in that order; a nearest-hit query takes
    // the nearest first, so that its best hit passes over the rest early.
    if (!firstHitOnly) {
      for (int k = 0; k < met; ++k) {
        int at = k;
        const int part = order[k];
        // By entry, the nearest first; of equal entries the first-hit order.
        while (at > 0 && parts[order[at - 1]].tEnter > parts[part].tEnter) {
          order[at] = order[at - 1];
          --at;
        }
        order[at] = part;
      }
    }
    for (int rank = met - 1; rank >= 0; --rank) {
      const Entry& part = parts[order[rank]];
      prefetch(part);
      stack[top++] = part;
    }
  }

  if (!(bestDistance < kFarValue)) return false;
  const std::array<uint16_t, 3>& triple = indices_[bestTriangle];
  const Vertex& va = vertices[triple[0]];
  const Vertex& vb = vertices[triple[1]];
  const Vertex& vc = vertices[triple[2]];
  if (distance) *distance = bestDistance;
  if (point) *point = bestPoint;
  if (normal) {
    const Point3 na(va.nx, va.ny, va.nz);
    const Point3 nb(vb.nx, vb.ny, vb.nz);
    const Point3 nc(vc.nx, vc.ny, vc.nz);
    Point3 n = na + (nb - na) * bestWeights.x + (nc - na) * bestWeights.y;
    n.Normalize();
    *normal = n;
  }
  if (uv) {
    const Point2 ta(va.u, va.v);
    const Point2 tb(vb.u, vb.v);
    const Point2 tc(vc.u, vc.v);
    *uv = ta + (tb - ta) * bestWeights.x + (tc - ta) * bestWeights.y;
  }
  return true;
}

int TriangleTree::DeepestDepth() { return g_deepestDepth; }
int64_t TriangleTree::TrianglesTested() { return g_trianglesTested; }
void TriangleTree::ResetTrianglesTested() { g_trianglesTested = 0; }
