#include "geometry/meshcsg.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/csgboxtree.h"
#include "geometry/meshstorage.h"
#include "geometry/triintersect.h"

namespace {

constexpr double kBoxMargin = static_cast<double>(0.1f);
// Triangles whose plane normal comes out shorter than this are degenerate.
constexpr double kDegenerateNormal = 0.9;
// A hit this close to the start of a classifying segment means the piece
// lies on the other surface.
constexpr double kCoplanarDistance = static_cast<double>(0.1f);
// |hit normal . piece normal| above this makes a close surface one the piece
// lies on (within about 2.5 degrees of parallel). Small pieces along the cut
// lie close to the other surface too, but at the angle the surfaces cross.
constexpr double kParallelFacing = 0.999;
// |hit normal . piece normal| above this decides inside or outside at once.
constexpr double kDecisiveFacing = static_cast<double>(0.1f);
constexpr int kClassifyAttempts = 10;
// A hit closer than this to an edge of the hit triangle, inside or
// outside it, could under rounding as well have been a hit on its
// neighbour, which may face another way, or have slipped between the two:
// the segment is cast again, jittered.
constexpr double kEdgeHitDistance = 0.001;
// Classifying segments start this far behind the piece: a surface that the
// piece lies on may sit a rounding error behind it (turned solids, float
// vertices) and must still count as a hit close to the start.
constexpr double kStartBehind = 0.001;
constexpr double kJitter = static_cast<double>(0.05f);
constexpr int kFirstIdA = 1000;
constexpr int kFirstIdB = 2000000;
// A polygon cut from a triangle never holds more vertices than this.
constexpr int kMaxPolygon = 12;

struct CsgVertex {
  Point3d position;
  Point3d normal;
  double u = 0.0;
  double v = 0.0;

  // this + (other - this) * k on all eight numbers.
  CsgVertex Toward(const CsgVertex& other, double k) const {
    CsgVertex r;
    r.position = position + (other.position - position) * k;
    r.normal = normal + (other.normal - normal) * k;
    r.u = u + (other.u - u) * k;
    r.v = v + (other.v - v) * k;
    return r;
  }
};

struct CsgTriangle {
  int id = 0;
  int material = 0;
  // The index, at the start of the cutting, of the triangle this one was
  // cut from, and the next piece cut from that triangle (-1: the last).
  int origin = 0;
  int nextPiece = -1;
  CsgVertex vertices[3];
  Plane3d plane;
  BoundingBox3d box;
  // Ids of the other operand's triangles whose planes have cut this one.
  std::vector<int> splitBy;

  void UpdateBox() {
    box = BoundingBox3d();
    for (const CsgVertex& v : vertices) box.Extend(v.position);
    box.Grow(kBoxMargin);
  }
  bool WasSplitBy(int other) const {
    return std::find(splitBy.begin(), splitBy.end(), other) != splitBy.end();
  }
  Point3d Centroid() const {
    return (vertices[0].position + vertices[1].position + vertices[2].position) * (1.0 / 3.0);
  }
};

struct CsgList {
  std::vector<CsgTriangle> triangles;
  CsgBoxTree tree;
};

bool Finite(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.nx) &&
         std::isfinite(v.ny) && std::isfinite(v.nz) && std::isfinite(v.u) && std::isfinite(v.v);
}

CsgVertex FromMeshVertex(const Vertex& v) {
  CsgVertex r;
  r.position = Point3d(v.x, v.y, v.z);
  r.normal = Point3d(v.nx, v.ny, v.nz);
  r.normal.Normalize();
  r.u = v.u;
  r.v = v.v;
  return r;
}

Vertex ToMeshVertex(const CsgVertex& v) {
  return Vertex{static_cast<float>(v.position.x), static_cast<float>(v.position.y),
                static_cast<float>(v.position.z), static_cast<float>(v.normal.x),
                static_cast<float>(v.normal.y),   static_cast<float>(v.normal.z),
                static_cast<float>(v.u),          static_cast<float>(v.v)};
}

