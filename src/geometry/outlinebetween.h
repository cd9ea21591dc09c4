#pragma once
// The plan footprint of the strip between two lines (a wall's two faces, an
// edging's two edges).

#include <vector>

#include "geometry/point.h"

// Replaces `out` with the footprint between the two lines. Open lines give
// one closed outline: the first line followed by the second, so the caller
// passes one of them reversed to walk round the strip. Closed lines, which
// likewise run opposite ways, give the boundary of the ring between them,
// traced in the ground plane (outer outline and hole, in the tracer's
// senses, whichever line is the outer one).
// Lines with too few points for an area (fewer than two each when open,
// fewer than three when closed) leave `out` empty.
void OutlineBetweenLines(const std::vector<Point3>& first, const std::vector<Point3>& second,
                         std::vector<std::vector<Point3>>& out, bool closed);
