#include "geometry/straightskeleton.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr double kSkeletonEpsilon = 0.00005;
constexpr double kPiD = 3.141592653589793;
constexpr double kTwoPiD = 2.0 * kPiD;
// Stands for "no such point": large, but below the largest double so that
// a few sums of it stay finite.
const double kInfinity = std::bit_cast<double>(uint64_t{0x7FEFFFFFD7B9609Aull});
// The slope given to a gable edge (exactly pi/2 on input): steep enough that
// the gable's face is a sliver, finite so that the tangents stay usable.
constexpr double kGableSlope = kPiD / 2.0 - 1.0e-7;

bool Similar(double a, double b) { return a - b < kSkeletonEpsilon && b - a < kSkeletonEpsilon; }
bool Greater(double a, double b) { return a > b && !Similar(a, b); }
bool Less(double a, double b) { return a < b && !Similar(a, b); }
bool AtMost(double a, double b) { return a < b || Similar(a, b); }
bool AtLeast(double a, double b) { return a > b || Similar(a, b); }

bool SamePlan(const Point3d& a, const Point3d& b) { return Similar(a.x, b.x) && Similar(a.z, b.z); }
bool AtInfinity(const Point3d& p) { return Similar(p.x, kInfinity) && Similar(p.z, kInfinity); }
Point3d Infinite() { return {kInfinity, kInfinity, kInfinity}; }

double NormalizeAngle(double a) {
  if (!std::isfinite(a)) return a;
  if (a >= 8.0 * kPiD || a < -8.0 * kPiD) a = std::remainder(a, kTwoPiD);
  while (a >= kPiD) a -= kTwoPiD;
  while (a < -kPiD) a += kTwoPiD;
  return a;
}

// The last results of the library's functions of one angle, kept by the
// argument's bits: outlines whose corners repeat (the right angles of a
// building or a comb, the equal corners of a regular outline) ask for the
// same few values again and again. A kept result is the one the function
// gave, so the memo changes no value. One per thread, emptied at the start
// of each run, so that a run costs the same however often it is repeated.
struct AngleMemo {
  static constexpr int kShift = 59;  // 32 slots
  // The argument's bits plus one, so that an empty slot (0) matches no
  // argument but one NaN, which is never looked up.
  uint64_t keys[size_t{1} << (64 - kShift)];
  double first[size_t{1} << (64 - kShift)];
  double second[size_t{1} << (64 - kShift)];

  void Clear() { std::fill(std::begin(keys), std::end(keys), uint64_t{0}); }

  template <class Compute>
  void Get(double x, double& a, double& b, Compute&& compute) {
    uint64_t key = std::bit_cast<uint64_t>(x) + 1;
    if (key == 0) {
      compute(x, a, b);
      return;
    }
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> kShift);
    if (keys[slot] == key) {
      a = first[slot];
      b = second[slot];
      return;
    }
    compute(x, a, b);
    keys[slot] = key;
    first[slot] = a;
    second[slot] = b;
  }
};
thread_local AngleMemo gSinCosMemo;
thread_local AngleMemo gSinMemo;
thread_local AngleMemo gAtanMemo;

void SinCos(double x, double& s, double& c) {
  gSinCosMemo.Get(x, s, c, [](double v, double& sv, double& cv) { ::sincos(v, &sv, &cv); });
}

void ClearAngleMemos() {
  gSinCosMemo.Clear();
  gSinMemo.Clear();
  gAtanMemo.Clear();
}

double Sin(double x) {
  double s, unused;
  gSinMemo.Get(x, s, unused, [](double v, double& sv, double&) { sv = std::sin(v); });
  return s;
}

double Atan(double x) {
  double a, unused;
  gAtanMemo.Get(x, a, unused, [](double v, double& av, double&) { av = std::atan(v); });
  return a;
}

// The library's arc tangent of y / x, whose values along the axes the
// standard fixes (signed zeros included): outline edges mostly run along
// them.
double Atan2(double y, double x) {
  if (y == 0.0 && x > 0.0) return y;
  if (y == 0.0 && x < 0.0) return std::copysign(kPiD, y);
  if (x == 0.0 && (y > 0.0 || y < 0.0)) return std::copysign(kPiD / 2.0, y);
  return std::atan2(y, x);
}

// The library's hypot, whose value along the axes the standard fixes.
double Hypot(double x, double y) {
  if (y == 0.0) return std::fabs(x);
  if (x == 0.0) return std::fabs(y);
  return std::hypot(x, y);
}

double Direction(const Point3d& from, const Point3d& to) {
  return Atan2(to.z - from.z, to.x - from.x);
}

// The length of (dx, dz): a square root where the squares cannot overflow,
// which the skeleton's own coordinates never do.
double PlanLength(double dx, double dz) {
  double squared = dx * dx + dz * dz;
  return squared < 1.0e300 ? std::sqrt(squared) : std::hypot(dx, dz);
}

double PlanDistance(const Point3d& a, const Point3d& b) { return PlanLength(b.x - a.x, b.z - a.z); }

// Horizontal distance of `p` from the line of `line` (tiny negative values
// are kept, as the tolerant comparisons expect). Measured by angle, not by
// a cross product: the cross product gives symmetric events exactly equal
// heights, and the order of such ties settles degenerate outlines (equal
// teeth of whole sizes) into other, equally valid, splits of coplanar
// faces than they have always had. For the same reason the distance is the
// library's correctly rounded one.
double DistanceTo(const SkeletonRay& line, const Point3d& p) {
  double r = Hypot(p.x - line.origin.x, p.z - line.origin.z);
  double g = Sin(line.angle - Direction(line.origin, p)) * r;
  return (g < 0.0 && !Similar(g, 0.0)) ? -g : g;
}

double HeightOver(const SkeletonRay& line, const Point3d& p) {
  return DistanceTo(line, p) * line.tangent;
}

bool IsGable(const SkeletonRay& edge) { return !(edge.slope < kGableSlope); }

// The height of `p` over `preferred`, or over `other` when `preferred` is a
// gable: a gable's plane is vertical, so a height measured from it would
// multiply a rounding error by its huge tangent.
double EdgeHeight(const SkeletonRay& preferred, const SkeletonRay& other, const Point3d& p) {
  if (IsGable(preferred) && !IsGable(other)) return HeightOver(other, p);
  return HeightOver(preferred, p);
}

// Whether EdgeHeight(preferred, other, p) is similar to `height`. The
// distance from the line is first taken as a cross product: it differs
// from the angle form above by a few units in the last place of the
// distance, far less than `slack`, so only a height within the slack of
// the tolerance's edge (or of the sign rule's) needs the angle form, and
// the answer is always the one the angle form gives.
bool HeightSimilar(const SkeletonRay& preferred, const SkeletonRay& other, const Point3d& p,
                   double height) {
  const SkeletonRay& line = IsGable(preferred) && !IsGable(other) ? other : preferred;
  double dx = p.x - line.origin.x;
  double dz = p.z - line.origin.z;
  double g = line.dirZ * dx - line.dirX * dz;
  double slack = 1.0e-12 * (std::fabs(dx) + std::fabs(dz));
  double tangent = line.tangent;
  // DistanceTo keeps a tiny negative distance and turns a larger one.
  double distance;
  if (g >= slack) {
    distance = g;
  } else if (g <= -kSkeletonEpsilon - slack) {
    distance = -g;
  } else if (g >= -kSkeletonEpsilon + slack && g <= -slack) {
    distance = g;
  } else {
    return Similar(EdgeHeight(preferred, other, p), height);
  }
  double off = std::fabs(distance * tangent - height);
  double margin = slack * tangent + 1.0e-12 * std::fabs(height) + 1.0e-300;
  if (off < kSkeletonEpsilon - margin) return true;
  if (off > kSkeletonEpsilon + margin) return false;
  return Similar(EdgeHeight(preferred, other, p), height);
}

bool IsParallel(const SkeletonRay& a, const SkeletonRay& b) {
  return Similar(b.angle, a.angle) || Similar(b.angle, NormalizeAngle(a.angle + kPiD));
}

// Two rays on one line facing each other: where both, climbing at their
// own slopes from their own heights, reach the same height.
Point3d Facing(const SkeletonRay& a, const SkeletonRay& b) {
  const Point3d& ao = a.origin;
  const Point3d& bo = b.origin;
  if (!a.isRay || !b.isRay) return {(ao.x + bo.x) / 2.0, 0.0, (ao.z + bo.z) / 2.0};
  double ta = a.tangent;
  double tb = b.tangent;
  if (tb == 0.0) return Infinite();
  double k = ta / tb + 1.0;
  if (k == 0.0) return Infinite();
  double mx, mz;
  if (Similar(ao.y, bo.y)) {
    mx = ao.x + (bo.x - ao.x) / k;
    mz = ao.z + (bo.z - ao.z) / k;
  } else if (bo.y > ao.y) {
    double d = (bo.y - ao.y) / ta;
    double px = ao.x + d * a.dirX;
    double pz = ao.z + d * a.dirZ;
    mx = px + (bo.x - px) / k;
    mz = pz + (bo.z - pz) / k;
  } else {
    double d = (ao.y - bo.y) / tb;
    double px = bo.x + d * b.dirX;
    double pz = bo.z + d * b.dirZ;
    mx = ao.x + (px - ao.x) / k;
    mz = ao.z + (pz - ao.z) / k;
  }
  if (!std::isfinite(mx) || !std::isfinite(mz)) return Infinite();
  return {mx, 0.0, mz};
}

// Where the corners at the two ends of a gable meet: their bisectors lean
// into the outline by a hair, and that lean, not a tolerance, decides the
// crossing, so the apex stands a hair inside the gable's edge and the face
// walk can tell the gable's side from the roof's.
Point3d GableApex(const SkeletonRay& a, const SkeletonRay& b) {
  double det = a.dirX * b.dirZ - a.dirZ * b.dirX;
  double dx = a.origin.x - b.origin.x;
  double dz = a.origin.z - b.origin.z;
  if (det != 0.0) {
    double t = (dz * b.dirX - dx * b.dirZ) / det;
    double s = (-dx * a.dirZ + dz * a.dirX) / det;
    if (t > 0.0 && s > 0.0) {
      Point3d p{a.origin.x + t * a.dirX, 0.0, a.origin.z + t * a.dirZ};
      if (std::isfinite(p.x) && std::isfinite(p.z)) return p;
    }
  }
  return Facing(a, b);
}

bool Finite(const Point3d& p);

