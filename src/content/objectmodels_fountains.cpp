// The fountain library beyond the two-tier default (Fountain5, written with
// the site models): a three-tier fountain, a wall fountain whose lip pours
// a curtain into its trough, a bell fountain in a low round pool and a
// trumpet fountain; and the folder's information file.
//
// As every fountain, each stands on y = 0 centred on its axis. Effect parts
// say where the water goes: "fx_pool..." a basin's water surface (a disc at
// the water level), "fx_bell..." and "fx_trump..." a sheet of water round
// the part (a small disc where the water leaves the spout; the sheet's
// radius is the disc's plus 6), "fx_waterfall..." a film running out from
// the part over the surfaces below it, "fx_rip..." a ripple point. Parts
// named "nozzle..." are the spouts (not picked), "preview..." only show in
// the library's pictures.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

RenderMaterial Stone() { return ColourMaterial(QStringLiteral("stone"), 0xFFDCD6C8); }
RenderMaterial DarkStone() { return ColourMaterial(QStringLiteral("dark stone"), 0xFF8C877C); }
RenderMaterial WallStone() {
  return TextureMaterial(QStringLiteral("wall stone"),
                         QStringLiteral("data\\retwall\\stone188.jpg"));
}
RenderMaterial Bronze() { return ColourMaterial(QStringLiteral("bronze"), 0xFF6B5536); }
RenderMaterial Water() { return ColourMaterial(QStringLiteral("water shader_water"), 0xA0386A80); }

// A flat disc facing up at height y (the profile runs in towards the axis,
// so its normal points up).
Sketch Disc(float radius, float y, int sides) {
  Sketch disc;
  disc.Revolve({{radius, y}, {0, y}}, sides, 48, false);
  return disc;
}

// A round basin: outer wall up to `rim`, a lip `lip` wide, the inner wall
// down to a floor at `floor`.
Sketch Basin(float radius, float rim, float lip, float floor, int sides) {
  Sketch basin;
  basin.Revolve(
      {{0, 0}, {radius, 0}, {radius, rim}, {radius - lip, rim}, {radius - lip, floor}, {0, floor}},
      sides, 24, false);
  return basin;
}

// A bowl on the axis: its underside from the stem at `bottom` out to the
// rim at `top`, then in along the water line.
Sketch Bowl(float radius, float bottom, float top, float stem, int sides) {
  Sketch bowl;
  bowl.Revolve({{0, bottom},
                {stem, bottom},
                {radius * 0.8f, top - 2},
                {radius, top},
                {radius - 1.5f, top},
                {radius - 1.5f, top - 2.5f},
                {0, top - 2.5f}},
               sides, 24, false);
  return bowl;
}

// A spout pipe on the axis from `bottom` to `top`, `radius` round, with a
// closed top.
Sketch Pipe(float radius, float bottom, float top) {
  Sketch pipe;
  pipe.Revolve({{radius, bottom}, {radius, top}, {0, top}}, 16, 12, false);
  return pipe;
}

// Three bowls, each smaller and higher, on a stem in a wide basin; the top
// spout's bell falls into the top bowl.
void WriteTieredFountain(ContentWriter& out) {
  NewModel fountain(QStringLiteral("Tiered Fountain3"));
  fountain.Add("basin", Basin(48, 18, 3, 3, 48), Stone());
  Sketch stem;
  stem.Revolve({{7, 3}, {5, 10}, {4, 74}, {0, 74}}, 24, 24, false);
  fountain.Add("stem", stem, Stone());
  fountain.Add("bowl_lower", Bowl(24, 30, 38, 5, 40), Stone());
  fountain.Add("bowl_middle", Bowl(16, 52, 58, 4, 32), Stone());
  fountain.Add("bowl_top", Bowl(9, 68, 72, 3, 24), Stone());
  fountain.Add("nozzle", Pipe(1, 72, 80), Bronze());
  fountain.Add("fx_pool", Disc(45, 14, 48), Water());
  fountain.Add("fx_pool_lower", Disc(22, 36, 40), Water());
  fountain.Add("fx_pool_middle", Disc(14.5f, 56, 32), Water());
  fountain.Add("fx_pool_top", Disc(7.5f, 70, 24), Water());
  fountain.Add("fx_bell", Disc(3, 80, 12), Water());
  fountain.Add("fx_rip", Disc(4, 14.2f, 8), Water());
  WriteModel(out, QStringLiteral("fountain/Tiered Fountain3.qvm"), fountain.model);
}

