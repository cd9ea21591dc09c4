// Accents draped on the terrain in the 3-D views: a small terrain with
// accents in its scene, drawn through the headless device from above. An
// accent's material shows inside its outline only (not in its holes), a
// newer accent draws over an older one, a hidden one leaves the ground, and
// its border band shows in the border colour along its edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/curve.h"
#include "objects/paving/accent.h"
#include "render/accentdraw.h"
#include "render/terrainpicture.h"

namespace {

constexpr uint32_t kGroundColour = 0x40C040u;  // green
constexpr uint32_t kRedColour = 0xD03030u;
constexpr uint32_t kBlueColour = 0x3030D0u;

constexpr const char* kGroundTexture = "data\\test\\accentdraw_ground.png";
constexpr const char* kRedTexture = "data\\test\\accentdraw_red.png";
constexpr const char* kBlueTexture = "data\\test\\accentdraw_blue.png";

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_ground.png"),
                                    PlainPng(kGroundColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_red.png"),
                                    PlainPng(kRedColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_blue.png"),
                                    PlainPng(kBlueColour));
}

std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(high, 0, low), Point3(high, 0, high), Point3(low, 0, high)};
}

class AccentDrawTest : public terrainpicture::TerrainPictureTest {
 protected:
  static constexpr int kSide = 96;
  static constexpr float kLot = 192.0f;

  AccentDrawTest() : TerrainPictureTest(kLot, kSide, {GetCreatorAccentShape()}) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kSide, kSide); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    TerrainPictureTest::SetUp();
    if (IsSkipped()) return;
    RegisterAccentDraw();
    scene_.terrain.RegisterDrapeGrid();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    scene_.terrain.UnregisterDrapeGrid();
    TerrainPictureTest::TearDown();
    UnregisterAccentDraw();
  }

  // A new accent shape over the outline with the texture, draped as the
  // late step of a frame drapes an accent no support took.
  AccentShape& AddAccent(const std::vector<Point3>& outline, const char* texture) {
    auto* accent = static_cast<AccentShape*>(AddToScene(kClassAccentShape));
    accent->InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    accent->SetProp(AccentObject::kPropMaterial, QString::fromLatin1(texture));
    EXPECT_TRUE(accent->DrapeOnTerrain());
    return *accent;
  }

  std::string Hues(const std::vector<Point3>& points) { return HuesAt(points); }
};

// Points in and around the square 48..144: its middle, near its corners
// inside, and the ground outside it.
const std::vector<Point3> kInsideAndOut = {Point3(96, 0, 96),   Point3(56, 0, 56),
                                           Point3(136, 0, 136), Point3(20, 0, 96),
                                           Point3(170, 0, 170)};

}  // namespace

TEST_F(AccentDrawTest, TheMaterialShowsOnTheGroundInsideTheOutlineOnly) {
  AddAccent(Square(48, 144), kRedTexture);
  EXPECT_EQ(Hues(kInsideAndOut), "rrrgg");
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(AccentDrawTest, AHoleShowsTheGround) {
  AccentShape& accent = AddAccent(Square(48, 144), kRedTexture);
  Shape hole;
  const std::vector<Point3> inner = Square(80, 112);
  hole.SetFromPoints(Matrix4(), inner, std::vector<int32_t>(inner.size(), kPointLine), true);
  CurveList curves;
  curves.push_back(std::make_unique<Curve>(*accent.GetShape()->curves[0]));
  curves.push_back(std::make_unique<Curve>(*hole.curves[0]));
  accent.GetShape()->SetCurves(curves);
  accent.BuildMesh();
  ASSERT_TRUE(accent.DrapeOnTerrain());
  EXPECT_EQ(Hues({Point3(96, 0, 96), Point3(60, 0, 96), Point3(20, 0, 96)}), "grg");
}

TEST_F(AccentDrawTest, ANewerAccentDrawsOverAnOlderOneAndAHiddenOneNotAtAll) {
  AddAccent(Square(48, 144), kRedTexture);
  AccentShape& blue = AddAccent(Square(90, 170), kBlueTexture);
  EXPECT_EQ(Hues({Point3(56, 0, 56), Point3(120, 0, 120), Point3(160, 0, 160), Point3(20, 0, 20)}),
            "rbbg");
  blue.SetFlags(kObjectHidden, true);
  EXPECT_EQ(Hues({Point3(120, 0, 120), Point3(160, 0, 160)}), "rg");
}

TEST_F(AccentDrawTest, TheBorderBandShowsInItsColourAlongTheEdge) {
  AccentShape& accent = AddAccent(Square(48, 144), kRedTexture);
  accent.SetProp(AccentObject::kPropBorderColor, QString::number(0xFF000000u));
  accent.SetProp(AccentObject::kPropBorderWidth, QStringLiteral("4"));
  accent.SetProp(AccentObject::kPropAddBorder, QStringLiteral("1"));
  ASSERT_TRUE(accent.DrapeOnTerrain());
  // A 4-inch band is about two pixels wide here: probe its middle.
  EXPECT_EQ(Hues({Point3(50, 0, 96), Point3(96, 0, 96), Point3(20, 0, 96)}), "krg");
}
