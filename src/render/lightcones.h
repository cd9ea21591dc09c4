#pragma once
// The rendering layer's half of light fixtures outside the walkthrough:
// the lamps a fixture model defines, read from the effect definitions its
// "fx_" parts name ("data\effect\<name>.txt", "Type" "Light"), and the
// translucent cones that show a selected light's area of influence in the
// views, drawn with the light cone model "data\ui\light_cone.qvm" (a unit
// cone along +z with its apex at the origin, in a part named "glass").
//
// The walkthrough's light effects are made by the walkthrough environment;
// until it takes this service over, a light makes none.

#include <QString>
#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "objects/general/lighteffects.h"

class Model;

class LightConeService : public LightEffectsService {
 public:
  static constexpr const char* kConeModel = "data\\ui\\light_cone.qvm";
  static constexpr const char* kEffectFolder = "data\\effect\\";

  void CollectLights(Model& model, std::vector<LightRecord>& out) override;
  // Nothing outside the walkthrough environment.
  void CreateLightEffects(Object& owner, Model& model, const LightSettings& settings) override;
  void DrawInfluence(RenderContext& context, const std::vector<LightRecord>& lights,
                     uint32_t colour, float range, float beamRadians) override;
};

// The cones drawn for the lamps: a single point lamp shines all round and
// shows as four level cones (+z, -z, +x, -x) from its place; otherwise one
// cone per spot lamp, point lamps left out. Each cone has the light's own
// range and angle, not the lamp's.
std::vector<LightRecord> InfluenceCones(const std::vector<LightRecord>& lights, float range,
                                        float beamRadians);

// The cone's transform: a cone of the range whose base has the radius
// range × tan(angle / 2), from the lamp's place along its direction.
Matrix4 LightConeMatrix(const LightRecord& lamp, float range, float beamRadians);

// The light cone model from the model source, placed by the matrix, its
// glass coloured in the colour with an alpha that falls from 1 at the apex
// to 0 at the range, quadratically. Null without the model.
Model* BuildLightConeModel(const Matrix4& matrix, const Point3& apex, float range,
                           uint32_t colour);

// Registers the service with the lights (once); Unregister takes it back
// while it is still the registered one.
void RegisterLightCones();
void UnregisterLightCones();
