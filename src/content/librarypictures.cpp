// The remaining library pictures that are textures: the water and effect
// pictures (the flow noise, the break-up masks, the pool water, the light
// glows, the render-style papers), the sample height map, the hedge, bark,
// brick and pool-finish textures, the detail companions of the ground and
// region textures, and the page that explains sharing a movie. The drawn
// pictures with see-through parts (plant pictures and symbols, the compass
// overlay, the logos) are in librarypictures_drawn.cpp.
//
// Textures that are laid over surfaces tile without a seam: their noise
// lattices wrap around the picture and their patterns repeat a whole number
// of times across it.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"

void GenerateDrawnLibraryPictures(ContentWriter& out);

namespace {

constexpr double kPi = 3.14159265358979323846;

using namespace texturekit;

QRgb Grey(double v) {
  const int g = Clamp255(v);
  return qRgb(g, g, g);
}

// A picture of texels given as colours in 0..255.
template <typename Texel>
QImage Draw(int width, int height, Texel texel) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = texel(x, y);
  }
  return picture;
}

// The same with an alpha channel: the texel function gives colour and alpha.
template <typename Texel>
QImage DrawAlpha(int width, int height, Texel texel) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = texel(x, y);
  }
  return picture;
}

// A normal map (x right, y up, z out of the surface, each mapped to 0..255)
// of a tiling height function, heights in texels.
template <typename Height>
QImage NormalMap(int side, double strength, Height height) {
  std::vector<double> h(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) h[static_cast<size_t>(y) * side + x] = height(x, y);
  auto at = [&](int x, int y) {
    return h[static_cast<size_t>(Wrap(y, side)) * side + Wrap(x, side)];
  };
  return Draw(side, side, [&](int x, int y) {
    const double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5 * strength;
    const double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5 * strength;
    const double length = std::sqrt(dx * dx + dy * dy + 1);
    return qRgb(Clamp255(128 - 127 * dx / length), Clamp255(128 + 127 * dy / length),
                Clamp255(128 + 127 / length));
  });
}

// ---- Water and the effect pictures.

// The flow noise of fountains, jets and waterfalls: the water's vertices are
// pushed out by the brightness (the texel's first byte) read at two scrolling
// places, so the picture is grey, spans most of 0..255 and tiles in both
// directions. Stretched along v, the direction in which it scrolls, so the
// ripples read as running water.
QImage FlowNoise() {
  const Fractal noise(9101, 8, 4, 4);
  return Draw(256, 256, [&](int x, int y) {
    return Grey(255 * Contrast(noise.At(x / 256.0, y / 256.0), 2.2));
  });
}

// The break-up mask of fountain water: white, its alpha the parts where the
// water sheet holds together (opaque) or breaks into spray (clear), in soft
// blobs.
QImage BreakUpMask() {
  const Fractal noise(9102, 6, 6, 4);
  return DrawAlpha(256, 256, [&](int x, int y) {
    const double t = Contrast(noise.At(x / 256.0, y / 256.0), 3.0);
    return qRgba(255, 255, 255, Clamp255(255 * t));
  });
}

// The scrolling break-up: streaks along v that slide down the water.
QImage BreakUpScroll() {
  const Fractal streaks(9103, 32, 2, 3);
  const Fractal fine(9104, 64, 16, 2);
  return DrawAlpha(256, 256, [&](int x, int y) {
    const double u = x / 256.0, v = y / 256.0;
    const double t = Contrast(0.7 * streaks.At(u, v) + 0.3 * fine.At(u, v), 2.6);
    return qRgba(255, 255, 255, Clamp255(255 * t));
  });
}

// The fine ripple detail of pool, pond and stream water: grey round 128, so
// it changes no overall brightness.
QImage WaterDetail() {
  const Fractal noise(9105, 16, 16, 3);
  return Draw(256, 256, [&](int x, int y) {
    const double u = x / 256.0, v = y / 256.0;
    const double wave = 0.5 + 0.5 * std::sin(2 * kPi * (4 * u + 2 * noise.At(u, v)));
    return Grey(128 + 40 * (wave - 0.5) + 30 * (noise.At(v, u) - 0.5));
  });
}

