#include "geometry/polygonboolean.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "geometry/matrix4.h"
#include "geometry/polyline.h"

namespace {

// Samples per curved segment.
constexpr int kStepsPerSegment = 80;
// Ring points closer than this to their neighbour are dropped.
constexpr float kRingMergeDistance = 0.1f;
// Result points closer than this to the next one are merged.
constexpr float kResultMergeDistance = 0.2f;
// A crossing this close (in edge parameter) to an edge end cannot be
// labelled: the search is repeated with the first operand's rings nudged.
constexpr double kDegenerateT = 1e-8;
// Edges whose squared cross product is below this share of the product of
// their squared lengths are parallel; parallel and collinear edges never
// cross.
constexpr double kParallel = 1e-12;
// Searches before the run gives up.
constexpr int kMaxAttempts = 3;
// The nudges of the first operand's rings on the second and third search:
// small, and in directions that no outline built on a grid or at 45
// degrees shares.
constexpr double kNudge[kMaxAttempts][2] = {{0.0, 0.0}, {0.0127, 0.0079}, {-0.0083, 0.0191}};
// Points whose room the trace keeps from one outline to the next.
constexpr size_t kKeptTraceRoom = 512;
// The first id of result points when the operands' ids are lower.
constexpr int32_t kLowestResultId = kFirstCurvePointId + 1;

// One vertex of a flattened ring. Indices name vertices of the same pool.
struct ClipVertex {
  double x = 0.0;
  double y = 0.0;
  // The working curve (index into the run's curves) and the segment of it
  // that holds the vertex, with the Bezier parameter within the segment
  // (the fraction of the chord on a straight segment).
  int curve = 0;
  int segment = 0;
  float param = 0.0f;
  int next = -1;
  int prev = -1;
  // The twin of a crossing in the other operand's pool.
  int neighbour = -1;
  // After the split: the curve point at a crossing, else the point that
  // starts the piece of curve holding the vertex.
  int point = 0;
  bool crossing = false;
  bool forward = false;
  bool visited = false;
};

struct Ring {
  int head = -1;
  // Plain vertices, from head on in the pool.
  int count = 0;
  int curve = 0;
  bool hasCrossings = false;
  // Whether the head lies inside the other operand.
  bool headInside = false;
  // The box of the ring's plain vertices.
  double minX = 0.0;
  double maxX = 0.0;
  double minY = 0.0;
  double maxY = 0.0;
};

// One operand's rings; vertices live in one pool.
struct Chain {
  std::vector<ClipVertex> pool;
  std::vector<Ring> rings;
  // Number of vertices before crossings were inserted.
  int plainCount = 0;
};

struct Crossing {
  int a = 0;  // start vertex of the first operand's edge
  int b = 0;  // start vertex of the second operand's edge
  double ta = 0.0;
  double tb = 0.0;
};

// A result curve with the flattened ring it was traced along.
struct ResultCurve {
  std::unique_ptr<Curve> curve;
  std::vector<Point2> ring;
  double perimeter = 0.0;
};

// Whether a point's plan position and handles are finite numbers.
bool PlanFinite(const CurvePoint& p) {
  for (const Point3* q : {&p.position, &p.inHandle, &p.outHandle}) {
    if (!std::isfinite(q->x) || !std::isfinite(q->z)) return false;
  }
  return true;
}

// Whether a matrix is the identity, bit for bit.
bool IsIdentity(const Matrix4& matrix) {
  static const Matrix4 identity;
  return std::memcmp(matrix.m, identity.m, sizeof(identity.m)) == 0;
}

// Copies an operand's curves into the common frame, every Line and Spline
// point made a Bezier Corner (a Line point's handles on its position). A
// coordinate that is not finite there (in the operand or from its
// transform) would yield crossings and result points of NaN: false then.
// Under the identity each coordinate only gains +0 (which turns -0 into 0,
// as the product with the matrix does), and a point fails where the
// product would have made an x or z that is not finite: any coordinate of
// its position, or of a handle it keeps, not finite.
bool CopyWorkingCurves(CurveList& out, const CurveList& operand, const Matrix4& transform) {
  const bool identity = IsIdentity(transform);
  auto finite = [](const Point3& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
  };
  auto plus0 = [](Point3& q) {
    q.x += 0.0f;
    q.y += 0.0f;
    q.z += 0.0f;
  };
  for (const std::unique_ptr<Curve>& source : operand) {
    auto copy = std::make_unique<Curve>(*source);
    for (CurvePoint& p : copy->points) {
      const bool line = p.kind == kPointLine;
      if (identity) {
        if (!finite(p.position)) return false;
        plus0(p.position);
        if (!line) {
          if (!finite(p.inHandle) || !finite(p.outHandle)) return false;
          plus0(p.inHandle);
          plus0(p.outHandle);
        }
      } else {
        p.position = Point3::Transform(p.position, transform);
        if (!line) {
          p.inHandle = Point3::Transform(p.inHandle, transform);
          p.outHandle = Point3::Transform(p.outHandle, transform);
        }
      }
      if (line) {
        p.inHandle = p.position;
        p.outHandle = p.position;
        p.kind = kPointBezierCorner;
      } else if (p.kind == kPointSpline) {
        p.kind = kPointBezierCorner;
      }
      if (!identity && !PlanFinite(p)) return false;
    }
    out.push_back(std::move(copy));
  }
  return true;
}

bool IsStraight(const CurvePoint& p0, const CurvePoint& p1) {
  return p0.outHandle == p0.position && p1.inHandle == p1.position;
}

// The cubic Bezier weights at the ring's sample parameters k / 80.
struct SampleWeights {
  double a[kStepsPerSegment];
  double b[kStepsPerSegment];
  double c[kStepsPerSegment];
  double d[kStepsPerSegment];
  SampleWeights() {
    for (int k = 0; k < kStepsPerSegment; ++k) {
      const double t = static_cast<double>(k) / kStepsPerSegment;
      const double s = 1.0 - t;
      a[k] = s * s * s;
      b[k] = 3.0 * s * s * t;
      c[k] = 3.0 * s * t * t;
      d[k] = t * t * t;
    }
  }
};

// The plan point (x and z; y is left 0) of a segment at sample k.
Point3 PlanBezierAt(const CurvePoint& p0, const CurvePoint& p1, int k) {
  static const SampleWeights weights;
  const double a = weights.a[k];
  const double b = weights.b[k];
  const double c = weights.c[k];
  const double d = weights.d[k];
  auto mix = [&](float p, float q, float r, float w) {
    return static_cast<float>(a * p + b * q + c * r + d * w);
  };
  return Point3(mix(p0.position.x, p0.outHandle.x, p1.inHandle.x, p1.position.x), 0.0f,
                mix(p0.position.z, p0.outHandle.z, p1.inHandle.z, p1.position.z));
}

// A straight segment whose handles lie on its ends runs along its chord
// as 3t^2 - 2t^3: the Bezier parameter at the chord fraction u.
double StraightSegmentParam(double u) {
  u = std::clamp(u, 0.0, 1.0);
  return 0.5 - std::sin(std::asin(1.0 - 2.0 * u) / 3.0);
}

struct RingSample {
  // The plan point in x and z (a curved segment's samples leave y 0).
  Point3 position;
  int segment = 0;
  float param = 0.0f;
};

// The ring of a closed curve: one sample per straight segment, 80 per
// curved one, near-duplicates dropped.
void SampleRing(const Curve& curve, std::vector<RingSample>& out) {
  const int n = curve.Count();
  size_t count = 0;
  size_t curved = 0;
  for (int s = 0; s < n; ++s) {
    if (!IsStraight(curve.points[static_cast<size_t>(s)],
                    curve.points[static_cast<size_t>(s + 1 == n ? 0 : s + 1)])) {
      ++curved;
    }
  }
  count = static_cast<size_t>(n) + curved * (kStepsPerSegment - 1);
  out.resize(count);
  // Samples closer than the merge distance to the last one kept go, as
  // they come; so does a tail that closes onto the first sample.
  const float limit = kRingMergeDistance * kRingMergeDistance;
  auto near = [&](const Point3& a, const Point3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz < limit;
  };
  size_t kept = 0;
  auto add = [&](const Point3& position, int segment, float param) {
    if (kept > 0 && near(position, out[kept - 1].position)) return;
    RingSample& sample = out[kept++];
    sample.position = position;
    sample.segment = segment;
    sample.param = param;
  };
  for (int s = 0; s < n; ++s) {
    const CurvePoint& p0 = curve.points[static_cast<size_t>(s)];
    // On a curve of straight segments only, each is its start point.
    if (curved == 0) {
      add(p0.position, s, 0.0f);
      continue;
    }
    const CurvePoint& p1 = curve.points[static_cast<size_t>(s + 1 == n ? 0 : s + 1)];
    if (IsStraight(p0, p1)) {
      add(p0.position, s, 0.0f);
      continue;
    }
    add(p0.position, s, 0.0f);
    for (int k = 1; k < kStepsPerSegment; ++k) {
      const double t = static_cast<double>(k) / kStepsPerSegment;
      add(PlanBezierAt(p0, p1, k), s, static_cast<float>(t));
    }
  }
  while (kept > 3 && near(out[kept - 1].position, out[0].position)) --kept;
  out.resize(kept);
}

// The rings of curves [begin, end) of the list, moved by (dx, dy).
void BuildRings(Chain& chain, const CurveList& curves, int begin, int end, double dx, double dy) {
  std::vector<RingSample> samples;
  chain.rings.reserve(static_cast<size_t>(end - begin));
  for (int c = begin; c < end; ++c) {
    SampleRing(*curves[static_cast<size_t>(c)], samples);
    if (samples.size() < 3) continue;
    Ring ring;
    ring.curve = c;
    ring.head = static_cast<int>(chain.pool.size());
    const int count = static_cast<int>(samples.size());
    ring.count = count;
    // Room grows by doubling, never by one ring's vertices at a time.
    if (chain.pool.capacity() < chain.pool.size() + static_cast<size_t>(count)) {
      chain.pool.reserve(std::max(2 * chain.pool.capacity(),
                                  chain.pool.size() + static_cast<size_t>(count)));
    }
    for (int i = 0; i < count; ++i) {
      ClipVertex v;
      v.x = samples[static_cast<size_t>(i)].position.x + dx;
      v.y = samples[static_cast<size_t>(i)].position.z + dy;
      v.curve = ring.curve;
      v.segment = samples[static_cast<size_t>(i)].segment;
      v.param = samples[static_cast<size_t>(i)].param;
      v.next = ring.head + (i + 1 == count ? 0 : i + 1);
      v.prev = ring.head + (i == 0 ? count - 1 : i - 1);
      if (i == 0) {
        ring.minX = ring.maxX = v.x;
        ring.minY = ring.maxY = v.y;
      }
      ring.minX = std::min(ring.minX, v.x);
      ring.maxX = std::max(ring.maxX, v.x);
      ring.minY = std::min(ring.minY, v.y);
      ring.maxY = std::max(ring.maxY, v.y);
      chain.pool.push_back(v);
    }
    chain.rings.push_back(ring);
  }
  chain.plainCount = static_cast<int>(chain.pool.size());
}

enum class SegmentHit { kNone, kCrossing, kDegenerate };

SegmentHit IntersectSegments(const ClipVertex& p1, const ClipVertex& p2, const ClipVertex& q1,
                             const ClipVertex& q2, double& tp, double& tq) {
  const double sx = p2.x - p1.x;
  const double sy = p2.y - p1.y;
  const double dx = q2.x - q1.x;
  const double dy = q2.y - q1.y;
  const double wx = p1.x - q1.x;
  const double wy = p1.y - q1.y;
  const double ss = sx * sx + sy * sy;
  const double dd = dx * dx + dy * dy;
  const double sd = sx * dx + sy * dy;
  const double denominator = ss * dd - sd * sd;
  if (ss <= 0.0 || dd <= 0.0 || std::fabs(denominator) <= kParallel * ss * dd) {
    return SegmentHit::kNone;
  }
  const double wd = wx * dx + wy * dy;
  const double ws = wx * sx + wy * sy;
  tp = (sd * wd - dd * ws) / denominator;
  tq = (wd + sd * tp) / dd;
  if (tp <= -kDegenerateT || tp >= 1.0 + kDegenerateT || tq <= -kDegenerateT ||
      tq >= 1.0 + kDegenerateT) {
    return SegmentHit::kNone;
  }
  if (std::fabs(tp) < kDegenerateT || std::fabs(tq) < kDegenerateT ||
      std::fabs(tp - 1.0) < kDegenerateT || std::fabs(tq - 1.0) < kDegenerateT) {
    return SegmentHit::kDegenerate;
  }
  return SegmentHit::kCrossing;
}

// Every crossing of an edge of a with an edge of b, in the order of the
// edges of a, then of b. A pair of edges is tested when their boxes meet
// and both edges pass through one cell of a uniform grid over the region
// where the operands' boxes overlap. The grid has about half as many cells as
// both operands have edges, and each edge is filed only in the cells its
// segment passes through (with a margin wider than the crossing test's
// tolerance past the edge ends), so the work and the memory grow with the
// edges' lengths in cells and the pairs that share a cell, not with the
// product of the edge counts. False on a degenerate crossing, and on more
// crossings than the limit (tooMany then set).
bool FindCrossings(const Chain& a, const Chain& b, size_t limit, std::vector<Crossing>& out,
                   bool& tooMany) {
  out.clear();
  tooMany = false;
  const int na = a.plainCount;
  const int nb = b.plainCount;
  if (na == 0 || nb == 0) return true;
  auto test = [&](int i, int j) {
    const ClipVertex& p1 = a.pool[static_cast<size_t>(i)];
    const ClipVertex& q1 = b.pool[static_cast<size_t>(j)];
    double tp = 0.0;
    double tq = 0.0;
    const SegmentHit hit = IntersectSegments(p1, a.pool[static_cast<size_t>(p1.next)], q1,
                                             b.pool[static_cast<size_t>(q1.next)], tp, tq);
    if (hit == SegmentHit::kCrossing) {
      if (out.size() >= limit) {
        tooMany = true;
        return false;
      }
      out.push_back({i, j, tp, tq});
    }
    return hit != SegmentHit::kDegenerate;
  };

  // Edges whose boxes do not meet cannot cross.
  struct EdgeBox {
    double x0, x1, y0, y1;
    bool Meets(const EdgeBox& o) const {
      return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
  };
  auto edgeBox = [](const Chain& chain, int i) {
    const ClipVertex& p = chain.pool[static_cast<size_t>(i)];
    const ClipVertex& q = chain.pool[static_cast<size_t>(p.next)];
    return EdgeBox{std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                   std::max(p.y, q.y)};
  };
  std::vector<EdgeBox> edgesA(static_cast<size_t>(na));
  std::vector<EdgeBox> edgesB(static_cast<size_t>(nb));
  for (int i = 0; i < na; ++i) edgesA[static_cast<size_t>(i)] = edgeBox(a, i);
  for (int j = 0; j < nb; ++j) edgesB[static_cast<size_t>(j)] = edgeBox(b, j);

  if (static_cast<int64_t>(na) * nb <= 4096) {
    for (int i = 0; i < na; ++i) {
      const EdgeBox& box = edgesA[static_cast<size_t>(i)];
      for (int j = 0; j < nb; ++j) {
        if (box.Meets(edgesB[static_cast<size_t>(j)]) && !test(i, j)) return false;
      }
    }
    return true;
  }

  auto bounds = [](const std::vector<EdgeBox>& edges) {
    EdgeBox all = edges.front();
    for (const EdgeBox& e : edges) {
      all.x0 = std::min(all.x0, e.x0);
      all.x1 = std::max(all.x1, e.x1);
      all.y0 = std::min(all.y0, e.y0);
      all.y1 = std::max(all.y1, e.y1);
    }
    return all;
  };
  const EdgeBox boundsA = bounds(edgesA);
  const EdgeBox boundsB = bounds(edgesB);
  // The margin covers the test's tolerance past the edge ends (a
  // fraction 1e-8 of an edge no longer than the operands' extent) and the
  // rounding of the segment's position within a row.
  const double extent =
      std::max({std::fabs(boundsA.x0), std::fabs(boundsA.x1), std::fabs(boundsA.y0),
                std::fabs(boundsA.y1), std::fabs(boundsB.x0), std::fabs(boundsB.x1),
                std::fabs(boundsB.y0), std::fabs(boundsB.y1),
                boundsA.x1 - boundsA.x0, boundsA.y1 - boundsA.y0, boundsB.x1 - boundsB.x0,
                boundsB.y1 - boundsB.y0});
  const double margin = 1e-7 * extent + 1e-12;
  // Only where both operands' boxes overlap can edges cross.
  const double minX = std::max(boundsA.x0, boundsB.x0) - margin;
  const double maxX = std::min(boundsA.x1, boundsB.x1) + margin;
  const double minY = std::max(boundsA.y0, boundsB.y0) - margin;
  const double maxY = std::min(boundsA.y1, boundsB.y1) + margin;
  if (minX > maxX || minY > maxY) return true;
  const double width = std::max(maxX - minX, 1e-9);
  const double height = std::max(maxY - minY, 1e-9);
  // About one cell per two edges, the cells about square.
  const double cellsWanted = std::clamp(0.5 * (static_cast<double>(na) + nb), 1.0, 4194304.0);
  const double aspect = width / height;
  // Clamped as doubles: a grid of almost no height asks for a huge count.
  const int columns =
      static_cast<int>(std::clamp(std::sqrt(cellsWanted * aspect), 1.0, cellsWanted));
  const int rows = static_cast<int>(std::clamp(cellsWanted / columns, 1.0, cellsWanted));
  const double cellY = height / rows;
  const double perCellX = columns / width;
  const double perCellY = rows / height;
  // The index is clamped while still a double: far past the grid the
  // quotient is beyond any int. (Truncation is the floor once the
  // quotient is positive.)
  auto cellIndex = [](double offset, double perCell, int count) {
    const double index = offset * perCell;
    if (!(index > 0.0)) return 0;
    if (index >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<int>(index);
  };
  auto column = [&](double x) { return cellIndex(x - minX, perCellX, columns); };
  auto row = [&](double y) { return cellIndex(y - minY, perCellY, rows); };

  // Calls visit(cell) for every cell the edge's segment (widened by the
  // margin) passes through: row by row, the columns the segment spans
  // within the row.
  auto forCells = [&](const Chain& chain, const EdgeBox& box, int i, auto&& visit) {
    if (box.x1 < minX || box.x0 > maxX || box.y1 < minY || box.y0 > maxY) return;
    const ClipVertex& p = chain.pool[static_cast<size_t>(i)];
    const ClipVertex& q = chain.pool[static_cast<size_t>(p.next)];
    const double dy = q.y - p.y;
    const int r0 = row(box.y0 - margin);
    const int r1 = row(box.y1 + margin);
    for (int r = r0; r <= r1; ++r) {
      double xa = box.x0;
      double xb = box.x1;
      if (dy != 0.0 && r0 != r1) {
        // The part of the segment within the row's band of y.
        const double ya = std::clamp(minY + r * cellY - margin, box.y0, box.y1);
        const double yb = std::clamp(minY + (r + 1) * cellY + margin, box.y0, box.y1);
        const double slope = (q.x - p.x) / dy;
        const double x0 = std::clamp(p.x + (ya - p.y) * slope, box.x0, box.x1);
        const double x1 = std::clamp(p.x + (yb - p.y) * slope, box.x0, box.x1);
        xa = std::min(x0, x1);
        xb = std::max(x0, x1);
      }
      const int c0 = column(xa - margin);
      const int c1 = column(xb + margin);
      for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(r) * columns + c);
    }
  };

  // The edges of b per cell, as offsets into one list.
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  struct Filing {
    std::vector<int> start;
    std::vector<int> edges;
  };
  // The cells are listed once per edge (with the edge's own count of
  // them), then sorted into the cells' lists by counting.
  std::vector<int> visited;
  visited.reserve(2 * static_cast<size_t>(nb));
  std::vector<int> visitedCount;
  auto file = [&](const Chain& chain, const std::vector<EdgeBox>& boxes, Filing& filing) {
    const int n = static_cast<int>(boxes.size());
    visited.clear();
    visitedCount.assign(static_cast<size_t>(n), 0);
    filing.start.assign(cells + 1, 0);
    for (int i = 0; i < n; ++i) {
      const size_t before = visited.size();
      forCells(chain, boxes[static_cast<size_t>(i)], i, [&](size_t cell) {
        visited.push_back(static_cast<int>(cell));
        ++filing.start[cell + 1];
      });
      visitedCount[static_cast<size_t>(i)] = static_cast<int>(visited.size() - before);
    }
    for (size_t c = 0; c < cells; ++c) filing.start[c + 1] += filing.start[c];
    filing.edges.resize(static_cast<size_t>(filing.start[cells]));
    std::vector<int> fill(filing.start.begin(), filing.start.end() - 1);
    size_t k = 0;
    for (int i = 0; i < n; ++i) {
      for (int m = 0; m < visitedCount[static_cast<size_t>(i)]; ++m, ++k) {
        filing.edges[static_cast<size_t>(fill[static_cast<size_t>(visited[k])]++)] = i;
      }
    }
  };
  Filing filedB;
  file(b, edgesB, filedB);

  // Each edge of a is tested against the edges of b filed in the cells it
  // passes through. A pair met in several cells is tested in each, but
  // its crossing is kept only in the cell that holds the crossing point
  // (worked out as the crossing's vertex will be). That point lies within
  // the margin of both edges, so both pass through its cell.
  bool clean = true;
  for (int i = 0; i < na && clean; ++i) {
    const EdgeBox& box = edgesA[static_cast<size_t>(i)];
    forCells(a, box, i, [&](size_t cell) {
      if (!clean) return;
      const int b1 = filedB.start[cell + 1];
      for (int m = filedB.start[cell]; m < b1; ++m) {
        const int j = filedB.edges[static_cast<size_t>(m)];
        if (!box.Meets(edgesB[static_cast<size_t>(j)])) continue;
        const size_t before = out.size();
        if (!test(i, j)) {
          clean = false;
          return;
        }
        if (out.size() == before) continue;
        const ClipVertex& from = a.pool[static_cast<size_t>(i)];
        const ClipVertex& to = a.pool[static_cast<size_t>(from.next)];
        const double t = out.back().ta;
        const double x = from.x + (to.x - from.x) * t;
        const double y = from.y + (to.y - from.y) * t;
        if (static_cast<size_t>(row(y)) * columns + static_cast<size_t>(column(x)) != cell) {
          out.pop_back();
        }
      }
    });
  }
  if (!clean) return false;
  std::sort(out.begin(), out.end(), [](const Crossing& l, const Crossing& r) {
    return l.a != r.a ? l.a < r.a : l.b < r.b;
  });
  return true;
}

// Where a point at fraction t along the edge from -> to lies on its
// segment: the Bezier parameter on a curved segment, the fraction of the
// chord on a straight one (which is a single edge).
float EdgeParam(const ClipVertex& from, const ClipVertex& to, double t, bool straight) {
  if (straight) return static_cast<float>(t);
  const double end = to.segment == from.segment && to.param > from.param ? to.param : 1.0;
  return static_cast<float>(from.param + t * (end - from.param));
}

// Inserts the crossings into the chain's rings, on each edge in order of
// their parameter. Crossing k becomes pool vertex plainCount + k, so that
// the twins share their index in both pools. `useA` picks the edge side of
// the crossing records.
void InsertCrossings(Chain& chain, const std::vector<Crossing>& crossings, bool useA,
                     const CurveList& curves) {
  std::vector<int> order(crossings.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  auto edge = [&](int k) {
    const Crossing& c = crossings[static_cast<size_t>(k)];
    return useA ? c.a : c.b;
  };
  auto along = [&](int k) {
    const Crossing& c = crossings[static_cast<size_t>(k)];
    return useA ? c.ta : c.tb;
  };
  // Exact keys: edge index, then parameter along it. Crossings at one
  // point of the edge (edges of the other operand that cross each other
  // there) keep the order of their records.
  std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
    if (edge(l) != edge(r)) return edge(l) < edge(r);
    return along(l) < along(r);
  });
  const int base = static_cast<int>(chain.pool.size());
  chain.pool.resize(chain.pool.size() + crossings.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const int c = order[k];
    const int fromIndex = edge(c);
    const ClipVertex from = chain.pool[static_cast<size_t>(fromIndex)];
    const ClipVertex& to = chain.pool[static_cast<size_t>(from.next)];
    const double t = along(c);
    const Curve& curve = *curves[static_cast<size_t>(from.curve)];
    const int n = curve.Count();
    const bool straight =
        to.segment != from.segment &&
        IsStraight(curve.points[static_cast<size_t>(from.segment)],
                   curve.points[static_cast<size_t>((from.segment + 1) % n)]);
    ClipVertex& v = chain.pool[static_cast<size_t>(base + c)];
    v.x = from.x + (to.x - from.x) * t;
    v.y = from.y + (to.y - from.y) * t;
    v.curve = from.curve;
    v.segment = from.segment;
    v.param = EdgeParam(from, to, t, straight);
    v.crossing = true;
  }
  // Link behind the edge starts, in parameter order.
  size_t k = 0;
  while (k < order.size()) {
    const int fromIndex = edge(order[k]);
    int last = fromIndex;
    const int after = chain.pool[static_cast<size_t>(fromIndex)].next;
    while (k < order.size() && edge(order[k]) == fromIndex) {
      const int index = base + order[k];
      chain.pool[static_cast<size_t>(last)].next = index;
      chain.pool[static_cast<size_t>(index)].prev = last;
      last = index;
      ++k;
    }
    chain.pool[static_cast<size_t>(last)].next = after;
    chain.pool[static_cast<size_t>(after)].prev = last;
  }
}

// How many bands of y to file `edges` edges in, whose heights add up to
// `spans` times the whole height: about twice the square root of the
// count, but few enough that the filed entries stay within ten per edge
// when the edges are tall (as the spikes of a star are).
int BandCount(int edges, double spans) {
  const double wanted = 2.0 * std::sqrt(static_cast<double>(edges));
  const double affordable = 9.0 * edges / std::max(spans, 1e-9);
  return std::clamp(static_cast<int>(std::min(wanted, affordable)), 1, 8192);
}

// Even-odd crossing count of a ray towards +x against every plain edge of
// the chain. A ring whose box the ray misses has no edge that counts (the
// box test leaves room for the rounding of the crossing's x).
bool IsInside(double px, double py, const Chain& chain) {
  bool inside = false;
  for (const Ring& ring : chain.rings) {
    if (py < ring.minY || py > ring.maxY) continue;
    if (px > ring.maxX + 1e-9 * (std::fabs(ring.maxX) + std::fabs(ring.minX)) + 1e-12) continue;
    // The plain vertices lie in a row from the head, in ring order.
    const ClipVertex* plain = &chain.pool[static_cast<size_t>(ring.head)];
    for (int k = 0; k < ring.count; ++k) {
      const ClipVertex& a = plain[k];
      const ClipVertex& b = plain[k + 1 == ring.count ? 0 : k + 1];
      if ((py <= a.y) != (py <= b.y)) {
        const double x = b.x + (py - b.y) * (a.x - b.x) / (a.y - b.y);
        if (px <= x) inside = !inside;
      }
    }
  }
  return inside;
}

// IsInside for many points against one chain: when there are a few, the
// chain's plain edges are filed in bands of y, and a question reads only
// its band (an edge that counts spans the point's y). Same answers.
class InsideTest {
 public:
  // `questions`: how many points will be asked about.
  InsideTest(const Chain& chain, size_t questions)
      : chain_(chain), banded_(chain.plainCount >= 256 && questions >= 4) {}

