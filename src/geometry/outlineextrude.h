#pragma once
// A solid made by pushing flat outlines along z: the glyphs of 3-D text.
//
// The outlines lie in the plane z = 0 as (x, y) loops; the filled region is
// where their winding number is not zero, so holes turn the other way from
// the loops around them (as in font outlines). The solid runs from z = 0 to
// z = depth: the front face at z = 0 faces -z, the back face at z = depth
// faces +z, and the walls face out of the filled region. Neighbouring walls
// that meet at less than about 37 degrees share their normal, so flattened
// curves look round. Every triangle (a, b, c) is wound so that
// (b - a) x (c - a) points along its face normal; texture coordinates are 0.

#include <vector>

#include "geometry/point.h"

class MeshBuilder;

// Adds the solid to the builder. Loops of fewer than three distinct points
// are skipped; a depth of 0 or less, or not finite, gives the front and
// back faces only.
// False (nothing added) when the loops enclose no area or cannot be
// triangulated.
bool ExtrudeOutlines(const std::vector<std::vector<Point2>>& loops, float depth,
                     MeshBuilder& builder);
