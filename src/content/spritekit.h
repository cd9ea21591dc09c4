#pragma once
// Helpers shared by the generators of the walkthrough's sprite pictures
// (sprays, smoke): a smooth step and a round puff with a ragged rim.
// Deterministic: a seed gives the same texels on every machine.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/contentgen.h"

namespace spritekit {

// 0 at edge0, 1 at edge1, smooth in between (edge0 may be the larger).
inline double Smooth(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// A square puff whose rim wobbles by a few sine waves of random phase.
struct PuffShape {
  int size = 64;
  uint64_t seed = 0;
  int waves = 4;         // sine waves along the rim
  int firstWave = 2;     // the first wave's count of bumps round the rim
  double rim = 0.85;     // the rim's mean radius (1 reaches the picture's edge)
  double wobble = 0.04;  // each wave's amplitude
  double opacity = 0.7;  // alpha at the centre
  double solid = 0.2;    // radius (over the rim) inside which alpha is whole
};

// colourAt(closeness) gives the colour (alpha ignored) for closeness 0 at
// the rim to 1 at the centre; alpha fades from the solid core to the rim.
template <class ColourAt>
QImage RaggedPuff(const PuffShape& shape, ColourAt colourAt) {
  QImage picture(shape.size, shape.size, QImage::Format_ARGB32);
  ContentRandom random(shape.seed);
  constexpr double kPi = 3.14159265358979323846;
  double phases[8] = {};
  const int waves = std::clamp(shape.waves, 0, 8);
  for (int k = 0; k < waves; ++k) phases[k] = random.NextDouble() * 2.0 * kPi;
  for (int y = 0; y < shape.size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < shape.size; ++x) {
      const double dx = (x + 0.5) / shape.size * 2.0 - 1.0;
      const double dy = (y + 0.5) / shape.size * 2.0 - 1.0;
      const double angle = std::atan2(dy, dx);
      double rim = shape.rim;
      for (int k = 0; k < waves; ++k) rim += shape.wobble * std::sin((k + shape.firstWave) * angle + phases[k]);
      const double r = std::sqrt(dx * dx + dy * dy) / rim;
      const double alpha = shape.opacity * Smooth(1.0, shape.solid, r);
      const QRgb colour = colourAt(1.0 - std::min(r, 1.0));
      row[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), static_cast<int>(std::lround(alpha * 255.0)));
    }
  }
  return picture;
}

}  // namespace spritekit
