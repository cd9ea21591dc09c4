#pragma once
// The board fence's models as they are drawn and picked. The layout of the
// parts is worked out in this layer (fencegeometry.h); the models that hold
// them belong to the rendering layer, which the fence reaches only through
// FenceBodyMaker, registered at start-up (SetMaker<FenceBodyMaker>); tests
// register a fake. Without a registration a fence has no model: it keeps
// its line, values and keys, lays its parts out and draws nothing, and its
// cap names read back as none.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"

class Fence;
class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct FenceLayout;
struct PickContext;
struct ScreenRect;

class FenceBodyMaker {
 public:
  virtual ~FenceBodyMaker();

  // ---- The fence model and the pick model, taken by name.

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Fences have no plan fill; these exist for the shared body link.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // The fence model gets a new part tree of the layout's parts (the part
  // models of the fence's board style, post, rail and cap, with its
  // texture), the pick model the fence's simplified pick shape.
  virtual void Build(Fence& fence, const FenceLayout& layout, Model& model, Model& pickModel) = 0;

  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // Adds the model to the list unless it holds it already.
  virtual void CollectResources(Model& model, std::vector<Resource*>& list) = 0;

  // ---- The post-cap list (made on first use).

  // Entry 0 is never offered, entry 1 stands for no cap, then the cap
  // models of data\deck_fence\postcap\ by name. Name of an index ("" past
  // the end), index of a name (0 when absent) and the names,
  // comma-separated.
  virtual QString CapName(int index) = 0;
  virtual int FindCap(const QString& name) = 0;
  virtual QString CapNamesText() = 0;
};
