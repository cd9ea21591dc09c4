// Accessories of the site: column, part, pool accessory and rock, the
// bridge, fountain, jumping jet, lights, road accessory, sprinkler head,
// waterfall, fish food, and the guardrail profile (the rock border strips
// are made in objectmodels_rockstrips.cpp).
//
// Models stand on y = 0 (their natural ground) and are centred on the
// vertical axis unless their reader says otherwise. "fx_" parts are
// effect placeholders: their first mesh gives the place (the mean of its
// vertices) and the direction (the normal of its first triangle); the
// light parts name the light effect definitions "pointlight" (all round)
// and "spotlight" (a cone along the part's normal).
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "core/classes.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace objectmodels {

namespace {

const QString kChrome = QStringLiteral("data\\accessory\\texture\\chrome.tga");

RenderMaterial Chrome() { return TextureMaterial(QStringLiteral("chrome shader_chrome"), kChrome); }
RenderMaterial Metal(uint32_t argb = 0xFF26282A) {
  return ColourMaterial(QStringLiteral("metal"), argb);
}
RenderMaterial Water() { return ColourMaterial(QStringLiteral("water shader_water"), 0xA0386A80); }
RenderMaterial Stone() { return ColourMaterial(QStringLiteral("stone"), 0xFFE6E0D2); }
RenderMaterial RockMaterial(const char* file = "rock6.jpg") {
  return TextureMaterial(QStringLiteral("rock"),
                         QStringLiteral("data\\rock\\") + QString::fromLatin1(file));
}

// A round tube of the radius through the points, one open cylinder per
// segment with a ball at every joint.
void Tube(Sketch& sketch, const std::vector<Point3>& points, float radius, int sides) {
  const Matrix4 keep = sketch.Placement();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const float length = (points[i + 1] - points[i]).Length();
    sketch.SetPlacement(AlongSegment(points[i], points[i + 1]) * keep);
    sketch.Revolve({{radius, 0}, {radius, length}}, sides, 12, false);
  }
  for (size_t i = 0; i < points.size(); ++i) {
    sketch.SetPlacement(Matrix4::Translation(points[i].x, points[i].y, points[i].z) * keep);
    std::vector<Flat> ball;
    for (int k = 0; k <= 6; ++k) {
      const double t = -M_PI / 2 + M_PI * k / 6;
      ball.push_back(
          {static_cast<float>(radius * std::cos(t)), static_cast<float>(radius * std::sin(t))});
    }
    ball.front().a = 0;
    ball.back().a = 0;
    sketch.Revolve(ball, sides, 12, true);
  }
  sketch.SetPlacement(keep);
}

// A small square facing the normal, centred on the point: the mesh of an
// effect part.
void Marker(Sketch& sketch, const Point3& centre, const Point3& normalIn, float size) {
  Point3 normal = normalIn;
  normal.Normalize();
  const Matrix4 m = AlongSegment(centre, centre + normal);
  const Point3 x(m.m[0], m.m[1], m.m[2]), z(m.m[8], m.m[9], m.m[10]);
  const float h = size / 2;
  const Point3 p[4] = {centre - x * h - z * h, centre + x * h - z * h, centre + x * h + z * h,
                       centre - x * h + z * h};
  const Flat uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  sketch.Quad(p, normal, uv);
}

void AddMarkerPart(Part* root, const QString& name, const Point3& centre, const Point3& normal,
                   float size, const RenderMaterial& material) {
  Sketch marker;
  Marker(marker, centre, normal, size);
  AddSketch(AddPart(root, name), marker, material);
}

// A flat disc facing up at height y (the profile runs in towards the axis,
// so its normal points up).
void Disc(Sketch& sketch, float radius, float y, int sides) {
  sketch.Revolve({{radius, y}, {0, y}}, sides, 48, false);
}

