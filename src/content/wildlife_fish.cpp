// The pond's koi and their food (data/wildlife/fish): seven colourings of
// one koi model, each with its skin picture, the four animations they share
// (resting, swimming slow and fast, eating) and the food pellets.
//
// A koi is about 24 inches long at scale 1 (ponds show them at 0.4 to 1),
// faces +z with its middle about the origin, and is made of:
//   "BoundBox"  a box round the whole fish, hidden while the fish swims and
//               shown only while other fish look for obstacles;
//   "Body"      head and trunk with the back fin, holding
//     "Tail"      the rear of the trunk, which sways, holding
//       "TailFin" the tail fin, which follows the sway a little later;
//     "Fin_L", "Fin_R"  the breast fins (left towards -x).
// Every fish animation moves Body, Tail, TailFin, Fin_L and Fin_R in that
// order, so that any of them cross-fades into any other.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "content/wildlife_parts.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace wildlife::fish {

using objectmodels::Flat;
using objectmodels::Sketch;

constexpr double kTau = 6.283185307179586;

enum JointIndex { kBody, kTail, kTailFin, kFinL, kFinR, kJoints };

const Point3 kBodyJoint(0, 0, 0);
const Point3 kTailJoint(0, 0, -1);
const Point3 kTailFinJoint(0, 0, -8.8f);
// The right breast fin; the left mirrors it.
const Point3 kFinJoint(2.5f, -1.7f, 6.2f);

std::vector<Joint> Rig() {
  return {{QStringLiteral("Body"), kBodyJoint},
          {QStringLiteral("Tail"), kTailJoint},
          {QStringLiteral("TailFin"), kTailFinJoint},
          {QStringLiteral("Fin_L"), Point3(-kFinJoint.x, kFinJoint.y, kFinJoint.z)},
          {QStringLiteral("Fin_R"), kFinJoint}};
}

// The skin picture runs from the tail's end (u 0, body z -10.3) to the nose
// (u 1, body z 10); v goes round from the back (0 and 1) to the belly (0.5).
constexpr float kTailEnd = -10.3f, kNose = 10.0f;
float SkinU(float bodyZ) { return (bodyZ - kTailEnd) / (kNose - kTailEnd); }

enum class Coat { kGold, kRed, kYellow, kKohaku, kShiro, kSanke, kTancho };

struct Variety {
  const char* file;
  Coat coat;
  uint32_t fins;
};

const Variety kVarieties[] = {
    {"fish_gold", Coat::kGold, 0xFFE8B040},   {"fish_hi", Coat::kRed, 0xFFE86A30},
    {"fish_ki", Coat::kYellow, 0xFFF0D868},   {"fish_kohaku", Coat::kKohaku, 0xFFF4F0EA},
    {"fish_shiro", Coat::kShiro, 0xFFE8E6E0}, {"fish_tashio", Coat::kSanke, 0xFFF2EEE8},
    {"fish_tancho", Coat::kTancho, 0xFFF4F2EE},
};

QString FolderPath(const QString& file) { return QStringLiteral("wildlife/fish/") + file; }

// A patch across the back at u (0..1), reaching down the flanks by `reach`
// (0..0.5 of the way round), drawn at both edges of the picture so that it
// closes over the back.
void BackPatch(QPainter& painter, double u, double length, double reach, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (double y : {0.0, 128.0})
    painter.drawEllipse(QPointF(u * 256, y), length * 256 / 2, reach * 128);
}

