// The first accessory library: garden benches, planters, a lamp post, a
// fire pit, a bird bath, a patio table with its chairs and the set of both, written
// into data/accessory where the accessory picker lists them, with the
// library's information file (categories and display names) and two
// picture cards with their information file.
//
// Every model stands on y = 0, centred on the vertical axis, its front
// towards -z. Part names with a meaning:
//   "placement"  guide geometry shown while designing and hidden while the
//                walkthrough runs (the lamp's glowing bulb, the bird bath's
//                still water), where a live effect takes its place;
//   "fx_pool"    the water surface that comes alive in the walkthrough;
//   "fx_bird"    one small mesh per perch: birds land at each mesh's centre;
//   "fx_rip"     its first mesh's centre is where ripples start;
//   "fx_<name>"  an effect definition of data/effect ("fx_pointlight");
//   "trim"       the painted metal of a piece, recoloured as one.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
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

// A model under construction whose root part carries the model's name.
class Accessory {
 public:
  explicit Accessory(const QString& name) : model_(name) {
    model_.MakeEmpty();
    model_.RootPart()->SetName(name);
  }
  Part* Add(const QString& name, const Sketch& sketch, const RenderMaterial& material) {
    Part* part = AddPart(model_.RootPart(), name);
    AddSketch(part, sketch, material);
    return part;
  }
  void Write(ContentWriter& out, const QString& file) {
    WriteModel(out, QStringLiteral("accessory/") + file, model_);
  }

 private:
  Model model_;
};

RenderMaterial Wood(const char* file = "wood12.jpg") {
  return TextureMaterial(QStringLiteral("wood"),
                         QStringLiteral("data\\deck_fence\\") + QString::fromLatin1(file));
}
RenderMaterial PaintedMetal() { return ColourMaterial(QStringLiteral("trim"), 0xFF1E2A22); }
RenderMaterial Concrete() { return ColourMaterial(QStringLiteral("concrete"), 0xFFC9C4B8); }
RenderMaterial Terracotta() { return ColourMaterial(QStringLiteral("terracotta"), 0xFFB5653A); }
RenderMaterial Soil() { return ColourMaterial(QStringLiteral("soil"), 0xFF4A3526); }
RenderMaterial StillWater() { return ColourMaterial(QStringLiteral("water"), 0xC0487890); }
RenderMaterial LiveWater() {
  return ColourMaterial(QStringLiteral("water shader_water"), 0xA0386A80);
}
RenderMaterial Glass() { return ColourMaterial(QStringLiteral("glass shader_glass"), 0xB4FFF2D0); }
RenderMaterial Bulb() { return ColourMaterial(QStringLiteral("bulb"), 0xFFFFF4D0); }

// A square of the side lying flat at the point, facing up (or down).
void FlatSquare(Sketch& sketch, const Point3& centre, float side, bool up = true) {
  const float h = side / 2;
  const Point3 p[4] = {{centre.x - h, centre.y, centre.z - h},
                       {centre.x + h, centre.y, centre.z - h},
                       {centre.x + h, centre.y, centre.z + h},
                       {centre.x - h, centre.y, centre.z + h}};
  const Flat uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  sketch.Quad(p, Point3(0, up ? 1.0f : -1.0f, 0), uv);
}

// A round flat top of the radius at height y, facing up.
void RoundTop(Sketch& sketch, float radius, float y, int sides) {
  sketch.Revolve({{radius, y}, {0, y}}, sides, 48, false);
}

// A ball of the radius centred at the point.
void Ball(Sketch& sketch, const Point3& centre, float radius, int sides) {
  std::vector<Flat> profile;
  for (int k = 0; k <= 8; ++k) {
    const double t = -M_PI / 2 + M_PI * k / 8;
    profile.push_back({static_cast<float>(radius * std::cos(t)),
                       static_cast<float>(centre.y + radius * std::sin(t))});
  }
  profile.front().a = 0;
  profile.back().a = 0;
  const Matrix4 keep = sketch.Placement();
  sketch.SetPlacement(Matrix4::Translation(centre.x, 0, centre.z) * keep);
  sketch.Revolve(profile, sides, 12, true);
  sketch.SetPlacement(keep);
}

// ---- Benches.