// A lumpy rock: a squashed sphere of the radii pushed in and out by a few
// waves from random directions, its bottom cut flat `sink` below y = 0's
// base (the rock stands on y = 0 with that much of it below ground).
void SketchRock(Sketch& sketch, ContentRandom& random, const Point3& radii, float roughness,
                float sink) {
  struct Wave {
    Point3 direction;
    float frequency, phase, amplitude;
  };
  std::vector<Wave> waves;
  for (int i = 0; i < 7; ++i) {
    Point3 d(static_cast<float>(random.NextDouble() * 2 - 1),
             static_cast<float>(random.NextDouble() * 2 - 1),
             static_cast<float>(random.NextDouble() * 2 - 1));
    if (d.Length() < 0.1f) d = Point3(0, 1, 0);
    d.Normalize();
    waves.push_back({d, static_cast<float>(1.5 + random.NextDouble() * 3),
                     static_cast<float>(random.NextDouble() * 6.28),
                     static_cast<float>(roughness * (0.4 + random.NextDouble() * 0.6))});
  }
  constexpr int kRows = 10, kColumns = 16;
  std::vector<std::vector<Point3>> rows;
  for (int r = 0; r <= kRows; ++r) {
    std::vector<Point3> row;
    for (int c = 0; c < kColumns; ++c) {
      const Point3 dir = SphereDirection(r, c, kRows, kColumns);
      float scale = 1;
      for (const Wave& w : waves)
        scale += w.amplitude * std::sin(w.frequency * dir.Dot(w.direction) + w.phase);
      Point3 p(dir.x * radii.x * scale, dir.y * radii.y * scale, dir.z * radii.z * scale);
      if (r == 0 || r == kRows) p = Point3(0, dir.y * radii.y * scale, 0);
      row.push_back(p);
    }
    rows.push_back(row);
  }
  // Stand the rock on its lowest point less the sink, flattening below it.
  float lowest = 0;
  for (const auto& row : rows)
    for (const Point3& p : row) lowest = std::min(lowest, p.y);
  const float floor = lowest + radii.y * 0.35f;
  for (auto& row : rows)
    for (Point3& p : row) p.y = std::max(p.y, floor) - floor - sink;
  sketch.ClosedGrid(rows, 36);
}

// ---- Column, part, pool accessory and rock.

void WriteColumn(ContentWriter& out) {
  NewModel column(QStringLiteral("column9"));
  Sketch shape;
  shape.Box({-8, 0, -8}, {8, 3, 8}, 24);                  // plinth
  shape.Box({-7.5f, 101, -7.5f}, {7.5f, 104, 7.5f}, 24);  // abacus
  std::vector<Flat> profile = {{0, 3},       {7, 3},       {7, 4.5f}, {6.2f, 5.5f},
                               {6.4f, 6.5f}, {5.6f, 7.5f}, {5.5f, 8}};
  // The shaft tapers a little towards the top.
  for (int i = 1; i <= 8; ++i) profile.push_back({5.5f - 0.75f * i / 8, 8 + 88.0f * i / 8});
  profile.insert(profile.end(), {{5.2f, 97}, {6.8f, 99.5f}, {7, 101}, {0, 101}});
  shape.Revolve(profile, 24, 24, false);
  AddSketch(AddPart(column.Root(), QStringLiteral("column")), shape, Stone());
  WriteModel(out, QStringLiteral("column/column9.qvm"), column.model);
}

void WriteSphere(ContentWriter& out) {
  NewModel sphere(QStringLiteral("Smooth Sphere2"));
  Sketch shape;
  std::vector<Flat> profile;
  for (int k = 0; k <= 16; ++k) {
    const double t = -M_PI / 2 + M_PI * k / 16;
    profile.push_back(
        {static_cast<float>(6 * std::cos(t)), static_cast<float>(6 + 6 * std::sin(t))});
  }
  profile.front().a = 0;
  profile.back().a = 0;
  shape.Revolve(profile, 32, 24, true);
  AddSketch(AddPart(sphere.Root(), QStringLiteral("sphere")), shape,
            ColourMaterial(QStringLiteral("surface"), 0xFFB8BCC4));
  WriteModel(out, QStringLiteral("part/Smooth Sphere2.qvm"), sphere.model);
}

