#pragma once
// The walkthrough's local lights: a point or spot light with a colour, a
// distance range and a cone, optionally casting shadows, optionally shown
// as a glow (Corona). Light effects come from the "fx_" parts of lamp
// models whose definition has "Type" "Light", from fires, and from the
// lightmap builder, which keeps one directional light for the sun.
//
// A light never changes the device's lights: the lightmap bake asks each
// light how much it lights a surface point (GetLightAt), and the glow is
// what the walkthrough shows of it.

#include <QString>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "render/environment/effect.h"

class Corona;
class LightEffect;
class Model;

// How much a point is shadowed from a light, 0 lit ... 1 fully shadowed,
// for a surface whose cosine to the light is given (it scales the bias);
// the light is null for the sun. The bake's shadow maps answer it.
class LightShadowSource {
 public:
  virtual ~LightShadowSource();
  virtual float Shadow(const Point3& point, float cosine, const LightEffect* light) = 0;
};

class LightEffect : public Effect {
 public:
  static constexpr int kClassId = kClassLightEffect;
  static constexpr int kDirectional = 0;  // the sun; only through Init
  static constexpr int kPoint = 1;        // lights no surface; shows its glow
  static constexpr int kSpot = 2;
  static constexpr float kOneDegree = 0.017453292f;
  static constexpr float kCoronaFarDistance = 720.0f;
  static constexpr const char* kDefaultCoronaPicture = "corona_garden_point.bmp";

  LightEffect(int id, uint32_t serial);
  // Deletes the glow.
  ~LightEffect() override;

  int GetClassId() const override { return kClassId; }

  // "Pos" (added to the placement), "Color", "OuterInner" and "OuterAngle"
  // (degrees), "NearDist", "FarDist", "CastShadows", "LightType" ("Point"
  // in any case: a point light, else a spot), "CoronaTex" (a picture in
  // "data\ui\"), "CoronaUsesAngles", "AddCorona"; the direction is the
  // placement's, as given. The angles and distances are kept within their
  // limits (SetAngles; near at least 0, far at least near + 1).
  void Setup(const EffectDefinition& definition, const Point3& position,
             const Point3& direction) override;
  // Sets everything directly (the distances unclamped), then the angles
  // through SetAngles.
  void Init(int type, const Point3& position, const Point3& direction, const Point3& colour,
            float innerAngle, float outerAngle, float nearDistance, float farDistance,
            bool addCorona, bool castShadows);

  // Makes the glow on the first step in which "Coronas" is on, the light
  // asks for one and its effective intensity is above 0. Always true.
  bool Step() override;
  // When the light has a glow (whatever the active flag): an LWCorona copy
  // into the snapshot's glows.
  void Export(LWScene& snapshot) override;
  // The glow, when there is one.
  void Draw(RenderContext* context) override;

  // Full cone angles in radians: inner at least 0, outer at least one
  // degree wider than inner.
  void SetAngles(float inner, float outer);
  // Near at least 0, far at least near + 1.
  void SetDistances(float nearDistance, float farDistance);
  // The intensity, passed on to the glow as its largest intensity.
  void SetIntensity(float value);
  float GetIntensity() const { return intensity_; }
  // The glow's sprite size, passed on to the glow.
  float GetCoronaSize() const { return coronaSize_; }
  void SetCoronaSize(float value);
  // The intensity times the light factor of the design's time of day
  // (0 in the daylight presets, 1 otherwise).
  float GetEffectiveIntensity() const;

  // The box the light can reach (recomputed when its placement changed).
  const BoundingBox& GetBounds();

  // How much the light lights the point with the normal, 0 ... 1; the
  // caller multiplies the colour by it. Only spot lights light surfaces.
  // applyNormal weighs by the facing; soft keeps a quarter on back faces
  // and half in shadow. The shadow source (may be null) is asked only
  // when the light casts shadows.
  float GetLightAt(const Point3& point, const Point3& normal, bool applyNormal,
                   LightShadowSource* shadows, bool soft) const;
  // A quick rejection before GetLightAt: false when the point lies well
  // beyond the far distance or its surface clearly faces away.
  bool MayLight(const Point3& point, const Point3& normal) const;
  // Whether the light can reach any point of the box.
  bool IntersectsBox(const BoundingBox& box);

