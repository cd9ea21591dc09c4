#pragma once
// The road stripe's model as it is drawn. Models belong to the rendering
// layer: the stripe keeps its model as an opaque pointer and reaches it only
// through RoadStripeBodyMaker, which the rendering layer registers at
// start-up (SetMaker<RoadStripeBodyMaker>); tests register a fake. Without a
// registration a stripe keeps its path, values and keys and draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;
struct StripeTriangles;

class RoadStripeBodyMaker {
 public:
  virtual ~RoadStripeBodyMaker();

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // The model gets a new root part holding the triangles (when there are
  // any) in a decal material of the colour (alpha in the top byte); its
  // meshes take no lightmap.
  virtual void Build(const StripeTriangles& triangles, uint32_t colour, Model& model) = 0;
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // Lists the model once.
  virtual void CollectResources(Model& model, std::vector<Resource*>& list) = 0;
};
