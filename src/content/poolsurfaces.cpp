// The swimming pool's pickers: the finishes of pool/finish (plasters and
// pebble finishes), the copings of pool/coping and the glazed and mosaic
// tiles of pool/tile, beside the defaults that surfaces.cpp makes (Tile692,
// Tile549, Tile347, Rust) and the two plain-named pebble finishes of the
// library pictures.
//
// Every picture tiles: noise wraps round the picture, and joints straddle
// its edges.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

namespace {

using namespace texturekit;

constexpr int kSide = 256;

template <typename Texel>
QImage Draw(int side, Texel texel) {
  QImage picture(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < side; ++x) row[x] = ToRgb(texel(x, y));
  }
  return picture;
}

// Trowelled plaster: soft clouds of the two tones with a fine sand speck
// and a few darker aggregate grains.
QImage Plaster(uint64_t seed, const Rgb& low, const Rgb& high) {
  const Fractal clouds(seed, 4, 4, 4);
  const Fractal trowel(seed + 1, 2, 8, 2);
  return Draw(kSide, [&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    double t = 0.7 * Contrast(clouds.At(u, v), 1.6) + 0.3 * trowel.At(u, v);
    t = std::clamp(t + (Hash(seed + 2, x, y) - 0.5) * 0.12, 0.0, 1.0);
    Rgb c = Mix(low, high, t);
    if (Hash(seed + 3, x, y) < 0.012) c = Scale(c, 0.78);
    return c;
  });
}

// Pebbles set in tinted plaster: round stones of a few colours, each on a
// jittered cell of the grid so that the pattern wraps.
QImage Pebbles(uint64_t seed, const Rgb& plaster, const std::vector<Rgb>& stones, int cells) {
  const double cell = double(kSide) / cells;
  return Draw(kSide, [&](int x, int y) {
    const NearestCellPoint nearest = NearestJitteredPoint(seed, x, y, cell, cells);
    const double best = nearest.distance;
    const int bestX = nearest.cellX, bestY = nearest.cellY;
    const double radius = cell * (0.36 + 0.16 * Hash(seed + 2, bestX, bestY));
    const double speck = Hash(seed + 4, x, y) - 0.5;
    if (best > radius) return Scale(plaster, 1 + 0.08 * speck);
    const Rgb& stone = stones[static_cast<size_t>(Hash(seed + 3, bestX, bestY) * stones.size()) %
                              stones.size()];
    const double dome = std::sqrt(1 - std::pow(best / radius, 2));
    return Scale(stone, 0.8 + 0.3 * dome + 0.06 * speck);
  });
}

// Square tiles in a stack bond: `units` across the picture (1: the picture
// is one tile, for "Material is a single tile"), grout joints of `joint`
// texels straddling the picture's edges, a glaze highlight towards
// one corner of each tile and a darker rim.
struct TileLook {
  int units;
  int joint;
  Rgb grout;
  std::vector<Rgb> colours;  // chosen per tile
  double variation;          // per-tile brightness spread
  double glaze;              // strength of the highlight
};

QImage Tiles(uint64_t seed, const TileLook& look) {
  const int unit = kSide / look.units;
  const int half = look.joint / 2;
  const Fractal surface(seed + 5, 8, 8, 3);
  return Draw(kSide, [&](int x0, int y0) {
    const int x = Wrap(x0 + half, kSide), y = Wrap(y0 + half, kSide);
    const int ux = x / unit, uy = y / unit, lx = x % unit, ly = y % unit;
    if (lx < look.joint || ly < look.joint)
      return Scale(look.grout, 1 + (Hash(seed + 9, x0, y0) - 0.5) * 0.06);
    const size_t pick = static_cast<size_t>(Hash(seed + 3, ux, uy) * look.colours.size()) %
                        look.colours.size();
    const double tint = 1 + (Hash(seed + 4, ux, uy) - 0.5) * look.variation;
    const double face = double(unit - look.joint);
    const double fx = (lx - look.joint) / face, fy = (ly - look.joint) / face;
    const double shine = look.glaze * std::max(0.0, 1 - std::hypot(fx - 0.3, fy - 0.3) * 1.8);
    const int rim = std::min({lx - look.joint, ly - look.joint, unit - 1 - lx, unit - 1 - ly});
    const double bevel = rim < 2 ? 0.88 + 0.06 * rim : 1.0;
    const double noise = (surface.At(double(x0) / kSide, double(y0) / kSide) - 0.5) * 0.08;
    const Rgb base = Scale(look.colours[pick], tint * bevel * (1 + noise));
    return Mix(base, Rgb{255, 255, 255}, shine);
  });
}

