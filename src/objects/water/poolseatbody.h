#pragma once
// The body of a pool seat or pool stairs as it is drawn: its model (built
// by the shared seat and stairs builders against the scene's pools) and its
// solid, kept for the shell build of the pool it stands in.
//
// Models and meshes belong to the rendering layer. The seat keeps them as
// opaque pointers and reaches them only through PoolSeatBodyMaker, which
// the rendering layer registers at start-up (SetMaker<PoolSeatBodyMaker>); tests
// register a fake. Without a registration a seat has no model and no solid:
// it keeps its outline, values and keys, stands at height 0 and draws
// nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class LMapMgr;
class Model;
class Object;
class PoolSeatBase;
class RenderBatch;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;

// The solid of one build (its meshes), owned by the seat until
// PoolSeatBodyMaker::DeleteSolid.
class PoolSeatSolid;

// What one build is asked to make (besides the seat's outline and
// materials, which the maker reads from the seat).
struct PoolSeatBuild {
  bool stairs = false;
  float nosingSize = 6.0f;
  bool addNosing = false;
  bool addTile = false;
  float tileSize = 6.0f;
  float rise = 0.0f;
  float run = 0.0f;
  int32_t numSteps = 0;
  float depth = 0.0f;
};

// What one build gives back.
struct PoolSeatBuilt {
  // The pool's top, or the ground-based height outside every pool.
  float referenceHeight = 0.0f;
  // The pool the outline stands in, or none.
  ControlRef pool;
  // The outlines of the visible tops, for the plan drawing.
  std::vector<std::vector<Point3>> planLines;
  // The new solid (null when the build made none).
  PoolSeatSolid* solid = nullptr;
};

// One surface of the model for the materials list.
struct PoolSeatArea {
  int partId = 0;
  QString textureName;
  float area = 0.0f;
};

class PoolSeatBodyMaker {
 public:
  virtual ~PoolSeatBodyMaker();

  // An empty model registered under the name, held for the seat until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;

  // Builds the seat or stairs into the model (replacing its root).
  virtual void Build(PoolSeatBase& seat, const PoolSeatBuild& build, Model& model,
                     PoolSeatBuilt& out) = 0;
  virtual void DeleteSolid(PoolSeatSolid* solid) = 0;

  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  // The part id of one of the model's materials (2 nosing, 3 tile, 4
  // finish).
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToRenderBatch(Model& model, RenderBatch& batch) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The walkthrough's own copy of the model (one per listing pass) goes
  // into the resource list; a copy made now takes the seat's materials
  // (the finish from the pool's finish when a pool counts).
  virtual void CollectResources(PoolSeatBase& seat, Model& model,
                                std::vector<Resource*>& list) = 0;
  // The area of every surface of the model (all triangles), with the part
  // id and texture name it carries.
  virtual void CollectAreas(Model& model, std::vector<PoolSeatArea>& out) = 0;
};