// The falling sheet of an infinity edge: pale streaks of water running down
// (v), tiling. The software picture is a little brighter and flatter, since
// no effect adds the highlights there.
QImage WaterSheet(bool software) {
  const Fractal streaks(software ? 9107 : 9106, 48, 2, 3);
  const Rgb deep{60, 120, 150}, foam{225, 240, 245};
  return Draw(256, 256, [&](int x, int y) {
    const double t = Contrast(streaks.At(x / 256.0, y / 256.0), software ? 1.4 : 2.2);
    return ToRgb(Mix(deep, foam, software ? 0.25 + 0.6 * t : t));
  });
}

// A light's glow, added over the scene: black outside, white in the middle.
// A point light is a round soft glow; a spot's glow has a small hot core in
// a wider, fainter halo.
QImage Glow(bool spot) {
  constexpr int kSide = 128;
  return Draw(kSide, kSide, [&](int x, int y) {
    const double dx = (x + 0.5 - kSide / 2.0) / (kSide / 2.0);
    const double dy = (y + 0.5 - kSide / 2.0) / (kSide / 2.0);
    const double r = std::min(1.0, std::hypot(dx, dy));
    double v;
    if (spot) {
      v = 0.55 * std::pow(1 - r, 2.0) + 0.45 * std::exp(-r * r * 40);
    } else {
      v = std::pow(1 - r, 2.5);
    }
    return Grey(255 * v);
  });
}

// The papers of the drawn render styles: light pictures that tile, laid over
// the rendering at a strength; their grain is what shows.
enum class Paper { kPencil, kPainting, kWatercolor };

QImage PaperPicture(Paper kind) {
  constexpr int kSide = 256;
  const Fractal cloud(9110 + static_cast<int>(kind), 4, 4, 5);
  const Fractal grain(9120 + static_cast<int>(kind), 64, 64, 2);
  return Draw(kSide, kSide, [&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    switch (kind) {
      case Paper::kPencil: {
        // Fine, even tooth with a few darker fibres.
        const double tooth = grain.At(u, v) - 0.5;
        const double speck = Hash(9130, x, y) - 0.5;
        return Grey(232 + 28 * tooth + 10 * speck + 8 * (cloud.At(u, v) - 0.5));
      }
      case Paper::kPainting: {
        // Canvas: a plain weave of threads four texels wide.
        const double warp = 0.5 + 0.5 * std::sin(2 * kPi * x / 4.0);
        const double weft = 0.5 + 0.5 * std::sin(2 * kPi * y / 4.0);
        const bool over = ((x / 4) + (y / 4)) % 2 == 0;
        const double thread = over ? warp : weft;
        const double shade = 205 + 30 * thread + 16 * (grain.At(u, v) - 0.5);
        return ToRgb({shade, shade * 0.98, shade * 0.92});
      }
      case Paper::kWatercolor:
        break;
    }
    // Cold-pressed paper: broad soft dimples and a faint wash of blotches.
    const double dimples = Contrast(grain.At(u, v), 1.6) - 0.5;
    const double blotch = cloud.At(u, v) - 0.5;
    const double shade = 236 + 22 * dimples + 14 * blotch;
    return ToRgb({shade, shade * 0.99, shade * 0.95});
  });
}

// ---- The sample height map.

// Grey: white lifts the ground by the full height, black leaves it. Two
// rounded hills and a saddle, falling to black at every edge so the raised
// ground meets the terrain around it without a step.
QImage SampleHeightMap() {
  constexpr int kSide = 256;
  const Fractal noise(9140, 4, 4, 4);
  return Draw(kSide, kSide, [&](int x, int y) {
    const double u = (x + 0.5) / kSide, v = (y + 0.5) / kSide;
    auto hill = [&](double cx, double cy, double radius, double height) {
      const double d = std::hypot(u - cx, v - cy) / radius;
      return d >= 1 ? 0.0 : height * 0.5 * (1 + std::cos(kPi * d));
    };
    double h = std::max(hill(0.38, 0.42, 0.34, 1.0), hill(0.66, 0.62, 0.28, 0.7));
    h *= 0.85 + 0.3 * (noise.At(u, v) - 0.5);
    // Edge fall-off: zero on the border.
    const double edge = std::min({u, v, 1 - u, 1 - v}) / 0.12;
    h *= std::clamp(edge, 0.0, 1.0);
    return Grey(255 * std::clamp(h, 0.0, 1.0));
  });
}

// ---- Hedge, bark, brick and pool-finish textures.

