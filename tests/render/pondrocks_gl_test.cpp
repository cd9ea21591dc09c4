// A pond with its rock border and its water, drawn through the hardware
// device as the scene draws it: the ground with the pond's basin dug into
// it and its liner painted inside the outline, then what the pond draws
// after the terrain (its rocks, and its water on the deferred list).
// Compared with its golden picture, and checked for the plain facts of the
// picture, so that a wrong picture cannot be blessed by accident: the water
// changes the middle of the pond (against the same frame drawn as a
// picture, which leaves the water out) and less and less towards the shore,
// rocks lie on the rim along the flagged edges and none along the edge
// whose rocks are turned off, the ground outside is the ground's.
//
// Every texture is the test's own and the rocks come from a small strip of
// the test's own, so that the picture does not change with generated
// content; the water's drift is held at one moment.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/scenehooks.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/shape.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/water/pond.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/naturalwater_maker.h"
#include "render/bodies/rocklaying_maker.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/terrainrender.h"
#include "render/texture.h"
#include "render/water.h"
#include "support/glfixture.h"
#include "support/goldenimage.h"
#include "support/plainpictures.h"
#include "terrain/terrainfield.h"
#include "terrain/terrainscene.h"
#include "waterpictures.h"

namespace {

constexpr char kGolden[] = "pond_rocks";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kLot = 480.0f;

constexpr const char* kGroundTexture = "data\\test\\pondrocks_ground.png";
constexpr const char* kLinerTexture = "data\\test\\pondrocks_liner.png";
constexpr const char* kRockTexture = "data\\test\\pondrocks_rock.png";

constexpr float kDepth = 36.0f;
constexpr float kRockSize = 30.0f;

void WriteSuiteFiles() {
  const auto write = [](const char* path, const QByteArray& bytes) {
    GlDeviceFixture::WriteProgramFile(QString::fromLatin1(path).replace(u'\\', u'/'), bytes);
  };
  // Green ground, a brown liner, pale grey rocks: three colours that the
  // checks below tell apart by hue alone.
  write(kGroundTexture, FleckedPng(QColor(92, 128, 62), QColor(70, 102, 46)));
  write(kLinerTexture, FleckedPng(QColor(132, 96, 60), QColor(110, 78, 48)));
  write(kRockTexture, FleckedPng(QColor(178, 176, 172), QColor(150, 148, 146)));
  // The water's detail picture: grey 128, which leaves the water's own
  // (white) colour as it is. The checks find the water by what it changes
  // in the picture, not by its hue.
  write(kWaterDetailTexture, FleckedPng(QColor(128, 128, 128), QColor(140, 140, 140)));
  write(kDefaultWaterPicture, PngBytes(WaterSkyPicture()));
}

double FixedWaterTime() { return 7.25; }

// The rock strip: three rounded rocks side by side from x = 0 to 12 across
// the line (z = 0), of slightly different sizes.
void BuildStrip(Model& strip) {
  strip.MakeEmpty();
  struct Rock {
    const char* name;
    float centre, radius, height;
  };
  const Rock rocks[] = {{"rock1", 2.0f, 2.3f, 3.2f},
                        {"rock2", 6.0f, 2.0f, 2.6f},
                        {"rock3", 10.0f, 2.2f, 3.0f}};
  for (const Rock& rock : rocks) {
    MeshBuilder builder(false);
    Matrix4 place;
    place.SetTranslationXYZ(rock.centre, -0.6f, 0.0f);
    builder.AddCylinder(rock.height, rock.radius, rock.radius * 0.55f, true, false, 0.25f, 7,
                        true, &place);
    Part* part = new Part(QString::fromLatin1(rock.name), &strip);
    part->AddMesh(builder.MakeMesh(RenderMaterial(), true).release());
    strip.RootPart()->AddChild(part);
  }
}

// Hands out the test's strip for the library strips.
class StripSource : public ModelSource {
 public:
  explicit StripSource(Model& strip) : strip_(strip), previous_(SetModelSource(this)) {}
  ~StripSource() override { SetModelSource(previous_); }
  Model* GetModel(const QString&, const QString&, bool) override { return &strip_; }

