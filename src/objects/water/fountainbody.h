#pragma once
// What a fountain needs of the rendering layer: its three water textures,
// the effect parts of its model, the water meshes built around the bell,
// trumpet and curtain parts, the droplet streams that ripple them while the
// walkthrough runs, and the binding of the water material.
//
// The fountain keeps the render side's state in an opaque FountainBody and
// reaches it only through FountainBodyMaker, which the rendering layer
// registers at start-up (SetMaker<FountainBodyMaker>); tests register a fake.
// Without a registration a fountain keeps its placement and keys, and its
// model (when there is an accessory model maker) shows no water.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class Fountain;
class FountainBody;  // the render side's state of one fountain
class LWScene;
class Model;
class Part;
class RenderMaterial;
class ShaderState;

// One "fx_" part of the model that has meshes: its placement in world
// space (the centroid of its first mesh and the normal of that mesh's
// first triangle).
struct FountainEffectPart {
  QString name;
  Part* part = nullptr;
  Point3 centre;
  Point3 direction;
};

class FountainBodyMaker {
 public:
  virtual ~FountainBodyMaker();

  // The body of a new fountain: one use of each of the bump texture, the
  // break-up mask and the break-up scroll. DestroyBody gives them back and
  // deletes the streams.
  virtual FountainBody* CreateBody(Fountain& fountain) = 0;
  virtual void DestroyBody(FountainBody* body) = 0;

  // Takes the generated water parts out of a freshly taken model and
  // deletes them, answers the model's bounds then (world space), deletes
  // the "preview" parts and makes the "nozzle" parts unpickable.
  virtual BoundingBox PrepareModel(Model& model) = 0;
  // The "fx_" parts with meshes, in model order.
  virtual void CollectEffectParts(Model& model, std::vector<FountainEffectPart>& out) = 0;
  // Takes the part out of the model and deletes it.
  virtual void DeletePart(Model& model, Part* part) = 0;

  // One bell (0), trumpet (1) or curtain (2) stream around the effect part:
  // its water mesh in a new generated part of the model and, while the
  // walkthrough runs, a droplet stream on that mesh in the body.
  virtual void BuildWaterStream(Fountain& fountain, FountainBody& body, Model& model, int kind,
                                Part* part, const Point3& centre, bool walkthrough) = 0;

  virtual int StreamCount(const FountainBody& body) const = 0;
  // Deletes every stream (its droplet stream first).
  virtual void ClearStreams(FountainBody& body) = 0;
  // Displaces every stream's water for the flow rate at the animation time
  // (seconds).
  virtual void AnimateStreams(Fountain& fountain, FountainBody& body, float time) = 0;

  // Puts the fountain's water material inputs into the shader state.
  virtual void BindWaterMaterial(Fountain& fountain, FountainBody& body, ShaderState& state,
                                 const RenderMaterial& material) = 0;
  // The shaders' water glow for the draw that follows.
  virtual void SetWaterGlow(float glow) = 0;

  // The walkthrough snapshot's export: a flowing-water copy of every
  // stream, in list order, animated as the fountain animates it. Nothing
  // by default.
  virtual void CollectAllResources(Fountain& fountain, FountainBody& body, LWScene& record);
};
