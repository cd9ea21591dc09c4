// More garden light fixtures for data/light (their lines stand in the
// folder's information file, written with the first fixtures): an
// in-ground well light, a tiered path light, a twin spotlight on a stake
// and a globe post light.
//
// As with every light fixture, each model stands on y = 0 centred on its
// pole; a lamp is an effect part "fx_<definition>" whose centre is where
// the light starts and whose normal is where it shines ("pointlight" all
// round, "spotlight" in a cone along the normal), and parts named "glass"
// glow in the light's colour at night.
#include <QString>
#include <cmath>

#include "content/contentgen.h"
#include "content/objectmodels_fixture.h"
#include "content/objectmodels_parts.h"
#include "geometry/matrix4.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

// An in-ground well light: only its low round rim shows above the ground,
// round a flat lens with a lamp under it shining straight up.
void WriteWellLight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Light61"));
  Sketch rim;
  rim.Revolve({{2.4f, 0.5f}, {4.5f, 0.5f}, {4.5f, 0}, {2.4f, 0}}, 24, 12, false);
  light.Add(QStringLiteral("fixture"), rim, FixturePaint(0xFF4A4C4E));
  Sketch lens;
  lens.Revolve({{0, 0.4f}, {2.4f, 0.4f}}, 24, 12, false);
  light.Add(QStringLiteral("glass"), lens, FixtureLens(0xB4FFF2D0));
  light.AddLamp("spotlight", {0, 0.45f, 0}, {0, 1, 0});
  light.Write(out, QStringLiteral("light/Light61.qvm"));
}

// A tiered path light 22 high: a round stem under three stacked louvres
// and a cap; the lamp shines all round from inside the louvres.
void WriteTieredPathLight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Light88"));
  Sketch body;
  body.Revolve({{2.5f, 0}, {2.5f, 0.5f}, {0.6f, 1}, {0.6f, 15}, {0, 15}}, 16, 12, false);
  for (int tier = 0; tier < 3; ++tier) {
    body.SetPlacement(Matrix4::Translation(0, 15.5f + 2.0f * tier, 0));
    body.Revolve({{0.8f, 1.2f}, {3.6f, 0}, {3.6f, 0.2f}, {0.8f, 1.5f}}, 16, 12, false);
  }
  body.SetPlacement(Matrix4::Translation(0, 21.5f, 0));
  body.Revolve({{0, 0.8f}, {3.8f, 0}, {3.8f, 0.2f}, {0, 1}}, 16, 12, false);
  light.Add(QStringLiteral("fixture"), body, FixturePaint(0xFF3B3024));
  Sketch lens;
  lens.SetPlacement(Matrix4::Translation(0, 15, 0));
  lens.Revolve({{0.7f, 0}, {0.7f, 6.5f}}, 16, 12, false);
  light.Add(QStringLiteral("glass"), lens, FixtureLens(0xB4FFF2D0));
  light.AddLamp("pointlight", {0, 18, 0}, {0, -1, 0});
  light.Write(out, QStringLiteral("light/Light88.qvm"));
}

// Two spotlight cans on one ground stake, tilted 35 degrees from up, one
// towards -x and one towards +x; each has its own beam.
void WriteTwinSpotlight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Garden Light26"));
  Sketch body;
  body.Box({-0.5f, 0, -0.5f}, {0.5f, 6, 0.5f}, 12);
  body.Box({-2.5f, 6, -0.5f}, {2.5f, 7, 0.5f}, 12);
  Sketch lenses;
  const float tilt = static_cast<float>(35 * M_PI / 180);
  struct Lamp {
    Point3 front;
    Point3 axis;
  };
  Lamp lamps[2];
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    // RotationZ turns up towards -x for a positive angle.
    Matrix4 can = Matrix4::RotationZ(-side * tilt);
    can.AddTranslationXYZ(2.2f * side, 7, 0);
    body.SetPlacement(can);
    body.Revolve({{0, 0}, {1.5f, 0}, {1.5f, 4.5f}, {1.7f, 4.5f}, {1.7f, 4.9f}, {0, 4.9f}}, 20,
                 12, false);
    lenses.SetPlacement(can);
    lenses.Revolve({{0, 4.95f}, {1.5f, 4.95f}}, 20, 12, false);
    lamps[i] = {TransformCoord(Point3(0, 5.0f, 0), can), TransformNormal(Point3(0, 1, 0), can)};
  }
  light.Add(QStringLiteral("fixture"), body, FixturePaint(0xFF2E3A2C));
  light.Add(QStringLiteral("glass"), lenses, FixtureLens(0xC8FFF6DC));
  for (const Lamp& lamp : lamps) light.AddLamp("spotlight", lamp.front, lamp.axis);
  light.Write(out, QStringLiteral("light/Garden Light26.qvm"));
}

// A globe post light 84 high: a tapered round post on a square base,
// carrying a white globe; the lamp shines all round from the globe's
// middle.
void WriteGlobePostLight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Light140"));
  Sketch body;
  body.Box({-3, 0, -3}, {3, 4, 3}, 12);
  body.Revolve({{2.2f, 4}, {1.6f, 10}, {1.3f, 70}, {2.2f, 72}, {2.2f, 73}, {0, 73}}, 16, 12,
               false);
  light.Add(QStringLiteral("fixture"), body, FixturePaint(0xFF202224));
  Sketch globe;
  std::vector<Flat> profile;
  for (int step = 0; step <= 8; ++step) {
    const float a = static_cast<float>(M_PI * step / 8);
    profile.push_back({5.5f * std::sin(a), 78.5f - 5.5f * std::cos(a)});
  }
  globe.Revolve(profile, 20, 12, true);
  light.Add(QStringLiteral("glass"), globe, FixtureLens(0xD2FFFFF4));
  light.AddLamp("pointlight", {0, 78.5f, 0}, {0, -1, 0});
  light.Write(out, QStringLiteral("light/Light140.qvm"));
}

}  // namespace

void GenerateGardenLightModels(ContentWriter& out) {
  WriteWellLight(out);
  WriteTieredPathLight(out);
  WriteTwinSpotlight(out);
  WriteGlobePostLight(out);
}

}  // namespace objectmodels