// A park bench 60 long: five seat slats and three back slats of wood on two
// cast ends of painted metal ("trim"), the back leaning a little.
void WriteWoodBench(ContentWriter& out) {
  Accessory bench(QStringLiteral("bench1"));
  Sketch slats;
  for (int i = 0; i < 5; ++i) {
    const float z = -11 + 4.2f * i;
    slats.Box({-30, 16.5f, z}, {30, 17.75f, z + 3.4f}, 24);
  }
  // The back leans back 12 degrees about its foot.
  Matrix4 lean = Matrix4::RotationX(static_cast<float>(12 * M_PI / 180));
  lean.AddTranslationXYZ(0, 19, 10.5f);
  slats.SetPlacement(lean);
  for (int i = 0; i < 3; ++i) slats.Box({-30, 1 + 4.5f * i, 0}, {30, 4.4f + 4.5f * i, 1.2f}, 24);
  slats.SetPlacement(Matrix4());
  bench.Add(QStringLiteral("seat"), slats, Wood());

  Sketch ends;
  for (float x : {-27.0f, 27.0f}) {
    // Side view of a cast end in (z, y): front leg, seat rail, back leg
    // rising into the back support, drawn as an outline and pushed 1.2 wide.
    const std::vector<Flat> outline = {{-11, 0},   {-8.5f, 0}, {-7.5f, 14}, {9, 14},  {10, 0},
                                       {12.5f, 0}, {11.5f, 16}, {14, 33},   {12, 33.5f},
                                       {9.5f, 17}, {-11, 17}, {-11.5f, 16}};
    // The outline lies in x/y: turn it so that its x runs along z.
    Matrix4 turn = Matrix4::RotationY(static_cast<float>(-M_PI / 2));
    turn.AddTranslationXYZ(x, 0, 0);
    ends.SetPlacement(turn);
    ends.PrismZ(outline, -0.6f, 0.6f, 12, true);
    // Arm rest.
    ends.SetPlacement(Matrix4::Translation(x, 0, 0));
    ends.Box({-1, 25, -12}, {1, 26.5f, 8}, 12);
    ends.Box({-0.75f, 17, -11}, {0.75f, 25, -9.5f}, 12);
  }
  bench.Add(QStringLiteral("trim"), ends, PaintedMetal());
  bench.Write(out, QStringLiteral("bench1.qvm"));
}

// A stone bench: a slab 54 long on two solid supports.
void WriteStoneBench(ContentWriter& out) {
  Accessory bench(QStringLiteral("bench2"));
  Sketch stone;
  stone.Box({-27, 14, -8}, {27, 18, 8}, 24);
  for (float x : {-19.0f, 19.0f}) stone.Box({x - 3.5f, 0, -6.5f}, {x + 3.5f, 14, 6.5f}, 24);
  bench.Add(QStringLiteral("bench"), stone, Concrete());
  bench.Write(out, QStringLiteral("bench2.qvm"));
}

// ---- Planters.

// A square box planter of boards on corner posts, filled with soil.
void WriteBoxPlanter(ContentWriter& out) {
  Accessory planter(QStringLiteral("planter1"));
  Sketch boards;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      boards.Box({sx * 12 - 1.75f, 0, sz * 12 - 1.75f}, {sx * 12 + 1.75f, 19, sz * 12 + 1.75f},
                 24);
  for (int row = 0; row < 3; ++row) {
    const float y0 = 1 + 5.8f * row, y1 = y0 + 5.5f;
    boards.Box({-10.5f, y0, -11.75f}, {10.5f, y1, -10.5f}, 24);
    boards.Box({-10.5f, y0, 10.5f}, {10.5f, y1, 11.75f}, 24);
    boards.Box({-11.75f, y0, -10.5f}, {-10.5f, y1, 10.5f}, 24);
    boards.Box({10.5f, y0, -10.5f}, {11.75f, y1, 10.5f}, 24);
  }
  planter.Add(QStringLiteral("planter"), boards, Wood("wood8.jpg"));
  Sketch soil;
  FlatSquare(soil, {0, 16, 0}, 21);
  planter.Add(QStringLiteral("soil"), soil, Soil());
  planter.Write(out, QStringLiteral("planter1.qvm"));
}