QImage SkinPicture(const Variety& variety) {
  QImage picture(256, 128, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor back, belly;
  switch (variety.coat) {
    case Coat::kGold: back = QColor(0xD8, 0x9A, 0x28); belly = QColor(0xF4, 0xD8, 0x80); break;
    case Coat::kRed: back = QColor(0xD8, 0x42, 0x1C); belly = QColor(0xF0, 0xB0, 0x90); break;
    case Coat::kYellow: back = QColor(0xF0, 0xCC, 0x30); belly = QColor(0xF8, 0xEC, 0xB0); break;
    default: back = QColor(0xF6, 0xF4, 0xEE); belly = QColor(0xFA, 0xF8, 0xF4); break;
  }
  QLinearGradient round(0, 0, 0, 128);
  round.setColorAt(0, back);
  round.setColorAt(0.5, belly);
  round.setColorAt(1, back);
  painter.fillRect(picture.rect(), round);

  const QColor red(0xD4, 0x30, 0x1A), black(0x1A, 0x18, 0x18);
  switch (variety.coat) {
    case Coat::kKohaku:
      BackPatch(painter, 0.82, 0.22, 0.3, red);
      BackPatch(painter, 0.58, 0.2, 0.36, red);
      BackPatch(painter, 0.33, 0.16, 0.28, red);
      break;
    case Coat::kSanke:
      BackPatch(painter, 0.8, 0.2, 0.28, red);
      BackPatch(painter, 0.5, 0.22, 0.32, red);
      // Small black spots on the white.
      painter.setBrush(black);
      for (const QPointF& spot : {QPointF(0.62, 0.08), QPointF(0.42, 0.9), QPointF(0.3, 0.12),
                                  QPointF(0.7, 0.85)})
        painter.drawEllipse(QPointF(spot.x() * 256, spot.y() * 128), 8, 6);
      break;
    case Coat::kShiro:
      // Bold black bands wrapping down the flanks.
      BackPatch(painter, 0.86, 0.12, 0.22, black);
      BackPatch(painter, 0.62, 0.18, 0.45, black);
      BackPatch(painter, 0.36, 0.14, 0.38, black);
      break;
    case Coat::kTancho:
      // One round red crown on the head.
      BackPatch(painter, 0.86, 0.1, 0.12, red);
      break;
    default:
      break;
  }
  // Scales: rows of faint arcs over the whole skin.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 0, 0, 26), 1));
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 30; ++column) {
      const double x = 20 + column * 7.5 + (row % 2) * 3.75, y = 4 + row * 8;
      painter.drawArc(QRectF(x - 4, y - 4, 8, 8), 90 * 16, 180 * 16);
    }
  painter.end();
  return picture;
}