// Where two bisectors meet. Unlike Intersect, an origin that lies a hair
// off the other ray is not taken as lying on it: a weighted bisector may run
// within a small angle of an edge, and snapping its crossing to the far
// corner would close that edge at height 0.
Point3d CrossBisectors(const SkeletonRay& a, const SkeletonRay& b) {
  if (SamePlan(a.origin, b.origin)) return a.origin;
  double det = a.dirX * b.dirZ - a.dirZ * b.dirX;
  if (std::fabs(det) < 1.0e-9) return a.Intersect(b);
  double dx = a.origin.x - b.origin.x;
  double dz = a.origin.z - b.origin.z;
  double t = (dz * b.dirX - dx * b.dirZ) / det;
  double s = (-dx * a.dirZ + dz * a.dirX) / det;
  if (t < 0.0 || s < 0.0) return a.Intersect(b);
  Point3d p{a.origin.x + t * a.dirX, 0.0, a.origin.z + t * a.dirZ};
  return Finite(p) ? p : Infinite();
}

// The crossing of the two unbounded lines.
Point3d CrossLines(const SkeletonRay& a, const SkeletonRay& b) {
  double det = a.dirX * b.dirZ - a.dirZ * b.dirX;
  if (Similar(det, 0.0)) return Infinite();
  double t = ((a.origin.z - b.origin.z) * b.dirX - (a.origin.x - b.origin.x) * b.dirZ) / det;
  return {a.origin.x + t * a.dirX, 0.0, a.origin.z + t * a.dirZ};
}

// The slope-weighted bisector of an input corner: `toPrev` and `toNext`
// are the directions toward the neighbouring points, `slopeLeft` the slope
// of the edge arriving at the corner, `slopeRight` that of its own edge.
// A ray whose slope's tangent is known.
void SetRay(SkeletonRay& r, const Point3d& origin, double angle, double slope, double tangent,
            bool isRay) {
  r.origin = origin;
  r.angle = NormalizeAngle(angle);
  r.slope = slope;
  r.tangent = tangent;
  r.isRay = isRay;
  // One call for both (the same values as the two functions give).
  SinCos(r.angle, r.dirZ, r.dirX);
}

SkeletonRay MakeRay(const Point3d& origin, double angle, double slope, double tangent,
                    bool isRay) {
  SkeletonRay r;
  SetRay(r, origin, angle, slope, tangent, isRay);
  return r;
}

// Sets `out` to the bisector, in place.
void WeightedBisector(const Point3d& p, double toPrev, double toNext, double tanLeft,
                      double tanRight, SkeletonRay& out) {
  double d = toNext - toPrev;
  double sinD, cosD;
  SinCos(d, sinD, cosD);
  double a = Atan(sinD / (cosD + tanLeft / tanRight));
  double b = NormalizeAngle(toPrev + a);
  // The rise along the bisector: the left edge's slope times the sideways
  // distance per unit along the bisector. Taken by magnitude, because the
  // direction fix below may turn the bisector half round.
  double tangent = std::fabs(Sin(a)) * tanLeft;
  double slope = Atan(tangent);
  // The arc tangent leaves the bisector or its opposite: keep the one
  // inside the wedge from toPrev (turning toward increasing angles) to
  // toNext. Decided exactly: at a corner within a hair of straight, with
  // unequal slopes, the bisector runs within a hair of one of the edges,
  // and a tolerant test would send it out of the outline.
  auto turn = [](double from, double to) {
    // The remainder of a difference already below a full turn is the
    // difference itself (fmod is exact), so only larger ones need it.
    double t = to - from;
    if (!(std::fabs(t) < kTwoPiD)) t = std::fmod(t, kTwoPiD);
    return t < 0.0 ? t + kTwoPiD : t;
  };
  double wedge = turn(toPrev, toNext);
  if (wedge == 0.0) wedge = kTwoPiD;
  double inside = turn(toPrev, b);
  if (!(inside > 0.0 && inside < wedge)) b += kPiD;
  SetRay(out, p, NormalizeAngle(b), slope, tangent, true);
}

// A gable's slope (exactly pi/2 on input) is taken as kGableSlope.
double WorkingSlope(double slope) { return slope < kGableSlope ? slope : kGableSlope; }

// Fills the new vertex `v` in place; `tangents` holds the tangent of each
// point's working slope.
template <class Points>
void FromOutline(const Points& points, const std::pmr::vector<double>& tangents, size_t i,
                 SkeletonVertex& v) {
  size_t n = points.size();
  const SkeletonPoint& here = points[i];
  const SkeletonPoint& prev = points[(i + n - 1) % n];
  const SkeletonPoint& next = points[(i + 1) % n];
  const double prevSlope = WorkingSlope(prev.slope);
  const double hereSlope = WorkingSlope(here.slope);
  Point3d p{here.x, here.y, here.z};
  Point3d pp{prev.x, prev.y, prev.z};
  Point3d pn{next.x, next.y, next.z};
  v.position = p;
  double toPrev = Direction(p, pp);
  double toNext = Direction(p, pn);
  const double prevTangent = tangents[(i + n - 1) % n];
  const double hereTangent = tangents[i];
  WeightedBisector(p, toPrev, toNext, prevTangent, hereTangent, v.bisector);
  SetRay(v.leftEdge, p, toPrev, prevSlope, prevTangent, false);
  SetRay(v.rightEdge, p, toNext, hereSlope, hereTangent, false);
}

// The tangent of a created bisector's slope, rising `h` over `run`. Where
// the run is zero it stays the largest finite tangent, as the tangent of a
// right angle's double is.
double RiseOverRun(double h, double run) {
  double tangent = h / run;
  return std::isinf(tangent) ? std::tan(std::atan(tangent)) : tangent;
}

// Fills the new vertex `v` (none of a and b) in place.
void FromEvent(const Point3d& point, const SkeletonVertex& a, const SkeletonVertex& b,
               SkeletonVertex& v) {
  v.position = point;
  v.leftEdge = a.leftEdge;
  v.rightEdge = b.rightEdge;
  v.leftId = a.leftId;
  v.rightId = b.rightId;
  double h = EdgeHeight(v.leftEdge, v.rightEdge, point);
  Point3d x = v.leftEdge.Intersect(v.rightEdge);
  if (!Similar(x.x, kInfinity)) {
    double tangent = RiseOverRun(h, PlanDistance(point, x));
    SetRay(v.bisector, point, Direction(point, x), Atan(tangent), tangent, true);
    return;
  }
  Point3d t = v.leftEdge.IntersectLines(v.rightEdge);
  if (!Similar(t.x, kInfinity)) {
    double tangent = RiseOverRun(h, PlanDistance(point, t));
    SetRay(v.bisector, point, Direction(point, t) + kPiD, Atan(tangent), tangent, true);
    return;
  }
  if (v.leftEdge.PointsAt(v.rightEdge.origin) ||
      v.leftEdge.Reversed().PointsAt(v.rightEdge.origin)) {
    v.bisector = SkeletonRay::Make(point, v.leftEdge.angle + kPiD / 2.0, v.leftEdge.slope, true);
  } else {
    // A level ridge between two parallel eaves.
    v.bisector = SkeletonRay::Make(point, v.leftEdge.angle, 0.0, true);
  }
}

bool Finite(const Point3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
         std::fabs(p.x) < 1.0e300 && std::fabs(p.z) < 1.0e300;
}

// Plan grid cells for finding similar points: a cell is wider than the
// tolerance, so similar points lie in the same or a neighbouring cell.
constexpr double kCellSize = 0.001;
constexpr double kCellLimit = 1.0e15;

int64_t CellOf(double v) {
  double c = std::floor(v / kCellSize);
  if (!(c > -kCellLimit)) c = -kCellLimit;  // also catches NaN
  if (c > kCellLimit) c = kCellLimit;
  return static_cast<int64_t>(c);
}

double SignedArea(const std::vector<Point3d>& ring) {
  double area = 0.0;
  size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Point3d& a = ring[i];
    const Point3d& b = ring[i + 1 < n ? i + 1 : 0];
    area += a.x * b.z - b.x * a.z;
  }
  return area / 2.0;
}

}  // namespace

std::string_view SkeletonFailureText(SkeletonFailure failure) {
  switch (failure) {
    case SkeletonFailure::kNone: return "no failure";
    case SkeletonFailure::kTooFewPoints: return "the outline has fewer than three distinct points";
    case SkeletonFailure::kInvalidInput:
      return "the outline has a value that is not finite, a coordinate out of range or a slope "
             "outside (0, 90] degrees";
    case SkeletonFailure::kEventLimit: return "the skeleton did not settle within its event limit";
    case SkeletonFailure::kUnsolved: return "the wavefront of the outline did not close";
    case SkeletonFailure::kFacesNotLinked: return "the skeleton faces could not be linked";
    case SkeletonFailure::kFacesDoNotTile: return "the skeleton faces do not tile the outline";
  }
  return "unknown failure";
}

bool SkeletonEventAfter(const SkeletonEvent& a, const SkeletonEvent& b) {
  if (a.height != b.height) return a.height > b.height;
  return a.sequence > b.sequence;
}

bool SkeletonEventAfterSplitsFirst(const SkeletonEvent& a, const SkeletonEvent& b) {
  // Heights are ordered by a key of their own (the height in millionths,
  // rounded), never by a tolerant comparison: events that differ by
  // rounding only share a key, and the order stays a strict weak one.
  double keyA = std::round(a.height * 1.0e6);
  double keyB = std::round(b.height * 1.0e6);
  if (keyA != keyB) return keyA > keyB;
  if (a.kind != b.kind) return a.kind < b.kind;
  return SkeletonEventAfter(a, b);
}

// --- SkeletonRay -------------------------------------------------------------

SkeletonRay SkeletonRay::Make(const Point3d& origin, double angle, double slope, bool isRay) {
  return MakeRay(origin, angle, slope, std::tan(slope), isRay);
}

SkeletonRay SkeletonRay::Reversed() const {
  SkeletonRay r = *this;
  r.angle = NormalizeAngle(angle + kPiD);
  r.isRay = true;
  r.dirX = -dirX;
  r.dirZ = -dirZ;
  return r;
}

bool SkeletonRay::PointsAt(const Point3d& p) const {
  if (SamePlan(p, origin)) return true;
  // Directions more than the tolerance apart, told without an arc tangent:
  // the sideways offset of p from the ray is then at least
  // sin(tolerance) times its distance, or p lies behind the origin.
  double dx = p.x - origin.x;
  double dz = p.z - origin.z;
  double along = dx * dirX + dz * dirZ;
  double side = dx * dirZ - dz * dirX;
  constexpr double kSlack = kSkeletonEpsilon * 1.001;
  double squared = dx * dx + dz * dz;
  if (along <= 0.0 || side * side > kSlack * kSlack * squared) return false;
  // Directions plainly within the tolerance need no arc tangent either:
  // the angles then differ by less than 0.999 of it, far more than their
  // rounding. Near the half turn, where the arc tangent's result may wrap
  // to the other sign, the angles are compared as they are.
  constexpr double kClear = kSkeletonEpsilon * 0.999;
  if (side * side <= kClear * kClear * squared && std::fabs(angle) < kPiD - 1.0e-3) return true;
  return Similar(std::atan2(dz, dx), angle);
}