// A round terracotta pot with a rolled rim, filled with soil.
void WriteRoundPot(ContentWriter& out) {
  Accessory pot(QStringLiteral("planter2"));
  Sketch clay;
  clay.Revolve({{0, 0},
                {7, 0},
                {7.5f, 0.8f},
                {10, 14},
                {11.2f, 14.2f},
                {11.4f, 16},
                {10.6f, 16.4f},
                {9.6f, 16.2f},
                {9.4f, 14.6f},
                {9.2f, 13.5f}},
               32, 24, false);
  pot.Add(QStringLiteral("pot"), clay, Terracotta());
  Sketch soil;
  RoundTop(soil, 9.2f, 13.5f, 32);
  pot.Add(QStringLiteral("soil"), soil, Soil());
  pot.Write(out, QStringLiteral("planter2.qvm"));
}

// ---- Light.

// A lamp post 84 high: a fluted post on a base, a four-sided lantern with
// glass panes and a cap. The lamp ("fx_pointlight") hangs in the lantern;
// its bulb ("placement") shows where while designing.
void WriteLampPost(ContentWriter& out) {
  Accessory lamp(QStringLiteral("lamp1"));
  Sketch post;
  post.Revolve({{0, 0}, {5, 0}, {5, 2}, {3.5f, 4}, {2, 6}, {1.6f, 66}, {2.6f, 68}, {2.6f, 69},
                {0, 69}},
               12, 24, false);
  post.SetPlacement(Matrix4::Translation(0, 69, 0));
  // The lantern's frame: a floor, four corner bars and a pyramid cap.
  post.Box({-4.5f, 0, -4.5f}, {4.5f, 1, 4.5f}, 12);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      post.Box({sx * 4 - 0.5f, 1, sz * 4 - 0.5f}, {sx * 4 + 0.5f, 12, sz * 4 + 0.5f}, 12);
  // The cap: a four-sided pyramid turned square to the frame.
  Matrix4 cap = Matrix4::RotationY(static_cast<float>(M_PI / 4));
  cap.AddTranslationXYZ(0, 69, 0);
  post.SetPlacement(cap);
  post.Revolve({{7.5f, 12}, {7.5f, 12.8f}, {0.8f, 15.5f}, {0.8f, 16}, {0, 16}}, 4, 12, false, true);
  lamp.Add(QStringLiteral("trim"), post, PaintedMetal());

  Sketch panes;
  panes.Box({-4, 70, -4}, {4, 81, 4}, 12);
  lamp.Add(QStringLiteral("glass"), panes, Glass());
  Sketch bulb;
  Ball(bulb, {0, 75, 0}, 1.6f, 12);
  lamp.Add(QStringLiteral("placement"), bulb, Bulb());
  Sketch light;
  FlatSquare(light, {0, 74.5f, 0}, 1, false);
  lamp.Add(QStringLiteral("fx_pointlight"), light, Bulb());
  lamp.Write(out, QStringLiteral("lamp1.qvm"));
}

// ---- Fire pit.

// A fire pit 44 across: a ring of twelve stones around two crossed logs.
// The flame ("fx_fire", with its light) and its smoke ("fx_smoke") burn on
// the logs in the walkthrough; a glowing ember ("placement") shows where
// while designing.
void WriteFirePit(ContentWriter& out) {
  Accessory pit(QStringLiteral("firepit1"));
  Sketch stones;
  constexpr int kStones = 12;
  for (int i = 0; i < kStones; ++i) {
    Matrix4 place = Matrix4::RotationY(static_cast<float>(2 * M_PI * i / kStones));
    stones.SetPlacement(place);
    const float height = 7.0f + static_cast<float>(i % 3);
    stones.Box({-5.5f, 0, 15}, {5.5f, height, 22}, 12);
  }
  stones.SetPlacement(Matrix4());
  pit.Add(QStringLiteral("stone"), stones, ColourMaterial(QStringLiteral("stone"), 0xFF8A857C));

  Sketch logs;
  for (float turn : {0.6f, -0.6f}) {
    Matrix4 place = Matrix4::RotationY(turn);
    logs.SetPlacement(place);
    logs.Box({-12, turn > 0 ? 0.0f : 3.0f, -1.5f}, {12, turn > 0 ? 3.0f : 6.0f, 1.5f}, 12);
  }
  logs.SetPlacement(Matrix4());
  pit.Add(QStringLiteral("wood"), logs, ColourMaterial(QStringLiteral("wood"), 0xFF5A3A22));

  Sketch ember;
  Ball(ember, {0, 7, 0}, 2.5f, 12);
  pit.Add(QStringLiteral("placement"), ember, ColourMaterial(QStringLiteral("ember"), 0xFFFF7A1E));
  Sketch flame, smoke;
  FlatSquare(flame, {0, 6, 0}, 1);
  FlatSquare(smoke, {0, 6, 0}, 1);
  pit.Add(QStringLiteral("fx_fire"), flame, Bulb());
  pit.Add(QStringLiteral("fx_smoke"), smoke, Bulb());
  pit.Write(out, QStringLiteral("firepit1.qvm"));
}

