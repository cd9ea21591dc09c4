// The stream's water surface: a grid over the stream's bounds whose
// vertices follow the heights of the bed's fill triangles (so the water
// falls with a sloping stream) and fade in with the depth over the ground;
// its ripples drift downstream, faster on a steeper stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/polyline.h"
#include "geometry/tessellator.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/water/poolbody.h"
#include "objects/water/stream.h"
#include "util/appservices.h"
#include "util/pixelblock.h"

namespace {

// A grid vertex about every 4 units, 16 to 180 per side.
constexpr float kCellSpacing = 4.0f;
constexpr int kMinCells = 16;
constexpr int kMaxCells = 180;
constexpr float kSmallestCell = 0.00001f;
// The working grid holds heights in 1/16 unit; 0x7FFF marks "no value", so
// the highest storable height stays just below it.
constexpr float kUnitsPerInch = 16.0f;
constexpr float kHighestCellHeight = (kHeightGridEmpty - 1) / kUnitsPerInch;
constexpr int kSmoothPasses = 8;
constexpr int kShrinkPasses = 1;
// The water shows from 1 unit of depth and is opaque from 12.
constexpr float kClearDepth = 1.0f;
constexpr float kOpaqueDepth = 12.0f;
constexpr int kBlurPasses = 8;
constexpr int kBlurThreshold = 2;

int CellCount(float extent, bool fine) {
  int count = static_cast<int>(std::lround(extent / kCellSpacing));
  count = std::clamp(count, kMinCells, kMaxCells);
  if (!fine) {
    count /= 2;
    if (count <= kMinCells) count = kMinCells;
  }
  return count;
}

// The water runs down the slope of its surface: this many units a second
// for each unit of fall per unit of run, within the two speeds; a surface
// falling less than kLevelSlope counts as still.
constexpr float kFlowPerSlope = 150.0f;
constexpr float kSlowestFlow = 4.0f;
constexpr float kFastestFlow = 30.0f;
constexpr float kLevelSlope = 0.002f;

// The downhill flow of the wet part of the surface: the plane through the
// wet vertices fitted by least squares, its fall turned into a speed along
// its steepest descent. Zero for a level (or empty) surface.
void DownhillFlow(const std::vector<Point3>& positions, const std::vector<uint8_t>& alpha,
                  float& flowX, float& flowZ) {
  flowX = flowZ = 0.0f;
  // Sums about the mean, in doubles: y = a (x - mx) + b (z - mz) + c.
  double n = 0, mx = 0, mz = 0, my = 0;
  for (size_t k = 0; k < positions.size() && k < alpha.size(); ++k) {
    if (alpha[k] == 0) continue;
    n += 1;
    mx += positions[k].x;
    mz += positions[k].z;
    my += positions[k].y;
  }
  if (n < 3) return;
  mx /= n;
  mz /= n;
  my /= n;
  double sxx = 0, szz = 0, sxz = 0, sxy = 0, szy = 0;
  for (size_t k = 0; k < positions.size() && k < alpha.size(); ++k) {
    if (alpha[k] == 0) continue;
    const double dx = positions[k].x - mx, dz = positions[k].z - mz, dy = positions[k].y - my;
    sxx += dx * dx;
    szz += dz * dz;
    sxz += dx * dz;
    sxy += dx * dy;
    szy += dz * dy;
  }
  const double det = sxx * szz - sxz * sxz;
  if (!(std::fabs(det) > 1e-9)) return;
  const double a = (sxy * szz - szy * sxz) / det;
  const double b = (szy * sxx - sxy * sxz) / det;
  const double slope = std::sqrt(a * a + b * b);
  if (!std::isfinite(slope) || slope < kLevelSlope) return;
  const double speed =
      std::clamp(kFlowPerSlope * slope, static_cast<double>(kSlowestFlow),
                 static_cast<double>(kFastestFlow));
  flowX = static_cast<float>(-a / slope * speed);
  flowZ = static_cast<float>(-b / slope * speed);
}

uint8_t AlphaForDepth(float depth) {
  if (!(depth > kClearDepth)) return 0;
  if (depth >= kOpaqueDepth) return 255;
  return static_cast<uint8_t>((depth - kClearDepth) / (kOpaqueDepth - kClearDepth) * 255.0f);
}

}  // namespace

