// The light fixture libraries besides the first models of each (written
// with the site models): more lamp posts in data/road/light, where the
// street light picker lists them, and more garden lights in data/light,
// each folder with its information file (categories and display names).
//
// Every model stands on y = 0, centred on its pole. A lamp is an effect
// part "fx_<definition>": a small quad whose centre is where the light
// starts and whose normal is where it shines; "pointlight" shines all
// round, "spotlight" in a cone along the normal. Parts named "glass" glow
// in the light's colour at night.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_fixture.h"
#include "content/objectmodels_parts.h"
#include "geometry/matrix4.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

// ---- Street lights.

// A post-top lantern: a fluted cast pole 12 feet high carrying a four-sided
// lantern with a pointed cap; the lamp hangs inside the lantern.
void WriteLanternPost(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Street Light3"));
  Sketch pole;
  pole.Revolve({{7, 0}, {7, 4}, {5, 8}, {4, 14}, {3, 18}, {2.5f, 130}, {3.5f, 134}, {3.5f, 138},
                {0, 138}},
               8, 24, false, true);
  // The lantern's base and cap, faceted to four sides.
  pole.SetPlacement(Matrix4::Translation(0, 138, 0));
  pole.Revolve({{0, 0}, {9, 2}, {9, 3}, {0, 3}}, 4, 12, false, true);
  pole.SetPlacement(Matrix4::Translation(0, 160, 0));
  pole.Revolve({{0, 0}, {12, 0}, {12, 1.5f}, {1, 9}, {1, 12}, {0, 12}}, 4, 12, false, true);
  light.Add(QStringLiteral("pole"), pole, FixturePaint(0xFF1E2420));
  Sketch panes;
  panes.SetPlacement(Matrix4::Translation(0, 141, 0));
  panes.Revolve({{8, 0}, {10.5f, 19}}, 4, 12, false, true);
  light.Add(QStringLiteral("glass"), panes, FixtureLens(0xB4FFF2D0));
  light.AddDownLamp("pointlight", {0, 152, 0});
  light.Write(out, QStringLiteral("road/light/Street Light3.qvm"));
}

// A twin-arm highway light: a tapered steel pole 25 feet high with two
// arms reaching 60 out on either side, each ending in a flat head whose
// lamp shines down.
void WriteTwinArmLight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Street Light9"));
  Sketch pole;
  pole.Revolve({{6, 0}, {6, 2}, {4.5f, 4}, {3, 296}, {0, 300}}, 16, 48, false);
  Sketch heads;
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side < 0 ? -60 : 0;
    const float x1 = side < 0 ? 0 : 60;
    pole.Box({x0, 292, -1.5f}, {x1, 295, 1.5f}, 24);
    const float c = 60 * side;
    heads.Box({c - 12, 288, -7}, {c + 12, 295, 7}, 24);
  }
  light.Add(QStringLiteral("pole"), pole, FixturePaint(0xFF8A8E92));
  light.Add(QStringLiteral("heads"), heads, FixturePaint(0xFF5A5E62));
  Sketch lenses;
  for (float c : {-60.0f, 60.0f}) lenses.Box({c - 10, 287, -5}, {c + 10, 288, 5}, 24);
  light.Add(QStringLiteral("glass"), lenses, FixtureLens(0xC8FFF6DC));
  light.AddDownLamp("spotlight", {-60, 286.9f, 0});
  light.AddDownLamp("spotlight", {60, 286.9f, 0});
  light.Write(out, QStringLiteral("road/light/Street Light9.qvm"));
}

// A contemporary pole: a square column 16 feet high with a slim head
// cantilevered 30 towards -z; its lamp shines down.
void WriteColumnLight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Street Light12"));
  Sketch column;
  column.Box({-3, 0, -3}, {3, 192, 3}, 24);
  column.Box({-5, 0, -5}, {5, 6, 5}, 24);
  column.Box({-4, 186, -34}, {4, 192, 3}, 24);
  light.Add(QStringLiteral("column"), column, FixturePaint(0xFF3A3C40));
  Sketch lens;
  lens.Box({-3.5f, 185, -32}, {3.5f, 186, -14}, 24);
  light.Add(QStringLiteral("glass"), lens, FixtureLens(0xC8FFFFFF));
  light.AddDownLamp("spotlight", {0, 184.9f, -23});
  light.Write(out, QStringLiteral("road/light/Street Light12.qvm"));
}

