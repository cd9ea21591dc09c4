#pragma once
// One waterfall sheet: a translucent grid mesh between a top edge and a
// bottom edge. Columns run across the fall, rows along it; every column is
// simulated as water that falls freely from the top edge under gravity,
// lands, runs over what lies below and may end in a pool. The per-vertex
// colour alpha says where water shows: nearly nothing under a pool's
// surface, nothing where the water was blocked, soft at the sheet's sides,
// top and end.
//
// While the walkthrough runs (effects on) the builder puts spray where the
// water lands, no two sprays of one sheet nearer than the spray spacing.
// Spray goes through the walkthrough environment's effect service
// (AccessoryPartEffects) when one is registered; without one no spray is
// made, and nothing else changes.

#include <functional>
#include <memory>
#include <vector>

#include "geometry/point.h"
#include "geometry/vertex.h"

class Accessory;
class Mesh;
class Object;
class RenderMaterial;

// The largest distance between points at equal fractions of two
// polylines: n = max(samples, 2) fractions k / (n - 1) of each polyline's
// length (given). 0 when all coincide.
float MaxEdgeDistance(const std::vector<Point3>& a, const std::vector<Point3>& b, float lengthA,
                      float lengthB, int samples);

// What lies under a point of a falling column: the height of the nearest
// surface along the vertical probe and, for a water surface, its object.
struct SheetGroundHit {
  bool hit = false;
  float height = 0.0f;
  Object* water = nullptr;
};

// A vertical probe from `from` down to `to`.
using SheetGroundProbe = std::function<SheetGroundHit(const Point3& from, const Point3& to)>;

// The probe the builder uses by default: the scene's objects, the ground
// and water surfaces included.
SheetGroundHit ProbeSceneGround(const Point3& from, const Point3& to);

class WaterfallSheetBuilder {
 public:
  // The grid spacing of a sheet, in scene units.
  static constexpr float kStep = 4.0f;
  static constexpr int kMinColumns = 32;
  static constexpr int kMaxColumns = 128;
  static constexpr int kMinRows = 64;
  static constexpr int kMaxRows = 128;
  // The lowest point a column is probed down to.
  static constexpr float kProbeBottom = -1800.0f;

  WaterfallSheetBuilder();
  ~WaterfallSheetBuilder();
  WaterfallSheetBuilder(const WaterfallSheetBuilder&) = delete;
  WaterfallSheetBuilder& operator=(const WaterfallSheetBuilder&) = delete;

  // The sheet between the edges (polylines of at least two points, with
  // their lengths); null when an edge has fewer than two points. The flow
  // value is not used. Spray density is a fraction (0..1).
  std::unique_ptr<Mesh> Build(Accessory* owner, const RenderMaterial& material,
                              const std::vector<Point3>& top, float topLength,
                              const std::vector<Point3>& bottom, float bottomLength, float flow,
                              float sprayScale, float sprayDensity, float rippleFactor,
                              bool effectsOn);

  // Fills column `column` of a columns x rows grid (vertex (i, j) at
  // j x columns + i) with the water running from top to bottom.
  void FallColumn(Vertex* vertices, uint32_t* colours, int columns, int rows, int column,
                  const Point3& top, const Point3& bottom, float u);

  // A spray effect at the point; variant 0..2.
  void EmitSpray(const Point3& point, int variant);
  // Ripples on the water object at the point.
  void EmitRipple(const Point3& point, Object* water);

  // Replaces the ground probe (tests; null restores the scene's).
  void SetGroundProbe(SheetGroundProbe probe);
  // The spray made so far, and the ripples started.
  const std::vector<Point3>& SprayPoints() const { return sprayPoints_; }
  const std::vector<Point3>& RipplePoints() const { return ripplePoints_; }
  float SpraySpacing() const { return spraySpacing_; }

 private:
  bool effectsOn_ = true;
  float step_ = 2.0f;
  float sprayScale_ = 1.0f;
  float spraySpacing_ = 6.0f;
  float rippleFactor_ = 1.0f;
  Accessory* owner_ = nullptr;
  std::vector<Point3> sprayPoints_;
  std::vector<Point3> ripplePoints_;
  SheetGroundProbe probe_;
};

// Every interior cell of a columns x rows block of ARGB words whose alpha is
// at most the threshold sets the alpha of its four neighbours (above,
// below, left, right) to the value; passes read what the previous pass
// left. Colours stay.
void ErodeAlphaChannel(uint32_t* block, int columns, int rows, int passes, int threshold,
                       uint8_t value);