bool BuildStreamWaterGrid(const StreamWaterRequest& request, NaturalWaterGrid& grid,
                          float (*groundHeight)(float x, float z)) {
  const BoundingBox& box = request.bounds;
  if (request.vertices.empty() || request.indices.size() < 3 || !box.IsValid()) return false;
  const float extentX = box.max.x - box.min.x;
  const float extentZ = box.max.z - box.min.z;
  if (!std::isfinite(extentX) || !std::isfinite(extentZ)) return false;
  const int columns = CellCount(extentX, request.fineGrid);
  const int rows = CellCount(extentZ, request.fineGrid);
  float cellX = extentX / static_cast<float>(columns - 1);
  float cellZ = extentZ / static_cast<float>(rows - 1);
  if (cellX < kSmallestCell) cellX = 1.0f;
  if (cellZ < kSmallestCell) cellZ = 1.0f;

  // The triangles burnt into the working grid in grid space: x the column,
  // z the row, y the height above the bounds' bottom. Heights are kept in
  // 1/16 unit; a bed rising further than that unit can hold below the "no
  // value" mark is stored in a coarser one, so that its upper end does not
  // read as cells without water.
  float highest = 0.0f;
  for (const Point3& p : request.vertices) {
    const float height = p.y - box.min.y;
    if (std::isfinite(height)) highest = std::max(highest, height);
  }
  const float units = highest > kHighestCellHeight
                          ? kUnitsPerInch * kHighestCellHeight / highest
                          : kUnitsPerInch;
  const float toGrid = units / kUnitsPerInch;
  std::vector<Point3> gridPoints;
  gridPoints.reserve(request.vertices.size());
  for (const Point3& p : request.vertices) {
    const float height = std::clamp(p.y - box.min.y, 0.0f, highest);
    gridPoints.emplace_back((p.x - box.min.x) / cellX,
                            std::isfinite(height) ? height * toGrid : 0.0f,
                            (p.z - box.min.z) / cellZ);
  }
  const HeightGridSize size{columns, rows};
  std::vector<int16_t> cells(static_cast<size_t>(columns) * rows, kHeightGridEmpty);
  RasterizeTrianglesToGrid(cells.data(), size, gridPoints, request.indices);
  ErodeValidCells(cells.data(), size, kShrinkPasses);
  SmoothHeightGrid(cells.data(), size, kSmoothPasses);

  grid = NaturalWaterGrid();
  grid.columns = columns;
  grid.rows = rows;
  grid.minX = box.min.x;
  grid.minZ = box.min.z;
  grid.level = 0.0f;
  grid.improved = false;
  grid.positions.resize(cells.size());
  std::vector<uint32_t> colours(cells.size(), 0x00FFFFFFu);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t k = static_cast<size_t>(row) * columns + column;
      const float x = box.min.x + static_cast<float>(column) * cellX;
      const float z = box.min.z + static_cast<float>(row) * cellZ;
      const float ground = groundHeight ? groundHeight(x, z) : 0.0f;
      float y = ground + request.offset;
      uint8_t alpha = 0;
      if (cells[k] != kHeightGridEmpty) {
        y = static_cast<float>(cells[k]) / units + box.min.y + request.offset;
        alpha = AlphaForDepth(y - ground);
      }
      grid.positions[k] = Point3(x, y, z);
      colours[k] = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    }
  }
  BlurAlphaChannel(colours.data(), columns, rows, kBlurPasses, kBlurThreshold);
  grid.alpha.resize(colours.size());
  for (size_t k = 0; k < colours.size(); ++k) {
    grid.alpha[k] = static_cast<uint8_t>(colours[k] >> 24);
  }
  DownhillFlow(grid.positions, grid.alpha, grid.flowX, grid.flowZ);
  return true;
}

// ---- The stream's side.

bool Stream::TriangulateFill(std::vector<Point3>& vertices, std::vector<uint32_t>& indices) const {
  vertices.clear();
  indices.clear();
  const Shape* shape = GetShape();
  if (!shape || shape->curves.empty() || !shape->curves[0] || !shape->curves[0]->closed) {
    return false;
  }
  std::vector<Point3> loop = GetOutline();
  if (loop.size() < 3) return false;
  if (!IsPolygonFacingUp(loop)) std::reverse(loop.begin(), loop.end());
  Triangulator triangulator;
  if (!triangulator.TriangulateContour(loop)) return false;
  vertices = triangulator.GetVertices();
  indices = triangulator.GetIndices();
  return !vertices.empty() && indices.size() >= 3;
}

void Stream::BuildWater() {
  water_.Delete();
  if (!GetMaker<NaturalWaterMaker>() || waterLevel_ < 1.0f) return;
  StreamWaterRequest request;
  if (!TriangulateFill(request.vertices, request.indices)) return;
  request.bounds = GetBounds();
  // At 100 percent the water stands 2 below the outline's surface, at 0 the
  // depth and 2 more below it.
  request.offset = (100.0f - waterLevel_) * GetTopologyHeight() / 100.0f - 2.0f;
  request.fineGrid =
      GetAppServices()->IsWalkthroughRunning() && !GetPoolEnvironment().IsLowEndDevice();
  // The ground where a vertical ray meets the terrain (0 without one).
  const auto ground = [](float x, float z) {
    const Terrain* terrain = FindSceneTerrain();
    return terrain ? terrain->GetInterpolatedHeight(Point3(x, 0.0f, z)) : 0.0f;
  };
  if (!BuildStreamWaterGrid(request, waterGrid_, ground)) return;
  water_.Create(waterGrid_);
}

int Stream::WaterCellAt(const Point3& point) const { return water_.CellAt(GetBounds(), point); }

void Stream::DisturbWaterAt(const Point3& point, float amount) {
  const int cell = WaterCellAt(point);
  if (cell >= 0) water_.LiveMaker()->Disturb(*water_.Get(), cell, amount);
}