 private:
  Model& strip_;
  ModelSource* previous_;
};

// Draws models as the rendering layer does; everything else draws nothing.
class ModelRenderer : public ObjectRenderer {
 public:
  ModelRenderer() : previous_(SetObjectRenderer(this)) {}
  ~ModelRenderer() override { SetObjectRenderer(previous_); }
  bool IsBoxVisible(RenderContext& context, const BoundingBox& box) override {
    return context.IsBoxVisible(box, false);
  }
  int GetViewKind(RenderContext& context) const override { return context.ViewMode(); }
  int GetViewKind(IdBuffer&) const override { return kObjectViewPerspective; }
  float GetCameraHeight(RenderContext& context) const override {
    return context.EyePosition().y;
  }
  void QueueDeferred(RenderContext&, float, Object&, bool, bool) override {}
  PlanAppearance DescribeAppearance(const ViewMaterial&) const override { return {}; }
  void DrawRectOutline(RenderContext&, const ScreenRect&, bool) override {}
  void DrawModel(RenderContext& context, Model& model) override { model.Draw(context); }
  void DrawModelIds(IdBuffer&, Model&) override {}
  void DrawModelShadow(RenderContext&, Model&) override {}
  void DrawFill(RenderContext&, FillMesh&, const ViewMaterial&, const BoundingBox&, float,
                bool) override {}
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}

 private:
  ObjectRenderer* previous_;
};

// Every frame drawn as a picture.
class Picture : public SceneRenderer {
 public:
  bool IsOffscreen(RenderContext&) const override { return true; }
};

// An irregular pond outline of six points around (240, 240), about 230
// across and 170 deep.
const std::vector<Point3> kOutline{{140, 0, 190}, {220, 0, 160}, {330, 0, 170},
                                   {360, 0, 250}, {300, 0, 320}, {170, 0, 300}};
// The edge from point 3 to point 4 has its rocks turned off.
constexpr size_t kBareEdge = 3;
const Point3 kPondMiddle(250, 0, 240);

// Seen from the near side, a little to the left, looking down into the
// pond.
const Point3 kEye(175, 170, 40);
const Point3 kTarget(252, -20, 250);

