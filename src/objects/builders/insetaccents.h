#pragma once
// The accents inset into a laid slab's paving (the patio, the pool
// decking): the accent objects lying on the slab are cut into the "top"
// part of its model, clipped to solids made from the slab's curves (the
// outer boundary keeps what lies inside it, every hole what lies outside
// it).

#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/planoutline.h"
#include "geometry/point.h"
#include "objects/paving/bodylink.h"

class Model;
class Object;

// Whether an accent's change notice (OnNotify's code, data and size) asks
// for the slab's accents to be gathered again: another accent that is inset
// into it, or a shown one that can rest on its bounds.
bool AccentChangeConcerns(const Object& slab, int code, void* data, int size,
                          const std::vector<ControlRef>& inset, const BoundingBox& bounds);

// Cuts every shown accent lying on the slab into the model's "top" part at
// the top height, filling `inset`. The solids are made from the paths when
// there are none yet (a curve of fewer than three points left out with
// skipShort); nothing is cut when the outer boundary gives no solid.
void GatherIntoTop(Object& slab, Model& model, const std::vector<std::vector<Point3>>& paths,
                   bool skipShort, std::vector<PlanOutline>& solids, const BoundingBox& bounds,
                   float top, std::vector<ControlRef>& inset);

// The same on the slab's body: nothing unless the live maker's model has a
// "top" part, which gets its plain paving back first when accents were
// inset. Maker declares HasTopPart and RestoreTop.
template <class Maker>
void RegatherInsetAccents(Object& slab, const BodyLink<Maker>& body,
                          const std::vector<std::vector<Point3>>& paths, bool skipShort,
                          std::vector<PlanOutline>& solids, const BoundingBox& bounds, float top,
                          std::vector<ControlRef>& inset) {
  Maker* maker = body.Live();
  if (!maker || !maker->HasTopPart(*body.GetModel())) return;
  Model& model = *body.GetModel();
  if (!inset.empty()) {
    inset.clear();
    maker->RestoreTop(model);
  }
  GatherIntoTop(slab, model, paths, skipShort, solids, bounds, top, inset);
}
