// The pool accessories beside the first ladder ("Stairs1.qvm", written with
// the site models): a wide ladder with a stand-off bridge, a grab rail and
// a stair handrail, written into data/pool/accessory where the pool
// accessory picker lists them, with the folder's information file.
//
// Each model is placed as it stands at a pool's edge: the deck at y = 0,
// the pool's side at z = 0 with the water towards -z, centred on x.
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

RenderMaterial PolishedSteel() {
  return TextureMaterial(QStringLiteral("chrome shader_chrome"),
                         QStringLiteral("data\\accessory\\texture\\chrome.tga"));
}

RenderMaterial TreadMaterial() { return ColourMaterial(QStringLiteral("treads"), 0xFFDADCD8); }

// A round tube through the points: a cylinder per segment and a ball at
// each joint so that bends look bent.
void Pipe(Sketch& sketch, const std::vector<Point3>& points, float radius) {
  constexpr int kSides = 12;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    sketch.SetPlacement(AlongSegment(points[i], points[i + 1]));
    sketch.Revolve({{radius, 0}, {radius, (points[i + 1] - points[i]).Length()}}, kSides, 12,
                   false);
  }
  std::vector<Flat> ball;
  for (int k = 0; k <= 6; ++k) {
    const double t = -M_PI / 2 + M_PI * k / 6;
    ball.push_back({static_cast<float>(radius * std::cos(t)),
                    static_cast<float>(radius * std::sin(t))});
  }
  ball.front().a = 0;
  ball.back().a = 0;
  for (const Point3& p : points) {
    sketch.SetPlacement(Matrix4::Translation(p.x, p.y, p.z));
    sketch.Revolve(ball, kSides, 12, true);
  }
  sketch.SetPlacement(Matrix4());
}

void WriteAccessory(ContentWriter& out, const QString& name, const Sketch& rails,
                    const Sketch* treads) {
  Model model(name);
  model.MakeEmpty();
  model.RootPart()->SetName(name);
  AddSketch(AddPart(model.RootPart(), QStringLiteral("rails")), rails, PolishedSteel());
  if (treads) AddSketch(AddPart(model.RootPart(), QStringLiteral("treads")), *treads, TreadMaterial());
  WriteModel(out, QStringLiteral("pool/accessory/%1.qvm").arg(name), model);
}

// A wide ladder: two rails that rise 30 above the deck, bridge the coping
// and drop to the pool's side, braced to the wall at the bottom; three
// broad treads.
void WriteLadder(ContentWriter& out) {
  Sketch rails;
  for (float x : {-12.0f, 12.0f}) {
    Pipe(rails, {{x, 0, 12}, {x, 30, 12}, {x, 35, 7}, {x, 35, -3}, {x, 30, -7}, {x, -40, -7},
                 {x, -44, -3}, {x, -44, 0}},
         0.95f);
  }
  Sketch treads;
  for (int i = 1; i <= 3; ++i) {
    const float y = -11.0f * i;
    treads.Box({-11.2f, y - 1.2f, -11.0f}, {11.2f, y, -3.5f}, 12);
  }
  WriteAccessory(out, QStringLiteral("Ladder1"), rails, &treads);
}

// A grab rail: one bent tube from the deck over the edge and down the wall
// into the water.
void WriteGrabRail(ContentWriter& out) {
  Sketch rails;
  Pipe(rails, {{0, 0, 14}, {0, 30, 14}, {0, 35, 9}, {0, 35, -2}, {0, 30, -6}, {0, -24, -6}}, 0.95f);
  WriteAccessory(out, QStringLiteral("Rail1"), rails, nullptr);
}

// A stair handrail: anchored in the deck, it runs out over the water and
// down along a flight of steps to a post on the pool floor.
void WriteStairRail(ContentWriter& out) {
  Sketch rails;
  Pipe(rails, {{0, 0, 10}, {0, 34, 10}, {0, 36, 6}, {0, 36, -6}, {0, 34, -10}, {0, 0, -52},
               {0, -12, -62}, {0, -48, -62}},
       0.95f);
  WriteAccessory(out, QStringLiteral("Handrail1"), rails, nullptr);
}

// One line per item: file, category, display name (tab separated).
QByteArray PoolAccessoryInfo() {
  return "File\tCategory\tDisplayName\r\n"
         "Handrail1.qvm\tRails\tStair Handrail\r\n"
         "Ladder1.qvm\tLadders\tWide Pool Ladder\r\n"
         "Rail1.qvm\tRails\tGrab Rail\r\n"
         "Stairs1.qvm\tLadders\tPool Ladder\r\n";
}

}  // namespace

void GeneratePoolAccessoryModels(ContentWriter& out) {
  WriteLadder(out);
  WriteGrabRail(out);
  WriteStairRail(out);
  out.WriteFile(QStringLiteral("pool/accessory/accessory.inf"), PoolAccessoryInfo());
}

}  // namespace objectmodels
