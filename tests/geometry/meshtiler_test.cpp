/*
 * Checks how loose vertices become a tile of cross-sections along x, and how that tile is
 * stretched to a requested size. BoxPiece makes the input, BuildFromVertices welds its repeated
 * corners into slices and records the piece's size, and Instantiate turns each slice into one
 * placed instance. Placing therefore depends on an earlier successful build, except in the last
 * test, which fills the tile by hand. The refusal tests look at the state left behind as well as
 * the result, because a failed build and an empty input treat the previous slices differently.
 */
#include "geometry/meshtiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Texture coordinates start at 0, so the nonzero u and v expected after Instantiate cannot come
// from the input.
Vertex At(float x, float y, float z, float nx = 0.0f, float ny = 1.0f, float nz = 0.0f) {
  return Vertex{x, y, z, nx, ny, nz, 0.0f, 0.0f};
}

// The six faces of a box as separate quads (24 vertices, corners repeated
// with each face's normal), optionally cut into `segments` lengths along x
// so that it has segments + 1 cross-sections.
std::vector<Vertex> BoxPiece(float length, float height, float depth, int segments = 1) {
  // The list ends up with 16 * segments + 8 vertices but only 4 * (segments + 1) distinct corners:
  // 24 and 8 for one segment, 88 and 24 for five.
  std::vector<Vertex> v;
  for (int s = 0; s < segments; ++s) {
    // The end of one length and the start of the next use the same expression, so an inner
    // cross-section is pushed twice with identical x values and adds no extra slice.
    const float x0 = length * static_cast<float>(s) / static_cast<float>(segments);
    const float x1 = length * static_cast<float>(s + 1) / static_cast<float>(segments);
    // Top, near, far, bottom of this length.
    for (float x : {x0, x1}) {
      v.push_back(At(x, height, 0, 0, 1, 0));
      v.push_back(At(x, height, depth, 0, 1, 0));
      v.push_back(At(x, 0, 0, 0, 0, -1));
      v.push_back(At(x, height, 0, 0, 0, -1));
      v.push_back(At(x, 0, depth, 0, 0, 1));
      v.push_back(At(x, height, depth, 0, 0, 1));
      v.push_back(At(x, 0, 0, 0, -1, 0));
      v.push_back(At(x, 0, depth, 0, -1, 0));
    }
  }
  // The end faces.
  for (float x : {0.0f, length}) {
    // The exact comparison is sound because x is the literal 0.0f from the loop's list, not a
    // computed value.
    const float nx = x == 0.0f ? -1.0f : 1.0f;
    v.push_back(At(x, 0, 0, nx, 0, 0));
    v.push_back(At(x, height, 0, nx, 0, 0));
    v.push_back(At(x, height, depth, nx, 0, 0));
    v.push_back(At(x, 0, depth, nx, 0, 0));
  }
  return v;
}

