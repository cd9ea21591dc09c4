/*
 * Cuts triangles, segments, point chains and polygons against frustum planes, free planes or axis
 * lines, and finds where rays, lines and polylines meet. The chain and triangle clippers measure
 * each point against one plane, keep what is not negative, interpolate a crossing where the sign
 * changes and pass the result on to the next plane. The axis clippers sort points into two sides
 * and a thin band on the line, then walk the ring from a point off the line. The triangle clipper
 * keeps new vertices in per-thread scratch, so its result must be used before the next call on
 * that thread.
 */
#include "geometry/clip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "geometry/box.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"

namespace {

constexpr float kSideTolerance = 0.00001f;
constexpr double kSmallDouble = 0.00001;
// Two segments closer than this meet (the polyline algorithms' equal-point
// distance).
constexpr float kMeetingDistance = 0.1f;

// The clip codes of a homogeneous point, unmasked.
int ClipCodesOf(float x, float y, float z, float w) {
  // A point is inside while -w <= x <= w, -w <= y <= w and 0 <= z <= w. Several bits can be set:
  // (2, 0, -1, 1) gives 2 + 16 = 18. With a negative w even both x bits can be set at once.
  int codes = 0;
  if (x < -w) codes |= 1;
  if (x > w) codes |= 2;
  if (y > w) codes |= 4;
  if (y < -w) codes |= 8;
  if (z < 0.0f) codes |= 16;
  if (z > w) codes |= 32;
  return codes;
}

// A crossing parameter into [0, 1]. In exact arithmetic it lies there; the
// clamp keeps rounding (or a 0/0 of two ends lying on the same plane) from
// moving a point off the segment.
float ClampParameter(float t) {
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  return t > 1.0f ? 1.0f : t;
}

// --- Triangle clipper scratch -------------------------------------------
// Fixed in size, one set per thread: the vertices created while one
// triangle is clipped (reset at the start of each triangle) and the pointer
// array used alternately with the caller's.
thread_local ClipSpaceVertex gClipPool[kClipVertexCapacity];
thread_local int gClipPoolUsed = 0;
thread_local ClipSpaceVertex* gClipPointers[kClipVertexCapacity];

// One pass of the triangle clipper: keeps measure(v) >= 0. Returns the
// number of vertices written, or -1 when the output or the pool would
// overflow (only possible for degenerate input whose measures alternate in
// sign through rounding).
template <typename Measure>
int ClipPass(ClipSpaceVertex* const* in, int n, ClipSpaceVertex** out, Measure measure) {
  // Each step writes cur when it is inside, then the crossing if the edge to next changes sides,
  // so the output keeps the order of the input. in[0] is read before the loop, so n must be at
  // least 1.
  int count = 0;
  auto put = [&](ClipSpaceVertex* v) {
    if (count >= kClipVertexCapacity) return false;
    out[count++] = v;
    return true;
  };
  auto crossing = [&](const ClipSpaceVertex& inside, const ClipSpaceVertex& outside, float t) {
    if (gClipPoolUsed >= kClipVertexCapacity) return static_cast<ClipSpaceVertex*>(nullptr);
    ClipSpaceVertex* v = &gClipPool[gClipPoolUsed++];
    *v = inside.Add(outside.Subtract(inside).Scaled(t));
    return v;
  };
  float dCur = measure(*in[0]);
  for (int i = 0; i < n; ++i) {
    ClipSpaceVertex* cur = in[i];
    ClipSpaceVertex* next = in[i + 1 < n ? i + 1 : 0];
    float dNext = measure(*next);
    if (dCur >= 0.0f) {
      if (!put(cur)) return -1;
      // A vertex exactly on the plane is its own crossing: nothing to add.
      if (dCur > 0.0f && dNext < 0.0f) {
        // Both branches compute the crossing from the inside end towards the outside one, so an
        // edge gives the same point whichever way it is walked. Measures 3 and -1 give t = 3 / 4
        // from the inside vertex.
        ClipSpaceVertex* v = crossing(*cur, *next, dCur / (dCur - dNext));
        if (!v || !put(v)) return -1;
      }
    } else if (dNext > 0.0f) {
      ClipSpaceVertex* v = crossing(*next, *cur, dNext / (dNext - dCur));
      if (!v || !put(v)) return -1;
    }
    dCur = dNext;
  }
  return count;
}

// --- Chain clipper --------------------------------------------------------

// Sutherland-Hodgman on a chain against one plane; a closed chain also
// clips the segment from its last point back to the first. put(point)
// returns false to stop (no room), and then so does this.
template <typename Put>
bool ClipChainByPlane(const Point3* in, int n, const Plane& plane, bool closed, Put&& put) {
  if (n <= 0) return true;
  // The loop writes the start of each segment. An open chain therefore needs its last point tested
  // and written after the loop, while a closed one reaches it as the start of the closing segment.
  const int segments = closed ? n : n - 1;
  float d = plane.SignedDistance(in[0]);
  for (int i = 0; i < segments; ++i) {
    const Point3& p = in[i];
    const Point3& q = in[i + 1 < n ? i + 1 : 0];
    float dNext = plane.SignedDistance(q);
    if (d >= 0.0f) {
      if (!put(p)) return false;
      // A point exactly on the plane is its own crossing.
      if (d > 0.0f && dNext < 0.0f && !put(p + (q - p) * (d / (d - dNext)))) return false;
    } else if (dNext > 0.0f) {
      if (!put(q + (p - q) * (dNext / (dNext - d)))) return false;
    }
    d = dNext;
  }
  if (!closed && d >= 0.0f && !put(in[n - 1])) return false;
  return true;
}

// Clips the points in place by each plane in turn; false, with the list
// emptied, when fewer than minimumCount points remain (or were given).
bool ClipPointsByPlanes(std::vector<Point3>& points, const Plane* planes, int planeCount,
                        bool closed, size_t minimumCount) {
  if (planes && planeCount > 0 && points.size() >= minimumCount) {
    std::vector<Point3> out;
    out.reserve(points.size() + points.size() / 2 + 2);
    for (int k = 0; k < planeCount; ++k) {
      out.clear();
      ClipChainByPlane(points.data(), static_cast<int>(points.size()), planes[k], closed,
                       [&](const Point3& p) {
                         out.push_back(p);
                         return true;
                       });
      points.swap(out);
      if (points.size() < minimumCount) break;
    }
  }
  if (points.size() < minimumCount) {
    points.clear();
    return false;
  }
  return true;
}

// The crossing of the plan segment a-b with coordinate[axis] = value, with
// that coordinate set exactly.
Point2 CrossingOnAxis(const Point2& a, const Point2& b, int axis, float value) {
  // The callers pass ends from opposite definite sides of the line, so cb - ca is not 0. From (0,
  // 0) to (10, 4) with value 5 on axis 0 the result is (5, 2).
  float ca = axis == 0 ? a.x : a.y;
  float cb = axis == 0 ? b.x : b.y;
  Point2 p = a + (b - a) * ((value - ca) / (cb - ca));
  (axis == 0 ? p.x : p.y) = value;
  return p;
}

float PositionOnAxis(const Vertex& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// Bits reported here are taken out of the mask, so points that share one mask report each plane
// only once: codes 18 under mask 63 return 18 and leave 45.
int ClipFlagsMasked(const Point4& point, int& mask) {
  int codes = ClipCodesOf(point.x, point.y, point.z, point.w) & mask;
  mask &= ~codes;
  return codes;
}

// Moves the ends in place onto the planes they lie outside of, one plane per round. The codes
// passed in must be the clip codes of a and b. When the result is false, an end may already have
// moved.
bool ClipSegmentHomogeneous(Point4& a, Point4& b, int codesA, int codesB) {
  int remainingA = kAllClipPlanes;
  int remainingB = kAllClipPlanes;
  codesA &= kAllClipPlanes;
  codesB &= kAllClipPlanes;
  while (codesA != 0 || codesB != 0) {
    if ((codesA & codesB) != 0) return false;
    bool first = codesA != 0;
    Point4& p = first ? a : b;  // the end that moves
    const Point4& q = first ? b : a;
    int& codes = first ? codesA : codesB;
    int& remaining = first ? remainingA : remainingB;
    // Isolates the lowest set bit: 18 & -18 is 2. That plane is then dropped for this end, because
    // rounding can leave the moved point slightly outside it and the loop might never finish.
    int bit = codes & -codes;
    remaining &= ~bit;
    float t = 0.0f;
    // Each t solves the plane's equation along p to q. For code 1 the plane is x = -w: p with x =
    // -3 and q with x = 1, both with w = 1, give t = 2 / 4 = 0.5 and x = -1.
    switch (bit) {
      case 1: t = (-p.w - p.x) / ((q.x - p.x) + (q.w - p.w)); break;
      case 2: t = (p.w - p.x) / ((q.x - p.x) - (q.w - p.w)); break;
      case 4: t = (p.w - p.y) / ((q.y - p.y) - (q.w - p.w)); break;
      case 8: t = (-p.w - p.y) / ((q.y - p.y) + (q.w - p.w)); break;
      case 16: t = -p.z / (q.z - p.z); break;
      default: t = (p.w - p.z) / ((q.z - p.z) - (q.w - p.w)); break;
    }
    t = ClampParameter(t);
    p = Point4(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
               p.w + (q.w - p.w) * t);
    // The move changes where the end lies against the other planes, so its codes are taken afresh.
    codes = ClipCodesOf(p.x, p.y, p.z, p.w) & remaining;
  }
  return true;
}

// The limits themselves count as 0, and so does a NaN, which fails both tests.
int CompareWithin(float value, float tolerance) {
  if (value < -tolerance) return -1;
  if (value > tolerance) return 1;
  return 0;
}

ClipSpaceVertex ClipSpaceVertex::Add(const ClipSpaceVertex& q) const {
  return {x + q.x, y + q.y, z + q.z, w + q.w, {attr[0] + q.attr[0], attr[1] + q.attr[1],
                                              attr[2] + q.attr[2]}};
}

ClipSpaceVertex ClipSpaceVertex::Subtract(const ClipSpaceVertex& q) const {
  return {x - q.x, y - q.y, z - q.z, w - q.w, {attr[0] - q.attr[0], attr[1] - q.attr[1],
                                              attr[2] - q.attr[2]}};
}

ClipSpaceVertex ClipSpaceVertex::Scaled(float s) const {
  return {x * s, y * s, z * s, w * s, {attr[0] * s, attr[1] * s, attr[2] * s}};
}

// A plane whose bit is clear in codes is skipped, so codes must cover each plane that a vertex
// lies outside of. The vertices array doubles as a buffer, and a second pass overwrites its
// pointers. result is set only when the return value is not 0, and refers to either buffer.
int ClipTriangleToFrustum(ClipSpaceVertex* (&vertices)[kClipVertexCapacity],
                          ClipSpaceVertex**& result, int codes) {
  gClipPoolUsed = 0;
  ClipSpaceVertex** in = vertices;
  ClipSpaceVertex** out = gClipPointers;
  int n = 3;
  auto run = [&](int code, auto measure) {
    if (n == 0 || (codes & code) == 0) return;
    int m = ClipPass(in, n, out, measure);
    // Overflow (-1) and a remainder of fewer than three vertices both drop the triangle, and the
    // later passes then do nothing.
    n = m < 3 ? 0 : m;
    std::swap(in, out);
  };
  // Near plane first, then the sides, then the far plane.
  run(16, [](const ClipSpaceVertex& v) { return v.z; });
  run(1, [](const ClipSpaceVertex& v) { return v.w + v.x; });
  run(2, [](const ClipSpaceVertex& v) { return v.w - v.x; });
  run(4, [](const ClipSpaceVertex& v) { return v.w - v.y; });
  run(8, [](const ClipSpaceVertex& v) { return v.w + v.y; });
  run(32, [](const ClipSpaceVertex& v) { return v.w - v.z; });
  if (n == 0) return 0;
  result = in;
  return n;
}

// Clips an open chain: there is no segment from the last point to the first. The result is 0 for
// bad arguments, when a pass exceeds capacity and, with planes given, when fewer than two points
// are left; output may then hold points of an unfinished pass.
int ClipPolygonByPlaneList(const Point3* points, int count, Point3* output, int capacity,
                           const Plane* planes, int planeCount) {
  if (count < 0 || capacity < 0 || (count > 0 && (!points || !output))) return 0;
  // Compared as integers, because the order of pointers into different arrays is not specified.
  auto address = [](const Point3* p) { return reinterpret_cast<uintptr_t>(p); };
  if (count > 0 && address(points) < address(output + capacity) &&
      address(output) < address(points + count)) {
    // The output overlaps the input: clip a copy.
    std::vector<Point3> copy(points, points + count);
    return ClipPolygonByPlaneList(copy.data(), count, output, capacity, planes, planeCount);
  }
  if (!planes || planeCount <= 0) {
    if (count > capacity) return 0;
    if (count > 0) std::memcpy(output, points, sizeof(Point3) * static_cast<size_t>(count));
    return count;
  }
  // The passes alternate between the output and a scratch list, ordered so
  // that the last pass writes the output. Neither grows beyond capacity.
  std::vector<Point3> scratch;
  const Point3* in = points;
  int n = count;
  for (int k = 0; k < planeCount; ++k) {
    // Counting back from the last plane fixes the targets: three planes use output, scratch,
    // output, and two use scratch, output.
    const bool toOutput = (planeCount - 1 - k) % 2 == 0;
    int written = 0;
    bool fits;
    if (toOutput) {
      fits = ClipChainByPlane(in, n, planes[k], false, [&](const Point3& p) {
        if (written >= capacity) return false;
        output[written++] = p;
        return true;
      });
    } else {
      scratch.clear();
      fits = ClipChainByPlane(in, n, planes[k], false, [&](const Point3& p) {
        if (written >= capacity) return false;
        scratch.push_back(p);
        ++written;
        return true;
      });
    }
    if (!fits || written < 2) return 0;
    in = toOutput ? output : scratch.data();
    n = written;
  }
  return n;
}

// Treats the list as an open polyline, for which two remaining points are enough.
bool ClipPolygonToPlanes(std::vector<Point3>& points, const Plane* planes, int planeCount) {
  return ClipPointsByPlanes(points, planes, planeCount, false, 2);
}

// Treats the list as a closed polygon, so the edge from the last point to the first is cut too and
// three points must remain.
bool ClipPolygonByPlanes(std::vector<Point3>& points, const Plane* planes, int planeCount) {
  return ClipPointsByPlanes(points, planes, planeCount, true, 3);
}

// Shortens a-b in place, plane by plane. When the result is false, earlier planes may already have
// moved the ends and set cut.
bool ClipSegmentByPlanes(Point3& a, Point3& b, const Plane* planes, int planeCount, bool* cut) {
  if (cut) *cut = false;
  if (!planes) planeCount = 0;
  for (int k = 0; k < planeCount; ++k) {
    float da = planes[k].SignedDistance(a);
    float db = planes[k].SignedDistance(b);
    int sa = CompareWithin(da, kSideTolerance);
    int sb = CompareWithin(db, kSideTolerance);
    // This test comes first so that a segment lying in the plane is kept; the next one would
    // refuse it.
    if (sa >= 0 && sb >= 0) continue;
    if (sa <= 0 && sb <= 0) return false;  // outside, or touching from outside
    // One end is now definitely inside and the other definitely outside, so da - db cannot be 0.
    Point3 crossing = a + (b - a) * (da / (da - db));
    (sa < 0 ? a : b) = crossing;
    if (cut) *cut = true;
  }
  return true;
}

// The planes count from the rectangle's own top left corner: its position enters only through the
// size. For 800 x 600 and an inset of 10 they keep x from 10 to 790 and z from 10 to 590.
void MakeRectClipPlanes(const ScreenRect& rectangle, float inset, Plane planes[4]) {
  float width = static_cast<float>(rectangle.right - rectangle.left);
  float height = static_cast<float>(rectangle.bottom - rectangle.top);
  planes[0] = Plane(0.0f, 0.0f, -1.0f, height - inset);
  planes[1] = Plane(0.0f, 0.0f, 1.0f, -inset);
  planes[2] = Plane(1.0f, 0.0f, 0.0f, -inset);
  planes[3] = Plane(-1.0f, 0.0f, 0.0f, width - inset);
}

// The y of the 2D points is the z of the planes.
void MakeBoxClipPlanes(const Point2& minimum, const Point2& maximum, Plane planes[4]) {
  planes[0] = Plane(0.0f, 0.0f, -1.0f, maximum.y);
  planes[1] = Plane(0.0f, 0.0f, 1.0f, -minimum.y);
  planes[2] = Plane(1.0f, 0.0f, 0.0f, -minimum.x);
  planes[3] = Plane(-1.0f, 0.0f, 0.0f, maximum.x);
}

// keepSide 1 keeps the coordinates above value, -1 those below. For the square (0, 0), (10, 0),
// (10, 10), (0, 10) cut at x = 4 with keepSide 1, the walk starts after (10, 0) and writes (10,
// 10), (4, 10), (4, 0), (10, 0).
void ClipPolygon2DByAxis(const std::vector<Point2>& input, std::vector<Point2>& output, int axis,
                         float value, int keepSide) {
  if (&input == &output) {
    std::vector<Point2> copy(input);
    ClipPolygon2DByAxis(copy, output, axis, value, keepSide);
    return;
  }
  output.clear();
  const int n = static_cast<int>(input.size());
  std::vector<signed char> sides(static_cast<size_t>(n));
  int start = -1;
  for (int i = 0; i < n; ++i) {
    float c = axis == 0 ? input[i].x : input[i].y;
    sides[i] = static_cast<signed char>(CompareWithin(c - value, kSideTolerance));
    if (start < 0 && sides[i] == keepSide) start = i;
  }
  // No point lies clearly on the kept side, so a polygon that only touches the line gives an empty
  // output.
  if (start < 0) return;
  int walk = keepSide;  // the definite side the walk is on
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    int prev = (i + n - 1) % n;
    int side = sides[i];
    if (side != 0 && side != walk) {
      if (sides[prev] != 0) {
        output.push_back(CrossingOnAxis(input[prev], input[i], axis, value));
      } else if (side == keepSide) {
        // The previous point lies on the line and was passed over while the
        // walk was outside: it is where the polygon comes back in.
        output.push_back(input[prev]);
      }
      walk = side;
    }
    // A point on the line is kept only while the walk is on the kept side.
    if (side == keepSide || (side == 0 && walk == keepSide)) output.push_back(input[i]);
  }
}

void ClipPolygon2DToRect(std::vector<Point2>& polygon, const Rect2& rectangle) {
  std::vector<Point2> scratch;
  ClipPolygon2DByAxis(polygon, scratch, 0, rectangle.min.x, 1);
  if (!scratch.empty()) ClipPolygon2DByAxis(scratch, polygon, 0, rectangle.max.x, -1);
  if (!scratch.empty() && !polygon.empty()) {
    ClipPolygon2DByAxis(polygon, scratch, 1, rectangle.min.y, 1);
    if (!scratch.empty()) ClipPolygon2DByAxis(scratch, polygon, 1, rectangle.max.y, -1);
  }
  // An empty scratch means the passes stopped early and polygon still holds points from before the
  // cut, so it has to be cleared.
  if (scratch.empty() || polygon.size() < 3) polygon.clear();
}

void SplitPolygonByAxis(const std::vector<Vertex>& polygon, std::vector<Vertex>& above,
                        std::vector<Vertex>& below, int axis, float value) {
  if (&polygon == &above || &polygon == &below) {
    std::vector<Vertex> copy(polygon);
    SplitPolygonByAxis(copy, above, below, axis, value);
    return;
  }
  above.clear();
  below.clear();
  const size_t n = polygon.size();
  std::vector<float> distances(n);
  std::vector<signed char> sides(n);
  for (size_t i = 0; i < n; ++i) {
    distances[i] = PositionOnAxis(polygon[i], axis) - value;
    sides[i] = static_cast<signed char>(CompareWithin(distances[i], kSideTolerance));
  }
  SplitVertexPolygonBySides(polygon.data(), static_cast<int>(n), distances.data(), sides.data(),
                            &below, &above);
}

// Appends to the lists without clearing them, and either may be null when that half is not wanted.
// distances and sides must hold count entries each. A polygon with all its vertices on the line
// adds nothing to either list.
void SplitVertexPolygonBySides(const Vertex* polygon, int count, const float* distances,
                               const signed char* sides, std::vector<Vertex>* negative,
                               std::vector<Vertex>* positive) {
  int start = -1;
  for (int i = 0; i < count && start < 0; ++i) {
    if (sides[i] != 0) start = i;
  }
  if (start < 0) return;
  auto out = [&](int side, const Vertex& v) {
    std::vector<Vertex>* list = side > 0 ? positive : negative;
    if (list) list->push_back(v);
  };
  int walk = sides[start];  // the definite side the walk is on
  for (int k = 1; k <= count; ++k) {
    int i = (start + k) % count;
    int prev = (i + count - 1) % count;
    int side = sides[i];
    const Vertex& cur = polygon[i];
    if (side != 0 && side != walk) {
      if (sides[prev] != 0) {
        // The parameter runs from cur back to the previous vertex: distances 1 and -3 give 1 / 4,
        // a quarter of the way. A divisor too near 0 is replaced by a huge one, which puts the
        // crossing practically at cur.
        float divisor = distances[i] - distances[prev];
        if (std::fabs(divisor) < kSideTolerance) divisor = kFarValue;
        Vertex crossing = InterpolateVertex(cur, polygon[prev], distances[i] / divisor);
        // Both halves get the crossing, so they share the cut edge.
        out(walk, crossing);
        out(side, crossing);
      } else {
        // The previous vertex lies on the line and went to the side the
        // walk was on: it also starts the new side.
        out(side, polygon[prev]);
      }
      walk = side;
    }
    out(side != 0 ? side : walk, cur);
  }
}

// Copies the polyline up to the first place where it meets the closed outline in plan, and ends it
// there. The result is built apart and swapped in last, so output may be the same list as either
// input.
void TrimPolylineAtPolyline(const std::vector<Point3>& polyline,
                            const std::vector<Point3>& outline, std::vector<Point3>& output) {
  if (polyline.size() < 2 || outline.size() < 2) {
    if (&output != &polyline) output = polyline;
    return;
  }
  std::vector<Point3> result;
  result.push_back(polyline[0]);
  const size_t m = outline.size();
  for (size_t j = 1; j < polyline.size(); ++j) {
    // A plan test: both segments are taken at the height of B.
    const Point3& b = polyline[j];
    const Point3 a(polyline[j - 1].x, b.y, polyline[j - 1].z);
    bool met = false;
    float bestT = 0.0f;
    Point3 bestPoint;
    for (size_t k = 0; k < m; ++k) {
      const Point3& p = outline[k];
      const Point3& q = outline[k + 1 < m ? k + 1 : 0];
      Point3 pa, pb;
      float ta = 0.0f;
      if (!ClosestPointsOfSegments(a, b, Point3(p.x, b.y, p.z), Point3(q.x, b.y, q.z), pa, pb,
                                   &ta, nullptr, true)) {
        continue;
      }
      // Of the outline edges within reach, the one met earliest along a-b wins, whatever their
      // order in the outline.
      if (pa.DistanceSquared(pb) < kMeetingDistance * kMeetingDistance && (!met || ta < bestT)) {
        met = true;
        bestT = ta;
        bestPoint = pa;
      }
    }
    if (met) {
      result.push_back(bestPoint);
      break;
    }
    result.push_back(b);
  }
  output.swap(result);
}

int AppendVertex(std::vector<Vertex>& list, const Vertex& vertex) {
  Vertex copy = vertex;  // the vertex may live in the list, which may move
  list.push_back(copy);
  return static_cast<int>(list.size()) - 1;
}

// Tests the ray against the box planes that face the origin, at most one per axis. The ray
// parameter counts in lengths of direction, so maxLength is a distance only for a unit direction.
// An origin in or on the box is itself the hit.
bool RayHitsBox(const Point3d& minimum, const Point3d& maximum, const Point3d& origin,
                const Point3d& direction, double maxLength, Point3d* hit) {
  const double o[3] = {origin.x, origin.y, origin.z};
  const double dir[3] = {direction.x, direction.y, direction.z};
  const double lo[3] = {minimum.x, minimum.y, minimum.z};
  const double hi[3] = {maximum.x, maximum.y, maximum.z};
  double candidate[3] = {0.0, 0.0, 0.0};
  bool middle[3];
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    middle[i] = false;
    if (o[i] < lo[i]) {
      candidate[i] = lo[i];
      inside = false;
    } else if (o[i] > hi[i]) {
      candidate[i] = hi[i];
      inside = false;
    } else {
      middle[i] = true;
    }
  }
  if (inside) {
    if (hit) *hit = origin;
    return true;
  }
  double t[3];
  for (int i = 0; i < 3; ++i) {
    // -1 marks an axis that cannot give the entry point: the origin lies between its two planes,
    // or the ray runs nearly parallel to them.
    t[i] = (!middle[i] && std::fabs(dir[i]) > kSmallDouble) ? (candidate[i] - o[i]) / dir[i] : -1.0;
  }
  int plane = 0;
  for (int i = 1; i < 3; ++i) {
    // The ray can enter only at the last of these planes, so the largest t wins. For a box from 0
    // to 1, origin (-2, 0.5, -1) and direction (1, 0, 0.6), t is 2, -1 and 1.667, and the hit is
    // (0, 0.5, 0.2).
    if (t[i] > t[plane]) plane = i;
  }
  double tHit = t[plane];
  if (!(tHit >= kSmallDouble && tHit < maxLength)) return false;
  double p[3];
  for (int i = 0; i < 3; ++i) {
    if (i == plane) {
      // The plane's own value is used instead of a computed one, so the hit lies exactly on the
      // face.
      p[i] = candidate[i];
    } else {
      p[i] = o[i] + tHit * dir[i];
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
    }
  }
  if (hit) *hit = Point3d(p[0], p[1], p[2]);
  return true;
}

