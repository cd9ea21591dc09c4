// Pond liners: the flexible rubber sheet that lines a dug pond, dark and
// soft-sheened with the folds it takes where it is laid over the ground,
// and the same liner with washed gravel spread over it. Both tile (a pond's
// fill repeats over its whole basin).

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

// A fold: a bright ridge where tiling noise crosses its middle value, with
// a darker trough beside it.
double Fold(const Fractal& noise, double u, double v) {
  const double n = noise.At(u, v);
  const double ridge = 1.0 - std::min(1.0, std::fabs(n - 0.5) * 22.0);
  const double trough = 1.0 - std::min(1.0, std::fabs(n - 0.48) * 16.0);
  return std::pow(std::max(0.0, ridge), 2.0) - 0.5 * std::pow(std::max(0.0, trough), 2.0);
}

// How far inside the nearest stone of a wrapping jittered grid the texel
// lies (0 at the rim or outside, up to 1) and that stone's shade.
struct Stone {
  double inside = 0;
  double shade = 0;
};

Stone NearestStone(uint64_t seed, int cells, int x, int y) {
  const double cell = double(kSide) / cells;
  // Stones are longer than wide, each turned its own way.
  const TurnedStoneHit hit = NearestTurnedStone(seed, {cells, 0.1, 0.8, 5, 0.75, 1.3}, cell, x, y);
  const double best = hit.distance, bestDx = hit.dx, bestDy = hit.dy;
  const int bestX = hit.cellX, bestY = hit.cellY;
  Stone stone;
  // Some cells hold no stone: the liner shows between them.
  if (Hash(seed + 2, bestX, bestY) < 0.2) return stone;
  const double radius = cell * (0.32 + 0.22 * Hash(seed + 3, bestX, bestY));
  stone.inside = std::clamp(1.0 - best / radius, 0.0, 1.0);
  // Lit from the upper left: brighter on that side of each stone.
  const double lit = std::clamp(0.5 - (bestDx + bestDy) / (2.8 * radius), 0.0, 1.0);
  stone.shade = 0.7 * Hash(seed + 4, bestX, bestY) + 0.3 * lit;
  return stone;
}

QImage Liner(uint64_t seed, bool gravel) {
  const Fractal folds(seed, 5, 5, 2);
  const Fractal sheen(seed + 5, 4, 4, 3);
  const Rgb dark{22, 23, 25};
  const Rgb light{58, 60, 62};
  const Rgb stoneDark{104, 96, 84};
  const Rgb stoneLight{190, 182, 166};
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      const double u = double(x) / kSide, v = double(y) / kSide;
      Rgb c = Mix(dark, light, 0.35 * Contrast(sheen.At(u, v), 1.6));
      c = Scale(c, 1.0 + 0.9 * Fold(folds, u, v));
      if (gravel) {
        const Stone stone = NearestStone(seed + 20, 16, x, y);
        if (stone.inside > 0) {
          const Rgb colour = Mix(stoneDark, stoneLight, stone.shade);
          // A soft shadow round each stone, its top lit.
          c = Mix(Scale(c, 0.6), Scale(colour, 0.75 + 0.3 * std::sqrt(stone.inside)),
                  std::min(1.0, stone.inside * 5));
        }
      }
      const double speck = (Hash(seed + 60, x, y) - 0.5) * 6;
      row[x] = ToRgb({c.r + speck, c.g + speck, c.b + speck});
    }
  }
  return picture;
}

}  // namespace

void GeneratePondLinerSurfaces(ContentWriter& out) {
  out.WriteImage(QStringLiteral("region/PondLiner1.jpg"), Liner(4701, false));
  out.WriteImage(QStringLiteral("region/PondLiner2.jpg"), Liner(4702, true));
}