// A pool ladder: two chrome handrails that rise from the deck (y = 0, at
// +z), arch over the coping and drop into the water (towards -z), with
// four treads between them below the deck.
void WritePoolStairs(ContentWriter& out) {
  NewModel stairs(QStringLiteral("Stairs1"));
  Sketch rails;
  for (float x : {-10.0f, 10.0f})
    Tube(rails, {{x, 0, 10}, {x, 28, 10}, {x, 33, 6}, {x, 33, -4}, {x, 28, -8}, {x, -44, -8}},
         0.85f, 10);
  AddSketch(AddPart(stairs.Root(), QStringLiteral("rails")), rails, Chrome());
  Sketch treads;
  for (int i = 1; i <= 4; ++i) {
    const float y = -10.0f * i;
    treads.Box({-9.2f, y - 1, -11.5f}, {9.2f, y, -6.5f}, 12);
  }
  AddSketch(AddPart(stairs.Root(), QStringLiteral("treads")), treads,
            ColourMaterial(QStringLiteral("treads"), 0xFFDADCD8));
  WriteModel(out, QStringLiteral("pool/accessory/Stairs1.qvm"), stairs.model);
}

void WriteBoulder(ContentWriter& out) {
  NewModel boulder(QStringLiteral("Boulder24"));
  ContentRandom random(0x426F756C64657224ull);
  Sketch rock;
  SketchRock(rock, random, {20, 15, 16}, 0.08f, 2);
  AddSketch(AddPart(boulder.Root(), QStringLiteral("rock")), rock, RockMaterial());
  WriteModel(out, QStringLiteral("rock/model/Boulder24.qvm"), boulder.model);
}

// ---- The default accessory: a small arched footbridge, 120 long along x,
// 48 wide, its deck rising 14 at the middle, with a rail on each side.
void WriteBridge(ContentWriter& out) {
  NewModel bridge(QStringLiteral("bridge13"));
  const RenderMaterial wood =
      TextureMaterial(QStringLiteral("wood"), QStringLiteral("data\\deck_fence\\wood12.jpg"));
  auto rise = [](float x) { return 14.0f * (1 - (x / 60) * (x / 60)); };
  Sketch deck;
  // Planks across the arch.
  for (int i = 0; i < 20; ++i) {
    const float x0 = -60 + 6.0f * i, x1 = x0 + 5.5f;
    const float y0 = rise(x0) + 2, y1 = rise(x1) + 2;
    const float angle = std::atan2(y1 - y0, x1 - x0);
    Matrix4 m = Matrix4::RotationZ(angle);
    m.AddTranslationXYZ(x0, y0, 0);
    deck.SetPlacement(m);
    deck.Box({0, 0, -24}, {std::hypot(x1 - x0, y1 - y0), 1.5f, 24}, 24);
  }
  // Stringers and handrails: straight pieces between points on the arch.
  for (float z : {-22.0f, 22.0f}) {
    for (int i = 0; i < 8; ++i) {
      const float x0 = -60 + 15.0f * i, x1 = x0 + 15;
      for (float lift : {0.0f, 34.0f}) {
        const float y0 = rise(x0) + lift - (lift > 0 ? 0 : 2),
                    y1 = rise(x1) + lift - (lift > 0 ? 0 : 2);
        const float angle = std::atan2(y1 - y0, x1 - x0);
        Matrix4 m = Matrix4::RotationZ(angle);
        m.AddTranslationXYZ(x0, y0, z);
        deck.SetPlacement(m);
        deck.Box({0, 0, -1.25f}, {std::hypot(x1 - x0, y1 - y0), lift > 0 ? 2.5f : 4.0f, 1.25f}, 24);
      }
    }
    for (int i = 0; i <= 8; ++i) {
      const float x = -60 + 15.0f * i;
      deck.SetPlacement(Matrix4());
      deck.Box({x - 1.75f, std::max(rise(x) - 4, 0.0f), z - 1.75f},
               {x + 1.75f, rise(x) + 36, z + 1.75f}, 24);
    }
  }
  deck.SetPlacement(Matrix4());
  AddSketch(AddPart(bridge.Root(), QStringLiteral("bridge")), deck, wood);
  WriteModel(out, QStringLiteral("accessory/bridge13.qvm"), bridge.model);
}

