// The walkthrough's birds (data/wildlife/bird): a jay, a robin and a
// sparrow, each a model with its wing and tail pictures and its own fly and
// glide animations, and the animations all three share (perched idles, the
// take-off, the approach to a perch and the landing).
//
// The three models share one skeleton, so that the shared animations fit
// each: the parts Body, Legs, Head, Tail, Wing_L, Wingtip_L, Wing_R and
// Wingtip_R hang from the same joints in each. The models are built large
// (about 200 units from beak to tail) and shown at the scales 0.06, 0.05 and
// 0.04, which gives a jay of about 12 inches, a robin of 10 and a sparrow of
// 7. A model stands with its feet on y = 0 about the vertical axis, its beak
// towards -z, its left wing towards +x.
//
// Every bird animation moves the same eight parts in the same order, so a
// cross-fade from any of them into any other blends like parts.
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

namespace wildlife::birds {

using objectmodels::Flat;
using objectmodels::Sketch;

constexpr double kTau = 6.283185307179586;

// ---- The skeleton.

enum JointIndex { kBody, kLegs, kHead, kTail, kWingL, kTipL, kWingR, kTipR, kJoints };

const Point3 kBodyJoint(0, 40, 0);
const Point3 kLegsJoint(0, -8, 6);
const Point3 kHeadJoint(0, 14, -44);
const Point3 kTailJoint(0, 6, 40);
const Point3 kShoulder(20, 12, -22);
const Point3 kWrist(52, 0, 0);

std::vector<Joint> Rig() {
  return {{QStringLiteral("Body"), kBodyJoint},
          {QStringLiteral("Legs"), kLegsJoint},
          {QStringLiteral("Head"), kHeadJoint},
          {QStringLiteral("Tail"), kTailJoint},
          {QStringLiteral("Wing_L"), kShoulder},
          {QStringLiteral("Wingtip_L"), kWrist},
          {QStringLiteral("Wing_R"), Point3(-kShoulder.x, kShoulder.y, kShoulder.z)},
          {QStringLiteral("Wingtip_R"), Point3(-kWrist.x, kWrist.y, kWrist.z)}};
}

// ---- The kinds.

struct Kind {
  const char* name;
  uint32_t back, belly, accent, face, beak, legs;
  float tailLength;
  // Beak: length and width at its base.
  float beakLength, beakWidth;
  bool crest;
  // Fly loop: beats in the loop and its length; the stroke's size.
  int beats;
  uint32_t flyMs;
  double flapDegrees;
};

const Kind kKinds[] = {
    {"jay", 0xFF4A78C0, 0xFFE4E4EA, 0xFF18181C, 0xFFF2F2F4, 0xFF202024, 0xFF3C3C44, 80, 22, 6.5f,
     true, 2, 560, 48},
    {"robin", 0xFF6A625C, 0xFFF0ECE6, 0xFFD0602A, 0xFF34302E, 0xFFE0B030, 0xFF5A4C40, 66, 20, 5.5f,
     false, 2, 440, 44},
    {"sparrow", 0xFF8A6440, 0xFFC8C4BA, 0xFF222020, 0xFF7C7872, 0xFF4E4234, 0xFF8A6A50, 54, 13, 7.5f,
     false, 3, 450, 40},
};

QString BirdPath(const QString& file) { return QStringLiteral("wildlife/bird/") + file; }
QString BirdTexture(const QString& file) { return QStringLiteral("data\\wildlife\\bird\\") + file; }

// The wing picture: the root at the left, the tip at the right, the leading
// edge at the top. The inner wing takes the left 45 %.
QImage WingPicture(const Kind& kind) {
  QImage picture(128, 64, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QString name = QString::fromLatin1(kind.name);
  if (name == QLatin1String("jay")) {
    picture.fill(QColor(0x4A, 0x78, 0xC0));
    // Bright coverts along the leading edge, black bars across the flight
    // feathers, white tips on the inner ones, dark primaries.
    painter.fillRect(QRectF(0, 0, 128, 14), QColor(0x6A, 0x98, 0xE0));
    painter.fillRect(QRectF(84, 14, 44, 50), QColor(0x2A, 0x44, 0x80));
    painter.setPen(QPen(QColor(0x14, 0x14, 0x18), 2.5));
    for (int i = 0; i < 5; ++i) painter.drawLine(QPointF(0, 20 + 8 * i), QPointF(84, 20 + 8 * i));
    for (int i = 0; i < 6; ++i) painter.fillRect(QRectF(4 + 9 * i, 56, 6, 8), Qt::white);
  } else if (name == QLatin1String("robin")) {
    picture.fill(QColor(0x62, 0x5A, 0x54));
    painter.fillRect(QRectF(70, 10, 58, 54), QColor(0x40, 0x3A, 0x36));
    painter.setPen(QPen(QColor(0x7A, 0x72, 0x6A), 1.5));
    for (int i = 0; i < 12; ++i) painter.drawLine(QPointF(6 + 10 * i, 18), QPointF(10 + 10 * i, 62));
  } else {
    picture.fill(QColor(0x8C, 0x62, 0x38));
    // Black-centred feathers, a white bar across the inner wing.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2A, 0x20, 0x18));
    for (int row = 0; row < 3; ++row)
      for (int i = 0; i < 10; ++i)
        painter.drawEllipse(QRectF(3 + 12.5 * i + 4 * row, 22 + 13 * row, 5, 11));
    painter.fillRect(QRectF(0, 12, 58, 4), QColor(0xF0, 0xEC, 0xE0));
    painter.fillRect(QRectF(80, 30, 48, 34), QColor(0x50, 0x3C, 0x28));
  }
  painter.end();
  return picture;
}

// The tail picture: across the tail left to right, from its root (top) to
// its end (bottom).
QImage TailPicture(const Kind& kind) {
  QImage picture(64, 64, QImage::Format_RGB32);
  QPainter painter(&picture);
  const QString name = QString::fromLatin1(kind.name);
  if (name == QLatin1String("jay")) {
    picture.fill(QColor(0x4A, 0x78, 0xC0));
    painter.setPen(QPen(QColor(0x14, 0x14, 0x18), 2));
    for (int i = 0; i < 6; ++i) painter.drawLine(QPointF(0, 8 + 8 * i), QPointF(64, 8 + 8 * i));
    painter.fillRect(QRectF(0, 56, 64, 8), Qt::white);
    painter.fillRect(QRectF(26, 56, 12, 8), QColor(0x4A, 0x78, 0xC0));
  } else if (name == QLatin1String("robin")) {
    picture.fill(QColor(0x2E, 0x2A, 0x28));
    painter.fillRect(QRectF(0, 54, 10, 10), QColor(0xE8, 0xE4, 0xDC));
    painter.fillRect(QRectF(54, 54, 10, 10), QColor(0xE8, 0xE4, 0xDC));
  } else {
    picture.fill(QColor(0x74, 0x54, 0x36));
    painter.setPen(QPen(QColor(0x4A, 0x34, 0x22), 2));
    for (int i = 0; i < 8; ++i) painter.drawLine(QPointF(4 + 8 * i, 0), QPointF(4 + 8 * i, 64));
  }
  painter.end();
  return picture;
}

// ---- The model.

Part* AddJointPart(Part* parent, const QString& name, const Point3& joint) {
  Part* part = objectmodels::AddPart(parent, name);
  part->SetMatrix(Matrix4::Translation(joint.x, joint.y, joint.z));
  return part;
}

RenderMaterial Colour(const char* name, uint32_t argb) {
  return objectmodels::ColourMaterial(QString::fromLatin1(name), argb);
}

void AddBody(Part* body, const Kind& kind) {
  const QString name = QString::fromLatin1(kind.name);
  const bool robin = name == QLatin1String("robin");
  const bool jay = name == QLatin1String("jay");
  // 0 back, 1 underparts, 2 the kind's mark (a jay's necklace, a robin's
  // breast, a sparrow's bib).
  std::vector<Sketch> sketches(3);
  const std::vector<Ring> rings = {
      {{0, 4, -56}, 0, 0},    {{0, 4, -50}, 12, 14},  {{0, 3, -40}, 19, 21},
      {{0, 2, -25}, 23, 24},  {{0, 0, -5}, 24, 24},   {{0, 0, 15}, 22, 21},
      {{0, 3, 30}, 17, 15},   {{0, 6, 42}, 10, 9},    {{0, 6, 48}, 0, 0}};
  Loft(sketches, rings, 16, [&](const Point3& c) -> size_t {
    if (jay && c.z > -46 && c.z < -34 && c.y < 12) return 2;
    if (robin && c.y < 8 && c.z < 22) return 2;
    if (!jay && !robin && c.z < -38 && c.y < 4) return 2;
    return c.y > 3 ? 0 : 1;
  });
  AddSketches(body, sketches,
              {Colour("feathers", kind.back), Colour("underparts", kind.belly),
               Colour("mark", kind.accent)});
}

void AddLegs(Part* legs, const Kind& kind) {
  Sketch sketch;
  for (float x : {-7.0f, 7.0f}) {
    sketch.Box({x - 1.3f, -32, -1.3f}, {x + 1.3f, 0, 1.3f}, 12);
    // Three toes forward, one back.
    for (float spread : {-3.0f, 0.0f, 3.0f})
      sketch.Box({x + spread - 0.9f, -32, -11}, {x + spread + 0.9f, -30.4f, 0}, 12);
    sketch.Box({x - 0.9f, -32, 0}, {x + 0.9f, -30.4f, 7}, 12);
  }
  objectmodels::AddSketch(legs, sketch, Colour("legs", kind.legs));
}

void AddHead(Part* head, const Kind& kind) {
  const QString name = QString::fromLatin1(kind.name);
  const bool jay = name == QLatin1String("jay");
  const bool sparrow = name == QLatin1String("sparrow");
  // 0 crown, 1 face, 2 beak, 3 eyes.
  std::vector<Sketch> sketches(4);
  const std::vector<Ring> rings = {{{0, 8, 8}, 0, 0},     {{0, 8, 4}, 10, 10},
                                   {{0, 8, -2}, 15, 15},  {{0, 8, -8}, 16, 16},
                                   {{0, 8, -14}, 15, 15}, {{0, 7, -20}, 11, 11},
                                   {{0, 6, -24}, 0, 0}};
  Loft(sketches, rings, 14, [&](const Point3& c) -> size_t {
    if (jay) return (c.y < 9 && c.z < -6) ? 1 : 0;
    if (sparrow) return c.y > 14 ? 0 : 1;
    return 1;  // the robin's head is dark all over
  });
  const float length = kind.beakLength, width = kind.beakWidth;
  Loft(sketches,
       {{{0, 6, -17}, width, width * 0.8f},
        {{0, 5.5f, -20 - length * 0.45f}, width * 0.6f, width * 0.45f},
        {{0, 5, -20 - length}, 0, 0}},
       8, [](const Point3&) -> size_t { return 2; });
  for (float x : {-12.5f, 12.5f})
    Ball(sketches, {x, 12, -13}, {3, 3, 3}, 8, [](const Point3&) -> size_t { return 3; });
  if (kind.crest) {
    // A blade standing up from the crown and leaning back.
    const std::vector<Flat> crest = {{0, -12}, {2, 8}, {16, 16}, {12, 2}, {6, -8}};
    Matrix4 place = Matrix4::RotationZ(Deg(90));
    place.AddTranslationXYZ(0, 19, 0);
    Plate(sketches, crest, {6, 2}, 4, place, {}, [](const Point3&) -> size_t { return 0; });
  }
  AddSketches(head, sketches,
              {Colour("crown", kind.back), Colour("face", kind.face), Colour("beak", kind.beak), Colour("eye", 0xFF0A0A0A)});
}

void AddTail(Part* tail, const Kind& kind) {
  std::vector<Sketch> sketches(1);
  const float length = kind.tailLength;
  const std::vector<Flat> outline = {{-7, 0}, {7, 0}, {13, length}, {0, length - 5}, {-13, length}};
  Plate(sketches, outline, {0, length / 2}, 2, Matrix4(), {-13, 26, 0, length}, {});
  AddSketches(tail, sketches,
              {objectmodels::TextureMaterial(
                  QStringLiteral("tail"),
                  BirdTexture(QString::fromLatin1(kind.name) + QStringLiteral("_tail.jpg")))});
}

// The inner wing from the shoulder to the wrist and the hand from the wrist
// to the tip, for the left wing (x outward); the right one mirrors it.
const std::vector<Flat> kInnerWing = {{0, -8}, {52, -7}, {52, 26}, {30, 30}, {0, 34}};
const std::vector<Flat> kHand = {{0, -7}, {30, -5}, {58, 6}, {62, 14}, {50, 20}, {0, 26}};

void AddWing(Part* inner, Part* hand, const Kind& kind, float side) {
  auto mirrored = [side](std::vector<Flat> outline) {
    for (Flat& f : outline) f.a *= side;
    return outline;
  };
  const RenderMaterial material = objectmodels::TextureMaterial(
      QStringLiteral("wing"),
      BirdTexture(QString::fromLatin1(kind.name) + QStringLiteral("_wing.jpg")));
  // The inner wing takes the left 45 % of the picture, the hand the rest.
  const float innerSpan = 52 / 0.45f, handSpan = 62 / 0.55f;
  std::vector<Sketch> sketches(1);
  Plate(sketches, mirrored(kInnerWing), {side * 26, 12}, 1.6f, Matrix4(),
        {0, side * innerSpan, -8, 42}, {});
  AddSketches(inner, sketches, {material});
  sketches.assign(1, Sketch());
  Plate(sketches, mirrored(kHand), {side * 24, 8}, 1.2f, Matrix4(),
        {-0.45f * side * handSpan, side * handSpan, -8, 42}, {});
  AddSketches(hand, sketches, {material});
}

void WriteBirdModel(ContentWriter& out, const Kind& kind) {
  const QString name = QString::fromLatin1(kind.name);
  Model model(name);
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(name);
  Part* body = AddJointPart(root, QStringLiteral("Body"), kBodyJoint);
  AddBody(body, kind);
  AddLegs(AddJointPart(body, QStringLiteral("Legs"), kLegsJoint), kind);
  AddHead(AddJointPart(body, QStringLiteral("Head"), kHeadJoint), kind);
  AddTail(AddJointPart(body, QStringLiteral("Tail"), kTailJoint), kind);
  for (float side : {1.0f, -1.0f}) {
    const bool left = side > 0;
    Part* inner = AddJointPart(body, left ? QStringLiteral("Wing_L") : QStringLiteral("Wing_R"),
                               Point3(side * kShoulder.x, kShoulder.y, kShoulder.z));
    Part* hand = AddJointPart(inner, left ? QStringLiteral("Wingtip_L") : QStringLiteral("Wingtip_R"),
                              Point3(side * kWrist.x, kWrist.y, kWrist.z));
    AddWing(inner, hand, kind, side);
  }
  objectmodels::WriteModel(out, BirdPath(name + QStringLiteral(".qvm")), model);
  out.WriteImage(BirdPath(name + QStringLiteral("_wing.jpg")), WingPicture(kind));
  out.WriteImage(BirdPath(name + QStringLiteral("_tail.jpg")), TailPicture(kind));
}

// ---- Posing.

// A bird's pose in a few numbers (degrees, model units). Body pitch lifts
// the beak; a grounded pose keeps the feet where they stand whatever the
// body does. Head nod lifts the beak relative to the level (the body's pitch
// is taken out); tail pitch lowers the tail; legs swing their feet back.
struct WingPose {
  // Twist about the span (the folded wing stands on edge at about 80),
  // sweep back about the vertical (folded about 84), flap up about the
  // body's length; the hand's own sweep and flap.
  double twist = 0, sweep = 10, flap = 0, handSweep = 0, handFlap = 0;
};

struct BirdPose {
  double bodyPitch = 0, lift = 0;
  bool grounded = false;
  double legs = 0, headNod = 0, headTurn = 0, tailPitch = 0;
  WingPose left, right;
};

WingPose Folded() { return {80, 84, 0, -4, -8}; }
WingPose Spread(double flap, double hand) { return {0, 10, flap, 4, hand}; }

WingPose MixWing(const WingPose& a, const WingPose& b, double k) {
  return {Mix(a.twist, b.twist, k), Mix(a.sweep, b.sweep, k), Mix(a.flap, b.flap, k),
          Mix(a.handSweep, b.handSweep, k), Mix(a.handFlap, b.handFlap, k)};
}

BirdPose Perched() {
  BirdPose pose;
  pose.bodyPitch = 10;
  pose.grounded = true;
  pose.tailPitch = 18;
  pose.left = pose.right = Folded();
  return pose;
}

BirdPose Flying(double flap, double hand, double bob) {
  BirdPose pose;
  pose.lift = bob;
  pose.legs = 70;
  pose.tailPitch = 2;
  pose.left = pose.right = Spread(flap, hand);
  return pose;
}

BirdPose MixPose(const BirdPose& a, const BirdPose& b, double k) {
  BirdPose pose;
  pose.bodyPitch = Mix(a.bodyPitch, b.bodyPitch, k);
  pose.lift = Mix(a.lift, b.lift, k);
  pose.grounded = k < 0.5 ? a.grounded : b.grounded;
  pose.legs = Mix(a.legs, b.legs, k);
  pose.headNod = Mix(a.headNod, b.headNod, k);
  pose.headTurn = Mix(a.headTurn, b.headTurn, k);
  pose.tailPitch = Mix(a.tailPitch, b.tailPitch, k);
  pose.left = MixWing(a.left, b.left, k);
  pose.right = MixWing(a.right, b.right, k);
  return pose;
}

void SetWing(const WingPose& wing, bool right, Pose& out) {
  const Matrix4 inner = Matrix4::RotationX(Deg(wing.twist)) *
                        Matrix4::RotationY(Deg(-wing.sweep)) * Matrix4::RotationZ(Deg(wing.flap));
  const Matrix4 hand =
      Matrix4::RotationY(Deg(-wing.handSweep)) * Matrix4::RotationZ(Deg(wing.handFlap));
  if (!right) {
    out.rotation[kWingL] = inner;
    out.rotation[kTipL] = hand;
    return;
  }
  // The right wing does what the left does, seen in a mirror across x = 0.
  const Matrix4 mirror = Matrix4::Scaling(-1, 1, 1);
  out.rotation[kWingR] = mirror * inner * mirror;
  out.rotation[kTipR] = mirror * hand * mirror;
}

void Apply(const BirdPose& pose, Pose& out) {
  const float pitch = Deg(pose.bodyPitch);
  out.rotation[kBody] = Matrix4::RotationX(pitch);
  Point3 lift(0, static_cast<float>(pose.lift), 0);
  if (pose.grounded) {
    // Where the hips went when the body turned about its joint: move the
    // body back so that the legs hang from where they stood.
    const Point3 hips = TransformCoord(kLegsJoint, Matrix4::RotationX(pitch));
    lift = lift + (kLegsJoint - hips);
  }
  out.offset[kBody] = lift;
  // Grounded legs stand upright whatever the body does.
  const double legs = pose.legs - (pose.grounded ? pose.bodyPitch : 0);
  out.rotation[kLegs] = Matrix4::RotationX(Deg(-legs));
  out.rotation[kHead] =
      Matrix4::RotationX(Deg(pose.headNod - pose.bodyPitch)) * Matrix4::RotationY(Deg(pose.headTurn));
  out.rotation[kTail] = Matrix4::RotationX(Deg(pose.tailPitch - pose.bodyPitch * 0.5));
  SetWing(pose.left, false, out);
  SetWing(pose.right, true, out);
}

AnimClip BirdClip(uint32_t durationMs, uint32_t stepMs, const std::function<BirdPose(double)>& at) {
  return SampleClip(Rig(), durationMs, stepMs,
                    [&at](double t, Pose& out) { Apply(at(t), out); });
}

// A wing stroke: the phase runs 0..1 per beat; the hand lags the arm.
double Stroke(double phase, double size) { return size * std::sin(kTau * phase) + 4; }
double HandStroke(double phase, double size) { return 0.55 * size * std::sin(kTau * phase - 0.7); }

// ---- The shared animations.

// Looks left, then right, then ahead again.
BirdPose IdleLook(double t) {
  BirdPose pose = Perched();
  pose.headTurn = 35 * Ease(t, 0.3, 0.6) - 65 * Ease(t, 1.2, 1.6) + 30 * Ease(t, 2.4, 2.8);
  pose.headNod = 6 * Ease(t, 1.2, 1.6) - 6 * Ease(t, 2.4, 2.8);
  return pose;
}

// Bends down and pecks twice at the ground.
BirdPose IdlePeck(double t) {
  BirdPose pose = Perched();
  const double down = Ease(t, 0.3, 0.6) - Ease(t, 1.8, 2.2);
  pose.bodyPitch = Mix(10, -28, down);
  const double peck = (t > 0.7 && t < 1.5) ? std::sin(kTau * (t - 0.7) / 0.4) : 0.0;
  pose.headNod = -30 * down - 14 * std::max(0.0, peck);
  pose.tailPitch = Mix(18, 0, down);
  return pose;
}

// Flicks the tail up twice with a small bob.
BirdPose IdleTailFlick(double t) {
  BirdPose pose = Perched();
  double flick = 0;
  for (double start : {0.2, 0.8}) flick += Ease(t, start, start + 0.1) - Ease(t, start + 0.15, start + 0.45);
  pose.tailPitch = 18 - 30 * flick;
  pose.lift = -2 * flick;
  pose.bodyPitch = 10 - 4 * flick;
  return pose;
}

// Turns to preen under the left wing.
BirdPose IdlePreen(double t) {
  BirdPose pose = Perched();
  const double k = Ease(t, 0.3, 0.9) - Ease(t, 2.2, 2.8);
  pose.headTurn = -115 * k;
  pose.headNod = -25 * k + 8 * k * std::sin(kTau * t * 2.5);
  WingPose loose = Folded();
  loose.twist = 66;
  loose.flap = -6;
  pose.left = MixWing(Folded(), loose, k);
  return pose;
}

// A hop on the spot.
BirdPose IdleHop(double t) {
  BirdPose pose = Perched();
  const double crouch = Ease(t, 0.0, 0.2) - Ease(t, 0.2, 0.3) + Ease(t, 0.5, 0.6) - Ease(t, 0.6, 0.85);
  const double air = t > 0.25 && t < 0.6 ? std::sin(M_PI * (t - 0.25) / 0.35) : 0.0;
  pose.lift = -4 * crouch + 14 * air;
  pose.legs = 20 * air;
  const WingPose open = {60, 70, 12, -4, 0};
  pose.left = pose.right = MixWing(Folded(), open, air);
  return pose;
}

// Stretches the left wing down and back, then folds it again.
BirdPose IdleStretch(double t) {
  BirdPose pose = Perched();
  const double k = Ease(t, 0.3, 1.0) - Ease(t, 1.9, 2.6);
  const WingPose stretched = {30, 60, -30, 10, -4};
  pose.left = MixWing(Folded(), stretched, k);
  pose.tailPitch = 18 - 8 * k;
  pose.headTurn = 20 * k;
  return pose;
}

// Crouches, springs up with the wings opening, and beats into the air.
BirdPose TakeOff(double t) {
  BirdPose perched = Perched();
  perched.lift = -5 * Ease(t, 0.0, 0.15);
  const double open = Ease(t, 0.05, 0.4);
  const double beat = std::max(0.0, t - 0.3) / 0.3;
  const double size = 55 * Ease(t, 0.25, 0.45);
  BirdPose flying = Flying(Stroke(beat + 0.25, size), HandStroke(beat + 0.25, size), 0);
  flying.bodyPitch = 12 * (1 - Ease(t, 0.5, 0.9));
  BirdPose pose = MixPose(perched, flying, open);
  pose.grounded = t < 0.2;
  pose.legs = 70 * Ease(t, 0.3, 0.6);
  pose.lift += 6 * Ease(t, 0.15, 0.35);
  return pose;
}

// Braking before a perch: body up, wings beating shallow and forward, tail
// down and legs reaching forward.
BirdPose PrepLand(double t) {
  const double phase = t / 0.4;
  BirdPose pose = Flying(10 + 32 * std::sin(kTau * phase), 14 * std::sin(kTau * phase - 0.7), 0);
  pose.left.sweep = pose.right.sweep = -8;
  pose.bodyPitch = 25;
  pose.tailPitch = 35;
  pose.legs = -25;
  pose.headNod = 0;
  return pose;
}

// Touches down: wings held high, then folded; the body settles.
BirdPose Land(double t) {
  BirdPose air = PrepLand(0.1);
  air.left.flap = air.right.flap = 10 + 40 * Ease(t, 0.0, 0.15);
  const double settle = Ease(t, 0.15, 0.6);
  BirdPose pose = MixPose(air, Perched(), settle);
  pose.grounded = t >= 0.1;
  pose.tailPitch += -12 * (Ease(t, 0.3, 0.4) - Ease(t, 0.45, 0.65));
  return pose;
}

// ---- Each kind's flight.

AnimClip FlyClip(const Kind& kind) {
  const double beat = kind.flyMs / 1000.0 / kind.beats;
  return BirdClip(kind.flyMs, 20, [&kind, beat](double t) {
    const double phase = t / beat;
    return Flying(Stroke(phase, kind.flapDegrees), HandStroke(phase, kind.flapDegrees),
                  -2.5 * std::sin(kTau * phase));
  });
}

// Wings held out with a slight lift, rocking gently.
AnimClip GlideClip(const Kind& kind) {
  const double size = kind.flapDegrees / 48;
  return BirdClip(2000, 100, [size](double t) {
    const double sway = std::sin(kTau * t / 2);
    BirdPose pose = Flying(6 + 2.5 * sway * size, 4 + 1.5 * sway * size, 0.8 * sway);
    pose.left.flap -= 1.5 * sway;
    pose.right.flap += 1.5 * sway;
    pose.tailPitch = -2 + 2 * std::sin(kTau * t);
    return pose;
  });
}

}  // namespace wildlife::birds

void GenerateBirds(ContentWriter& out) {
  using namespace wildlife::birds;
  using wildlife::WriteAnim;
  for (const Kind& kind : kKinds) {
    WriteBirdModel(out, kind);
    const QString name = QString::fromLatin1(kind.name);
    WriteAnim(out, BirdPath(name + QStringLiteral("_fly.qva")), FlyClip(kind));
    WriteAnim(out, BirdPath(name + QStringLiteral("_glide.qva")), GlideClip(kind));
  }
  struct Shared {
    const char* file;
    uint32_t durationMs;
    BirdPose (*at)(double);
  };
  const Shared shared[] = {
      {"bird_idle0.qva", 3000, IdleLook},      {"bird_idle1.qva", 2400, IdlePeck},
      {"bird_idle2.qva", 1400, IdleTailFlick}, {"bird_idle3.qva", 3000, IdlePreen},
      {"bird_idle4.qva", 1200, IdleHop},       {"bird_idle5.qva", 3000, IdleStretch},
      {"bird_takeoff.qva", 1000, TakeOff},     {"bird_prepland.qva", 400, PrepLand},
      {"bird_land.qva", 700, Land},
  };
  for (const Shared& clip : shared)
    WriteAnim(out, BirdPath(QString::fromLatin1(clip.file)), BirdClip(clip.durationMs, 25, clip.at));
}