// A stone wall 60 wide with a lip that sticks out over a trough: the water
// runs as a curtain from the lip down into the trough. The preview shows
// the falling water as a sheet.
void WriteWallFountain(ContentWriter& out) {
  NewModel fountain(QStringLiteral("Wall Fountain2"));
  Sketch wall;
  wall.Box({-30, 0, -6}, {30, 66, 0}, 24);
  fountain.Add("wall", wall, WallStone());
  Sketch trough;
  trough.Box({-24, 0, 0}, {24, 3, 18}, 24);
  trough.Box({-24, 3, 16}, {24, 16, 18}, 24);
  trough.Box({-24, 3, 0}, {-22, 16, 16}, 24);
  trough.Box({22, 3, 0}, {24, 16, 16}, 24);
  fountain.Add("trough", trough, DarkStone());
  Sketch lip;
  lip.Box({-10, 40, 0}, {10, 42, 5}, 24);
  fountain.Add("nozzle_lip", lip, DarkStone());
  Sketch pool;
  pool.Polygon({{-22, 13, 0}, {-22, 13, 16}, {22, 13, 16}, {22, 13, 0}}, {0, 1, 0}, 48);
  fountain.Add("fx_pool", pool, Water());
  Sketch spill;
  spill.Polygon({{-8, 42.1f, 1}, {-8, 42.1f, 5}, {8, 42.1f, 5}, {8, 42.1f, 1}}, {0, 1, 0}, 48);
  fountain.Add("fx_waterfall", spill, Water());
  Sketch sheet;
  const Point3 corners[4] = {{-8, 13, 6}, {-8, 40, 5.2f}, {8, 40, 5.2f}, {8, 13, 6}};
  const Flat uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  sheet.Quad(corners, {0, 0, 1}, uv);
  fountain.Add("preview_sheet", sheet, Water());
  WriteModel(out, QStringLiteral("fountain/Wall Fountain2.qvm"), fountain.model);
}

// A low round pool with a bronze pipe in the middle whose wide bell of
// water falls back into the pool.
void WriteBellFountain(ContentWriter& out) {
  NewModel fountain(QStringLiteral("Bell Fountain1"));
  fountain.Add("pool", Basin(40, 10, 2.5f, 2, 48), Stone());
  fountain.Add("nozzle", Pipe(1.5f, 2, 26), Bronze());
  Sketch cap;
  cap.Revolve({{4, 26}, {4, 27}, {0, 28}}, 24, 12, false);
  fountain.Add("nozzle_cap", cap, Bronze());
  fountain.Add("fx_pool", Disc(37.5f, 8, 48), Water());
  fountain.Add("fx_bell", Disc(12, 28.5f, 24), Water());
  fountain.Add("fx_rip", Disc(3, 8.2f, 8), Water());
  WriteModel(out, QStringLiteral("fountain/Bell Fountain1.qvm"), fountain.model);
}

// A square pool with a slim jet whose trumpet of water rises before it
// falls back.
void WriteTrumpetFountain(ContentWriter& out) {
  NewModel fountain(QStringLiteral("Trumpet Fountain1"));
  Sketch pool;
  pool.Box({-36, 0, -36}, {36, 2, 36}, 24);
  pool.Box({-36, 2, -36}, {36, 12, -33}, 24);
  pool.Box({-36, 2, 33}, {36, 12, 36}, 24);
  pool.Box({-36, 2, -33}, {-33, 12, 33}, 24);
  pool.Box({33, 2, -33}, {36, 12, 33}, 24);
  fountain.Add("pool", pool, Stone());
  fountain.Add("nozzle", Pipe(1, 2, 14), Bronze());
  Sketch water;
  water.Polygon({{-33, 10, -33}, {-33, 10, 33}, {33, 10, 33}, {33, 10, -33}}, {0, 1, 0}, 48);
  fountain.Add("fx_pool", water, Water());
  fountain.Add("fx_trump", Disc(6, 14.5f, 16), Water());
  WriteModel(out, QStringLiteral("fountain/Trumpet Fountain1.qvm"), fountain.model);
}

QByteArray FountainInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Bell Fountain1.qvm\tPool Fountains\tBell Fountain\r\n"
         "Fountain5.qvm\tTiered Fountains\tTwo-Tier Fountain\r\n"
         "Tiered Fountain3.qvm\tTiered Fountains\tThree-Tier Fountain\r\n"
         "Trumpet Fountain1.qvm\tPool Fountains\tTrumpet Fountain\r\n"
         "Wall Fountain2.qvm\tWall Fountains\tWall Fountain\r\n";
}

}  // namespace

void GenerateFountainModels(ContentWriter& out) {
  WriteTieredFountain(out);
  WriteWallFountain(out);
  WriteBellFountain(out);
  WriteTrumpetFountain(out);
  out.WriteFile(QStringLiteral("fountain/fountain.inf"), FountainInfo());
}

}  // namespace objectmodels
