// Deck and fence models: the rail profile library, the baluster, the
// footing, post caps and trims, the board fence pieces, the fence gate and
// the panel fence with its gate.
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

const QString kDeckWood = QStringLiteral("data\\deck_fence\\wood8.jpg");
const QString kFenceWood = QStringLiteral("data\\deck_fence\\wood11.jpg");
const QString kChrome = QStringLiteral("data\\accessory\\texture\\chrome.tga");
const QString kConcrete = QStringLiteral("data\\region\\concrete4.jpg");

// A rectangle outline from (a0, b0) to (a1, b1).
std::vector<Flat> Rectangle(float a0, float b0, float a1, float b1) {
  return {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}};
}

// Points of an arc round (ca, cb) from angle t0 to t1 (degrees), both ends
// included.
void AppendArc(std::vector<Flat>& points, float ca, float cb, float ra, float rb, float t0,
               float t1, int steps) {
  for (int i = 0; i <= steps; ++i) {
    const double t = (t0 + (t1 - t0) * i / steps) * M_PI / 180.0;
    points.push_back(
        {static_cast<float>(ca + ra * std::cos(t)), static_cast<float>(cb + rb * std::sin(t))});
  }
}

// ---- The rail profile library (deck_fence/deck_model/railing.qvm).
//
// Every "nocol_top<n>" and "nocol_bot<n>" part holds one piece: the rail's
// cross-section (x across, centred on x = 0; y up) extruded 12 inches along
// +z from z = 0. Top sections sit on y = 0 and rise from it; bottom
// sections hang below it. The profile reader follows the side faces at the
// low end of the piece, so each piece is a closed prism whose side quads
// run from one end to the other.

struct RailSection {
  const char* name;
  std::vector<Flat> outline;
};

std::vector<Flat> RoundedTop(float halfWidth, float shoulder, float height) {
  std::vector<Flat> points = {{-halfWidth, 0}, {halfWidth, 0}};
  AppendArc(points, 0, shoulder, halfWidth, height - shoulder, 0, 180, 8);
  // The arc's ends repeat the shoulder corners only when the shoulder is 0.
  return points;
}

std::vector<Flat> Circle(float cx, float cy, float radius, int steps) {
  std::vector<Flat> points;
  AppendArc(points, cx, cy, radius, radius, -90, 270, steps);
  points.pop_back();
  return points;
}

std::vector<RailSection> RailSections() {
  return {
      // Top rails.
      {"nocol_top0", Rectangle(-1.75f, 0, 1.75f, 1.5f)},   // a flat 2 x 4
      {"nocol_top1", Rectangle(-2.75f, 0, 2.75f, 1.5f)},   // a flat 2 x 6
      {"nocol_top2", RoundedTop(1.25f, 1.0f, 2.0f)},       // a rounded handrail
      {"nocol_top3_chrome", Circle(0, 0.75f, 0.75f, 12)},  // a metal tube
      // Bottom rails.
      {"nocol_bot0", Rectangle(-1.75f, -1.5f, 1.75f, 0)},  // a flat 2 x 4
      {"nocol_bot1", Rectangle(-0.75f, -1.5f, 0.75f, 0)},  // a 2 x 2
      {"nocol_bot2", Rectangle(-0.75f, -3.5f, 0.75f, 0)},  // a 2 x 4 on edge
  };
}

void WriteRailingLibrary(ContentWriter& out) {
  NewModel library(QStringLiteral("railing"));
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kDeckWood);
  RenderMaterial chrome = TextureMaterial(QStringLiteral("chrome shader_chrome"), kChrome);
  for (const RailSection& section : RailSections()) {
    Sketch piece;
    piece.PrismZ(section.outline, 0, 12, 24, true);
    const bool metal = QString::fromLatin1(section.name).endsWith(QLatin1String("_chrome"));
    AddSketch(AddPart(library.Root(), QString::fromLatin1(section.name)), piece,
              metal ? chrome : wood);
  }
  WriteModel(out, QStringLiteral("deck_fence/deck_model/railing.qvm"), library.model);
}

// ---- Deck pieces.