// ---- Water features.

// A two-tier fountain: a round basin 72 across with its water surface
// ("fx_pool"), a pedestal carrying an upper bowl with its own water, and a
// spout whose "fx_bell" part makes the bell of water that falls from it
// into the upper bowl.
void WriteFountain(ContentWriter& out) {
  NewModel fountain(QStringLiteral("Fountain5"));
  Sketch stone;
  stone.Revolve({{0, 0}, {36, 0}, {36, 16}, {37.5f, 17}, {37.5f, 18}, {33, 18}, {33, 3}, {0, 3}},
                48, 24, false);
  stone.Revolve({{0, 3}, {6, 3}, {4, 8}, {3.5f, 30}, {5, 33}, {0, 33}}, 24, 24, false);
  stone.Revolve({{0, 33}, {4, 33}, {15, 38}, {16, 41}, {14.5f, 41}, {13, 38.5f}, {0, 37}}, 32, 24,
                false);
  stone.Revolve({{0, 37}, {1.5f, 37}, {1.2f, 46}, {2, 47}, {0, 48}}, 12, 24, false);
  AddSketch(AddPart(fountain.Root(), QStringLiteral("fountain")), stone, Stone());

  Sketch lower, upper;
  Disc(lower, 33, 14, 48);
  Disc(upper, 13.5f, 40, 32);
  AddSketch(AddPart(fountain.Root(), QStringLiteral("fx_pool")), lower, Water());
  AddSketch(AddPart(fountain.Root(), QStringLiteral("fx_pool_upper")), upper, Water());
  Sketch bell;
  Disc(bell, 8, 48, 16);
  AddSketch(AddPart(fountain.Root(), QStringLiteral("fx_bell")), bell, Water());
  WriteModel(out, QStringLiteral("fountain/Fountain5.qvm"), fountain.model);
}

// A jumping jet: a low round housing set in the ground and its nozzle, the
// "fx_jet" part, aimed up at 60 degrees towards +x.
void WriteJumpingJet(ContentWriter& out) {
  NewModel jet(QStringLiteral("jumping_jet"));
  Sketch housing;
  housing.Revolve({{0, 0}, {5, 0}, {5, 1.5f}, {3.5f, 2.5f}, {0, 2.5f}}, 24, 12, false);
  AddSketch(AddPart(jet.Root(), QStringLiteral("housing")), housing, Metal(0xFF4A4E50));
  const float a = static_cast<float>(M_PI / 3);
  AddMarkerPart(jet.Root(), QStringLiteral("fx_jet"), {0, 2.6f, 0}, {std::cos(a), std::sin(a), 0},
                0.8f, Water());
  WriteModel(out, QStringLiteral("jumpingjet/jumping_jet.qvm"), jet.model);
}

