/*
 * Bakes the ground's light into a square texel map, asking the build for the light at each texel's
 * nearest grid vertex. The counting pass only announces the number of points; the lighting pass
 * works block by block, blurs the map, lights the border and only then writes the caller's
 * lightmap. Everything is gathered in local buffers until that point, so a call-off can return at
 * once.
 */
#include "objects/terrain/terrainlightmap.h"

#include <algorithm>
#include <cmath>

#include "objects/terrain/terrain.h"
#include "util/appservices.h"
#include "util/pixelblock.h"
#include "util/timer.h"

namespace {

constexpr int kBlocksPerSide = 8;
constexpr int kBlurPasses = 3;

// A light as a texel: never 0, which marks "no sample" to the blur.
uint32_t Texel(const Color4& colour) { return std::max<uint32_t>(ColorToArgb(colour), 1u); }

Color4 ArgbToColour(uint32_t argb) {
  constexpr float k = 1.0f / 255.0f;
  return Color4(((argb >> 16) & 0xFFu) * k, ((argb >> 8) & 0xFFu) * k, (argb & 0xFFu) * k,
                ((argb >> 24) & 0xFFu) * k);
}

// Pops the build's mode when leaving the scope.
class ModeScope {
 public:
  // The constructor pushes and the destructor pops, so every return path, cancelled ones included,
  // leaves the build's mode stack balanced.
  ModeScope(TerrainLightBuild& build, int mode) : build_(build) { build_.PushMode(mode); }
  ~ModeScope() { build_.PopMode(); }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;

 private:
  TerrainLightBuild& build_;
};

}  // namespace

TerrainLightBuild::~TerrainLightBuild() = default;

void TerrainLightBuild::LightPoints(const Point3* points, const Point3* normals, size_t count,
                                    bool shadowTest, Color4* out) {
  // A call-off is noticed before every point; the rest stay unlit.
  for (size_t i = 0; i < count; ++i) {
    if (StopRequested()) {
      // The unlit rest becomes opaque black, so out is filled to count even after a call-off;
      // callers must ask StopRequested to tell it from real shade.
      std::fill(out + i, out + count, Color4(0.0f, 0.0f, 0.0f, 1.0f));
      return;
    }
    out[i] = LightPoint(points[i], normals[i], shadowTest);
  }
}

int TerrainLightmapSize(int shadowQuality, int capabilityClass) {
  switch (shadowQuality) {
    case 1: return 256;
    case 2: return 512;
    case 3: return capabilityClass == 2 ? 2048 : 1024;
    default: return 256;
  }
}

TerrainLightmapResult BuildTerrainLightmap(const Terrain& terrain, TerrainLightBuild& build, int size,
                                           bool overheadLighting, TerrainLightmap& lightmap) {
  ModeScope mode(build, overheadLighting ? 1 : 0);
  if (build.Pass() == 0) {
    // The extra point is the border's light: a size of 256 announces 65,537.
    build.AddExpectedCounts(0, size * size + 1);
    return TerrainLightmapResult::kCounted;
  }
  const uint32_t start = GetTimeMs();
  // Blocks of whole texels: a size that 8 does not divide is lit in blocks
  // one texel larger, the last ones cut at the map's edge.
  const int block = std::max((size + kBlocksPerSide - 1) / kBlocksPerSide, 1);
  const Point3 lot = terrain.LotSize();
  // The guard avoids dividing by zero. With a size of 0 the loops do not run and only the border
  // is lit.
  const float texelX = size > 0 ? lot.x / static_cast<float>(size) : 0.0f;
  const float texelZ = size > 0 ? lot.z / static_cast<float>(size) : 0.0f;
  const int perRow = terrain.VerticesPerRow();
  const int perColumn = terrain.VerticesPerColumn();
  const bool hasGrid = terrain.Heights() != nullptr && terrain.Normals() != nullptr;
  std::vector<uint32_t> texels(static_cast<size_t>(std::max(size, 0)) * static_cast<size_t>(std::max(size, 0)));

  // Each block's texels are lit in one batch, then stored in place.
  std::vector<Point3> points;
  std::vector<Point3> normals;
  std::vector<Color4> light;
  // For a size of 100 a block is 13 texels: the starts run 0, 13 up to 91, and the last block is 9
  // wide.
  for (int bz = 0; bz < size; bz += block) {
    for (int bx = 0; bx < size; bx += block) {
      if (build.StopRequested()) return TerrainLightmapResult::kCancelled;
      const int endX = std::min(bx + block, size);
      const int endZ = std::min(bz + block, size);
      build.AddBounds(BoundingBox(Point3(bx * texelX, -1800.0f, bz * texelZ),
                                  Point3(endX * texelX, 1800.0f, endZ * texelZ)));
      points.clear();
      normals.clear();
      for (int j = bz; j < endZ; ++j) {
        for (int i = bx; i < endX; ++i) {
          Point3 p(i * texelX, 0.0f, j * texelZ);
          Point3 normal(0.0f, 1.0f, 0.0f);
          // The nearest vertex supplies height and normal, with no blending between vertices: x =
          // 5.2 over cells of 2 gives 2.6, so column 3. The position itself stays at the texel's
          // own x and z.
          const long column = std::lround(p.x / terrain.CellSizeX());
          const long row = std::lround(p.z / terrain.CellSizeZ());
          if (hasGrid && column >= 1 && row >= 1 && column <= perRow - 2 && row <= perColumn - 2) {
            const int index = terrain.VertexIndex(static_cast<int>(column), static_cast<int>(row));
            p.y = terrain.Heights()[index] / 16.0f;
            normal = terrain.GetVertexNormal(index);
          }
          points.push_back(p);
          normals.push_back(normal);
        }
      }
      light.resize(points.size());
      build.LightPoints(points.data(), normals.data(), points.size(), true, light.data());
      // Asked again because a call-off inside the batch leaves black texels that must not be
      // stored as light.
      if (build.StopRequested()) return TerrainLightmapResult::kCancelled;
      size_t k = 0;
      for (int j = bz; j < endZ; ++j) {
        for (int i = bx; i < endX; ++i) {
          // light is read in the order the points were pushed, so both pairs of loops must run
          // alike.
          texels[static_cast<size_t>(j) * static_cast<size_t>(size) + static_cast<size_t>(i)] =
              Texel(light[k++]);
        }
      }
    }
  }

  // A map of one texel has no neighbours to average. The key 0 matches no lit texel, as Texel
  // raises 0 to 1, so all of them take part in the first pass.
  if (size >= 2) {
    std::vector<uint32_t> scratch(texels.size());
    for (int pass = 0; pass < kBlurPasses; ++pass)
      SmoothRectWithKey(texels.data(), size, size, PixelRect{0, 0, size, size}, 0u, scratch.data());
  }

  uint32_t border = 0;
  {
    // The border gets its own mode on top of the map's, and the inner scope pops it right after
    // this one light.
    ModeScope borderMode(build, overheadLighting ? 2 : 0);
    border = Texel(build.LightPoint(Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f), false));
  }
  Color4 clamped = ArgbToColour(border);
  clamped.Clamp();

  // No return for a call-off follows the block loop, so from here the caller's map is replaced as
  // a whole.
  lightmap.size = size;
  lightmap.texels = std::move(texels);
  lightmap.borderTexel = border;
  lightmap.borderColour = ColorToArgb(clamped);
  AppLog("Terrain lightmap build time: %d ms", static_cast<int>(GetTimeMs() - start));
  return TerrainLightmapResult::kBuilt;
}
