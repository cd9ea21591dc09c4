#include "geometry/triangulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "geometry/box.h"
#include "geometry/pointmap.h"

namespace {

// Two points closer than this in x and in z are one vertex; a point closer
// than this to an edge lies on it.
constexpr double kSamePoint = 1e-6;
// Point location gives up after this many steps of its walk (it then tries
// every face).
constexpr int kMaxWalkSteps = 999999;
// The most points one contour refinement appends: a spacing that is tiny
// next to the triangles (or coordinates far apart) would otherwise ask for
// more points than memory holds.
constexpr double kMaxRefinedPoints = 16777216.0;

struct Point2d {
  double x = 0.0;
  double z = 0.0;
};

// Twice the signed area of (p, q, r): positive when counter-clockwise with x
// to the right and z up.
double Area(const Point2d& p, const Point2d& q, const Point2d& r) {
  return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
}

// Whether d lies inside the circle through a, b, c (counter-clockwise). The
// determinant is taken relative to d, which keeps its terms small.
bool InCircle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d) {
  const double adx = a.x - d.x, adz = a.z - d.z;
  const double bdx = b.x - d.x, bdz = b.z - d.z;
  const double cdx = c.x - d.x, cdz = c.z - d.z;
  const double det = (adx * adx + adz * adz) * (bdx * cdz - cdx * bdz) +
                     (bdx * bdx + bdz * bdz) * (cdx * adz - adx * cdz) +
                     (cdx * cdx + cdz * cdz) * (adx * bdz - bdx * adz);
  return det > 0.0;
}

bool SamePoint(const Point2d& a, const Point2d& b) {
  return std::abs(a.x - b.x) < kSamePoint && std::abs(a.z - b.z) < kSamePoint;
}

