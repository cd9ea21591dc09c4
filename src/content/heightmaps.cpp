// data/heightmap: sample height-map pictures. Grey: white lifts the ground
// by a height map's full height, black leaves it. Every picture falls to
// black at its edges so the shaped ground meets the terrain around it
// without a step.

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <vector>

#include "content/contentgen.h"

namespace {

constexpr int kSide = 256;
constexpr double kPi = 3.14159265358979323846;

// A picture of the side from a height function over (u, v) in 0..1,
// multiplied by the edge fall-off.
QImage HeightPicture(const std::function<double(double u, double v)>& height) {
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const double u = (x + 0.5) / kSide;
      const double v = (y + 0.5) / kSide;
      // The outermost ring of pixels is black.
      const double edge =
          std::clamp((std::min({u, v, 1 - u, 1 - v}) - 1.0 / kSide) / 0.1, 0.0, 1.0);
      const int grey =
          static_cast<int>(std::lround(255.0 * std::clamp(height(u, v) * edge, 0.0, 1.0)));
      line[x] = qRgb(grey, grey, grey);
    }
  }
  return picture;
}

// A soft bump of the radius: 1 at its centre, 0 from the radius on.
double Bump(double u, double v, double cu, double cv, double radius) {
  const double d = std::hypot(u - cu, v - cv) / radius;
  return d >= 1 ? 0.0 : 0.5 * (1 + std::cos(kPi * d));
}

// A ridge winding across the picture from left to right.
double Ridge(double u, double v) {
  const double centre = 0.5 + 0.15 * std::sin(2 * kPi * u);
  const double d = std::fabs(v - centre) / 0.22;
  return d >= 1 ? 0.0 : 0.5 * (1 + std::cos(kPi * d)) * (0.75 + 0.25 * std::sin(3 * kPi * u));
}

// A bowl: a raised rim round a hollow that stays low.
double Crater(double u, double v) {
  const double r = std::hypot(u - 0.5, v - 0.5);
  const double d = std::fabs(r - 0.28) / 0.16;
  return d >= 1 ? 0.0 : 0.5 * (1 + std::cos(kPi * d));
}

// A terraced mound: five flat rings stepping up to the top.
double Terraces(double u, double v) {
  const double h = Bump(u, v, 0.5, 0.5, 0.46);
  return std::floor(h * 5.0 + 0.5) / 5.0;
}

// Scattered mounds of several sizes, placed by a fixed seed.
double Mounds(double u, double v) {
  static const auto mounds = [] {
    ContentRandom random(6311);
    std::vector<std::array<double, 4>> list;
    for (int i = 0; i < 9; ++i) {
      list.push_back({0.18 + 0.64 * random.NextDouble(), 0.18 + 0.64 * random.NextDouble(),
                      0.08 + 0.12 * random.NextDouble(), 0.45 + 0.55 * random.NextDouble()});
    }
    return list;
  }();
  double h = 0.0;
  for (const auto& m : mounds) h = std::max(h, m[3] * Bump(u, v, m[0], m[1], m[2]));
  return h;
}

}  // namespace

void GenerateHeightMaps(ContentWriter& out) {
  out.WriteImage(QStringLiteral("heightmap/ridge.bmp"), HeightPicture(&Ridge));
  out.WriteImage(QStringLiteral("heightmap/crater.bmp"), HeightPicture(&Crater));
  out.WriteImage(QStringLiteral("heightmap/terraces.bmp"), HeightPicture(&Terraces));
  out.WriteImage(QStringLiteral("heightmap/mounds.bmp"), HeightPicture(&Mounds));
}