void WriteFishModel(ContentWriter& out, const Variety& variety) {
  const QString name = QString::fromLatin1(variety.file);
  Model model(name);
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(name);

  Part* box = objectmodels::AddPart(root, QStringLiteral("BoundBox"));
  Sketch boxSketch;
  boxSketch.Box({-5.4f, -3.8f, -14.6f}, {5.4f, 4.6f, 10.2f}, 24);
  objectmodels::AddSketch(box, boxSketch,
                          objectmodels::ColourMaterial(QStringLiteral("bounds"), 0xFF808080));

  const RenderMaterial skin = objectmodels::TextureMaterial(
      QStringLiteral("skin"), QStringLiteral("data\\wildlife\\fish\\") + name + QStringLiteral(".jpg"));
  const RenderMaterial fins = objectmodels::ColourMaterial(QStringLiteral("fins"), variety.fins);
  auto skinPaint = [](const Point3&) -> size_t { return 0; };
  auto fin = [](const Point3&) -> size_t { return 1; };

  Part* body = objectmodels::AddPart(root, QStringLiteral("Body"));
  body->SetMatrix(Matrix4::Translation(kBodyJoint.x, kBodyJoint.y, kBodyJoint.z));
  std::vector<Sketch> sketches(3);
  // Trunk and head, from the back end to the nose.
  Loft(sketches,
       {{{0, 0, -1.3f}, 0, 0},
        {{0, 0, -1.1f}, 2.6f, 2.8f},
        {{0, 0.1f, 0.5f}, 2.9f, 3.1f},
        {{0, 0.2f, 3}, 3.2f, 3.4f},
        {{0, 0.1f, 5.5f}, 3.0f, 3.1f},
        {{0, 0, 8}, 2.3f, 2.3f},
        {{0, -0.2f, 9.4f}, 1.3f, 1.2f},
        {{0, -0.2f, 10}, 0, 0}},
       14, skinPaint, SkinU(-1.3f), SkinU(10));
  // The back fin, standing on the ridge.
  const std::vector<Flat> dorsal = {{2.9f, 5.2f}, {4.4f, 3.4f}, {4.2f, 0.2f}, {2.8f, -1.0f}};
  Plate(sketches, dorsal, {3.4f, 2}, 0.15f, Matrix4::RotationZ(Deg(90)), {}, fin);
  for (float x : {-1.75f, 1.75f})
    Ball(sketches, {x, 0.6f, 8.2f}, {0.35f, 0.35f, 0.35f}, 8,
         [](const Point3&) -> size_t { return 2; });
  AddSketches(body, sketches,
              {skin, fins, objectmodels::ColourMaterial(QStringLiteral("eye"), 0xFF101010)});

  Part* tail = objectmodels::AddPart(body, QStringLiteral("Tail"));
  tail->SetMatrix(Matrix4::Translation(kTailJoint.x, kTailJoint.y, kTailJoint.z));
  sketches.assign(2, Sketch());
  const float tailZ = kTailJoint.z;
  Loft(sketches,
       {{{0, 0, -9.3f}, 0, 0},
        {{0, 0, -9}, 0.5f, 0.75f},
        {{0, 0, -8}, 0.7f, 1.0f},
        {{0, 0.05f, -5}, 1.4f, 1.7f},
        {{0, 0.1f, -2}, 2.2f, 2.5f},
        {{0, 0.1f, 0.5f}, 2.7f, 2.9f},
        {{0, 0.1f, 0.8f}, 0, 0}},
       14, skinPaint, SkinU(tailZ - 9.3f), SkinU(tailZ + 0.8f));
  AddSketches(tail, sketches, {skin, fins});

  Part* tailFin = objectmodels::AddPart(tail, QStringLiteral("TailFin"));
  tailFin->SetMatrix(Matrix4::Translation(kTailFinJoint.x, kTailFinJoint.y, kTailFinJoint.z));
  sketches.assign(2, Sketch());
  const std::vector<Flat> caudal = {{0.9f, 0.3f},   {3.3f, -4.6f}, {1.0f, -3.7f}, {0, -3.3f},
                                    {-1.0f, -3.7f}, {-3.3f, -4.6f}, {-0.9f, 0.3f}};
  Plate(sketches, caudal, {0, -1.6f}, 0.12f, Matrix4::RotationZ(Deg(90)), {}, fin);
  AddSketches(tailFin, sketches, {skin, fins});

  for (float side : {-1.0f, 1.0f}) {
    Part* part = objectmodels::AddPart(body, side < 0 ? QStringLiteral("Fin_L") : QStringLiteral("Fin_R"));
    part->SetMatrix(Matrix4::Translation(side * kFinJoint.x, kFinJoint.y, kFinJoint.z));
    std::vector<Flat> outline = {{0, 0.6f}, {2.2f, -0.5f}, {2.7f, -2.2f}, {1.3f, -2.7f}, {0, -0.7f}};
    for (Flat& f : outline) f.a *= side;
    sketches.assign(2, Sketch());
    Plate(sketches, outline, {side * 1.0f, -0.8f}, 0.1f, Matrix4(), {}, fin);
    AddSketches(part, sketches, {skin, fins});
  }
  objectmodels::WriteModel(out, FolderPath(name + QStringLiteral(".qvm")), model);
  out.WriteImage(FolderPath(name + QStringLiteral(".jpg")), SkinPicture(variety));
}

