// The walkthrough's butterflies (data/wildlife/butterfly): six kinds, each a
// model at its real size (wingspans of 3.5 to 5.5 inches) with its wing
// picture, and the flying and resting animations they share.
//
// The models share one skeleton: the parts Body, Wing_L and Wing_R hang from
// the same joints in each, so the shared animations fit all six. A model
// faces +z with its body about the origin; its left wing is towards -x.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <utility>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "content/wildlife_parts.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace wildlife::butterflies {

using objectmodels::Flat;
using objectmodels::Sketch;

constexpr double kTau = 6.283185307179586;

enum JointIndex { kBody, kWingL, kWingR, kJoints };

const Point3 kBodyJoint(0, 0, 0);
// The right wing's root on the thorax; the left one mirrors it.
const Point3 kWingRoot(0.1f, 0.06f, 0.2f);

std::vector<Joint> Rig() {
  return {{QStringLiteral("Body"), kBodyJoint},
          {QStringLiteral("Wing_L"), Point3(-kWingRoot.x, kWingRoot.y, kWingRoot.z)},
          {QStringLiteral("Wing_R"), kWingRoot}};
}

enum class Pattern { kMonarch, kMorpho, kTiger, kCharaxes, kIdeopsis, kMoth };

struct Kind {
  const char* name;
  // The wing's size against the common outline (one wing about 2.1 long).
  float size;
  // Swallowtails carry a tail on the hind wing.
  bool tails;
  Pattern pattern;
  uint32_t body;
};

const Kind kKinds[] = {
    {"charaxes", 0.9f, true, Pattern::kCharaxes, 0xFF3A2414},
    {"ideopsis", 0.95f, false, Pattern::kIdeopsis, 0xFF1C1C20},
    {"loxolomia", 1.2f, false, Pattern::kMoth, 0xFF4A3826},
    {"monarch", 1.0f, false, Pattern::kMonarch, 0xFF141414},
    {"morpho", 1.25f, false, Pattern::kMorpho, 0xFF1E1A18},
    {"tiger", 1.1f, true, Pattern::kTiger, 0xFF201C10},
};

QString FolderPath(const QString& file) { return QStringLiteral("wildlife/butterfly/") + file; }

// The right wing (x outward, z forward) from its root: fore wing to the
// apex and down the outer edge, then round the hind wing back to the root.
std::vector<Flat> WingOutline(const Kind& kind) {
  std::vector<Flat> outline = {{0, 0.35f},   {0.7f, 0.8f},  {1.5f, 1.05f}, {2.1f, 1.0f},
                               {2.0f, 0.6f}, {1.7f, -0.1f}, {1.45f, -0.3f}};
  if (kind.tails) {
    outline.insert(outline.end(), {{1.25f, -0.85f}, {1.0f, -1.15f}, {0.85f, -1.7f},
                                   {0.7f, -1.65f}, {0.62f, -1.25f}, {0.4f, -1.2f}});
  } else {
    outline.insert(outline.end(), {{1.2f, -0.95f}, {0.8f, -1.25f}, {0.45f, -1.3f}});
  }
  outline.insert(outline.end(), {{0.15f, -0.9f}, {0, -0.4f}});
  for (Flat& f : outline) {
    f.a *= kind.size;
    f.b *= kind.size;
  }
  return outline;
}

// The wing picture: the root at the left edge, the outer edge at the right,
// the front at the top; it covers x 0..2.3 and z 1.2..-1.8 of the outline
// (before the kind's size), 128 pixels a side.
constexpr float kPictureX = 2.3f, kPictureTop = 1.2f, kPictureDepth = 3.0f;

QPointF At(double x, double z) {
  return {x / kPictureX * 128, (kPictureTop - z) / kPictureDepth * 128};
}

void Veins(QPainter& painter, const QColor& colour, double width) {
  painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  const QPointF root = At(0.05, 0);
  const std::pair<double, double> tips[] = {{2.0, 0.95}, {2.0, 0.6},  {1.8, 0.2},  {1.5, -0.3},
                                            {1.2, -0.9}, {0.8, -1.2}, {0.4, -1.2}, {1.3, 1.0}};
  for (const auto& [x, z] : tips)
    painter.drawLine(root, At(x, z));
}

