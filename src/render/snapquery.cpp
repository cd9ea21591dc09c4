/*
 * Finds the point that a cursor position snaps to. Init sets the cursor and a limit in squared
 * pixels; the tests then build candidates at the cursor's height, and Take keeps one only when it
 * is nearer on screen, which tightens the limit for the tests that follow. The order of the calls
 * matters, because the held kind also steers later tests: edges yield to grid points, points,
 * midpoints and perpendiculars, and a held grid line turns the edge test into a search for
 * crossings. TestRadius bypasses Take and replaces other kinds by its own rule, after which only
 * further arcs compete. Projection, grid and tolerance come from the current SnapEnvironment.
 */
#include "render/snapquery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/angles.h"
#include "geometry/box.h"
#include "geometry/clipflags.h"
#include "geometry/curve.h"
#include "geometry/queries.h"
#include "render/rendercontext.h"

namespace {

// Parameters closer than this to 0 or 1 mark an outline's own corner
// points (the others approximate its curves).
constexpr float kCornerParameter = 0.00001f;
// How far the cursor may lie beside a segment for its midpoint.
constexpr float kBesideSegment = 0.00001f;
// Edges snap while the cursor is up to half a segment beyond either end.
constexpr float kEdgeReachBefore = -0.5f;
constexpr float kEdgeReachAfter = 1.5f;
// A grid line may be held within this share of the squared tolerance.
constexpr float kGridLineShare = 0.75f;
// The stretch of a held grid line tested reaches this far beyond a segment.
constexpr float kGridLineOverhang = 10.0f;
// Two plan points closer than this in x and in y are the same crossing.
constexpr float kCrossingTolerance = 0.00001f;
// The perpendicular needs the cursor at least this far from its reference.
constexpr float kPerpendicularMinDistance = 1.0f;
// The tip sits beside the cursor: its top-left corner is offset by these.
constexpr int32_t kTipOffsetX = 8;
constexpr int32_t kTipOffsetY = -21;
constexpr int kTipRenderKind = 62;
constexpr uint32_t kTipColour = 0xFFFFFFFFu;

struct TipRect {
  int32_t kind;
  int32_t left, top, right, bottom;
};

// The rectangles of the tips in the snap-tips picture (right and bottom
// exclusive); the first one serves a kind without a tip.
constexpr TipRect kTipRects[] = {
    {SnapKind::Edge, 0, 0, 45, 20},           {SnapKind::Grid, 48, 0, 89, 20},
    {SnapKind::Point, 62, 23, 107, 43},       {SnapKind::Midpoint, 0, 23, 59, 43},
    {SnapKind::Perpendicular, 0, 44, 82, 64}, {SnapKind::Arc, 82, 44, 127, 64},
};

// The nearest whole number, halves away from zero.
float NearestWhole(float v) { return std::trunc(v + (v < 0.0f ? -0.5f : 0.5f)); }

// Only the two ends of the parameter range pass: 0.999995 counts as a corner, 0.5 does not.
bool IsCornerParameter(float t) {
  return std::fabs(t) < kCornerParameter || std::fabs(t - 1.0f) < kCornerParameter;
}

// Moves a point to another height while keeping its plan position, so a height difference between
// outline and cursor does not add to the screen distance.
Point3 AtHeight(const Point3& p, float y) { return Point3(p.x, y, p.z); }

// The environment without an application: the main view of the geometry
// layer, a 24-inch grid from 0 and 25 pixels.
class BuiltInEnvironment final : public SnapEnvironment {
 public:
  bool ProjectToScreen(const Point3& point, Point2& out) const override {
    ScreenPoint screen;
    if (!ProjectToMainView(point, screen)) return false;
    out = Point2(static_cast<float>(screen.x), static_cast<float>(screen.y));
    return true;
  }
  float GridSize() const override { return 24.0f; }
  float GridOriginZ() const override { return 0.0f; }
  int SnapTolerance() const override { return 25; }
};

BuiltInEnvironment gBuiltIn;
// Not owned: a registered environment has to live until another one, or null, replaces it.
SnapEnvironment* gEnvironment = nullptr;

}  // namespace

SnapEnvironment::~SnapEnvironment() = default;

SnapEnvironment* SetSnapEnvironment(SnapEnvironment* environment) {
  SnapEnvironment* previous = gEnvironment;
  gEnvironment = environment;
  return previous;
}

// Looked up at each use, so a new registration takes effect even in the middle of a search.
SnapEnvironment& GetSnapEnvironment() { return gEnvironment ? *gEnvironment : gBuiltIn; }

