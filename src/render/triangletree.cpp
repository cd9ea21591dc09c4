#include "render/triangletree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "util/appservices.h"

// Four floats handled at once (x, y, z and a spare lane).
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

// One triangle of a build: the bounds of its vertices (a NaN coordinate
// takes no part, as in BoundingBox::Extend and in the side tests), with its
// three vertex indices in the spare lanes. Carried along as the nodes sort
// the triangles, so that each node reads its own triangles in one run.
struct TriangleTreeBuildItem {
  Float4 lo;  // min x, y, z; then the bits of the first two indices
  Float4 hi;  // max x, y, z; then the bits of the third index
};

namespace {

constexpr float kSideTolerance = 0.00001f;  // a vertex this near a split plane lies in it
constexpr float kNodeBoxGrowth = 0.1f;
constexpr float kSegmentBoxGrowth = 0.01f;
constexpr size_t kLeafTriangles = 8;  // a node with fewer stays a leaf
constexpr int kMaxDepth = 16;         // a node this deep stays a leaf
// How far beyond a split plane a child's triangles can be hit: the test
// grows each triangle by 0.01 at its corners, and a vertex within
// kSideTolerance of the plane counts as lying in it; the rest is a margin
// for rounding.
constexpr float kChildReach = 0.02f;
constexpr float kRunBoxGrowth = 0.02f;  // the triangles' growth and a margin

// The scratch state of a build.
struct BuildScratch {
  TriangleRecord* records = nullptr;  // the next record to fill
  std::vector<uint64_t> keyed;        // room to order a node's list by place
};

// The mesh and the running results of the one build or query under way.
struct TreeState {
  BuildScratch* build = nullptr;
  const Vertex* vertices = nullptr;
  const uint16_t* indices = nullptr;
  int vertexCount = 0;
  int indexCount = 0;
  uint16_t stamp = 0;
  int deepestDepth = 0;         // statistic of the last build
  int64_t trianglesTested = 0;  // statistic of the queries
  BoundingBox segmentBox;
  // The node being tested: the part of the query segment that reaches it,
  // and its place in the order of the stack (see IntersectRay).
  Point3 nodeStart;
  Point3 nodeEnd;
  uint64_t nodeKey = 0;
  std::vector<uint32_t> candidates;  // list positions of a node to test
  float bestDistance = kFarValue;
  float bestDistanceSquared = kFarDistanceSquared;
  Point3 bestPoint;
  Point3 bestNormal;
  Point2 bestUv;
  uint64_t bestNodeKey = 0;  // the best hit's node and list position
  uint32_t bestPosition = 0;
};

TreeState g_tree;

// Makes the mesh current for one build or query and forgets it at the end
// of the call, so that no pointer to the caller's arrays outlives it.
class CurrentMesh {
 public:
  CurrentMesh(const Vertex* vertices, const uint16_t* indices, int vertexCount, int indexCount) {
    g_tree.vertices = vertices;
    g_tree.indices = indices;
    g_tree.vertexCount = vertices ? std::max(vertexCount, 0) : 0;
    g_tree.indexCount = indices ? std::max(indexCount, 0) : 0;
  }
  ~CurrentMesh() {
    g_tree.build = nullptr;
    g_tree.vertices = nullptr;
    g_tree.indices = nullptr;
    g_tree.vertexCount = 0;
    g_tree.indexCount = 0;
  }
  CurrentMesh(const CurrentMesh&) = delete;
  CurrentMesh& operator=(const CurrentMesh&) = delete;
};

inline Point3 PositionOf(uint16_t index) {
  const Vertex& v = g_tree.vertices[index];
  return {v.x, v.y, v.z};
}

inline float Coord(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// -1 behind, +1 in front of a plane for the signed distance s from it, 0
// in it.
inline int SideOf(float s) { return s < -kSideTolerance ? -1 : s > kSideTolerance ? 1 : 0; }

// Whether a triangle with the vertex coordinates lo..hi on the plane's axis
// is behind the plane coordinate + d = 0 (no vertex in front, one at least
// behind), or in front (the mirror case); a triangle that crosses the plane
// or lies in it is neither. The signed distance is monotonic in the
// coordinate, so the extreme vertices decide.
inline bool IsBehind(float lo, float hi, float d) {
  return (lo + d < -kSideTolerance) & !(hi + d > kSideTolerance);
}
inline bool IsInFront(float lo, float hi, float d) {
  return (hi + d > kSideTolerance) & !(lo + d < -kSideTolerance);
}

// The x, y and z lanes with the spare lane cleared, so that no arithmetic
// meets the index bits (which would read as tiny denormal numbers, slow on
// some processors).
inline Float4 Xyz(Float4 v) {
  const Int4 mask = {-1, -1, -1, 0};
  return std::bit_cast<Float4>(std::bit_cast<Int4>(v) & mask);
}

inline uint16_t IndexOf(const TriangleTreeBuildItem& item, int k) {
  const uint32_t bits = std::bit_cast<uint32_t>(k < 2 ? item.lo[3] : item.hi[3]);
  return static_cast<uint16_t>(k == 1 ? bits >> 16 : bits);
}

// True when the segment a-b meets the box (faces included).
bool SegmentMeetsBox(const BoundingBox& box, const Point3& a, const Point3& b) {
  float tMin = 0.0f;
  float tMax = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = Coord(a, axis);
    const float delta = Coord(b, axis) - origin;
    const float lo = Coord(box.min, axis);
    const float hi = Coord(box.max, axis);
    if (delta == 0.0f) {
      if (origin < lo || origin > hi) return false;
      continue;
    }
    float t0 = (lo - origin) / delta;
    float t1 = (hi - origin) / delta;
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    if (tMin > tMax) return false;
  }
  return true;
}

// The part of the segment a-b (signed distances sa, sb from a split plane)
// that a child on the front (or back) side must see: where the distance is
// at least -kChildReach (at most kChildReach). False when nothing is left.
bool ClipToSide(const Point3& a, const Point3& b, float sa, float sb, bool frontSide, Point3& from,
                Point3& to) {
  const float limit = frontSide ? -kChildReach : kChildReach;
  const bool aIn = frontSide ? sa >= limit : sa <= limit;
  const bool bIn = frontSide ? sb >= limit : sb <= limit;
  if (!aIn && !bIn) return false;
  from = a;
  to = b;
  if (aIn && bIn) return true;
  const Point3 cut = a + (b - a) * ((sa - limit) / (sa - sb));
  if (aIn) {
    to = cut;
  } else {
    from = cut;
  }
  return true;
}

// Tests one triangle of the current query (once: the stamp marks it);
// true when it became the best hit.
bool TestTriangle(TriangleRecord& t, uint32_t position, const Point3& start,
                  const Point3& direction, float length) {
  if (t.stamp == g_tree.stamp) return false;
  t.stamp = g_tree.stamp;
  ++g_tree.trianglesTested;
  const Vertex& va = g_tree.vertices[t.index[0]];
  const Vertex& vb = g_tree.vertices[t.index[1]];
  const Vertex& vc = g_tree.vertices[t.index[2]];
  Point3 hit;
  Point2 uv;
  if (!IntersectRayTrianglePadded(start, direction, length, {va.x, va.y, va.z}, {vb.x, vb.y, vb.z},
                                  {vc.x, vc.y, vc.z}, g_tree.segmentBox, &hit, &uv)) {
    return false;
  }
  const float distanceSquared = start.DistanceSquared(hit);
  // Of equally near hits the first in the order of the stack (the order of
  // a first-hit query) wins, whatever order this query takes.
  const bool better = distanceSquared < g_tree.bestDistanceSquared ||
                      (distanceSquared == g_tree.bestDistanceSquared &&
                       (g_tree.nodeKey < g_tree.bestNodeKey ||
                        (g_tree.nodeKey == g_tree.bestNodeKey && position < g_tree.bestPosition)));
  if (!better) return false;
  g_tree.bestNodeKey = g_tree.nodeKey;
  g_tree.bestPosition = position;
  g_tree.bestDistanceSquared = distanceSquared;
  g_tree.bestDistance = std::sqrt(distanceSquared);
  g_tree.bestPoint = hit;
  const Point3 na(va.nx, va.ny, va.nz);
  const Point3 nb(vb.nx, vb.ny, vb.nz);
  const Point3 nc(vc.nx, vc.ny, vc.nz);
  g_tree.bestNormal = na + (nb - na) * uv.x + (nc - na) * uv.y;
  g_tree.bestNormal.Normalize();
  const Point2 ta(va.u, va.v);
  const Point2 tb(vb.u, vb.v);
  const Point2 tc(vc.u, vc.v);
  g_tree.bestUv = ta + (tb - ta) * uv.x + (tc - ta) * uv.y;
  return true;
}

// The ten low bits of v spread to every third bit (for Morton codes).
uint32_t SpreadBits(uint32_t v) {
  v &= 0x3FFu;
  v = (v | (v << 16)) & 0x030000FFu;
  v = (v | (v << 8)) & 0x0300F00Fu;
  v = (v | (v << 4)) & 0x030C30C3u;
  v = (v | (v << 2)) & 0x09249249u;
  return v;
}

}  // namespace