// Stone coping units of `length` texels along the picture (x) and the
// full height across it, with a joint at the picture's left edge, pits
// (travertine) and veining.
struct CopingLook {
  int length;
  Rgb low, high;
  double pits;   // share of texels that are dark pits
  double veins;  // strength of the banding along the stone
};

QImage Coping(uint64_t seed, const CopingLook& look) {
  const Fractal body(seed, 4, 4, 4);
  const Fractal bands(seed + 1, 2, 16, 3);
  return Draw(kSide, [&](int x0, int y0) {
    const int x = Wrap(x0 + 2, kSide);
    const int stone = x / look.length, lx = x % look.length;
    const double u = double(x0) / kSide, v = double(y0) / kSide;
    if (lx < 4) return Scale(look.low, 0.7 + 0.05 * Hash(seed + 8, x0, y0));
    double t = 0.6 * Contrast(body.At(u, v), 1.5) + look.veins * (bands.At(u, v) - 0.5);
    t += (Hash(seed + 2, stone, 0) - 0.5) * 0.3;
    t = std::clamp(t + (Hash(seed + 3, x0, y0) - 0.5) * 0.1, 0.0, 1.0);
    Rgb c = Mix(look.low, look.high, t);
    if (Hash(seed + 4, x0 / 2, y0 / 2) < look.pits) c = Scale(c, 0.72);
    return c;
  });
}

// Brick coping laid on edge: short units across the picture.
QImage BrickCoping(uint64_t seed) {
  const Fractal surface(seed, 16, 16, 3);
  const Rgb mortar{176, 170, 158};
  const Rgb bricks[] = {{146, 60, 44}, {164, 74, 50}, {132, 54, 40}, {172, 88, 60}};
  return Draw(kSide, [&](int x0, int y0) {
    const int x = Wrap(x0 + 2, kSide);
    const int unit = x / 32, lx = x % 32;
    const double noise = surface.At(double(x0) / kSide, double(y0) / kSide) - 0.5;
    if (lx < 4) return Scale(mortar, 1 + 0.2 * noise);
    const Rgb base = bricks[static_cast<int>(Hash(seed + 1, unit, 0) * 4) % 4];
    return Scale(base, 1 + 0.3 * noise + 0.12 * (Hash(seed + 2, x0, y0) - 0.5));
  });
}

}  // namespace