// ---- Bird bath.

// A bird bath 24 across and 30 high: a basin on a pedestal. Its still
// water ("placement") comes alive in the walkthrough as a water surface
// ("fx_pool") with ripples from the middle ("fx_rip"); birds perch at four
// places on the rim ("fx_bird", one mesh each).
void WriteBirdBath(ContentWriter& out) {
  Accessory bath(QStringLiteral("birdbath1"));
  Sketch stone;
  stone.Revolve({{0, 0}, {8, 0}, {8, 2}, {5, 4}, {3.2f, 8}, {3, 22}, {4.5f, 24}, {0, 24}}, 24, 24,
                false);
  // The basin: a shallow dish whose inside falls to 2 below its rim.
  stone.Revolve({{0, 24}, {6, 24}, {11.5f, 28}, {12, 30}, {11, 30}, {10, 28.5f}, {6, 28}, {0, 28}},
                32, 24, false);
  bath.Add(QStringLiteral("birdbath"), stone, Concrete());

  Sketch still, live;
  RoundTop(still, 10.2f, 29, 32);
  RoundTop(live, 10.2f, 29, 32);
  bath.Add(QStringLiteral("placement"), still, StillWater());
  bath.Add(QStringLiteral("fx_pool"), live, LiveWater());
  Sketch ripple;
  FlatSquare(ripple, {0, 29.05f, 0}, 1);
  bath.Add(QStringLiteral("fx_rip"), ripple, LiveWater());
  Sketch perch[4];
  const Point3 places[4] = {{0, 30, -11.5f}, {11.5f, 30, 0}, {0, 30, 11.5f}, {-11.5f, 30, 0}};
  Part* birds = bath.Add(QStringLiteral("fx_bird"), Sketch(), Concrete());
  for (int i = 0; i < 4; ++i) {
    FlatSquare(perch[i], places[i], 1);
    AddSketch(birds, perch[i], Concrete());
  }
  bath.Write(out, QStringLiteral("birdbath1.qvm"));
}

// ---- Table and chairs.

// A round patio table 42 across and 29 high on a pedestal.
void SketchTable(Sketch& top, Sketch& frame) {
  top.Revolve({{0, 28}, {21, 28}, {21, 29}, {0, 29}}, 40, 24, false);
  frame.Revolve({{0, 0}, {12, 0}, {12, 0.8f}, {2, 2}, {1.2f, 3}, {1.2f, 26.5f}, {6, 27.2f},
                 {6, 28}, {0, 28}},
                24, 24, false);
}

