// The sidewalk band builder: tiling records cut from pieces, the runs and
// joints laid along a band, and the band bent along straight, turning and
// closed paths with its caps, joint lines, decals, outline and heights.

#include "objects/paving/sidewalkmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A box-section piece `width` wide and 6 high, 120 long: the road-side
// face, the top and the back, each sharp corner written once per face.
std::vector<Vertex> BoxPiece(float width) {
  const Vertex profile[] = {
      {0, 0, 0, 0, 0, -1, 0, 0},     {0, 6, 0, 0, 0, -1, 0, 0},
      {0, 6, 0, 0, 1, 0, 0, 0},      {0, 6, width, 0, 1, 0, 0, 0},
      {0, 6, width, 0, 0, 1, 0, 0},  {0, 0, width, 0, 0, 1, 0, 0},
  };
  std::vector<Vertex> vertices;
  for (float x : {0.0f, 120.0f})
    for (Vertex v : profile) {
      v.x = x;
      vertices.push_back(v);
    }
  return vertices;
}

// A library of box pieces: a 60-wide walk and curbs 6, 24 and 12 wide.
SidewalkPieceLibrary& TestLibrary() {
  static SidewalkPieceLibrary library;
  if (library.IsLoaded()) return library;
  const float curbWidths[] = {0, 6, 24, 12};
  for (int kind = 0; kind < kSidewalkPieceKinds; ++kind) {
    for (int type = 0; type < kSidewalkCurbTypes; ++type) {
      EXPECT_TRUE(MakeSidewalkTiling(BoxPiece(60), library.EditRecord(type, kind, kSidewalkWalkBand)));
      if (type > 0)
        EXPECT_TRUE(MakeSidewalkTiling(BoxPiece(curbWidths[type]),
                                       library.EditRecord(type, kind, kSidewalkCurbBand)));
    }
  }
  library.SetLoaded(true);
  return library;
}

SidewalkBuildInput StraightInput(float length) {
  SidewalkBuildInput input;
  input.path = {{0, 0, 0}, {length, 0, 0}};
  input.corners = {1, 1};
  input.curbType = 1;
  input.curbWidth = 6.0f;
  return input;
}

std::vector<Vertex> TrianglesOf(const MeshBuilder& builder) {
  std::vector<Vertex> out;
  for (uint32_t index : builder.Indices()) out.push_back(builder.Vertices()[index]);
  return out;
}

std::vector<Vertex> BandTriangles(const SidewalkBandMeshes& band, bool caps) {
  std::vector<Vertex> out;
  for (const auto& builder : caps ? band.caps : band.groups) {
    const std::vector<Vertex> triangles = TrianglesOf(*builder);
    out.insert(out.end(), triangles.begin(), triangles.end());
  }
  return out;
}

Point3 FaceNormal(const Vertex* t) {
  const Point3 a(t[0].x, t[0].y, t[0].z), b(t[1].x, t[1].y, t[1].z), c(t[2].x, t[2].y, t[2].z);
  return (b - a).Cross(c - a);
}

std::vector<float> Distances(const std::vector<SidewalkJointPosition>& joints, bool isFalse) {
  std::vector<float> out;
  for (const SidewalkJointPosition& joint : joints)
    if (joint.isFalse == isFalse) out.push_back(joint.distance);
  return out;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 0.01f) << i;
}

TEST(SidewalkTiling, SortsSlicesByLengthAndGroupsTheUpFacingEdges) {
  std::vector<Vertex> piece = BoxPiece(60);
  // The far slice written first: the record still runs from x = 0.
  std::rotate(piece.begin(), piece.begin() + 6, piece.end());
  SidewalkTiling record;
  ASSERT_TRUE(MakeSidewalkTiling(piece, record));
  ASSERT_EQ(record.slices.size(), 2u);
  EXPECT_FLOAT_EQ(record.sliceX[0], 0.0f);
  EXPECT_FLOAT_EQ(record.sliceX[1], 120.0f);
  EXPECT_FLOAT_EQ(record.extent.x, 120.0f);
  EXPECT_FLOAT_EQ(record.extent.y, 6.0f);
  EXPECT_FLOAT_EQ(record.extent.z, 60.0f);
  ASSERT_EQ(record.edgeGroup.size(), 5u);
  // Only the top (edge 2) faces up.
  for (size_t k = 0; k < record.edgeGroup.size(); ++k)
    EXPECT_EQ(record.groupFacesUp[record.edgeGroup[k]] != 0, k == 2) << "edge " << k;

  // Slices of different sizes are no piece.
  piece.pop_back();
  EXPECT_FALSE(MakeSidewalkTiling(piece, record));
  EXPECT_TRUE(record.IsEmpty());
}