namespace {

// The cases both intersections share: shared origins, origins on each
// other's rays, parallel rays. False when none applies.
bool OriginCases(const SkeletonRay& a, const SkeletonRay& b, Point3d& out) {
  if (SamePlan(a.origin, b.origin)) {
    out = a.origin;
    return true;
  }
  bool aToB = a.PointsAt(b.origin);
  bool bToA = b.PointsAt(a.origin);
  if (aToB || bToA) {
    out = (aToB && bToA) ? Facing(a, b) : aToB ? b.origin : a.origin;
    return true;
  }
  if (IsParallel(a, b)) {
    out = Infinite();
    return true;
  }
  return false;
}

}  // namespace

Point3d SkeletonRay::Intersect(const SkeletonRay& b) const {
  const SkeletonRay& a = *this;
  Point3d shared;
  if (OriginCases(a, b, shared)) return shared;
  double det = a.dirX * b.dirZ - a.dirZ * b.dirX;
  if (Similar(det, 0.0)) return Infinite();
  double dx = a.origin.x - b.origin.x;
  double dz = a.origin.z - b.origin.z;
  double t = (dz * b.dirX - dx * b.dirZ) / det;
  double s = (-dx * a.dirZ + dz * a.dirX) / det;
  if (Less(t, 0.0) || s < 0.0) return Infinite();
  Point3d p{a.origin.x + t * a.dirX, 0.0, a.origin.z + t * a.dirZ};
  return Finite(p) ? p : Infinite();
}

Point3d SkeletonRay::IntersectLines(const SkeletonRay& b) const {
  const SkeletonRay& a = *this;
  Point3d shared;
  if (OriginCases(a, b, shared)) return shared;
  if (a.Reversed().PointsAt(b.origin) && b.Reversed().PointsAt(a.origin)) return Facing(a, b);
  Point3d p = CrossLines(a, b);
  return Finite(p) ? p : Infinite();
}

// --- CStraightSkeleton -------------------------------------------------------

void* CStraightSkeleton::InlineArena::do_allocate(size_t bytes, size_t alignment) {
  size_t start = (used_ + alignment - 1) & ~(alignment - 1);
  if (alignment <= alignof(std::max_align_t) && start <= kBytes && bytes <= kBytes - start) {
    used_ = start + bytes;
    return buffer_ + start;
  }
  return ::operator new(bytes, std::align_val_t(alignment));
}

void CStraightSkeleton::InlineArena::do_deallocate(void* p, size_t bytes, size_t alignment) {
  auto at = reinterpret_cast<uintptr_t>(p);
  auto begin = reinterpret_cast<uintptr_t>(buffer_);
  if (at >= begin && at < begin + kBytes) {
    if (at + bytes == begin + used_) used_ = at - begin;
    return;
  }
  ::operator delete(p, std::align_val_t(alignment));
}

CStraightSkeleton::CStraightSkeleton() = default;
CStraightSkeleton::~CStraightSkeleton() = default;

const std::pmr::vector<SkeletonArc>& CStraightSkeleton::Compute(
    const std::vector<SkeletonPoint>& outline) {
  // The one contour is kept for a second run as it is run the first time
  // (RunContours removes its consecutive duplicates in place).
  contours_.resize(1);
  contours_[0].assign(outline.begin(), outline.end());
  RunBothOrders(contours_);
  return arcs_;
}

int32_t CStraightSkeleton::Store(const SkeletonVertex& vertex) {
  vertices_.push_back(vertex);
  return Keep(static_cast<int32_t>(vertices_.size()) - 1);
}

void CStraightSkeleton::RoomForVertices(size_t count) {
  if (vertices_.capacity() - vertices_.size() < count) {
    vertices_.reserve(2 * vertices_.capacity() + count);
  }
}

SkeletonVertex& CStraightSkeleton::AppendVertex() { return vertices_.emplace_back(); }

SkeletonVertex* CStraightSkeleton::AppendFromEvent(const Point3d& point, int32_t left,
                                                   int32_t right) {
  RoomForVertices(1);
  SkeletonVertex& created = AppendVertex();
  FromEvent(point, vertices_[left], vertices_[right], created);
  if (!Finite(created.position) || !std::isfinite(created.bisector.angle)) {
    vertices_.pop_back();
    return nullptr;
  }
  return &created;
}

int32_t CStraightSkeleton::Keep(int32_t index) {
  SkeletonVertex& vertex = vertices_[index];
  ownerNext_.push_back(-1);
  if (vertex.rightId >= 0 && static_cast<size_t>(vertex.rightId) < ownerFirst_.size()) {
    AddOwner(vertex.rightId, index);
  }
  vertex.index = index;
  return index;
}

void CStraightSkeleton::AddOwner(int32_t edge, int32_t vertex) {
  if (ownerLast_[edge] < 0) {
    ownerFirst_[edge] = vertex;
  } else {
    ownerNext_[ownerLast_[edge]] = vertex;
  }
  ownerLast_[edge] = vertex;
}

void CStraightSkeleton::AppendArc(int32_t lower, int32_t higher) {
  SkeletonArc arc;
  arc.lower = lower;
  arc.higher = higher;
  arc.index = static_cast<int32_t>(arcs_.size());
  arcs_.push_back(arc);
}

namespace {

// A queue of at most this many events is kept unsorted and searched for
// its earliest event; a larger one becomes a heap until it runs empty.
// Both take the events in the same order: with the sequence numbers the
// queue's order is total, so the earliest event is always one event.
constexpr size_t kFewEvents = 16;

// Moves the earliest event of `queue` to its back.
template <class After>
void MoveEarliestToBack(std::pmr::vector<SkeletonEvent>& queue, bool heap, After after) {
  if (heap) {
    std::pop_heap(queue.begin(), queue.end(), after);
    return;
  }
  size_t best = 0;
  for (size_t k = 1; k < queue.size(); ++k) {
    if (after(queue[best], queue[k])) best = k;
  }
  if (best + 1 != queue.size()) std::swap(queue[best], queue.back());
}

}  // namespace

void CStraightSkeleton::Queue(const SkeletonEvent& event) {
  queue_.push_back(event);
  queue_.back().sequence = sequence_++;
  if (!queueHeap_ && queue_.size() <= kFewEvents) return;
  // The orders as objects, so that the heap's steps inline them.
  if (!queueHeap_) {
    queueHeap_ = true;
    if (splitsFirst_) {
      std::make_heap(queue_.begin(), queue_.end(), [](const SkeletonEvent& a, const SkeletonEvent& b) {
        return SkeletonEventAfterSplitsFirst(a, b);
      });
    } else {
      std::make_heap(queue_.begin(), queue_.end(), [](const SkeletonEvent& a, const SkeletonEvent& b) {
        return SkeletonEventAfter(a, b);
      });
    }
  } else if (splitsFirst_) {
    std::push_heap(queue_.begin(), queue_.end(), [](const SkeletonEvent& a, const SkeletonEvent& b) {
      return SkeletonEventAfterSplitsFirst(a, b);
    });
  } else {
    std::push_heap(queue_.begin(), queue_.end(), [](const SkeletonEvent& a, const SkeletonEvent& b) {
      return SkeletonEventAfter(a, b);
    });
  }
}

void CStraightSkeleton::ProcessEvents(std::vector<std::vector<SkeletonPoint>>& contours) {
  RunBothOrders(contours);
  contours_.resize(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    contours_[i].assign(contours[i].begin(), contours[i].end());
  }
}

template <class Contours>
void CStraightSkeleton::RunBothOrders(Contours& contours) {
  // Events at one height (up to rounding) are taken in the order they were
  // found; when that leaves the wavefront unsolved, the outline is run again
  // with splits first at each height, which settles outlines where reflex
  // corners reach an edge just as its neighbours close over it (combs,
  // rows of equal bays).
  splitsFirst_ = false;
  RunContours(contours);
  if (failure_ == SkeletonFailure::kUnsolved || failure_ == SkeletonFailure::kEventLimit) {
    splitsFirst_ = true;
    RunContours(contours);
  }
}