double Distance(const Point2d& a, const Point2d& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Whether x lies on the segment from a to b (within kSamePoint).
bool OnSegment(const Point2d& x, const Point2d& a, const Point2d& b) {
  // Usually x is clearly off the line: tell that without square roots. (A
  // point within kSamePoint of an end is within it of the line too.)
  const double area = Area(a, b, x);
  const double dx = b.x - a.x, dz = b.z - a.z;
  if (area * area >= kSamePoint * kSamePoint * (dx * dx + dz * dz)) return false;
  const double t1 = Distance(x, a);
  const double t2 = Distance(x, b);
  if (t1 < kSamePoint || t2 < kSamePoint) return true;
  const double t3 = Distance(a, b);
  if (t1 > t3 || t2 > t3) return false;
  return std::abs(area) / t3 < kSamePoint;
}

// Position along a Hilbert curve over a 65536 x 65536 grid.
uint32_t HilbertIndex(uint32_t x, uint32_t y) {
  constexpr uint32_t n = 65536;
  uint32_t d = 0;
  for (uint32_t s = n / 2; s > 0; s /= 2) {
    const uint32_t rx = (x & s) ? 1 : 0;
    const uint32_t ry = (y & s) ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = n - 1 - x;
        y = n - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

// A quad-edge subdivision. An edge reference is quad * 4 + r; r = 0 and 2 are
// the two directions of the edge, 1 and 3 those of its dual.
class Subdivision {
 public:
  using Edge = uint32_t;
  static constexpr Edge kNone = UINT32_MAX;

  std::vector<Point2d> vertices;  // 0, 1 and 2 are the enclosing triangle
  std::vector<int> input;         // per vertex: the point index (-1 for 0-2)
  std::vector<Edge> next;         // Onext of each edge reference
  std::vector<int> origin;        // origin vertex of each edge reference
  std::vector<uint8_t> alive;     // per quad
  std::vector<uint32_t> freeQuads;
  Edge start = kNone;

  static Edge Rot(Edge e) { return (e & ~3u) | ((e + 1) & 3u); }
  static Edge Sym(Edge e) { return (e & ~3u) | ((e + 2) & 3u); }
  static Edge InvRot(Edge e) { return (e & ~3u) | ((e + 3) & 3u); }
  Edge Onext(Edge e) const { return next[e]; }
  Edge Oprev(Edge e) const { return Rot(next[Rot(e)]); }
  Edge Dprev(Edge e) const { return InvRot(next[InvRot(e)]); }
  Edge Lnext(Edge e) const { return Rot(next[InvRot(e)]); }
  Edge Lprev(Edge e) const { return Sym(next[e]); }
  int Org(Edge e) const { return origin[e]; }
  int Dest(Edge e) const { return origin[Sym(e)]; }
  const Point2d& OrgPoint(Edge e) const { return vertices[static_cast<size_t>(Org(e))]; }
  const Point2d& DestPoint(Edge e) const { return vertices[static_cast<size_t>(Dest(e))]; }

  void SetEnds(Edge e, int from, int to) {
    origin[e] = from;
    origin[Sym(e)] = to;
  }

  bool RightOf(const Point2d& x, Edge e) const { return Area(x, DestPoint(e), OrgPoint(e)) > 0.0; }

  Edge MakeEdge() {
    uint32_t quad;
    if (!freeQuads.empty()) {
      quad = freeQuads.back();
      freeQuads.pop_back();
      alive[quad] = 1;
    } else {
      quad = static_cast<uint32_t>(alive.size());
      alive.push_back(1);
      next.resize(next.size() + 4);
      origin.resize(origin.size() + 4);
    }
    const Edge e = quad * 4;
    next[e] = e;
    next[e + 1] = e + 3;
    next[e + 2] = e + 2;
    next[e + 3] = e + 1;
    origin[e] = origin[e + 1] = origin[e + 2] = origin[e + 3] = 0;
    return e;
  }

  void Splice(Edge a, Edge b) {
    const Edge alpha = Rot(next[a]);
    const Edge beta = Rot(next[b]);
    const Edge t1 = next[b];
    const Edge t2 = next[a];
    const Edge t3 = next[beta];
    const Edge t4 = next[alpha];
    next[a] = t1;
    next[b] = t2;
    next[alpha] = t3;
    next[beta] = t4;
  }

  // A new edge from a's destination to b's origin.
  Edge Connect(Edge a, Edge b) {
    const Edge e = MakeEdge();
    SetEnds(e, Dest(a), Org(b));
    Splice(e, Lnext(a));
    Splice(Sym(e), b);
    return e;
  }

  void DeleteEdge(Edge e) {
    Splice(e, Oprev(e));
    Splice(Sym(e), Oprev(Sym(e)));
    const uint32_t quad = e / 4;
    alive[quad] = 0;
    freeQuads.push_back(quad);
  }

  // Turns e inside the quadrilateral of its two faces.
  void Swap(Edge e) {
    const Edge a = Oprev(e);
    const Edge b = Oprev(Sym(e));
    Splice(e, a);
    Splice(Sym(e), b);
    Splice(e, Lnext(a));
    Splice(Sym(e), Lnext(b));
    SetEnds(e, Dest(a), Dest(b));
  }

  // x inside or on the boundary of the triangle left of e.
  bool InFace(const Point2d& x, Edge e) const {
    const Edge f = Lnext(e);
    const Edge g = Lnext(f);
    return Lnext(g) == e && !RightOf(x, e) && !RightOf(x, f) && !RightOf(x, g);
  }

  // An edge with x in its left face (or equal to one of its ends), or kNone.
  Edge Locate(const Point2d& x) const {
    Edge e = start;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
      if (SamePoint(x, OrgPoint(e)) || SamePoint(x, DestPoint(e))) return e;
      if (RightOf(x, e))
        e = Sym(e);
      else if (!RightOf(x, Onext(e)))
        e = Onext(e);
      else if (!RightOf(x, Dprev(e)))
        e = Dprev(e);
      else
        return e;
    }
    // The walk went round in circles (only inexact arithmetic on extreme
    // input does that): look at every face.
    for (uint32_t quad = 0; quad < alive.size(); ++quad) {
      if (!alive[quad]) continue;
      for (Edge e2 : {quad * 4, quad * 4 + 2})
        if (InFace(x, e2)) return e2;
    }
    return kNone;
  }

  enum class Inserted { Added, Duplicate, Unlocated };

  // Inserts x as vertex `vertex` (already in `vertices`); for a duplicate
  // *same receives the vertex it coincides with.
  Inserted InsertSite(int vertex, int* same) {
    const Point2d x = vertices[static_cast<size_t>(vertex)];
    Edge e = Locate(x);
    if (e == kNone) return Inserted::Unlocated;
    // x may coincide with any corner of the face, or lie on any of its edges.
    const Edge face[3] = {e, Lnext(e), Lnext(Lnext(e))};
    for (Edge f : face) {
      if (SamePoint(x, OrgPoint(f))) {
        *same = Org(f);
        return Inserted::Duplicate;
      }
    }
    for (Edge f : face) {
      if (OnSegment(x, OrgPoint(f), DestPoint(f))) {
        e = Oprev(f);
        DeleteEdge(Onext(e));
        break;
      }
    }

    // Connect x to every corner of the face (or quadrilateral) holding it.
    Edge base = MakeEdge();
    SetEnds(base, Org(e), vertex);
    Splice(base, e);
    start = base;
    do {
      base = Connect(e, Sym(base));
      e = Oprev(base);
    } while (Lnext(e) != start);

    // Flip the suspect edges facing x until every face is Delaunay. Each flip
    // adds an edge at x, so the loop ends.
    for (;;) {
      const Edge t = Oprev(e);
      const Point2d& td = DestPoint(t);
      if (RightOf(td, e) && InCircle(OrgPoint(e), td, DestPoint(e), x)) {
        Swap(e);
        e = Oprev(e);
      } else if (Onext(e) == start) {
        break;
      } else {
        e = Lprev(Onext(e));
      }
    }
    return Inserted::Added;
  }

  // Every face once: triangles of three input points, and the real edge of
  // faces with one enclosing corner (the hull edges).
  void Collect(std::vector<int>& triangles, std::vector<int>* hullEdges) const {
    std::vector<uint8_t> seen(next.size(), 0);
    std::vector<uint8_t> hullSeen(hullEdges ? alive.size() : 0, 0);
    for (uint32_t quad = 0; quad < alive.size(); ++quad) {
      if (!alive[quad]) continue;
      for (Edge e : {quad * 4, quad * 4 + 2}) {
        if (seen[e]) continue;
        const Edge f = Lnext(e);
        const Edge g = Lnext(f);
        seen[e] = seen[f] = seen[g] = 1;
        if (Lnext(g) != e) continue;  // not a triangle (the outer face)
        const Edge sides[3] = {e, f, g};
        int corners[3];
        int enclosing = 0;
        for (int k = 0; k < 3; ++k) {
          corners[k] = input[static_cast<size_t>(Org(sides[k]))];
          if (corners[k] < 0) ++enclosing;
        }
        if (enclosing == 0) {
          int first = 0;
          if (corners[1] > corners[first]) first = 1;
          if (corners[2] > corners[first]) first = 2;
          for (int k = 0; k < 3; ++k) triangles.push_back(corners[(first + k) % 3]);
        } else if (enclosing == 1 && hullEdges) {
          for (int k = 0; k < 3; ++k) {
            const int a = corners[k];
            const int b = corners[(k + 1) % 3];
            if (a < 0 || b < 0) continue;
            const uint32_t side = sides[k] / 4;
            if (hullSeen[side]) break;
            hullSeen[side] = 1;
            hullEdges->push_back(std::min(a, b));
            hullEdges->push_back(std::max(a, b));
            break;
          }
        }
      }
    }
  }
};

}  // namespace

PointTriangulator::PointTriangulator(const BoundingBox& bounds, std::vector<Point3>& points,
                                     std::vector<int>& triangles,
                                     const PointTriangulatorOptions& options) {
  triangles.clear();
  if (options.hullEdges) options.hullEdges->clear();
  const size_t count = points.size();

  // The box of the caller's bounds and of every finite point, so that no
  // point falls outside the enclosing triangle.
  double minX = bounds.min.x, maxX = bounds.max.x;
  double minZ = bounds.min.z, maxZ = bounds.max.z;
  if (!(minX <= maxX) || !(minZ <= maxZ) || !std::isfinite(minX) || !std::isfinite(maxX) ||
      !std::isfinite(minZ) || !std::isfinite(maxZ)) {
    minX = minZ = HUGE_VAL;
    maxX = maxZ = -HUGE_VAL;
  }
  std::vector<uint64_t> order;
  order.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const Point3& p = points[k];
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
      skipped_.push_back({static_cast<int>(k), SkippedPointReason::NotFinite, -1});
      continue;
    }
    minX = std::min(minX, static_cast<double>(p.x));
    maxX = std::max(maxX, static_cast<double>(p.x));
    minZ = std::min(minZ, static_cast<double>(p.z));
    maxZ = std::max(maxZ, static_cast<double>(p.z));
    order.push_back(k);
  }

  if (!order.empty()) {
    // Insertion order: along a Hilbert curve over the points' box, ties in
    // index order (so that of two equal points the earlier goes in first).
    const double spanX = std::max(maxX - minX, 1e-30);
    const double spanZ = std::max(maxZ - minZ, 1e-30);
    for (uint64_t& entry : order) {
      const Point3& p = points[entry];
      const auto gx = static_cast<uint32_t>(std::min(65535.0, (p.x - minX) / spanX * 65536.0));
      const auto gz = static_cast<uint32_t>(std::min(65535.0, (p.z - minZ) / spanZ * 65536.0));
      entry |= static_cast<uint64_t>(HilbertIndex(gx, gz)) << 32;
    }
    std::sort(order.begin(), order.end());

    Subdivision sub;
    sub.vertices.reserve(order.size() + 3);
    sub.input.reserve(order.size() + 3);
    const size_t quads = 3 * order.size() + 8;
    sub.next.reserve(4 * quads);
    sub.origin.reserve(4 * quads);
    sub.alive.reserve(quads);

    // The enclosing triangle. Its corners must lie outside the circumcircle
    // of every triangle of the points: a corner inside the circle of a flat
    // triangle along the hull replaces that triangle, and the points'
    // triangulation loses slivers along its border (and its hull edges stop
    // being convex). So the corners lie a million times the size of the box
    // away, where only triangles flatter than a millionth of the box can
    // still be lost. The tests that involve a corner are then dominated by
    // the terms that grow fastest with the distance, which are the tests of
    // a corner at infinity, and are computed with the relative precision of
    // the ordinary tests.
    minX -= 20.0, maxX += 20.0, minZ -= 20.0, maxZ += 20.0;
    const double reach = 1e6 * std::max({maxX - minX, maxZ - minZ, 1.0});
    const double centreX = (minX + maxX) * 0.5;
    const double centreZ = (minZ + maxZ) * 0.5;
    sub.vertices = {{centreX - 2 * reach, centreZ - reach},
                    {centreX, centreZ + 2 * reach},
                    {centreX + 2 * reach, centreZ - reach}};
    sub.input = {-1, -1, -1};
    using Edge = Subdivision::Edge;
    const Edge a = sub.MakeEdge();
    sub.SetEnds(a, 0, 1);
    const Edge b = sub.MakeEdge();
    sub.Splice(Subdivision::Sym(a), b);
    sub.SetEnds(b, 1, 2);
    const Edge c = sub.MakeEdge();
    sub.Splice(Subdivision::Sym(b), c);
    sub.SetEnds(c, 2, 0);
    sub.Splice(Subdivision::Sym(c), a);
    sub.start = a;

    struct Duplicate {
      int index;
      int vertex;
    };
    std::vector<Duplicate> duplicates;
    for (size_t n = 0; n < order.size(); ++n) {
      // The points are read in curve order, all over the caller's list.
      if (n + 16 < order.size()) __builtin_prefetch(&points[order[n + 16] & 0xFFFFFFFFu]);
      auto index = static_cast<int>(order[n] & 0xFFFFFFFFu);
      const Point3& p = points[static_cast<size_t>(index)];
      const int vertex = static_cast<int>(sub.vertices.size());
      sub.vertices.push_back({p.x, p.z});
      sub.input.push_back(index);
      int same = -1;
      switch (sub.InsertSite(vertex, &same)) {
        case Subdivision::Inserted::Added:
          break;
        case Subdivision::Inserted::Duplicate:
          sub.vertices.pop_back();
          sub.input.pop_back();
          // Points within the tolerance of each other may arrive in either
          // order: the vertex stands for the earliest of them.
          if (index < sub.input[static_cast<size_t>(same)])
            std::swap(sub.input[static_cast<size_t>(same)], index);
          duplicates.push_back({index, same});
          break;
        case Subdivision::Inserted::Unlocated:
          sub.vertices.pop_back();
          sub.input.pop_back();
          skipped_.push_back({index, SkippedPointReason::Unlocated, -1});
          break;
      }
    }
    for (const Duplicate& d : duplicates)
      skipped_.push_back({d.index, SkippedPointReason::Duplicate,
                          sub.input[static_cast<size_t>(d.vertex)]});
    std::sort(skipped_.begin(), skipped_.end(),
              [](const SkippedPoint& p, const SkippedPoint& q) { return p.index < q.index; });

    sub.Collect(triangles, options.hullEdges);
  }

  if (options.contourNumbers)
    refinedPoints_ =
        RefineContourTriangles(points, *options.contourNumbers, triangles, options.refineSpacing);
}