TEST(SidewalkLayout, JointsFollowTheSlabsRampsAndClosure) {
  struct Case {
    const char* name;
    float length;
    bool closed;
    std::vector<SidewalkRampSpan> ramps;
    std::vector<float> expansion;
    std::vector<float> falseJoints;
    size_t runs;
  };
  const Case cases[] = {
      // Open: none at 0, false joints in the middle of full slabs only.
      {"open", 400, false, {}, {120, 240, 360}, {60, 180, 300}, 1},
      // Closed: one at 0, none within 42 of the end.
      {"closed", 400, true, {}, {0, 120, 240}, {60, 180, 300}, 1},
      // A ramp of 48 from 100: plain, ramp, plain.
      {"ramp", 400, false, {{100, 48}}, {100, 148, 268, 388}, {114.4f, 133.6f, 208, 328}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SidewalkRun> runs;
    std::vector<SidewalkJointPosition> joints;
    LayoutSidewalkRuns(c.length, c.closed, 120.0f, c.ramps, runs, &joints);
    ASSERT_EQ(runs.size(), c.runs);
    EXPECT_FLOAT_EQ(runs.front().start, 0.0f);
    EXPECT_FLOAT_EQ(runs.back().end, c.length);
    ExpectNear(Distances(joints, false), c.expansion);
    ExpectNear(Distances(joints, true), c.falseJoints);
    EXPECT_TRUE(std::is_sorted(joints.begin(), joints.end(),
                               [](const auto& a, const auto& b) { return a.distance < b.distance; }));
    if (c.runs == 3) {
      EXPECT_EQ(runs[1].kind, kSidewalkWalkRamp);
      EXPECT_FLOAT_EQ(runs[1].start, 100.0f);
      EXPECT_FLOAT_EQ(runs[1].end, 148.0f);
    }
  }
}

TEST(SidewalkLayout, DamagedSlabLengthsAndRampsStillEndTheLayout) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float slab : {0.0f, -120.0f, nan, 0.0001f}) {
    std::vector<SidewalkRun> runs;
    std::vector<SidewalkJointPosition> joints;
    LayoutSidewalkRuns(1.0e7f, false, slab, {{nan, 48}, {100, nan}, {1.0e30f, 48}}, runs,
                       &joints);
    // A ramp far past the end leaves one plain run up to it.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_LE(joints.size(), static_cast<size_t>(2 * kSidewalkMostSlabs + 2));
    EXPECT_GT(joints.size(), 0u);
  }
}