Point3 SnapPointToGrid(const Point3& point, float gridSize) {
  return SnapPointToGrid(point, gridSize, GetSnapEnvironment().GridOriginZ());
}

Point3 SnapPointToGrid(const Point3& point, float gridSize, float originZ) {
  // Written as a negation so that a NaN size also returns the point. With size 24 and origin 10, x
  // = 37 goes to 48 (1.54 rounds to 2) and z = 30 goes to 34 (20 / 24 rounds to 1, plus the
  // origin).
  if (!(gridSize > 0.0f)) return point;
  const Point3 snapped(gridSize * NearestWhole(point.x / gridSize), point.y,
                       gridSize * NearestWhole((point.z - originZ) / gridSize) + originZ);
  // A grid so fine (a damaged design's size) that the division overflows
  // leaves the point where it is rather than sending it to infinity.
  if (!std::isfinite(snapped.x) || !std::isfinite(snapped.z)) return point;
  return snapped;
}

float RoundToMultiple(float value, float step) {
  if (step == 0.0f) return value;
  // With a step of 5, 7.5 gives 1.5, which rounds to 2 and answers 10; -7.5 answers -10.
  const float rounded = step * NearestWhole(value / step);
  return std::isfinite(rounded) ? rounded : value;
}

bool IsNear(const Point2& a, const Point2& b, float tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// ---- The search.

void SnapQuery::Init(const Point3& cursorPoint, const Point2& screen, float limit, int32_t kinds,
                     const Shape* excluded) {
  cursor = cursorPoint;
  cursorScreen = screen;
  // The limit is squared pixels and acts as the first distance to beat: with 625, a candidate
  // exactly 25 pixels away is refused.
  bestDist2 = limit;
  enabledKinds = kinds;
  // Only stored: the tests below do not read it, so whoever offers the points has to leave this
  // shape out.
  excludedShape = excluded;
  snapped = cursorPoint;
  kind = 0;
  // A line left from an earlier search would make TestEdge look for crossings with it, so a reused
  // record must be cleared here.
  onGridLine = false;
  gridLineX = kNoGridLine;
  gridLineZ = kNoGridLine;
}

bool SnapQuery::Enabled(int32_t bit) const {
  // Needs the bit in the mask and no arc held, which is how an arc result shuts out the tests that
  // ask here.
  return (enabledKinds & bit) != 0 && kind != SnapKind::Arc;
}

bool SnapQuery::ScreenDistance2(const Point3& candidate, float& out) const {
  Point2 screen;
  // A candidate that cannot be projected leaves out unchanged and is dropped by the callers.
  if (!GetSnapEnvironment().ProjectToScreen(candidate, screen)) return false;
  const float dx = screen.x - cursorScreen.x;
  const float dy = screen.y - cursorScreen.y;
  out = dx * dx + dy * dy;
  return true;
}

bool SnapQuery::Take(const Point3& candidate, int32_t candidateKind) {
  float distance2 = 0.0f;
  if (!ScreenDistance2(candidate, distance2)) return false;
  return Take(candidate, distance2, candidateKind);
}

bool SnapQuery::Take(const Point3& candidate, float distance2, int32_t candidateKind) {
  // Refuses ties and NaN distances alike. The segment and grid-line fields are not touched here,
  // so callers update them only after a true answer, which keeps them in step with the held
  // result.
  if (!(bestDist2 > distance2)) return false;
  bestDist2 = distance2;
  snapped = candidate;
  kind = candidateKind;
  return true;
}

void SnapQuery::TestGrid() {
  if (!Enabled(SnapKind::Grid)) return;
  const SnapEnvironment& environment = GetSnapEnvironment();
  const float grid = environment.GridSize();
  if (!(grid > 0.0f)) return;
  const Point3 nearest = SnapPointToGrid(cursor, grid, environment.GridOriginZ());
  // A grid point supersedes a line held earlier, so the line fields are cleared; otherwise later
  // edges would still be tested as crossings.
  if (Take(nearest, SnapKind::Grid)) {
    onGridLine = false;
    gridLineX = kNoGridLine;
    gridLineZ = kNoGridLine;
    return;
  }
  // A grid point, point, midpoint or perpendicular result is not given up
  // for a grid line.
  if ((kind == SnapKind::Grid && !onGridLine) || kind == SnapKind::Point ||
      kind == SnapKind::Midpoint || kind == SnapKind::Perpendicular) {
    return;
  }

  const float tolerance = static_cast<float>(environment.SnapTolerance());
  const float tolerance2 = tolerance * tolerance;
  // With a tolerance of 25 pixels this is 0.75 * 625 = 468.75, so a line is held only within about
  // 21.6 pixels.
  const float threshold = kGridLineShare * tolerance2;
  Point3 candidate;
  float distance2 = 0.0f;
  float lineX = kNoGridLine;
  float lineZ = kNoGridLine;
  // The two candidates each fix one coordinate on the grid and keep the cursor's other one, so the
  // result slides along the line.
  const Point3 onX(nearest.x, cursor.y, cursor.z);
  const Point3 onZ(cursor.x, cursor.y, nearest.z);
  // The line of constant x is tried first and wins whenever it is within reach, even if the line
  // of constant z is nearer.
  if (ScreenDistance2(onX, distance2) && distance2 < threshold) {
    candidate = onX;
    lineX = nearest.x;
  } else if (ScreenDistance2(onZ, distance2) && distance2 < threshold) {
    candidate = onZ;
    lineZ = nearest.z;
  } else {
    return;
  }
  // Must still beat the current best, for example a closer edge, before the distance is loosened
  // below.
  if (!Take(candidate, distance2, SnapKind::Grid)) return;
  onGridLine = true;
  gridLineX = lineX;
  gridLineZ = lineZ;
  // Any later candidate within the tolerance replaces a grid-line result.
  bestDist2 = tolerance2;
}

void SnapQuery::TestPoints(const std::vector<Point3>& points,
                           const std::vector<CurveSampleInfo>* attributes) {
  // The pointer form reads one attribute per point. A list shorter than the points would be read
  // past its end, so it is ignored as a whole and every point is then offered.
  const bool useAttributes = attributes && attributes->size() >= points.size();
  TestPoints(points.data(), static_cast<int>(points.size()),
             useAttributes ? attributes->data() : nullptr);
}

void SnapQuery::TestPoints(const Point3* points, int count, const CurveSampleInfo* attributes) {
  if (!Enabled(SnapKind::Point) || !points) return;
  for (int i = 0; i < count; ++i) {
    // Samples inside a curve are no real corners and offer no point.
    if (attributes && !IsCornerParameter(attributes[i].t)) continue;
    Take(AtHeight(points[i], cursor.y), SnapKind::Point);
  }
}

void SnapQuery::TestMidpoints(const std::vector<Point3>& points, bool closed,
                              const std::vector<CurveSampleInfo>* attributes) {
  // A short attribute list is dropped here as in TestPoints; gaps and curve samples are then not
  // told apart.
  const bool useAttributes = attributes && attributes->size() >= points.size();
  TestMidpoints(points.data(), static_cast<int>(points.size()), closed,
                useAttributes ? attributes->data() : nullptr);
}

void SnapQuery::TestMidpoints(const Point3* points, int count, bool closed,
                              const CurveSampleInfo* attributes) {
  if (!Enabled(SnapKind::Midpoint) || !points || count < 2) return;
  // Four points make four segments when closed and three when open; the modulo below joins the
  // last point to the first.
  const int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    const int j = (i + 1) % count;
    if (attributes) {
      // A tag of -1 on the starting point marks the stretch to the next point as a gap.
      if (attributes[i].tag == -1) continue;
      // One corner end is enough; a segment between two inner curve samples is passed over.
      if (!IsCornerParameter(attributes[i].t) && !IsCornerParameter(attributes[j].t)) continue;
    }
    TestMidpoint(points[i], points[j]);
  }
}

