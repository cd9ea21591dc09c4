#pragma once
// What light fixtures (the landscape light, the street light, the house
// light) share of the rendering side and the walkthrough: the lamps a
// fixture model defines, the settings its lamps are lit with, and the
// service that reads the effect definitions, makes the walkthrough's light
// effects and draws a light's area of influence in the plan.
//
// The service belongs to the rendering side and the walkthrough, which
// register it. Without one a light keeps no lamps, makes no effects and
// draws only its fixture.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/proprecord.h"
#include "geometry/point.h"

class Model;
class Object;
class RenderContext;

// One lamp of a fixture model: an effect part whose effect definition is a
// light. Where its light starts and where it points come from the part;
// the kind, reach and cone from its definition.
struct LightRecord {
  static constexpr int kPoint = 1;  // "LightType" "Point": all round
  static constexpr int kSpot = 2;   // any other type: a cone along the direction
  static constexpr float kDefaultRange = 48.0f;        // "FarDist" missing
  static constexpr float kDefaultAngle = 1.5707964f;   // "OuterAngle" missing

  Point3 position;
  Point3 direction;
  // The effect definition: the part's name without its "fx_" prefix.
  QString name;
  int kind = kSpot;
  float range = kDefaultRange;
  // The outer cone angle in radians.
  float angle = kDefaultAngle;
};

// The settings a fixture's lamps are lit with.
struct LightSettings {
  uint32_t colour = 0xFFFFFFFF;
  float range = 36.0f;
  float beamRadians = 0.0f;
  bool castShadows = false;
  bool addCorona = true;
  // Factors on each effect's intensity and on the value it hands to its
  // corona (a street light's glow is twice the size).
  float intensityScale = 1.0f;
  float coronaScale = 1.0f;
};

class LightEffectsService {
 public:
  virtual ~LightEffectsService();
  // Appends a record for every effect part of the model whose definition
  // is a light.
  virtual void CollectLights(Model& model, std::vector<LightRecord>& out) = 0;
  // Makes the model's light effects with the settings; only while the
  // walkthrough runs (nothing otherwise).
  virtual void CreateLightEffects(Object& owner, Model& model, const LightSettings& settings) = 0;
  // Draws the lamps' area of influence in the plan in the colour (with its
  // alpha), reaching the range within the beam angle.
  virtual void DrawInfluence(RenderContext& context, const std::vector<LightRecord>& lights,
                             uint32_t colour, float range, float beamRadians) = 0;
};

// The registered effects, or null; Set returns the previous registration.
LightEffectsService* GetLightEffectsService();
LightEffectsService* SetLightEffectsService(LightEffectsService* effects);