// Clipped juniper: dense dark needles with lighter tips.
QImage JuniperTexture() {
  constexpr int kSide = 256;
  const Fractal clumps(9150, 8, 8, 3);
  const Fractal needles(9151, 64, 32, 2);
  const Rgb shadow{22, 48, 30}, tip{104, 140, 92};
  return Draw(kSide, kSide, [&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    double t = 0.6 * Contrast(clumps.At(u, v), 1.8) + 0.4 * needles.At(u, v);
    t = std::clamp(t + (Hash(9152, x, y) - 0.5) * 0.25, 0.0, 1.0);
    return ToRgb(Mix(shadow, tip, t * t));
  });
}

// Bark: ridges running up the trunk (v), split by dark furrows that wander
// sideways; the ridges carry fine cross cracks.
QImage BarkTexture(uint64_t seed, const Rgb& furrow, const Rgb& ridge) {
  constexpr int kSide = 256;
  constexpr int kRidges = 8;
  const Fractal wander(seed, 2, 4, 3);
  const Fractal grain(seed + 1, 32, 8, 3);
  return Draw(kSide, kSide, [&](int x, int y) {
    const double u = double(x) / kSide, v = double(y) / kSide;
    const double across = u * kRidges + 1.2 * (wander.At(u, v) - 0.5);
    const double ridgeShape = std::pow(std::abs(std::sin(kPi * across)), 0.6);
    const double t = std::clamp(0.75 * ridgeShape + 0.35 * (grain.At(u, v) - 0.5), 0.0, 1.0);
    return ToRgb(Scale(Mix(furrow, ridge, t), 0.92 + 0.16 * Hash(seed + 2, x, y)));
  });
}

// Bricks in running bond: 64 × 32 texel units (eight courses of four bricks
// across the picture), mortar joints of 4 texels straddling the edges.
QImage BrickTexture() {
  constexpr int kSide = 256, kW = 64, kH = 32, kJoint = 4;
  const Fractal surface(9160, 16, 16, 3);
  const Rgb mortar{178, 172, 160};
  const Rgb bricks[] = {{150, 62, 44}, {168, 76, 52}, {136, 56, 42}, {176, 92, 62}};
  return Draw(kSide, kSide, [&](int x0, int y0) {
    const int x = Wrap(x0 + kJoint / 2, kSide), y = Wrap(y0 + kJoint / 2, kSide);
    const int course = y / kH;
    const int shifted = Wrap(x + (course % 2) * (kW / 2), kSide);
    const int unit = shifted / kW;
    const int lx = shifted % kW, ly = y % kH;
    const double noise = surface.At(double(x0) / kSide, double(y0) / kSide) - 0.5;
    if (lx < kJoint || ly < kJoint) return ToRgb(Scale(mortar, 1 + 0.2 * noise));
    const Rgb base = bricks[static_cast<int>(Hash(9161, unit, course) * 4) % 4];
    const double speck = Hash(9162, x0, y0) - 0.5;
    return ToRgb(Scale(base, 1 + 0.3 * noise + 0.12 * speck));
  });
}

// A pool finish of small pebbles set in tinted plaster: a speckle of
// rounded stones of a few colours.
QImage PebbleFinish(uint64_t seed, const Rgb& plaster, const std::vector<Rgb>& stones) {
  constexpr int kSide = 256, kCells = 48;
  const double cell = double(kSide) / kCells;
  return Draw(kSide, kSide, [&](int x, int y) {
    const NearestCellPoint nearest = NearestJitteredPoint(seed, x, y, cell, kCells);
    const double best = nearest.distance;
    const int bestX = nearest.cellX, bestY = nearest.cellY;
    const double radius = cell * (0.38 + 0.15 * Hash(seed + 2, bestX, bestY));
    const double speck = Hash(seed + 4, x, y) - 0.5;
    if (best > radius) return ToRgb(Scale(plaster, 1 + 0.08 * speck));
    const Rgb& stone = stones[static_cast<size_t>(Hash(seed + 3, bestX, bestY) * stones.size()) %
                              stones.size()];
    const double dome = std::sqrt(1 - std::pow(best / radius, 2));
    return ToRgb(Scale(stone, 0.8 + 0.3 * dome + 0.06 * speck));
  });
}

// ---- Detail companions.

