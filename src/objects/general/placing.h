#pragma once
// What pictures and 3-D text share in placing themselves: the ground under
// them, their plan turns and scales about a pivot, and the drawable model
// they hold from the rendering layer's maker.

#include <QString>

#include "core/makerregistry.h"
#include "geometry/point.h"

class Model;
class Object;

// The ground under the position: a downward pick through the scene that
// leaves the object itself out and stops only on surfaces (the terrain,
// raised and secondary surfaces) that are not being edited. 0 where
// nothing is hit.
float GroundHeightUnder(Object& self, const Point3& position);

// The plan position (x and z) of the start position turned by the angle
// (radians) about the vertical line through the centre.
Point3 PlanTurnedAbout(const Point3& centre, const Point3& start, float angle);
// The plan position of the start position scaled about the centre by
// 1 + the added scale (x and z).
Point3 PlanScaledAbout(const Point3& centre, const Point3& start, const Point3& addedScale);

// A model taken by name from the maker the rendering layer registered
// (GetMaker<Maker>).
// When the registration changes, the model belongs to a maker that is gone
// or no longer ours to ask: it is dropped, never handed back, and a new one
// is taken from the maker registered now.
template <class Maker>
class HeldModel {
 public:
  // The registered maker, with the model taken from it when none is held;
  // null without a maker or a model.
  Maker* Take(const QString& name) {
    Maker* registered = GetMaker<Maker>();
    if (maker_ != registered) {
      model_ = nullptr;
      maker_ = registered;
    }
    if (maker_ != nullptr && model_ == nullptr) model_ = maker_->TakeModel(name);
    return model_ != nullptr ? maker_ : nullptr;
  }
  // The maker while it is still the registered one and a model is held.
  Maker* Live() const {
    return model_ != nullptr && maker_ != nullptr && maker_ == GetMaker<Maker>() ? maker_ : nullptr;
  }
  // Gives the model back while its maker is still registered.
  void Release() {
    if (Maker* maker = Live()) maker->ReleaseModel(model_);
    model_ = nullptr;
  }
  Model* Get() const { return model_; }

 private:
  Model* model_ = nullptr;
  Maker* maker_ = nullptr;
};
