/*
 * Works out how finely square terrain tiles are drawn, keeping no tile state; the only stored data
 * is a table of vertex offsets built on first use. A deviation gives a range of levels, a distance
 * picks one within it, and the level together with its edge bits selects an index list. The level
 * smoothing has to precede the edge bits, because a stitched edge bridges a difference of one
 * level only.
 */
#include "objects/terrain/terrainlod.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Cells per tile side.
constexpr int kTileCells = 32;

bool ValidLevel(int level) { return level >= 0 && level < kTerrainLevelCount; }

struct LevelTables {
  std::array<int, kTerrainLevelCount> offset{};
  std::array<int, kTerrainLevelCount> total{};
};

// Filled once, on the first call. The initializer must not call anything that comes back to
// Tables, since re-entering the initialization of a static is undefined.
const LevelTables& Tables() {
  static const LevelTables tables = [] {
    LevelTables t;
    int sum = 0;
    for (int k = 0; k < kTerrainLevelCount; ++k) {
      t.offset[k] = sum;
      sum += TerrainLevelVertexCount(k);
      t.total[k] = sum;
    }
    return t;
  }();
  return tables;
}

}  // namespace

int TerrainLevelQuads(int level) {
  // Each coarser level halves the side: level 1 gives 32 >> 3 = 4. The check also keeps the shift
  // count from going negative.
  return ValidLevel(level) ? kTileCells >> (kTerrainFinestLevel - level) : 0;
}

int TerrainLevelStep(int level) {
  return ValidLevel(level) ? kTileCells / TerrainLevelQuads(level) : 0;
}

int TerrainLevelVertexCount(int level) {
  // Needed because zero quads would still give (0 + 1) squared = 1 vertex; the index count gets
  // its 0 without a check.
  if (!ValidLevel(level)) return 0;
  const int side = TerrainLevelQuads(level) + 1;
  return side * side;
}

int TerrainLevelIndexCount(int level) {
  const int q = TerrainLevelQuads(level);
  return 6 * q * q;
}

int TerrainLevelVertexOffset(int level) { return ValidLevel(level) ? Tables().offset[level] : 0; }

int TerrainLevelVertexTotal(int level) { return ValidLevel(level) ? Tables().total[level] : 0; }

std::vector<uint16_t> BuildTerrainLodIndices(int level, int variant) {
  std::vector<uint16_t> out;
  if (!ValidLevel(level) || variant < 0 || variant >= kTerrainEdgeVariants) return out;
  const int q = TerrainLevelQuads(level);
  const int row = q + 1;
  out.resize(static_cast<size_t>(TerrainLevelIndexCount(level)));
  // Quads advance by q per row, vertices by q + 1. The pointer reaches into the resized buffer, so
  // out must keep its size from here on.
  auto quad = [&](int a, int b) { return out.data() + 6 * (b * q + a); };
  auto vertex = [&](int a, int b) { return static_cast<uint16_t>(b * row + a); };
  for (int b = 0; b < q; ++b) {
    for (int a = 0; a < q; ++a) {
      const int n = b * row + a;
      uint16_t* i = quad(a, b);
      i[0] = static_cast<uint16_t>(n + row);
      i[1] = static_cast<uint16_t>(n + row + 1);
      i[2] = static_cast<uint16_t>(n);
      i[3] = static_cast<uint16_t>(n + row + 1);
      i[4] = static_cast<uint16_t>(n + 1);
      i[5] = static_cast<uint16_t>(n);
    }
  }
  // Per pair of quads along a stitched edge, the shared odd vertex becomes
  // the even vertex at the pair's start.
  for (int p = 0; p < q; p += 2) {
    // q is even at every level, so p + 1 stays in range. At level 0, vertex 3 becomes 0: quad (0,
    // 0) changes its first triangle from (3, 4, 0) to the degenerate (0, 4, 0), and quad (0, 1)
    // ends both triangles at 0. The four edges write different slots even in a shared corner quad,
    // so their order is free.
    if (variant & kTerrainEdgeFirstColumn) {
      const uint16_t even = vertex(0, p);
      quad(0, p)[0] = even;
      quad(0, p + 1)[2] = even;
      quad(0, p + 1)[5] = even;
    }
    if (variant & kTerrainEdgeLastColumn) {
      const uint16_t even = vertex(q, p);
      quad(q - 1, p)[1] = even;
      quad(q - 1, p)[3] = even;
      quad(q - 1, p + 1)[4] = even;
    }
    if (variant & kTerrainEdgeLastRow) {
      const uint16_t even = vertex(p, q);
      quad(p, q - 1)[1] = even;
      quad(p, q - 1)[3] = even;
      quad(p + 1, q - 1)[0] = even;
    }
    if (variant & kTerrainEdgeFirstRow) {
      const uint16_t even = vertex(p, 0);
      quad(p, 0)[4] = even;
      quad(p + 1, 0)[2] = even;
      quad(p + 1, 0)[5] = even;
    }
  }
  return out;
}

