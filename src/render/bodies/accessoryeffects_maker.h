#pragma once
// The rendering layer's half of accessories' picture cards and walkthrough
// effects (AccessoryEffectsMaker, registered with the scene renderers).
//
// A picture card is a quad showing a picture from the texture cache, built
// into the accessory's own named model. At walkthrough start the model's
// "placement" parts (guide geometry for designing) are hidden and made
// unpickable, and its "fx_" parts become effects: "fx_pool" a water
// surface, "fx_bird" landing places for birds, "fx_rip" a ripple point,
// "fx_atst" and "fx_wfall" nothing here (their own objects read them), and
// any other "fx_<name>" the effect definition <name> placed at the part's
// first mesh. What the effects become is the walkthrough environment's
// concern: it registers AccessoryPartEffects. Without one the placement
// parts are still hidden and shown again, and no effect is made.

#include <QString>
#include <memory>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/general/accessory.h"

class Part;

// What the walkthrough environment makes of an accessory's effect parts.
class AccessoryPartEffects {
 public:
  // What the effect library holds under a definition name.
  enum class Definition { kMissing, kLight, kOther };

  virtual ~AccessoryPartEffects();
  // A water surface made from the "fx_pool" part into the accessory's list
  // (made by the environment when still null).
  virtual void AddWater(Accessory& owner, Part& part, const Matrix4& parentWorld,
                        std::unique_ptr<AccessoryWater>& water) = 0;
  // Landing places for birds: the centre of each of the part's meshes.
  virtual void AddBirdPlaces(Accessory& owner, Part& part, const Matrix4& parentWorld) = 0;
  // The definition of the name in the effect library (which logs a missing
  // one).
  virtual Definition FindEffect(const QString& name) = 0;
  // A running effect of the definition at the place, facing the direction.
  virtual void AddEffect(const QString& name, const Point3& position, const Point3& direction,
                         Accessory& owner) = 0;
};

AccessoryPartEffects* GetAccessoryPartEffects();
AccessoryPartEffects* SetAccessoryPartEffects(AccessoryPartEffects* effects);

// What an effect part's name asks for.
enum class EffectPartKind {
  kNone,          // not an "fx_" part
  kPool,          // "fx_pool...": a water surface
  kBird,          // "fx_bird...": landing places for birds
  kRipple,        // "fx_rip...": a ripple point
  kLeftToOthers,  // "fx_atst...", "fx_wfall...": read by their own objects
  kNamed,         // any other "fx_<name>": the effect definition <name>
};
// Prefixes compared without regard to case.
EffectPartKind ClassifyEffectPart(const QString& partName);

// Where a named effect goes: the mean of the part's first mesh's vertices
// under the world matrix, facing the normal of its first triangle (turned
// the other way round when the matrix mirrors). False when the part has
// no mesh or its first mesh has no triangle.
bool EffectPartPlacement(const Part& part, const Matrix4& world, Point3& position,
                         Point3& direction);

class AccessoryFxMaker final : public AccessoryEffectsMaker {
 public:
  // The card's faces with the picture's material (padded texture, white,
  // shader kind 23, quality 2) in the model's root part, turned about x by
  // the tilt. False when the model has no root part.
  bool BuildPictureCard(Model& model, const QString& path, float tilt, bool flipH, bool flipV,
                        bool oneSided, QString& textureName, float& aspect) override;
  std::unique_ptr<AccessoryWater> CreatePartEffects(Accessory& accessory, Model& model) override;
  void ResetPlacementParts(Accessory& accessory, Model& model) override;
  bool BindCardTexture(Model& model, const QString& key) override;
};
