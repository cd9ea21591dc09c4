#pragma once
// The patio's body as it is drawn: its model (the paved surface, the slab's
// sides and the border pieces, made by the coping builder) and its plan
// fill.
//
// Models and fills belong to the rendering layer. The patio keeps them as
// opaque pointers and reaches them only through PatioBodyMaker, which the
// rendering layer registers at start-up (SetMaker<PatioBodyMaker>); tests register
// a fake. Without a registration a patio has no model and no fill: it keeps
// its outline, values and keys and draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class Patio;
class RenderBatch;
class RenderMaterial;
class Resource;
struct PatioBuild;
struct PickContext;
struct ScreenRect;

// One texture's share of the model's surfaces of one part id; `owner`
// marks a surface owned by a scene object.
struct PatioSurfaceArea {
  int id = 0;
  float area = 0.0f;
  bool owner = false;
  QString texture;
};

class PatioBodyMaker {
 public:
  virtual ~PatioBodyMaker();

  // An empty model registered under the name, held for the patio until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // Builds the model from the request: a new root part holding "coping"
  // (the border), "top" (the paving surface) and the sides. The border
  // pieces' plan lines go to borderLines.
  virtual void Build(Patio& patio, const PatioBuild& build, Model& model,
                     std::vector<std::vector<Point3>>& borderLines) = 0;
  // The fill rebuilt from the loop.
  virtual void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) = 0;

  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The walkthrough's copy of the model, with the patio's two materials.
  virtual void CollectResources(Patio& patio, Model& model, std::vector<Resource*>& list) = 0;
  // The areas of the model's surfaces that carry one of the part ids.
  virtual void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                                   std::vector<PatioSurfaceArea>& out) = 0;

  // ---- Accents inset into the paving.

  // Whether the model has the "top" part (the paving surface) that accents
  // are cut into; false by default.
  virtual bool HasTopPart(Model& model);
  // Gives the "top" part fresh copies of the plain paving meshes of the
  // last build, without any accent; nothing by default.
  virtual void RestoreTop(Model& model);
};
