#pragma once
// The plan of a flight of deck stairs, worked out from plain values: how
// many risers a height takes, where the opening sits on the deck's edge,
// how far the flight may run out from an inside corner and how high the
// deck stands above the ground in front of the edge. The stairs object and
// the rendering layer's builder share these rules.
//
// All lengths are inches, y is up. A deck outline is walked so that its
// polygon faces up; its outside then lies on the side of each edge's
// quarter turn (-dz, 0, dx), the side a positive PolylineOffsetter distance
// moves to.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/point.h"

// The risers and treads of one flight.
struct StairsFlight {
  int risers = 1;
  float riserHeight = 0.0f;
  int treads = 1;
  // How far the flight runs out from the deck edge.
  float totalRun = 0.0f;
};

// A flight never holds more risers than this, whatever a damaged file asks
// for: the tallest automatic height (600 maximum rises) stays well inside.
inline constexpr int kMaxStairRisers = 1000;

// The risers for the total height with the given maximum rise:
// n = trunc((height - 0.01) / rise) + 1 risers of height / n each, n - 1
// treads and a total run of run x (n - 1). The riser count stays within 1
// and kMaxStairRisers; values that are not finite count as 0.
StairsFlight CountStairRisers(float height, float rise, float run);

// An opening that bends round an inside corner of the deck: the flights
// leaving its first and its last segment would run into each other. When
// the outward lines from the covered edge's ends (twice the total run long)
// meet, the run is cut back to a whole number of treads (at least one) that
// stops short of the meeting point by the corner's half angle over 24
// inches. Covered edges of fewer than three points do not bend and are
// left alone.
void LimitRunAtInsideCorner(const std::vector<Point3>& coveredEdge, float run,
                            StairsFlight& flight);

// Sets the treads to at least one: a height of at most one rise still gets
// a tread.
inline void KeepOneTread(StairsFlight& flight) {
  if (flight.treads < 1) flight.treads = 1;
}

// Splits a closed outline where an opening of the width is centred on the
// point nearest to the edge point (taken at the first outline point's
// height). Returns true when the opening is the whole outline (its length
// less 1 is below the width): the start and end lists then hold only 0 and
// the last index, and both per-point lists are emptied and sized to the
// outline. Otherwise the centre and both ends are inserted as new points
// (the first per-point list repeats the entry before each new point, the
// second gets 1), every stored start and end index at or past an insertion
// moves up, and the opening's start and end indices are appended.
bool SplitOutlineAtOpening(std::vector<Point3>& outline, const Point3& edgePoint, float width,
                           std::vector<int32_t>& pointData, std::vector<uint8_t>& insertedFlags,
                           std::vector<int32_t>& starts, std::vector<int32_t>& ends);

// The part of the outline from the start index forward to the end index
// (wrapping past the last point), or the whole outline, simplified with a
// tolerance of 0.05.
std::vector<Point3> CoveredEdgeOf(const std::vector<Point3>& outline, int start, int end,
                                  bool wholeOutline);

// Finds the ground along a probe segment: true with the nearest hit.
using StairsGroundProbe = std::function<bool(const Point3& from, const Point3& to, Point3& hit)>;

// The height a flight needs: the deepest drop from a covered-edge point to
// what the probe meets on a line running down and outwards (600 rises
// down for every 600 runs out). One rise when nothing is met.
float ComputeStairsAutoHeight(const std::vector<Point3>& coveredEdge, bool closed, float rise,
                              float run, const StairsGroundProbe& probe);