template <class Contours>
void CStraightSkeleton::RunContours(Contours& contours) {
  queue_.clear();
  queueHeap_ = false;
  vertices_.clear();
  arcs_.clear();
  contourArcs_.clear();
  endCells_.clear();
  faceStart_.clear();
  edges_.clear();
  ownerFirst_.clear();
  ownerLast_.clear();
  ownerNext_.clear();
  reaches_.clear();
  sequence_ = 0;
  failure_ = SkeletonFailure::kNone;
  contourVertexCount_ = 0;
  ClearAngleMemos();
  size_t corners = 0;
  for (const auto& contour : contours) corners += contour.size();
  // A settled skeleton has a few vertices, arcs and events per corner.
  vertices_.reserve(3 * corners + 8);
  reaches_.reserve(3 * corners + 8);
  ownerNext_.reserve(3 * corners + 8);
  arcs_.reserve(4 * corners + 8);
  queue_.reserve(4 * corners + 8);
  contourArcs_.reserve(corners);

  bool valid = true;
  for (auto& contour : contours) {
    // Consecutive duplicates go, in place: each point is compared with the
    // last one kept.
    size_t kept = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
      const SkeletonPoint p = contour[i];
      if (kept > 0 && Similar(p.x, contour[kept - 1].x) && Similar(p.z, contour[kept - 1].z)) {
        continue;
      }
      contour[kept++] = p;
    }
    contour.resize(kept);
    for (SkeletonPoint& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
          std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate ||
          std::fabs(p.z) > kMaxCoordinate || !(p.slope > 0.0) || !(p.slope <= kPiD / 2.0)) {
        valid = false;
      }
    }
  }
  for (const auto& contour : contours) {
    size_t n = contour.size();
    size_t first = vertices_.size();
    std::pmr::vector<double>& tangents = slopeTangents_;
    tangents.clear();
    if (valid) {
      // Outlines mostly share one slope: its tangent is taken once.
      double lastSlope = 0.0;
      double lastTangent = 0.0;
      for (const SkeletonPoint& p : contour) {
        double slope = WorkingSlope(p.slope);
        if (tangents.empty() || slope != lastSlope) {
          lastSlope = slope;
          lastTangent = std::tan(slope);
        }
        tangents.push_back(lastTangent);
      }
    }
    for (size_t i = 0; i < n; ++i) {
      SkeletonVertex& v = AppendVertex();
      if (valid) FromOutline(contour, tangents, i, v);
      Keep(static_cast<int32_t>(vertices_.size()) - 1);
      if (!valid) vertices_.back().position = {contour[i].x, contour[i].y, contour[i].z};
      if (i >= 1) {
        SkeletonArc arc;
        arc.lower = static_cast<int32_t>(first + i - 1);
        arc.higher = static_cast<int32_t>(first + i);
        contourArcs_.push_back(arc);
      }
    }
    if (n > 0) {
      SkeletonArc arc;
      arc.lower = static_cast<int32_t>(first + n - 1);
      arc.higher = static_cast<int32_t>(first);
      contourArcs_.push_back(arc);
    }
  }
  contourVertexCount_ = static_cast<int32_t>(vertices_.size());
  boxMin_ = {kInfinity, 0.0, kInfinity};
  boxMax_ = {-kInfinity, 0.0, -kInfinity};
  for (const SkeletonVertex& v : vertices_) {
    boxMin_.x = std::min(boxMin_.x, v.position.x);
    boxMin_.z = std::min(boxMin_.z, v.position.z);
    boxMax_.x = std::max(boxMax_.x, v.position.x);
    boxMax_.z = std::max(boxMax_.z, v.position.z);
  }
  if (!valid) {
    failure_ = SkeletonFailure::kInvalidInput;
    return;
  }
  for (const auto& contour : contours) {
    if (contour.size() < 3) {
      failure_ = SkeletonFailure::kTooFewPoints;
      return;
    }
  }

  size_t first = 0;
  ownerFirst_.assign(vertices_.size(), -1);
  ownerLast_.assign(vertices_.size(), -1);
  edges_.reserve(vertices_.size());
  for (const auto& contour : contours) {
    size_t n = contour.size();
    for (size_t i = 0; i < n; ++i) {
      SkeletonVertex& v = vertices_[first + i];
      v.prev = static_cast<int32_t>(first + (i + n - 1) % n);
      v.next = static_cast<int32_t>(first + (i + 1) % n);
      // Outline edge k runs from input corner k to the next one.
      v.leftId = v.prev;
      v.rightId = v.index;
      AddOwner(v.index, v.index);
      const SkeletonRay& line = v.rightEdge;
      edges_.push_back({line.origin.x, line.origin.z, line.dirX, line.dirZ, line.dirZ, -line.dirX,
                        1.0 / line.tangent});
    }
    first += n;
  }
  for (int32_t v = 0; v < contourVertexCount_; ++v) QueueEvents(v, true, true);
  if (!RunEvents()) return;
  for (const SkeletonVertex& v : vertices_) {
    if (!v.processed) {
      failure_ = SkeletonFailure::kUnsolved;
      return;
    }
  }
}

bool CStraightSkeleton::RunEvents() {
  // Each event creates at most two vertices and a settled skeleton has a
  // few vertices per input corner; the limits stop an outline that would
  // keep the loop going instead of settling.
  const size_t maxPops = 64 * static_cast<size_t>(contourVertexCount_) + 1024;
  const size_t maxVertices = 16 * static_cast<size_t>(contourVertexCount_) + 64;
  size_t pops = 0;
  while (!queue_.empty()) {
    if (++pops > maxPops || vertices_.size() > maxVertices) {
      failure_ = SkeletonFailure::kEventLimit;
      queue_.clear();
      return false;
    }
    if (splitsFirst_) {
      MoveEarliestToBack(queue_, queueHeap_, [](const SkeletonEvent& a, const SkeletonEvent& b) {
        return SkeletonEventAfterSplitsFirst(a, b);
      });
    } else {
      MoveEarliestToBack(queue_, queueHeap_, [](const SkeletonEvent& a, const SkeletonEvent& b) {
        return SkeletonEventAfter(a, b);
      });
    }
    SkeletonEvent e = queue_.back();
    queue_.pop_back();
    if (queue_.empty()) queueHeap_ = false;
    int32_t a = e.leftVertex;
    int32_t b = e.rightVertex;
    if (a < 0 || b < 0) continue;
    bool aDone = vertices_[a].processed;
    bool bDone = vertices_[b].processed;
    if (aDone && bDone) continue;
    if (aDone || bDone) {
      QueueEvents(aDone ? b : a, true, false);
      continue;
    }
    // Both vertices still active but no event left for them: the
    // wavefront cannot close here. The check after the loop reports it.
    if (Similar(e.height, kInfinity) || AtInfinity(e.point) || !Finite(e.point)) continue;
    // The skeleton of an outline lies inside it; an event outside its box
    // means the outline is not one the skeleton can solve (it crosses
    // itself or runs the wrong way round).
    double margin = 1.0e-6 * std::max(boxMax_.x - boxMin_.x, boxMax_.z - boxMin_.z) + kSkeletonEpsilon;
    if (e.point.x < boxMin_.x - margin || e.point.x > boxMax_.x + margin ||
        e.point.z < boxMin_.z - margin || e.point.z > boxMax_.z + margin) {
      failure_ = SkeletonFailure::kUnsolved;
      queue_.clear();
      return false;
    }
    bool ok = true;
    if (e.kind == 0 && vertices_[a].next != b) {
      // A split has come between the two since the event was found: each
      // looks again at its present neighbours.
      QueueEvents(a, true, false);
      QueueEvents(b, true, false);
      continue;
    }
    if (e.kind == 0) {
      const SkeletonVertex& va = vertices_[a];
      const SkeletonVertex& vb = vertices_[b];
      if ((va.prev >= 0 && vertices_[va.prev].prev == b) ||
          (vb.next >= 0 && vertices_[vb.next].next == a)) {
        HandlePeakEvent(e);
      } else {
        ok = HandleGroupEvent(e);
      }
    } else if (RingClosesAt(a, e.point, e.height)) {
      ClosePeak(a, e.point);
    } else {
      ok = HandleSplitEvent(e);
    }
    if (!ok) {
      failure_ = SkeletonFailure::kUnsolved;
      queue_.clear();
      return false;
    }
  }
  return true;
}

void CStraightSkeleton::QueueEvents(int32_t vi, bool edges, bool splits,
                                    const SkeletonEvent* after) {
  const SkeletonVertex& v = vertices_[vi];
  if (v.prev < 0 || v.next < 0 || v.processed) return;
  const SkeletonVertex& p = vertices_[v.prev];
  const SkeletonVertex& n = vertices_[v.next];

  // The nearer of the crossings with the neighbours' bisectors (ties go to
  // the left neighbour).
  if (edges) {
    auto candidate = [&](const SkeletonVertex& other, const SkeletonRay& edge,
                         const SkeletonRay& otherEdge, double& distance) {
      Point3d c;
      if (v.bisector.PointsAt(other.bisector.origin) &&
          other.bisector.PointsAt(v.bisector.origin) &&
          !SamePlan(v.bisector.origin, other.bisector.origin)) {
        // Two corners running toward each other along the edge between them
        // meet only when that edge is a gable: they close it at its apex.
        c = IsGable(edge) ? GableApex(v.bisector, other.bisector) : Infinite();
      } else {
        c = CrossBisectors(v.bisector, other.bisector);
      }
      if (AtInfinity(c)) {
        distance = kInfinity;
        return c;
      }
      distance = PlanDistance(v.position, c);
      if (!std::isfinite(distance)) {
        distance = kInfinity;
        return Infinite();
      }
      return c;
    };
    // The height of a crossing; one whose height is not finite counts as
    // none.
    auto raise = [&](Point3d& c, const SkeletonRay& edge, const SkeletonRay& otherEdge,
                     double& distance) {
      if (AtInfinity(c)) return;
      c.y = EdgeHeight(edge, otherEdge, c);
      if (!std::isfinite(c.y)) {
        distance = kInfinity;
        c = Infinite();
      }
    };
    double dL, dR;
    Point3d left = candidate(p, v.leftEdge, v.rightEdge, dL);
    Point3d right = candidate(n, v.rightEdge, v.leftEdge, dR);
    // Only the nearer crossing needs its height: should that height not be
    // finite, the other one's is taken and the two compared again (a
    // farther crossing whose height is not finite stays the farther).
    bool leftFirst = AtLeast(dR, dL);
    if (leftFirst) {
      raise(left, v.leftEdge, v.rightEdge, dL);
    } else {
      raise(right, v.rightEdge, v.leftEdge, dR);
    }
    if ((leftFirst ? dL : dR) == kInfinity) {
      if (leftFirst) {
        raise(right, v.rightEdge, v.leftEdge, dR);
      } else {
        raise(left, v.leftEdge, v.rightEdge, dL);
      }
      leftFirst = AtLeast(dR, dL);
    }
    SkeletonEvent event;
    event.kind = 0;
    if (leftFirst) {
      event.point = left;
      event.leftVertex = v.prev;
      event.rightVertex = vi;
    } else {
      event.point = right;
      event.leftVertex = vi;
      event.rightVertex = v.next;
    }
    event.height = AtInfinity(event.point) ? kInfinity : event.point.y;
    if (!Similar(event.height, kInfinity)) Queue(event);
  }

  // A reflex (or straight) corner also runs toward the edges opposite.
  // Its split is queued beside its edge event rather than instead of it:
  // a split candidate may prove void when its height comes (the edge's
  // wavefront does not reach that far), and the edge event must still be
  // there then.
  if (splits) {
    double delta = NormalizeAngle(v.leftEdge.angle - v.rightEdge.angle);
    if (!(delta > 0.0 || Similar(delta, 0.0) || Similar(delta, -kPiD))) return;
    Point3d x = v.leftEdge.Intersect(v.rightEdge);
    if (!SamePlan(x, v.position) && !AtInfinity(x)) return;
    SplitHit hit;
    if (!NextSplit(vi, after, hit)) return;
    SkeletonEvent event;
    event.point = hit.point;
    event.leftVertex = vi;
    event.rightVertex = vi;
    event.kind = 1;
    event.edge = hit.edge;
    event.height = hit.point.y;
    if (IsSplitBlocked(vi, event)) return;
    Queue(event);
  }
}

namespace {

// The height of a vertex's own position: input corners stand at 0, created
// vertices at the height of the event that made them.
double OwnHeight(const SkeletonVertex& v, int32_t contourVertexCount) {
  return v.index < contourVertexCount ? 0.0 : v.position.y;
}

// How far a vertex moves in plan per unit of height, along its bisector;
// infinite for a level ridge.
double RunPerHeight(const SkeletonVertex& v) {
  double t = v.bisector.tangent;
  return t > 0.0 ? 1.0 / t : kInfinity;
}

// Tolerance for a split point against the ends of an edge's segment.
constexpr double kSegmentSlack = kSkeletonEpsilon;

}  // namespace

