// Photo regions: the tiled texture laid on a tilted ground plane (tile size
// by the size value, foreshortening by the perspective), the screen drawing
// clipped to the view, the design-file keys with the old size scale, and
// damaged values from files.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "objects/photo/photoregion.h"
#include "photo/photofakes.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

using Kind = RecordingPhotoRenderer::Draw::Kind;

// A rectangle from (x0, z0) to (x1, z1) with extra points up its left side
// every quarter of its height: left side upwards, then across the top and
// down the right side.
std::vector<Point3> Ladder(float x0, float z0, float x1, float z1) {
  // For the default square this gives (0, 0), (0, 25), (0, 50), (0, 75), (0, 100), (100, 100),
  // (100, 0) in x and z. Points 0 to 4 are the left side from the bottom up, an order that
  // QuarterSteps depends on.
  std::vector<Point3> points;
  for (int i = 0; i <= 4; ++i) points.emplace_back(x0, 0.0f, z0 + (z1 - z0) * i / 4.0f);
  points.emplace_back(x1, 0.0f, z1);
  points.emplace_back(x1, 0.0f, z0);
  return points;
}

// Regions here are made from a ladder-shaped outline, because its evenly spaced points on the left
// side let a test measure how dense the pattern is at different heights. Make lays the texture
// with a given perspective and size, QuarterSteps reads the density back from the vertices, and
// the recording renderer keeps what Draw sends.
class PhotoRegionTest : public ::testing::Test {
 protected:
  PhotoRegionTest() {
    // A square image that fills its texture, so neither padding nor proportions enter into the
    // expected tile counts.
    renderer.textures.insert(QStringLiteral("grass.jpg"), TextureOf(256, 256, 256, 256));
  }

  void Make(PhotoRegion& region, float perspective, float size,
            const std::vector<Point3>& points = Ladder(0, 0, 100, 100)) {
    // The point types must match the outline one for one, so their count is taken from the points.
    region.InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine),
                          QStringLiteral("grass.jpg"), false, false, perspective, size, 0.0f);
  }

  // The change of v along each quarter of the left side, bottom first.
  std::vector<float> QuarterSteps(const PhotoRegion& region) {
    // Vertices 0 to 4 must be the left side of a Ladder outline. The sign is dropped because only
    // the density matters, not the direction in which v runs; a larger step means smaller tiles.
    std::vector<float> steps;
    const std::vector<PhotoVertex>& v = region.GetVertices();
    for (int i = 0; i < 4; ++i) steps.push_back(std::fabs(v[i + 1].v - v[i].v));
    return steps;
  }

  FakeApp app;
  StubObjectScene scene;
  RecordingPhotoRenderer renderer;
  FakePhotoEnvironment environment;
};

TEST_F(PhotoRegionTest, WithoutPerspectiveThePatternIsUniform) {
  PhotoRegion region(1, 1);
  Make(region, 0.0f, 50.0f);
  // One vertex for each outline point, 5 on the left and 2 on the right. The test stops here on
  // failure because QuarterSteps indexes the vertices without a check.
  ASSERT_EQ(region.GetVertices().size(), 7u);
  // With no perspective the ground is not tilted, so the vertices stay in the plane y = 0.
  for (const PhotoVertex& vertex : region.GetVertices()) EXPECT_NEAR(vertex.position.y, 0.0f, 1e-4f);
  // One tile every 5 / 0.51 units of height.
  for (float step : QuarterSteps(region)) EXPECT_NEAR(step, 25.0f * 0.51f / 5.0f, 1e-4f);
  // The centre of the region maps to the middle of a tile.
  const Point3 centre =
      TransformCoord(Point3(50, 0, 25), region.PatternMatrix(Point3(50, 0, 25), 0.5f));
  // The point handed to PatternMatrix is also the one transformed, and it lands on 0.5, 0.5. The
  // texture coordinates come back in x and y.
  EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
}

TEST_F(PhotoRegionTest, PerspectiveShrinksTilesTowardsTheTop) {
  PhotoRegion region(1, 1);
  // 100 is the strongest perspective a region keeps, which makes the difference between the
  // quarters easy to measure.
  Make(region, 100.0f, 50.0f);
  const std::vector<float> steps = QuarterSteps(region);
  // Four steps give three comparisons. Each quarter must hold at least 5 percent more of the
  // pattern than the one below it, so a merely rounded difference does not pass.
  for (int i = 0; i + 1 < 4; ++i) EXPECT_GT(steps[i + 1], steps[i] * 1.05f) << i;
  // Points higher in the picture lie deeper on the tilted ground.
  const std::vector<PhotoVertex>& v = region.GetVertices();
  // The bottom edge acts as the hinge of the tilt and stays at y = 0, while the middle and top of
  // the left side sink to ever lower y.
  EXPECT_NEAR(v[0].position.y, 0.0f, 1e-3f);
  EXPECT_LT(v[4].position.y, v[2].position.y);
  EXPECT_LT(v[2].position.y, 0.0f);
}