// Reads the meshes into the list, numbering the triangles from firstId,
// and rebuilds the list's tree from them.
void LoadList(CsgList& list, const std::vector<CsgMeshInput>& meshes, int firstId) {
  list.triangles.clear();
  size_t total = 0;
  for (const CsgMeshInput& mesh : meshes) total += mesh.indexCount / 3;
  // Room for the pieces the cutting adds, without moving the list.
  list.triangles.reserve(total + total / 2);
  int id = firstId;
  for (const CsgMeshInput& mesh : meshes) {
    if (!mesh.vertices || (!mesh.indices16 && !mesh.indices32)) continue;
    auto index = [&mesh](size_t i) -> size_t {
      return mesh.indices16 ? mesh.indices16[i] : mesh.indices32[i];
    };
    for (size_t t = 0; t + 2 < mesh.indexCount; t += 3) {
      const int triangleId = id++;
      const size_t i0 = index(t), i1 = index(t + 1), i2 = index(t + 2);
      if (i0 >= mesh.vertexCount || i1 >= mesh.vertexCount || i2 >= mesh.vertexCount) continue;
      const Vertex& a = mesh.vertices[i0];
      const Vertex& b = mesh.vertices[i1];
      const Vertex& c = mesh.vertices[i2];
      if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
      CsgTriangle triangle;
      triangle.id = triangleId;
      triangle.material = mesh.material;
      triangle.vertices[0] = FromMeshVertex(a);
      triangle.vertices[1] = FromMeshVertex(b);
      triangle.vertices[2] = FromMeshVertex(c);
      triangle.plane = Plane3d::FromPoints(triangle.vertices[0].position,
                                           triangle.vertices[1].position,
                                           triangle.vertices[2].position);
      if (triangle.plane.normal.Length() < kDegenerateNormal) continue;
      triangle.UpdateBox();
      list.triangles.push_back(std::move(triangle));
    }
  }
  list.tree.Reset();
  list.tree.Reserve(list.triangles.size());
  for (const CsgTriangle& t : list.triangles) {
    list.tree.AddTriangle(t.vertices[0].position, t.vertices[1].position, t.vertices[2].position,
                          t.plane);
  }
  list.tree.Build();
}

// Cuts triangle `index` of the list by the plane when it has corners on
// both sides. The first piece replaces the triangle; the others are
// appended to the list (same id, plane, material, origin and cut record)
// and to the chain of pieces of their origin, whose last piece is
// tails[origin].
void SplitByPlane(std::vector<CsgTriangle>& list, size_t index, const Plane3d& plane,
                  std::vector<int>& tails) {
  const CsgTriangle& t = list[index];
  double d[3];
  int s[3];
  bool below = false;
  bool above = false;
  for (int i = 0; i < 3; ++i) {
    d[i] = plane.SignedDistance(t.vertices[i].position);
    s[i] = d[i] < -kCsgSideTolerance ? -1 : (d[i] > kCsgSideTolerance ? 1 : 0);
    below |= s[i] < 0;
    above |= s[i] > 0;
  }
  if (!below || !above) return;

  CsgVertex front[kMaxPolygon];
  CsgVertex back[kMaxPolygon];
  int frontCount = 0;
  int backCount = 0;
  const int first = s[0] != 0 ? 0 : (s[1] != 0 ? 1 : 2);
  int current = s[first];
  for (int step = 1; step <= 3; ++step) {
    const int at = (first + step) % 3;
    const int before = (at + 2) % 3;
    if (s[at] != 0 && s[at] != current) {
      CsgVertex crossing = t.vertices[at].Toward(t.vertices[before], d[at] / (d[at] - d[before]));
      crossing.normal.Normalize();
      front[frontCount++] = crossing;
      back[backCount++] = crossing;
      current = s[at];
    }
    if (current == -1) {
      back[backCount++] = t.vertices[at];
    } else {
      front[frontCount++] = t.vertices[at];
    }
  }

  CsgVertex fans[2 * kMaxPolygon][3];
  int fanCount = 0;
  for (const auto& [polygon, count] : {std::pair<const CsgVertex*, int>{front, frontCount},
                                       std::pair<const CsgVertex*, int>{back, backCount}}) {
    for (int k = 2; k < count; ++k) {
      fans[fanCount][0] = polygon[0];
      fans[fanCount][1] = polygon[k - 1];
      fans[fanCount][2] = polygon[k];
      ++fanCount;
    }
  }
  if (fanCount == 0) return;

  CsgTriangle piece = list[index];
  piece.nextPiece = -1;
  for (int f = 1; f < fanCount; ++f) {
    std::copy(fans[f], fans[f] + 3, piece.vertices);
    piece.UpdateBox();
    const int added = static_cast<int>(list.size());
    list.push_back(piece);
    int& tail = tails[static_cast<size_t>(piece.origin)];
    list[static_cast<size_t>(tail)].nextPiece = added;
    tail = added;
  }
  CsgTriangle& kept = list[index];
  std::copy(fans[0], fans[0] + 3, kept.vertices);
  kept.UpdateBox();
}

