// The waterfall library beyond the default (waterfall44, written with the
// site models): a two-step cascade whose upper sheet falls onto a middle
// ledge and whose lower sheet falls from there to the ground, and a wide
// spill from a long ledge; and the folder's information file.
//
// As every waterfall, each stands on y = 0 with its water falling towards
// +z. Corner parts mark the sheets: "fx_wfall<n>_<k>" (or the short
// "fx_wf<n>_<k>"), corners 0 and 1 the ends of the top edge, 2 and 3 the
// ends of the bottom edge, the water running from 0 towards 3 and from 1
// towards 2; each corner is the centre of its small marker box. Parts named
// "preview..." show the water in the library's pictures only.
#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

RenderMaterial RockFace() {
  return TextureMaterial(QStringLiteral("rock"), QStringLiteral("data\\rock\\rock30.jpg"));
}
RenderMaterial LedgeStone() {
  return TextureMaterial(QStringLiteral("ledge"), QStringLiteral("data\\retwall\\stone188.jpg"));
}
RenderMaterial Water() { return ColourMaterial(QStringLiteral("water shader_water"), 0xA0386A80); }

// A rough block of rock: a faceted solid of revolution (seven flat sides)
// standing on its base at the place, `radius` wide and `height` high.
void Boulder(Sketch& sketch, const Point3& at, float radius, float height) {
  sketch.SetPlacement(Matrix4::Translation(at.x, at.y, at.z));
  sketch.Revolve({{0, 0},
                  {radius, 0},
                  {radius * 1.05f, height * 0.35f},
                  {radius * 0.85f, height * 0.85f},
                  {radius * 0.45f, height},
                  {0, height}},
                 7, 36, false, true);
  sketch.SetPlacement(Matrix4());
}

// The corner parts of sheet n: four small marker boxes centred on the
// corners, named with the prefix.
void AddCorners(Part* root, const char* prefix, int n, const Point3 corners[4]) {
  for (int k = 0; k < 4; ++k) {
    Sketch marker;
    const Point3& c = corners[k];
    marker.Box(c - Point3(0.5f, 0.5f, 0.5f), c + Point3(0.5f, 0.5f, 0.5f), 12);
    AddSketch(AddPart(root, QStringLiteral("%1%2_%3").arg(QLatin1String(prefix)).arg(n).arg(k)),
              marker, Water());
  }
}

// A flat pool of water facing up at the height, from (x0, z0) to (x1, z1).
Sketch PoolSurface(float x0, float z0, float x1, float z1, float y) {
  Sketch water;
  water.Polygon({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}}, {0, 1, 0}, 48);
  return water;
}

// Two steps: rocks up to a middle ledge 30 high, more behind up to a top
// ledge 62 high. The upper sheet falls from the top lip (z = -26) onto the
// middle ledge, the lower one from the middle lip (z = -2) into a pool.
void WriteCascade(ContentWriter& out) {
  NewModel cascade(QStringLiteral("waterfall12"));
  Sketch rocks;
  Boulder(rocks, {-30, 0, -12}, 16, 30);
  Boulder(rocks, {30, 0, -12}, 16, 30);
  Boulder(rocks, {0, 0, -16}, 18, 26);
  Boulder(rocks, {-24, 30, -38}, 13, 32);
  Boulder(rocks, {24, 30, -38}, 13, 32);
  Boulder(rocks, {0, 0, -44}, 22, 58);
  AddSketch(AddPart(cascade.Root(), QStringLiteral("rocks")), rocks, RockFace());
  Sketch ledges;
  ledges.Box({-14, 26, -24}, {14, 30, -2}, 24);   // the middle ledge, its lip at z = -2
  ledges.Box({-10, 58, -46}, {10, 62, -26}, 24);  // the top ledge, its lip at z = -26
  AddSketch(AddPart(cascade.Root(), QStringLiteral("ledges")), ledges, LedgeStone());

  const Point3 upper[4] = {{-8, 62, -26}, {8, 62, -26}, {10, 30.5f, -12}, {-10, 30.5f, -12}};
  const Point3 lower[4] = {{-12, 30, -2}, {12, 30, -2}, {15, 1, 16}, {-15, 1, 16}};
  AddCorners(cascade.Root(), "fx_wfall", 1, upper);
  AddCorners(cascade.Root(), "fx_wfall", 2, lower);
  AddSketch(AddPart(cascade.Root(), QStringLiteral("fx_pool")), PoolSurface(-22, 4, 22, 34, 1),
            Water());
  WriteModel(out, QStringLiteral("waterfall/waterfall12.qvm"), cascade.model);
}

// A long flat ledge 48 high over a low rock wall: one wide sheet (the short
// corner names) into a broad pool. The library picture shows the sheet.
void WriteWideSpill(ContentWriter& out) {
  NewModel spill(QStringLiteral("Wide Spill1"));
  Sketch rocks;
  for (int i = 0; i < 5; ++i)
    Boulder(rocks, {-48.0f + 24.0f * static_cast<float>(i), 0, -16}, 15, 44 + (i % 2) * 4);
  AddSketch(AddPart(spill.Root(), QStringLiteral("rocks")), rocks, RockFace());
  Sketch ledge;
  ledge.Box({-34, 44, -30}, {34, 48, -2}, 24);
  AddSketch(AddPart(spill.Root(), QStringLiteral("ledge")), ledge, LedgeStone());

  const Point3 corners[4] = {{-32, 48, -2}, {32, 48, -2}, {36, 1, 18}, {-36, 1, 18}};
  AddCorners(spill.Root(), "fx_wf", 1, corners);
  AddSketch(AddPart(spill.Root(), QStringLiteral("fx_pool")), PoolSurface(-44, 4, 44, 40, 1),
            Water());
  Sketch sheet;
  sheet.Quad(std::array<Point3, 4>{Point3(-32, 48, -2), Point3(32, 48, -2), Point3(36, 1, 18),
                                   Point3(-36, 1, 18)}
                 .data(),
             Point3(0, 0.4f, 1), std::array<Flat, 4>{Flat{0, 0}, {1, 0}, {1, 1}, {0, 1}}.data());
  AddSketch(AddPart(spill.Root(), QStringLiteral("preview_sheet")), sheet, Water());
  WriteModel(out, QStringLiteral("waterfall/Wide Spill1.qvm"), spill.model);
}

QByteArray WaterfallInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "waterfall12.qvm\tCascades\tTwo-Step Cascade\r\n"
         "waterfall44.qvm\tRock Waterfalls\tRock Waterfall\r\n"
         "Wide Spill1.qvm\tSpillways\tWide Spill\r\n";
}

}  // namespace

void GenerateWaterfallModels(ContentWriter& out) {
  WriteCascade(out);
  WriteWideSpill(out);
  out.WriteFile(QStringLiteral("waterfall/waterfall.inf"), WaterfallInfo());
}

}  // namespace objectmodels