TerrainTileLevels TerrainLevelsForDeviation(float deviation, bool displaced) {
  if (displaced) return {kTerrainFinestLevel, kTerrainFinestLevel};
  const float d = deviation / 16.0f;
  const float scaled = kTerrainFinestLevel * std::clamp(d, 0.0f, 1.0f);
  const int level = static_cast<int>(std::lround(scaled));
  // Tests the unclamped d: deviation 20 gives levels 4 and 2, deviation 40 gives 4 and 3.
  const int minimum = std::max(level - (d > 2.0f ? 1 : 2), 0);
  return {static_cast<uint8_t>(level), static_cast<uint8_t>(minimum)};
}

void LimitTerrainLevelSteps(int tilesPerRow, int tilesPerColumn, const TerrainLevelAccess& level,
                            bool skipHidden) {
  if (tilesPerRow <= 0 || tilesPerColumn <= 0) return;
  static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  bool changed = true;
  // Levels only rise, and stay below the highest one present, so the loop ends. Raised levels
  // count at once: a row 4, 0, 0, 0 becomes 4, 3, 2, 1 in one pass, while 0, 0, 0, 4 spreads one
  // tile per pass.
  while (changed) {
    changed = false;
    for (int r = 0; r < tilesPerColumn; ++r) {
      for (int c = 0; c < tilesPerRow; ++c) {
        const int v = level(c, r);
        if (skipHidden && v == kTerrainTileHidden) continue;
        if (v < 2) continue;
        for (const auto& step : kSteps) {
          const int nc = c + step[0];
          const int nr = r + step[1];
          if (nc < 0 || nr < 0 || nc >= tilesPerRow || nr >= tilesPerColumn) continue;
          uint8_t& n = level(nc, nr);
          if (skipHidden && n == kTerrainTileHidden) continue;
          if (n < v - 1) {
            n = static_cast<uint8_t>(v - 1);
            changed = true;
          }
        }
      }
    }
  }
}

int TerrainEdgeFlags(int tilesPerRow, int tilesPerColumn, const TerrainLevelRead& drawLevel,
                     int column, int row) {
  const int own = drawLevel(column, row);
  int flags = 0;
  auto check = [&](int c, int r, int bit) {
    if (c < 0 || r < 0 || c >= tilesPerRow || r >= tilesPerColumn) return;
    const int n = drawLevel(c, r);
    if (n != kTerrainTileHidden && n < own) flags |= bit;
  };
  check(column - 1, row, kTerrainEdgeFirstColumn);
  check(column + 1, row, kTerrainEdgeLastColumn);
  check(column, row - 1, kTerrainEdgeFirstRow);
  check(column, row + 1, kTerrainEdgeLastRow);
  return flags;
}

int ChooseTerrainDrawLevel(const TerrainTileLevels& levels, float distanceSquared,
                           const TerrainFrameKind& frame) {
  // Squared distances from which level L gives way to L - 1.
  static constexpr float kFar[kTerrainLevelCount] = {4800.0f * 4800.0f, 3600.0f * 3600.0f,
                                                     2400.0f * 2400.0f, 1800.0f * 1800.0f,
                                                     1200.0f * 1200.0f};
  int level = std::min<int>(levels.maximum, kTerrainFinestLevel);
  if (!frame.perspective || frame.coarseOnly) {
    level = 0;
  } else if (!frame.keepFinest) {
    while (level > 0 && distanceSquared >= kFar[level]) --level;
  }
  // Applied last, so the minimum also holds in coarse frames. At distance 2000 a maximum of 4
  // drops to 2, and a minimum of 3 lifts it back to 3.
  return std::max<int>(level, levels.minimum);
}

int TerrainStepForRoughness(float roughness) {
  if (roughness > 24.0f) return 1;
  if (roughness > 16.0f) return 2;
  if (roughness > 8.0f) return 3;
  if (roughness > 4.0f) return 4;
  return 8;
}

std::vector<std::vector<uint16_t>> BuildTerrainLodIndexLists() {
  std::vector<std::vector<uint16_t>> lists;
  lists.reserve(kTerrainLevelCount * kTerrainEdgeVariants);
  // The nesting fixes each list's position: level 3, variant 5 lands at 3 x 16 + 5 = 53.
  for (int level = 0; level < kTerrainLevelCount; ++level)
    for (int variant = 0; variant < kTerrainEdgeVariants; ++variant)
      lists.push_back(BuildTerrainLodIndices(level, variant));
  return lists;
}
