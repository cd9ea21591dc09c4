#pragma once
// What the program tests of plant legends share: a plant placed in the
// running program's scene as the plant tool places it, and the texts of a
// legend's table.

#include <QString>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/scene.h"
#include "objects/plants/plant.h"
#include "support/legendtexts.h"

// A plant of the model at the point, added to the scene; null when the
// program makes no plant.
inline Plant* PlacePlant(Scene& scene, const QString& model, const Point3& at) {
  auto* plant = dynamic_cast<Plant*>(ControlTable::Current()->CreateControl(kClassPlant));
  if (plant == nullptr) return nullptr;
  plant->Setup(model, at, 0.0f);
  scene.AddObject(*plant, true);
  return plant;
}