// A bounding-volume tree over boxes for the pairs whose boxes overlap.
class BoxIndex {
 public:
  explicit BoxIndex(const std::vector<BoundingBox3d>& boxes) : boxes_(boxes) {
    order_.resize(boxes.size());
    centres_.resize(boxes.size());
    for (size_t i = 0; i < order_.size(); ++i) {
      order_[i] = static_cast<uint32_t>(i);
      centres_[i] = boxes[i].Center();
    }
    nodes_.reserve(boxes.size() / 2 + 1);
    if (!order_.empty()) Build(0, order_.size());
  }

  // Appends the indices of the boxes that overlap the box.
  void Query(const BoundingBox3d& box, std::vector<int>& out) const {
    if (nodes_.empty()) return;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = nodes_[stack[--top]];
      if (!node.box.Overlaps(box)) continue;
      if (node.left < 0) {
        for (size_t i = node.first; i < node.first + node.count; ++i) {
          if (boxes_[order_[i]].Overlaps(box)) out.push_back(static_cast<int>(order_[i]));
        }
        continue;
      }
      stack[top++] = node.left;
      stack[top++] = node.right;
    }
  }

 private:
  struct Node {
    BoundingBox3d box;
    int left = -1;
    int right = -1;
    size_t first = 0;
    size_t count = 0;
  };

  int Build(size_t first, size_t count) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    BoundingBox3d box;
    BoundingBox3d centres;
    for (size_t i = first; i < first + count; ++i) {
      box.Extend(boxes_[order_[i]]);
      centres.Extend(centres_[order_[i]]);
    }
    nodes_[index].box = box;
    nodes_[index].first = first;
    nodes_[index].count = count;
    // Depth stays below the query stack: halving ends within 40 levels for
    // any count that fits in memory.
    if (count <= 4) return index;
    const Point3d size = centres.Size();
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    auto key = [this, axis](uint32_t i) {
      const Point3d& c = centres_[i];
      return axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
    };
    const size_t half = count / 2;
    std::nth_element(order_.begin() + first, order_.begin() + first + half,
                     order_.begin() + first + count,
                     [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
    const int left = Build(first, half);
    const int right = Build(first + half, count - half);
    nodes_[index].left = left;
    nodes_[index].right = right;
    return index;
  }

  const std::vector<BoundingBox3d>& boxes_;
  std::vector<Point3d> centres_;
  std::vector<uint32_t> order_;
  std::vector<Node> nodes_;
};

// Where a piece lies with respect to the other solid.
enum class Where { kOutside, kInside, kOnSame, kOnOpposite };

// Which pieces a pass removes: outside, inside, on the other surface facing
// the same way, on it facing the other way.
struct RemoveRule {
  bool cull = false;
  bool outside = false;
  bool inside = false;
  bool onSame = false;
  bool onOpposite = false;

  bool Removes(Where where) const {
    switch (where) {
      case Where::kOutside: return outside;
      case Where::kInside: return inside;
      case Where::kOnSame: return onSame;
      case Where::kOnOpposite: return onOpposite;
    }
    return false;
  }
};

struct OperationRule {
  RemoveRule a;
  RemoveRule b;
  bool addB = false;
  bool flipB = false;
};

