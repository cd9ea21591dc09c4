// Accents draped on the terrain in the 3-D views: a small terrain with
// accents in its scene, drawn through the headless device from above. An
// accent's material shows inside its outline only (not in its holes), a
// newer accent draws over an older one, a hidden one leaves the ground, and
// its border band shows in the border colour along its edge, and its
// material's normal map shows as relief with "BumpMapping". Also the
// render kind each piece is bound with: in the plan, on the terrain with
// and without its light map and shininess, and for the border.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "geometry/curve.h"
#include "objects/paving/accent.h"
#include "objects/paving/accentbody.h"
#include "render/bodies/accent_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/terrainpicture.h"

namespace {

constexpr uint32_t kGroundColour = 0x40C040u;  // green
constexpr uint32_t kRedColour = 0xD03030u;
constexpr uint32_t kBlueColour = 0x3030D0u;

constexpr const char* kGroundTexture = "data\\test\\accentdraw_ground.png";
constexpr const char* kRedTexture = "data\\test\\accentdraw_red.png";
constexpr const char* kBlueTexture = "data\\test\\accentdraw_blue.png";
constexpr const char* kDarkTexture = "data\\test\\accentdraw_dark.png";
// A light grey with a normal map beside it (detail\<name>~b.jpg).
constexpr const char* kBumpyTexture = "data\\test\\accentdraw_bumpy.png";

void WriteSuiteFiles() {
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_ground.png"),
                                    PlainPng(kGroundColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_red.png"),
                                    PlainPng(kRedColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_blue.png"),
                                    PlainPng(kBlueColour));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_dark.png"),
                                    PlainPng(0x000000u, 0));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/accentdraw_bumpy.png"),
                                    PlainPng(0xB0B0B0u));
  GlDeviceFixture::WriteProgramFile(QStringLiteral("data/test/detail/accentdraw_bumpy~b.jpg"),
                                    JpegBytes(RidgeBumps()));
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
    RegisterBodyMaker<AccentBodyMaker>();
    scene_.terrain.RegisterDrapeGrid();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    scene_.terrain.UnregisterDrapeGrid();
    TerrainPictureTest::TearDown();
    UnregisterBodyMaker<AccentBodyMaker>();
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

TEST(AccentRenderKind, IsChosenByViewLightMapAndShininess) {
  struct Case {
    AccentKindInputs in;
    int kind;
  };
  auto make = [](int kind, bool border, bool draped, bool plan, bool lightmap, float shine) {
    AccentKindInputs in;
    in.kind = kind;
    in.border = border;
    in.draped = draped;
    in.planView = plan;
    in.lightmap = lightmap;
    in.shininess = shine;
    return in;
  };
  const Case cases[] = {
      // Not draped: the material's own kind, in any view.
      {make(0, false, false, false, true, 1.0f), 0},
      {make(27, false, false, true, false, 0.0f), 27},
      // The plan: the shape kind, its gradient form for a gradient.
      {make(27, false, true, true, true, 1.0f), 26},
      {make(81, false, true, true, false, 0.0f), 35},
      {make(27, true, true, true, false, 0.0f), 26},
      // The 3-D views: light map and shininess each pick their kind.
      {make(0, false, true, false, false, 0.0f), 27},
      {make(0, false, true, false, false, 0.00001f), 27},
      {make(0, false, true, false, false, 0.5f), 29},
      {make(0, false, true, false, true, 0.0f), 31},
      {make(0, false, true, false, true, 0.5f), 33},
      // The border keeps its own kind there.
      {make(31, true, true, false, true, 0.5f), 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseAccentRenderKind(c.in), c.kind)
        << "kind " << c.in.kind << " border " << c.in.border << " draped " << c.in.draped
        << " plan " << c.in.planView << " lightmap " << c.in.lightmap << " shine "
        << c.in.shininess;
  }
}

namespace {

class NoLights : public LMapMgr {
 public:
  int Phase() const override { return 1; }
  bool StopRequested() const override { return false; }
  int CurrentMode() const override { return 0; }
  void AddExpectedCounts(int, int) override {}
  void AddBounds(const BoundingBox&) override {}
  Point3 LightAt(const Point3&, const Point3&) override { return Point3(1, 1, 1); }
};

// Binds the accent's piece of the part as a draw of it would.
ShaderState Bind(AccentObject& accent, int part, uint32_t colour = 0xFFFFFFFFu) {
  AccentSurface surface;
  surface.part = part;
  surface.colour = colour;
  const std::shared_ptr<const RenderMaterial> material =
      GetMaker<AccentBodyMaker>()->MakeMaterial(accent, surface);
  ShaderState state(true);
  material->ResolveState(state);
  return state;
}

}  // namespace

TEST_F(AccentDrawTest, DrapedPiecesBindWithTheTerrainLightMapWhileLitByIt) {
  AccentShape& accent = AddAccent(Square(48, 144), kRedTexture);
  Texture* plain = GetRenderServices()->GetDefaultTexture();
  ShaderState fill = Bind(accent, AccentSurface::kFillPart);
  EXPECT_EQ(fill.RenderKind(), kAccentDrapedKind);
  EXPECT_EQ(fill.Texture(1), plain);

  // Lit: the terrain's light map comes in as the second texture.
  Texture* lightmap = GetRenderServices()->GetTexture(QString::fromLatin1(kBlueTexture));
  scene_.terrain.SetLightmap(lightmap);
  NoLights lights;
  accent.AddToLightmap(lights);
  fill = Bind(accent, AccentSurface::kFillPart);
  EXPECT_EQ(fill.RenderKind(), kAccentDrapedLitKind);
  EXPECT_EQ(fill.Texture(1), lightmap);

  // In the plan the shape kind, whatever the lighting.
  Device().Settings().cameraMode = 0;
  EXPECT_EQ(Bind(accent, AccentSurface::kFillPart).RenderKind(), kAccentPlanKind);
  Device().Settings().cameraMode = 2;

  // The border shows its own colour with the draped kind.
  const ShaderState border = Bind(accent, AccentSurface::kBorderPart, 0xFF000000u);
  EXPECT_EQ(border.RenderKind(), kAccentDrapedLitKind);
  ASSERT_NE(border.Texture(0), nullptr);
  EXPECT_NE(border.Texture(0), fill.Texture(0));

  // The light maps let go: back to the plain kind and texture.
  accent.ClearLightmaps();
  fill = Bind(accent, AccentSurface::kFillPart);
  EXPECT_EQ(fill.RenderKind(), kAccentDrapedKind);
  EXPECT_EQ(fill.Texture(1), plain);
  scene_.terrain.SetLightmap(static_cast<Texture*>(nullptr));

  // An accent that is not draped draws with its material's own kind and
  // takes no light map.
  accent.BuildMesh();
  accent.AddToLightmap(lights);
  EXPECT_FALSE(accent.IsTerrainLit());
  EXPECT_EQ(Bind(accent, AccentSurface::kFillPart).RenderKind(), 0);
}

TEST_F(AccentDrawTest, ALitAccentTakesTheTerrainsLightMap) {
  AccentShape& accent = AddAccent(Square(48, 144), kRedTexture);
  ASSERT_EQ(Hues({Point3(96, 0, 96)}), "r");
  // A light map that lets no light through (no local light, no sun): once
  // lit by it the accent shows dark under no ambient light; without it, its
  // own colour again.
  ambient_ = 0.0f;
  scene_.terrain.SetLightmap(GetRenderServices()->GetTexture(QString::fromLatin1(kDarkTexture)));
  NoLights lights;
  accent.AddToLightmap(lights);
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "k");
  accent.ClearLightmaps();
  scene_.terrain.SetLightmap(static_cast<Texture*>(nullptr));
  EXPECT_EQ(Hues({Point3(96, 0, 96)}), "r");
  EXPECT_EQ(NewGlErrors(), 0u);
}

