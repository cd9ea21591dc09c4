#pragma once
// The model of a flight of patio stairs: steps that descend from a patio
// edge along a curve, each a tread slab one inch thick with a one-inch
// nosing over the riser below it, the risers, the two side faces of an open
// flight, and the plan lines of the step edges. The curve may be open (a
// flight with two ends) or closed (steps all around).
//
// Model layout: an unnamed root with the parts "Horiz" (tread tops and
// undersides, side faces) and "Vert" (tread edges and risers; left out of
// plan picks). Both carry one white material with the stairs' texture and
// part id 0, owned by the stairs object.
//
// Inches, y up.

#include <vector>

#include "geometry/point.h"
#include "geometry/shape.h"

class Control;
class Model;
class Texture;

// Finds the ground under the stairs for the automatic total rise: the
// first surface the segment from `from` to `to` meets. The stairs object
// answers it with the scene's pick.
class StairsGroundProbe {
 public:
  virtual ~StairsGroundProbe() = default;
  // True with the hit point when something is met.
  virtual bool Pick(const Point3& from, const Point3& to, Point3& hit) const = 0;
};

struct PatioStairsRequest {
  // The stairs' outline: its first curve, through its transform.
  const Shape* shape = nullptr;
  Texture* texture = nullptr;
  // The largest riser height and the tread depth.
  float rise = 6.0f;
  float run = 12.0f;
  // The stairs' lowest outline point plus their elevation: the first
  // tread's top.
  float baseHeight = 0.0f;
  // Measure the total rise with the probe instead of taking totalRise.
  bool autoTotalRise = false;
  float totalRise = 6.0f;
  // Switches the side the steps descend towards.
  bool sideSwitch = false;
  const StairsGroundProbe* probe = nullptr;
};

// The smallest total rise, and the one measured when nothing lies below.
inline constexpr float kMinPatioStairsDrop = 6.0f;
// The most steps a flight is built with; a total rise that needs more
// (a tiny rise, or a huge typed total) builds nothing.
inline constexpr int kMaxPatioStairsSteps = 1000;

// The number of steps for the total rise and the largest rise, at least
// one, and the height of each riser (the total rise shared evenly).
int PatioStairsStepCount(float totalRise, float rise, float* riser);

// Builds the stairs into the model (replacing its root) and the plan lines
// into stepLines (replacing them). Returns the number of steps; 0, with an
// empty root, when the request cannot be built (no curve, a rise that is
// not above 0, sizes that are not finite numbers, or more than
// kMaxPatioStairsSteps steps).
int BuildPatioStairsMesh(Model& model, const Control* owner, const PatioStairsRequest& request,
                         std::vector<Polyline>& stepLines);

// The drop below the curve towards the side the steps descend (`flip` as
// the build works it out): the largest height difference between a curve
// point and what the probe meets below it, at least 6.
float MeasurePatioStairsDrop(const Curve& curve, float rise, float run, bool flip,
                             const StairsGroundProbe* probe);