// The tolerance is far below the 0.5 ground lift and the weld distance, so a point that was not
// lifted or was matched to the wrong corner still fails.
void ExpectPosition(const Vertex& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

// Steps through each vertex as eight consecutive floats starting at x, so it depends on Vertex
// keeping that layout. An empty list counts as finite, which is why the caller asserts the
// instance count first.
bool AllFinite(const std::vector<MeshTileInstance>& instances) {
  for (const MeshTileInstance& instance : instances)
    for (const Vertex& v : instance.vertices)
      for (const float* f = &v.x; f != &v.x + 8; ++f)
        if (!std::isfinite(*f)) return false;
  return true;
}

// The 24 vertices weld to 8 corners, four at x = 0 and four at x = 36. Each slice is an open
// profile: it goes up the near side, across the top and down the far side, with no edge along the
// ground.
TEST(MeshTile, BoxPieceGivesTwoSlicesAlongTheProfile) {
  const std::vector<Vertex> box = BoxPiece(36, 6, 12);
  MeshTile tile;
  ASSERT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);

  EXPECT_FLOAT_EQ(tile.size.x, 36.0f);
  EXPECT_FLOAT_EQ(tile.size.y, 6.0f);
  EXPECT_FLOAT_EQ(tile.size.z, 12.0f);
  ASSERT_EQ(tile.slices.size(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    const std::vector<Vertex>& slice = tile.slices[s];
    ASSERT_EQ(slice.size(), 4u);
    const float x = s == 0 ? 0.0f : 36.0f;
    // Near ground (lifted to 0.5), near top, far top, far ground last.
    ExpectPosition(slice[0], x, 0.5f, 0);
    ExpectPosition(slice[1], x, 6, 0);
    ExpectPosition(slice[2], x, 6, 12);
    ExpectPosition(slice[3], x, 0.5f, 12);
  }
  // Four profile points have three edges between them, hence three face entries, with the top
  // differing from the two sides. There is one point entry per profile point.
  EXPECT_EQ(tile.faceRuns, (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(tile.pointRuns, (std::vector<int32_t>{0, 1, 2, 2}));
}

TEST(MeshTile, SliceCountFollowsTheCrossSections) {
  for (int segments : {1, 2, 5}) {
    SCOPED_TRACE(segments);
    const std::vector<Vertex> box = BoxPiece(36, 6, 12, segments);
    MeshTile tile;
    ASSERT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);
    ASSERT_EQ(tile.slices.size(), static_cast<size_t>(segments + 1));
    for (size_t s = 0; s < tile.slices.size(); ++s) {
      // Slices must come out in rising x. With two segments they lie at 0, 18 and 36; with five
      // they are 7.2 apart.
      EXPECT_NEAR(tile.slices[s][0].x, 36.0f * static_cast<float>(s) / segments, 1e-4f);
    }
  }
}

TEST(MeshTile, VertexOrderAndJitterWithinTheToleranceDoNotChangeTheTile) {
  const std::vector<Vertex> box = BoxPiece(36, 6, 12, 2);
  MeshTile reference;
  ASSERT_EQ(reference.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);

  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
  for (int round = 0; round < 20; ++round) {
    std::vector<Vertex> shuffled = box;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // Every repeat of a corner lands within the tolerance of the first one.
    for (size_t i = 1; i < shuffled.size(); ++i) {
      // Only y and z move, so the cross-sections keep their exact x. Two copies of a corner can
      // differ by up to 0.008 on either axis.
      shuffled[i].y += jitter(random);
      shuffled[i].z += jitter(random);
    }
    MeshTile tile;
    ASSERT_EQ(tile.BuildFromVertices(shuffled.data(), shuffled.size()), MeshTileError::kNone);
    ASSERT_EQ(tile.slices.size(), reference.slices.size());
    for (size_t s = 0; s < tile.slices.size(); ++s) {
      ASSERT_EQ(tile.slices[s].size(), reference.slices[s].size());
      for (size_t j = 0; j < tile.slices[s].size(); ++j) {
        EXPECT_NEAR(tile.slices[s][j].x, reference.slices[s][j].x, 0.01f);
        EXPECT_NEAR(tile.slices[s][j].y, reference.slices[s][j].y, 0.01f);
        EXPECT_NEAR(tile.slices[s][j].z, reference.slices[s][j].z, 0.01f);
      }
    }
    EXPECT_EQ(tile.faceRuns, reference.faceRuns);
    EXPECT_EQ(tile.pointRuns, reference.pointRuns);
  }
}

TEST(MeshTile, NearCornersWeldWithinTheToleranceOnly) {
  std::vector<Vertex> box = BoxPiece(36, 6, 12);
  // A repeat 0.005 off on every axis is the same corner: still two slices.
  box.push_back(At(36.005f, 6.005f, 12.005f));
  // The tile is reused for the second build, so the empty slices checked below also prove that a
  // refused build drops the earlier result.
  MeshTile tile;
  EXPECT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);
  EXPECT_EQ(tile.slices.size(), 2u);
  // 0.02 off it is a ninth point, which does not fit slices of four.
  box.back() = At(36.02f, 6.02f, 12.02f);
  EXPECT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kUnevenSlices);
  EXPECT_TRUE(tile.slices.empty());
  EXPECT_TRUE(tile.faceRuns.empty());
  // The size is updated even though the build is refused, so a nonzero size does not mean the tile
  // can be placed.
  EXPECT_FLOAT_EQ(tile.size.x, 36.02f);
  std::vector<MeshTileInstance> instances;
  EXPECT_FALSE(tile.Instantiate(instances, Point3(72, 6, 12), Point3(), 0));
  EXPECT_TRUE(instances.empty());
}