// Drawn on screen in the perspective view under a light from the side, an
// accent whose material has a normal map shows its ridges as light and dark
// stripes with "BumpMapping" (with and without shininess, with and without
// the terrain's light map); without it, or with the material's enhanced
// surface detail off, it is evenly lit.
TEST_F(AccentDrawTest, ANormalMapShowsAsReliefWithBumpMapping) {
  AccentShape& accent = AddAccent(Square(48, 144), kBumpyTexture);
  const auto relief = [&] {
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = kSide;
    request.height = kSide;
    request.offscreenFlag = false;  // as the view draws: the relief is left out of pictures
    MakeLookAtMatrix(request.view, Point3(96, 400, 96), Point3(96, 0, 96), Point3(0, 0, 1));
    PerspectiveFovMatrixLH(request.projection, 0.6f, 1.0f, 1, 4000);
    std::vector<Point2> screen;
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.3f, 0.3f, 0.3f);
      device.SetLightDiffuse(0.7f, 0.7f, 0.7f);
      device.SetLightDir(Point3(0.5f, 0.5f, 0.7071f));
      device.SetTerrainLightDir(Point3(0.5f, 0.5f, 0.7071f));
      render_.Draw(scene_.terrain, context);
      for (float t = 60.0f; t <= 132.0f; t += 6.0f) {
        screen.push_back(context.Project(Point3(t, 0, 96)));
        screen.push_back(context.Project(Point3(96, 0, t)));
      }
    };
    const QImage picture = device.RenderOffscreen(request, nullptr);
    int low = 255, high = 0;
    for (const Point2& p : screen) {
      const int green = qGreen(picture.pixel(int(p.x), int(p.y)));
      low = std::min(low, green);
      high = std::max(high, green);
    }
    if (high - low > 0x30) return 'r';
    return high - low < 0x08 ? 'f' : '?';
  };
  const struct {
    const char* name;
    bool bumpMapping;
    bool detail;     // the material's enhanced surface detail
    int shininess;   // 0 default, 4 high
    bool lightmap;   // lit by the terrain's light map
    char seen;
  } cases[] = {
      {"bump mapping", true, true, 0, false, 'r'},
      {"shiny", true, true, 4, false, 'r'},
      {"lit by the light map", true, true, 0, true, 'r'},
      {"shiny, lit by the light map", true, true, 4, true, 'r'},
      {"bump mapping off", false, true, 0, false, 'f'},
      {"detail off", true, false, 0, false, 'f'},
  };
  Texture* lightmap = GetRenderServices()->GetTexture(QString::fromLatin1(kBlueTexture));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Device().Settings().bumpMapping = c.bumpMapping;
    Device().Settings().advancedLighting = true;
    accent.SetProp(AccentObject::kPropMaterial + ObjectMaterial::kBump,
                   c.detail ? QStringLiteral("1") : QStringLiteral("0"));
    accent.SetProp(AccentObject::kPropMaterial + ObjectMaterial::kShininess,
                   QString::number(c.shininess));
    // Laid on the terrain again after the change, as the frame's late step
    // does.
    if (!accent.IsDraped()) ASSERT_TRUE(accent.DrapeOnTerrain());
    if (c.lightmap) {
      scene_.terrain.SetLightmap(lightmap);
      NoLights lights;
      accent.AddToLightmap(lights);
    }
    EXPECT_EQ(relief(), c.seen);
    if (c.lightmap) {
      accent.ClearLightmaps();
      scene_.terrain.SetLightmap(static_cast<Texture*>(nullptr));
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}