  bool operator()(double px, double py) {
    if (!banded_) return IsInside(px, py, chain_);
    if (start_.empty()) File();
    const double index = std::floor((py - minY_) / height_ * bands_);
    size_t band = 0;
    if (index >= bands_ - 1) {
      band = static_cast<size_t>(bands_ - 1);
    } else if (index > 0.0) {
      band = static_cast<size_t>(index);
    }
    bool inside = false;
    for (int k = start_[band]; k < start_[band + 1]; ++k) {
      const int from = edges_[static_cast<size_t>(k)];
      const ClipVertex& a = chain_.pool[static_cast<size_t>(from)];
      const ClipVertex& b = chain_.pool[static_cast<size_t>(plainNext_[static_cast<size_t>(from)])];
      if ((py <= a.y) != (py <= b.y)) {
        const double x = b.x + (py - b.y) * (a.x - b.x) / (a.y - b.y);
        if (px <= x) inside = !inside;
      }
    }
    return inside;
  }

 private:
  size_t BandOf(double y) const {
    const double index = std::floor((y - minY_) / height_ * bands_);
    if (!(index > 0.0)) return 0;
    if (index >= bands_ - 1) return static_cast<size_t>(bands_ - 1);
    return static_cast<size_t>(index);
  }

  void File() {
    const int n = chain_.plainCount;
    plainNext_.resize(static_cast<size_t>(n));
    minY_ = chain_.pool[0].y;
    double maxY = minY_;
    for (const Ring& ring : chain_.rings) {
      minY_ = std::min(minY_, ring.minY);
      maxY = std::max(maxY, ring.maxY);
      for (int k = 0; k < ring.count; ++k) {
        plainNext_[static_cast<size_t>(ring.head + k)] =
            ring.head + (k + 1 == ring.count ? 0 : k + 1);
      }
    }
    height_ = std::max(maxY - minY_, 1e-30);
    double spans = 0.0;
    for (int i = 0; i < n; ++i) {
      spans += std::fabs(chain_.pool[static_cast<size_t>(i)].y -
                         chain_.pool[static_cast<size_t>(plainNext_[static_cast<size_t>(i)])].y);
    }
    bands_ = BandCount(n, spans / height_);
    start_.assign(static_cast<size_t>(bands_) + 1, 0);
    auto span = [&](int i, auto&& visit) {
      const double ya = chain_.pool[static_cast<size_t>(i)].y;
      const double yb = chain_.pool[static_cast<size_t>(plainNext_[static_cast<size_t>(i)])].y;
      const size_t last = BandOf(std::max(ya, yb));
      for (size_t band = BandOf(std::min(ya, yb)); band <= last; ++band) visit(band);
    };
    for (int i = 0; i < n; ++i) span(i, [&](size_t band) { ++start_[band + 1]; });
    for (size_t band = 0; band < static_cast<size_t>(bands_); ++band) {
      start_[band + 1] += start_[band];
    }
    edges_.resize(static_cast<size_t>(start_.back()));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int i = 0; i < n; ++i) {
      span(i, [&](size_t band) { edges_[static_cast<size_t>(fill[band]++)] = i; });
    }
  }

