#pragma once
// Splitting polylines by a line, as the plan outline's tree does when it
// clips them (PlanOutline::ClipPolyline and ClipPolygon, declared in
// planoutline.h, are built on this and on SplitVertexPolygonBySides of
// clip.h).

#include <vector>

#include "geometry/point.h"

// Splits an open polyline into runs on the negative and the positive side
// of a line, from each point's distance and side (-1, 0 on the line, 1),
// appending the runs to the lists given (a null list drops its runs).
// The first run starts with the points before the first point off the line
// and takes that point's side; points on the line join the run they follow.
// Where the side changes the crossing ends the old run and starts the new
// one, so consecutive runs share that point exactly: the interpolated
// crossing, or the last point on the line when the old run ended on it.
// Nothing is produced when every point lies on the line.
void SplitPolylineBySides(std::vector<std::vector<Point3>>* negative,
                          const std::vector<Point3>& polyline,
                          std::vector<std::vector<Point3>>* positive, const float* distances,
                          const signed char* sides);

// Joins the runs of the list in place, from its first entry: an entry with
// fewer than two points is removed; a later entry that starts exactly
// (all three coordinates) where an entry ends is appended to it, and an
// entry that starts exactly where a later one ends is appended to that one;
// after a join the same position is examined again.
void JoinPolylineRuns(std::vector<std::vector<Point3>>& runs);