void SnapQuery::TestMidpoint(const Point3& a, const Point3& b) {
  if (!Enabled(SnapKind::Midpoint)) return;
  const Point3 start = AtHeight(a, cursor.y);
  const Point3 end = AtHeight(b, cursor.y);
  Point3 foot;
  float t = 0.0f;
  ClosestPointOnSegment(foot, cursor, start, end, &t);
  // t places the cursor's foot along the segment, 0 at the start and 1 at the end. On a segment
  // from x = 0 to 10, a cursor at 9 offers the midpoint 5, while one at 12 gives t = 1.2 and
  // offers nothing.
  if (t < -kBesideSegment || t > 1.0f + kBesideSegment) return;
  if (Take((start + end) * 0.5f, SnapKind::Midpoint)) {
    // Recorded only when the midpoint was taken, so the pair belongs to the held result, at the
    // cursor's height.
    segmentStart = start;
    segmentEnd = end;
  }
}

void SnapQuery::TestEdges(const std::vector<Point3>& points, bool closed,
                          const std::vector<CurveSampleInfo>* attributes) {
  // Without a full attribute list, gaps cannot be recognised and their segments are tested like
  // the others.
  const bool useAttributes = attributes && attributes->size() >= points.size();
  TestEdges(points.data(), static_cast<int>(points.size()), closed,
            useAttributes ? attributes->data() : nullptr);
}

