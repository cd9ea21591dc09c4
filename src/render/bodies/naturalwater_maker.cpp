// The water surfaces of ponds and streams: the owner hands over the grid
// (positions, shore alpha, level), this side makes the Water of it.
#include "render/bodies/naturalwater_maker.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "geometry/color.h"
#include "geometry/drawsink.h"
#include "geometry/vertex.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/rendercontext.h"
#include "render/water.h"

namespace {

RenderNaturalWaterMaker& TheNaturalWaterMaker() {
  static RenderNaturalWaterMaker maker;
  return maker;
}

// The grid's entry for the water's vertex (column, row). The water may have
// made a coarser grid than asked for (its indices are 16-bit); then the
// nearest entry of the owner's grid stands for the vertex.
size_t SourceIndex(const NaturalWaterGrid& grid, int column, int row, int columns, int rows) {
  int c = column;
  int r = row;
  if (columns != grid.columns && columns > 1)
    c = static_cast<int>(static_cast<float>(column) * (grid.columns - 1) / (columns - 1) + 0.5f);
  if (rows != grid.rows && rows > 1)
    r = static_cast<int>(static_cast<float>(row) * (grid.rows - 1) / (rows - 1) + 0.5f);
  c = std::clamp(c, 0, std::max(grid.columns - 1, 0));
  r = std::clamp(r, 0, std::max(grid.rows - 1, 0));
  return static_cast<size_t>(r) * static_cast<size_t>(std::max(grid.columns, 0)) +
         static_cast<size_t>(c);
}

}  // namespace

Water* RenderNaturalWaterMaker::CreateWater(const NaturalWaterGrid& grid) {
  auto* water = new Water();
  water->Setup(grid.columns, grid.rows, 0, grid.improved, nullptr, &grid.outline);
  water->SetRippleStrength(grid.rippleStrength);
  water->SetNightGlow(grid.nightGlow);
  water->SetDeferredKey(grid.deferredKey);
  water->SetFlow(grid.flowX, grid.flowZ);

  const int columns = water->Columns();
  const int rows = water->Rows();
  std::vector<Vertex>& vertices = water->Vertices()->Edit();
  std::vector<uint32_t>& colours = water->Colours()->Edit();
  const size_t available = std::min(grid.positions.size(), grid.alpha.size());
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t target = static_cast<size_t>(row) * columns + column;
      const size_t source = SourceIndex(grid, column, row, columns, rows);
      // A grid short of entries leaves the missing vertices dry at the level.
      // The owner gives the heights (a stream's surface falls along its bed).
      Point3 p(grid.minX, grid.level, grid.minZ);
      uint8_t alpha = 0;
      if (source < available) {
        p = grid.positions[source];
        alpha = grid.alpha[source];
      }
      vertices[target] = {p.x,
                          p.y,
                          p.z,
                          0.0f,
                          1.0f,
                          0.0f,
                          (p.x - grid.minX) / NaturalWaterGrid::kTextureRepeat,
                          (p.z - grid.minZ) / NaturalWaterGrid::kTextureRepeat};
      colours[target] = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    }
  }
  water->SetLevel(grid.level);
  water->UpdateBounds();
  return water;
}

void RenderNaturalWaterMaker::DeleteWater(Water* water) { delete water; }

BoundingBox RenderNaturalWaterMaker::Bounds(const Water& water) { return water.Bounds(); }

int RenderNaturalWaterMaker::Columns(const Water& water) { return water.Columns(); }

int RenderNaturalWaterMaker::Rows(const Water& water) { return water.Rows(); }

void RenderNaturalWaterMaker::Update(Water& water) { water.Update(); }

void RenderNaturalWaterMaker::Draw(Water& water, RenderContext& context, float opacity) {
  Color4 colour = water.Colour();
  colour.a = std::clamp(opacity, 0.0f, 1.0f);
  water.SetColour(colour);
  // In the plan views the water lies over the bed and under every object
  // drawn after the ground (symbols, labels): drawn at once, not at the end
  // of the pass.
  if (context.ViewMode() == kViewModePlan || context.ViewMode() == kViewModeTop) {
    water.DrawNow(context);
  } else {
    water.Draw(context);
  }
}

void RenderNaturalWaterMaker::ResetWaves(Water& water, bool clearSources) {
  water.ResetWaves(clearSources);
}

int RenderNaturalWaterMaker::CellAt(const Water& water, const BoundingBox& bounds,
                                    const Point3& point) {
  return water.CellAt(bounds, point);
}

float RenderNaturalWaterMaker::WaveHeight(const Water& water, int cell) {
  return water.WaveHeight(cell);
}

float RenderNaturalWaterMaker::CellHeightAt(const Water& water, int cell) {
  return water.CellHeightAt(cell);
}

void RenderNaturalWaterMaker::Disturb(Water& water, int cell, float amount) {
  water.Disturb(cell, amount);
}

void RenderNaturalWaterMaker::AddRippleSource(Water& water, Water* source, int key, float value) {
  water.AddRippleSource(source, key, value);
}

template <>
NaturalWaterMaker& RenderBodyMaker<NaturalWaterMaker>() {
  return TheNaturalWaterMaker();
}