// A waterfall: a stack of rocks with a flat spill stone 30 wide; the sheet
// falls from the spill's lip (corners 0 and 1) to the foot of the rocks in
// front (corners 2 and 3), into a small pool.
void WriteWaterfall(ContentWriter& out) {
  NewModel waterfall(QStringLiteral("waterfall44"));
  ContentRandom random(0x5761746572343434ull);
  Sketch rocks;
  const Point3 places[] = {{-30, 0, -10},  {30, 0, -10},  {0, 0, -24},
                           {-22, 22, -18}, {22, 22, -18}, {0, 26, -32}};
  const Point3 sizes[] = {{20, 16, 18}, {20, 16, 18}, {26, 20, 18},
                          {14, 12, 14}, {14, 12, 14}, {20, 14, 14}};
  for (size_t i = 0; i < 6; ++i) {
    rocks.SetPlacement(Matrix4::Translation(places[i].x, places[i].y, places[i].z));
    SketchRock(rocks, random, sizes[i], 0.08f, 0);
  }
  rocks.SetPlacement(Matrix4());
  rocks.Box({-15, 36, -26}, {15, 40, -2}, 24);  // the spill stone, its lip at z = -2
  AddSketch(AddPart(waterfall.Root(), QStringLiteral("rocks")), rocks, RockMaterial("rock30.jpg"));

  const RenderMaterial mark = Water();
  const Point3 corners[4] = {{-13, 40, -2}, {13, 40, -2}, {16, 1, 14}, {-16, 1, 14}};
  for (int k = 0; k < 4; ++k)
    AddMarkerPart(waterfall.Root(), QStringLiteral("fx_wfall1_%1").arg(k), corners[k], {0, 1, 0}, 1,
                  mark);
  Sketch pool;
  pool.SetPlacement(Matrix4::Translation(0, 0, 18));
  Disc(pool, 20, 1, 32);
  AddSketch(AddPart(waterfall.Root(), QStringLiteral("fx_pool")), pool, Water());
  WriteModel(out, QStringLiteral("waterfall/waterfall44.qvm"), waterfall.model);
}

// ---- Lights.