// The near detail of a ground or region texture: the same colours at a much
// finer scale, laid over the texture close to the eye. Its average is the
// middle of the two colours, so it does not change the surface's tone.
QImage ColourDetail(uint64_t seed, const Rgb& dark, const Rgb& light) {
  constexpr int kSide = 256;
  const Fractal noise(seed, 16, 16, 3);
  return Draw(kSide, kSide, [&](int x, int y) {
    double t = Contrast(noise.At(x / double(kSide), y / double(kSide)), 1.6);
    t = std::clamp(t + (Hash(seed + 1, x, y) - 0.5) * 0.3, 0.0, 1.0);
    return ToRgb(Mix(dark, light, t));
  });
}

}  // namespace

void GenerateLibraryPictures(ContentWriter& out) {
  // Water and effects.
  out.WriteImage(QStringLiteral("effect/waterfallbump.jpg"), FlowNoise());
  out.WriteImage(QStringLiteral("fountain/texture/waterbreakup_mask.tga"), BreakUpMask(), true);
  out.WriteImage(QStringLiteral("fountain/texture/waterbreakup_scroll.tga"), BreakUpScroll(),
                 true);
  out.WriteImage(QStringLiteral("pool/water/detail.jpg"), WaterDetail());
  out.WriteImage(QStringLiteral("pool/water/watersheet_hw.jpg"), WaterSheet(false));
  out.WriteImage(QStringLiteral("pool/water/watersheet_sw.jpg"), WaterSheet(true));
  out.WriteImage(QStringLiteral("effect/pointlight.bmp"), Glow(false));
  out.WriteImage(QStringLiteral("effect/spotlight.bmp"), Glow(true));
  out.WriteImage(QStringLiteral("effect/rendereffect_pencil.jpg"), PaperPicture(Paper::kPencil));
  out.WriteImage(QStringLiteral("effect/rendereffect_painting.jpg"),
                 PaperPicture(Paper::kPainting));
  out.WriteImage(QStringLiteral("effect/rendereffect_watercolor.jpg"),
                 PaperPicture(Paper::kWatercolor));

  out.WriteImage(QStringLiteral("heightmap/sample1.bmp"), SampleHeightMap());

  // Object defaults.
  out.WriteImage(QStringLiteral("hedge/Juniper.jpg"), JuniperTexture());
  const QImage maple = BarkTexture(9170, {54, 44, 36}, {132, 118, 100});
  out.WriteImage(QStringLiteral("tree2/bark/maple.jpg"), maple);
  out.WriteImage(QStringLiteral("shrub2/bark/maple.jpg"), maple);
  out.WriteImage(QStringLiteral("retwall/brick5.jpg"), BrickTexture());
  // The pool finishes carry plain names; the renaming table of
  // default/Import456.txt maps the names of earlier libraries to them.
  out.WriteImage(QStringLiteral("pool/finish/Pebble Finish Blue.bmp"),
                 PebbleFinish(9180, {92, 150, 196},
                              {{70, 110, 150}, {150, 170, 190}, {40, 70, 110}, {200, 205, 210}}));
  out.WriteImage(QStringLiteral("pool/finish/Pebble Finish White.bmp"),
                 PebbleFinish(9181, {226, 228, 226},
                              {{200, 200, 196}, {240, 240, 236}, {170, 172, 170},
                               {214, 210, 200}}));

  // Near detail of the ground and of the plain region textures, found by
  // the "detail\<name>~d.jpg" rule, and the bump map of the concrete.
  out.WriteImage(QStringLiteral("terrain/detail/terrain5~d.jpg"),
                 ColourDetail(9190, {58, 82, 34}, {118, 142, 64}));
  out.WriteImage(QStringLiteral("region/detail/grass13~d.jpg"),
                 ColourDetail(9191, {52, 88, 30}, {120, 160, 62}));
  out.WriteImage(QStringLiteral("region/detail/concrete4~d.jpg"),
                 ColourDetail(9192, {150, 147, 140}, {200, 197, 190}));
  const Fractal pits(9193, 32, 32, 3);
  out.WriteImage(QStringLiteral("region/detail/concrete4~b.jpg"),
                 NormalMap(256, 0.8, [&](int x, int y) {
                   return 6 * Contrast(pits.At(x / 256.0, y / 256.0), 1.5);
                 }));

  GenerateDrawnLibraryPictures(out);
}