  const Chain& chain_;
  const bool banded_;
  int bands_ = 1;
  double minY_ = 0.0;
  double height_ = 1.0;
  std::vector<int> plainNext_;
  std::vector<int> start_;
  std::vector<int> edges_;
};

// Splits the segment p0 -> p1 at Bezier parameter t: returns the new
// point and shortens the handles of p0 and p1 to the pieces. The new
// point copies p0's parameters.
CurvePoint SplitPoints(CurvePoint& p0, CurvePoint& p1, float t) {
  const float s = 1.0f - t;
  const Point3 h0 = p0.outHandle;
  const Point3 h1 = p1.inHandle;
  const Point3 e0 = p0.kind == kPointLine ? p0.position : p0.outHandle;
  const Point3 e1 = p1.kind == kPointLine ? p1.position : p1.inHandle;
  CurvePoint mid;
  mid.position = p0.position * (s * s * s) + e0 * (3.0f * s * s * t) + e1 * (3.0f * s * t * t) +
                 p1.position * (t * t * t);
  mid.inHandle = p0.position * (s * s) + h0 * (2.0f * s * t) + h1 * (t * t);
  mid.outHandle = h0 * (s * s) + h1 * (2.0f * s * t) + p1.position * (t * t);
  mid.kind = p0.kind == p1.kind && (p0.kind == kPointLine || p0.kind == kPointSpline)
                 ? p0.kind
                 : kPointBezierCorner;
  p0.outHandle = p0.position * s + h0 * t;
  p1.inHandle = h1 * s + p1.position * t;
  if (p0.kind == kPointBezier) p0.kind = kPointBezierCorner;
  if (p1.kind == kPointBezier) p1.kind = kPointBezierCorner;
  for (int j = 0; j < kCurvePointParams; ++j) mid.params[j] = p0.params[j];
  return mid;
}

