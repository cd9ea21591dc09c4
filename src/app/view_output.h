#pragma once
// What the view's picture output shares beyond the View class itself.

#include <vector>

#include "geometry/point.h"

// The sub-pixel offsets of the anti-aliasing passes of the view's
// high-resolution pictures, in pixels: (0, 0) first, then points of the
// square [-0.5, 0.5) spaced at least 0.35 apart, thrown as darts with the
// program's random generator started from seed 0 (the caller's seed is put
// back). Built on first use; the same list in every run.
const std::vector<Point2>& HighResSampleOffsets();