Point3d CStraightSkeleton::PositionAt(int32_t ui, double height) const {
  const SkeletonVertex& u = vertices_[ui];
  double rise = height - OwnHeight(u, contourVertexCount_);
  if (!(rise > 0.0)) return u.position;
  double run = RunPerHeight(u);
  if (!(run < kInfinity)) return u.position;
  return {u.position.x + rise * run * u.bisector.dirX, height,
          u.position.z + rise * run * u.bisector.dirZ};
}

// The height at which a vertex at (px, pz) and height h0, moving (ux, uz)
// in plan per unit of height, meets the wavefront of edge line `e`, or the
// infinity value when it never does. NextSplit and HitEdgeLine both use it,
// so the order of candidates is exactly the same in both.
double CStraightSkeleton::MeetHeight(double px, double pz, double h0, double ux, double uz,
                                     const EdgeLine& e) {
  // How far the vertex stands ahead of the wavefront, and how fast the two
  // close in per unit of height.
  double ahead = (px - e.ox) * e.nx + (pz - e.oz) * e.nz - h0 * e.run;
  double closing = e.run - (ux * e.nx + uz * e.nz);
  if (!(closing > 1.0e-12) || ahead < -kSkeletonEpsilon) return kInfinity;
  return h0 + std::max(ahead, 0.0) / closing;
}

bool CStraightSkeleton::HitEdgeLine(int32_t vi, int32_t edge, SplitHit& hit) const {
  const SkeletonVertex& v = vertices_[vi];
  const EdgeLine& e = edges_[edge];
  double run = RunPerHeight(v);
  if (!(run < kInfinity)) return false;
  double h0 = OwnHeight(v, contourVertexCount_);
  double ux = run * v.bisector.dirX;
  double uz = run * v.bisector.dirZ;
  double height = MeetHeight(v.position.x, v.position.z, h0, ux, uz, e);
  if (!(height < kInfinity)) return false;
  double rise = height - h0;
  Point3d p{v.position.x + rise * ux, height, v.position.z + rise * uz};
  if (!Finite(p) || !std::isfinite(height)) return false;
  hit.point = p;
  hit.edge = edge;
  return true;
}

bool CStraightSkeleton::EdgeAlive(int32_t edge) const {
  for (int32_t u = ownerFirst_[edge]; u >= 0; u = ownerNext_[u]) {
    const SkeletonVertex& w = vertices_[u];
    if (!w.processed && w.next >= 0 && w.prev >= 0) return true;
  }
  return false;
}

bool CStraightSkeleton::NextSplit(int32_t vi, const SkeletonEvent* after, SplitHit& best) const {
  const SkeletonVertex& v = vertices_[vi];
  double run = RunPerHeight(v);
  if (!(run < kInfinity)) return false;
  double h0 = OwnHeight(v, contourVertexCount_);
  double px = v.position.x;
  double pz = v.position.z;
  double ux = run * v.bisector.dirX;
  double uz = run * v.bisector.dirZ;
  // The height at which the vertex meets each edge line's wavefront (see
  // HitEdgeLine, which recomputes the winner's point): the least one in
  // the order (height, edge), after `after`, of an edge still in the
  // wavefront.
  double bestHeight = kInfinity;
  int32_t bestEdge = -1;
  int32_t count = static_cast<int32_t>(edges_.size());
  for (int32_t edge = 0; edge < count; ++edge) {
    double height = MeetHeight(px, pz, h0, ux, uz, edges_[edge]);
    if (height > bestHeight || (height == bestHeight && edge > bestEdge)) continue;
    if (edge == v.leftId || edge == v.rightId) continue;
    if (after && (height < after->height || (height == after->height && edge <= after->edge))) {
      continue;
    }
    if (!EdgeAlive(edge)) continue;
    bestHeight = height;
    bestEdge = edge;
  }
  return bestEdge >= 0 && HitEdgeLine(vi, bestEdge, best);
}

int32_t CStraightSkeleton::SplitSegment(const SkeletonEvent& event) const {
  if (event.edge < 0 || static_cast<size_t>(event.edge) >= edges_.size()) return -1;
  const EdgeLine& e = edges_[event.edge];
  const Point3d& p = event.point;
  int32_t v = event.leftVertex;
  double along = (p.x - e.ox) * e.dx + (p.z - e.oz) * e.dz;
  // How fast a vertex moves along the edge per unit of height.
  auto rate = [&](int32_t ui) {
    const SkeletonVertex& u = vertices_[ui];
    double run = RunPerHeight(u);
    return run < kInfinity ? run * (u.bisector.dirX * e.dx + u.bisector.dirZ * e.dz) : 0.0;
  };
  double rateV = rate(v);
  for (int32_t wi = ownerFirst_[event.edge]; wi >= 0; wi = ownerNext_[wi]) {
    const SkeletonVertex& w = vertices_[wi];
    if (w.processed || w.next < 0 || w.prev < 0 || wi == v || w.next == v) continue;
    Point3d a = PositionAt(wi, event.height);
    Point3d b = PositionAt(w.next, event.height);
    double ta = (a.x - e.ox) * e.dx + (a.z - e.oz) * e.dz;
    double tb = (b.x - e.ox) * e.dx + (b.z - e.oz) * e.dz;
    int32_t lowEnd = wi;
    int32_t highEnd = w.next;
    if (tb < ta) {
      std::swap(ta, tb);
      std::swap(lowEnd, highEnd);
    }
    if (along < ta - kSegmentSlack || along > tb + kSegmentSlack) continue;
    // At an end of the segment the vertex meets the end's vertex: it runs
    // into the edge only when it keeps inside the segment as both move on
    // (two vertices that touch and part again do not split anything).
    constexpr double kRateSlack = 1.0e-9;
    if (along < ta + kSegmentSlack && rateV < rate(lowEnd) - kRateSlack) continue;
    if (along > tb - kSegmentSlack && rateV > rate(highEnd) + kRateSlack) continue;
    return wi;
  }
  return -1;
}

namespace {

// The line EdgeHeight measures a vertex's heights from.
const SkeletonRay& MeasuringLine(const SkeletonVertex& v) {
  return IsGable(v.leftEdge) && !IsGable(v.rightEdge) ? v.rightEdge : v.leftEdge;
}

}  // namespace

double CStraightSkeleton::BlockingReach(const SkeletonVertex& v) {
  // A split of v is blocked by u only at a point x on (or, within the
  // angle tolerance of PointsAt, beside) both bisectors where the height
  // over v's line is below the tolerance and the height over u's line below
  // three times it. Along a bisector the plan distance g from the measuring
  // line changes by sigma per unit, give or take the angle tolerance, so
  // such points lie within this distance of the bisector's origin.
  const SkeletonRay& line = MeasuringLine(v);
  const SkeletonRay& ray = v.bisector;
  double tangent = line.tangent;
  double low = 1.5 * std::max(kSkeletonEpsilon, 3.0 * kSkeletonEpsilon / tangent) + 1.0e-9;
  double g = line.dirZ * (ray.origin.x - line.origin.x) - line.dirX * (ray.origin.z - line.origin.z);
  double sigma = line.dirZ * ray.dirX - line.dirX * ray.dirZ;
  constexpr double kAngleSlack = 1.0e-4;  // above the tolerance of PointsAt
  double rate = std::fabs(sigma) - kAngleSlack;
  if (!(rate > kAngleSlack) || !std::isfinite(g) || !(low < kInfinity)) return kInfinity;
  double ahead = sigma > 0.0 ? g : -g;  // g as it grows along the ray
  return std::max(0.0, (low - ahead) / rate) + 2.0 * kSkeletonEpsilon;
}

bool CStraightSkeleton::IsSplitBlocked(int32_t vi, const SkeletonEvent& event) const {
  const SkeletonVertex& v = vertices_[vi];
  const SkeletonRay& ray = v.bisector;
  // A quick bound first: a crossing whose plan distance from the measuring
  // line is clearly not similar to 0, and whose height over it is clearly
  // above the tolerance, cannot block. Only the crossings left are measured
  // exactly.
  const SkeletonRay& line = MeasuringLine(v);
  double tangent = line.tangent;
  auto clearlyAbove = [&](double x, double z) {
    double side = std::fabs(line.dirZ * (x - line.origin.x) - line.dirX * (z - line.origin.z));
    return side > 2.0 * kSkeletonEpsilon && side * tangent > 4.0 * kSkeletonEpsilon;
  };
  auto blocks = [&](const SkeletonVertex& u) {
    if (u.processed || u.next < 0 || u.prev < 0) return false;
    if (u.index == event.leftVertex || u.index == event.rightVertex) return false;
    bool uToV = u.bisector.PointsAt(ray.origin);
    bool vToU = ray.PointsAt(u.bisector.origin);
    if (uToV && vToU) return false;
    if (!uToV && !vToU && !SamePlan(ray.origin, u.bisector.origin)) {
      // Intersect then gives the crossing of the two rays (as below) or
      // none: skip the pairs whose crossing is missing or clearly high.
      const SkeletonRay& o = u.bisector;
      double det = ray.dirX * o.dirZ - ray.dirZ * o.dirX;
      if (Similar(det, 0.0)) return false;
      double dx = ray.origin.x - o.origin.x;
      double dz = ray.origin.z - o.origin.z;
      double t = (dz * o.dirX - dx * o.dirZ) / det;
      double s = (-dx * ray.dirZ + dz * ray.dirX) / det;
      if (Less(t, 0.0) || s < 0.0) return false;
      if (clearlyAbove(ray.origin.x + t * ray.dirX, ray.origin.z + t * ray.dirZ)) return false;
    }
    Point3d x = ray.Intersect(u.bisector);
    if (AtInfinity(x)) return false;
    double hv = EdgeHeight(v.leftEdge, v.rightEdge, x);
    return AtMost(hv, 0.0) && AtMost(EdgeHeight(u.leftEdge, u.rightEdge, x), hv + kSkeletonEpsilon);
  };
  // The reaches are noted on first use, for the vertices stored since.
  for (size_t i = reaches_.size(); i < vertices_.size(); ++i) {
    const SkeletonVertex& u = vertices_[i];
    reaches_.push_back(
        {u.position.x, u.position.z, BlockingReach(u), static_cast<int32_t>(i)});
  }
  // The point x lies within both vertices' reaches of their origins.
  double reach = reaches_[vi].reach;
  for (const Reach& r : reaches_) {
    double limit = reach + r.reach;
    if (std::fabs(r.x - ray.origin.x) > limit || std::fabs(r.z - ray.origin.z) > limit) continue;
    if (blocks(vertices_[r.vertex])) return true;
  }
  return false;
}