// ---- Nodes.

TriangleTreeNode::TriangleTreeNode() = default;
TriangleTreeNode::~TriangleTreeNode() = default;

void TriangleTreeNode::Build(TriangleTreeBuildItem* begin, TriangleTreeBuildItem* end,
                             TriangleTreeBuildItem* other, int depth) {
  g_tree.deepestDepth = std::max(g_tree.deepestDepth, depth);

  // The box of the vertices, as by BoundingBox::Extend with each (min = p
  // when min > p, max = p when max < p), grown by 0.1.
  Float4 low = {kFarValue, kFarValue, kFarValue, 0.0f};
  Float4 high = {-kFarValue, -kFarValue, -kFarValue, 0.0f};
  for (const TriangleTreeBuildItem* p = begin; p != end; ++p) {
    low = low > p->lo ? p->lo : low;
    high = high < p->hi ? p->hi : high;
  }
  const Point3 growth(kNodeBoxGrowth, kNodeBoxGrowth, kNodeBoxGrowth);
  box.min = Point3(low[0], low[1], low[2]) - growth;
  box.max = Point3(high[0], high[1], high[2]) + growth;

  const size_t count = static_cast<size_t>(end - begin);
  if (count < kLeafTriangles || depth >= kMaxDepth) {
    Keep(begin, end);
    return;
  }

  // The axis whose centre plane parts the triangles most evenly; the lower
  // axis wins a tie.
  const Point3 centre = box.Center();
  const int half = static_cast<int>(count / 2);
  int frontCounts[3];
  int backCounts[3];
  CountSides(begin, end, centre, frontCounts, backCounts);
  int bestAxis = 0;
  int bestCost = 0;
  for (int a = 0; a < 3; ++a) {
    const int cost = std::max(std::abs(frontCounts[a] - half), std::abs(backCounts[a] - half));
    if (a == 0 || cost < bestCost) {
      bestAxis = a;
      bestCost = cost;
    }
  }
  if (frontCounts[bestAxis] == 0 || backCounts[bestAxis] == 0) {
    Keep(begin, end);
    return;
  }

  axis = bestAxis;
  d = -Coord(centre, axis);
  // Sort the triangles into the same stretch of the other table as
  // [behind | in front | kept], each part in its old order; the kept ones
  // cross or lie in the plane. The counts are known, so every triangle goes
  // straight to its place (chosen without branches, which the processor
  // could not foresee).
  const size_t behindCount = static_cast<size_t>(backCounts[axis]);
  const size_t frontCount = static_cast<size_t>(frontCounts[axis]);
  const size_t frontStart = behindCount;
  const size_t keptStart = behindCount + frontCount;
  size_t behindNext = 0;
  size_t frontNext = 0;
  size_t keptNext = 0;
  for (const TriangleTreeBuildItem* p = begin; p != end; ++p) {
    const size_t behind = IsBehind(p->lo[axis], p->hi[axis], d);
    const size_t inFront = IsInFront(p->lo[axis], p->hi[axis], d);
    const size_t kept = 1 - behind - inFront;
    other[behind * behindNext + inFront * (frontStart + frontNext) +
          kept * (keptStart + keptNext)] = *p;
    behindNext += behind;
    frontNext += inFront;
    keptNext += kept;
  }

  TriangleTreeBuildItem* const frontBegin = other + behindCount;
  TriangleTreeBuildItem* const keptBegin = frontBegin + frontCount;
  Keep(keptBegin, other + count);
  front = std::make_unique<TriangleTreeNode>();
  back = std::make_unique<TriangleTreeNode>();
  // The children sort their triangles back into this node's stretch.
  front->Build(frontBegin, keptBegin, begin + behindCount, depth + 1);
  back->Build(other, frontBegin, begin, depth + 1);
}

