#pragma once
// What the makers of the laid slabs' bodies (the patio's, the pool
// decking's) share: the model taken by name and its plan fill, the queries
// every such object forwards to its maker (see BodyLink), and the "top"
// part the accents inset into the paving are cut into.
//
// Models and fills belong to the rendering layer, which registers each
// slab's maker at start-up; tests register a fake.

#include <QString>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
struct PickContext;
struct ScreenRect;

// One texture's share of the model's surfaces of one part id; `owner`
// marks a surface owned by a scene object.
struct SlabSurfaceArea {
  int id = 0;
  float area = 0.0f;
  bool owner = false;
  QString texture;
};

class SlabBodyMaker {
 public:
  virtual ~SlabBodyMaker();

  // An empty model registered under the name, held for the slab until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // The fill rebuilt from the loop.
  virtual void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) = 0;

  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;

  // ---- Accents inset into the paving.

  // Whether the model has the "top" part (the paving surface) that accents
  // are cut into; false by default.
  virtual bool HasTopPart(Model& model);
  // Gives the "top" part fresh copies of the plain paving meshes of the
  // last build, without any accent; nothing by default.
  virtual void RestoreTop(Model& model);
};