bool CStraightSkeleton::ReachesAt(int32_t ui, const Point3d& p, double height) const {
  const SkeletonVertex& u = vertices_[ui];
  if (u.processed || u.prev < 0 || u.next < 0) return false;
  if (!SamePlan(u.position, p) && !u.bisector.PointsAt(p)) return false;
  return HeightSimilar(u.leftEdge, u.rightEdge, p, height);
}

bool CStraightSkeleton::RingClosesAt(int32_t first, const Point3d& p, double height) const {
  if (!ReachesAt(first, p, height)) return false;
  size_t steps = 0;
  for (int32_t u = vertices_[first].next; u != first; u = vertices_[u].next) {
    if (++steps > vertices_.size() || !ReachesAt(u, p, height)) return false;
  }
  return true;
}

void CStraightSkeleton::ClosePeak(int32_t first, const Point3d& p) {
  SkeletonVertex peak;
  peak.position = p;
  peak.leftEdge = vertices_[first].leftEdge;
  peak.rightEdge = vertices_[vertices_[first].prev].rightEdge;
  peak.processed = true;
  int32_t top = Store(peak);
  // Stops at a vertex already closed, should the ring's links be broken.
  for (int32_t u = first; u >= 0 && !vertices_[u].processed; u = vertices_[u].next) {
    vertices_[u].processed = true;
    vertices_[u].successor = top;
    AppendArc(u, top);
  }
}

bool CStraightSkeleton::HandleGroupEvent(const SkeletonEvent& e) {
  // Where many corners reach one point at one height (regular outlines,
  // symmetric stars), taking their events one by one leaves every step
  // to rounding; the run of neighbours that meet there is closed at once.
  int32_t a = e.leftVertex;
  int32_t b = e.rightVertex;
  int32_t first = a;
  int32_t last = b;
  // Counted against the list size, so that rings with broken links (from
  // outlines that cross themselves) end the walk.
  size_t count = 2;
  size_t limit = vertices_.size();
  while (vertices_[first].prev != last && ReachesAt(vertices_[first].prev, e.point, e.height)) {
    first = vertices_[first].prev;
    if (++count > limit) return HandleEdgeEvent(e);
  }
  while (vertices_[last].next != first && ReachesAt(vertices_[last].next, e.point, e.height)) {
    last = vertices_[last].next;
    if (++count > limit) return HandleEdgeEvent(e);
  }
  if (vertices_[first].prev == last) {
    // The whole ring closes here: the event's own pair first, then the
    // rest as one peak (the cleanup merges the two vertices).
    if (!HandleEdgeEvent(e)) return false;
    ClosePeak(vertices_[a].successor, e.point);
    return true;
  }
  if (count < 3) return HandleEdgeEvent(e);
  SkeletonVertex* created = AppendFromEvent(e.point, first, last);
  if (!created) return false;
  int32_t before = vertices_[first].prev;
  int32_t after = vertices_[last].next;
  created->prev = before;
  created->next = after;
  int32_t c = Keep(static_cast<int32_t>(vertices_.size()) - 1);
  vertices_[before].next = c;
  vertices_[after].prev = c;
  for (int32_t u = first;; u = vertices_[u].next) {
    if (vertices_[u].processed) return false;
    vertices_[u].successor = c;
    vertices_[u].processed = true;
    AppendArc(u, c);
    if (u == last) break;
  }
  // With one corner left beside the new vertex the ring has no area.
  CloseOrQueue(c, before, before == after);
  return true;
}

void CStraightSkeleton::CloseOrQueue(int32_t created, int32_t other, bool closes) {
  if (closes) {
    vertices_[created].processed = true;
    vertices_[other].processed = true;
    AppendArc(created, other);
  } else {
    QueueEvents(created, true, true);
  }
}

bool CStraightSkeleton::HandleEdgeEvent(const SkeletonEvent& e) {
  int32_t a = e.leftVertex;
  int32_t b = e.rightVertex;
  SkeletonVertex* created = AppendFromEvent(e.point, a, b);
  if (!created) return false;
  created->prev = vertices_[a].prev;
  created->next = vertices_[b].next;
  int32_t c = Keep(static_cast<int32_t>(vertices_.size()) - 1);
  vertices_[vertices_[a].prev].next = c;
  vertices_[vertices_[b].next].prev = c;
  vertices_[a].successor = c;
  vertices_[b].successor = c;
  vertices_[a].processed = true;
  vertices_[b].processed = true;
  QueueEvents(c, true, true);
  AppendArc(a, c);
  AppendArc(b, c);
  return true;
}

void CStraightSkeleton::HandlePeakEvent(const SkeletonEvent& e) {
  int32_t a = e.leftVertex;
  int32_t b = e.rightVertex;
  int32_t c = vertices_[a].prev;
  vertices_[a].processed = true;
  vertices_[b].processed = true;
  vertices_[c].processed = true;
  SkeletonVertex peak;
  peak.position = e.point;
  peak.leftEdge = vertices_[a].leftEdge;
  peak.rightEdge = vertices_[b].rightEdge;
  peak.processed = true;
  int32_t p = Store(peak);
  AppendArc(a, p);
  AppendArc(b, p);
  AppendArc(c, p);
}

bool CStraightSkeleton::HandleSplitEvent(const SkeletonEvent& e) {
  int32_t v = e.leftVertex;
  int32_t w = SplitSegment(e);
  if (w < 0) {
    // The edge's wavefront does not reach the split point at this height:
    // go on with the vertex's next candidate.
    QueueEvents(v, false, true, &e);
    return true;
  }
  int32_t wn = vertices_[w].next;
  // Both made in place, with room for both first (so that the first stays
  // where it is while the second is made).
  RoomForVertices(2);
  SkeletonVertex& va = AppendVertex();
  FromEvent(e.point, vertices_[wn], vertices_[v], va);
  SkeletonVertex& vb = AppendVertex();
  FromEvent(e.point, vertices_[v], vertices_[w], vb);
  if (!Finite(va.position) || !std::isfinite(va.bisector.angle) ||
      !std::isfinite(vb.bisector.angle)) {
    vertices_.pop_back();
    vertices_.pop_back();
    return false;
  }
  int32_t oldNext = vertices_[v].next;
  int32_t oldPrev = vertices_[v].prev;
  vertices_[v].processed = true;

  int32_t x = w;
  va.prev = x;
  va.next = oldNext;
  int32_t ia = Keep(static_cast<int32_t>(vertices_.size()) - 2);
  vertices_[x].next = ia;
  vertices_[oldNext].prev = ia;
  vertices_[v].successor = ia;

  int32_t y = wn;
  vb.next = y;
  vb.prev = oldPrev;
  int32_t ib = Keep(static_cast<int32_t>(vertices_.size()) - 1);
  vertices_[oldPrev].next = ib;
  vertices_[y].prev = ib;
  vertices_[v].successor = ib;

  AppendArc(v, ia);
  CloseOrQueue(ia, x, oldNext == x);
  CloseOrQueue(ib, y, y == oldPrev);
  return true;
}

// --- Faces -------------------------------------------------------------------

namespace {

// Grid cells sorted by cell, then by the item they hold (an object, so
// that the sorts and searches inline it).
struct CellOrder {
  template <class Cell>
  bool operator()(const Cell& a, const Cell& b) const {
    if (a.cx != b.cx) return a.cx < b.cx;
    if (a.cz != b.cz) return a.cz < b.cz;
    return a.arc < b.arc;
  }
};

// Calls visit(item) for the items of the sorted cells in the three by three
// cells around (x, z): every item whose point is similar to (x, z) is among
// them.
template <class Cells, class Visit>
void ForNearCells(const Cells& cells, double x, double z, Visit&& visit) {
  using Cell = typename Cells::value_type;
  int64_t cx = CellOf(x);
  int64_t cz = CellOf(z);
  for (int64_t dx = -1; dx <= 1; ++dx) {
    Cell lo{cx + dx, cz - 1, std::numeric_limits<int32_t>::min()};
    Cell hi{cx + dx, cz + 1, std::numeric_limits<int32_t>::max()};
    auto begin = std::lower_bound(cells.begin(), cells.end(), lo, CellOrder{});
    auto end = std::upper_bound(begin, cells.end(), hi, CellOrder{});
    for (auto it = begin; it != end; ++it) visit(it->arc);
  }
}

// Up to this many created vertices, or arcs, similar points are found by
// looking at every one, not through grid cells: the cells' sort costs more
// than the look. Both ways find the same points, in the same order.
constexpr int32_t kFewVertices = 32;
constexpr size_t kFewArcs = 512;

}  // namespace

template <class Visit>
void CStraightSkeleton::ForArcsNear(double x, double z, Visit&& visit) const {
  if (scanArcs_) {
    for (size_t a = 0; a < arcs_.size(); ++a) visit(static_cast<int32_t>(a));
  } else {
    ForNearCells(endCells_, x, z, visit);
  }
}

void CStraightSkeleton::MergeCreatedVertices() {
  int32_t count = static_cast<int32_t>(vertices_.size());
  int32_t first = contourVertexCount_;
  if (count - first < 2) return;
  std::pmr::vector<int32_t>& keptAs = keptAs_;
  keptAs.resize(count);
  for (int32_t i = 0; i < count; ++i) keptAs[i] = i;
  if (count - first <= kFewVertices) {
    for (int32_t i = first; i < count; ++i) {
      if (keptAs[i] != i) continue;
      const Point3d& p = vertices_[i].position;
      for (int32_t j = i + 1; j < count; ++j) {
        if (keptAs[j] == j && SamePlan(vertices_[j].position, p)) keptAs[j] = i;
      }
    }
  } else {
    std::vector<EndCell> cells;
    cells.reserve(count - first);
    for (int32_t i = first; i < count; ++i) {
      cells.push_back({CellOf(vertices_[i].position.x), CellOf(vertices_[i].position.z), i});
    }
    std::sort(cells.begin(), cells.end(), CellOrder{});
    std::vector<int32_t> near;
    for (int32_t i = first; i < count; ++i) {
      if (keptAs[i] != i) continue;
      const Point3d& p = vertices_[i].position;
      near.clear();
      ForNearCells(cells, p.x, p.z, [&](int32_t j) {
        if (j > i && keptAs[j] == j && SamePlan(vertices_[j].position, p)) near.push_back(j);
      });
      for (int32_t j : near) keptAs[j] = i;
    }
  }
  for (SkeletonArc& arc : arcs_) {
    if (arc.lower >= 0) arc.lower = keptAs[arc.lower];
    if (arc.higher >= 0) arc.higher = keptAs[arc.higher];
  }
}