void TriangleTreeNode::CountSides(const TriangleTreeBuildItem* begin,
                                  const TriangleTreeBuildItem* end, const Point3& split,
                                  int frontCounts[3], int backCounts[3]) {
  // The three axes at once, lane by lane as IsInFront and IsBehind.
  const Float4 d = {-split.x, -split.y, -split.z, 0.0f};
  const Float4 tolerance = {kSideTolerance, kSideTolerance, kSideTolerance, kSideTolerance};
  Int4 inFront = {0, 0, 0, 0};
  Int4 behind = {0, 0, 0, 0};
  for (const TriangleTreeBuildItem* p = begin; p != end; ++p) {
    const Int4 anyBehind = Xyz(p->lo) + d < -tolerance;  // -1 where true
    const Int4 anyFront = Xyz(p->hi) + d > tolerance;
    behind -= anyBehind & ~anyFront;
    inFront -= anyFront & ~anyBehind;
  }
  for (int a = 0; a < 3; ++a) {
    frontCounts[a] = inFront[a];
    backCounts[a] = behind[a];
  }
}

void TriangleTreeNode::Keep(const TriangleTreeBuildItem* begin, const TriangleTreeBuildItem* end) {
  triangles.reserve(static_cast<size_t>(end - begin));
  for (const TriangleTreeBuildItem* p = begin; p != end; ++p) {
    TriangleRecord* t = g_tree.build->records++;
    for (int k = 0; k < 3; ++k) t->index[k] = IndexOf(*p, k);
    t->stamp = 0;
    const Point3 a = PositionOf(t->index[0]);
    Point3 normal = (PositionOf(t->index[1]) - a).Cross(PositionOf(t->index[2]) - a);
    normal.Normalize();  // a degenerate triangle keeps its short normal
    t->normal = normal;
    t->d = -normal.Dot(a);
    triangles.Add(t);
  }
  const size_t count = static_cast<size_t>(end - begin);
  if (count < 2 * kRunLength) return;

  // Order the positions by the Morton code of the triangles' centres in
  // the node's box (ties by position), so that each run is compact.
  std::vector<uint64_t>& keyed = g_tree.build->keyed;  // code << 32 | position
  keyed.resize(count);
  const Float4 boxLow = {box.min.x, box.min.y, box.min.z, 0.0f};
  const Float4 boxSize = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z,
                          1.0f};
  for (size_t i = 0; i < count; ++i) {
    const Float4 centre = (Xyz(begin[i].lo) + Xyz(begin[i].hi)) * 0.5f;
    const Float4 cell = (centre - boxLow) / boxSize * 1023.0f;
    uint64_t code = 0;
    for (int a = 0; a < 3; ++a) {
      const float c = cell[a];
      code |= SpreadBits(c >= 0.0f && c <= 1023.0f ? static_cast<uint32_t>(c) : 0u) << a;
    }
    keyed[i] = code << 32 | i;
  }
  std::sort(keyed.begin(), keyed.end());
  runOrder.resize(count);
  for (size_t i = 0; i < count; ++i) runOrder[i] = static_cast<uint32_t>(keyed[i]);

  runBoxes.reserve((count + kRunLength - 1) / kRunLength);
  const Point3 growth(kRunBoxGrowth, kRunBoxGrowth, kRunBoxGrowth);
  for (size_t run = 0; run < count; run += kRunLength) {
    Float4 low = begin[runOrder[run]].lo;
    Float4 high = begin[runOrder[run]].hi;
    for (size_t i = run + 1; i < std::min(run + kRunLength, count); ++i) {
      const TriangleTreeBuildItem& item = begin[runOrder[i]];
      low = low > item.lo ? item.lo : low;
      high = high < item.hi ? item.hi : high;
    }
    runBoxes.emplace_back(Point3(low[0], low[1], low[2]) - growth,
                          Point3(high[0], high[1], high[2]) + growth);
  }
}

