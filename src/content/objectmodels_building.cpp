// Wall objects of buildings: the default door, window and house light.
//
// A wall object is set against its wall with the back of its bounds (its
// largest z) on the wall's face, so each model lies in x (across the wall)
// and y (up, from y = 0 at its sill or threshold), its depth in z. The door
// and window are the same from both sides, so they read right whichever
// side of the wall faces out. Parts whose names begin "trim" take the
// building's trim colour; a part named "glass" is drawn see-through.
#include <QString>
#include <algorithm>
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

// The default door: a panelled door leaf 36 by 80 in a trim casing, with a
// round knob on both faces.
void WriteDoor(ContentWriter& out) {
  NewModel door(QStringLiteral("door26"));
  // The casing: two jambs and a head, standing on the threshold.
  Sketch trim;
  trim.Box({-21.5f, 0, -2.5f}, {-18, 83.5f, 2.5f}, 24);
  trim.Box({18, 0, -2.5f}, {21.5f, 83.5f, 2.5f}, 24);
  trim.Box({-18, 80, -2.5f}, {18, 83.5f, 2.5f}, 24);
  AddSketch(AddPart(door.Root(), QStringLiteral("trim")), trim, TrimMaterial());

  Sketch leaf;
  leaf.Box({-18, 0, -0.875f}, {18, 80, 0.875f}, 24);
  // Raised panels on both faces: two tall ones over two short ones.
  for (float side : {-1.0f, 1.0f}) {
    const float z0 = side * 0.875f, z1 = side * 1.125f;
    for (float x : {-14.0f, 2.0f}) {
      leaf.Box({x, 36, std::min(z0, z1)}, {x + 12, 74, std::max(z0, z1)}, 24);
      leaf.Box({x, 6, std::min(z0, z1)}, {x + 12, 30, std::max(z0, z1)}, 24);
    }
  }
  AddSketch(AddPart(door.Root(), QStringLiteral("door")), leaf,
            ColourMaterial(QStringLiteral("door paint"), 0xFF7A2E24));

  Sketch knobs;
  for (float side : {-1.0f, 1.0f}) {
    Matrix4 m = Matrix4::RotationX(static_cast<float>(side * M_PI / 2));
    m.AddTranslationXYZ(14, 36, side * 0.875f);
    knobs.SetPlacement(m);
    knobs.Revolve({{0, 0}, {0.4f, 0}, {0.4f, 1.4f}, {1.1f, 1.8f}, {1.1f, 2.4f}, {0, 2.6f}}, 12, 6,
                  false);
  }
  AddSketch(AddPart(door.Root(), QStringLiteral("knob")), knobs,
            ColourMaterial(QStringLiteral("brass"), 0xFFC9A43A));
  WriteModel(out, QStringLiteral("building/door/door26.qvm"), door.model);
}

// The default window: a double-hung window 36 by 48 in a trim casing with
// a sill, its sashes and glass in the middle of its depth.
void WriteWindow(ContentWriter& out) {
  NewModel window(QStringLiteral("window11"));
  Sketch trim;
  SketchFrame(trim, -18, 0, 18, 48, 3.5f, -2.5f, 2.5f);
  trim.Box({-22.5f, -4.5f, -3.5f}, {22.5f, -3.5f, 3.5f}, 24);  // the sill
  AddSketch(AddPart(window.Root(), QStringLiteral("trim")), trim, TrimMaterial());

  Sketch sashes;
  // Lower and upper sash, each a frame of 2-inch stiles and rails, and the
  // muntins dividing each into two by two lights.
  for (int upper = 0; upper < 2; ++upper) {
    const float y0 = upper ? 24.0f : 0.0f, y1 = y0 + 24;
    const float z = upper ? 0.5f : -0.5f;
    SketchFrame(sashes, -16, y0 + 2, 16, y1 - 2, 2, z - 0.75f, z + 0.75f);
    sashes.Box({-0.5f, y0 + 2, z - 0.5f}, {0.5f, y1 - 2, z + 0.5f}, 24);
    sashes.Box({-16, (y0 + y1) / 2 - 0.5f, z - 0.5f}, {16, (y0 + y1) / 2 + 0.5f, z + 0.5f}, 24);
  }
  AddSketch(AddPart(window.Root(), QStringLiteral("sash")), sashes,
            ColourMaterial(QStringLiteral("sash paint"), 0xFFF4F2EC));

  Sketch glass;
  for (int upper = 0; upper < 2; ++upper) {
    const float y0 = upper ? 26.0f : 2.0f;
    const float z = upper ? 0.5f : -0.5f;
    glass.Box({-16, y0, z - 0.0625f}, {16, y0 + 20, z + 0.0625f}, 24);
  }
  AddSketch(AddPart(window.Root(), QStringLiteral("glass")), glass, GlassMaterial());
  WriteModel(out, QStringLiteral("building/window/window11.qvm"), window.model);
}

// The default house light: a lantern hung on a wall plate. The plate is at
// the back (largest z), the lantern in front of it; the light comes from an
// "fx_" part at the bulb, a small quad facing down, naming the light effect
// definition "pointlight".
void WriteHouseLight(ContentWriter& out) {
  NewModel light(QStringLiteral("House Light5"));
  const RenderMaterial metal = ColourMaterial(QStringLiteral("metal"), 0xFF1E1E20);
  Sketch body;
  body.Box({-2.5f, 0, -0.5f}, {2.5f, 12, 0}, 12);  // wall plate
  body.Box({-0.5f, 8, -4}, {0.5f, 9, -0.5f}, 12);  // arm
  Matrix4 lantern = Matrix4::Translation(0, 2, -5.5f);
  body.SetPlacement(lantern);
  body.Revolve({{0, 0}, {2.2f, 0}, {2.2f, 0.6f}, {0, 0.6f}}, 4, 12, false, true);  // base
  body.Revolve({{0, 7}, {3, 7}, {0.4f, 9}, {0.4f, 9.8f}, {0, 9.8f}}, 4, 12, false, true);
  AddSketch(AddPart(light.Root(), QStringLiteral("fixture")), body, metal);

  Sketch panes;
  panes.SetPlacement(lantern);
  panes.Revolve({{2, 0.6f}, {2.6f, 7}}, 4, 12, false, true);
  AddSketch(AddPart(light.Root(), QStringLiteral("glass")), panes, GlassMaterial());

  Sketch bulb;
  const Point3 corners[4] = {
      {-0.5f, 5.5f, -6}, {0.5f, 5.5f, -6}, {0.5f, 5.5f, -5}, {-0.5f, 5.5f, -5}};
  const Flat uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  bulb.Quad(corners, Point3(0, -1, 0), uv);
  AddSketch(AddPart(light.Root(), QStringLiteral("fx_pointlight")), bulb,
            ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
  WriteModel(out, QStringLiteral("building/light/House Light5.qvm"), light.model);
}

}  // namespace

void GenerateBuildingModels(ContentWriter& out) {
  WriteDoor(out);
  WriteWindow(out);
  WriteHouseLight(out);
}

}  // namespace objectmodels