TEST(SidewalkBuild, AStraightPathGivesBothBandsSideBySideWithCaps) {
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(StraightInput(240), TestLibrary(), geometry);
  EXPECT_FLOAT_EQ(geometry.totalWidth, 66.0f);
  EXPECT_NEAR(geometry.centreLength, 240.0f, 0.01f);
  EXPECT_FLOAT_EQ(geometry.topHeight, 6.0f);
  // The outline: the path back to front, then the far side.
  ASSERT_EQ(geometry.outline.size(), 4u);
  EXPECT_NEAR(geometry.outline[0].x, 240, 0.01f);
  EXPECT_NEAR(geometry.outline[1].x, 0, 0.01f);
  EXPECT_NEAR(geometry.outline[2].z, 66, 0.01f);
  EXPECT_NEAR(geometry.outline[3].x, 240, 0.01f);
  const float lanes[2][2] = {{0, 6}, {6, 66}};
  for (int band = 0; band < 2; ++band) {
    SCOPED_TRACE(band);
    const SidewalkBandMeshes& meshes = geometry.bands[band];
    ASSERT_TRUE(meshes.built);
    EXPECT_EQ(meshes.caps.size(), 2u);
    const std::vector<Vertex> triangles = BandTriangles(meshes, false);
    ASSERT_FALSE(triangles.empty());
    for (const Vertex& v : triangles) {
      EXPECT_GE(v.z, lanes[band][0] - 0.01f);
      EXPECT_LE(v.z, lanes[band][1] + 0.01f);
      EXPECT_GE(v.y, -0.01f);
      EXPECT_LE(v.y, 6.01f);
    }
  }
  // Joints across the whole band: expansion at 120, false at 60 and 180.
  ASSERT_EQ(geometry.joints.size(), 3u);
  const SidewalkJoint& middle = geometry.joints[1];
  EXPECT_FALSE(middle.isFalse);
  EXPECT_NEAR(middle.startX, 120, 0.01f);
  EXPECT_NEAR(middle.startZ, 0, 0.01f);
  EXPECT_NEAR(middle.endX, 120, 0.01f);
  EXPECT_NEAR(middle.endZ, 66, 0.01f);
  EXPECT_TRUE(geometry.joints[0].isFalse && geometry.joints[2].isFalse);
}

TEST(SidewalkBuild, SwitchingSidesMirrorsTheBandAndKeepsItsFacesOutward) {
  for (bool switched : {false, true}) {
    SCOPED_TRACE(switched);
    SidewalkBuildInput input = StraightInput(240);
    input.switchSides = switched;
    SidewalkGeometry geometry;
    BuildSidewalkGeometry(input, TestLibrary(), geometry);
    for (const SidewalkBandMeshes& band : geometry.bands) {
      const std::vector<Vertex> triangles = BandTriangles(band, false);
      ASSERT_FALSE(triangles.empty());
      int up = 0;
      for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vertex& v = triangles[t];
        if (switched)
          EXPECT_LE(v.z, 0.01f);
        else
          EXPECT_GE(v.z, -0.01f);
        const Point3 face = FaceNormal(&triangles[t]);
        if (face.Length() < 1e-4f) continue;
        // The winding agrees with the vertex normals: the faces face out.
        EXPECT_GT(face.Dot(Point3(v.nx, v.ny, v.nz)), 0.0f);
        if (face.y > 0.0f) ++up;
      }
      EXPECT_GT(up, 0);
      // The start cap faces back along the path, the end cap forward.
      ASSERT_EQ(band.caps.size(), 2u);
      EXPECT_LT(band.caps[0]->Vertices().front().nx, -0.99f);
      EXPECT_GT(band.caps[1]->Vertices().front().nx, 0.99f);
    }
  }
}

TEST(SidewalkBuild, JointTypesAndTexturesChooseTheDecals) {
  struct Case {
    int jointType;
    bool falseTexture;
    size_t joints;
    bool walkDecals, falseDecals, curbDecals;
  };
  const Case cases[] = {
      {2, true, 3, true, true, true},
      {2, false, 3, true, false, true},
      {1, true, 1, true, false, true},
      {0, true, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.jointType << " " << c.falseTexture);
    SidewalkBuildInput input = StraightInput(240);
    input.jointType = c.jointType;
    input.walkFalseJointTexture = c.falseTexture;
    SidewalkGeometry geometry;
    BuildSidewalkGeometry(input, TestLibrary(), geometry);
    EXPECT_EQ(geometry.joints.size(), c.joints);
    EXPECT_EQ(geometry.walkJointDecals.TriangleCount() > 0, c.walkDecals);
    EXPECT_EQ(geometry.walkFalseJointDecals.TriangleCount() > 0, c.falseDecals);
    EXPECT_EQ(geometry.curbJointDecals.TriangleCount() > 0, c.curbDecals);
  }
}