// A working curve as split at its cuts. The curve keeps its own points
// (their handles shortened where a cut falls next to them); the points the
// cuts make are held apart, without the parameters, which each takes from
// its segment's start point. A curve without cuts has no lists.
struct SplitCurve {
  // The index in the split curve of each curve point, and its count last.
  std::vector<int> starts;
  struct Made {
    Point3 position;
    Point3 inHandle;
    Point3 outHandle;
    int32_t id = 0;
    int32_t kind = kPointBezierCorner;
  };
  // The points the cuts make, in curve order.
  std::vector<Made> made;
};

// Reads the points of a split working curve by their index in it. A step
// of one from the last point read needs no search.
class SplitReader {
 public:
  SplitReader(const Curve& curve, const SplitCurve& split) : curve_(curve), split_(split) {}

  int Count() const { return split_.starts.empty() ? curve_.Count() : split_.starts.back(); }

  CurvePoint At(int k) {
    if (split_.starts.empty()) return curve_.points[static_cast<size_t>(k)];
    const std::vector<int>& starts = split_.starts;
    const int n = curve_.Count();
    if (k < starts[static_cast<size_t>(segment_)] ||
        k >= starts[static_cast<size_t>(segment_) + 1]) {
      if (segment_ + 1 < n && k >= starts[static_cast<size_t>(segment_) + 1] &&
          k < starts[static_cast<size_t>(segment_) + 2]) {
        ++segment_;
      } else if (segment_ > 0 && k < starts[static_cast<size_t>(segment_)] &&
                 k >= starts[static_cast<size_t>(segment_) - 1]) {
        --segment_;
      } else {
        segment_ = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), k) -
                                    starts.begin()) - 1;
      }
    }
    const int start = starts[static_cast<size_t>(segment_)];
    CurvePoint point = curve_.points[static_cast<size_t>(segment_)];
    if (k == start) return point;
    const SplitCurve::Made& made =
        split_.made[static_cast<size_t>(start - segment_ + (k - start - 1))];
    point.position = made.position;
    point.inHandle = made.inHandle;
    point.outHandle = made.outHandle;
    point.id = made.id;
    point.kind = made.kind;
    return point;
  }

 private:
  const Curve& curve_;
  const SplitCurve& split_;
  int segment_ = 0;
};

