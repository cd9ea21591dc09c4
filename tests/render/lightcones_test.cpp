// The lamps of light fixtures and the cones of their area of influence:
// lamps read from the light definitions their effect parts name, the
// cones a set of lamps shows, each cone's placement and the fade of the
// cone model's colour from its apex to its far end.
#include "render/lightcones.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <vector>

#include "geometry/color.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

constexpr float kPi = 3.14159265f;

// A flat square of the side centred on the point, facing down (-y).
Mesh* DownSquare(const Point3& at, float side) {
  const float h = side / 2;
  std::vector<Vertex> v = {{at.x - h, at.y, at.z - h, 0, -1, 0, 0, 0},
                           {at.x - h, at.y, at.z + h, 0, -1, 0, 0, 1},
                           {at.x + h, at.y, at.z + h, 0, -1, 0, 1, 1},
                           {at.x + h, at.y, at.z - h, 0, -1, 0, 1, 0}};
  std::vector<uint16_t> i = {0, 2, 1, 0, 3, 2};
  return new Mesh(v.data(), i.data(), 0, 4, 6, RenderMaterial(), nullptr);
}

Part* Add(Part* parent, const char* name, Mesh* mesh, const Matrix4& place = {}) {
  Part* child = new Part(QString::fromLatin1(name), parent->GetModel());
  child->SetMatrix(place);
  if (mesh) child->AddMesh(mesh);
  parent->AddChild(child);
  return child;
}

bool Near(const Point3& a, const Point3& b, float tolerance = 0.001f) {
  return (a - b).Length() < tolerance;
}

class LightConesTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device_); }
  void TearDown() override { SetDevice(previous_); }

  void WriteDefinition(const char* name, const QByteArray& text) {
    const QString folder = app_.programFolder + QStringLiteral("data/effect/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QString::fromLatin1(name) + QStringLiteral(".txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  FakeApp app_;
  NullDevice device_;
  LightConeService service_;

 private:
  Device* previous_ = nullptr;
};

TEST_F(LightConesTest, LampsAreTheEffectPartsWhoseDefinitionIsALight) {
  WriteDefinition("lc_point", "// all round\r\nType=Light\r\nLightType=Point\r\nFarDist=100\r\n"
                              "OuterAngle=60\r\n");
  // No reach or angle given: the defaults.
  WriteDefinition("lc_spot", "Type=Light\r\nLightType=Spot\r\n");
  WriteDefinition("lc_smoke", "Type=Particles\r\n");

  Model model(QStringLiteral("data\\light\\test.qvm"));
  model.MakeEmpty();
  Part* root = model.RootPart();
  Add(root, "fixture", DownSquare({0, 0, 0}, 4));
  Add(root, "fx_lc_point", DownSquare({0, 20, 0}, 2));
  // Placed by its part's matrix: 10 along x.
  Add(root, "fx_lc_spot", DownSquare({0, 12, 0}, 2), Matrix4::Translation(10, 0, 0));
  Add(root, "fx_lc_smoke", DownSquare({0, 5, 0}, 2));    // not a light
  Add(root, "fx_lc_missing", DownSquare({0, 5, 0}, 2));  // no definition
  Add(root, "fx_pool", DownSquare({0, 1, 0}, 2));        // the accessory's water
  Add(root, "fx_lc_bare", nullptr);                      // nowhere to put it

  std::vector<LightRecord> lamps;
  service_.CollectLights(model, lamps);
  ASSERT_EQ(lamps.size(), 2u);
  EXPECT_EQ(lamps[0].name, QStringLiteral("lc_point"));
  EXPECT_EQ(lamps[0].kind, LightRecord::kPoint);
  EXPECT_FLOAT_EQ(lamps[0].range, 100.0f);
  EXPECT_NEAR(lamps[0].angle, kPi / 3, 1e-5f);
  EXPECT_TRUE(Near(lamps[0].position, {0, 20, 0}));
  EXPECT_TRUE(Near(lamps[0].direction, {0, -1, 0}));
  EXPECT_EQ(lamps[1].name, QStringLiteral("lc_spot"));
  EXPECT_EQ(lamps[1].kind, LightRecord::kSpot);
  EXPECT_FLOAT_EQ(lamps[1].range, LightRecord::kDefaultRange);
  EXPECT_FLOAT_EQ(lamps[1].angle, LightRecord::kDefaultAngle);
  EXPECT_TRUE(Near(lamps[1].position, {10, 12, 0}));
}

TEST(InfluenceCones, ASinglePointLampShowsFourLevelConesAndOtherPointLampsNone) {
  LightRecord point;
  point.kind = LightRecord::kPoint;
  point.position = {1, 2, 3};
  LightRecord spot;
  spot.kind = LightRecord::kSpot;
  spot.position = {4, 5, 6};
  spot.direction = {0, -1, 0};
  spot.range = 500;
  spot.angle = 0.1f;

  struct Case {
    const char* what;
    std::vector<LightRecord> lamps;
    std::vector<Point3> directions;
  };
  const Case cases[] = {
      {"one point lamp", {point}, {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}}},
      {"two point lamps", {point, point}, {}},
      {"a point and a spot lamp", {point, spot}, {{0, -1, 0}}},
      {"two spot lamps", {spot, spot}, {{0, -1, 0}, {0, -1, 0}}},
      {"no lamp", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LightRecord> cones = InfluenceCones(c.lamps, 48, 1.0f);
    ASSERT_EQ(cones.size(), c.directions.size());
    for (size_t i = 0; i < cones.size(); ++i) {
      EXPECT_EQ(cones[i].kind, LightRecord::kSpot);
      EXPECT_TRUE(Near(cones[i].direction, c.directions[i]));
      // The light's own reach and beam, not the lamp's.
      EXPECT_FLOAT_EQ(cones[i].range, 48.0f);
      EXPECT_FLOAT_EQ(cones[i].angle, 1.0f);
    }
  }
}

// The unit cone (apex at the origin, base of radius 1 at z = 1) placed
// from the lamp along its direction, the base as wide as the beam; a lamp
// shining straight up or down gets a whole cone too.
TEST(LightConeMatrix, PlacesTheUnitConeAlongTheLampToTheRange) {
  const Point3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0.6f, -0.8f, 0}, {0, 1, 0}, {0, -1, 0}};
  for (const Point3& direction : directions) {
    SCOPED_TRACE(testing::Message() << direction.x << "," << direction.y << "," << direction.z);
    LightRecord lamp;
    lamp.position = {10, 20, 30};
    lamp.direction = direction;
    const float range = 60;
    const float beam = kPi / 2;  // radius = range × tan 45°
    const Matrix4 matrix = LightConeMatrix(lamp, range, beam);
    EXPECT_TRUE(Near(TransformCoord({0, 0, 0}, matrix), lamp.position));
    const Point3 centre = TransformCoord({0, 0, 1}, matrix);
    EXPECT_TRUE(Near(centre, lamp.position + direction * range, 0.01f));
    for (const Point3& rim : {Point3(1, 0, 1), Point3(0, 1, 1)}) {
      const Point3 edge = TransformCoord(rim, matrix);
      EXPECT_TRUE(std::isfinite(edge.x) && std::isfinite(edge.y) && std::isfinite(edge.z));
      EXPECT_NEAR((edge - centre).Length(), range, 0.01f);
      EXPECT_NEAR((edge - centre).Dot(direction), 0.0f, 0.01f);
    }
  }
}

