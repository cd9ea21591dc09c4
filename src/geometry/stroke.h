#pragma once
// Strokes of plan polylines and the boundary polygons of banded areas.
//
// A stroke is a band of a given width centred on a polyline: its two edge
// lines (left = the side the segment perpendiculars (-dz, 0, dx) point to,
// right = the other) with a join at every inner vertex (a mitre, or a
// squared cut at sharp corners, for corner points; an arc for smooth
// points), and the closed outlines of the band's area. Directions and
// intersections are taken in plan; output points carry the heights of the
// input points they come from.
//
// Boundary polygons come from the outline tracer: the outline of the region
// of positive winding, so a band that overlaps itself still gives clean
// outlines. Outer outlines and holes come back in opposite senses.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

// Builds the stroke of `points` with the given width. cornerFlags holds one
// byte per point, non-zero for a corner (points past its end count as
// smooth). A closed line also joins its last point to its first. Fewer than
// two points leave the outputs as they are; otherwise the outputs are
// replaced. The two edges always have the same number of points.
void BuildPolylineStroke(const std::vector<Point3>& points, float width,
                         const std::vector<uint8_t>& cornerFlags,
                         std::vector<std::vector<Point3>>& polygons,
                         std::vector<Point3>& leftEdge, std::vector<Point3>& rightEdge,
                         bool closed);

// Adds the join at vertex `vertex`, between segment `previous` and segment
// `vertex`, given the start and end offset points of every segment on the
// outer side (the side away from the turn) and the inner side. The inner
// edge gets the meeting point of the inner offsets (or a bevel when they do
// not meet); the inner contour detours through the vertex so that it stays
// closed where the inner offsets overlap. The outer edge and contour get the
// mitre point, the squared cut, or the arc about the vertex. orientation is
// true when the outer side is the left one. Afterwards the shorter edge is
// padded with its last point to the length of the other.
void AddStrokeJoin(int vertex, std::vector<Point3>& outerEdge, int previous,
                   const std::vector<Point3>& outerStarts, const std::vector<Point3>& outerEnds,
                   const std::vector<Point3>& innerStarts, const std::vector<Point3>& innerEnds,
                   std::vector<Point3>& outerContour, std::vector<Point3>& innerContour,
                   std::vector<Point3>& innerEdge, const Point3& vertexPoint, float halfWidth,
                   bool orientation, bool corner);

// Sets polygons to the outline of a band given by its two sides, the second
// already reversed. Closed: the sides are separate loops (a ring, the second
// its hole); open: one loop, the first side followed by the second.
void ComputeBandBoundary(const std::vector<Point3>& firstSide,
                         const std::vector<Point3>& secondSide,
                         std::vector<std::vector<Point3>>& polygons, bool closed);

// Sets polygons to the area of the outer contours less the holes. Holes are
// given in the same sense as the outer contours; they are reversed here.
void ComputeContoursBoundary(const std::vector<std::vector<Point3>>& outerContours,
                             const std::vector<std::vector<Point3>>& holes,
                             std::vector<std::vector<Point3>>& polygons);

// Replaces out with the points in double precision.
void ToPoints3d(std::vector<Point3d>& out, const std::vector<Point3>& points);
