// The garden path's paving laid along its direction, drawn by the terrain
// through the headless device from above. The path's texture is striped
// across u: the band's lofted coordinates start its 36-inch tiles at the
// path's start, the plan grid's at x = 0, so each stripe shows which
// mapping lies where: the band's down the middle of the path, the plan's
// beside it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>
#include <vector>

#include "objects/paving/gardenpath.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pathband_maker.h"
#include "render/bodies/regionborder_maker.h"
#include "terrainpicture.h"

namespace {

constexpr const char* kStripes = "data\\test\\pathband_stripes.png";
constexpr const char* kGround = "data\\test\\pathband_ground.png";

void WriteSuiteFiles() {
  // Red on the left half of the picture, blue on the right.
  QImage stripes(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) stripes.setPixel(x, y, x < 8 ? 0xFFD03030u : 0xFF3030D0u);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  stripes.save(&buffer, "PNG");
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/pathband_stripes.png"), png);
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/pathband_ground.png"),
                                    PlainPng(0x40C040u));
}

class PathBandTest : public terrainpicture::TerrainPictureTest {
 protected:
  static constexpr int kSide = 192;

  PathBandTest() : TerrainPictureTest(192.0f, kSide, {GetCreatorPath()}) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    TerrainPictureTest::SetUp();
    if (IsSkipped()) return;
    RegisterBodyMaker<RegionBorderMaker>();
    RegisterBodyMaker<PathBandMaker>();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGround));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    TerrainPictureTest::TearDown();
    UnregisterBodyMaker<PathBandMaker>();
    UnregisterBodyMaker<RegionBorderMaker>();
  }

  // A straight path 48 wide along x at z = 96, from x = 24 to x = 168.
  Path& AddPath() {
    auto* path = static_cast<Path*>(AddToScene(kClassPath));
    const std::vector<Point3> centre{Point3(24, 0, 96), Point3(168, 0, 96)};
    const std::vector<Point3> band{Point3(24, 0, 120), Point3(168, 0, 120), Point3(168, 0, 72),
                                   Point3(24, 0, 72)};
    path->InitFromPoints(band, std::vector<int32_t>(4, kPointLine), centre,
                         std::vector<int32_t>(2, kPointLine), &Path::ClassPropList());
    path->SetProp(Path::kPropMaterial, QString::fromLatin1(kStripes));
    path->AddToIndex();
    path->ClearTransientFlags();
    return *path;
  }

  // The hues along the line z in the middle of each stripe the band lays.
  std::string HuesAlong(float z) {
    std::vector<Point3> points;
    for (float x = 51; x <= 141; x += 18) points.push_back(Point3(x, 0, z));
    return HuesAt(points);
  }
};

}  // namespace

TEST_F(PathBandTest, TheBandLaysThePavingAlongTheLineOnlyWhereItLies) {
  Path& path = AddPath();
  // Plan-mapped everywhere.
  EXPECT_EQ(HuesAlong(96), "rbrbrb");
  EXPECT_EQ(HuesAlong(78), "rbrbrb");
  EXPECT_EQ(path.GetDirectionPieces().PieceCount(), 0u);

  // A band 12 wide down the middle of the 48-inch path: its paving runs
  // from the path's start; beside it the plan mapping stays.
  path.SetProp(Path::kPropUseDirection, QStringLiteral("1"));
  path.SetProp(Path::kPropDirectionWidth, QStringLiteral("12"));
  path.ClearTransientFlags();
  EXPECT_GT(path.GetDirectionPieces().PieceCount(), 0u);
  EXPECT_EQ(HuesAlong(96), "brbrbr");
  EXPECT_EQ(HuesAlong(78), "rbrbrb");

  // Off again: the band goes.
  path.SetProp(Path::kPropUseDirection, QStringLiteral("0"));
  path.ClearTransientFlags();
  EXPECT_EQ(path.GetDirectionPieces().PieceCount(), 0u);
  EXPECT_EQ(HuesAlong(96), "rbrbrb");
  EXPECT_EQ(NewGlErrors(), 0u);
}

// A ring of paving 12 wide around a rectangle inside the path: on both
// long sides of the ring the band's mapping shows, in the ring's hole the
// plan's.
TEST_F(PathBandTest, AClosedDirectionLaysARing) {
  Path& path = AddPath();
  path.SetProp(Path::kPropUseDirection, QStringLiteral("1"));
  path.SetProp(Path::kPropDirectionWidth, QStringLiteral("12"));
  path.GetDirection().SetFromPoints(
      kIdentityMatrix,
      {Point3(60, 0, 84), Point3(132, 0, 84), Point3(132, 0, 108), Point3(60, 0, 108)},
      std::vector<int32_t>(4, kPointLine), true);
  path.Rebuild(Region::kRebuildEdit);
  path.ClearTransientFlags();
  ASSERT_EQ(path.GetBandOutlines().size(), 2u);
  const auto huesAcross = [this](float z) {
    std::vector<Point3> points;
    for (float x = 69; x <= 123; x += 18) points.push_back(Point3(x, 0, z));
    return HuesAt(points);
  };
  const std::string plan = "brbr";
  EXPECT_EQ(huesAcross(96), plan);
  EXPECT_NE(huesAcross(84), plan);
  EXPECT_NE(huesAcross(108), plan);
  EXPECT_EQ(NewGlErrors(), 0u);
}