// Surfaces where the solids touch face to face (on the other surface,
// facing the other way) belong to neither the union nor the intersection,
// and stay on A in a difference.
OperationRule RuleFor(unsigned operation) {
  switch (operation) {
    case 0:  // union
      return {{true, false, true, true, true}, {true, false, true, false, true}, true, false};
    case 1:  // A minus B
      return {{true, false, true, true, false}, {true, true, false, true, true}, true, true};
    case 2:  // intersection
      return {{true, true, false, true, true}, {true, true, false, false, true}, true, false};
    case 3:  // A cut away inside B and where it lies on B's surface
      return {{true, false, true, true, true}, {}, false, false};
    default:
      return {{}, {}, true, false};
  }
}

// The jitter of grazing segments: its own generator, seeded the same way
// for every boolean, so results repeat and the shared sequence is left
// alone.
class Jitter {
 public:
  Jitter() : engine_(20120229u) {}
  // A value in [-kJitter, kJitter].
  double Next() {
    const double unit = static_cast<double>(engine_() - std::minstd_rand::min()) /
                        static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
    return -kJitter + 2.0 * kJitter * unit;
  }

 private:
  std::minstd_rand engine_;
};

// Two unit vectors across the unit normal.
void CrossFrame(const Point3d& n, Point3d& u, Point3d& v) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const Point3d axis = ax <= ay && ax <= az ? Point3d(1, 0, 0)
                       : ay <= az           ? Point3d(0, 1, 0)
                                            : Point3d(0, 0, 1);
  u = n.Cross(axis);
  u.Normalize();
  v = n.Cross(u);
  v.Normalize();
}

Where Classify(const CsgTriangle& triangle, CsgBoxTree& tree, double length, Jitter& jitter) {
  const Point3d start = triangle.Centroid();
  const Point3d& normal = triangle.plane.normal;
  Point3d direction = normal;
  int insideVotes = 0;
  int outsideVotes = 0;
  // What the first hit at an edge would have decided, for when nothing
  // better comes.
  bool haveEdgeDecision = false;
  Where edgeDecision = Where::kOutside;
  Point3d u, v;
  bool haveFrame = false;
  for (int attempt = 1; attempt <= kClassifyAttempts; ++attempt) {
    double distance = 0.0;
    double edgeDistance = 0.0;
    Plane3d hitPlane;
    const Point3d from = start - direction * kStartBehind;
    if (!tree.IntersectSegment(from, start + direction * length, &distance, nullptr, &hitPlane,
                               &edgeDistance, kEdgeHitDistance)) {
      return Where::kOutside;
    }
    distance -= kStartBehind;
    const double facing = hitPlane.normal.Dot(normal);
    Where decision;
    bool decided = true;
    if (distance <= kCoplanarDistance && std::fabs(facing) > kParallelFacing) {
      // A surface this close, and about parallel: the piece lies on it. A
      // surface this close at an angle (the other solid's surface crossing
      // near a small piece at the cut, a wall beside a sliver) is not: the
      // facing decides as for any other hit.
      decision = facing > 0.0 ? Where::kOnSame : Where::kOnOpposite;
    } else if (facing > kDecisiveFacing) {
      decision = Where::kInside;
    } else if (facing < -kDecisiveFacing) {
      decision = Where::kOutside;
    } else {
      // Grazing: a vote, then another segment.
      decided = false;
      decision = Where::kOutside;
      (facing >= 0.0 ? insideVotes : outsideVotes) += 1;
    }
    if (decided && edgeDistance >= kEdgeHitDistance) return decision;
    if (decided && !haveEdgeDecision) {
      haveEdgeDecision = true;
      edgeDecision = decision;
    }
    if (!haveFrame) {
      CrossFrame(normal, u, v);
      haveFrame = true;
    }
    direction = normal + u * jitter.Next() + v * jitter.Next();
    direction.Normalize();
  }
  if (insideVotes == 0 && outsideVotes == 0 && haveEdgeDecision) return edgeDecision;
  return outsideVotes < insideVotes ? Where::kInside : Where::kOutside;
}

