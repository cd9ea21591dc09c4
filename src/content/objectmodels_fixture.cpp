/*
 * Builds a light fixture as one model with its parts under the root. Solid parts enter through
 * Add; both lamp methods work out four corners and a normal, and AddLampQuad turns these into one
 * more part through Add. Write comes last, once the parts are in.
 */
#include "content/objectmodels_fixture.h"

#include <cmath>

#include "content/contentgen.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

FixtureModel::FixtureModel(const QString& name) : model_(name) {
  model_.MakeEmpty();
  model_.RootPart()->SetName(name);
}

void FixtureModel::Add(const QString& name, const Sketch& sketch,
                       const RenderMaterial& material) {
  AddSketch(AddPart(model_.RootPart(), name), sketch, material);
}

void FixtureModel::AddLamp(const char* definition, const Point3& at, Point3 towards) {
  // Unit length matters twice: the 0.9 test below reads y as a cosine, and the corner offsets rely
  // on it.
  towards.Normalize();
  // Two directions across the lamp's face.
  Point3 side = std::fabs(towards.y) > 0.9f ? Point3(1, 0, 0) : Point3(0, 1, 0);
  Point3 across = side.Cross(towards);
  across.Normalize();
  // The first side was only a guess not parallel to the beam; recomputing it squares the face.
  // Towards (0, 0, 1) gives across (1, 0, 0) and side (0, 1, 0).
  side = towards.Cross(across);
  side.Normalize();
  const Point3 corners[4] = {at - across - side, at + across - side, at + across + side,
                             at - across + side};
  AddLampQuad(definition, corners, towards);
}

void FixtureModel::AddDownLamp(const char* definition, const Point3& at) {
  // AddLamp facing straight down would start at x - 1, z + 1 instead, turning the texture
  // coordinates with it.
  const Point3 corners[4] = {{at.x - 1, at.y, at.z - 1},
                             {at.x + 1, at.y, at.z - 1},
                             {at.x + 1, at.y, at.z + 1},
                             {at.x - 1, at.y, at.z + 1}};
  AddLampQuad(definition, corners, Point3(0, -1, 0));
}

void FixtureModel::AddLampQuad(const char* definition, const Point3 (&corners)[4],
                               const Point3& normal) {
  const Flat uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Sketch lamp;
  lamp.Quad(corners, normal, uv);
  Add(QStringLiteral("fx_") + QString::fromLatin1(definition), lamp,
      ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
}

void FixtureModel::Write(ContentWriter& out, const QString& relative) {
  WriteModel(out, relative, model_);
}

RenderMaterial FixturePaint(uint32_t argb) {
  return ColourMaterial(QStringLiteral("metal"), argb);
}

RenderMaterial FixtureLens(uint32_t argb) {
  return ColourMaterial(QStringLiteral("glass shader_glass"), argb);
}

}  // namespace objectmodels