// A path light: a square post 20 high under a wide hat, its lamp shining
// down from under the hat.
void WriteLandscapeLight(ContentWriter& out) {
  NewModel light(QStringLiteral("Light174"));
  Sketch body;
  body.Box({-0.75f, 0, -0.75f}, {0.75f, 17, 0.75f}, 12);
  body.SetPlacement(Matrix4::Translation(0, 17, 0));
  body.Revolve({{0, 0}, {5, 0}, {5, 0.3f}, {0.8f, 3}, {0, 3.2f}}, 24, 12, false);
  AddSketch(AddPart(light.Root(), QStringLiteral("fixture")), body, Metal(0xFF2F3A30));
  Sketch lens;
  lens.SetPlacement(Matrix4::Translation(0, 15, 0));
  lens.Revolve({{0, 0}, {1.6f, 0}, {1.6f, 2}, {0, 2}}, 16, 12, false);
  AddSketch(AddPart(light.Root(), QStringLiteral("glass")), lens,
            ColourMaterial(QStringLiteral("glass shader_glass"), 0xB4FFF2D0));
  AddMarkerPart(light.Root(), QStringLiteral("fx_pointlight"), {0, 14.9f, 0}, {0, -1, 0}, 1,
                ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
  WriteModel(out, QStringLiteral("light/Light174.qvm"), light.model);
}

// A garden spotlight on a ground stake: a can tilted 40 degrees up towards
// -z, its beam ("fx_spotlight") along the can's axis.
void WriteGardenLight(ContentWriter& out) {
  NewModel light(QStringLiteral("Garden Light18"));
  Sketch body;
  body.Box({-0.5f, 0, -0.5f}, {0.5f, 6, 0.5f}, 12);
  const float tilt = static_cast<float>(-50 * M_PI / 180);  // from up towards -z
  Matrix4 can = Matrix4::RotationX(tilt);
  can.AddTranslationXYZ(0, 6, 0);
  body.SetPlacement(can);
  body.Revolve({{0, 0}, {1.8f, 0}, {1.8f, 5}, {2, 5}, {2, 5.4f}, {1.6f, 5.4f}, {1.6f, 5}, {0, 5}},
               20, 12, false);
  AddSketch(AddPart(light.Root(), QStringLiteral("fixture")), body, Metal(0xFF303234));
  const Point3 axis = TransformNormal(Point3(0, 1, 0), can);
  const Point3 front = TransformCoord(Point3(0, 5.05f, 0), can);
  AddMarkerPart(light.Root(), QStringLiteral("fx_spotlight"), front, axis, 1,
                ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
  WriteModel(out, QStringLiteral("light/Garden Light18.qvm"), light.model);
}

// A street light: a pole 20 feet high with an arm reaching 48 along +x to
// a lamp head that shines down.
void WriteStreetLight(ContentWriter& out) {
  NewModel light(QStringLiteral("Street Light7"));
  Sketch pole;
  pole.Revolve({{0, 0}, {5, 0}, {5, 2}, {3.5f, 3}, {2.5f, 234}, {2.2f, 240}, {0, 240}}, 16, 48,
               false);
  Tube(pole, {{0, 232, 0}, {20, 240, 0}, {48, 240, 0}}, 1.25f, 10);
  pole.Box({40, 236, -6}, {62, 242, 6}, 24);
  AddSketch(AddPart(light.Root(), QStringLiteral("pole")), pole, Metal(0xFF5A5E62));
  Sketch lens;
  lens.Box({42, 235, -5}, {60, 236, 5}, 24);
  AddSketch(AddPart(light.Root(), QStringLiteral("glass")), lens,
            ColourMaterial(QStringLiteral("glass shader_glass"), 0xC8FFF6DC));
  AddMarkerPart(light.Root(), QStringLiteral("fx_spotlight"), {51, 234.9f, 0}, {0, -1, 0}, 2,
                ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
  WriteModel(out, QStringLiteral("road/light/Street Light7.qvm"), light.model);
}

// A street-name sign: two green blades crossed on top of a 2-inch post.
void WriteStreetSign(ContentWriter& out) {
  NewModel sign(QStringLiteral("Street Sign4"));
  Sketch post;
  post.Box({-1, 0, -1}, {1, 102, 1}, 24);
  AddSketch(AddPart(sign.Root(), QStringLiteral("post")), post, Metal(0xFF8A8E92));
  Sketch blades;
  blades.Box({-15, 90, -1.1f}, {15, 96, -1}, 24);
  blades.Box({-1.1f, 96.2f, -15}, {-1, 102.2f, 15}, 24);
  AddSketch(AddPart(sign.Root(), QStringLiteral("sign")), blades,
            ColourMaterial(QStringLiteral("sign"), 0xFF1F6B3A));
  WriteModel(out, QStringLiteral("road/accessory/Street Sign4.qvm"), sign.model);
}

// A pool light: a round chrome-ringed lens set into the pool wall. A pool
// light aims along its own y axis (its tilt and heading turn that axis out
// of the wall), so the lens faces +y and the beam ("fx_spotlight") runs
// along +y; the back of the fixture is at y = 0.
void WritePoolLight(ContentWriter& out) {
  NewModel light(QStringLiteral("Pool Light1"));
  Sketch ring, lens;
  ring.Revolve({{4.5f, 0}, {5.5f, 0}, {5.5f, 0.4f}, {4.5f, 0.8f}}, 32, 12, false);
  lens.Revolve({{4.5f, 0.5f}, {0, 0.5f}}, 32, 12, false);
  AddSketch(AddPart(light.Root(), QStringLiteral("ring")), ring, Chrome());
  AddSketch(AddPart(light.Root(), QStringLiteral("glass")), lens,
            ColourMaterial(QStringLiteral("glass shader_glass"), 0xC8F0F8FF));
  AddMarkerPart(light.Root(), QStringLiteral("fx_spotlight"), {0, 0.6f, 0}, {0, 1, 0}, 1,
                ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0));
  WriteModel(out, QStringLiteral("pool/light/Pool Light1.qvm"), light.model);
}

// ---- Small pieces.

// A pop-up sprinkler head: the body flush with the ground, the riser with
// its nozzle cap up out of it. The nozzle markers "fx_sprn1" to "fx_sprn8"
// sit round the cap, one per 45 degrees of sweep from +z (angle 0) round
// towards +x, each facing out and a little up along the middle of its
// 45 degrees; "fx_rip" faces down under the head for the ripples on water.
void WriteSprinklerHead(ContentWriter& out) {
  NewModel head(QStringLiteral("sprinkler head"));
  Sketch body, riser;
  body.Revolve({{0, 0}, {1.5f, 0}, {1.5f, 2}, {1.2f, 2.4f}, {0.5f, 2.4f}, {0, 2.4f}}, 16, 6,
               false);
  riser.Revolve({{0.5f, 2.4f}, {0.5f, 3.6f}, {0.65f, 3.7f}, {0.65f, 4.1f}, {0, 4.2f}}, 16, 6,
                false);
  AddSketch(AddPart(head.Root(), QStringLiteral("head")), body, Metal(0xFF202020));
  AddSketch(AddPart(head.Root(), QStringLiteral("riser")), riser, Metal(0xFF3A3A3A));
  const RenderMaterial marker = ColourMaterial(QStringLiteral("nozzle"), 0xFF2060C0);
  const float lift = 20.0f * static_cast<float>(M_PI) / 180.0f;
  for (int k = 1; k <= 8; ++k) {
    const float a = (static_cast<float>(k) - 0.5f) * static_cast<float>(M_PI) / 4.0f;
    const Point3 facing(std::sin(a) * std::cos(lift), std::sin(lift),
                        std::cos(a) * std::cos(lift));
    AddMarkerPart(head.Root(), QStringLiteral("fx_sprn%1").arg(k),
                  Point3(std::sin(a) * 0.7f, 3.9f, std::cos(a) * 0.7f), facing, 0.2f, marker);
  }
  AddMarkerPart(head.Root(), QStringLiteral("fx_rip"), {0, 0.1f, 0}, {0, -1, 0}, 1, marker);
  WriteModel(out, QStringLiteral("sprinkler/sprinkler head.qvm"), head.model);
}

void WriteFishFood(ContentWriter& out) {
  NewModel food(QStringLiteral("fish_food"));
  Sketch pellet;
  std::vector<Flat> profile;
  for (int k = 0; k <= 6; ++k) {
    const double t = -M_PI / 2 + M_PI * k / 6;
    profile.push_back(
        {static_cast<float>(0.25 * std::cos(t)), static_cast<float>(0.2 * std::sin(t))});
  }
  profile.front().a = 0;
  profile.back().a = 0;
  pellet.Revolve(profile, 8, 1, true);
  AddSketch(AddPart(food.Root(), QStringLiteral("pellet")), pellet,
            ColourMaterial(QStringLiteral("food"), 0xFF8A5A2B));
  WriteModel(out, QStringLiteral("wildlife/fish/fish_food.qvm"), food.model);
}

// The guardrail's cross-section: a W-beam drawn in the plan, its back (the
// post side) towards +x and its height along z. The guardrail scales it to
// 12 inches high and stands it upright against its posts.
void WriteGuardrailProfile(ContentWriter& out) {
  const std::vector<Point3> points = {
      {3.25f, 0, -6.0f}, {2.0f, 0, -5.0f}, {0.4f, 0, -3.6f}, {0.0f, 0, -2.8f}, {0.4f, 0, -2.0f},
      {2.0f, 0, -0.6f},  {2.4f, 0, 0.0f},  {2.0f, 0, 0.6f},  {0.4f, 0, 2.0f},  {0.0f, 0, 2.8f},
      {0.4f, 0, 3.6f},   {2.0f, 0, 5.0f},  {3.25f, 0, 6.0f}};
  Shape shape;
  shape.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), 0), false);
  DynMemStream memory;
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  memory.Write(kByteOrderMark, 2);
  {
    PersistStream writer(&memory, false, false);
    shape.WriteShapeFile(writer, kClassGuardrail, false);
  }
  const std::vector<uint8_t>& bytes = memory.Content();
  out.WriteFile(QStringLiteral("road/data/guardrail.shp"),
                QByteArray(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<qsizetype>(bytes.size())));
}

}  // namespace

void GenerateSiteModels(ContentWriter& out) {
  WriteColumn(out);
  WriteSphere(out);
  WritePoolStairs(out);
  WriteBoulder(out);
  WriteBridge(out);
  WriteFountain(out);
  WriteJumpingJet(out);
  WriteWaterfall(out);
  WriteLandscapeLight(out);
  WriteGardenLight(out);
  WriteStreetLight(out);
  WriteStreetSign(out);
  WritePoolLight(out);
  WriteSprinklerHead(out);
  WriteFishFood(out);
  WriteGuardrailProfile(out);
}

}  // namespace objectmodels