std::vector<SkeletonArc> CStraightSkeleton::BuildFaces(const std::vector<SkeletonPoint>& outline) {
  if (Failed()) return {};
  if (LinkOnce(outline)) return {arcs_.begin(), arcs_.end()};
  // Where several events share one height (a comb whose back closes just
  // as the corners of its teeth reach it), the order in which they were
  // found can leave faces that do not link: the wavefront is run again
  // with splits first at each height.
  if (!splitsFirst_ && !contours_.empty()) {
    SkeletonFailure failure = failure_;
    splitsFirst_ = true;
    RunContours(contours_);
    if (!Failed() && LinkOnce(outline)) return {arcs_.begin(), arcs_.end()};
    if (!Failed()) failure_ = failure;
  }
  return {};
}

bool CStraightSkeleton::LinkOnce(const std::vector<SkeletonPoint>& outline) {
  if (!contourArcs_.empty()) {
    arcs_.insert(arcs_.begin(), contourArcs_.begin(), contourArcs_.end());
    contourArcs_.clear();
  }
  MergeCreatedVertices();
  // Zero-length arcs go; the rest are renumbered and unlinked, in place.
  size_t kept = 0;
  for (size_t i = 0; i < arcs_.size(); ++i) {
    const SkeletonArc arc = arcs_[i];
    if (arc.lower == arc.higher) continue;
    SkeletonArc clean;
    clean.lower = arc.lower;
    clean.higher = arc.higher;
    clean.index = static_cast<int32_t>(kept);
    arcs_[kept++] = clean;
  }
  arcs_.resize(kept);
  if (!LinkFaces(outline)) {
    failure_ = SkeletonFailure::kFacesNotLinked;
    return false;
  }
  if (!FacesTile(outline)) {
    failure_ = SkeletonFailure::kFacesDoNotTile;
    return false;
  }
  return true;
}

bool CStraightSkeleton::LinkFaces(const std::vector<SkeletonPoint>& outline) {
  size_t n = outline.size();
  faceStart_.assign(n, -1);
  if (n == 0) return true;
  for (const SkeletonArc& arc : arcs_) {
    if (arc.lower < 0 || arc.higher < 0) return false;
  }
  endCells_.clear();
  scanArcs_ = arcs_.size() <= kFewArcs;
  arcEnds_.clear();
  fanArcs_.reserve(2 * arcs_.size() + 8);
  fanFar_.reserve(2 * arcs_.size() + 8);
  if (scanArcs_) {
    arcEnds_.reserve(arcs_.size());
    for (const SkeletonArc& arc : arcs_) {
      const Point3d& lower = vertices_[arc.lower].position;
      const Point3d& higher = vertices_[arc.higher].position;
      arcEnds_.push_back({lower.x, lower.z, higher.x, higher.z});
    }
  } else {
    endCells_.reserve(arcs_.size() * 2);
    for (const SkeletonArc& arc : arcs_) {
      for (int32_t end : {arc.lower, arc.higher}) {
        const Point3d& p = vertices_[end].position;
        endCells_.push_back({CellOf(p.x), CellOf(p.z), arc.index});
      }
    }
    std::sort(endCells_.begin(), endCells_.end(), CellOrder{});
  }
  fans_.assign(vertices_.size(), Fan{});
  fanArcs_.clear();
  fanFar_.clear();
  fanAngles_.clear();
  if (scanArcs_) BuildLoneFans();

  for (size_t i = 0; i < n; ++i) {
    Point3d from{outline[i].x, 0.0, outline[i].z};
    Point3d target{outline[(i + 1) % n].x, 0.0, outline[(i + 1) % n].z};
    // The first arc in list order from this point to the next.
    int32_t start = -1;
    if (scanArcs_) {
      for (size_t a = 0; a < arcEnds_.size(); ++a) {
        const ArcEnds& e = arcEnds_[a];
        if (Similar(e.lowerX, from.x) && Similar(e.lowerZ, from.z) &&
            Similar(e.higherX, target.x) && Similar(e.higherZ, target.z)) {
          start = static_cast<int32_t>(a);
          break;
        }
      }
    } else {
      ForArcsNear(from.x, from.z, [&](int32_t a) {
        const SkeletonArc& arc = arcs_[a];
        if ((start < 0 || a < start) && SamePlan(vertices_[arc.lower].position, from) &&
            SamePlan(vertices_[arc.higher].position, target)) {
          start = a;
        }
      });
    }
    if (start < 0) return false;
    faceStart_[i] = start;

    int32_t r = start;
    bool atHigher = true;
    size_t steps = 0;
    for (;;) {
      if (++steps > 2 * arcs_.size() + 2) return false;
      const SkeletonArc& current = arcs_[r];
      int32_t endVertex = atHigher ? current.higher : current.lower;
      const Point3d& end = vertices_[endVertex].position;
      const Point3d& other = vertices_[atHigher ? current.lower : current.higher].position;
      int32_t s = NextArcAround(r, endVertex, other);
      if (s < 0) return false;
      int32_t& leave = atHigher ? arcs_[r].nextAtHigher : arcs_[r].nextAtLower;
      if (leave >= 0) return false;
      leave = s;
      SkeletonArc& nextArc = arcs_[s];
      bool enteredAtLower = SamePlan(vertices_[nextArc.lower].position, end);
      int32_t& enter = enteredAtLower ? nextArc.prevAtLower : nextArc.prevAtHigher;
      if (enter >= 0) return false;
      enter = r;
      r = s;
      atHigher = enteredAtLower;
      const Point3d& far = vertices_[atHigher ? nextArc.higher : nextArc.lower].position;
      if (SamePlan(far, target)) break;
    }
  }
  return true;
}

// A candidate arc must turn at least this far from a full reversal to the
// left, and beat the best so far by more than the tolerance; arcs within
// kTurnTie of each other leave in the same plan direction.
constexpr double kMinTurnScore = 0.00005;
constexpr double kTurnTolerance = 1.0e-12;
constexpr double kTurnTie = 1.0e-6;
// Fans of more arcs than this are searched by direction.
constexpr size_t kSmallFan = 32;
// The direction search looks at arcs within this turn of each other, and
// leaves turns below kFanFloor (arcs nearly reversing) to the full search.
constexpr double kFanGap = 1.0e-4;
constexpr double kFanFloor = 1.0e-3;

CStraightSkeleton::Fan CStraightSkeleton::FanAt(int32_t endVertex) const {
  Fan& fan = fans_[endVertex];
  if (fan.begin >= 0) return fan;
  fan.begin = static_cast<int32_t>(fanArcs_.size());
  const Point3d& end = vertices_[endVertex].position;
  // The arcs with an end similar to this point, in list order, each with
  // its far end; an arc with both ends in the cells is seen twice.
  auto consider = [&](int32_t c, bool lowerHere, bool higherHere) {
    const SkeletonArc& arc = arcs_[c];
    int32_t far;
    if (lowerHere) {
      far = arc.higher;
    } else if (higherHere) {
      far = arc.lower;
    } else {
      return;
    }
    const Point3d& f = vertices_[far].position;
    if (f.x - end.x == 0.0 && f.z - end.z == 0.0) return;
    fanArcs_.push_back(c);
    fanFar_.push_back(far);
  };
  if (scanArcs_) {
    // Every arc, from the plan ends kept beside the list.
    for (size_t c = 0; c < arcEnds_.size(); ++c) {
      const ArcEnds& e = arcEnds_[c];
      bool lowerHere = Similar(e.lowerX, end.x) && Similar(e.lowerZ, end.z);
      bool higherHere = !lowerHere && Similar(e.higherX, end.x) && Similar(e.higherZ, end.z);
      if (lowerHere || higherHere) consider(static_cast<int32_t>(c), lowerHere, higherHere);
    }
  } else {
    std::pmr::vector<int32_t>& candidates = candidates_;
    candidates.clear();
    ForArcsNear(end.x, end.z, [&](int32_t a) { candidates.push_back(a); });
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int32_t c : candidates) {
      const SkeletonArc& arc = arcs_[c];
      bool lowerHere = SamePlan(vertices_[arc.lower].position, end);
      consider(c, lowerHere, !lowerHere && SamePlan(vertices_[arc.higher].position, end));
    }
  }
  fan.count = static_cast<int32_t>(fanArcs_.size()) - fan.begin;
  SortLargeFan(fan, end);
  return fan;
}

void CStraightSkeleton::SortLargeFan(Fan& fan, const Point3d& end) const {
  if (static_cast<size_t>(fan.count) <= kSmallFan) return;
  // Where many arcs meet (the centre of a regular outline), the arcs are
  // also kept sorted by their plan direction, so that a walk through the
  // point looks only at the arcs next to the way it came in.
  fan.angleBegin = static_cast<int32_t>(fanAngles_.size());
  fan.angleCount = fan.count;
  for (int32_t k = 0; k < fan.count; ++k) {
    const Point3d& f = vertices_[fanFar_[fan.begin + k]].position;
    fanAngles_.push_back({std::atan2(f.z - end.z, f.x - end.x), k});
  }
  std::sort(fanAngles_.begin() + fan.angleBegin, fanAngles_.end());
}

void CStraightSkeleton::BuildLoneFans() {
  // The arc ends, and which of them stand apart: no other end's point is
  // similar to theirs. Found by x order: similar points lie within the
  // tolerance of each other in x.
  std::pmr::vector<int32_t>& ends = candidates_;
  ends.clear();
  std::pmr::vector<int32_t>& slot = keptAs_;  // the end's fan size, then its fill place
  slot.assign(vertices_.size(), 0);
  for (const SkeletonArc& arc : arcs_) {
    for (int32_t u : {arc.lower, arc.higher}) {
      if (slot[u]++ == 0) ends.push_back(u);
    }
  }
  std::sort(ends.begin(), ends.end(), [this](int32_t a, int32_t b) {
    return vertices_[a].position.x < vertices_[b].position.x;
  });
  std::pmr::vector<uint8_t>& crowded = crowdedScratch_;
  crowded.assign(vertices_.size(), 0);
  for (size_t i = 0; i < ends.size(); ++i) {
    const Point3d& p = vertices_[ends[i]].position;
    for (size_t j = i + 1; j < ends.size(); ++j) {
      const Point3d& q = vertices_[ends[j]].position;
      if (!(q.x - p.x < kSkeletonEpsilon)) break;
      if (Similar(p.x, q.x) && Similar(p.z, q.z)) crowded[ends[i]] = crowded[ends[j]] = 1;
    }
  }
  // A lone end's fan is the arcs that end at its own vertex, in list order
  // (the far end of each is the other one), less those whose far end lies
  // on it exactly: what FanAt finds for it. Crowded ends are left to FanAt.
  int32_t total = 0;
  for (int32_t u : ends) {
    if (crowded[u]) continue;
    Fan& fan = fans_[u];
    fan.begin = total;
    fan.count = 0;
    total += slot[u];
  }
  fanArcs_.resize(static_cast<size_t>(total));
  fanFar_.resize(static_cast<size_t>(total));
  for (const SkeletonArc& arc : arcs_) {
    for (int side = 0; side < 2; ++side) {
      int32_t u = side == 0 ? arc.lower : arc.higher;
      int32_t far = side == 0 ? arc.higher : arc.lower;
      if (crowded[u]) continue;
      const Point3d& end = vertices_[u].position;
      const Point3d& f = vertices_[far].position;
      if (f.x - end.x == 0.0 && f.z - end.z == 0.0) continue;
      Fan& fan = fans_[u];
      fanArcs_[fan.begin + fan.count] = arc.index;
      fanFar_[fan.begin + fan.count] = far;
      ++fan.count;
    }
  }
  for (int32_t u : ends) {
    if (!crowded[u]) SortLargeFan(fans_[u], vertices_[u].position);
  }
}

