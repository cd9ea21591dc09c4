// The garden light fixtures added to the light library: each stands on the
// ground at its origin, has glass that glows at night, and lamps that name
// a light definition and shine the way the fixture is built to (the well
// light straight up, the two cans of the twin spotlight outwards and up,
// the post and path lights all round).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "geometry/box.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "meshreading.h"

namespace {

Point3 FirstTriangleNormal(const Mesh& mesh) {
  const std::vector<Vertex> v = VerticesOf(mesh);
  const std::vector<uint16_t> i = IndicesOf(mesh);
  if (i.size() < 3) return Point3(0, 0, 0);
  const Point3 a(v[i[0]].x, v[i[0]].y, v[i[0]].z), b(v[i[1]].x, v[i[1]].y, v[i[1]].z);
  const Point3 c(v[i[2]].x, v[i[2]].y, v[i[2]].z);
  Point3 n = (b - a).Cross(c - a);
  n.Normalize();
  return n;
}

class GardenLightsTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    ASSERT_TRUE(folder_.isValid());
    ContentWriter out(folder_.path());
    objectmodels::GenerateGardenLightModels(out);
    EXPECT_TRUE(out.Failures().isEmpty()) << out.Failures().join(u',').toStdString();
  }
  void TearDown() override { SetDevice(previous_); }

  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(folder_.path() + u'/' + relative);
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  FakeApp app_;
  NullDevice device_;
  NameOnlyRenderServices textures_;
  QTemporaryDir folder_;

 private:
  Device* previous_ = nullptr;
};

TEST_F(GardenLightsTest, FixturesStandOnTheGroundWithGlassAndLampsShiningTheirWay) {
  struct Case {
    const char* path;
    const char* lamp;                 // every lamp's part name
    std::vector<Point3> directions;   // one per lamp, in any order
    float minHeight, maxHeight;
  };
  const float s = 0.5736f;  // sin 35
  const float c = 0.8192f;  // cos 35
  const Case cases[] = {
      {"light/Light61.qvm", "fx_spotlight", {{0, 1, 0}}, 0.3f, 1.0f},
      {"light/Light88.qvm", "fx_pointlight", {{0, -1, 0}}, 20, 24},
      {"light/Garden Light26.qvm", "fx_spotlight", {{-s, c, 0}, {s, c, 0}}, 9, 14},
      {"light/Light140.qvm", "fx_pointlight", {{0, -1, 0}}, 80, 86},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(test.path));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->FindPart(QStringLiteral("glass")), nullptr);

    BoundingBox box(Point3(9999999, 9999999, 9999999), Point3(-9999999, -9999999, -9999999));
    model->RootPart()->AccumulateBounds(box, true, nullptr);
    EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
    EXPECT_GE(box.max.y, test.minHeight);
    EXPECT_LE(box.max.y, test.maxHeight);
    // Centred on the pole.
    EXPECT_NEAR(box.min.x + box.max.x, 0.0f, 0.2f);
    EXPECT_NEAR(box.min.z + box.max.z, 0.0f, 0.2f);

    std::vector<Part::FoundPart> lamps;
    model->FindPartsByPrefix(QStringLiteral("fx_"), lamps);
    ASSERT_EQ(lamps.size(), test.directions.size());
    std::vector<bool> matched(test.directions.size(), false);
    for (const Part::FoundPart& lamp : lamps) {
      EXPECT_EQ(lamp.part->Name(), QString::fromLatin1(test.lamp));
      ASSERT_FALSE(lamp.part->Meshes().empty());
      const Point3 normal = FirstTriangleNormal(*lamp.part->Meshes().front());
      for (size_t k = 0; k < test.directions.size(); ++k) {
        if (!matched[k] && normal.Dot(test.directions[k]) > 0.99f) {
          matched[k] = true;
          break;
        }
      }
    }
    for (size_t k = 0; k < matched.size(); ++k) EXPECT_TRUE(matched[k]) << "lamp " << k;
  }
}

}  // namespace
