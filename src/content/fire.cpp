// The flames of the walkthrough (data/effect/): a flip-book of flame
// pictures, a smoke puff, and the effect definitions that name them: the
// fire itself, the flickering light that comes with it, and a smoke column
// that a fixture can place above a flame.
//
// A flame picture stands on its foot (the bottom edge's middle), white-hot
// at the core, through yellow and orange to red at its see-through edge.
// The frames make one loop: every motion in them is a whole number of
// cycles over the frame count, so the last frame flows into the first.
// Fixed seeds make the same bytes on every run.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "content/contentgen.h"
#include "content/spritekit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFlameFrames = 8;
constexpr int kFlameWidth = 64;
constexpr int kFlameHeight = 128;
constexpr int kSmokeSize = 64;

using spritekit::Smooth;

// The colour of the flame at a heat from 0 (its edge) to 1 (its core).
QColor FlameColour(double heat, double alpha) {
  const double r = 255.0 * Smooth(0.0, 0.35, heat + 0.15);
  const double g = 255.0 * Smooth(0.25, 0.85, heat);
  const double b = 255.0 * Smooth(0.7, 1.0, heat) * 0.85;
  return QColor(static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                static_cast<int>(std::lround(b)), static_cast<int>(std::lround(alpha * 255.0)));
}

// Slow waves that sway the flame and wobble its edges, each with its own
// phase and a whole number of cycles over the loop.
struct Wave {
  double height;  // cycles along the flame
  double cycles;  // cycles over the loop
  double phase;
  double amount;
};

QImage FlameFrame(int frame, const std::vector<Wave>& sway, const std::vector<Wave>& edge) {
  QImage picture(kFlameWidth, kFlameHeight, QImage::Format_ARGB32);
  const double time = 2.0 * kPi * frame / kFlameFrames;
  for (int y = 0; y < kFlameHeight; ++y) {
    // v: 0 at the foot, 1 at the tip.
    const double v = 1.0 - (y + 0.5) / kFlameHeight;
    double offset = 0.0;
    for (const Wave& w : sway) {
      offset += w.amount * v * v * std::sin(2.0 * kPi * w.height * v + w.cycles * time + w.phase);
    }
    double wobble = 1.0;
    for (const Wave& w : edge) {
      wobble += w.amount * v * std::sin(2.0 * kPi * w.height * v - w.cycles * time + w.phase);
    }
    // A teardrop: round at the foot, drawn out to a point at the tip.
    const double halfWidth =
        0.82 * std::pow(std::max(1.0 - v, 0.0), 0.85) * std::min(1.0, 0.35 + 5.0 * v) * wobble;
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kFlameWidth; ++x) {
      const double u = (x + 0.5) / kFlameWidth * 2.0 - 1.0;
      const double across = halfWidth > 0.0 ? std::fabs(u - offset) / halfWidth : 2.0;
      if (across >= 1.0) {
        row[x] = qRgba(0, 0, 0, 0);
        continue;
      }
      const double inside = 1.0 - across;
      const double heat = std::clamp(inside * (1.15 - 0.75 * v), 0.0, 1.0);
      const double alpha = Smooth(0.0, 0.35, inside) * Smooth(1.0, 0.8, v);
      row[x] = FlameColour(heat, alpha).rgba();
    }
  }
  return picture;
}

// A soft grey puff, thinning to nothing at its rim, a little uneven.
QImage SmokePuff() {
  spritekit::PuffShape shape;
  shape.size = kSmokeSize;
  shape.seed = 0x5305E;
  return spritekit::RaggedPuff(shape, [](double closeness) {
    const int grey = static_cast<int>(std::lround(150.0 + 40.0 * closeness));
    return qRgb(grey, grey, grey);
  });
}

QByteArray Lines(std::initializer_list<const char*> lines) {
  QByteArray text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

void GenerateFire(ContentWriter& out) {
  ContentRandom random(0xF1A3E);
  std::vector<Wave> sway;
  std::vector<Wave> edge;
  for (int i = 0; i < 3; ++i) {
    sway.push_back({0.4 + 0.5 * i, static_cast<double>(i + 1),
                    random.NextDouble() * 2.0 * kPi, 0.10 / (i + 1)});
  }
  for (int i = 0; i < 3; ++i) {
    edge.push_back({1.5 + 1.2 * i, static_cast<double>(2 * i + 1),
                    random.NextDouble() * 2.0 * kPi, 0.12 / (i + 1)});
  }
  for (int frame = 0; frame < kFlameFrames; ++frame) {
    out.WriteImage(QStringLiteral("effect/fire%1.tga").arg(frame, 2, 10, QLatin1Char('0')),
                   FlameFrame(frame, sway, edge), true);
  }
  out.WriteImage(QStringLiteral("effect/smoke.tga"), SmokePuff(), true);

  // Sizes and distances in inches. The fire's own keys set the light's
  // reach (twice the flame's larger side); its cone is all round, so the
  // light reaches every side of the flame.
  out.WriteFile(QStringLiteral("effect/fire.txt"),
                Lines({"// An open flame, turned towards the camera.", "Type=Fire",
                       "Texture=data\\effect\\fire%02d.tga", "TexAnimFps=16", "Size=16,32",
                       "Alpha=1", "Facing=1", "LightEffect=firelight"}));
  out.WriteFile(QStringLiteral("effect/firelight.txt"),
                Lines({"// The warm, flickering light of a flame, with its glow.", "Type=Light",
                       "LightType=Spot", "Color=1.000000,0.550000,0.200000", "OuterInner=300",
                       "OuterAngle=360", "NearDist=1", "FarDist=64", "CastShadows=0",
                       "AddCorona=1", "CoronaTex=corona_garden_point.bmp",
                       "CoronaUsesAngles=0"}));
  out.WriteFile(QStringLiteral("effect/smoke.txt"),
                Lines({"// Thin smoke rising from a flame.", "Type=Particle",
                       "Texture=data\\effect\\smoke.tga", "Pos=0,30,0", "Vel=0,18,0",
                       "Accel=0,3,0", "MaxDeltaH=25", "MaxDeltaP=25", "MinSize=6", "MaxSize=10",
                       "MinSizeVel=5", "MaxSizeVel=9", "MinAngleVel=-20", "MaxAngleVel=20",
                       "MinLife=2", "MaxLife=3", "ParticlesSec=6", "MaxParticles=20",
                       "Alpha=0.35"}));
}