// ---- Garden lights.

// A bollard light 36 high: a round post with a glass band under its cap;
// the lamp shines all round from inside the band.
void WriteBollardLight(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Light52"));
  Sketch body;
  body.Revolve({{3.5f, 0}, {3.5f, 28}, {0, 28}}, 24, 12, false);
  body.SetPlacement(Matrix4::Translation(0, 33, 0));
  body.Revolve({{0, 0}, {4, 0}, {4, 2}, {2, 3}, {0, 3}}, 24, 12, false);
  light.Add(QStringLiteral("fixture"), body, FixturePaint(0xFF2A2C2E));
  Sketch band;
  band.SetPlacement(Matrix4::Translation(0, 28, 0));
  band.Revolve({{3.3f, 0}, {3.3f, 5}}, 24, 12, false);
  light.Add(QStringLiteral("glass"), band, FixtureLens(0xB4FFF2D0));
  light.AddDownLamp("pointlight", {0, 30.5f, 0});
  light.Write(out, QStringLiteral("light/Light52.qvm"));
}

// A post lantern 72 high: a square post with a small round lantern on top.
void WritePostLantern(ContentWriter& out) {
  FixtureModel light(QStringLiteral("Light96"));
  Sketch body;
  body.Box({-1.5f, 0, -1.5f}, {1.5f, 58, 1.5f}, 12);
  body.SetPlacement(Matrix4::Translation(0, 58, 0));
  body.Revolve({{0, 0}, {3.5f, 0}, {3.5f, 1}, {0, 1}}, 16, 12, false);
  body.SetPlacement(Matrix4::Translation(0, 67, 0));
  body.Revolve({{0, 0}, {4.5f, 0}, {0.8f, 4}, {0.8f, 5}, {0, 5}}, 16, 12, false);
  light.Add(QStringLiteral("fixture"), body, FixturePaint(0xFF1E1E20));
  Sketch globe;
  globe.SetPlacement(Matrix4::Translation(0, 59, 0));
  globe.Revolve({{3, 0}, {3.8f, 4}, {3, 8}}, 16, 12, true);
  light.Add(QStringLiteral("glass"), globe, FixtureLens(0xB4FFF2D0));
  light.AddDownLamp("pointlight", {0, 62.9f, 0});
  light.Write(out, QStringLiteral("light/Light96.qvm"));
}

// The libraries' information: file, category and display name.
QByteArray StreetLightInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Street Light3.qvm\tPost Top\tLantern Post\r\n"
         "Street Light7.qvm\tArm\tCobra Head\r\n"
         "Street Light9.qvm\tArm\tTwin Arm Highway Light\r\n"
         "Street Light12.qvm\tContemporary\tColumn Light\r\n";
}

QByteArray LandscapeLightInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Garden Light18.qvm\tSpot Lights\tGarden Spotlight\r\n"
         "Garden Light26.qvm\tSpot Lights\tTwin Spotlight\r\n"
         "Light52.qvm\tBollards\tBollard Light\r\n"
         "Light61.qvm\tWell Lights\tIn-Ground Well Light\r\n"
         "Light88.qvm\tPath Lights\tTiered Path Light\r\n"
         "Light96.qvm\tPost Lights\tPost Lantern\r\n"
         "Light140.qvm\tPost Lights\tGlobe Post Light\r\n"
         "Light174.qvm\tPath Lights\tPath Light\r\n";
}

}  // namespace

void GenerateLightModels(ContentWriter& out) {
  WriteLanternPost(out);
  WriteTwinArmLight(out);
  WriteColumnLight(out);
  WriteBollardLight(out);
  WritePostLantern(out);
  out.WriteFile(QStringLiteral("road/light/light.inf"), StreetLightInfo());
  out.WriteFile(QStringLiteral("light/light.inf"), LandscapeLightInfo());
}

}  // namespace objectmodels
