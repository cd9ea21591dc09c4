#pragma once
// The retaining wall's body as it is drawn: its model (the wall faces swept
// along the top line, with the cap) and its plan fill (the footprint).
//
// Meshes, models and fills belong to the rendering layer. The wall keeps
// them as opaque pointers and reaches them only through RetWallBodyMaker,
// which the rendering layer registers at start-up (SetMaker<RetWallBodyMaker>);
// tests register a fake. Without a registration a wall has no model and no
// fill: it keeps its lines, bounds and terrain cut and draws nothing.
//
// What to sweep is decided here, in the wall: the whole top line, or the
// level pieces of a stepped wall (SplitSteppedWall). The maker sweeps each
// run with the wall's section and puts the meshes into the model.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "objects/terrain/retwallsteps.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
class RetWall;
struct PickContext;

// The runs of one build and the section they share.
struct RetWallSweep {
  // Each run is swept on its own: one run along the whole top line, or one
  // per level piece of a stepped wall. A wall of fewer than two vertices
  // has none.
  std::vector<RetWallPiece> runs;
  float width = 12.0f;
  // The y of the wall's bottom.
  float bottom = 0.0f;
  // The cap: its kind (0 none, 1 flat, 2 bullnose, 3 seamless, 4 rough
  // cut), thickness and overhang.
  uint32_t capKind = 0;
  float capHeight = 0.0f;
  float capOverhang = 0.0f;
};

class RetWallBodyMaker {
 public:
  // The part ids written into the wall's meshes: the cap (and the second
  // face set of a rough-cut cap) takes the cap material, the wall faces
  // the wall material.
  static constexpr int kCapPart = 1;
  static constexpr int kRoughCapPart = 42;
  static constexpr int kWallPart = 10;

  virtual ~RetWallBodyMaker();

  // An empty model registered under the name, held for the wall until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // A new empty fill, owned by the wall until DeleteFill.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // Sweeps every run of the sweep with the wall's materials: the model
  // gets a new root part holding the wall faces, then the cap (the old root
  // is deleted); the fill is rebuilt from the runs' footprint loops, flat
  // at height 0. No runs leave an empty model and an empty fill.
  virtual void Build(RetWall& wall, const RetWallSweep& sweep, Model& model, FillMesh& fill) = 0;

  // The box of the model's meshes; false when the model holds none.
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The model's nearest hit goes into the pick context.
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  // The part id of one of the model's materials (kCapPart, ...).
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The walkthrough's own copy of the model (one per listing pass) goes
  // into the resource list; a copy made now takes the wall's two materials
  // into its meshes.
  virtual void CollectResources(RetWall& wall, Model& model, std::vector<Resource*>& list) = 0;
};
