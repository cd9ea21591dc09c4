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

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "render/rendercontext.h"

class Accessory;
class Mesh;
class Object;
class RenderMaterial;
struct Color4;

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

// ---- The curtain of water over a pool's falling edge.
//
// A WaterSheet hangs from one falling edge of a swimming pool (spill-overs
// and water walls) along the edge's fall profile: a textured, partly
// transparent grid whose columns follow the edge (resampled every 24 units)
// and whose rows follow the profile (x outward, y up, z along the edge).
// Each column falls until a pick along it hits something; the rows below
// the landing collapse onto it and vanish. Where the water lands the sheet
// seeds spray, the waterfall sound and, on water, ripples through the
// walkthrough's effects (WaterSheetEffects); without them the sheet is
// built and drawn all the same.

// What a sheet asks of the walkthrough's effects. The walkthrough
// environment registers it; tests register a recording fake.
class WaterSheetEffects {
 public:
  virtual ~WaterSheetEffects();
  // The spray effect "waterfall_spray_sm" at the point, facing the
  // direction, for the owner; when it is a particle emitter its minimum and
  // maximum sizes are multiplied by sizeFactor, its size velocities by
  // velocityFactor and its alpha by alphaFactor.
  virtual void AddSpray(const Point3& point, const Point3& direction, float sizeFactor,
                        float velocityFactor, float alphaFactor, Object& owner) = 0;
  // The effect of the definition at the point (the waterfall sound).
  virtual void AddEffect(const QString& name, const Point3& point, const Point3& direction,
                         Object& owner) = 0;
  // A ripple emitter in the water object's surface at the point; false
  // when none could be made.
  virtual bool AddRipple(const Point3& point, float amount, float rate, Object& water,
                         Object& owner) = 0;
  // The design's time-of-day preset index (5: evening).
  virtual int GetTimeOfDay() const = 0;
};

WaterSheetEffects* GetWaterSheetEffects();
// Registers the effects (null: none); returns the previous registration.
WaterSheetEffects* SetWaterSheetEffects(WaterSheetEffects* effects);

// Where the sheets of one pool have put their effects, so that sheets of
// neighbouring edges share a sound and do not pile spray on spray.
struct WaterSheetPlacements {
  std::vector<Point3> sprays;
  std::vector<Point3> sounds;
  std::vector<Point3> ripples;
};

// The flow of a pool's falling edge: the flow level's factor (0.5, 0.75 and
// 1 for levels 1, 2 and 3; 0 for any other level: no sheet) times the
// setting "WaterFlowRateScale", which is held within 0.5 .. 2 (a value
// that is no number counts as 1).
float WaterSheetFlow(int flowLevel, float flowRateScale);

class WaterSheet {
 public:
  // The effect of the sheet (watersheet.fx) and the water render class.
  static constexpr int kRenderKind = 57;
  static constexpr int kRenderClass = 5;
  // The edge's resampling and the profile's simplification.
  static constexpr float kColumnSpacing = 24.0f;
  static constexpr int kMaxColumnSegments = 500;
  static constexpr float kTolerance = 0.1f;
  // One texture repeat every 36 units.
  static constexpr float kTextureScale = 0.027777778f;
  // A mesh holds at most this many vertices (16-bit indices).
  static constexpr int kMaxVertices = 65536;
  // The landing pick: flags, view kind, the step back from the row above.
  static constexpr uint32_t kPickFlags = 0x90008;
  static constexpr int kPickViewKind = 8;
  static constexpr float kPickStepBack = 0.1f;
  // The vertices' lift above the built positions.
  static constexpr float kLift = 0.1f;
  // Effects: spacing of the pieces along the landing line and the least
  // distances between sprays, sounds and ripple sources.
  static constexpr float kEffectPiece = 6.0f;
  static constexpr float kSpraySpacing = 6.0f;
  static constexpr float kSoundSpacing = 360.0f;
  static constexpr float kRippleSpacing = 6.0f;
  static constexpr float kRippleAmount = 0.04f;
  static constexpr float kRippleRate = 2.0f;
  static constexpr int kEveningPreset = 5;
  static constexpr float kEveningSprayAlpha = 0.35f;

  // One hit of a landing pick.
  struct Hit {
    Point3 point;
    Object* object = nullptr;
    int kind = 0;  // 5: a water surface
  };
  // A pick from one point to another; true on a hit. By default the
  // scene's objects with the owner left out.
  using Picker = std::function<bool(const Point3& from, const Point3& to, Hit& hit)>;

  // No mesh; flow 1; the material of the device (the software device has
  // its own picture).
  explicit WaterSheet(Object* owner);
  virtual ~WaterSheet();
  WaterSheet(const WaterSheet&) = delete;
  WaterSheet& operator=(const WaterSheet&) = delete;

  // Builds the sheet from the fall profile, the edge line and the outward
  // directions at its ends (each at least two points), in the colour
  // (ARGB; its alpha is the water's opacity) with the flow, and seeds the
  // effects where it lands (placements shared with the pool's other
  // sheets when given). Builds nothing for shorter lists or a grid beyond
  // a mesh's size.
  void Build(const std::vector<Point3>& profile, const std::vector<Point3>& edge,
             const std::vector<Point3>& directions, uint32_t colour, float flow,
             WaterSheetPlacements* placements = nullptr);

  // Queues the sheet on the context's deferred list, keyed by the view
  // depth of its box's centre; nothing without a mesh, in the software
  // device's first pass, in a water reflection or refraction pass, or
  // while the device draws grey.
  void Draw(RenderContext& context);
  // Draws the sheet under the world matrix, both sides, with its flow.
  void DrawDeferred(RenderContext& context, const Matrix4& world);

  void SetPicker(Picker picker) { picker_ = std::move(picker); }

  Object* GetOwner() const { return owner_; }
  float GetFlowRate() const { return flowRate_; }
  const RenderMaterial& GetMaterial() const;
  const BoundingBox& GetBounds() const { return bounds_; }
  Mesh* GetMesh() const { return mesh_.get(); }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Where each column landed, and the water it landed in (or null).
  const std::vector<Point3>& LandingPoints() const { return landings_; }
  const std::vector<Object*>& LandingWaters() const { return landingWaters_; }
  // The placements of this sheet when none were shared.
  const WaterSheetPlacements& OwnPlacements() const { return ownPlacements_; }

 private:
  friend class LWWaterSheet;  // the walkthrough snapshot's copy fills these fields

  bool Pick(const Point3& from, const Point3& to, Hit& hit) const;
  void MakeMaterial(const Color4& colour);
  void SeedEffects(float flow, WaterSheetPlacements& placements);

  Object* owner_ = nullptr;
  std::unique_ptr<Mesh> mesh_;
  QString texture_;
  std::unique_ptr<RenderMaterial> material_;
  float flowRate_ = 1.0f;
  BoundingBox bounds_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Point3> landings_;
  std::vector<Object*> landingWaters_;
  WaterSheetPlacements ownPlacements_;
  Picker picker_;
};

// The queued sheet: drawn under the world matrix of its queueing.
class DeferredRenderWaterSheet : public DeferredRender {
 public:
  DeferredRenderWaterSheet(float key, const Matrix4& world, WaterSheet& sheet);
  void Draw(RenderContext& context) override;

 private:
  Matrix4 world_;
  WaterSheet& sheet_;
};