// The default baluster: a square metal bar standing on y = 0, 0.75 thick,
// as tall as a railing's infill, centred on the vertical axis. Its x and z
// extents are equal, so the deck takes its depth from its width.
void WriteBaluster(ContentWriter& out) {
  NewModel baluster(QStringLiteral("Metal5"));
  Sketch bar;
  bar.Box({-0.375f, 0, -0.375f}, {0.375f, 32, 0.375f}, 12);
  AddSketch(AddPart(baluster.Root(), QStringLiteral("bar")), bar,
            ColourMaterial(QStringLiteral("metal"), 0xFF2B2B2D));
  WriteModel(out, QStringLiteral("deck_fence/baluster/Metal5.qvm"), baluster.model);
}

// The concrete footing under a deck post: placed with its origin at the
// ground below the post, a round pier 12 across from 4 below to 2 above.
void WriteFooting(ContentWriter& out) {
  NewModel footing(QStringLiteral("cement_pad"));
  Sketch pier;
  pier.Revolve({{0, -4}, {6, -4}, {6, 2}, {0, 2}}, 16, 24, false);
  AddSketch(AddPart(footing.Root(), QStringLiteral("pad")), pier,
            TextureMaterial(QStringLiteral("concrete"), kConcrete));
  WriteModel(out, QStringLiteral("deck_fence/deck_model/cement_pad.qvm"), footing.model);
}