bool TriangleTreeNode::IntersectTriangles(const Point3& start, const Point3& direction,
                                          float length, bool firstHitOnly) {
  if (!g_tree.vertices || g_tree.build) return false;  // no query under way
  bool found = false;
  if (runBoxes.empty()) {
    for (uint32_t i = 0; i < triangles.size(); ++i) {
      if (TestTriangle(*triangles[i], i, start, direction, length)) {
        found = true;
        if (firstHitOnly) return true;
      }
    }
    return found;
  }
  // Only runs whose box the node's part of the segment meets can hold a
  // hit; their triangles are tested in list order all the same.
  std::vector<uint32_t>& candidates = g_tree.candidates;
  candidates.clear();
  for (size_t run = 0; run < runBoxes.size(); ++run) {
    if (!SegmentMeetsBox(runBoxes[run], g_tree.nodeStart, g_tree.nodeEnd)) continue;
    const size_t first = run * kRunLength;
    const size_t last = std::min(first + kRunLength, runOrder.size());
    candidates.insert(candidates.end(), runOrder.begin() + static_cast<std::ptrdiff_t>(first),
                      runOrder.begin() + static_cast<std::ptrdiff_t>(last));
  }
  std::sort(candidates.begin(), candidates.end());
  for (uint32_t position : candidates) {
    if (TestTriangle(*triangles[position], position, start, direction, length)) {
      found = true;
      if (firstHitOnly) return true;
    }
  }
  return found;
}

