#pragma once
// The texture kit shared by the generators of tiling pictures: colours in
// 0..255 as doubles, a coordinate hash, value noise on a lattice that wraps
// around the picture and its octaves. Everything is deterministic: the same
// seed gives the same texels on every machine.
#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/contentgen.h"

namespace texturekit {

struct Rgb {
  double r, g, b;
};

inline Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Rgb Scale(const Rgb& c, double f) { return {c.r * f, c.g * f, c.b * f}; }

inline int Clamp255(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }

inline QRgb ToRgb(const Rgb& c) { return qRgb(Clamp255(c.r), Clamp255(c.g), Clamp255(c.b)); }

// A hash of integer coordinates and a seed, uniform in [0, 1): per-texel and
// per-unit variation that needs no stored lattice.
inline double Hash(uint64_t seed, int64_t x, int64_t y) {
  ContentRandom random(seed ^ (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
                       (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full));
  return random.NextDouble();
}

inline int Wrap(int v, int period) {
  v %= period;
  return v < 0 ? v + period : v;
}

// The nearest to the texel (x, y) of the points set one to a cell of a
// grid of `cells` × `cells` cells of side `cell` texels, each jittered in
// its cell by the seed's hash, the grid wrapping around: the distance in
// texels and the nearest point's cell (wrapped).
struct NearestCellPoint {
  double distance;
  int cellX, cellY;
};

inline NearestCellPoint NearestJitteredPoint(uint64_t seed, int x, int y, double cell,
                                             int cells) {
  const int cx = static_cast<int>(x / cell), cy = static_cast<int>(y / cell);
  NearestCellPoint nearest{1e9, 0, 0};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const int wx = Wrap(cx + i, cells), wy = Wrap(cy + j, cells);
      const double px = (cx + i + 0.2 + 0.6 * Hash(seed, wx, wy)) * cell;
      const double py = (cy + j + 0.2 + 0.6 * Hash(seed + 1, wx, wy)) * cell;
      const double d = std::hypot(px - x, py - y);
      if (d < nearest.distance) nearest = {d, wx, wy};
    }
  }
  return nearest;
}

// Stones set one to a cell of a wrapping grid, each centred at offset +
// spread × its hash across its cell, turned by its own hash (seed +
// turnSeed) and stretched by `along` and `across` in its turned frame.
struct TurnedStones {
  int cells;
  double offset;
  double spread;
  uint64_t turnSeed;
  double along;
  double across;
};

// The stone nearest to the texel (x, y) in its own stretched frame: that
// distance, the texel's offset from its centre and its cell (wrapped).
struct TurnedStoneHit {
  double distance;
  double dx, dy;
  int cellX, cellY;
};

inline TurnedStoneHit NearestTurnedStone(uint64_t seed, const TurnedStones& stones, double cell,
                                         int x, int y) {
  const int cx = static_cast<int>(x / cell), cy = static_cast<int>(y / cell);
  TurnedStoneHit nearest{1e9, 0, 0, 0, 0};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      const int wx = Wrap(gx, stones.cells), wy = Wrap(gy, stones.cells);
      const double px = (gx + stones.offset + stones.spread * Hash(seed, wx, wy)) * cell;
      const double py = (gy + stones.offset + stones.spread * Hash(seed + 1, wx, wy)) * cell;
      const double angle = Hash(seed + stones.turnSeed, wx, wy) * 3.14159265;
      const double dx = x - px, dy = y - py;
      const double along = dx * std::cos(angle) + dy * std::sin(angle);
      const double across = -dx * std::sin(angle) + dy * std::cos(angle);
      const double d = std::hypot(along * stones.along, across * stones.across);
      if (d < nearest.distance) nearest = {d, dx, dy, wx, wy};
    }
  }
  return nearest;
}

// ---- Noise that tiles.

// Value noise on a lattice of periodX × periodY cells that wraps around.
class TileNoise {
 public:
  TileNoise(uint64_t seed, int periodX, int periodY)
      : px_(std::max(1, periodX)), py_(std::max(1, periodY)),
        values_(static_cast<size_t>(px_) * py_) {
    ContentRandom random(seed);
    for (float& v : values_) v = static_cast<float>(random.NextDouble());
  }

  // u in [0, 1) across the picture, v likewise down it; 0..1.
  double At(double u, double v) const {
    const double x = u * px_, y = v * py_;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto g = [&](int i, int j) { return values_[Wrap(j, py_) * px_ + Wrap(i, px_)]; };
    const double top = g(x0, y0) + (g(x0 + 1, y0) - g(x0, y0)) * fx;
    const double bottom = g(x0, y0 + 1) + (g(x0 + 1, y0 + 1) - g(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
  }

 private:
  int px_, py_;
  std::vector<float> values_;
};

// Octaves of tiling noise, each twice as fine and half as strong; 0..1.
class Fractal {
 public:
  Fractal(uint64_t seed, int periodX, int periodY, int octaves) {
    for (int i = 0; i < octaves; ++i) {
      layers_.emplace_back(seed + 7919u * i, periodX << i, periodY << i);
      total_ += std::pow(0.5, i);
    }
  }
  double At(double u, double v) const {
    double sum = 0;
    for (size_t i = 0; i < layers_.size(); ++i) sum += layers_[i].At(u, v) * std::pow(0.5, i);
    return sum / total_;
  }

 private:
  std::vector<TileNoise> layers_;
  double total_ = 0;
};

// Spreads noise that clusters round 0.5 over more of 0..1.
inline double Contrast(double v, double k) { return std::clamp(0.5 + (v - 0.5) * k, 0.0, 1.0); }

}  // namespace texturekit
