// The road surfaces of the road's texture pickers beside the defaults that
// surfaces.cpp writes (Asphalt6, Sidewalk1, Curb1): fresh and worn asphalt
// with and without tar-sealed cracks, a concrete carriageway in poured
// panels, brick and cobbled streets (road/surface); a brick-paved walk
// (road/sidewalk); a granite curb (road/curb).
//
// Every picture is drawn from numbers and a fixed seed and tiles without a
// seam: the noise wraps around the picture and the patterns repeat a whole
// number of times across it.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

using namespace texturekit;

constexpr int kSide = 256;

template <typename Texel>
QImage Draw(Texel texel) {
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) row[x] = ToRgb(texel(x, y));
  }
  return picture;
}

Rgb Speckled(const Rgb& colour, uint64_t seed, int x, int y, double grain) {
  const double speck = (Hash(seed, x, y) - 0.5) * grain;
  return {colour.r + speck, colour.g + speck, colour.b + speck};
}

// Asphalt: a body of fine aggregate; `stones` of light chips; cracks that
// wander across the picture, tar-sealed (dark) when `sealed`.
QImage Asphalt(uint64_t seed, const Rgb& dark, const Rgb& light, double stones, double cracks,
               bool sealed) {
  const Fractal body(seed, 16, 16, 4);
  const Fractal wander(seed + 11, 4, 4, 3);
  return Draw([&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    Rgb c = Mix(dark, light, Contrast(body.At(u, v), 1.4));
    if (Hash(seed + 3, x, y) < stones) c = Mix(c, {200, 198, 192}, 0.55);
    if (cracks > 0) {
      // A crack follows a level line of the wandering noise.
      const double level = std::fabs(wander.At(u, v) - 0.5);
      if (level < cracks) c = sealed ? Mix(c, {18, 18, 20}, 0.8) : Scale(c, 0.6);
    }
    return Speckled(c, seed + 5, x, y, 36);
  });
}

// Poured concrete panels `panels` across, with dark sawn joints.
QImage ConcretePanels(uint64_t seed, int panels) {
  const Fractal body(seed, 8, 8, 5);
  const int cell = kSide / panels;
  return Draw([&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    Rgb c = Mix({156, 152, 144}, {204, 200, 192}, Contrast(body.At(u, v), 1.3));
    if (x % cell < 2 || y % cell < 2) c = Scale(c, 0.55);
    return Speckled(c, seed + 1, x, y, 14);
  });
}

// Units of w × h texels in a running bond with mortar joints of `joint`
// texels, each unit's colour drawn from the two colours.
QImage RunningBond(uint64_t seed, int w, int h, int joint, const Rgb& mortar, const Rgb& a,
                   const Rgb& b, double rounding) {
  const Fractal body(seed, 8, 8, 4);
  return Draw([&](int x, int y) {
    const int row = y / h;
    const int shifted = x + (row % 2) * (w / 2);
    const int col = (shifted / w) % (kSide / w);
    const int ux = shifted % w, uy = y % h;
    if (ux < joint || uy < joint) return Speckled(mortar, seed + 2, x, y, 20);
    const double u = double(x) / kSide, v = double(y) / kSide;
    Rgb c = Mix(a, b, Hash(seed + 9, col, row));
    c = Mix(c, Scale(c, 1.2), body.At(u, v) - 0.3);
    // Worn edges: darker towards the unit's rim.
    const double ex = std::min(ux - joint, w - 1 - ux) / double(w);
    const double ey = std::min(uy - joint, h - 1 - uy) / double(h);
    if (std::min(ex, ey) < rounding) c = Scale(c, 0.85);
    return Speckled(c, seed + 4, x, y, 18);
  });
}

// Rounded setts of `count` × `count` in a square grid, set in dark grit.
QImage Cobbles(uint64_t seed, int count) {
  const int cell = kSide / count;
  const Fractal body(seed, 8, 8, 4);
  return Draw([&](int x, int y) {
    const int cx = x / cell, cy = y / cell;
    const double dx = (x % cell + 0.5) / cell - 0.5, dy = (y % cell + 0.5) / cell - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double u = double(x) / kSide, v = double(y) / kSide;
    if (r > 0.46) return Speckled({52, 50, 48}, seed + 1, x, y, 24);
    Rgb c = Mix({104, 100, 96}, {168, 160, 150}, Hash(seed + 7, cx, cy));
    c = Mix(c, Scale(c, 1.25), body.At(u, v) * (1.0 - r * 1.5));
    // Lit from the upper left.
    c = Scale(c, 1.0 - (dx + dy) * 0.35);
    return Speckled(c, seed + 3, x, y, 20);
  });
}

// Granite: salt and pepper grains over a grey body.
QImage Granite(uint64_t seed) {
  const Fractal body(seed, 8, 8, 5);
  return Draw([&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    Rgb c = Mix({128, 126, 124}, {178, 176, 172}, Contrast(body.At(u, v), 1.2));
    const double grain = Hash(seed + 1, x, y);
    if (grain < 0.08) c = Scale(c, 0.45);
    if (grain > 0.94) c = Mix(c, {236, 232, 226}, 0.7);
    return c;
  });
}

}  // namespace

void GenerateRoadSurfaces(ContentWriter& out) {
  out.WriteImage(QStringLiteral("road/surface/Asphalt1.jpg"),
                 Asphalt(2101, {26, 26, 28}, {60, 60, 62}, 0.03, 0.0, false));
  out.WriteImage(QStringLiteral("road/surface/Asphalt2.jpg"),
                 Asphalt(2102, {70, 70, 72}, {120, 118, 116}, 0.08, 0.012, false));
  out.WriteImage(QStringLiteral("road/surface/Asphalt3.jpg"),
                 Asphalt(2103, {54, 54, 56}, {100, 100, 100}, 0.05, 0.01, true));
  out.WriteImage(QStringLiteral("road/surface/Concrete1.jpg"), ConcretePanels(2104, 2));
  out.WriteImage(QStringLiteral("road/surface/Brick1.jpg"),
                 RunningBond(2105, 64, 32, 3, {132, 124, 112}, {150, 66, 48}, {178, 92, 64},
                             0.06));
  out.WriteImage(QStringLiteral("road/surface/Cobble1.jpg"), Cobbles(2106, 8));
  out.WriteImage(QStringLiteral("road/sidewalk/Sidewalk2.jpg"),
                 RunningBond(2107, 64, 32, 2, {170, 164, 152}, {176, 104, 78}, {198, 128, 96},
                             0.05));
  out.WriteImage(QStringLiteral("road/curb/Curb2.jpg"), Granite(2108));
}
