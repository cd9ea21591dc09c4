// Stream beds: washed river pebbles of mixed sizes lying in wet silt, for
// the fill of streams (and any ground area). The pebbles are the nearest of
// jittered points on two wrapping grids, a coarse one for the cobbles and
// a fine one for the gravel between them; the silt is tiling noise, darker
// where it lies wet.

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/contentgen.h"
#include "content/texturekit.h"

using namespace texturekit;

namespace {

constexpr int kSide = 256;

struct BedLook {
  Rgb siltDark, siltLight;
  Rgb stoneDark, stoneLight;
  int cobbles;  // cells across the picture of the coarse pebbles
  int gravel;   // and of the fine ones
  double wet;   // how much the silt darkens in its low patches
};

// The nearest jittered point of a wrapping grid: how far inside its pebble
// the texel lies (0 at the rim, 1 well inside) and the pebble's own shade.
struct PebbleHit {
  double inside = 0;
  double shade = 0;
};

PebbleHit NearestPebble(uint64_t seed, int cells, int x, int y, double fill) {
  const double cell = double(kSide) / cells;
  // Pebbles are a little longer than wide, each turned its own way.
  const TurnedStoneHit nearest =
      NearestTurnedStone(seed, {cells, 0.2, 0.6, 2, 0.8, 1.2}, cell, x, y);
  const double best = nearest.distance;
  const int bestX = nearest.cellX, bestY = nearest.cellY;
  const double radius = cell * fill * (0.7 + 0.3 * Hash(seed + 3, bestX, bestY));
  PebbleHit hit;
  hit.inside = std::clamp(1.0 - best / radius, 0.0, 1.0);
  hit.shade = Hash(seed + 4, bestX, bestY);
  return hit;
}

QImage StreamBed(uint64_t seed, const BedLook& look) {
  const Fractal silt(seed, 6, 6, 4);
  const Fractal wetness(seed + 11, 3, 3, 2);
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const double u = double(x) / kSide, v = double(y) / kSide;
      Rgb c = Mix(look.siltDark, look.siltLight, Contrast(silt.At(u, v), 1.4));
      c = Scale(c, 1.0 - look.wet * Contrast(wetness.At(u, v), 1.8));
      const PebbleHit small = NearestPebble(seed + 20, look.gravel, x, y, 0.42);
      if (small.inside > 0) {
        const Rgb stone = Mix(look.stoneDark, look.stoneLight, small.shade);
        c = Mix(c, Scale(stone, 0.8 + 0.2 * std::sqrt(small.inside)),
                std::min(1.0, small.inside * 5));
      }
      const PebbleHit large = NearestPebble(seed + 40, look.cobbles, x, y, 0.46);
      if (large.inside > 0) {
        const Rgb stone = Mix(look.stoneDark, look.stoneLight, large.shade);
        // A sheen towards the middle of a wet cobble.
        const double sheen = 0.75 + 0.3 * std::sqrt(large.inside);
        c = Mix(Scale(c, 0.7), Scale(stone, sheen), std::min(1.0, large.inside * 6));
      }
      const double speck = (Hash(seed + 60, x, y) - 0.5) * 14;
      row[x] = ToRgb({c.r + speck, c.g + speck, c.b + speck});
    }
  }
  return picture;
}

}  // namespace

void GenerateStreamBedSurfaces(ContentWriter& out) {
  // Grey river cobbles in brown silt, and a warmer, finer creek gravel.
  out.WriteImage(QStringLiteral("region/StreamBed1.jpg"),
                 StreamBed(4601, {{70, 62, 50}, {118, 106, 86}, {92, 94, 96}, {176, 172, 164},
                                  6, 18, 0.3}));
  out.WriteImage(QStringLiteral("region/StreamBed2.jpg"),
                 StreamBed(4602, {{88, 72, 52}, {140, 120, 92}, {120, 100, 80}, {196, 176, 150},
                                  9, 26, 0.25}));
}