void Cull(CsgList& list, CsgBoxTree& otherTree, const RemoveRule& rule, double length,
          Jitter& jitter) {
  if (!rule.cull) return;
  std::vector<CsgTriangle>& triangles = list.triangles;
  const BoundingBox3d& otherBox = otherTree.RootBox();
  size_t kept = 0;
  for (size_t i = 0; i < triangles.size(); ++i) {
    // A piece whose box misses the other solid's box lies outside it.
    const Where where = otherBox.IsEmpty() || !triangles[i].box.Overlaps(otherBox)
                            ? Where::kOutside
                            : Classify(triangles[i], otherTree, length, jitter);
    if (rule.Removes(where)) continue;
    if (kept != i) triangles[kept] = std::move(triangles[i]);
    ++kept;
  }
  triangles.resize(kept);
}

}  // namespace

struct MeshCsg::Impl {
  CsgList a;
  CsgList b;

  // Cuts list A by the planes of the triangles of B it meets and, when
  // mutual, B by A's. Pieces inherit their source triangle's id and cut
  // record, so a plane never cuts the same source twice.
  void SplitLists(bool mutual) {
    std::vector<CsgTriangle>& la = a.triangles;
    std::vector<CsgTriangle>& lb = b.triangles;
    const size_t countA = la.size();
    const size_t countB = lb.size();
    if (countA == 0 || countB == 0) return;
    std::vector<int> tailsA(countA);
    std::vector<int> tailsB(countB);
    std::vector<BoundingBox3d> boxesA(countA);
    std::vector<BoundingBox3d> boxesB(countB);
    for (size_t i = 0; i < countA; ++i) {
      la[i].origin = static_cast<int>(i);
      la[i].nextPiece = -1;
      tailsA[i] = static_cast<int>(i);
      boxesA[i] = la[i].box;
    }
    for (size_t i = 0; i < countB; ++i) {
      lb[i].origin = static_cast<int>(i);
      lb[i].nextPiece = -1;
      tailsB[i] = static_cast<int>(i);
      boxesB[i] = lb[i].box;
    }
    // Pieces stay within their source's box, so the candidates of every
    // piece are the pieces of the sources whose boxes meet its source's.
    const BoxIndex index(boxesB);
    std::vector<int> candidates;
    int candidatesOf = -1;
    for (size_t ia = 0; ia < la.size(); ++ia) {
      const int origin = la[ia].origin;
      if (origin != candidatesOf) {
        candidates.clear();
        if (boxesA[origin].Overlaps(b.tree.RootBox())) index.Query(boxesA[origin], candidates);
        std::sort(candidates.begin(), candidates.end());
        candidatesOf = origin;
      }
      for (int sourceB : candidates) {
        // The triangle at the source's index is the first piece of the
        // chain; pieces cut on the way are appended and visited too.
        for (int piece = sourceB; piece >= 0; piece = lb[static_cast<size_t>(piece)].nextPiece) {
          const size_t ib = static_cast<size_t>(piece);
          const bool aDone = la[ia].WasSplitBy(lb[ib].id);
          const bool bDone = !mutual || lb[ib].WasSplitBy(la[ia].id);
          if (aDone && bDone) continue;
          if (!la[ia].box.Overlaps(lb[ib].box)) continue;
          const Point3d ua[3] = {la[ia].vertices[0].position, la[ia].vertices[1].position,
                                 la[ia].vertices[2].position};
          const Point3d ub[3] = {lb[ib].vertices[0].position, lb[ib].vertices[1].position,
                                 lb[ib].vertices[2].position};
          if (!TrianglesIntersect(ua, la[ia].plane, ub, lb[ib].plane)) continue;
          const Plane3d planeA = la[ia].plane;
          const int idA = la[ia].id;
          if (!aDone) {
            la[ia].splitBy.push_back(lb[ib].id);
            SplitByPlane(la, ia, lb[ib].plane, tailsA);
          }
          if (!bDone) {
            lb[ib].splitBy.push_back(idA);
            SplitByPlane(lb, ib, planeA, tailsB);
          }
        }
      }
    }
  }
};

