#pragma once
// The hedge's model as it is drawn, and its plan footprint. The geometry is
// made in this layer (hedgegeometry.h); the model that holds it, the fill
// and the leaf picture belong to the rendering layer, which the hedge
// reaches only through HedgeBodyMaker, registered at start-up
// (SetMaker<HedgeBodyMaker>); tests register a fake. Without a registration a
// hedge has no model and no leaves: it keeps its line, values and keys and
// draws nothing.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class FillMesh;
class Hedge;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct HedgeGeometry;
struct PickContext;
struct ScreenRect;

class HedgeBodyMaker {
 public:
  // The part-material ids of the model's meshes: the body and the blend
  // layer carry the hedge's material, the leaves the leaf picture.
  static constexpr int kBodyPart = 13;
  static constexpr int kLeafPart = 14;
  static constexpr int kOtherBodyPart = 15;

  virtual ~HedgeBodyMaker();

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // The leaf picture of that stored path, or null when no picture of its
  // own loads from it (a missing file gives no stand-in picture here).
  virtual Resource* LoadLeafTexture(const QString& path) = 0;
  // The model gets a new root part holding the body, the blend layer and,
  // with a leaf picture and leaves, the leaf cards; the fill is rebuilt
  // from the strip's loops.
  virtual void Build(Hedge& hedge, HedgeGeometry& geometry,
                     const std::vector<std::vector<Point3>>& loops, Model& model,
                     FillMesh& fill) = 0;
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual void CollectResources(Hedge& hedge, Model& model, std::vector<Resource*>& list) = 0;
};