TEST(MeshTile, LowestPointsAreLiftedToHalfAnInch) {
  std::vector<Vertex> box = BoxPiece(36, 6, 12);
  // The ground corners are at 0 and the tops at 6, so the test on 1.0 picks out the tops alone.
  // The far top ends at 0.4, which means the lift has to reach a top point too and not just the
  // ground.
  for (Vertex& v : box)
    if (v.y > 1.0f) v.y = 0.4f + (v.z > 6.0f ? 0.0f : 5.0f);  // far top at 0.4, near top at 5.4
  MeshTile tile;
  ASSERT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);
  for (const std::vector<Vertex>& slice : tile.slices)
    for (const Vertex& v : slice) EXPECT_GE(v.y, 0.5f);
}

TEST(MeshTile, InstancesScaleToAnySizeWithoutNaN) {
  const std::vector<Vertex> box = BoxPiece(36, 6, 12);
  MeshTile tile;
  ASSERT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);
  struct Case {
    Point3 target;
    Point3 offset;
  };
  const Case cases[] = {
      {{36, 6, 12}, {0, 0, 0}},
      {{72, 6, 12}, {0, 0, 0}},
      {{18, 3, 24}, {100, 0, -50}},
      {{0.5f, 40, 1}, {-3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.x);
    std::vector<MeshTileInstance> instances;
    ASSERT_TRUE(tile.Instantiate(instances, c.target, c.offset, 7));
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_TRUE(AllFinite(instances));
    for (size_t s = 0; s < 2; ++s) {
      // The last argument of Instantiate must reach every instance unchanged.
      EXPECT_EQ(instances[s].value, 7);
      ASSERT_EQ(instances[s].vertices.size(), 4u);
      // The first slice lands on the offset and the second at the target length beyond it: 100 and
      // 118 for the third case.
      const float x = (s == 0 ? 0.0f : c.target.x) + c.offset.x;
      // The far top is at the piece's full height and depth, so scaling puts it exactly on target
      // plus offset. A ground point would not serve, as its height was lifted to 0.5.
      const Vertex& farTop = instances[s].vertices[2];
      ExpectPosition(farTop, x, c.target.y + c.offset.y, c.target.z + c.offset.z);
      // u follows the placed x, offset included, so neighbouring placements continue the texture.
      // The third case gives 100 / 36 = 2.78 and 118 / 36 = 3.28; a negative offset gives a
      // negative u.
      EXPECT_NEAR(farTop.u, x / 36.0f, 1e-5f);
      // v follows the piece's own depth (12 / 60), whatever the target.
      EXPECT_NEAR(farTop.v, 0.2f, 1e-5f);
      EXPECT_NEAR(instances[s].vertices[0].v, 0.0f, 1e-6f);
    }
  }
}

TEST(MeshTile, DoublingTheLengthDoublesX) {
  const std::vector<Vertex> box = BoxPiece(36, 6, 12);
  MeshTile tile;
  ASSERT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);
  std::vector<MeshTileInstance> instances;
  ASSERT_TRUE(tile.Instantiate(instances, Point3(72, 6, 12), Point3(), 0));
  ASSERT_EQ(instances.size(), 2u);
  // The second slice is the x = 36 end of the piece, so all four of its points go to 36 * 72 / 36
  // = 72, and u to 72 / 36 = 2.
  for (const Vertex& v : instances[1].vertices) {
    EXPECT_FLOAT_EQ(v.x, 72.0f);
    EXPECT_FLOAT_EQ(v.u, 2.0f);
  }
}