int RefineContourTriangles(std::vector<Point3>& points, const std::vector<int>& contourNumbers,
                           const std::vector<int>& triangles, float spacing) {
  const size_t count = points.size();
  if (!(spacing > 0.0f) || !std::isfinite(spacing) || contourNumbers.size() < count) return 0;
  const double d = spacing;

  auto plan = [](const Point3& p) { return Point2d{p.x, p.z}; };
  // Nearest-point indexes of the contour lines, made when first needed.
  std::unordered_map<int, std::unique_ptr<PointIndex>> lines;
  auto line = [&](int contour) -> const PointIndex& {
    auto& slot = lines[contour];
    if (!slot) {
      slot = std::make_unique<PointIndex>();
      std::vector<Point3> members;
      for (size_t k = 0; k < count; ++k)
        if (contourNumbers[k] == contour) members.push_back(points[k]);
      slot->AddPoints(members, true);
    }
    return *slot;
  };

  const size_t triangleCount = triangles.size() / 3;
  for (size_t t = 0; t < triangleCount; ++t) {
    int corner[3] = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
    bool valid = true;
    for (int k = 0; k < 3; ++k)
      valid = valid && corner[k] >= 0 && static_cast<size_t>(corner[k]) < count;
    if (!valid) continue;
    // Neighbours along one line: the triangle follows the line.
    if (std::abs(corner[0] - corner[1]) == 1 || std::abs(corner[1] - corner[2]) == 1 ||
        std::abs(corner[0] - corner[2]) == 1)
      continue;
    const float h0 = points[corner[0]].y, h1 = points[corner[1]].y, h2 = points[corner[2]].y;
    if (std::abs(h0 - h1) < kSmallLength && std::abs(h1 - h2) < kSmallLength) continue;
    const int c0 = contourNumbers[corner[0]], c1 = contourNumbers[corner[1]],
              c2 = contourNumbers[corner[2]];
    if (c0 != c1 && c1 != c2 && c0 != c2) continue;

    // Highest, middle and lowest corner.
    std::sort(corner, corner + 3, [&](int p, int q) {
      return points[p].y > points[q].y || (points[p].y == points[q].y && p < q);
    });
    const Point3 g = points[corner[0]], m = points[corner[1]], o = points[corner[2]];
    const double lowSide = Distance(plan(o), plan(m));
    if (!(lowSide > d)) continue;

    // No fan point lies farther from g than the farther low corner; a
    // triangle whose fill would pass the budget is left as it is.
    const double farthest = std::max(Distance(plan(g), plan(m)), Distance(plan(g), plan(o)));
    const double fill = (std::round(lowSide / d) + 2.0) * (std::round(farthest / d) + 3.0);
    if (!(fill <= kMaxRefinedPoints - static_cast<double>(points.size() - count))) continue;

    std::vector<const PointIndex*> near;
    for (int k = 0; k < 3; ++k) {
      const int contour = contourNumbers[corner[k]];
      bool known = false;
      for (int j = 0; j < k; ++j) known = known || contourNumbers[corner[j]] == contour;
      if (!known) near.push_back(&line(contour));
    }

    const double k = std::round(lowSide / d);
    for (double i = 0; i <= k + 1; ++i) {
      const double u = i / (k + 1);
      const double px = m.x + (o.x - m.x) * u;
      const double pz = m.z + (o.z - m.z) * u;
      const double reach = std::hypot(px - g.x, pz - g.z);
      if (!(reach > d)) continue;
      const double q = std::round(reach / d);
      for (double j = 0; j <= q + 1; ++j) {
        const double s = j / (q + 1);
        const auto x = static_cast<float>(g.x + (px - g.x) * s);
        const auto z = static_cast<float>(g.z + (pz - g.z) * s);
        // Inverse distance weighting over the nearest sample of each line.
        double weights[3] = {0, 0, 0};
        double heights[3] = {0, 0, 0};
        double sum = 0.0;
        for (size_t n = 0; n < near.size(); ++n) {
          const auto hit = near[n]->Nearest({x, z});
          const double r = std::max(0.1, hit ? static_cast<double>(hit->distance) : 0.1);
          weights[n] = std::pow(r, -1.25);
          heights[n] = hit ? hit->point.y : 0.0;
          sum += weights[n];
        }
        double total = 0.0;
        for (size_t n = 0; n < near.size(); ++n) total += (weights[n] /= sum);
        if (std::abs(total) < kSmallLength) total = 1.0;
        double height = 0.0;
        for (size_t n = 0; n < near.size(); ++n) height += weights[n] / total * heights[n];
        points.push_back({x, static_cast<float>(height), z});
      }
    }
  }
  return static_cast<int>(points.size() - count);
}
