#pragma once
// Shared by the light fixture libraries of the object-model area: a fixture
// model built part by part with its lamps, and the fixtures' materials.
//
// A lamp is an effect part "fx_<definition>": a quad 2 across whose centre
// is where the light starts and whose normal is where it shines.

#include <QString>
#include <cstdint>

#include "content/objectmodels_parts.h"
#include "geometry/point.h"
#include "render/model.h"

class ContentWriter;

namespace objectmodels {

class FixtureModel {
 public:
  explicit FixtureModel(const QString& name);

  void Add(const QString& name, const Sketch& sketch, const RenderMaterial& material);
  // A lamp centred on the point, facing (shining) along `towards`.
  void AddLamp(const char* definition, const Point3& at, Point3 towards);
  // A lamp at the point shining down, its corners from the least x and z
  // on round towards +x.
  void AddDownLamp(const char* definition, const Point3& at);
  void Write(ContentWriter& out, const QString& relative);

 private:
  void AddLampQuad(const char* definition, const Point3 (&corners)[4], const Point3& normal);

  Model model_;
};

// A fixture's painted metal, and a lens that glows in the light's colour.
RenderMaterial FixturePaint(uint32_t argb);
RenderMaterial FixtureLens(uint32_t argb);

}  // namespace objectmodels