// A few pellets of food, together about an inch across.
void WriteFoodModel(ContentWriter& out) {
  Model model(QStringLiteral("fish_food"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("fish_food"));
  std::vector<Sketch> sketches(1);
  for (const Point3& at : {Point3(0, 0, 0), Point3(0.55f, 0.05f, 0.2f), Point3(-0.2f, 0, 0.5f),
                           Point3(0.3f, 0.02f, -0.45f)})
    Ball(sketches, at, {0.3f, 0.24f, 0.3f}, 8, {});
  AddSketches(objectmodels::AddPart(root, QStringLiteral("food")), sketches,
              {objectmodels::ColourMaterial(QStringLiteral("food"), 0xFF8A5A2C)});
  objectmodels::WriteModel(out, FolderPath(QStringLiteral("fish_food.qvm")), model);
}

// ---- Animations.

struct FishPose {
  // Degrees: the tail's sway (positive swings it towards -x), the tail
  // fin's own sway, the body's turn against the tail, the nose's lift; the
  // breast fins' droop below the level (positive down) and the lift of the
  // body.
  double tail = 0, tailFin = 0, body = 0, noseUp = 0, fins = 30, lift = 0;
};

void Apply(const FishPose& pose, Pose& out) {
  out.rotation[kBody] = Matrix4::RotationX(Deg(-pose.noseUp)) * Matrix4::RotationY(Deg(pose.body));
  out.offset[kBody] = Point3(0, static_cast<float>(pose.lift), 0);
  out.rotation[kTail] = Matrix4::RotationY(Deg(pose.tail));
  out.rotation[kTailFin] = Matrix4::RotationY(Deg(pose.tailFin));
  out.rotation[kFinR] = Matrix4::RotationZ(Deg(-pose.fins));
  out.rotation[kFinL] = Matrix4::RotationZ(Deg(pose.fins));
}

AnimClip FishClip(uint32_t durationMs, uint32_t stepMs, FishPose (*at)(double)) {
  return SampleClip(Rig(), durationMs, stepMs, [at](double t, Pose& out) { Apply(at(t), out); });
}

// A swimming stroke of the given size and period: the tail sways, the fin
// follows a little later, the body turns gently against it.
FishPose Stroke(double t, double period, double size, double fins) {
  const double phase = kTau * t / period;
  FishPose pose;
  pose.tail = size * std::sin(phase);
  pose.tailFin = 1.3 * size * std::sin(phase - 0.9);
  pose.body = -0.22 * size * std::sin(phase);
  pose.fins = fins;
  return pose;
}

// Hanging in the water: a slow sway and paddling breast fins.
FishPose Idle(double t) {
  FishPose pose = Stroke(t, 1.2, 6, 30);
  pose.fins = 30 + 12 * std::sin(kTau * t / 0.8);
  return pose;
}

FishPose SwimSlow(double t) { return Stroke(t, 1.2, 16, 55 + 5 * std::sin(kTau * t / 0.6)); }
FishPose SwimFast(double t) { return Stroke(t, 0.5, 26, 72); }

// Lifts the nose to the surface, gulps, and sinks back with a flick of the
// tail; it starts and ends as the resting pose does.
FishPose Eat(double t) {
  FishPose pose = Idle(t);
  const double up = Ease(t, 0.0, 0.3) - Ease(t, 0.6, 1.0);
  pose.noseUp = 22 * up;
  const double gulp = (t > 0.3 && t < 0.6) ? std::max(0.0, std::sin(kTau * (t - 0.3) / 0.15)) : 0.0;
  pose.lift = 0.8 * up + 0.3 * gulp;
  pose.fins = Mix(pose.fins, 10, up);
  pose.tail += 14 * (Ease(t, 0.6, 0.7) - Ease(t, 0.7, 0.9));
  return pose;
}

}  // namespace wildlife::fish

void GenerateFish(ContentWriter& out) {
  using namespace wildlife::fish;
  for (const Variety& variety : kVarieties) WriteFishModel(out, variety);
  WriteFoodModel(out);
  wildlife::WriteAnim(out, FolderPath(QStringLiteral("fish_idle.qva")), FishClip(2400, 50, Idle));
  wildlife::WriteAnim(out, FolderPath(QStringLiteral("fish_swim_slow.qva")),
                      FishClip(1200, 40, SwimSlow));
  wildlife::WriteAnim(out, FolderPath(QStringLiteral("fish_swim_fast.qva")),
                      FishClip(500, 25, SwimFast));
  wildlife::WriteAnim(out, FolderPath(QStringLiteral("fish_eat.qva")), FishClip(1000, 25, Eat));
}