TEST(MeshTile, PiecesWithoutExtentOrWithBadPositionsAreRefused) {
  // Ordered comparisons with NaN are false, so a check for a small extent could let it through;
  // non-finite positions therefore have an error of their own.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<Vertex> vertices;
    MeshTileError expected;
  };
  const Case cases[] = {
      {"flat in x", {At(0, 0, 0), At(0, 6, 0), At(0, 6, 12), At(0, 0, 12)}, MeshTileError::kFlat},
      {"flat in y", {At(0, 0, 0), At(36, 0, 0), At(0, 0, 12), At(36, 0, 12)}, MeshTileError::kFlat},
      {"flat in z", {At(0, 0, 0), At(0, 6, 0), At(36, 0, 0), At(36, 6, 0)}, MeshTileError::kFlat},
      {"flat within the tolerance",
       {At(0, 0, 0), At(0, 6, 0.005f), At(36, 0, 0), At(36, 6, 0.005f)},
       MeshTileError::kFlat},
      {"single point", {At(1, 2, 3), At(1, 2, 3)}, MeshTileError::kFlat},
      {"NaN", {At(0, 0, 0), At(36, 6, nan), At(36, 6, 12)}, MeshTileError::kNonFinite},
      {"infinite", {At(0, 0, 0), At(inf, 6, 12)}, MeshTileError::kNonFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTile tile;
    EXPECT_EQ(tile.BuildFromVertices(c.vertices.data(), c.vertices.size()), c.expected);
    EXPECT_TRUE(tile.slices.empty());
    EXPECT_TRUE(tile.pointRuns.empty());
    // The target is a valid size here, so the refusal can only come from the tile that the failed
    // build left without slices.
    std::vector<MeshTileInstance> instances;
    EXPECT_FALSE(tile.Instantiate(instances, Point3(36, 6, 12), Point3(), 0));
    EXPECT_TRUE(instances.empty());
  }
}

TEST(MeshTile, EmptyPieceLeavesTheTileAlone) {
  const std::vector<Vertex> box = BoxPiece(36, 6, 12);
  MeshTile tile;
  ASSERT_EQ(tile.BuildFromVertices(box.data(), box.size()), MeshTileError::kNone);
  // Unlike the flat, uneven and non-finite cases, an empty input returns before touching the tile,
  // so the earlier slices and size stay usable. A null pointer is accepted with a count of 0.
  EXPECT_EQ(tile.BuildFromVertices(nullptr, 0), MeshTileError::kEmpty);
  EXPECT_EQ(tile.slices.size(), 2u);
  EXPECT_FLOAT_EQ(tile.size.x, 36.0f);
}

TEST(MeshTile, InstantiateRefusesSizesThatWouldMakeNaN) {
  // A tile filled by hand with a zero extent, and targets that are not
  // finite: nothing is placed rather than NaN vertices.
  MeshTile tile;
  tile.slices = {{At(0, 1, 0), At(0, 1, 1)}, {At(1, 1, 0), At(1, 1, 1)}};
  // With no height there is no finite factor that stretches the tile to a height of 2.
  tile.size = Point3(1, 0, 1);
  std::vector<MeshTileInstance> instances;
  EXPECT_FALSE(tile.Instantiate(instances, Point3(2, 2, 2), Point3(), 0));
  // The size is made valid again so that the next two refusals are due to the target and the
  // offset alone.
  tile.size = Point3(1, 1, 1);
  EXPECT_FALSE(tile.Instantiate(instances, Point3(std::nanf(""), 2, 2), Point3(), 0));
  EXPECT_FALSE(tile.Instantiate(instances, Point3(2, 2, 2),
                                Point3(0, std::numeric_limits<float>::infinity(), 0), 0));
  EXPECT_TRUE(instances.empty());
  // The same tile is placed once the arguments are finite. Its faceRuns and pointRuns were never
  // filled, so Instantiate needs just the slices and the size.
  EXPECT_TRUE(tile.Instantiate(instances, Point3(2, 2, 2), Point3(), 0));
  EXPECT_EQ(instances.size(), 2u);
}

}  // namespace