class PondRocksGlTest : public GlDeviceFixture {
 protected:
  PondRocksGlTest() : scene_(kLot, kLot), strip_(QStringLiteral("strip")) {}
  static void SetUpTestSuite() { MakeDevice(&WriteSuiteFiles, kWidth, kHeight); }
  static void TearDownTestSuite() { DropDevice(); }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previousTable_ = ControlTable::SetCurrent(&table_);
    registry_.Register(GetCreatorPond());
    InstallMaterialServices();
    BuildStrip(strip_);
    source_ = std::make_unique<StripSource>(strip_);
    RegisterBodyMaker<RockLayingMaker>();
    RegisterBodyMaker<NaturalWaterMaker>();
    renderer_ = std::make_unique<ModelRenderer>();
    previousDrawer_ = SetTerrainDrawer(&render_);
    previousClock_ = SetWaterClock(&FixedWaterTime);
    // A water detail picture of the program's name may be held from a test
    // without a device: read it again from this suite's file.
    GetRenderServices()->GetTexture(QString::fromLatin1(kWaterDetailTexture))->ForceUnload();
    GetRenderServices()->GetTexture(QString::fromLatin1(kDefaultWaterPicture))->ForceUnload();
    scene_.terrain.SetGroundTexture(QString::fromLatin1(kGroundTexture));
    SetTestHeights(scene_.terrain, [](float, float) { return 0.0f; });
    scene_.terrain.RefreshTileVertices();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The pond gives its water and rocks back through the makers.
    scene_.objects.resize(1);
    table_.DestroyAll();
    render_.Release(scene_.terrain);
    SetWaterClock(previousClock_);
    SetTerrainDrawer(previousDrawer_);
    renderer_.reset();
    UnregisterBodyMaker<NaturalWaterMaker>();
    UnregisterBodyMaker<RockLayingMaker>();
    source_.reset();
    UninstallMaterialServices();
    ControlTable::SetCurrent(previousTable_);
  }

  // The pond as the add tool makes it, with the test's liner and rocks and
  // one edge left bare; then the terrain's rebuild digs the basin and the
  // pond, told the ground changed under it, builds its water again over
  // the dug ground.
  Pond& BuildPond() {
    // Made through the control table, so that the terrain's region pass
    // finds it by its reference.
    auto& pond = *static_cast<Pond*>(table_.CreateControl(kClassPond));
    scene_.objects.push_back(&pond);
    pond.InitFromPoints(kOutline, std::vector<int32_t>(kOutline.size(), kPointLine),
                        Pond::ClassPropList());
    pond.SetProp(Region::kPropMaterial, QString::fromLatin1(kLinerTexture));
    pond.SetProp(Pond::kPropRockMaterial, QString::fromLatin1(kRockTexture));
    pond.SetProp(Pond::kPropRockSize, QString::number(kRockSize));
    // The outline may be stored the other way round: the bare edge is
    // found by its two ends.
    std::vector<CurvePoint>& points = pond.GetShape()->curves[0]->points;
    const Point3& from = kOutline[kBareEdge];
    const Point3& to = kOutline[kBareEdge + 1];
    const auto same = [](const Point3& a, const Point3& b) {
      return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
    };
    int bareEdges = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const Point3& a = points[i].position;
      const Point3& b = points[(i + 1) % points.size()].position;
      if ((same(a, from) && same(b, to)) || (same(a, to) && same(b, from))) {
        points[i].params[Pond::kParamRocks] = 0.0f;
        ++bareEdges;
      }
    }
    EXPECT_EQ(bareEdges, 1);
    pond.SetProp(Pond::kPropDepth, QString::number(kDepth));
    pond.AddToIndex();

    InvalidateAllTerrainHeights(scene_.terrain);
    EXPECT_TRUE(RebuildTerrain(scene_.terrain).ok);
    scene_.terrain.RefreshTileVertices();
    pond.SetFlags(kObjectTerrainChanged, true);
    pond.Update();
    pond.SetFlags(kObjectTerrainChanged, false);
    return pond;
  }

  struct Probe {
    Point3 world;
    Point2 screen;
  };
  // The scene's order of drawing: the ground with the regions painted on
  // it, then each region's own surfaces, then the deferred water. Without
  // water the frame is drawn as a picture is, which the pond leaves its
  // water out of outside the walkthrough.
  QImage Draw(Pond& pond, std::vector<Probe>* probes, bool water = true,
             bool plan = false) {
    Picture picture;
    SceneRenderer* previous = water ? nullptr : SetSceneRenderer(&picture);
    HwDevice& device = Device();
    device.Settings().cameraMode = plan ? kViewModePlan : kViewModePerspective;
    OffscreenRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    request.clearColour = 0xFFDCDEE5u;
    // Drawn as the view is, not as a picture (pictures show water only in
    // the walkthrough).
    request.offscreenFlag = false;
    if (plan) {
      // Straight down onto the pond's middle.
      MakeLookAtMatrix(request.view, Point3(kPondMiddle.x, 900, kPondMiddle.z), kPondMiddle,
                       Point3(0, 0, 1));
    } else {
      MakeLookAtMatrix(request.view, kEye, kTarget, Point3(0, 1, 0));
    }
    PerspectiveFovMatrixLH(request.projection, 0.8f, request.aspect, 10, 10000);
    Point3 sun(0.45f, -0.8f, 0.4f);
    sun.Normalize();
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(0.45f, 0.45f, 0.45f);
      device.SetLightDiffuse(0.65f, 0.65f, 0.65f);
      device.SetTerrainLightDir(sun);
      device.SetLightDir(sun);
      render_.Draw(scene_.terrain, context);
      pond.DrawAfterTerrain(context);
      context.FlushDeferred();
      if (probes)
        for (Probe& probe : *probes) probe.screen = context.Project(probe.world);
    };
    QImage image = device.RenderOffscreen(request, nullptr);
    if (!water) SetSceneRenderer(previous);
    return image;
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  TerrainScene scene_;
  TerrainRender render_;

 private:
  ControlTable* previousTable_ = nullptr;
  Model strip_;
  std::unique_ptr<StripSource> source_;
  std::unique_ptr<ModelRenderer> renderer_;
  TerrainDrawer* previousDrawer_ = nullptr;
  WaterClock previousClock_ = nullptr;
};