TEST_F(PhotoRegionTest, ASmallerSizeGivesSmallerTiles) {
  struct Case {
    float size;
    float step;  // v per quarter of the 100-unit height
  };
  // The density follows (101 - size) / 100 tiles per 5 units: size 1 gives 1.0, size 50 gives 0.51
  // and size 100 gives 0.01. A quarter of 25 units thus holds 5, 2.55 or 0.05 tiles. Starting from
  // 101 keeps the factor above zero at the largest size.
  const std::vector<Case> cases = {{1.0f, 25.0f * 1.0f / 5.0f},
                                   {50.0f, 25.0f * 0.51f / 5.0f},
                                   {100.0f, 25.0f * 0.01f / 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PhotoRegion region(1, 1);
    Make(region, 0.0f, c.size);
    // One quarter is enough, since without perspective all four are alike.
    EXPECT_NEAR(QuarterSteps(region)[0], c.step, 1e-4f);
  }
}

TEST_F(PhotoRegionTest, ItIsDrawnInPerspectiveAndClippedToTheView) {
  PhotoRegion region(1, 1);
  // Reaches past the right edge of the 400-pixel view.
  Make(region, 50.0f, 50.0f, Ladder(300, 20, 500, 120));
  renderer.draws.clear();
  region.Draw(&AnyRenderContext());
  // A region makes a single draw here, with no separate one for a shadow.
  ASSERT_EQ(renderer.draws.size(), 1u);
  const auto& draw = renderer.draws[0];
  EXPECT_EQ(draw.kind, Kind::kScreen);
  EXPECT_EQ(draw.material.shaderKind, kPhotoRegionShader);
  EXPECT_EQ(draw.material.texture, QStringLiteral("grass.jpg"));
  // Clipping can change the number of vertices, so only the least that still makes a polygon is
  // required.
  ASSERT_GE(draw.screen.size(), 3u);
  for (const PhotoScreenVertex& vertex : draw.screen) {
    // The outline reaches x = 500, so an unclipped vertex would fail here. The limit allows one
    // pixel beyond the 400 of the view.
    EXPECT_LE(vertex.x, 401.0f + 1e-3f);
    // rhw is the reciprocal of the homogeneous w. It must be positive for a point in front of the
    // viewer, and it shrinks with distance.
    EXPECT_GT(vertex.rhw, 0.0f);
    EXPECT_LE(vertex.rhw, 1.0f);
    // Ambient 0.25 plus sun 0.5, opaque.
    EXPECT_EQ(vertex.colour, 0xFFBFBFBFu);
  }
  // Unclipped vertices keep their texture coordinates.
  EXPECT_NEAR(draw.screen[0].u, region.GetVertices()[0].u, 1e-4f);
  // This vertex comes from the outline's first point, (300, 20), which lies inside the view.
  EXPECT_NEAR(draw.screen[0].v, region.GetVertices()[0].v, 1e-4f);

  // Wholly outside the view: nothing.
  PhotoRegion outside(2, 1);
  Make(outside, 50.0f, 50.0f, Ladder(600, 20, 700, 120));
  // The first region's draw is still recorded and would otherwise make the check below fail.
  renderer.draws.clear();
  outside.Draw(&AnyRenderContext());
  // A region with nothing left after clipping makes no draw call at all, not one with an empty
  // vertex list.
  EXPECT_TRUE(renderer.draws.empty());
}

TEST_F(PhotoRegionTest, ItsKeysComeFirstAndRoundTrip) {
  PhotoRegion region(1, 1);
  Make(region, 30.0f, 40.0f);
  // The six values differ from one another, so two properties stored under each other's keys would
  // be noticed.
  const QString values[] = {QStringLiteral("12.5"), QStringLiteral("20"), QStringLiteral("30"),
                            QStringLiteral("40"),   QStringLiteral("-50"), QStringLiteral("45")};
  // Paired with the values by position; the two arrays must be kept in the same order.
  const int ids[] = {PhotoRegion::kPropOffsetX,  PhotoRegion::kPropOffsetY,
                     PhotoRegion::kPropStretchX, PhotoRegion::kPropStretchY,
                     PhotoRegion::kPropSkew,     PhotoRegion::kPropAngle};
  for (int i = 0; i < 6; ++i) region.SetProp(ids[i], values[i]);
  const QStringList lines = SaveLines(region);
  EXPECT_EQ(KeysOfLines(lines).mid(0, 9),
            (QStringList{QStringLiteral("Persp"), QStringLiteral("PicSize"),
                         QStringLiteral("PicAngle"), QStringLiteral("Version"),
                         QStringLiteral("Skew"), QStringLiteral("OffsetX"),
                         QStringLiteral("OffsetY"), QStringLiteral("StretchX"),
                         QStringLiteral("StretchY")}));
  // KeysOfLines returns the bare name, so the prefix can only be checked on the raw line. Skew is
  // the fifth key, hence index 4.
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("#302#Skew=")));

  PhotoRegion loaded(2, 1);
  LoadLines(loaded, lines);
  EXPECT_FLOAT_EQ(loaded.GetPerspective(), 30.0f);
  EXPECT_FLOAT_EQ(loaded.GetSize(), 40.0f);
  EXPECT_FLOAT_EQ(loaded.GetAngleDegrees(), 45.0f);
  EXPECT_FLOAT_EQ(loaded.GetOffsetX(), 12.5f);
  EXPECT_FLOAT_EQ(loaded.GetOffsetY(), 20.0f);
  EXPECT_FLOAT_EQ(loaded.GetStretchX(), 30.0f);
  EXPECT_FLOAT_EQ(loaded.GetStretchY(), 40.0f);
  EXPECT_FLOAT_EQ(loaded.GetSkew(), -50.0f);
  EXPECT_EQ(loaded.GetTexture(), QStringLiteral("grass.jpg"));
  EXPECT_FALSE(loaded.CastsShadow());
  // Equal counts are required first, because the loop below uses one index for both regions.
  ASSERT_EQ(loaded.GetVertices().size(), region.GetVertices().size());
  for (size_t i = 0; i < region.GetVertices().size(); ++i) {
    // The texture coordinates depend on the pattern values together, so this also shows that the
    // loaded region has rebuilt its vertices from them.
    EXPECT_NEAR(loaded.GetVertices()[i].u, region.GetVertices()[i].u, 1e-4f);
    EXPECT_NEAR(loaded.GetVertices()[i].v, region.GetVertices()[i].v, 1e-4f);
  }
}