// A band along the outer edge of both wings.
void Border(QPainter& painter, const QColor& colour, double width) {
  QPainterPath edge;
  edge.moveTo(At(1.5, 1.1));
  edge.lineTo(At(2.1, 1.0));
  edge.lineTo(At(1.7, -0.1));
  edge.lineTo(At(1.2, -0.95));
  edge.lineTo(At(0.45, -1.35));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(edge);
}

void Dots(QPainter& painter, const QColor& colour, double radius) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (double k = 0; k <= 1.0; k += 0.1) {
    const QPointF a = k < 0.5 ? At(Mix(2.05, 1.7, k * 2), Mix(0.95, -0.1, k * 2))
                              : At(Mix(1.65, 0.5, k * 2 - 1), Mix(-0.15, -1.3, k * 2 - 1));
    painter.drawEllipse(a, radius, radius);
  }
}

QImage WingPicture(const Kind& kind) {
  QImage picture(128, 128, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (kind.pattern) {
    case Pattern::kMonarch:
      picture.fill(QColor(0xE8, 0x80, 0x1C));
      Veins(painter, QColor(0x14, 0x10, 0x0C), 3);
      Border(painter, QColor(0x14, 0x10, 0x0C), 16);
      Dots(painter, Qt::white, 2.2);
      break;
    case Pattern::kMorpho: {
      QRadialGradient blue(At(0.3, 0), 120);
      blue.setColorAt(0, QColor(0x60, 0xB0, 0xFF));
      blue.setColorAt(1, QColor(0x18, 0x4C, 0xC8));
      painter.fillRect(picture.rect(), blue);
      Border(painter, QColor(0x10, 0x14, 0x20), 22);
      Dots(painter, QColor(0xE8, 0xF0, 0xFF), 1.6);
      break;
    }
    case Pattern::kTiger:
      picture.fill(QColor(0xF2, 0xD2, 0x3C));
      painter.setPen(QPen(QColor(0x18, 0x16, 0x10), 7));
      for (double x : {0.35, 0.8, 1.2, 1.55}) painter.drawLine(At(x, 1.2), At(x - 0.25, -0.2));
      Border(painter, QColor(0x18, 0x16, 0x10), 18);
      Dots(painter, QColor(0xF2, 0xD2, 0x3C), 2.4);
      painter.setBrush(QColor(0x3A, 0x6A, 0xD0));
      painter.drawEllipse(At(0.75, -1.2), 4, 4);
      painter.setBrush(QColor(0xE8, 0x70, 0x20));
      painter.drawEllipse(At(0.5, -1.25), 3, 3);
      break;
    case Pattern::kCharaxes:
      picture.fill(QColor(0xC8, 0x6A, 0x20));
      Border(painter, QColor(0x26, 0x18, 0x10), 30);
      Dots(painter, QColor(0xE8, 0xA0, 0x40), 2.6);
      break;
    case Pattern::kIdeopsis:
      picture.fill(QColor(0xE4, 0xEC, 0xEE));
      Veins(painter, QColor(0x22, 0x24, 0x2A), 5);
      Border(painter, QColor(0x22, 0x24, 0x2A), 14);
      Dots(painter, QColor(0xE4, 0xEC, 0xEE), 2.2);
      break;
    case Pattern::kMoth: {
      picture.fill(QColor(0x86, 0x62, 0x40));
      painter.setPen(QPen(QColor(0x4E, 0x36, 0x22), 3));
      painter.setBrush(Qt::NoBrush);
      for (int line = 0; line < 3; ++line) {
        QPainterPath wave;
        const double x0 = 0.5 + 0.45 * line;
        wave.moveTo(At(x0, 1.2));
        for (int k = 1; k <= 12; ++k)
          wave.lineTo(At(x0 - 0.25 * k / 12.0 + 0.06 * std::sin(k * 1.7), 1.2 - 2.6 * k / 12.0));
        painter.drawPath(wave);
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0x20, 0x18, 0x10));
      painter.drawEllipse(At(1.0, -0.55), 9, 9);
      painter.setBrush(QColor(0xE0, 0xC8, 0x80));
      painter.drawEllipse(At(1.0, -0.55), 3.5, 3.5);
      break;
    }
  }
  painter.end();
  return picture;
}