// Splits every working curve at its crossings (into `splits`, one per
// curve) and gives each vertex the curve point it sits on (crossings) or
// after (plain vertices), by its index in the split curve.
void SplitCurvesAtCrossings(CurveList& curves, std::vector<SplitCurve>& splits,
                            Chain* chains[2]) {
  struct Cut {
    int curve;
    int segment;
    float param;
    bool operator<(const Cut& o) const {
      if (curve != o.curve) return curve < o.curve;
      if (segment != o.segment) return segment < o.segment;
      return param < o.param;
    }
    bool operator==(const Cut& o) const = default;
  };
  // Every distinct cut, in curve order (exact keys). Walked along the
  // rings (the first operand's, then the second's, each in curve order)
  // the crossings come in that order already; the sort is a safeguard.
  std::vector<Cut> cuts;
  cuts.reserve(chains[0]->pool.size() - static_cast<size_t>(chains[0]->plainCount) +
               chains[1]->pool.size() - static_cast<size_t>(chains[1]->plainCount));
  for (int c = 0; c < 2; ++c) {
    const Chain& chain = *chains[c];
    for (const Ring& ring : chain.rings) {
      if (!ring.hasCrossings) continue;
      int i = ring.head;
      do {
        const ClipVertex& v = chain.pool[static_cast<size_t>(i)];
        if (v.crossing) cuts.push_back({v.curve, v.segment, v.param});
        i = v.next;
      } while (i != ring.head);
    }
  }
  if (!std::is_sorted(cuts.begin(), cuts.end())) std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<int> curveStart(curves.size() + 1, 0);
  for (const Cut& cut : cuts) ++curveStart[static_cast<size_t>(cut.curve) + 1];
  for (size_t c = 0; c < curves.size(); ++c) curveStart[c + 1] += curveStart[c];

  // A segment's splits touch only its own points: its start's out-handle
  // and its end's in-handle (and the points they make), so the segments
  // are split one after the other, from the first. Within a segment the
  // cuts go from its largest parameter down, so that the parameters of
  // the cuts still to come stay valid; its new points are made in a small
  // list, then kept apart from the curve's own.
  splits.assign(curves.size(), SplitCurve());
  std::vector<CurvePoint> made;
  for (size_t curveIndex = 0; curveIndex < curves.size(); ++curveIndex) {
    const int begin = curveStart[curveIndex];
    const int end = curveStart[curveIndex + 1];
    if (begin == end) continue;
    Curve& curve = *curves[curveIndex];
    std::vector<CurvePoint>& points = curve.points;
    const int n = curve.Count();
    SplitCurve& split = splits[curveIndex];
    split.starts.resize(static_cast<size_t>(n) + 1);
    split.made.reserve(static_cast<size_t>(end - begin));
    int k = begin;
    for (int segment = 0; segment < n; ++segment) {
      split.starts[static_cast<size_t>(segment)] = segment + (k - begin);
      // Cuts [k, cutsTo) lie on this segment.
      int cutsTo = k;
      while (cutsTo < end && cuts[static_cast<size_t>(cutsTo)].segment == segment) ++cutsTo;
      const size_t next = segment == n - 1 ? 0 : static_cast<size_t>(segment + 1);
      made.resize(static_cast<size_t>(cutsTo - k));
      for (int c = cutsTo; c-- > k;) {
        const Cut& cut = cuts[static_cast<size_t>(c)];
        const bool later = c + 1 < cutsTo;
        CurvePoint& p0 = points[static_cast<size_t>(segment)];
        // The segment's end: the point the last split of it made, else
        // the next curve point.
        CurvePoint& p1 = later ? made[static_cast<size_t>(c + 1 - k)] : points[next];
        // The piece left of the later cuts runs from 0 to `limit` of the
        // segment as it was.
        const float limit = later ? cuts[static_cast<size_t>(c) + 1].param : 1.0f;
        const bool straight = IsStraight(p0, p1);
        float t = limit > 0.0f ? std::clamp(cut.param / limit, 0.0f, 1.0f) : 0.0f;
        if (straight) t = static_cast<float>(StraightSegmentParam(t));
        CurvePoint mid = SplitPoints(p0, p1, t);
        mid.id = curve.TakeNextId();
        // Both pieces of a straight segment stay straight.
        if (straight) mid.inHandle = mid.outHandle = mid.position;
        made[static_cast<size_t>(c - k)] = mid;
      }
      for (const CurvePoint& mid : made) {
        split.made.push_back({mid.position, mid.inHandle, mid.outHandle, mid.id, mid.kind});
      }
      k = cutsTo;
    }
    split.starts[static_cast<size_t>(n)] = n + (end - begin);
  }

  // A vertex's point: its segment's start moved up by the cuts before it
  // on its curve; a crossing is the point its own cut made. Along a ring
  // the vertices' keys do not fall, so the cuts below and up to each key
  // are counted by two marks that only move on (a search where a key
  // falls all the same).
  for (int c = 0; c < 2; ++c) {
    Chain& chain = *chains[c];
    for (const Ring& ring : chain.rings) {
      // A ring without crossings is its plain vertices, in a row, on an
      // uncut curve.
      if (!ring.hasCrossings) {
        for (int k = 0; k < ring.count; ++k) {
          ClipVertex& v = chain.pool[static_cast<size_t>(ring.head + k)];
          v.point = v.segment;
        }
        continue;
      }
      const auto first = cuts.begin() + curveStart[static_cast<size_t>(ring.curve)];
      const auto last = cuts.begin() + curveStart[static_cast<size_t>(ring.curve) + 1];
      auto below = first;  // the first cut not below the key
      auto upTo = first;   // the first cut above the key
      bool rising = true;
      Cut previous{ring.curve, -1, 0.0f};
      int i = ring.head;
      do {
        ClipVertex& v = chain.pool[static_cast<size_t>(i)];
        const Cut key{v.curve, v.segment, v.param};
        if (key < previous) rising = false;
        previous = key;
        if (rising) {
          while (below != last && *below < key) ++below;
          if (upTo < below) upTo = below;
          while (upTo != last && !(key < *upTo)) ++upTo;
        } else {
          below = std::lower_bound(first, last, key);
          upTo = std::upper_bound(first, last, key);
        }
        if (v.crossing) {
          v.point = v.segment + 1 + static_cast<int>(below - first);
        } else {
          v.point = v.segment + static_cast<int>(upTo - first);
        }
        i = v.next;
      } while (i != ring.head);
    }
  }
}

// Labels the crossings of each ring: the first leaves along the ring
// (forward) when the ring's start is where the operation keeps it.
void MarkDirections(Chain& chain, InsideTest& other, bool keepOutside) {
  for (Ring& ring : chain.rings) {
    const ClipVertex& head = chain.pool[static_cast<size_t>(ring.head)];
    const bool inside = other(head.x, head.y);
    ring.headInside = inside;
    bool forward = keepOutside == inside;
    int i = ring.head;
    do {
      ClipVertex& v = chain.pool[static_cast<size_t>(i)];
      if (v.crossing) {
        ring.hasCrossings = true;
        v.forward = forward;
        forward = !forward;
      }
      i = v.next;
    } while (i != ring.head);
  }
}

// The closed curve without points closer than `distance` to the next: a
// point that goes hands its in-handle to the next, which becomes a Bezier
// Corner; the last point is compared with the first once. One pass, in
// the order of the points.
void RemoveNearDuplicates(Curve& curve, float distance) {
  std::vector<CurvePoint>& points = curve.points;
  if (points.size() < 2) return;
  const float limit = distance * distance;
  size_t kept = 0;
  // points[kept] is the point being compared; the kept ones lie before it.
  for (size_t k = 1; k < points.size(); ++k) {
    CurvePoint& q = points[k];
    if (points[kept].position.DistanceSquared(q.position) < limit) {
      q.inHandle = points[kept].inHandle;
      q.kind = kPointBezierCorner;
    } else {
      ++kept;
    }
    if (kept != k) points[kept] = q;
  }
  // The last point against the first.
  if (kept > 0 && points[kept].position.DistanceSquared(points[0].position) < limit) {
    points[0].inHandle = points[kept].inHandle;
    points[0].kind = kPointBezierCorner;
  } else {
    ++kept;
  }
  points.resize(kept);
}

CurvePoint Swapped(const CurvePoint& p) {
  CurvePoint q = p;
  std::swap(q.inHandle, q.outHandle);
  return q;
}

// Turns the closed curve to face the way wanted, judged on its ring. Each
// point keeps its own record (parameters included).
// Whether a plan ring faces up: the ring's points in the ground plane
// (x, 0, z) given to the polygon plane's normal, computed here without
// the list of 3-D points, in the same steps and in the same precision.
bool RingFacesUp(const std::vector<Point2>& ring) {
  const size_t count = ring.size();
  if (count < 2) return true;
  if (count < 3) return false;
  // The upward part of the flat ring's normal: the other two are 0, so its
  // sign alone says which way the ring faces (and a large ring's square
  // cannot overflow it).
  float ny = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const Point2& p = ring[i];
    const Point2& q = ring[i + 1 == count ? 0 : i + 1];
    ny += (p.y - q.y) * (p.x + q.x);
  }
  return ny > 0.0f;
}

void Orient(ResultCurve& result, int up) {
  if (RingFacesUp(result.ring) != (up == kFacingUp)) {
    result.curve->ReverseAndSwapHandles();
    std::reverse(result.ring.begin(), result.ring.end());
  }
}

double Perimeter(const std::vector<Point2>& ring) {
  double length = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point2& a = ring[i];
    const Point2& b = ring[i + 1 == ring.size() ? 0 : i + 1];
    length += std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
  }
  return length;
}

// Perimeter with a plain square root instead of hypot: within a few
// rounding steps per point of it.
double QuickPerimeter(const std::vector<Point2>& ring) {
  double length = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point2& a = ring[i];
    const Point2& b = ring[i + 1 == ring.size() ? 0 : i + 1];
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    length += std::sqrt(dx * dx + dy * dy);
  }
  return length;
}