void GeneratePoolSurfaces(ContentWriter& out) {
  // Finishes. The first is the finish of a new pool.
  out.WriteImage(QStringLiteral("pool/finish/Pebble Fina(R)-Bella blue.bmp"),
                 Pebbles(2101, {96, 148, 190},
                         {{62, 104, 148}, {146, 168, 190}, {36, 64, 104}, {196, 202, 208}}, 48));
  // The finish of a new pool seat or pool stairs.
  out.WriteImage(QStringLiteral("pool/finish/Pebble Sheen(R)-Arctic White.bmp"),
                 Pebbles(2104, {228, 232, 232},
                         {{206, 210, 212}, {244, 246, 244}, {180, 186, 190}, {222, 216, 206}},
                         56));
  out.WriteImage(QStringLiteral("pool/finish/Pebble Midnight.bmp"),
                 Pebbles(2102, {48, 62, 84},
                         {{30, 36, 48}, {70, 80, 96}, {20, 24, 30}, {110, 116, 124}}, 48));
  out.WriteImage(QStringLiteral("pool/finish/Pebble Tahoe.bmp"),
                 Pebbles(2103, {120, 164, 176},
                         {{90, 130, 140}, {170, 190, 196}, {60, 96, 110}, {210, 214, 210}}, 40));
  out.WriteImage(QStringLiteral("pool/finish/White Plaster.bmp"),
                 Plaster(2111, {214, 222, 226}, {240, 244, 246}));
  out.WriteImage(QStringLiteral("pool/finish/Light Blue Plaster.bmp"),
                 Plaster(2112, {136, 184, 212}, {172, 210, 230}));
  out.WriteImage(QStringLiteral("pool/finish/Blue Plaster.bmp"),
                 Plaster(2113, {58, 110, 170}, {92, 142, 196}));
  out.WriteImage(QStringLiteral("pool/finish/Grey Plaster.bmp"),
                 Plaster(2114, {124, 130, 134}, {164, 170, 172}));
  out.WriteImage(QStringLiteral("pool/finish/Black Plaster.bmp"),
                 Plaster(2115, {34, 38, 44}, {66, 70, 78}));
  out.WriteImage(QStringLiteral("pool/finish/Quartz Aqua.bmp"),
                 Pebbles(2116, {150, 200, 206},
                         {{190, 226, 228}, {120, 176, 186}, {230, 236, 234}}, 96));

  // Copings beside Rust.
  out.WriteImage(QStringLiteral("pool/coping/Travertine.jpg"),
                 Coping(2201, {128, {196, 176, 146}, {232, 218, 192}, 0.03, 0.3}));
  out.WriteImage(QStringLiteral("pool/coping/Limestone.jpg"),
                 Coping(2202, {128, {200, 196, 180}, {228, 224, 210}, 0.008, 0.12}));
  out.WriteImage(QStringLiteral("pool/coping/Bluestone.jpg"),
                 Coping(2203, {64, {84, 96, 108}, {128, 140, 150}, 0.004, 0.2}));
  out.WriteImage(QStringLiteral("pool/coping/Sandstone.jpg"),
                 Coping(2204, {128, {178, 140, 96}, {214, 184, 138}, 0.006, 0.45}));
  out.WriteImage(QStringLiteral("pool/coping/Concrete.jpg"),
                 Coping(2205, {256, {158, 156, 150}, {196, 194, 188}, 0.01, 0.05}));
  out.WriteImage(QStringLiteral("pool/coping/Brick.jpg"), BrickCoping(2206));

  // Tiles beside Tile692, Tile549 and Tile347.
  const Rgb grout{214, 216, 214};
  out.WriteImage(QStringLiteral("pool/tile/Tile101.jpg"),
                 Tiles(2301, {1, 8, grout, {{246, 246, 244}}, 0.04, 0.35}));
  out.WriteImage(QStringLiteral("pool/tile/Tile215.jpg"),
                 Tiles(2302, {8, 4, grout, {{24, 58, 112}, {30, 70, 126}}, 0.1, 0.3}));
  out.WriteImage(QStringLiteral("pool/tile/Tile318.jpg"),
                 Tiles(2303, {16, 4, {200, 204, 204},
                              {{34, 120, 150}, {60, 150, 170}, {20, 96, 130}, {120, 190, 200}},
                              0.15, 0.25}));
  out.WriteImage(QStringLiteral("pool/tile/Tile426.jpg"),
                 Tiles(2304, {16, 4, {190, 186, 178},
                              {{40, 110, 90}, {70, 140, 110}, {30, 90, 80}, {150, 180, 150}},
                              0.15, 0.25}));
  out.WriteImage(QStringLiteral("pool/tile/Tile533.jpg"),
                 Tiles(2305, {1, 8, {120, 124, 126}, {{44, 46, 52}, {56, 58, 64}}, 0.08, 0.3}));
  out.WriteImage(QStringLiteral("pool/tile/Tile687.jpg"),
                 Tiles(2306, {8, 4, grout, {{214, 196, 160}, {196, 176, 140}, {226, 210, 178}},
                              0.12, 0.2}));
}