// A model source holding one small cone model: a glass part with vertices
// at the apex, half way and at the far end, and a part that is not glass.
class ConeSource : public ModelSource {
 public:
  ConeSource() : cone_(QString::fromLatin1(LightConeService::kConeModel)) {
    cone_.MakeEmpty();
    std::vector<Vertex> v = {{0, 0, 0, 0, 0, -1, 0, 0},
                             {1, 0, 0.5f, 0, 0, -1, 0, 0},
                             {0, 1, 1, 0, 0, -1, 0, 0}};
    std::vector<uint16_t> i = {0, 1, 2};
    glass_ = new Mesh(v.data(), i.data(), 0, 3, 3, RenderMaterial(), nullptr);
    Add(cone_.RootPart(), "cone_glass", glass_);
    other_ = new Mesh(v.data(), i.data(), 0, 3, 3, RenderMaterial(), nullptr);
    Add(cone_.RootPart(), "rim", other_);
    previous_ = SetModelSource(this);
  }
  ~ConeSource() override { SetModelSource(previous_); }
  Model* GetModel(const QString& path, const QString&, bool) override {
    asked = path;
    return &cone_;
  }

  QString asked;
  Mesh* glass_;
  Mesh* other_;

 private:
  Model cone_;
  ModelSource* previous_ = nullptr;
};

TEST_F(LightConesTest, TheConeFadesQuadraticallyFromItsApexInTheLightsColour) {
  EXPECT_EQ(BuildLightConeModel(Matrix4(), {0, 0, 0}, 10, 0xFFFF8000), nullptr)
      << "no model without a source";
  ConeSource source;
  // Stretched to a reach of 40 from (5, 0, 0).
  const Matrix4 matrix = Matrix4::Scaling(1, 1, 40) * Matrix4::Translation(5, 0, 0);
  Model* model = BuildLightConeModel(matrix, {5, 0, 0}, 40, 0x64FF8000);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(source.asked, QString::fromLatin1(LightConeService::kConeModel));
  ASSERT_NE(source.glass_->ColourStream(), nullptr);
  const std::vector<uint32_t>& colours = source.glass_->ColourStream()->Items();
  ASSERT_EQ(colours.size(), 3u);
  // Apex: opaque; half way (distance ~20): a quarter; far end: clear.
  const float distances[] = {0, Point3(1, 0, 20).Length(), Point3(0, 1, 40).Length()};
  for (size_t i = 0; i < 3; ++i) {
    const Color4 c = ArgbToColor(colours[i]);
    const float t = std::min(distances[i] / 40, 1.0f);
    EXPECT_NEAR(c.a, (1 - t) * (1 - t), 0.01f) << i;
    EXPECT_NEAR(c.r, 1.0f, 0.01f);
    EXPECT_NEAR(c.g, 0.5f, 0.01f);
    EXPECT_NEAR(c.b, 0.0f, 0.01f);
  }
  EXPECT_EQ(source.glass_->Material().RenderKind(), 17);
  EXPECT_EQ(source.other_->ColourStream(), nullptr) << "only the glass is coloured";
}

}  // namespace