MeshCsg::MeshCsg() : impl_(std::make_unique<Impl>()) {}

MeshCsg::~MeshCsg() = default;

void MeshCsg::SetA(const std::vector<CsgMeshInput>& meshes) {
  LoadList(impl_->a, meshes, kFirstIdA);
  // The new A numbers its triangles afresh: what B recorded of the old A's
  // cuts no longer applies.
  for (CsgTriangle& t : impl_->b.triangles) t.splitBy.clear();
}

void MeshCsg::SetB(const std::vector<CsgMeshInput>& meshes) {
  LoadList(impl_->b, meshes, kFirstIdB);
  for (CsgTriangle& t : impl_->a.triangles) t.splitBy.clear();
}

size_t MeshCsg::TriangleCountA() const { return impl_->a.triangles.size(); }
size_t MeshCsg::TriangleCountB() const { return impl_->b.triangles.size(); }

void MeshCsg::Apply(std::vector<CsgMeshPiece>& output, unsigned operation) {
  Impl& impl = *impl_;
  const OperationRule rule = RuleFor(operation);
  impl.SplitLists(operation != 3);

  BoundingBox3d range = impl.a.tree.RootBox();
  range.Extend(impl.b.tree.RootBox());
  const Point3d size = range.IsEmpty() ? Point3d() : range.Size();
  const double length = 2.0 * std::max({size.x, size.y, size.z});

  Jitter jitter;
  Cull(impl.a, impl.b.tree, rule.a, length, jitter);
  Cull(impl.b, impl.a.tree, rule.b, length, jitter);
  // The result: what is left of A, and B's kept triangles (turned for a
  // difference), in one group per material in ascending material order.
  struct Entry {
    const CsgTriangle* triangle;
    bool flip;
  };
  std::vector<Entry> entries;
  entries.reserve(impl.a.triangles.size() + (rule.addB ? impl.b.triangles.size() : 0));
  for (const CsgTriangle& t : impl.a.triangles) entries.push_back({&t, false});
  if (rule.addB) {
    for (const CsgTriangle& t : impl.b.triangles) entries.push_back({&t, rule.flipB});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    return x.triangle->material < y.triangle->material;
  });
  std::vector<Vertex> group;
  for (size_t i = 0; i < entries.size();) {
    const int material = entries[i].triangle->material;
    group.clear();
    for (; i < entries.size() && entries[i].triangle->material == material; ++i) {
      const CsgTriangle& t = *entries[i].triangle;
      if (!entries[i].flip) {
        for (const CsgVertex& v : t.vertices) group.push_back(ToMeshVertex(v));
        continue;
      }
      for (int k = 2; k >= 0; --k) {
        CsgVertex v = t.vertices[k];
        v.normal = v.normal.Negated();
        group.push_back(ToMeshVertex(v));
      }
    }
    AppendWeldedPieces(group, material, output);
  }
  // Operand A is used up: it became the result.
  impl.a.triangles.clear();
}

void AppendWeldedPieces(const std::vector<Vertex>& triangleVertices, int material,
                        std::vector<CsgMeshPiece>& output) {
  MeshBuilder builder(true);
  auto flush = [&]() {
    CsgMeshPiece piece;
    piece.material = material;
    piece.vertices = builder.Vertices();
    piece.indices.reserve(builder.Indices().size());
    for (uint32_t index : builder.Indices()) piece.indices.push_back(static_cast<uint16_t>(index));
    output.push_back(std::move(piece));
    builder.ClearVertices();
  };
  for (size_t t = 0; t + 2 < triangleVertices.size(); t += 3) {
    builder.AddTriangle(triangleVertices[t], triangleVertices[t + 1], triangleVertices[t + 2]);
    // A triangle adds at most three vertices: a piece is closed while the
    // next triangle still fits.
    if (builder.VertexCount() + 3 > MeshBuilder::kMaxMeshVertices ||
        builder.TriangleCount() >= MeshBuilder::kMaxMeshTriangles) {
      flush();
    }
  }
  if (builder.TriangleCount() > 0) flush();
}
