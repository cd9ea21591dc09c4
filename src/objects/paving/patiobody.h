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

#include <vector>

#include "core/makerregistry.h"
#include "geometry/point.h"
#include "objects/builders/slabbody.h"

class Model;
class Patio;
class Resource;
struct PatioBuild;

using PatioSurfaceArea = SlabSurfaceArea;

class PatioBodyMaker : public SlabBodyMaker {
 public:
  // Builds the model from the request: a new root part holding "coping"
  // (the border), "top" (the paving surface) and the sides. The border
  // pieces' plan lines go to borderLines.
  virtual void Build(Patio& patio, const PatioBuild& build, Model& model,
                     std::vector<std::vector<Point3>>& borderLines) = 0;
  // The walkthrough's copy of the model, with the patio's two materials.
  virtual void CollectResources(Patio& patio, Model& model, std::vector<Resource*>& list) = 0;
  // The areas of the model's surfaces that carry one of the part ids.
  virtual void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                                   std::vector<PatioSurfaceArea>& out) = 0;
};