TEST(SidewalkBuild, ADecalCoversOnlyTheTrianglesAtItsJoint) {
  SidewalkBuildInput input = StraightInput(240);
  input.jointType = 1;
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(input, TestLibrary(), geometry);
  ASSERT_GT(geometry.walkJointDecals.TriangleCount(), 0u);
  const std::vector<Vertex> decals = TrianglesOf(geometry.walkJointDecals);
  for (size_t t = 0; t + 2 < decals.size(); t += 3) {
    const float low = std::min({decals[t].x, decals[t + 1].x, decals[t + 2].x});
    const float high = std::max({decals[t].x, decals[t + 1].x, decals[t + 2].x});
    // Every triangle reaches into the 4.5-wide strip round the joint at 120.
    EXPECT_LE(low, 122.35f);
    EXPECT_GE(high, 117.65f);
  }
  // Across the joint u is 0.5 on the joint and changes by 0.5 over the
  // 4.5-inch decal width.
  for (const Vertex& v : decals)
    EXPECT_NEAR(std::fabs(v.u - 0.5f), std::fabs(v.x - 120.0f) / 9.0f, 0.01f) << v.x;
}

TEST(SidewalkBuild, ACurbBuildsItsBandAloneWithExpansionDecalsOnly) {
  SidewalkBuildInput input = StraightInput(240);
  input.isCurb = true;
  input.jointType = 2;
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(input, TestLibrary(), geometry);
  EXPECT_FLOAT_EQ(geometry.totalWidth, 6.0f);
  EXPECT_TRUE(geometry.bands[kSidewalkCurbBand].built);
  EXPECT_FALSE(geometry.bands[kSidewalkWalkBand].built);
  EXPECT_EQ(geometry.walkJointDecals.TriangleCount(), 0u);
  EXPECT_EQ(geometry.walkFalseJointDecals.TriangleCount(), 0u);
  EXPECT_GT(geometry.curbJointDecals.TriangleCount(), 0u);
  // The false joints at 60 and 180 add nothing: the same decals as with
  // expansion joints alone.
  input.jointType = 1;
  SidewalkGeometry expansionOnly;
  BuildSidewalkGeometry(input, TestLibrary(), expansionOnly);
  EXPECT_EQ(geometry.curbJointDecals.TriangleCount(), expansionOnly.curbJointDecals.TriangleCount());
}

TEST(SidewalkBuild, CurbTypesSetTheCurbBandAndUnknownTypesBuildNone) {
  struct Case {
    int curbType;
    float total;
    bool curb;
  };
  const Case cases[] = {{0, 60, false}, {1, 66, true}, {3, 66, true}, {7, 60, false}, {-1, 60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curbType);
    SidewalkBuildInput input = StraightInput(240);
    input.curbType = c.curbType;
    SidewalkGeometry geometry;
    BuildSidewalkGeometry(input, TestLibrary(), geometry);
    EXPECT_FLOAT_EQ(geometry.totalWidth, c.total);
    EXPECT_EQ(geometry.bands[kSidewalkCurbBand].built, c.curb);
    EXPECT_TRUE(geometry.bands[kSidewalkWalkBand].built);
  }
  EXPECT_FLOAT_EQ(TestLibrary().CurbWidthOf(2), 24.0f);
  EXPECT_FLOAT_EQ(TestLibrary().CurbWidthOf(0), 0.0f);
  EXPECT_FLOAT_EQ(TestLibrary().CurbWidthOf(9), 0.0f);
}

TEST(SidewalkBuild, ATurningPathJoinsItsLegsAtTheMitre) {
  SidewalkBuildInput input = StraightInput(240);
  input.path = {{0, 0, 0}, {240, 0, 0}, {240, 0, 240}};
  input.corners = {1, 1, 1};
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(input, TestLibrary(), geometry);
  // The band lies on the inside of the turn; its far side meets at the
  // mitre point.
  ASSERT_EQ(geometry.outer.size(), 3u);
  EXPECT_NEAR(geometry.outer[1].x, 174.0f, 0.05f);
  EXPECT_NEAR(geometry.outer[1].z, 66.0f, 0.05f);
  for (int band = 0; band < 2; ++band)
    for (const Vertex& v : BandTriangles(geometry.bands[band], false)) {
      const bool firstLeg = v.z >= -0.05f && v.z <= 66.05f && v.x >= -0.05f && v.x <= 240.05f;
      const bool secondLeg = v.x >= 173.95f && v.x <= 240.05f && v.z >= -0.05f && v.z <= 240.05f;
      EXPECT_TRUE(firstLeg || secondLeg) << v.x << ", " << v.z;
    }
  // Every joint line crosses the band from the path to its far side.
  ASSERT_FALSE(geometry.joints.empty());
  for (const SidewalkJoint& joint : geometry.joints) {
    const float length = std::hypot(joint.endX - joint.startX, joint.endZ - joint.startZ);
    EXPECT_NEAR(length, 66.0f, 0.5f);
  }
}

