#pragma once
// One snap search for one cursor position. The query carries the cursor in
// world space and in client pixels, the kinds of snap the caller allows and
// the best candidate found so far. The tests (grid, points, midpoints,
// edges, perpendicular, arcs) each work out a candidate world point,
// project it into the main view and keep it when its squared screen
// distance from the cursor beats the best so far (strictly: of two equally
// near candidates the first one offered stays).
//
// The record is a plain value: it owns nothing and is copied whole (the
// scene keeps a copy as its last snap; tools keep the search that placed
// their last point). Outline points are compared in plan: every result
// carries the cursor's height.
//
// What the tests read of the application (the main view's projection, the
// grid and the pixel tolerance) comes from the registered SnapEnvironment;
// without one the main view of geometry/clipflags.h projects, the grid is
// 24 inches from 0 and the tolerance 25 pixels.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

class RenderContext;
class Shape;
class Texture;
struct CurveSampleInfo;

// The snap kinds: bits of the enabled mask and the kind of a result.
struct SnapKind {
  // The nearest point on an outline segment, or where a segment crosses a
  // grid line.
  static constexpr int32_t Edge = 1;
  // A grid point, or a point on one grid line.
  static constexpr int32_t Grid = 2;
  // An outline or reference point.
  static constexpr int32_t Point = 4;
  // The midpoint of a segment.
  static constexpr int32_t Midpoint = 8;
  // The foot of the perpendicular from a reference point.
  static constexpr int32_t Perpendicular = 16;
  // Mask flag only: objects being edited offer candidates too.
  static constexpr int32_t IncludeEditing = 32;
  // A point on an arc or circle at its radius; once held, no other test
  // runs.
  static constexpr int32_t Arc = 64;
  // Every kind but Arc (the default "SnapTypes").
  static constexpr int32_t DefaultTypes = -65;
};

// No grid line held.
inline constexpr float kNoGridLine = 9999999.0f;

// What the tests read of the application.
class SnapEnvironment {
 public:
  virtual ~SnapEnvironment();
  // The point in integer client coordinates of the main view
  // (View::ProjectToScreen); false when it cannot be projected.
  virtual bool ProjectToScreen(const Point3& point, Point2& out) const = 0;
  // "GridSize" (inches) and the z from which the grid's z lines are
  // counted (the terrain's size along z).
  virtual float GridSize() const = 0;
  virtual float GridOriginZ() const = 0;
  // "SnapTolerance" in pixels.
  virtual int SnapTolerance() const = 0;
  // The snap-tips picture (data\ui\snaps.tga); null: no tips.
  virtual Texture* SnapTipsPicture() const { return nullptr; }
};

// Registers the environment (null: the built-in one) and returns the
// previous registration.
SnapEnvironment* SetSnapEnvironment(SnapEnvironment* environment);
// The registered environment, or the built-in one; never null.
SnapEnvironment& GetSnapEnvironment();

// The grid point nearest to the point (x and z; y unchanged) for a grid of
// the size, z counted from the environment's grid origin. Halves round away
// from zero. A size that is not positive, or so small that the rounding
// overflows, returns the point.
Point3 SnapPointToGrid(const Point3& point, float gridSize);
// The same with an explicit z origin.
Point3 SnapPointToGrid(const Point3& point, float gridSize, float originZ);
// The value brought to the nearest multiple of the step (halves away from
// zero); a step of 0, or one so small that the rounding overflows, returns
// the value.
float RoundToMultiple(float value, float step);

// True when both |a.x - b.x| and |a.y - b.y| are strictly below the
// tolerance.
bool IsNear(const Point2& a, const Point2& b, float tolerance);

class SnapQuery {
 public:
  SnapQuery() = default;

  // Starts a search: stores the arguments, snapped = cursor, kind 0, no
  // grid line. The segment and arc fields keep their values.
  void Init(const Point3& cursorPoint, const Point2& screen, float limit, int32_t kinds,
            const Shape* excluded);

  // ---- The tests. None runs (except TestRadius) when its bit is not
  // enabled or while an arc result is held.

  // The grid point nearest to the cursor, else one grid line.
  void TestGrid();
  // Each point (with attributes only the corner points: parameter 0 or 1).
  void TestPoints(const std::vector<Point3>& points,
                  const std::vector<CurveSampleInfo>* attributes = nullptr);
  void TestPoints(const Point3* points, int count, const CurveSampleInfo* attributes = nullptr);
  // The midpoint of each segment beside which the cursor lies (with
  // attributes: not across gaps and only for segments touching a corner).
  void TestMidpoints(const std::vector<Point3>& points, bool closed,
                     const std::vector<CurveSampleInfo>* attributes = nullptr);
  void TestMidpoints(const Point3* points, int count, bool closed,
                     const CurveSampleInfo* attributes = nullptr);
  void TestMidpoint(const Point3& a, const Point3& b);
  // The nearest point of each segment (not across gaps), or the crossing
  // of a segment with the held grid line.
  void TestEdges(const std::vector<Point3>& points, bool closed,
                 const std::vector<CurveSampleInfo>* attributes = nullptr);
  void TestEdges(const Point3* points, int count, bool closed,
                 const CurveSampleInfo* attributes = nullptr);
  void TestEdge(const Point3& a, const Point3& b);
  // The foot of the cursor on the line through the reference point
  // perpendicular to a-b.
  void TestPerpendicular(const Point3& a, const Point3& b, const Point3& reference);
  // A point on the arc of the centre and radius whose direction angle
  // (plan heading of cursor - centre plus pi/2, in 0..2pi) lies within
  // angleMin..angleMax. Runs whatever the enabled kinds.
  void TestRadius(const Point3& centre, float radius, float angleMin, float angleMax);

  // ---- Results.

  bool HasResult() const { return kind != 0; }
  int32_t Kind() const { return kind; }
  const Point3& Snapped() const { return snapped; }

  // Draws the tip of the held kind beside the client point (nothing
  // without a result).
  void DrawSnapTip(RenderContext& context, const Point2& screenPoint) const;

  // The tip's rectangle (left, top, right, bottom) in the snap-tips
  // picture for a kind; the Edge rectangle for a kind without a tip.
  static void SnapTipRect(int32_t kind, int32_t& left, int32_t& top, int32_t& right,
                          int32_t& bottom);

  // ---- The record (public: tools copy and read it).

  int32_t kind = 0;          // kind of the held result; 0 = none
  int32_t enabledKinds = 0;  // SnapKind bits the tests may produce
  Point3 cursor;             // the point being snapped
  Point2 cursorScreen;       // the cursor in client pixels
  Point3 snapped;            // the result; cursor while kind is 0
  float bestDist2 = 0.0f;    // squared pixels of the held result
  bool onGridLine = false;   // the grid result lies on one line
  float gridLineX = kNoGridLine;
  float gridLineZ = kNoGridLine;
  Point3 segmentStart;  // segment of an edge or midpoint result
  Point3 segmentEnd;
  Point3 arcCentre;  // arc of an arc result
  float arcRadius = 0.0f;
  const Shape* excludedShape = nullptr;  // offers no candidates; not owned

 private:
  // Takes the candidate when its distance beats the best so far.
  bool Take(const Point3& candidate, int32_t candidateKind);
  bool Take(const Point3& candidate, float distance2, int32_t candidateKind);
  // Squared screen distance of the candidate from the cursor; false when it
  // cannot be projected.
  bool ScreenDistance2(const Point3& candidate, float& out) const;
  bool Enabled(int32_t bit) const;
};