  int GetType() const { return type_; }
  void SetType(int type);
  const Point3& GetPosition() const { return position_; }
  const Point3& GetDirection() const { return direction_; }
  const Point3& GetColour() const { return colour_; }
  void SetColour(const Point3& colour) { colour_ = colour; }
  float GetInnerAngle() const { return innerAngle_; }
  float GetOuterAngle() const { return outerAngle_; }
  float GetNearDistance() const { return nearDistance_; }
  float GetFarDistance() const { return farDistance_; }
  bool CastsShadows() const { return castShadows_; }
  void SetCastShadows(bool on) { castShadows_ = on; }
  bool AddsCorona() const { return addCorona_; }
  void SetAddCorona(bool on) { addCorona_ = on; }
  bool CoronaUsesAngles() const { return coronaUsesAngles_; }
  const QString& GetCoronaTexture() const { return coronaTexture_; }
  // The glow, once made (null before).
  Corona* GetCorona() const { return corona_.get(); }
  // Marked when a light object changed the light after making it.
  bool IsChanged() const { return changed_; }
  void SetChanged(bool on) { changed_ = on; }
  // The slot of the light's own shadow map in the bake's cache; -1: none.
  int GetShadowMapIndex() const { return shadowMapIndex_; }
  void SetShadowMapIndex(int index) { shadowMapIndex_ = index; }

 private:
  void UpdateBounds();

  int type_ = kSpot;
  Point3 position_;
  Point3 direction_{0.0f, 0.0f, 1.0f};
  Point3 colour_;
  float innerAngle_ = 0.0f;
  float outerAngle_ = 1.5707964f;
  float cosHalfInner_ = 1.0f;
  float cosHalfOuter_ = 0.70710677f;
  float nearDistance_ = 0.0f;
  float farDistance_ = 120.0f;
  bool addCorona_ = true;
  float intensity_ = 0.4f;
  float coronaSize_ = 30.0f;
  bool castShadows_ = false;
  std::unique_ptr<Corona> corona_;
  QString coronaTexture_;
  BoundingBox bounds_;
  bool boundsDirty_ = true;
  // The cone of the box test: 1 / sin(h), sin^2(h), cos^2(h) of half the
  // outer angle h (at least half a degree).
  float coneInvSin_ = 1.0f;
  float coneSinSquared_ = 0.5f;
  float coneCosSquared_ = 0.5f;
  bool coronaUsesAngles_ = false;
  bool changed_ = false;
  int shadowMapIndex_ = -1;
};

using CreatorLightEffect = ClassCreator<LightEffect>;
ControlCreator* GetCreatorLightEffect();

// A lamp of a model as the light objects keep it: the definition's name
// (the part name without "fx_"), where it is and where it points (world),
// point (1) or spot (2), its far distance and outer angle (radians).
struct ModelLightInfo {
  QString name;
  Point3 position;
  Point3 normal;
  int type = LightEffect::kSpot;
  float farDistance = 48.0f;
  float outerAngle = 1.5707964f;
};

// Appends one record per effect part of the model whose definition in the
// scene's effect library is a light ("OuterAngle" default 90 degrees,
// "FarDist" 48, "LightType" "Point" for a point light). Parts whose
// definition is missing are skipped (the library logs them).
void CollectModelLightEffects(Model& model, std::vector<ModelLightInfo>& out);

// The sphere against the cone from the apex along the unit axis, whose
// half angle h is given by 1 / sin(h), sin^2(h) and cos^2(h).
bool SphereIntersectsCone(const Point3& centre, float radius, const Point3& apex,
                          const Point3& axis, float invSin, float sinSquared, float cosSquared);

// Makes the walkthrough's light effects for the light objects (landscape,
// street, pool and building lights), in place of the planning views' light
// service that only reads the lamps and draws their cones. Register once
// the effect library exists; Unregister puts the previous service back.
void RegisterWalkthroughLights();
void UnregisterWalkthroughLights();
