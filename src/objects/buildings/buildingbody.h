#pragma once
// The house's body as it is drawn: its generated model (walls, gables,
// trims and roof) and its plan fill (the footprint).
//
// Meshes, models and fills belong to the rendering layer. The house keeps
// them as opaque pointers and reaches them only through BuildingBodyMaker,
// which the rendering layer registers at start-up (SetMaker<BuildingBodyMaker>);
// tests register a fake. Without a registration a house has no model and
// no fill: it keeps its outline, its wall objects and its bounds (the
// footprint raised to the wall top) and draws nothing.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class Building;
class FillMesh;
class LMapMgr;
class Model;
class Object;
class RenderMaterial;
class Resource;
struct PickContext;

class BuildingBodyMaker {
 public:
  // The part ids written into the house's meshes: walls and gables take
  // the wall material, the pitched roof faces the roof material.
  static constexpr int kWallPart = 10;
  static constexpr int kRoofPart = 11;

  virtual ~BuildingBodyMaker();

  // An empty model registered under the name, held for the house until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // A new empty fill, owned by the house until DeleteFill.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // Generates the shell and roof of the house into the model from its
  // outline and values (the old parts are replaced). An outline that
  // cannot be built leaves what could be built and a line in the log.
  virtual void BuildShell(Building& building, Model& model) = 0;
  // The fill rebuilt from the footprint loop (facing up).
  virtual void BuildFootprint(FillMesh& fill, const std::vector<Point3>& loop, bool closed) = 0;

  // The box of the model's meshes; false when the model holds none.
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The model's nearest hit goes into the pick context.
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  // The part id of one of the model's materials (kWallPart, kRoofPart).
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The walkthrough's own copy of the model (one per listing pass) goes
  // into the resource list; a copy made now takes the house's roof and
  // wall materials into its meshes.
  virtual void CollectResources(Building& building, Model& model,
                                std::vector<Resource*>& list) = 0;
};