// The colours the checks tell apart: the ground green, the liner brown,
// the rocks pale grey.
bool IsGround(const QColor& c) { return c.green() > c.blue() + 20 && c.green() > c.red(); }
bool IsRock(const QColor& c) {
  const int high = std::max({c.red(), c.green(), c.blue()});
  const int low = std::min({c.red(), c.green(), c.blue()});
  return high - low < 22 && high > 70;
}
int Distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}
std::string Rgb(const QColor& c) {
  return " (" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
         std::to_string(c.blue()) + ")";
}

std::string Where(const Point3& p) {
  return std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.z));
}

Point3 Lerp(const Point3& a, const Point3& b, float t) { return a + (b - a) * t; }

}  // namespace

TEST_F(PondRocksGlTest, APondWithItsRocksAndWaterLooksAsItsGoldenPicture) {
  Pond& pond = BuildPond();
  // The basin is dug: the ground in the middle lies well below the rim,
  // the water stands between them.
  const float bottom = scene_.terrain.GetHeight(kPondMiddle);
  ASSERT_LT(bottom, -kDepth * 0.5f);
  ASSERT_NE(pond.GetWater(), nullptr);
  EXPECT_GT(pond.GetWaterLevel(), bottom);
  EXPECT_LT(pond.GetWaterLevel(), pond.GetRimLevel());
  ASSERT_GT(pond.GetRockVolume(), 0.0f);
  const float level = pond.GetWaterLevel();

  struct Probes {
    std::vector<Probe> water, shore, rocks, ground, bare;
  } at;
  // The middle of the pond (its very middle first).
  for (float dx : {0.0f, -30.0f, 30.0f})
    for (float dz : {0.0f, -25.0f, 25.0f})
      at.water.push_back({Point3(kPondMiddle.x + dx, level, kPondMiddle.z + dz), Point2()});
  // Near the shore, 15 percent of the way in from the middle of every edge
  // towards the pond's middle: on the ground, or on the water where the
  // ground lies under it.
  for (size_t i = 0; i < kOutline.size(); ++i) {
    Point3 p = Lerp(Lerp(kOutline[i], kOutline[(i + 1) % kOutline.size()], 0.5f), kPondMiddle,
                    0.15f);
    p.y = std::max(scene_.terrain.GetHeight(p), level);
    at.shore.push_back({p, Point2()});
  }
  // The rim along the flagged edges, halfway up the rocks (the strip's
  // rocks stand about 3 high, scaled by size / 12).
  for (size_t i = 0; i < kOutline.size(); ++i) {
    if (i == kBareEdge) continue;
    const Point3& a = kOutline[i];
    const Point3& b = kOutline[(i + 1) % kOutline.size()];
    for (float t : {0.35f, 0.65f}) {
      Point3 p = Lerp(a, b, t);
      p.y = 0.5f * kRockSize * 3.0f / 12.0f;
      at.rocks.push_back({p, Point2()});
    }
  }
  // The ground well outside the pond.
  for (const Point3& p : {Point3(250, 0, 360), Point3(400, 0, 260), Point3(110, 0, 260)})
    at.ground.push_back({p, Point2()});
  // The rim along the edge whose rocks are off.
  for (float t : {0.35f, 0.65f})
    at.bare.push_back({Lerp(kOutline[kBareEdge], kOutline[kBareEdge + 1], t), Point2()});

  std::vector<Probe> probes;
  for (const auto* group : {&at.water, &at.shore, &at.rocks, &at.ground, &at.bare})
    probes.insert(probes.end(), group->begin(), group->end());
  const QImage picture = Draw(pond, &probes);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  const QImage dry = Draw(pond, nullptr, false);
  ASSERT_FALSE(dry.isNull());

  const auto pixelAt = [](const Probe& probe) {
    return QPoint(static_cast<int>(probe.screen.x), static_cast<int>(probe.screen.y));
  };
  // How much the water changes the picture at the pond's very middle.
  const int middle = Distance(picture.pixelColor(pixelAt(probes[0])),
                              dry.pixelColor(pixelAt(probes[0])));
  std::string wrong;
  size_t k = 0;
  const auto check = [&](const std::vector<Probe>& group, const char* what,
                         const std::function<bool(const QColor&, const QColor&)>& right) {
    for (size_t n = 0; n < group.size(); ++n, ++k) {
      const Probe& probe = probes[k];
      const QPoint pixel = pixelAt(probe);
      if (!picture.rect().contains(pixel)) {
        wrong += std::string("off the picture: ") + what + " at " + Where(probe.world) + "\n";
        continue;
      }
      const QColor seen = picture.pixelColor(pixel);
      const QColor without = dry.pixelColor(pixel);
      if (!right(seen, without))
        wrong += std::string("no ") + what + " at " + Where(probe.world) + Rgb(seen) + "\n";
    }
  };
  // The water changes the picture over the middle of the pond, and nothing
  // outside it.
  check(at.water, "water", [](const QColor& seen, const QColor& without) {
    return Distance(seen, without) > 60;
  });
  // It fades out towards the shore.
  check(at.shore, "fading water", [&](const QColor& seen, const QColor& without) {
    return Distance(seen, without) * 10 < middle * 6;
  });
  check(at.rocks, "rock", [](const QColor& seen, const QColor&) { return IsRock(seen); });
  check(at.ground, "ground", [](const QColor& seen, const QColor& without) {
    return IsGround(seen) && seen == without;
  });
  check(at.bare, "bare rim", [](const QColor& seen, const QColor&) { return !IsRock(seen); });
  EXPECT_TRUE(wrong.empty()) << wrong;
  EXPECT_TRUE(MatchesGoldenImage(picture, QString::fromLatin1(kGolden)));
}