void SnapQuery::TestEdges(const Point3* points, int count, bool closed,
                          const CurveSampleInfo* attributes) {
  if (!Enabled(SnapKind::Edge) || !points || count < 2) return;
  // An edge never replaces a grid point, point, midpoint or perpendicular.
  if ((kind == SnapKind::Grid && !onGridLine) || kind == SnapKind::Point ||
      kind == SnapKind::Midpoint || kind == SnapKind::Perpendicular) {
    return;
  }
  const int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    // Only gaps are skipped; segments between curve samples do count here, so an edge can follow a
    // curve.
    if (attributes && attributes[i].tag == -1) continue;
    TestEdge(points[i], points[(i + 1) % count]);
  }
}

void SnapQuery::TestEdge(const Point3& a, const Point3& b) {
  if (!Enabled(SnapKind::Edge)) return;
  const Point3 start = AtHeight(a, cursor.y);
  const Point3 end = AtHeight(b, cursor.y);
  if (onGridLine) {
    // Where the segment crosses the held grid line.
    Point2 lineStart;
    Point2 lineEnd;
    // TestGrid sets exactly one of the two coordinates while a line is held, so the other branch
    // can rely on gridLineZ.
    if (gridLineX != kNoGridLine) {
      // The y of these plan points holds world z. For a segment from (0, 0) to (20, 40) and the
      // line x = 10, the stretch runs from z = -10 to 50 and the crossing is (10, 20).
      lineStart = Point2(gridLineX, std::min(a.z, b.z) - kGridLineOverhang);
      lineEnd = Point2(gridLineX, std::max(a.z, b.z) + kGridLineOverhang);
    } else {
      lineStart = Point2(std::min(a.x, b.x) - kGridLineOverhang, gridLineZ);
      lineEnd = Point2(std::max(a.x, b.x) + kGridLineOverhang, gridLineZ);
    }
    Point2 onSegment;
    Point2 onLine;
    if (!ClosestPointsOfSegments2(Point2(a.x, a.z), Point2(b.x, b.z), lineStart, lineEnd,
                                  onSegment, onLine, nullptr, nullptr, true)) {
      return;
    }
    // The closest points coincide only where the two really cross. Without this check, a segment
    // ending short of the line would give a point that is off the line.
    if (!IsNear(onSegment, onLine, kCrossingTolerance)) return;
    // The kind becomes Edge but onGridLine stays set, so further segments still compete only with
    // their crossings.
    if (Take(Point3(onSegment.x, cursor.y, onSegment.y), SnapKind::Edge)) {
      segmentStart = start;
      segmentEnd = end;
    }
    return;
  }

  // No line is held at this point, so Grid means a grid point. A held edge is not in the list and
  // gives way to a nearer one.
  if (kind == SnapKind::Grid || kind == SnapKind::Point || kind == SnapKind::Midpoint ||
      kind == SnapKind::Perpendicular) {
    return;
  }
  Point3 foot;
  float t = 0.0f;
  ClosestPointOnSegment(foot, cursor, start, end, &t);
  // A NaN parameter fails this form of the test as well. The range includes -0.5 but not 1.5.
  if (!(t >= kEdgeReachBefore && t < kEdgeReachAfter)) return;
  // The overshoot decides only whether the edge is offered; the result stays on the segment. t =
  // -0.3 gives the start point.
  const float clamped = std::clamp(t, 0.0f, 1.0f);
  if (Take(start + (end - start) * clamped, SnapKind::Edge)) {
    segmentStart = start;
    segmentEnd = end;
  }
}