// Post caps for 3.5-inch posts, standing on y = 0 and centred on the axis
// (the cap list centres them again). Their material is named "wood": the
// fence gives such meshes its own material.
void WritePostCaps(ContentWriter& out) {
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kDeckWood);
  const float corner = 4.5f / std::sqrt(2.0f);  // half diagonal of a 4.5 square
  {
    NewModel cap(QStringLiteral("Pyramid1"));
    Sketch shape;
    shape.SetPlacement(Matrix4::RotationY(static_cast<float>(M_PI / 4)));
    shape.Revolve({{0, 0}, {corner, 0}, {corner, 0.75f}, {0, 2.5f}}, 4, 12, false, true);
    AddSketch(AddPart(cap.Root(), QStringLiteral("cap")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/postcap/Pyramid1.qvm"), cap.model);
  }
  {
    NewModel cap(QStringLiteral("Flat1"));
    Sketch shape;
    shape.Box({-2.75f, 0, -2.75f}, {2.75f, 1.5f, 2.75f}, 12);
    AddSketch(AddPart(cap.Root(), QStringLiteral("cap")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/postcap/Flat1.qvm"), cap.model);
  }
  {
    NewModel cap(QStringLiteral("Ball1"));
    Sketch shape;
    shape.Box({-2.25f, 0, -2.25f}, {2.25f, 0.75f, 2.25f}, 12);
    std::vector<Flat> ball = {{0, 0.75f}, {0.6f, 0.75f}};
    AppendArc(ball, 0, 2.25f, 1.5f, 1.5f, -66, 90, 10);
    shape.Revolve(ball, 16, 12, true);
    AddSketch(AddPart(cap.Root(), QStringLiteral("cap")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/postcap/Ball1.qvm"), cap.model);
  }
  {
    // A base trim: a collar round the foot of a post, bevelled on top.
    NewModel trim(QStringLiteral("Pyramid1"));
    Sketch shape;
    const float low = 5.5f / std::sqrt(2.0f), high = 4.25f / std::sqrt(2.0f);
    shape.SetPlacement(Matrix4::RotationY(static_cast<float>(M_PI / 4)));
    shape.Revolve({{0, 0}, {low, 0}, {low, 4}, {high, 5}, {0, 5}}, 4, 12, false, true);
    AddSketch(AddPart(trim.Root(), QStringLiteral("trim")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/posttrim/Pyramid1.qvm"), trim.model);
  }
}

// ---- Board fence pieces (deck_fence/fence_model).
//
// The fence builder scales these from fixed sizes: a board 6 wide (x from
// -3 to 3) and 72 high from y = 0, 0.75 thick centred on z = 0; a post 72
// high, 3.5 square, centred on the axis; a rail 72 long from x = 0, 3.5
// high and 1.5 thick, centred on y = 0 and z = 0.

struct BoardShape {
  const char* file;
  std::vector<Flat> outline;
};

std::vector<BoardShape> BoardShapes() {
  std::vector<BoardShape> shapes;
  shapes.push_back({"fence_board_square.qvm", Rectangle(-3, 0, 3, 72)});
  {
    std::vector<Flat> round = {{-3, 0}, {3, 0}};
    AppendArc(round, 0, 69, 3, 3, 0, 180, 10);
    shapes.push_back({"fence_board_round.qvm", round});
  }
  shapes.push_back({"fence_board_dogear.qvm",
                    {{-3, 0}, {3, 0}, {3, 70.5f}, {1.5f, 72}, {-1.5f, 72}, {-3, 70.5f}}});
  {
    // A pointed arch: two arcs meeting at the top.
    std::vector<Flat> gothic = {{-3, 0}, {3, 0}};
    // Arcs of radius 6 centred on the opposite edges meet 5.196 above
    // their centres: the point lands on 72.
    const float springing = 72 - 5.196f;
    AppendArc(gothic, -3, springing, 6, 6, 0, 60, 5);  // right side
    gothic.pop_back();
    std::vector<Flat> left;
    AppendArc(left, 3, springing, 6, 6, 120, 180, 5);  // left side
    gothic.insert(gothic.end(), left.begin(), left.end());
    shapes.push_back({"fence_board_gothic.qvm", gothic});
  }
  shapes.push_back(
      {"fence_board_frenchgothic.qvm",
       {{-3, 0}, {3, 0}, {3, 66}, {2, 67}, {2, 68.5f}, {0, 72}, {-2, 68.5f}, {-2, 67}, {-3, 66}}});
  shapes.push_back({"fence_board_contemporary.qvm", {{-3, 0}, {3, 0}, {3, 72}, {-3, 70}}});
  {
    // A hollow curve dipping into the top.
    std::vector<Flat> dip = {{-3, 0}, {3, 0}};
    for (int i = 0; i <= 8; ++i) {
      const float x = 3 - 6.0f * i / 8;
      dip.push_back({x, 72 - 1.5f * (1 - (x / 3) * (x / 3))});
    }
    shapes.push_back({"fence_board_mediterranean.qvm", dip});
  }
  return shapes;
}

void WriteFencePieces(ContentWriter& out) {
  const RenderMaterial wood = TextureMaterial(QStringLiteral("wood"), kFenceWood);
  for (const BoardShape& board : BoardShapes()) {
    const QString file = QString::fromLatin1(board.file);
    NewModel model(file.chopped(4));
    Sketch shape;
    shape.PrismZ(board.outline, -0.375f, 0.375f, 24, true);
    AddSketch(AddPart(model.Root(), QStringLiteral("board")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/fence_model/") + file, model.model);
  }
  {
    NewModel post(QStringLiteral("fence_post"));
    Sketch shape;
    shape.Box({-1.75f, 0, -1.75f}, {1.75f, 72, 1.75f}, 24);
    AddSketch(AddPart(post.Root(), QStringLiteral("post")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/fence_model/fence_post.qvm"), post.model);
  }
  {
    NewModel rail(QStringLiteral("fence_rail"));
    Sketch shape;
    shape.Box({0, -1.75f, -0.75f}, {72, 1.75f, 0.75f}, 24);
    AddSketch(AddPart(rail.Root(), QStringLiteral("rail")), shape, wood);
    WriteModel(out, QStringLiteral("deck_fence/fence_model/fence_rail.qvm"), rail.model);
  }
}

// A board gate leaf from x0 to x1, 0 to `height`, centred on z = 0: two
// stiles, three rails, boards between the stiles and a diagonal brace.
void SketchGateLeaf(Sketch& leaf, float x0, float x1, float height, float depth) {
  const float d = depth / 2;
  leaf.Box({x0, 0, -d}, {x0 + 3.5f, height, d}, 24);
  leaf.Box({x1 - 3.5f, 0, -d}, {x1, height, d}, 24);
  for (float y : {2.0f, height / 2 - 1.75f, height - 5.5f})
    leaf.Box({x0 + 3.5f, y, -d}, {x1 - 3.5f, y + 3.5f, d}, 24);
  const float inner = x1 - x0 - 7;
  const int boards = std::max(1, static_cast<int>(std::lround(inner / 5.75f)));
  const float width = inner / boards;
  for (int i = 0; i < boards; ++i) {
    const float a = x0 + 3.5f + i * width;
    leaf.Box({a + 0.125f, 0.5f, -d * 0.5f}, {a + width - 0.125f, height - 0.5f, d * 0.5f}, 24);
  }
  // The brace climbs from the bottom rail at the far stile to the top rail
  // at the near one (on the hinge side, x0).
  const float rise = height - 5.5f - 5.5f, run = inner;
  const float angle = std::atan2(rise, run);
  const float length = std::hypot(rise, run);
  Matrix4 m = Matrix4::RotationZ(-angle + static_cast<float>(M_PI));
  m.AddTranslationXYZ(x1 - 3.5f, 5.5f, 0);
  leaf.SetPlacement(m);
  leaf.Box({0, -1.75f, -d * 0.9f}, {length, 1.75f, d * 0.9f}, 24);
  leaf.SetPlacement(Matrix4());
}

void WriteFenceGate(ContentWriter& out) {
  // One leaf 36 wide, centred on x = 0: the gate hinges at x = -18 (or +18).
  NewModel gate(QStringLiteral("gate10"));
  Sketch leaf;
  SketchGateLeaf(leaf, -18, 18, 72, 1.5f);
  AddSketch(AddPart(gate.Root(), QStringLiteral("leaf")), leaf,
            TextureMaterial(QStringLiteral("wood"), kFenceWood));
  WriteModel(out, QStringLiteral("deck_fence/gate/gate10.qvm"), gate.model);
}

// ---- Panel fence (panelfence/).
//
// A panel is one bay of a ready-made fence: a start post "post_a" centred
// on x = 0, an end post "post_b" centred on x = 96 and the infill between,
// standing on y = 0, centred on z = 0. The panel fence measures the posts
// by a slice at their middle height.

void SketchPickets(Sketch& sketch, float x0, float x1, float height) {
  // Two rails and square-topped pickets in front of them.
  sketch.Box({x0, 6, -0.75f}, {x1, 9.5f, 0.75f}, 24);
  sketch.Box({x0, height - 10, -0.75f}, {x1, height - 6.5f, 0.75f}, 24);
  const int pickets = static_cast<int>((x1 - x0) / 5.5f);
  const float step = (x1 - x0) / pickets;
  for (int i = 0; i < pickets; ++i) {
    const float a = x0 + i * step + (step - 3.5f) / 2;
    sketch.Box({a, 2, 0.75f}, {a + 3.5f, height, 1.5f}, 24);
  }
}

void WritePanelFence(ContentWriter& out) {
  const RenderMaterial vinyl = ColourMaterial(QStringLiteral("vinyl"), 0xFFF2F0EA);
  {
    NewModel panel(QStringLiteral("Fence01"));
    for (int end = 0; end < 2; ++end) {
      Sketch post;
      const float x = end ? 96.0f : 0.0f;
      post.Box({x - 2, 0, -2}, {x + 2, 50, 2}, 24);
      std::vector<Flat> cap = {{0, 50}, {2.8f, 50}, {2.8f, 51}, {0, 52.5f}};
      Matrix4 m = Matrix4::RotationY(static_cast<float>(M_PI / 4));
      m.AddTranslationXYZ(x, 0, 0);
      post.SetPlacement(m);
      post.Revolve(cap, 4, 24, false, true);
      AddSketch(AddPart(panel.Root(), end ? QStringLiteral("post_b") : QStringLiteral("post_a")),
                post, vinyl);
    }
    Sketch infill;
    SketchPickets(infill, 2, 94, 46);
    AddSketch(AddPart(panel.Root(), QStringLiteral("panel")), infill, vinyl);
    WriteModel(out, QStringLiteral("panelfence/Fence01.qvm"), panel.model);
  }
  {
    // The matching gate: one leaf named "gate", 42 wide, centred on x = 0.
    NewModel gate(QStringLiteral("Fence13 Gate1"));
    Sketch leaf;
    leaf.Box({-21, 2, -0.75f}, {-18, 46, 0.75f}, 24);
    leaf.Box({18, 2, -0.75f}, {21, 46, 0.75f}, 24);
    SketchPickets(leaf, -18, 18, 46);
    AddSketch(AddPart(gate.Root(), QStringLiteral("gate")), leaf, vinyl);
    WriteModel(out, QStringLiteral("panelfence/gate/Fence13 Gate1.qvm"), gate.model);
  }
}

}  // namespace

void GenerateDeckFenceModels(ContentWriter& out) {
  WriteRailingLibrary(out);
  WriteBaluster(out);
  WriteFooting(out);
  WritePostCaps(out);
  WriteFencePieces(out);
  WriteFenceGate(out);
  WritePanelFence(out);
}

}  // namespace objectmodels