TEST(SidewalkBuild, AClosedPathHasNoCapsAndAJointAtItsStart) {
  SidewalkBuildInput input = StraightInput(240);
  input.path = {{0, 0, 0}, {480, 0, 0}, {480, 0, 480}, {0, 0, 480}};
  // Counter-clockwise seen from above puts the band inside the loop.
  std::reverse(input.path.begin(), input.path.end());
  input.corners = {1, 1, 1, 1};
  input.closed = true;
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(input, TestLibrary(), geometry);
  for (const SidewalkBandMeshes& band : geometry.bands) {
    EXPECT_TRUE(band.built);
    EXPECT_TRUE(band.caps.empty());
  }
  ASSERT_FALSE(geometry.jointPositions.empty());
  EXPECT_FLOAT_EQ(geometry.jointPositions.front().distance, 0.0f);
  EXPECT_FALSE(geometry.jointPositions.front().isFalse);
  for (const SidewalkJointPosition& joint : geometry.jointPositions)
    if (!joint.isFalse) EXPECT_LT(joint.distance, geometry.centreLength - 0.35f * 120.0f);
  // The outline is the far side alone.
  EXPECT_EQ(geometry.outline.size(), geometry.outer.size());
}

TEST(SidewalkBuild, VerticesFollowTheGroundAndRiseClearOfIt) {
  struct Case {
    float ground;
    float top;
  };
  // Off the base by a tenth of an inch or more, half an inch is added.
  const Case cases[] = {{0.05f, 6.05f}, {2.0f, 8.5f}, {-2.0f, 4.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    SidewalkBuildInput input = StraightInput(240);
    const float ground = c.ground;
    input.ground = [ground](float, float) { return ground; };
    SidewalkGeometry geometry;
    BuildSidewalkGeometry(input, TestLibrary(), geometry);
    EXPECT_NEAR(geometry.topHeight, c.top, 0.001f);
  }
}

TEST(SidewalkBuild, ADegeneratePathBuildsNoBand) {
  for (const std::vector<Point3>& path :
       {std::vector<Point3>{{5, 0, 5}, {5, 0, 5}}, std::vector<Point3>{{5, 0, 5}},
        std::vector<Point3>{}}) {
    SidewalkBuildInput input = StraightInput(240);
    input.path = path;
    input.corners.assign(path.size(), 1);
    SidewalkGeometry geometry;
    BuildSidewalkGeometry(input, TestLibrary(), geometry);
    EXPECT_FALSE(geometry.bands[0].built);
    EXPECT_FALSE(geometry.bands[1].built);
    EXPECT_FLOAT_EQ(geometry.topHeight, 0.0f);
    EXPECT_TRUE(geometry.joints.empty());
  }
}

TEST(SidewalkBuild, ABandOfNoWidthBuildsNothing) {
  for (float width : {0.0f, -60.0f}) {
    SidewalkBuildInput input = StraightInput(240);
    input.curbType = 0;
    input.width = width;
    SidewalkGeometry geometry;
    BuildSidewalkGeometry(input, TestLibrary(), geometry);
    EXPECT_FALSE(geometry.bands[kSidewalkWalkBand].built) << width;
    EXPECT_TRUE(geometry.joints.empty()) << width;
  }
}

TEST(SidewalkBuild, SlabsAreTexturedAlongTheBand) {
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(StraightInput(240), TestLibrary(), geometry);
  // u is the distance along the band in 36-inch tiles.
  for (const Vertex& v : BandTriangles(geometry.bands[kSidewalkWalkBand], false))
    EXPECT_NEAR(v.u, v.x / 36.0f, 0.001f);
}

}  // namespace