// ---- The tree.

TriangleTree::TriangleTree() = default;
TriangleTree::~TriangleTree() = default;

void TriangleTree::Clear() {
  root_.reset();
  records_.reset();
  recordCount_ = 0;
  builtVertexCount_ = 0;
  stampBaseKnown_ = false;
}

void TriangleTree::Build(const Vertex* vertices, const uint16_t* indices, int vertexCount,
                         int indexCount) {
  Clear();
  root_ = std::make_unique<TriangleTreeNode>();
  CurrentMesh mesh(vertices, indices, vertexCount, indexCount);
  g_tree.deepestDepth = 0;
  builtVertexCount_ = g_tree.vertexCount;

  // The triangles with all three indices inside the vertex array.
  const size_t tripleCount = static_cast<size_t>(g_tree.indexCount / 3);
  // Two tables of items: a node sorts its stretch of one into the other.
  std::unique_ptr<TriangleTreeBuildItem[]> items(new TriangleTreeBuildItem[2 * tripleCount]);
  size_t count = 0;
  for (size_t i = 0; i < tripleCount; ++i) {
    const uint16_t* triple = indices + 3 * i;
    if (triple[0] >= g_tree.vertexCount || triple[1] >= g_tree.vertexCount ||
        triple[2] >= g_tree.vertexCount) {
      continue;
    }
    TriangleTreeBuildItem& item = items[count++];
    item.lo = Float4{INFINITY, INFINITY, INFINITY, 0.0f};
    item.hi = Float4{-INFINITY, -INFINITY, -INFINITY, 0.0f};
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = vertices[triple[k]];
      const Float4 c = {v.x, v.y, v.z, 0.0f};
      item.lo = c < item.lo ? c : item.lo;  // a NaN is passed over
      item.hi = c > item.hi ? c : item.hi;
    }
    item.lo[3] = std::bit_cast<float>(static_cast<uint32_t>(triple[0] | triple[1] << 16));
    item.hi[3] = std::bit_cast<float>(static_cast<uint32_t>(triple[2]));
  }
  records_ = std::make_unique<TriangleRecord[]>(count);
  recordCount_ = count;
  BuildScratch scratch;
  scratch.records = records_.get();
  g_tree.build = &scratch;
  root_->Build(items.get(), items.get() + count, items.get() + count, 0);
}