void WriteButterfly(ContentWriter& out, const Kind& kind) {
  const QString name = QString::fromLatin1(kind.name);
  Model model(name);
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(name);
  Part* body = objectmodels::AddPart(root, QStringLiteral("Body"));
  body->SetMatrix(Matrix4::Translation(kBodyJoint.x, kBodyJoint.y, kBodyJoint.z));

  // Abdomen, thorax and head in one body, and two clubbed feelers.
  std::vector<Sketch> sketches(1);
  Loft(sketches,
       {{{0, 0, -0.8f}, 0, 0},
        {{0, 0, -0.7f}, 0.07f, 0.07f},
        {{0, 0.01f, -0.3f}, 0.1f, 0.1f},
        {{0, 0.03f, 0.05f}, 0.1f, 0.1f},
        {{0, 0.05f, 0.3f}, 0.13f, 0.13f},
        {{0, 0.05f, 0.5f}, 0.09f, 0.09f},
        {{0, 0.05f, 0.62f}, 0.08f, 0.08f},
        {{0, 0.05f, 0.68f}, 0, 0}},
       8, {});
  for (float side : {-1.0f, 1.0f})
    Loft(sketches,
         {{{side * 0.04f, 0.1f, 0.6f}, 0, 0},
          {{side * 0.05f, 0.11f, 0.62f}, 0.012f, 0.012f},
          {{side * 0.3f, 0.4f, 1.3f}, 0.012f, 0.012f},
          {{side * 0.32f, 0.42f, 1.36f}, 0.035f, 0.035f},
          {{side * 0.34f, 0.44f, 1.44f}, 0, 0}},
         4, {});
  AddSketches(body, sketches,
              {objectmodels::ColourMaterial(QStringLiteral("body"), kind.body)});

  const RenderMaterial wing = objectmodels::TextureMaterial(
      QStringLiteral("wing"), QStringLiteral("data\\wildlife\\butterfly\\") + name +
                                  QStringLiteral(".jpg"));
  for (float side : {-1.0f, 1.0f}) {
    Part* part = objectmodels::AddPart(
        body, side < 0 ? QStringLiteral("Wing_L") : QStringLiteral("Wing_R"));
    part->SetMatrix(Matrix4::Translation(side * kWingRoot.x, kWingRoot.y, kWingRoot.z));
    std::vector<Flat> outline = WingOutline(kind);
    for (Flat& f : outline) f.a *= side;
    // The picture is drawn for the common outline: the kind's size scales
    // its mapping with the outline.
    const PlateMapping mapping = {0, side * kPictureX * kind.size, kPictureTop * kind.size,
                                  -kPictureDepth * kind.size};
    sketches.assign(1, Sketch());
    Plate(sketches, outline, {side * 0.6f * kind.size, 0}, 0.02f, Matrix4(), mapping, {});
    AddSketches(part, sketches, {wing});
  }
  objectmodels::WriteModel(out, FolderPath(name + QStringLiteral(".qvm")), model);
  out.WriteImage(FolderPath(name + QStringLiteral(".jpg")), WingPicture(kind));
}

// ---- Animations. A wing's angle lifts its outer edge (degrees); the left
// wing mirrors the right.

void SetWings(double up, Pose& out) {
  const Matrix4 right = Matrix4::RotationZ(Deg(up));
  out.rotation[kWingR] = right;
  out.rotation[kWingL] = Matrix4::RotationZ(Deg(-up));
}

// Five beats a second: wings swing from nearly meeting above the back to
// below the level, the body rising a little on each downstroke.
AnimClip FlyingClip() {
  return SampleClip(Rig(), 400, 20, [](double t, Pose& out) {
    const double phase = kTau * t / 0.2;
    SetWings(25 + 50 * std::cos(phase), out);
    out.offset[kBody] = Point3(0, static_cast<float>(0.2 * std::sin(phase)), 0);
    out.rotation[kBody] = Matrix4::RotationX(Deg(-6 + 4 * std::sin(phase)));
  });
}

// At rest: wings closed above the back, opening slowly to bask and closing
// again.
AnimClip IdleClip() {
  return SampleClip(Rig(), 3000, 100, [](double t, Pose& out) {
    const double open = 0.5 - 0.5 * std::cos(kTau * t / 3);
    SetWings(Mix(85, 15, open), out);
  });
}

}  // namespace wildlife::butterflies

void GenerateButterflies(ContentWriter& out) {
  using namespace wildlife::butterflies;
  for (const Kind& kind : kKinds) WriteButterfly(out, kind);
  wildlife::WriteAnim(out, FolderPath(QStringLiteral("butterfly_flying.qva")), FlyingClip());
  wildlife::WriteAnim(out, FolderPath(QStringLiteral("butterfly_idle.qva")), IdleClip());
}