bool RingContains(const std::vector<Point2>& ring, const Point2& p) {
  bool inside = false;
  const size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point2& a = ring[i];
    const Point2& b = ring[j];
    if ((p.y <= a.y) != (p.y <= b.y)) {
      const double dy = static_cast<double>(a.y) - b.y;
      const double x = b.x + (static_cast<double>(p.y) - b.y) * (a.x - b.x) / dy;
      if (p.x <= x) inside = !inside;
    }
  }
  return inside;
}

// Which rings hold a point (even-odd, as RingContains). A ring's box
// turns most rings away; a ring asked often gets its edges filed in bands
// of y, so that a question reads only the edges of its band: an edge that
// counts spans the point's y, so it lies in the point's band.
class RingIndex {
 public:
  explicit RingIndex(const std::vector<ResultCurve>& curves) : curves_(curves) {
    boxes_.resize(curves.size());
    bands_.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
      const std::vector<Point2>& ring = curves[i].ring;
      Box& box = boxes_[i];
      box.x0 = box.x1 = ring.front().x;
      box.y0 = box.y1 = ring.front().y;
      for (const Point2& p : ring) {
        box.x0 = std::min(box.x0, p.x);
        box.x1 = std::max(box.x1, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.y1 = std::max(box.y1, p.y);
      }
    }
  }

  // The ring's box, widened in x past the rounding of the crossings'
  // x: a point left of it crosses every edge that spans its y (an even
  // count), a point right of it none.
  double Left(size_t i) const { return boxes_[i].x0 - Slack(i); }
  double Right(size_t i) const { return boxes_[i].x1 + Slack(i); }
  double Bottom(size_t i) const { return boxes_[i].y0; }
  double Top(size_t i) const { return boxes_[i].y1; }

  // Whether the point may lie in ring i (the box test): only an edge
  // that spans the point's y counts.
  bool MayContain(size_t i, const Point2& p) const {
    return p.y >= Bottom(i) && p.y <= Top(i) && p.x >= Left(i) && p.x <= Right(i);
  }

  bool Contains(size_t i, const Point2& p) {
    const std::vector<Point2>& ring = curves_[i].ring;
    Bands& bands = bands_[i];
    // Rings of few points, or asked seldom, are read whole.
    if (ring.size() < 64 || ++bands.asked < 3) return RingContains(ring, p);
    if (bands.start.empty()) File(i);
    const Box& box = boxes_[i];
    const size_t band = BandOf(bands, box, p.y);
    bool inside = false;
    const size_t n = ring.size();
    for (int k = bands.start[band]; k < bands.start[band + 1]; ++k) {
      const size_t e = static_cast<size_t>(bands.edges[static_cast<size_t>(k)]);
      // The edge from point e to the one before it, as RingContains
      // walks them.
      const Point2& a = ring[e];
      const Point2& b = ring[e == 0 ? n - 1 : e - 1];
      if ((p.y <= a.y) != (p.y <= b.y)) {
        const double dy = static_cast<double>(a.y) - b.y;
        const double x = b.x + (static_cast<double>(p.y) - b.y) * (a.x - b.x) / dy;
        if (p.x <= x) inside = !inside;
      }
    }
    return inside;
  }

 private:
  struct Box {
    float x0, x1, y0, y1;
  };
  struct Bands {
    int asked = 0;
    int count = 0;
    double height = 0.0;
    std::vector<int> start;
    std::vector<int> edges;
  };

  double Slack(size_t i) const {
    const Box& box = boxes_[i];
    const double x0 = box.x0;
    const double x1 = box.x1;
    return 1e-6 * (std::fabs(x0) + std::fabs(x1)) + 1e-9;
  }

  static size_t BandOf(const Bands& bands, const Box& box, float y) {
    const double index =
        std::floor((static_cast<double>(y) - box.y0) / bands.height * bands.count);
    if (!(index > 0.0)) return 0;
    if (index >= bands.count - 1) return static_cast<size_t>(bands.count - 1);
    return static_cast<size_t>(index);
  }

  void File(size_t i) {
    const std::vector<Point2>& ring = curves_[i].ring;
    const Box& box = boxes_[i];
    Bands& bands = bands_[i];
    const size_t n = ring.size();
    bands.height = std::max(static_cast<double>(box.y1) - box.y0, 1e-30);
    double spans = 0.0;
    for (size_t e = 0; e < n; ++e) {
      spans += std::fabs(static_cast<double>(ring[e].y) - ring[e == 0 ? n - 1 : e - 1].y);
    }
    bands.count = BandCount(static_cast<int>(n), spans / bands.height);
    bands.start.assign(static_cast<size_t>(bands.count) + 1, 0);
    auto span = [&](size_t e, auto&& visit) {
      const Point2& a = ring[e];
      const Point2& b = ring[e == 0 ? n - 1 : e - 1];
      const size_t first = BandOf(bands, box, std::min(a.y, b.y));
      const size_t last = BandOf(bands, box, std::max(a.y, b.y));
      for (size_t band = first; band <= last; ++band) visit(band);
    };
    for (size_t e = 0; e < n; ++e) span(e, [&](size_t band) { ++bands.start[band + 1]; });
    for (size_t band = 0; band < static_cast<size_t>(bands.count); ++band) {
      bands.start[band + 1] += bands.start[band];
    }
    bands.edges.resize(static_cast<size_t>(bands.start.back()));
    std::vector<int> fill(bands.start.begin(), bands.start.end() - 1);
    for (size_t e = 0; e < n; ++e) {
      span(e, [&](size_t band) {
        bands.edges[static_cast<size_t>(fill[band]++)] = static_cast<int>(e);
      });
    }
  }

  const std::vector<ResultCurve>& curves_;
  std::vector<Box> boxes_;
  std::vector<Bands> bands_;
};

