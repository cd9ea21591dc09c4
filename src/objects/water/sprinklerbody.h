#pragma once
// What sprinkler heads and sprinkler lines need of the rendering layer.
//
// A sprinkler head is an accessory: its model comes through the accessory
// model maker. What the model alone cannot do (taking the nozzle and ripple
// marker parts out of the model, adding the invisible part that stretches
// the model's bounds over the whole coverage, drawing the model without that
// part, and the deferred drawing of the coverage and of the pipe lines) goes
// through SprinklerBodyMaker, which the rendering layer registers at
// start-up (SetMaker<SprinklerBodyMaker>); tests register a fake. Without a
// registration heads keep their coverage outline, keys and picking, and
// nothing of them is drawn beyond the model.
//
// The coverage fill colour is the application option "SprinklerAreaColor";
// the application registers its reader.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/point.h"

class Model;
class RenderContext;
class SprinklerHead;
class SprinklerLine;

// An effect marker part taken out of a head's model: its name, the centre
// of the model it belongs to and the direction its first triangle faces.
struct SprinklerEffectPart {
  QString name;
  Point3 direction;
};

class SprinklerBodyMaker {
 public:
  virtual ~SprinklerBodyMaker();

  // Takes every part whose name begins "fx_" (without regard to case) and
  // that holds a mesh (itself or below) out of the model and deletes it, in
  // model order; each one's name and the direction of its first mesh's
  // first triangle (in world space) come back.
  virtual std::vector<SprinklerEffectPart> TakeEffectParts(Model& model) = 0;
  // At walkthrough start, before the markers leave the model: every
  // "fx_bird" marker with a mesh offers the walkthrough's birds a perch,
  // as an accessory's do. Nothing by default.
  virtual void AddPerches(SprinklerHead& head, Model& model);
  // Adds the invisible part "dummy" under the model's root: one flat quad
  // with the corners (centre.x +- radius, centre.y, centre.z +- radius) in
  // world space, so that the model's bounds cover the coverage square.
  virtual void AddBoundsPart(Model& model, const Point3& centre, float radius) = 0;
  // Draws the model with its "dummy" part hidden.
  virtual void DrawModel(Model& model, RenderContext& context) = 0;
  // Queues the head's coverage (SprinklerHead::DrawCoverage through
  // DrawCoverageFill and DrawStyledOutline) to be drawn after the scene.
  virtual void QueueCoverage(RenderContext& context, SprinklerHead& head) = 0;
  // Queues the line's pipe (drawn with its line style) after the scene.
  virtual void QueueLine(RenderContext& context, SprinklerLine& line) = 0;
  // The flat-colour fan of the coverage (world points, one colour).
  virtual void DrawCoverageFill(RenderContext& context, const std::vector<Point3>& points,
                                uint32_t colour) = 0;
  // A styled plan line through the points (type, width, corner, colour),
  // lifted to `height` unless it is 9999999.
  virtual void DrawStyledLine(RenderContext& context, const std::vector<Point3>& points,
                              bool closed, int32_t type, float width, int32_t corner,
                              uint32_t colour, float height) = 0;
  // The width-of-style measuring line between two points (automatic
  // dimensions of a head).
  virtual void DrawMeasureLine(RenderContext& context, const Point3& from, const Point3& to,
                               int32_t type, float width, int32_t corner, uint32_t colour) = 0;
};

// The option "SprinklerAreaColor" as three channels 0..1. Without a
// registered reader (and for channels that are not finite) the default
// (0.5882, 0.8039, 0.9569).
using SprinklerColourReader = Point3 (*)();
Point3 SprinklerAreaColour();
SprinklerColourReader SetSprinklerColourReader(SprinklerColourReader reader);
inline constexpr Point3 kDefaultSprinklerAreaColour{0.5882f, 0.8039f, 0.9569f};
