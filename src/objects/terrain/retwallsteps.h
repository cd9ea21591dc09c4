#pragma once
// The level pieces of a stepped retaining wall: its top line cut at the
// control points where the height steps, each piece level, and pieces that
// meet at a corner lengthened so that they overlap there.

#include <cstdint>
#include <vector>

#include "geometry/point.h"

struct RetWallPiece {
  std::vector<Point3> points;
  // One per point: the corner kind, 0 between control points.
  std::vector<uint8_t> cornerKinds;
  bool closed = false;
  // Index in the top line of the piece's first and last vertex (the last
  // is 0 for the piece of a closed wall that wraps round).
  int first = 0;
  int last = 0;
};

// Splits a top line (one corner kind per vertex, non-zero at control
// points) into level pieces. A piece ends at the first control point after
// its start whose height differs by 0.05 or more from the vertex before it
// (with switchedSides, from the vertex after it); the next piece starts
// there. A piece is level at its first vertex's height (switchedSides: its
// last vertex's). A closed line of one level is one closed piece; otherwise
// the last piece runs on to vertex 0, raised by 0.1 when it would lie at
// vertex 0's level. `width` is the wall's thickness, which sets how far the
// pieces reach past a corner. Fewer than two vertices give no piece.
std::vector<RetWallPiece> SplitSteppedWall(const std::vector<Point3>& topLine,
                                           const std::vector<uint8_t>& cornerKinds, bool closed,
                                           bool switchedSides, float width);
