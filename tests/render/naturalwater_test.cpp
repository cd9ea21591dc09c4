// The water of ponds and streams: the surface made from the owner's grid
// (positions, heights, shore alpha, texture repeat, the values it carries)
// and the maker that the scene renderers register.
#include "render/bodies/naturalwater_maker.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/nulldevice.h"
#include "render/scenerenderers.h"
#include "render/water.h"
#include "support/fakeapp.h"

namespace {

class NaturalWaterTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device_); }
  void TearDown() override { SetDevice(previous_); }

  // A columns x rows grid over (x0, z0) with cells of 10, every vertex at
  // `height`, alpha 255 on the inner vertices and 0 on the outer ring.
  static NaturalWaterGrid Grid(int columns, int rows, float x0, float z0, float height) {
    NaturalWaterGrid grid;
    grid.columns = columns;
    grid.rows = rows;
    grid.minX = x0;
    grid.minZ = z0;
    grid.level = height;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        grid.positions.emplace_back(x0 + c * 10.0f, height, z0 + r * 10.0f);
        const bool ring = r == 0 || c == 0 || r == rows - 1 || c == columns - 1;
        grid.alpha.push_back(ring ? 0 : 255);
      }
    return grid;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  RenderNaturalWaterMaker maker_;
};

TEST_F(NaturalWaterTest, TheSurfaceTakesTheGridItsOwnerWorkedOut) {
  NaturalWaterGrid grid = Grid(4, 3, 100.0f, -20.0f, -7.0f);
  grid.outline = {{100, 0, -20}, {130, 0, -20}, {130, 0, 0}};
  grid.rippleStrength = 0.35f;
  grid.nightGlow = 1.6f;
  grid.deferredKey = 10000999.0f;
  Water* water = maker_.CreateWater(grid);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(maker_.Columns(*water), 4);
  EXPECT_EQ(maker_.Rows(*water), 3);
  EXPECT_FLOAT_EQ(water->Level(), -7.0f);
  EXPECT_FLOAT_EQ(water->RippleStrength(), 0.35f);
  EXPECT_FLOAT_EQ(water->NightGlow(), 1.6f);
  EXPECT_FLOAT_EQ(water->DeferredKey(), 10000999.0f);
  EXPECT_EQ(water->Material().RenderKind(), kWaterVertexAlphaKind);
  // The kept outline stands at the level.
  ASSERT_EQ(water->Outline().size(), 3u);
  EXPECT_FLOAT_EQ(water->Outline()[1].y, -7.0f);

  const std::vector<Vertex>& vertices = water->Vertices()->Items();
  const std::vector<uint32_t>& colours = water->Colours()->Items();
  // Vertex (column 2, row 1): position, normal up, one texture repeat per 48.
  const Vertex& v = vertices[1 * 4 + 2];
  EXPECT_FLOAT_EQ(v.x, 120.0f);
  EXPECT_FLOAT_EQ(v.y, -7.0f);
  EXPECT_FLOAT_EQ(v.z, -10.0f);
  EXPECT_FLOAT_EQ(v.ny, 1.0f);
  EXPECT_FLOAT_EQ(v.u, 20.0f / 48.0f);
  EXPECT_FLOAT_EQ(v.v, 10.0f / 48.0f);
  // White, with the grid's alpha in the top byte.
  EXPECT_EQ(colours[1 * 4 + 2], 0xFFFFFFFFu);
  EXPECT_EQ(colours[0], 0x00FFFFFFu);

  // Bounds from the inner vertices, 0.1 either side of the level.
  const BoundingBox bounds = maker_.Bounds(*water);
  EXPECT_FLOAT_EQ(bounds.min.y, -7.1f);
  EXPECT_FLOAT_EQ(bounds.max.y, -6.9f);
  maker_.DeleteWater(water);
}

TEST_F(NaturalWaterTest, AFallingSurfaceKeepsItsOwnersHeights) {
  // A stream's water falls along its bed: the heights are the owner's.
  NaturalWaterGrid grid = Grid(3, 3, 0.0f, 0.0f, 0.0f);
  for (size_t i = 0; i < grid.positions.size(); ++i) grid.positions[i].y = -static_cast<float>(i);
  Water* water = maker_.CreateWater(grid);
  const std::vector<Vertex>& vertices = water->Vertices()->Items();
  for (size_t i = 0; i < vertices.size(); ++i) EXPECT_FLOAT_EQ(vertices[i].y, -static_cast<float>(i));
  maker_.DeleteWater(water);
}

TEST_F(NaturalWaterTest, AGridShortOfEntriesGivesDryVerticesNotAFault) {
  NaturalWaterGrid grid = Grid(4, 4, 0.0f, 0.0f, 2.0f);
  grid.positions.resize(5);
  grid.alpha.resize(3);
  Water* water = maker_.CreateWater(grid);
  ASSERT_NE(water, nullptr);
  const std::vector<uint32_t>& colours = water->Colours()->Items();
  EXPECT_EQ(colours[15] >> 24, 0u);
  maker_.DeleteWater(water);
}

TEST_F(NaturalWaterTest, CellsWavesAndRippleSourcesReachTheSurface) {
  Water* pond = maker_.CreateWater(Grid(5, 5, 0.0f, 0.0f, 0.0f));
  Water* stream = maker_.CreateWater(Grid(5, 5, 0.0f, 0.0f, 0.0f));
  const BoundingBox bounds(Point3(0, -1, 0), Point3(50, 1, 50));
  const int cell = maker_.CellAt(*pond, bounds, Point3(25, 0, 25));
  EXPECT_EQ(cell, 2 * 5 + 2);
  EXPECT_EQ(maker_.CellAt(*pond, bounds, Point3(25, 40, 25)), -1);
  maker_.Disturb(*pond, cell, 1.0f);
  EXPECT_FALSE(pond->AtRest());
  maker_.ResetWaves(*pond, false);
  EXPECT_TRUE(pond->AtRest());
  maker_.AddRippleSource(*stream, pond, 12, 7.0f);
  maker_.AddRippleSource(*stream, pond, 12, 9.0f);
  ASSERT_EQ(stream->RippleSources().size(), 1u);
  maker_.ResetWaves(*stream, true);
  EXPECT_TRUE(stream->RippleSources().empty());
  maker_.DeleteWater(pond);
  maker_.DeleteWater(stream);
}

TEST_F(NaturalWaterTest, TheSceneRenderersRegisterTheMaker) {
  NaturalWaterMaker* before = SetMaker<NaturalWaterMaker>(nullptr);
  RegisterSceneRenderers();
  EXPECT_NE(GetMaker<NaturalWaterMaker>(), nullptr);
  UnregisterSceneRenderers();
  EXPECT_EQ(GetMaker<NaturalWaterMaker>(), nullptr);
  SetMaker<NaturalWaterMaker>(before);
}

}  // namespace
