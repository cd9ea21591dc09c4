#pragma once
// The patio stairs' flight as it is drawn: its model (treads and risers)
// and the plan lines of the step edges.
//
// Models belong to the rendering layer. The stairs keep theirs as an
// opaque pointer and reach it only through PatioStairsBodyMaker, which the
// rendering layer registers at start-up (SetMaker<PatioStairsBodyMaker>); tests
// register a fake. Without a registration the stairs have no model: they
// keep their path, values and keys and draw nothing.

#include <QString>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class PatioStairs;
class Polyline;
class RenderMaterial;
class Resource;
struct PatioStairsBuild;
struct PickContext;
struct ScreenRect;

class PatioStairsBodyMaker {
 public:
  virtual ~PatioStairsBodyMaker();

  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Plan fills, as every body maker offers them; the stairs draw their
  // plan lines instead and take none.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;
  // Builds the flight into the model and the step edges into the lines;
  // returns the number of steps (0 when nothing can be built).
  virtual int Build(PatioStairs& stairs, const PatioStairsBuild& build, Model& model,
                    std::vector<Polyline>& planLines) = 0;
  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  virtual void CollectResources(PatioStairs& stairs, Model& model,
                                std::vector<Resource*>& list) = 0;
};
