#pragma once
// The panel fence's models as they are drawn. The layout is made in this
// layer (panelfencegeometry.h); the models belong to the rendering layer,
// which the panel fence reaches only through PanelFenceBodyMaker,
// registered at start-up (SetMaker<PanelFenceBodyMaker>); tests register a fake.
// Without a registration a panel fence has no models: it keeps its line,
// values and keys, and draws nothing.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "objects/buildings/panelfencegeometry.h"

class AccessoryMaterials;
class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;

class PanelFenceBodyMaker {
 public:
  virtual ~PanelFenceBodyMaker();

  // The built models, by name ("PanelFence<n>", "PanelFenceSel<n>").
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Panel fences have no plan fill; these exist for the shared body link.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // A working copy of the panel file (stored path form): a new instance
  // with the overrides applied (when given and not empty), independent of
  // the shared meshes, its transforms baked. Null when no model can be had.
  virtual Model* TakeWorkingModel(const QString& path, const AccessoryMaterials* overrides) = 0;
  virtual void ReleaseWorkingModel(Model* model) = 0;
  // The working model's box, its start post's box and the post's slice.
  virtual PanelMeasure MeasurePanel(Model& working) = 0;
  // The working model's root matrix := the fit, transforms baked.
  virtual void FitPanel(Model& working, const Matrix4& root) = 0;
  // The fence model gets a new root part with one child raised by the
  // elevation holding one part per panel of the layout, each made of
  // copies of the working model's meshes placed as PlanPanelPiece says.
  virtual void BuildFence(Model& fence, Model& working, const PanelFenceLayout& layout,
                          float width, float height, float elevation) = 0;
  // The pick model gets a new root part raised by the elevation holding
  // the pick shape of the layout's pick points (nothing without one).
  virtual void BuildPick(Model& pick, const PanelFenceLayout& layout, float elevation) = 0;

  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // Appends the model to the list unless it is there already.
  virtual void CollectResource(Model& model, std::vector<Resource*>& list) = 0;
};