bool ClosestPointsOfLines(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                          const Point3d& p4, Point3d& pa, Point3d& pb, double* mua, double* mub,
                          bool clamp) {
  auto tiny = [](const Point3d& v) {
    return std::fabs(v.x) < kSmallDouble && std::fabs(v.y) < kSmallDouble &&
           std::fabs(v.z) < kSmallDouble;
  };
  Point3d p43 = p4 - p3;
  Point3d p21 = p2 - p1;
  if (tiny(p43) || tiny(p21)) return false;
  Point3d p13 = p1 - p3;
  double d1343 = p13.Dot(p43);
  double d4321 = p43.Dot(p21);
  double d1321 = p13.Dot(p21);
  double d4343 = p43.Dot(p43);
  double d2121 = p21.Dot(p21);
  // This is the product of the squared lengths and the squared sine of the angle between the
  // lines, so it goes to 0 as they become parallel.
  double denominator = d2121 * d4343 - d4321 * d4321;
  if (std::fabs(denominator) < kSmallDouble) return false;
  double a = (d1343 * d4321 - d1321 * d4343) / denominator;
  double b = (d1343 + d4321 * a) / d4343;
  if (clamp) {
    a = a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a);
    b = b < 0.0 ? 0.0 : (b > 1.0 ? 1.0 : b);
  }
  pa = p1 + p21 * a;
  pb = p3 + p43 * b;
  if (mua) *mua = a;
  if (mub) *mub = b;
  return true;
}

float PlanDistance(const Point3& a, const Point3& b) {
  float dx = b.x - a.x;
  float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

Vertex AddVertices(const Vertex& a, const Vertex& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.nx + b.nx, a.ny + b.ny, a.nz + b.nz, a.u + b.u,
          a.v + b.v};
}

Vertex SubtractVertices(const Vertex& a, const Vertex& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.nx - b.nx, a.ny - b.ny, a.nz - b.nz, a.u - b.u,
          a.v - b.v};
}

Vertex ScaleVertex(const Vertex& a, float s) {
  return {a.x * s, a.y * s, a.z * s, a.nx * s, a.ny * s, a.nz * s, a.u * s, a.v * s};
}

// The normal is interpolated like the other fields and is not brought back to unit length.
Vertex InterpolateVertex(const Vertex& a, const Vertex& b, float t) {
  return AddVertices(a, ScaleVertex(SubtractVertices(b, a), t));
}