TEST_F(PhotoRegionTest, OldAndDamagedValuesAreConvertedOrKeptInRange) {
  struct Case {
    const char* name;
    QStringList lines;
    float size, perspective, skew;
  };
  // A size counts as old unless a Version line says otherwise: 40 alone becomes 90.8333, while 40
  // with Version=302 stays 40. Version comes after PicSize, in these lines as in saved ones, so
  // the size cannot be settled until Version has been read. A missing or non-numeric perspective
  // gives 50, and a non-numeric size in a current file gives 50 as well.
  const std::vector<Case> cases = {
      {"older file, size 40", {QStringLiteral("Persp=20"), QStringLiteral("PicSize=40")},
       90.8333f, 20.0f, 0.0f},
      {"older file, size 200", {QStringLiteral("PicSize=200")}, 100.0f, 50.0f, 0.0f},
      // The old scale's value is converted before it is held in range.
      {"older file, size far below", {QStringLiteral("PicSize=-1000")}, 1.0f, 50.0f, 0.0f},
      {"current file", {QStringLiteral("PicSize=40"), QStringLiteral("Version=302")}, 40.0f,
       50.0f, 0.0f},
      {"not numbers",
       {QStringLiteral("Persp=nan"), QStringLiteral("PicSize=inf"), QStringLiteral("Version=302"),
        QStringLiteral("#302#Skew=nan")},
       50.0f, 50.0f, 0.0f},
      {"out of range",
       {QStringLiteral("Persp=500"), QStringLiteral("PicSize=-3"), QStringLiteral("Version=302"),
        QStringLiteral("#302#Skew=-900")},
       1.0f, 100.0f, -100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhotoRegion region(1, 1);
    LoadLines(region, c.lines);
    // Sizes end up between 1 and 100, so -3 is raised to 1 and a converted 200 is cut to 100.
    EXPECT_NEAR(region.GetSize(), c.size, 1e-3f);
    EXPECT_FLOAT_EQ(region.GetPerspective(), c.perspective);
    // Skew is held at -100 from below, the same minimum that the property list gives for it.
    EXPECT_FLOAT_EQ(region.GetSkew(), c.skew);
    for (const PhotoVertex& vertex : region.GetVertices()) {
      EXPECT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
    }
  }
}

TEST_F(PhotoRegionTest, ItsPropertiesFollowTheVerticalFlip) {
  PhotoRegion region(1, 1);
  PropRecordList list;
  region.GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The object's list holds every id of the class list further down and adds 9 and 15 to 20, so
  // the two lists have to be kept in step.
  EXPECT_EQ(ids, (std::vector<int>{11, 3, 4, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 8, 9, 10}));
  EXPECT_EQ(list.Get(PhotoRegion::kPropSkew)->ParseFloatOptions().minimum, -100.0f);
  ids.clear();
  for (const PropRecord& record : PhotoRegion::ClassPropList().Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{11, 3, 4, 6, 7, 12, 13, 14, 8, 10}));
  EXPECT_EQ(PhotoRegion::ClassPropList().GetString(PhotoShape::kPropTexture, QString()),
            QStringLiteral("data\\region\\grass13.jpg"));
  // The fallback of 0 differs from the expected 50, so a missing entry cannot pass. The value is
  // also what a file without a Persp line loads as.
  EXPECT_EQ(PhotoRegion::ClassPropList().GetFloat(PhotoRegion::kPropPerspective, 0.0f), 50.0f);
}

}  // namespace
