#pragma once
// The edging's strip as it is drawn: its model (the strip swept along the
// path) and its plan fill.
//
// Models and fills belong to the rendering layer. The edging keeps them as
// opaque pointers and reaches them only through EdgingBodyMaker, which the
// rendering layer registers at start-up (SetMaker<EdgingBodyMaker>); tests
// register a fake. Without a registration an edging has no model and no
// fill: it keeps its path, values and keys and draws nothing.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"

class Edging;
class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct EdgingBuild;
struct PickContext;
struct ScreenRect;

class EdgingBodyMaker {
 public:
  virtual ~EdgingBodyMaker();

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // Sweeps the strip: the model gets a new root part holding the strip's
  // faces; the fill is rebuilt from the strip's footprint.
  virtual void Build(Edging& edging, const EdgingBuild& build, Model& model, FillMesh& fill) = 0;
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual void CollectResources(Edging& edging, Model& model, std::vector<Resource*>& list) = 0;
};