void SnapQuery::TestPerpendicular(const Point3& a, const Point3& b, const Point3& reference) {
  if (!Enabled(SnapKind::Perpendicular)) return;
  const Point3 direction = AtHeight(b, cursor.y) - AtHeight(a, cursor.y);
  // The plan direction turned by a quarter; its height is 0, so the result keeps the cursor's
  // height.
  Point3 normal(-direction.z, 0.0f, direction.x);
  const float normalLength = std::sqrt(normal.x * normal.x + normal.z * normal.z);
  // A segment without plan length has no perpendicular.
  if (!(normalLength > 0.0f)) return;
  normal = normal * (1.0f / normalLength);
  const Point3 origin = AtHeight(reference, cursor.y);
  const Point3 offset = cursor - origin;
  const float length = std::sqrt(offset.x * offset.x + offset.z * offset.z);
  // Also keeps the division by length below away from zero.
  if (length < kPerpendicularMinDistance) return;
  float c = (normal.x * offset.x + normal.z * offset.z) / length;
  // Turns the normal towards the cursor's side. Both factors change sign, so the foot itself is
  // the same either way.
  if (c < 0.0f) {
    normal = normal * -1.0f;
    c = -c;
  }
  // c * length is the cursor's offset measured along the normal. With a-b along x, the reference
  // at (0, 0) and the cursor at (3, 4) in x and z, length is 5, c is 0.8 and the foot is (0, 4).
  Take(origin + normal * (c * length), SnapKind::Perpendicular);
}

void SnapQuery::TestRadius(const Point3& centre, float radius, float angleMin, float angleMax) {
  const float dx = cursor.x - centre.x;
  const float dz = cursor.z - centre.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // At the centre itself no direction picks a point of the arc.
  if (!(length > 0.0f)) return;
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  float angle = AngleInGroundPlane(Point3(dx, 0.0f, dz)) + std::numbers::pi_v<float> / 2.0f;
  // fmod keeps the sign of its input, so a negative angle needs one more turn: -pi/2 becomes
  // 3pi/2.
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0.0f) angle += kTwoPi;
  // A plain interval test on the wrapped angle, so angleMin must not be above angleMax or nothing
  // matches.
  if (!(angle >= angleMin && angle <= angleMax)) return;

  // The radial miss converted to pixels at the cursor.
  Point2 atCursor;
  Point2 atRadius;
  const SnapEnvironment& environment = GetSnapEnvironment();
  // Both points lie on the same world x line from the cursor, one at the cursor's distance from
  // the centre and one at the radius. For a distance of 110 and a radius of 100 they are 10 units
  // apart, and their gap on screen is the miss in pixels.
  if (!environment.ProjectToScreen(Point3(cursor.x + length, 0.0f, cursor.z), atCursor) ||
      !environment.ProjectToScreen(Point3(cursor.x + radius, 0.0f, cursor.z), atRadius)) {
    return;
  }
  const float mx = atCursor.x - atRadius.x;
  const float my = atCursor.y - atRadius.y;
  const float measure = mx * mx + my * my;
  const float tolerance = static_cast<float>(environment.SnapTolerance());
  // A first arc only has to be within the tolerance, so it displaces even a nearer result of
  // another kind; a second arc has to beat the first.
  const bool accept = kind == SnapKind::Arc ? measure < bestDist2
                                            : measure < tolerance * tolerance;
  if (!accept) return;
  bestDist2 = measure;
  kind = SnapKind::Arc;
  // Scales the cursor's offset from the centre to the radius: centre (0, 0), cursor (3, 4) and
  // radius 10 give (6, 8).
  snapped = Point3(centre.x + dx / length * radius, cursor.y, centre.z + dz / length * radius);
  arcCentre = AtHeight(centre, cursor.y);
  arcRadius = radius;
}

// ---- The tip.

void SnapQuery::SnapTipRect(int32_t tipKind, int32_t& left, int32_t& top, int32_t& right,
                            int32_t& bottom) {
  // Stays on the first entry when no rectangle has the kind, so the outputs are set in every case.
  const TipRect* found = &kTipRects[0];
  for (const TipRect& rect : kTipRects) {
    if (rect.kind == tipKind) {
      found = &rect;
      break;
    }
  }
  left = found->left;
  top = found->top;
  right = found->right;
  bottom = found->bottom;
}

void SnapQuery::DrawSnapTip(RenderContext& context, const Point2& screenPoint) const {
  if (kind == 0) return;
  // The picture is asked for at each draw; the base environment answers null, which leaves the tip
  // out.
  Texture* picture = GetSnapEnvironment().SnapTipsPicture();
  if (!picture) return;
  ScreenRect source;
  SnapTipRect(kind, source.left, source.top, source.right, source.bottom);
  const int32_t x = static_cast<int32_t>(screenPoint.x) + kTipOffsetX;
  const int32_t y = static_cast<int32_t>(screenPoint.y) + kTipOffsetY;
  // The same size as the source, so the picture is not scaled. An edge tip at client point (100,
  // 100) covers (108, 79) to (153, 99).
  const ScreenRect destination(x, y, x + source.Width(), y + source.Height());
  context.DrawImage(picture, source, destination, kTipRenderKind, kTipColour, false);
}