// A patio chair 20 wide, 22 deep and 34 high, facing -z: a slatted seat
// and back on a painted metal frame. `place` puts it.
void SketchChair(Sketch& slats, Sketch& frame, const Matrix4& place) {
  slats.SetPlacement(place);
  for (int i = 0; i < 4; ++i) {
    const float z = -10 + 4.8f * i;
    slats.Box({-9, 17, z}, {9, 18, z + 4}, 24);
  }
  Matrix4 lean = Matrix4::RotationX(static_cast<float>(10 * M_PI / 180));
  lean.AddTranslationXYZ(0, 18, 9.5f);
  slats.SetPlacement(lean * place);
  for (int i = 0; i < 3; ++i) slats.Box({-9, 3 + 4.5f * i, 0}, {9, 6.5f + 4.5f * i, 1}, 24);
  slats.SetPlacement(Matrix4());

  frame.SetPlacement(place);
  for (float x : {-9.5f, 9.5f}) {
    frame.Box({x - 0.6f, 0, -10.5f}, {x + 0.6f, 17, -9.3f}, 12);  // front leg
    frame.Box({x - 0.6f, 0, 9.3f}, {x + 0.6f, 17, 10.5f}, 12);    // back leg
    frame.Box({x - 0.6f, 16, -10.5f}, {x + 0.6f, 17, 10.5f}, 12); // seat rail
  }
  frame.SetPlacement(lean * place);
  for (float x : {-9.5f, 9.5f}) frame.Box({x - 0.6f, -1, -0.2f}, {x + 0.6f, 16.5f, 1.2f}, 12);
  frame.SetPlacement(Matrix4());
}

void WriteTable(ContentWriter& out) {
  Accessory table(QStringLiteral("table1"));
  Sketch top, frame;
  SketchTable(top, frame);
  table.Add(QStringLiteral("top"), top, Wood());
  table.Add(QStringLiteral("trim"), frame, PaintedMetal());
  table.Write(out, QStringLiteral("table1.qvm"));
}

void WriteChair(ContentWriter& out) {
  Accessory chair(QStringLiteral("chair1"));
  Sketch slats, frame;
  SketchChair(slats, frame, Matrix4());
  chair.Add(QStringLiteral("seat"), slats, Wood());
  chair.Add(QStringLiteral("trim"), frame, PaintedMetal());
  chair.Write(out, QStringLiteral("chair1.qvm"));
}

// The table with four chairs drawn up to it, each facing the middle.
void WriteTableAndChairs(ContentWriter& out) {
  Accessory set(QStringLiteral("tableset1"));
  Sketch top, slats, frame;
  SketchTable(top, frame);
  for (int i = 0; i < 4; ++i) {
    // A chair faces -z: turn it to face the table from its side.
    Matrix4 place = Matrix4::RotationY(static_cast<float>(M_PI / 2 * i));
    const float a = static_cast<float>(M_PI / 2 * i);
    place.AddTranslationXYZ(30 * std::sin(a), 0, 30 * std::cos(a));
    SketchChair(slats, frame, place);
  }
  set.Add(QStringLiteral("top"), top, Wood());
  set.Add(QStringLiteral("seats"), slats, Wood());
  set.Add(QStringLiteral("trim"), frame, PaintedMetal());
  set.Write(out, QStringLiteral("tableset1.qvm"));
}

// ---- The library's information.

// One line per item: file, category, display name (tab separated, 8-bit
// text): the picker groups the accessories by category and shows the names.
QByteArray AccessoryInfo() {
  struct Item {
    const char* file;
    const char* category;
    const char* name;
  };
  static const Item kItems[] = {
      {"bench1.qvm", "Benches", "Park Bench"},
      {"bench2.qvm", "Benches", "Stone Bench"},
      {"birdbath1.qvm", "Bird Baths", "Bird Bath"},
      {"bridge13.qvm", "Bridges", "Arched Footbridge"},
      {"chair1.qvm", "Tables and Chairs", "Patio Chair"},
      {"firepit1.qvm", "Fire Pits", "Fire Pit"},
      {"lamp1.qvm", "Lights", "Lamp Post"},
      {"planter1.qvm", "Planters", "Box Planter"},
      {"planter2.qvm", "Planters", "Terracotta Pot"},
      {"table1.qvm", "Tables and Chairs", "Patio Table"},
      {"tableset1.qvm", "Tables and Chairs", "Patio Table and Chairs"},
  };
  QByteArray text = "File\tCategory\tDisplayName\r\n";
  for (const Item& item : kItems) {
    text += item.file;
    text += '\t';
    text += item.category;
    text += '\t';
    text += item.name;
    text += "\r\n";
  }
  return text;
}

// ---- Picture cards: cut-out pictures (transparent around the subject) that
// a card shows standing upright. Sides are powers of two, so that the whole
// texture is the picture.