// Groups the curves into outlines with their direct holes, longest
// perimeter first. Curve i holds curve j when j's first point lies inside
// i. Over and over, the first curve (in perimeter order) not yet taken
// that directly holds one not taken (held by no other curve not taken)
// is taken with all it directly holds as a group; the curves left are
// groups of their own, in order. The holding pairs are found once and
// the counts of holders not taken kept up to date, so that each round
// costs only the pairs of the curves it takes.
void GroupOutlinesWithHoles(std::vector<ResultCurve>& curves, std::vector<CurveGroup>& groups) {
  std::erase_if(curves, [](const ResultCurve& c) { return c.ring.size() < 3; });
  auto longerFirst = [](const ResultCurve& l, const ResultCurve& r) {
    return l.perimeter > r.perimeter;
  };
  if (curves.size() > 1) {
    // The order by a quick perimeter is the order by the careful one
    // unless two quick ones lie closer than both could be off (a few
    // rounding steps per point); then the careful ones decide.
    std::vector<double> quick(curves.size());
    std::vector<size_t> order(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
      quick[i] = QuickPerimeter(curves[i].ring);
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t l, size_t r) { return quick[l] > quick[r]; });
    bool close = false;
    for (size_t i = 0; i + 1 < order.size() && !close; ++i) {
      close = quick[order[i]] - quick[order[i + 1]] <= 1e-9 * quick[order[i]];
    }
    if (close) {
      for (ResultCurve& c : curves) c.perimeter = Perimeter(c.ring);
      std::stable_sort(curves.begin(), curves.end(), longerFirst);
    } else {
      std::vector<ResultCurve> sorted;
      sorted.reserve(curves.size());
      for (size_t i : order) {
        sorted.push_back(std::move(curves[i]));
        sorted.back().perimeter = quick[i];
      }
      curves.swap(sorted);
    }
  }
  const size_t n = curves.size();
  std::vector<uint8_t> taken(n, 0);
  auto addGroup = [&](const std::vector<size_t>& members) {
    CurveGroup group;
    group.curves.reserve(members.size());
    group.rings.reserve(members.size());
    for (size_t k = 0; k < members.size(); ++k) {
      ResultCurve& member = curves[members[k]];
      Orient(member, k == 0 ? kFacingUp : kFacingDown);
      member.curve->ClassifyPoints();
      group.curves.push_back(std::move(member.curve));
      group.rings.push_back(std::move(member.ring));
      taken[members[k]] = 1;
    }
    groups.push_back(std::move(group));
  };
  // A group of one curve, without a list of its own each time.
  std::vector<size_t> single(1);
  auto addSingle = [&](size_t i) {
    single[0] = i;
    addGroup(single);
  };
  if (n < 2) {
    for (size_t i = 0; i < n; ++i) addSingle(i);
    return;
  }

  // The holding pairs: the holders of each curve and the curves each one
  // holds. The first points are looked up in a grid of the curves' boxes;
  // a curve whose box covers much of the grid is asked for every point.
  std::vector<std::vector<int>> holders(n);
  std::vector<std::vector<int>> held(n);
  {
    RingIndex index(curves);
    double minX = index.Left(0);
    double maxX = index.Right(0);
    double minY = index.Bottom(0);
    double maxY = index.Top(0);
    for (size_t i = 1; i < n; ++i) {
      minX = std::min(minX, index.Left(i));
      maxX = std::max(maxX, index.Right(i));
      minY = std::min(minY, index.Bottom(i));
      maxY = std::max(maxY, index.Top(i));
    }
    // A few curves are asked about every point without the grid.
    const bool few = n <= 16;
    const int side =
        few ? 1 : std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, 1024);
    const double cellX = std::max(maxX - minX, 1e-30) / side;
    const double cellY = std::max(maxY - minY, 1e-30) / side;
    auto cellIndex = [side](double offset, double cell) {
      const double k = std::floor(offset / cell);
      if (!(k > 0.0)) return 0;
      if (k >= static_cast<double>(side - 1)) return side - 1;
      return static_cast<int>(k);
    };
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    // The grid's lists; a few curves need none.
    std::vector<int> start(few ? 0 : cells + 1, 0);
    std::vector<int> wide;
    struct Span {
      int x0, x1, y0, y1;
    };
    std::vector<Span> spans(few ? 0 : n);
    for (size_t i = 0; i < spans.size(); ++i) {
      Span& span = spans[i];
      span = {cellIndex(index.Left(i) - minX, cellX), cellIndex(index.Right(i) - minX, cellX),
              cellIndex(index.Bottom(i) - minY, cellY), cellIndex(index.Top(i) - minY, cellY)};
      const int64_t covered =
          int64_t(span.x1 - span.x0 + 1) * int64_t(span.y1 - span.y0 + 1);
      if (covered * 16 > static_cast<int64_t>(cells) && covered > 4) {
        wide.push_back(static_cast<int>(i));
        span.x0 = 1;
        span.x1 = 0;
        continue;
      }
      for (int y = span.y0; y <= span.y1; ++y) {
        for (int x = span.x0; x <= span.x1; ++x) ++start[static_cast<size_t>(y * side + x) + 1];
      }
    }
    for (size_t c = 0; c + 1 < start.size(); ++c) start[c + 1] += start[c];
    std::vector<int> filed(few ? 0 : static_cast<size_t>(start[cells]));
    std::vector<int> fill(few ? 0 : cells);
    std::copy(start.begin(), start.begin() + static_cast<ptrdiff_t>(fill.size()), fill.begin());
    for (size_t i = 0; i < spans.size(); ++i) {
      const Span& span = spans[i];
      for (int y = span.y0; y <= span.y1; ++y) {
        for (int x = span.x0; x <= span.x1; ++x) {
          filed[static_cast<size_t>(fill[static_cast<size_t>(y * side + x)]++)] =
              static_cast<int>(i);
        }
      }
    }
    for (size_t j = 0; j < n; ++j) {
      const Point2& p = curves[j].ring.front();
      if (few) {
        // Every curve is asked.
        for (size_t i = 0; i < n; ++i) {
          if (i != j && index.MayContain(i, p) && index.Contains(i, p)) {
            holders[j].push_back(static_cast<int>(i));
          }
        }
        continue;
      }
      const size_t cell = static_cast<size_t>(cellIndex(p.y - minY, cellY) * side +
                                              cellIndex(p.x - minX, cellX));
      auto ask = [&](int holder) {
        const size_t i = static_cast<size_t>(holder);
        if (i != j && index.MayContain(i, p) && index.Contains(i, p)) {
          holders[j].push_back(holder);
        }
      };
      for (int k = start[cell]; k < start[cell + 1]; ++k) ask(filed[static_cast<size_t>(k)]);
      for (int holder : wide) ask(holder);
    }
    for (size_t j = 0; j < n; ++j) {
      std::sort(holders[j].begin(), holders[j].end());
      for (int i : holders[j]) held[static_cast<size_t>(i)].push_back(static_cast<int>(j));
    }
  }

  // holding[j]: holders of j not taken; direct[i]: curves not taken that
  // only i (not taken) holds.
  std::vector<int> holding(n);
  std::vector<int> direct(n, 0);
  for (size_t j = 0; j < n; ++j) holding[j] = static_cast<int>(holders[j].size());
  auto soleHolder = [&](size_t j) {
    for (int i : holders[j]) {
      if (!taken[static_cast<size_t>(i)]) return static_cast<size_t>(i);
    }
    return n;
  };
  std::vector<size_t> candidates;  // a min-heap of curve indices
  auto offer = [&](size_t i) {
    candidates.push_back(i);
    std::push_heap(candidates.begin(), candidates.end(), std::greater<>());
  };
  for (size_t j = 0; j < n; ++j) {
    if (holding[j] == 1) ++direct[static_cast<size_t>(holders[j].front())];
  }
  for (size_t i = 0; i < n; ++i) {
    if (direct[i] > 0) offer(i);
  }
  std::vector<size_t> members;
  std::vector<size_t> touched;
  while (!candidates.empty()) {
    const size_t i = candidates.front();
    std::pop_heap(candidates.begin(), candidates.end(), std::greater<>());
    candidates.pop_back();
    if (taken[i] || direct[i] == 0) continue;
    members.assign(1, i);
    for (int p : held[i]) {
      const size_t j = static_cast<size_t>(p);
      if (!taken[j] && holding[j] == 1) members.push_back(j);
    }
    // A member held by one curve not taken stops counting for it.
    for (size_t m : members) {
      if (holding[m] == 1) {
        const size_t holder = soleHolder(m);
        if (holder < n) --direct[holder];
      }
    }
    addGroup(members);
    touched.clear();
    for (size_t m : members) {
      for (int p : held[m]) {
        const size_t j = static_cast<size_t>(p);
        if (taken[j]) continue;
        if (--holding[j] == 1) touched.push_back(j);
      }
    }
    for (size_t j : touched) {
      if (holding[j] != 1) continue;
      const size_t holder = soleHolder(j);
      if (holder < n && direct[holder]++ == 0) offer(holder);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!taken[i]) addSingle(i);
  }
}

}  // namespace

double RingArea(const std::vector<Point2>& ring) {
  double twice = 0.0;
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Point2& a = ring[i];
    const Point2& b = ring[i + 1 == n ? 0 : i + 1];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return 0.5 * twice;
}

double CurveGroupArea(const CurveGroup& group) {
  double area = 0.0;
  for (size_t i = 0; i < group.rings.size(); ++i) {
    const double a = std::fabs(RingArea(group.rings[i]));
    area += i == 0 ? a : -a;
  }
  return area;
}

void PolygonBoolean::FlattenRing(const Curve& curve, std::vector<Point2>& out) {
  out.clear();
  Curve copy;
  copy.points = curve.points;
  copy.closed = true;
  copy.MakeBezierCorners();
  std::vector<RingSample> samples;
  SampleRing(copy, samples);
  out.reserve(samples.size());
  for (const RingSample& s : samples) out.emplace_back(s.position.x, s.position.z);
}