bool TriangleTree::IntersectRay(const Vertex* vertices, const uint16_t* indices, int vertexCount,
                                int indexCount, const Point3& start, const Point3& direction,
                                float length, Point3* point, float* distance, Point3* normal,
                                bool firstHitOnly, Point2* uv) {
  CurrentMesh mesh(vertices, indices, vertexCount, indexCount);
  g_tree.bestDistance = kFarValue;
  g_tree.bestDistanceSquared = kFarDistanceSquared;
  g_tree.bestNodeKey = UINT64_MAX;
  g_tree.bestPosition = UINT32_MAX;
  const uint32_t number = GetAppServices()->NextRunningNumber();
  g_tree.stamp = static_cast<uint16_t>(number);
  if (!root_ || g_tree.vertexCount < builtVertexCount_) return false;

  // The stamps are the low 16 bits of a counter that other users advance
  // too, so a stale stamp can come round again. Every stamp in the tree is
  // that of a number in [stampBase_, stampLast_] (the build's 0 counts as
  // a number whose low bits are 0); a query number within 65535 after that
  // range cannot meet one of them. Any other number (the counter went round
  // or backwards) first restamps the whole tree with the previous number.
  if (!stampBaseKnown_) {
    stampBase_ = number - g_tree.stamp;
    stampLast_ = stampBase_;
    stampBaseKnown_ = true;
  }
  const uint32_t age = number - stampBase_;
  if (age <= stampLast_ - stampBase_ || age >= 0x10000u) {
    stampBase_ = number - 1;
    for (size_t i = 0; i < recordCount_; ++i) records_[i].stamp = static_cast<uint16_t>(stampBase_);
  }
  stampLast_ = number;

  const Point3 end = start + direction * length;
  const Point3 grow(kSegmentBoxGrowth, kSegmentBoxGrowth, kSegmentBoxGrowth);
  g_tree.segmentBox.Clear();
  g_tree.segmentBox.Extend(start);
  g_tree.segmentBox.Extend(end);
  g_tree.segmentBox.min = g_tree.segmentBox.min - grow;
  g_tree.segmentBox.max = g_tree.segmentBox.max + grow;

  struct Entry {
    TriangleTreeNode* node;
    Point3 start;
    Point3 end;
    // The node's place in the order in which a first-hit query takes the
    // nodes: two bits a level from the top, 1 for the child taken first, 2
    // for the other; a node comes before its children.
    uint64_t key;
    int depth;
  };
  // Each entry taken pushes at most two children one level deeper, so the
  // stack never holds more than two entries per level.
  Entry stack[2 * (kMaxDepth + 2)];
  int top = 0;
  stack[top++] = {root_.get(), start, end, 0, 0};
  // Nodes beyond the best hit are passed over only past a margin for
  // rounding, which grows with the coordinates.
  const float startSize = std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z);
  while (top > 0) {
    const Entry entry = stack[--top];
    TriangleTreeNode* node = entry.node;
    // A node whose box the sub-segment misses holds no hit (the box is
    // grown by 0.1, more than the triangles' growth): it is dropped with
    // its children and its own triangles. Leaves are tested too, which
    // spares their triangles without changing any answer.
    if (!SegmentMeetsBox(node->box, entry.start, entry.end)) continue;
    // Seeking the nearest hit, a node that begins beyond the best hit found
    // can hold only farther ones.
    if (!firstHitOnly && g_tree.bestDistance < kFarValue) {
      const float margin = 0.05f + 0.00001f * (startSize + g_tree.bestDistance);
      if (start.Distance(entry.start) > g_tree.bestDistance + margin) continue;
    }
    if (!node->IsLeaf()) {
      // Each child gets the part of the sub-segment on its side of the
      // plane, widened by the reach of its grown triangles.
      const float startS = Coord(entry.start, node->axis) + node->d;
      const float endS = Coord(entry.end, node->axis) + node->d;
      Entry front{node->front.get(), {}, {}, 0, entry.depth + 1};
      Entry back{node->back.get(), {}, {}, 0, entry.depth + 1};
      const bool hasFront =
          ClipToSide(entry.start, entry.end, startS, endS, true, front.start, front.end);
      const bool hasBack =
          ClipToSide(entry.start, entry.end, startS, endS, false, back.start, back.end);
      // The order of a first-hit query: with the segment crossing the
      // plane, the child on the end's side first; with both ends on one
      // side, that side's child first (the other only when the reach brings
      // it in); with an end on the plane, the front child first.
      const int startSide = SideOf(startS);
      const int endSide = SideOf(endS);
      const bool frontFirst = !(endSide < 0 && startSide != 0);
      const int shift = 62 - 2 * (entry.depth + 1);
      front.key = entry.key | (uint64_t{frontFirst ? 1u : 2u} << shift);
      back.key = entry.key | (uint64_t{frontFirst ? 2u : 1u} << shift);
      const Entry& first = frontFirst ? front : back;
      const Entry& second = frontFirst ? back : front;
      const bool hasFirst = frontFirst ? hasFront : hasBack;
      const bool hasSecond = frontFirst ? hasBack : hasFront;
      // A first-hit query takes them in that order; a nearest-hit query
      // takes the nearer first, so that the best hit prunes early.
      const bool swap = !firstHitOnly && hasFirst && hasSecond &&
                        start.DistanceSquared(second.start) < start.DistanceSquared(first.start);
      const Entry* order[2] = {&second, &first};  // pushed in this order
      if (swap) std::swap(order[0], order[1]);
      for (const Entry* child : order) {
        if (child == &first ? hasFirst : hasSecond) stack[top++] = *child;
      }
    }
    g_tree.nodeStart = entry.start;
    g_tree.nodeEnd = entry.end;
    g_tree.nodeKey = entry.key;
    if (node->IntersectTriangles(start, direction, length, firstHitOnly) && firstHitOnly) break;
  }

  if (!(g_tree.bestDistance < kFarValue)) return false;
  if (distance) *distance = g_tree.bestDistance;
  if (point) *point = g_tree.bestPoint;
  if (normal) *normal = g_tree.bestNormal;
  if (uv) *uv = g_tree.bestUv;
  return true;
}

int TriangleTree::DeepestDepth() { return g_tree.deepestDepth; }
int64_t TriangleTree::TrianglesTested() { return g_tree.trianglesTested; }
void TriangleTree::ResetTrianglesTested() { g_tree.trianglesTested = 0; }