// A clear 256 x 512 picture with the subject drawn on it (no outlines).
template <typename Draw>
QImage CutOut(Draw draw) {
  QImage picture(256, 512, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  draw(painter);
  painter.end();
  return picture;
}

// A person standing, seen from the front.
void DrawPerson(QPainter& painter) {
  // Legs and shoes.
  painter.setBrush(QColor(0x33, 0x3F, 0x5C));
  painter.drawRoundedRect(QRectF(92, 270, 34, 220), 10, 10);
  painter.drawRoundedRect(QRectF(130, 270, 34, 220), 10, 10);
  painter.setBrush(QColor(0x2A, 0x20, 0x1A));
  painter.drawRoundedRect(QRectF(84, 484, 44, 20), 8, 8);
  painter.drawRoundedRect(QRectF(128, 484, 44, 20), 8, 8);
  // Body and arms.
  painter.setBrush(QColor(0xB8, 0x4A, 0x3A));
  QPainterPath body;
  body.moveTo(86, 120);
  body.cubicTo(100, 104, 156, 104, 170, 120);
  body.lineTo(176, 290);
  body.lineTo(80, 290);
  body.closeSubpath();
  painter.drawPath(body);
  painter.drawRoundedRect(QRectF(60, 124, 26, 150), 12, 12);
  painter.drawRoundedRect(QRectF(170, 124, 26, 150), 12, 12);
  // Hands, neck and head.
  painter.setBrush(QColor(0xE0, 0xB0, 0x8C));
  painter.drawEllipse(QRectF(60, 268, 26, 28));
  painter.drawEllipse(QRectF(170, 268, 26, 28));
  painter.drawRect(QRectF(116, 90, 24, 24));
  painter.drawEllipse(QRectF(98, 30, 60, 70));
  painter.setBrush(QColor(0x4A, 0x32, 0x22));
  painter.drawChord(QRectF(96, 26, 64, 52), 0, 180 * 16);
}

// A sunflower: a stem with two leaves under a yellow head.
void DrawSunflower(QPainter& painter) {
  painter.setBrush(QColor(0x3C, 0x7A, 0x2E));
  painter.drawRoundedRect(QRectF(122, 150, 12, 362), 5, 5);
  for (int side : {-1, 1}) {
    QPainterPath leaf;
    const double y = side < 0 ? 330 : 260;
    leaf.moveTo(128, y);
    leaf.cubicTo(128 + side * 40, y - 40, 128 + side * 100, y - 20, 128 + side * 110, y + 10);
    leaf.cubicTo(128 + side * 80, y + 30, 128 + side * 30, y + 20, 128, y);
    painter.drawPath(leaf);
  }
  painter.setBrush(QColor(0xF2, 0xC2, 0x1C));
  for (int i = 0; i < 18; ++i) {
    painter.save();
    painter.translate(128, 110);
    painter.rotate(20.0 * i);
    painter.drawEllipse(QRectF(-12, -100, 24, 60));
    painter.restore();
  }
  painter.setBrush(QColor(0x5A, 0x3A, 0x1C));
  painter.drawEllipse(QPointF(128, 110), 46, 46);
}

// The cards' information: the first value is the height in inches that a
// picture made from the card is given.
QByteArray PictureCardInfo() {
  return "File\tCategory\tHeight\tDisplayName\r\n"
         "person1.png\tPeople\t68\tPerson\r\n"
         "sunflower1.png\tFlowers\t72\tSunflower\r\n";
}

}  // namespace

void GenerateAccessoryModels(ContentWriter& out) {
  WriteWoodBench(out);
  WriteStoneBench(out);
  WriteBoxPlanter(out);
  WriteRoundPot(out);
  WriteLampPost(out);
  WriteFirePit(out);
  WriteBirdBath(out);
  WriteTable(out);
  WriteChair(out);
  WriteTableAndChairs(out);
  out.WriteFile(QStringLiteral("accessory/accessory.inf"), AccessoryInfo());
  out.WriteImage(QStringLiteral("accessory/picture/person1.png"), CutOut(DrawPerson), true);
  out.WriteImage(QStringLiteral("accessory/picture/sunflower1.png"), CutOut(DrawSunflower), true);
  out.WriteFile(QStringLiteral("accessory/picture/picture.inf"), PictureCardInfo());
}

}  // namespace objectmodels