bool PolygonBoolean::Run(std::vector<CurveGroup>& groups, const CurveList& first,
                         const CurveList& second, int operation, const Matrix4& firstTransform,
                         const Matrix4& secondTransform) {
  attempts_ = 0;
  if (operation < kBooleanAdd || operation > kBooleanIntersect) return false;
  if (first.empty() || second.empty()) return false;
  int32_t maxId = kFirstCurvePointId;
  for (const CurveList* list : {&first, &second}) {
    for (const std::unique_ptr<Curve>& curve : *list) {
      if (!curve || !curve->closed || curve->Count() < 2) return false;
      maxId = std::max(maxId, curve->GetMaxPointId());
    }
  }

  // Working copies in the common frame: the first operand's curves, then
  // the second's. A coordinate that is not finite there (in the operand or
  // from its transform) would yield crossings and result points of NaN, so
  // it refuses the run.
  CurveList curves;
  curves.reserve(first.size() + second.size());
  const int firstCount = static_cast<int>(first.size());
  if (!CopyWorkingCurves(curves, first, firstTransform) ||
      !CopyWorkingCurves(curves, second, secondTransform)) {
    return false;
  }

  Chain chainA;
  Chain chainB;
  std::vector<Crossing> crossings;
  // Room for the few crossings most operands have.
  crossings.reserve(16);
  bool found = false;
  bool tooMany = false;
  double nudgeX = 0.0;
  double nudgeY = 0.0;
  for (int attempt = 0; attempt < kMaxAttempts && !found; ++attempt) {
    attempts_ = attempt + 1;
    nudgeX = kNudge[attempt][0];
    nudgeY = kNudge[attempt][1];
    chainA = Chain();
    chainB = Chain();
    BuildRings(chainA, curves, 0, firstCount, nudgeX, nudgeY);
    BuildRings(chainB, curves, firstCount, static_cast<int>(curves.size()), 0.0, 0.0);
    found = FindCrossings(chainA, chainB, maxCrossings_, crossings, tooMany);
    // Nudged rings cross as often: no second search.
    if (tooMany) return false;
  }
  if (!found) return false;

  InsertCrossings(chainA, crossings, true, curves);
  InsertCrossings(chainB, crossings, false, curves);
  const int baseA = chainA.plainCount;
  const int baseB = chainB.plainCount;
  const size_t crossingCount = crossings.size();
  for (size_t k = 0; k < crossingCount; ++k) {
    chainA.pool[static_cast<size_t>(baseA) + k].neighbour = baseB + static_cast<int>(k);
    chainB.pool[static_cast<size_t>(baseB) + k].neighbour = baseA + static_cast<int>(k);
  }
  // The records are in the rings now.
  std::vector<Crossing>().swap(crossings);

  const bool keepOutsideA = operation != kBooleanIntersect;
  const bool keepOutsideB = operation == kBooleanAdd;
  {
    InsideTest insideB(chainB, chainA.rings.size());
    InsideTest insideA(chainA, chainB.rings.size());
    MarkDirections(chainA, insideB, keepOutsideA);
    MarkDirections(chainB, insideA, keepOutsideB);
  }
  Chain* chains[2] = {&chainA, &chainB};
  std::vector<SplitCurve> splits;
  if (crossingCount > 0) SplitCurvesAtCrossings(curves, splits, chains);
  // The split working curve of a vertex.
  auto readerOf = [&](int curve) {
    static const SplitCurve kUncut;
    return SplitReader(*curves[static_cast<size_t>(curve)],
                       splits.empty() ? kUncut : splits[static_cast<size_t>(curve)]);
  };

  std::vector<ResultCurve> results;
  // Ring positions of the first operand without the nudge.
  auto planOf = [&](const Chain* chain, const ClipVertex& v) {
    const double dx = chain == &chainA ? nudgeX : 0.0;
    const double dy = chain == &chainA ? nudgeY : 0.0;
    return Point2(static_cast<float>(v.x - dx), static_cast<float>(v.y - dy));
  };

  // Traces every outline that starts at a crossing of the first operand,
  // in two passes. The walk along the rings gathers each outline's ring
  // and, for each crossing it leaves, the run of split curve points it
  // takes and where it turns onto the other curve; the points are made
  // once the rings are gone, so that the rings and the outlines' points do
  // not take room at the same time. An outline's ring is gathered in a
  // list that keeps its room from one outline to the next; its result
  // takes a copy of its size. The traced results come first, their curves
  // made in the second pass.
  struct Leg {
    int curve;       // the working curve the leg runs along
    int from;        // the split curve point it leaves (not taken)
    int count;       // the points it takes, a step of one each
    int arrival;     // the split curve point at the crossing it reaches
    int leaveCurve;  // the curve and point it turns onto there
    int leavePoint;
    bool forward;
    bool leaveForward;
  };
  std::vector<Leg> legs;
  legs.reserve(crossingCount);
  // The first leg of each traced outline, and the count of legs last.
  std::vector<size_t> firstLegs(1, 0);
  const size_t totalCrossings = crossingCount * 2;
  std::vector<Point2> tracedRing;
  // Room taken once rather than grown outline by outline: no more than
  // is kept, and no more than the rings' vertices.
  const size_t room = std::min(kKeptTraceRoom, chainA.pool.size() + chainB.pool.size());
  if (crossingCount > 0) tracedRing.reserve(room);
  for (const Ring& ring : chainA.rings) {
    int i = ring.head;
    do {
      const ClipVertex& candidate = chainA.pool[static_cast<size_t>(i)];
      if (candidate.crossing && !candidate.visited) {
        tracedRing.clear();
        Chain* chain = &chainA;
        int current = i;
        const int start = i;
        size_t steps = 0;
        while (true) {
          ClipVertex& v = chain->pool[static_cast<size_t>(current)];
          if (v.visited || ++steps > totalCrossings) return false;
          v.visited = true;
          const int n = readerOf(v.curve).Count();
          // The next and the previous point index around the curve.
          auto after = [n](int k) { return k + 1 == n ? 0 : k + 1; };
          auto before = [n](int k) { return k == 0 ? n - 1 : k - 1; };
          const bool forward = v.forward;
          int last = v.point;
          int taken = 0;
          int walk = current;
          while (true) {
            walk = forward ? chain->pool[static_cast<size_t>(walk)].next
                           : chain->pool[static_cast<size_t>(walk)].prev;
            const ClipVertex& w = chain->pool[static_cast<size_t>(walk)];
            tracedRing.push_back(planOf(chain, w));
            if (w.crossing) break;
            if (forward) {
              while (last != w.point) {
                last = after(last);
                ++taken;
              }
            } else {
              while (last != after(w.point)) {
                last = before(last);
                ++taken;
              }
            }
          }
          ClipVertex& arrived = chain->pool[static_cast<size_t>(walk)];
          const int b = arrived.point;
          if (forward) {
            while (last != b && after(last) != b) {
              last = after(last);
              ++taken;
            }
          } else {
            while (last != b && before(last) != b) {
              last = before(last);
              ++taken;
            }
          }
          arrived.visited = true;
          Chain* otherChain = chain == &chainA ? &chainB : &chainA;
          const ClipVertex& leave = otherChain->pool[static_cast<size_t>(arrived.neighbour)];
          legs.push_back({v.curve, v.point, taken, b, leave.curve, leave.point, forward,
                          leave.forward});
          const int next = arrived.neighbour;
          chain = otherChain;
          if (chain == &chainA && next == start) break;
          current = next;
        }
        ResultCurve result;
        result.ring.assign(tracedRing.begin(), tracedRing.end());
        results.push_back(std::move(result));
        firstLegs.push_back(legs.size());
        // A long outline's room goes with it rather than stay beside the
        // results while the rest are traced.
        if (tracedRing.capacity() > kKeptTraceRoom) std::vector<Point2>().swap(tracedRing);
      }
      i = chainA.pool[static_cast<size_t>(i)].next;
    } while (i != ring.head);
  }
  std::vector<Point2>().swap(tracedRing);

  // Rings without a crossing are kept whole where the operation keeps
  // them: the first operand's, then the second's.
  for (int c = 0; c < 2; ++c) {
    const Chain& chain = *chains[c];
    const bool keepOutside = c == 0 ? keepOutsideA : keepOutsideB;
    for (const Ring& ring : chain.rings) {
      if (ring.hasCrossings || ring.headInside == keepOutside) continue;
      ResultCurve result;
      result.curve = std::make_unique<Curve>();
      result.curve->points = curves[static_cast<size_t>(ring.curve)]->points;
      result.curve->closed = true;
      int k = ring.head;
      do {
        const ClipVertex& v = chain.pool[static_cast<size_t>(k)];
        result.ring.push_back(planOf(&chain, v));
        k = v.next;
      } while (k != ring.head);
      results.push_back(std::move(result));
    }
  }

  // The rings are done with.
  chainA = Chain();
  chainB = Chain();

  // The traced outlines' points, leg by leg: the run of points each takes,
  // then the junction where it arrives on its curve and leaves along the
  // other. The points are gathered in a list that keeps its room from one
  // outline to the next; each curve takes a copy of its size.
  std::vector<CurvePoint> tracedPoints;
  if (!legs.empty()) tracedPoints.reserve(room);
  for (size_t r = 0; r + 1 < firstLegs.size(); ++r) {
    tracedPoints.clear();
    for (size_t l = firstLegs[r]; l < firstLegs[r + 1]; ++l) {
      const Leg& leg = legs[l];
      SplitReader curve = readerOf(leg.curve);
      const int n = curve.Count();
      int last = leg.from;
      for (int k = 0; k < leg.count; ++k) {
        if (leg.forward) {
          last = last + 1 == n ? 0 : last + 1;
          tracedPoints.push_back(curve.At(last));
        } else {
          last = last == 0 ? n - 1 : last - 1;
          tracedPoints.push_back(Swapped(curve.At(last)));
        }
      }
      const CurvePoint in = curve.At(leg.arrival);
      const CurvePoint out = readerOf(leg.leaveCurve).At(leg.leavePoint);
      // The junction: where this curve arrives, leaving along the other.
      CurvePoint junction = in;
      junction.inHandle = leg.forward ? in.inHandle : in.outHandle;
      junction.outHandle = leg.leaveForward ? out.outHandle : out.inHandle;
      junction.id = 0;
      junction.kind = kPointBezierCorner;
      tracedPoints.push_back(junction);
    }
    auto traced = std::make_unique<Curve>();
    traced->points.assign(tracedPoints.begin(), tracedPoints.end());
    traced->closed = true;
    traced->ResetNextId();
    RemoveNearDuplicates(*traced, kResultMergeDistance);
    results[r].curve = std::move(traced);
    if (tracedPoints.capacity() > kKeptTraceRoom) std::vector<CurvePoint>().swap(tracedPoints);
  }

  // The legs and the split working curves are done with.
  std::vector<Leg>().swap(legs);
  curves.clear();
  curves.shrink_to_fit();
  std::vector<SplitCurve>().swap(splits);

  // Result ids start above every id of the operands, unless the operands'
  // ids leave no room for them (only a hand-made file does that).
  std::erase_if(results, [](const ResultCurve& r) { return r.curve->Count() < 2; });
  int64_t needed = 0;
  for (const ResultCurve& result : results) needed += result.curve->Count();
  int64_t firstId = std::max<int64_t>(int64_t(maxId) + 1, kLowestResultId);
  if (firstId + needed > std::numeric_limits<int32_t>::max()) firstId = kLowestResultId;
  int32_t nextId = static_cast<int32_t>(firstId);
  for (ResultCurve& result : results) {
    result.curve->RenumberFrom(nextId);
    nextId += result.curve->Count();
  }
  GroupOutlinesWithHoles(results, groups);
  return true;
}