int32_t CStraightSkeleton::NextArcAround(int32_t r, int32_t endVertex, const Point3d& other) const {
  const Point3d& end = vertices_[endVertex].position;
  double vx = end.x - other.x;
  double vz = end.z - other.z;
  const Fan fan = FanAt(endVertex);
  const int32_t* fanArcs = fanArcs_.data() + fan.begin;
  const int32_t* fanFar = fanFar_.data() + fan.begin;
  const size_t fanCount = static_cast<size_t>(fan.count);
  // The turn from the incoming direction, from the sharpest turn to the
  // left (score 0) through straight on (pi) to the sharpest turn to the
  // right (2 pi). An angle, not a cosine, so that arcs a hair apart near a
  // reversal still rank apart.
  auto scoreOf = [&](size_t k) {
    const Point3d& f = vertices_[fanFar[k]].position;
    double wx = f.x - end.x;
    double wz = f.z - end.z;
    return kPiD - std::atan2(wz * vx - vz * wx, vx * wx + vz * wz);
  };
  // Picks among the fan entries `order` (in list order) as the walk does.
  auto pick = [&](auto&& forEach) {
    double bestScore = 0.0;
    double bestHeight = 0.0;
    int32_t best = -1;
    forEach([&](size_t k) {
      int32_t c = fanArcs[k];
      if (c == r) return;
      double score = scoreOf(k);
      double farHeight = vertices_[fanFar[k]].position.y;
      if (score >= kMinTurnScore && score > bestScore + kTurnTolerance) {
        bestScore = score;
        best = c;
        bestHeight = farHeight;
      } else if (best >= 0 && score > bestScore - kTurnTie && Greater(farHeight, bestHeight)) {
        // Two arcs leave in the same plan direction: the one that climbs
        // bounds the sloped face, the lower one runs under it along a gable.
        best = c;
        bestHeight = farHeight;
      }
    });
    return best;
  };
  auto all = [&](auto&& visit) {
    for (size_t k = 0; k < fanCount; ++k) visit(k);
  };
  if (fan.angleCount == 0) {
    // The same pick on a pseudo-angle that rises with the score, where that
    // decides it: every arc away from the reversal to the left (so that its
    // score is plainly above kMinTurnScore), and every comparison made
    // plainly apart. The pseudo-angle steps are at most the angle steps, so
    // arcs kFastGap apart in it are more than kTurnTie apart in score.
    constexpr double kFastGap = 1.0e-5;
    int32_t best = -1;
    double bestTurn = 0.0;
    bool decided = true;
    for (size_t k = 0; k < fanCount && decided; ++k) {
      int32_t c = fanArcs[k];
      if (c == r) continue;
      const Point3d& f = vertices_[fanFar[k]].position;
      double wx = f.x - end.x;
      double wz = f.z - end.z;
      double y = wz * vx - vz * wx;
      double x = vx * wx + vz * wz;
      double ax = std::fabs(x);
      double ay = std::fabs(y);
      // score = pi - atan2(y, x); near x < 0, y = 0 it is near 0 or 2 pi.
      if (!(ax + ay > 0.0) || (x < 0.0 && ay <= 1.0e-3 * ax)) {
        decided = false;
        break;
      }
      // The diamond angle of (x, y) in (-2, 2], rising with atan2(y, x).
      double diamond = x >= 0.0 ? ay / (ax + ay) : 1.0 + ax / (ax + ay);
      double turn = y >= 0.0 ? -diamond : diamond;
      if (best < 0) {
        best = c;
        bestTurn = turn;
      } else if (std::fabs(turn - bestTurn) <= kFastGap) {
        decided = false;
      } else if (turn > bestTurn) {
        best = c;
        bestTurn = turn;
      }
    }
    if (decided) return best;
    return pick(all);
  }
  const auto* byAngle = fanAngles_.data() + fan.angleBegin;

  // The winner turns furthest right, so it lies just past the reversed
  // incoming direction. The arcs from there on, while each is within
  // kFanGap of the one before, are the only ones that can win or take a
  // tie (every other arc scores at least kFanGap lower); they are picked
  // from in list order, as above.
  double back = std::atan2(-vz, -vx);
  size_t count = static_cast<size_t>(fan.angleCount);
  size_t start = static_cast<size_t>(
      std::lower_bound(byAngle, byAngle + count, std::make_pair(back, INT32_MIN)) - byAngle);
  // An arc that reverses the incoming one to within rounding may sort
  // just before it and still score as the sharpest right turn: leave such
  // a point to the full search.
  for (size_t step = 1; step <= count; ++step) {
    const auto& entry = byAngle[(start + count - step) % count];
    double offset = back - entry.first;
    if (offset < 0.0) offset += kTwoPiD;
    if (offset > 1.0e-9) break;
    size_t k = static_cast<size_t>(entry.second);
    if (fanArcs[k] != r && scoreOf(k) >= kFanFloor) return pick(all);
  }
  std::pmr::vector<size_t>& window = windowScratch_;
  window.clear();
  double lastOffset = 0.0;
  double lowest = kInfinity;
  for (size_t step = 0; step < count; ++step) {
    const auto& entry = byAngle[(start + step) % count];
    size_t k = static_cast<size_t>(entry.second);
    if (fanArcs[k] == r) continue;
    double offset = entry.first - back;
    if (offset < 0.0) offset += kTwoPiD;
    double score = scoreOf(k);
    if (window.empty()) {
      // Arcs that turn right back count only as ties of a near reversal.
      if (score < kFanFloor) continue;
    } else if (offset > lastOffset + kFanGap) {
      break;
    }
    window.push_back(k);
    lastOffset = offset;
    lowest = std::min(lowest, score);
  }
  if (window.empty() || lowest < kFanFloor + kFanGap) return pick(all);
  std::sort(window.begin(), window.end());
  return pick([&](auto&& visit) {
    for (size_t k : window) visit(k);
  });
}

bool CStraightSkeleton::ReadFace(const std::vector<SkeletonArc>& arcs,
                                 const std::vector<SkeletonPoint>& outline, int edge,
                                 std::vector<Point3d>& corners) const {
  return ReadFaceIn(arcs, outline, edge, corners);
}

template <class Arcs>
bool CStraightSkeleton::ReadFaceIn(const Arcs& arcs, const std::vector<SkeletonPoint>& outline,
                                   int edge, std::vector<Point3d>& corners) const {
  corners.clear();
  size_t n = outline.size();
  if (edge < 0 || static_cast<size_t>(edge) >= n || arcs.empty()) return false;
  Point3d from{outline[edge].x, 0.0, outline[edge].z};
  Point3d to{outline[(edge + 1) % n].x, 0.0, outline[(edge + 1) % n].z};
  auto valid = [&](int32_t a) {
    return a >= 0 && static_cast<size_t>(a) < arcs.size() && arcs[a].lower >= 0 &&
           arcs[a].higher >= 0 && static_cast<size_t>(arcs[a].lower) < vertices_.size() &&
           static_cast<size_t>(arcs[a].higher) < vertices_.size();
  };
  auto isEdge = [&](int32_t a) {
    return valid(a) && SamePlan(vertices_[arcs[a].lower].position, from) &&
           SamePlan(vertices_[arcs[a].higher].position, to);
  };
  int32_t start = -1;
  if (faceStart_.size() == n && isEdge(faceStart_[edge])) start = faceStart_[edge];
  for (int32_t a = 0; start < 0 && static_cast<size_t>(a) < arcs.size(); ++a) {
    if (isEdge(a)) start = a;
  }
  if (start < 0) return false;
  corners.push_back(vertices_[arcs[start].lower].position);
  int32_t a = arcs[start].prevAtLower;
  for (size_t steps = 0;; ++steps) {
    if (!valid(a) || steps > arcs.size()) {
      corners.clear();
      return false;
    }
    if (arcs[a].index == arcs[start].index) break;
    const SkeletonArc& arc = arcs[a];
    if (SamePlan(vertices_[arc.higher].position, corners.back())) {
      corners.push_back(vertices_[arc.lower].position);
      a = arc.prevAtLower;
    } else {
      corners.push_back(vertices_[arc.higher].position);
      a = arc.prevAtHigher;
    }
  }
  std::reverse(corners.begin(), corners.end());
  return true;
}

bool CStraightSkeleton::FacesTile(const std::vector<SkeletonPoint>& outline) const {
  size_t n = outline.size();
  if (n == 0) return true;
  std::vector<Point3d>& ring = ringScratch_;
  ring.clear();
  // Room for the outline and for most faces at once.
  ring.reserve(2 * n + 8);
  for (const SkeletonPoint& p : outline) ring.push_back({p.x, 0.0, p.z});
  double outlineArea = SignedArea(ring);
  if (!(std::fabs(outlineArea) > 0.0)) return false;
  double sum = 0.0;
  double sumAbs = 0.0;
  std::vector<Point3d>& corners = ring;
  for (size_t i = 0; i < n; ++i) {
    if (!ReadFaceIn(arcs_, outline, static_cast<int>(i), corners)) return false;
    double area = SignedArea(corners);
    sum += area;
    sumAbs += std::fabs(area);
  }
  // Faces that overlap or fold over count twice in the sum of magnitudes.
  double tolerance = 1.0e-6 * std::fabs(outlineArea) + 1.0e-6;
  return std::fabs(sum - outlineArea) <= tolerance &&
         std::fabs(sumAbs - std::fabs(outlineArea)) <= tolerance;
}