// In the plan the pond reads as water: its water shows over its bed, and
// nothing outside the outline.
TEST_F(PondRocksGlTest, InThePlanThePondShowsItsWater) {
  Pond& pond = BuildPond();
  ASSERT_NE(pond.GetWater(), nullptr);
  std::vector<Probe> probes = {{kPondMiddle, Point2()}, {Point3(250, 0, 360), Point2()}};
  const QImage picture = Draw(pond, &probes, true, true);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(NewGlErrors(), 0u);
  const QImage dry = Draw(pond, nullptr, false, true);
  ASSERT_FALSE(dry.isNull());
  const auto pixelAt = [](const Probe& probe) {
    return QPoint(static_cast<int>(probe.screen.x), static_cast<int>(probe.screen.y));
  };
  ASSERT_TRUE(picture.rect().contains(pixelAt(probes[0])));
  ASSERT_TRUE(picture.rect().contains(pixelAt(probes[1])));
  const QColor middle = picture.pixelColor(pixelAt(probes[0]));
  EXPECT_GT(Distance(middle, dry.pixelColor(pixelAt(probes[0]))), 60) << Rgb(middle);
  EXPECT_GT(middle.blue(), middle.red()) << Rgb(middle);
  EXPECT_EQ(picture.pixelColor(pixelAt(probes[1])), dry.pixelColor(pixelAt(probes[1])));
}
